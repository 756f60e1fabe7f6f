/*
 * Counts the pixels of a buffer into 256-entry tables and shows them in a modal dialog.
 * Histogrammanzeigen counts the image once, keeps the four tables in a record on its own stack and
 * hangs that record on the dialog window, where the draw procedure and the event filter find it
 * while the function runs. The popup only moves a pointer between these tables, so the pixels are
 * not read again. Histogrammmittelwerte repeats the count without a dialog, and both take their
 * percentages from Mittelwerttext. Punktemitfarbebestimmen scans the buffer on its own and shares
 * just the index extraction.
 */
#include "processing/Histogram.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Utilities.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"

namespace {

using Tabelle = std::array<SInt32, 256>;

// The value of pixel x of a row at an indexed depth (leftmost pixel in the
// high bits).
inline UInt32 Indexwert(const UInt8* zeile, int tiefe, SInt32 x) {
    // 64 bits keep the product from overflowing. At a depth of 2, x = 5 gives bit offset 10: byte
    // 1, shifted right by 8 - 2 - 2 = 4, then masked to two bits.
    const SInt64 bit = SInt64(x) * tiefe;
    return UInt32(zeile[bit >> 3] >> (8 - tiefe - int(bit & 7))) & ((1u << tiefe) - 1);
}

void Hinzu(SInt32* t, int stufe, SInt32 n = 1) {
    // A null table is skipped, which is how callers leave out component counts.
    if (t) t[stufe] += n;
}

}  // namespace

void Histogrammberechnen(SInt32* helligkeit, SInt32* rot, SInt32* gruen, SInt32* blau, GWorldPtr puffer,
                         const RGBColor* palette, SInt32 links, SInt32 oben, SInt32 rechts, SInt32 unten) {
    if (!helligkeit || !puffer) return;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(puffer, &w, &h);
    if (links == 0 && oben == 0 && rechts == 0 && unten == 0) {
        rechts = w;
        unten = h;
    }
    // Clipping keeps the row and pixel addresses below inside the buffer. A rectangle wholly
    // outside ends with links >= rechts or oben >= unten and adds nothing.
    links = std::max<SInt32>(links, 0);
    oben = std::max<SInt32>(oben, 0);
    rechts = std::min(rechts, w);
    unten = std::min(unten, h);
    const int tiefe = PrvGetPixelDepth(puffer);
    Mausformsetzen(kMausformUhr);
    {
        pv::bridges::GWorldLock sperre(puffer);
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(puffer));
        const std::size_t rb = std::size_t(PrvGetRowBytes(puffer));
        if (basis && links < rechts && oben < unten) {
            if (tiefe >= 1 && tiefe <= 8) {
                // Counting per index first means the palette conversion runs once per used index
                // instead of once per pixel. Indexes with the same colour add up in the same bins.
                std::vector<SInt32> proindex(256, 0);
                for (SInt32 y = oben; y < unten; ++y) {
                    const UInt8* z = basis + rb * std::size_t(y);
                    for (SInt32 x = links; x < rechts; ++x) ++proindex[Indexwert(z, tiefe, x)];
                }
                for (int i = 0; i < (1 << tiefe); ++i) {
                    if (proindex[std::size_t(i)] == 0) continue;
                    // Without a palette every index counts as black and lands in bin 0.
                    const RGBColor c = palette ? palette[i] : RGBColor{};
                    const SInt32 n = proindex[std::size_t(i)];
                    Hinzu(helligkeit, pv::processing::Paletteneintragstufe(c), n);
                    Hinzu(rot, c.red >> 8, n);
                    Hinzu(gruen, c.green >> 8, n);
                    Hinzu(blau, c.blue >> 8, n);
                }
            } else if (tiefe == 16) {
                for (SInt32 y = oben; y < unten; ++y) {
                    const UInt8* z = basis + rb * std::size_t(y);
                    for (SInt32 x = links; x < rechts; ++x) {
                        const UInt32 v = UInt32(z[2 * x]) << 8 | z[2 * x + 1];
                        const int r = int(v >> 10) & 31, g = int(v >> 5) & 31, b = int(v) & 31;
                        // The factor 8 lifts the 5-bit sum towards the 8-bit scale: white gives
                        // 3100 * 8 / 100 = 248, pure red (31, 0, 0) gives 74 while its red bin is
                        // 31.
                        Hinzu(helligkeit, (30 * r + 59 * g + 11 * b) * 8 / 100);
                        Hinzu(rot, r);
                        Hinzu(gruen, g);
                        Hinzu(blau, b);
                    }
                }
            } else if (tiefe == 32) {
                for (SInt32 y = oben; y < unten; ++y) {
                    const UInt8* p = basis + rb * std::size_t(y) + 4 * std::size_t(links);
                    for (SInt32 x = links; x < rechts; ++x, p += 4) {
                        Hinzu(helligkeit, pv::processing::Helligkeitsstufe(p[1], p[2], p[3]));
                        Hinzu(rot, p[1]);
                        Hinzu(gruen, p[2]);
                        Hinzu(blau, p[3]);
                    }
                }
            }
        }
    }
    Mausformsetzen(kMausformPfeil);
}

// Compares in the buffer's own format, so `index` matters at 1 to 8 bits and `farbe` at 16 and 32.
// Other depths, a missing image or a missing buffer give 0.
SInt32 Punktemitfarbebestimmen(const Bildrec* bild, SInt32 index, const RGBColor& farbe) {
    if (!bild || !bild->Bildgworld) return 0;
    GWorldPtr gw = bild->Bildgworld;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    const int tiefe = PrvGetPixelDepth(gw);
    pv::bridges::GWorldLock sperre(gw);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    if (!basis) return 0;
    const std::size_t rb = std::size_t(PrvGetRowBytes(gw));
    // Packs the colour as a 5-5-5 word: red 0xFFFF with green and blue 0 gives 0x7C00.
    const UInt32 wort = UInt32(farbe.red >> 11) << 10 | UInt32(farbe.green >> 11) << 5 | UInt32(farbe.blue >> 11);
    const UInt8 r8 = UInt8(farbe.red >> 8), g8 = UInt8(farbe.green >> 8), b8 = UInt8(farbe.blue >> 8);
    SInt32 anzahl = 0;
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* z = basis + rb * std::size_t(y);
        for (SInt32 x = 0; x < w; ++x) {
            if (tiefe >= 1 && tiefe <= 8) {
                anzahl += SInt32(Indexwert(z, tiefe, x)) == index;
            } else if (tiefe == 16) {
                anzahl += (UInt32(z[2 * x]) << 8 | z[2 * x + 1]) == wort;
            } else if (tiefe == 32) {
                const UInt8* p = z + 4 * std::size_t(x);
                anzahl += p[1] == r8 && p[2] == g8 && p[3] == b8;
            }
        }
    }
    return anzahl;
}

// ---- The dialog

namespace {

enum : SInt16 {
    kHistogramOk = 1,
    kStufe = 5,
    kStufenanzahl = 6,
    kPixelanzahl = 7,
    kTabellenwahl = 8,
    kDiagramm = 9,
    kMittelrot = 11,
    kMittelgruen = 13,
    kMittelblau = 15,
};
constexpr SInt16 kDiagrammcursor = 133;

// What the dialog window's reference value points to.
struct Histogrammdialogrec {
    Tabelle tabellen[4]{};  // red, green, blue, brightness
    // Points into `tabellen` of this same record, so a copied record would still refer to the old
    // one. While it is null, nothing is drawn.
    const Tabelle* gezeigt = nullptr;
    // The level last written to the text items; -1 stands for none and forces the next write.
    SInt32 letztestufe = -1;
};

Histogrammdialogrec* Dialogrec(DialogRef d) {
    return d ? reinterpret_cast<Histogrammdialogrec*>(GetWRefCon(GetDialogWindow(d))) : nullptr;
}

// Draws the base line and one vertical line per non-empty level, the fullest being 100 pixels
// high. It serves as the item's draw procedure and is also called directly by Diagrammneu.
void Diagrammzeichnen(DialogRef d, DialogItemIndex) {
    const Histogrammdialogrec* rec = Dialogrec(d);
    if (!rec || !rec->gezeigt) return;
    const Rect r = Itemrechteck(d, kDiagramm);
    EraseRect(&r);
    ForeColor(blackColor);
    MoveTo(r.left, SInt16(r.bottom - 1));
    LineTo(SInt16(r.right - 1), SInt16(r.bottom - 1));
    const Tabelle& t = *rec->gezeigt;
    const SInt32 groesste = *std::max_element(t.begin(), t.end());
    // With all counts zero only the base line appears, and the division below never meets a zero.
    if (groesste <= 0) return;
    for (int k = 0; k < 256 && r.left + k < r.right; ++k) {
        if (t[std::size_t(k)] == 0) continue;
        // The product needs 64 bits: 30 million pixels in one level times 100 no longer fit into
        // 32. With a maximum of 400, a count of 100 gives a height of 25.
        const SInt32 hoehe = SInt32(SInt64(t[std::size_t(k)]) * 100 / groesste);
        MoveTo(SInt16(r.left + k), SInt16(r.bottom - 2));
        LineTo(SInt16(r.left + k), SInt16(r.bottom - 2 - hoehe));
    }
}

// Redraws at once instead of waiting for an update event. The dialog's port must be current for
// the drawing calls, and the previous port is put back afterwards.
void Diagrammneu(DialogRef d) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    Diagrammzeichnen(d, kDiagramm);
    QDFlushPortBuffer(GetDialogPort(d), nullptr);
    SetPort(alt);
}

void Zahltext(SInt64 n, Str255& s) {
    char puffer[32];
    std::snprintf(puffer, sizeof puffer, "%lld", static_cast<long long>(n));
    s = Str255(puffer);
}

// The level under the mouse and its count in items 5 and 6.
void Stufezeigen(DialogRef d, Histogrammdialogrec& rec, SInt32 stufe) {
    // The filter calls this for each event over the diagram; the text items are rewritten only
    // when the level changes.
    if (stufe == rec.letztestufe) return;
    rec.letztestufe = stufe;
    Str255 a, b;
    if (stufe >= 0 && rec.gezeigt) {
        Zahltext(stufe, a);
        Zahltext((*rec.gezeigt)[std::size_t(stufe)], b);
    }
    ItemTextSetzen(d, kStufe, a);
    ItemTextSetzen(d, kStufenanzahl, b);
}

Boolean HistogramFilter(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    Histogrammdialogrec* rec = Dialogrec(d);
    if (rec && e) {
        GrafPtr alt = nullptr;
        GetPort(&alt);
        // GlobalToLocal converts for the current port, so the dialog's port is set just for this
        // call.
        SetPortDialogPort(d);
        Point p = e->where;
        GlobalToLocal(&p);
        SetPort(alt);
        const Rect r = Itemrechteck(d, kDiagramm);
        if (PtInRect(p, &r)) {
            if (CursHandle c = GetCursor(kDiagrammcursor)) SetCursor(*c);
            // The column under the mouse is the level, as in Diagrammzeichnen; columns past the
            // 256th show level 255.
            Stufezeigen(d, *rec, std::clamp<SInt32>(p.h - r.left, 0, 255));
        } else {
            InitCursor();
        }
    }
    return Rahmenfilter(d, e, item);
}

}  // namespace

namespace pv::processing {
std::string Mittelwerttext(const SInt32* tabelle, SInt64 pixel, int tiefe) {
    // The 5-bit levels of a 16-bit buffer count with the 8-bit value they
    // stand for (the high bits repeated below, as every conversion of the
    // program widens them), so that white is 100 % at every depth.
    const int stufen = tiefe == 16 ? 32 : 256;
    double summe = 0;
    // The widening maps level 16 to 16 << 3 | 16 >> 2 = 132 and level 31 to 255.
    for (int k = 0; k < stufen; ++k) summe += double(tiefe == 16 ? (k << 3 | k >> 2) : k) * tabelle[k];
    // Dividing by 2.55 turns a mean on the 0 to 255 scale into percent: 128 gives 50.20. A pixel
    // count of 0 yields 0.00 instead of a division by zero.
    const double prozent = pixel > 0 ? summe / 2.55 / double(pixel) : 0.0;
    char puffer[32];
    std::snprintf(puffer, sizeof puffer, "%.2f%%", prozent);
    return puffer;
}

std::array<std::string, 3> Histogrammmittelwerte(const Bildrec* bild) {
    std::array<std::string, 3> texte;
    if (!bild || !bild->Bildgworld) return texte;
    // The counters must start at zero because Histogrammberechnen adds to them. The brightness
    // table is not read here but has to be passed, or nothing would be counted.
    Tabelle t[3]{}, hell{};
    Histogrammberechnen(hell.data(), t[0].data(), t[1].data(), t[2].data(), bild->Bildgworld, bild->Bildpalette, 0, 0,
                        0, 0);
    const SInt64 pixel = SInt64(bild->Bildbreite) * bild->Bildhoehe;
    const int tiefe = PrvGetPixelDepth(bild->Bildgworld);
    for (int c = 0; c < 3; ++c) texte[std::size_t(c)] = Mittelwerttext(t[c].data(), pixel, tiefe);
    return texte;
}
}  // namespace pv::processing

// The order matters: count, create the hidden dialog, attach the record, fill the items, and only
// then show the window, so that drawing and filtering find complete data.
void Histogrammanzeigen(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !G_dialogposptr) return;
    Histogrammdialogrec rec;
    Histogrammberechnen(rec.tabellen[3].data(), rec.tabellen[0].data(), rec.tabellen[1].data(), rec.tabellen[2].data(),
                        bild->Bildgworld, bild->Bildpalette, 0, 0, 0, 0);
    InitCursor();
    SInt32& position = G_dialogposptr->pos[kHistogrammdialogposslot];
    DialogRef d = Modalzeichnennoshow(kHistogrammdialogid, position);
    if (!d) return;
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&rec));
    const SInt64 pixel = SInt64(bild->Bildbreite) * bild->Bildhoehe;
    Str255 text;
    Zahltext(pixel, text);
    ItemTextSetzen(d, kPixelanzahl, text);
    const SInt16 mittel[3] = {kMittelrot, kMittelgruen, kMittelblau};
    const int tiefe = PrvGetPixelDepth(bild->Bildgworld);
    for (int c = 0; c < 3; ++c) {
        text = Str255(pv::processing::Mittelwerttext(rec.tabellen[c].data(), pixel, tiefe));
        ItemTextSetzen(d, mittel[c], text);
    }
    // Popup values 1 to 4 follow the order of `tabellen`, so 4 is brightness in tabellen[3].
    Popcontrolwertsetzen(d, kTabellenwahl, 4);
    rec.gezeigt = &rec.tabellen[3];
    UserItemUPP diagramm = Useritemsetzen(d, kDiagramm, Diagrammzeichnen);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, HistogramFilter, true, false);
        if (item == kTabellenwahl) {
            const SInt16 wahl = std::clamp<SInt16>(Popupcontrolwertholen(d, kTabellenwahl), 1, 4);
            rec.gezeigt = &rec.tabellen[wahl - 1];
            // Without this reset a mouse resting on the same level would keep showing the previous
            // table's count.
            rec.letztestufe = -1;
            Diagrammneu(d);
        }
    } while (item != kHistogramOk);
    InitCursor();
    // The dialog goes before its draw procedure is released and before `rec` leaves scope, since
    // it refers to both.
    ModalLoeschen(d, position);
    Useritemfreigeben(diagramm);
}
