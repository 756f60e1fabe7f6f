#include "processing/FreeRotation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "formats/tiffjpeg/ExifOrientationRepair.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "foundation/WorkThreads.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RealNumbers.h"
#include "foundation/Utilities.h"
#include "foundation/UpperCalls.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"
#include "records/UndoContents.h"

namespace {

// Rounds to the nearest integer, halves away from zero, kept to the range
// of a 32-bit integer.
SInt32 Runden(double v) {
    if (!(v == v)) return 0;
    return SInt32(std::clamp(std::round(v), -2147483647.0, 2147483647.0));
}

}  // namespace

void Drehenminmax(double x, double y, SInt32& minx, SInt32& maxx, SInt32& miny, SInt32& maxy) {
    if (minx > x) minx = Runden(x);
    if (x > maxx) maxx = Runden(x);
    if (miny > y) miny = Runden(y);
    if (y > maxy) maxy = Runden(y);
}

namespace pv::processing {

Freidrehung Freidrehunggeometrie(SInt32 breite, SInt32 hoehe, double winkel) {
    Freidrehung g;
    if (!std::isfinite(winkel)) winkel = 0;
    breite = std::max<SInt32>(breite, 1);
    hoehe = std::max<SInt32>(hoehe, 1);
    const double theta = winkel * std::numbers::pi / 180.0;
    g.cs = std::cos(theta);
    g.sn = std::sin(theta);
    if (std::fmod(winkel, 90.0) == 0.0) {  // quarter turns exactly
        g.cs = std::round(g.cs);
        g.sn = std::round(g.sn);
    }
    // The corners turned: (x, y) -> (x cos + y sin, -x sin + y cos), y down.
    const double xs[4] = {0, double(breite), double(breite), 0};
    const double ys[4] = {0, 0, double(hoehe), double(hoehe)};
    SInt32 minx = 0, maxx = 0, miny = 0, maxy = 0;
    double eminx = 0, emaxx = 0, eminy = 0, emaxy = 0;
    double tx[4], ty[4];
    for (int i = 0; i < 4; ++i) {
        tx[i] = xs[i] * g.cs + ys[i] * g.sn;
        ty[i] = -xs[i] * g.sn + ys[i] * g.cs;
        Drehenminmax(tx[i], ty[i], minx, maxx, miny, maxy);
        eminx = std::min(eminx, tx[i]);
        emaxx = std::max(emaxx, tx[i]);
        eminy = std::min(eminy, ty[i]);
        emaxy = std::max(emaxy, ty[i]);
    }
    g.breite = std::max<SInt32>(1, maxx - minx);
    g.hoehe = std::max<SInt32>(1, maxy - miny);
    // The turned picture sits centred in the rounded box.
    g.ox = (double(g.breite) - (emaxx - eminx)) / 2.0 - eminx;
    g.oy = (double(g.hoehe) - (emaxy - eminy)) / 2.0 - eminy;
    for (int i = 0; i < 4; ++i) {
        g.ecken[i][0] = tx[i] + g.ox;
        g.ecken[i][1] = ty[i] + g.oy;
    }
    return g;
}

namespace {

inline UInt8 Byte(double v) {
    const double r = std::nearbyint(v);  // ties to even
    return r <= 0 ? UInt8(0) : r >= 255 ? UInt8(255) : UInt8(r);
}

// Narrows [anfang, ende) to the columns i where lo <= a0 + b i <= hi.
void Eingrenzen(double a0, double b, double lo, double hi, double& anfang, double& ende) {
    if (std::fabs(b) < 1e-12) {
        if (!(a0 >= lo && a0 <= hi)) ende = anfang;
        return;
    }
    const double t1 = (lo - a0) / b, t2 = (hi - a0) / b;
    anfang = std::max(anfang, std::min(t1, t2));
    ende = std::min(ende, std::max(t1, t2));
}

// Bilinear pixels of one row whose four source neighbours all lie inside
// the picture (columns [ia, ib); u, v the source place of column i less
// half a pixel). The neighbours are also clamped into the picture, so a
// column counted in by rounding can never read outside it.
void Innenzeile(const Freidrehauftrag& a, const Freidrehung& g, double bu, double bv, SInt32 ia, SInt32 ib,
                UInt8* aus) {
    const SInt32 xmax = a.quellbreite - 2, ymax = a.quellhoehe - 2;
    const bool opazitaet = a.hatalpha || a.neualpha;
    for (SInt32 i = ia; i < ib; ++i) {
        const double u = bu + g.cs * double(i), v = bv + g.sn * double(i);
        const SInt32 x0 = std::clamp<SInt32>(SInt32(u), 0, xmax), y0 = std::clamp<SInt32>(SInt32(v), 0, ymax);
        const double fx = std::clamp(u - x0, 0.0, 1.0), fy = std::clamp(v - y0, 0.0, 1.0);
        const UInt8* p = a.quelle + std::size_t(y0) * a.quellrowbytes + std::size_t(x0) * 4;
        const UInt8* q = p + a.quellrowbytes;
        const double w0 = (1 - fx) * (1 - fy), w1 = fx * (1 - fy), w2 = (1 - fx) * fy, w3 = fx * fy;
        UInt8* z = aus + std::size_t(i) * 4;
        z[0] = !opazitaet ? UInt8(0)
               : a.hatalpha ? Byte(w0 * p[0] + w1 * p[4] + w2 * q[0] + w3 * q[4])
                            : UInt8(255);
        for (int k = 1; k < 4; ++k) z[k] = Byte(w0 * p[k] + w1 * p[4 + k] + w2 * q[k] + w3 * q[4 + k]);
    }
}

// The new rows [j0, j1).
void Zeilendrehen(const Freidrehauftrag& a, const Freidrehung& g, SInt32 j0, SInt32 j1) {
    const double qb = a.quellbreite, qh = a.quellhoehe;
    const int tiefe = a.tiefe;
    const std::size_t bytes = tiefe >= 8 ? std::size_t(tiefe / 8) : 0;
    const unsigned maske = tiefe < 8 ? (1u << tiefe) - 1 : 0;
    const bool opazitaet = a.hatalpha || a.neualpha;
    for (SInt32 j = j0; j < j1; ++j) {
        UInt8* aus = a.ziel + std::size_t(j) * a.zielrowbytes;
        const double y = double(j) + 0.5 - g.oy;
        // Source position of the centre of new pixel i: (bx + cs i, by + sn i).
        const double bx = g.cs * (0.5 - g.ox) - g.sn * y;
        const double by = g.sn * (0.5 - g.ox) + g.cs * y;
        // The smooth turn's inside columns, where all four neighbours lie
        // in the picture, take the short way.
        SInt32 ia = g.breite, ib = g.breite;
        if (a.glatt && a.quellbreite >= 2 && a.quellhoehe >= 2) {
            double anfang = 0, ende = g.breite;
            Eingrenzen(bx - 0.5, g.cs, 0, qb - 1, anfang, ende);
            Eingrenzen(by - 0.5, g.sn, 0, qh - 1, anfang, ende);
            if (ende - anfang > 4) {
                ia = SInt32(std::clamp(std::ceil(anfang) + 1, 0.0, double(g.breite)));
                ib = SInt32(std::clamp(std::floor(ende) - 1, double(ia), double(g.breite)));
                Innenzeile(a, g, bx - 0.5, by - 0.5, ia, ib, aus);
            }
        }
        for (SInt32 i = 0; i < g.breite; ++i) {
            if (i == ia && ib > ia) {
                i = ib - 1;
                continue;
            }
            const double sx = bx + g.cs * double(i), sy = by + g.sn * double(i);
            if (!a.glatt) {
                if (!(sx >= 0 && sx < qb && sy >= 0 && sy < qh)) continue;
                const std::size_t spalte = std::size_t(sx), zeile = std::size_t(sy);
                const UInt8* q = a.quelle + zeile * a.quellrowbytes;
                if (bytes) {
                    std::memcpy(aus + std::size_t(i) * bytes, q + spalte * bytes, bytes);
                } else {
                    const std::size_t qbit = spalte * std::size_t(tiefe), zbit = std::size_t(i) * std::size_t(tiefe);
                    const unsigned v = (q[qbit >> 3] >> (8 - tiefe - int(qbit & 7))) & maske;
                    const int shift = 8 - tiefe - int(zbit & 7);
                    UInt8& z = aus[zbit >> 3];
                    z = UInt8((z & ~(maske << shift)) | (v << shift));
                }
                continue;
            }
            // Bilinear between the four source pixels around the place; the
            // source pixel k has its centre at k + 0.5.
            const double u = sx - 0.5, v = sy - 0.5;
            if (!(u > -1 && u < qb && v > -1 && v < qh)) continue;  // all four outside: background
            const double x0 = std::floor(u), y0 = std::floor(v);
            const double fx = u - x0, fy = v - y0;
            const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            const SInt32 xi = SInt32(x0), yi = SInt32(y0);
            double summe[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const SInt32 xx = xi + (k & 1), yy = yi + (k >> 1);
                if (xx >= 0 && xx < a.quellbreite && yy >= 0 && yy < a.quellhoehe) {
                    const UInt8* p = a.quelle + std::size_t(yy) * a.quellrowbytes + std::size_t(xx) * 4;
                    summe[0] += w[k] * (a.hatalpha ? p[0] : 255);
                    summe[1] += w[k] * p[1];
                    summe[2] += w[k] * p[2];
                    summe[3] += w[k] * p[3];
                } else {
                    summe[1] += w[k] * a.hintergrund[0];
                    summe[2] += w[k] * a.hintergrund[1];
                    summe[3] += w[k] * a.hintergrund[2];
                }
            }
            UInt8* z = aus + std::size_t(i) * 4;
            z[0] = opazitaet ? Byte(summe[0]) : UInt8(0);
            z[1] = Byte(summe[1]);
            z[2] = Byte(summe[2]);
            z[3] = Byte(summe[3]);
        }
    }
}

int Threadanzahl(int gewuenscht, SInt32 zeilen, SInt32 breite) {
    int n = gewuenscht > 0 ? gewuenscht : pv::threads::Arbeitsthreads();
    if (n <= 0) n = 1;
    // Small pictures are not worth the threads.
    if (SInt64(zeilen) * breite < 65536) return 1;
    return std::clamp<int>(n, 1, std::max<SInt32>(1, zeilen / 8));
}

void Parallel(const Freidrehauftrag& a, const Freidrehung& g, SInt32 j0, SInt32 j1) {
    const SInt32 zeilen = j1 - j0;
    const int n = Threadanzahl(a.threads, zeilen, g.breite);
    if (n <= 1) {
        Zeilendrehen(a, g, j0, j1);
        return;
    }
    const SInt32 band = (zeilen + n - 1) / n;
    std::vector<std::thread> pool;
    for (SInt32 anfang = j0; anfang < j1; anfang += band) {
        const SInt32 ende = std::min(j1, anfang + band);
        bool gestartet = false;
        if (ende < j1) {  // the last band runs on the calling thread
            try {
                pool.emplace_back([&a, &g, anfang, ende] { Zeilendrehen(a, g, anfang, ende); });
                gestartet = true;
            } catch (const std::exception&) {
            }
        }
        if (!gestartet) Zeilendrehen(a, g, anfang, ende);
    }
    for (std::thread& t : pool) t.join();
}

}  // namespace

bool Pixelfreidrehen(const Freidrehauftrag& a, const Freidrehung& g, Prozentdialogrec* fortschritt) {
    if (!a.quelle || !a.ziel || a.quellbreite <= 0 || a.quellhoehe <= 0 || g.breite <= 0 || g.hoehe <= 0) return true;
    if (a.tiefe != 1 && a.tiefe != 2 && a.tiefe != 4 && a.tiefe != 8 && a.tiefe != 16 && a.tiefe != 32) return true;
    Freidrehauftrag auftrag = a;
    auftrag.glatt = a.glatt && a.tiefe == 32;
    if (!fortschritt) {
        Parallel(auftrag, g, 0, g.hoehe);
        return true;
    }
    const SInt32 band = std::max<SInt32>(32, g.hoehe / 50);
    for (SInt32 j0 = 0; j0 < g.hoehe; j0 += band) {
        const SInt32 j1 = std::min(g.hoehe, j0 + band);
        Parallel(auftrag, g, j0, j1);
        bool abgebrochen = false;
        Prozentzahlsetzenmitabbrechen(fortschritt, SInt16(100 * SInt64(j1) / g.hoehe), true, abgebrochen);
        if (abgebrochen) return false;
    }
    return true;
}

}  // namespace pv::processing

namespace {

using pv::processing::Freidrehung;

constexpr SInt16 kPfeil = 0;

Parameterrec& FreeRotationP() { return *G_origingParameterPtr; }

// A new buffer of the turned size filled with the background: 32 bits with
// byte 0 at 0; an alpha channel buffer (fuellbyte) with that byte;
// otherwise the colour drawn with the buffer's colour table.
GWorldPtr Neuerpuffer(SInt32 breite, SInt32 hoehe, SInt16 tiefe, CTabHandle tabelle, const RGBColor& farbe,
                      int fuellbyte, SInt32 meldeart) {
    GWorldPtr neu = nullptr;
    const SInt32 status = PrvNewGWorld(&neu, breite, hoehe, tiefe, tabelle);
    if (status != noErr || !neu) {
        Systemalrtausfuehren(SInt16(status != noErr ? status : memFullErr), Str255(), meldeart);
        return nullptr;
    }
    pv::bridges::GWorldLock sperre(neu);
    UInt8* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
    const std::size_t rb = std::size_t(PrvGetRowBytes(neu));
    if (fuellbyte >= 0) {
        std::memset(basis, fuellbyte, rb * std::size_t(hoehe));
    } else if (tiefe == 32) {
        const UInt8 pixel[4] = {0, UInt8(farbe.red >> 8), UInt8(farbe.green >> 8), UInt8(farbe.blue >> 8)};
        for (SInt32 y = 0; y < hoehe; ++y) {
            UInt8* z = basis + std::size_t(y) * rb;
            for (SInt32 x = 0; x < breite; ++x) std::memcpy(z + 4 * std::size_t(x), pixel, 4);
        }
    } else {
        GWorldRetten();
        PrvSetGWorld(neu);
        const PrvLongRect alles{0, 0, breite, hoehe};
        RGBBackColor(&farbe);
        PrvEraseLongRect(neu, &alles);
        const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
        RGBBackColor(&weiss);
        GWorldRestaurieren();
    }
    return neu;
}

struct Drehwahl {
    bool glatt = false, hatalpha = false, neualpha = false;
    bool zeichendienst = false;  // through the drawing service (8 bits and more)
    double winkel = 0;
};

// The source turned into a new buffer; nil when it cannot be made
// (reported) or the user stopped it (gestoppt).
GWorldPtr Drehen(GWorldPtr quelle, CTabHandle tabelle, const Freidrehung& g, const Drehwahl& w,
                 const RGBColor& hintergrund, int fuellbyte, Prozentdialogrec* fortschritt, SInt32 meldeart,
                 bool& gestoppt) {
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(quelle, &breite, &hoehe);
    const SInt16 tiefe = PrvGetPixelDepth(quelle);
    GWorldPtr neu = Neuerpuffer(g.breite, g.hoehe, tiefe, tabelle, hintergrund, fuellbyte, meldeart);
    if (!neu) return nullptr;
    if (w.zeichendienst && tiefe >= 8 && fuellbyte < 0) {
        const Rect quellrect{0, 0, SInt16(std::min<SInt32>(hoehe, 32767)), SInt16(std::min<SInt32>(breite, 32767))};
        PrvRotateGWorld(quelle, neu, &quellrect, nullptr, Fixed(std::lround(w.winkel * 65536.0)), 2);
        if (fortschritt) Prozentbalkenzeichnen(fortschritt, false);
        return neu;
    }
    pv::bridges::GWorldLock a(quelle), b(neu);
    pv::processing::Freidrehauftrag auftrag;
    auftrag.quelle = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle));
    auftrag.quellrowbytes = std::size_t(PrvGetRowBytes(quelle));
    auftrag.quellbreite = breite;
    auftrag.quellhoehe = hoehe;
    auftrag.ziel = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
    auftrag.zielrowbytes = std::size_t(PrvGetRowBytes(neu));
    auftrag.tiefe = tiefe;
    auftrag.glatt = w.glatt && fuellbyte < 0;
    auftrag.hatalpha = w.hatalpha && fuellbyte < 0;
    auftrag.neualpha = w.neualpha && fuellbyte < 0;
    auftrag.hintergrund[0] = UInt8(hintergrund.red >> 8);
    auftrag.hintergrund[1] = UInt8(hintergrund.green >> 8);
    auftrag.hintergrund[2] = UInt8(hintergrund.blue >> 8);
    if (fortschritt) Prozentbalkenzeichnen(fortschritt, false);
    if (!pv::processing::Pixelfreidrehen(auftrag, g, fortschritt)) {
        gestoppt = true;
        PrvDisposeGWorld(&neu);
        return nullptr;
    }
    return neu;
}

// The part r of the buffer as a buffer of its own; the buffer itself when r
// is all of it, nil when the new one cannot be made (reported).
GWorldPtr Ausschnitt(GWorldPtr quelle, CTabHandle tabelle, const PrvLongRect& r, SInt32 meldeart) {
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(quelle, &breite, &hoehe);
    if (r.left == 0 && r.top == 0 && r.right == breite && r.bottom == hoehe) return quelle;
    GWorldPtr neu = nullptr;
    const SInt32 status = PrvNewGWorld(&neu, r.right - r.left, r.bottom - r.top, PrvGetPixelDepth(quelle), tabelle);
    if (status != noErr || !neu) {
        Systemalrtausfuehren(SInt16(status != noErr ? status : memFullErr), Str255(), meldeart);
        return nullptr;
    }
    pv::bridges::GWorldLock a(quelle), b(neu);
    const PrvLongRect ziel{0, 0, r.right - r.left, r.bottom - r.top};
    GWorldRetten();
    PrvSetGWorld(neu);
    PrvCopyGWorldToGWorld(quelle, neu, &r, &ziel, srcCopy, nullptr);
    GWorldRestaurieren();
    return neu;
}

// What stays of the turned buffer: with autocrop (angles -45 to 45) the box
// inside the turned corners; with the former proportions, the centred box of
// that ratio. A cut that would leave nothing is not made.
PrvLongRect Beschnitt(const Freidrehung& g, double winkel, SInt32 altbreite, SInt32 althoehe) {
    PrvLongRect r{0, 0, g.breite, g.hoehe};
    const Parameterrec& p = FreeRotationP();
    if (p.Cropautocropwhitemargins != 0 && winkel >= -45 && winkel <= 45) {
        const auto& e = g.ecken;
        const SInt32 links = Runden(std::fabs(e[3][0] - e[0][0]));
        const SInt32 oben = Runden(std::fabs(e[1][1] - e[0][1]));
        const SInt32 rechts = Runden(std::fabs(e[2][0] - e[1][0]));
        const SInt32 unten = Runden(std::fabs(e[3][1] - e[2][1]));
        const PrvLongRect innen{links, oben, g.breite - rechts, g.hoehe - unten};
        if (innen.right > innen.left && innen.bottom > innen.top) r = innen;
    }
    if (p.Editrotatekeepproportions != 0) {
        char text[40];
        std::snprintf(text, sizeof text, "%dx%d", int(altbreite), int(althoehe));
        SInt32 bb = 0, bh = 0;
        const SInt32 w = r.right - r.left, h = r.bottom - r.top;
        pv::services::Cropbox(w, h, Str255(text), bb, bh);
        if (bb > 0 && bh > 0 && bb <= w && bh <= h) {
            r.left += (w - bb) / 2;
            r.top += (h - bh) / 2;
            r.right = r.left + bb;
            r.bottom = r.top + bh;
        }
    }
    return r;
}

}  // namespace

OSErr Beliebigdrehenausfuehren(Bildrec* bild, bool batch, double winkel, bool glatt, bool mitalpha) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr) return paramErr;
    if (!std::isfinite(winkel)) return paramErr;
    const SInt32 meldeart = batch ? 1 : 0;
    if (!batch && (bild->Markierungsregion || bild->Markierungsgworld))
        pv::services::Markierungloeschen(bild, true, true);

    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(bild->Bildgworld, &breite, &hoehe);
    if (breite < 1 || hoehe < 1) return paramErr;
    const SInt16 tiefe = PrvGetPixelDepth(bild->Bildgworld);
    Drehwahl w;
    w.winkel = winkel;
    w.hatalpha = tiefe == 32 && bild->Alphagworld;
    w.neualpha = tiefe == 32 && !w.hatalpha && mitalpha && glatt;
    w.glatt = glatt && tiefe == 32;
    // The drawing service carries no opacity in byte 0: a picture with a
    // channel, or one that gets a new one, takes the own loop.
    w.zeichendienst = std::clamp<SInt32>(FreeRotationP().Editrotatealgorithm, 0, 1) == 0 && tiefe >= 8 && !w.hatalpha &&
                      !w.neualpha && breite <= 32767 && hoehe <= 32767;
    const Freidrehung g = pv::processing::Freidrehunggeometrie(breite, hoehe, winkel);
    if (!pv::services::Breitehoehewertetesten(g.breite, g.hoehe, meldeart)) return paramErr;
    // Text layers turn with the picture: drawn into the pixels first, after
    // an undo level that keeps them.
    const bool layer = !batch && bild->Layerliste && bild->Layeranzahl > 1;
    if (layer) {
        pv::services::Bildretten(bild, kUndotextfreidrehen, kUndoinhaltpixelgeometrie | kUndoinhaltlayer, true);
        pv::services::Layerfuerganzbildeinrechnen(bild);
    }
    // The channel of a 32-bit image rides in byte 0 through the turn.
    if (w.hatalpha) Alphakanalinbyte0(bild->Alphagworld, bild->Bildgworld);
    const bool alphapuffer = tiefe < 32 && bild->Alphagworld;

    if (!batch) Mausformsetzen(kMausformUhr);
    Str255 text;
    Stringholen(kFreidrehenfortschrittstring, text);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, text, Str255(bild->Dateispec.name), kProzentmodusstill);
    bool gestoppt = false;
    GWorldPtr neu = Drehen(bild->Bildgworld, bild->Bildfarbtabelle, g, w, bild->Hintergrundfarbe, -1, fortschritt,
                           meldeart, gestoppt);
    GWorldPtr neualpha = nullptr;
    if (neu && alphapuffer) {
        // A channel of its own (1 bit set opaque, 8 bits 0 opaque) turns by
        // the nearest pixel; the uncovered corners become transparent.
        const int transparent = PrvGetPixelDepth(bild->Alphagworld) == 8 ? 255 : 0;
        neualpha = Drehen(bild->Alphagworld, bild->Alphafarbtabelle, g, Drehwahl{}, RGBColor{}, transparent,
                          nullptr, meldeart, gestoppt);
        if (!neualpha) PrvDisposeGWorld(&neu);
    }
    Infodialogloeschen(fortschritt);
    if (!batch) Mausformsetzen(kPfeil);
    if (!neu) return gestoppt ? userCanceledErr : memFullErr;

    if (!batch && !layer) pv::services::Bildretten(bild, kUndotextfreidrehen, kUndoinhaltpixelgeometrie, true);

    const PrvLongRect r = Beschnitt(g, winkel, breite, hoehe);
    if (GWorldPtr teil = Ausschnitt(neu, bild->Bildfarbtabelle, r, meldeart)) {
        GWorldPtr teilalpha = neualpha ? Ausschnitt(neualpha, bild->Alphafarbtabelle, r, meldeart) : nullptr;
        if (!neualpha || teilalpha) {
            if (teil != neu) PrvDisposeGWorld(&neu);
            neu = teil;
            if (teilalpha != neualpha) PrvDisposeGWorld(&neualpha);
            neualpha = teilalpha;
        } else if (teil != neu) {
            PrvDisposeGWorld(&teil);  // the uncropped result stays
        }
    }

    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = neu;
    PrvGetGWorldSize(neu, &bild->Bildbreite, &bild->Bildhoehe);
    // Turned by a quarter turn or more, the pixels stand as the user turned
    // them: EXIF orientation 1. Straightened by less (a horizon set level),
    // they stand as before, and the orientation that turns them upright
    // stays: reset, a camera picture kept as stored would show sideways
    // elsewhere after a tilt of a degree was taken out.
    const double rest = std::remainder(winkel, 360.0);
    if (!(std::fabs(rest) < 45.0)) Exiforientationzuruecksetzen(bild);
    bild->Srcoffsetx = 0;
    bild->Srcoffsety = 0;
    if (neualpha) {
        PrvDisposeGWorld(&bild->Alphagworld);
        bild->Alphagworld = neualpha;
    } else if (w.hatalpha || w.neualpha) {
        Alphakanalausbyte0(bild->Bildgworld, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, meldeart,
                           false);
    }
    if (!batch) {
        Invalfenster(bild->Werkzeugfenster);
        pv::services::Bildaufmaximalegroesse(bild, false);
        pv::services::Bildgeaendert(bild, true, true, true, true);
    }
    return noErr;
}

// ---- The dialog

namespace {

enum : SInt16 {
    kOk = 1,
    kAbbrechen = 2,
    kWinkel = 4,
    kGlatt = 6,
    kNeualpha = 7,
    kZeichendienst = 9,
    kEigeneschleife = 10,
    kAutocrop = 11,
    kProportionen = 12,
};

double Fixedalsreal(SInt32 v) { return double(v) / 65536.0; }

// Degrees as a 16.16 value; whole turns are taken off first so that any
// typed angle fits.
SInt32 Realalsfixed(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::fmod(v, 360.0);
    return SInt32(std::lround(v * 65536.0));
}

}  // namespace

void Beliebigdrehen(Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr) return;
    Parameterrec& p = FreeRotationP();
    const bool tief = bild->Bildtiefe == 32;
    const bool hatalpha = bild->Alphagworld != nullptr;
    SInt32& position = G_dialogposptr->pos[kFreidrehendialogposslot];
    DialogRef d = Modalzeichnennoshow(kFreidrehendialogid, position);
    if (!d) return;
    Str255 text;
    Extendedinstring(Fixedalsreal(p.Editrotationangle), 6, text, false);
    ItemTextSetzen(d, kWinkel, text);
    Controlstatussetzen(d, kGlatt, p.Editrotationsmooth != 0);
    Controlflagsetzen(d, kGlatt, tief);
    Controlstatussetzen(d, kNeualpha, tief && !hatalpha && p.Editrotateaddalpha != 0);
    p.Editrotatealgorithm = std::clamp<SInt32>(p.Editrotatealgorithm, 0, 1);
    Radiobuttons(d, kZeichendienst, kEigeneschleife, SInt16(kZeichendienst + p.Editrotatealgorithm));
    Controlstatussetzen(d, kAutocrop, p.Cropautocropwhitemargins != 0);
    Controlstatussetzen(d, kProportionen, p.Editrotatekeepproportions != 0);
    Itemtextselektieren(d, kWinkel);
    ShowWindow(GetDialogWindow(d));

    SInt16 item = 0;
    do {
        Controlflagsetzen(d, kNeualpha, tief && !hatalpha && Controlstatusholen(d, kGlatt));
        Modalwartenauftastenormal(d, item);
        switch (item) {
        case kGlatt:
        case kNeualpha:
        case kAutocrop:
        case kProportionen:
            Checkbox(d, item);
            break;
        case kZeichendienst:
        case kEigeneschleife:
            Radiobuttons(d, kZeichendienst, kEigeneschleife, item);
            break;
        default:
            break;
        }
    } while (item != kOk && item != kAbbrechen);

    // Kept also on Cancel.
    if (tief) {
        p.Editrotationsmooth = Controlstatusholen(d, kGlatt) ? 1 : 0;
        p.Editrotatealgorithm = Controlstatusholen(d, kEigeneschleife) ? 1 : 0;
        if (!hatalpha) p.Editrotateaddalpha = Controlstatusholen(d, kNeualpha) ? 1 : 0;
    }
    p.Editrotationangle = Realalsfixed(Holeitemtextalsextended(d, kWinkel));
    p.Cropautocropwhitemargins = Controlstatusholen(d, kAutocrop) ? 1 : 0;
    p.Editrotatekeepproportions = Controlstatusholen(d, kProportionen) ? 1 : 0;
    ModalLoeschen(d, position);
    if (item == kOk)
        Beliebigdrehenausfuehren(bild, false, Fixedalsreal(p.Editrotationangle), p.Editrotationsmooth != 0,
                                 p.Editrotateaddalpha != 0);
}
