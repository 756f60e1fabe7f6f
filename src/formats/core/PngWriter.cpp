// The PNG writer (save code 26; also used wherever a pixel buffer must
// become a PNG file) and the one-call deflate of a memory block.
//
// The file is a signature, IHDR, the optional colour profile, gamma, XMP,
// resolution, palette, transparency and text chunks, the image data and
// IEND. The image data is filtered row by row and deflated through the zlib
// glue in batches of about 60,000 input bytes, each ended by a sync flush,
// with a fixed 64,000-byte output area that is drained to the file as often
// as deflate fills it; the IDAT length is patched once the data is complete.
//
// The file is made with Dateianlegenundoeffnen, so it is written under a
// temporary name and replaces its target only when it is closed after a
// complete write; a stopped or failed write is abandoned and an existing
// target stays as it was. A failed write is reported once, with the file's
// name.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <libdeflate.h>
#include <zlib.h>

#include "bridges/PrvCrc.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvProfileFiles.h"
#include "codecs/RawDeflate.h"
#include "codecs/ZStream.h"
#include "formats/core/CoreWriters.h"
#include "formats/core/PngWriterDetail.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/WorkThreads.h"
#include "foundation/Prvgrafik.h"
#include "platform/detail/Processor.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

// zlib's flush modes and statuses, as the glue passes them through.
constexpr SInt32 kZNoFlush = 0;
constexpr SInt32 kZSyncFlush = 2;
constexpr SInt32 kZFinish = 4;
constexpr SInt32 kZOk = 0;
constexpr SInt32 kZStreamEnd = 1;
constexpr SInt32 kZMemError = -4;
constexpr SInt32 kZBufError = -5;
constexpr SInt32 kZDefaultLevel = -1;

constexpr OSType kPngFileType = FourCC("PNGf");
constexpr OSType kOwnCreator = FourCC("PXVN");
constexpr SInt16 kProgressTitle = 453;  // program string: the progress title

constexpr SInt64 kBatchInput = 60000;  // deflate input between two sync flushes
constexpr SInt32 kOutputArea = 64000;  // deflate output taken per call
constexpr UInt32 kMaxChunkLength = 0x7FFFFFFF;

// Byte offset of the sRGB option (PNG options dialog) in the save settings.
constexpr SInt32 kSaveSettingsPngSrgb = 240;

constexpr UInt8 kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr char kSoftware[] = "Pixvane (Intel)";
constexpr char kXmpKeyword[] = "XML:com.adobe.xmp";
constexpr char kProfileName[] = "ICCProfile";

std::atomic<UInt32> g_idatLimit{kMaxChunkLength};
std::atomic<UInt32> g_segmentsByCodesAlone{0};  // counted for the tests
std::atomic<UInt32> g_segmentsDeflatedFast{0};   // the same
std::atomic<UInt32> g_segmentsDeflatedRaw{0};    // the same

void Be32(UInt8* p, UInt32 v) {
    p[0] = UInt8(v >> 24);
    p[1] = UInt8(v >> 16);
    p[2] = UInt8(v >> 8);
    p[3] = UInt8(v);
}

UInt8 High(UInt16 component) { return UInt8(component >> 8); }

// A pointer block freed when the variable goes.
struct Block {
    Ptr p = nullptr;
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() {
        if (p) DisposePtr(p);
    }
    UInt8* bytes() const { return reinterpret_cast<UInt8*>(p); }
};

// A handle's bytes, locked while the view lives.
class HandleBytes {
public:
    explicit HandleBytes(Handle h) : h_(h) {
        if (!h_ || !*h_) return;
        const Size n = GetHandleSize(h_);
        if (n <= 0 || n > Size(kMaxChunkLength)) return;
        state_ = HGetState(h_);
        HLock(h_);
        locked_ = true;
        data_ = reinterpret_cast<const UInt8*>(*h_);
        size_ = UInt32(n);
    }
    ~HandleBytes() {
        if (locked_) HSetState(h_, state_);
    }
    HandleBytes(const HandleBytes&) = delete;
    HandleBytes& operator=(const HandleBytes&) = delete;
    const UInt8* data() const { return data_; }
    UInt32 size() const { return size_; }

private:
    Handle h_;
    SInt8 state_ = 0;
    bool locked_ = false;
    const UInt8* data_ = nullptr;
    UInt32 size_ = 0;
};

// The open file: every write goes through here; after the first failure
// nothing more is written and the failure is kept for one report.
class Output {
public:
    explicit Output(SInt16 ref) : ref_(ref) {}
    bool ok() const { return err_ == noErr; }
    OSErr error() const { return err_; }
    SInt64 position() const { return position_; }
    void Fail(OSErr err) {
        if (err_ == noErr) err_ = err != noErr ? err : OSErr(ioErr);
    }

    void Write(const void* data, UInt32 n) {
        if (err_ != noErr || n == 0) return;
        SInt32 count = SInt32(n);
        OSErr err = FSWrite(ref_, &count, data);
        if (err == noErr && count != SInt32(n)) err = ioErr;
        if (err != noErr) return Fail(err);
        position_ += n;
    }

    // Overwrites four bytes written earlier and returns to the end.
    void Patch32(SInt64 at, UInt32 value) {
        if (err_ != noErr) return;
        UInt8 b[4];
        Be32(b, value);
        ByteCount done = 0;
        OSErr err = FSWriteFork(ref_, fsFromStart, at, 4, b, &done);
        if (err == noErr && done != 4) err = ioErr;
        if (err == noErr) err = SetFPos(ref_, fsFromLEOF, 0);
        if (err != noErr) Fail(err);
    }

private:
    SInt16 ref_;
    OSErr err_ = noErr;
    SInt64 position_ = 0;
};

struct Piece {
    const void* data;
    UInt32 length;
};

// One chunk: length, type, the pieces as its data, CRC over type and data.
}  // namespace

namespace pv::png::detail {

PngText CommentChunkText(const UInt8* data, std::size_t length) {
    PngText out;
    // The comment holds UTF-8 with carriage returns between lines; PNG text
    // has line feeds. Bytes that are no UTF-8 are taken as Latin-1 as they
    // are.
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const char c = char(data[i]);
        if (c == '\0') continue;
        if (c == '\r') {
            text.push_back('\n');
            if (i + 1 < length && data[i + 1] == '\n') ++i;
        } else {
            text.push_back(c);
        }
    }
    std::string latin1;
    bool utf8 = true, nurlatin1 = true;
    for (std::size_t i = 0; i < text.size() && utf8;) {
        const UInt8 c = UInt8(text[i]);
        UInt32 zeichen = 0;
        std::size_t n = 0;
        if (c < 0x80) zeichen = c, n = 1;
        else if ((c & 0xE0) == 0xC0) zeichen = c & 0x1F, n = 2;
        else if ((c & 0xF0) == 0xE0) zeichen = c & 0x0F, n = 3;
        else if ((c & 0xF8) == 0xF0) zeichen = c & 0x07, n = 4;
        else utf8 = false;
        if (!utf8 || i + n > text.size()) {
            utf8 = false;
            break;
        }
        for (std::size_t k = 1; k < n; ++k) {
            const UInt8 f = UInt8(text[i + k]);
            if ((f & 0xC0) != 0x80) utf8 = false;
            zeichen = zeichen << 6 | (f & 0x3F);
        }
        // Overlong forms are no UTF-8.
        if (utf8 && ((n == 2 && zeichen < 0x80) || (n == 3 && zeichen < 0x800) || (n == 4 && zeichen < 0x10000)))
            utf8 = false;
        if (zeichen > 0xFF) nurlatin1 = false;
        else latin1.push_back(char(zeichen));
        i += n;
    }
    if (!utf8) {
        out.bytes.assign(text.begin(), text.end());
    } else if (nurlatin1) {
        out.bytes.assign(latin1.begin(), latin1.end());
    } else {
        out.bytes.assign(text.begin(), text.end());
        out.international = true;
    }
    return out;
}

}  // namespace pv::png::detail

namespace {

void WriteChunk(Output& out, const char (&type)[5], std::initializer_list<Piece> pieces) {
    UInt64 total = 0;
    for (const Piece& p : pieces) total += p.length;
    if (total > kMaxChunkLength) return;
    UInt8 head[8];
    Be32(head, UInt32(total));
    std::memcpy(head + 4, type, 4);
    out.Write(head, 8);
    UInt32 crc = PrvUpdateCRC32(0, type, 4);
    for (const Piece& p : pieces) {
        if (p.length == 0) continue;
        out.Write(p.data, p.length);
        crc = PrvUpdateCRC32(crc, p.data, SInt32(p.length));
    }
    UInt8 tail[4];
    Be32(tail, crc);
    out.Write(tail, 4);
}

// The deflate stream of the image data and the IDAT chunk(s) it goes into.
class ImageData {
public:
    ImageData(Output& out, ZStreamPtr z, UInt8* area) : out_(out), z_(z), area_(area) {}

    void Begin() {
        lengthAt_ = out_.position();
        static const UInt8 head[8] = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
        out_.Write(head, 8);
        crc_ = PrvUpdateCRC32(0, head + 4, 4);
        length_ = 0;
    }

    void End() {
        out_.Patch32(lengthAt_, length_);
        UInt8 tail[4];
        Be32(tail, crc_);
        out_.Write(tail, 4);
    }

    // Gives deflate the input and writes all it produces. `flush` is zlib's
    // mode: without flush, until deflate has taken all input; with sync
    // flush, until the output area is no longer filled; with finish, until
    // the stream ends.
    void Pump(const UInt8* input, SInt32 length, SInt32 flush) {
        if (!out_.ok()) return;
        ZStreamSetInput(z_, input, length);
        for (;;) {
            ZStreamSetOutput(z_, area_, kOutputArea);
            const SInt32 status = ZDeflate(z_, flush);
            const SInt32 produced = kOutputArea - ZStreamGetAvailOut(z_);
            if (status < 0 && status != kZBufError) {
                out_.Fail(status == kZMemError ? OSErr(memFullErr) : OSErr(ioErr));
                return;
            }
            Emit(area_, UInt32(produced));
            if (!out_.ok()) return;
            if (flush == kZFinish) {
                if (status == kZStreamEnd) return;
                if (produced == 0) {  // no progress possible: a broken stream
                    out_.Fail(ioErr);
                    return;
                }
                continue;
            }
            if (ZStreamGetAvailOut(z_) != 0) return;
        }
    }

    // Compressed bytes made elsewhere, into the IDAT chunk(s).
    void Emit(const UInt8* data, UInt32 n) {
        const UInt32 limit = std::max<UInt32>(1, g_idatLimit.load(std::memory_order_relaxed));
        while (n > 0 && out_.ok()) {
            if (length_ >= limit) {
                End();
                Begin();
            }
            const UInt32 take = std::min(n, limit - length_);
            out_.Write(data, take);
            crc_ = PrvUpdateCRC32(crc_, data, SInt32(take));
            length_ += take;
            data += take;
            n -= take;
        }
    }

private:
    Output& out_;
    ZStreamPtr z_;
    UInt8* area_;
    SInt64 lengthAt_ = 0;
    UInt32 length_ = 0;
    UInt32 crc_ = 0;
};

// ---- Filters (PNG filter method 0)

// Paeth's predictor without branches, for loops the compiler can vectorise:
// the same choice (left, then up, then upper-left on ties).
__attribute__((always_inline)) inline UInt8 PaethFlat(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    const int bc = pb <= pc ? b : c;
    return UInt8(pa <= pb && pa <= pc ? a : bc);
}

// The filter loops for a pixel width known when compiled (0: any, from
// `bpp`); `cur`, `prev` and `o` never overlap.
template <int kBpp>
void FilterRowOf(int type, const UInt8* __restrict cur, const UInt8* __restrict prev, SInt32 n, int bpp,
                 UInt8* __restrict o) {
    const SInt32 step = kBpp ? kBpp : bpp;
    const SInt32 head = std::min<SInt32>(step, n);
    switch (type) {
        case 0: std::memcpy(o, cur, std::size_t(n)); break;
        case 1:
            std::memcpy(o, cur, std::size_t(head));
            for (SInt32 i = step; i < n; ++i) o[i] = UInt8(cur[i] - cur[i - step]);
            break;
        case 2:
            for (SInt32 i = 0; i < n; ++i) o[i] = UInt8(cur[i] - prev[i]);
            break;
        case 3:
            for (SInt32 i = 0; i < head; ++i) o[i] = UInt8(cur[i] - (prev[i] >> 1));
            for (SInt32 i = step; i < n; ++i) o[i] = UInt8(cur[i] - ((cur[i - step] + prev[i]) >> 1));
            break;
        default:
            for (SInt32 i = 0; i < head; ++i) o[i] = UInt8(cur[i] - prev[i]);
            for (SInt32 i = step; i < n; ++i) o[i] = UInt8(cur[i] - PaethFlat(cur[i - step], prev[i], prev[i - step]));
            break;
    }
}

// Writes the filter type and the filtered row (n bytes, bpp bytes per
// pixel for the filters) to `out`; `prev` is the previous unfiltered row.
void FilterRow(int type, const UInt8* cur, const UInt8* prev, SInt32 n, int bpp, UInt8* out) {
    out[0] = UInt8(type);
    switch (bpp) {
        case 3: FilterRowOf<3>(type, cur, prev, n, bpp, out + 1); break;
        case 4: FilterRowOf<4>(type, cur, prev, n, bpp, out + 1); break;
        default: FilterRowOf<0>(type, cur, prev, n, bpp, out + 1); break;
    }
}

// The measure of a row filtered by `type` (without its type byte) that
// adaptive mode keeps smallest: the sum of its bytes taken as signed values,
// the same heuristic as libpng's (rows whose residues stay near zero deflate
// best), computed from the rows without writing the filtered bytes. The sum
// stops once it passes `limit`; such a row has lost already.
template <int kBpp>
__attribute__((always_inline)) inline UInt64 FilterCostOf(int type, const UInt8* __restrict cur, const UInt8* __restrict prev, SInt32 n, int bpp,
                    UInt64 limit) {
    const SInt32 step = kBpp ? kBpp : bpp;
    const SInt32 head = std::min<SInt32>(step, n);
    auto betrag = [](int v) { return UInt32(std::abs(int(SInt8(UInt8(v))))); };
    UInt64 sum = 0;
    // The first pixel has no left neighbour.
    {
        UInt32 part = 0;
        for (SInt32 i = 0; i < head; ++i) {
            switch (type) {
                case 0: case 1: part += betrag(cur[i]); break;
                case 3: part += betrag(cur[i] - (prev[i] >> 1)); break;
                default: part += betrag(cur[i] - prev[i]); break;
            }
        }
        sum += part;
    }
    SInt32 i = head;
    while (i < n) {
        const SInt32 end = std::min<SInt32>(n, i + 4096);
        UInt32 part = 0;  // at most 4096 x 128
        switch (type) {
            case 0:
                for (; i < end; ++i) part += betrag(cur[i]);
                break;
            case 1:
                for (; i < end; ++i) part += betrag(cur[i] - cur[i - step]);
                break;
            case 2:
                for (; i < end; ++i) part += betrag(cur[i] - prev[i]);
                break;
            case 3:
                for (; i < end; ++i) part += betrag(cur[i] - ((cur[i - step] + prev[i]) >> 1));
                break;
            default:
                for (; i < end; ++i) part += betrag(cur[i] - PaethFlat(cur[i - step], prev[i], prev[i - step]));
                break;
        }
        sum += part;
        if (sum > limit) break;
    }
    return sum;
}

// The loops for the pixel size, inlined into each of the two forms below.
__attribute__((always_inline)) inline UInt64 FilterCostBySize(int type, const UInt8* cur, const UInt8* prev, SInt32 n,
                                                              int bpp, UInt64 limit) {
    switch (bpp) {
        case 3: return FilterCostOf<3>(type, cur, prev, n, bpp, limit);
        case 4: return FilterCostOf<4>(type, cur, prev, n, bpp, limit);
        default: return FilterCostOf<0>(type, cur, prev, n, bpp, limit);
    }
}

UInt64 FilterCostBase(int type, const UInt8* cur, const UInt8* prev, SInt32 n, int bpp, UInt64 limit) {
    return FilterCostBySize(type, cur, prev, n, bpp, limit);
}

// The same loops compiled for AVX2, 32 bytes a step: integer sums, so the
// measure is the same.
#if defined(__x86_64__)
__attribute__((target("avx2"))) UInt64 FilterCostAvx2(int type, const UInt8* cur, const UInt8* prev, SInt32 n,
                                                       int bpp, UInt64 limit) {
    return FilterCostBySize(type, cur, prev, n, bpp, limit);
}
#endif

UInt64 FilterCost(int type, const UInt8* cur, const UInt8* prev, SInt32 n, int bpp, UInt64 limit) {
#if defined(__x86_64__)
    if (pv::processor::HasAvx2()) return FilterCostAvx2(type, cur, prev, n, bpp, limit);
#endif
    return FilterCostBase(type, cur, prev, n, bpp, limit);
}

// Measures the row filtered by each type in turn and writes it filtered by
// the one of the smallest measure (the lower type on a tie) into `a`, which
// it returns; `a` holds n + 1 bytes (`b` is not needed).
const UInt8* AdaptiveFilterRow(const UInt8* cur, const UInt8* prev, SInt32 n, int bpp, UInt8* a, UInt8*) {
    UInt64 kleinste = UINT64_MAX;
    int gewinner = 0;
    for (int typ = 0; typ <= 4; ++typ) {
        const UInt64 kosten = FilterCost(typ, cur, prev, n, bpp, kleinste);
        if (kosten < kleinste) {
            kleinste = kosten;
            gewinner = typ;
        }
    }
    FilterRow(gewinner, cur, prev, n, bpp, a);
    return a;
}

// ---- How the source's rows become PNG rows

struct RowSource {
    const UInt8* base = nullptr;
    SInt64 rowBytes = 0;
    int depth = 0;       // of the source: 1, 2, 4, 8 or 32
    int outBits = 0;     // per pixel written: the depth up to 8, 24 or 32
    bool grey8 = false;  // indexes translated through `grey`
    bool invert1 = false;
    UInt8 grey[256] = {};
    // Rows the buffer's decoder still has to provide (read in order).
    pv::bridges::PendingRows* pending = nullptr;

    SInt32 Length(SInt32 pixels) const {
        if (outBits <= 8) return SInt32((SInt64(pixels) * outBits + 7) / 8);
        return pixels * (outBits / 8);
    }

    // The row y of the pixels x0, x0 + dx, ... (count of them) into dst.
    void Row(SInt32 y, SInt32 x0, SInt32 dx, SInt32 count, UInt8* dst) const {
        const UInt8* src = base + SInt64(y) * rowBytes;
        if (depth <= 8) {  // never interlaced: whole rows
            const SInt32 n = Length(count);
            if (grey8) {
                for (SInt32 i = 0; i < n; ++i) dst[i] = grey[src[i]];
            } else if (invert1) {
                for (SInt32 i = 0; i < n; ++i) dst[i] = UInt8(~src[i]);
            } else {
                std::memcpy(dst, src, std::size_t(n));
            }
            return;
        }
        src += SInt64(x0) * 4;
        const SInt64 step = SInt64(dx) * 4;
        if (outBits == 24) {
            for (SInt32 i = 0; i < count; ++i, src += step, dst += 3) {
                dst[0] = src[1];
                dst[1] = src[2];
                dst[2] = src[3];
            }
        } else {
            for (SInt32 i = 0; i < count; ++i, src += step, dst += 4) {
                dst[0] = src[1];
                dst[1] = src[2];
                dst[2] = src[3];
                dst[3] = src[0];
            }
        }
    }
};

// Adam7: column start and step, row start and step of each pass.
struct Pass {
    SInt32 x0, dx, y0, dy;
};
constexpr Pass kAdam7[7] = {{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4},
                            {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}};
constexpr Pass kWhole = {0, 1, 0, 1};

// The highest index used by an 8-bit image; the scan stops after a row
// that holds 255.
int HighestIndex(const RowSource& src, SInt32 width, SInt32 height) {
    int highest = 0;
    for (SInt32 y = 0; y < height && highest < 255; ++y) {
        const UInt8* row = src.base + SInt64(y) * src.rowBytes;
        for (SInt32 x = 0; x < width; ++x) highest = std::max<int>(highest, row[x]);
    }
    return highest;
}

// An upper bound of what deflate makes of n bytes in the zlib format,
// whatever its settings.
SInt64 DeflateBound(SInt64 n) { return n + ((n + 7) >> 3) + ((n + 63) >> 6) + 5 + 6; }

// The image's profile as an "iCCP" chunk; nothing when it cannot be
// flattened or compressed. The compressed profile gets a block of its own
// as large as deflate could ever need, so it always fits.
void WriteProfileChunk(Output& out, Bildrec* bild, SInt32 modus) {
    SInt32 length = 0;
    Ptr data = nullptr;
    const OSErr err = PrvFlattenProfile(bild->Farbprofilspec, Str255(bild->Farbprofilspec.name), length, data);
    Block profile;
    profile.p = data;
    if (err != noErr || !data || length <= 0) return;
    const SInt64 bound = DeflateBound(length);
    if (bound > SInt64(kMaxChunkLength) - 12) return;
    Block packed;
    packed.p = NewPtr(Size(bound));
    if (!packed.p) return;
    SInt32 packedLength = 0;
    if (!Zkomprimieren(profile.bytes(), packed.bytes(), length, packedLength, SInt32(bound), modus, nullptr)) return;
    static const UInt8 method = 0;
    WriteChunk(out, "iCCP",
               {{kProfileName, UInt32(sizeof kProfileName)}, {&method, 1}, {packed.p, UInt32(packedLength)}});
}

// Rounded pixels per metre of a resolution in dots per inch; false when it
// cannot be written.
bool PixelsPerMetre(double dpi, UInt32& ppm) {
    if (!std::isfinite(dpi) || dpi <= 0) return false;
    const double v = std::round(dpi / 0.0254);
    if (v < 1 || v > double(kMaxChunkLength)) return false;
    ppm = UInt32(v);
    return true;
}

}  // namespace

namespace pv::png::detail {
void SetIdatChunkLimit(UInt32 limit) { g_idatLimit = limit == 0 || limit > kMaxChunkLength ? kMaxChunkLength : limit; }
UInt32 IdatChunkLimit() { return g_idatLimit; }
UInt32 SegmentsCodedByCodesAlone() { return g_segmentsByCodesAlone.load(); }
}  // namespace pv::png::detail

bool Zkomprimieren(const UInt8* quelle, UInt8* ziel, SInt32 quelllaenge, SInt32& komprimiertlaenge,
                   SInt32 zielkapazitaet, SInt32 /*modus*/, Prozentdialogrec* prozent) {
    komprimiertlaenge = 0;
    Prozentbalkenzeichnen(prozent, false);
    if (!ziel || zielkapazitaet <= 0 || quelllaenge < 0 || (quelllaenge > 0 && !quelle)) return false;
    ZStreamPtr z = ZStreamNew();
    if (!z) return false;
    if (ZDeflateInit(z, kZDefaultLevel) != kZOk) {
        ZStreamDispose(z);
        return false;
    }
    ZStreamSetInput(z, quelle, quelllaenge);
    ZStreamSetOutput(z, ziel, zielkapazitaet);
    const SInt32 status = ZDeflate(z, kZFinish);
    komprimiertlaenge = zielkapazitaet - ZStreamGetAvailOut(z);
    ZDeflateEnd(z);
    ZStreamDispose(z);
    // A stream that did not end did not fit the target: not a usable result.
    return status == kZStreamEnd;
}

// ---- Image data on several threads
//
// The rows are filtered and deflated in segments of their own, each a raw
// deflate stream ended by a sync flush (the last one by its end), so that the
// segments joined after the zlib header make one valid zlib stream; its
// Adler-32 is combined from the segments' own. A segment's filter choices
// (adaptive mode) are measured against its own stream. The pixels decoded
// are those of the one-stream path; only the compressed bytes differ.

constexpr SInt64 kSegmentInput = 512 * 1024;  // filtered bytes per segment, about

// A segment's first rows are deflated with the match search and, apart, by
// Huffman codes alone; the rest of the segment is coded the way that made
// these rows smaller (by codes alone at a tie). Noisy pictures (photographs,
// scans, renders with grain) leave the search almost nothing to find: the
// codes alone are then as small or smaller and several times as fast.
// Pictures with repeats (drawings, screenshots, flat areas) keep the search.
// (Runs alone, deflate's other cheap coding, won samples by a hair that the
// rest of their segments then lost.) The choice depends on the segment's
// bytes alone, so the file is the same on any number of threads.
constexpr std::size_t kStrategySample = 64 * 1024;  // filtered bytes, about

// The size in bits of `n` bytes deflated whole with `strategy` at the default
// level into a scratch stream; -1 when the stream could not be made.
SInt64 PngSampleBits(const UInt8* bytes, std::size_t n, int strategy) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, strategy) != Z_OK) return -1;
    std::vector<UInt8> area(std::size_t(deflateBound(&z, uLong(n))) + 64);
    z.next_in = const_cast<Bytef*>(bytes);
    z.avail_in = uInt(n);
    z.next_out = area.data();
    z.avail_out = uInt(area.size());
    const int status = deflate(&z, Z_FINISH);
    const SInt64 bits = status == Z_STREAM_END ? SInt64(z.total_out) * 8 : -1;
    deflateEnd(&z);
    return bits;
}

// The rows before a segment whose filtered bytes fill deflate's window
// (32 KiB), at least one; the segment reads them and the row above them.
constexpr std::size_t kPngWindow = 32768;
SInt32 PngLookbackRows(SInt32 laenge) {
    return std::max<SInt32>(1, SInt32((kPngWindow + std::size_t(laenge)) / (std::size_t(laenge) + 1)));
}

// Filtered rows (any row filter) are deflated by libdeflate at the same
// level: about the same size as zlib's match search with the strategy for
// filtered data, at less than half its time. (Its files of unfiltered rows
// are 1.5 to 3 % larger than zlib's: those go to our own encoder, see
// PngSegmentCompressUnfiltered.) Its streams are complete (their last
// block marked final), so each is made one that goes on before the next
// part follows (PngDeflateGoesOn).
constexpr int kFastLevel = 6;

struct PngDeflaterFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// This thread's compressor, made on first use (null when out of memory).
libdeflate_compressor* PngDeflater() {
    thread_local std::unique_ptr<libdeflate_compressor, PngDeflaterFree> c(libdeflate_alloc_compressor(kFastLevel));
    return c.get();
}

// Makes the complete raw deflate stream `d` of `n` bytes a stream that goes
// on: its last block's final bit cleared and an empty stored block after
// it, so that it ends on a byte boundary as a sync flush leaves one, and the
// next raw stream can follow it in the same zlib stream. The blocks' ends are
// found by inflating the stream (zlib stops at each with Z_BLOCK), which
// also proves it whole. False when `d` is no complete stream of n bytes.
bool PngDeflateGoesOn(std::vector<UInt8>& d, std::size_t n) {
    z_stream s{};
    if (inflateInit2(&s, -15) != Z_OK) return false;
    std::vector<UInt8> sink(64 * 1024);
    s.next_in = d.data();
    s.avail_in = uInt(d.size());
    SInt64 lastHeader = 0, end = -1;
    bool whole = false;
    for (;;) {
        s.next_out = sink.data();
        s.avail_out = uInt(sink.size());
        const int status = inflate(&s, Z_BLOCK);
        if (status == Z_STREAM_END) {
            whole = true;
            break;
        }
        if (status != Z_OK) break;
        if (s.data_type & 128) {
            // At a block boundary: the next block's header starts here, or,
            // after the last block, the stream's data ends here.
            const SInt64 bit = SInt64(d.size() - s.avail_in) * 8 - (s.data_type & 7);
            if (s.data_type & 64)
                end = bit;
            else
                lastHeader = bit;
        }
    }
    whole = whole && end >= 0 && s.total_out == uLong(n);
    inflateEnd(&s);
    if (!whole) return false;
    d[std::size_t(lastHeader >> 3)] &= UInt8(~(1u << (lastHeader & 7)));
    d.resize(std::size_t((end + 7) >> 3));
    const int used = int(end & 7);
    // The stored block's three header bits (not final, stored) are zeros
    // after the last code; a byte of its own when they do not fit.
    if (used != 0) d.back() &= UInt8((1u << used) - 1);
    if (used == 0 || used > 5) d.push_back(0);
    d.insert(d.end(), {0x00, 0x00, 0xFF, 0xFF});
    return true;
}

namespace pv::png::detail {
UInt32 SegmentsDeflatedFast() { return g_segmentsDeflatedFast.load(); }
UInt32 SegmentsDeflatedRaw() { return g_segmentsDeflatedRaw.load(); }
bool DeflateGoesOn(std::vector<UInt8>& d, std::size_t n) { return PngDeflateGoesOn(d, n); }
}  // namespace pv::png::detail

struct PngSegment {
    SInt32 y0 = 0, y1 = 0;
    std::vector<UInt8> bytes;  // the raw deflate data
    uLong adler = 1;
    uLong length = 0;  // filtered bytes
    bool ok = false;
};

// One deflate call on the stream's input into the whole output area; the area
// then holds area.size() - s.avail_out new bytes.
int PngSegmentDeflateStep(z_stream& s, std::vector<UInt8>& area, int flush) {
    s.next_out = area.data();
    s.avail_out = uInt(area.size());
    return deflate(&s, flush);
}

// Appends `m` bytes deflated by libdeflate to the segment as a raw stream,
// made to go on unless it is the segment's and the picture's last part.
bool PngDeflatePart(libdeflate_compressor* c, const UInt8* p, std::size_t m, bool final, PngSegment& seg) {
    std::vector<UInt8> teil(libdeflate_deflate_compress_bound(c, m));
    teil.resize(libdeflate_deflate_compress(c, p, m, teil.data(), teil.size()));
    if (teil.empty() || (!final && !PngDeflateGoesOn(teil, m))) return false;
    seg.bytes.insert(seg.bytes.end(), teil.begin(), teil.end());
    return true;
}

// Filters and deflates rows y0 .. y1 - 1 of a picture with row filters into
// the segment by libdeflate: the sample of its first rows (as in the zlib
// path), then the rest, by libdeflate too, or by Huffman codes alone where
// these coded the sample no larger. Each part is a raw stream of its own,
// made to go on but for the picture's last; the segment ends on a byte
// boundary as after a sync flush. The parts depend on the segment's bytes
// alone, so the file is the same on any number of threads.
void PngSegmentCompressFiltered(libdeflate_compressor* c, const RowSource& rows, SInt32 breite, int filtermodus,
                                int bpp, bool last, PngSegment& seg) {
    const SInt32 laenge = rows.Length(breite);
    const std::size_t n = static_cast<std::size_t>(laenge);
    std::vector<UInt8> cur(n), prev(n, 0), filtered(n + 1), best(n + 1), daten;
    daten.reserve(std::size_t(seg.y1 - seg.y0) * (n + 1));
    if (seg.y0 > 0) rows.Row(seg.y0 - 1, 0, 1, breite, prev.data());
    for (SInt32 y = seg.y0; y < seg.y1; ++y) {
        rows.Row(y, 0, 1, breite, cur.data());
        const UInt8* fertig = filtered.data();
        if (filtermodus < 5)
            FilterRow(filtermodus, cur.data(), prev.data(), laenge, bpp, filtered.data());
        else
            fertig = AdaptiveFilterRow(cur.data(), prev.data(), laenge, bpp, filtered.data(), best.data());
        daten.insert(daten.end(), fertig, fertig + laenge + 1);
        std::swap(cur, prev);
    }
    seg.adler = adler32(seg.adler, daten.data(), uInt(daten.size()));
    seg.length = uLong(daten.size());
    if (daten.size() < 2 * kStrategySample) {
        seg.ok = PngDeflatePart(c, daten.data(), daten.size(), last, seg);
        return;
    }
    // The sample: whole rows, at least kStrategySample bytes.
    const std::size_t probe = (kStrategySample + n) / (n + 1) * (n + 1);
    if (!PngDeflatePart(c, daten.data(), probe, false, seg)) return;
    const SInt64 suche = SInt64(seg.bytes.size() - 4) * 8;  // without the stored block's lengths
    const SInt64 codes = PngSampleBits(daten.data(), probe, Z_HUFFMAN_ONLY);
    const UInt8* restdaten = daten.data() + probe;
    const std::size_t rest = daten.size() - probe;
    if (codes < 0 || codes > suche) {
        seg.ok = PngDeflatePart(c, restdaten, rest, last, seg);
        if (seg.ok) g_segmentsDeflatedFast.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_HUFFMAN_ONLY) != Z_OK) return;
    const std::size_t vorher = seg.bytes.size();
    seg.bytes.resize(vorher + std::size_t(deflateBound(&z, uLong(rest))) + 64);
    z.next_in = const_cast<Bytef*>(restdaten);
    z.avail_in = uInt(rest);
    z.next_out = seg.bytes.data() + vorher;
    z.avail_out = uInt(seg.bytes.size() - vorher);
    const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    seg.ok = last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0 && z.avail_out > 0;
    seg.bytes.resize(seg.bytes.size() - z.avail_out);
    deflateEnd(&z);
    if (seg.ok) g_segmentsByCodesAlone.fetch_add(1, std::memory_order_relaxed);
}

// Deflates rows y0 .. y1 - 1 without row filters (filter byte 0, the rows as
// they are) into the segment by RawDeflater: the rows that fill the window
// before the segment and the segment's own are gathered in one buffer, the
// stream's window starts with the window's bytes (as zlib's with
// deflateSetDictionary in PngSegmentCompress), the sample of the first rows
// is coded with the match search and, when Huffman codes alone code it no
// larger (RawDeflater's measure of them, without making them), the rest by
// codes alone, else with the search. The segment ends as after a sync flush, or the picture's last
// with its final block. The same parse and the same choice as zlib's level
// 6 in PngSegmentCompress, at about 0.6 of its time and the same size.
// False (the segment untouched) when the rows exceed what the encoder takes
// or memory runs out: the caller deflates the segment by zlib.
bool PngSegmentCompressUnfiltered(const RowSource& rows, SInt32 breite, bool last, PngSegment& seg) {
    const std::size_t zeile = std::size_t(rows.Length(breite)) + 1;
    const SInt32 von = seg.y0 > 0 ? std::max<SInt32>(0, seg.y0 - PngLookbackRows(rows.Length(breite))) : seg.y0;
    const std::size_t vorlauf = std::size_t(seg.y0 - von) * zeile, eigene = std::size_t(seg.y1 - seg.y0) * zeile;
    const std::size_t fenster = std::min(vorlauf, kPngWindow);
    if (fenster + eigene > pv::deflate::RawDeflater::kMaxInput) return false;
    thread_local std::unique_ptr<pv::deflate::RawDeflater> encoder;
    std::vector<UInt8> daten, bytes;
    try {
        if (!encoder) encoder = std::make_unique<pv::deflate::RawDeflater>();
        daten.resize(vorlauf + eigene);
        bytes.reserve(eigene + eigene / 64 + 64);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (SInt32 y = von; y < seg.y1; ++y) {
        UInt8* z = daten.data() + std::size_t(y - von) * zeile;
        z[0] = 0;
        rows.Row(y, 0, 1, breite, z + 1);
    }
    const UInt8* anfang = daten.data() + (vorlauf - fenster);
    const std::size_t ende = fenster + eigene;
    pv::deflate::RawDeflater& d = *encoder;
    bool suche = true;
    try {
        if (!d.Begin(anfang, fenster, ende, &bytes)) return false;
        if (eigene >= 2 * kStrategySample) {
            // The sample: whole rows, at least kStrategySample bytes.
            const std::size_t probe = (kStrategySample + zeile - 1) / zeile * zeile;
            d.Code(fenster + probe, true, false);
            const std::uint64_t codes = pv::deflate::RawDeflater::CodesAloneBits(anfang + fenster, probe);
            suche = codes > d.Bits();  // a tie: the same bytes without the search
        }
        d.Code(ende, suche, last);
        if (!last) d.SyncFlush();
    } catch (const std::bad_alloc&) {
        return false;
    }
    seg.bytes = std::move(bytes);
    seg.adler = adler32(seg.adler, anfang + fenster, uInt(eigene));
    seg.length = uLong(eigene);
    seg.ok = true;
    g_segmentsDeflatedRaw.fetch_add(1, std::memory_order_relaxed);
    if (!suche) g_segmentsByCodesAlone.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// Filters and deflates rows y0 .. y1 - 1 into the segment.
void PngSegmentCompress(const RowSource& rows, SInt32 breite, int filtermodus, int bpp, bool last, PngSegment& seg) {
    seg.ok = false;
    seg.bytes.clear();
    if (filtermodus != 0)
        if (libdeflate_compressor* c = PngDeflater()) {
            PngSegmentCompressFiltered(c, rows, breite, filtermodus, bpp, last, seg);
            if (seg.ok) return;
            // Out of memory on the way: the segment again, by zlib alone.
            seg = PngSegment{seg.y0, seg.y1, {}, 1, 0, false};
        }
    if (filtermodus == 0 && PngSegmentCompressUnfiltered(rows, breite, last, seg)) return;
    const SInt32 laenge = rows.Length(breite);
    const std::size_t n = static_cast<std::size_t>(laenge);
    std::vector<UInt8> cur(n), prev(n, 0), filtered(n + 1), best(n + 1), area(static_cast<std::size_t>(kOutputArea));
    z_stream z{};
    // Filtered rows are small residues: deflate's strategy for such data
    // (libpng's choice as well) finds fewer, better matches.
    const int strategie = filtermodus == 0 ? Z_DEFAULT_STRATEGY : Z_FILTERED;
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, strategie) != Z_OK) return;
    // Room for the segment's data at its largest (stored blocks), reserved
    // once: growing the vector step by step copied it over and over.
    seg.bytes.reserve(std::size_t(deflateBound(&z, uLong(seg.y1 - seg.y0) * uLong(n + 1))) + 64);
    bool ok = true;
    auto pump = [&](const UInt8* in, uInt n, int flush) {
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = n;
        for (;;) {
            const int status = PngSegmentDeflateStep(z, area, flush);
            if (status == Z_STREAM_ERROR) {
                ok = false;
                return;
            }
            seg.bytes.insert(seg.bytes.end(), area.data(), area.data() + (area.size() - z.avail_out));
            if (flush == Z_FINISH ? status == Z_STREAM_END : (z.avail_out != 0 && z.avail_in == 0)) return;
        }
    };
    // The sample of the first rows, while the choice is still open: only
    // when rows are left to code after it.
    std::vector<UInt8> probe;
    bool waehlen = uLong(seg.y1 - seg.y0) * uLong(n + 1) >= 2 * kStrategySample;
    if (waehlen) probe.reserve(kStrategySample + n + 1);

    auto strategieWaehlen = [&] {
        waehlen = false;
        // The sample's rows leave the stream as complete blocks, so the
        // bytes so far (and the bits still pending) are its size.
        pump(nullptr, 0, Z_BLOCK);
        if (!ok) return;
        int bitsOffen = 0;
        unsigned offen = 0;
        if (deflatePending(&z, &offen, &bitsOffen) != Z_OK || offen != 0) return;
        const SInt64 suche = SInt64(seg.bytes.size()) * 8 + bitsOffen;
        const SInt64 codes = PngSampleBits(probe.data(), probe.size(), Z_HUFFMAN_ONLY);
        probe = std::vector<UInt8>();
        if (codes < 0 || codes > suche) return;  // a tie: the same bytes without the search
        // No input is waiting and the last block is complete: the change
        // of strategy emits nothing but may need room for it. Refused
        // (a buffer error), the segment goes on with the search.
        z.next_out = area.data();
        z.avail_out = uInt(area.size());
        const int status = deflateParams(&z, Z_DEFAULT_COMPRESSION, Z_HUFFMAN_ONLY);
        seg.bytes.insert(seg.bytes.end(), area.data(), area.data() + (area.size() - z.avail_out));
        if (status == Z_STREAM_ERROR) ok = false;
        if (status == Z_OK) g_segmentsByCodesAlone.fetch_add(1, std::memory_order_relaxed);
    };
    // The window starts with the filtered bytes just before the segment (up
    // to 32 KiB, the rows filtered again as the segment before filtered
    // them): matches reach back over the seam as in one stream, and a
    // decoder has those bytes in its window already.
    // Row y read into cur and filtered against prev: the filter-type byte
    // and the filtered bytes.
    auto filtere = [&](SInt32 y) -> const UInt8* {
        rows.Row(y, 0, 1, breite, cur.data());
        if (filtermodus < 5) {
            FilterRow(filtermodus, cur.data(), prev.data(), laenge, bpp, filtered.data());
            return filtered.data();
        }
        return AdaptiveFilterRow(cur.data(), prev.data(), laenge, bpp, filtered.data(), best.data());
    };
    if (seg.y0 > 0) {
        const SInt32 von = std::max<SInt32>(0, seg.y0 - PngLookbackRows(laenge));
        std::vector<UInt8> vorlauf;
        vorlauf.reserve(std::size_t(seg.y0 - von) * (n + 1));
        if (von > 0) rows.Row(von - 1, 0, 1, breite, prev.data());
        for (SInt32 y = von; y < seg.y0; ++y) {
            const UInt8* fertig = filtere(y);
            vorlauf.insert(vorlauf.end(), fertig, fertig + laenge + 1);
            std::swap(cur, prev);
        }
        const std::size_t nimm = std::min<std::size_t>(vorlauf.size(), kPngWindow);
        if (nimm > 0 && deflateSetDictionary(&z, vorlauf.data() + (vorlauf.size() - nimm), uInt(nimm)) != Z_OK) {
            deflateEnd(&z);
            return;
        }
        // prev holds row seg.y0 - 1 now.
    }
    for (SInt32 y = seg.y0; y < seg.y1 && ok; ++y) {
        const UInt8* fertig = filtere(y);
        seg.adler = adler32(seg.adler, fertig, uInt(laenge + 1));
        seg.length += uLong(laenge + 1);
        pump(fertig, uInt(laenge + 1), Z_NO_FLUSH);
        if (waehlen) {
            probe.insert(probe.end(), fertig, fertig + laenge + 1);
            if (probe.size() >= kStrategySample) strategieWaehlen();
        }
        std::swap(cur, prev);
    }
    if (ok) pump(nullptr, 0, last ? Z_FINISH : Z_SYNC_FLUSH);
    deflateEnd(&z);
    seg.ok = ok;
}

// The image data (not interlaced) of rows 0 .. hoehe - 1 on `threads` threads,
// into `daten` as one zlib stream. False when stopped (abgebrochen set) or
// when a segment failed (out of memory: the output is failed).
bool PngParallelImageData(ImageData& daten, Output& out, const RowSource& rows, SInt32 breite, SInt32 hoehe,
                          int filtermodus, int bpp, int threads, Prozentdialogrec* prozent, bool& abgebrochen) {
    const SInt64 zeile = SInt64(rows.Length(breite)) + 1;
    const SInt32 proSegment = SInt32(std::clamp<SInt64>(kSegmentInput / zeile, 1, hoehe));
    const SInt32 segmente = (hoehe + proSegment - 1) / proSegment;
    static const UInt8 kopf[2] = {0x78, 0x9C};  // deflate, 32 KiB window, default level
    daten.Emit(kopf, 2);
    uLong adler = adler32(0, nullptr, 0);
    // Waves of a few segments per thread: the compressed data of a wave is
    // written in order before the next wave starts.
    const SInt32 welle = std::max(1, threads * 2);
    std::vector<PngSegment> segs;
    for (SInt32 erste = 0; erste < segmente && out.ok(); erste += welle) {
        const SInt32 anzahl = std::min(welle, segmente - erste);
        segs.assign(std::size_t(anzahl), PngSegment{});
        for (SInt32 i = 0; i < anzahl; ++i) {
            segs[std::size_t(i)].y0 = (erste + i) * proSegment;
            segs[std::size_t(i)].y1 = std::min(hoehe, (erste + i + 1) * proSegment);
        }
        // The wave's rows from a decoder that provides them as they are
        // written; the last rows of the wave stay for the next one's first.
        const SInt32 wellenende = std::min(hoehe, (erste + anzahl) * proSegment);
        if (rows.pending) rows.pending->Provide(wellenende);
        std::atomic<SInt32> naechstes{0};
        auto arbeiter = [&] {
            for (SInt32 i; (i = naechstes.fetch_add(1)) < anzahl;) {
                try {
                    PngSegmentCompress(rows, breite, filtermodus, bpp, erste + i == segmente - 1, segs[std::size_t(i)]);
                } catch (const std::bad_alloc&) {
                    segs[std::size_t(i)].ok = false;
                }
            }
        };
        std::vector<std::thread> pool;
        for (int t = 1; t < std::min<SInt32>(threads, anzahl); ++t) {
            try {
                pool.emplace_back(arbeiter);
            } catch (const std::exception&) {
                break;  // the calling thread does the rest
            }
        }
        arbeiter();
        for (std::thread& t : pool) t.join();
        for (const PngSegment& seg : segs) {
            if (!seg.ok) {
                out.Fail(memFullErr);
                return false;
            }
            daten.Emit(seg.bytes.data(), UInt32(seg.bytes.size()));
            adler = adler32_combine(adler, seg.adler, z_off_t(seg.length));
        }
        // The next wave's first segment reads back over the rows that fill
        // its window and the row above them.
        if (rows.pending) rows.pending->Consumed(std::max<SInt32>(0, wellenende - 1 - PngLookbackRows(rows.Length(breite))));
        const SInt64 fertig = std::min<SInt64>(hoehe, SInt64(erste + anzahl) * proSegment);
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(fertig * 100 / hoehe), true, abgebrochen);
        if (abgebrochen) return false;
    }
    UInt8 schluss[4];
    Be32(schluss, UInt32(adler));
    daten.Emit(schluss, 4);
    return out.ok();
}

bool Pngeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    const Parameterrec* prefs = &pv::prefs::Settings();
    if (!bild || !quelle) return false;
    const Str255 dateiname(ziel.name);

    // ---- Set-up
    SInt32 quellbreite = 0, quellhoehe = 0;
    PrvGetGWorldSize(quelle, &quellbreite, &quellhoehe);
    const int tiefe = PrvGetPixelDepth(quelle);
    const bool tiefeok = tiefe == 1 || tiefe == 2 || tiefe == 4 || tiefe == 8 || tiefe == 16 || tiefe == 32;
    if (!tiefeok || breite < 1 || hoehe < 1 || breite > quellbreite || hoehe > quellhoehe) {
        Systemalrtausfuehren(paramErr, dateiname, modus);
        return false;
    }
    int interlace = tiefe > 8 && prefs->Savepnginterlace != 0 ? 1 : 0;
    int filtermodus = prefs->Savepngfilter >= 0 && prefs->Savepngfilter <= 5 ? int(prefs->Savepngfilter) : 0;
    if (breite <= 7 || hoehe <= 7) interlace = filtermodus = 0;
    const bool mitprofil = prefs->Savepngstoreicc != 0;
    // Rows still to come from the buffer's decoder are taken as they are
    // written when they are read once, in order: not for interlaced data,
    // nor where the whole picture is looked at or copied first.
    if (pv::bridges::PendingRowsOf(quelle) && (interlace || (tiefe != 8 && tiefe != 32)))
        pv::bridges::CompletePendingRows(quelle);

    // A 16-bit source is written from a 32-bit copy.
    GWorldPtr kopie = nullptr;
    struct KopieFreigeben {
        GWorldPtr& gw;
        ~KopieFreigeben() {
            if (gw) PrvDisposeGWorld(&gw);
        }
    } kopiefreigeben{kopie};
    GWorldPtr pixel = quelle;
    if (tiefe == 16) {
        if (PrvNewGWorld(&kopie, quellbreite, quellhoehe, 32, nullptr) != noErr || !kopie) {
            Keinspeicher(SInt32(std::min<SInt64>(SInt64(quellbreite) * quellhoehe * 4, 0x7FFFFFFF)), breite, hoehe,
                         tiefe, modus);
            return false;
        }
        Rect quellrect, kopierect;
        PrvGetGWorldBounds(quelle, &quellrect);
        PrvGetGWorldBounds(kopie, &kopierect);
        GWorldRetten();
        {
            pv::bridges::GWorldLock a(quelle), b(kopie);
            PrvSetGWorld(kopie);
            Prvcopybitsgworldtogworld(quelle, kopie, quellrect, kopierect, srcCopy, nullptr);
        }
        GWorldRestaurieren();
        pixel = kopie;
    }

    Infotitelausgebennr(prozent, kProgressTitle);

    const bool alpha = bild->Alphagworld != nullptr;
    RowSource quellzeilen;
    quellzeilen.depth = tiefe == 16 ? 32 : tiefe;
    quellzeilen.outBits = tiefe <= 8 ? tiefe : (alpha ? 32 : 24);

    // ---- Colour type
    const Bildpalette& palette = bild->Bildpalette;
    int farbtyp = 3;
    if (tiefe == 8 && (Graustufenpalette(palette, 8, false) || Graustufenpalette(palette, 8, true))) {
        farbtyp = 0;
        quellzeilen.grey8 = true;
        for (int i = 0; i < 256; ++i) quellzeilen.grey[i] = High(palette[i].red);
    } else if (tiefe == 1 && Graustufenpalette(palette, 1, false)) {
        farbtyp = 0;
    } else if (tiefe == 1 && Graustufenpalette(palette, 1, true)) {
        // White-black: the bits are inverted on their way into the file; the
        // image's own pixels are never touched.
        farbtyp = 0;
        quellzeilen.invert1 = true;
    } else if (tiefe > 8) {
        farbtyp = quellzeilen.outBits == 32 ? 6 : 2;
    }

    // Adaptive choice measures residues of colour values; palette indexes
    // and packed pixels of less than a byte have none, so their rows stay
    // unfiltered (libpng's rule too).
    if (filtermodus == 5 && (farbtyp == 3 || tiefe < 8)) filtermodus = 0;

    // ---- Buffers of the call
    const SInt32 zeilenlaenge = quellzeilen.Length(breite);
    const int bpp = std::max(1, quellzeilen.outBits / 8);
    Block aktuell, vorige, gefiltert, bester, ausgabe;
    if (!Speicherptrholen(aktuell.p, zeilenlaenge, 0, modus) || !Speicherptrholen(vorige.p, zeilenlaenge, 0, modus) ||
        !Speicherptrholen(gefiltert.p, zeilenlaenge, 1, modus) || !Speicherptrholen(ausgabe.p, kOutputArea, 0, modus))
        return false;
    if (filtermodus == 5 && !Speicherptrholen(bester.p, zeilenlaenge, 1, modus)) return false;

    ZStreamPtr strom = ZStreamNew();
    struct StromFreigeben {
        ZStreamPtr& z;
        bool offen = false;
        ~StromFreigeben() {
            if (offen) ZDeflateEnd(z);
            ZStreamDispose(z);
        }
    } stroeme{strom};
    if (!strom) {
        Keinspeicher(kOutputArea, 0, 0, 0, modus);
        return false;
    }
    if (ZDeflateInit(strom, kZDefaultLevel) != kZOk) {
        Keinspeicher(kOutputArea, 0, 0, 0, modus);
        return false;
    }
    stroeme.offen = true;
    // As in the segments: filtered rows are deflated with the strategy for
    // filtered data (set before any input, so no output yet).
    if (filtermodus != 0) deflateParams(strom, Z_DEFAULT_COMPRESSION, Z_FILTERED);

    // ---- The file
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, kOwnCreator, kPngFileType, datei, false, modus)) return false;
    Output out(datei);

    pv::bridges::GWorldLock quellsperre(pixel);
    quellzeilen.base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(pixel));
    quellzeilen.rowBytes = PrvGetRowBytes(pixel);
    if (!quellzeilen.base) out.Fail(paramErr);
    // A palette image's highest index is searched in all its rows.
    if (pv::bridges::PendingRowsOf(pixel) && farbtyp == 3) pv::bridges::CompletePendingRows(pixel);
    quellzeilen.pending = pv::bridges::PendingRowsOf(pixel);

    out.Write(kSignature, sizeof kSignature);
    {
        UInt8 ihdr[13];
        Be32(ihdr, UInt32(breite));
        Be32(ihdr + 4, UInt32(hoehe));
        ihdr[8] = UInt8(tiefe <= 8 ? tiefe : 8);
        ihdr[9] = UInt8(farbtyp);
        ihdr[10] = 0;
        ihdr[11] = 0;
        ihdr[12] = UInt8(interlace);
        WriteChunk(out, "IHDR", {{ihdr, 13}});
    }

    static const UInt8 wahrnehmung = 0;  // sRGB rendering intent: perceptual
    if (mitprofil) {
        if (bild->Farbprofilaktiv && bild->Farbprofilspec.name == "sRGB.icc")
            WriteChunk(out, "sRGB", {{&wahrnehmung, 1}});
        else if (bild->Farbprofilaktiv)
            WriteProfileChunk(out, bild, modus);
        else if (G_saveprefsptr && Speicherwort(*G_saveprefsptr, kSaveSettingsPngSrgb) != 0)
            WriteChunk(out, "sRGB", {{&wahrnehmung, 1}});
    }

    if (prefs->Savepnggamma != 0 && !mitprofil && bild->Gamma > 0) {
        UInt8 gama[4];
        Be32(gama, UInt32(std::lround(100000.0 / (double(bild->Gamma) / 100.0))));
        WriteChunk(out, "gAMA", {{gama, 4}});
    }

    if (prefs->Savepngstorexmp != 0) {
        const HandleBytes xmp(bild->Xmphdl);
        static const UInt8 nullen[5] = {0, 0, 0, 0, 0};
        if (xmp.size() > 0 && xmp.size() <= kMaxChunkLength - 22)
            WriteChunk(out, "iTXt", {{kXmpKeyword, 17}, {nullen, 5}, {xmp.data(), xmp.size()}});
    }

    if (bild->Aufloesungx != 72.0 || bild->Aufloesungy != 72.0) {
        UInt8 phys[9];
        UInt32 x = 0, y = 0;
        if (PixelsPerMetre(bild->Aufloesungx, x) && PixelsPerMetre(bild->Aufloesungy, y)) {
            Be32(phys, x);
            Be32(phys + 4, y);
            phys[8] = 1;
            WriteChunk(out, "pHYs", {{phys, 9}});
        }
    }

    const bool transparent = bild->Transparenzaktiv && !alpha;
    const SInt32 tindex = bild->Transparenzindex;
    if (farbtyp == 3) {
        int eintraege = 1 << tiefe;
        if (tiefe == 8 && quellzeilen.base) {
            eintraege = HighestIndex(quellzeilen, breite, hoehe) + 1;
            if (bild->Transparenzaktiv && tindex >= eintraege && tindex <= 255) eintraege = int(tindex) + 1;
        }
        UInt8 plte[256 * 3];
        for (int i = 0; i < eintraege; ++i) {
            plte[3 * i] = High(palette[i].red);
            plte[3 * i + 1] = High(palette[i].green);
            plte[3 * i + 2] = High(palette[i].blue);
        }
        WriteChunk(out, "PLTE", {{plte, UInt32(3 * eintraege)}});
        // A transparent index outside the palette cannot be written.
        if (transparent && tindex >= 0 && tindex < eintraege) {
            UInt8 trns[256];
            std::memset(trns, 255, sizeof trns);
            trns[tindex] = 0;
            WriteChunk(out, "tRNS", {{trns, UInt32(tindex + 1)}});
        }
    } else if (transparent && farbtyp == 0) {
        UInt8 trns[2] = {0, 0};
        bool schreiben = false;
        if (tiefe == 1 && (tindex == 0 || tindex == 1)) {
            trns[1] = UInt8(quellzeilen.invert1 ? 1 - tindex : tindex);
            schreiben = true;
        } else if (tiefe == 8 && tindex >= 0 && tindex <= 255) {
            trns[1] = High(palette[tindex].red);
            schreiben = true;
        }
        if (schreiben) WriteChunk(out, "tRNS", {{trns, 2}});
    } else if (transparent) {
        const RGBColor& c = bild->Transparenzfarbe;
        const UInt8 trns[6] = {0, High(c.red), 0, High(c.green), 0, High(c.blue)};
        WriteChunk(out, "tRNS", {{trns, 6}});
    }

    {
        const HandleBytes kommentar(bild->Kommentarhdl);
        const bool nurzeilenende =
            kommentar.size() == 2 && kommentar.data()[0] == '\r' && kommentar.data()[1] == '\n';
        if (kommentar.size() > 0 && !nurzeilenende) {
            const pv::png::detail::PngText text = pv::png::detail::CommentChunkText(kommentar.data(), kommentar.size());
            if (!text.international && text.bytes.size() <= kMaxChunkLength - 8) {
                WriteChunk(out, "tEXt", {{"Comment", 8}, {text.bytes.data(), UInt32(text.bytes.size())}});
            } else if (text.international && text.bytes.size() <= kMaxChunkLength - 12) {
                // Keyword, no compression, no language tag, no translated
                // keyword, then the UTF-8 text.
                static const UInt8 vorspann[12] = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0, 0, 0, 0};
                WriteChunk(out, "iTXt", {{vorspann, 12}, {text.bytes.data(), UInt32(text.bytes.size())}});
            }
        }
    }
    if (prefs->Savepngstoresoftware != 0)
        WriteChunk(out, "tEXt", {{"Software", 9}, {kSoftware, UInt32(sizeof kSoftware - 1)}});

    // ---- Image data
    ImageData daten(out, strom, ausgabe.bytes());
    daten.Begin();
    Prozentbalkenzeichnen(prozent, false);
    bool abgebrochen = false;
    // Not interlaced and large enough: segments on several threads.
    const int threads = pv::threads::Arbeitsthreads();
    // The segments are the same whatever the number of threads (one thread
    // compresses them one after another), so the file is too.
    const bool parallel = !interlace && SInt64(zeilenlaenge + 1) * hoehe >= 2 * kSegmentInput;
    const int passes = parallel ? 0 : interlace ? 7 : 1;
    SInt64 seitflush = 0;
    UInt8* zeile = aktuell.bytes();
    UInt8* vorher = vorige.bytes();
    for (int pass = 0; pass < passes && !abgebrochen && out.ok(); ++pass) {
        const Pass& p = interlace ? kAdam7[pass] : kWhole;
        if (p.x0 >= breite) continue;  // a pass without columns has no rows either
        const SInt32 spalten = (breite - p.x0 + p.dx - 1) / p.dx;
        const SInt32 laenge = quellzeilen.Length(spalten);
        std::memset(vorher, 0, std::size_t(laenge));
        for (SInt32 y = p.y0; y < hoehe; y += p.dy) {
            if (quellzeilen.pending) quellzeilen.pending->Provide(y + 1);
            quellzeilen.Row(y, p.x0, p.dx, spalten, zeile);
            const UInt8* fertig = gefiltert.bytes();
            if (filtermodus < 5)
                FilterRow(filtermodus, zeile, vorher, laenge, bpp, gefiltert.bytes());
            else
                fertig = AdaptiveFilterRow(zeile, vorher, laenge, bpp, gefiltert.bytes(), bester.bytes());
            daten.Pump(fertig, laenge + 1, kZNoFlush);
            seitflush += laenge + 1;
            if (seitflush + laenge + 1 > kBatchInput) {
                daten.Pump(nullptr, 0, kZSyncFlush);
                seitflush = 0;
            }
            std::swap(zeile, vorher);
            if (quellzeilen.pending) quellzeilen.pending->Consumed(y + 1);
            if (!out.ok()) break;
            const SInt64 naechste = std::min<SInt64>(SInt64(y) + p.dy, hoehe);
            const SInt64 prozentwert =
                interlace ? pass * 100 / 7 + (naechste * 100 / hoehe) / 7 : naechste * 100 / hoehe;
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(prozentwert), true, abgebrochen);
            if (abgebrochen) break;
        }
    }

    bool ergebnis = false;
    bool parallelfertig = false;
    if (parallel && out.ok())
        parallelfertig =
            PngParallelImageData(daten, out, quellzeilen, breite, hoehe, filtermodus, bpp, threads, prozent, abgebrochen);
    if (!abgebrochen && out.ok() && (!parallel || parallelfertig)) {
        if (!parallel) daten.Pump(nullptr, 0, kZFinish);
        daten.End();
        WriteChunk(out, "IEND", {});
        ergebnis = out.ok();
    }
    if (!out.ok()) Systemalrtausfuehren(out.error(), dateiname, modus);
    if (ergebnis) {
        ergebnis = Dateischliessen(datei) == noErr;  // reports its own failure
    } else {
        pv::io::AbandonFile(datei);
    }
    return ergebnis;
}
