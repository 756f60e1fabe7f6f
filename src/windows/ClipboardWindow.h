// The clipboard window: shows what the clipboard holds. Until it is built its
// routines are stand-ins (WindowStandIns.cpp): it opens and closes as an
// empty window.
#pragma once

// Draws the clipboard window (inside BeginUpdate/EndUpdate with inUpdate).
void Redrawclipboardfenster(bool inUpdate);
// Opens the clipboard window into G_clipboardrec (its title is program string
// 38, its place the setting "clipboard window position"); nothing when it is
// open. Closes it again (nothing when closed).
void Clipboardfensteroeffnen();
void Clipboardfensterschliessen();
