/*
 * Lets the user set a new pixel size, print size or resolution for an image, then applies it, and
 * can also repeat the last scaling without asking. Skalieren fills a Zustand from the image and
 * the settings, runs the modal dialog on it and hands it to Anwenden, which calls the scaler and
 * sets the resolution. While the dialog is up, Skalierenfilter reaches the same Zustand through
 * g_zustand and calls Neuberechnen once typing pauses; Neuberechnen updates the numbers and
 * Anzeigen writes them back. Units and the resampling switch live in the settings record, so the
 * reading and writing helpers look there instead of at the controls. Bildskalieren scales without
 * a dialog or a Zustand.
 */
#include "effects/ScaleDialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "effects/EffectCommands.h"
#include "effects/Scaling.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/FilmKinds.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RealNumbers.h"
#include "foundation/Strings.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "windows/WindowFrame.h"
#include "windows/WindowTitles.h"

namespace {

// Item numbers in the dialog's item list, so they have to match the resource. kHoehefuehrt must
// stay one above kBreitefuehrt, because Dialogeinrichten picks the radio button by adding 0 or 1.
// Items 31 to 33 must stay last, because Letzteitemsanhaengen cuts off everything after item 30.
enum : SInt16 {
    kScaleDialogOk = 1,
    kScaleDialogAbbrechen = 2,
    kProportional = 3,
    kAlleframes = 4,
    kEinheitbreite = 7,
    kEinheithoehe = 8,
    kKlammerpixel = 9,
    kDruckbreite = 10,
    kDruckhoehe = 11,
    kAufloesungx = 14,
    kEinheitdruckbreite = 15,
    kEinheitdruckhoehe = 16,
    kKlammerdruck = 17,
    kEinheitaufloesungx = 19,
    kScaleDialogResampling = 20,
    kAufloesungy = 21,
    kEinheitaufloesungy = 23,
    kDither = 25,
    kSpeicher = 27,
    kBreitefuehrt = 28,
    kHoehefuehrt = 29,
    kMethode = 30,
    kGamma = 31,
    kBreite = 32,
    kHoehe = 33,
};
constexpr SInt16 kLetzteitems = 3;  // items 31 to 33 come from 1601 or 1602
// Lengths in centimetres are divided by this to get inches, while resolutions per centimetre are
// multiplied by it to get pixels per inch.
constexpr double kZollcm = 2.54;
constexpr UInt32 kTippause = 60;    // ticks after the last key before fields are recomputed

// The dialog's state: source size, target size and resolutions, the texts of
// the fields as last written, the tick of the last key.
struct Zustand {
    // Belongs to the caller. It stays null in the temporary state that Letzteskalierung builds, so
    // Letzterzielwert may read just the source size.
    Bildrec* bild = nullptr;
    SInt32 quellbreite = 0, quellhoehe = 0;
    // Usually whole numbers, but a target taken over from the last percentages can be fractional:
    // 50 % of 601 is 300.5.
    double breite = 0, hoehe = 0;          // pixels
    double xaufloesung = 72, yaufloesung = 72;  // pixels per inch
    Str255 texte[6];                       // items 32, 33, 10, 11, 14, 21
    UInt32 letztetaste = 0;
};
// The event filter receives no pointer of its own, so the state reaches it here. It points to a
// local variable of Skalieren and is set just for the duration of the dialog loop.
Zustand* g_zustand = nullptr;
// The order is shared with Zustand::texte and with the indexes passed to Geaendert: 0 and 1 are
// the pixel fields, 2 and 3 the print size, 4 and 5 the resolution. A change here has to be made
// in all three places.
constexpr SInt16 kFelder[6] = {kBreite, kHoehe, kDruckbreite, kDruckhoehe, kAufloesungx, kAufloesungy};

// Dereferences the pointer unchecked. Skalieren and Bildskalieren test it before their first call;
// whoever calls Letzteskalierung needs the settings to exist already.
Parameterrec& P() { return *G_origingParameterPtr; }

// Unit 1 means percent and any other value pixels. Every item other than kBreite is taken for the
// height.
bool Prozent(SInt16 feld) { return (feld == kBreite ? P().Editscalesizewidth : P().Editscalesizeheight) == 1; }

// Halves go away from zero, so 300.5 becomes 301.
SInt32 Runden(double v) { return SInt32(std::lround(v)); }

void Zahlsetzen(DialogRef d, SInt16 item, double v, SInt16 dezimalen) {
    Str255 s;
    Extendedinstring(v, dezimalen, s, false);
    ItemTextSetzen(d, item, s);
}

// Writes every field from the state, in the units of their popups.
void Anzeigen(DialogRef d, Zustand& z) {
    const Parameterrec& p = P();
    for (SInt16 feld : {kBreite, kHoehe}) {
        const double pixel = feld == kBreite ? z.breite : z.hoehe;
        const SInt32 quelle = feld == kBreite ? z.quellbreite : z.quellhoehe;
        if (Prozent(feld))
            Zahlsetzen(d, feld, pixel * 100.0 / double(quelle), 2);
        else
            Integersetzen(d, feld, Runden(pixel));
    }
    const double faktor = 1.0;
    // Print size in inches is pixels over pixels per inch: 720 pixels at 72 give 10 inches, shown
    // as 25.4 when the unit is centimetres.
    const double zollbreite = z.breite / z.xaufloesung * faktor, zollhoehe = z.hoehe / z.yaufloesung * faktor;
    Zahlsetzen(d, kDruckbreite, p.Editscaleoutputwidth == 1 ? zollbreite : zollbreite * kZollcm, 3);
    Zahlsetzen(d, kDruckhoehe, p.Editscaleoutputheight == 1 ? zollhoehe : zollhoehe * kZollcm, 3);
    // A resolution per centimetre is the smaller number, hence the division: 72 per inch appears
    // as 28.35.
    Zahlsetzen(d, kAufloesungx, p.Editscaleoutputxres == 1 ? z.xaufloesung : z.xaufloesung / kZollcm, 2);
    Zahlsetzen(d, kAufloesungy, p.Editscaleoutputyres == 1 ? z.yaufloesung : z.yaufloesung / kZollcm, 2);
    Str255 s;
    // Multiplied in 64 bits and capped at 0x7FFFFFFF, because Bytesinstring is given an SInt32 and
    // a size typed into the fields is not limited until OK.
    const SInt64 bytes = SInt64(Bpsbestimmen(z.bild->Bildtiefe, Runden(z.breite))) * Runden(z.hoehe);
    Bytesinstring(SInt32(std::clamp<SInt64>(bytes, 0, 0x7FFFFFFF)), s, true);
    ItemTextSetzen(d, kSpeicher, s);
    // The texts are read back after all fields are written and become the baseline for Geaendert.
    // Without this step the values just written would count as user input, and the filter would
    // recompute again and again.
    for (int i = 0; i < 6; ++i) Itemtextholen(d, kFelder[i], z.texte[i]);
}

// A pixel field as pixels; "%" typed into it switches its unit to percent,
// "px" to pixels.
double Pixelfeldlesen(DialogRef d, SInt16 feld, const Zustand& z) {
    Str255 text;
    Itemtextholen(d, feld, text);
    const std::string t = text.str();
    // A reference into the settings, so a typed sign changes the stored unit at once and not just
    // for this reading.
    SInt32& einheit = feld == kBreite ? P().Editscalesizewidth : P().Editscalesizeheight;
    if (t.find('%') != std::string::npos) {
        einheit = 1;
    } else if (t.find("px") != std::string::npos) {
        einheit = 2;
    }
    // Brings the popup in line with the unit, which the typed text may just have switched.
    Popcontrolwertsetzen(d, feld == kBreite ? kEinheitbreite : kEinheithoehe, SInt16(einheit));
    const double wert = Stringinextended(text);
    const SInt32 quelle = feld == kBreite ? z.quellbreite : z.quellhoehe;
    // A percentage refers to the source size, not to the current target: 50 for a source of 601
    // pixels gives 300.5, rounded to 301. Both units return whole pixels.
    return einheit == 1 ? double(Runden(wert / 100.0 * quelle)) : double(Runden(wert));
}

// Returns inches whatever the unit: 5.08 with centimetres selected gives 2.
double Druckfeldlesen(DialogRef d, SInt16 feld) {
    const double wert = Holeitemtextalsextended(d, feld);
    const SInt32 einheit = feld == kDruckbreite ? P().Editscaleoutputwidth : P().Editscaleoutputheight;
    return einheit == 1 ? wert : wert / kZollcm;  // inches
}

double Aufloesungfeldlesen(DialogRef d, SInt16 feld) {
    const double wert = Holeitemtextalsextended(d, feld);
    const SInt32 einheit = feld == kAufloesungx ? P().Editscaleoutputxres : P().Editscaleoutputyres;
    // Rounding to whole pixels per inch undoes the loss from the two decimals shown: 72 appears as
    // 28.35 per centimetre, which converts back to 72.009 and is rounded to 72. Values typed per
    // inch keep their fraction.
    return einheit == 1 ? wert : double(Runden(wert * kZollcm));
}

// Compares with the text stored by the last Anzeigen, not with the numbers in the state, so
// formatting and rounding do not look like a change.
bool Geaendert(DialogRef d, const Zustand& z, int index) {
    Str255 text;
    Itemtextholen(d, kFelder[index], text);
    return text.view() != z.texte[index].view();
}

// Recomputes the first changed group of fields (pixels, print size,
// resolution) and rewrites the dependent ones.
void Neuberechnen(DialogRef d, Zustand& z) {
    const bool proportional = Controlstatusholen(d, kProportional);
    const bool resampling = P().Editscalepicture != 0;
    const double qb = z.quellbreite, qh = z.quellhoehe;
    // Without resampling the number of pixels is fixed, so edits in the pixel fields are passed
    // over and the print size and resolution are examined instead.
    if (resampling && (Geaendert(d, z, 0) || Geaendert(d, z, 1))) {
        const bool breitegeaendert = Geaendert(d, z, 0);
        const double wert = Pixelfeldlesen(d, breitegeaendert ? kBreite : kHoehe, z);
        if (breitegeaendert) {
            z.breite = wert;
            // With proportions kept, the other side follows the source's ratio, not the current
            // target's, so rounding errors do not build up: width 300 for a source of 600 x 400
            // gives height 200. Otherwise the other field is read as well, so that edits in both
            // count.
            z.hoehe = proportional ? Runden(wert * qh / qb) : Pixelfeldlesen(d, kHoehe, z);
        } else {
            z.hoehe = wert;
            z.breite = proportional ? Runden(wert * qb / qh) : Pixelfeldlesen(d, kBreite, z);
        }
    } else if (Geaendert(d, z, 2) || Geaendert(d, z, 3)) {
        const bool breitegeaendert = Geaendert(d, z, 2);
        const double zoll = Druckfeldlesen(d, breitegeaendert ? kDruckbreite : kDruckhoehe);
        // Zero would be a divisor below. Returning before Anzeigen leaves the typed text in place,
        // so a half-finished entry is not overwritten.
        if (zoll <= 0) return;
        if (resampling) {
            if (breitegeaendert) {
                // With resampling the resolution stays and the pixels follow: 4 inches at 72 give
                // 288 pixels. The linked side is then derived from the rounded value.
                z.breite = Runden(zoll * z.xaufloesung);
                if (proportional) z.hoehe = Runden(z.breite * qh / qb);
            } else {
                z.hoehe = Runden(zoll * z.yaufloesung);
                if (proportional) z.breite = Runden(z.hoehe * qb / qh);
            }
        } else if (breitegeaendert) {
            // Without resampling the pixels stay and the resolution follows: 720 pixels printed 5
            // inches wide need 144 per inch. Kept proportions give both axes the same resolution.
            z.xaufloesung = z.breite / zoll;
            if (proportional) z.yaufloesung = z.xaufloesung;
        } else {
            z.yaufloesung = z.hoehe / zoll;
            if (proportional) z.xaufloesung = z.yaufloesung;
        }
    } else if (Geaendert(d, z, 4) || Geaendert(d, z, 5)) {
        const bool xgeaendert = Geaendert(d, z, 4);
        const double aufloesung = Aufloesungfeldlesen(d, xgeaendert ? kAufloesungx : kAufloesungy);
        if (aufloesung <= 0) return;
        // The print size has to be taken before the resolutions change, since resampling is to
        // preserve it: 720 pixels at 72 are 10 inches, which at 144 need 1440 pixels.
        const double zollbreite = z.breite / z.xaufloesung, zollhoehe = z.hoehe / z.yaufloesung;
        if (xgeaendert || proportional) z.xaufloesung = xgeaendert ? aufloesung : (proportional ? aufloesung : z.xaufloesung);
        if (!xgeaendert || proportional) z.yaufloesung = aufloesung;
        if (resampling) {
            z.breite = Runden(zollbreite * z.xaufloesung);
            z.hoehe = Runden(zollhoehe * z.yaufloesung);
        }
    } else {
        // Nothing was edited, so the fields are left alone. This is the usual outcome, as the
        // filter calls here repeatedly while the dialog is idle.
        return;
    }
    // A size typed as zero or rounded down to it becomes one pixel, which keeps the scale factors
    // above zero.
    z.breite = std::max(1.0, z.breite);
    z.hoehe = std::max(1.0, z.hoehe);
    Anzeigen(d, z);
}

// Runs for the events of the modal dialog. A key press just records its tick; another event more
// than 60 ticks (about a second) after the last key triggers the recomputation, so fields are not
// rewritten in the middle of typing. The decision about the event itself is left to Rahmenfilter.
Boolean Skalierenfilter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    if (g_zustand && event) {
        if (event->what == keyDown || event->what == autoKey)
            g_zustand->letztetaste = TickCount();
        else if (TickCount() - g_zustand->letztetaste > kTippause)
            Neuberechnen(d, *g_zustand);
    }
    return Rahmenfilter(d, event, item);
}

// The link bracket beside the pixel fields and beside the print and
// resolution fields, drawn while the proportions are kept.
void Klammerzeichnen(DialogRef d, DialogItemIndex item) {
    DialogItemType art = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, item, &art, &h, &r);
    // Erasing comes before the test, so that switching the proportions off removes a bracket drawn
    // earlier.
    EraseRect(&r);
    if (!Controlstatusholen(d, kProportional)) return;
    PenSize(2, 2);
    MoveTo(r.left, SInt16(r.top + 6));
    LineTo(SInt16(r.right - 4), SInt16(r.top + 6));
    // The QuickDraw pen hangs below and to the right of its position. With a pen of 2 x 2, the
    // offset of 8 at the bottom therefore leaves the same margin of 6 as at the top.
    LineTo(SInt16(r.right - 4), SInt16(r.bottom - 8));
    LineTo(r.left, SInt16(r.bottom - 8));
    // Restores the pen, so that later drawing in this port does not come out 2 pixels thick.
    PenNormal();
}

// Exchanges items 31 to 33 for the list that suits the mode. New items start without the dialog's
// values, so the caller has to set the gamma box and call Anzeigen afterwards.
void Letzteitemsanhaengen(DialogRef d, bool resampling) {
    // Cuts the list back to 30 items: with 33 present, 3 are removed. On a list that has no more
    // than 30 nothing is cut, and the append below fills it up.
    if (CountDITL(d) > kGamma - 1) ShortenDITL(d, DialogItemIndex(CountDITL(d) - (kGamma - 1)));
    if (Handle liste = GetResource(FourCC("DITL"), resampling ? kSkalierenmitresampling : kSkalierenohneresampling))
        AppendDITL(d, liste, overlayDITL);
}

void Dialogeinrichten(DialogRef d, Zustand& z) {
    const Parameterrec& p = P();
    const bool tief = z.bild->Bildtiefe == 32;
    Popcontrolwertsetzen(d, kEinheitbreite, SInt16(p.Editscalesizewidth == 1 ? 1 : 2));
    Popcontrolwertsetzen(d, kEinheithoehe, SInt16(p.Editscalesizeheight == 1 ? 1 : 2));
    Popcontrolwertsetzen(d, kEinheitdruckbreite, SInt16(p.Editscaleoutputwidth == 1 ? 1 : 2));
    Popcontrolwertsetzen(d, kEinheitdruckhoehe, SInt16(p.Editscaleoutputheight == 1 ? 1 : 2));
    Popcontrolwertsetzen(d, kEinheitaufloesungx, SInt16(p.Editscaleoutputxres == 1 ? 1 : 2));
    Popcontrolwertsetzen(d, kEinheitaufloesungy, SInt16(p.Editscaleoutputyres == 1 ? 1 : 2));
    Controlstatussetzen(d, kProportional, p.Editscaleproportional != 0);
    Controlstatussetzen(d, kScaleDialogResampling, p.Editscalepicture != 0);
    Controlstatussetzen(d, kAlleframes, p.Editscalemovie != 0);
    Controlstatussetzen(d, kDither, p.Editscalewithdither != 0);
    Controlstatussetzen(d, kGamma, p.Editscaleusegammaaware != 0);
    // A reference of 1 selects kHoehefuehrt, the item after kBreitefuehrt; any other value selects
    // the width.
    Radiobuttons(d, kBreitefuehrt, kHoehefuehrt, SInt16(kBreitefuehrt + (p.Editscalereference == 1 ? 1 : 0)));
    const bool filme = z.bild->Filmtyp != FourCC("    ") && z.bild->Filmtyp != 0;
    // The choice of all frames needs both a film and resampling, since a mere change of resolution
    // touches no frame.
    Controlflagsetzen(d, kAlleframes, filme && p.Editscalepicture != 0);
    // Below 32 bits the popup shows method 1 and is disabled. The stored method is left as it is,
    // and Skalieren does not read the popup back for such images.
    Popcontrolwertsetzen(d, kMethode, SInt16(tief ? p.Editscalingalgorithm : 1));
    Controlflagsetzen(d, kMethode, tief);
    Anzeigen(d, z);
    // Selects a field that has an effect in the current mode: without resampling, edits of the
    // pixel width are passed over.
    Itemtextselektieren(d, p.Editscalepicture != 0 ? kBreite : kDruckbreite);
}

// The last target from the settings (both sides as doubles).
void Letzterzielwert(const Zustand& z, double& breite, double& hoehe, bool ganzzahlig) {
    const Parameterrec& p = P();
    breite = p.Editscalesizewidth == 1 && p.Editscalerefpercentx > 0
                 ? double(p.Editscalerefpercentx) * z.quellbreite / 100.0
                 : double(p.Editscalelastwidth);
    hoehe = p.Editscalesizeheight == 1 && p.Editscalerefpercenty > 0
                ? double(p.Editscalerefpercenty) * z.quellhoehe / 100.0
                : double(p.Editscalelastheight);
    if (ganzzahlig) {
        breite = std::floor(breite);
        hoehe = std::floor(hoehe);
    }
    // Keeps the leading side and replaces the other by the current source's ratio, so a target
    // stored for a differently shaped image does not distort this one. The 64-bit product avoids
    // overflow with large sides.
    if (p.Editscaleproportional != 0) {
        if (p.Editscalereference == 1)
            breite = ganzzahlig ? double(SInt64(Runden(hoehe)) * z.quellbreite / z.quellhoehe)
                                : hoehe * z.quellbreite / z.quellhoehe;
        else
            hoehe = ganzzahlig ? double(SInt64(Runden(breite)) * z.quellhoehe / z.quellbreite)
                               : breite * z.quellhoehe / z.quellbreite;
    }
}

// Carries out the state's target. With resampling the scaler gets factors relative to the source
// size, with zero sizes and the flag that selects scaling by size off; without it the pixels stay
// and just the resolution is replaced. The progress dialog opened here is closed here too.
void Anwenden(Zustand& z) {
    Parameterrec& p = P();
    Bildrec* bild = z.bild;
    const bool resampling = p.Editscalepicture == 1;
    if (resampling) {
        Str255 text;
        Stringholen(kSkalierenfortschrittstring, text);
        Prozentdialogrec* fortschritt = Infodialogzeichnen(0, text, Str255(), 2);
        const double fx = z.breite / z.quellbreite, fy = z.hoehe / z.quellhoehe;
        if (Filmworkslikegif(bild))
            Doskalemovie(bild, fx, fy, 0, 0, false, true, p.Editscalemovie, 0, fortschritt);
        else
            Doskalieren(bild, fx, fy, 0, 0, false, true, 0, fortschritt, p.Editscalingalgorithm,
                        p.Editscaleusegammaaware);
        Infodialogloeschen(fortschritt);
    }
    Bildgeaendert(bild, true, resampling, resampling, true);
    bild->Aufloesungx = z.xaufloesung;
    bild->Aufloesungy = z.yaufloesung;
    if (bild->Bildinfofenster) {
        Rect r{};
        GetWindowBounds(bild->Bildinfofenster, kWindowContentRgn, &r);
        // Window bounds come in screen coordinates, but InvalWindowRect expects the window's own,
        // so the rectangle is moved to the origin.
        OffsetRect(&r, SInt16(-r.left), SInt16(-r.top));
        InvalWindowRect(bild->Bildinfofenster, &r);
    }
    if (Doresizeafterscale(bild)) Fenstermax(bild, 0, 0, p.Displayrepositionafterresize != 0);
}

}  // namespace

namespace pv::effects {
void Letzteskalierung(SInt32 breite, SInt32 hoehe, SInt32& neubreite, SInt32& neuhoehe) {
    Zustand z;
    // At least 1, because Letzterzielwert divides by the source sides.
    z.quellbreite = std::max<SInt32>(breite, 1);
    z.quellhoehe = std::max<SInt32>(hoehe, 1);
    double b = 0, h = 0;
    Letzterzielwert(z, b, h, true);
    // Not limited to a valid size: 1 % of 50 pixels is cut to 0. Skalieren clamps the result to
    // between 1 and kSkalierenmaxseite.
    neubreite = Runden(b);
    neuhoehe = Runden(h);
}
}  // namespace pv::effects

void Skalieren(Bildrec* bild, bool letztewerte, bool mitdialog) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr || bild->Bildbreite < 1 || bild->Bildhoehe < 1) return;
    Parameterrec& p = P();
    // Corrects the setting itself, because the method is later shown in the popup and passed to
    // Doskalieren straight from there.
    p.Editscalingalgorithm = std::clamp<SInt32>(p.Editscalingalgorithm, 1, 11);
    const bool filme = bild->Filmtyp != FourCC("    ") && bild->Filmtyp != 0;
    // Of the films, those accepted by Filmworkslikegif go on; the others end here with a message
    // before anything is changed.
    if (filme && !Filmworkslikegif(bild)) {
        ALRTOK(kSkalierenfilmmeldung, Str255(bild->Dateispec.name), Str255(), 0);
        return;
    }
    Zustand z;
    z.bild = bild;
    z.quellbreite = bild->Bildbreite;
    z.quellhoehe = bild->Bildhoehe;
    z.breite = z.quellbreite;
    z.hoehe = z.quellhoehe;
    // An image without a positive resolution counts as 72, since the print size is computed by
    // dividing by it.
    z.xaufloesung = bild->Aufloesungx > 0 ? bild->Aufloesungx : 72;
    z.yaufloesung = bild->Aufloesungy > 0 ? bild->Aufloesungy : 72;
    const bool letzte = letztewerte && p.Editscalelastwidth > 0 && p.Editscalelastheight > 0;

    // Without a last scaling to repeat, the dialog asks for one.
    if (!mitdialog && letzte) {
        SInt32 b = 0, h = 0;
        pv::effects::Letzteskalierung(z.quellbreite, z.quellhoehe, b, h);
        z.breite = std::clamp<SInt32>(b, 1, kSkalierenmaxseite);
        z.hoehe = std::clamp<SInt32>(h, 1, kSkalierenmaxseite);
        if (p.Editscalerefxresolution > 0) z.xaufloesung = p.Editscalerefxresolution;
        if (p.Editscalerefyresolution > 0) z.yaufloesung = p.Editscalerefyresolution;
        Anwenden(z);
        return;
    }
    // Opens the dialog with the last target. The fractional form is used, so that the percentage
    // shown is the stored one and not one recomputed from truncated pixels.
    if (letzte) {
        Letzterzielwert(z, z.breite, z.hoehe, false);
        if (p.Editscalerefxresolution > 0) z.xaufloesung = p.Editscalerefxresolution;
        if (p.Editscalerefyresolution > 0) z.yaufloesung = p.Editscalerefyresolution;
    }

    SInt32& position = G_dialogposptr->pos[kSkalierendialogposslot];
    DialogRef d = Modalzeichnennoshow(kSkalierendialogid, position);
    if (!d) return;
    // Has to come before Dialogeinrichten, which sets the gamma box and the pixel fields among
    // items 31 to 33. The window stays hidden until everything is filled in.
    Letzteitemsanhaengen(d, p.Editscalepicture != 0);
    UserItemUPP klammer1 = Useritemsetzen(d, kKlammerpixel, Klammerzeichnen);
    UserItemUPP klammer2 = Useritemsetzen(d, kKlammerdruck, Klammerzeichnen);
    Dialogeinrichten(d, z);
    z.letztetaste = TickCount();
    ShowWindow(GetDialogWindow(d));

    // Set after the fields and their baseline texts exist; otherwise the filter could take the
    // empty baseline for user input.
    g_zustand = &z;
    const bool tief = bild->Bildtiefe == 32;
    SInt16 item = 0;
    do {
        // Gamma-aware scaling is offered for 32-bit images with methods 1 to 3. The test is
        // repeated on every pass because the method may have changed since the last one.
        Controlflagsetzen(d, kGamma, tief && Popupcontrolwertholen(d, kMethode) < 4);
        Modalwartenauftaste(d, item, Skalierenfilter, true, true);
        switch (item) {
        case kProportional:
            Checkbox(d, kProportional);
            // The brackets depend on the proportions box, so both have to be redrawn. The numbers
            // stay as they are until the next edit.
            Invalitem(d, kKlammerpixel);
            Invalitem(d, kKlammerdruck);
            break;
        case kAlleframes:
        case kDither:
        case kGamma:
            Checkbox(d, item);
            break;
        case kEinheitbreite:
        case kEinheithoehe:
            (item == kEinheitbreite ? p.Editscalesizewidth : p.Editscalesizeheight) =
                Popupcontrolwertholen(d, item) == 1 ? 1 : 2;
            // A new unit changes the display, not the target, so the fields are rewritten from the
            // state and not read.
            Anzeigen(d, z);
            break;
        case kEinheitdruckbreite:
            p.Editscaleoutputwidth = Popupcontrolwertholen(d, item);
            Anzeigen(d, z);
            break;
        case kEinheitdruckhoehe:
            p.Editscaleoutputheight = Popupcontrolwertholen(d, item);
            Anzeigen(d, z);
            break;
        case kEinheitaufloesungx:
            p.Editscaleoutputxres = Popupcontrolwertholen(d, item);
            Anzeigen(d, z);
            break;
        case kEinheitaufloesungy:
            p.Editscaleoutputyres = Popupcontrolwertholen(d, item);
            Anzeigen(d, z);
            break;
        case kScaleDialogResampling:
            Checkbox(d, kScaleDialogResampling);
            // Stored at once, because Neuberechnen decides by this setting which fields count.
            p.Editscalepicture = Controlstatusholen(d, kScaleDialogResampling) ? 1 : 0;
            Letzteitemsanhaengen(d, p.Editscalepicture != 0);
            Controlstatussetzen(d, kGamma, p.Editscaleusegammaaware != 0);
            Controlflagsetzen(d, kAlleframes, (bild->Filmtyp != FourCC("    ") && bild->Filmtyp != 0) &&
                                                  p.Editscalepicture != 0);
            // Both modes start again from the source size. Without resampling the pixels cannot
            // change, so a target typed earlier would give a wrong print size. Anzeigen then fills
            // the newly appended fields.
            z.breite = z.quellbreite;
            z.hoehe = z.quellhoehe;
            Anzeigen(d, z);
            break;
        case kBreitefuehrt:
        case kHoehefuehrt:
            Radiobuttons(d, kBreitefuehrt, kHoehefuehrt, item);
            break;
        case kScaleDialogOk:
            // A value typed just before OK still counts.
            Neuberechnen(d, z);
            break;
        default:
            break;
        }
    } while (item != kScaleDialogOk && item != kScaleDialogAbbrechen);
    g_zustand = nullptr;

    if (item == kScaleDialogOk) {
        // The controls have to be read before ModalLoeschen removes the dialog. After Abbrechen
        // this block is skipped and Anwenden is not called.
        p.Editscaleproportional = Controlstatusholen(d, kProportional) ? 1 : 0;
        p.Editscalepicture = Controlstatusholen(d, kScaleDialogResampling) ? 1 : 0;
        // The upper limit is applied here and not during typing, so the fields may have shown a
        // larger size than the one that is stored and used.
        z.breite = std::clamp(z.breite, 1.0, double(kSkalierenmaxseite));
        z.hoehe = std::clamp(z.hoehe, 1.0, double(kSkalierenmaxseite));
        if (filme) p.Editscalemovie = Controlstatusholen(d, kAlleframes) ? 1 : 0;
        p.Editscalereference = Controlstatusholen(d, kHoehefuehrt) ? 1 : 0;
        // Below 32 bits the popup holds the forced 1, which would overwrite the method chosen for
        // deeper images.
        if (tief) p.Editscalingalgorithm = std::clamp<SInt32>(Popupcontrolwertholen(d, kMethode), 1, 11);
        p.Editscalelastwidth = Runden(z.breite);
        p.Editscalelastheight = Runden(z.hoehe);
        // Stored as a whole percentage: a typed 33.33 is rounded to 33, and in pixels 200 of 600
        // gives 20000 / 600, cut to 33.
        p.Editscalerefpercentx = p.Editscalesizewidth == 1 ? Runden(Holeitemtextalsextended(d, kBreite))
                                                           : Runden(z.breite) * 100 / z.quellbreite;
        p.Editscalerefpercenty = p.Editscalesizeheight == 1 ? Runden(Holeitemtextalsextended(d, kHoehe))
                                                            : Runden(z.hoehe) * 100 / z.quellhoehe;
        p.Editscalerefxresolution = z.xaufloesung;
        p.Editscalerefyresolution = z.yaufloesung;
        p.Editscalewithdither = Controlstatusholen(d, kDither) ? 1 : 0;
        p.Editscaleusegammaaware = Controlstatusholen(d, kGamma) ? 1 : 0;
    }
    ModalLoeschen(d, position);
    // Released after the dialog is gone, because its bracket items call these procedures whenever
    // they are redrawn.
    Useritemfreigeben(klammer1);
    Useritemfreigeben(klammer2);
    if (item == kScaleDialogOk) Anwenden(z);
}

// Scales by the factors or to breite x hoehe, using the method and gamma choice from the settings
// and leaving the resolution fields untouched. It returns without doing anything if the image, its
// pixels or the settings are absent.
void Bildskalieren(Bildrec* bild, double faktorx, double faktory, SInt32 breite, SInt32 hoehe, SInt32 nachfaktor,
                   SInt32 alertkontext) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr) return;
    const Parameterrec& p = P();
    // The factors count if nachfaktor is 1 and both are positive. Factors of 0.5 and 0 therefore
    // switch to the given size, which must then be at least 1 x 1.
    const bool nachgroesse = nachfaktor != 1 || !(faktorx > 0 && faktory > 0);
    if (nachgroesse && (breite < 1 || hoehe < 1)) return;
    Str255 text;
    Stringholen(kSkalierenfortschrittstring, text);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, text, Str255(bild->Dateispec.name), 2);
    if (Filmworkslikegif(bild))
        Doskalemovie(bild, faktorx, faktory, breite, hoehe, nachgroesse, true, p.Editscalemovie, alertkontext,
                     fortschritt);
    else
        Doskalieren(bild, faktorx, faktory, breite, hoehe, nachgroesse, true, alertkontext, fortschritt,
                    std::clamp<SInt32>(p.Editscalingalgorithm, 1, 11), p.Editscaleusegammaaware);
    Infodialogloeschen(fortschritt);
    Bildgeaendert(bild, true, true, true, true);
    Invalfenster(bild->Bildinfofenster);
}
