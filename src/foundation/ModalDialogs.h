// The modal dialog engine: every modal dialog of the application is opened,
// run and closed here.
//
// Opening puts the dialog where the user last left it (when that place is
// still on a screen), switches the menu bar into its modal state for the
// first dialog of a stack of nested dialogs and installs the help tags of its
// items (item i of dialog d has the text of item i of 'STR#' 12000 + d).
// Running waits for an item hit while the rest of the application keeps
// redrawing and answering Apple events; the Edit menu and the command keys
// for cut, copy and paste act on the dialog's text fields. Closing stores the
// position back and restores the menu bar after the last dialog.
//
// Without a person at the keyboard (the headless window server) a dialog
// that would wait with nothing queued answers as the Dialog Manager's
// ModalDialog does: the answer preset with pv::ui::driver::AnswerNextModal,
// else its default item (item 1).
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HelpTags.h"

// The Edit menu, whose cut, copy, paste and clear items act on the dialog.
inline constexpr SInt16 kEditmenueid = 161;
inline constexpr SInt16 kEditausschneiden = 4;
inline constexpr SInt16 kEditkopieren = 5;
inline constexpr SInt16 kEditeinsetzen = 6;
inline constexpr SInt16 kEditloeschen = 7;
// Help texts of dialog d: item i of 'STR#' kHilfetextbasis + d.
inline constexpr SInt16 kHilfetextbasis = 12000;

// Once at start-up: makes the help-content callback and switches the display
// of help tags on.
void Initmodal();

// Opens dialog `id` at the remembered position (0: its template's place),
// shows it, and returns it (nil when the dialog cannot be made).
DialogRef ModalZeichnen(SInt16 id, SInt32 position);
// The same, but the dialog stays hidden (the caller fills its items and
// shows it) and the font menu stays.
DialogRef Modalzeichnennoshow(SInt16 id, SInt32 position);
// Stores the dialog's packed position into `position` (written only when it
// differs), disposes the dialog and, after the last modal dialog, restores
// the menu bar. Nil does nothing.
void ModalLoeschen(DialogRef dialog, SInt32& position);

// Runs the dialog until an item is hit; `item` receives it (0 in the cases
// that return without a hit: Shift-Tab, the edit commands). `filter` (may be
// nil) sees the events first, as a ModalDialog filter does.
void Modalwartenauftaste(DialogRef dialog, SInt16& item, ModalFilterUPP filter, bool beepOutside, bool editMenu);
// The usual form: the standard frame filter, beeps outside, the Edit menu on.
void Modalwartenauftastenormal(DialogRef dialog, SInt16& item);
// As Modalwartenauftaste; the browser's idle step runs after every event.
void Modalwartenauftastewithidle(DialogRef dialog, SInt16& item, ModalFilterUPP filter, bool beepOutside,
                                 bool editMenu);
// Handles one event (waiting at most 30 ticks for it), runs the browser's
// idle step and returns; item 0 when nothing was hit.
void Modalwartenauftastewithidleandcallback(DialogRef dialog, SInt16& item, ModalFilterUPP filter,
                                            bool beepOutside, bool editMenu);

// Enables the Edit menu's cut, copy, paste and clear to match the dialog's
// focused text field.
void Modalmenuflagssetzen(DialogRef dialog);
// Performs an Edit-menu choice (menu id high 16 bits, item low 16 bits) on
// the dialog; `item` gets the focused item when a command was applied, else 0.
void Modalmenuauswerten(DialogRef dialog, SInt32 choice, SInt16& item);

// The help-content callback of the modal dialogs.
OSStatus Modalhelpproc(WindowRef window, Point globalMouse, HMContentRequest request,
                       HMContentProvidedType* provided, HMHelpContentPtr content);

namespace pv::foundation {
// The beep of a click outside a running modal dialog: SysBeep(1), which
// rings the desktop's bell in a window; counted here as well, so that tests
// can see the modal loops' own beeps.
void ModalBeep();
SInt32 ModalBeepCount();  // since the last reset
void ResetModalBeepCount();
}  // namespace pv::foundation

// Gives a help tag the text over `lokal` (local to the current port): the
// hot rectangle in global coordinates, no second content, provided. For the
// content callbacks of windows and dialogs.
void Hilfetagsetzen(HMHelpContentRec& inhalt, HMContentProvidedType& geliefert, const Rect& lokal,
                    const Str255& text);
