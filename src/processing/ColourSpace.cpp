/*
 * Changes hues by taking each pixel from RGB to hue, saturation and value, replacing the hue and
 * converting back. The entry point asks for an angle when the kind needs one, builds the hue
 * table, saves undo data and brings the image to 32 bits before any hue is touched. Rows are then
 * worked on in bands, with a progress callback that can stop them. A temporary copy of the
 * converted buffer, taken before the first band, is what a stopped run is restored from.
 */
#include "processing/ColourSpace.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RealNumbers.h"
#include "foundation/UpperCalls.h"
#include "foundation/Utilities.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/DepthChange.h"
#include "processing/PixelAccess.h"
#include "processing/PixelBands.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kFarbraumstuetzliste = 140;
constexpr SInt16 kFarbraumundotext = 24;
constexpr SInt32 kFarbrauminhalt = 11;
constexpr SInt16 kFarbraumtext = 528;
constexpr SInt16 kFarbraumwinkeldialog = 4007;
constexpr SInt16 kFarbraumwinkelslot = 176;
constexpr SInt16 kFarbraumwinkelitem = 4;

inline UInt8 FarbraumRunden(double v) {
    const double r = std::floor(v + 0.5);  // values are never negative
    return UInt8(std::clamp(r, 0.0, 255.0));
}

// Brings any finite angle into 0 up to but not including 360: -30 becomes 330 and 360 becomes 0.
// Each step removes one turn, which stays cheap because the dialog limits the angle to 32767
// degrees either way, about 91 turns.
double FarbraumWickeln(double h) {
    while (h < 0) h += 360;
    while (h >= 360) h -= 360;
    return h;
}

// Asks for the rotation angle; false when cancelled.
bool FarbraumWinkelfragen() {
    Parameterrec* p = G_origingParameterPtr;
    if (!p || !G_dialogposptr) return false;
    // A reference, so that drawing and removing the dialog work on the same stored position.
    SInt32& position = G_dialogposptr->pos[kFarbraumwinkelslot];
    DialogRef d = ModalZeichnen(kFarbraumwinkeldialog, position);
    if (!d) return false;
    Str255 s;
    // The setting is a fixed-point number with 65536 units to the degree: 90 degrees is stored as
    // 5898240.
    Extendedinstring(p->Editcolorrotationangle / 65536.0, 1, s, false);
    ItemTextSetzen(d, kFarbraumwinkelitem, s);
    Itemtextselektieren(d, kFarbraumwinkelitem);
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, Rahmenfilter, true, true);
    } while (item != 1 && item != 2);
    // The text has to be read while the dialog still exists, even if the answer turns out to be a
    // cancel.
    const double winkel = Holeitemtextalsextended(d, kFarbraumwinkelitem);
    ModalLoeschen(d, position);
    if (item != 1) return false;
    // Unreadable numbers such as NaN become 0. The limit keeps the fixed-point value inside 32
    // bits: 32767 * 65536 is 2147418112, just below the largest SInt32.
    const double w = std::isfinite(winkel) ? std::clamp(winkel, -32767.0, 32767.0) : 0.0;
    p->Editcolorrotationangle = SInt32(std::lround(w * 65536.0));
    return true;
}

}  // namespace

namespace pv::processing {

std::array<double, 25> Farbtonstuetzstellen() {
    std::array<double, 25> x{};
    for (int i = 0; i < 25; ++i) {
        Str255 s;
        PVGetIndString(s, kFarbraumstuetzliste, SInt16(i + 1));
        // An empty or non-finite string falls back to even spacing, so entry 6 becomes 6 / 24 =
        // 0.25. The string index is one higher than i because string lists count from 1.
        const double v = s.length() ? Stringinextended(s) : i / 24.0;
        x[std::size_t(i)] = std::isfinite(v) ? v : i / 24.0;
    }
    return x;
}

// Each kind is a list f of 25 breakpoint numbers: breakpoint i is sent to breakpoint f[i], and the
// hues between two breakpoints are interpolated linearly. Kinds 1, 4, 5 and 6 run backwards round
// the circle, kinds 2 and 3 forwards.
Farbtonabbildung Farbtonabbildungbauen(const std::array<double, 25>& x, SInt32 art) {
    Farbtonabbildung a;
    a.x = x;
    std::array<double, 25> y{};
    std::vector<int> f;
    switch (art) {
    case 1:
        for (int k = 12; k >= 0; --k) f.push_back(k);
        for (int k = 23; k >= 12; --k) f.push_back(k);
        break;
    case 2:
        for (int k = 1; k <= 24; ++k) f.push_back(k);
        f.push_back(0);
        break;
    case 3:
        for (int k = 12; k <= 24; ++k) f.push_back(k);
        for (int k = 1; k <= 12; ++k) f.push_back(k);
        break;
    case 4:
        for (int k = 14; k >= 0; --k) f.push_back(k);
        for (int k = 23; k >= 14; --k) f.push_back(k);
        break;
    case 5:
        f.push_back(2);
        f.push_back(1);
        for (int k = 24; k >= 2; --k) f.push_back(k);
        break;
    default:
        for (int k = 24; k >= 0; --k) f.push_back(k);
        break;
    }
    for (std::size_t i = 0; i < 25 && i < f.size(); ++i) y[i] = x[std::size_t(f[i])];
    for (int s = 0; s < 24; ++s) {
        double u = y[std::size_t(s)], v = y[std::size_t(s + 1)];
        // Hue 0 and hue 1 are the same colour, but a segment that crosses this seam needs the
        // right one of the two. In kind 1 segment 12 would otherwise climb from 0 to breakpoint 23
        // and sweep nearly the whole circle; starting at 1 it falls by one step.
        if (art == 1 && s == 12) u = 1.0;
        if (art == 2 && s == 23) v = 1.0;
        if (art == 3 && s == 12) u = 0.0;
        if (art == 4 && s == 14) u = 1.0;
        if (art == 5 && s == 1) v = 0.0;
        const double dx = x[std::size_t(s + 1)] - x[std::size_t(s)];
        // Two equal breakpoints give a flat segment instead of a division by zero. With even
        // spacing, kind 1 gets slope -1 and offset 1.5 in segment 12, so 0.52 maps to 0.98.
        const double m = dx != 0 ? (v - u) / dx : 0.0;
        a.steigung[std::size_t(s)] = m;
        a.versatz[std::size_t(s)] = u - x[std::size_t(s)] * m;
    }
    return a;
}

bool Farbtoeneaendern(GWorldPtr gw, SInt32 art, const Farbtonabbildung& a, double winkel,
                      const std::function<bool(SInt32)>& nachschritt) {
    detail::Pixel px(gw);
    // Nothing to change counts as finished, not as stopped, so the result is true.
    if (px.tiefe != 32 || !px.basis) return true;
    return detail::Zeilenbaender(
        px.hoehe, px.breite,
        [&](SInt32 y0, SInt32 y1) {
            // A band writes only its own rows and merely reads the shared table and angle, so
            // bands do not depend on one another.
            for (SInt32 y = y0; y < y1; ++y) {
                UInt8* p = px.Zeile(y);
                for (SInt32 x = 0; x < px.breite; ++x, p += 4) {
                    const double R = p[1], G = p[2], B = p[3];
                    const double V = std::max({R, G, B});
                    const double d = V - std::min({R, G, B});
                    const double S = V == 0 ? 0.0 : d / V;
                    // Greys and black have no hue. Skipping them leaves their bytes alone and
                    // keeps d, the divisor below, above 0.
                    if (S == 0) continue;
                    const double kR = (V - R) / d, kG = (V - G) / d, kB = (V - B) / d;
                    // The largest colour picks the third of the circle and the other two the place
                    // in it. For 255, 128, 0 the red branch gives 1 - 0.498 = 0.502, or about 30
                    // degrees.
                    double H = R == V ? kB - kG : G == V ? 2 + kR - kB : 4 + kG - kR;
                    H *= 60;
                    if (H < 0) H += 360;
                    if (art == 7) {
                        H = FarbraumWickeln(H + winkel);
                    } else {
                        const double t = H / 360;
                        // The search needs ascending breakpoints and ends at segment 23 at the
                        // latest, so a hue above the last breakpoint uses the last segment.
                        int s = 0;
                        while (s < 23 && t > a.x[std::size_t(s + 1)]) ++s;
                        H = FarbraumWickeln((t * a.steigung[std::size_t(s)] + a.versatz[std::size_t(s)]) * 360);
                    }
                    if (H >= 360) H = 0;
                    const int i = int(H / 60);
                    const double f = H / 60 - i;
                    // The three values a sector can mix besides V: the lowest colour, the falling
                    // one and the rising one. Turning 255, 128, 0 by 120 degrees gives sector 2
                    // with f = 0.502, hence 0, 255, 128.
                    const double pp = V * (1 - S), q = V * (1 - S * f), tt = V * (1 - S * (1 - f));
                    double r = V, g = tt, b = pp;
                    switch (i) {
                    case 0: r = V, g = tt, b = pp; break;
                    case 1: r = q, g = V, b = pp; break;
                    case 2: r = pp, g = V, b = tt; break;
                    case 3: r = pp, g = q, b = V; break;
                    case 4: r = tt, g = pp, b = V; break;
                    default: r = V, g = pp, b = q; break;
                    }
                    p[1] = FarbraumRunden(r);
                    p[2] = FarbraumRunden(g);
                    p[3] = FarbraumRunden(b);
                }
            }
        },
        nachschritt);
}

}  // namespace pv::processing

void Farbraum(Bildrec* bild, SInt32 interaktiv, SInt32 art, SInt32 meldeart) {
    if (!bild || !bild->Bildgworld || art < 1 || art > 7) return;
    // Asked before anything is drawn, saved or converted, so a cancel leaves the image alone.
    if (art == 7 && !FarbraumWinkelfragen()) return;
    // Read after the dialog, which has just stored the new angle.
    const double winkel = G_origingParameterPtr ? G_origingParameterPtr->Editcolorrotationangle / 65536.0 : 0.0;
    const auto abbildung = pv::processing::Farbtonabbildungbauen(pv::processing::Farbtonstuetzstellen(), art);
    Mausformsetzen(kMausformUhr);
    Str255 text;
    Stringholen(kFarbraumtext, text);
    Prozentdialogrec* prozent = Infodialogzeichnen(0, text, Str255(bild->Dateispec.name), kProzentmodusstill);
    if (interaktiv) pv::services::Bildretten(bild, kFarbraumundotext, kFarbrauminhalt, true);
    if (bild->Bildtiefe != 32 && !Pixmapnach32bit(bild, interaktiv != 0, kFarbraumundotext, meldeart)) {
        Infodialogloeschen(prozent);
        Mausformsetzen(kMausformPfeil);
        return;
    }
    // Fetched only after the conversion, since the image may hold a different buffer by then.
    GWorldPtr gw = bild->Bildgworld;
    FSSpec sicherung{};
    // The flag goes along with each progress call, and only with this copy can a stopped run be
    // put back.
    const bool gesichert = pv::services::Tempsavenow(sicherung, gw) == noErr;
    ProzentZahlSetzen(prozent, 0);
    bool abgebrochen = false;
    {
        pv::bridges::GWorldLock sperre(gw);
        // At least 1, because it divides the progress; the product is taken in 64 bits for the
        // same line.
        const SInt32 hoehe = std::max<SInt32>(1, bild->Bildhoehe);
        pv::processing::Farbtoeneaendern(gw, art, abbildung, winkel, [&](SInt32 fertig) {
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(fertig) * 100 / hoehe), gesichert, abgebrochen);
            return !abgebrochen;
        });
    }
    if (gesichert) {
        if (abgebrochen) pv::services::Temprestorenow(sicherung, gw);
        pv::services::Tempdeletenow(sicherung);
    }
    Infodialogloeschen(prozent);
    Mausformsetzen(kMausformPfeil);
    if (interaktiv) pv::services::Bildgeaendert(bild, true, true, true, true);
}
