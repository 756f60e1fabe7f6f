/*
 * Scales a picture's size and resolution and picks its depth and palette from the settings behind
 * G_origingParameterPtr, which the user can first edit in a modal dialog. Datenvariieren fills the
 * dialog from those settings, loops until OK or Cancel, stores the items on OK and passes the
 * caller's values to Vektorwahlanwenden for the arithmetic. Meanwhile the event filter refreshes a
 * preview through Ergebniszeigen, which does its own scaling from the dialog items and the
 * starting size in g_werte. A change to the scaling rules therefore concerns both functions.
 */
#include "processing/PictureSize.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Utilities.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 kDialog = 168;
constexpr SInt16 kPositionsslot = 191;
// The three size choices must stay consecutive: Datenvariieren adds the stored kind 0 to 2 to
// kBehalten and tests clicks as a range.
enum : SInt16 {
    kOk = 1,
    kAbbrechen = 2,
    kBreite = 7,
    kHoehe = 8,
    kHres = 9,
    kVres = 10,
    kBehalten = 15,
    kPixelgroesse = 16,
    kAufloesung = 17,
    kNachbreite = 18,
    kNachhoehe = 19,
    kNeuebreite = 20,
    kNeuehoehe = 21,
    kNeuehres = 26,
    kNeuevres = 27,
    kProportional = 30,
    kUnproportional = 31,
    kErgebnisbreite = 32,
    kErgebnishoehe = 33,
    kErgebnishres = 38,
    kErgebnisvres = 39,
    kTiefenmenue = 40,
    kPalettenmenue = 41,
    kTiefeaendern = 42,
    kGleichewahl = 48,
};

// A missing resolution counts as 72 dpi, which also keeps the divisions in Vektorwahlanwenden away
// from zero.
inline double Aufloesung(double v) { return v > 0 ? v : 72.0; }
inline SInt32 Runden(double v) { return SInt32(std::lround(v)); }

// The palette of an indexed depth: the system table of the depth, or its
// grey ramp (tables 33 to 40).
void Palettesetzen(RGBColor* palette, SInt32 tiefe, bool grau) {
    // Depths above 8 are direct colour and leave the palette untouched.
    if (!palette || tiefe > 8) return;
    CTabHandle tab = GetCTable(short(grau ? tiefe + 32 : tiefe));
    if (!tab || !*tab) return;
    // ctSize is the index of the last entry, hence the + 1. The other two limits keep the copy
    // within the depth's colours and the 256 entries of `palette`: 16 at depth 4.
    const SInt32 n = std::min<SInt32>({SInt32((*tab)->ctSize) + 1, SInt32(1) << tiefe, 256});
    for (SInt32 i = 0; i < n; ++i) palette[i] = (*tab)->ctTable[i].rgb;
    DisposeCTable(tab);
}

// The values the dialog shows while it runs; the filter reads them.
struct Dialogwerte {
    SInt32 breite = 0, hoehe = 0;
};
// Set before the dialog's first preview and left alone while it runs, so each preview starts from
// the original size and rounding does not build up.
Dialogwerte g_werte;

void Zahlzeigen(DialogRef d, SInt16 item, SInt32 wert) {
    Str255 alt;
    Itemtextholen(d, item, alt);
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(wert));
    if (alt != Str255(text)) ItemTextSetzen(d, item, Str255(text));
}

// The result items from the controls, written only when they change; the
// palette popup only for an indexed depth, the proportion only for a size.
void Ergebniszeigen(DialogRef d) {
    const SInt32 b = g_werte.breite, h = g_werte.hoehe;
    SInt32 rb = b, rh = h, rx = Integerholen(d, kHres), ry = Integerholen(d, kVres);
    if (Controlstatusholen(d, kPixelgroesse)) {
        rb = Integerholen(d, kNeuebreite), rh = Integerholen(d, kNeuehoehe);
        if (Controlstatusholen(d, kProportional)) {
            // The leading side sets one factor for both. With 400 x 300 and a new width of 200, f
            // is 0.5 and the result is 200 x 150. A zero original height falls back to the width,
            // and if that is zero too, the typed numbers stand.
            if (Controlstatusholen(d, kNachhoehe) && h > 0) {
                const double f = double(Integerholen(d, kNeuehoehe)) / h;
                rb = Runden(b * f), rh = Runden(h * f);
            } else if (b > 0) {
                const double f = double(Integerholen(d, kNeuebreite)) / b;
                rb = Runden(b * f), rh = Runden(h * f);
            }
        }
    } else if (Controlstatusholen(d, kAufloesung)) {
        // The lower limit of 1 guards the divisions below against an empty or zero resolution
        // item. A width of 400 at 72 dpi shown at 144 becomes 800.
        const SInt32 x = std::max<SInt32>(1, Integerholen(d, kHres)), y = std::max<SInt32>(1, Integerholen(d, kVres));
        rx = Integerholen(d, kNeuehres), ry = Integerholen(d, kNeuevres);
        rb = Runden(double(b) * rx / x), rh = Runden(double(h) * ry / y);
    }
    Zahlzeigen(d, kErgebnisbreite, rb);
    Zahlzeigen(d, kErgebnishoehe, rh);
    Zahlzeigen(d, kErgebnishres, rx);
    Zahlzeigen(d, kErgebnisvres, ry);
    // Menu entries 1 to 4 stand for the depths 1, 2, 4 and 8, following the shift in
    // Vektorwahlanwenden; deeper images have no palette.
    Controlflagsetzen(d, kPalettenmenue, Popupcontrolwertholen(d, kTiefenmenue) <= 4);
    const bool groesse = Controlstatusholen(d, kPixelgroesse);
    Controlflagsetzen(d, kProportional, groesse);
    Controlflagsetzen(d, kUnproportional, groesse);
}

// The preview is refreshed before Rahmenfilter handles the event, and that filter's answer is
// returned unchanged.
Boolean Groessenfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item) {
    Ergebniszeigen(dialog);
    return Rahmenfilter(dialog, event, item);
}

}  // namespace

// Reads the settings without a null test, so they must exist before the call; Datenvariieren
// checks this first.
void Vektorwahlanwenden(SInt32& breite, SInt32& hoehe, double& hres, double& vres, SInt32& tiefe, RGBColor* palette) {
    const Parameterrec& p = *G_origingParameterPtr;
    // A stored size or resolution of 0 or below (never chosen) leaves that
    // value as it is instead of making an empty picture.
    switch (p.Vectorizekind) {
        case 1:
            if (p.Vectorizeproportional) {
                // Openpictpropref 1 makes the height lead, any other value the width. From 400 x
                // 300 a stored height of 150 gives f = 0.5 and 200 x 150.
                const SInt32 ziel = p.Openpictpropref == 1 ? p.Vectorizeheight : p.Vectorizewidth;
                const SInt32 jetzt = p.Openpictpropref == 1 ? hoehe : breite;
                if (ziel > 0 && jetzt > 0) {
                    const double f = double(ziel) / jetzt;
                    breite = Runden(breite * f), hoehe = Runden(hoehe * f);
                }
            } else {
                if (p.Vectorizewidth > 0) breite = p.Vectorizewidth;
                if (p.Vectorizeheight > 0) hoehe = p.Vectorizeheight;
            }
            break;
        case 2:
            if (p.Vectorizexdpi > 0) {
                // The size must be scaled before `hres` is overwritten, because the old resolution
                // is the divisor: 400 pixels at 72 dpi become 1667 at 300. Each axis is handled on
                // its own.
                breite = Runden(double(p.Vectorizexdpi) * breite / Aufloesung(hres));
                hres = p.Vectorizexdpi;
            }
            if (p.Vectorizeydpi > 0) {
                hoehe = Runden(double(p.Vectorizeydpi) * hoehe / Aufloesung(vres));
                vres = p.Vectorizeydpi;
            }
            break;
        default: break;
    }
    if (p.Openvectorchangedepth == 1) {
        // The stored value is a menu position: 1 gives depth 1, 4 gives 8 and 6 gives 32. The
        // clamp keeps the shift in range.
        tiefe = SInt32(1) << (std::clamp<SInt32>(p.Openvectorchangebits, 1, 6) - 1);
        Palettesetzen(palette, tiefe, p.Openvectorchangekind == 2);
    }
}

bool Datenvariieren(SInt32& breite, SInt32& hoehe, double& hres, double& vres, SInt32& tiefe, RGBColor* palette,
                    bool batch, bool& abgebrochen, Vektorwahlrec* optionen) {
    // A missing settings record counts as scaling switched off.
    if (!G_origingParameterPtr || !G_origingParameterPtr->Vectorizescale) return true;
    if (optionen && optionen->Ohnefrage != 0) {
        Vektorwahlanwenden(breite, hoehe, hres, vres, tiefe, palette);
        return true;
    }
    Parameterrec& p = *G_origingParameterPtr;
    // Zero marks a value that was never chosen; it is filled from the picture so that the dialog
    // opens with usable numbers.
    if (p.Vectorizewidth == 0) p.Vectorizewidth = breite;
    if (p.Vectorizeheight == 0) p.Vectorizeheight = hoehe;
    if (p.Vectorizexdpi == 0) p.Vectorizexdpi = Runden(Aufloesung(hres));
    if (p.Vectorizeydpi == 0) p.Vectorizeydpi = Runden(Aufloesung(vres));

    Mausformsetzen(kMausformPfeil);
    SInt32& position = G_dialogposptr->pos[kPositionsslot];
    DialogRef d = Modalzeichnennoshow(kDialog, position);
    if (!d) return true;  // no dialog: the picture keeps its size
    g_werte = Dialogwerte{breite, hoehe};
    Integersetzen(d, kBreite, breite);
    Integersetzen(d, kHoehe, hoehe);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", Aufloesung(hres));
    ItemTextSetzen(d, kHres, Str255(text));
    std::snprintf(text, sizeof text, "%.1f", Aufloesung(vres));
    ItemTextSetzen(d, kVres, Str255(text));
    // The clamp keeps an out-of-range stored kind on one of the three buttons.
    Radiobuttons(d, kBehalten, kAufloesung, SInt16(kBehalten + std::clamp<SInt32>(p.Vectorizekind, 0, 2)));
    Radiobuttons(d, kNachbreite, kNachhoehe, p.Openpictpropref == 1 ? kNachhoehe : kNachbreite);
    Radiobuttons(d, kProportional, kUnproportional, p.Vectorizeproportional ? kProportional : kUnproportional);
    Integersetzen(d, kNeuebreite, p.Vectorizewidth);
    Integersetzen(d, kNeuehoehe, p.Vectorizeheight);
    Integersetzen(d, kNeuehres, p.Vectorizexdpi);
    Integersetzen(d, kNeuevres, p.Vectorizeydpi);
    Popcontrolwertsetzen(d, kTiefenmenue, SInt16(std::clamp<SInt32>(p.Openvectorchangebits, 1, 6)));
    Popcontrolwertsetzen(d, kPalettenmenue, p.Openvectorchangekind == 2 ? 2 : 1);
    Controlstatussetzen(d, kTiefeaendern, p.Openvectorchangedepth == 1);
    Controlstatussetzen(d, kGleichewahl, optionen && optionen->Ohnefrage != 0);
    if (!batch || !optionen) HideDialogItem(d, kGleichewahl);
    // The preview reads the controls, so it can only be computed once they are all set. The window
    // is shown afterwards, with its results already in place.
    Ergebniszeigen(d);
    Itemtextselektieren(d, kNeuebreite);
    ShowWindow(GetDialogWindow(d));

    SInt16 item = 0;
    do {
        // Clicks on radio buttons and checkboxes only change the controls here; the settings stay
        // untouched until OK.
        Modalwartenauftaste(d, item, Groessenfilter, true, true);
        if (item >= kBehalten && item <= kAufloesung) Radiobuttons(d, kBehalten, kAufloesung, item);
        if (item == kNachbreite || item == kNachhoehe) Radiobuttons(d, kNachbreite, kNachhoehe, item);
        if (item == kProportional || item == kUnproportional) Radiobuttons(d, kProportional, kUnproportional, item);
        if (item == kTiefeaendern || item == kGleichewahl) Checkbox(d, item);
    } while (item != kOk && item != kAbbrechen);

    if (item == kOk) {
        // The items have to be read before ModalLoeschen removes the dialog.
        p.Vectorizekind = Controlstatusholen(d, kPixelgroesse) ? 1 : Controlstatusholen(d, kAufloesung) ? 2 : 0;
        p.Vectorizewidth = Integerholen(d, kNeuebreite);
        p.Vectorizeheight = Integerholen(d, kNeuehoehe);
        p.Vectorizexdpi = Integerholen(d, kNeuehres);
        p.Vectorizeydpi = Integerholen(d, kNeuevres);
        p.Openvectorchangedepth = Controlstatusholen(d, kTiefeaendern) ? 1 : 0;
        p.Openvectorchangebits = Popupcontrolwertholen(d, kTiefenmenue);
        p.Openvectorchangekind = Popupcontrolwertholen(d, kPalettenmenue);
        p.Vectorizeproportional = Controlstatusholen(d, kProportional) ? 1 : 0;
        p.Openpictpropref = Controlstatusholen(d, kNachhoehe) ? 1 : 0;
        if (optionen && batch) optionen->Ohnefrage = Controlstatusholen(d, kGleichewahl) ? 1 : 0;
    }
    ModalLoeschen(d, position);
    if (item != kOk) {
        abgebrochen = true;
        return false;
    }
    // The choice is applied from the settings just stored, so the dialog and the no-questions path
    // give the same result.
    Vektorwahlanwenden(breite, hoehe, hres, vres, tiefe, palette);
    Mausformsetzen(kMausformUhr);
    return true;
}
