// Stand-ins for the browser window's mouse routines and folder lookup that
// the mouse-down dispatch and the entry points call. The browser's own issue
// replaces them with the real routines of the same names. Each records its
// call (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Browserrec;

// Clicks into the browser window and its preview window (local point).
void Klickinbrowser(Browserrec* browser, Point where, WindowRef window, const EventRecord& event);
void Klickinsubbrowser(Browserrec* browser, Point where, WindowRef window, const EventRecord& event);
// Resizing the browser window and its preview or IPTC window (global point).
void Browsergroesseaendern(Browserrec* browser, Point where);
void Browsersubgroesseaendern(Browserrec* browser, Point where);
// Closing the preview and the IPTC window: disposes the window and clears
// its field.
void Browserpreviewfensterloeschen(Browserrec* browser);
void Browseriptcfensterloeschen(Browserrec* browser);
// Shows or hides the browser's tool bar (none is built yet: nothing changes).
void Browsertoolseinaus(Browserrec* browser);
// The name (at most 31 characters) and the parent id of the folder given by
// volume and directory id; true on success.
bool Getparidandname(SInt16 volume, SInt32 dirID, Str31& name, SInt32& parentID);
