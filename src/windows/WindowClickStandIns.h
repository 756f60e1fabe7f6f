// Stand-ins for the document windows' mouse routines that the mouse-down
// dispatch calls: clicks into the layout, file-list and clipboard windows,
// resizing the image, layout, file-list and clipboard windows, closing an
// image's small palettes and showing or hiding the image window's side tool
// bar. The document windows' own issue replaces them with the real routines
// of the same names. Each records its call (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;
struct Layoutrec;

// Clicks (local points).
void Klick_ins_layoutfenster(Point where, WindowRef window);
void Klickinslistefenster(Point where);
void Klickinclipboard(Point where);
// Resizing (global points): follows the mouse with the Window Manager's own
// resize so that the window does get its new size; the content is not laid
// out anew until the windows exist.
void Layoutgroesseaendern(Point where, Layoutrec* layout);
void Listegroesseaendern(Point where);
void Clipboardgroesseaendern(Point where);
// Closes the palette and clears its field in the image record (nothing when
// it is not open).
void Ggfschliessen(WindowRef& palette);
// Shows or hides the image window's side tool bar; the bar is not built yet,
// so nothing changes.
void Bildtooleinaus(Bildrec* bild);
