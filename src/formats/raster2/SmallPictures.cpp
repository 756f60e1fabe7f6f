// Small pictures: the PICT pictures of 4D picture files, BAYO tile files,
// D-Note pen pages, IBL/QTL 16-bit pictures (read and written), and the
// place of TNEF mail attachments in the trial order.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster1/UnixWriters.h"
#include "formats/raster2/DocumentWriters.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/Palettes.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "processing/AlphaChannel.h"
#include "processing/PictAnalysis.h"
#include "records/Bildrec.h"

namespace {

// Turns five kinds of small picture data into the image record and writes one of them back. The
// working readers follow one path: check the signature, file extension or block layout, bound the
// sizes against the data length, fill in width, height and depth, have the pixel buffer created
// from those fields, then decode into it and set the format name and code. The 4D reader leaves
// the drawing to QuickDraw, while the others write the pixel bytes themselves through the helpers
// below. Size fields must be set before the buffer is made, and a return of false after that point
// leaves them changed in the record.
constexpr SInt16 kStr4d = 760;

// Widening each byte before its shift keeps a first byte of 128 or more from running into the sign
// bit of an int.
UInt32 Iblbe32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }
// The result is signed, so a stored value of 2^31 or more comes out negative and falls to the
// callers' lower range checks.
SInt32 Bayole32(const UInt8* p) {
    return SInt32(UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24);
}

// The bits of a table read from the most significant bit of its first byte.
UInt32 Bayobits(const UInt8* tabelle, SInt64 bit, int anzahl) {
    UInt32 w = 0;
    for (int i = 0; i < anzahl; ++i, ++bit) w = w << 1 | ((tabelle[bit >> 3] >> (7 - (bit & 7))) & 1);
    return w;
}

// One BAYO tile line into `zeile` (tw pixels); false when the data ends.
bool Bayozeile(const UInt8* d, SInt64 laenge, SInt64& pos, UInt8* zeile, SInt32 tw) {
    if (pos + 2 > laenge) return false;
    const int typ = d[pos] >> 6;
    const SInt32 c = d[pos + 1];
    pos += 2;
    // Type 3 has no data beyond its two bytes; the row keeps what the buffer already held.
    if (typ == 3) return true;
    // Type 0 is tw plain pixels; the count byte is read but plays no part.
    if (typ == 0) {
        if (pos + tw > laenge) return false;
        std::memcpy(zeile, d + pos, std::size_t(tw));
        pos += tw;
        return true;
    }
    // Type 1: c three-bit counts; type 2: c four-bit counts (two a byte).
    const SInt64 zaehlbytes = typ == 1 ? (SInt64(c) * 3 + 7) / 8 : (SInt64(c) + 1) / 2;
    // One flag bit per run, rounded up to bytes. With c = 3, type 1 has (9 + 7) / 8 = 2 count
    // bytes, type 2 has (3 + 1) / 2 = 2, and both have 1 flag byte; the pixel data follows.
    const SInt64 flagbytes = (SInt64(c) + 7) / 8;
    if (pos + zaehlbytes + flagbytes > laenge) return false;
    const UInt8* zaehler = d + pos;
    const UInt8* flags = zaehler + zaehlbytes;
    pos += zaehlbytes + flagbytes;
    SInt32 x = 0;
    for (SInt32 i = 0; i < c; ++i) {
        // Counts are stored less one, so three bits give runs of 1 to 8 and four bits 1 to 16. In
        // type 2 the even-numbered run sits in the high nibble.
        const SInt32 anzahl = SInt32(typ == 1 ? Bayobits(zaehler, SInt64(i) * 3, 3)
                                               : (i & 1 ? zaehler[i / 2] & 15 : zaehler[i / 2] >> 4)) +
                              1;
        // A set flag means one byte repeated over the run, a clear one means a separate byte for
        // each pixel.
        const bool wiederholen = (flags[i >> 3] >> (7 - (i & 7))) & 1;
        const SInt64 bytes = wiederholen ? 1 : anzahl;
        if (pos + bytes > laenge) return false;
        // A run passing the tile's right edge is cut there.
        for (SInt32 n = 0; n < anzahl && x < tw; ++n) zeile[x++] = d[pos + (wiederholen ? 0 : n)];
        // The full run is skipped even when it was cut at the edge, otherwise the next run would
        // start in the middle of this one's data.
        pos += bytes;
    }
    // Runs that add up to less than tw are accepted; the rest of the row is left untouched.
    return true;
}

// The nearest entry of the palette to a colour.
UInt8 Dntfarbindex(const RGBColor* palette, UInt16 r, UInt16 g, UInt16 b) {
    SInt64 best = -1;
    UInt8 index = 0;
    for (int i = 0; i < 256; ++i) {
        const SInt64 dr = SInt64(palette[i].red) - r, dg = SInt64(palette[i].green) - g, db = SInt64(palette[i].blue) - b;
        const SInt64 abstand = dr * dr + dg * dg + db * db;
        if (best < 0 || abstand < best) best = abstand, index = UInt8(i);
    }
    return index;
}

// A one-pixel line in an 8-bit buffer, clipped to it.
void Dntlinie(UInt8* basis, SInt32 zeilenbytes, SInt32 breite, SInt32 hoehe, SInt32 x0, SInt32 y0, SInt32 x1, SInt32 y1,
           UInt8 farbe) {
    const SInt32 dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const SInt32 sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    SInt32 fehler = dx + dy;
    for (;;) {
        // Clipping is done per pixel, so a line that leaves the image and returns still lands on
        // the right pixels.
        if (x0 >= 0 && y0 >= 0 && x0 < breite && y0 < hoehe) basis[SInt64(y0) * zeilenbytes + x0] = farbe;
        if (x0 == x1 && y0 == y1) break;
        // Both tests must use the error from before this step; taking it anew after the x step
        // would bend diagonals.
        const SInt32 e2 = 2 * fehler;
        if (e2 >= dy) fehler += dy, x0 += sx;
        if (e2 <= dx) fehler += dx, y0 += sy;
    }
}

}  // namespace

namespace pv::smallpictures::detail {
// Gives code outside this source a way to the line decoder, which has internal linkage in the
// unnamed namespace.
bool Bayozeiledekodieren(const UInt8* d, SInt64 laenge, SInt64& pos, UInt8* zeile, SInt32 tw) {
    return Bayozeile(d, laenge, pos, zeile, tw);
}
}  // namespace pv::smallpictures::detail

// The data is three blocks in a row, each a marker byte, a big-endian 32-bit length and that many
// bytes of PICT data. They are offered as three pages, and the requested one is drawn.
Boolean _4dauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     Seitenanforderung* seite) {
    (void)prozent;
    if (!bild || !puffer || laenge < 5) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    if (d[0] != 6) return false;
    SInt64 anfang[3] = {}, groesse[3] = {};
    UInt8 marke[3] = {};
    SInt64 pos = 0;
    int gelesen = 0;
    for (; gelesen < 3 && pos + 5 <= laenge; ++gelesen) {
        marke[gelesen] = d[pos];
        groesse[gelesen] = Iblbe32(d + pos + 1);
        anfang[gelesen] = pos + 5;
        // Lengths are kept in 64 bits, so even a stored 0xFFFFFFFF moves `pos` forward instead of
        // wrapping.
        pos = anfang[gelesen] + groesse[gelesen];
    }
    // `pos` only grows, so this one comparison with the file length covers all three blocks. The
    // middle marker is not tested.
    if (gelesen < 3 || marke[0] != 6 || marke[2] != 6 || groesse[2] == 0 || pos > laenge) return false;
    // The page number indexes the block arrays, so it is held to 0 to 2 whatever was requested.
    const SInt32 seitenr = std::clamp<SInt32>(SeitenNummerHolen(3, modus, seite), 0, 2);
    bild->Seitenanzahl = 3;
    bild->Seitenindex = seitenr;
    // The picture calls need a handle, so the block is copied; from here on every exit has to
    // dispose of it.
    Handle pict = NewHandle(Size(groesse[seitenr]));
    if (!pict) {
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        return false;
    }
    std::memcpy(*pict, d + anfang[seitenr], std::size_t(groesse[seitenr]));
    SInt32 breite = 0, hoehe = 0, tiefe = 0, codec = 0, qualitaet = 0, profillaenge = 0;
    double hres = 0, vres = 0;
    bool komprimiert = false, alpha = false;
    Ptr profil = nullptr;
    const bool analysiert = Pictanalysieren(bild, pict, breite, hoehe, tiefe, bild->Bildpalette, hres, vres, codec,
                                            qualitaet, komprimiert, alpha, profil, profillaenge, modus);
    // The colour profile found by the analysis is not used here and is released whether or not the
    // analysis succeeded.
    if (profil) DisposePtr(profil);
    if (!analysiert || !pv::raster::Groesseerlaubt(breite, hoehe)) {
        DisposeHandle(pict);
        return false;
    }
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = SInt16(tiefe);
    if (hres > 0) bild->Aufloesungx = SInt32(std::lround(hres));
    if (vres > 0) bild->Aufloesungy = SInt32(std::lround(vres));
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) {
        DisposeHandle(pict);
        return false;
    }
    GWorldRetten();
    PrvSetGWorld(bild->Bildgworld);
    // Areas the picture does not paint stay white.
    PrvEraseWhiteGWorld(bild->Bildgworld);
    // Rect holds 16-bit coordinates in the order top, left, bottom, right; larger sizes are capped
    // at 32,767 so that they do not turn negative.
    const Rect r{0, 0, SInt16(std::min<SInt32>(hoehe, 32767)), SInt16(std::min<SInt32>(breite, 32767))};
    DrawPicture(reinterpret_cast<PicHandle>(pict), &r);
    GWorldRestaurieren();
    PrvUnlockGWorld(bild->Bildgworld);
    DisposeHandle(pict);
    Stringholen(kStr4d, bild->Formatname);
    bild->Formatcode = FourCC("4dda");
    return true;
}

// The first directory entry's offset, at byte 44, leads to a block with tile width, tile height,
// tile count and 256 RGB triples; a table of four bytes per tile and the packed lines follow. The
// tiles are laid out as a square.
Boolean Bayoauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    (void)prozent;
    if (!bild || !puffer || laenge < 48 || std::memcmp(puffer, "BAYO", 4) != 0) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    const SInt32 eintraege = Bayole32(d + 8);
    if (eintraege < 1 || eintraege > 8) return false;
    const SInt64 e = Bayole32(d + 44);
    // 28 bytes of fields and 768 of palette make 796, so the reads up to the end of the palette
    // are covered here.
    if (e < 0 || e + 796 > laenge) return false;
    const SInt64 tw = Bayole32(d + e + 16), th = Bayole32(d + e + 20), n = Bayole32(d + e + 24);
    if (tw < 1 || th < 1 || n < 1) return false;
    // The square's side is the rounded root of the count: 16 tiles give 4 by 4, 7 tiles give 3 by
    // 3.
    const SInt64 k = std::llround(std::sqrt(double(n)));
    if (k < 1 || !pv::raster::Groesseerlaubt(tw * k, th * k)) return false;
    for (int i = 0; i < 256; ++i)
        Rgb8bitsetzen(bild->Bildpalette[i], d[e + 28 + 3 * i], d[e + 29 + 3 * i], d[e + 30 + 3 * i]);
    bild->Bildbreite = SInt32(tw * k);
    bild->Bildhoehe = SInt32(th * k);
    bild->Bildtiefe = 8;
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
    const SInt64 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
    // Tiles from the top left; each tile's lines from its bottom row up.
    SInt64 pos = e + 796 + 4 * n;
    bool weiter = pos <= laenge;
    for (SInt64 ty = 0; ty < k && weiter; ++ty)
        for (SInt64 tx = 0; tx < k && weiter; ++tx)
            for (SInt64 i = 0; i < th && weiter; ++i) {
                // With th = 8, the first line of a tile in the second tile row goes to image row 8
                // + 7 - 0 = 15.
                UInt8* zeile = basis + (ty * th + th - 1 - i) * zeilenbytes + tx * tw;
                // Data that ends early stops all three loops, and the picture is still delivered
                // with the lines decoded so far.
                weiter = Bayozeile(d, laenge, pos, zeile, SInt32(tw));
            }
    PrvUnlockGWorld(bild->Bildgworld);
    Stringholen(kStr4d, bild->Formatname);
    bild->Formatcode = FourCC("4dda");
    return true;
}

// Replays pen records of eight bytes, which start after a 64-byte header, as lines on a white
// 8-bit image.
Boolean Dntauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus) {
    if (!bild || !puffer || laenge < 64) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    if (std::memcmp(d, "UEDY", 4) != 0 || std::memcmp(d + 8, "HARD", 4) != 0) return false;
    const SInt32 aufloesung = SInt32(d[22] | d[23] << 8);
    const SInt32 breite = Bayole32(d + 24), hoehe = Bayole32(d + 28);
    if (!pv::raster::Groesseerlaubt(breite, hoehe)) return false;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 8;
    bild->Aufloesungx = bild->Aufloesungy = aufloesung;
    Standardfarbpalettesetzen(8, bild->Bildpalette);
    if (!pv::raster::Bildpufferanlegen(bild, Str255(), modus)) return false;
    Zaehler_starten(bild);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
    const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
    // The pixels are palette indices, so the four colours are looked up once in the standard
    // palette.
    const UInt8 weiss = Dntfarbindex(bild->Bildpalette, 0xFFFF, 0xFFFF, 0xFFFF);
    for (SInt32 y = 0; y < hoehe; ++y) std::memset(basis + SInt64(y) * zeilenbytes, weiss, std::size_t(breite));
    const UInt8 schwarz = Dntfarbindex(bild->Bildpalette, 0, 0, 0);
    const UInt8 blau = Dntfarbindex(bild->Bildpalette, 0, 0, 0xFFFF);
    const UInt8 rot = Dntfarbindex(bild->Bildpalette, 0xFFFF, 0, 0);
    SInt32 px = 0, py = 0;
    bool stiftunten = false;
    for (SInt64 p = 64; p + 8 <= laenge; p += 8) {
        const UInt8* s = d + p;
        // Coordinates have 16 bits: seven from one byte, more from a second shifted by seven, and
        // the top two from s[6], where x uses bits 0 and 1 and y bits 2 and 3. With s[1] = 16,
        // s[3] = 2 and s[6] = 1, x is 16 + 256 + 16384 = 16656.
        const SInt32 x = UInt16(s[1] | s[3] << 7 | (s[6] & 3) << 14);
        const SInt32 y = UInt16(s[2] | s[4] << 7 | ((s[6] >> 2) & 3) << 14);
        UInt8 farbe = 0;
        switch (s[0]) {
            case 0xA1: farbe = schwarz; break;
            case 0xA3: farbe = blau; break;
            case 0xA5: farbe = rot; break;
            // Moves the pen without drawing and lifts it, so the next coloured record begins a new
            // stroke.
            case 0xE0:
                px = x, py = y, stiftunten = false;
                continue;
            // Other records change neither the position nor the pen state, so a stroke goes on
            // across them.
            default: continue;
        }
        // The first record of a stroke only sets its starting point; a stroke of one record leaves
        // no mark.
        if (stiftunten) Dntlinie(basis, zeilenbytes, breite, hoehe, px, py, x, y, farbe);
        px = x, py = y, stiftunten = true;
    }
    PrvUnlockGWorld(bild->Bildgworld);
    Zaehler_stoppen(bild);
    bild->Formatname = Str255("D-Note");
    bild->Formatcode = FourCC(".DNT");
    return true;
}

Boolean Ibl_qtl_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                          Prozentdialogrec* prozent) {
    (void)prozent;
    if (!bild || !puffer || laenge < 8) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    const bool ibl = endung == "IBL";
    // The data has no signature, so the extension decides, and the sizes must then fit the file.
    if (!ibl && !(endung == "QTL")) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    const UInt32 breite = Iblbe32(d), hoehe = Iblbe32(d + 4);
    // Two bytes per pixel plus the 8-byte header: 640 by 480 needs 614,408 bytes. Further bytes at
    // the end are tolerated.
    if (breite == 0 || hoehe == 0 || 2 * UInt64(breite) * hoehe + 8 > UInt64(laenge)) return false;
    if (!pv::raster::Groesseerlaubt(breite, hoehe)) return false;
    Zaehler_starten(bild);
    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = SInt32(hoehe);
    bild->Bildtiefe = 32;
    if (!pv::raster::Bildpufferanlegen(bild, dateiname, modus)) {
        // The timer is already running here, so this exit has to stop it too.
        Zaehler_stoppen(bild);
        return false;
    }
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
    const SInt32 zeilenbytes = PrvGetRowBytes(bild->Bildgworld);
    // Widens five bits to eight by repeating the top bits, so that 0 stays 0, 31 becomes 255 and
    // 16 becomes 132.
    auto acht = [](UInt32 v) { return UInt8(v << 3 | v >> 2); };
    const UInt8* q = d + 8;
    for (UInt32 y = 0; y < hoehe; ++y) {
        UInt8* z = basis + SInt64(y) * zeilenbytes;
        for (UInt32 x = 0; x < breite; ++x, q += 2, z += 4) {
            const UInt32 w = UInt32(q[0]) << 8 | q[1];
            // The top bit becomes full or zero alpha in byte 0, which the alpha channel is taken
            // from once the pixels are complete.
            z[0] = (w & 0x8000) ? 255 : 0;
            z[1] = acht(w >> 10 & 31);
            z[2] = acht(w >> 5 & 31);
            z[3] = acht(w & 31);
        }
    }
    PrvUnlockGWorld(bild->Bildgworld);
    Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, true);
    bild->Formatname = Str255("IBL / QTL");
    bild->Formatcode = ibl ? FourCC(".IBL") : FourCC(".QTL");
    Zaehler_stoppen(bild);
    return true;
}

// Writes big-endian width and height, then the 1:5:5:5 words, in the layout the reader above
// expects. `art` selects only the file type; the data is the same for both.
bool Ibl_qtl_einpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                       SInt32 modus, Prozentdialogrec* prozent, SInt32 art) {
    (void)prozent;
    if (!bild || !quelle || breite < 1 || hoehe < 1) return false;
    GWorldPtr kopie = nullptr;
    // The loop below steps four bytes per pixel, so other depths are converted first. The copy
    // belongs to this routine and is disposed of on both later exits.
    if (PrvGetPixelDepth(quelle) != 32) {
        // Without the 32-bit copy nothing is written.
        kopie = pv::rasterout::Kopie32bit(quelle, breite, hoehe, bild->Bildpalette, modus);
        if (!kopie) return false;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), art == 1 ? FourCC(".IBL") : FourCC(".QTL"), datei, false, modus)) {
        PrvDisposeGWorld(&kopie);
        return false;
    }
    GWorldPtr pixel = kopie ? kopie : quelle;
    const bool mitalpha = bild->Alphagworld != nullptr;
    pv::rasterout::Dateiausgabe aus(datei, modus, 65536);
    aus.Wortbe(UInt32(breite));
    aus.Wortbe(UInt32(hoehe));
    {
        // The lock lasts for this block only, so it is released before the copy is disposed of.
        pv::bridges::GWorldLock sperre(pixel);
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(pixel));
        const SInt32 zeilenbytes = PrvGetRowBytes(pixel);
        for (SInt32 y = 0; y < hoehe && aus.Ok(); ++y) {
            const UInt8* p = basis + SInt64(y) * zeilenbytes;
            for (SInt32 x = 0; x < breite; ++x, p += 4) {
                // Dropping the low three bits undoes the reader's widening exactly: 132 becomes 16
                // again. Other values lose precision, 130 also giving 16.
                UInt32 w = UInt32(p[1] >> 3) << 10 | UInt32(p[2] >> 3) << 5 | UInt32(p[3] >> 3);
                // Only full opacity sets the bit, so an alpha of 254 is written as transparent.
                // Without an alpha channel byte 0 is ignored and all pixels count as opaque.
                if (!mitalpha || p[0] == 255) w |= 0x8000;
                aus.Halbwortbe(w);
            }
            aus.Wennvoll();
        }
    }
    PrvDisposeGWorld(&kopie);
    // The remaining output is flushed while the argument is evaluated, before the file is
    // finished, and the flush's result is passed along.
    return pv::rasterout::Dateiabschliessen(datei, aus.Leeren());
}

// Looks at none of its arguments and reports nothing, so recognition goes on with the next format.
Boolean Tnefauspacken(Bildrec*, Ptr, SInt32, SInt32, Prozentdialogrec*) { return false; }
