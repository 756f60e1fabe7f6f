// Drawing the content of an image window: the visible part of the image at
// the window's zoom, the grey surround, the transparency pattern, the text
// layers, the floating selection, the live preview of the tool panel's
// adjustments, the tool overlays and the four-point frame of a special tool
// mode. Also the two screen copies that previews draw from, the quick partial
// redraw of the painting tools, the temporary copy of the image kept while a
// painting tool works, and the redraw dispatch of an image's windows.
//
// Every drawing routine makes the window's port current itself, restores any
// clip it narrows (unless said otherwise) and leaves black foreground, white
// background and a normal pen behind it.
#pragma once

#include "bridges/PrvLongRect.h"
#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// Neutral values of the tool panel's seven adjustments (Korrekturwerte):
// brightness, sharpness, contrast, midtone, saturation, rotation, gamma.
inline constexpr SInt32 kKorrekturneutral[7] = {100, 0, 100, 100, 100, 100, 100};
enum : SInt32 {
    kKorrekturhelligkeit = 0,
    kKorrekturschaerfe = 1,
    kKorrekturkontrast = 2,
    kKorrekturmitteltoene = 3,
    kKorrektursaettigung = 4,
    kKorrekturdrehung = 5,
    kKorrekturgamma = 6,
};

// Draws the whole content of the image window; with mitUhr the cursor becomes
// the watch first. A movie document draws nothing. Leaves the image window's
// port current with its clip set to the window area (port less the footer).
void Fensterinhaltzeichnen(Bildrec* bild, bool mitUhr);

// Redraws the image pixels of `bereich` (image coordinates) quickly, without
// layers, selection or overlays; the clip ends as the port rectangle.
void Redrawausschnitt(Bildrec* bild, PrvLongRect bereich);

// (Re)makes the two 32-bit screen copies of what is visible now (nothing more
// while there is a selection unless auchMitMarkierung); neuberechnen becomes
// Screenneuberechnen. The second argument is not used.
void Copyscreentogworld(Bildrec* bild, SInt32 unbenutzt, bool auchMitMarkierung, bool neuberechnen);
// Frees both screen copies and their colour table and sets Screenneuberechnen;
// with invalidieren the window's Screenrect is invalidated first.
void Freescreengworlds(Bildrec* bild, bool invalidieren);

// Copies `bereich` of the image (and its alpha channel) into the temporary
// copies, making them (and copying the whole image) when they do not exist.
void Updatetempgworld(Bildrec* bild, Rect bereich);
// Frees the temporary copies when they exist; with invalidieren the whole
// window is invalidated first.
void Freetempgworld(Bildrec* bild, bool invalidieren);

// Applies the tool panel's non-neutral adjustments to the image for good and
// resets them.
void Applyoperator(Bildrec* bild);

// Transfer modes for copying pixels to the screen: copy (0), plus ditherCopy
// (64) by the rules of the display quality setting, the system and the depth.
void Setdithermode(SInt32 tiefe, SInt16& mode);
void Adddithermode(SInt32 tiefe, SInt16& mode);
SInt16 Srccopyanddithermode(GWorldPtr gw);

// Draws the four-point frame of a special tool mode (nothing when none).
void Sonderframe(Bildrec* bild);

// Redraws `window`, which is the image window or one of the image's palette
// windows; inside BeginUpdate/EndUpdate when inUpdate is set. A window of no
// role of the image is not drawn (the update is still ended). The drawing is
// clipped to the window; the window's own clip is the same afterwards.
void Redraw(Bildrec* bild, bool inUpdate, WindowRef window);

namespace pv::windows {

// The window area (port less the footer), the content area (window area less
// the tool panel at the top and the scroll bars at the right and bottom) and
// the image area (content area less the rulers at the left and top).
Rect Fensterbereich(const Bildrec* bild);
Rect Inhaltsbereich(const Bildrec* bild);
Rect Bildbereich(const Bildrec* bild);

// Window point of image point (x, y): offsets, zoom, rounding halves away
// from zero, and the tool panel height added to y.
Point BildpunktImFenster(const Bildrec* bild, double x, double y);

// The base transfer mode of the image: copy, plus ditherCopy by Setdithermode.
SInt16 Bildtransfermodus(const Bildrec* bild);

// The rectangles the image is drawn from and to: src in image coordinates
// (not yet moved by the buffer origin) and the final dst in window
// coordinates covering whole image pixels; `sichtbar` is dst cut to the clip
// rectangle (the area outside it gets the grey surround). False when nothing
// of the image is visible.
struct Zeichenrechtecke {
    PrvLongRect src;
    PrvLongRect dst;
    PrvLongRect sichtbar;
};
bool Zeichenrechteckeberechnen(const Bildrec* bild, const Rect& clip, Zeichenrechtecke& out);

// Strength and passes of the sharpness filter for slider value s; false when
// s does nothing.
bool Schaerfeparameter(SInt32 s, SInt32& staerke, SInt32& durchgaenge);

}  // namespace pv::windows
