// Palette order and colour mode of an image as it opens.
//
// The drawing and painting code expects the toolbox order of indexed
// palettes: white at entry 0 and black at the last entry; the paint tools
// take their default colours from the palette. When an image opens, the
// palette tests bring its palette into that order (remapping the pixels, and
// raising a 2-bit or 4-bit image to the next depth when its colours need more
// room), a transparent palette colour is made unique so that no visible
// colour is taken for it, Hvfarbedefault picks the default colours and
// Farbmodussetzen derives the colour mode shown to the user.
//
// None of these routines shows an alert. The palette tests may replace
// Bildgworld, Bildfarbtabelle and Bildtiefe: no caller may hold the old
// buffer across the call.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

// Colour modes (Farbmodus).
inline constexpr SInt32 kFarbmodusbitmap = 1;
inline constexpr SInt32 kFarbmodusindiziert = 2;
inline constexpr SInt32 kFarbmodusgrau = 3;
inline constexpr SInt32 kFarbmodusrgb = 4;
inline constexpr SInt32 kFarbmoduscmyk = 5;

// Palette order of the depths 2 to 8. Nothing is done without pixels, with
// the setting "open verify color table" off, while the reader's extra data
// (Zusatzinfohdl) is set, or at another pixel depth.
void Bildpalettentest(Bildrec* bild);
// Palette order of 1-bit images: white first; a transparent entry that has
// the same colour as the other entry is made the opposite colour.
void Swbildpalettentest(Bildrec* bild);
// Makes entry `index` of the first 2^depth palette entries differ (8-bit
// compared) from every other entry by giving it random colours; nothing when
// it already does or when the index is outside the palette. With a colour
// table, the table and the pixel buffer's own table take the palette's
// colours (the pixel values stay as they are).
void Transparenzfarbeeindeutig(RGBColor* palette, SInt32& index, SInt32 depth, CTabHandle table, GWorldPtr gworld);
// Writes the image's first `eintraege` palette entries into its colour table
// and into the one its pixel buffer draws with (the pixel values stay).
void Palettenachtabellen(Bildrec* bild, SInt32 eintraege);
// Transparenzfarbeeindeutig for every transparent frame of an animation whose
// frames work like GIF frames.
void Filmtransparenzpruefen(Bildrec* bild);
// The default foreground and background colours (and indexes) of the paint tools.
void Hvfarbedefault(Bildrec* bild);
// Sets Farbmodus from the depth, the palette and the CMYK flag. The two names
// serve different callers and do the same.
void Farbmodussetzen(Bildrec* bild);
void Farbmoduspruefen(Bildrec* bild);

namespace pv::windows::detail {
// The generator behind the random colours: signed 16-bit values, -32767 to
// 32767, from a seed the test can set.
SInt16 Zufallszahl();
void ZufallszahlSaatsetzen(SInt32 saat);
// One colour component from one generator value: 1 to 254.
UInt8 Zufallskomponente(SInt16 r);
}  // namespace pv::windows::detail
