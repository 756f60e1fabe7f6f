// The gamma correction's dialog with its live preview
// (processing/GammaCorrection.h does the correction).
#include "effects/GammaDialog.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "bridges/PrvGWorld.h"
#include "effects/SliderPreview.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RealNumbers.h"
#include "foundation/Utilities.h"
#include "foundation/UpperCalls.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/ColourMode.h"
#include "processing/GammaCorrection.h"
#include "processing/SliderAdjustment.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"

namespace {

Parameterrec* GammaDialogP() { return G_origingParameterPtr; }

// ---- The dialog

enum : SInt16 {
    kGammaOk = 1,
    kGammaAbbrechen = 2,
    kRegleritem = 9,
    kAenderungitem = 10,
    kGammaZoomitem = 11,
    kBildgammaitem = 14,
    kGammaFenstervorschauitem = 16,
    kStandardgammaitem = 17,
    kDateigammaitem = 18,
};
constexpr ControlPartCode kGammaDialogReglerknopf = 129;
// At 60 ticks a second this is three seconds.
constexpr UInt32 kGammaDialogTippverzoegerung = 180;  // ticks a typed change waits

struct GammaDialogZustand {
    Reglerrec rec;
    ControlRef regler = nullptr;
    double angewandt = 0;   // the change the previews show
    UInt32 zeit = 0;        // when it was applied or found unchanged
};
// Control actions and the dialog filter receive no pointer of their own, so they reach the state
// through this one. It points to a local variable of Gammakorrektur and is set only while the
// dialog loop runs.
GammaDialogZustand* g_gammadialogzustand = nullptr;

double Lesen(DialogRef d, SInt16 item) {
    // Text that gives no finite number counts as 0, because neither clamping nor rounding copes
    // with a NaN.
    const double v = Holeitemtextalsextended(d, item);
    return std::isfinite(v) ? v : 0.0;
}

void Schreiben(DialogRef d, SInt16 item, double v) {
    Str255 s;
    Extendedinstring(v, 2, s, false);
    ItemTextSetzen(d, item, s);
}

// Runs while the slider is dragged. The control counts in hundredths, so a position of 75 becomes
// a change of 0.75.
void GammaDialogRegleraction(ControlRef c, ControlPartCode) {
    if (!g_gammadialogzustand || c != g_gammadialogzustand->regler) return;
    DialogRef d = GetDialogFromWindow(GetControlOwner(c));
    const double v = GetControl32BitValue(c) / 100.0;
    Schreiben(d, kAenderungitem, v);
    // Recording the value as applied keeps the filter from treating the text just written as a
    // typed change.
    g_gammadialogzustand->angewandt = v;
    g_gammadialogzustand->zeit = TickCount();
    Nachherneuzeichnen(d);
}

// A typed change, limited, once it has rested long enough (or at OK).
void GammaDialogGetipptuebernehmen(DialogRef d, bool sofort) {
    GammaDialogZustand& z = *g_gammadialogzustand;
    const double v = Lesen(d, kAenderungitem);
    // While field and preview agree, the time moves along. The wait below therefore starts when
    // the text first differs, and further keys do not restart it.
    if (v == z.angewandt) {
        z.zeit = TickCount();
        return;
    }
    if (!sofort && TickCount() - z.zeit <= kGammaDialogTippverzoegerung) return;
    // A typed 2 becomes 1.5, and the slider moves to 150. Field, slider and recorded value are set
    // together so that they agree at the next event.
    const double begrenzt = std::clamp(v, -1.5, 1.5);
    Schreiben(d, kAenderungitem, begrenzt);
    if (z.regler) SetControl32BitValue(z.regler, SInt32(std::lround(begrenzt * 100)));
    z.angewandt = begrenzt;
    z.zeit = TickCount();
    Nachherneuzeichnen(d);
}

// Sees the dialog's events first. It tracks the two sliders itself, so that their action routines
// can update the previews during the drag, and uses the other events to check for a typed change
// before passing them to Rahmenfilter.
Boolean GammaDialogFilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    if (g_gammadialogzustand && event) {
        GammaDialogZustand& z = *g_gammadialogzustand;
        if (event->what == mouseDown) {
            Point p{};
            ControlPartCode teil = 0;
            ControlRef c = Dialogcontrolunter(d, *event, &p, &teil);
            if (c && teil == kGammaDialogReglerknopf && (c == z.regler || c == z.rec.zoomregler)) {
                const bool zoom = c == z.rec.zoomregler;
                Reglerverfolgen(c, p, teil, zoom ? Zoomaction : GammaDialogRegleraction);
                *item = zoom ? kGammaZoomitem : kRegleritem;
                return true;
            }
        }
        // Return and Enter apply a typed change at once, without the delay, before the key is
        // handled as usual.
        const bool ok = event->what == keyDown && ((event->message & charCodeMask) == '\r' ||
                                                   (event->message & charCodeMask) == 0x03);
        GammaDialogGetipptuebernehmen(d, ok);
    }
    return Rahmenfilter(d, event, item);
}

}  // namespace

void Gammakorrektur(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !GammaDialogP() || !G_dialogposptr) return;
    Parameterrec& p = *GammaDialogP();
    // Taken before the dialog appears; both ways out, the failed dialog and the normal end,
    // release it through Freescreengworlds.
    if (bild->Bildfenster) pv::services::Copyscreentogworld(bild, 0, false, true);
    SInt32& position = G_dialogposptr->pos[kGammadialogposslot];
    DialogRef d = Modalzeichnennoshow(kGammadialogid, position);
    if (!d) {
        pv::services::Freescreengworlds(bild, false);
        return;
    }
    GammaDialogZustand z;
    z.rec.art = kReglergamma;
    // The window refers to the record inside z, so z has to outlive the dialog window.
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&z.rec));
    Useritemsreglervorbereiten(bild, d, &z.rec, kGammaZoomitem);
    {
        DialogItemType typ = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, kRegleritem, &typ, &h, &r);
        z.regler = NewControl(GetDialogWindow(d), &r, Str255(), true, 0, 0, 0, Getslidercdefwith2ticks(),
                              reinterpret_cast<SRefCon>(&z.rec));
        if (z.regler) {
            // The range stands for changes from -1.50 to 1.50 in hundredths, the same limits that
            // typed values get.
            SetControl32BitMinimum(z.regler, -150);
            SetControl32BitMaximum(z.regler, 150);
            SetControl32BitValue(z.regler, 0);
        }
    }
    Schreiben(d, kAenderungitem, 0.0);
    // Gamma values are stored as hundredths: 180 is shown as 1.8.
    Schreiben(d, kBildgammaitem, bild->Gamma / 100.0);
    Schreiben(d, kStandardgammaitem, p.Editdefaultgamma / 100.0);
    Controlstatussetzen(d, kGammaFenstervorschauitem, p.Editfullscreenpreview != 0);
    // The window preview can be chosen only if a screen copy exists.
    Controlflagsetzen(d, kGammaFenstervorschauitem, bild->Screengworld != nullptr);
    Controlstatussetzen(d, kDateigammaitem, p.Editmodifyfilegamma != 0);
    Itemtextselektieren(d, kAenderungitem);
    ShowWindow(GetDialogWindow(d));
    z.zeit = TickCount();

    g_gammadialogzustand = &z;
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, GammaDialogFilter, true, true);
        switch (item) {
            case kReglernavigatoritem: Ausschnittverschieben(d, &z.rec); break;
            case kGammaFenstervorschauitem:
                Checkbox(d, kGammaFenstervorschauitem);
                // Both checkboxes write to the settings at once, so their state also stays after
                // Cancel.
                p.Editfullscreenpreview = Controlstatusholen(d, kGammaFenstervorschauitem) ? 1 : 0;
                Nachherneuzeichnen(d);
                if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
                break;
            case kDateigammaitem:
                Checkbox(d, kDateigammaitem);
                p.Editmodifyfilegamma = Controlstatusholen(d, kDateigammaitem) ? 1 : 0;
                break;
            default: break;
        }
    } while (item != kGammaOk && item != kGammaAbbrechen);
    // Cleared before the dialog is taken down, so a late callback finds no state.
    g_gammadialogzustand = nullptr;

    const bool ok = item == kGammaOk;
    double k = 0;
    if (ok) {
        // Read from the field again, since a change typed just before a click on OK may not have
        // been applied yet.
        k = std::clamp(Lesen(d, kAenderungitem), -1.5, 1.5);
        Schreiben(d, kAenderungitem, k);
        p.Editdefaultgamma = SInt32(std::lround(std::clamp(Lesen(d, kStandardgammaitem), 0.1, 2.9) * 100));
        // The image's gamma value moves with the correction: a field of 1.80 and a change of 0.50
        // store 230. A change of 0 leaves the stored value as it was, though the default gamma is
        // still saved.
        if (k != 0)
            bild->Gamma = SInt32(std::lround(std::clamp(Lesen(d, kBildgammaitem) + k, 0.1, 2.9) * 100));
    }
    ModalLoeschen(d, position);
    Useritemsreglerfreigeben(&z.rec);
    pv::services::Freescreengworlds(bild, !ok);

    bool geaendert = false;
    if (ok && k != 0) {
        // With a selection's working pixels present only those are corrected, otherwise the whole
        // image.
        GWorldPtr gw = z.rec.arbeitspixel ? z.rec.arbeitspixel : bild->Bildgworld;
        // The undo level must hold the state before the correction. Above 8 bits that is the
        // pixels; up to 8 bits the colours live in the palette, so the palette is enough.
        pv::services::Bildretten(bild, kGammaundotext, bild->Bildtiefe > 8 ? kUndoinhaltpixel : kUndoinhaltpalette,
                                 true);
        if (Gammakorrigieren(k, bild, gw, true, true, 0)) {
            Farbpalettesetzen(bild);
            geaendert = true;
        } else {
            pv::services::Aktbildundoaus(bild);
        }
    }
    if (ok) {
        Farbmodussetzen(bild);
        if (bild->Bildfenster)
            pv::services::Fensternamesetzen(bild->Dateispec, bild->Dateivorhanden, bild->Bildveraendert,
                                            bild->Bildfenster, bild);
    }
    // Runs after Cancel too, because the selection's buffers have to be handed back in any case.
    // The last argument is true only if the correction succeeded. The image is marked as changed
    // after this, when the selection is in place again.
    if (z.rec.auswahlpuffer || z.rec.auswahlalpha)
        pv::services::Pvreturnselectiondata(bild, z.rec.auswahlpuffer, z.rec.auswahlalpha, z.rec.auswahlkopie,
                                            ok && geaendert);
    if (geaendert) pv::services::Bildgeaendert(bild, true, true, true, false);
}
