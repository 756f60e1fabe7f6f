/*
 * Remaps the black, white and middle levels of an image, directly or through a dialog with
 * histogram and preview. Levels lifts the selection, takes the histogram and runs the dialog loop,
 * with Filter watching the events. The text fields hold the current values: markers, buttons and
 * drawing routines read them from there and write them back. On OK the values go to Dolevels, once
 * or frame by frame, which changes pixels or palette depending on the depth. Autolevel takes the
 * points from the histogram and calls Dolevels without a dialog.
 */
#include "effects/Levels.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvGWorld.h"
#include "effects/BrightnessContrast.h"
#include "effects/SliderPreview.h"
#include "effects/Undo.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/FilmKinds.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RealNumbers.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/GreyCopy.h"
#include "processing/Histogram.h"
#include "processing/SliderAdjustment.h"
#include "records/FilmFrameRecords.h"
#include "windows/FilmFrameCommands.h"
#include "tools/RubberBand.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/ImageDrawing.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowTitles.h"

// False until the dialog has been closed once; it enables the button for the last values.
bool G_lastlevelgueltig = false;
// Black, white, output black, output white: the order of the first four members of Werte, which is
// filled from here by position.
SInt32 G_lastlevelwertelong[4] = {0, 255, 0, 255};
double G_lastlevelwertreal = 1.0;

namespace {

Parameterrec* P() { return G_origingParameterPtr; }

// Once a selection is lifted, its own buffer is worked on and the rest of the image stays as it
// is.
GWorldPtr Arbeitspuffer(Bildrec* bild) { return bild->Markierungsgworld ? bild->Markierungsgworld : bild->Bildgworld; }

bool Grauerampe(const Bildrec* bild) {
    return Graustufenpalette(bild->Bildpalette, 8, false) || Graustufenpalette(bild->Bildpalette, 8, true);
}

// The brightness histogram of a buffer (processing/Histogram.h).
std::array<SInt32, 256> Helligkeitshistogramm(GWorldPtr gw, const RGBColor* palette) {
    std::array<SInt32, 256> h{};
    Histogrammberechnen(h.data(), nullptr, nullptr, nullptr, gw, palette, 0, 0, 0, 0);
    return h;
}

// The setting is a percentage in 16.16 fixed point: 32768 stands for 0.5 percent. Without settings
// it is 0.
double Toleranz() { return P() ? P()->Editleveltolerance / 65536.0 : 0.0; }

}  // namespace

namespace pv::effects::detail {

// True when at least one frame has its own colour table, which matters just for images of up to 8
// bits. The frame count is held to the records that fit in the handle, so a count that is too
// large does not read past its end.
bool Eigenefarbtabellen(const Bildrec* bild) {
    if (bild->Bildtiefe > 8 || !bild->Filmframes || !*bild->Filmframes) return false;
    const Size platz = GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag));
    const SInt32 n = SInt32(std::min<Size>(std::max<SInt32>(0, bild->Filmframeanzahl), platz));
    const auto* f = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes);
    for (SInt32 i = 0; i < n; ++i)
        if (f[i].Frameeigenefarbtabelle) return true;
    return false;
}

// Carries the image's changed palette into the record of a frame with its own colour table. Frames
// without one, frames outside the records and deeper images are left alone.
void Framepaletteuebernehmen(Bildrec* bild, SInt32 frame) {
    if (!bild || bild->Bildtiefe > 8 || !bild->Filmframes || !*bild->Filmframes || frame < 0) return;
    const Size platz = GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag));
    if (frame >= std::min<Size>(bild->Filmframeanzahl, platz)) return;
    Filmframeeintrag& f = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes)[frame];
    if (!f.Frameeigenefarbtabelle || !f.Framepalette) return;
    std::copy(bild->Bildpalette, bild->Bildpalette + 256, f.Framepalette);
    CTabHandle neu = nullptr;
    if (PrvNewCTab(f.Framepalette, &neu, SInt16(bild->Bildtiefe)) != noErr || !neu) return;
    // The frame record may have moved while the table was made.
    Filmframeeintrag& g = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes)[frame];
    // The old table is disposed of only now that the new one exists; a failure above keeps it in
    // place.
    PrvDisposeCTab(&g.Framefarbtabelle);
    g.Framefarbtabelle = neu;
}

// Moves the selected pixels into a buffer of their own and clears them from the image, so that
// Arbeitspuffer returns the selection. Does nothing without a selection or when it is already
// lifted. The pixels are cleared only after the buffer was made.
void Auswahlheben(Bildrec* bild) {
    if (!bild->Markierungsregion || bild->Markierungsgworld) return;
    bool kopie = false;
    if (Pvgetselectiondata(bild, bild->Markierungsgworld, bild->Markierungsmaske, kopie) && bild->Markierungsgworld)
        Pvdeleteselectioninmasterbitmap(bild);
}

// Sets white (`art` 1), black (2) or both (0) where the pixels counted from that end of the
// histogram reach the tolerance. One that is not sought is kept, except where the gap of 2 between
// the points forces it to move.
void Automatischepunkte(const std::array<SInt32, 256>& histogramm, SInt64 pixel, double toleranz, SInt32 art,
                        SInt32& schwarz, SInt32& weiss) {
    // The tolerance is in percent: 1000000 pixels at 0.5 give 5000. At tolerance 0 the first level
    // tested already meets the count, so the points become 0 and 255.
    const SInt64 anzahl = std::llround(double(pixel) * toleranz / 100.0);
    if (art == 0 || art == 1) {
        SInt64 summe = 0;
        // Stands when no level down to 3 reaches the count; black can then still be 0, two below.
        weiss = 2;
        for (SInt32 k = 255; k > 2; --k) {
            summe += histogramm[std::size_t(k)];
            if (summe >= anzahl) {
                weiss = k;
                break;
            }
        }
        if (schwarz > weiss - 2) schwarz = weiss - 2;
    }
    if (art == 0 || art == 2) {
        SInt64 summe = 0;
        schwarz = 253;
        for (SInt32 k = 0; k <= 252; ++k) {
            summe += histogramm[std::size_t(k)];
            if (summe >= anzahl) {
                schwarz = k;
                break;
            }
        }
        // With all pixels at level 100 both searches stop at 100, and white moves to 102. Black is
        // at most 253, so white stays within 255.
        if (weiss < schwarz + 2) weiss = schwarz + 2;
    }
}

}  // namespace pv::effects::detail

// A `batch` of 0 means a user's command: the state is saved for undo and the image marked as
// changed. Other values leave both to the caller. The depth chooses the method, and it is the
// depth of the image's buffer even when the lifted selection is the one changed.
void Dolevels(Bildrec* bild, SInt32 schwarz, double gamma, SInt32 weiss, SInt32 ausgabeschwarz, SInt32 ausgabeweiss,
              SInt32 batch) {
    if (!bild || !bild->Bildgworld) return;
    const bool interaktiv = batch == 0;
    GWorldPtr gw = Arbeitspuffer(bild);
    const SInt16 tiefe = PrvGetPixelDepth(bild->Bildgworld);
    Levelwerte w;
    w.schwarz = schwarz;
    w.weiss = weiss;
    w.gamma = gamma;
    w.ausgabeunten = ausgabeschwarz;
    w.ausgabeoben = ausgabeweiss;
    if (tiefe == 32 || tiefe == 16) {
        // Saved before the first pixel changes, since the work is done in place.
        if (interaktiv) Bildretten(bild, kLevelsundotext, kUndoinhaltpixel, true);
        Str255 text;
        Stringholen(kLevelsfortschrittstext, text);
        Prozentdialogrec* anzeige = Infodialogzeichnen(2, text, Str255(), batch);
        Prozentbalkenzeichnen(anzeige, false);
        if (tiefe == 32) Truecolorlevelsregeln(gw, schwarz, weiss, gamma, ausgabeschwarz, ausgabeweiss, true, anzeige);
        else Highcolorlevelsregeln(gw, w, true, anzeige);
        Infodialogloeschen(anzeige);
        if (interaktiv && bild->Bildfenster) Invalfenster(bild->Bildfenster);
    } else if (tiefe == 8 && Grauerampe(bild)) {
        // With a grey ramp the pixel values themselves are remapped and the palette stays, so undo
        // needs the pixels. The branch for other palettes changes the palette and keeps the
        // pixels, so there undo needs the palette.
        if (interaktiv) Bildretten(bild, kLevelsundotext, kUndoinhaltpixel, true);
        // 16-bit grey: the samples behind the pixels at their full precision.
        const bool sechzehn = !bild->Markierungsgworld && pv::processing::Graukopieanwenden(bild, [&](double x) {
            return pv::processing::Levelskurve(x, schwarz, gamma, weiss, ausgabeschwarz, ausgabeweiss);
        });
        // Taken when a selection is lifted or the 16-bit samples were not processed.
        if (!sechzehn) Gray8palettelevelbearbeiten(gw, w, bild->Bildpalette);
        if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
    } else if (tiefe >= 1 && tiefe <= 8) {
        if (interaktiv) Bildretten(bild, kLevelsundotext, kUndoinhaltpalette, true);
        // A palette belongs to the whole image, so this branch does not use the selection's
        // buffer.
        Palettelevelbearbeiten(bild, w);
        Farbpalettesetzen(bild);
    }
    if (interaktiv) Bildgeaendert(bild, true, true, false, false);
}

// Applies the automatic points with gamma 1 and the full output range. The histogram comes from
// the selection's buffer when one is lifted.
OSErr Autolevel(Bildrec* bild, SInt32 modus, SInt32 art, bool batch) {
    if (!bild || !bild->Bildgworld) return paramErr;
    const auto h = Helligkeitshistogramm(Arbeitspuffer(bild), bild->Bildpalette);
    SInt32 schwarz = 0, weiss = 255;
    pv::effects::detail::Automatischepunkte(h, SInt64(bild->Bildbreite) * bild->Bildhoehe, Toleranz(),
                                            std::clamp<SInt32>(art, 0, 2), schwarz, weiss);
    // A batch call with mode 0 is passed on as 1, because 0 would make Dolevels save for undo and
    // mark the image as changed.
    Dolevels(bild, schwarz, 1.0, weiss, 0, 255, batch && modus == 0 ? 1 : modus);
    return noErr;
}

// ---- The dialog

namespace {

// These are the item numbers of the dialog's resource and have to agree with it.
enum : SInt16 {
    kLevelsOk = 1,
    kLevelsAbbrechen = 2,
    kZuruecksetzen = 6,
    kSchwarzitem = 8,
    kGammaitem = 9,
    kWeissitem = 10,
    kHistogrammitem = 11,
    kAusgabeschwarzitem = 13,
    kAusgabeweissitem = 14,
    kSkalaitem = 15,
    kAutoweiss = 17,
    kAutobeide = 18,
    kAutoschwarz = 19,
    kZoomitem = 24,
    kFenstervorschauitem = 26,
    kLetztewerte = 27,
    kToleranzitem = 30,
    kKleinevorschauitem = 31,
    kAlleframesitem = 32,
};
// The distance by which the items and the window's lower edge move when the small preview is shown
// or hidden.
constexpr SInt16 kVorschauhoehe = 202;
// In ticks of a sixtieth of a second, so about two seconds without typing.
constexpr UInt32 kTippverzoegerung = 120;

// Gamma comes last so that four whole numbers and a real fill the record in that order. The
// comparison lets Filter notice that a field has changed.
struct Werte {
    SInt32 schwarz = 0, weiss = 255, ausgabeschwarz = 0, ausgabeweiss = 255;
    double gamma = 1.0;
    bool operator==(const Werte&) const = default;
};

// The dialog's state while it is open: `angewandt` holds the field values last taken over, and
// `zeit` the tick from which the typing pause is measured.
struct Zustand {
    Reglerrec rec;
    Bildrec* bild = nullptr;
    std::array<SInt32, 256> histogramm{};
    Werte angewandt;
    UInt32 zeit = 0;
};
// Points into the stack frame of Levels and is null outside its loop; the drawing routine of the
// histogram and the filter check it first.
Zustand* g_zustand = nullptr;

// Returns the fields as typed, without limits, so callers have to check the ranges themselves. A
// gamma that is not a finite number counts as 1.
Werte Feldlesen(DialogRef d) {
    Werte w;
    w.schwarz = Integerholen(d, kSchwarzitem);
    w.weiss = Integerholen(d, kWeissitem);
    w.gamma = Holeitemtextalsextended(d, kGammaitem);
    if (!std::isfinite(w.gamma)) w.gamma = 1.0;
    w.ausgabeschwarz = Integerholen(d, kAusgabeschwarzitem);
    w.ausgabeweiss = Integerholen(d, kAusgabeweissitem);
    return w;
}

void Gammaschreiben(DialogRef d, double g) {
    Str255 s;
    Extendedinstring(g, 2, s, false);
    ItemTextSetzen(d, kGammaitem, s);
}

void Felderschreiben(DialogRef d, const Werte& w) {
    Integersetzen(d, kSchwarzitem, w.schwarz);
    Gammaschreiben(d, w.gamma);
    Integersetzen(d, kWeissitem, w.weiss);
    Integersetzen(d, kAusgabeschwarzitem, w.ausgabeschwarz);
    Integersetzen(d, kAusgabeweissitem, w.ausgabeweiss);
}

// The fields within their ranges (the typed values after their pause).
Werte Pruefen(const Werte& e) {
    Werte w = e;
    w.schwarz = std::clamp<SInt32>(w.schwarz, 0, 253);
    w.weiss = std::clamp<SInt32>(w.weiss, 2, 255);
    // White wins over black: 200 and 100 become 98 and 100. White is at least 2 by now, so black
    // does not fall below 0.
    if (w.weiss < w.schwarz + 2) w.schwarz = w.weiss - 2;
    w.gamma = std::clamp(w.gamma, 0.01, 1.9);
    w.ausgabeschwarz = std::clamp<SInt32>(w.ausgabeschwarz, 0, 254);
    w.ausgabeweiss = std::clamp<SInt32>(w.ausgabeweiss, 1, 255);
    // The output levels need a gap of just 1: 100 and 50 become 49 and 50.
    if (w.ausgabeschwarz >= w.ausgabeweiss) w.ausgabeschwarz = w.ausgabeweiss - 1;
    return w;
}

// The histogram's bar area inside item 11 and the marker strip below it.
Rect Balkenflaeche(DialogRef d) {
    const Rect r = Itemrechteck(d, kHistogrammitem);
    // One column for each of the 256 levels. The 6 at the left leave room for half a marker at
    // level 0, and the 14 below hold the markers, which start 2 under the bars and are 10 high.
    return Rect{SInt16(r.top + 2), SInt16(r.left + 6), SInt16(r.bottom - 14), SInt16(r.left + 6 + 256)};
}

// Draws a marker centred on x: filled for black, framed for white, grey for gamma. Black is set
// again after the grey one, because later drawing relies on it.
void Marke(SInt16 x, SInt16 oben, int art) {
    Rect m{oben, SInt16(x - 6), SInt16(oben + 10), SInt16(x + 6)};
    if (art == 0) PaintRect(&m);
    else if (art == 1) {
        EraseRect(&m);
        FrameRect(&m);
    } else {
        RGBColor grau{0x8080, 0x8080, 0x8080};
        RGBForeColor(&grau);
        PaintRect(&m);
        ForeColor(blackColor);
    }
}

// Drawing also corrects the fields: black at or above white resets both to 0 and 255, and gamma is
// written back within 0 to 2.
void Histogrammzeichnen(DialogRef d, DialogItemIndex) {
    if (!g_zustand) return;
    Zustand& z = *g_zustand;
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    Werte w = Feldlesen(d);
    w.schwarz = std::clamp<SInt32>(w.schwarz, 0, 255);
    w.weiss = std::clamp<SInt32>(w.weiss, 0, 255);
    if (w.schwarz >= w.weiss) {
        w.schwarz = 0, w.weiss = 255;
        Integersetzen(d, kSchwarzitem, 0);
        Integersetzen(d, kWeissitem, 255);
    }
    w.gamma = std::clamp(w.gamma, 0.0, 2.0);
    Gammaschreiben(d, w.gamma);
    Rect ganz = Itemrechteck(d, kHistogrammitem);
    EraseRect(&ganz);
    const Rect f = Balkenflaeche(d);
    const SInt64 pixel = SInt64(z.bild->Bildbreite) * z.bild->Bildhoehe;
    // The full height stands for the largest bin or one percent of the pixels, whichever is less,
    // so a few tall peaks do not flatten the rest. In an image of 1000 by 1000 bins from 10000 up
    // fill the height, if one is that large, and a bin of 2500 gets a quarter.
    SInt64 skala = std::min<SInt64>(*std::max_element(z.histogramm.begin(), z.histogramm.end()), pixel / 100);
    const SInt32 hoehe = f.bottom - f.top;
    for (SInt32 i = 0; i < 256; ++i) {
        const SInt64 bin = z.histogramm[std::size_t(i)];
        const SInt32 l = bin >= skala ? hoehe : SInt32(bin * hoehe / std::max<SInt64>(1, skala));
        if (l <= 0) continue;
        MoveTo(SInt16(f.left + i), SInt16(f.bottom - 1));
        LineTo(SInt16(f.left + i), SInt16(f.bottom - l));
    }
    MoveTo(f.left, f.bottom);
    LineTo(SInt16(f.right - 1), f.bottom);
    const SInt16 oben = SInt16(f.bottom + 2);
    Marke(SInt16(f.left + w.schwarz), oben, 0);
    Marke(SInt16(f.left + w.weiss), oben, 1);
    // Gamma 2 lies on the black marker, 1 halfway and 0 on the white one. With black 50, white 150
    // and gamma 0.5 the offset is 1.5 * 100 / 2 = 75, so the marker stands at level 125.
    Marke(SInt16(f.left + w.schwarz + std::lround((2 - w.gamma) * (w.weiss - w.schwarz) / 2)), oben, 2);
    QDFlushPortBuffer(GetDialogPort(d), nullptr);
    SetPort(alt);
}

void Skalazeichnen(DialogRef d, DialogItemIndex) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    const Rect r = Itemrechteck(d, kSkalaitem);
    Rect ganz = r;
    EraseRect(&ganz);
    const SInt16 breite = SInt16(r.right - r.left);
    // The lower 12 are kept for the two output markers.
    const SInt16 unten = SInt16(r.bottom - 12);
    for (SInt16 i = 0; i + 3 < breite; ++i) {
        // Colour components have 16 bits; times 257 takes 255 to 65535, full white.
        const UInt16 g = UInt16(std::clamp(i * 255 / std::max(1, breite - 3), 0, 255) * 257);
        RGBColor c{g, g, g};
        RGBForeColor(&c);
        MoveTo(SInt16(r.left + 1 + i), SInt16(r.top + 1));
        LineTo(SInt16(r.left + 1 + i), SInt16(unten - 1));
    }
    ForeColor(blackColor);
    Rect rahmen{r.top, r.left, unten, r.right};
    FrameRect(&rahmen);
    const Werte w = Feldlesen(d);
    // Limited to 0 to 255 for drawing only, so a typed value outside the range keeps its marker on
    // the scale while the field stays as it is.
    auto x = [&](SInt32 level) { return SInt16(r.left + std::clamp<SInt32>(level, 0, 255) * (breite - 1) / 255); };
    Marke(x(w.ausgabeschwarz), SInt16(unten + 1), 0);
    Marke(x(w.ausgabeweiss), SInt16(unten + 1), 1);
    QDFlushPortBuffer(GetDialogPort(d), nullptr);
    SetPort(alt);
}

// For values that were all set at once: renews the preview, the histogram with its markers and the
// output scale.
void Allesneu(DialogRef d) {
    Nachherneuzeichnen(d);
    Histogrammzeichnen(d, kHistogrammitem);
    Skalazeichnen(d, kSkalaitem);
}

// A marker follows the mouse while the button is down.
void Markeziehen(DialogRef d, Point start, bool ausgabe) {
    // The values at the moment of the press decide which marker is taken; the loop below reads the
    // fields afresh on each pass.
    const Werte w0 = Feldlesen(d);
    const Rect f = ausgabe ? Itemrechteck(d, kSkalaitem) : Balkenflaeche(d);
    // Level i lies at column left + i (the scale's last column is 255).
    const SInt16 breite = SInt16(std::max(1, f.right - f.left - 1));
    auto level = [&](Point p) { return SInt32((p.h - f.left) * 255 / breite); };
    // Half a marker's width converted into levels, plus one: 7 on the histogram, where a column is
    // one level.
    auto nahe = [&](SInt32 l) { return std::abs(level(start) - l) <= 6 * 255 / breite + 1; };
    int welche = -1;  // 0 black, 1 white, 2 gamma, 3 output black, 4 output white
    // Where markers overlap the first match wins: black, then white, then gamma, and on the scale
    // output black before output white. A press away from all of them does nothing.
    if (ausgabe) welche = nahe(w0.ausgabeschwarz) ? 3 : nahe(w0.ausgabeweiss) ? 4 : -1;
    else
        welche = nahe(w0.schwarz) ? 0
                 : nahe(w0.weiss) ? 1
                 : nahe(w0.schwarz + SInt32(std::lround((2 - w0.gamma) * (w0.weiss - w0.schwarz) / 2))) ? 2
                                                                                                           : -1;
    if (welche < 0) return;
    Point maus = start;
    bool shift = false;
    for (;;) {
        Werte w = Feldlesen(d);
        const SInt32 l = level(maus);
        switch (welche) {
            // The neighbouring marker limits the movement: black stops 2 below white, and white
            // below stops 2 above black.
            case 0: Integersetzen(d, kSchwarzitem, std::clamp<SInt32>(l, 0, w.weiss - 2)); Itemtextselektieren(d, kSchwarzitem); break;
            case 1: Integersetzen(d, kWeissitem, std::clamp<SInt32>(l, w.schwarz + 2, 255)); Itemtextselektieren(d, kWeissitem); break;
            case 2: {
                const SInt32 m = std::clamp<SInt32>(l, w.schwarz + 1, w.weiss - 1);
                // The reverse of the position in Histogrammzeichnen: with 0 and 255, level 64
                // gives 2 - 64 / 127.5, written as 1.50. The limits 0.01 and 1.9 are those of
                // Pruefen.
                Gammaschreiben(d, std::clamp(2.0 - (m - w.schwarz) / ((w.weiss - w.schwarz) / 2.0), 0.01, 1.9));
                Itemtextselektieren(d, kGammaitem);
                break;
            }
            case 3: Integersetzen(d, kAusgabeschwarzitem, std::clamp<SInt32>(l, 0, w.ausgabeweiss - 1)); Itemtextselektieren(d, kAusgabeschwarzitem); break;
            default: Integersetzen(d, kAusgabeweissitem, std::clamp<SInt32>(l, w.ausgabeschwarz + 1, 255)); Itemtextselektieren(d, kAusgabeweissitem); break;
        }
        if (ausgabe) Skalazeichnen(d, kSkalaitem);
        else Histogrammzeichnen(d, kHistogrammitem);
        Nachherneuzeichnen(d);
        // Tested after the first pass, so that a short click already moves the marker to the
        // mouse.
        if (!StillDown()) break;
        GrafPtr alt = nullptr;
        GetPort(&alt);
        // The mouse position is compared with item rectangles, so the dialog's port has to be
        // current while waiting.
        SetPortDialogPort(d);
        Wartenaufmaus(maus, false, shift);
        SetPort(alt);
    }
    if (g_zustand) {
        // Records the dragged values as taken over; otherwise Filter would treat them as fresh
        // typing and redraw everything again.
        g_zustand->angewandt = Feldlesen(d);
        g_zustand->zeit = TickCount();
    }
}

// Runs for each event of the dialog: space asks for the last values, a press in the zoom slider is
// tracked here, and changed fields are taken over once typing has paused. Events that are not used
// up go on to Rahmenfilter, including Return after its values were taken over.
Boolean Filter(DialogRef d, EventRecord* event, DialogItemIndex* item) {
    if (g_zustand && event) {
        Zustand& z = *g_zustand;
        if (event->what == keyDown && (event->message & charCodeMask) == ' ') {
            *item = kLetztewerte;
            return true;
        }
        if (event->what == mouseDown) {
            Point p{};
            ControlPartCode teil = 0;
            ControlRef c = Dialogcontrolunter(d, *event, &p, &teil);
            if (c && c == z.rec.zoomregler && teil != 0) {
                Reglerverfolgen(c, p, teil, Zoomaction);
                *item = kZoomitem;
                return true;
            }
        }
        // Return and Enter (character 3) take typed values over at once, without the pause.
        const bool okgedrueckt = event->what == keyDown && ((event->message & charCodeMask) == '\r' ||
                                                            (event->message & charCodeMask) == 0x03);
        const Werte jetzt = Feldlesen(d);
        // Unchanged fields and each further key restart the pause, so a number is not corrected
        // while it is half typed. Without this, typing 2 as the start of 200 for white could be
        // changed before the zeros follow.
        if (jetzt == z.angewandt || ((event->what == keyDown || event->what == autoKey) && !okgedrueckt)) {
            z.zeit = TickCount();
        } else if (okgedrueckt || TickCount() - z.zeit > kTippverzoegerung) {
            const Werte w = Pruefen(jetzt);
            // The whole-number fields are written back within their ranges; gamma is not, and gets
            // its limits when the histogram is drawn.
            Integersetzen(d, kSchwarzitem, w.schwarz);
            Integersetzen(d, kWeissitem, w.weiss);
            Integersetzen(d, kAusgabeschwarzitem, w.ausgabeschwarz);
            Integersetzen(d, kAusgabeweissitem, w.ausgabeweiss);
            const Werte alt = z.angewandt;
            // Read back from the fields, so that the comparison at the next event is made with
            // what they now contain.
            z.angewandt = Feldlesen(d);
            z.zeit = TickCount();
            if (w.schwarz != alt.schwarz || w.weiss != alt.weiss || jetzt.gamma != alt.gamma)
                Histogrammzeichnen(d, kHistogrammitem);
            if (w.ausgabeschwarz != alt.ausgabeschwarz || w.ausgabeweiss != alt.ausgabeweiss)
                Skalazeichnen(d, kSkalaitem);
            Nachherneuzeichnen(d);
        }
    }
    return Rahmenfilter(d, event, item);
}

// Moves every item (and the zoom slider) by dy and the window by as much.
void Vorschauverschieben(DialogRef d, Zustand& z, SInt16 dy) {
    // A negative dy hides the preview by pushing the upper items out of the window and shortening
    // it by the same amount; a positive one brings them back.
    const SInt16 n = CountDITL(d);
    for (SInt16 i = 1; i <= n; ++i) {
        DialogItemType t = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, i, &t, &h, &r);
        MoveDialogItem(d, i, r.left, SInt16(r.top + dy));
    }
    if (z.rec.zoomregler) {
        Rect r{};
        GetControlBounds(z.rec.zoomregler, &r);
        MoveControl(z.rec.zoomregler, r.left, SInt16(r.top + dy));
    }
    // The preview rectangles are copies of item rectangles and have to be fetched again after the
    // move, or the preview would be drawn in the old place.
    z.rec.vorherrect = Itemrechteck(d, kReglervorheritem);
    z.rec.nachherrect = Itemrechteck(d, kReglernachheritem);
    WindowRef fenster = GetDialogWindow(d);
    Rect b{};
    GetWindowPortBounds(fenster, &b);
    SizeWindow(fenster, SInt16(b.right - b.left), SInt16(b.bottom - b.top + dy), true);
    Rect alles{-32000, -32000, 32000, 32000};
    InvalWindowRect(fenster, &alles);
}

}  // namespace

// Runs the dialog for one image and applies its values on OK. A nonzero `automatisch` sets black
// and white once and ends as OK without waiting for the user.
void Levels(Bildrec* bild, SInt32 automatisch) {
    if (!bild || !bild->Bildgworld || !P() || !G_dialogposptr) return;
    Parameterrec& p = *P();
    // Has to come before the histogram is taken, which then describes the selection instead of the
    // whole image.
    pv::effects::detail::Auswahlheben(bild);
    if (bild->Bildfenster) Copyscreentogworld(bild, 0, false, true);
    Zustand z;
    z.bild = bild;
    z.rec.art = kReglerlevels;
    z.histogramm = Helligkeitshistogramm(Arbeitspuffer(bild), bild->Bildpalette);
    SInt32& position = G_dialogposptr->pos[kLevelsdialogposslot];
    DialogRef d = Modalzeichnennoshow(kLevelsdialogid, position);
    if (!d) {
        Freescreengworlds(bild, false);
        return;
    }
    // The window refers to a record on this stack frame, so the dialog has to be closed before the
    // function returns.
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&z.rec));
    Useritemsreglervorbereiten(bild, d, &z.rec, kZoomitem);
    UserItemUPP histogrammproc = Useritemsetzen(d, kHistogrammitem, Histogrammzeichnen);
    UserItemUPP skalaproc = Useritemsetzen(d, kSkalaitem, Skalazeichnen);
    Felderschreiben(d, Werte{});
    {
        Str255 s;
        Extendedinstring(Toleranz(), 1, s, false);
        ItemTextSetzen(d, kToleranzitem, s);
    }
    Itemtextselektieren(d, kSchwarzitem);
    Controlstatussetzen(d, kFenstervorschauitem, p.Editfullscreenpreview != 0);
    // The preview in the image window needs the screen copy, so the box is off when there is none.
    Controlflagsetzen(d, kFenstervorschauitem, bild->Screengworld != nullptr);
    Controlflagsetzen(d, kLetztewerte, G_lastlevelgueltig);
    Controlstatussetzen(d, kKleinevorschauitem, p.Displayshowsmallpreview != 0);
    // The dialog is laid out with the small preview showing, so only the hidden state needs a
    // shift.
    if (p.Displayshowsmallpreview == 0) Vorschauverschieben(d, z, SInt16(-kVorschauhoehe));
    Controlstatussetzen(d, kAlleframesitem, p.Editlevelsallframes != 0);
    Controlflagsetzen(d, kAlleframesitem, Filmworkslikegif(bild));
    ShowWindow(GetDialogWindow(d));
    z.zeit = TickCount();

    // Set after the record is filled; until now the histogram's drawing routine returned without
    // drawing.
    g_zustand = &z;
    pv::effects::detail::Reglermelden(d, pv::effects::detail::Reglerereignis::kBereit);
    const SInt64 pixel = SInt64(bild->Bildbreite) * bild->Bildhoehe;
    // Starts from the fields, because a search for one point keeps the other and measures the gap
    // against it. The result counts as taken over at once, so Filter does not wait for a pause and
    // repeat it.
    auto automatik = [&](SInt32 art, SInt16 auswahl) {
        Werte w = Feldlesen(d);
        pv::effects::detail::Automatischepunkte(z.histogramm, pixel, Toleranz(), art, w.schwarz, w.weiss);
        Integersetzen(d, kSchwarzitem, w.schwarz);
        Integersetzen(d, kWeissitem, w.weiss);
        Nachherneuzeichnen(d);
        Histogrammzeichnen(d, kHistogrammitem);
        Itemtextselektieren(d, auswahl);
        z.angewandt = Feldlesen(d);
    };
    SInt16 item = 0;
    bool automatischgelaufen = false;
    do {
        if (automatisch != 0 && !automatischgelaufen) {
            automatik(0, kSchwarzitem);
            automatischgelaufen = true;
            // Leaves the loop as if OK had been pressed, so the values are kept and applied below.
            item = kLevelsOk;
            break;
        }
        Modalwartenauftaste(d, item, Filter, true, true);
        switch (item) {
            case kReglernavigatoritem: Ausschnittverschieben(d, &z.rec); break;
            case kZuruecksetzen: Felderschreiben(d, Werte{}); Allesneu(d); break;
            case kHistogrammitem:
            case kSkalaitem: {
                GrafPtr alt = nullptr;
                GetPort(&alt);
                SetPortDialogPort(d);
                // The loop receives just an item number, so the place of the press is read from
                // the mouse.
                Point m{};
                GetMouse(&m);
                SetPort(alt);
                Markeziehen(d, m, item == kSkalaitem);
                break;
            }
            case kAutoweiss: automatik(1, kWeissitem); break;
            case kAutobeide: automatik(0, kSchwarzitem); break;
            case kAutoschwarz: automatik(2, kSchwarzitem); break;
            case kFenstervorschauitem:
                Checkbox(d, kFenstervorschauitem);
                p.Editfullscreenpreview = Controlstatusholen(d, kFenstervorschauitem) ? 1 : 0;
                Nachherneuzeichnen(d);
                if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
                break;
            case kLetztewerte:
                // The space key arrives here even while the button is disabled, so the flag is
                // tested again.
                if (!G_lastlevelgueltig) break;
                Felderschreiben(d, Werte{G_lastlevelwertelong[0], G_lastlevelwertelong[1], G_lastlevelwertelong[2],
                                         G_lastlevelwertelong[3], G_lastlevelwertreal});
                Allesneu(d);
                break;
            case kToleranzitem: {
                const double t = Holeitemtextalsextended(d, kToleranzitem);
                // Stored as 16.16 fixed point, 0.5 becoming 32768, and used by the next automatic
                // search. Text that gives no finite number keeps the old tolerance.
                if (std::isfinite(t)) p.Editleveltolerance = SInt32(std::lround(std::clamp(t, 0.0, 100.0) * 65536.0));
                break;
            }
            case kKleinevorschauitem:
                Checkbox(d, kKleinevorschauitem);
                p.Displayshowsmallpreview = Controlstatusholen(d, kKleinevorschauitem) ? 1 : 0;
                Vorschauverschieben(d, z, SInt16(p.Displayshowsmallpreview ? kVorschauhoehe : -kVorschauhoehe));
                break;
            case kAlleframesitem: Checkbox(d, kAlleframesitem); break;
            default: break;
        }
    } while (item != kLevelsOk && item != kLevelsAbbrechen);
    // Cleared before the dialog is taken down, so that filter and drawing no longer use its
    // record.
    g_zustand = nullptr;
    const bool ok = item == kLevelsOk;
    // The box is stored only on OK, and it has to be read while the dialog still exists.
    if (ok) p.Editlevelsallframes = Controlstatusholen(d, kAlleframesitem) ? 1 : 0;
    Werte w = Feldlesen(d);
    {
        // A value typed just before OK counts, within its range.
        const double gamma = w.gamma;
        w = Pruefen(w);
        // Gamma may use the full 0 to 2 here, wider than the 0.01 to 1.9 of Pruefen, so a typed
        // 1.95 is applied as typed.
        w.gamma = std::clamp(gamma, 0.0, 2.0);
    }
    // The values are remembered after Cancel as well as after OK.
    G_lastlevelgueltig = true;
    G_lastlevelwertelong[0] = w.schwarz;
    G_lastlevelwertelong[1] = w.weiss;
    G_lastlevelwertelong[2] = w.ausgabeschwarz;
    G_lastlevelwertelong[3] = w.ausgabeweiss;
    G_lastlevelwertreal = w.gamma;
    ModalLoeschen(d, position);
    Useritemsreglerfreigeben(&z.rec);
    // The drawing procedures are freed after the dialog that calls them has gone.
    Useritemfreigeben(histogrammproc);
    Useritemfreigeben(skalaproc);
    Freescreengworlds(bild, !ok);

    if (ok) {
        // A pass for each frame needs pixels or a palette belonging to that frame. With one shared
        // palette, repeated passes would send the same colours through the curve again for each
        // frame.
        const bool alle = Filmworkslikegif(bild) && p.Editlevelsallframes != 0 &&
                          (bild->Bildtiefe > 8 || pv::effects::detail::Eigenefarbtabellen(bild)) && bild->Filmframeanzahl > 1;
        bool erledigt = false;
        const SInt32 gezeigt = bild->Filmaktuellesframe;
        for (SInt32 f = 0; alle && f < bild->Filmframeanzahl; ++f) {
            Bildnranspringen(bild, f, true, 0, 0);
            if (bild->Filmaktuellesframe != f) break;  // the frame could not be shown: no second pass on another
            Dolevels(bild, w.schwarz, w.gamma, w.weiss, w.ausgabeschwarz, w.ausgabeweiss, 0);
            // Puts the changed palette into this frame's record before the next jump replaces the
            // image's palette.
            pv::effects::detail::Framepaletteuebernehmen(bild, f);
            bild->Framegeaendert = true;
            erledigt = true;
        }
        // The last frame goes into its record; the frame shown before is shown again.
        if (erledigt) Bildnranspringen(bild, gezeigt, true, 0, 0);
        // Applies the values once to the image shown, when frames are not treated singly or not
        // even the first could be reached.
        if (!erledigt) Dolevels(bild, w.schwarz, w.gamma, w.weiss, w.ausgabeschwarz, w.ausgabeweiss, 0);
    }
    // Runs last, after Cancel too, so that a selection held by the dialog's record goes back to
    // the image; `ok` tells which way the dialog ended.
    if (z.rec.auswahlpuffer || z.rec.auswahlalpha)
        Pvreturnselectiondata(bild, z.rec.auswahlpuffer, z.rec.auswahlalpha, z.rec.auswahlkopie, ok);
}
