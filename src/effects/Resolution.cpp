/*
 * Changes an image's resolution, by resampling its pixels or by storing new numbers alone, and
 * turns the current zoom into real pixels. Aufloesung asks for the values, saves the undo level
 * and then calls Umbrennen or sets the resolution itself. Umbrennen and Zoomeinbrennen compute the
 * new sides, have them tested and pass them to Bildundalphaskalieren, which updates the record
 * after both image and alpha channel are scaled. Zoom and resolution change after that success, so
 * a failed scaling leaves them matching the old pixels.
 */
#include "effects/Resolution.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "effects/EffectCommands.h"
#include "effects/Scaling.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/RealNumbers.h"
#include "foundation/Utilities.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "windows/Rulers.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowTitles.h"

namespace {

constexpr SInt16 kResolutionPfeil = 0;
constexpr SInt32 kInterpolationstandard = 2;
constexpr SInt32 kInterpolationhoch = 3;

SInt32 Gammaaware() { return G_origingParameterPtr ? G_origingParameterPtr->Editscaleusegammaaware : 0; }

// Rounds to the nearest integer, halves away from zero; anything beyond the
// largest side counts as one more than it.
SInt32 Seite(double v) {
    // NaN is the one value unequal to itself; it becomes 0. The limits come before the cast
    // because converting a double outside the integer's range is undefined.
    if (!(v == v)) return 0;
    v = std::round(v);
    // One more than the maximum lets the later size test see that the side is too long, where
    // plain clamping would hide it.
    if (v > double(kSkalierenmaxseite)) return kSkalierenmaxseite + 1;
    if (v < -1) return -1;
    return SInt32(v);
}

// A resolution that can be divided by: a stored one that is missing counts
// as 72 dpi.
double Alteaufloesung(double v) { return v > 0 && std::isfinite(v) ? v : 72.0; }

// A copy of the buffer (same size, depth and colour table); nil when it
// cannot be made (reported).
GWorldPtr Kopie(GWorldPtr quelle, CTabHandle tabelle, SInt32 alertkontext) {
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(quelle, &breite, &hoehe);
    GWorldPtr neu = nullptr;
    const SInt32 status = PrvNewGWorld(&neu, breite, hoehe, PrvGetPixelDepth(quelle), tabelle);
    if (status != noErr || !neu) {
        // A nil buffer with noErr is reported as memFullErr.
        Systemalrtausfuehren(SInt16(status != noErr ? status : memFullErr), Str255(), alertkontext);
        return nullptr;
    }
    // Both buffers stay locked until the function returns, since the row addresses below are used
    // throughout the copy.
    pv::bridges::GWorldLock a(quelle), b(neu);
    const std::size_t qrb = std::size_t(PrvGetRowBytes(quelle)), zrb = std::size_t(PrvGetRowBytes(neu));
    const auto* q = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle));
    auto* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
    // Rows are copied one by one because the two buffers may be padded to different row lengths;
    // the shorter length bounds each copy.
    for (SInt32 y = 0; y < hoehe; ++y) std::memcpy(z + std::size_t(y) * zrb, q + std::size_t(y) * qrb, std::min(qrb, zrb));
    return neu;
}

// Scales the image and its alpha channel to breite x hoehe. The channel is
// scaled as a copy first, so a failure of either leaves both as they were.
SInt16 Bildundalphaskalieren(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt32 interpolation, SInt32 alertkontext) {
    GWorldPtr alpha = nullptr;
    if (bild->Alphagworld) {
        alpha = Kopie(bild->Alphagworld, bild->Alphafarbtabelle, alertkontext);
        if (!alpha) return memFullErr;
        // The channel is passed 0 for the gamma setting, which is applied to the image's colours
        // alone.
        const SInt16 status = Gworldskalieren(alpha, bild->Alphafarbtabelle, breite, hoehe,
                                              PrvGetPixelDepth(bild->Alphagworld), alertkontext, interpolation, 0);
        if (status != noErr) {
            PrvDisposeGWorld(&alpha);
            return status;
        }
    }
    // The image is scaled in place and therefore comes last: if it fails, the scaled channel copy
    // is dropped, and once it succeeds no step that can fail remains.
    const SInt16 status = Gworldskalieren(bild->Bildgworld, bild->Bildfarbtabelle, breite, hoehe, bild->Bildtiefe,
                                          alertkontext, interpolation, Gammaaware());
    if (status != noErr) {
        if (alpha) PrvDisposeGWorld(&alpha);
        return status;
    }
    if (alpha) {
        PrvDisposeGWorld(&bild->Alphagworld);
        bild->Alphagworld = alpha;
    }
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    // The source offsets counted pixels of the old size, so they start again at 0.
    bild->Srcoffsetx = 0;
    bild->Srcoffsety = 0;
    return noErr;
}

}  // namespace

// Resamples so that width divided by resolution stays the same. In a batch neither selection, undo
// levels nor windows are touched, and the cursor is left alone.
OSErr Umbrennen(Bildrec* bild, double xaufloesung, double yaufloesung, bool batch, bool undoverwerfen) {
    if (!bild || !bild->Bildgworld) return paramErr;
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(xaufloesung > 0) || !(yaufloesung > 0) || !std::isfinite(xaufloesung) || !std::isfinite(yaufloesung))
        return paramErr;
    const SInt32 alertkontext = batch ? 1 : 0;
    if (alertkontext == 0) Mausformsetzen(kMausformUhr);
    // Each exit after the watch cursor was set goes through here, so the arrow returns on failure
    // too.
    auto ende = [&](OSErr e) {
        if (alertkontext == 0) Mausformsetzen(kResolutionPfeil);
        return e;
    };
    const double fx = xaufloesung / Alteaufloesung(bild->Aufloesungx);
    const double fy = yaufloesung / Alteaufloesung(bild->Aufloesungy);
    // From 72 to 300 dpi a width of 500 becomes 2083.33 and is rounded to 2083.
    const SInt32 breite = Seite(bild->Bildbreite * fx), hoehe = Seite(bild->Bildhoehe * fy);
    // A side that rounds below 1 is refused: 1 pixel taken from 300 to 72 dpi gives 0.24, so 0.
    if (breite <= 0 || hoehe <= 0) {
        ALRTOK(kAufloesungzukleinmeldung, Str255(bild->Dateispec.name), Str255(), alertkontext);
        return ende(paramErr);
    }
    if (!Breitehoehewertetesten(breite, hoehe, alertkontext)) return ende(paramErr);
    if (!batch) {
        if (bild->Markierungsregion || bild->Markierungsgworld) Markierungloeschen(bild, true, true);
        // Aufloesung passes false here, because it has just saved the level that takes this change
        // back.
        if (undoverwerfen) Aktbildundoaus(bild);
    }
    const SInt16 status = Bildundalphaskalieren(bild, breite, hoehe, kInterpolationstandard, alertkontext);
    if (status != noErr) return ende(status);
    // Keeps the size on screen: twice the pixels at half the zoom cover the same area. The factor
    // is used, not the rounded side, so a difference below one pixel may remain.
    bild->Zoomfaktorx /= fx;
    bild->Zoomfaktory /= fy;
    bild->Aufloesungx = xaufloesung;
    bild->Aufloesungy = yaufloesung;
    if (!batch) {
        Invalfenster(bild->Werkzeugfenster);
        Bildgeaendert(bild, true, true, true, true);
    }
    return ende(noErr);
}

// At zoom 0.5 a width of 800 becomes 400 and the zoom returns to 1, so the picture looks as large
// as before. The stored resolution is not changed. Works with interpolation 3, where Umbrennen
// uses 2.
SInt16 Zoomeinbrennen(Bildrec* bild, bool interaktiv, SInt32 alertkontext) {
    if (!bild || !bild->Bildgworld) return paramErr;
    if (!(bild->Zoomfaktorx > 0) || !(bild->Zoomfaktory > 0)) return paramErr;
    const SInt32 breite = Seite(bild->Bildbreite * bild->Zoomfaktorx);
    const SInt32 hoehe = Seite(bild->Bildhoehe * bild->Zoomfaktory);
    if (!Breitehoehewertetesten(breite, hoehe, alertkontext)) return paramErr;
    Mausformsetzen(kMausformUhr);
    if (bild->Markierungsregion || bild->Markierungsgworld) Markierungloeschen(bild, true, true);
    // The level is saved after the selection is dropped and before scaling replaces the pixels.
    if (interaktiv) Bildretten(bild, kUndotextzoomeinbrennen, kUndoinhaltpixelgeometrie, true);
    const SInt16 status = Bildundalphaskalieren(bild, breite, hoehe, kInterpolationhoch, alertkontext);
    Mausformsetzen(kResolutionPfeil);
    if (status != noErr) return status;
    bild->Zoomfaktorx = bild->Zoomfaktory = 1.0;
    if (interaktiv) {
        Invalfenster(bild->Werkzeugfenster);
        Bildgeaendert(bild, true, true, true, true);
    }
    return noErr;
}

// Any non-zero second argument means interactive, the third is ignored, and the status is not
// passed on.
void Einbruzeln(Bildrec* bild, SInt32 mitundo, SInt32) { Zoomeinbrennen(bild, mitundo != 0, 0); }

// ---- The dialog

namespace {

enum : SInt16 {
    kResolutionOk = 1,
    kResolutionAbbrechen = 2,
    kHorizontal = 4,
    kHorizontalmenue = 5,
    kVertikal = 8,
    kVertikalmenue = 9,
    kResampling = 11,
    kGetrennt = 12,
};

void Aufloesungzeigen(DialogRef d, SInt16 item, double wert) {
    Str255 text;
    Extendedinstring(wert, 1, text, false);
    ItemTextSetzen(d, item, text);
}

// Keeps the popup showing the number of its text.
void Menuenachfuehren(DialogRef d, SInt16 textitem, SInt16 menueitem, Str255& zuletzt) {
    Str255 text;
    Itemtextholen(d, textitem, text);
    // Called after every dialog event; unchanged text ends here, so the popup is set again only
    // after an edit.
    if (text.view() == zuletzt.view()) return;
    zuletzt = text;
    Aufloesungmenuesetzen(d, menueitem, textitem);
}

// The window at its designed width, or twice that with the vertical field.
void Breitesetzen(DialogRef d, SInt16 designbreite, bool getrennt) {
    WindowRef w = GetDialogWindow(d);
    Rect r{};
    GetWindowBounds(w, kWindowContentRgn, &r);
    // Always computed from the designed width, so repeated switching does not add up: 300 becomes
    // 600 and then 300 again.
    SizeWindow(w, SInt16(getrennt ? 2 * designbreite : designbreite), SInt16(r.bottom - r.top), true);
    Itemtextselektieren(d, kHorizontal);
}

}  // namespace

void Aufloesung(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr) return;
    Parameterrec& p = *G_origingParameterPtr;
    SInt32& position = G_dialogposptr->pos[kAufloesungdialogposslot];
    DialogRef d = Modalzeichnennoshow(kAufloesungdialogid, position);
    if (!d) return;
    const double altx = Alteaufloesung(bild->Aufloesungx), alty = Alteaufloesung(bild->Aufloesungy);
    Aufloesungzeigen(d, kHorizontal, altx);
    Aufloesungzeigen(d, kVertikal, alty);
    Str255 zuletztx, zuletzty;
    Menuenachfuehren(d, kHorizontal, kHorizontalmenue, zuletztx);
    Menuenachfuehren(d, kVertikal, kVertikalmenue, zuletzty);
    Controlstatussetzen(d, kResampling, p.Resolutionchangeresample != 0);
    // Also checked when the two resolutions differ, so that the vertical value is visible from the
    // start.
    Controlstatussetzen(d, kGetrennt, p.Browserenterresseparate != 0 || altx != alty);
    Rect r{};
    GetWindowBounds(GetDialogWindow(d), kWindowContentRgn, &r);
    // Measured before the first widening, since Breitesetzen doubles this number.
    const SInt16 designbreite = SInt16(r.right - r.left);
    if (Controlstatusholen(d, kGetrennt)) Breitesetzen(d, designbreite, true);
    Itemtextselektieren(d, kHorizontal);
    ShowWindow(GetDialogWindow(d));

    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        switch (item) {
        case kResampling:
            Checkbox(d, item);
            break;
        case kGetrennt:
            Checkbox(d, item);
            Breitesetzen(d, designbreite, Controlstatusholen(d, kGetrennt));
            break;
        case kHorizontalmenue:
            // The popup's choice is written into the text field, which is what OK reads.
            Popupmenuewertsetzen(d, kHorizontalmenue, kHorizontal);
            break;
        case kVertikalmenue:
            Popupmenuewertsetzen(d, kVertikalmenue, kVertikal);
            break;
        default:
            break;
        }
        Menuenachfuehren(d, kHorizontal, kHorizontalmenue, zuletztx);
        Menuenachfuehren(d, kVertikal, kVertikalmenue, zuletzty);
    } while (item != kResolutionOk && item != kResolutionAbbrechen);

    double x = 0, y = 0;
    if (item == kResolutionOk) {
        p.Resolutionchangeresample = Controlstatusholen(d, kResampling) ? 1 : 0;
        p.Browserenterresseparate = Controlstatusholen(d, kGetrennt) ? 1 : 0;
        auto lesen = [&](SInt16 feld) {
            const double v = Holeitemtextalsextended(d, feld);
            // The finite test is needed because clamping leaves NaN as it is; unusable input
            // becomes the minimum.
            return std::isfinite(v) ? std::clamp(v, kAufloesungmin, kAufloesungmax) : kAufloesungmin;
        };
        x = lesen(kHorizontal);
        // Without separate values the vertical field is ignored, whatever text it still holds.
        y = p.Browserenterresseparate != 0 ? lesen(kVertikal) : x;
    }
    ModalLoeschen(d, position);
    if (item != kResolutionOk) return;

    // Saved for both branches, with pixels and geometry, before either changes the image.
    Bildretten(bild, kUndotextaufloesung, kUndoinhaltpixel | kUndoinhaltpixelgeometrie, true);
    if (p.Resolutionchangeresample != 0) {
        Umbrennen(bild, x, y, false, false);
    } else {
        // The pixels stay, so the printed size changes: 600 pixels are 8.33 inches at 72 dpi and
        // 4.17 at 144. The rulers are redrawn for that reason.
        bild->Aufloesungx = x;
        bild->Aufloesungy = y;
        Bildgeaendert(bild, true, true, false, true);
        Displayrulers(bild);
    }
}
