// The browser window: its record, creation and closing. Until they are built
// their routines are stand-ins (BrowserClickStandIns.cpp,
// BrowserStandIns.cpp): each records its call in the stand-ins' call log and
// does the least that is sound; a command of its own says in an alert that it
// is not available.
#pragma once

#include "platform/files/Files.h"
#include "platform/ui/MacWindows.h"

struct Browserrec;

// Closing the preview and the IPTC window: disposes the window and clears
// its field.
void Browserpreviewfensterloeschen(Browserrec* browser);

// Opens a browser window on a folder (the FSSpec's parID is the
// folder's own directory id). No browser window exists yet: returns false
// and leaves `browser` nil.
bool Neuerbrowser(Browserrec*& browser, const FSSpec& folder);

// Closes a browser window: disposes the window (and its sub-windows) and
// unlinks the record; the record belongs to whoever made it.
void Browserfensterschliessen(WindowRef window);

// Whether a browser window may close while image windows are open: true at
// once when "browser show close" is off; otherwise DLOG 4050 asks (item 2
// closes, item 1 keeps the window; box 5 stops the question for good).
// NoteAlerts.cpp.
bool Browserschliessenfragen();
