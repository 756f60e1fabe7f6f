#include "processing/GaussianBlur.h"


#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <thread>

#include "bridges/PrvGWorld.h"
#include "foundation/Messages.h"
#include "foundation/WorkThreads.h"
#include "foundation/ProgressDialog.h"
#include "platform/ui/Cursors.h"

namespace {

constexpr int kKanaele = 4;           // bytes per pixel, each filtered alike
constexpr SInt32 kStreifen = 16;      // pixels per column strip of the vertical pass
constexpr SInt32 kZeilenproauftrag = 32;
constexpr SInt16 kUnschaerfetext = 810;
constexpr SInt16 kLokalkontrasttext = 1155;

// Mean of the Gaussian of standard deviation s over [a, a + 1], sampled at
// a + 0.02 k for k = 1..50, samples beyond the reach left out.
double Tapgewicht(double a, double s, double reichweite) {
    double summe = 0;
    for (int k = 1; k <= 50; ++k) {
        const double x = a + 0.02 * k;
        if (x <= reichweite) summe += std::exp(-(x * x) / (2 * s * s));
    }
    return summe / 50;
}

// The taps of a radius, not normalised; at most `hoechstens` on each side of
// the centre (taps further out fall outside every line and never count).
bool Kernbauen(double radius, SInt64 hoechstens, std::vector<double>& w) {
    if (!std::isfinite(radius)) return false;
    const double s = std::fabs(radius) + 1;
    const double reichweite = 2 * s;
    const double grenze = double(std::max<SInt64>(hoechstens, 0));
    const SInt64 halb = SInt64(std::clamp(std::ceil(reichweite - 0.5), 0.0, grenze));
    const std::size_t n = std::size_t(2 * halb + 1);
    try {
        w.assign(n, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const std::size_t m0 = n / 2;
    for (std::size_t i = m0 + 1; i < n; ++i) w[i] = Tapgewicht(double(i - m0) - 0.5, s, reichweite);
    for (std::size_t i = 0; i < m0; ++i) w[i] = w[n - 1 - i];
    // The centre tap is the mean over its own pixel, [-0.5, 0.5]; by
    // symmetry that of [0, 0.5], sampled at 0.01 k for k = 0..50.
    double mitte = 0;
    for (int k = 0; k <= 50; ++k) {
        const double x = 0.01 * k;
        mitte += std::exp(-(x * x) / (2 * s * s));
    }
    w[m0] = mitte / 51;
    double summe = 0;
    for (double v : w) summe += v;
    for (double& v : w) v /= summe;
    return true;
}

inline UInt8 GaussianBlurRunden(float v) {
    const float r = v + 0.5f;
    if (!(r > 0.0f)) return 0;
    return r >= 255.0f ? UInt8(255) : UInt8(r);
}

// A line of m pixels as floats, shared by both passes: channel c of pixel p
// is ein[p * schritt + c] for c < kanaele (a row holds one pixel per step,
// a column strip a whole strip row).
struct Linie {
    const float* ein;
    SInt32 m;
    SInt32 schritt;   // floats from one pixel to the next
    SInt32 kanaele;   // floats per pixel that are filtered
};

// o[j] += g * e[j] for j < n, in blocks of a fixed length that the compiler
// turns into vector instructions.
inline void Aufaddieren(float* __restrict o, const float* __restrict e, float g, std::size_t n) {
    std::size_t j = 0;
    for (; j + 16 <= n; j += 16)
        for (std::size_t k = 0; k < 16; ++k) o[j + k] += g * e[j + k];
    for (; j < n; ++j) o[j] += g * e[j];
}

// The normalised sum for pixel p over the taps inside the line.
inline void Randpixel(const Linie& l, const std::vector<float>& w, SInt32 p, float* aus) {
    const SInt32 n = SInt32(w.size()), m0 = n / 2;
    const SInt32 i0 = std::max<SInt32>(0, m0 - p), i1 = std::min<SInt32>(n, l.m - p + m0);
    float gewichte = 0;
    for (SInt32 c = 0; c < l.kanaele; ++c) aus[c] = 0;
    for (SInt32 i = i0; i < i1; ++i) {
        const float* q = l.ein + SInt64(p + i - m0) * l.schritt;
        gewichte += w[std::size_t(i)];
        for (SInt32 c = 0; c < l.kanaele; ++c) aus[c] += w[std::size_t(i)] * q[c];
    }
    for (SInt32 c = 0; c < l.kanaele; ++c) aus[c] /= gewichte;
}

// The threads this process may use (the processors it may run on, or the
// number asked for, foundation/WorkThreads.h).
int Prozessoren() { return pv::threads::Arbeitsthreads(); }

// The shared work queue of a pass: chunks handed out by an atomic counter to
// the pool's threads and to the calling thread, which also shows progress.
class Durchgang {
public:
    Durchgang(SInt32 auftraege, Prozentdialogrec* fortschritt, int anteilvon, int anteilbis)
        : anzahl_(auftraege), fortschritt_(fortschritt), von_(anteilvon), bis_(anteilbis) {}

    template <typename F>
    void Laufen(const F& f) {
        int threads = std::clamp(Prozessoren(), 1, 16);
        threads = std::min<int>(threads, std::max<SInt32>(1, anzahl_));
        std::vector<std::thread> pool;
        auto arbeiten = [&](bool haupt) {
            for (SInt32 a; (a = naechster_.fetch_add(1)) < anzahl_;) {
                f(a);
                const SInt32 fertig = fertig_.fetch_add(1) + 1;
                if (haupt && fortschritt_)
                    ProzentZahlSetzen(fortschritt_, von_ + SInt32(SInt64(bis_ - von_) * fertig / anzahl_));
            }
        };
        for (int t = 1; t < threads; ++t) {
            try {
                pool.emplace_back(arbeiten, false);
            } catch (const std::exception&) {
                break;  // the calling thread does the rest
            }
        }
        arbeiten(true);
        for (std::thread& t : pool) t.join();
        if (fortschritt_) ProzentZahlSetzen(fortschritt_, bis_);
    }

private:
    SInt32 anzahl_;
    Prozentdialogrec* fortschritt_;
    int von_, bis_;
    std::atomic<SInt32> naechster_{0};
    std::atomic<SInt32> fertig_{0};
};

struct Puffer {
    UInt8* basis = nullptr;
    std::size_t zeilenbytes = 0;
    UInt8* Zeile(SInt32 y) const { return basis + zeilenbytes * std::size_t(y); }
};

// Rows: each row segment of the source into the destination.
bool Zeilendurchgang(const Puffer& q, const Puffer& z, SInt32 x1, SInt32 x2, SInt32 y1, SInt32 y2,
                     const std::vector<float>& w, Prozentdialogrec* fortschritt) {
    const SInt32 m = x2 - x1, n = SInt32(w.size()), m0 = n / 2;
    const SInt32 zeilen = y2 - y1;
    const SInt32 auftraege = (zeilen + kZeilenproauftrag - 1) / kZeilenproauftrag;
    std::atomic<bool> speicherfehler{false};
    Durchgang d(auftraege, fortschritt, 0, 33);
    d.Laufen([&](SInt32 a) {
        std::vector<float> ein, aus;
        try {
            ein.resize(std::size_t(m) * kKanaele);
            aus.resize(std::size_t(m) * kKanaele);
        } catch (const std::bad_alloc&) {
            speicherfehler = true;
            return;
        }
        const SInt32 ya = y1 + a * kZeilenproauftrag, yb = std::min(y2, ya + kZeilenproauftrag);
        for (SInt32 y = ya; y < yb; ++y) {
            const UInt8* qz = q.Zeile(y) + std::size_t(x1) * kKanaele;
            for (std::size_t j = 0; j < ein.size(); ++j) ein[j] = qz[j];
            const Linie l{ein.data(), m, kKanaele, kKanaele};
            SInt32 mitteanfang = m0, mitteende = m - m0;
            if (m < n) mitteanfang = mitteende = m;  // every pixel normalised
            for (SInt32 p = 0; p < std::min(mitteanfang, m); ++p) Randpixel(l, w, p, &aus[std::size_t(p) * kKanaele]);
            for (SInt32 p = std::max(mitteende, mitteanfang); p < m; ++p)
                Randpixel(l, w, p, &aus[std::size_t(p) * kKanaele]);
            if (mitteanfang < mitteende) {
                const std::size_t j0 = std::size_t(mitteanfang) * kKanaele, j1 = std::size_t(mitteende) * kKanaele;
                float* o = aus.data();
                for (std::size_t j = j0; j < j1; ++j) o[j] = 0;
                for (SInt32 i = 0; i < n; ++i)
                    Aufaddieren(o + j0, ein.data() + (std::ptrdiff_t(j0) + std::ptrdiff_t(i - m0) * kKanaele),
                                w[std::size_t(i)], j1 - j0);
            }
            UInt8* zz = z.Zeile(y) + std::size_t(x1) * kKanaele;
            for (std::size_t j = 0; j < aus.size(); ++j) zz[j] = GaussianBlurRunden(aus[j]);
        }
    });
    return !speicherfehler;
}

// Columns: the destination's row-blurred pixels, column strip by column
// strip, written back into the destination.
bool Spaltendurchgang(const Puffer& z, SInt32 x1, SInt32 x2, SInt32 y1, SInt32 y2, const std::vector<float>& w,
                      Prozentdialogrec* fortschritt) {
    const SInt32 m = y2 - y1, n = SInt32(w.size()), m0 = n / 2;
    const SInt32 spalten = x2 - x1;
    const SInt32 auftraege = (spalten + kStreifen - 1) / kStreifen;
    std::atomic<bool> speicherfehler{false};
    Durchgang d(auftraege, fortschritt, 33, 67);
    d.Laufen([&](SInt32 a) {
        const SInt32 xa = x1 + a * kStreifen, xb = std::min(x2, xa + kStreifen);
        const SInt32 k = (xb - xa) * kKanaele;  // floats per strip row
        // The strip's floats are all written before they are read: no
        // zero-filling of a buffer as large as the strip's column.
        std::unique_ptr<float[]> ein;
        std::vector<float> aus;
        try {
            ein.reset(new float[std::size_t(m) * std::size_t(k)]);
            aus.resize(std::size_t(k));
        } catch (const std::bad_alloc&) {
            speicherfehler = true;
            return;
        }
        for (SInt32 y = 0; y < m; ++y) {
            const UInt8* zz = z.Zeile(y1 + y) + std::size_t(xa) * kKanaele;
            float* e = ein.get() + std::size_t(y) * std::size_t(k);
            for (SInt32 j = 0; j < k; ++j) e[j] = zz[j];
        }
        const Linie l{ein.get(), m, k, k};
        for (SInt32 p = 0; p < m; ++p) {
            const bool rand = m < n || p < m0 || p >= m - m0;
            float* o = aus.data();
            if (rand) {
                Randpixel(l, w, p, o);
            } else {
                for (SInt32 j = 0; j < k; ++j) o[j] = 0;
                for (SInt32 i = 0; i < n; ++i)
                    Aufaddieren(o, ein.get() + std::size_t(p + i - m0) * std::size_t(k), w[std::size_t(i)],
                                std::size_t(k));
            }
            UInt8* zz = z.Zeile(y1 + p) + std::size_t(xa) * kKanaele;
            for (SInt32 j = 0; j < k; ++j) zz[j] = GaussianBlurRunden(o[j]);
        }
    });
    return !speicherfehler;
}

// The combined byte of source byte h and blurred byte b (see
// PrvUnsharpRegion in the header).
UInt8 Verbundenerwert(int h, int b, double staerke, SInt32 schwelle, SInt32 modus) {
    double r;
    if (modus == 0) {
        int diff = h - b;
        if (std::abs(2 * diff) < schwelle) diff = 0;
        r = std::trunc(h + diff * staerke);
    } else {
        const int e = std::abs(h - b);
        r = std::trunc((e * std::trunc(h * staerke) + h * double(255 - e)) / 255.0);
    }
    return r <= 0 ? UInt8(0) : r >= 255 ? UInt8(255) : UInt8(r);
}

void Verbinden(const Puffer& q, const Puffer& z, SInt32 x1, SInt32 x2, SInt32 y1, SInt32 y2, double staerke,
               SInt32 schwelle, SInt32 modus, Prozentdialogrec* fortschritt) {
    const SInt32 zeilen = y2 - y1;
    const SInt32 auftraege = (zeilen + kZeilenproauftrag - 1) / kZeilenproauftrag;
    const std::size_t bytes = std::size_t(x2 - x1) * kKanaele;
    // Every pair of bytes gives its result once (64 KiB), instead of the
    // floating-point formula for each byte of the picture.
    std::vector<UInt8> tabelle;
    try {
        tabelle.resize(256 * 256);
    } catch (const std::bad_alloc&) {
        tabelle.clear();
    }
    if (!tabelle.empty())
        for (int h = 0; h < 256; ++h)
            for (int b = 0; b < 256; ++b)
                tabelle[std::size_t(h) * 256 + std::size_t(b)] = Verbundenerwert(h, b, staerke, schwelle, modus);
    Durchgang d(auftraege, fortschritt, 67, 100);
    d.Laufen([&](SInt32 a) {
        const SInt32 ya = y1 + a * kZeilenproauftrag, yb = std::min(y2, ya + kZeilenproauftrag);
        for (SInt32 y = ya; y < yb; ++y) {
            const UInt8* hz = q.Zeile(y) + std::size_t(x1) * kKanaele;
            UInt8* bz = z.Zeile(y) + std::size_t(x1) * kKanaele;
            if (!tabelle.empty()) {
                const UInt8* t = tabelle.data();
                for (std::size_t j = 0; j < bytes; ++j) bz[j] = t[std::size_t(hz[j]) * 256 + bz[j]];
            } else {
                for (std::size_t j = 0; j < bytes; ++j) bz[j] = Verbundenerwert(hz[j], bz[j], staerke, schwelle, modus);
            }
        }
    });
}

OSErr Ganzespuffer(GWorldPtr gw, double radius, double staerke, SInt32 schwelle, SInt32 modus, bool zeigen,
                   SInt32 meldeart, SInt16 text) {
    if (!gw || PrvGetPixelDepth(gw) != 32) return noErr;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(gw, &breite, &hoehe);
    if (breite < 1 || hoehe < 1) return noErr;
    GWorldPtr kopie = nullptr;
    if (PrvNewGWorld(&kopie, breite, hoehe, 32, nullptr) != noErr || !kopie) return memFullErr;
    Prozentdialogrec* fortschritt = nullptr;
    if (zeigen) {
        if (CursHandle uhr = GetCursor(watchCursor)) SetCursor(*uhr);
        Str255 s;
        Stringholen(text, s);
        fortschritt = Infodialogzeichnen(0, s, Str255(), meldeart == 0 ? 0 : 2);
    }
    OSErr fehler = noErr;
    {
        pv::bridges::GWorldLock a(gw), b(kopie);
        fehler = PrvUnsharpRegion(gw, kopie, breite, hoehe, 4, radius / 100.0, staerke / 100.0, schwelle, 0, breite,
                                  0, hoehe, fortschritt, modus);
        if (fehler == noErr) {
            const std::size_t qrb = std::size_t(PrvGetRowBytes(kopie)), zrb = std::size_t(PrvGetRowBytes(gw));
            const auto* q = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(kopie));
            auto* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
            for (SInt32 y = 0; y < hoehe; ++y)
                std::memcpy(z + zrb * std::size_t(y), q + qrb * std::size_t(y), std::size_t(breite) * 4);
        }
    }
    PrvDisposeGWorld(&kopie);
    if (zeigen) {
        Infodialogloeschen(fortschritt);
        InitCursor();
    }
    return fehler;
}

}  // namespace

OSErr PrvUnsharpRegion(GWorldPtr quelle, GWorldPtr ziel, SInt32 breite, SInt32 hoehe, SInt32 bytesprozeile,
                       double radius, double staerke, SInt32 schwelle, SInt32 x1, SInt32 x2, SInt32 y1, SInt32 y2,
                       Prozentdialogrec* fortschritt, SInt32 modus) {
    if (!quelle || !ziel || quelle == ziel || bytesprozeile != kKanaele) return paramErr;
    if (PrvGetPixelDepth(quelle) != 32 || PrvGetPixelDepth(ziel) != 32) return paramErr;
    SInt32 qb = 0, qh = 0, zb = 0, zh = 0;
    PrvGetGWorldSize(quelle, &qb, &qh);
    PrvGetGWorldSize(ziel, &zb, &zh);
    if (qb != breite || qh != hoehe || zb != breite || zh != hoehe) return paramErr;
    if (x1 < 0 || y1 < 0 || x2 > breite || y2 > hoehe || !std::isfinite(staerke)) return paramErr;
    if (x1 >= x2 || y1 >= y2) return noErr;

    std::vector<double> kern;
    if (!std::isfinite(radius)) return paramErr;
    if (!Kernbauen(radius, SInt64(std::max(x2 - x1, y2 - y1)) - 1, kern)) return memFullErr;
    std::vector<float> w;
    try {
        w.assign(kern.begin(), kern.end());
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }

    pv::bridges::GWorldLock a(quelle), b(ziel);
    const Puffer q{reinterpret_cast<UInt8*>(PrvGetBaseAddr(quelle)), std::size_t(PrvGetRowBytes(quelle))};
    const Puffer z{reinterpret_cast<UInt8*>(PrvGetBaseAddr(ziel)), std::size_t(PrvGetRowBytes(ziel))};
    if (!q.basis || !z.basis) return paramErr;
    if (!Zeilendurchgang(q, z, x1, x2, y1, y2, w, fortschritt)) return memFullErr;
    if (!Spaltendurchgang(z, x1, x2, y1, y2, w, fortschritt)) return memFullErr;
    Verbinden(q, z, x1, x2, y1, y2, staerke, schwelle, modus, fortschritt);
    return noErr;
}

OSErr Truecolorunsharpmask(GWorldPtr gw, double radius, double staerke, double schwelle, bool zeigen,
                           SInt32 meldeart) {
    const double s = std::isfinite(schwelle) ? std::clamp(schwelle, -1e9, 1e9) : 0.0;
    return Ganzespuffer(gw, radius, staerke, SInt32(std::lround(s)), 0, zeigen, meldeart, kUnschaerfetext);
}

OSErr Truecolorenhancelocalcontrast(GWorldPtr gw, double radius, double staerke, bool zeigen, SInt32 meldeart) {
    return Ganzespuffer(gw, radius, staerke, 0, 1, zeigen, meldeart, kLokalkontrasttext);
}

namespace pv::processing {
std::vector<double> Gausskern(double radius) {
    std::vector<double> w;
    if (!Kernbauen(radius, SInt64(1) << 40, w)) w.clear();
    return w;
}
}  // namespace pv::processing
