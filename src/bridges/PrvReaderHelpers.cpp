/*
 * Pulls usable pieces out of foreign image formats for the readers: a preview's offset, a rebuilt
 * JPEG stream, decoded screen pixels, an IPTC record. The functions share no state beyond constant
 * tables, so they can be called in any order, and the block walkers check a declared size against
 * the bytes left before using it. TealPaint, B3D and raw scaling are handed on to their codecs or
 * dialog. Results returned through a Ptr start as nil and, on success, are blocks the caller must
 * dispose of.
 */
#include "bridges/PrvReaderHelpers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvMemory.h"
#include "codecs/B3D.h"
#include "codecs/TealPaint.h"
#include "bridges/RawScaleDialog.h"
#include "codecs/Iptc.h"
#include "bridges/PosixPath.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"

namespace {

using pv::bytes::ByteReader;

// Compares without the terminating zero. The length is tested against what remains after the
// offset, not by adding the two, so a large offset cannot wrap round and pass.
bool BytesAre(std::span<const UInt8> data, std::size_t offset, const char* text) {
    const std::size_t n = std::strlen(text);
    return offset <= data.size() && n <= data.size() - offset && std::memcmp(data.data() + offset, text, n) == 0;
}

// ---- PIC 411

// The example tables of ISO/IEC 10918-1 Annex K (K.1 luminance, K.2
// chrominance), in natural order.
constexpr std::array<UInt8, 64> kLuminance{
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  14, 13, 16, 24,  40,  57,
    69, 56, 14, 17, 22,  29,  51,  87,  80, 62, 18, 22, 37,  56,  68,  109, 103, 77, 24, 35,  55,  64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<UInt8, 64> kChrominance{
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Position in natural order of the k-th coefficient in zig-zag order.
constexpr std::array<UInt8, 64> kZigZag{0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                        12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                        35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                        58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
// Quality 64: scale 200 - 2 * 64 = 72 per cent.
constexpr int kPicQualityScale = 72;

void AppendQuantisationTables(std::vector<UInt8>& out) {
    for (UInt8 table = 0; table < 2; ++table) {
        const auto& values = table == 0 ? kLuminance : kChrominance;
        // A DQT segment: its length 67 counts the two length bytes, the table byte and 64 values.
        // The table byte holds 8-bit precision in its high half and the table id, 0 or 1, in its
        // low half.
        for (const UInt8 b : {UInt8(0xFF), UInt8(0xDB), UInt8(0), UInt8(67), table}) out.push_back(b);
        // JPEG stores the values in zig-zag order, while the tables above are in natural order.
        // Adding 50 rounds to the nearest whole: luminance 16 gives (16 * 72 + 50) / 100 = 12.
        for (const UInt8 position : kZigZag)
            out.push_back(UInt8(std::clamp((values[position] * kPicQualityScale + 50) / 100, 1, 255)));
    }
}

// ---- ZX Spectrum

// Colour numbers 0 to 7 (black, blue, red, magenta, green, cyan, yellow,
// white) as red, green, blue; 8 to 15 the bright ones.
constexpr std::array<std::array<UInt8, 3>, 16> kSpectrumColours{{
    {0, 0, 0},       {16, 16, 210},  {210, 16, 16},  {210, 16, 210},
    {16, 210, 16},   {16, 210, 210}, {210, 210, 16}, {210, 210, 210},
    {0, 0, 0},       {32, 32, 255},  {255, 32, 32},  {255, 32, 255},
    {32, 255, 32},   {32, 255, 255}, {255, 255, 32}, {255, 255, 255},
}};

}  // namespace

// Walks the chunks behind the signature and returns the offset of the preview's data, just past
// its 12-byte chunk header. 0 means that none was found or the chunk list is broken; `offset` may
// be null and otherwise gets the same value.
SInt32 PrvFindArtRagePreview(const void* data, SInt32 length, SInt32* offset) {
    if (offset) *offset = 0;
    if (!data || length <= 0) return 0;
    const std::span<const UInt8> bytes(static_cast<const UInt8*>(data), std::size_t(length));
    if (!BytesAre(bytes, 0, "Ambient Design Project file. ")) return 0;
    int version = 0;
    std::size_t nameLength = 0;
    // The longer name must be tested first, since "ArtRage" also matches the start of "ArtRage 2".
    if (BytesAre(bytes, 31, "ArtRage 2")) version = 2, nameLength = 9;
    else if (BytesAre(bytes, 31, "ArtRage")) version = 1, nameLength = 7;
    else if (BytesAre(bytes, 31, "Paintbox")) version = 1, nameLength = 8;
    else return 0;
    ByteReader r(bytes.data(), bytes.size(), true);
    std::size_t p = 31 + nameLength + 1 + 5;
    SInt32 found = 0;
    // Bytes too few for a chunk header after the last chunk end the list.
    while (p < bytes.size() && r.seek(p) && r.remaining() >= 12) {
        const UInt32 tag = r.u32le();
        const SInt32 size = r.s32le();
        r.skip(4);
        p += 12;
        // An empty, negative or overlong chunk discards even a preview noted earlier.
        if (size <= 0 || std::size_t(size) > bytes.size() - p) return 0;
        if (p > 0x7FFFFFFF) return 0;
        // This tag wins at once. The tags below are only noted while the walk goes on, so the last
        // of them counts.
        if (version == 2 && tag == 0xFF003B00u) {
            found = SInt32(p);
            break;
        }
        if ((version == 2 && tag == 0xFF003081u) || (version == 1 && tag == 0xFF00300Bu)) found = SInt32(p);
        p += std::size_t(size);
    }
    if (offset) *offset = found;
    return found;
}

// Copies the JPEG stream segment by segment from the start offset at byte 10 of the bitmap header,
// adding the quantisation tables on the way. A bad marker or a segment that does not fit ends the
// copy, and whatever was gathered before it is still returned with status 0.
SInt32 PrvExtractPicJPEGData(const UInt8* file, SInt32 fileLength, const char* path, Ptr* data, SInt32* length) {
    if (data) *data = nullptr;
    if (length) *length = 0;
    if (!file || fileLength < 48 || !data || !length) return -1;
    const std::span<const UInt8> bytes(file, std::size_t(fileLength));
    if (!BytesAre(bytes, 0, "BM") || !BytesAre(bytes, 30, "JPEG")) return -1;
    ByteReader r(bytes.data(), bytes.size(), true);
    r.seek(10);
    const UInt32 start = r.u32le();
    if (!r.seek(start)) return -1;
    r.setLittleEndian(false);
    std::vector<UInt8> out;
    while (r.remaining() >= 2) {
        const UInt16 marker = r.u16be();
        if (marker < 0xFFC0) {
            std::fprintf(stderr, "%s has bad JPEG marker 0x%04x!\n", path ? path : "", unsigned(marker));
            break;
        }
        // The tables go ahead of the baseline frame header, so a decoder has them before the scan
        // that needs them.
        if (marker == 0xFFC0) AppendQuantisationTables(out);
        out.push_back(UInt8(marker >> 8));
        out.push_back(UInt8(marker));
        // Restart markers and the start and end of image have no length field.
        if (marker >= 0xFFD0 && marker <= 0xFFD9) continue;
        const UInt16 segmentLength = r.u16be();
        if (!r.ok() || segmentLength < 2 || !r.has(segmentLength - 2u)) break;
        out.push_back(UInt8(segmentLength >> 8));
        out.push_back(UInt8(segmentLength));
        const auto payload = r.view(segmentLength - 2u);
        out.insert(out.end(), payload.begin(), payload.end());
        // Entropy-coded data follows the scan header without a length, so the rest of the file is
        // taken over unparsed.
        if (marker == 0xFFDA) {
            const auto rest = r.view(r.remaining());
            out.insert(out.end(), rest.begin(), rest.end());
            break;
        }
    }
    if (out.empty()) return -1;  // no marker where the stream should begin
    Ptr block = NewPtr(Size(out.size()));
    if (!block) return memFullErr;
    std::memcpy(block, out.data(), out.size());
    *data = block;
    *length = SInt32(out.size());
    return 0;
}

SInt32 PrvExtractPicJPEG(const FSSpec& spec, Ptr* data, SInt32* length) {
    if (data) *data = nullptr;
    if (length) *length = 0;
    Ptr file = nullptr;
    SInt32 fileLength = 0;
    const OSErr err = PrvReadFileData(spec, file, fileLength);
    if (err == memFullErr) return memFullErr;
    // Every read error except lack of memory is reported as a missing file.
    if (err != noErr) return fnfErr;
    char path[kPosixPathBufferSize] = {};
    FSSpecToPOSIXPath(spec, path);
    const SInt32 status =
        PrvExtractPicJPEGData(reinterpret_cast<const UInt8*>(file), fileLength, path, data, length);
    PrvDisposePtr(&file);
    return status;
}

// Expects 6912 bytes: 6144 of bitmap, then 768 attributes, one per 8 by 8 cell. `pixels` needs 192
// rows of at least 1024 bytes.
void PrvDecodeSpectrumScreen(const UInt8* screen, Ptr pixels, SInt32 rowBytes) {
    if (!screen || !pixels) return;
    for (int y = 0; y < 192; ++y) {
        // Bitmap rows are interleaved: the third of the screen, the pixel row within the cell and
        // the cell row are stored separately. For y = 73 (64 + 8 + 1) the offset is 2048 + 256 +
        // 32 = 2336.
        const int line = ((y & 0xC0) << 5) + ((y & 7) << 8) + ((y & 0x38) << 2);
        UInt8* row = reinterpret_cast<UInt8*>(pixels) + std::ptrdiff_t(rowBytes) * y;
        for (int x = 0; x < 256; ++x) {
            const UInt8 attribute = screen[6144 + (y >> 3) * 32 + (x >> 3)];
            const int bright = (attribute & 0x40) ? 8 : 0;
            const bool ink = (screen[line + (x >> 3)] >> (7 - (x & 7))) & 1;
            // A set bit takes the ink in bits 0 to 2, a clear one the paper in bits 3 to 5.
            // Attribute 0x47 is bright with ink 7 and paper 0, giving colours 15 and 8.
            const auto& colour = kSpectrumColours[std::size_t((ink ? attribute & 7 : (attribute >> 3) & 7) + bright)];
            // Skips the first byte of the four-byte pixel, which keeps its old value.
            std::memcpy(row + 4 * x + 1, colour.data(), 3);
        }
    }
}

SInt32 PrvCountTealPaintImages(const char* path) {
    if (!path) return 0;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    SInt16 count = 0;
    if (TealPaintGetImageInfo(f, &count, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr) != 0)
        count = 0;
    std::fclose(f);
    return std::max<SInt32>(count, 0);
}

void PrvReadTealPaintImage(const char* path, SInt32 n, SInt32* width, SInt32* height, Ptr* pixels) {
    if (width) *width = 0;
    if (height) *height = 0;
    if (pixels) *pixels = nullptr;
    // The upper limit keeps `n` intact when it is narrowed to SInt16 below.
    if (!path || !width || !height || !pixels || n < 0 || n > 0x7FFF) return;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return;
    SInt16 w = 0, h = 0;
    Ptr rgb = nullptr;
    if (TealPaintDecodeImage(f, SInt16(n), &rgb, &w, &h) == 0 && rgb) {
        *width = w, *height = h, *pixels = rgb;
    } else if (rgb) {
        // A failed decode may still have left a block, which the caller never sees.
        DisposePtr(rgb);
    }
    std::fclose(f);
}

SInt32 PrvReadB3D(const char* path, GWorldPtr* gw, CTabHandle* ctab, SInt32* alpha) {
    return B3DReadImage(path, gw, ctab, alpha);
}

SInt32 PrvGetScaleValuesForRaw(void* samples, SInt32 width, SInt32 height, SInt32 kind, double* low, double* high,
                               SInt32 available, bool noDialog, void* context) {
    // Returning here leaves `low` and `high` as the caller set them.
    if (noDialog || !low || !high) return 0;
    return PasPVDoGetScaleValuesForRaw(samples, width, height, kind, *low, *high, *low, *high, 0, noDialog,
                                       available, context);
}

// Walks the image resources up to id 0x0404. `iptc` is left alone when the walk ends without
// finding it.
void PrvFindIPTCIn8BIM(const UInt8* block, SInt32 length, Handle* iptc) {
    if (!block || length <= 0 || !iptc) return;
    ByteReader r(block, std::size_t(length));
    // 12 bytes is the smallest resource: type 4, id 2, empty name with padding 2, size 4.
    while (r.remaining() >= 12) {
        const OSType type = r.fourcc();
        const UInt16 id = r.u16be();
        const UInt8 nameLength = r.u8();
        // The name and its length byte together fill an even number of bytes: length 0 skips one
        // pad byte, length 3 skips none.
        r.skip(nameLength + ((nameLength + 1u) & 1u));
        const SInt32 size = r.s32be();
        if (!r.ok() || size < 0 || std::size_t(size) > r.remaining()) return;
        if (type != 0x3842494D) return;  // "8BIM"
        if (id == 0x0404) {
            PasANPAAuswerten(block + r.position(), SInt32(r.remaining()), *iptc);
            return;
        }
        r.skip(std::size_t(size));
        // Odd-sized data is padded to even, but the last resource may lack the pad byte.
        r.skip(std::min<std::size_t>(std::size_t(size) & 1u, r.remaining()));
    }
}

// Swaps in place; `count` is in 16-bit values, not bytes, and zero or less does nothing. Working
// bytewise, it needs no alignment.
void PrvSwapShorts(void* data, SInt32 count) {
    if (!data) return;
    auto* p = static_cast<UInt8*>(data);
    for (SInt32 i = 0; i < count; ++i, p += 2) std::swap(p[0], p[1]);
}

SInt32 PrvReadPOIFileSystem() { return 0; }
