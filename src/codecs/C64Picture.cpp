// C64 picture decoding. Raster line y lies in character row y / 8 (cells
// (y / 8) x 40 on) at line y & 7 of its cells. A multicolour pixel x takes
// two bits of its cell's line byte (cell row start + x / 4; masks 0xC0,
// 0x30, 0x0C, 0x03 by x & 3); a hires pixel x one bit (cell row start + x /
// 8, bit 7 - (x & 7)).
//
// Multicolour value v gives: 0 the background, 1 the screen byte's high
// nibble, 2 its low nibble, 3 the colour memory's low nibble. FLI and BFLI
// show the fixed colours (background or 0, 15, 15, 9) in their first twelve
// pixels, where the hardware's FLI bug leaves no screen memory; AFLI shows
// colour 15 in its first 24 pixels and otherwise takes the high nibble for a
// set bit and the low one for a clear bit.
#include "codecs/C64Picture.h"

void C64PictureSize(SInt16 mode, SInt32& width, SInt32& height) {
    width = mode == kC64Afli ? 320 : (mode >= kC64Fli && mode <= kC64Bfli ? 160 : 0);
    height = mode == kC64Bfli ? 400 : (width ? 200 : 0);
}

void C64DecodePicture(SInt16 mode, const UInt8* bitmap, const UInt8* screen, const UInt8* colour,
                      const UInt8* background, UInt8* output) {
    SInt32 breite = 0, hoehe = 0;
    C64PictureSize(mode, breite, hoehe);
    if (!breite || !bitmap || !screen || !colour || !background || !output) return;
    UInt8* aus = output;
    SInt32 n = 0;
    auto setzen = [&](UInt8 farbe) {
        farbe &= 15;
        if ((n++ & 1) == 0) {
            *aus = UInt8(farbe << 4);
        } else {
            *aus++ |= farbe;
        }
    };
    for (SInt32 y = 0; y < hoehe; ++y) {
        const SInt32 zeilenanfang = (y / 8) * 40, p = y & 7;
        // BFLI's 400 lines run through 2,000 cells; the bitmap and the
        // screen planes hold 2,048 of them.
        const UInt8* ebene = screen + (mode == kC64Koala ? 0 : p) * kC64ScreenPlaneBytes;
        if (mode == kC64Afli) {
            for (SInt32 x = 0; x < breite; ++x) {
                const SInt32 zelle = zeilenanfang + x / 8;
                const bool bit = (bitmap[8 * zelle + p] >> (7 - (x & 7))) & 1;
                setzen(x < 24 ? 15 : (bit ? ebene[zelle] >> 4 : ebene[zelle] & 15));
            }
            continue;
        }
        for (SInt32 x = 0; x < breite; ++x) {
            const SInt32 zelle = zeilenanfang + x / 4;
            const int v = (bitmap[8 * zelle + p] >> (6 - 2 * (x & 3))) & 3;
            UInt8 farbe = 0;
            if (mode == kC64Koala) {
                const UInt8 werte[4] = {background[0], UInt8(ebene[zelle] >> 4), UInt8(ebene[zelle] & 15),
                                        UInt8(colour[zelle & 0x3FF] & 15)};
                farbe = werte[v];
            } else {
                const UInt8 grund = mode == kC64Fli ? background[(y + 6) & 0xFF] : 0;
                if (x < 12) {
                    const UInt8 fest[4] = {grund, 15, 15, 9};
                    farbe = fest[v];
                } else {
                    const UInt8 werte[4] = {grund, UInt8(ebene[zelle] >> 4), UInt8(ebene[zelle] & 15),
                                            UInt8(colour[zelle & 0x3FF] & 15)};
                    farbe = werte[v];
                }
            }
            setzen(farbe);
        }
    }
}
