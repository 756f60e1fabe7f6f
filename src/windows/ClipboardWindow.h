// The clipboard window: shows what the clipboard holds. Until it is built its
// routines are stand-ins (WindowStandIns.cpp): it opens and closes as an
// empty window.
#pragma once

#include "platform/quickdraw/QuickDraw.h"
#include "platform/MacTypes.h"

// Draws the clipboard window (inside BeginUpdate/EndUpdate with inUpdate).
void Redrawclipboardfenster(bool inUpdate);
// Opens the clipboard window into G_clipboardrec (its title is program string
// 38, its place the setting "clipboard window position"); nothing when it is
// open. Closes it again (nothing when closed).
void Clipboardfensteroeffnen();
void Clipboardfensterschliessen();

// When the clipboard window is open, reloads the clipboard content it shows
// (with invalidate, the window is redrawn). The clipboard window shows no
// content yet: records the scrap's change count as the one shown and, with
// invalidate, invalidates the window.
void Clipboardfuerfensterholen(bool invalidate);

void Klickinclipboard(Point where);

void Clipboardgroesseaendern(Point where);

void Clipboardgroessesetzen(SInt32 width, SInt32 height);
