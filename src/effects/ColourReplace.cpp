/*
 * Finds, counts, replaces and swaps colours in the pixels of an image or its selection, and runs
 * the two dialogs in which the colours are picked. Both dialogs share one record of two swatches,
 * reached through the window's reference value by the drawing routine and the event filter. After
 * OK the record is copied out, the dialog closes, the choice is remembered in image and settings,
 * and only then are pixels touched. The pixel routines borrow their buffer through a scoped object
 * that hands it back on every exit. Indexed depths compare palette indexes, 16 bits compares five
 * bits per channel and 32 bits compares bytes.
 */
#include "effects/ColourReplace.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "bridges/ColorPicker.h"
#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/FilmKinds.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Utilities.h"
#include "formats/core/Pixmaputil.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/SliderAdjustment.h"
#include "processing/Trimming.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"
#include "tools/Selection.h"
#include "windows/FilmFrameCommands.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kErsetzenundotext = 26, kTauschundotext = 31;
// Items the two dialogs share.
constexpr SInt16 kFeld1 = 4, kFeld2 = 6, kPalettenfeld = 7;
// Find and replace: tolerance and all frames; swap: the palette entries.
constexpr SInt16 kToleranzfeld = 9, kErsetzenalleframes = 10, kTabelletauschen = 8;
constexpr SInt16 kPalettencursor = 133, kPipettencursor = 135;

// ---- Pixels

// A colour reduced for comparison with the pixels of a depth.
UInt16 Wert15(const RGBColor& c) { return UInt16(((c.red >> 11) << 10) | ((c.green >> 11) << 5) | (c.blue >> 11)); }

// Compares all 16 bits of each channel, so palette entries that differ only in their low bits
// count as different.
bool Gleich(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Calls f(row, x) for every pixel of a locked buffer.
template <typename F>
void ColourReplaceJederpunkt(GWorldPtr gw, SInt32 breite, SInt32 hoehe, F f) {
    // The size passed in is cut to the buffer's own, so that f never gets a row or column outside
    // it. A row without an address ends the whole walk.
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    breite = std::min(breite, w);
    hoehe = std::min(hoehe, h);
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* z = Zeilenanfang(gw, y);
        if (!z) return;
        for (SInt32 x = 0; x < breite; ++x) f(z, x);
    }
}

// Pixels are packed from the high bits of each byte down. At depth 4, x = 3 gives bit 12: byte 1,
// shift 8 - 4 - 4 = 0, the low half. x = 2 gives shift 4, the high half.
UInt32 Indexlesen(const UInt8* z, SInt32 tiefe, SInt32 x) {
    if (tiefe == 8) return z[x];
    const SInt32 bit = x * tiefe;
    return (z[bit >> 3] >> (8 - tiefe - (bit & 7))) & ((1u << tiefe) - 1);
}

// Below 8 bits a byte holds several pixels, so only the masked bits may change. At depth 2, x = 1
// gives shift 4 and mask 0x30; the other three pixels of the byte stay as they are. Bits of `wert`
// beyond the depth are dropped.
void Indexschreiben(UInt8* z, SInt32 tiefe, SInt32 x, UInt32 wert) {
    if (tiefe == 8) {
        z[x] = UInt8(wert);
        return;
    }
    const SInt32 bit = x * tiefe, schieben = 8 - tiefe - (bit & 7);
    const UInt8 maske = UInt8(((1u << tiefe) - 1) << schieben);
    z[bit >> 3] = UInt8((z[bit >> 3] & ~maske) | ((wert << schieben) & maske));
}

// Joins the two bytes high byte first, whatever the byte order of the processor.
UInt16 Wert16lesen(const UInt8* z, SInt32 x) { return UInt16((z[2 * x] << 8) | z[2 * x + 1]); }

// Keeps bit 15 of the pixel.
void Wert16schreiben(UInt8* z, SInt32 x, UInt16 wert) {
    z[2 * x] = UInt8((z[2 * x] & 0x80) | ((wert >> 8) & 0x7F));
    z[2 * x + 1] = UInt8(wert);
}

// The working pixels of one operation: the selection's or the image's,
// handed back on destruction (changed or not).
struct Farbarbeit {
    Bildrec* bild;
    GWorldPtr puffer = nullptr, alpha = nullptr;
    SInt32 breite = 0, hoehe = 0, bytes = 0;
    // `ausauswahl` and `kopie` are filled in when the buffer is fetched and must reach the release
    // call unaltered; `geaendert` tells that call whether the caller meant to write.
    bool ausauswahl = false, kopie = false, geaendert;
    Farbarbeit(Bildrec* b, bool aendert) : bild(b), geaendert(aendert) {
        Mausformsetzen(kMausformUhr);
        Aktdatensetzen(bild, puffer, alpha, breite, hoehe, bytes, true, ausauswahl, kopie);
    }
    // Runs on early returns too, so a buffer of the wrong depth is also released and the watch
    // cursor does not stay on.
    ~Farbarbeit() {
        Aktdatenfreigeben(bild, puffer, alpha, ausauswahl, kopie, geaendert);
        Mausformsetzen(kMausformPfeil);
    }
    // The pixels are of the image's depth.
    bool Brauchbar() const { return puffer && PrvGetPixelDepth(puffer) == bild->Bildtiefe; }
    // A copy would release the same buffer a second time.
    Farbarbeit(const Farbarbeit&) = delete;
    Farbarbeit& operator=(const Farbarbeit&) = delete;
};

// ---- Dialogs

// The reference value of both dialogs' windows; the image comes first, where
// the palette grid of the dialog items looks for it.
struct Farbwahlrec {
    Bildrec* bild = nullptr;
    SInt16 aktiv = 0;  // 0 the first swatch, 1 the second
    // At the indexed depths `farbe` is the palette colour of `index`; whoever changes one must set
    // the other. In deep images only `farbe` counts.
    RGBColor farbe[2]{};
    SInt16 index[2]{};
    bool gelesen = false;  // the mouse is over the image: `lesefarbe` and `leseindex` hold its pixel
    RGBColor lesefarbe{};
    SInt16 leseindex = 0;
};

// The pointer leads to the record inside the Farbdialog object, so it is valid only while that
// object lives.
Farbwahlrec* Wahl(DialogRef d) { return d ? reinterpret_cast<Farbwahlrec*>(GetWRefCon(GetDialogWindow(d))) : nullptr; }

bool Indiziert(const Bildrec* b) { return b->Bildtiefe <= 8; }

// The colour of image pixel (x, y) and, at the indexed depths, its index.
bool Pixelfarbe(const Bildrec* b, SInt32 x, SInt32 y, SInt16& index, RGBColor& farbe) {
    // The point is tested against the image's size and again against the buffer's, since the row
    // is read directly from memory. On false the caller must not use `index` or `farbe`; on true
    // `index` is -1 for the deep depths.
    GWorldPtr gw = b->Bildgworld;
    if (!gw || x < 0 || y < 0 || x >= b->Bildbreite || y >= b->Bildhoehe) return false;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    if (x >= w || y >= h) return false;
    pv::bridges::GWorldLock sperre(gw);
    const UInt8* z = Zeilenanfang(gw, y);
    if (!z) return false;
    const SInt32 tiefe = PrvGetPixelDepth(gw);
    index = -1;
    if (tiefe <= 8) {
        index = SInt16(Indexlesen(z, tiefe, x));
        farbe = b->Bildpalette[index];
    } else if (tiefe == 16) {
        const UInt16 v = Wert16lesen(z, x);
        // Widens five bits to sixteen by repeating the high bits: 31 becomes 255 and then 65535,
        // 16 becomes 132 and then 33924. Wert15 shifts 33924 back to 16, so a picked colour
        // matches the pixel it came from.
        auto acht = [](UInt32 f) { return UInt16(((f << 3) | (f >> 2)) * 257); };
        farbe = RGBColor{acht((v >> 10) & 31), acht((v >> 5) & 31), acht(v & 31)};
    } else if (tiefe == 32) {
        const UInt8* p = z + 4 * x;
        // Byte 0 of the pixel is not part of the colour. Times 257 repeats the byte in both
        // halves, so the later `>> 8` returns it exactly.
        farbe = RGBColor{UInt16(p[1] * 257), UInt16(p[2] * 257), UInt16(p[3] * 257)};
    } else {
        return false;
    }
    return true;
}

// Drawing goes to the current port, so the dialog's is set for the call and the former one put
// back; the filter and the click handlers may run with another port set.
void Feldneuzeichnen(DialogRef d, SInt16 item) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    Farbfeldzeichnen(d, item);
    SetPort(alt);
}

void Beidefelder(DialogRef d) {
    Feldneuzeichnen(d, kFeld1);
    Feldneuzeichnen(d, kFeld2);
}

// A click on swatch `feld` (0 or 1): makes it active, or, when it is already
// active in a deep image, asks the colour picker for its colour.
void Feldklick(DialogRef d, Farbwahlrec& w, SInt16 feld) {
    // An indexed image never gets to the picker, because a free colour might not be in its
    // palette. There the colour comes from the palette grid or from the image.
    if (w.aktiv != feld || Indiziert(w.bild)) {
        w.aktiv = feld;
        Beidefelder(d);
        return;
    }
    RGBColor neu{};
    // Cancelling the picker returns false and the swatch keeps its colour.
    if (GetColor(Point{0, 0}, Str255(), &w.farbe[feld], &neu)) {
        w.farbe[feld] = neu;
        Feldneuzeichnen(d, SInt16(feld == 0 ? kFeld1 : kFeld2));
    }
}

void Palettenklick(DialogRef d, Farbwahlrec& w) {
    SInt16 index = 0;
    // Deep images have no palette to choose from, and a click that hits no entry changes nothing.
    if (!Indiziert(w.bild) || !Rgbpaletteklickindexholen(d, kPalettenfeld, SInt16(w.bild->Bildtiefe), index)) return;
    w.index[w.aktiv] = index;
    w.farbe[w.aktiv] = w.bild->Bildpalette[index];
    Feldneuzeichnen(d, SInt16(w.aktiv == 0 ? kFeld1 : kFeld2));
}

// Start values: the image's remembered colours, or for indexed images its
// remembered indexes with their palette colours.
void Startwerte(Farbwahlrec& w, Bildrec* b) {
    w.bild = b;
    w.farbe[0] = b->Suchfarbe;
    w.farbe[1] = b->Ersatzfarbe;
    w.index[0] = b->Suchindex;
    w.index[1] = b->Ersatzindex;
    if (Indiziert(b)) {
        // The remembered index may stem from an image of greater depth. At depth 4 the highest is
        // 15, so a remembered 200 becomes 15, and -1 becomes 0; the colour is then read from the
        // palette at the corrected index.
        const SInt16 hoechster = SInt16((1 << b->Bildtiefe) - 1);
        for (int i = 0; i < 2; ++i) {
            w.index[i] = std::clamp<SInt16>(w.index[i], 0, hoechster);
            w.farbe[i] = b->Bildpalette[w.index[i]];
        }
    }
}

// Keeps the choice with the image, where Startwerte finds it next time, and in the settings when
// they are there.
void Merken(Bildrec* b, const Farbwahlrec& w) {
    b->Suchfarbe = w.farbe[0];
    b->Suchindex = w.index[0];
    b->Ersatzfarbe = w.farbe[1];
    b->Ersatzindex = w.index[1];
    if (Parameterrec* p = G_origingParameterPtr) {
        p->Editsearchcolor = w.farbe[0];
        p->Editsearchindex = w.index[0];
        p->Editreplacecolor = w.farbe[1];
        p->Editreplaceindex = w.index[1];
    }
}

// Opens one of the two dialogs with its swatches and palette grid; the
// caller runs it.
struct Farbdialog {
    DialogRef d = nullptr;
    UserItemUPP felder[3]{};
    // The window's reference value points at this member, so the object has to stay in place while
    // the dialog is open. Callers copy it out before the scope ends.
    Farbwahlrec w;
    SInt32* position;
    Farbdialog(SInt16 id, SInt32& pos, Bildrec* b) : position(&pos) {
        // The record is filled before the window gets its pointer, so the drawing routines find
        // valid colours at the first update. If the dialog cannot be opened, `d` stays null and
        // the caller must give up.
        Startwerte(w, b);
        d = ModalZeichnen(id, pos);
        if (!d) return;
        SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&w));
        felder[0] = Useritemsetzen(d, kFeld1, Farbfeldzeichnen);
        felder[1] = Useritemsetzen(d, kFeld2, Farbfeldzeichnen);
        felder[2] = Useritemsetzen(d, kPalettenfeld, Rgbpaletteitem);
    }
    // The loop; the item that ended it (1 OK, 2 Cancel).
    SInt16 Laufen(SInt16 schalter) {
        // `schalter` is the dialog's one check box, toggled here; 0 stands for none. Clicks on the
        // swatches and the grid change only `w`, so Cancel needs nothing undone.
        SInt16 item = 0;
        do {
            Modalwartenauftaste(d, item, Farbwahlfilter, true, true);
            if (item == kFeld1 || item == kFeld2) Feldklick(d, w, item == kFeld1 ? 0 : 1);
            else if (item == kPalettenfeld) Palettenklick(d, w);
            else if (schalter && item == schalter) Checkbox(d, schalter);
        } while (item != 1 && item != 2);
        return item;
    }
    ~Farbdialog() {
        if (!d) return;
        // The dialog goes first, since its items refer to the drawing routines until then;
        // afterwards these can be freed.
        ModalLoeschen(d, *position);
        Mausformsetzen(kMausformPfeil);
        for (UserItemUPP& u : felder) Useritemfreigeben(u);
    }
    Farbdialog(const Farbdialog&) = delete;
    Farbdialog& operator=(const Farbdialog&) = delete;
};

}  // namespace

// Counts within the selection's pixels when the work is on a selection, otherwise in the whole
// image. Returns 0 when there is no image or the buffer's depth is not the image's.
SInt32 Docountfarbe(Bildrec* bild, const RGBColor& farbe) {
    if (!bild || !bild->Bildgworld) return 0;
    SInt32 anzahl = 0;
    Farbarbeit a(bild, false);
    if (!a.Brauchbar()) return 0;
    const SInt32 tiefe = bild->Bildtiefe;
    if (tiefe <= 8) {
        std::array<bool, 256> treffer{};
        // Several palette entries can hold the same colour. Marking them all beforehand counts
        // pixels of each of them and leaves one lookup per pixel.
        for (SInt32 i = 0; i < (1 << tiefe); ++i) treffer[std::size_t(i)] = Gleich(bild->Bildpalette[i], farbe);
        ColourReplaceJederpunkt(a.puffer, a.breite, a.hoehe,
                                [&](UInt8* z, SInt32 x) { anzahl += treffer[Indexlesen(z, tiefe, x)] ? 1 : 0; });
    } else if (tiefe == 16) {
        // Colours that differ only below the top five bits count as equal here: red 0x8000 and
        // 0x87FF both give 16. The pixel's top bit is masked off as it is no part of the colour.
        const UInt16 ziel = Wert15(farbe);
        ColourReplaceJederpunkt(a.puffer, a.breite, a.hoehe,
                                [&](UInt8* z, SInt32 x) { anzahl += (Wert16lesen(z, x) & 0x7FFF) == ziel ? 1 : 0; });
    } else if (tiefe == 32) {
        const UInt8 r = UInt8(farbe.red >> 8), g = UInt8(farbe.green >> 8), b = UInt8(farbe.blue >> 8);
        ColourReplaceJederpunkt(a.puffer, a.breite, a.hoehe, [&](UInt8* z, SInt32 x) {
            const UInt8* p = z + 4 * x;
            anzahl += p[1] == r && p[2] == g && p[3] == b ? 1 : 0;
        });
    }
    return anzahl;
}

// Works on the bare buffer, all of it, with no undo level and no regard to a selection. Only
// depths 2, 4 and 8 are handled. A `von` too large for the depth matches no pixel, while `nach` is
// cut to the depth: at depth 4, 17 becomes 1.
void Doersetzenindexed(GWorldPtr puffer, SInt16 von, SInt16 nach) {
    if (!puffer || von < 0) return;
    const SInt32 tiefe = PrvGetPixelDepth(puffer);
    if (tiefe != 2 && tiefe != 4 && tiefe != 8) return;
    pv::bridges::GWorldLock sperre(puffer);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(puffer, &w, &h);
    const UInt32 ziel = UInt32(nach) & ((1u << tiefe) - 1);
    ColourReplaceJederpunkt(puffer, w, h, [&](UInt8* z, SInt32 x) {
        if (Indexlesen(z, tiefe, x) == UInt32(von)) Indexschreiben(z, tiefe, x, ziel);
    });
}

// Indexed images are searched by index, with the tolerance worked out on the palette; deep images
// by colour. A `suchindex` of -1 means that no index was chosen, and an indexed image then keeps
// its pixels. The caller does the redraw.
void Dofarbeersetzen(Bildrec* bild, SInt16 suchindex, const RGBColor& suchfarbe, SInt16 ersatzindex,
                     const RGBColor& ersatzfarbe, SInt32 toleranz) {
    if (!bild || !bild->Bildgworld) return;
    toleranz = std::clamp<SInt32>(toleranz, 0, 255);
    const SInt32 tiefe = bild->Bildtiefe;
    std::array<SInt32, 256> treffer{};
    // The tolerance is judged once per palette entry rather than per pixel; a nonzero entry in the
    // table marks an index to be replaced.
    if (suchindex != -1 && tiefe <= 8) Toleranzarraysetzen(toleranz, treffer.data(), suchindex, tiefe, bild->Bildpalette);
    // The undo level has to be taken before the working buffer is fetched and written. It is taken
    // here only when there is no selection region.
    if (!bild->Markierungsregion) Bildretten(bild, kErsetzenundotext, kUndoinhaltpixel, true);
    Farbarbeit a(bild, true);
    if (!a.Brauchbar()) return;
    if (tiefe >= 2 && tiefe <= 8) {
        if (suchindex == -1) return;
        // A negative replacement index becomes 0, and the mask keeps the result within the depth.
        const UInt32 ziel = UInt32(std::max<SInt16>(ersatzindex, 0)) & ((1u << tiefe) - 1);
        ColourReplaceJederpunkt(a.puffer, a.breite, a.hoehe, [&](UInt8* z, SInt32 x) {
            if (treffer[Indexlesen(z, tiefe, x)]) Indexschreiben(z, tiefe, x, ziel);
        });
    } else if (tiefe == 16) {
        const UInt16 such = Wert15(suchfarbe), ersatz = Wert15(ersatzfarbe);
        ColourReplaceJederpunkt(a.puffer, a.breite, a.hoehe, [&](UInt8* z, SInt32 x) {
            // The comparison ignores the pixel's top bit, and the write leaves it as it was.
            if (Tol16(Wert16lesen(z, x) & 0x7FFF, such, toleranz)) Wert16schreiben(z, x, ersatz);
        });
    } else if (tiefe == 32) {
        const UInt8 r = UInt8(suchfarbe.red >> 8), g = UInt8(suchfarbe.green >> 8), b = UInt8(suchfarbe.blue >> 8);
        const UInt8 nr = UInt8(ersatzfarbe.red >> 8), ng = UInt8(ersatzfarbe.green >> 8),
                    nb = UInt8(ersatzfarbe.blue >> 8);
        ColourReplaceJederpunkt(a.puffer, a.breite, a.hoehe, [&](UInt8* z, SInt32 x) {
            if (!Tol32byte(z, 4 * x, r, g, b, toleranz)) return;
            UInt8* p = z + 4 * x;
            // Byte 0 is left alone; only the three colour bytes change.
            p[1] = nr, p[2] = ng, p[3] = nb;
        });
    }
}

// Takes exact matches only, with no tolerance. Indexes count for indexed images and colours for
// deep ones; the other pair is ignored.
void Doswapfarbe(Bildrec* bild, SInt16 indexa, const RGBColor& farbea, SInt16 indexb, const RGBColor& farbeb) {
    if (!bild || !bild->Bildgworld) return;
    if (!bild->Markierungsregion) Bildretten(bild, kTauschundotext, kUndoinhaltpixel, true);
    Farbarbeit a(bild, true);
    if (!a.Brauchbar()) return;
    const SInt32 tiefe = bild->Bildtiefe;
    if (tiefe >= 2 && tiefe <= 8) {
        const SInt32 n = 1 << tiefe;
        // Both indexes must lie within the palette for the depth, 0 to 15 at depth 4. If one does
        // not, no pixel changes, as there is nothing to exchange it with.
        const bool ga = indexa >= 0 && indexa < n, gb = indexb >= 0 && indexb < n;
        ColourReplaceJederpunkt(a.puffer, a.breite, a.hoehe, [&](UInt8* z, SInt32 x) {
            const UInt32 i = Indexlesen(z, tiefe, x);
            // Each pixel is read once and written at most once. Two replacements in a row would
            // not do: after all a had become b, the second would turn every b into a.
            if (ga && i == UInt32(indexa)) {
                if (gb) Indexschreiben(z, tiefe, x, UInt32(indexb));
            } else if (gb && i == UInt32(indexb)) {
                if (ga) Indexschreiben(z, tiefe, x, UInt32(indexa));
            }
        });
    } else if (tiefe == 16) {
        const UInt16 wa = Wert15(farbea), wb = Wert15(farbeb);
        ColourReplaceJederpunkt(a.puffer, a.breite, a.hoehe, [&](UInt8* z, SInt32 x) {
            const UInt16 v = Wert16lesen(z, x) & 0x7FFF;
            if (v == wa) Wert16schreiben(z, x, wb);
            else if (v == wb) Wert16schreiben(z, x, wa);
        });
    } else if (tiefe == 32) {
        const std::array<UInt8, 3> ka{UInt8(farbea.red >> 8), UInt8(farbea.green >> 8), UInt8(farbea.blue >> 8)};
        const std::array<UInt8, 3> kb{UInt8(farbeb.red >> 8), UInt8(farbeb.green >> 8), UInt8(farbeb.blue >> 8)};
        ColourReplaceJederpunkt(a.puffer, a.breite, a.hoehe, [&](UInt8* z, SInt32 x) {
            UInt8* p = z + 4 * x;
            const std::array<UInt8, 3> v{p[1], p[2], p[3]};
            // Picks the partner colour, or null for a pixel that has neither. If both colours are
            // equal, the pixel is rewritten with its own value.
            const std::array<UInt8, 3>* neu = v == ka ? &kb : v == kb ? &ka : nullptr;
            if (neu) p[1] = (*neu)[0], p[2] = (*neu)[1], p[3] = (*neu)[2];
        });
    }
}

// Draws a swatch as an outer border, a thin frame and the colour inside. It uses the current port,
// which Feldneuzeichnen sets when it is called outside an update.
void Farbfeldzeichnen(DialogRef dialog, DialogItemIndex item) {
    const Farbwahlrec* w = Wahl(dialog);
    if (!w) return;
    const SInt16 feld = item == kFeld1 ? 0 : 1;
    Rect r = Itemrechteck(dialog, SInt16(item));
    PenSize(2, 2);
    if (w->aktiv == feld) {
        FrameRect(&r);
    } else {
        // With the black pen patBic clears instead of drawing, which removes the thick border left
        // from when this swatch was active.
        PenMode(patBic);
        FrameRect(&r);
        PenMode(patCopy);
    }
    PenSize(1, 1);
    InsetRect(&r, 3, 3);
    FrameRect(&r);
    InsetRect(&r, 1, 1);
    RGBForeColor(&w->farbe[feld]);
    PaintRect(&r);
    const RGBColor schwarz{0, 0, 0};
    // Back to black, since the colour would otherwise tint whatever is drawn next in this port.
    RGBForeColor(&schwarz);
}

// Sees the events of both dialogs before the normal handling. It first works out what lies under
// the mouse and sets the cursor, then handles Tab and picking from the image itself; the rest goes
// to Rahmenfilter. An event used up here is turned into a null event and false is returned, so
// that it is not handled twice.
Boolean Farbwahlfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item) {
    Farbwahlrec* w = Wahl(dialog);
    if (!w || !event || !w->bild) return Rahmenfilter(dialog, event, item);
    Bildrec* b = w->bild;
    // Where the mouse is: over the palette grid, over the image, elsewhere.
    w->gelesen = false;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    // GetMouse and LocalToGlobal use the current port, so the dialog's must be set first. The
    // global point is needed for finding the window under the mouse.
    SetPortDialogPort(dialog);
    Point lokal{};
    GetMouse(&lokal);
    Point global = lokal;
    LocalToGlobal(&global);
    SetPort(alt);
    const Rect palette = Itemrechteck(dialog, kPalettenfeld);
    if (Indiziert(b) && PtInRect(lokal, &palette)) {
        Mausformsetzen(kPalettencursor);
    } else if (b->Bildfenster && b->Zoomfaktorx > 0 && b->Zoomfaktory > 0) {
        WindowRef fenster = nullptr;
        const WindowPartCode teil = FindWindow(global, &fenster);
        Rect inhalt{};
        GetWindowPortBounds(b->Bildfenster, &inhalt);
        // A strip of 15 pixels at the right and bottom edges does not count as image area.
        inhalt.right = SInt16(inhalt.right - 15);
        inhalt.bottom = SInt16(inhalt.bottom - 15);
        GetPort(&alt);
        SetPortWindowPort(b->Bildfenster);
        Point imfenster = global;
        GlobalToLocal(&imfenster);
        SetPort(alt);
        // Undoes offset and zoom: at h = 30, with destination offset 10, zoom 2 and source offset
        // 5, the result is (30 - 10) / 2 + 5 = 15. Kept as a fraction because a cut to whole
        // numbers would turn -0.5 into 0, a point inside the image.
        const double fx = (double(imfenster.h) - b->Destoffsetx) / b->Zoomfaktorx + b->Srcoffsetx;
        const double fy = (double(imfenster.v) - b->Destoffsety - b->Werkzeugleistenhoehe) / b->Zoomfaktory +
                          b->Srcoffsety;
        // FindWindow must name the image's window, otherwise a place covered by the dialog or
        // another window would be read through it.
        if (fenster == b->Bildfenster && teil == inContent && PtInRect(imfenster, &inhalt) && fx >= 0 && fy >= 0 &&
            fx < b->Bildbreite && fy < b->Bildhoehe) {
            SInt32 x = 0, y = 0;
            Punktingrafikumrechnenxy(b, imfenster, x, y);
            w->gelesen = Pixelfarbe(b, x, y, w->leseindex, w->lesefarbe);
        }
        Mausformsetzen(w->gelesen ? kPipettencursor : kMausformPfeil);
    } else {
        Mausformsetzen(kMausformPfeil);
    }
    if (event->what == keyDown && (event->message & charCodeMask) == '\t') {
        // Tab switches between 0 and 1; both swatches are redrawn because one gains the border and
        // the other loses it.
        w->aktiv = SInt16(1 - w->aktiv);
        Beidefelder(dialog);
        event->what = nullEvent;
        return false;
    }
    // Null events with the button held count as well, so dragging over the image keeps updating
    // the active swatch.
    if (w->gelesen && (event->what == mouseDown || (event->what == nullEvent && Button()))) {
        if (Indiziert(b)) {
            w->index[w->aktiv] = w->leseindex;
            w->farbe[w->aktiv] = b->Bildpalette[w->leseindex];
        } else {
            w->farbe[w->aktiv] = w->lesefarbe;
        }
        Feldneuzeichnen(dialog, SInt16(w->aktiv == 0 ? kFeld1 : kFeld2));
        event->what = nullEvent;
        return false;
    }
    return Rahmenfilter(dialog, event, item);
}

// The dialog lives in an inner block and is gone before the search starts. The tolerance and the
// check box are therefore read inside it and the colours copied out at its end.
void Suchernundersetzen(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    // The option for all frames is enabled only for a film of more than one frame that works like
    // a GIF; `film` is tested again before the loop, as the box can be ticked while disabled.
    const bool film = bild->Filmframes && bild->Filmframeanzahl > 1 && Filmworkslikegif(bild);
    SInt16 item = 0;
    SInt32 toleranz = 0;
    bool alleframes = false;
    Farbwahlrec w;
    {
        Farbdialog dlg(kFarbersetzendialog, G_dialogposptr->pos[kFarbersetzenposition], bild);
        if (!dlg.d) return;
        Integersetzen(dlg.d, kToleranzfeld, p.Editfindandreplacetolerance);
        Itemtextselektieren(dlg.d, kToleranzfeld);
        Controlstatussetzen(dlg.d, kErsetzenalleframes, p.Editfindandreplaceallframes != 0);
        Controlflagsetzen(dlg.d, kErsetzenalleframes, film);
        item = dlg.Laufen(kErsetzenalleframes);
        if (item == 1) {
            // The limited value is what gets stored, so an entry of 300 comes back as 255 next
            // time.
            toleranz = p.Editfindandreplacetolerance = std::clamp<SInt32>(Integerholen(dlg.d, kToleranzfeld), 0, 255);
            alleframes = Controlstatusholen(dlg.d, kErsetzenalleframes);
            p.Editfindandreplaceallframes = alleframes ? 1 : 0;
        }
        w = dlg.w;
    }
    if (item != 1) return;
    Merken(bild, w);
    // Deep images pass -1, as their search goes by colour.
    const SInt16 suchindex = Indiziert(bild) ? w.index[0] : -1;
    if (film && alleframes) {
        for (SInt32 i = 0; i < bild->Filmframeanzahl; ++i) {
            // Dofarbeersetzen works on the image's current pixels, so the frame has to be brought
            // in first. The mark that it changed is set afterwards, before the next jump.
            Bildnranspringen(bild, i, true, 0, 0);
            Dofarbeersetzen(bild, suchindex, w.farbe[0], w.index[1], w.farbe[1], toleranz);
            bild->Framegeaendert = true;
        }
    } else {
        Dofarbeersetzen(bild, suchindex, w.farbe[0], w.index[1], w.farbe[1], toleranz);
    }
    Bildgeaendert(bild, true, true, true, false);
}

// Follows the same course as find and replace, but with an exact exchange and, for indexed images,
// an optional exchange of the two palette entries.
void Farbentauschen(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    SInt16 item = 0;
    Farbwahlrec w;
    {
        Farbdialog dlg(kFarbtauschdialog, G_dialogposptr->pos[kFarbtauschposition], bild);
        if (!dlg.d) return;
        Controlstatussetzen(dlg.d, kTabelletauschen, p.Editswapcolortableentries != 0);
        // Only indexed images have entries to exchange; elsewhere the box is hidden but keeps its
        // stored state.
        if (!Indiziert(bild)) HideDialogItem(dlg.d, kTabelletauschen);
        item = dlg.Laufen(kTabelletauschen);
        if (item == 1) p.Editswapcolortableentries = Controlstatusholen(dlg.d, kTabelletauschen) ? 1 : 0;
        w = dlg.w;
    }
    if (item != 1) return;
    Merken(bild, w);
    const SInt16 ia = Indiziert(bild) ? w.index[0] : -1, ib = Indiziert(bild) ? w.index[1] : -1;
    Doswapfarbe(bild, ia, w.farbe[0], ib, w.farbe[1]);
    if (Indiziert(bild) && p.Editswapcolortableentries && ia >= 0 && ib >= 0) {
        // With the entries exchanged too, renumbered pixels keep their look: if 3 is red and 7
        // blue, a red pixel becomes 7, and entry 7 is now red. Without this step the pixel turns
        // blue. Farbpalettesetzen must follow, as the palette itself has changed.
        std::swap(bild->Bildpalette[ia], bild->Bildpalette[ib]);
        Farbpalettesetzen(bild);
    }
    // The exchange is a change of the image like any other.
    Bildgeaendert(bild, true, true, true, false);
}
