// Filtered resampling of 32-bit pixel buffers with a separable
// reconstruction kernel.
//
// Every source row is first resampled horizontally into a work row of the
// destination width, then every column of the work rows vertically into the
// destination. The destination rows are made a band at a time; the work rows
// their taps read are made once each into a ring of rows that holds a band's
// rows (in linear light: a work buffer of destination width x source height
// reals). Each destination column (first
// pass) or row (second pass) has one contribution list, built once per pass:
// the source indices it reads and their weights. All four bytes of a pixel
// (alpha or the free byte, red, green, blue) are filtered alike and
// independently; every sum is clamped to 0..255 and its fraction dropped.
//
// Geometry: with s = destination size / source size, destination index i is
// centred on source position i / s (pixel corners line up at 0; no
// half-pixel offset). When reducing, the kernel is stretched by 1 / s.
// Taps outside the source are mirrored: index -j for j < 0, 2S - j - 1 for
// j >= S; a tap still outside after that (a source smaller than the kernel's
// reach) takes the nearest edge pixel.
//
// The weights of each list are normalised to sum to 1, so that a flat area
// stays flat whatever the kernel and the ratio (the plain kernel sums swing
// by up to half their value for the box kernel at some ratios and stay well
// above 1 for the short sinc kernel).
//
// The rows of each pass are shared out among several threads; every pixel
// is computed the same way whatever the number of threads.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/MacTypes.h"

namespace pv::bridges {
class PendingRows;
}

// Kernel numbers.
inline constexpr SInt32 kResampleHermite = 2;   // support 1
inline constexpr SInt32 kResampleBox = 3;       // support 0.5
inline constexpr SInt32 kResampleTriangle = 4;  // support 1
inline constexpr SInt32 kResampleBell = 5;      // quadratic, support 1.5
inline constexpr SInt32 kResampleBspline = 6;   // cubic B-spline, support 2
inline constexpr SInt32 kResampleSinc = 7;      // support 1
inline constexpr SInt32 kResampleLanczos3 = 8;  // support 3
inline constexpr SInt32 kResampleMitchell = 9;  // B = C = 1/3, support 2

// Resamples the source (sourceWidth x sourceHeight pixels, sourceRowBytes
// apart) into the destination (destWidth x destHeight, destRowBytes apart)
// with the kernel. The caller's work buffer (destWidth x sourceHeight pixels,
// workRowBytes apart) is checked but no longer written: the passes meet in a
// ring of rows of the routine's own. 0 on success; -1 for a kernel outside
// 2..9 (nothing touched); -50 for a missing buffer, a size below 1 or a row
// length shorter than its row (nothing touched); -108 when the contribution
// lists cannot be allocated (the destination is then incomplete).
SInt32 PrvResampleImage(const void* source, void* work, void* destination, SInt32 sourceWidth, SInt32 sourceHeight,
                        SInt32 sourceRowBytes, SInt32 destWidth, SInt32 destHeight, SInt32 workRowBytes,
                        SInt32 destRowBytes, SInt32 kernel);

namespace pv::processing {

// The kernel's value at distance x (in source pixels) and its support; 0 for
// an unknown kernel.
double Resamplekernel(SInt32 kernel, double x);
double Resamplesupport(SInt32 kernel);

// The general form used by PrvResampleImage and by the drawing services.
struct Resampleauftrag {
    const UInt8* quelle = nullptr;
    std::size_t quellrowbytes = 0;
    SInt32 quellbreite = 0;
    SInt32 quellhoehe = 0;
    UInt8* ziel = nullptr;
    std::size_t zielrowbytes = 0;
    SInt32 zielbreite = 0;
    SInt32 zielhoehe = 0;
    // A caller's work buffer of zielbreite x quellhoehe pixels of 4 bytes,
    // arbeitrowbytes apart (its length is checked; the routine works in a
    // ring of rows of its own).
    UInt8* arbeit = nullptr;
    std::size_t arbeitrowbytes = 0;
    SInt32 kern = kResampleMitchell;
    // Centre destination pixels on the source (destination pixel i sits at
    // source position (i + 1/2) / s - 1/2), as drawing a picture scaled into
    // a rectangle does, instead of lining up the pixel corners. The mirror
    // then runs about the outer edge of the first pixel too (index -1 reads
    // pixel 0), so both edges behave alike.
    bool pixelmitten = false;
    // Filter red, green and blue in linear light (each byte raised to the
    // power 2.2 before filtering and the result back to 1/2.2); the work
    // buffer then holds real numbers and is always the routine's own.
    bool linear = false;
    // Leave byte 0 of every destination pixel as it is.
    bool byte0behalten = false;
    // Number of threads; 0 takes the number the process may use
    // (foundation/WorkThreads.h).
    int threads = 0;
    // The source's rows still to come from its decoder (bridges/PrvGWorld.h),
    // or nil. On one thread the bands ask for the rows as they reach them
    // and give each back once it is made into a work row; otherwise all of
    // them are asked for first. The pixels are the same either way.
    pv::bridges::PendingRows* zeilen = nullptr;
};

// 0, -1 for an unknown kernel, -50 for bad sizes or buffers, -108 when memory
// is short.
SInt32 Resample(const Resampleauftrag& auftrag);

// Runs arbeit(first, end) over the rows 0 .. zeilen - 1, split into
// contiguous bands on several threads (0: as many as the process may use;
// never more than one per eight rows). The caller's thread takes the last band; a thread
// that cannot be started leaves its band to the caller as well.
void Zeilenparallel(SInt32 zeilen, int threads, const std::function<void(SInt32, SInt32)>& arbeit);

namespace detail {
// Off: the vertical sums run four lanes wide even where the processor could
// take eight (tests of both kinds on one machine; the pixels are the same).
void Breitesummen(bool erlaubt);
// One pass's contribution lists: list i holds taps[i] entries from
// index[i * stride] and weight[i * stride] on.
struct Beitragsliste {
    SInt32 lists = 0;
    SInt32 stride = 0;
    SInt32* taps = nullptr;
    SInt32* index = nullptr;
    float* weight = nullptr;
    Ptr block = nullptr;
};
// Builds the lists for a source of `quelle` pixels resampled to `ziel`
// pixels; false when memory is short. Free them with Beitraegefreigeben.
bool Beitraegebauen(Beitragsliste& liste, SInt32 quelle, SInt32 ziel, SInt32 kern, bool pixelmitten);
void Beitraegefreigeben(Beitragsliste& liste);
}  // namespace detail

}  // namespace pv::processing
