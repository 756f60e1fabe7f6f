// The batch window's reaction to clicks and keys: the folder and format
// popups, the buttons, the lists and the Start sequence.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Mfrec;
struct Mfdateirec;

// One mouse-down, key-down or auto-key event of the batch window.
void Klickinmehrfach(Mfrec* mf, Point where, WindowRef window, const EventRecord& event);
// Enables the window's controls and sets the titles of items 12 and 17.
void Adjustcontrolsmehrfach(Mfrec* mf, DialogRef dialog, bool automatic, EventModifiers modifiers);
// Builds the batch file list of function `funktion` from the selected rows
// of the source list; true when it holds something and reading was not
// cancelled.
bool Mfdateilisteerzeugen(Mfrec* mf, Mfdateirec**& liste, SInt16 funktion);
// The Start button (item 9).
void Mfstarten(Mfrec* mf);
