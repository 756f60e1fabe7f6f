// Screens and sprites of 8-bit and early 32-bit home computers: Sinclair QL
// screens in either mode, RISC OS sprite files, Commodore 64 pictures in the
// Koala, FLI, AFLI and BFLI memory layouts, Doodle pictures and ZX Spectrum
// screens. The C64 pixels come from the C64 picture decoder, the Spectrum
// pixels from the service layer's screen decoder.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvReaderHelpers.h"
#include "codecs/C64Picture.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster2/LegacyRows.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Palettes.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RunState.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace pvhomecomp {

using pv::legacy::Quellbytes;
using pv::legacy::Zeilenpuffer;

// Turns screen memory dumps and sprite files into indexed or direct-colour pictures. A reader
// first checks length, marker bytes or file name, then starts the counter, sets the palette,
// rearranges the machine's bit layout into ordinary rows in a Zeilenpuffer and passes them to
// Bildmachen; the Spectrum reader instead decodes straight into the picture's own buffer. Packed
// C64 files are expanded first and then read like raw ones. Once the counter runs, each way out
// goes through Lesenabschliessen or Zaehler_stoppen.
constexpr SInt16 kStrql = 535, kStrqllesen = 536;
constexpr SInt16 kStrsprite = 650, kStrspritelesen = 651, kMeldungspritemodus = 91;
constexpr SInt16 kStrdoodle = 721, kStrdoodlegepackt = 722;
constexpr SInt32 kQllaenge = 32768;

// The 16 colours of the C64.
constexpr UInt8 kC64farben[16][3] = {{0x00, 0x00, 0x00}, {0xFF, 0xFF, 0xFF}, {0x68, 0x37, 0x2B}, {0x70, 0xA4, 0xB2},
                                     {0x6F, 0x3D, 0x86}, {0x58, 0x8D, 0x43}, {0x35, 0x28, 0x79}, {0xB8, 0xC7, 0x6F},
                                     {0x6F, 0x4F, 0x25}, {0x43, 0x39, 0x00}, {0x9A, 0x67, 0x59}, {0x44, 0x44, 0x44},
                                     {0x6C, 0x6C, 0x6C}, {0x9A, 0xD2, 0x84}, {0x6C, 0x5E, 0xB5}, {0x95, 0x95, 0x95}};

// Sets the first 16 entries, which are all that the 4-bit pixels of the C64 readers can address.
void C64palette(RGBColor* palette) {
    for (int i = 0; i < 16; ++i) Rgb8bitsetzen(palette[i], kC64farben[i][0], kC64farben[i][1], kC64farben[i][2]);
}

// Bits per pixel of the old RISC OS screen modes 0 to 49 (0: no pixels).
constexpr UInt8 kSpritemodi[50] = {1, 2, 4, 1, 1, 2, 1, 4, 2, 4, 8, 2, 4, 8, 4, 8, 4, 4, 1, 2, 4, 8, 4, 1, 8,
                                   1, 2, 4, 8, 1, 2, 4, 8, 1, 2, 4, 8, 1, 2, 4, 8, 1, 2, 4, 1, 2, 4, 8, 4, 8};

// The run-length packing of C64 pictures: 254, a value and a count (0
// writes nothing); every other byte is itself. At most `grenze` bytes.
std::vector<UInt8> C64entpacken(const Quellbytes& d, std::size_t grenze) {
    std::vector<UInt8> aus;
    for (SInt64 pos = 0; pos < d.n && aus.size() <= grenze;) {
        const UInt8 b = d.B(pos++);
        if (b != 254) {
            aus.push_back(b);
            continue;
        }
        const UInt8 wert = d.B(pos), anzahl = d.B(pos + 1);
        pos += 2;
        // The loop lets in at most `grenze` bytes, so the room left is at least 1 and the
        // subtraction cannot wrap. The run 254, 7, 3 writes three sevens; a plain 254 has to be
        // coded as 254, 254, 1.
        aus.insert(aus.end(), std::min<std::size_t>(anzahl, grenze + 1 - aus.size()), wert);
    }
    if (aus.size() > grenze) aus.resize(grenze + 1);  // too long: refused by the caller's size test
    return aus;
}

// The memory areas the C64 decoder reads, zeroed so that parts a format does not supply are
// defined. The reader copies each file section to its place here.
struct C64speicher {
    std::vector<UInt8> bitmap = std::vector<UInt8>(kC64BitmapBytes, 0);
    // Koala fills 1000 bytes of the first plane, FLI and AFLI 1024 bytes of all eight. BFLI writes
    // up to byte 1999 of each plane, so a plane may not be smaller than that.
    std::vector<UInt8> schirme = std::vector<UInt8>(8 * kC64ScreenPlaneBytes, 0);
    std::vector<UInt8> farben = std::vector<UInt8>(kC64ColourBytes, 0);
    // A FLI with line colours fills 256 bytes, Koala just the first.
    std::vector<UInt8> grund = std::vector<UInt8>(kC64BackgroundBytes, 0);
};

// The sprite's own palette entries and the RISC OS standard palettes.
void Spritepalette(const Quellbytes& d, SInt64 p, SInt64 bildoffset, SInt32 tiefe, RGBColor* palette) {
    // The standard colours go in first, so that entries the sprite does not define keep a sensible
    // value.
    if (tiefe == 1) {
        Rgb8bitsetzen(palette[0], 255, 255, 255);
        Rgb8bitsetzen(palette[1], 0, 0, 0);
    } else if (tiefe <= 8) {
        Clutindexsetzen(tiefe == 2 ? kClutAcorn4 : tiefe == 4 ? kClutAcorn16 : kClutAcorn256, palette);
    }
    // The header takes 44 bytes. A palette exists if the image starts later than that, and it
    // fills the space between.
    if (tiefe > 8 || bildoffset <= 44) return;
    const SInt64 eintraege = std::min<SInt64>((bildoffset - 44) / 4, 512);
    // With at least one 4-byte entry for each colour, the entries are taken as pairs. At 4 bits,
    // an image offset of 172 gives (172 - 44) / 4 = 32 entries, so entries 0 and 1 both set colour
    // 0 and the second one stays. At 8 bits the same 32 entries set colours 0 to 31.
    const bool paare = eintraege >= (SInt64(1) << tiefe);
    for (SInt64 i = 0; i < eintraege; ++i) {
        const SInt64 pos = p + 44 + 4 * i;
        if (!d.Hat(pos, 4)) break;
        const SInt64 ziel = paare ? i / 2 : i;
        if (ziel < 256) Rgb8bitsetzen(palette[ziel], d.B(pos + 1), d.B(pos + 2), d.B(pos + 3));
    }
}

// Reverses the order of the pixels in a byte but keeps the bits of each pixel: 0x1B becomes 0xE4
// at 2 bits, 0x12 becomes 0x21 at 4 bits. RISC OS keeps the leftmost pixel in the low bits, the
// picture rows in the high bits. Meant for depths that divide 8.
UInt8 Pixelumkehren(UInt8 v, SInt32 tiefe) {
    UInt8 r = 0;
    const UInt8 maske = UInt8((1 << tiefe) - 1);
    for (SInt32 i = 0; i < 8; i += tiefe) r = UInt8(r | (((v >> i) & maske) << (8 - tiefe - i)));
    return r;
}

// Converts the rows of a RISC OS sprite (`zeilen` rows of `breite` pixels,
// (words) x 4 bytes each from `daten`, as far as `verfuegbar` bytes reach)
// into rows of the image's layout; false when the rows cannot be made.
bool Acornspritezeilenkonvertieren(pv::legacy::Zeilenpuffer& z, const UInt8* daten, SInt64 verfuegbar, SInt32 breite,
                                   SInt32 hoehe, SInt32 tiefe, SInt32 quellzeile, SInt32 spritetyp, SInt32 modus) {
    if (!z.Anlegen(breite, hoehe, Bpsbestimmen(tiefe, breite), modus)) return false;
    // Source rows are padded to 4-byte words, target rows as Bpsbestimmen says, so just the
    // shorter length may be copied.
    const SInt32 n = std::min<SInt32>(quellzeile, z.zeilenbytes);
    for (SInt32 y = 0; y < hoehe; ++y) {
        const SInt64 anfang = SInt64(y) * quellzeile;
        // Data that ends early is not an error: the rows or part of a row that exist are converted
        // and the result is still true.
        if (anfang >= verfuegbar) break;
        const SInt32 k = SInt32(std::min<SInt64>(n, verfuegbar - anfang));
        const UInt8* q = daten + anfang;
        UInt8* ziel = z.Zeile(y);
        if (tiefe < 8) {
            for (SInt32 i = 0; i < k; ++i) ziel[i] = Pixelumkehren(q[i], tiefe);
        } else if (tiefe == 8) {
            std::memcpy(ziel, q, std::size_t(k));
        } else if (tiefe == 16) {
            // 1:5:5:5 with red in the low bits, little-endian.
            for (SInt32 i = 0; i + 1 < k; i += 2) {
                const UInt32 v = UInt32(q[i]) | UInt32(q[i + 1]) << 8;
                // Red and blue change places, green stays, and the result is stored high byte
                // first: pure red 0x001F becomes 0x7C00.
                const UInt32 w = (v & 0x1F) << 10 | (v & 0x3E0) | ((v >> 10) & 0x1F);
                ziel[i] = UInt8(w >> 8), ziel[i + 1] = UInt8(w);
            }
        } else {
            for (SInt32 i = 0; i + 3 < k; i += 4) {
                UInt8* p = ziel + i;
                // Type 7 holds cyan, magenta, yellow and black. Each colour is its inverted ink
                // scaled by the inverted black: 0, 255, 255, 0 gives pure red, and black 255 gives
                // 0 in all three.
                if (spritetyp == 7) {
                    const UInt32 c = q[i], m = q[i + 1], g = q[i + 2], s = q[i + 3];
                    p[0] = 0;
                    p[1] = UInt8((255 - c) * (255 - s) / 255);
                    p[2] = UInt8((255 - m) * (255 - s) / 255);
                    p[3] = UInt8((255 - g) * (255 - s) / 255);
                } else {
                    p[0] = 0, p[1] = q[i], p[2] = q[i + 1], p[3] = q[i + 2];
                }
            }
        }
    }
    return true;
}

}  // namespace pvhomecomp

Boolean Qlauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                    bool& abgebrochen) {
    using namespace pvhomecomp;
    // The exact length, 256 rows of 128 bytes, keeps the reads below inside the data.
    if (!bild || !puffer || laenge != kQllaenge) return false;
    // The file does not tell its mode: the user chooses.
    bool modus4 = false;
    // `abgebrochen` tells the caller that the length fitted but no mode was chosen; a plain false
    // leaves it unchanged and means another format.
    if (!Modusnormal(modus) || !pv::legacy::Qlmodusfragen(modus4)) {
        abgebrochen = true;
        return false;
    }
    const Quellbytes d(puffer, laenge);
    Infotitelausgebennr(prozent, kStrqllesen);
    Zaehler_starten(bild);
    Paletteloeschen(bild->Bildpalette);
    if (modus4) {
        Rgb8bitsetzen(bild->Bildpalette[1], 0, 255, 0);
        Rgb8bitsetzen(bild->Bildpalette[2], 255, 0, 0);
        Rgb8bitsetzen(bild->Bildpalette[3], 255, 255, 255);
    } else {
        // The index bits are colours: 4 is green, 2 red, 1 blue, so 6 is yellow. The pixel loop
        // below must put its bits together in the same order.
        for (int i = 1; i < 8; ++i)
            Rgb8bitsetzen(bild->Bildpalette[i], (i & 2) ? 255 : 0, (i & 4) ? 255 : 0, (i & 1) ? 255 : 0);
    }
    Zeilenpuffer z;
    // Both modes need 128 bytes a row: 512 pixels at 2 bits or 256 at 4.
    bool ok = z.Anlegen(modus4 ? 512 : 256, 256, 128, modus);
    for (SInt32 y = 0; ok && y < 256; ++y) {
        UInt8* zeile = z.Zeile(y);
        for (SInt32 w = 0; w < 64; ++w) {
            const UInt8 a = d.B(SInt64(y) * 128 + 2 * w), b = d.B(SInt64(y) * 128 + 2 * w + 1);
            if (modus4) {
                // Eight pixels come from two bytes, the even one giving green and the odd one red.
                // With the top bit set in both, the first pixel is 3, white.
                UInt32 pixel = 0;
                for (int k = 0; k < 8; ++k)
                    pixel = pixel << 2 | UInt32(((b >> (7 - k)) & 1) << 1 | ((a >> (7 - k)) & 1));
                zeile[2 * w] = UInt8(pixel >> 8), zeile[2 * w + 1] = UInt8(pixel);
            } else {
                // Four pixels come from two bytes. Green is in bits 7, 5, 3, 1 of the even byte,
                // whose other bits are ignored; red and blue are bit pairs of the odd byte. 0x80
                // and 0x80 start with pixel 6, yellow.
                UInt32 pixel = 0;
                for (int k = 0; k < 4; ++k)
                    pixel = pixel << 4 | UInt32(((a >> (7 - 2 * k)) & 1) << 2 | ((b >> (7 - 2 * k)) & 1) << 1 |
                                                ((b >> (6 - 2 * k)) & 1));
                zeile[2 * w] = UInt8(pixel >> 8), zeile[2 * w + 1] = UInt8(pixel);
            }
        }
    }
    return pv::legacy::Lesenabschliessen(bild, ok && pv::legacy::Bildmachen(bild, z, modus4 ? 2 : 4, modus), kStrql,
                                         FourCC("Qfil"));
}

Boolean Acornspriteauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, Str255& dateiname, SInt32 modus,
                             Prozentdialogrec* prozent, Seitenanforderung* seite) {
    using namespace pvhomecomp;
    if (!bild || !puffer || laenge < 12 + 44) return false;
    const Quellbytes d(puffer, laenge);
    const SInt64 anzahl = d.W32le(0), erster = d.W32le(4), frei = d.W32le(8);
    // The offsets count from the start of a sprite area whose first word, its size, is not in the
    // file. They are therefore 4 too large for the file, and the free offset must equal the length
    // plus 4. The first sprite cannot lie before 16, which is file position 12, behind the three
    // control words.
    if (anzahl < 1 || anzahl > 256 || erster <= 15 || erster >= laenge || frei != SInt64(laenge) + 4) return false;
    SInt64 nummer = 0;
    if (anzahl > 1) {
        // The clamp keeps a page number from outside within the sprites there are, as it steers
        // the walk below.
        nummer = std::clamp<SInt64>(SeitenNummerHolen(SInt32(anzahl), modus, seite), 0, anzahl - 1);
        bild->Seitenanzahl = SInt32(anzahl);
        bild->Seitenindex = SInt32(nummer);
    }
    SInt64 p = erster - 4;
    for (SInt64 i = 0; i < nummer; ++i) {
        const SInt64 weiter = d.W32le(p);
        // A step of at least one header makes sure the walk moves forward, and the next header
        // must lie inside the data before it is read.
        if (weiter < 44 || !d.Hat(p + weiter, 44)) return false;
        p += weiter;
    }
    if (!d.Hat(p, 44)) return false;
    // Words per row and rows are both stored less one.
    const SInt64 woerter = SInt64(d.W32le(p + 16)) + 1, zeilen = SInt64(d.W32le(p + 20)) + 1;
    const SInt32 erstesbit = SInt32(d.W32le(p + 24) & 31), letztesbit = SInt32(d.W32le(p + 28) & 31);
    const SInt64 bildoffset = d.W32le(p + 32), maskenoffset = d.W32le(p + 36);
    const UInt32 modewort = d.W32le(p + 40);
    SInt32 tiefe = 0, spritetyp = 0;
    double aufloesungx = 90, aufloesungy = 90;
    // Below 2^27 the word is an old screen mode number. From there on the top five bits hold the
    // sprite type, and two 13-bit fields hold the resolution.
    if (modewort < (1u << 27)) {
        const UInt32 nr = modewort & 0xFF;
        // Numbers from 50 on leave the depth at 0, which is refused below.
        if (nr < sizeof kSpritemodi) tiefe = kSpritemodi[nr];
        // These modes have pixels twice as high as wide, hence half the vertical resolution.
        if (nr == 0 || nr == 8 || nr == 12 || nr == 15) aufloesungy = 45;
    } else {
        spritetyp = SInt32(modewort >> 27);
        constexpr SInt32 kTiefen[9] = {0, 1, 2, 4, 8, 16, 32, 32, 32};
        tiefe = spritetyp < 9 ? kTiefen[spritetyp] : 0;
        const UInt32 x = (modewort >> 1) & 0x1FFF, y = (modewort >> 14) & 0x1FFF;
        if (x) aufloesungx = x;
        if (y) aufloesungy = y;
    }
    if (tiefe == 0) {
        ALRTOK(kMeldungspritemodus, dateiname, Str255(), modus);
        return false;
    }
    // Full width of the stored words, before cropping: 3 words at 4 bits are 24 pixels.
    const SInt64 breite64 = woerter * 32 / tiefe;
    // The limit on words also keeps the row length in bytes within 32 bits. Of the image data just
    // the first byte has to exist, because the converter copes with a short rest.
    if (woerter > 0x10000 || zeilen > 0x10000 || !pv::raster::Groesseerlaubt(breite64, zeilen) ||
        !d.Hat(p + bildoffset, 1))
        return false;
    Zaehler_starten(bild);
    bild->Aufloesungx = aufloesungx;
    bild->Aufloesungy = aufloesungy;
    Spritepalette(d, p, bildoffset, tiefe, bild->Bildpalette);
    Infotitelausgebennr(prozent, kStrspritelesen);
    const SInt32 breite = SInt32(breite64), hoehe = SInt32(zeilen), quellzeile = SInt32(woerter * 4);
    Zeilenpuffer z;
    if (!Acornspritezeilenkonvertieren(z, d.p + p + bildoffset, d.n - p - bildoffset, breite, hoehe, tiefe, quellzeile,
                                       spritetyp, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    // Columns outside the used bits are cut off.
    const SInt32 links = erstesbit / tiefe, rechts = (31 - letztesbit) / tiefe;
    SInt32 neubreite = breite;
    Zeilenpuffer beschnitten;
    bool ok = true;
    if ((links || rechts) && breite - links - rechts > 0) {
        neubreite = breite - links - rechts;
        ok = beschnitten.Anlegen(neubreite, hoehe, Bpsbestimmen(tiefe, neubreite), modus);
        for (SInt32 y = 0; ok && y < hoehe; ++y) {
            const UInt8* q = z.Zeile(y);
            UInt8* ziel = beschnitten.Zeile(y);
            if (tiefe >= 8) {
                std::memcpy(ziel, q + links * (tiefe / 8), std::size_t(neubreite) * std::size_t(tiefe / 8));
                continue;
            }
            const SInt32 jebyte = 8 / tiefe, maske = (1 << tiefe) - 1;
            for (SInt32 x = 0; x < neubreite; ++x) {
                const SInt32 qx = x + links;
                // The rows already have the leftmost pixel in the high bits. At 4 bits, source
                // pixel 3 is the low half of byte 1: shift 8 - 4 * 2 = 0. ORing the value in needs
                // target rows that start as zeros.
                const SInt32 wert = (q[qx / jebyte] >> (8 - tiefe * (qx % jebyte + 1))) & maske;
                ziel[x / jebyte] |= UInt8(wert << (8 - tiefe * (x % jebyte + 1)));
            }
        }
    }
    const Zeilenpuffer& fertig = neubreite != breite ? beschnitten : z;
    ok = ok && pv::legacy::Bildmachen(bild, fertig, SInt16(tiefe), modus);
    // The mask: solid where any of its bits is set.
    if (ok && maskenoffset != bildoffset && d.Hat(p + maskenoffset, 1)) {
        // Old modes store the mask in the depth and row length of the image. The newer types use 1
        // bit per pixel in rows padded to words, measured on the uncropped width: 40 pixels take 8
        // bytes.
        const SInt32 maskentiefe = spritetyp ? 1 : tiefe;
        const SInt32 maskenzeile = spritetyp ? SInt32(((SInt64(breite) + 31) / 32) * 4) : quellzeile;
        // If the alpha image cannot be made, the picture is still delivered, without its mask.
        if (Alphagworld32biterzeugen(bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, neubreite, hoehe)) {
            pv::bridges::GWorldLock sperre(bild->Alphagworld);
            const SInt64 anfang = p + maskenoffset;
            for (SInt32 y = 0; y < hoehe; ++y) {
                UInt8* ziel = Zeilenanfang(bild->Alphagworld, y);
                for (SInt32 x = 0; x < neubreite; ++x) {
                    // The mask is read straight from the file, so the left crop is added here and
                    // the leftmost pixel is in the low bits, unlike in the converted rows. At 4
                    // bits, column 3 is bit 12: byte 1, shifted by 4.
                    const SInt64 bit = SInt64(x + links) * maskentiefe;
                    const UInt8 byte = d.B(anfang + SInt64(y) * maskenzeile + bit / 8);
                    const UInt32 wert = (byte >> (bit % 8)) & ((1u << maskentiefe) - 1);
                    // In the alpha image 0 is solid and 255 is clear.
                    ziel[x] = wert ? 0 : 255;
                }
            }
        }
    }
    return pv::legacy::Lesenabschliessen(bild, ok, kStrsprite, FourCC("&ff9"));
}

Boolean C64auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 unbenutzt, SInt32 modus) {
    using namespace pvhomecomp;
    (void)unbenutzt;
    if (!bild || !puffer || laenge < 3) return false;
    const Quellbytes roh(puffer, laenge);
    const UInt8 a = roh.B(0), b = roh.B(1);
    SInt16 art = 0;
    SInt64 groesse = 0;
    bool mitzeilenfarben = false;
    // The first two bytes are the C64 load address, low byte first, here 0x3B00. This FLI has 256
    // bytes of line colours in front, which is the difference between 17474 and 17218.
    if (a == 0x00 && b == 0x3B)
        art = kC64Fli, groesse = 17474, mitzeilenfarben = true;
    else if (a == 0x00 && b == 0x3C)
        art = kC64Fli, groesse = 17218;
    else if (a == 0xFF && b == 0x3B && roh.B(2) == 'b')
        art = kC64Bfli, groesse = 33795;
    else if (a == 0x00 && b == 0x40)
        art = kC64Afli, groesse = 16194;
    else if (a == 0x00 && b == 0x60)
        art = kC64Koala, groesse = 10003;
    if (!art) return false;
    std::vector<UInt8> entpackt;
    Quellbytes d = roh;
    // A Koala file of any other length is taken as packed. The limit of 11027 lies above the
    // largest size accepted below, so overlong output is still recognised.
    if (art == kC64Koala && laenge != groesse) {
        entpackt = C64entpacken(roh, 11027);
        // `d` now reads from `entpackt`, which must stay alive and unchanged until the last copy.
        d = Quellbytes(entpackt.data(), SInt64(entpackt.size()));
    }
    // Up to 128 surplus bytes at the end are tolerated. Each `groesse` reaches to the end of its
    // last section, for Koala 2 + 8000 + 1000 + 1000 + 1 = 10003, so the copies below stay inside
    // the data.
    if (d.n < groesse || d.n > groesse + 128) return false;
    Zaehler_starten(bild);
    C64speicher m;
    switch (art) {
        case kC64Fli: {
            SInt64 pos = 2;
            if (mitzeilenfarben) {
                d.Kopieren(pos, m.grund.data(), 256);
                pos += 256;
            }
            d.Kopieren(pos, m.farben.data(), 1024);
            pos += 1024;
            for (int i = 0; i < 8; ++i, pos += 1024)
                d.Kopieren(pos, &m.schirme[std::size_t(i) * kC64ScreenPlaneBytes], 1024);
            d.Kopieren(pos, m.bitmap.data(), 8000);
            break;
        }
        case kC64Afli:
            for (int i = 0; i < 8; ++i)
                d.Kopieren(2 + 1024 * i, &m.schirme[std::size_t(i) * kC64ScreenPlaneBytes], 1024);
            d.Kopieren(2 + 8192, m.bitmap.data(), 8000);
            break;
        case kC64Koala:
            d.Kopieren(2, m.bitmap.data(), 8000);
            d.Kopieren(8002, m.schirme.data(), 1000);
            d.Kopieren(9002, m.farben.data(), 1000);
            m.grund[0] = d.B(10002);
            break;
        default:  // BFLI
            d.Kopieren(3, m.farben.data(), 1024);
            for (int i = 0; i < 8; ++i) {
                UInt8* ebene = &m.schirme[std::size_t(i) * kC64ScreenPlaneBytes];
                d.Kopieren(1027 + 1024 * i, ebene, 1000);
                // The second half of a BFLI goes behind the first 1024 bytes, but the last 24
                // bytes of its block fill the gap at 1000 to 1023. Together with the copy above,
                // bytes 0 to 1999 of the plane are then without holes.
                d.Kopieren(17411 + 1024 * i, ebene + 1024, 976);
                d.Kopieren(17411 + 1024 * i + 1000, ebene + 1000, 24);
            }
            d.Kopieren(9219, m.bitmap.data(), 8000);
            // The bitmap is joined the same way: 7808 bytes from 8192 on, and the block's last 192
            // bytes into the gap at 8000, which gives 16000 bytes in one run.
            d.Kopieren(25603, m.bitmap.data() + 8192, 7808);
            d.Kopieren(25603 + 8000, m.bitmap.data() + 8000, 192);
            break;
    }
    SInt32 breite = 0, hoehe = 0;
    C64PictureSize(art, breite, hoehe);
    C64palette(bild->Bildpalette);
    Zeilenpuffer z;
    bool ok = z.Anlegen(breite, hoehe, breite / 2, modus);
    if (ok) {
        // The decoder is told no row length, so the buffer must have exactly the
        // half-byte-per-pixel rows requested above.
        C64DecodePicture(art, m.bitmap.data(), m.schirme.data(), m.farben.data(), m.grund.data(), z.daten.data());
        ok = pv::legacy::Bildmachen(bild, z, 4, modus);
    }
    // `art` is the index here, so the order must follow the values of the kC64 constants.
    const char* namen[] = {"", "FLI", "Koala", "BFLI", "AFLI"};
    return pv::legacy::Lesenabschliessen(bild, ok, Str255(namen[art]), FourCC("64XX"));
}

Boolean Doodleauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                        Prozentdialogrec* prozent) {
    using namespace pvhomecomp;
    (void)probe, (void)prozent;
    if (!bild || !puffer) return false;
    Str255 gross = dateiname;
    In7bitasciiwandeln(gross, 255, true, false);
    const std::string_view name = gross.view();
    // The first two letters of the name choose the coding: JJ is packed, DD is raw. The data
    // itself is tested after unpacking.
    const bool gepackt = name.substr(0, 2) == "JJ";
    if (!gepackt && name.substr(0, 2) != "DD") return false;
    const Quellbytes roh(puffer, laenge);
    std::vector<UInt8> entpackt;
    Quellbytes d = roh;
    if (gepackt) {
        entpackt = C64entpacken(roh, 10050);
        d = Quellbytes(entpackt.data(), SInt64(entpackt.size()));
    }
    // Load address 0x5C00, then 1024 bytes of colours and 8000 of bitmap. The last byte read is
    // 1026 + 7999 = 9025, so the data must be longer than that.
    if (d.B(0) != 0x00 || d.B(1) != 0x5C || d.n <= 9025) return false;
    Zaehler_starten(bild);
    C64palette(bild->Bildpalette);
    Zeilenpuffer z;
    bool ok = z.Anlegen(320, 200, 160, modus);
    for (SInt32 y = 0; ok && y < 200; ++y) {
        UInt8* zeile = z.Zeile(y);
        for (SInt32 j = 0; j < 40; ++j) {
            const UInt8 s = d.B(2 + (y / 8) * 40 + j);
            const UInt8 bits = d.B(1026 + (y / 8) * 320 + j * 8 + (y % 8));
            for (SInt32 k = 0; k < 8; ++k) {
                // A cell has two colours in one byte: the high half for set bits, the low half for
                // clear ones.
                const UInt8 farbe = ((bits >> (7 - k)) & 1) ? s >> 4 : s & 15;
                const SInt32 x = j * 8 + k;
                // Even pixels go into the high half of the byte, odd ones into the low half; as
                // they are ORed in, the rows must start as zeros.
                zeile[x / 2] |= UInt8((x & 1) ? farbe : farbe << 4);
            }
        }
    }
    ok = ok && pv::legacy::Bildmachen(bild, z, 4, modus);
    return pv::legacy::Lesenabschliessen(bild, ok, gepackt ? kStrdoodlegepackt : kStrdoodle,
                                         FourCC(gepackt ? "64JJ" : "64DD"));
}

Boolean Sinclairauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                          const FSSpec& datei, Seitenanforderung* seite) {
    (void)prozent, (void)seite;
    if (!bild || !puffer || laenge != kPrvSpectrumScreenBytes || !(pv::legacy::Endung(Str255(datei.name)) == "SCR"))
        return false;
    Zaehler_starten(bild);
    // Size and depth have to be in the record before Bildpufferanlegen, which is handed no other
    // measurements. No palette is set, as the pixels are 32 bits deep.
    bild->Bildbreite = 256;
    bild->Bildhoehe = 192;
    bild->Bildtiefe = 32;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    // The buffer's real row length is passed along because it may be more than 256 * 4 bytes.
    // Unlocking waits until the decoder is done with the row address.
    PrvDecodeSpectrumScreen(reinterpret_cast<const UInt8*>(puffer),
                            reinterpret_cast<Ptr>(Zeilenanfang(bild->Bildgworld, 0)), PrvGetRowBytes(bild->Bildgworld));
    PrvUnlockGWorld(bild->Bildgworld);
    return pv::legacy::Lesenabschliessen(bild, true, Str255("Sinclair (.SCR)"), FourCC(".SCR"));
}
