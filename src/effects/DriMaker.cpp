/*
 * Blends the open images into one new 32-bit image, steered by three sliders in a modal dialog.
 * Drimaker copies the images at one common size into a state record on its stack, sorts the copies
 * by mean luminance, makes thumbnails of them and runs the dialog loop. The drawing procedures,
 * the slider callback and the event filter reach that record through a global pointer that is set
 * just for the loop. A slider move or a typed number leads to a redraw that blends the thumbnails
 * anew; OK runs the same blend over the full copies.
 */
#include "effects/DriMaker.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvGWorld.h"
#include "effects/SliderPreview.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/RealNumbers.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "windows/NewImage.h"
#include "windows/WindowTitles.h"

namespace {

enum : SInt16 {
    kDriMakerOk = 1,
    kDriMakerAbbrechen = 2,
    kVorschau = 3,
    kBelichtungen = 4,
};
constexpr SInt16 kSliderdefinition = 49;
constexpr SInt32 kVorschaubreit = 720, kVorschauhoch = 480;

// Ties a slider item to its edit text, its range, its default and its field in the settings. The
// numbers are hundredths of what the text shows: 1500 appears as 15.00.
struct Regler {
    SInt16 item, text;
    SInt32 minimum, maximum, standard;
    SInt32 Parameterrec::*einstellung;
};
// The order threshold, range, response is fixed: the index into this table also picks the control
// in DriMakerZustand and the argument that Mischen passes on.
constexpr Regler kRegler[3] = {{5, 6, 1, 1000, 500, &Parameterrec::Editdrithreshold},
                               {9, 10, 1, 3000, 1500, &Parameterrec::Editdriluminance},
                               {12, 13, 60, 139, 100, &Parameterrec::Editdriresponse}};

// One exposure. If eigen is set, voll belongs to this record and Freigeben disposes of it; klein
// is disposed of there in either case.
struct Belichtung {
    GWorldPtr voll = nullptr;
    bool eigen = false;
    GWorldPtr klein = nullptr;
    double luminanz = 0;
};

struct DriMakerZustand {
    DialogRef dialog = nullptr;
    Rect vorschaurect{}, belichtungsrect{};
    ControlRef regler[3]{};
    SInt32 anzahl = 0;
    Belichtung b[kDrihoechstbilder];
};
DriMakerZustand* g_driMakerZustand = nullptr;

SInt32 DriMakerWert(const DriMakerZustand& z, int i) { return z.regler[i] ? GetControl32BitValue(z.regler[i]) : kRegler[i].standard; }

GWorldPtr Mischen(const DriMakerZustand& z, bool klein) {
    GWorldPtr liste[kDrihoechstbilder];
    for (SInt32 i = 0; i < z.anzahl; ++i) liste[i] = klein ? z.b[i].klein : z.b[i].voll;
    return pv::effects::Belichtungenmischen(liste, z.anzahl, DriMakerWert(z, 0), DriMakerWert(z, 1), DriMakerWert(z, 2));
}

// The grey outline and white inside of a user item; the inside.
Rect Rahmen(const Rect& r) {
    const RGBColor grau{0x8888, 0x8888, 0x8888};
    RGBForeColor(&grau);
    FrameRect(&r);
    ForeColor(blackColor);
    Rect innen = r;
    InsetRect(&innen, 1, 1);
    EraseRect(&innen);
    return innen;
}

void Eingepasstzeichnen(DialogRef d, GWorldPtr gw, const Rect& feld) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    const Rect quelle{0, 0, SInt16(h), SInt16(w)};
    Rect ziel = quelle;
    AinBZentrierenMitScale(ziel, feld);
    Prvcopybitsgworldtowindowptr(gw, GetDialogWindow(d), quelle, ziel, ditherCopy, nullptr);
}

// Nothing is cached: each draw blends the thumbnails again and disposes of the result. If the
// blend gives nil, the field stays white inside its outline.
void Vorschauzeichnen(DialogRef d, DialogItemIndex) {
    if (!g_driMakerZustand) return;
    const Rect innen = Rahmen(g_driMakerZustand->vorschaurect);
    if (GWorldPtr ergebnis = Mischen(*g_driMakerZustand, true)) {
        Eingepasstzeichnen(d, ergebnis, innen);
        PrvDisposeGWorld(&ergebnis);
    }
    QDFlushPortBuffer(GetDialogPort(d), nullptr);
}

void Belichtungenzeichnen(DialogRef d, DialogItemIndex) {
    if (!g_driMakerZustand) return;
    Rect innen = Rahmen(g_driMakerZustand->belichtungsrect);
    InsetRect(&innen, 2, 2);
    // Two cells side by side, filled row by row with a gap of one pixel: exposure 3 goes to column
    // 3 % 2 = 1 and row 3 / 2 = 1.
    const SInt16 seite = SInt16((innen.right - innen.left) / 2);
    for (SInt32 i = 0; i < g_driMakerZustand->anzahl; ++i) {
        const SInt16 l = SInt16(innen.left + (i % 2) * (seite + 1)), t = SInt16(innen.top + (i / 2) * (seite + 1));
        const Rect zelle{t, l, SInt16(t + seite), SInt16(l + seite)};
        if (g_driMakerZustand->b[i].klein) Eingepasstzeichnen(d, g_driMakerZustand->b[i].klein, zelle);
    }
    QDFlushPortBuffer(GetDialogPort(d), nullptr);
}

void Vorschauneu(DialogRef d) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    Vorschauzeichnen(d, kVorschau);
    SetPort(alt);
}

void Textsetzen(DialogRef d, int i, SInt32 wert) {
    Str255 s;
    Extendedinstring(wert / 100.0, 2, s, false);
    ItemTextSetzen(d, kRegler[i].text, s);
}

void Regleraction(ControlRef c, ControlPartCode) {
    if (!g_driMakerZustand) return;
    DialogRef d = g_driMakerZustand->dialog;
    for (int i = 0; i < 3; ++i) {
        if (g_driMakerZustand->regler[i] != c) continue;
        const SInt32 wert = GetControl32BitValue(c);
        // The action runs repeatedly while the mouse is held. If the text already shows this value
        // (5.00 for 500), the blend is skipped.
        if (wert == SInt32(std::lround(Holeitemtextalsextended(d, kRegler[i].text) * 100))) return;
        Textsetzen(d, i, wert);
        Itemtextselektieren(d, kRegler[i].text);
        Vorschauneu(d);
    }
}

// Apart from slider clicks, the filter compares texts and sliders at each event it gets, so a
// typed number takes effect without leaving its field. What it does not handle goes on to
// Rahmenfilter.
Boolean DriMakerFilter(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    if (g_driMakerZustand && e) {
        if (e->what == mouseDown) {
            Point p{};
            ControlPartCode teil = 0;
            ControlRef c = Dialogcontrolunter(d, *e, &p, &teil);
            for (int i = 0; c && teil != 0 && i < 3; ++i)
                if (c == g_driMakerZustand->regler[i]) {
                    Reglerverfolgen(c, p, teil, Regleraction);
                    *item = kRegler[i].item;
                    return true;
                }
        }
        // A typed value moves its slider (clamped); the text stays as typed.
        bool neu = false;
        for (int i = 0; i < 3; ++i) {
            const double v = Holeitemtextalsextended(d, kRegler[i].text) * 100;
            // Clamped while still a double, because converting an infinite, undefined or too large
            // number to an integer has no defined result. A threshold typed as 20 becomes 2000 and
            // then 1000; a value that is not finite gives the minimum.
            const SInt32 wert = std::isfinite(v) ? SInt32(std::clamp(std::round(v), double(kRegler[i].minimum),
                                                                       double(kRegler[i].maximum)))
                                                 : kRegler[i].minimum;
            if (g_driMakerZustand->regler[i] && wert != GetControl32BitValue(g_driMakerZustand->regler[i])) {
                SetControl32BitValue(g_driMakerZustand->regler[i], wert);
                neu = true;
            }
        }
        if (neu) Vorschauneu(d);
    }
    return Rahmenfilter(d, e, item);
}

// A 32-bit copy of the image at the size of the first (unscaled, from the
// top left); nil when it cannot be made.
GWorldPtr Vollkopie(Bildrec* bild, const Rect& mass) {
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, mass.right, mass.bottom, 32, nullptr) != noErr || !gw) return nullptr;
    // White first, so that what the copy does not cover has a defined colour. Such white counts in
    // the mean luminance and in the blend.
    PrvEraseWhiteGWorld(gw);
    GWorldRetten();
    Prvcopybitsgworldtogworld(bild->Bildgworld, gw, mass, mass, srcCopy, nullptr);
    GWorldRestaurieren();
    return gw;
}

GWorldPtr Verkleinert(GWorldPtr voll, SInt32 w, SInt32 h) {
    SInt32 vw = 0, vh = 0;
    PrvGetGWorldSize(voll, &vw, &vh);
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, w, h, 32, nullptr) != noErr || !gw) return nullptr;
    GWorldRetten();
    Prvcopybitsgworldtogworld(voll, gw, Rect{0, 0, SInt16(vh), SInt16(vw)}, Rect{0, 0, SInt16(h), SInt16(w)},
                              ditherCopy, nullptr);
    GWorldRestaurieren();
    return gw;
}

void Freigeben(DriMakerZustand& z) {
    for (SInt32 i = 0; i < z.anzahl; ++i) {
        if (z.b[i].eigen) PrvDisposeGWorld(&z.b[i].voll);
        PrvDisposeGWorld(&z.b[i].klein);
    }
    z.anzahl = 0;
}

}  // namespace

GWorldPtr PrvBlendExposures(GWorldPtr basis, GWorldPtr andere, SInt32 schwelle, SInt32 bereich, SInt32 antwort) {
    // The loops below step four bytes a pixel, which fits 32-bit buffers. A nil exposure ends up
    // here as well and makes the whole chain of blends return nil.
    if (!basis || !andere || PrvGetPixelDepth(basis) != 32 || PrvGetPixelDepth(andere) != 32) return nullptr;
    SInt32 w = 0, h = 0, aw = 0, ah = 0;
    PrvGetGWorldSize(basis, &w, &h);
    PrvGetGWorldSize(andere, &aw, &ah);
    GWorldPtr ergebnis = nullptr;
    if (PrvNewGWorld(&ergebnis, w, h, 32, nullptr) != noErr || !ergebnis) return nullptr;
    // A range of at least 1 keeps R above zero, which the weight below divides by.
    const double T = schwelle / 100.0, R = std::max(bereich, SInt32(1)) / 100.0, K = antwort / 100.0;
    // The locks must stand before the base addresses are taken and last until the return, since
    // the pixels may otherwise move.
    pv::bridges::GWorldLock a(basis), b(andere), c(ergebnis);
    const auto* qb = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(basis));
    const auto* qa = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(andere));
    auto* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(ergebnis));
    const std::size_t rbb = std::size_t(PrvGetRowBytes(basis)), rba = std::size_t(PrvGetRowBytes(andere)),
                      rbz = std::size_t(PrvGetRowBytes(ergebnis));
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* pb = qb + rbb * std::size_t(y);
        // Below or to the right of a smaller second image there is no partner pixel; the base
        // pixel is then copied unchanged.
        const UInt8* pa = y < ah ? qa + rba * std::size_t(y) : nullptr;
        UInt8* pz = z + rbz * std::size_t(y);
        for (SInt32 x = 0; x < w; ++x, pb += 4, pz += 4) {
            const double L = (30.0 * pb[1] + 59.0 * pb[2] + 11.0 * pb[3]) / 2550.0;
            pz[0] = 255;
            if (L <= T || !pa || x >= aw) {
                std::copy(pb + 1, pb + 4, pz + 1);
                continue;
            }
            // The nearer L is to T, the more the base weighs; from L = T + R on, the other pixel
            // replaces it. With T = 5, R = 10, K = 1 a white base (L = 10) gets 0.5 * 255 = 127.5,
            // so d = 127 and the other pixel weighs 128; a value of 55 there gives (255 * 127 + 55
            // * 128) / 255 = 154.
            const double gewicht = std::max(0.0, (1 - (L - T) / R) * K * 255);
            const int d = int(gewicht);
            // K above 1 can push d past 255: just above the threshold 1.39 gives 354. Capping
            // keeps the two weights adding up to 255, so the quotient fits a byte.
            const int gb = d < 256 ? d : 255, ga = d < 256 ? 255 - d : 0;
            const UInt8* po = pa + 4 * x;
            for (int k = 1; k < 4; ++k) pz[k] = UInt8((pb[k] * gb + po[k] * ga) / 255);
        }
    }
    return ergebnis;
}

// Gives 0 for nil, for another depth and for an empty buffer, which also keeps the final division
// away from zero. It weighs the colours as PrvBlendExposures does, so sorting and threshold share
// one scale.
double PrvMeanLuminance(GWorldPtr gw) {
    if (!gw || PrvGetPixelDepth(gw) != 32) return 0;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    if (w < 1 || h < 1) return 0;
    pv::bridges::GWorldLock sperre(gw);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    double summe = 0;
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* p = basis + std::size_t(PrvGetRowBytes(gw)) * std::size_t(y);
        for (SInt32 x = 0; x < w; ++x, p += 4) summe += (30.0 * p[1] + 59.0 * p[2] + 11.0 * p[3]) / 2550.0;
    }
    return summe / (double(w) * h);
}

namespace pv::effects {
// The result of one step is the base of the next, so the threshold is tested against what has been
// blended so far. Intermediate buffers are disposed of here, the exposures passed in are left
// alone. If a step fails, ergebnis becomes nil and ends the loop.
GWorldPtr Belichtungenmischen(const GWorldPtr* belichtungen, SInt32 anzahl, SInt32 schwelle, SInt32 bereich,
                              SInt32 antwort) {
    if (anzahl < 2) return nullptr;
    GWorldPtr ergebnis = PrvBlendExposures(belichtungen[0], belichtungen[1], schwelle, bereich, antwort);
    for (SInt32 i = 2; ergebnis && i < anzahl; ++i) {
        GWorldPtr naechstes = PrvBlendExposures(ergebnis, belichtungen[i], schwelle, bereich, antwort);
        PrvDisposeGWorld(&ergebnis);
        ergebnis = naechstes;
    }
    return ergebnis;
}
}  // namespace pv::effects

void Drimaker() {
    if (!G_origingParameterPtr || !G_dialogposptr || !G_anfbildptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    // The list is walked from the successor of its head record, so the head itself is not taken as
    // an image.
    Bildrec* erstes = G_anfbildptr->Naechstes;
    SInt32 bilder = 0;
    for (Bildrec* b = erstes; b; b = b->Naechstes) bilder += b->Bildgworld ? 1 : 0;
    if (bilder < 2) {
        Str255 text;
        Stringholen(kDriwenigerbilder, text);
        Mystandardalert(text, Str255(), Str255(), Str255(), Str255(), 1);
        return;
    }
    for (const Regler& r : kRegler) {
        // A setting of 0 counts as not yet set; it lies below the three minimums, so it cannot be
        // a chosen value.
        if (p.*r.einstellung == 0) p.*r.einstellung = r.standard;
    }

    DriMakerZustand z;
    SInt32& position = G_dialogposptr->pos[kDridialogposslot];
    z.dialog = Modalzeichnennoshow(kDridialogid, position);
    if (!z.dialog) return;
    DialogRef d = z.dialog;
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&z));
    z.vorschaurect = Itemrechteck(d, kVorschau);
    z.belichtungsrect = Itemrechteck(d, kBelichtungen);
    for (int i = 0; i < 3; ++i) {
        const Regler& r = kRegler[i];
        const Rect rect = Itemrechteck(d, r.item);
        // Takes the low 16 bits as a signed number and then clamps it: 0x000101F4 gives 500, a
        // negative one the minimum.
        const SInt32 wert = std::clamp<SInt32>(SInt16(p.*r.einstellung & 0xFFFF), r.minimum, r.maximum);
        z.regler[i] = NewControl(GetDialogWindow(d), &rect, Str255(), true, SInt16(wert), SInt16(r.minimum),
                                 SInt16(r.maximum), kSliderdefinition, reinterpret_cast<SRefCon>(&z));
        Textsetzen(d, i, wert);
    }
    Itemtextselektieren(d, kRegler[0].text);
    ShowWindow(GetDialogWindow(d));

    // The exposures at the first image's size, brightest first.
    const Rect mass{0, 0, SInt16(std::min<SInt32>(erstes->Bildhoehe, 0x7FFF)),
                    SInt16(std::min<SInt32>(erstes->Bildbreite, 0x7FFF))};
    // Images without pixels or whose copy fails are passed over, so fewer may be gathered than
    // were counted above. With fewer than two the blend gives nil, and OK ends in the memory
    // message.
    for (Bildrec* b = erstes; b && z.anzahl < kDrihoechstbilder; b = b->Naechstes) {
        if (!b->Bildgworld) continue;
        GWorldPtr voll = Vollkopie(b, mass);
        if (!voll) continue;
        z.b[z.anzahl] = Belichtung{voll, true, nullptr, PrvMeanLuminance(voll)};
        ++z.anzahl;
    }
    // A bubble sort: anzahl - 1 passes are enough, and the strict comparison leaves equally bright
    // images in their list order.
    for (SInt32 durchgang = 0; durchgang + 1 < z.anzahl; ++durchgang)
        for (SInt32 i = 0; i + 1 < z.anzahl; ++i)
            if (z.b[i + 1].luminanz > z.b[i].luminanz) std::swap(z.b[i], z.b[i + 1]);
    // The longer side takes the fixed measure and the other follows in proportion: 3000 by 2000
    // gives 720 by 480, but 1000 by 900 gives 720 by 648. Both are at least 1.
    SInt32 vw = kVorschaubreit, vh = kVorschauhoch;
    if (mass.right > mass.bottom)
        vh = std::max<SInt32>(1, SInt32(std::lround(double(mass.bottom) * kVorschaubreit / mass.right)));
    else
        vw = std::max<SInt32>(1, SInt32(std::lround(double(mass.right) * kVorschauhoch / std::max<SInt16>(mass.bottom, 1))));
    for (SInt32 i = 0; i < z.anzahl; ++i) z.b[i].klein = Verkleinert(z.b[i].voll, vw, vh);

    UserItemUPP procs[2] = {Useritemsetzen(d, kVorschau, Vorschauzeichnen),
                            Useritemsetzen(d, kBelichtungen, Belichtungenzeichnen)};
    g_driMakerZustand = &z;
    Vorschauneu(d);
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, DriMakerFilter, true, true);
    } while (item != kDriMakerOk && item != kDriMakerAbbrechen);
    g_driMakerZustand = nullptr;
    // Read before ModalLoeschen, as the controls go away with their window. The drawing procedures
    // are freed after it, when the window can no longer call them.
    const SInt32 t = DriMakerWert(z, 0), r = DriMakerWert(z, 1), k = DriMakerWert(z, 2);
    ModalLoeschen(d, position);
    for (UserItemUPP& u : procs) Useritemfreigeben(u);

    if (item == kDriMakerOk) {
        GWorldPtr liste[kDrihoechstbilder];
        for (SInt32 i = 0; i < z.anzahl; ++i) liste[i] = z.b[i].voll;
        GWorldPtr ergebnis = pv::effects::Belichtungenmischen(liste, z.anzahl, t, r, k);
        // Stays null if no record can be made; ergebnis is then still owned here and must be
        // disposed of. Otherwise the new record takes it over.
        Bildrec* neu = nullptr;
        if (ergebnis) Initbildptr(neu);
        if (!ergebnis || !neu) {
            PrvDisposeGWorld(&ergebnis);
            Keinspeicher(SInt32(std::min<SInt64>(SInt64(mass.right) * mass.bottom * 4, 0x7FFFFFFF)), mass.right,
                         mass.bottom, 32, 0);
        } else {
            Initfuerneuesbild(neu);
            neu->Bildtiefe = 32;
            neu->Bildbreite = mass.right;
            neu->Bildhoehe = mass.bottom;
            neu->Aufloesungx = erstes->Aufloesungx;
            neu->Aufloesungy = erstes->Aufloesungy;
            neu->Bildgworld = ergebnis;
            PrvNewCTab(neu->Bildpalette, &neu->Bildfarbtabelle, 32);
            neu->Dateispec.name = Str63("DRIMaker");
            if (Neuesbild(neu, true, 0, false, false, 0, 0, 0, false, false)) Bildgeaendert(neu, true, true, false, false);
        }
    }
    Freigeben(z);
}
