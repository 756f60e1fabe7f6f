// The clipboard window: shows what the clipboard holds (a picture, a text or
// a sound) under a header line naming its kind and size (G_clipboardrec).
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

// Frees the content shown; when the window is open, loads the scrap's
// picture, text or sound (in that order of preference) and records the
// scrap's change count (with invalidate, the window is redrawn).
void Clipboardfuerfensterholen(bool invalidate);

// A click on the play button of a sound content.
void Klickinclipboard(Point where);

// Tracks the grow box (48 to 1000 pixels each way) and resizes.
void Clipboardgroesseaendern(Point where);

void Clipboardgroessesetzen(SInt32 width, SInt32 height);

// The module initialiser.
void Clipboardfenster_init();
