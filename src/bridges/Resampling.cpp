#include "bridges/Resampling.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__clang__)
#include <immintrin.h>
#endif
#include <limits>
#include <memory>
#include <new>
#include <exception>
#include <thread>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/WorkThreads.h"
#include "platform/detail/Processor.h"
#include "platform/memory/MacMemory.h"

namespace pv::processing {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Sinc(double x) {
    if (x == 0.0) return 1.0;
    const double px = kPi * x;
    return std::sin(px) / px;
}

// Four channels of one pixel as real numbers (GCC and Clang vector types).
using v4f = float __attribute__((vector_size(16)));
using v4u8 = std::uint8_t __attribute__((vector_size(4)));

inline v4f Laden(const UInt8* p) {
    v4u8 b;
    std::memcpy(&b, p, 4);
    return __builtin_convertvector(b, v4f);
}

// Sums are computed in single precision: a result that is exactly a whole
// number (a flat area, a copy at 1:1) can come out a hair below it, which
// dropping the fraction would turn into the next lower value. This slack
// keeps such results where they belong.
constexpr float kSchlupf = 1.0f / 256.0f;

inline UInt8 Byte(float v) {
    v += kSchlupf;
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return UInt8(v);
}

// The four bytes of a pixel's sums, each as Byte() makes it: the slack
// added, below zero (or not a number) 0, from 255 on 255, else its whole part.
inline void Speichern(UInt8* p, v4f a, bool byte0behalten) {
#if defined(__SSE2__)
    // maxps gives its second operand when the first is not a number.
    const __m128 v = _mm_min_ps(_mm_max_ps(_mm_add_ps(a, _mm_set1_ps(kSchlupf)), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i ganz = _mm_cvttps_epi32(v);
    const __m128i w16 = _mm_packs_epi32(ganz, ganz);
    const UInt32 vier = UInt32(_mm_cvtsi128_si32(_mm_packus_epi16(w16, w16)));
    if (byte0behalten) {
        p[1] = UInt8(vier >> 8);
        p[2] = UInt8(vier >> 16);
        p[3] = UInt8(vier >> 24);
    } else {
        std::memcpy(p, &vier, 4);
    }
#else
    if (!byte0behalten) p[0] = Byte(a[0]);
    p[1] = Byte(a[1]);
    p[2] = Byte(a[2]);
    p[3] = Byte(a[3]);
#endif
}

// Linear light: an 8-bit value c stands for 255 * (c / 255)^2.2.
struct Gammatabellen {
    float hin[256];
};

void Gammatabellenbauen(Gammatabellen& t) {
    for (int i = 0; i < 256; ++i) t.hin[i] = float(255.0 * std::pow(i / 255.0, 2.2));
}

inline UInt8 Zurueckgamma(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    const double c = 255.0 * std::pow(double(v) / 255.0, 1.0 / 2.2) + double(kSchlupf);
    return c >= 255.0 ? UInt8(255) : UInt8(c);
}

int Threadanzahl(int gewuenscht, SInt32 zeilen) {
    int n = gewuenscht;
    if (n <= 0) n = pv::threads::Arbeitsthreads();
    if (n <= 0) n = 1;
    // At least a few rows per thread, or starting threads costs more than it saves.
    const int hoechstens = std::max<SInt32>(1, zeilen / 8);
    return std::min(n, hoechstens);
}

// Runs f(first, end) over the rows 0..zeilen in contiguous bands, one band
// per thread. A thread that cannot be started leaves its band to the caller.
template <typename F>
void Parallel(SInt32 zeilen, int threads, const F& f) {
    const int n = Threadanzahl(threads, zeilen);
    if (n <= 1) {
        f(0, zeilen);
        return;
    }
    const SInt32 band = (zeilen + n - 1) / n;
    std::vector<std::thread> pool;
    std::vector<std::pair<SInt32, SInt32>> selbst;
    try {
        pool.reserve(std::size_t(n));
    } catch (const std::bad_alloc&) {
        f(0, zeilen);
        return;
    }
    for (SInt32 anfang = 0; anfang < zeilen; anfang += band) {
        const SInt32 ende = std::min(zeilen, anfang + band);
        bool gestartet = false;
        if (anfang + band < zeilen) {  // the last band runs on the calling thread
            try {
                pool.emplace_back([&f, anfang, ende] { f(anfang, ende); });
                gestartet = true;
            } catch (const std::exception&) {
            }
        }
        if (!gestartet) f(anfang, ende);
    }
    for (std::thread& t : pool) t.join();
}

// First pass, one source row into a work row of bytes. The row is taken as
// reals once into `reell` (quellbreite entries; a source pixel counts in
// several sums when the picture shrinks); the sums are those of the bytes.
void Zeilehorizontal8(const Resampleauftrag& a, const detail::Beitragsliste& b, v4f* reell, SInt32 y, UInt8* aus) {
    const UInt8* zeile = a.quelle + std::size_t(y) * a.quellrowbytes;
    v4f* const r = reell;
    for (SInt32 x = 0; x < a.quellbreite; ++x) r[x] = Laden(zeile + std::size_t(x) * 4);
    const std::size_t st = std::size_t(b.stride);
    auto einzeln = [&](SInt32 x) {
        const SInt32* idx = b.index + std::size_t(x) * st;
        const float* w = b.weight + std::size_t(x) * st;
        const SInt32 n = b.taps[x];
        v4f summe = {0.0f, 0.0f, 0.0f, 0.0f};
        for (SInt32 k = 0; k < n; ++k) summe += w[k] * r[idx[k]];
        Speichern(aus + std::size_t(x) * 4, summe, false);
    };
    SInt32 x = 0;
    // Four pixels of as many taps at once: four sums side by side, each
    // added up in its own order.
    while (x + 4 <= b.lists) {
        const SInt32 n = b.taps[x];
        if (b.taps[x + 1] != n || b.taps[x + 2] != n || b.taps[x + 3] != n) {
            einzeln(x++);
            continue;
        }
        const SInt32* i0 = b.index + std::size_t(x) * st;
        const float* w0 = b.weight + std::size_t(x) * st;
        v4f s0 = {0.0f, 0.0f, 0.0f, 0.0f}, s1 = s0, s2 = s0, s3 = s0;
        for (SInt32 k = 0; k < n; ++k) {
            s0 += w0[k] * r[i0[k]];
            s1 += w0[st + std::size_t(k)] * r[i0[st + std::size_t(k)]];
            s2 += w0[2 * st + std::size_t(k)] * r[i0[2 * st + std::size_t(k)]];
            s3 += w0[3 * st + std::size_t(k)] * r[i0[3 * st + std::size_t(k)]];
        }
        Speichern(aus + std::size_t(x) * 4, s0, false);
        Speichern(aus + std::size_t(x + 1) * 4, s1, false);
        Speichern(aus + std::size_t(x + 2) * 4, s2, false);
        Speichern(aus + std::size_t(x + 3) * 4, s3, false);
        x += 4;
    }
    for (; x < b.lists; ++x) einzeln(x);
}

#if defined(__x86_64__) && defined(__clang__)
// First pass for two source rows, y and y + 1, on processors with AVX2. The
// rows are taken as reals once into `reell` (2 x quellbreite four-real
// entries, 32-byte aligned), interleaved pixel by pixel: eight lanes, row
// y's four bytes and then row y + 1's, so that one weight and one index
// serve both rows. Every sum is made of the same products added in the same
// order as Zeilehorizontal8 makes it (multiplies and adds as such, never
// fused), so the work rows are the same bytes. `folge[x]` is 1 where the
// taps of pixel x are consecutive source pixels.
__attribute__((target("avx2"))) void Zweizeilenhorizontal8Avx2(const Resampleauftrag& a,
                                                                const detail::Beitragsliste& b, const UInt8* folge,
                                                                float* reell, SInt32 y, UInt8* aus0, UInt8* aus1) {
#pragma clang fp contract(off)
    const UInt8* z0 = a.quelle + std::size_t(y) * a.quellrowbytes;
    const UInt8* z1 = z0 + a.quellrowbytes;
    SInt32 x = 0;
    for (; x + 2 <= a.quellbreite; x += 2) {
        const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(z0 + std::size_t(x) * 4));
        const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(z1 + std::size_t(x) * 4));
        const __m128i m = _mm_unpacklo_epi32(p0, p1);  // y: x, y + 1: x, y: x + 1, y + 1: x + 1
        _mm256_store_ps(reell + std::size_t(x) * 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(m)));
        _mm256_store_ps(reell + std::size_t(x) * 8 + 8,
                        _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(m, 8))));
    }
    if (x < a.quellbreite) {
        UInt32 q0 = 0, q1 = 0;
        std::memcpy(&q0, z0 + std::size_t(x) * 4, 4);
        std::memcpy(&q1, z1 + std::size_t(x) * 4, 4);
        const __m128i m = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(q0)), _mm_cvtsi32_si128(int(q1)));
        _mm256_store_ps(reell + std::size_t(x) * 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(m)));
    }
    const std::size_t st = std::size_t(b.stride);
#define PV_PAARSPEICHERN(px, s)                                                          \
    do {                                                                                 \
        Speichern(aus0 + std::size_t(px) * 4, _mm256_castps256_ps128(s), false);         \
        Speichern(aus1 + std::size_t(px) * 4, _mm256_extractf128_ps(s, 1), false);       \
    } while (0)
#define PV_PAAREINZELN(px)                                                                                       \
    do {                                                                                                         \
        const SInt32* idx = b.index + std::size_t(px) * st;                                                      \
        const float* w = b.weight + std::size_t(px) * st;                                                        \
        const SInt32 n = b.taps[px];                                                                             \
        __m256 summe = _mm256_setzero_ps();                                                                      \
        for (SInt32 k = 0; k < n; ++k)                                                                           \
            summe = _mm256_add_ps(summe, _mm256_mul_ps(_mm256_set1_ps(w[k]),                                    \
                                                       _mm256_load_ps(reell + std::size_t(idx[k]) * 8)));             \
        PV_PAARSPEICHERN(px, summe);                                                                             \
    } while (0)
    x = 0;
    while (x + 4 <= b.lists) {
        const SInt32 n = b.taps[x];
        if (b.taps[x + 1] != n || b.taps[x + 2] != n || b.taps[x + 3] != n) {
            PV_PAAREINZELN(x);
            ++x;
            continue;
        }
        const SInt32* i0 = b.index + std::size_t(x) * st;
        const float* w0 = b.weight + std::size_t(x) * st;
        __m256 s0 = _mm256_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
        if (folge[x] & folge[x + 1] & folge[x + 2] & folge[x + 3]) {
            // Each pixel's taps are consecutive source pixels: no index to load.
            const float* p0 = reell + std::size_t(i0[0]) * 8;
            const float* p1 = reell + std::size_t(i0[st]) * 8;
            const float* p2 = reell + std::size_t(i0[2 * st]) * 8;
            const float* p3 = reell + std::size_t(i0[3 * st]) * 8;
            const float* w1 = w0 + st;
            const float* w2 = w0 + 2 * st;
            const float* w3 = w0 + 3 * st;
            for (SInt32 k = 0; k < n; ++k) {
                const std::size_t j = std::size_t(k) * 8;
                s0 = _mm256_add_ps(s0, _mm256_mul_ps(_mm256_set1_ps(w0[k]), _mm256_load_ps(p0 + j)));
                s1 = _mm256_add_ps(s1, _mm256_mul_ps(_mm256_set1_ps(w1[k]), _mm256_load_ps(p1 + j)));
                s2 = _mm256_add_ps(s2, _mm256_mul_ps(_mm256_set1_ps(w2[k]), _mm256_load_ps(p2 + j)));
                s3 = _mm256_add_ps(s3, _mm256_mul_ps(_mm256_set1_ps(w3[k]), _mm256_load_ps(p3 + j)));
            }
        } else {
            for (SInt32 k = 0; k < n; ++k) {
                const std::size_t k1 = st + std::size_t(k), k2 = 2 * st + std::size_t(k), k3 = 3 * st + std::size_t(k);
                s0 = _mm256_add_ps(s0, _mm256_mul_ps(_mm256_set1_ps(w0[k]),
                                                     _mm256_load_ps(reell + std::size_t(i0[k]) * 8)));
                s1 = _mm256_add_ps(s1, _mm256_mul_ps(_mm256_set1_ps(w0[k1]),
                                                     _mm256_load_ps(reell + std::size_t(i0[k1]) * 8)));
                s2 = _mm256_add_ps(s2, _mm256_mul_ps(_mm256_set1_ps(w0[k2]),
                                                     _mm256_load_ps(reell + std::size_t(i0[k2]) * 8)));
                s3 = _mm256_add_ps(s3, _mm256_mul_ps(_mm256_set1_ps(w0[k3]),
                                                     _mm256_load_ps(reell + std::size_t(i0[k3]) * 8)));
            }
        }
        PV_PAARSPEICHERN(x, s0);
        PV_PAARSPEICHERN(x + 1, s1);
        PV_PAARSPEICHERN(x + 2, s2);
        PV_PAARSPEICHERN(x + 3, s3);
        x += 4;
    }
    for (; x < b.lists; ++x) PV_PAAREINZELN(x);
#undef PV_PAAREINZELN
#undef PV_PAARSPEICHERN
}
#endif

// First pass in linear light: work rows of four reals per pixel.
void Horizontallinear(const Resampleauftrag& a, const detail::Beitragsliste& b, const Gammatabellen& g, v4f* arbeit,
                      std::size_t arbeitbreite, SInt32 y0, SInt32 y1) {
    for (SInt32 y = y0; y < y1; ++y) {
        const UInt8* zeile = a.quelle + std::size_t(y) * a.quellrowbytes;
        v4f* aus = arbeit + std::size_t(y) * arbeitbreite;
        for (SInt32 x = 0; x < b.lists; ++x) {
            const SInt32* idx = b.index + std::size_t(x) * std::size_t(b.stride);
            const float* w = b.weight + std::size_t(x) * std::size_t(b.stride);
            const SInt32 n = b.taps[x];
            v4f summe = {0.0f, 0.0f, 0.0f, 0.0f};
            for (SInt32 k = 0; k < n; ++k) {
                const UInt8* p = zeile + std::size_t(idx[k]) * 4;
                const v4f v = {float(p[0]), g.hin[p[1]], g.hin[p[2]], g.hin[p[3]]};
                summe += w[k] * v;
            }
            aus[x] = summe;
        }
    }
}

// Second pass: destination rows [y0, y1) from the work buffer, in blocks of
// pixels so that the sums stay in the cache.
constexpr SInt32 kBlock = 64;

// Destination rows taken kBandzeilen at a time: the work rows their taps
// read, each made once by the first pass into a ring (a slot per source row
// modulo its size, tagged with the row it holds), then summed down.
constexpr SInt32 kBandzeilen = 16;

// The source rows destination rows [y0, y1) read: the least and the greatest.
void Zeilenbereich(const detail::Beitragsliste& v, SInt32 y0, SInt32 y1, SInt32& lo, SInt32& hi) {
    lo = std::numeric_limits<SInt32>::max();
    hi = -1;
    for (SInt32 y = y0; y < y1; ++y) {
        const SInt32* idx = v.index + std::size_t(y) * std::size_t(v.stride);
        for (SInt32 k = 0; k < v.taps[y]; ++k) {
            lo = std::min(lo, idx[k]);
            hi = std::max(hi, idx[k]);
        }
    }
}

// summe[j] += w * z[j] for j < n: a byte's product added in single
// precision, each element on its own. On processors with AVX2 the loop runs
// eight lanes wide (multiplies and adds as such, never fused: the same
// results as four lanes or one).
using Zeilenaddierer = void (*)(float* __restrict, const UInt8* __restrict, float, SInt32);

void ZeileaddierenSse(float* __restrict summe, const UInt8* __restrict z, float w, SInt32 n) {
#pragma clang fp contract(off)
    for (SInt32 j = 0; j < n; ++j) summe[j] += w * float(z[j]);
}

#if defined(__x86_64__) && defined(__clang__)
__attribute__((target("avx2"))) void ZeileaddierenAvx2(float* __restrict summe, const UInt8* __restrict z, float w,
                                                        SInt32 n) {
#pragma clang fp contract(off)
    for (SInt32 j = 0; j < n; ++j) summe[j] += w * float(z[j]);
}
#endif

#if defined(__x86_64__) && defined(__clang__)
// One destination row from its n work rows (`zeilen`, weights `w`) on
// processors with AVX2: eight pixels (32 lanes) at a time, their sums held
// in registers across all taps. Each lane's sum is that of the flat loop
// above (zero, then every tap's product added in order, never fused), so
// the pixels are the same.
__attribute__((target("avx2"))) void Zeilesenkrecht8Avx2(const UInt8* const* zeilen, const float* w, SInt32 n,
                                                          SInt32 breite, UInt8* aus, bool byte0behalten) {
#pragma clang fp contract(off)
    SInt32 x = 0;
    for (; x + 8 <= breite; x += 8) {
        __m256 s0 = _mm256_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
        for (SInt32 k = 0; k < n; ++k) {
            const UInt8* z = zeilen[k] + std::size_t(x) * 4;
            const __m256 wk = _mm256_set1_ps(w[k]);
            auto acht = [](const UInt8* p) __attribute__((target("avx2"))) {
                return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
            };
            s0 = _mm256_add_ps(s0, _mm256_mul_ps(wk, acht(z)));
            s1 = _mm256_add_ps(s1, _mm256_mul_ps(wk, acht(z + 8)));
            s2 = _mm256_add_ps(s2, _mm256_mul_ps(wk, acht(z + 16)));
            s3 = _mm256_add_ps(s3, _mm256_mul_ps(wk, acht(z + 24)));
        }
        UInt8* p = aus + std::size_t(x) * 4;
        Speichern(p, _mm256_castps256_ps128(s0), byte0behalten);
        Speichern(p + 4, _mm256_extractf128_ps(s0, 1), byte0behalten);
        Speichern(p + 8, _mm256_castps256_ps128(s1), byte0behalten);
        Speichern(p + 12, _mm256_extractf128_ps(s1, 1), byte0behalten);
        Speichern(p + 16, _mm256_castps256_ps128(s2), byte0behalten);
        Speichern(p + 20, _mm256_extractf128_ps(s2, 1), byte0behalten);
        Speichern(p + 24, _mm256_castps256_ps128(s3), byte0behalten);
        Speichern(p + 28, _mm256_extractf128_ps(s3, 1), byte0behalten);
    }
    for (; x < breite; ++x) {
        v4f summe = {0.0f, 0.0f, 0.0f, 0.0f};
        for (SInt32 k = 0; k < n; ++k) summe += w[k] * Laden(zeilen[k] + std::size_t(x) * 4);
        Speichern(aus + std::size_t(x) * 4, summe, byte0behalten);
    }
}
#endif

std::atomic<bool> g_breitesummen{true};

// Whether the eight-lane forms may run: the processor has AVX2 and they are
// not turned off (the tests run both forms).
bool Breitmoeglich() {
#if defined(__x86_64__) && defined(__clang__)
    return pv::processor::HasAvx2() && g_breitesummen.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

Zeilenaddierer Zeilenaddiererwahl() {
#if defined(__x86_64__) && defined(__clang__)
    if (Breitmoeglich()) return ZeileaddierenAvx2;
#endif
    return ZeileaddierenSse;
}

// Both passes over destination rows [y0, y1); false when the ring cannot be
// had.
bool Gebaendert8(const Resampleauftrag& a, const detail::Beitragsliste& h, const detail::Beitragsliste& v, SInt32 y0,
                 SInt32 y1, pv::bridges::PendingRows* zeilenquelle = nullptr) {
    // The ring holds the rows of the widest band.
    SInt32 ringzeilen = 1;
    for (SInt32 c0 = y0; c0 < y1; c0 += kBandzeilen) {
        SInt32 lo = 0, hi = 0;
        Zeilenbereich(v, c0, std::min(y1, c0 + kBandzeilen), lo, hi);
        if (hi >= lo) ringzeilen = std::max(ringzeilen, hi - lo + 1);
    }
    // (The rows a band shares with the one before keep their slots: the
    // rows of one band never meet in a slot.)
    const std::size_t rb = std::size_t(a.zielbreite) * 4;
    std::unique_ptr<UInt8[]> ring(new (std::nothrow) UInt8[rb * std::size_t(ringzeilen)]);
    std::unique_ptr<SInt32[]> inhalt(new (std::nothrow) SInt32[std::size_t(ringzeilen)]);
    // Room for two rows' reals (the pairs below), 32-byte aligned.
    std::unique_ptr<v4f[]> reellblock(new (std::nothrow) v4f[2 * std::size_t(a.quellbreite) + 2]);
    if (!ring || !inhalt || !reellblock) return false;
    v4f* const reell = reinterpret_cast<v4f*>((reinterpret_cast<std::uintptr_t>(reellblock.get()) + 31) &
                                              ~std::uintptr_t(31));
    std::fill(inhalt.get(), inhalt.get() + ringzeilen, -1);
    auto zeile = [&](SInt32 q) {
        const std::size_t slot = std::size_t(q % ringzeilen);
        UInt8* z = ring.get() + slot * rb;
        if (inhalt[slot] != q) {
            Zeilehorizontal8(a, h, reell, q, z);
            inhalt[slot] = q;
        }
        return static_cast<const UInt8*>(z);
    };
    // Rows lo..hi into the ring, two at a time where the processor allows
    // (the same bytes as one at a time).
    [[maybe_unused]] const bool breit = Breitmoeglich();
    [[maybe_unused]] const bool paarweise = breit && ringzeilen > 1;
    std::vector<UInt8> folge;
    if (paarweise) {
        folge.resize(std::size_t(h.lists));
        for (SInt32 x = 0; x < h.lists; ++x) {
            const SInt32* idx = h.index + std::size_t(x) * std::size_t(h.stride);
            bool f = true;
            for (SInt32 k = 1; k < h.taps[x] && f; ++k) f = idx[k] == idx[0] + k;
            folge[std::size_t(x)] = f ? 1 : 0;
        }
    }
    auto zeilenbereitstellen = [&](SInt32 lo, SInt32 hi) {
        for (SInt32 q = lo; q <= hi; ++q) {
#if defined(__x86_64__) && defined(__clang__)
            if (paarweise && q + 1 <= hi) {
                const std::size_t s0 = std::size_t(q % ringzeilen), s1 = std::size_t((q + 1) % ringzeilen);
                if (inhalt[s0] != q && inhalt[s1] != q + 1) {
                    Zweizeilenhorizontal8Avx2(a, h, folge.data(), reinterpret_cast<float*>(reell), q,
                                              ring.get() + s0 * rb, ring.get() + s1 * rb);
                    inhalt[s0] = q;
                    inhalt[s1] = q + 1;
                    ++q;
                    continue;
                }
            }
#endif
            zeile(q);
        }
    };
    v4f summe[kBlock];
    const Zeilenaddierer addieren = Zeilenaddiererwahl();
    std::vector<const UInt8*> zeilen(std::size_t(v.stride));
    for (SInt32 c0 = y0; c0 < y1; c0 += kBandzeilen) {
        const SInt32 c1 = std::min(y1, c0 + kBandzeilen);
        SInt32 lo = 0, hi = 0;
        Zeilenbereich(v, c0, c1, lo, hi);
        // Rows still to come are asked for as the band reaches them; once in
        // the ring a source row is not read again (a row a later band needs
        // still has its slot: the rows between cannot fill the ring).
        if (zeilenquelle && hi >= 0) zeilenquelle->Provide(hi + 1);
        zeilenbereitstellen(lo, hi);
        if (zeilenquelle && hi >= 0) zeilenquelle->Consumed(hi + 1);
        for (SInt32 y = c0; y < c1; ++y) {
            const SInt32* idx = v.index + std::size_t(y) * std::size_t(v.stride);
            const float* w = v.weight + std::size_t(y) * std::size_t(v.stride);
            const SInt32 n = v.taps[y];
            for (SInt32 k = 0; k < n; ++k) zeilen[std::size_t(k)] = zeile(idx[k]);
            UInt8* aus = a.ziel + std::size_t(y) * a.zielrowbytes;
#if defined(__x86_64__) && defined(__clang__)
            if (breit) {
                Zeilesenkrecht8Avx2(zeilen.data(), w, n, a.zielbreite, aus, a.byte0behalten);
                continue;
            }
#endif
            for (SInt32 x0 = 0; x0 < a.zielbreite; x0 += kBlock) {
                const SInt32 m = std::min(kBlock, a.zielbreite - x0);
                for (SInt32 i = 0; i < m; ++i) summe[i] = v4f{0.0f, 0.0f, 0.0f, 0.0f};
                // Each byte of the block's pixels summed in its own lane (the
                // sums of the pixels' four bytes side by side, as four-lane
                // vectors would: the same products and sums), in a flat loop
                // the compiler makes as wide as the processor allows.
                float* flach = reinterpret_cast<float*>(summe);
                const SInt32 lanes = m * 4;
                for (SInt32 k = 0; k < n; ++k) {
                    const UInt8* z = zeilen[std::size_t(k)] + std::size_t(x0) * 4;
                    addieren(flach, z, w[k], lanes);
                }
                for (SInt32 i = 0; i < m; ++i) Speichern(aus + std::size_t(x0 + i) * 4, summe[i], a.byte0behalten);
            }
        }
    }
    return true;
}

void Vertikallinear(const Resampleauftrag& a, const detail::Beitragsliste& b, const v4f* arbeit,
                    std::size_t arbeitbreite, SInt32 y0, SInt32 y1) {
    v4f summe[kBlock];
    for (SInt32 y = y0; y < y1; ++y) {
        const SInt32* idx = b.index + std::size_t(y) * std::size_t(b.stride);
        const float* w = b.weight + std::size_t(y) * std::size_t(b.stride);
        const SInt32 n = b.taps[y];
        UInt8* aus = a.ziel + std::size_t(y) * a.zielrowbytes;
        for (SInt32 x0 = 0; x0 < a.zielbreite; x0 += kBlock) {
            const SInt32 m = std::min(kBlock, a.zielbreite - x0);
            for (SInt32 i = 0; i < m; ++i) summe[i] = v4f{0.0f, 0.0f, 0.0f, 0.0f};
            for (SInt32 k = 0; k < n; ++k) {
                const v4f* zeile = arbeit + std::size_t(idx[k]) * arbeitbreite + std::size_t(x0);
                const float wk = w[k];
                for (SInt32 i = 0; i < m; ++i) summe[i] += wk * zeile[i];
            }
            for (SInt32 i = 0; i < m; ++i) {
                UInt8* p = aus + std::size_t(x0 + i) * 4;
                if (!a.byte0behalten) p[0] = Byte(summe[i][0]);
                p[1] = Zurueckgamma(summe[i][1]);
                p[2] = Zurueckgamma(summe[i][2]);
                p[3] = Zurueckgamma(summe[i][3]);
            }
        }
    }
}

bool Gueltig(const Resampleauftrag& a) {
    if (!a.quelle || !a.ziel) return false;
    if (a.quellbreite < 1 || a.quellhoehe < 1 || a.zielbreite < 1 || a.zielhoehe < 1) return false;
    if (a.quellrowbytes < std::size_t(a.quellbreite) * 4 || a.zielrowbytes < std::size_t(a.zielbreite) * 4)
        return false;
    if (a.arbeit && !a.linear && a.arbeitrowbytes < std::size_t(a.zielbreite) * 4) return false;
    return true;
}

}  // namespace

void Zeilenparallel(SInt32 zeilen, int threads, const std::function<void(SInt32, SInt32)>& arbeit) {
    if (zeilen <= 0) return;
    Parallel(zeilen, threads, arbeit);
}

double Resamplekernel(SInt32 kernel, double x) {
    const double t = std::fabs(x);
    switch (kernel) {
    case kResampleHermite:
        return t < 1.0 ? (2.0 * t - 3.0) * t * t + 1.0 : 0.0;
    case kResampleBox:
        return (x > -0.5 && x <= 0.5) ? 1.0 : 0.0;
    case kResampleTriangle:
        return t < 1.0 ? 1.0 - t : 0.0;
    case kResampleBell:
        if (t < 0.5) return 0.75 - t * t;
        if (t < 1.5) return 0.5 * (t - 1.5) * (t - 1.5);
        return 0.0;
    case kResampleBspline:
        if (t < 1.0) return 0.5 * t * t * t - t * t + 2.0 / 3.0;
        if (t < 2.0) return (2.0 - t) * (2.0 - t) * (2.0 - t) / 6.0;
        return 0.0;
    case kResampleSinc:
        // Not cut off here: the support limits the taps.
        return Sinc(x);
    case kResampleLanczos3:
        return t < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
    case kResampleMitchell:
        if (t < 1.0) return (7.0 * t * t * t - 12.0 * t * t + 16.0 / 3.0) / 6.0;
        if (t < 2.0) return (-7.0 / 3.0 * t * t * t + 12.0 * t * t - 20.0 * t + 32.0 / 3.0) / 6.0;
        return 0.0;
    default:
        return 0.0;
    }
}

double Resamplesupport(SInt32 kernel) {
    switch (kernel) {
    case kResampleHermite: return 1.0;
    case kResampleBox: return 0.5;
    case kResampleTriangle: return 1.0;
    case kResampleBell: return 1.5;
    case kResampleBspline: return 2.0;
    case kResampleSinc: return 1.0;
    case kResampleLanczos3: return 3.0;
    case kResampleMitchell: return 2.0;
    default: return 0.0;
    }
}

namespace detail {

bool Beitraegebauen(Beitragsliste& liste, SInt32 quelle, SInt32 ziel, SInt32 kern, bool pixelmitten) {
    liste = Beitragsliste{};
    const double stuetze = Resamplesupport(kern);
    if (quelle < 1 || ziel < 1 || stuetze <= 0.0) return false;
    const double s = double(ziel) / double(quelle);
    const bool verkleinern = s < 1.0;
    const double reichweite = verkleinern ? stuetze / s : stuetze;
    // Room for the whole part of 2 x reach + 1 taps, and one more against
    // rounding of the tap range.
    const double platz = std::floor(2.0 * reichweite + 1.0) + 1.0;
    const double bytes = double(ziel) * (4.0 + platz * 8.0);
    if (platz > double(std::numeric_limits<SInt32>::max()) || bytes > double(std::numeric_limits<Size>::max() / 2))
        return false;
    const SInt32 stride = SInt32(platz);
    // The kernel's arguments and values of the last pixel that had taps: a
    // pixel whose taps fall at the same distances (every pixel inside the
    // picture at a scale of 1/n) takes its values again instead of
    // computing the kernel anew; the same numbers either way.
    std::vector<double> roh, argumente, vorige, werte;
    SInt32 vorigeanzahl = -1;
    try {
        roh.resize(std::size_t(stride));
        argumente.resize(std::size_t(stride));
        vorige.resize(std::size_t(stride));
        werte.resize(std::size_t(stride));
    } catch (const std::bad_alloc&) {
        return false;
    }
    Ptr block = NewPtr(Size(bytes));
    if (!block) return false;
    liste.block = block;
    liste.lists = ziel;
    liste.stride = stride;
    liste.taps = reinterpret_cast<SInt32*>(block);
    liste.index = liste.taps + ziel;
    liste.weight = reinterpret_cast<float*>(liste.index + std::size_t(ziel) * std::size_t(stride));

    for (SInt32 i = 0; i < ziel; ++i) {
        const double c = pixelmitten ? (i + 0.5) / s - 0.5 : i / s;
        const double von = std::ceil(c - reichweite);
        const double bis = std::floor(c + reichweite);
        SInt32* idx = liste.index + std::size_t(i) * std::size_t(stride);
        float* gew = liste.weight + std::size_t(i) * std::size_t(stride);
        SInt32 n = 0;
        double summe = 0.0;
        // (Never more than `stride` distances: the range holds at most
        // floor(2 x reach) + 1 of them.)
        SInt32 m = 0;
        for (double jd = von; jd <= bis && m < stride; jd += 1.0)
            argumente[std::size_t(m++)] = verkleinern ? (c - jd) * s : c - jd;
        if (m != vorigeanzahl || !std::equal(argumente.begin(), argumente.begin() + m, vorige.begin())) {
            for (SInt32 k = 0; k < m; ++k) {
                const double wert = Resamplekernel(kern, argumente[std::size_t(k)]);
                werte[std::size_t(k)] = verkleinern ? wert * s : wert;
            }
            std::copy(argumente.begin(), argumente.begin() + m, vorige.begin());
            vorigeanzahl = m;
        }
        SInt32 t = 0;
        for (double jd = von; jd <= bis && n < stride && t < m; jd += 1.0) {
            const double w = werte[std::size_t(t++)];
            if (w == 0.0) continue;
            // Mirror at both edges; what still lies outside takes the edge pixel.
            SInt64 j = SInt64(jd);
            if (j < 0) j = pixelmitten ? -j - 1 : -j;
            if (j >= quelle) j = 2 * SInt64(quelle) - j - 1;
            j = std::clamp<SInt64>(j, 0, quelle - 1);
            idx[n] = SInt32(j);
            roh[std::size_t(n)] = w;
            summe += w;
            ++n;
        }
        if (n == 0 || std::fabs(summe) < 1e-12) {
            // No usable tap: take the nearest source pixel.
            idx[0] = SInt32(std::clamp<double>(std::floor(c + 0.5), 0.0, double(quelle - 1)));
            gew[0] = 1.0f;
            liste.taps[i] = 1;
            continue;
        }
        // Normalised weights; the rounding left over in single precision goes
        // to the largest one, so that the weights used add up to 1.
        double rest = 1.0;
        SInt32 groesster = 0;
        for (SInt32 k = 0; k < n; ++k) {
            gew[k] = float(roh[std::size_t(k)] / summe);
            rest -= double(gew[k]);
            if (std::fabs(gew[k]) > std::fabs(gew[groesster])) groesster = k;
        }
        gew[groesster] = float(double(gew[groesster]) + rest);
        liste.taps[i] = n;
    }
    return true;
}

void Breitesummen(bool erlaubt) { g_breitesummen.store(erlaubt, std::memory_order_relaxed); }

void Beitraegefreigeben(Beitragsliste& liste) {
    if (liste.block) DisposePtr(liste.block);
    liste = Beitragsliste{};
}

}  // namespace detail

SInt32 Resample(const Resampleauftrag& a) {
    if (Resamplesupport(a.kern) <= 0.0) return -1;
    if (!Gueltig(a)) return paramErr;

    if (!a.linear) {
        // Both passes band by band through a ring of work rows (the caller's
        // work buffer is not needed).
        detail::Beitragsliste quer, runter;
        SInt32 status = noErr;
        if (!detail::Beitraegebauen(quer, a.quellbreite, a.zielbreite, a.kern, a.pixelmitten) ||
            !detail::Beitraegebauen(runter, a.quellhoehe, a.zielhoehe, a.kern, a.pixelmitten)) {
            status = memFullErr;
        } else {
            std::atomic<bool> gescheitert{false};
            if (a.zeilen && Threadanzahl(a.threads, a.zielhoehe) <= 1) {
                // One thread: the source's rows as the bands reach them.
                bool ok = false;
                try {
                    ok = Gebaendert8(a, quer, runter, 0, a.zielhoehe, a.zeilen);
                } catch (const std::bad_alloc&) {
                }
                if (!ok) gescheitert.store(true);
            } else {
                if (a.zeilen) a.zeilen->Provide(a.quellhoehe);
                Parallel(a.zielhoehe, a.threads, [&](SInt32 y0, SInt32 y1) {
                    bool ok = false;
                    try {
                        ok = Gebaendert8(a, quer, runter, y0, y1);
                    } catch (const std::bad_alloc&) {
                    }
                    if (!ok) gescheitert.store(true);
                });
            }
            if (gescheitert.load()) status = memFullErr;
        }
        detail::Beitraegefreigeben(quer);
        detail::Beitraegefreigeben(runter);
        return status;
    }

    // Linear light: the work buffer of reals, the routine's own, made from
    // all the source's rows.
    if (a.zeilen) a.zeilen->Provide(a.quellhoehe);
    const double zellen = double(a.zielbreite) * double(a.quellhoehe);
    const double bytes = zellen * sizeof(v4f) + sizeof(v4f);
    if (bytes > double(std::numeric_limits<Size>::max() / 2)) return memFullErr;
    Ptr eigener = NewPtr(Size(bytes));
    if (!eigener) return memFullErr;
    // NewPtr blocks are at least 8-byte aligned; the vectors need 16.
    auto adresse = reinterpret_cast<std::uintptr_t>(eigener);
    adresse = (adresse + 15) & ~std::uintptr_t(15);
    v4f* arbeitlinear = reinterpret_cast<v4f*>(adresse);

    SInt32 status = noErr;
    detail::Beitragsliste liste;
    Gammatabellen gamma;
    Gammatabellenbauen(gamma);

    // Pass 1: every source row across.
    if (!detail::Beitraegebauen(liste, a.quellbreite, a.zielbreite, a.kern, a.pixelmitten)) {
        status = memFullErr;
    } else {
        Parallel(a.quellhoehe, a.threads, [&](SInt32 y0, SInt32 y1) {
            Horizontallinear(a, liste, gamma, arbeitlinear, std::size_t(a.zielbreite), y0, y1);
        });
        detail::Beitraegefreigeben(liste);

        // Pass 2: every column of the work buffer down.
        if (!detail::Beitraegebauen(liste, a.quellhoehe, a.zielhoehe, a.kern, a.pixelmitten)) {
            status = memFullErr;
        } else {
            Parallel(a.zielhoehe, a.threads, [&](SInt32 y0, SInt32 y1) {
                Vertikallinear(a, liste, arbeitlinear, std::size_t(a.zielbreite), y0, y1);
            });
            detail::Beitraegefreigeben(liste);
        }
    }
    DisposePtr(eigener);
    return status;
}

}  // namespace pv::processing

SInt32 PrvResampleImage(const void* source, void* work, void* destination, SInt32 sourceWidth, SInt32 sourceHeight,
                        SInt32 sourceRowBytes, SInt32 destWidth, SInt32 destHeight, SInt32 workRowBytes,
                        SInt32 destRowBytes, SInt32 kernel) {
    if (kernel < kResampleHermite || kernel > kResampleMitchell) return -1;
    if (!work || sourceRowBytes < 0 || workRowBytes < 0 || destRowBytes < 0) return paramErr;
    pv::processing::Resampleauftrag a;
    a.quelle = static_cast<const UInt8*>(source);
    a.quellrowbytes = std::size_t(sourceRowBytes);
    a.quellbreite = sourceWidth;
    a.quellhoehe = sourceHeight;
    a.ziel = static_cast<UInt8*>(destination);
    a.zielrowbytes = std::size_t(destRowBytes);
    a.zielbreite = destWidth;
    a.zielhoehe = destHeight;
    a.arbeit = static_cast<UInt8*>(work);
    a.arbeitrowbytes = std::size_t(workRowBytes);
    a.kern = kernel;
    return pv::processing::Resample(a);
}
