/*
 * Runs the modal slider dialogs for unsharp masking and local contrast through one shared routine,
 * driven by a constant table per dialog. The global parameter record holds the working values:
 * slider drags and typed text both write there at once and then have the preview redrawn. While
 * the modal loop runs, a file-wide pointer gives the event filter and the slider callback access
 * to the dialog's state on the stack. After OK the texts are read a last time, the dialog and
 * screen copies are released, and then the filter runs on the selection buffer or, without one, on
 * the whole image.
 */
#include "effects/UnsharpDialogs.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvGWorld.h"
#include "effects/SliderPreview.h"
#include "effects/Undo.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/ModalDialogs.h"
#include "foundation/RealNumbers.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/DepthChange.h"
#include "processing/GaussianBlur.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/ImageDrawing.h"
#include "windows/WindowTitles.h"

namespace {

enum : SInt16 {
    kUnsharpDialogsOk = 1,
    kUnsharpDialogsAbbrechen = 2,
    kZoom = 9,
    kFenstervorschau = 11,
    kRadiusregler = 12,
    kRadiustext = 13,
    kStaerkeregler = 15,
    kStaerketext = 16,
    kSchwelleregler = 18,
    kSchwelletext = 19,
};
constexpr ControlPartCode kReglerknopf = 129;

// One slider of a dialog: where it lies, its text, range and setting.
struct Regler {
    SInt16 item, text;
    SInt32 minimum, maximum;
    // A pointer to member lets the same loops read and write a different setting for each slider.
    SInt32 Parameterrec::*einstellung;
    int nachkomma;  // the radius shows hundredths as pixels with 2 decimals
};

// Only the first anzahl entries of regler are filled, so every loop must stop there.
struct Dialogart {
    SInt16 id, posslot, art, undotext;
    int anzahl;
    Regler regler[3];
};

// Radii are stored in hundredths: 10 to 10000 means 0.10 to 100.00 pixels.
const Dialogart kUnscharf{kUnscharfdialogid, kUnscharfdialogposslot, kReglerunscharf, kUndotextunscharf, 3,
                          {{kRadiusregler, kRadiustext, 10, 10000, &Parameterrec::Editunsharopmaskradius, 2},
                           {kStaerkeregler, kStaerketext, 1, 500, &Parameterrec::Editunsharopmaskamount, 0},
                           {kSchwelleregler, kSchwelletext, 0, 255, &Parameterrec::Editunsharopmaskthreshold, 0}}};
// The empty third entry has a null setting pointer; anzahl = 2 keeps the loops away from it.
const Dialogart kLokalkontrast{kLokalkontrastdialogid, kLokalkontrastdialogposslot, kReglerlokalkontrast,
                               kUndotextlokalkontrast, 2,
                               {{kRadiusregler, kRadiustext, 10, 20000, &Parameterrec::Editlocalcontrastradius, 2},
                                {kStaerkeregler, kStaerketext, 1, 500, &Parameterrec::Editlocalcontrastamount, 0},
                                {}}};

// Lives on the stack of Dialogausfuehren. The window's refcon and the sliders point to rec, so it
// must outlast the dialog.
struct UnsharpDialogsZustand {
    const Dialogart* art = nullptr;
    Reglerrec rec;
};
// Non-null only while the modal loop runs; the callbacks take no state argument and find it here.
UnsharpDialogsZustand* g_unsharpDialogsZustand = nullptr;

Parameterrec& UnsharpDialogsP() { return *G_origingParameterPtr; }

void Textschreiben(DialogRef d, const Regler& r, SInt32 wert, bool alsreal) {
    if (r.nachkomma > 0 || alsreal) {
        Str255 s;
        Extendedinstring(r.nachkomma > 0 ? wert / 100.0 : double(wert), 2, s, false);
        ItemTextSetzen(d, r.text, s);
    } else {
        Integersetzen(d, r.text, wert);
    }
}

// The value typed into a slider's text, in the setting's units and range.
SInt32 Textlesen(DialogRef d, const Regler& r) {
    // Typing 1.5 as a radius gives 150. Rounding matters because 0.29 * 100 comes out just below
    // 29 and would be cut to 28.
    const double v = r.nachkomma > 0 ? Holeitemtextalsextended(d, r.text) * 100 : double(Integerholen(d, r.text));
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (!std::isfinite(v)) return r.minimum;
    return SInt32(std::clamp(std::round(v), double(r.minimum), double(r.maximum)));
}

// A slider moved: its value into the setting and the text, the text
// selected, the after item redrawn.
void Regleraction(ControlRef c, ControlPartCode) {
    if (!g_unsharpDialogsZustand || !c) return;
    DialogRef d = GetDialogFromWindow(GetControlOwner(c));
    const Dialogart& a = *g_unsharpDialogsZustand->art;
    for (int i = 0; i < a.anzahl; ++i) {
        // The slider's index in rec is also its row in the table, so both arrays must keep the
        // same order.
        if (g_unsharpDialogsZustand->rec.regler[i] != c) continue;
        const Regler& r = a.regler[i];
        const SInt32 wert = std::clamp(GetControl32BitValue(c), r.minimum, r.maximum);
        // The callback repeats while the mouse is held; an unchanged value must not trigger
        // another costly preview.
        if (wert == UnsharpDialogsP().*r.einstellung) return;
        UnsharpDialogsP().*r.einstellung = wert;
        Textschreiben(d, r, wert, r.item == kStaerkeregler);
        Itemtextselektieren(d, r.text);
        Nachherneuzeichnen(d);
    }
}

// Handles clicks on the sliders itself, compares the text fields with the settings on other
// events, and leaves everything else to Rahmenfilter.
Boolean Filter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    if (g_unsharpDialogsZustand && event) {
        UnsharpDialogsZustand& z = *g_unsharpDialogsZustand;
        if (event->what == mouseDown) {
            Point p{};
            ControlPartCode teil = 0;
            ControlRef c = Dialogcontrolunter(d, *event, &p, &teil);
            if (c && teil != 0) {
                if (c == z.rec.zoomregler) {
                    Reglerverfolgen(c, p, teil, Zoomaction);
                    *item = kZoom;
                    return true;
                }
                for (int i = 0; i < z.art->anzahl; ++i)
                    if (c == z.rec.regler[i]) {
                        Reglerverfolgen(c, p, teil, Regleraction);
                        *item = z.art->regler[i].item;
                        // Returning true with the item set ends handling here, so the same click
                        // is not tracked a second time.
                        return true;
                    }
            }
        }
        // Typed values count at once.
        bool neu = false;
        for (int i = 0; i < z.art->anzahl; ++i) {
            const Regler& r = z.art->regler[i];
            // The value is already clamped: 900 typed as strength counts as 500. The text stays as
            // typed, so the user can go on editing it.
            const SInt32 wert = Textlesen(d, r);
            if (wert == UnsharpDialogsP().*r.einstellung) continue;
            UnsharpDialogsP().*r.einstellung = wert;
            if (z.rec.regler[i]) SetControl32BitValue(z.rec.regler[i], wert);
            neu = true;
        }
        // One redraw covers all fields changed in this pass.
        if (neu) Nachherneuzeichnen(d);
    }
    return Rahmenfilter(d, event, item);
}

void Dialogausfuehren(Bildrec* bild, const Dialogart& art) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = UnsharpDialogsP();
    // Stored settings may lie outside the table's range, so they are limited before sliders and
    // texts show them.
    for (int i = 0; i < art.anzahl; ++i)
        p.*art.regler[i].einstellung = std::clamp(p.*art.regler[i].einstellung, art.regler[i].minimum,
                                                 art.regler[i].maximum);
    if (bild->Bildfenster) Copyscreentogworld(bild, 0, false, true);
    SInt32& position = G_dialogposptr->pos[art.posslot];
    DialogRef d = Modalzeichnennoshow(art.id, position);
    if (!d) {
        // The screen copy was made before the dialog, so this early exit has to release it too.
        Freescreengworlds(bild, false);
        return;
    }
    UnsharpDialogsZustand z;
    z.art = &art;
    z.rec.art = art.art;
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&z.rec));
    Useritemsreglervorbereiten(bild, d, &z.rec, kZoom);
    for (int i = 0; i < art.anzahl; ++i) {
        const Regler& r = art.regler[i];
        DialogItemType typ = 0;
        Handle h = nullptr;
        Rect rect{};
        GetDialogItem(d, r.item, &typ, &h, &rect);
        z.rec.regler[i] = NewControl(GetDialogWindow(d), &rect, Str255(), true, 0, 0, 0, Getslidercdefwithticks(),
                                     reinterpret_cast<SRefCon>(&z.rec));
        if (z.rec.regler[i]) {
            // The control starts with the range 0 to 0. The limits must be set before the value,
            // or the value would be clipped to 0.
            SetControl32BitMinimum(z.rec.regler[i], r.minimum);
            SetControl32BitMaximum(z.rec.regler[i], r.maximum);
            SetControl32BitValue(z.rec.regler[i], p.*r.einstellung);
        }
        Textschreiben(d, r, p.*r.einstellung, false);
    }
    Controlstatussetzen(d, kFenstervorschau, p.Editfullscreenpreview != 0);
    // The full-window preview can be switched on only if a screen copy exists.
    Controlflagsetzen(d, kFenstervorschau, bild->Screengworld != nullptr);
    Itemtextselektieren(d, kRadiustext);
    ShowWindow(GetDialogWindow(d));

    g_unsharpDialogsZustand = &z;
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, Filter, true, true);
        if (item == kFenstervorschau) {
            Checkbox(d, kFenstervorschau);
            p.Editfullscreenpreview = Controlstatusholen(d, kFenstervorschau) ? 1 : 0;
            Nachherneuzeichnen(d);
            // The image window is repainted as well, since the preview there has just been
            // switched on or off.
            if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
        } else if (item == kReglernavigatoritem) {
            Ausschnittverschieben(d, &z.rec);
        }
    } while (item != kUnsharpDialogsOk && item != kUnsharpDialogsAbbrechen);
    // Cleared before the dialog goes away, so a late callback finds null and does nothing.
    g_unsharpDialogsZustand = nullptr;
    // A value typed just before OK still counts.
    if (item == kUnsharpDialogsOk)
        for (int i = 0; i < art.anzahl; ++i) p.*art.regler[i].einstellung = Textlesen(d, art.regler[i]);

    // The texts have to be read before this point, because their items go with the dialog.
    ModalLoeschen(d, position);
    Useritemsreglerfreigeben(&z.rec);
    Freescreengworlds(bild, item != kUnsharpDialogsOk);

    bool geaendert = false;
    if (item == kUnsharpDialogsOk) {
        // Without a selection buffer this is null, and the whole image is used below.
        GWorldPtr gw = bild->Markierungsgworld;
        bool weiter = true;
        if (art.art == kReglerlokalkontrast || bild->Bildtiefe == 32) Bildretten(bild, art.undotext, kUndoinhaltpixel, true);
        if (!gw) {
            weiter = Pixmapnach32bit(bild, true, kUndotextunscharf, 0);
            // Fetched after the depth conversion, so that a buffer exchanged there is not used
            // through an old pointer.
            gw = bild->Bildgworld;
        }
        if (weiter && gw) {
            const OSErr fehler =
                art.art == kReglerunscharf
                    ? Truecolorunsharpmask(gw, p.Editunsharopmaskradius, p.Editunsharopmaskamount,
                                           p.Editunsharopmaskthreshold, true, 0)
                    : Truecolorenhancelocalcontrast(gw, p.Editlocalcontrastradius, p.Editlocalcontrastamount, true, 0);
            if (fehler == memFullErr) {
                SInt32 b = 0, h = 0;
                PrvGetGWorldSize(gw, &b, &h);
                // The size is computed in 64 bits and capped: 30000 x 30000 pixels need 3600000000
                // bytes, which is passed on as 2147483647.
                Keinspeicher(SInt32(std::min<SInt64>(SInt64(b) * h * 4, 0x7FFFFFFF)), b, h, 32, 0);
            } else {
                geaendert = true;
            }
        }
    }
    // Selection data taken for the preview is handed back after Cancel too; geaendert tells
    // whether the pixels were filtered.
    if (z.rec.auswahlpuffer || z.rec.auswahlalpha)
        Pvreturnselectiondata(bild, z.rec.auswahlpuffer, z.rec.auswahlalpha, z.rec.auswahlkopie, geaendert);
    if (geaendert) Bildgeaendert(bild, true, true, true, true);
}

}  // namespace

void Unsharpmask(Bildrec* bild) { Dialogausfuehren(bild, kUnscharf); }
// Uses only radius and strength; the unsharp settings, threshold included, stay untouched.
void Enhancelocalcontrast(Bildrec* bild) { Dialogausfuehren(bild, kLokalkontrast); }
