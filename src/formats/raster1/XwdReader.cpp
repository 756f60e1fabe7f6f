// The X window dump reader (file version 7).
//
// 25 big-endian header words (header size, version, format, depth, width,
// height, x offset, byte order, bitmap unit, bit order, pad, bits per
// pixel, bytes per line, visual class, red/green/blue masks, bits per RGB,
// colour-map entries, colour count, window geometry), the window name up to
// the header size, the colour map (12-byte entries: pixel value, 16-bit red,
// green, blue, flags) and the rows, bytes-per-line apart.
//
// Grey and indexed classes (0-3) of up to 8 bits per pixel keep their
// indexes with the colour map as palette (without one, a grey ramp; 1 bit
// black and white); true- and direct-colour dumps of 16 bits become 16-bit
// pixels, of 24 and 32 bits 32-bit pixels, the components placed by the
// masks and the pixels read in the file's byte order. Rows beyond the data
// stay black. Small dumps are read too: the header's values recognise the
// format.

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster1/UnixWriters.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrxwdname = 343;   // "XWD"
constexpr SInt16 kStrxwdlesen = 344;  // progress title
constexpr SInt32 kXwdkopf = 100;

// Where a mask's lowest bit lies and how many bits it has.
struct Xwdmaske {
    int schieben = 0, bits = 0;
    explicit Xwdmaske(UInt32 m) {
        if (!m) return;
        while (!(m & 1)) m >>= 1, ++schieben;
        while (m & 1) m >>= 1, ++bits;
    }
    // The component as 8 bits (its top bits repeated below a narrow one).
    UInt8 Acht(UInt32 pixel) const {
        if (!bits) return 0;
        const UInt32 v = (pixel >> schieben) & ((UInt64(1) << bits) - 1);
        if (bits >= 8) return UInt8(v >> (bits - 8));
        UInt32 w = 0;
        for (int n = 8; n > 0; n -= bits) w = n >= bits ? (w << bits | v) : (w << n | v >> (bits - n));
        return UInt8(w);
    }
};

}  // namespace

Boolean Xwdauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen) {
    if (!bild || !puffer || laenge < kXwdkopf) return false;
    pv::bytes::ByteReader r(puffer, std::size_t(laenge));
    UInt32 k[25];
    for (UInt32& w : k) w = r.u32be();
    const UInt32 kopfgroesse = k[0], version = k[1], tiefe0 = k[3], breite0 = k[4], hoehe0 = k[5];
    const UInt32 byteordnung = k[7], einheit = k[8], bitordnung = k[9], bpp = k[11], zeilenabstand = k[12];
    const UInt32 klasse = k[13], bitsrgb = k[17], farben = k[19];
    if (version != 7 || klasse > 5 || breite0 == 0 || hoehe0 == 0 || breite0 > 0xFFFF || hoehe0 > 0xFFFF ||
        (einheit != 8 && einheit != 16 && einheit != 32) || tiefe0 > 32 || bitsrgb > 24)
        return false;
    const bool indiziert = klasse <= 3;
    if (indiziert ? (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) : (bpp != 16 && bpp != 24 && bpp != 32)) return false;
    const SInt32 breite = SInt32(breite0), hoehe = SInt32(hoehe0);
    const SInt16 tiefe = bpp == 24 ? 32 : SInt16(bpp);
    const SInt32 noetig = SInt32((UInt64(bpp) * UInt64(breite) + 7) / 8);
    if (kopfgroesse < kXwdkopf || kopfgroesse > UInt32(laenge) || zeilenabstand < UInt32(noetig)) return false;
    if (pv::graphics::PictureTooLarge(breite, hoehe)) return false;

    Infotitelausgebennr(prozent, kStrxwdlesen);
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    // The palette: the colour map, or a grey ramp (1 bit: black, white).
    // `bekannt`: the pixel values the map gives a colour.
    std::vector<bool> bekannt(256, farben < 1);
    if (indiziert) {
        if (farben < 1) {
            const SInt32 n = SInt32(1) << bpp;
            for (SInt32 i = 0; i < 256; ++i) {
                const UInt8 g = i < n ? UInt8(i * 255 / (n - 1)) : 0;
                Rgb8bitsetzen(bild->Bildpalette[i], g, g, g);
            }
        } else {
            for (int i = 0; i < 256; ++i) Rgb8bitsetzen(bild->Bildpalette[i], 0, 0, 0);
            r.seek(kopfgroesse);
            struct Eintrag {
                UInt32 pixel;
                UInt16 rgb[3];
                UInt8 flags;
            };
            std::vector<Eintrag> karte;
            bool flaggen = false;
            for (UInt32 i = 0; i < farben && r.has(12); ++i) {
                Eintrag e{};
                e.pixel = r.u32be();
                for (UInt16& c : e.rgb) c = r.u16be();
                e.flags = r.u8();
                r.u8();
                if (e.pixel > 255) continue;
                flaggen = flaggen || (e.flags & 7);
                karte.push_back(e);
            }
            for (const Eintrag& e : karte) {
                bekannt[e.pixel] = true;
                RGBColor& c = bild->Bildpalette[e.pixel];
                if (!flaggen || (e.flags & 1)) c.red = e.rgb[0];
                if (!flaggen || (e.flags & 2)) c.green = e.rgb[1];
                if (!flaggen || (e.flags & 4)) c.blue = e.rgb[2];
            }
        }
    }
    const UInt64 daten = UInt64(kopfgroesse) + UInt64(farben) * 12;
    if (!pv::raster::Datenreichen(zeilenabstand, hoehe, SInt64(laenge) - SInt64(std::min<UInt64>(daten, UInt64(laenge))), modus))
        return false;
    if (!Leerbildpuffermachen(bild, breite, hoehe, tiefe, modus)) return false;
    Zaehler_starten(bild);
    GWorldPtr gw = bild->Bildgworld;
    const std::span<const UInt8> alles = r.span();
    const Xwdmaske rot(k[14]), gruen(k[15]), blau(k[16]);
    const SInt32 pixelbytes = SInt32(bpp / 8);
    bool gestoppt = false;
    for (SInt32 y = 0; y < hoehe && !gestoppt; ++y) {
        const UInt64 anfang = daten + UInt64(y) * zeilenabstand;
        if (anfang + UInt64(noetig) > alles.size()) break;
        const UInt8* q = alles.data() + anfang;
        UInt8* z = Zeilenanfang(gw, y);
        if (indiziert) {
            std::memcpy(z, q, std::size_t(noetig));
            if (bpp == 1 && bitordnung == 0)
                for (SInt32 i = 0; i < noetig; ++i) z[i] = pv::rasterout::Bitumkehr(z[i]);
        } else {
            for (SInt32 x = 0; x < breite; ++x) {
                const UInt8* p = q + std::size_t(x) * std::size_t(pixelbytes);
                UInt32 pixel = 0;
                for (SInt32 i = 0; i < pixelbytes; ++i)
                    pixel = byteordnung == 0 ? pixel | UInt32(p[i]) << (8 * i) : pixel << 8 | p[i];
                const UInt8 rr = rot.Acht(pixel), gg = gruen.Acht(pixel), bb = blau.Acht(pixel);
                if (tiefe == 16) {
                    const UInt32 w = UInt32(rr >> 3) << 10 | UInt32(gg >> 3) << 5 | UInt32(bb >> 3);
                    z[2 * x] = UInt8(w >> 8), z[2 * x + 1] = UInt8(w);
                } else {
                    z[4 * x] = 0, z[4 * x + 1] = rr, z[4 * x + 2] = gg, z[4 * x + 3] = bb;
                }
            }
        }
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, gestoppt);
    }
    if (gestoppt) return pv::rasterout::Lesengestoppt(bild, abgebrochen);
    // A pixel value the colour map does not list has no colour of the file.
    bool ohnefarbe = false;
    if (indiziert && farben >= 1) {
        const UInt32 maske = (1u << bpp) - 1;
        for (SInt32 y = 0; y < hoehe && !ohnefarbe; ++y) {
            if (daten + UInt64(y) * zeilenabstand + UInt64(noetig) > alles.size()) break;
            const UInt8* z = Zeilenanfang(gw, y);
            for (SInt32 x = 0; x < breite && !ohnefarbe; ++x) {
                const UInt32 bit = UInt32(x) * bpp;
                ohnefarbe = !bekannt[(z[bit / 8] >> (8 - bpp - bit % 8)) & maske];
            }
        }
    }
    PrvUnlockGWorld(gw);
    Stringholen(kStrxwdname, bild->Formatname);
    bild->Formatcode = FourCC("XWDd");
    Zaehler_stoppen(bild);
    // The last row reaches past the end of the data: rows cut off.
    pv::raster::Vollstaendigkeitmelden(
        daten + UInt64(hoehe - 1) * zeilenabstand + UInt64(noetig) > alles.size() || ohnefarbe, modus);
    return true;
}
