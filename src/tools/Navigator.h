// The navigator palette of an image window: the whole image reduced into a
// 150 x 150 floating window, with a frame around the part the image window
// shows; dragging the frame scrolls the image window. The reduced copy is
// kept in Bildrec::Referenzgworld, built on the first drawing and rebuilt
// after every content change, so that redrawing the palette on each scroll
// is one copy.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"

struct Bildrec;

// Size of the palette's content.
inline constexpr SInt16 kReferenzgroesse = 150;

// Opens the palette when closed, closes it when open.
void Referenzfenstertoggeln(Bildrec* bild);
// Draws the palette (nothing while it is closed).
void Redrawreferenzfenster(Bildrec* bild);
// Rebuilds the reduced copy after a change of the image's pixels; with
// `invalidieren` the palette is redrawn at the next update.
void Recalculatereferenzfenster(Bildrec* bild, bool invalidieren = true);
// After a change of the image: the detail palette forgets the position it
// showed and the navigator rebuilds its reduced copy.
void Invaldetailuebersichtfenster(Bildrec* bild);
// A mouse-down in the palette at the local point: the frame follows the
// mouse and the image window scrolls with it.
void Klickinreferenzfenster(Bildrec* bild, Point where, bool shift, const EventRecord& event);
// Draws the source rectangle of a buffer scaled into the destination
// rectangle of another. With `transparent` the destination is erased to
// white first and the source's pixels of the background colour leave it
// showing. The width and height arguments are not used.
void Offscreenreferzeugen(SInt32 breite, SInt32 hoehe, SInt16 quelltiefe, Rect quellrect, GWorldPtr quelle,
                          GWorldPtr ziel, Rect zielrect, bool transparent, RGBColor hintergrund, SInt16 modus);

namespace pv::tools {
// The frame `rahmen` moved by (dh, dv) and held inside the preview rectangle
// `vorschau`: a frame larger than the preview along an axis becomes the
// preview's extent there, so the frame never leaves the thumbnail.
Rect Referenzrahmenhalten(Rect rahmen, SInt32 dh, SInt32 dv, const Rect& vorschau);
// The scroll offsets the image window gets for the frame at `rahmen` in the
// preview rectangle: proportional to its place, exactly the image's far end
// when the frame touches the preview's far edge, and never outside 0 to the
// image size less the pixels the window shows.
void Referenzoffsetsberechnen(const Bildrec* bild, const Rect& vorschau, const Rect& rahmen, SInt32& x, SInt32& y);
}  // namespace pv::tools
