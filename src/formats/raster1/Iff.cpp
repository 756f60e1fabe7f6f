// The IFF picture reader: FORM files of type ILBM (bit planes), PBM (a
// byte per pixel), IMAG (IHDR, PLTE and IDAT) and the first picture of an
// ANIM, with the Amiga display modes HAM6, HAM8, Extra-Half-Brite and the
// per-line palettes of SHAM and CTBL chunks. Every number is big-endian.
//
// The FORM header may follow a prefix of up to 498 bytes. Chunks are read
// up to the first BODY or IDAT; a BODY cut off by the end of the file
// leaves its missing rows black.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/Iptc.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/IffReading.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/UpperCalls.h"
#include "metadata/Comments.h"
#include "records/Bildrec.h"

namespace {

using pv::bytes::ByteReader;
using pv::iff::Iffzustand;

// The IMAG name is followed by the string whose number is `kStriffimag` plus the colour model, so
// those numbers have to stay in sequence.
constexpr SInt16 kStriff = 107, kStriffham = 158, kStriffinterlace = 159, kStriffimag = 373;
constexpr SInt16 kStrifflesen = 72, kStrham6 = 165, kStrham8 = 348;
constexpr SInt16 kMeldunghamebenen = 16;
constexpr SInt64 kIffkopfsuche = 498;

// The array type admits literals of exactly four characters, which is why "PBM " and "DPI " are
// written with their space.
constexpr OSType Iffid(const char (&s)[5]) { return FourCC(s); }

// The image depth of a BMHD plane count.
SInt32 Ifftiefeausebenen(SInt32 ebenen) {
    // Counts without a pixel depth of their own go to the next larger one. Other values pass
    // through unchanged: 0 fails the depth test in F_iffauspacken, and the rest are left to
    // Iffebenenlesbar.
    if (ebenen == 3) return 4;
    if (ebenen >= 5 && ebenen <= 7) return 8;
    if (ebenen == 24 || ebenen == 32) return 32;
    return ebenen;
}

// The planes of a BODY this reader can decode.
bool Iffebenenlesbar(SInt32 ebenen) { return (ebenen >= 1 && ebenen <= 8) || ebenen == 24 || ebenen == 32; }

// The pixel rows of the finished picture, `zeilenbytes` each.
struct Iffbild {
    // This is the row length in `pixel`, which may differ from that of the GWorld; F_iffauspacken
    // copies the smaller of the two.
    SInt32 zeilenbytes = 0;
    std::vector<UInt8> pixel;
};

// Planar BODY: chunky values (bytes, or 32-bit pixels for 24 and 32
// planes); with `planar` (an animation) the plane rows are kept as well.
bool Ilbmbodylesen(ByteReader body, const Iffzustand& z, std::vector<UInt8>& werte, std::vector<UInt32>& werte32,
                   std::vector<UInt8>* planar, Prozentdialogrec* prozent, bool& kurz) {
    // Plane rows are whole 16-bit words: 320 pixels take 40 bytes, 321 take 42. The width from
    // BMHD sets what lies in the file, while `z.breite` sets how many values are written per row.
    const SInt32 eb = (z.bmhdbreite + 15) / 16 * 2;
    const std::size_t reihe = std::size_t(eb) * std::size_t(z.ebenen);
    std::vector<UInt8> zeile(reihe + std::size_t(eb));
    const bool tief = z.ebenen > 8;
    for (SInt32 y = 0; y < z.hoehe; ++y) {
        // Rows that are not reached keep the 0 that the caller filled in.
        if (!body.has(1)) {
            kurz = true;
            break;
        }
        std::fill(zeile.begin(), zeile.end(), 0);
        // A row cut short is still converted, with its missing bytes as 0; the flag leads to a
        // report and not to a refusal.
        if (!pv::iff::Planarzeilelesen(body, z, eb, zeile.data())) kurz = true;
        pv::iff::Planarinchunkyzeile(zeile.data(), z.ebenen, eb, z.breite,
                                     tief ? nullptr : werte.data() + std::size_t(y) * std::size_t(z.breite),
                                     tief ? werte32.data() + std::size_t(y) * std::size_t(z.breite) : nullptr);
        // Holds the picture planes without a mask plane, row after row, in the layout for which
        // Bodyauswerten sized the buffer.
        if (planar) std::memcpy(planar->data() + std::size_t(y) * reihe, zeile.data(), reihe);
        // False means Stop here; missing data is passed on through `kurz` alone.
        if (pv::raster::Zeilefertig(prozent, y, z.hoehe)) return false;
    }
    return true;
}

// PBM BODY: rows of the minimal row length at the picture's depth, raw or
// ByteRun1, unpacked into a byte per pixel.
bool Pbmbodylesen(ByteReader body, const Iffzustand& z, std::vector<UInt8>& werte, Prozentdialogrec* prozent,
                  bool& kurz) {
    const SInt32 zeilenlaenge = Bpsminimalbestimmen(z.tiefe, z.breite);
    std::vector<UInt8> zeile(std::size_t(zeilenlaenge), 0);
    for (SInt32 y = 0; y < z.hoehe; ++y) {
        if (!body.has(1)) {
            kurz = true;
            break;
        }
        std::fill(zeile.begin(), zeile.end(), 0);
        // The whole row is unpacked as if it were one plane row. No overrun flag is passed, so a
        // run beyond the row's end is cut without marking the picture as short.
        if (!pv::iff::Ebenenzeile(body, z.komprimiert, zeile.data(), zeilenlaenge)) kurz = true;
        UInt8* w = werte.data() + std::size_t(y) * std::size_t(z.breite);
        if (z.tiefe == 8) {
            std::memcpy(w, zeile.data(), std::size_t(z.breite));
        } else {
            // The first pixel sits in the high bits: at depth 4, pixel 0 is shifted by 4 and pixel
            // 1 by 0.
            const SInt32 t = z.tiefe, proByte = 8 / t, maske = (1 << t) - 1;
            for (SInt32 x = 0; x < z.breite; ++x)
                w[x] = UInt8((zeile[std::size_t(x / proByte)] >> (8 - t - (x % proByte) * t)) & maske);
        }
        if (pv::raster::Zeilefertig(prozent, y, z.hoehe)) return false;
    }
    return true;
}

// EHB: entries 32 to 63 are entries 0 to 31 at half brightness.
void Iffhalbhell(RGBColor* palette) {
    // Writes the upper half whatever it held, so a full 64-entry map has its entries 32 to 63
    // replaced as well. The first 32 have to be loaded by then.
    for (int i = 0; i < 32; ++i) {
        palette[32 + i].red = UInt16(palette[i].red >> 1);
        palette[32 + i].green = UInt16(palette[i].green >> 1);
        palette[32 + i].blue = UInt16(palette[i].blue >> 1);
    }
}

// The BODY of ILBM and PBM with the colour modes (Bodyauswerten). False
// on a picture that cannot be decoded (after message 16 where it says so)
// or Stop (`stopp`).
bool Bodyauswerten(Bildrec* bild, ByteReader daten, Iffzustand& z, SInt32 modus, Prozentdialogrec* prozent,
                   Iffbild& aus, std::vector<UInt8>* planar, bool& stopp) {
    Str255 name, teil;
    Stringholen(kStriff, name);
    if (z.ham) {
        Stringholen(kStriffham, teil);
        name.append(' ');
        name.append(teil);
    }
    if (z.interlace) {
        Stringholen(kStriffinterlace, teil);
        name.append(z.ham ? std::string_view(" + ") : std::string_view(" "));
        name.append(teil);
    }
    bild->Formatname = name;
    bild->Formatcode = FourCC("ILBM");

    // In a PBM file the depth decides what can be read, in an ILBM file the plane count.
    const bool pbm = z.formtyp == Iffid("PBM ");
    if (pbm ? !(z.tiefe >= 1 && z.tiefe <= 8) : !Iffebenenlesbar(z.ebenen)) return false;
    if (z.sham || z.ctbl) {
        // An interlaced picture with fewer or more than 16 colours per row shares a palette
        // between two rows. At 400 rows, 6400 colours give one palette per row, while 3200 switch
        // to pairs.
        if (z.interlace && z.zeilenfarben.size() != std::size_t(16) * std::size_t(z.hoehe)) z.zweizeilen = true;
        z.tiefe = 8;
    }
    if (z.Farbmodus()) {
        // Rounds up to the pixels that the 16-bit plane rows really hold: 330 becomes 336. It has
        // to come before the size check and the buffers, which go by `z.breite`.
        z.breite = (z.breite + 15) / 16 * 16;
        // A picture narrower than it is high is marked for widening; F_iffauspacken does this once
        // the pixels are in the GWorld.
        if (z.breite < z.hoehe && z.ebenen < 8) z.aspekt = 2.0 / 3.0;
        if (z.ebenen != 8 && z.ebenen != 6 && z.ebenen != 4) {
            ALRTOK(kMeldunghamebenen, z.dateiname, Str255(), modus);
            return false;
        }
    }
    if (!pv::raster::Groesseerlaubt(z.breite, z.hoehe)) {
        Systemalrtausfuehren(memFullErr, z.dateiname, modus);
        return false;
    }
    // The BODY as far as the file holds it.
    ByteReader kopf = daten.at(UInt64(z.datenpos));
    // `datenpos` points at the length field of the chunk, so the data begin four bytes later.
    const SInt64 bodylaenge = kopf.u32be();
    const SInt64 anfang = z.datenpos + 4;
    // The stated length is cut to what the file holds, and a start at the very end gives 0, not a
    // negative size.
    const SInt64 vorhanden = std::max<SInt64>(0, std::min<SInt64>(bodylaenge, SInt64(daten.size()) - anfang));
    ByteReader body = daten.slice(std::size_t(anfang), std::size_t(vorhanden));

    // ByteRun1 codes at most 128 bytes in two. The picture is counted as the
    // pixels it is decoded into (a byte or more each), not as its planes:
    // a byte of two planes already stands for four pixels.
    const SInt64 pixelbytes = std::max<SInt64>(1, z.tiefe / 8);
    const SInt64 reihenbytes = SInt64(z.breite) * pixelbytes;
    // 128 bytes from two is a factor of 64, the most that compressed data can yield.
    const SInt64 gespeichert = z.komprimiert ? vorhanden * 64 : vorhanden;
    // Stored bytes become pixels by way of the plane count: 1000 raw bytes in 4 planes fill 1000 *
    // 8 / 4 = 2000 pixels. The test comes before the large buffers, so their size is first weighed
    // against the data.
    const SInt64 fuellbar = pbm ? gespeichert : gespeichert * 8 / std::max<SInt64>(1, z.ebenen) * pixelbytes;
    if (!pv::raster::Datenreichen(reihenbytes, z.hoehe, fuellbar, modus)) return false;

    Infotitelausgebennr(prozent, kStrifflesen);
    Zaehler_starten(bild);
    const std::size_t pixelzahl = std::size_t(z.breite) * std::size_t(z.hoehe);
    std::vector<UInt8> werte;
    std::vector<UInt32> werte32;
    // One of the two buffers stays empty. The zeros are needed because a body that ends early
    // leaves its last rows unwritten.
    if (z.ebenen > 8 && !pbm) werte32.assign(pixelzahl, 0);
    else werte.assign(pixelzahl, 0);
    if (planar) planar->assign(std::size_t((z.bmhdbreite + 15) / 16 * 2) * std::size_t(z.ebenen) *
                                   std::size_t(z.hoehe), 0);
    bool kurz = false;
    const bool weiter = pbm ? Pbmbodylesen(body, z, werte, prozent, kurz)
                            : Ilbmbodylesen(body, z, werte, werte32, planar, prozent, kurz);
    // Kept in the state, so that F_iffauspacken can report it once, after the picture is complete.
    if (kurz) z.kurz = true;
    if (!weiter) {
        // Tells the caller that the user stopped, as opposed to a picture that cannot be decoded.
        stopp = true;
        Zaehler_stoppen(bild);
        return false;
    }

    // Extra-Half-Brite: six planes, no HAM, no high resolution, and either
    // a full 64-entry map or the mode's own flag with the 32 colours it
    // doubles.
    if (z.camg && z.ebenen == 6 && !z.ham && !z.hires &&
        (z.cmapanzahl == 64 || (z.ehbflag && z.cmapanzahl <= 32))) {
        // Changes only the palette; the decoded values from 32 to 63 already point at the upper
        // half.
        Iffhalbhell(bild->Bildpalette);
        if (z.breite < z.hoehe) z.aspekt = 2.0 / 3.0;
    }

    if (z.Farbmodus()) {
        if (z.ebenen == 8) {
            Infotitelausgebennr(prozent, kStrham8);
            // The final depth is set here, after decoding, because the size estimate above worked
            // with one byte per pixel. F_iffauspacken creates the GWorld from it.
            z.tiefe = 32;
            aus.zeilenbytes = z.breite * 4;
            aus.pixel.assign(std::size_t(aus.zeilenbytes) * std::size_t(z.hoehe), 0);
            pv::iff::Ham8wandeln(werte.data(), z.breite, z.hoehe, bild->Bildpalette, aus.pixel.data());
        } else {
            Infotitelausgebennr(prozent, kStrham6);
            // The other colour modes deliver 15-bit colour in two bytes per pixel.
            z.tiefe = 16;
            aus.zeilenbytes = z.breite * 2;
            aus.pixel.assign(std::size_t(aus.zeilenbytes) * std::size_t(z.hoehe), 0);
            pv::iff::Farbmoduswandeln(z, werte.data(), z.breite, z.hoehe, bild->Bildpalette, aus.pixel.data());
        }
    } else if (z.tiefe == 32) {
        aus.zeilenbytes = z.breite * 4;
        aus.pixel.assign(std::size_t(aus.zeilenbytes) * std::size_t(z.hoehe), 0);
        UInt8* p = aus.pixel.data();
        for (UInt32 v : werte32) {
            // Planes 0 to 7 form red, 8 to 15 green and 16 to 23 blue, lowest bit first. Planes 24
            // to 31 of a 32-plane picture are dropped and the first byte is 0.
            p[0] = 0, p[1] = UInt8(v), p[2] = UInt8(v >> 8), p[3] = UInt8(v >> 16);
            p += 4;
        }
    } else {
        aus.zeilenbytes = Bpsminimalbestimmen(z.tiefe, z.breite);
        // Chunkypacken ORs the small depths into the row, so the zeros are required.
        aus.pixel.assign(std::size_t(aus.zeilenbytes) * std::size_t(z.hoehe), 0);
        for (SInt32 y = 0; y < z.hoehe; ++y)
            pv::iff::Chunkypacken(werte.data() + std::size_t(y) * std::size_t(z.breite), z.breite, z.tiefe,
                                  aus.pixel.data() + std::size_t(y) * std::size_t(aus.zeilenbytes));
    }
    Zaehler_stoppen(bild);
    return true;
}

// IMAG picture data (Idatlesen).
bool Idatlesen(Bildrec* bild, ByteReader daten, Iffzustand& z, SInt32 modus, Prozentdialogrec* prozent,
               Iffbild& aus, bool& stopp) {
    Str255 name, teil;
    Stringholen(kStriffimag, name);
    // The second half of the name goes by the colour model, counted on from the string before it.
    Stringholen(SInt16(kStriffimag + z.modell), teil);
    name.append(teil);
    bild->Formatname = name;
    bild->Formatcode = FourCC("ILBM");
    if (!pv::raster::Groesseerlaubt(z.breite, z.hoehe)) {
        Systemalrtausfuehren(memFullErr, z.dateiname, modus);
        return false;
    }
    aus.zeilenbytes = Bpsbestimmen(z.tiefe, z.breite);
    aus.pixel.assign(std::size_t(aus.zeilenbytes) * std::size_t(z.hoehe), 0);
    Infotitelausgebennr(prozent, kStrifflesen);
    Zaehler_starten(bild);
    // The data as far as the file holds it; what is missing reads as 0.
    const SInt64 anfang = z.datenpos + 4;
    ByteReader idat = daten.at(UInt64(anfang));
    const std::span<const UInt8> rest = idat.peek(idat.remaining());
    // Bytes outside the data read as 0, which lets the loops below run over all rows without
    // testing for the end.
    auto byte = [&rest](SInt64 o) -> UInt8 { return o >= 0 && o < SInt64(rest.size()) ? rest[std::size_t(o)] : 0; };
    // The row length in the file comes from IHDR and need not match the width; the models below
    // use the smaller of the two.
    const SInt64 zeile = z.ihdrzeile;
    for (SInt32 y = 0; y < z.hoehe; ++y) {
        UInt8* r = aus.pixel.data() + std::size_t(y) * std::size_t(aus.zeilenbytes);
        const SInt64 q = SInt64(y) * zeile;
        if (z.modell == 1) {
            // Model 1 stores red, green and blue bytes in turn. A row of 960 bytes holds 320
            // pixels; pixels beyond that stay black, and the first byte of each pixel stays 0.
            const SInt64 n = std::min<SInt64>(zeile / 3, z.breite);
            for (SInt64 x = 0; x < n; ++x) {
                r[4 * x + 1] = byte(q + 3 * x);
                r[4 * x + 2] = byte(q + 3 * x + 1);
                r[4 * x + 3] = byte(q + 3 * x + 2);
            }
        } else if (z.modell == 2) {
            const SInt64 n = std::min<SInt64>(zeile, z.breite);
            // Model 2 stores the high bytes of all rows first and then the low bytes. With 100
            // rows of 320 bytes, the second part begins at 32000.
            const SInt64 zweite = SInt64(z.hoehe) * zeile;
            for (SInt64 x = 0; x < n; ++x) {
                r[2 * x] = byte(q + x);
                r[2 * x + 1] = byte(zweite + q + x);
            }
        } else {
            // The remaining models hold rows that are copied as they are, without reaching past
            // either row.
            const SInt64 n = std::min<SInt64>(zeile, aus.zeilenbytes);
            for (SInt64 x = 0; x < n; ++x) r[x] = byte(q + x);
        }
        if (pv::raster::Zeilefertig(prozent, y, z.hoehe)) {
            stopp = true;
            Zaehler_stoppen(bild);
            return false;
        }
    }
    Zaehler_stoppen(bild);
    return true;
}

// Rescales a picture of non-square pixels (the only factor is 2/3: the
// width doubles) to a 32-bit copy; a failure keeps the picture as read.
void Iffaspektanwenden(Bildrec* bild, double faktor, SInt32 modus) {
    constexpr double kNormal = 4.0 / 3.0;
    SInt32 breite = bild->Bildbreite, hoehe = bild->Bildhoehe;
    // Enlarges one side and leaves the other. For 2/3 the width is multiplied by (4/3) / (2/3) =
    // 2, so 320 becomes 640.
    if (faktor > kNormal) hoehe = SInt32(faktor * hoehe / kNormal + 0.5);
    else breite = SInt32(breite * kNormal / faktor + 0.5);
    if (!pv::raster::Groesseerlaubt(breite, hoehe)) return;
    // Works on a local pointer; the fields of the record change only after the scaler has reported
    // success.
    GWorldPtr gw = bild->Bildgworld;
    if (pv::services::Gworldskalieren(gw, bild->Bildfarbtabelle, breite, hoehe, 32, modus, 3, 0) != noErr || !gw)
        return;
    bild->Bildgworld = gw;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = PrvGetPixelDepth(gw);
    // Pixels of more than 8 bits hold their colours themselves, so the table is disposed of.
    if (bild->Bildtiefe > 8) PrvDisposeCTab(&bild->Bildfarbtabelle);
}

}  // namespace

namespace pv::iff {

// Reads a colour map into the 256 entries of `palette` and tells whether an entry differs from
// before. `anzahl` is the count by chunk length and can exceed 256, although no more than 256 are
// stored. A first map blackens the entries it lacks; a later one leaves them alone.
bool Cmaplesen(ByteReader& r, SInt64 laenge, bool erstekarte, RGBColor* palette, SInt32& anzahl) {
    anzahl = SInt32(std::clamp<SInt64>(laenge / 3, 0, 0x7FFFFFFF));
    bool geaendert = false;
    for (SInt32 i = 0; i < 256; ++i) {
        if (i < anzahl) {
            const UInt8 rot = r.u8(), gruen = r.u8(), blau = r.u8();
            RGBColor neu;
            Rgb8bitsetzen(neu, rot, gruen, blau);
            if (neu.red != palette[i].red || neu.green != palette[i].green || neu.blue != palette[i].blue)
                geaendert = true;
            palette[i] = neu;
        } else if (erstekarte) {
            palette[i] = RGBColor{0, 0, 0};
        }
    }
    // A first map of two colours becomes pure black and white. The entry with the larger red turns
    // white, and at equal red it is entry 0. This is done after the comparison, so it does not
    // affect the result.
    if (erstekarte && anzahl == 2) {
        const int weiss = palette[1].red > palette[0].red ? 1 : 0;
        palette[weiss] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
        palette[1 - weiss] = RGBColor{0, 0, 0};
    }
    return geaendert;
}

// Reads per-line colours for Farbmoduswandeln. SHAM has one word before the colours, CTBL has
// none. The list is replaced and both flags are set anew, so the last such chunk counts.
void Shamlesen(ByteReader r, SInt64 laenge, bool ctbl, Iffzustand& z) {
    SInt64 rest = laenge;
    if (!ctbl) {
        r.skip(2);
        rest -= 2;
    }
    // Limited by the chunk length and by the data at hand; an odd last byte is ignored.
    const SInt64 anzahl = std::max<SInt64>(0, std::min<SInt64>(rest, SInt64(r.remaining())) / 2);
    z.zeilenfarben.clear();
    z.zeilenfarben.reserve(std::size_t(anzahl));
    // Colours are widened from 12 to 15 bits here, so the pixel loop can use them as they are.
    for (SInt64 i = 0; i < anzahl; ++i) z.zeilenfarben.push_back(Iff12zu15(r.u16be()));
    z.sham = !ctbl;
    z.ctbl = ctbl;
}

// Reads one row of `n` bytes, raw or ByteRun1, and returns false if the data end before it is
// full. Bytes not reached keep their value, so callers clear the row first. With `ueberzeile`
// given, an item longer than the row is noted there.
bool Ebenenzeile(ByteReader& r, bool komprimiert, UInt8* ziel, SInt32 n, bool* ueberzeile) {
    if (!komprimiert) {
        const std::size_t k = std::min<std::size_t>(std::size_t(n), r.remaining());
        r.bytes(ziel, k);
        return k == std::size_t(n);
    }
    SInt32 x = 0;
    while (x < n && r.has(1)) {
        const UInt8 c = r.u8();
        if (c < 128) {
            // Codes 0 to 127 announce one literal byte more than their value: 0 means one byte,
            // 127 means 128.
            const SInt32 k = c + 1;
            const SInt32 nimm = std::min(k, n - x);
            const std::size_t da = std::min<std::size_t>(std::size_t(nimm), r.remaining());
            r.bytes(ziel + x, da);
            if (da < std::size_t(nimm)) return false;  // the literal bytes end with the data
            // Literal bytes past the row's end are passed over, not carried.
            r.skip(std::min<std::size_t>(std::size_t(k - nimm), r.remaining()));
            if (ueberzeile && k > nimm) *ueberzeile = true;
            x += nimm;
        } else if (c > 128) {
            // Codes 129 to 255 repeat the next byte: 255 gives two, 254 three and 129 gives 128.
            // Code 128 matches neither branch and is passed over.
            const SInt32 k = 257 - c;
            if (!r.has(1)) break;
            const UInt8 v = r.u8();
            // Cuts the run at the row's end; the rest is dropped and the next row starts with a
            // new code.
            const SInt32 nimm = std::min(k, n - x);
            std::memset(ziel + x, v, std::size_t(nimm));
            if (ueberzeile && k > nimm) *ueberzeile = true;
            x += nimm;
        }
    }
    return x >= n;
}

// Reads the planes of one row, stored one after another. A plane that falls short does not end the
// loop, and what could be read stays in `planar` even when the result is false.
bool Planarzeilelesen(ByteReader& r, const Iffzustand& z, SInt32 ebenenbytes, UInt8* planar) {
    // A run that reaches past its plane row's end means data out of step
    // with the rows: ByteRun1 codes each plane row by itself.
    bool ganz = true, ueberzeile = false;
    for (SInt32 p = 0; p < z.ebenen; ++p)
        if (!Ebenenzeile(r, z.komprimiert, planar + std::size_t(p) * ebenenbytes, ebenenbytes, &ueberzeile))
            ganz = false;
    if (z.maskierung == 1) {
        // The mask is stored as one more plane behind the others. It has to be read, though it is
        // thrown away, or the next row would start in the middle of this one.
        std::vector<UInt8> maske(std::size_t(ebenenbytes), 0);
        if (!Ebenenzeile(r, z.komprimiert, maske.data(), ebenenbytes, &ueberzeile)) ganz = false;
    }
    return ganz && !ueberzeile;
}

// Turns plane rows into one value per pixel, plane p giving bit p. Callers pass one of the two
// targets; bytes have room for eight planes, so deeper pictures need `werte32`.
void Planarinchunkyzeile(const UInt8* planar, SInt32 ebenen, SInt32 ebenenbytes, SInt32 breite, UInt8* werte,
                         UInt32* werte32) {
    // Pixels beyond the plane row's bits are not read and stay 0.
    const SInt32 n = std::min(breite, ebenenbytes * 8);
    if (werte) std::memset(werte, 0, std::size_t(breite));
    if (werte32) std::memset(werte32, 0, std::size_t(breite) * sizeof(UInt32));
    for (SInt32 p = 0; p < ebenen && p < 32; ++p) {
        const UInt8* e = planar + std::size_t(p) * ebenenbytes;
        const UInt32 bit = UInt32(1) << p;
        for (SInt32 b = 0; b * 8 < n; ++b) {
            const UInt8 v = e[b];
            // An empty byte adds nothing, since the target was cleared above.
            if (!v) continue;
            const SInt32 x0 = b * 8;
            const SInt32 bis = std::min(8, n - x0);
            if (werte) {
                UInt8* w = werte + x0;
                const UInt8 wb = UInt8(bit);
                // Enters at the last pixel that belongs to the row and falls through to the first.
                // With three pixels left it starts at case 3 and sets w[2], w[1] and w[0], so
                // nothing is written behind the row.
                switch (bis) {
                    case 8: if (v & 0x01) w[7] |= wb; [[fallthrough]];
                    case 7: if (v & 0x02) w[6] |= wb; [[fallthrough]];
                    case 6: if (v & 0x04) w[5] |= wb; [[fallthrough]];
                    case 5: if (v & 0x08) w[4] |= wb; [[fallthrough]];
                    case 4: if (v & 0x10) w[3] |= wb; [[fallthrough]];
                    case 3: if (v & 0x20) w[2] |= wb; [[fallthrough]];
                    case 2: if (v & 0x40) w[1] |= wb; [[fallthrough]];
                    default: if (v & 0x80) w[0] |= wb;
                }
            } else {
                // The same limit as in the byte case, for the last and partly used byte.
                for (SInt32 i = 0; i < bis; ++i)
                    if (v & (0x80 >> i)) werte32[x0 + i] |= bit;
            }
        }
    }
}

// HAM8 pixels depend on their left neighbour: the low six bits are data, and the top two say
// whether to take a palette colour or to change one component of the colour before.
void Ham8wandeln(const UInt8* werte, SInt32 breite, SInt32 hoehe, const RGBColor* palette, UInt8* aus) {
    for (SInt32 y = 0; y < hoehe; ++y) {
        // Each row starts afresh from entry 0, so nothing carries over from the row above.
        UInt8 r = UInt8(palette[0].red >> 8), g = UInt8(palette[0].green >> 8), b = UInt8(palette[0].blue >> 8);
        const UInt8* w = werte + std::size_t(y) * std::size_t(breite);
        UInt8* o = aus + std::size_t(y) * std::size_t(breite) * 4;
        for (SInt32 x = 0; x < breite; ++x) {
            const UInt8 v = w[x] & 63;
            // Widens six bits to eight by repeating the top bits below: 63 gives 255, 32 gives 130
            // and 0 stays 0.
            const UInt8 breit = UInt8((v << 2) | (v >> 4));
            switch (w[x] >> 6) {
                case 0:
                    // All three components come from the palette, of which the first 64 entries
                    // can be reached.
                    r = UInt8(palette[v].red >> 8), g = UInt8(palette[v].green >> 8), b = UInt8(palette[v].blue >> 8);
                    break;
                case 1: b = breit; break;
                case 2: r = breit; break;
                default: g = breit; break;
            }
            o[0] = 0, o[1] = r, o[2] = g, o[3] = b;
            o += 4;
        }
    }
}

// Converts HAM6 and pictures with per-line palettes to 15-bit pixels, high byte first. Colours are
// five bits each, red on top, so red is 0x7C00, green 0x03E0 and blue 0x001F.
void Farbmoduswandeln(const Iffzustand& z, const UInt8* werte, SInt32 breite, SInt32 hoehe, const RGBColor* palette,
                      UInt8* aus) {
    // The base table of plain HAM6 (and of per-line modes without a table).
    UInt16 basis[16];
    for (int i = 0; i < 16; ++i)
        basis[i] = UInt16((palette[i].red >> 11) << 10 | (palette[i].green >> 11) << 5 | (palette[i].blue >> 11));
    const bool zeilen = z.sham || z.ctbl;
    // Counts whole palettes of 16 colours; a remainder is not used. At 0 the base table serves all
    // rows.
    const SInt64 paletten = SInt64(z.zeilenfarben.size() / 16);
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt16* tabelle = basis;
        if (zeilen && paletten > 0) {
            // A table shorter than the rows need repeats its last palette.
            const SInt64 k = std::min<SInt64>(z.zweizeilen ? y / 2 : y, paletten - 1);
            tabelle = z.zeilenfarben.data() + std::size_t(k) * 16;
        }
        const UInt8* w = werte + std::size_t(y) * std::size_t(breite);
        UInt8* o = aus + std::size_t(y) * std::size_t(breite) * 2;
        // The colour held for the modify codes starts at entry 0 of the row's own table.
        UInt16 farbe = tabelle[0];
        for (SInt32 x = 0; x < breite; ++x) {
            const UInt8 v = w[x];
            if (z.ham) {
                const UInt16 c = Iffvierzufuenf(v & 15);
                // Bits 4 and 5 choose the action. With 4 planes they are 0, so each pixel is then
                // a plain look-up.
                switch ((v >> 4) & 3) {
                    case 0: farbe = tabelle[v & 15]; break;
                    // Clears one component and puts the widened four bits in its place; the other
                    // two stay as the pixel to the left had them.
                    case 1: farbe = UInt16((farbe & ~0x001F) | c); break;
                    case 2: farbe = UInt16((farbe & ~0x7C00) | c << 10); break;
                    default: farbe = UInt16((farbe & ~0x03E0) | c << 5); break;
                }
            } else {
                // Values from 16 up mean the colour of `v & 15` at half brightness. The mask
                // removes the bit that the shift pushes into the next component: 0x7FFF becomes
                // 0x3DEF, 15 in each of the three.
                farbe = v < 16 ? tabelle[v] : UInt16((tabelle[v & 15] >> 1) & 0x3DEF);
            }
            o[0] = UInt8(farbe >> 8), o[1] = UInt8(farbe);
            o += 2;
        }
    }
}

// Packs a byte per pixel down to the picture's depth. Depth 8 is a plain copy; the smaller ones
// are ORed in and need a row of zeros.
void Chunkypacken(const UInt8* werte, SInt32 breite, SInt32 tiefe, UInt8* zeile) {
    if (tiefe == 8) {
        std::memcpy(zeile, werte, std::size_t(breite));
        return;
    }
    // The first pixel takes the high bits: at depth 4 the values 3 and 10 become 0x3A.
    const SInt32 proByte = 8 / tiefe;
    const UInt32 maske = (1u << tiefe) - 1;
    for (SInt32 x = 0; x < breite; ++x)
        zeile[x / proByte] |= UInt8((werte[x] & maske) << (8 - tiefe - (x % proByte) * tiefe));
}

}  // namespace pv::iff

// Finds the FORM, collects the chunks before the picture data in `z`, decodes into memory and only
// then creates the GWorld. The decoders may still change width and depth, so the buffer cannot be
// made earlier. `abgebrochen` is set when the user stops the decoding of the main picture.
Boolean F_iffauspacken(Bildrec* bild, Ptr& puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                       Prozentdialogrec* prozent, bool& abgebrochen) {
    if (!bild || !puffer || laenge < 12) return false;
    const ByteReader daten(puffer, std::size_t(laenge));
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    SInt64 start = -1;
    // Tries every byte offset, since the prefix need not have an even length; the first match
    // counts.
    for (SInt64 o = 0; o <= kIffkopfsuche && o + 4 <= laenge; ++o)
        if (std::memcmp(d + o, "FORM", 4) == 0) {
            start = o;
            break;
        }
    if (start < 0) return false;
    ByteReader r = daten.at(UInt64(start + 4));
    const SInt64 formgroesse = r.u32be();
    if (!r.ok() || formgroesse + 8 > laenge) return false;

    Iffzustand z;
    z.dateiname = dateiname;
    z.formtyp = r.fourcc();
    if (z.formtyp == Iffid("ANIM")) {
        z.anim = true;
        z.animende = std::min<SInt64>(start + 8 + formgroesse, laenge);
        // The ILBM sub-forms: where their chunks begin and end.
        SInt64 o = SInt64(r.position());
        // A size of 0 ends the loop, as does an id other than FORM. Sub-forms of another type are
        // stepped over, and an odd size is followed by a pad byte.
        for (SInt64 groesse = 1; groesse > 0 && o + 12 <= z.animende;) {
            ByteReader u = daten.at(UInt64(o));
            const OSType id = u.fourcc();
            groesse = u.u32be();
            const OSType typ = u.fourcc();
            if (!u.ok() || id != Iffid("FORM")) break;
            if (typ == Iffid("ILBM")) {
                // Start and end are stored as pairs, so the list has two entries per picture; the
                // start lies behind the 12 bytes of the sub-form's header.
                z.unterformen.push_back(o + 12);
                z.unterformen.push_back(std::min<SInt64>(o + 8 + groesse, z.animende));
            }
            o += 8 + groesse + (groesse & 1);
        }
        // Moves on into the first sub-form, whose chunks are then read like those of a single
        // picture.
        if (r.fourcc() != Iffid("FORM")) return false;
        r.skip(4);
        z.formtyp = r.fourcc();
    }
    if (!r.ok() || (z.formtyp != Iffid("ILBM") && z.formtyp != Iffid("PBM ") && z.formtyp != Iffid("IMAG")))
        return false;

    // The chunks up to the picture data.
    bool idat = false, gefunden = false;
    bool plteerst = true;
    for (SInt64 pos = SInt64(r.position());;) {
        // A chunk needs eight bytes of header; fewer at the end close the search.
        if (!daten.fits(UInt64(pos), 8)) break;
        ByteReader c = daten.at(UInt64(pos));
        const OSType id = c.fourcc();
        const SInt64 len = c.u32be();
        const SInt64 anfang = pos + 8;
        if (id == Iffid("BODY") || id == Iffid("IDAT")) {
            // Keeps the place of the length field, which the decoders read or step over
            // themselves. The search ends here, so chunks behind the picture data have no effect.
            z.datenpos = pos + 4;
            idat = id == Iffid("IDAT");
            gefunden = true;
            break;
        }
        const SInt64 da = std::max<SInt64>(0, std::min<SInt64>(len, laenge - anfang));
        // The reader covers this chunk alone, so a chunk that is too short cannot take its values
        // from the next one.
        ByteReader k = daten.slice(std::size_t(anfang), std::size_t(da));
        // Chunks start at even distances: 5 bytes of data are followed by one pad byte.
        SInt64 naechste = anfang + len + (len & 1);
        if (id == Iffid("BMHD")) {
            const SInt32 breite = k.u16be(), hoehe = k.u16be();
            k.skip(4);
            z.ebenen = k.u8();
            z.maskierung = k.u8();
            // Only 1 means ByteRun1; other values are read as raw rows.
            z.komprimiert = k.u8() == 1;
            // Both start equal. `breite` may be rounded up later, while `bmhdbreite` keeps the
            // width that gives the row length in the file.
            z.bmhdbreite = z.breite = breite;
            z.hoehe = hoehe;
            z.tiefe = Ifftiefeausebenen(z.ebenen);
        } else if (id == Iffid("CMAP")) {
            pv::iff::Cmaplesen(k, len, true, bild->Bildpalette, z.cmapanzahl);
            z.cmap = true;
        } else if (id == Iffid("CAMG")) {
            pv::iff::Camgsetzen(k.u32be(), z);
        } else if (id == Iffid("CRNG")) {
            k.skip(2);
            const SInt32 rate = k.u16be();
            k.skip(2);
            // A range needs at least two entries to cycle, so ranges with `unten` not below `oben`
            // are left out. The number kept is limited as well.
            const SInt32 unten = k.u8(), oben = k.u8();
            if (k.ok() && unten < oben && z.bereiche.size() < std::size_t(pv::iff::kIffbereichemax))
                z.bereiche.push_back({unten, oben, rate});
        } else if (id == Iffid("SHAM") || id == Iffid("CTBL")) {
            pv::iff::Shamlesen(k, len, id == Iffid("CTBL"), z);
        } else if (id == Iffid("DPI ")) {
            // Another length is not this pair of words, so the resolution is left as it was.
            if (len == 4) {
                z.dpix = k.u16be();
                z.dpiy = k.u16be();
            }
        } else if (id == Iffid("TINY")) {
            // Some writers leave out the pad byte of an odd thumbnail.
            if ((len & 1) && anfang + len < laenge && d[anfang + len] == 'B') naechste = anfang + len;
        } else if (id == Iffid("ANNO")) {
            // Annotations are Latin-1 text, often ending in a zero byte.
            const std::span<const UInt8> roh = k.peek(k.remaining());
            const std::string text = pv::iptc::detail::Latin1zuutf8({reinterpret_cast<const char*>(roh.data()), roh.size()});
            if (!text.empty()) Kommentarergaenzen(text.data(), SInt32(text.size()), true, bild->Kommentarhdl, false);
        } else if (id == Iffid("IHDR")) {
            z.breite = z.bmhdbreite = k.u16be();
            z.ihdrzeile = k.u16be();
            z.hoehe = k.u16be();
            z.modell = k.u16be();
            // An unknown model gives depth 0, which the test after the loop refuses.
            z.tiefe = z.modell == 1 ? 32 : z.modell == 2 ? 16 : (z.modell == 4 || z.modell == 5) ? 8 : 0;
        } else if (id == Iffid("PLTE")) {
            // The first PLTE clears the palette; later ones fill further parts and leave the rest
            // standing.
            if (plteerst)
                for (RGBColor& c8 : bild->Bildpalette) c8 = RGBColor{0, 0, 0};
            plteerst = false;
            z.plte = true;
            const SInt32 erste = k.u16be(), anzahl = k.u16be();
            for (SInt32 i = 0; i < anzahl && k.has(3); ++i) {
                const UInt8 rot = k.u8(), gruen = k.u8(), blau = k.u8();
                // Colours past entry 255 are still read but not stored: with a start of 250 and a
                // count of 10, the last four are dropped.
                if (erste + i <= 255) Rgb8bitsetzen(bild->Bildpalette[erste + i], rot, gruen, blau);
            }
        }
        // The chunk reaches past the file, so no other can follow; without BODY or IDAT by now the
        // file is refused.
        if (naechste > laenge) break;
        pos = naechste;
    }
    if (!gefunden || z.tiefe <= 0 || z.breite < 1 || z.hoehe < 1) return false;

    Iffbild aus;
    bool stopp = false;
    // More than two list entries means at least a second picture. Only then are the plane rows
    // kept, for the frames that follow.
    const bool animation = z.anim && !idat && z.formtyp == Iffid("ILBM") && z.unterformen.size() > 2;
    const bool ok = idat ? Idatlesen(bild, daten, z, modus, prozent, aus, stopp)
                         : Bodyauswerten(bild, daten, z, modus, prozent, aus, animation ? &z.planar : nullptr, stopp);
    if (!ok) {
        if (stopp) abgebrochen = true;
        return false;
    }
    // Without a colour table from the file, indexed pictures get grey levels; deeper ones need
    // none.
    if (!z.cmap && !z.plte && z.tiefe <= 8)
        Graustufenpalettesetzen(bild->Bildpalette, SInt16(z.tiefe), z.tiefe == 1);
    if (z.dpix > 0) bild->Aufloesungx = z.dpix;
    if (z.dpiy > 0) bild->Aufloesungy = z.dpiy;
    bild->Bildbreite = z.breite;
    bild->Bildhoehe = z.hoehe;
    bild->Bildtiefe = z.tiefe;
    if (!pv::raster::Bildpufferanlegen(bild, dateiname, modus)) return false;
    {
        GWorldPtr gw = bild->Bildgworld;
        // The row lengths can differ, so the copy takes the shorter one and stays inside both
        // buffers.
        const std::size_t n = std::min<std::size_t>(std::size_t(aus.zeilenbytes), std::size_t(PrvGetRowBytes(gw)));
        for (SInt32 y = 0; y < z.hoehe; ++y)
            std::memcpy(Zeilenanfang(gw, y), aus.pixel.data() + std::size_t(y) * std::size_t(aus.zeilenbytes), n);
        PrvUnlockGWorld(gw);
    }
    aus.pixel = {};
    // Comes after the pixels are in the GWorld, since it scales that buffer. Animations keep their
    // size, which their kept plane rows also have.
    if (z.aspekt != 1.0 && !z.anim) Iffaspektanwenden(bild, z.aspekt, modus);
    if (animation) {
        // Removes the start and end of the first picture, which is already decoded; the frame
        // reader gets the remaining pairs.
        z.unterformen.erase(z.unterformen.begin(), z.unterformen.begin() + 2);
        if (!pv::iff::Animframeslesen(bild, daten, z, modus, prozent)) return false;
    } else if (!z.bereiche.empty() && !z.anim) {
        if (!pv::iff::Farbzyklenerzeugen(bild, z, modus, prozent)) return false;
    }
    // Reported last, so a picture with missing rows is still returned as a success.
    pv::raster::Vollstaendigkeitmelden(z.kurz, modus);
    return true;
}
