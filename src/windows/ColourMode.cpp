/*
 * Brings the palette of an indexed image into a fixed order, white at entry 0 and black at the
 * last entry, and rewrites the pixels so that the picture keeps its colours. The same colours live
 * in the record's palette, in its colour table and in the pixel buffer's own table, so a change to
 * one has to reach the others. Bildpalettentest handles 2, 4 and 8 bits and Swbildpalettentest 1
 * bit; both do nothing unless the preference is on. A transparent colour is made unique before
 * entries are merged. Hvfarbedefault and Farbmodussetzen then derive default colours and the
 * colour mode from depth and palette.
 */
#include "windows/ColourMode.h"

#include <algorithm>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "foundation/ColourTableContents.h"
#include "foundation/FilmKinds.h"
#include "foundation/Geometry.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "slideshow/FilmFrames.h"
#include "records/Bildrec.h"

namespace {

constexpr OSType kKeinFilm = 0x20202020;  // four blanks: no animation

bool Weiss(const RGBColor& c) { return Rgb8bitvergleich(c, 255, 255, 255); }
bool Schwarz(const RGBColor& c) { return Rgb8bitvergleich(c, 0, 0, 0); }
// The sum of the three high bytes, from 0 for black to 765 for white; the low bytes do not count.
int Helligkeit(const RGBColor& c) { return (c.red >> 8) + (c.green >> 8) + (c.blue >> 8); }

RGBColor Weissfarbe() { return RGBColor{0xFFFF, 0xFFFF, 0xFFFF}; }
RGBColor Schwarzfarbe() { return RGBColor{0, 0, 0}; }

bool Palettenpruefungan() { return G_origingParameterPtr && G_origingParameterPtr->Openverifycolortable != 0; }

// Both zero and four blanks stand for an image without animation.
bool IstFilm(const Bildrec* bild) { return bild->Filmtyp != kKeinFilm && bild->Filmtyp != 0; }

using Sperre = pv::bridges::GWorldLock;

// The pixel buffer keeps its own copy of the colour table: give it the
// palette's colours without touching a pixel value.
void Puffertabelleangleichen(GWorldPtr gw, const RGBColor* palette, int n) {
    if (!gw) return;
    PixMapHandle pm = GetGWorldPixMap(gw);
    if (!pm || !*pm || !(*pm)->pmTable || !*(*pm)->pmTable) return;
    CTabHandle t = (*pm)->pmTable;
    const Size bytes = GetHandleSize(reinterpret_cast<Handle>(t));
    // A colour table has an 8-byte header and 8 bytes per entry, so a handle of 136 bytes has room
    // for 16 entries.
    const int platz = bytes >= 8 ? int((bytes - 8) / 8) : 0;
    // ctSize is the entry count less one. The smallest of the three limits wins, so neither a
    // short palette nor a ctSize larger than the handle leads past the end.
    const int eintraege = std::min({n, int((*t)->ctSize) + 1, platz});
    for (int i = 0; i < eintraege; ++i) (*t)->ctTable[i].rgb = palette[i];
    // QuickDraw recognises a table by its seed; after a direct write it has to be told that the
    // contents are new.
    CTabChanged(t);
}

// Writes the palette into a colour table (as many entries as both have).
void Tabelleangleichen(CTabHandle t, const RGBColor* palette, int n) {
    if (!t || !*t) return;
    const Size bytes = GetHandleSize(reinterpret_cast<Handle>(t));
    const int platz = bytes >= 8 ? int((bytes - 8) / 8) : 0;
    const int eintraege = std::min({n, int((*t)->ctSize) + 1, platz});
    for (int i = 0; i < eintraege; ++i) (*t)->ctTable[i].rgb = palette[i];
    CTabChanged(t);
}

// Pixels are packed from the high bits down. At depth 2, pixel 5 starts at bit 10, which is byte 1
// with a shift of 8 - 2 - 2 = 4.
UInt32 PixelLesen(const UInt8* row, SInt32 x, int depth) {
    if (depth == 8) return row[x];
    const SInt32 bit = x * depth;
    const int shift = 8 - depth - int(bit & 7);
    return (row[bit >> 3] >> shift) & ((1u << depth) - 1);
}

// Replaces one pixel and keeps its neighbours in the byte. At depth 4, pixel 3 has shift 0 and
// mask 0x0F, so the high half with pixel 2 stays.
void PixelSchreiben(UInt8* row, SInt32 x, int depth, UInt32 v) {
    if (depth == 8) {
        row[x] = UInt8(v);
        return;
    }
    const SInt32 bit = x * depth;
    const int shift = 8 - depth - int(bit & 7);
    const UInt8 mask = UInt8(((1u << depth) - 1) << shift);
    row[bit >> 3] = UInt8((row[bit >> 3] & ~mask) | ((v << shift) & mask));
}

// The defaults after the palette changed: background white at entry 0,
// foreground black at the last entry, the transparent index moved by the map.
void Nachaenderung(Bildrec* bild, int depth, const UInt8* map, int altn, bool umsortiert) {
    const int n = 1 << depth;
    if (umsortiert) bild->Paletteumsortiert = true;
    bild->Hintergrundindex = 0;
    bild->Vordergrundindex = SInt16(n - 1);
    bild->Hintergrundfarbe = bild->Bildpalette[0];
    bild->Vordergrundfarbe = bild->Bildpalette[n - 1];
    // altn is the entry count before the change, because the old index is looked up in the map.
    // The index has to move first: the colour is then read from the new palette at the new place.
    if (bild->Transparenzaktiv && bild->Transparenzindex >= 0 && bild->Transparenzindex < altn) {
        bild->Transparenzindex = map[bild->Transparenzindex];
        bild->Transparenzfarbe = bild->Bildpalette[bild->Transparenzindex];
    }
}

// Raises a 2-bit or 4-bit image to the next depth with palette P; false when
// the colour table or the buffer cannot be made (the image is then unchanged).
bool Tiefeerhoehen(Bildrec* bild, int d, const RGBColor (&p)[256], UInt8 (&map)[256]) {
    const int n = 1 << d;
    const int d2 = d == 2 ? 4 : 8;
    const int n2 = 1 << d2;
    for (int j = 0; j < n; ++j) {
        map[j] = 0;
        int i = 0;
        while (i < n2 && !Rgbrgbvergleich(p[i], bild->Bildpalette[j])) ++i;
        // An entry only 8-bit equal to black or white has no exact twin in P:
        // it takes the first entry that looks the same rather than white.
        if (i == n2) {
            i = 0;
            while (i < n2 && !Rgbrgb8bitvergleich(p[i], bild->Bildpalette[j])) ++i;
        }
        // An entry without any match keeps 0, the white entry.
        if (i < n2) map[j] = UInt8(i);
    }
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(bild->Bildgworld, &w, &h);
    CTabHandle tabelle = nullptr;
    // Table and buffer are both made before the record is touched; until then each failure only
    // has to release what was made here.
    if (PrvNewCTab(p, &tabelle, SInt16(d2)) != noErr) return false;
    GWorldPtr neu = nullptr;
    if (PrvNewGWorld(&neu, w, h, SInt16(d2), tabelle) != noErr) {
        PrvDisposeCTab(&tabelle);
        return false;
    }
    {
        // The block ends both locks before the old buffer is disposed of below.
        Sperre a(bild->Bildgworld), b(neu);
        const UInt8* src = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        UInt8* dst = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
        const std::size_t srb = std::size_t(PrvGetRowBytes(bild->Bildgworld)), drb = std::size_t(PrvGetRowBytes(neu));
        for (SInt32 y = 0; y < h; ++y) {
            const UInt8* s = src + srb * std::size_t(y);
            UInt8* t = dst + drb * std::size_t(y);
            // The pixels are rewritten one by one because source and target pack a different
            // number of them into a byte.
            for (SInt32 x = 0; x < w; ++x) PixelSchreiben(t, x, d2, map[PixelLesen(s, x, d)]);
        }
    }
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
    bild->Bildgworld = neu;
    // The record takes over the new table and buffer, so neither is released here.
    bild->Bildfarbtabelle = tabelle;
    bild->Bildtiefe = d2;
    std::copy(std::begin(p), std::end(p), bild->Bildpalette);
    return true;
}

// Reorders the palette at the same depth, translating the packed pixel
// bytes; false when the new buffer cannot be made (the image is then unchanged).
bool Gleichetiefe(Bildrec* bild, int d, const RGBColor (&p)[256], UInt8 (&map)[256]) {
    const int n = 1 << d;
    for (int j = 0; j < n; ++j) {
        map[j] = 0;
        // The first match wins, so entries that look alike fall together on one index. That is why
        // the transparent entry must have no twin by now.
        for (int i = 0; i < n; ++i)
            if (Rgbrgb8bitvergleich(p[i], bild->Bildpalette[j])) {
                map[j] = UInt8(i);
                break;
            }
    }
    // Translates a whole byte at once, with every pixel packed in it. At depth 2 with the map 3,
    // 1, 2, 0, the byte 0x1B (pixels 0, 1, 2, 3) becomes 0xD8 (pixels 3, 1, 2, 0).
    UInt8 t[256];
    for (int b = 0; b < 256; ++b) {
        if (d == 8) {
            t[b] = map[b];
        } else if (d == 4) {
            t[b] = UInt8(map[b >> 4] << 4 | map[b & 15]);
        } else {
            t[b] = UInt8(map[(b >> 6) & 3] << 6 | map[(b >> 4) & 3] << 4 | map[(b >> 2) & 3] << 2 | map[b & 3]);
        }
    }
    // The new buffer is made before anything changes, so that a failure
    // leaves palette, table and pixels together as they were.
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(bild->Bildgworld, &w, &h);
    CTabHandle vorlage = nullptr;
    if (PrvNewCTab(p, &vorlage, SInt16(d)) != noErr) return false;
    GWorldPtr neu = nullptr;
    const SInt32 err = PrvNewGWorld(&neu, w, h, SInt16(d), vorlage);
    PrvDisposeCTab(&vorlage);
    if (err != noErr) return false;
    {
        Sperre a(bild->Bildgworld), b(neu);
        const UInt8* src = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        UInt8* dst = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
        const std::size_t srb = std::size_t(PrvGetRowBytes(bild->Bildgworld)), drb = std::size_t(PrvGetRowBytes(neu));
        // The two buffers may pad their rows differently; the shorter row limits the copy.
        const std::size_t bytes = std::min(srb, drb);
        for (SInt32 y = 0; y < h; ++y) {
            const UInt8* s = src + srb * std::size_t(y);
            UInt8* o = dst + drb * std::size_t(y);
            for (std::size_t i = 0; i < bytes; ++i) o[i] = t[s[i]];
        }
    }
    // Only the n entries of this depth are replaced; the rest of the record's palette stays.
    std::copy(p, p + n, bild->Bildpalette);
    Ctabinhaltsetzen(bild->Bildfarbtabelle, SInt16(d), bild->Bildpalette, false);
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = neu;
    return true;
}

// Each thread has its own sequence, starting from 1.
thread_local UInt32 g_saat = 1;

}  // namespace

namespace pv::windows::detail {

SInt16 Zufallszahl() {
    // A multiplicative generator modulo 2^31 - 1; the product needs 64 bits. From seed 1 the
    // states are 16807 and 282475249, giving the results 16807 and 15089. Zero would repeat
    // forever and is therefore replaced by 1.
    g_saat = UInt32((UInt64(g_saat) * 16807u) % 2147483647u);
    if (g_saat == 0) g_saat = 1;
    UInt32 v = g_saat & 0xFFFF;
    // Keeps -32768 out of the results, so they lie between -32767 and 32767.
    if (v == 0x8000) v = 0;
    return SInt16(UInt16(v));
}

// A negative seed is taken as unsigned first: -1 becomes 4294967295 and leaves the remainder 1.
void ZufallszahlSaatsetzen(SInt32 saat) {
    g_saat = UInt32(saat) % 2147483647u;
    if (g_saat == 0) g_saat = 1;
}

// Maps any value to 1 to 254, never 0 or 255, so a colour built from it is neither black nor
// white. For example 300 gives 47, -300 gives 209 and -254 gives 1.
UInt8 Zufallskomponente(SInt16 r) {
    if (r >= 0) return UInt8(r % 254 + 1);
    const int u = (-int(r)) % 254;
    return u == 0 ? 1 : UInt8(255 - u);
}

}  // namespace pv::windows::detail

// Carries the record's palette into both tables after it was edited; pixel values stay as they
// are.
void Palettenachtabellen(Bildrec* bild, SInt32 eintraege) {
    if (!bild) return;
    Tabelleangleichen(bild->Bildfarbtabelle, bild->Bildpalette, int(eintraege));
    Puffertabelleangleichen(bild->Bildgworld, bild->Bildpalette, int(eintraege));
}

void Transparenzfarbeeindeutig(RGBColor* palette, SInt32& index, SInt32 depth, CTabHandle table, GWorldPtr gworld) {
    using pv::windows::detail::Zufallskomponente;
    using pv::windows::detail::Zufallszahl;
    if (!palette || depth < 1 || depth > 8) return;
    const int n = 1 << depth;
    if (index < 0 || index >= n) return;
    // The index stays and only the colour behind it changes, so no pixel needs rewriting. With
    // white, red, red, black and index 2, entry 2 gets a new colour while pixels of value 1 remain
    // red.
    auto eindeutig = [&] {
        for (int i = 0; i < n; ++i)
            if (i != index && Rgbrgb8bitvergleich(palette[i], palette[index])) return false;
        return true;
    };
    if (eindeutig()) return;
    // At most 255 other entries against 254^3 colours: this ends quickly.
    do {
        const UInt8 b = Zufallskomponente(Zufallszahl());
        const UInt8 g = Zufallskomponente(Zufallszahl());
        const UInt8 r = Zufallskomponente(Zufallszahl());
        Rgb8bitsetzen(palette[index], r, g, b);
    } while (!eindeutig());
    if (table) {
        Tabelleangleichen(table, palette, n);
        Puffertabelleangleichen(gworld, palette, n);
    }
}

void Filmtransparenzpruefen(Bildrec* bild) {
    if (!bild || !bild->Filmframes || !Filmworkslikegif(bild)) return;
    const Size bytes = GetHandleSize(bild->Filmframes);
    const SInt32 platz = SInt32(bytes / Size(sizeof(Filmframeeintrag)));
    // The stored frame count is limited to the entries the handle really holds.
    const SInt32 anzahl = std::min(bild->Filmframeanzahl, platz);
    auto* frames = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);
    for (SInt32 i = 0; i < anzahl; ++i) {
        Filmframeeintrag& f = frames[i];
        if (f.Frametransparenz && f.Framepalette)
            Transparenzfarbeeindeutig(f.Framepalette, f.Frametransparenzindex, f.Frametiefe, f.Framefarbtabelle,
                                      f.Framegworld);
    }
}

void Bildpalettentest(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !Palettenpruefungan() || bild->Zusatzinfohdl) return;
    // The depth comes from the buffer itself, since the pixel translation depends on how it is
    // packed.
    const int d = PrvGetPixelDepth(bild->Bildgworld);
    if (d != 2 && d != 4 && d != 8) return;
    const int n = 1 << d;
    RGBColor* pal = bild->Bildpalette;
    if (bild->Transparenzaktiv) {
        Transparenzfarbeeindeutig(pal, bild->Transparenzindex, d, bild->Bildfarbtabelle, bild->Bildgworld);
        // The record's transparent colour follows the entry, so that no
        // visible colour is taken for the transparent one.
        if (bild->Transparenzindex >= 0 && bild->Transparenzindex < n) bild->Transparenzfarbe = pal[bild->Transparenzindex];
    }
    // Animations keep their palette order; only the transparent colours of their frames are made
    // unique.
    if (IstFilm(bild)) {
        Filmtransparenzpruefen(bild);
        return;
    }
    if (Weiss(pal[0]) && Schwarz(pal[n - 1])) return;

    RGBColor p[256];
    std::fill(std::begin(p), std::end(p), Schwarzfarbe());
    p[0] = Weissfarbe();
    bool ueberlauf = false;
    // A recognised grey palette takes its target from Graustufenpalettesetzen and cannot overflow.
    // Otherwise white and black are dropped from the old palette and the other colours close up
    // from entry 1.
    if (Graustufenpalette(bild->Bildpalette, SInt16(d), false)) {
        Graustufenpalettesetzen(p, SInt16(d), true);
    } else {
        int k = 1;
        for (int j = 0; j < n; ++j) {
            if (Weiss(pal[j]) || Schwarz(pal[j])) continue;
            // The last entry of the depth stays black: a colour that would
            // need it means the colours do not fit.
            if (k < n - 1) {
                p[k++] = pal[j];
            } else {
                // Four colours at depth 2, none black or white, show the overflow: the first two
                // take entries 1 and 2, the others go to 3 and 4. The image is then raised to 4
                // bits, with black at entry 15.
                ueberlauf = true;
                if (k <= 254) p[k++] = pal[j];
            }
        }
    }
    // There is no deeper indexed format to move to, so the image keeps its order.
    if (ueberlauf && d == 8) return;

    UInt8 map[256];
    for (int j = 0; j < 256; ++j) map[j] = UInt8(j);
    const bool geaendert = ueberlauf ? Tiefeerhoehen(bild, d, p, map) : Gleichetiefe(bild, d, p, map);
    // The helpers fill the map before they can fail. An unchanged image needs the identity map
    // again, or its transparent index would move without its pixels.
    if (!geaendert)
        for (int j = 0; j < 256; ++j) map[j] = UInt8(j);
    // The depth is read again because it may have risen, while n is still the old entry count.
    Nachaenderung(bild, PrvGetPixelDepth(bild->Bildgworld), map, n, geaendert);
}

void Swbildpalettentest(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !Palettenpruefungan() || PrvGetPixelDepth(bild->Bildgworld) != 1 || IstFilm(bild))
        return;
    RGBColor* pal = bild->Bildpalette;
    const bool tgueltig = bild->Transparenzaktiv && (bild->Transparenzindex == 0 || bild->Transparenzindex == 1);
    bool geaendert = false;
    // Two equal entries would hide the difference between transparent and visible pixels, so the
    // transparent one takes the opposite colour. If that is entry 0, the palette is now black,
    // white and the swap below follows.
    if (Weiss(pal[0]) && Weiss(pal[1]) && tgueltig) {
        pal[bild->Transparenzindex] = Schwarzfarbe();
        geaendert = true;
    }
    if (Schwarz(pal[0]) && Schwarz(pal[1]) && tgueltig) {
        pal[bild->Transparenzindex] = Weissfarbe();
        geaendert = true;
    }
    bool vertauscht = false;
    if (Schwarz(pal[0]) && Weiss(pal[1])) {
        std::swap(pal[0], pal[1]);
        // Swapping the two entries requires every pixel bit to flip, or the picture would turn
        // negative.
        PrvInvertGWorldBytes(bild->Bildgworld);
        vertauscht = geaendert = true;
    }
    if (geaendert) {
        Ctabinhaltsetzen(bild->Bildfarbtabelle, 1, pal, false);
        Puffertabelleangleichen(bild->Bildgworld, pal, 2);
        if (tgueltig) bild->Transparenzfarbe = pal[bild->Transparenzindex];
    }
    if (vertauscht) {
        bild->Hintergrundindex = 0;
        bild->Vordergrundindex = 1;
        bild->Paletteumsortiert = true;
        bild->Hintergrundfarbe = pal[0];
        bild->Vordergrundfarbe = pal[1];
        if (tgueltig) {
            // The transparent pixels were inverted too, so index 0 becomes 1 and the reverse; the
            // colour set above belonged to the old index.
            bild->Transparenzindex = 1 - bild->Transparenzindex;
            bild->Transparenzfarbe = pal[bild->Transparenzindex];
        }
    }
}

void Hvfarbedefault(Bildrec* bild) {
    if (!bild) return;
    if (bild->Bildtiefe > 8) {
        bild->Vordergrundfarbe = Schwarzfarbe();
        bild->Hintergrundfarbe = Weissfarbe();
        return;
    }
    if (bild->Bildtiefe < 1) return;
    const int n = 1 << bild->Bildtiefe;
    const RGBColor* pal = bild->Bildpalette;
    if (bild->Hintergrundindex >= 0 && bild->Hintergrundindex < n) {
        bild->Hintergrundfarbe = pal[bild->Hintergrundindex];
    } else {
        int hellste = 0;
        // Runs backwards with a strict comparison, so among equally bright entries the highest
        // index wins. An entirely black palette leaves the background unchanged.
        for (int i = n - 1; i >= 0; --i)
            if (Helligkeit(pal[i]) > hellste) {
                hellste = Helligkeit(pal[i]);
                bild->Hintergrundfarbe = pal[i];
                bild->Hintergrundindex = SInt16(i);
            }
    }
    // The foreground is searched anew even if its index is valid. The first of equally dark
    // entries wins: white, grey, black, black gives entry 2. An entirely white palette changes
    // nothing.
    int dunkelste = 765;
    for (int i = 0; i < n; ++i)
        if (Helligkeit(pal[i]) < dunkelste) {
            dunkelste = Helligkeit(pal[i]);
            bild->Vordergrundfarbe = pal[i];
            bild->Vordergrundindex = SInt16(i);
        }
}

// Indexed images count as grey when Graustufenpalette accepts the palette with either flag. A
// depth outside the cases below leaves the mode as it was.
void Farbmodussetzen(Bildrec* bild) {
    if (!bild) return;
    const SInt32 t = bild->Bildtiefe;
    if (t == 1) {
        bild->Farbmodus = kFarbmodusbitmap;
    } else if (t >= 2 && t <= 8) {
        const auto& pal = bild->Bildpalette;
        const bool grau = Graustufenpalette(pal, SInt16(t), false) || Graustufenpalette(pal, SInt16(t), true);
        bild->Farbmodus = grau ? kFarbmodusgrau : kFarbmodusindiziert;
    } else if (t == 16) {
        bild->Farbmodus = kFarbmodusrgb;
    } else if (t == 32) {
        bild->Farbmodus = bild->Cmykdaten ? kFarbmoduscmyk : kFarbmodusrgb;
    }
}

void Farbmoduspruefen(Bildrec* bild) { Farbmodussetzen(bild); }
