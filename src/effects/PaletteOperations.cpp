/*
 * Counts the colours an image uses and rebuilds its palette and pixels together, so that sorting,
 * reordering or shrinking the palette keeps the picture's look. Colours are compared mainly
 * through a 24-bit key made from the high byte of each component, and pixels of the various depths
 * are read through one helper. Sorting and the white-first, black-last arrangement only compute a
 * new palette and hand it to Paletteanwenden, which remaps the pixels and swaps the buffers.
 * Dominimalepalette runs the colour census first, picks the smallest sufficient depth from it and
 * then converts on its own. Replacement buffers are built completely before the old ones are
 * disposed of, so a failed allocation leaves the image's buffer and palette in place.
 */
#include "effects/PaletteOperations.h"

#include <algorithm>
#include <random>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "slideshow/FilmFrames.h"
#include "records/Bildrec.h"
#include "windows/ColourMode.h"
#include "windows/WindowTitles.h"

namespace {

// 2097152 bytes times 8 bits give 16777216 flags, exactly one for each key from 0 to 0xFFFFFF.
constexpr Size kFarbbitfeld = 2097152;  // one bit per 24-bit colour

// Only the high bytes count, so two colours that differ just in their low bytes get the same key.
UInt32 Schluessel(const RGBColor& c) { return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | (c.blue >> 8); }

// Multiplying by 257 repeats the byte in both halves: 255 becomes 65535 and 0x80 becomes 0x8080.
// Schluessel therefore returns the same key again.
RGBColor Farbe(UInt32 schluessel) {
    const UInt16 r = UInt16((schluessel >> 16) & 255), g = UInt16((schluessel >> 8) & 255), b = UInt16(schluessel & 255);
    return RGBColor{UInt16(r * 257), UInt16(g * 257), UInt16(b * 257)};
}

// The top three bits are repeated at the bottom so that the full range is reached: 31 gives 248 +
// 7 = 255, 16 gives 128 + 4 = 132, and 0 stays 0.
UInt32 Fuenfzuacht(UInt32 c) { return (c << 3) | (c >> 2); }

// The 24-bit key of a 5-5-5 value.
UInt32 Schluessel16(UInt32 v) {
    return Fuenfzuacht((v >> 10) & 31) << 16 | Fuenfzuacht((v >> 5) & 31) << 8 | Fuenfzuacht(v & 31);
}

bool Istweiss(const RGBColor& c) { return Schluessel(c) == 0xFFFFFF; }
bool Istschwarz(const RGBColor& c) { return Schluessel(c) == 0; }

// The raw value of pixel x of a row (1 to 8 bits: the index; 16: the word,
// high byte first; 32: the 24-bit key of bytes 1 to 3).
UInt32 Pixelwert(const UInt8* z, int tiefe, SInt32 x) {
    if (tiefe == 32) {
        const UInt8* p = z + 4 * std::size_t(x);
        return UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
    }
    // Here three bytes are packed per pixel, without the leading byte that is skipped at 32 bits.
    if (tiefe == 24) {
        const UInt8* p = z + 3 * std::size_t(x);
        return UInt32(p[0]) << 16 | UInt32(p[1]) << 8 | p[2];
    }
    if (tiefe == 16) return UInt32(z[2 * std::size_t(x)]) << 8 | z[2 * std::size_t(x) + 1];
    // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12, which is
    // byte 1 with a shift of 0, the low half; x = 2 has a shift of 4, the high half. The 64-bit
    // product can't overflow for wide rows.
    const SInt64 bit = SInt64(x) * tiefe;
    return UInt32(z[bit >> 3] >> (8 - tiefe - int(bit & 7))) & ((1u << tiefe) - 1);
}

// Writes an index for depths 1, 2, 4 and 8 only; at greater depths the shift would turn negative.
// Below 8 bits the byte is read, masked and written back, so the neighbouring pixels in it
// survive, and excess bits of the value are cut off.
void Pixelsetzen(UInt8* z, int tiefe, SInt32 x, UInt32 wert) {
    if (tiefe == 8) {
        z[x] = UInt8(wert);
        return;
    }
    const SInt64 bit = SInt64(x) * tiefe;
    const int schieben = 8 - tiefe - int(bit & 7);
    const UInt8 maske = UInt8(((1u << tiefe) - 1) << schieben);
    z[bit >> 3] = UInt8((z[bit >> 3] & ~maske) | ((wert << schieben) & maske));
}

// One generator for the whole program run, seeded at the first call; later calls continue its
// sequence.
std::mt19937& Zufall() {
    static std::mt19937 erzeuger{std::random_device{}()};
    return erzeuger;
}

Str255 Name(const Bildrec* bild) { return bild ? Str255(bild->Dateispec.name) : Str255(); }

// Needs a non-null image. A type of zero or of four blanks both count as no film, as does a film
// without frames.
bool Hatfilme(const Bildrec* bild) {
    return bild->Filmtyp != 0 && bild->Filmtyp != FourCC("    ") && bild->Filmframeanzahl > 0;
}

// The first entry among 0 .. grenze - 1 with the key; `grenze` when none.
int Erstereintrag(const UInt32* schluessel, int grenze, UInt32 gesucht) {
    // Callers that pass the last index as the limit get that last entry as the fallback for a
    // missing key.
    for (int j = 0; j < grenze; ++j)
        if (schluessel[j] == gesucht) return j;
    return grenze;
}

}  // namespace

// Marks each value that occurs in the buffer, then lists the marked ones in ascending order of
// index or key. `farben` needs room for 256 entries. `anzahl` goes on counting past that, so a
// result above 256 tells the caller that the list is incomplete. With `anhaengen` the new colours
// follow the earlier ones without a comparison, so a colour found in two calls is listed and
// counted twice.
OSErr MyGetPixMapInfo(const Bildrec* bild, GWorldPtr puffer, RGBColor* farben, SInt32& anzahl, bool fortschritt,
                      bool anhaengen, SInt32 alertart) {
    if (!anhaengen) anzahl = 0;
    if (!puffer || !farben) return paramErr;
    Prozentdialogrec* rec = nullptr;
    if (fortschritt) {
        Str255 text;
        Stringholen(kFarbzaehlungstext, text);
        rec = Infodialogzeichnen(0, text, Name(bild), 2);
        Prozentbalkenzeichnen(rec, false);
    }
    // The field must start out cleared, since a set flag means that the colour occurs. Its size is
    // the same at every depth, though indexed and 16-bit buffers use only the first 256 or 32768
    // bytes.
    Ptr feld = NewPtrClear(kFarbbitfeld);
    if (!feld) {
        Infodialogloeschen(rec);
        Systemalrtausfuehren(memFullErr, Str255(), alertart);
        return memFullErr;
    }
    auto* bits = reinterpret_cast<UInt8*>(feld);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(puffer, &w, &h);
    const int tiefe = PrvGetPixelDepth(puffer);
    bool abgebrochen = false;
    {
        pv::bridges::GWorldLock sperre(puffer);
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(puffer));
        const std::size_t rb = std::size_t(PrvGetRowBytes(puffer));
        for (SInt32 y = 0; basis && y < h && !abgebrochen; ++y) {
            const UInt8* z = basis + rb * std::size_t(y);
            for (SInt32 x = 0; x < w; ++x) {
                // Up to 16 bits a whole byte serves as the flag; at 16 bits the top bit is masked
                // off because it carries no colour. Deeper buffers need single bits: key 255 goes
                // to byte 31, lowest bit, and is recovered below as 31 * 8 + 7.
                const UInt32 v = Pixelwert(z, tiefe, x);
                if (tiefe <= 8)
                    bits[v] = 1;
                else if (tiefe == 16)
                    bits[v & 0x7FFF] = 1;
                else
                    bits[v >> 3] |= UInt8(1u << (7 - (v & 7)));
            }
            if (rec) Prozentzahlsetzenmitabbrechen(rec, SInt16((y + 1) * 100 / std::max<SInt32>(h, 1)), true, abgebrochen);
        }
    }
    auto aufnehmen = [&](const RGBColor& c) {
        // Beyond 256 colours nothing more is stored, but the count still rises.
        if (anzahl >= 0 && anzahl <= 255) farben[anzahl] = c;
        ++anzahl;
    };
    // For indexed buffers it is used indices that are counted, so two used entries of the same
    // colour count as two. Without an image there is no palette, and each used index is listed as
    // black.
    if (tiefe <= 8) {
        for (int i = 0; i < 256; ++i)
            if (bits[i]) aufnehmen(bild ? bild->Bildpalette[i] : RGBColor{});
    } else if (tiefe == 16) {
        for (UInt32 v = 0; v < 32768; ++v)
            if (bits[v]) aufnehmen(Farbe(Schluessel16(v)));
    } else {
        for (UInt32 byte = 0; byte < UInt32(kFarbbitfeld); ++byte) {
            if (!bits[byte]) continue;
            for (UInt32 b = 0; b < 8; ++b)
                if (bits[byte] & (1u << (7 - b))) aufnehmen(Farbe(byte * 8 + b));
        }
    }
    DisposePtr(feld);
    Infodialogloeschen(rec);
    // After a cancel the list holds just the colours of the rows read so far, so callers have to
    // check the status before using it.
    return abgebrochen ? OSErr(userCanceledErr) : OSErr(noErr);
}

// Gives the image a new palette and moves each pixel to the entry that matches its old colour.
// `palette` must hold 256 entries even at lower depths, because all of them are copied into the
// image. The depth itself doesn't change.
OSErr Paletteanwenden(Bildrec* bild, const RGBColor* palette, SInt32 alertart) {
    if (!bild || !bild->Bildgworld || !palette) return paramErr;
    const int tiefe = PrvGetPixelDepth(bild->Bildgworld);
    if (tiefe < 1 || tiefe > 8) return paramErr;
    const int eintraege = 1 << tiefe;
    CTabHandle tabelle = nullptr;
    // Table and buffer are both created before the image is touched; on failure whatever exists is
    // released and the image stays as it was.
    SInt32 status = PrvNewCTab(palette, &tabelle, SInt16(tiefe));
    GWorldPtr neu = nullptr;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(bild->Bildgworld, &w, &h);
    if (status == noErr) status = PrvNewGWorld(&neu, w, h, SInt16(tiefe), tabelle);
    if (status != noErr || !neu || !tabelle) {
        PrvDisposeGWorld(&neu);
        PrvDisposeCTab(&tabelle);
        Systemalrtausfuehren(SInt16(status != noErr ? status : memFullErr), Str255(), alertart);
        return OSErr(status != noErr ? status : memFullErr);
    }
    // Each old index goes to the first new entry of its colour: exactly,
    // else by its 8-bit components, else the nearest one.
    int ziel[256];
    // The exact pass comes first so that entries differing only in their low bytes stay apart. If
    // the new palette holds a colour twice, the old indices of that colour all end up at its first
    // entry. The map must be complete before Bildpalette is overwritten further down.
    for (int i = 0; i < eintraege; ++i) {
        const RGBColor& c = bild->Bildpalette[i];
        int gefunden = -1;
        for (int j = 0; j < eintraege && gefunden < 0; ++j)
            if (palette[j].red == c.red && palette[j].green == c.green && palette[j].blue == c.blue) gefunden = j;
        for (int j = 0; j < eintraege && gefunden < 0; ++j)
            if (Schluessel(palette[j]) == Schluessel(c)) gefunden = j;
        if (gefunden < 0) {
            long naechster = -1;
            for (int j = 0; j < eintraege; ++j) {
                const long dr = long(palette[j].red >> 8) - (c.red >> 8), dg = long(palette[j].green >> 8) - (c.green >> 8),
                           db = long(palette[j].blue >> 8) - (c.blue >> 8);
                const long d = dr * dr + dg * dg + db * db;
                // The strict comparison lets the lower index win a tie. With squared distances of
                // 100, 400 and 100, the first entry is taken.
                if (naechster < 0 || d < naechster) naechster = d, gefunden = j;
            }
        }
        ziel[i] = gefunden;
    }
    {
        pv::bridges::GWorldLock a(bild->Bildgworld), b(neu);
        const auto* quelle = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        auto* zielbasis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
        const std::size_t qrb = std::size_t(PrvGetRowBytes(bild->Bildgworld)), zrb = std::size_t(PrvGetRowBytes(neu));
        for (SInt32 y = 0; quelle && zielbasis && y < h; ++y)
            for (SInt32 x = 0; x < w; ++x)
                Pixelsetzen(zielbasis + zrb * std::size_t(y), tiefe, x,
                            UInt32(ziel[Pixelwert(quelle + qrb * std::size_t(y), tiefe, x)]));
    }
    std::copy(palette, palette + 256, bild->Bildpalette);
    // The locks ended with the block above, so the old buffer can go now that its pixels have been
    // carried over.
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
    bild->Bildgworld = neu;
    bild->Bildfarbtabelle = tabelle;
    Bildgeaendert(bild, true, true, false, false);
    return noErr;
}

// Orders the palette by the 24-bit key, that is by red, then green, then blue, and leaves the
// pixel work to Paletteanwenden. Images that aren't indexed are passed over with noErr.
OSErr Palettesortieren(Bildrec* bild, bool absteigend, bool batch) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe < 1 || bild->Bildtiefe > 8) return noErr;
    Undofreecomplete(bild);
    if (!batch) Mausformsetzen(kMausformUhr);
    struct Eintrag {
        SInt32 schluessel;
        SInt16 index;
    };
    const int n = (1 << bild->Bildtiefe) - 1;
    std::vector<Eintrag> e(std::size_t(n) + 1);
    for (int i = 0; i <= n; ++i) e[std::size_t(i)] = {SInt32(Schluessel(bild->Bildpalette[i])), SInt16(i)};
    // Each pass carries the smallest remaining key (the largest when descending) up to place i -
    // 1. Equal keys aren't swapped, so they keep their old order.
    for (int i = 1; i <= n; ++i)
        for (int j = n; j >= i; --j) {
            const SInt32 a = e[std::size_t(j - 1)].schluessel, b = e[std::size_t(j)].schluessel;
            if (absteigend ? a < b : a > b) std::swap(e[std::size_t(j - 1)], e[std::size_t(j)]);
        }
    // Runs of one colour collapse; the last entry is never moved and black
    // is never collapsed.
    for (int j = 1; j <= n - 1; ++j) {
        // k counts the repeats after entry j - 1. What follows moves up by k, and the gap before
        // the last entry is filled with copies of the next-to-last. With keys 5, 5, 7, 9 and n =
        // 3, j = 1 finds k = 1 and leaves 5, 7, 7, 9. Entries merged here may differ in their low
        // bytes; the 8-bit pass of Paletteanwenden still finds their place.
        const SInt32 p = e[std::size_t(j - 1)].schluessel;
        int k = 0;
        if (p != 0)
            for (int q = j; q <= n && e[std::size_t(q)].schluessel == p; ++q) ++k;
        if (k > 0) {
            const Eintrag vorletzter = e[std::size_t(n - 1)];
            for (int m = j; m <= n - 1; ++m) e[std::size_t(m)] = m + k < n ? e[std::size_t(m + k)] : vorletzter;
        }
    }
    RGBColor neu[256];
    // Starting from a full copy keeps the entries above n, which the sort doesn't cover.
    std::copy(bild->Bildpalette, bild->Bildpalette + 256, neu);
    for (int i = 0; i <= n; ++i) neu[i] = bild->Bildpalette[e[std::size_t(i)].index];
    const OSErr status = Paletteanwenden(bild, neu, batch ? 1 : 0);
    if (!batch) Mausformsetzen(kMausformPfeil);
    return status;
}

// Puts white at entry 0 and black at the last entry of the depth; the other colours keep their
// order. If either is absent as an exact 16-bit value, the image isn't changed at all.
void Palettesystemkonform(Bildrec* bild, SInt32, SInt32) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe < 1 || bild->Bildtiefe > 8) return;
    const int n = (1 << bild->Bildtiefe) - 1;
    const RGBColor* alt = bild->Bildpalette;
    if (Istweiss(alt[0]) && Istschwarz(alt[n])) return;
    RGBColor neu[256];
    std::copy(alt, alt + 256, neu);
    auto exakt = [](const RGBColor& c, UInt16 v) { return c.red == v && c.green == v && c.blue == v; };
    int j = 0;
    while (j <= n && !exakt(neu[j], 0xFFFF)) ++j;
    if (j > n) return;
    // Example with n = 3: red, black, white, blue has white at j = 2 and becomes white, red,
    // black, blue. Black is then found at i = 2, and the second rotation gives white, red, blue,
    // black. As entry 0 is already white, the second step can't displace it.
    std::rotate(neu, neu + j, neu + j + 1);  // entry j to 0, 0 .. j - 1 up by one
    int i = 0;
    while (i <= n && !exakt(neu[i], 0)) ++i;
    if (i > n) return;
    std::rotate(neu + i, neu + i + 1, neu + n + 1);  // entry i to n, i + 1 .. n down by one
    Paletteanwenden(bild, neu, 0);
}

// Needs an array of 256 entries. White goes to the front and black to the end, each only if
// missing and if there is room: with 255 colours and neither present, white takes the last free
// place and black is left out. The remaining entries are filled with black.
void Ggfschwarzweissergaenzen(RGBColor* farben, SInt32& anzahl) {
    if (!farben) return;
    // The census may report more than 256 colours, of which only 256 are stored.
    anzahl = std::clamp<SInt32>(anzahl, 0, 256);
    bool weiss = false, schwarz = false;
    for (SInt32 i = 0; i < anzahl; ++i) {
        weiss = weiss || Istweiss(farben[i]);
        schwarz = schwarz || Istschwarz(farben[i]);
    }
    if (!weiss && anzahl < 256) {
        // The ranges overlap and shift to the right, so the copy has to run from the end.
        std::copy_backward(farben, farben + anzahl, farben + anzahl + 1);
        farben[0] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
        ++anzahl;
    }
    if (!schwarz && anzahl < 256) farben[anzahl++] = RGBColor{0, 0, 0};
    for (SInt32 i = anzahl; i < 256; ++i) farben[i] = RGBColor{0, 0, 0};
}

// Replaces the caller's buffer with a 32-bit one of the same size, disposing of the old one, so
// other copies of the old pointer become invalid. At 32 bits, at other unsupported depths or when
// allocation fails, the buffer stays unchanged. An indexed buffer needs 256 palette entries; with
// a null palette its pixels turn black.
void Convertgworldto32bit(GWorldPtr& gworld, const RGBColor* palette) {
    if (!gworld) return;
    const int tiefe = PrvGetPixelDepth(gworld);
    if (tiefe == 32) return;
    if (tiefe != 16 && (tiefe < 1 || tiefe > 8)) return;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gworld, &w, &h);
    GWorldPtr neu = nullptr;
    if (PrvNewGWorld(&neu, w, h, 32, nullptr) != noErr || !neu) return;
    UInt8 rot[256]{}, gruen[256]{}, blau[256]{};
    for (int i = 0; palette && i < 256; ++i) {
        rot[i] = UInt8(palette[i].red >> 8);
        gruen[i] = UInt8(palette[i].green >> 8);
        blau[i] = UInt8(palette[i].blue >> 8);
    }
    {
        pv::bridges::GWorldLock a(gworld), b(neu);
        const auto* quelle = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gworld));
        auto* ziel = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
        const std::size_t qrb = std::size_t(PrvGetRowBytes(gworld)), zrb = std::size_t(PrvGetRowBytes(neu));
        for (SInt32 y = 0; quelle && ziel && y < h; ++y) {
            const UInt8* q = quelle + qrb * std::size_t(y);
            UInt8* z = ziel + zrb * std::size_t(y);
            for (SInt32 x = 0; x < w; ++x, z += 4) {
                const UInt32 v = Pixelwert(q, tiefe, x);
                if (tiefe == 16) {
                    // Bytes 1 to 3 take red, green and blue, the layout Pixelwert reads at 32
                    // bits; byte 0 isn't written here.
                    z[1] = UInt8(Fuenfzuacht((v >> 10) & 31));
                    z[2] = UInt8(Fuenfzuacht((v >> 5) & 31));
                    z[3] = UInt8(Fuenfzuacht(v & 31));
                } else {
                    z[1] = rot[v];
                    z[2] = gruen[v];
                    z[3] = blau[v];
                }
            }
        }
    }
    PrvDisposeGWorld(&gworld);
    gworld = neu;
}

// Lowers the depth to the smallest one that holds the colours found plus white and black, with one
// more entry for transparency if there is an 8-bit alpha buffer. If that saves nothing, it returns
// noErr without a change.
OSErr Dominimalepalette(Bildrec* bild, bool batch) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe <= 1) return noErr;
    const SInt32 alertart = batch ? 1 : 0;
    if (!batch) Mausformsetzen(kMausformUhr);
    // Exits after the clock cursor is set go through here so that the arrow comes back.
    auto ende = [&](OSErr status) {
        if (!batch) Mausformsetzen(kMausformPfeil);
        return status;
    };
    // The census: the shown buffer, or every frame in turn.
    RGBColor liste[256]{};
    SInt32 anzahl = 0;
    OSErr status = noErr;
    if (!Hatfilme(bild)) {
        status = MyGetPixMapInfo(bild, bild->Bildgworld, liste, anzahl, !batch, false, alertart);
    } else {
        // Jumping between frames changes the shown one, so the frame is remembered and restored,
        // even after a failed or cancelled census.
        const SInt32 gemerkt = bild->Filmaktuellesframe;
        for (SInt32 i = 0; i < bild->Filmframeanzahl && status == noErr; ++i) {
            Bildnranspringen(bild, i, false, 0, 0);
            status = MyGetPixMapInfo(bild, bild->Bildgworld, liste, anzahl, !batch, true, alertart);
        }
        Bildnranspringen(bild, gemerkt, false, 0, 0);
    }
    if (status != noErr) return ende(status);

    // White or black beyond the 256 stored colours goes unnoticed, but then the count already
    // exceeds 256 and the result is 32 bits either way.
    const SInt32 gelistet = std::min<SInt32>(anzahl, 256);
    bool weiss = false, schwarz = false;
    for (SInt32 i = 0; i < gelistet; ++i) {
        weiss = weiss || Istweiss(liste[i]);
        schwarz = schwarz || Istschwarz(liste[i]);
    }
    const SInt32 noetig = anzahl + (weiss ? 0 : 1) + (schwarz ? 0 : 1);
    const bool alpha8 = bild->Alphagworld && PrvGetPixelDepth(bild->Alphagworld) == 8;
    // The alpha limits are one lower to leave index `noetig` free for the transparent colour. Four
    // needed colours fit into 2 bits without alpha; with alpha a fifth entry is required, hence 4
    // bits.
    SInt32 neutiefe;
    if (alpha8)
        neutiefe = noetig > 255 ? 32 : noetig >= 16 ? 8 : noetig >= 4 ? 4 : 2;
    else
        neutiefe = noetig > 256 ? 32 : noetig >= 17 ? 8 : noetig >= 5 ? 4 : noetig >= 3 ? 2 : 1;
    if (neutiefe >= bild->Bildtiefe) return ende(noErr);

    // The new palette and the keys the pixels are looked up by.
    const int eintraege = 1 << neutiefe;
    RGBColor palette[256];
    std::fill(palette, palette + 256, RGBColor{0, 0, 0});
    palette[0] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    int naechster = 1;
    // White already has entry 0, and black needs no copying because the unused entries are black.
    // Thus the first black one follows directly after the listed colours.
    for (SInt32 i = 0; i < gelistet && naechster < eintraege; ++i)
        if (!Istweiss(liste[i]) && !Istschwarz(liste[i])) palette[naechster++] = liste[i];
    UInt32 neuschluessel[256], altschluessel[256];
    for (int i = 0; i < 256; ++i) {
        neuschluessel[i] = Schluessel(palette[i]);
        altschluessel[i] = Schluessel(bild->Bildpalette[i]);
    }
    if (alpha8) {
        RGBColor c;
        bool frei;
        do {
            // Each component lies between 1 and 254 before scaling, so the result is never white
            // or black. The loop repeats until the colour differs from all `noetig` entries in use
            // and can't be confused with a picture colour.
            auto wert = [] { return UInt16(((Zufall()() % 254) + 1) * 257); };
            c = RGBColor{wert(), wert(), wert()};
            frei = true;
            for (SInt32 i = 0; i < noetig && frei; ++i) frei = Schluessel(palette[i]) != Schluessel(c);
        } while (!frei);
        palette[noetig] = c;
    }

    CTabHandle tabelle = nullptr;
    GWorldPtr neu = nullptr;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(bild->Bildgworld, &w, &h);
    SInt32 fehler = PrvNewCTab(palette, &tabelle, SInt16(neutiefe));
    if (fehler == noErr) fehler = PrvNewGWorld(&neu, w, h, SInt16(neutiefe), tabelle);
    if (fehler != noErr || !neu || !tabelle) {
        PrvDisposeGWorld(&neu);
        PrvDisposeCTab(&tabelle);
        if (fehler == noErr) fehler = memFullErr;
        Systemalrtausfuehren(SInt16(fehler), Str255(), alertart);
        return ende(OSErr(fehler));
    }
    // Comes after both allocations have succeeded and before any field of the image is changed.
    if (!batch) Bildretten(bild, kUndotextminimalepalette, 11, true);

    Prozentdialogrec* rec = nullptr;
    if (!batch) {
        Str255 text;
        Stringholen(kFarbzaehlungstext, text);
        rec = Infodialogzeichnen(0, text, Name(bild), 2);
        Prozentbalkenzeichnen(rec, false);
    }
    const int alttiefe = PrvGetPixelDepth(bild->Bildgworld);
    bool abgebrochen = false;
    {
        pv::bridges::GWorldLock a(bild->Bildgworld), b(neu);
        const auto* quelle = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        auto* ziel = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
        const std::size_t qrb = std::size_t(PrvGetRowBytes(bild->Bildgworld)), zrb = std::size_t(PrvGetRowBytes(neu));
        for (SInt32 y = 0; quelle && ziel && y < h && !abgebrochen; ++y) {
            const UInt8* q = quelle + qrb * std::size_t(y);
            UInt8* z = ziel + zrb * std::size_t(y);
            // Clears the whole row, padding bytes included, before the pixels are set.
            std::fill(z, z + zrb, UInt8(0));
            for (SInt32 x = 0; x < w; ++x) {
                UInt32 v = Pixelwert(q, alttiefe, x);
                if (alttiefe <= 8)
                    v = altschluessel[v];
                else if (alttiefe == 16)
                    v = Schluessel16(v);
                // The search leaves out the last entry and returns it when nothing matches. If the
                // palette is exactly full without alpha, black sits there and is reached in this
                // way.
                Pixelsetzen(z, neutiefe, x, UInt32(Erstereintrag(neuschluessel, eintraege - 1, v)));
            }
            if (rec) Prozentzahlsetzenmitabbrechen(rec, SInt16((y + 1) * 100 / std::max<SInt32>(h, 1)), true, abgebrochen);
        }
    }
    if (abgebrochen) {
        Infodialogloeschen(rec);
        PrvDisposeGWorld(&neu);
        PrvDisposeCTab(&tabelle);
        return ende(userCanceledErr);
    }
    if (bild->Transparenzaktiv) {
        // Must run before Bildtiefe is overwritten, as the old depth decides whether the index or
        // the stored colour is valid. The transparent colour is then looked up like a pixel.
        const UInt32 transparent =
            bild->Bildtiefe <= 8 ? altschluessel[std::clamp<SInt32>(bild->Transparenzindex, 0, 255)] : Schluessel(bild->Transparenzfarbe);
        bild->Transparenzindex = Erstereintrag(neuschluessel, eintraege - 1, transparent);
    }
    std::copy(palette, palette + 256, bild->Bildpalette);
    bild->Bildtiefe = neutiefe;
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
    bild->Bildgworld = neu;
    bild->Bildfarbtabelle = tabelle;
    if (alpha8) {
        SInt32 aw = 0, ah = 0;
        PrvGetGWorldSize(bild->Alphagworld, &aw, &ah);
        pv::bridges::GWorldLock a(bild->Alphagworld), b(neu);
        const auto* alpha = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Alphagworld));
        auto* ziel = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
        const std::size_t arb = std::size_t(PrvGetRowBytes(bild->Alphagworld)), zrb = std::size_t(PrvGetRowBytes(neu));
        // Alpha values from 128 up become the transparent index, lower ones leave the pixel alone.
        // Only the area common to both buffers is visited, as their sizes may differ.
        for (SInt32 y = 0; alpha && ziel && y < std::min(h, ah); ++y)
            for (SInt32 x = 0; x < std::min(w, aw); ++x)
                if (alpha[arb * std::size_t(y) + std::size_t(x)] >= 128)
                    Pixelsetzen(ziel + zrb * std::size_t(y), neutiefe, x, UInt32(noetig));
    }
    // A block of its own, so that the locks on the alpha buffer have ended before it is disposed
    // of. From here on the index alone carries the transparency, replacing the one looked up
    // earlier.
    if (alpha8) {
        PrvDisposeGWorld(&bild->Alphagworld);
        PrvDisposeCTab(&bild->Alphafarbtabelle);
        bild->Transparenzaktiv = true;
        bild->Transparenzindex = noetig;
        bild->Transparenzfarbe = palette[noetig];
    }
    Farbmoduspruefen(bild);
    Infodialogloeschen(rec);
    return ende(noErr);
}
