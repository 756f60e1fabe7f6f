// Text rendering and the tool cursors of image windows: the text of the text
// tool's box and of the text layers, drawn exactly as it will lie in the
// image (FreeType through our QuickDraw, characters the face lacks from the
// fallback faces), the small font helpers of the text tool, and the large
// cursor that outlines the brush of the painting tools at the current zoom.
#pragma once

#include <string_view>

#include "bridges/PrvLongRect.h"
#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;

// The transparent colour: windows/SelectionMarquee.h.

// Renders `laenge` bytes of Mac Roman text as it will appear in the image and
// copies the result into `portrect` of the current port. `bildrect` is the
// text box in image pixels, `groesse` in points; justification 0 left,
// 1 centred, 2 right. With `hintergrundfuellen` the box keeps the solid
// background colour, else the image's pixels show under the text. Nothing is
// drawn when a scratch buffer cannot be made.
void Textinaktportausgeben(Bildrec* bild, const PrvLongRect& bildrect, const Rect& portrect, const char* text,
                           SInt32 laenge, SInt32 schrift, SInt32 ausrichtung, SInt32 stil, double groesse,
                           const RGBColor& textfarbe, const RGBColor& hintergrundfarbe, bool hintergrundfuellen);

// The text tool's box in the image window: its text (when `mittext`) and,
// while the window is active, its grey frame with four corner squares.
void Textboxausgeben(Bildrec* bild, bool mittext = true);

// The text size in pixels: points as pixels with "edit text size base 72
// ppi", else points x horizontal resolution / 72; rounded.
SInt32 Getrealfontsize(const Bildrec* bild, double groesse);
// Sets the current port's font and size; ascent + descent + leading.
SInt32 Getfonthoehe(SInt32 schrift, SInt32 groesse);
// The seven style bits of `flags` as the current port's face / as a style.
void Textstilsetzen(SInt32 flags);
void Textstilholen(SInt32 flags, Style& stil);

// Rebuilds the large cursor of a painting tool: brush (8), stamp (22),
// smudge (24) or red eye (26). `quelle` adds the stamp's source cross at
// (dh, dv) from the circle's centre.
void Toolcursorerzeugen(SInt16 werkzeug, Bildrec* bild, bool quelle, SInt32 dh, SInt32 dv);

namespace pv::textrender {
// Lays UTF-8 text out in `box` of the current port with its font, size and
// face: lines end at CR, LF or U+2028 and wrap at blanks (a word wider than
// the box breaks between characters); justification 0 left, 1 centred,
// -1 (or 2) right. The first baseline lies one ascent below the box's top;
// lines below the box are not drawn.
void Textboxzeichnen(std::string_view utf8, const Rect& box, SInt32 ausrichtung);

// Renders UTF-8 text into a 32-bit buffer of the box's size, as
// Textinaktportausgeben does for its offscreens, and hands back the colour
// layer (the caller disposes of it); nil when it cannot be made. `bildrect`
// is in image pixels; unless `hintergrundfuellen`, the pixels of `unterlage`
// (a buffer covering `unterlagebereich` of the image) show under the text
// where the box overlaps it, and the background colour elsewhere.
GWorldPtr Textrendern(GWorldPtr unterlage, const PrvLongRect& unterlagebereich, const PrvLongRect& bildrect,
                      std::string_view utf8, SInt32 schrift, SInt32 ausrichtung, SInt32 stil, SInt32 pixelgroesse,
                      bool glaettung, const RGBColor& textfarbe, const RGBColor& hintergrundfarbe,
                      bool hintergrundfuellen);

// The text's coverage mask: a 32-bit buffer of `breite` x `hoehe`, white with
// the text in black (greys at the anti-aliased edges; none without
// `glaettung`); nil when it cannot be made.
GWorldPtr Textmaskerendern(std::string_view utf8, SInt32 breite, SInt32 hoehe, SInt32 schrift, SInt32 ausrichtung,
                           SInt32 stil, SInt32 pixelgroesse, bool glaettung);
}  // namespace pv::textrender
