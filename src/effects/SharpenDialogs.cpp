/*
 * Runs the sharpen dialog and the user-filter dialog through one function, SharpenDialog, with a
 * flag that chooses between them. A state record on its stack holds the values in effect; a global
 * pointer gives the slider action and the event filter access to it while the modal loop runs.
 * Slider moves take effect at once, typed values after a delay, and both redraw the after preview,
 * which reads the dialog's fields. After OK the values go into the settings and the filter runs on
 * the selection's pixels or the image, and then the selection's buffers are handed back.
 */
#include "effects/SharpenDialogs.h"

#include <algorithm>

#include "effects/SliderPreview.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/ConvolutionFilters.h"
#include "records/Bildrec.h"
#include "tools/Selection.h"
#include "windows/ImageDrawing.h"
#include "windows/WindowTitles.h"

namespace {

// The numbers belong to two different dialogs and overlap. Item 9 is the strength field in one and
// the first weight in the other, whose weights fill items 9 to 17. Items 12 and 13 are therefore
// radio buttons only when benutzer is false.
enum : SInt16 {
    kSharpenOk = 1,
    kSharpenAbbrechen = 2,
    kStaerketextitem = 9,
    kViereritem = 12,
    kAchteritem = 13,
    kStaerkereglritem = 14,
    kSchaerfenzoomitem = 15,
    kSchaerfenfensteritem = 17,
    kErstesgewicht = 9,
    kBenutzerzoomitem = 18,
    kBenutzerfensteritem = 20,
};
constexpr ControlPartCode kSharpenReglerknopf = 129;
// A tick is about a sixtieth of a second, so this is about three seconds.
constexpr UInt32 kSharpenTippverzoegerung = 180;

struct SharpenZustand {
    Reglerrec rec;
    ControlRef regler = nullptr;
    bool benutzer = false;
    SInt32 staerke = 0;       // the values the after preview shows
    bool vierer = true;
    SInt32 gewichte[9]{};
    UInt32 zeit = 0;          // last event on which the typed values equalled them
};
// Set only while the modal loop runs, as the slider action and the event filter have no parameter
// for the state. Both test it for null.
SharpenZustand* g_sharpenzustand = nullptr;

// The greatest strength depends on the matrix: up to 1000 with four neighbours, up to 50 with
// eight. The after preview uses the same limits.
SInt32 SharpenHoechst(bool vierer) { return vierer ? 1000 : 50; }

void SharpenRegleraction(ControlRef c, ControlPartCode) {
    if (!g_sharpenzustand || c != g_sharpenzustand->regler) return;
    DialogRef d = GetDialogFromWindow(GetControlOwner(c));
    const SInt32 v = GetControl32BitValue(c);
    // The field is written before the preview is redrawn, because the preview reads the field.
    // Storing the value and the time as well keeps SharpenGetippt from taking the new number for a
    // typed one.
    Integersetzen(d, kStaerketextitem, v);
    Itemtextselektieren(d, kStaerketextitem);
    g_sharpenzustand->staerke = v;
    g_sharpenzustand->zeit = TickCount();
    Nachherneuzeichnen(d);
}

// Typed values take effect 180 ticks after they first differ, or at once
// on OK.
void SharpenGetippt(DialogRef d, bool sofort) {
    SharpenZustand& z = *g_sharpenzustand;
    if (!z.benutzer) {
        const SInt32 v = Integerholen(d, kStaerketextitem);
        const bool vierer = Controlstatusholen(d, kViereritem);
        if (v == z.staerke && vierer == z.vierer) {
            // While field and state agree, each call restarts the clock, so the delay counts from
            // the last agreement and not from the last key. If they agreed at tick 1000, a call at
            // 1100 still waits and one at 1181 takes the value, even if typing went on.
            z.zeit = TickCount();
            return;
        }
        if (!sofort && TickCount() - z.zeit <= kSharpenTippverzoegerung) return;
        const SInt32 begrenzt = std::clamp<SInt32>(v, 1, SharpenHoechst(vierer));
        if (z.regler) SetControl32BitValue(z.regler, begrenzt);
        // The field is rewritten only if the value was out of range, for example 0 to 1, or 2000
        // to 1000 with four neighbours.
        if (begrenzt != v) Integersetzen(d, kStaerketextitem, begrenzt);
        z.staerke = begrenzt;
        z.vierer = vierer;
        z.zeit = TickCount();
        Nachherneuzeichnen(d);
        return;
    }
    SInt32 w[9];
    bool gleich = true;
    for (int i = 0; i < 9; ++i) {
        w[i] = Integerholen(d, SInt16(kErstesgewicht + i));
        gleich = gleich && w[i] == z.gewichte[i];
    }
    if (gleich) {
        z.zeit = TickCount();
        return;
    }
    if (!sofort && TickCount() - z.zeit <= kSharpenTippverzoegerung) return;
    std::copy(w, w + 9, z.gewichte);
    z.zeit = TickCount();
    // With sofort the dialog is about to close, so the weights are taken without drawing another
    // preview.
    if (!sofort) Nachherneuzeichnen(d);
}

Boolean SharpenFilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    if (g_sharpenzustand && event) {
        SharpenZustand& z = *g_sharpenzustand;
        if (event->what == mouseDown) {
            Point p{};
            ControlPartCode teil = 0;
            ControlRef c = Dialogcontrolunter(d, *event, &p, &teil);
            if (c && teil == kSharpenReglerknopf && (c == z.regler || c == z.rec.zoomregler)) {
                const bool zoom = c == z.rec.zoomregler;
                // The slider is tracked here with its own action, and its item is reported as hit.
                // Returning true tells the dialog that the event has been dealt with.
                Reglerverfolgen(c, p, teil, zoom ? Zoomaction : SharpenRegleraction);
                *item = zoom ? (z.benutzer ? kBenutzerzoomitem : kSchaerfenzoomitem) : kStaerkereglritem;
                return true;
            }
        }
        const char taste = char(event->message & charCodeMask);
        // Return and Enter (0x03) stand for OK, so typed values are taken at once, before
        // Rahmenfilter handles the key. Other events only check the delay.
        SharpenGetippt(d, event->what == keyDown && (taste == '\r' || taste == 0x03));
    }
    return Rahmenfilter(d, event, item);
}

void SharpenDialog(Bildrec* bild, bool benutzer) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    // Done before the dialog is made, so the path without a dialog has to free the screen copies
    // again.
    if (bild->Bildfenster) Copyscreentogworld(bild, 0, false, true);
    SInt32& position = G_dialogposptr->pos[benutzer ? kBenutzerfilterdialogposslot : kSchaerfendialogposslot];
    DialogRef d = Modalzeichnennoshow(benutzer ? kBenutzerfilterdialogid : kSchaerfendialogid, position);
    if (!d) {
        Freescreengworlds(bild, false);
        return;
    }
    SharpenZustand z;
    z.benutzer = benutzer;
    z.rec.art = benutzer ? kReglerbenutzerfilter : kReglerschaerfen;
    // Must come before the user items are installed and the window is shown, since their drawing
    // procedures find the record through this reference value.
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&z.rec));
    const SInt16 fensteritem = benutzer ? kBenutzerfensteritem : kSchaerfenfensteritem;
    if (!benutzer) {
        z.vierer = p.Edgenormal != 0;
        z.staerke = std::clamp<SInt32>(p.Edgepercent, 1, SharpenHoechst(z.vierer));
        Integersetzen(d, kStaerketextitem, z.staerke);
        Radiobuttons(d, kViereritem, kAchteritem, z.vierer ? kViereritem : kAchteritem);
    } else {
        for (int i = 0; i < 9; ++i) {
            z.gewichte[i] = p.Userdefinedfilter[i / 3][i % 3];
            Integersetzen(d, SInt16(kErstesgewicht + i), z.gewichte[i]);
        }
    }
    Useritemsreglervorbereiten(bild, d, &z.rec, benutzer ? kBenutzerzoomitem : kSchaerfenzoomitem);
    if (!benutzer) {
        DialogItemType typ = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, kStaerkereglritem, &typ, &h, &r);
        z.regler = NewControl(GetDialogWindow(d), &r, Str255(), true, 0, 0, 0, Getslidercdefwithticks(),
                              reinterpret_cast<SRefCon>(&z.rec));
        if (z.regler) {
            // The control is made with an empty range, so minimum and maximum are set before the
            // value; otherwise the value would be pinned to the old range.
            SetControl32BitMinimum(z.regler, 1);
            SetControl32BitMaximum(z.regler, SharpenHoechst(z.vierer));
            SetControl32BitValue(z.regler, z.staerke);
        }
        Itemtextselektieren(d, kStaerketextitem);
    } else {
        // Starts in the middle of the nine weights, item 13.
        Itemtextselektieren(d, kErstesgewicht + 4);
    }
    Controlstatussetzen(d, fensteritem, p.Editfullscreenpreview != 0);
    // Without a screen copy there is nothing to preview in the image's window, so the checkbox is
    // disabled.
    Controlflagsetzen(d, fensteritem, bild->Screengworld != nullptr);
    ShowWindow(GetDialogWindow(d));
    z.zeit = TickCount();

    g_sharpenzustand = &z;
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, SharpenFilter, true, true);
        if (item == fensteritem) {
            Checkbox(d, fensteritem);
            p.Editfullscreenpreview = Controlstatusholen(d, fensteritem) ? 1 : 0;
            Nachherneuzeichnen(d);
            if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
        } else if (item == kReglernavigatoritem) {
            Ausschnittverschieben(d, &z.rec);
        } else if (!benutzer && (item == kViereritem || item == kAchteritem)) {
            // The buttons are switched before the redraw, because the preview reads them. The
            // strength itself is not changed here.
            Radiobuttons(d, kViereritem, kAchteritem, item);
            z.vierer = item == kViereritem;
            if (z.regler) SetControl32BitMaximum(z.regler, SharpenHoechst(z.vierer));
            Nachherneuzeichnen(d);
        }
    } while (item != kSharpenOk && item != kSharpenAbbrechen);
    const bool ok = item == kSharpenOk;
    // A click on OK may come before the delay is over, so the fields are read once more while the
    // dialog and the global pointer still exist.
    if (ok) SharpenGetippt(d, true);
    g_sharpenzustand = nullptr;

    // The user item procedures are released after the dialog that calls them has gone.
    ModalLoeschen(d, position);
    Useritemsreglerfreigeben(&z.rec);
    Freescreengworlds(bild, !ok);

    GWorldPtr gw = z.rec.arbeitspixel ? z.rec.arbeitspixel : bild->Bildgworld;
    if (ok && !benutzer) {
        const bool vierer = z.vierer;
        // Clamped again because switching the matrix leaves the strength alone. A strength of 800
        // set with four neighbours is still 800 after changing to eight, and becomes 50 here.
        const SInt32 staerke = std::clamp<SInt32>(z.staerke, 1, SharpenHoechst(vierer));
        p.Edgepercent = SInt16(staerke);
        p.Edgenormal = vierer ? 1 : 0;
        Dokantenverstaerkung(bild, staerke, vierer ? kMatrixvierer : kMatrixachter, gw, false);
    } else if (ok) {
        // Matrixanwenden receives no weights as arguments, so they are stored in the settings
        // before the call.
        for (int i = 0; i < 9; ++i) p.Userdefinedfilter[i / 3][i % 3] = z.gewichte[i];
        Matrixanwenden(bild, kMatrixbenutzer, gw, false);
    }
    // Buffers taken from the selection go back after Abbrechen too; ok tells which way the dialog
    // ended.
    if (z.rec.auswahlpuffer || z.rec.auswahlalpha)
        Pvreturnselectiondata(bild, z.rec.auswahlpuffer, z.rec.auswahlalpha, z.rec.auswahlkopie, ok);
}

}  // namespace

void Kantenverstaerkung(Bildrec* bild) { SharpenDialog(bild, false); }
void Benutzerdefiniertesfilter(Bildrec* bild) { SharpenDialog(bild, true); }
