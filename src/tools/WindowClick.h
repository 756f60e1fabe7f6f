// Clicks into an image window: the window's own controls (scroll bars, the
// bottom bar's buttons), its footer (zoom box, page box) and the image area,
// where the current tool takes the click. Palette clicks go to their
// palettes. Also the scroll-bar actions, the zoom field and the zoom and
// page pop-ups of the footer.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// A mouse-down in an image window or one of its palettes (local point).
void Klick_ins_fenster(Point where, WindowRef window, const EventRecord& event);

// Live tracking of the arrows and page areas of the image window's scroll
// bars: one page is the visible part of the window in image pixels.
void Vertikalscrollaktion(ControlRef control, ControlPartCode part);
void Horizontalscrollaktion(ControlRef control, ControlPartCode part);

// Before another frame of a changed frame-sequence document shows: true
// when the frames may change (nothing to save, or saved).
bool Picsaenderungensichern(Bildrec* bild);

// The footer's zoom field: a click goes to the field, or opens it with the
// current percentage selected.
void Zoomfeldklick(Bildrec* bild, Point where);
// The zoom pop-up (menu 1200) at the local point `where`.
void Zoompopupmenue(Bildrec* bild, Point where);
// The page pop-up of a multi-page file at the local point `where`.
void Seitenpopupmenue(Bildrec* bild, Point where);

// The two dialogs for another zoom (proportional, and by size), called by
// the zoom menu's commands with the point to keep in view.
void Proportionalgroesseaendern(Bildrec* bild, SInt32 x, SInt32 y);
void Unproportionalgroesseaendern(Bildrec* bild, SInt32 x, SInt32 y);

// Selects the whole image, or (trim) the content inside borders of the
// background colour within the tolerance on the sides asked for, of the
// rectangular selection or else the whole image; `geaendert` tells whether
// trimming moved a side; with `nurwenngeaendert` nothing is selected when it
// did not.
void Maxmarkierung(Bildrec* bild, bool trim, SInt32 toleranz, SInt32 links, SInt32 rechts, SInt32 oben,
                   SInt32 unten, bool& geaendert, bool nurwenngeaendert);
