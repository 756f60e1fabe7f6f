#include "processing/GaussianBlur.h"


#include <algorithm>
#include <atomic>
#include <barrier>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <thread>

#include "bridges/PrvGWorld.h"
#include "foundation/Messages.h"
#include "foundation/WorkThreads.h"
#include "foundation/ProgressDialog.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Cursors.h"

namespace {

constexpr int kKanaele = 4;           // bytes per pixel, each filtered alike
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

struct Puffer {
    UInt8* basis = nullptr;
    std::size_t zeilenbytes = 0;
    UInt8* Zeile(SInt32 y) const { return basis + zeilenbytes * std::size_t(y); }
};

// o[j] += g * e[j] for j < n with bytes for e; the same sums as Aufaddieren
// over the bytes as floats.
inline void Aufaddieren8(float* __restrict o, const UInt8* __restrict e, float g, std::size_t n) {
    std::size_t j = 0;
    for (; j + 16 <= n; j += 16)
        for (std::size_t k = 0; k < 16; ++k) o[j + k] += g * float(e[j + k]);
    for (; j < n; ++j) o[j] += g * float(e[j]);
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

constexpr SInt32 kBandzeilen = 128;       // output lines per band
constexpr std::size_t kAbschnitt = 4096;  // floats of a line summed over the taps at a time

// The blur and the combination in bands of lines, top to bottom. The lines
// blurred along the row (rounded to bytes, as the column sums take them) wait
// in a ring of 2 kBandzeilen + 2 m0 lines; a band's output lines are summed
// down the columns from the ring and combined with their source lines. Each
// source line is read (for its row blur and for its combination) before its
// output line is written, and no later line needs it, so `q` and `z` may be
// the same buffer: the working memory is the ring, not a second picture.
// Between two meetings the threads share, line by line, the output lines of
// one band and the row blur of the lines the next band reaches (which no
// output line of this band reads); the bytes do not depend on the number of
// threads.
class Baender {
public:
    Baender(const Puffer& q, const Puffer& z, SInt32 x1, SInt32 x2, SInt32 y1, SInt32 y2, const std::vector<float>& w,
            const UInt8* tabelle, double staerke, SInt32 schwelle, SInt32 modus)
        : q_(q), z_(z), x1_(x1), y1_(y1), m_(y2 - y1), breite_(x2 - x1), k_(std::size_t(x2 - x1) * kKanaele), w_(w),
          n_(SInt32(w.size())), m0_(n_ / 2), tabelle_(tabelle), staerke_(staerke), schwelle_(schwelle),
          modus_(modus) {
        ringzeilen_ = std::min<SInt64>(m_, 2 * SInt64(kBandzeilen) + 2 * SInt64(m0_));
    }
    ~Baender() {
        if (ring_) DisposePtr(reinterpret_cast<Ptr>(ring_));
    }
    Baender(const Baender&) = delete;
    Baender& operator=(const Baender&) = delete;

    // The ring, from the memory manager (its limits apply); false when it
    // cannot be had.
    bool Vorbereiten() {
        const SInt64 bytes = ringzeilen_ * SInt64(k_);
        if (bytes <= 0 || bytes > SInt64(std::numeric_limits<Size>::max())) return false;
        ring_ = reinterpret_cast<UInt8*>(NewPtr(Size(bytes)));
        return ring_ != nullptr;
    }

    // Runs every band; false when the calling thread's line buffers cannot
    // be had (then nothing is written).
    bool Laufen(Prozentdialogrec* fortschritt) {
        Zeilenpuffer eigene;
        if (!eigene.Anlegen(k_)) return false;
        int threads = std::clamp(Prozessoren(), 1, 16);
        threads = std::min<int>(threads, std::max<SInt32>(1, (m_ + 15) / 16));
        // First the row blur of the lines the first band reaches.
        stufe_.weichbis = SInt32(std::min<SInt64>(m_, SInt64(kBandzeilen) + m0_));
        berechnet_ = stufe_.weichbis;
        Abschluss abschluss{this};
        std::barrier<Abschluss> treffen(threads, abschluss);
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t) {
            try {
                pool.emplace_back([this, &treffen] {
                    Zeilenpuffer p;
                    if (!p.Anlegen(k_)) {
                        treffen.arrive_and_drop();  // the others share its lines
                        return;
                    }
                    Arbeiten(p, treffen, nullptr);
                });
            } catch (const std::exception&) {
                for (int rest = t; rest < threads; ++rest) treffen.arrive_and_drop();
                break;
            }
        }
        Arbeiten(eigene, treffen, fortschritt);
        for (std::thread& t : pool) t.join();
        if (fortschritt) ProzentZahlSetzen(fortschritt, 100);
        return true;
    }

private:
    struct Zeilenpuffer {
        std::unique_ptr<float[]> ein, aus;
        bool Anlegen(std::size_t k) {
            try {
                ein.reset(new float[k]);
                aus.reset(new float[k]);
            } catch (const std::bad_alloc&) {
                return false;
            }
            return true;
        }
    };
    // The work between two meetings of the threads: the output lines
    // [ausvon, ausbis) of one band and the row blur of the lines
    // [weichvon, weichbis) the next band reaches.
    struct Stufe {
        SInt32 ausvon = 0, ausbis = 0;
        SInt32 weichvon = 0, weichbis = 0;
        bool fertig = false;
    };
    // Runs once all threads have met: the next stage.
    struct Abschluss {
        Baender* b;
        void operator()() noexcept { b->Weiter(); }
    };

    void Weiter() {
        naechste_.store(0, std::memory_order_relaxed);
        Stufe& s = stufe_;
        if (band_ >= m_) {
            s.fertig = true;
            return;
        }
        s.ausvon = band_;
        s.ausbis = std::min<SInt32>(m_, band_ + kBandzeilen);
        s.weichvon = berechnet_;
        s.weichbis = SInt32(std::min<SInt64>(m_, SInt64(band_) + 2 * SInt64(kBandzeilen) + m0_));
        berechnet_ = std::max(berechnet_, s.weichbis);
        band_ += kBandzeilen;
    }

    template <typename B>
    void Arbeiten(Zeilenpuffer& p, B& treffen, Prozentdialogrec* fortschritt) {
        while (!stufe_.fertig) {
            const Stufe s = stufe_;
            const SInt32 aus = s.ausbis - s.ausvon, alle = aus + s.weichbis - s.weichvon;
            for (SInt32 a; (a = naechste_.fetch_add(1, std::memory_order_relaxed)) < alle;) {
                if (a < aus)
                    Ausgeben(s.ausvon + a, p);
                else
                    Zeilenweich(s.weichvon + a - aus, p);
            }
            treffen.arrive_and_wait();
            if (fortschritt && aus > 0) ProzentZahlSetzen(fortschritt, SInt32(SInt64(100) * s.ausbis / m_));
        }
    }

    UInt8* Ringzeile(SInt32 linie) const { return ring_ + std::size_t(linie % ringzeilen_) * k_; }

    // Line `linie` of the rectangle blurred along its row into the ring.
    void Zeilenweich(SInt32 linie, Zeilenpuffer& p) const {
        const SInt32 m = breite_, n = n_, m0 = m0_;
        float* ein = p.ein.get();
        float* aus = p.aus.get();
        const UInt8* qz = q_.Zeile(y1_ + linie) + std::size_t(x1_) * kKanaele;
        for (std::size_t j = 0; j < k_; ++j) ein[j] = qz[j];
        const Linie l{ein, m, kKanaele, kKanaele};
        SInt32 mitteanfang = m0, mitteende = m - m0;
        if (m < n) mitteanfang = mitteende = m;  // every pixel normalised
        for (SInt32 x = 0; x < std::min(mitteanfang, m); ++x) Randpixel(l, w_, x, &aus[std::size_t(x) * kKanaele]);
        for (SInt32 x = std::max(mitteende, mitteanfang); x < m; ++x)
            Randpixel(l, w_, x, &aus[std::size_t(x) * kKanaele]);
        if (mitteanfang < mitteende) {
            const std::size_t j0 = std::size_t(mitteanfang) * kKanaele, j1 = std::size_t(mitteende) * kKanaele;
            for (std::size_t j = j0; j < j1; ++j) aus[j] = 0;
            for (SInt32 i = 0; i < n; ++i)
                Aufaddieren(aus + j0, ein + (std::ptrdiff_t(j0) + std::ptrdiff_t(i - m0) * kKanaele), w_[std::size_t(i)],
                            j1 - j0);
        }
        UInt8* r = Ringzeile(linie);
        for (std::size_t j = 0; j < k_; ++j) r[j] = GaussianBlurRunden(aus[j]);
    }

    // Output line `linie`: the column sums over the ring's lines, combined
    // with the source line, written into the destination.
    void Ausgeben(SInt32 linie, Zeilenpuffer& p) const {
        const SInt32 m = m_, n = n_, m0 = m0_;
        float* o = p.aus.get();
        const bool rand = m < n || linie < m0 || linie >= m - m0;
        if (rand) {
            // Only the taps inside the column, renormalised.
            const SInt32 i0 = std::max<SInt32>(0, m0 - linie), i1 = std::min<SInt32>(n, m - linie + m0);
            float gewichte = 0;
            for (std::size_t j = 0; j < k_; ++j) o[j] = 0;
            for (SInt32 i = i0; i < i1; ++i) {
                const float g = w_[std::size_t(i)];
                gewichte += g;
                const UInt8* e = Ringzeile(linie + i - m0);
                for (std::size_t j = 0; j < k_; ++j) o[j] += g * float(e[j]);
            }
            for (std::size_t j = 0; j < k_; ++j) o[j] /= gewichte;
        } else {
            for (std::size_t a = 0; a < k_; a += kAbschnitt) {
                const std::size_t l = std::min(kAbschnitt, k_ - a);
                for (std::size_t j = 0; j < l; ++j) o[a + j] = 0;
                for (SInt32 i = 0; i < n; ++i)
                    Aufaddieren8(o + a, Ringzeile(linie + i - m0) + a, w_[std::size_t(i)], l);
            }
        }
        const UInt8* hz = q_.Zeile(y1_ + linie) + std::size_t(x1_) * kKanaele;
        UInt8* zz = z_.Zeile(y1_ + linie) + std::size_t(x1_) * kKanaele;
        if (tabelle_) {
            for (std::size_t j = 0; j < k_; ++j) zz[j] = tabelle_[std::size_t(hz[j]) * 256 + GaussianBlurRunden(o[j])];
        } else {
            for (std::size_t j = 0; j < k_; ++j)
                zz[j] = Verbundenerwert(hz[j], GaussianBlurRunden(o[j]), staerke_, schwelle_, modus_);
        }
    }

    const Puffer q_, z_;
    const SInt32 x1_, y1_, m_, breite_;
    const std::size_t k_;  // bytes (and floats) of a line
    const std::vector<float>& w_;
    const SInt32 n_, m0_;
    const UInt8* tabelle_;
    const double staerke_;
    const SInt32 schwelle_, modus_;
    SInt64 ringzeilen_ = 0;
    UInt8* ring_ = nullptr;
    Stufe stufe_;
    SInt32 berechnet_ = 0;  // lines blurred along the rows so far
    SInt32 band_ = 0;       // the first line of the next band to be written
    std::atomic<SInt32> naechste_{0};
};

// The blur of the rectangle of `q` combined into `z` (which may be `q`).
OSErr Unschaerfen(const Puffer& q, const Puffer& z, SInt32 x1, SInt32 x2, SInt32 y1, SInt32 y2, double radius,
                  double staerke, SInt32 schwelle, SInt32 modus, Prozentdialogrec* fortschritt) {
    std::vector<double> kern;
    if (!Kernbauen(radius, SInt64(std::max(x2 - x1, y2 - y1)) - 1, kern)) return memFullErr;
    std::vector<float> w;
    try {
        w.assign(kern.begin(), kern.end());
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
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
    Baender baender(q, z, x1, x2, y1, y2, w, tabelle.empty() ? nullptr : tabelle.data(), staerke, schwelle, modus);
    if (!baender.Vorbereiten()) return memFullErr;
    if (fortschritt) ProzentZahlSetzen(fortschritt, 0);
    return baender.Laufen(fortschritt) ? noErr : memFullErr;
}

OSErr Ganzespuffer(GWorldPtr gw, double radius, double staerke, SInt32 schwelle, SInt32 modus, bool zeigen,
                   SInt32 meldeart, SInt16 text) {
    if (!gw || PrvGetPixelDepth(gw) != 32) return noErr;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(gw, &breite, &hoehe);
    if (breite < 1 || hoehe < 1) return noErr;
    if (!std::isfinite(radius / 100.0) || !std::isfinite(staerke / 100.0)) return paramErr;
    Prozentdialogrec* fortschritt = nullptr;
    if (zeigen) {
        if (CursHandle uhr = GetCursor(watchCursor)) SetCursor(*uhr);
        Str255 s;
        Stringholen(text, s);
        fortschritt = Infodialogzeichnen(0, s, Str255(), meldeart == 0 ? 0 : 2);
    }
    OSErr fehler = noErr;
    {
        pv::bridges::GWorldLock sperre(gw);
        const Puffer p{reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)), std::size_t(PrvGetRowBytes(gw))};
        fehler = p.basis ? Unschaerfen(p, p, 0, breite, 0, hoehe, radius / 100.0, staerke / 100.0, schwelle, modus,
                                       fortschritt)
                         : paramErr;
    }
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

    if (!std::isfinite(radius)) return paramErr;
    pv::bridges::GWorldLock a(quelle), b(ziel);
    const Puffer q{reinterpret_cast<UInt8*>(PrvGetBaseAddr(quelle)), std::size_t(PrvGetRowBytes(quelle))};
    const Puffer z{reinterpret_cast<UInt8*>(PrvGetBaseAddr(ziel)), std::size_t(PrvGetRowBytes(ziel))};
    if (!q.basis || !z.basis) return paramErr;
    return Unschaerfen(q, z, x1, x2, y1, y2, radius, staerke, schwelle, modus, fortschritt);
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
