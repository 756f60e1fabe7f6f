// The left pane and the frames between the panes by mouse (BrowserPanes.cpp):
// clicks in the folder tree list and the favourites, the four dividers and
// the scroll bars of the panes.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"

struct Browserrec;

// A click in the folder tree list: a triangle opens or closes the branch, a
// row's icon or name shows that folder (another browser showing it comes to
// the front instead).
void Klickinordnerliste(Browserrec* browser, Point punkt);
// A click on a favourite shows its folder.
void Klickinfavoriten(Browserrec* browser, Point punkt);

// Dragging the left (rechts false) or right divider; the divider above the
// text strip of the big preview; the one above the favourites.
void Browserteilerziehen(Browserrec* browser, Point punkt, bool rechts);
void Previewtextteilerziehen(Browserrec* browser, Point punkt);
void Favoritenteilerziehen(Browserrec* browser, Point punkt);

// A press on one of the five scroll bars of the panes; false when the point
// hits none of them.
bool Browserschieberklick(Browserrec* browser, Point punkt, const EventRecord& event);

namespace pv::browser {
// The new column count and pane widths of a divider drag to mouse.h.
struct Teilerwerte {
    SInt32 listenbreite, previewbreite, spalten;
};
Teilerwerte Teilerberechnen(bool rechts, SInt32 mausH, SInt32 startH, SInt32 fensterrechts, SInt32 listenbreite,
                            SInt32 previewbreite, SInt32 spalten, SInt32 zellenbreite);
// The position of a horizontal divider for the mouse, held 100 pixels below
// the upper pane's top and 50 above the lower pane's bottom.
SInt32 Querteilerposition(SInt32 mausV, SInt32 start, SInt32 punktV, SInt32 oben, SInt32 unten);
}  // namespace pv::browser
