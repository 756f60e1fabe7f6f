/*
 * Turns tone curves into 256-entry lookup tables and runs the red, green and blue bytes of 32-bit
 * pixels through them. The four curves in G_curvesarr are shared by the dialog, file loading and
 * saving, and the code that changes pixels. Curve 0 is the master, but pixels only pass through
 * curves 1 to 3, so a change to the master must first be copied or folded into those. The dialog
 * previews on a screen copy and changes the image itself only after OK. Point lists are kept in
 * strictly rising input order, which loading, inserting and dragging each enforce.
 */
#include "effects/Curves.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "bridges/PrvGWorld.h"
#include "effects/SliderPreview.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/ScreenCopyDrawing.h"
#include "foundation/StandardFileDialogs.h"
#include "platform/bytes/ByteReader.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SysBeep.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/DepthChange.h"
#include "tools/RubberBand.h"
#include "records/Bildrec.h"
#include "windows/ImageDrawing.h"
#include "windows/WindowTitles.h"

// Index 0 is the master curve, 1 to 3 are the channel curves. The set outlives the dialog, so
// Applycurves can use it later without a dialog.
Kurverec G_curvesarr[4];

namespace {

// Upper limit for the bytes read from a curves file. Four full curves of 51 points need 4 + 4 × (2
// + 204) = 828 bytes, well below it.
constexpr size_t kHoechstedatei = 10240;
constexpr SInt16 kKurvenprompt = 1072;
constexpr SInt16 kKurvenname = 1073;
constexpr SInt16 kKurvencursor = 133;
constexpr SInt16 kKurvendateibeschaedigt = 588;  // message: the curves file is damaged

// ---- The parametric spline

struct Segment {
    // Coefficients of one cubic piece, valid for t0 to t1 and taken relative to t0, so that k0 is
    // the value at the start of the piece.
    double k3, k2, k1, k0, t0, t1;
    double Wert(double t) const {
        const double s = t - t0;
        return ((k3 * s + k2) * s + k1) * s + k0;
    }
};

// The natural cubic spline of v over the parameters t.
std::vector<Segment> Naturspline(const std::vector<double>& t, const std::vector<double>& v) {
    // Needs at least two parameters, strictly rising: n - 1 would wrap for an empty list, and
    // equal neighbours would give a zero step to divide by. Splinedurchlaufen ensures both.
    const std::size_t n = t.size();
    // m holds the second derivatives at the points. Its first and last entries stay 0, which is
    // what makes the spline a natural one; with two points the result is a straight line.
    std::vector<double> m(n, 0.0), h(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) h[i] = t[i + 1] - t[i];
    if (n > 2) {
        // Tridiagonal system for M(1) .. M(n-2): forward elimination, back substitution.
        std::vector<double> diag(n, 0.0), rechts(n, 0.0);
        for (std::size_t i = 1; i + 1 < n; ++i) {
            diag[i] = 2 * (h[i - 1] + h[i]);
            // The change of slope at the point. For t = 0, 1, 2 and v = 0, 10, 0 this is 6 × (-10
            // - 10) = -120 with a diagonal of 4, so m[1] becomes -30.
            rechts[i] = 6 * ((v[i + 1] - v[i]) / h[i] - (v[i] - v[i - 1]) / h[i - 1]);
        }
        for (std::size_t i = 2; i + 1 < n; ++i) {
            const double f = h[i - 1] / diag[i - 1];
            diag[i] -= f * h[i - 1];
            rechts[i] -= f * rechts[i - 1];
        }
        for (std::size_t i = n - 2; i >= 1; --i) {
            // The last inner point has no term to its right, as the second derivative at the end
            // point is 0.
            m[i] = (rechts[i] - (i + 2 < n ? h[i] * m[i + 1] : 0.0)) / diag[i];
            if (i == 1) break;
        }
    }
    std::vector<Segment> s(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i)
        s[i] = {(m[i + 1] - m[i]) / (6 * h[i]), m[i] / 2, (v[i + 1] - v[i]) / h[i] - h[i] * (m[i + 1] + 2 * m[i]) / 6,
                v[i], t[i], t[i + 1]};
    return s;
}

// Calls f(x, y) along the curve's spline at parameter steps of `schritt`,
// x and y clamped to 0..255. Points that coincide are skipped (no chord).
template <typename F>
void Splinedurchlaufen(const Kurverec& k, double schritt, F f) {
    // x and y are separate splines over the summed chord length, so steep stretches are sampled as
    // densely as flat ones. The points (0,0) and (30,40) get the parameters 0 and 50.
    std::vector<double> t, x, y;
    const SInt32 n = std::clamp<SInt32>(k.anzahl, 0, kKurvenmaxpunkte);
    for (SInt32 i = 0; i < n; ++i) {
        const double px = k.punkte[i].eingabe, py = k.punkte[i].ausgabe;
        const double laenge = t.empty() ? 0 : std::hypot(px - x.back(), py - y.back());
        // A repeated point would give a step of length 0, by which Naturspline divides.
        if (!t.empty() && laenge <= 0) continue;
        t.push_back(t.empty() ? 0 : t.back() + laenge);
        x.push_back(px);
        y.push_back(py);
    }
    // Fewer than two distinct points make no curve; f is then not called at all.
    if (t.size() < 2) return;
    const std::vector<Segment> sx = Naturspline(t, x), sy = Naturspline(t, y);
    // Each piece starts again at its own t0, so every point but the last is sampled exactly. The
    // last may be missed by less than one step, which Kurvetabelle makes good by setting that
    // entry itself.
    for (std::size_t i = 0; i < sx.size(); ++i)
        for (double s = sx[i].t0; s <= sx[i].t1; s += schritt)
            f(std::clamp(sx[i].Wert(s), 0.0, 255.0), std::clamp(sy[i].Wert(s), 0.0, 255.0));
}

// ---- The file

void Wort(std::vector<UInt8>& v, SInt32 w) {
    // High byte first, whatever the byte order of the machine: 300 is written as 1, 44.
    v.push_back(UInt8((w >> 8) & 0xFF));
    v.push_back(UInt8(w & 0xFF));
}

// May be null; the users here test it before they read through it.
Parameterrec* CurvesP() { return G_origingParameterPtr; }

}  // namespace

void Kurvenzuruecksetzen() {
    for (Kurverec& k : G_curvesarr) k = Kurverec{};
}

// Builds the table in three stretches: constant up to the first point, the curve itself, constant
// from the last point on. A single point thus gives one constant output for all inputs.
void Kurvetabelle(const Kurverec& k, UInt8 tabelle[256]) {
    std::fill(tabelle, tabelle + 256, UInt8(0));
    const SInt32 n = std::clamp<SInt32>(k.anzahl, 0, kKurvenmaxpunkte);
    // A curve without points changes nothing: each level maps to itself.
    if (n < 1) {
        for (int i = 0; i < 256; ++i) tabelle[i] = UInt8(i);
        return;
    }
    auto wert = [](double v) { return UInt8(std::clamp<long>(std::lround(v), 0, 255)); };
    const Kurvenpunkt erster = k.punkte[0], letzter = k.punkte[n - 1];
    // With a first point of input 20 and output 10, the entries 0 to 20 all become 10.
    for (int i = 0; i <= std::min<int>(erster.eingabe, 255); ++i) tabelle[i] = wert(erster.ausgabe);
    // Two points are joined by exact interpolation, one value per input. From input 50, output 0
    // to input 200, output 255, input 100 gives 255 × 50 / 150 = 85.
    if (n == 2 && letzter.eingabe > erster.eingabe) {
        for (int i = std::max<int>(erster.eingabe, 0); i <= std::min<int>(letzter.eingabe, 255); ++i)
            tabelle[i] = wert(erster.ausgabe + double(letzter.ausgabe - erster.ausgabe) * (i - erster.eingabe) /
                                                   (letzter.eingabe - erster.eingabe));
    } else if (n > 2) {
        // Steps of half a level, so neighbouring samples often round to the same input; the later
        // one stays in the table.
        Splinedurchlaufen(k, 0.5, [&](double x, double y) { tabelle[std::lround(x)] = wert(y); });
    }
    // Runs after the spline, so the last point's own entry is exact even if the sampling stopped
    // just short of it.
    for (int i = std::max<int>(letzter.eingabe, 0); i <= 255; ++i) tabelle[i] = wert(letzter.ausgabe);
}

void Kurvenanwenden(GWorldPtr gw) {
    // Other depths are left unchanged without an error, so callers convert the image to 32 bits
    // first.
    if (!gw || PrvGetPixelDepth(gw) != 32) return;
    UInt8 t[3][256];
    // Curve 0 is skipped here: table 0 comes from curve 1, table 1 from curve 2, table 2 from
    // curve 3.
    for (int c = 0; c < 3; ++c) Kurvetabelle(G_curvesarr[1 + c], t[c]);
    // The buffer has to stay locked for as long as the base address is in use.
    pv::bridges::GWorldLock sperre(gw);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    if (!basis) return;
    // Rows may be longer than 4 × w bytes, so each row is found through the row length and not by
    // running on from the last pixel.
    const std::size_t rb = std::size_t(PrvGetRowBytes(gw));
    for (SInt32 y = 0; y < h; ++y) {
        UInt8* p = basis + rb * std::size_t(y);
        for (SInt32 x = 0; x < w; ++x, p += 4) {
            // Byte 0 of the pixel is not a colour component and keeps its value.
            p[1] = t[0][p[1]];
            p[2] = t[1][p[2]];
            p[3] = t[2][p[3]];
        }
    }
}

OSErr Applycurves(Bildrec* bild, bool batch) {
    if (!bild || !bild->Bildgworld) return paramErr;
    // The conversion comes first, as Kurvenanwenden does nothing at other depths. If it fails, no
    // curve is applied.
    if (bild->Bildtiefe != 32 && !Pixmapnach32bit(bild, !batch, kUndotextcurves, batch ? 1 : 0)) return memFullErr;
    // The undo level has to be saved while the pixels are still the old ones. In a batch neither
    // an undo level is saved here nor the image marked as changed.
    if (!batch) Bildretten(bild, kUndotextcurves, kUndoinhaltpixel, true);
    Kurvenanwenden(bild->Bildgworld);
    if (!batch) Bildgeaendert(bild, true, true, true, false);
    return noErr;
}

namespace pv::effects {

// Reads the second word of the header without checking the version. The bytes 0, 1, 0, 4 give 4;
// data shorter than a header gives 0.
SInt32 Kurvendateianzahl(std::span<const UInt8> daten) {
    return daten.size() >= 4 ? SInt32(SInt16(daten[2] << 8 | daten[3])) : 0;
}

// Expects four curves, the master first. Afterwards the channel curves alone have the effect of
// both.
void Meisterkurveeinfalten(Kurverec* kurven) {
    UInt8 meister[256];
    Kurvetabelle(kurven[0], meister);
    bool gerade = true;
    // The table is compared, not the points, so a master with extra points on the diagonal also
    // counts as straight.
    for (int v = 0; v < 256 && gerade; ++v) gerade = meister[v] == v;
    // Leaving here keeps the channel curves' own points instead of replacing them by samples.
    if (gerade) return;
    // Each channel curve becomes the composite of its own curve and the
    // master curve, sampled every 8 levels and at 255 (33 points, within the
    // spline's 51).
    for (int c = 1; c <= 3; ++c) {
        UInt8 eigen[256];
        Kurvetabelle(kurven[c], eigen);
        Kurverec neu;
        neu.anzahl = 0;
        for (int v = 0; v <= 256; v += 8) {
            const int x = std::min(v, 255);
            // The channel curve acts first, the master on its result: if the channel maps 64 to
            // 100 and the master maps 100 to 120, the new point has input 64 and output 120. The
            // output is the first member of the point.
            neu.punkte[neu.anzahl++] = Kurvenpunkt{SInt16(meister[eigen[x]]), SInt16(x)};
        }
        kurven[c] = neu;
    }
    kurven[0] = Kurverec{};
}

// Layout in 16-bit words: version 1, number of curves, then for each curve its point count and its
// points, output before input. Four curves of two points take 4 + 4 × (2 + 8) = 44 bytes.
std::vector<UInt8> Kurvendatei(const Kurverec* kurven, int anzahl) {
    std::vector<UInt8> v;
    Wort(v, 1);
    Wort(v, anzahl);
    for (int i = 0; i < anzahl; ++i) {
        // The limited count is the one written, so it always agrees with the number of pairs that
        // follow.
        const SInt32 n = std::clamp<SInt32>(kurven[i].anzahl, 0, kKurvenmaxpunkte);
        Wort(v, n);
        for (SInt32 j = 0; j < n; ++j) {
            Wort(v, kurven[i].punkte[j].ausgabe);
            Wort(v, kurven[i].punkte[j].eingabe);
        }
    }
    return v;
}

// The curves are collected in a list of their own and copied out only at the end, so `kurven` is
// untouched on any error. Data that ends early gives eofErr, bad values give paramErr. `gelesen`
// is 0 after noErr when the version is unknown or the file holds no curves.
OSErr Kurvendateilesen(std::span<const UInt8> d, Kurverec* kurven, int hoechstens, int& gelesen) {
    gelesen = 0;
    pv::bytes::ByteReader r(d);
    const SInt32 version = r.s16be();
    const SInt32 anzahl = r.s16be();
    if (!r.ok()) return eofErr;
    if (version != 1 && version != 4) return noErr;  // not ours: nothing read
    std::vector<Kurverec> neu;
    // Curves beyond `hoechstens` are neither read nor checked.
    for (SInt32 i = 0; i < std::min<SInt32>(anzahl, hoechstens); ++i) {
        Kurverec k;
        k.anzahl = r.s16be();
        if (!r.ok()) return eofErr;
        // The upper limit also protects the fixed point array, which is filled below.
        if (k.anzahl < 2 || k.anzahl > kKurvenmaxpunkte) return paramErr;
        // The points must all lie in the file before any is taken.
        if (!r.has(std::size_t(k.anzahl) * 4)) return eofErr;
        for (SInt32 j = 0; j < k.anzahl; ++j) {
            k.punkte[j].ausgabe = r.s16be();
            k.punkte[j].eingabe = r.s16be();
            const Kurvenpunkt& p = k.punkte[j];
            if (p.ausgabe < 0 || p.ausgabe > 255 || p.eingabe < 0 || p.eingabe > 255) return paramErr;
            // Inputs must rise strictly, the same order that inserting and dragging keep.
            if (j > 0 && p.eingabe <= k.punkte[j - 1].eingabe) return paramErr;
        }
        if (!r.ok()) return eofErr;
        neu.push_back(k);
    }
    for (std::size_t i = 0; i < neu.size(); ++i) kurven[i] = neu[i];
    gelesen = int(neu.size());
    return noErr;
}

// Index of the first point within 4 levels in both directions, a square of 9 × 9 levels, or -1. A
// point at 100, 100 is hit from 96 to 104.
int Kurvenpunktfinden(const Kurverec& k, int x, int y) {
    for (SInt32 i = 0; i < std::min(k.anzahl, kKurvenmaxpunkte); ++i)
        if (std::abs(k.punkte[i].eingabe - x) <= 4 && std::abs(k.punkte[i].ausgabe - y) <= 4) return int(i);
    return -1;
}

// Returns the index of the new point, or -1 if the curve is full or the input is already taken.
// The list stays sorted by input.
int Kurvenpunkteinfuegen(Kurverec& k, int x, int y) {
    if (k.anzahl >= kKurvenmaxpunkte) return -1;
    x = std::clamp(x, 0, 255);
    y = std::clamp(y, 0, 255);
    SInt32 i = 0;
    while (i < k.anzahl && k.punkte[i].eingabe < x) ++i;
    // An input taken already: the new point cannot sit there.
    if (i < k.anzahl && k.punkte[i].eingabe == x) return -1;
    // Moves from the end downwards, so no point is overwritten before it has been copied. The test
    // for a full curve above leaves room for the extra entry.
    for (SInt32 j = k.anzahl; j > i; --j) k.punkte[j] = k.punkte[j - 1];
    k.punkte[i] = Kurvenpunkt{SInt16(y), SInt16(x)};
    ++k.anzahl;
    return int(i);
}

// The point cannot pass its neighbours: between inputs 40 and 60 it can go from 41 to 59. The
// first point may go down to 0 and the last up to 255.
void Kurvenpunktziehen(Kurverec& k, int i, int x, int y) {
    if (i < 0 || i >= k.anzahl) return;
    const int links = i == 0 ? 0 : k.punkte[i - 1].eingabe + 1;
    const int rechts = i == k.anzahl - 1 ? 255 : k.punkte[i + 1].eingabe - 1;
    // std::clamp needs a lower bound that is not above the upper one, hence the max.
    k.punkte[i].eingabe = SInt16(std::clamp(x, links, std::max(links, rechts)));
    k.punkte[i].ausgabe = SInt16(std::clamp(y, 0, 255));
}

// Shifts from the positions at the start of the drag, not the current ones, so clamping loses
// nothing: a point at 250 moved up by 20 stops at 255 and is back at 250 when dy returns to 0.
void Kurveverschieben(Kurverec& k, const Kurverec& anfang, int dy) {
    for (SInt32 i = 0; i < k.anzahl; ++i) k.punkte[i].ausgabe = SInt16(std::clamp(anfang.punkte[i].ausgabe + dy, 0, 255));
}

}  // namespace pv::effects

// With `inpraeferenzen` only the first curve is taken and goes into the preferences, leaving
// G_curvesarr alone. `gelesen` tells a file that was recognised from one of another version, as
// both return noErr.
OSErr Doloadcurve(const FSSpec& datei, bool inpraeferenzen, bool* gelesen) {
    if (gelesen) *gelesen = false;
    SInt16 ref = 0;
    OSErr status = FSpOpenDF(&datei, fsRdPerm, &ref);
    if (status != noErr) {
        Systemalrtausfuehren(status, Str255(datei.name), 0);
        return status;
    }
    SInt32 laenge = 0;
    std::vector<UInt8> daten;
    status = GetEOF(ref, &laenge);
    if (status == noErr) {
        daten.resize(std::size_t(std::clamp<SInt32>(laenge, 0, SInt32(kHoechstedatei))));
        SInt32 anzahl = SInt32(daten.size());
        // FSRead puts the number of bytes really read into `anzahl`, and the buffer is then cut to
        // that length.
        if (anzahl > 0) status = FSRead(ref, &anzahl, daten.data());
        daten.resize(std::size_t(std::max<SInt32>(anzahl, 0)));
    }
    const OSErr zu = FSClose(ref);
    // A failure to close counts only if nothing failed before it.
    if (status == noErr) status = zu;
    // Reaching the end of the file early is no read error here; Kurvendateilesen decides whether
    // the data is complete.
    if (status != noErr && status != eofErr) {
        Systemalrtausfuehren(status, Str255(datei.name), 0);
        return status;
    }
    Kurverec kurven[4];
    int anzahl = 0;
    status = pv::effects::Kurvendateilesen(daten, kurven, inpraeferenzen ? 1 : 4, anzahl);
    if (status != noErr) {
        // Cut short or damaged: refused whole, the curves stay as they were.
        ALRTOK(kKurvendateibeschaedigt, Str255(datei.name), Str255(), 0);
        return status;
    }
    // A file of another version (read above as far as its header) is not a
    // curves file of ours: the set stays as it is, not even reset.
    const SInt32 version = daten.size() >= 2 ? SInt32(SInt16(daten[0] << 8 | daten[1])) : 0;
    if (version != 1 && version != 4) return noErr;
    if (gelesen) *gelesen = true;
    if (inpraeferenzen) {
        if (anzahl > 0 && CurvesP()) {
            // In the preferences a point is a Point, with the output in v and the input in h.
            // Kurvedateischreiben reads it back the same way.
            CurvesP()->Curveanz = kurven[0].anzahl;
            for (SInt32 i = 0; i < kurven[0].anzahl; ++i)
                CurvesP()->Curvearr[i] = Point{kurven[0].punkte[i].ausgabe, kurven[0].punkte[i].eingabe};
        }
        return noErr;
    }
    // The reset comes first, so that curves the file does not contain end up at their default and
    // not at their former shape.
    Kurvenzuruecksetzen();
    for (int i = 0; i < anzahl; ++i) G_curvesarr[i] = kurven[i];
    // A curves file of another program (version 4, or more or fewer than our
    // four curves) means its first, composite curve to act on every channel
    // after the channel's own curve; our set applies the channel curves only
    // (the dialog copies the master curve into them when it is edited), so
    // the composite is folded into them, and the master curve is left
    // straight. Our own files (version 1, four curves) are taken as they are.
    if (version == 4 || pv::effects::Kurvendateianzahl(daten) != 4) pv::effects::Meisterkurveeinfalten(G_curvesarr);
    return noErr;
}

// A nonzero flag loads into the preferences. False means the choice was cancelled or the loading
// failed.
bool Loadcurve(SInt32 flag) {
    FSSpec datei{};
    if (!Pv_standardgetfiledialog(nullptr, -1, datei)) return false;
    return Doloadcurve(datei, flag != 0) == noErr;
}

// Writes either the single curve of the preferences or the whole set of four, and returns true
// only if the file was also closed without error.
bool Kurvedateischreiben(const FSSpec& datei, bool auspraeferenzen) {
    Kurverec einzeln;
    if (auspraeferenzen && CurvesP()) {
        // The count comes from the stored preferences and is limited before it is used as an
        // index.
        einzeln.anzahl = std::clamp<SInt32>(CurvesP()->Curveanz, 0, kKurvenmaxpunkte);
        for (SInt32 i = 0; i < einzeln.anzahl; ++i)
            einzeln.punkte[i] = Kurvenpunkt{CurvesP()->Curvearr[i].v, CurvesP()->Curvearr[i].h};
    }
    const std::vector<UInt8> daten =
        auspraeferenzen ? pv::effects::Kurvendatei(&einzeln, 1) : pv::effects::Kurvendatei(G_curvesarr, 4);
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(datei, FourCC("<<<<"), kKurvendateityp, ref, false, 0)) return false;
    // A write that fails (reported there) leaves the old file as it was.
    if (!Blockschreiben(ref, SInt32(daten.size()), daten.data(), 0)) {
        pv::io::AbandonFile(ref);
        return false;
    }
    const OSErr status = Dateischliessen(ref);
    if (status != noErr) Systemalrtausfuehren(status, Str255(datei.name), 0);
    return status == noErr;
}

void Savecurve(SInt32 flag) {
    Str255 prompt, name;
    Stringholen(kKurvenprompt, prompt);
    Stringholen(kKurvenname, name);
    FSSpec datei{};
    if (!Pv_standardputfiledialog(datei, prompt, name, Str255(), kKurvendateityp)) return;
    Kurvedateischreiben(datei, flag != 0);
}

// Draws with the current pen into the current port. `links` and `unten` are the position of input
// 0, output 0; as v grows downwards, output 100 with `unten` 300 is drawn at 200.
void Spline(SInt32 anzahl, const Kurvenpunkt* punkte, SInt16 links, SInt16 unten) {
    if (!punkte || anzahl < 2) return;
    Kurverec k;
    k.anzahl = std::min<SInt32>(anzahl, kKurvenmaxpunkte);
    std::copy(punkte, punkte + k.anzahl, k.punkte);
    bool erst = true;
    Splinedurchlaufen(k, 2.0, [&](double x, double y) {
        const SInt16 h = SInt16(links + std::lround(x)), v = SInt16(unten - std::lround(y));
        if (erst) MoveTo(h, v);
        else LineTo(h, v);
        erst = false;
    });
}

// ---- The dialog

namespace {

enum : SInt16 {
    kCurvesOk = 1,
    kCurvesAbbrechen = 2,
    kKurvenfeld = 3,
    kRampewaagrecht = 4,
    kRampesenkrecht = 5,
    kLaden = 6,
    kSichern = 7,
    kCurvesZuruecksetzen = 8,
    kKanal = 9,
};

// The image of the open dialog, null otherwise. Vorschau needs it because the drag routine is only
// given the dialog.
Bildrec* g_bild = nullptr;

// The area whose bottom-left pixel is input 0, output 0.
Rect Kurvenbereich(DialogRef d) {
    Rect r = Itemrechteck(d, kKurvenfeld);
    InsetRect(&r, 1, 1);
    ++r.top;
    ++r.left;
    return r;
}

// The popup counts from 1, the curves from 0. Clamping keeps the index valid for any popup value.
int Gewaehltekurve(DialogRef d) { return std::clamp<int>(Popupcontrolwertholen(d, kKanal), 1, 4) - 1; }

void Kurvenfeldzeichnen(DialogRef d, DialogItemIndex) {
    const Rect r = Itemrechteck(d, kKurvenfeld);
    const Rect b = Kurvenbereich(d);
    const RGBColor grau{0x8888, 0x8888, 0x8888}, rot{0xFFFF, 0, 0};
    PenNormal();
    RGBForeColor(&grau);
    MoveTo(r.left, SInt16(r.bottom - 1));
    LineTo(r.left, r.top);
    LineTo(SInt16(r.right - 1), r.top);
    ForeColor(blackColor);
    Rect rahmen = r;
    OffsetRect(&rahmen, 1, 1);
    FrameRect(&rahmen);
    Rect innen = r;
    InsetRect(&innen, 1, 1);
    // Also erases the top and left edges of the black frame, which was drawn one pixel further in,
    // so grey remains there and black at the right and bottom.
    EraseRect(&innen);
    // Dots and lines at the border would reach outside the field, so drawing is clipped to the
    // inside and the old clip put back at the end.
    RgnHandle alt = NewRgn();
    if (alt) GetClip(alt);
    ClipRect(&innen);
    RGBForeColor(&grau);
    // Seven lines, 32 levels apart, divide the 256 levels into eight parts.
    for (int i = 1; i <= 7; ++i) {
        MoveTo(SInt16(b.left + 32 * i), b.top);
        LineTo(SInt16(b.left + 32 * i), b.bottom);
        MoveTo(b.left, SInt16(b.top + 32 * i));
        LineTo(b.right, SInt16(b.top + 32 * i));
    }
    const Kurverec& k = G_curvesarr[Gewaehltekurve(d)];
    auto h = [&](double x) { return SInt16(b.left + std::lround(x)); };
    // Output 0 lies on the last pixel row of the area, bottom - 1, and higher outputs lie further
    // up.
    auto v = [&](double y) { return SInt16(b.bottom - 1 - std::lround(y)); };
    RGBForeColor(&rot);
    const Kurvenpunkt erster = k.punkte[0], letzter = k.punkte[std::max<SInt32>(k.anzahl - 1, 0)];
    // The flat stretches before the first and after the last point show what Kurvetabelle does
    // with those inputs.
    if (erster.eingabe > 0) {
        MoveTo(b.left, v(erster.ausgabe));
        LineTo(h(erster.eingabe), v(erster.ausgabe));
    }
    if (letzter.eingabe < 255) {
        MoveTo(h(letzter.eingabe), v(letzter.ausgabe));
        LineTo(h(255), v(letzter.ausgabe));
    }
    if (k.anzahl == 2) {
        MoveTo(h(erster.eingabe), v(erster.ausgabe));
        LineTo(h(letzter.eingabe), v(letzter.ausgabe));
    } else {
        bool erst = true;
        Splinedurchlaufen(k, 2.0, [&](double x, double y) {
            if (erst) MoveTo(h(x), v(y));
            else LineTo(h(x), v(y));
            erst = false;
        });
    }
    ForeColor(blackColor);
    for (SInt32 i = 0; i < k.anzahl; ++i) {
        Rect p{SInt16(v(k.punkte[i].ausgabe) - 2), SInt16(h(k.punkte[i].eingabe) - 2), 0, 0};
        p.bottom = SInt16(p.top + 4);
        p.right = SInt16(p.left + 4);
        PaintOval(&p);
    }
    if (alt) {
        SetClip(alt);
        DisposeRgn(alt);
    }
}

// Draws both grey ramps: black to white from left to right, or from bottom to top, in the
// direction of the curve field's axes.
void Rampezeichnen(DialogRef d, DialogItemIndex item) {
    const Rect r = Itemrechteck(d, SInt16(item));
    ForeColor(blackColor);
    FrameRect(&r);
    Rect innen = r;
    InsetRect(&innen, 1, 1);
    const bool waagrecht = item == kRampewaagrecht;
    const int laenge = waagrecht ? innen.right - innen.left : innen.bottom - innen.top;
    for (int i = 0; i < laenge; ++i) {
        // Multiplying by 257 spreads 0 to 255 over the full 16 bits, as 255 × 257 = 65535. The max
        // avoids a division by zero for a ramp one pixel long.
        const UInt16 g = UInt16((i * 255 / std::max(laenge - 1, 1)) * 257);
        const RGBColor c{g, g, g};
        RGBForeColor(&c);
        if (waagrecht) {
            MoveTo(SInt16(innen.left + i), innen.top);
            LineTo(SInt16(innen.left + i), SInt16(innen.bottom - 1));
        } else {
            MoveTo(innen.left, SInt16(innen.bottom - 1 - i));
            LineTo(SInt16(innen.right - 1), SInt16(innen.bottom - 1 - i));
        }
    }
    ForeColor(blackColor);
}

// The working screen copy from the untouched one through the curves, shown
// in the window.
void Vorschau() {
    Bildrec* bild = g_bild;
    if (!bild || !bild->Screengworld || !bild->Screenoriginalgworld) return;
    Rect r{};
    PrvGetGWorldBounds(bild->Screenoriginalgworld, &r);
    GWorldRetten();
    // Each preview starts again from the untouched copy; otherwise the curves would be applied on
    // top of the previous preview.
    Prvcopybitsgworldtogworld(bild->Screenoriginalgworld, bild->Screengworld, r, r, srcCopy, nullptr);
    GWorldRestaurieren();
    Kurvenanwenden(bild->Screengworld);
    pv::foundation::Screenkopiezeichnen(bild);
}

// Draws at once, outside an update event. The port therefore has to be set and restored here, and
// the flush makes each step of a drag visible.
void Kurvenfeldneu(DialogRef d) {
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(d);
    Kurvenfeldzeichnen(d, kKurvenfeld);
    QDFlushPortBuffer(GetDialogPort(d), nullptr);
    SetPort(alt);
}

// A press in the curve area: hit or insert a point, then drag it (or, with
// the option key, the whole curve) until the button is released.
void Ziehen(DialogRef d, Point maus, bool option) {
    const Rect b = Kurvenbereich(d);
    const int kanal = Gewaehltekurve(d);
    Kurverec& k = G_curvesarr[kanal];
    // Positions outside the area give values below 0 or above 255; the functions that change
    // points clamp them.
    auto eingabe = [&](Point p) { return p.h - b.left; };
    auto ausgabe = [&](Point p) { return b.bottom - p.v - 1; };
    int i = pv::effects::Kurvenpunktfinden(k, eingabe(maus), ausgabe(maus));
    if (i < 0) i = pv::effects::Kurvenpunkteinfuegen(k, eingabe(maus), ausgabe(maus));
    // Also reached when a point with the same input lies more than 4 output levels away: it is not
    // hit, and its input is taken.
    if (i < 0) {
        SysBeep(1);  // a full curve takes no further point
        return;
    }
    const Kurverec anfang = k;
    const int startausgabe = k.punkte[i].ausgabe;
    for (;;) {
        // The shift is measured from the grabbed point's own output, so that point follows the
        // pointer while the others move by the same amount.
        if (option)
            pv::effects::Kurveverschieben(k, anfang, ausgabe(maus) - startausgabe);
        else
            pv::effects::Kurvenpunktziehen(k, i, eingabe(maus), ausgabe(maus));
        Kurvenfeldneu(d);
        // Wait for the next movement or the release.
        if (!Naechstebewegung(d, maus)) break;
    }
    // Editing the master replaces all three channel curves by a copy of it, as pixels only pass
    // through those.
    if (kanal == 0)
        for (int c = 1; c <= 3; ++c) G_curvesarr[c] = G_curvesarr[0];
    // The picture is recalculated once, after the button is released; during the drag only the
    // field is redrawn.
    Vorschau();
}

Boolean Filter(DialogRef d, EventRecord* e, DialogItemIndex* item) {
    return Kurvenfeldfilter(d, e, item, Kurvenbereich, kKurvencursor, kKurvenfeld, Ziehen);
}

}  // namespace

// Works for any dialog with a curve field: the caller supplies the area, the cursor, the item
// number and the drag routine. The whole drag runs inside this call, and the field is then
// reported as the item hit. Other events go on to Rahmenfilter.
Boolean Kurvenfeldfilter(DialogRef d, EventRecord* e, DialogItemIndex* item, Rect (*bereich)(DialogRef),
                         SInt16 cursor, DialogItemIndex feld, void (*ziehen)(DialogRef, Point, bool)) {
    // Null events are handled too, so the cursor changes when the pointer merely moves in or out
    // of the area.
    if (e && (e->what == mouseDown || e->what == nullEvent)) {
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(d);
        Point p = e->where;
        GlobalToLocal(&p);
        SetPort(alt);
        const Rect b = bereich(d);
        const bool drin = PtInRect(p, &b);
        if (drin) {
            if (CursHandle c = GetCursor(cursor)) SetCursor(*c);
        } else {
            InitCursor();
        }
        if (e->what == mouseDown && drin) {
            ziehen(d, p, (e->modifiers & optionKey) != 0);
            *item = feld;
            return true;
        }
    }
    return Rahmenfilter(d, e, item);
}

void Curves(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !CurvesP() || !G_dialogposptr) return;
    Parameterrec& p = *CurvesP();
    p.Editfullscreenpreview = 1;
    // An image without a window gets no screen copies here.
    if (bild->Bildfenster) Copyscreentogworld(bild, 1, false, false);
    SInt32& position = G_dialogposptr->pos[kCurvesdialogposslot];
    DialogRef d = Modalzeichnennoshow(kCurvesdialogid, position);
    if (!d) {
        Freescreengworlds(bild, true);
        return;
    }
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(bild));
    // Set before the window is shown, because the field's drawing routine reads the popup to
    // choose its curve.
    Popcontrolwertsetzen(d, kKanal, SInt16(std::clamp<SInt32>(p.Editlastchannel, 1, 4)));
    UserItemUPP procs[3] = {Useritemsetzen(d, kKurvenfeld, Kurvenfeldzeichnen),
                            Useritemsetzen(d, kRampewaagrecht, Rampezeichnen),
                            Useritemsetzen(d, kRampesenkrecht, Rampezeichnen)};
    ShowWindow(GetDialogWindow(d));
    // Has to precede the first Vorschau, which does nothing while this is null.
    g_bild = bild;
    Vorschau();
    SInt16 item = 0;
    do {
        Modalwartenauftaste(d, item, Filter, true, true);
        switch (item) {
        case kLaden:
            if (Loadcurve(0)) {
                Kurvenfeldneu(d);
                Vorschau();
            }
            break;
        case kSichern: Savecurve(0); break;
        case kCurvesZuruecksetzen:
            Kurvenzuruecksetzen();
            Kurvenfeldneu(d);
            Vorschau();
            break;
        // Choosing another channel changes no curve, so the field is redrawn but the preview is
        // not.
        case kKanal: Kurvenfeldneu(d); break;
        default: break;
        }
    } while (item != kCurvesOk && item != kCurvesAbbrechen);
    g_bild = nullptr;
    InitCursor();
    // The popup can only be read while the dialog still exists.
    if (item == kCurvesOk) p.Editlastchannel = Popupcontrolwertholen(d, kKanal);
    ModalLoeschen(d, position);
    // Freed after the dialog is gone, since it calls these routines to draw its items.
    for (UserItemUPP& u : procs) Useritemfreigeben(u);
    Freescreengworlds(bild, item != kCurvesOk);
    if (item != kCurvesOk) return;
    // From here on the image's own pixels are changed, in the order conversion, undo level,
    // curves, changed mark. A failed conversion ends the command before any curve is applied.
    if (bild->Bildtiefe != 32 && !Pixmapnach32bit(bild, true, kUndotextcurves, 0)) return;
    Bildretten(bild, kUndotextcurves, kUndoinhaltpixel, true);
    Kurvenanwenden(bild->Bildgworld);
    Bildgeaendert(bild, true, true, true, false);
    if (bild->Bildfenster) Invalfenster(bild->Bildfenster);
}
