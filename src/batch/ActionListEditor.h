// The action-list editor: the modal dialog in which the user builds the
// current action list (records/Aktionen.h) from the available action kinds,
// orders it, sets each action's parameters in the pane below the lists and
// loads or saves action files. The current list is edited in place; Cancel
// puts back exactly the list the dialog started with.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Lists.h"
#include "records/Aktionen.h"

// Runs the editor on the current list. Without `mitDateiknoepfen` the Load,
// Append and Save buttons are hidden. `spec`, when given, names the action
// file being edited (its name becomes the window title). True when the
// dialog ended with OK.
bool Aktionensetzen(bool mitDateiknoepfen, const FSSpec* spec = nullptr);

// The first row of a one-column list whose rectangle holds the point, with
// that rectangle; without one the rectangle is empty (0, 0, 0, 0) and the
// cell is not meaningful.
void Getcellundermouse(ListHandle liste, Point punkt, Cell& zelle, Rect& rechteck);

namespace pv::batch {

// The dialog of the editor and the first item of its pane.
inline constexpr SInt16 kAktionseditordialog = 172;
inline constexpr SInt16 kAktionsbereichbasis = 1500;  // 'DITL' 1500 + kind

// A copy of a chain of records, linked in the same order (nil for an empty
// chain); `ok` false when memory ran out (nothing is then kept).
Aktionrec* Aktionskettekopieren(const Aktionrec* anfang, bool& ok);
// Disposes every record of a chain that is not the current list.
void Aktionsketteverwerfen(Aktionrec* anfang);
// Moves the record at position `von` of the current list so that it ends
// before the record that was at position `vor` (positions from 0); the new
// position, or `von` when nothing moved.
SInt32 Aktionverschieben(SInt32 von, SInt32 vor);
// The record at a position of the current list (nil past the end).
Aktionrec* Aktionanposition(SInt32 position);
// The row text of a kind: its name from the action-name list, or a
// placeholder naming the kind when the list has none.
Str255 Aktionsname(SInt16 art);
// The stored bytes of every record of the current list, in order.
std::vector<Aktionbytes> Aktionslistebytes();

}  // namespace pv::batch
