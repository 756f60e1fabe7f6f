/*
 * Lets the user shape a fall-off curve in a modal dialog and applies it, as a 256-entry table, to
 * the pixels of an image. The curve lives in the settings record rather than in the dialog:
 * dragging and resetting write it there, and the graph and the table read it back from there. The
 * pixels are touched only after the dialog has closed with OK. That last step needs no dialog and
 * can also be run on its own with the curve already stored.
 */
#include "effects/CentreFilter.h"

#include <algorithm>

#include "bridges/PrvGWorld.h"
#include "effects/Curves.h"
#include "effects/Undo.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/Utilities.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/SysBeep.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/DepthChange.h"
#include "processing/EffectKernels.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"
#include "tools/RubberBand.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kMittenfilterundotext = 64;
constexpr SInt16 kMittengraph = 3, kMittenladen = 4, kMittensichern = 5, kMittenzurueck = 6;
constexpr SInt16 kMittenprompt = 1072, kMittenname = 1073;
constexpr SInt16 kMittencursor = 133;
constexpr SInt16 kMittenhoechstepunkte = 51;  // the spline's limit

Parameterrec* CentreP() { return G_origingParameterPtr; }

// The stored count is clamped before it bounds the loop, so an odd value in the settings cannot
// run past the point arrays. A settings Point holds the output in v and the input in h. Without
// settings the result is a default Kurverec.
Kurverec CentreKurve() {
    Kurverec k;
    const Parameterrec* p = CentreP();
    if (!p) return k;
    k.anzahl = std::clamp<SInt32>(p->Curveanz, 0, kKurvenmaxpunkte);
    for (SInt32 i = 0; i < k.anzahl; ++i) k.punkte[i] = Kurvenpunkt{p->Curvearr[i].v, p->Curvearr[i].h};
    return k;
}

void CentreKurvesetzen(const Kurverec& k) {
    Parameterrec* p = CentreP();
    if (!p) return;
    p->Curveanz = k.anzahl;
    // Writes the pair back in the order CentreKurve reads it: v is the output, h the input.
    // Entries beyond the new count keep their old contents.
    for (SInt32 i = 0; i < k.anzahl; ++i) p->Curvearr[i] = Point{k.punkte[i].ausgabe, k.punkte[i].eingabe};
}

// The plotting area lies one pixel inside the frame, so erasing it leaves the frame standing.
// Drawing and mouse handling both use it and must agree on it.
Rect CentreBereich(DialogRef d) {
    Rect r = Itemrechteck(d, kMittengraph);
    InsetRect(&r, 1, 1);
    return r;
}

// One pixel stands for one unit, with input growing to the right and output growing upwards from
// the row bottom - 1. Output 50 at input 255 is therefore marked at x = left + 255, y = bottom -
// 51.
void Graphzeichnen(DialogRef d, DialogItemIndex) {
    const Rect r = Itemrechteck(d, kMittengraph);
    const Rect b = CentreBereich(d);
    const RGBColor grau{136 * 257, 136 * 257, 136 * 257}, rot{0xFFFF, 0, 0};
    RGBForeColor(&grau);
    MoveTo(r.left, SInt16(r.bottom - 1));
    LineTo(r.left, r.top);
    LineTo(SInt16(r.right - 1), r.top);
    ForeColor(blackColor);
    FrameRect(&r);
    EraseRect(&b);
    RGBForeColor(&grau);
    for (SInt16 i = 32; i < 256; i += 32) {
        MoveTo(SInt16(b.left + i), b.top);
        LineTo(SInt16(b.left + i), SInt16(b.bottom - 1));
        MoveTo(b.left, SInt16(b.bottom - 1 - i));
        LineTo(SInt16(b.right - 1), SInt16(b.bottom - 1 - i));
    }
    const Kurverec k = CentreKurve();
    RGBForeColor(&rot);
    // Two points are joined by a straight line and more go through the spline; with fewer than two
    // no curve is drawn, only the point marks below.
    if (k.anzahl == 2) {
        MoveTo(SInt16(b.left + k.punkte[0].eingabe), SInt16(b.bottom - 1 - k.punkte[0].ausgabe));
        LineTo(SInt16(b.left + k.punkte[1].eingabe), SInt16(b.bottom - 1 - k.punkte[1].ausgabe));
    } else if (k.anzahl > 2) {
        Spline(k.anzahl, k.punkte, b.left, SInt16(b.bottom - 1));
    }
    ForeColor(blackColor);
    for (SInt32 i = 0; i < k.anzahl; ++i) {
        const SInt16 x = SInt16(b.left + k.punkte[i].eingabe), y = SInt16(b.bottom - 1 - k.punkte[i].ausgabe);
        Rect p{SInt16(y - 2), SInt16(x - 2), SInt16(y + 2), SInt16(x + 2)};
        FrameRect(&p);
    }
}

// Redraws the graph outside an update event, so it has to select the dialog's port itself and put
// the previous one back.
void Graphneu(DialogRef d) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    Graphzeichnen(d, kMittengraph);
    SetPort(alt);
}

// A press in the graph: grab the point under the mouse (or insert one) and
// drag it, or with the option key the whole curve, until the release.
void CentreZiehen(DialogRef d, Point maus, bool option) {
    const Rect b = CentreBereich(d);
    Kurverec k = CentreKurve();
    auto eingabe = [&](Point p) { return p.h - b.left; };
    auto ausgabe = [&](Point p) { return b.bottom - 1 - p.v; };
    // A negative index means that no existing point was hit, and only then is a new one inserted.
    // The limit on points is therefore checked for insertion alone; a full curve can still be
    // dragged.
    int i = pv::effects::Kurvenpunktfinden(k, eingabe(maus), ausgabe(maus));
    if (i < 0) {
        if (k.anzahl >= kMittenhoechstepunkte) {
            SysBeep(1);
            return;
        }
        i = pv::effects::Kurvenpunkteinfuegen(k, eingabe(maus), ausgabe(maus));
    }
    if (i < 0) return;
    // The option drag shifts this snapshot by the total distance from the grabbed point's first
    // output. Shifting the current curve instead would add up the distance at each mouse step.
    const Kurverec anfang = k;
    const int startausgabe = k.punkte[i].ausgabe;
    for (;;) {
        if (option) {
            pv::effects::Kurveverschieben(k, anfang, ausgabe(maus) - startausgabe);
        } else {
            // The last point may go up to 300: inputs past 255 reach no table entry.
            const int links = i == 0 ? 0 : k.punkte[i - 1].eingabe + 1;
            // A point stays strictly between its neighbours so that the inputs keep rising: with
            // neighbours at 40 and 60 it can move from 41 to 59. Where no room is left, the
            // std::max below keeps the upper bound from falling under the lower one, which
            // std::clamp does not allow.
            const int rechts = i == k.anzahl - 1 ? 300 : k.punkte[i + 1].eingabe - 1;
            k.punkte[i].eingabe = SInt16(std::clamp(eingabe(maus), links, std::max(links, rechts)));
            k.punkte[i].ausgabe = SInt16(std::clamp(ausgabe(maus), 0, 255));
        }
        CentreKurvesetzen(k);
        Graphneu(d);
        // The test comes last, so a press without movement still stores and shows the point that
        // was inserted.
        if (!Naechstebewegung(d, maus)) break;
    }
}

Boolean CentreFilter(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    return Kurvenfeldfilter(d, e, item, CentreBereich, kMittencursor, kMittengraph, CentreZiehen);
}

}  // namespace

void Mittenkurvezuruecksetzen() {
    Kurverec k;
    k.anzahl = 2;
    k.punkte[0] = Kurvenpunkt{0, 0};
    // Kurvenpunkt takes the output first, so this is output 50 at input 255.
    k.punkte[1] = Kurvenpunkt{50, 255};
    CentreKurvesetzen(k);
}

std::array<UInt8, 256> Mittenfiltertabelle() {
    std::array<UInt8, 256> t{};
    Kurvetabelle(CentreKurve(), t.data());
    return t;
}

void Mittenfilterausfuehren(Bildrec* bild) {
    if (!bild || !bild->Bildgworld) return;
    // One branch or the other provides the undo level: the depth change is given the undo text
    // itself, and an image that is already 32-bit is saved here. If the depth change fails, the
    // filter is not applied.
    if (bild->Bildtiefe != 32) {
        if (!Pixmapnach32bit(bild, true, kMittenfilterundotext, 0)) return;
    } else {
        Bildretten(bild, kMittenfilterundotext, kUndoinhaltpixel, true);
    }
    const auto tabelle = Mittenfiltertabelle();
    Prozentdialogrec* prozent = Infodialogzeichnen(0, Str255(), Str255(), kProzentmodusnormal);
    ProzentZahlSetzen(prozent, 0);
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        pv::processing::Mittenfilter(bild->Bildgworld, tabelle);
    }
    ProzentZahlSetzen(prozent, 100);
    Infodialogloeschen(prozent);
    Bildgeaendert(bild, true, true, true, false);
}

void Centerfilter(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !CentreP()) return;
    // A straight line or a spline needs at least two points, so a stored count outside the valid
    // range is replaced by the reset curve before the dialog draws it.
    if (CentreP()->Curveanz < 2 || CentreP()->Curveanz > kKurvenmaxpunkte) Mittenkurvezuruecksetzen();
    SInt32 position = 0;
    DialogRef d = ModalZeichnen(kMittenfilterdialogid, position);
    if (!d) return;
    UserItemUPP graph = Useritemsetzen(d, kMittengraph, Graphzeichnen);
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, CentreFilter, true, true);
        if (item == kMittenladen) {
            FSSpec datei{};
            const OSType typ = kKurvendateityp;
            if (Pv_standardgetfiledialog(&typ, 1, datei)) Doloadcurve(datei, true);
            Graphneu(d);
        } else if (item == kMittensichern) {
            Str255 prompt, name;
            Stringholen(kMittenprompt, prompt);
            Stringholen(kMittenname, name);
            FSSpec datei{};
            if (Pv_standardputfiledialog(datei, prompt, name, Str255(), kKurvendateityp))
                Kurvedateischreiben(datei, true);
        } else if (item == kMittenzurueck) {
            Mittenkurvezuruecksetzen();
            Graphneu(d);
        }
    } while (item != 1 && item != 2);
    InitCursor();
    ModalLoeschen(d, position);
    // The draw routine is released only after the dialog is gone, because the dialog's user item
    // refers to it until then.
    Useritemfreigeben(graph);
    if (item == 1) Mittenfilterausfuehren(bild);
}
