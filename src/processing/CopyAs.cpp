/*
 * Runs a modal dialog in which printed size, percentage and resolution describe one output size,
 * held in a single record. The record's mode says which field is the input; the others are derived
 * from it whenever the fields are read. The arithmetic sits in functions that never touch the
 * dialog, and the helpers above them only move values between record and items. On OK the record
 * becomes a pixel size for the clipboard call, with a temporary selection of the whole image if
 * none exists.
 */
#include "processing/CopyAs.h"

#include <algorithm>
#include <cmath>

#include "formats/core/QuickTimeHelpers.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/RealNumbers.h"
#include "foundation/UpperCalls.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kKopierenalsdialog = 141, kKopierenalsposslot = 5;
constexpr SInt16 kKarahmen = 3, kKaeinheit = 8, kKamodus = 9, kKaprozentpopup = 12, kKaaufloesungpopup = 13,
                 kKaquicktime = 16, kKakompression = 17, kKabreite = 19, kKahoehe = 20, kKaprozent = 21,
                 kKaaufloesung = 22;
constexpr SInt16 kKazentimeter = 258, kKazoll = 259;
constexpr double kKazollcm = 2.54;

using pv::processing::Kopierenalsrec;

// The state of the open dialog, for its event filter.
Kopierenalsrec* g_kopierenals = nullptr;

void KopierenalsRahmen(DialogRef d, DialogItemIndex item) {
    Rect r = Itemrechteck(d, SInt16(item));
    EraseRect(&r);
    FrameRect(&r);
}

// Fills all four fields without regard to the mode, so it suits only the time before the user
// types; later updates go through KopierenalsSynchronisieren, which spares the field being edited.
void KopierenalsItemsschreiben(DialogRef d, const Kopierenalsrec& r) {
    Setzeitemtextausextended(d, kKabreite, r.breite, 2, false);
    Setzeitemtextausextended(d, kKahoehe, r.hoehe, 2, false);
    Integersetzen(d, kKaprozent, r.prozent);
    Integersetzen(d, kKaaufloesung, r.aufloesung);
}

void KopierenalsSynchronisieren(DialogRef d, Kopierenalsrec& r) {
    pv::processing::Kopierenalssynchronisieren(r, Holeitemtextalsextended(d, kKabreite),
                                               Holeitemtextalsextended(d, kKahoehe),
                                               Holeitemtextalsextended(d, kKaprozent),
                                               Holeitemtextalsextended(d, kKaaufloesung));
    // The item being typed in keeps its text while the user types it (a
    // size of "2." must stay so); the others follow.
    if (r.modus != 1) {
        Setzeitemtextausextended(d, kKabreite, r.breite, 2, false);
        Setzeitemtextausextended(d, kKahoehe, r.hoehe, 2, false);
    }
    // The input field is rewritten only when its text and the stored value differ. A typed 700 is
    // stored as 500 and the field then shows 500; 0.5 is ignored and the previous percentage comes
    // back.
    if (r.modus != 2 || Holeitemtextalsextended(d, kKaprozent) != r.prozent) Integersetzen(d, kKaprozent, r.prozent);
    if (r.modus != 3 || Holeitemtextalsextended(d, kKaaufloesung) != r.aufloesung)
        Integersetzen(d, kKaaufloesung, r.aufloesung);
}

// Must run again after each handled item, because a click can change both the mode and the
// QuickTime checkbox that these states depend on.
void KopierenalsAktivieren(DialogRef d, const Kopierenalsrec& r) {
    Controlflagsetzen(d, kKakompression, Controlstatusholen(d, kKaquicktime));
    Controlflagsetzen(d, kKaprozentpopup, r.modus == 2);
    Controlflagsetzen(d, kKaaufloesungpopup, r.modus == 3);
}

SInt16 KopierenalsTextitem(SInt16 modus) { return modus == 1 ? kKabreite : modus == 2 ? kKaprozent : kKaaufloesung; }

// Because the values are read before the event is handled, they lag one keystroke behind the
// field. The final keystroke is picked up when OK is processed.
Boolean KopierenalsFilter(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    if (g_kopierenals && e && (e->what == keyDown || e->what == autoKey || e->what == mouseDown)) {
        // The values as typed so far are taken before the event is handled.
        KopierenalsSynchronisieren(d, *g_kopierenals);
    }
    return Rahmenfilter(d, e, item);
}

}  // namespace

namespace pv::processing {

Kopierenalsrec Kopierenalsanfang(SInt32 quellbreite, SInt32 quellhoehe, double zoomx, double zoomy,
                                 double xaufloesung, bool metrisch) {
    Kopierenalsrec r;
    r.quellbreite = quellbreite;
    r.quellhoehe = quellhoehe;
    r.metrisch = metrisch;
    // A single percentage can express the zoom only when both axes agree. Otherwise the dialog
    // starts in size mode, with percentage and resolution left at the record's defaults.
    if (zoomx == zoomy && zoomx > 0) {
        r.modus = 2;
        r.prozent = SInt16(std::clamp<long>(std::lround(zoomx * 100), 1, 500));
        r.aufloesung = SInt16(std::clamp<long>(std::lround(xaufloesung > 0 ? xaufloesung : 72), 1, 1000));
    } else {
        r.modus = 1;
    }
    const double faktor = metrisch ? kKazollcm : 1.0;
    // At 72 pixels per inch, 720 pixels at zoom 0.5 give 5 inches, or 12.7 cm. A zoom of 0 or less
    // counts as 1.
    r.breite = quellbreite / 72.0 * (zoomx > 0 ? zoomx : 1.0) * faktor;
    r.hoehe = quellhoehe / 72.0 * (zoomy > 0 ? zoomy : 1.0) * faktor;
    return r;
}

// With a source of 720 x 360 pixels in inches, 50 percent gives a resolution of 144 and a size of
// 5 x 2.5. Size mode leaves percentage and resolution untouched.
void Kopierenalssynchronisieren(Kopierenalsrec& r, double breite, double hoehe, double prozent, double aufloesung) {
    const double faktor = r.metrisch ? kKazollcm : 1.0;
    switch (r.modus) {
        case 1:
            r.breite = breite;
            r.hoehe = hoehe;
            break;
        case 2: {
            const double p = std::fabs(prozent);
            // Also protects the division below: a value under 1 would be truncated to 0.
            if (p < 1) break;
            r.prozent = SInt16(std::min(p, 500.0));
            // The smallest percentage, 1, gives 7200, which still fits 16 bits.
            r.aufloesung = SInt16(std::lround(72.0 / r.prozent * 100));
            r.breite = r.prozent * (r.quellbreite / 72.0) / 100 * faktor;
            r.hoehe = r.prozent * (r.quellhoehe / 72.0) / 100 * faktor;
            break;
        }
        case 3: {
            const double a = std::fabs(aufloesung);
            if (a < 1) break;
            r.aufloesung = SInt16(std::min(a, 1000.0));
            r.prozent = SInt16(std::lround(72.0 / r.aufloesung * 100));
            // Computed from the resolution, not from the rounded percentage, to keep precision:
            // 720 pixels at 1000 dpi give 0.72 inches, whereas the rounded 7 percent would give
            // 0.70.
            r.breite = 72.0 * (r.quellbreite / 72.0) / r.aufloesung * faktor;
            r.hoehe = 72.0 * (r.quellhoehe / 72.0) / r.aufloesung * faktor;
            break;
        }
        default: break;
    }
}

// Inverse of the size calculation: 5 inches or 12.7 cm become 360 pixels. Zero or negative sizes
// yield 1, and the upper limit stays within 16-bit coordinates.
void Kopierenalspixel(const Kopierenalsrec& r, SInt32& w, SInt32& h) {
    const double wd = r.metrisch ? 72.0 * r.breite / kKazollcm : r.breite * 72.0;
    const double hd = r.metrisch ? 72.0 * r.hoehe / kKazollcm : r.hoehe * 72.0;
    w = SInt32(std::clamp(std::lround(wd), 1L, 32000L));
    h = SInt32(std::clamp(std::lround(hd), 1L, 32000L));
}

}  // namespace pv::processing

void Kopierenutil_init() {
    static bool initialisiert = false;
    if (initialisiert) return;
    initialisiert = true;
}

void Kopierenals(Bildrec* bild) {
    Kopierenutil_init();
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    const bool auswahl = bild->Markierungvorhanden != 0;
    const SInt32 qb = auswahl ? bild->Markierungsrect.right - bild->Markierungsrect.left : bild->Bildbreite;
    const SInt32 qh = auswahl ? bild->Markierungsrect.bottom - bild->Markierungsrect.top : bild->Bildhoehe;
    if (qb <= 0 || qh <= 0) return;
    Kopierenalsrec r = pv::processing::Kopierenalsanfang(qb, qh, bild->Zoomfaktorx, bild->Zoomfaktory,
                                                         bild->Aufloesungx, p.Metricnumbers != 0);
    SInt32& position = G_dialogposptr->pos[kKopierenalsposslot];
    // Created hidden so that the fields, checkbox and enabled states are set before the window
    // appears.
    DialogRef d = Modalzeichnennoshow(kKopierenalsdialog, position);
    if (!d) return;
    UserItemUPP rahmen = Useritemsetzen(d, kKarahmen, KopierenalsRahmen);
    Str255 einheit;
    Stringholen(r.metrisch ? kKazentimeter : kKazoll, einheit);
    ItemTextSetzen(d, kKaeinheit, einheit);
    ControlRef modus = nullptr;
    if (GetDialogItemAsControl(d, kKamodus, &modus) == noErr && modus) SetControlValue(modus, r.modus);
    KopierenalsItemsschreiben(d, r);
    Controlstatussetzen(d, kKaquicktime, p.Usequicktimeinclipboard != 0);
    KopierenalsAktivieren(d, r);
    Itemtextselektieren(d, KopierenalsTextitem(r.modus));
    ShowWindow(GetDialogWindow(d));
    // Points at a local variable, so it must be cleared before this function returns; the filter
    // checks it for null.
    g_kopierenals = &r;
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, KopierenalsFilter, true, true);
        if (item == kKamodus && modus) {
            // The mode has to change before the synchronising, so that the newly chosen field acts
            // as the input.
            r.modus = SInt16(std::clamp<SInt32>(GetControlValue(modus), 1, 3));
            KopierenalsSynchronisieren(d, r);
            Itemtextselektieren(d, KopierenalsTextitem(r.modus));
        } else if (item == kKaprozentpopup) {
            Popupmenuewertsetzen(d, kKaprozentpopup, kKaprozent);
            KopierenalsSynchronisieren(d, r);
        } else if (item == kKaaufloesungpopup) {
            Popupmenuewertsetzen(d, kKaaufloesungpopup, kKaaufloesung);
            KopierenalsSynchronisieren(d, r);
        } else if (item == kKaquicktime) {
            Checkbox(d, item);
        } else if (item == kKakompression) {
            Standbildkompressionfestlegen(bild, true);
        }
        KopierenalsAktivieren(d, r);
    } while (item != 1 && item != 2);
    g_kopierenals = nullptr;
    if (item == 1) {
        // Must happen while the dialog still exists, since the values are read from its items.
        KopierenalsSynchronisieren(d, r);
        p.Usequicktimeinclipboard = Controlstatusholen(d, kKaquicktime) ? 1 : 0;
    }
    ModalLoeschen(d, position);
    // Released only after the dialog that draws through it is gone, and before the Cancel return
    // so that both outcomes free it.
    Useritemfreigeben(rahmen);
    if (item != 1) return;
    SInt32 w = 0, h = 0;
    pv::processing::Kopierenalspixel(r, w, h);
    // Without a selection the whole image is copied: it is selected for the
    // copy only.
    RgnHandle ganz = nullptr;
    if (!auswahl) {
        ganz = NewRgn();
        // QuickDraw regions have 16-bit coordinates, hence the limit; the selection rectangle
        // below keeps the full size.
        SetRectRgn(ganz, 0, 0, short(std::min<SInt32>(bild->Bildbreite, 32767)),
                   short(std::min<SInt32>(bild->Bildhoehe, 32767)));
        if (bild->Markierungsregion) DisposeRgn(bild->Markierungsregion);
        bild->Markierungsregion = ganz;
        bild->Markierungsrect = PrvLongRect{0, 0, bild->Bildbreite, bild->Bildhoehe};
        bild->Markierungrechteckig = true;
        bild->Markierungvorhanden = 1;
    }
    pv::services::Clipboardsetzen(bild, w, h, true, false, false);
    // Tests the state noted at the start, as the record itself now reports a selection. The region
    // is freed and its pointer cleared together, so the record keeps no stale handle.
    if (!auswahl) {
        DisposeRgn(ganz);
        bild->Markierungsregion = nullptr;
        bild->Markierungsrect = PrvLongRect{};
        bild->Markierungrechteckig = false;
        bild->Markierungvorhanden = 0;
    }
}
