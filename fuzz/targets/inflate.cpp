// Fuzz target for the strip inflater and the GIF LZW row decoders. The first
// bytes choose the sample layout and the geometry, the rest is the
// compressed block; the destination is exactly as large as its rows, so any
// write outside them is a finding. The same bytes also go through both LZW
// decoders with small row buffers.

#include <vector>

#include "codecs/GifLzw.h"
#include "formats/core/Inflate.h"
#include "targets/Targets.h"

namespace {

constexpr SInt32 kSourceDepths[] = {1, 2, 4, 8, 16, 24, 32, 48, 64, 96, 128, 12};
constexpr SInt32 kDestDepths[] = {8, 16, 32};

void FuzzLzw(const std::uint8_t* data, std::size_t size, std::uint8_t a, std::uint8_t b) {
    const SInt32 minCodeSize = 2 + a % 7;  // 2..8
    const SInt32 width = 1 + (a >> 3) % 16, rows = 1 + b % 16;
    const SInt32 clear = 1 << minCodeSize;
    SInt16 widths[13];
    UInt32 masks[13];
    for (int w = 0; w <= 12; ++w) widths[w] = SInt16(w + 1), masks[w] = (1u << w) - 1;
    std::vector<UInt16> prefix(4096), suffix(4096), stack(4096);
    const SInt32 w = minCodeSize + 1;

    const SInt32 step8 = width + (b >> 7);
    std::vector<UInt8> out8(std::size_t(step8) * (rows - 1) + width);
    GifLzwDecode8(data, out8.data(), w, (1 << w) - 1, clear + 2, SInt32(size), clear, clear + 1, minCodeSize, widths,
                  masks, prefix.data(), suffix.data(), stack.data(), width, rows, step8);

    const SInt32 packedBytes = (width + 1) / 2;
    std::vector<UInt8> out4(std::size_t(packedBytes) * rows);
    GifLzwDecodePacked(data, out4.data(), w, (1 << w) - 1, clear + 2, SInt32(size), clear, clear + 1, minCodeSize,
                       widths, masks, prefix.data(), suffix.data(), stack.data(), width, rows, packedBytes);
}

}  // namespace

int PvFuzzInflate(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kHeader = 5;
    if (size < kHeader || size > (1u << 20)) return 0;
    const SInt32 bps = kSourceDepths[data[0] % std::size(kSourceDepths)];
    const SInt32 width = 1 + data[1];  // 1..256
    const SInt32 rows = 1 + data[2] % 64;
    const std::uint8_t flags = data[3];
    const SInt32 destDepth = kDestDepths[flags % 3];
    const SInt32 predictor = (flags & 0x04) ? 2 : 1;
    const SInt32 byteOrder = (flags & 0x08) ? 1 : 0;
    const bool alphaLast = (flags & 0x10) != 0;
    const SInt32 sampleFormat = (flags & 0x20) ? 3 : 1;
    const bool packed = (flags & 0x40) != 0;
    const SInt32 samples = data[4] % 7;

    // Destination rows sized for the destination depth (sub-byte sources
    // fill sub-byte rows); three bytes per pixel when asked for packed rows.
    const SInt32 rowDepth = bps < 8 ? bps : destDepth;
    const SInt32 rowBytes = packed && destDepth == 32 ? 3 * width : (width * rowDepth + 7) / 8;
    std::vector<UInt8> dest(std::size_t(rowBytes) * rows);
    Zdekomprimieren(data + kHeader, dest.data(), SInt32(size - kHeader), bps, width, rows, 0, rowBytes, destDepth, 0, 0,
                    nullptr, alphaLast, predictor, byteOrder, samples, sampleFormat);

    FuzzLzw(data + kHeader, size - kHeader, data[1], data[2]);
    return 0;
}
