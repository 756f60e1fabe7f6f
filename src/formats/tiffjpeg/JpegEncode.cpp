// Writing JPEG files from pixel rows through the JPEG library: the frame,
// the metadata segments behind it and the rows, converted one at a time
// into the caller's row buffer.
//
// Library errors end the write through a jump back to the entry; everything
// the write touches across that jump is plain data (no objects with
// destructors), and the entry closes the file and destroys the compressor
// on every path.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "formats/tiffjpeg/JpegGlue.h"
#include "foundation/ProgressDialog.h"
#include "metadata/XmpBridge.h"

extern "C" {
#include <jpeglib.h>
}

namespace pv::jpeg::detail {

// Longest payload of one marker segment (the 16-bit length counts itself).
constexpr SInt32 kMaxSegmentPayload = 65533;
// Longest XMP packet written as it is; longer ones are split.
constexpr SInt32 kMaxXmpPacket = 63000;
// Profile bytes per ICC chunk.
constexpr SInt32 kIccChunkBytes = 32000;
// The standard XMP segment identifier with its terminating zero.
constexpr char kXmpIdentifier[] = "http://ns.adobe.com/xap/1.0/";
static_assert(sizeof kXmpIdentifier == 29);

}  // namespace pv::jpeg::detail

namespace {

using namespace pv::jpeg::detail;

struct ErrorManager {
    jpeg_error_mgr pub;  // first: the library hands back this address
    jmp_buf returnPoint;
};

void ErrorExit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->returnPoint, 1);
}

// Everything one write needs, as plain data.
struct WriteJob {
    const char* path;
    const UInt8* base;
    SInt32 colourMode;
    SInt32 sourceDepth;
    SInt32 rowBytes;
    SInt32 width;
    SInt32 height;
    SInt32 quality;
    SInt32 codingMode;
    UInt8* rowBuffer;
    const RGBColor* palette;
    SInt32 hDpi, vDpi;
    const UInt8* comment;
    SInt32 commentLength;
    const UInt8* photoshop;
    SInt32 photoshopLength;
    const UInt8* exif;
    SInt32 exifLength;
    const UInt8* icc;
    SInt32 iccLength;
    const UInt8* xmp;
    SInt32 xmpLength;
    bool progress;
    Prozentdialogrec* prozent;
    SInt32 chroma;
    bool jfif;
    bool extended;  // the Ex writer: XMP, CMYK, chroma choice, JFIF choice, progress
};

UInt8 Widen5(UInt32 v) { return UInt8(v * 8 + v / 4); }

UInt8 Grey(UInt8 r, UInt8 g, UInt8 b) { return UInt8((r * 299u + g * 587u + b * 114u + 500u) / 1000u); }

// Palette entry of an index; without a palette a grey ramp of the depth.
void PaletteEntry(const RGBColor* palette, UInt32 index, SInt32 depth, UInt8& r, UInt8& g, UInt8& b) {
    if (palette) {
        r = UInt8(palette[index].red >> 8);
        g = UInt8(palette[index].green >> 8);
        b = UInt8(palette[index].blue >> 8);
        return;
    }
    const UInt32 top = (1u << depth) - 1;
    r = g = b = UInt8(index * 255 / top);
}

// Converts one source row into the row buffer by the source depth and the
// colour mode.
void ConvertRow(const WriteJob& job, const UInt8* src, UInt8* out) {
    const SInt32 w = job.width;
    const SInt32 depth = job.sourceDepth;
    if (job.colourMode == kJpegFarbmoduscmyk) {
        for (SInt32 x = 0; x < w * 4; ++x) out[x] = UInt8(255 - src[x]);
        return;
    }
    const bool grey = job.colourMode == kJpegFarbmodusgrau;
    for (SInt32 x = 0; x < w; ++x) {
        UInt8 r, g, b;
        if (depth <= 8) {
            const SInt32 perByte = 8 / depth;
            const SInt32 shift = 8 - depth * (x % perByte + 1);
            const UInt32 index = (src[x / perByte] >> shift) & ((1u << depth) - 1);
            PaletteEntry(job.palette, index, depth, r, g, b);
            if (grey) {
                out[x] = r;  // the entry's red
                continue;
            }
        } else if (depth == 16) {
            const UInt32 v = (UInt32(src[x * 2]) << 8) | src[x * 2 + 1];
            r = Widen5((v >> 10) & 31);
            g = Widen5((v >> 5) & 31);
            b = Widen5(v & 31);
        } else {
            r = src[x * 4 + 1];
            g = src[x * 4 + 2];
            b = src[x * 4 + 3];
        }
        if (grey) {
            out[x] = Grey(r, g, b);
        } else {
            out[x * 3] = r;
            out[x * 3 + 1] = g;
            out[x * 3 + 2] = b;
        }
    }
}

// Checks that the arguments describe something the writer can do; false
// means nothing is written.
bool ArgumentsUsable(const WriteJob& job) {
    if (!job.path || !job.base || !job.rowBuffer || job.width < 1 || job.height < 1 || job.width > 65500 ||
        job.height > 65500)
        return false;
    switch (job.sourceDepth) {
        case 1: case 2: case 4: case 8: case 16: case 32: break;
        default: return false;
    }
    if (job.colourMode != kJpegFarbmodusgrau && job.colourMode != kJpegFarbmodusrgb &&
        job.colourMode != kJpegFarbmoduscmyk)
        return false;
    if (job.colourMode == kJpegFarbmoduscmyk && job.sourceDepth != 32) return false;
    const SInt64 neededRow = (SInt64(job.width) * job.sourceDepth + 7) / 8;
    if (job.rowBytes < neededRow) return false;
    return true;
}

bool Present(const UInt8* data, SInt32 length) { return data && length > 0; }

// Segments longer than one marker segment can hold are refused up front,
// so that a write never stops half-way over one.
bool SegmentsFit(const WriteJob& job) {
    auto fits = [](const UInt8* data, SInt32 length) { return !Present(data, length) || length <= kMaxSegmentPayload; };
    return fits(job.exif, job.exifLength) && fits(job.photoshop, job.photoshopLength) &&
           fits(job.comment, job.commentLength);
}

void WriteXmp(j_compress_ptr c, const WriteJob& job) {
    if (!Present(job.xmp, job.xmpLength)) return;
    if (job.xmpLength > kMaxXmpPacket) {
        // A large packet: a standard packet and its extended part, as many
        // segments as it takes.
        for (const std::string& segment : XMPJpegSegments(job.xmp, std::size_t(job.xmpLength)))
            jpeg_write_marker(c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(segment.data()),
                              unsigned(segment.size()));
        return;
    }
    const unsigned int total = unsigned(sizeof kXmpIdentifier) + unsigned(job.xmpLength);
    jpeg_write_m_header(c, JPEG_APP0 + 1, total);
    for (unsigned i = 0; i < sizeof kXmpIdentifier; ++i) jpeg_write_m_byte(c, UInt8(kXmpIdentifier[i]));
    // Line ends become line feeds in a packet of single bytes; in UTF-16 or
    // UTF-32 a byte 13 is part of a character and stays.
    const bool einzelbytes = std::memchr(job.xmp, 0, std::size_t(job.xmpLength)) == nullptr;
    for (SInt32 i = 0; i < job.xmpLength; ++i)
        jpeg_write_m_byte(c, einzelbytes && job.xmp[i] == 13 ? 10 : job.xmp[i]);
}

void WriteIcc(j_compress_ptr c, const WriteJob& job) {
    if (!Present(job.icc, job.iccLength)) return;
    const SInt32 count = (job.iccLength + kIccChunkBytes - 1) / kIccChunkBytes;
    if (count > 255) return;  // the sequence byte cannot count further
    SInt32 offset = 0;
    for (SInt32 k = 1; k <= count; ++k) {
        const SInt32 n = std::min(kIccChunkBytes, job.iccLength - offset);
        jpeg_write_m_header(c, JPEG_APP0 + 2, unsigned(14 + n));
        for (const char* p = "ICC_PROFILE"; *p; ++p) jpeg_write_m_byte(c, UInt8(*p));
        jpeg_write_m_byte(c, 0);
        jpeg_write_m_byte(c, k);
        jpeg_write_m_byte(c, count);
        for (SInt32 i = 0; i < n; ++i) jpeg_write_m_byte(c, job.icc[offset + i]);
        offset += n;
    }
}

void WriteSegments(j_compress_ptr c, const WriteJob& job) {
    if (Present(job.exif, job.exifLength))
        jpeg_write_marker(c, JPEG_APP0 + 1, job.exif, unsigned(job.exifLength));
    if (job.extended) WriteXmp(c, job);
    WriteIcc(c, job);
    if (Present(job.photoshop, job.photoshopLength))
        jpeg_write_marker(c, JPEG_APP0 + 13, job.photoshop, unsigned(job.photoshopLength));
    if (Present(job.comment, job.commentLength))
        jpeg_write_marker(c, JPEG_COM, job.comment, unsigned(job.commentLength));
}

void SetSampling(j_compress_ptr c, SInt32 chroma) {
    static constexpr int kFactors[4][2] = {{2, 1}, {1, 1}, {2, 2}, {4, 1}};
    if (chroma < 0 || chroma > 3) return;
    c->comp_info[0].h_samp_factor = kFactors[chroma][0];
    c->comp_info[0].v_samp_factor = kFactors[chroma][1];
}

// The library part of a write. Returns the cancel word (0 after a complete
// write) or -108 after a library error; `file` is closed by the caller.
SInt32 Compress(const WriteJob& job, FILE* file) {
    jpeg_compress_struct c;
    ErrorManager err;
    SInt16 abgebrochen = 0;
    std::memset(&c, 0, sizeof c);
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    if (setjmp(err.returnPoint)) {
        jpeg_destroy_compress(&c);
        return memFullErr;  // -108: the writers' library-error status
    }
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, file);
    c.image_width = JDIMENSION(job.width);
    c.image_height = JDIMENSION(job.height);
    // Colour rows of 32-bit pixels go to the library as they are: it reads
    // them as X, R, G, B (the same colour conversion as for three
    // components), without a converted copy of each row.
    const bool direkt = job.colourMode == kJpegFarbmodusrgb && job.sourceDepth == 32;
    switch (job.colourMode) {
        case kJpegFarbmodusgrau: c.input_components = 1; c.in_color_space = JCS_GRAYSCALE; break;
        case kJpegFarbmoduscmyk: c.input_components = 4; c.in_color_space = JCS_CMYK; break;
        default:
            c.input_components = direkt ? 4 : 3;
            c.in_color_space = direkt ? JCS_EXT_XRGB : JCS_RGB;
            break;
    }
    jpeg_set_defaults(&c);
    if (job.extended && job.colourMode == kJpegFarbmodusrgb) SetSampling(&c, job.chroma);
    jpeg_set_quality(&c, job.quality, TRUE);
    c.density_unit = 1;
    c.X_density = UINT16(job.hDpi);
    c.Y_density = UINT16(job.vDpi);
    if (job.codingMode == kJpegProgressiv) jpeg_simple_progression(&c);
    if (job.extended) {
        if (job.colourMode == kJpegFarbmoduscmyk) c.write_JFIF_header = TRUE;
        else if (!job.jfif) c.write_JFIF_header = FALSE;
    }
    jpeg_start_compress(&c, TRUE);
    WriteSegments(&c, job);
    while (c.next_scanline < c.image_height && !abgebrochen) {
        const SInt32 row = SInt32(c.next_scanline);
        if (job.progress) ProzentZahlSetzenInt(job.prozent, row * 100 / job.height, 1, &abgebrochen);
        const UInt8* source = job.base + SInt64(job.rowBytes) * row;
        JSAMPROW rows[1] = {direkt ? const_cast<JSAMPROW>(source) : job.rowBuffer};
        if (!direkt) ConvertRow(job, source, job.rowBuffer);
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return abgebrochen;
}

SInt32 Write(const WriteJob& job, bool reportOpenFailure) {
    if (!ArgumentsUsable(job)) return paramErr;
    if (job.codingMode == kJpegVerlustlos) {
        std::fprintf(stderr, "Pixvane: Lossless JPEG coding is not available with this JPEG library.\n");
        return memFullErr;
    }
    if (!SegmentsFit(job)) {
        std::fprintf(stderr, "Pixvane: A metadata segment is too long for a JPEG marker segment.\n");
        return memFullErr;
    }
    FILE* file = std::fopen(job.path, "wb");
    if (!file) {
        if (reportOpenFailure)
            std::fprintf(stderr, "Pixvane: Opening <%s> for writing a jpeg failed. Please check permissions.\n",
                         job.path);
        return 1;
    }
    // The library hands its output on in pieces of 4 KiB: gathered into
    // writes of 64 KiB (a write error still ends the write, at the latest
    // when the library flushes the file at its end, or at the close).
    // (The buffer outlives the close below.)
    constexpr std::size_t kPuffer = std::size_t(1) << 16;
    std::unique_ptr<char[]> puffer(new (std::nothrow) char[kPuffer]);
    if (puffer) (void)std::setvbuf(file, puffer.get(), _IOFBF, kPuffer);
    const SInt32 result = Compress(job, file);
    if (std::fclose(file) != 0 && result == 0) return memFullErr;
    return result;
}

}  // namespace

SInt32 PrvWriteJpegFileEx(const char* path, const void* base, SInt32 colourMode, SInt32 sourceDepth, SInt32 rowBytes,
                          SInt32 width, SInt32 height, SInt32 quality, SInt32 codingMode, UInt8* rowBuffer,
                          const RGBColor* palette, SInt32 hDpi, SInt32 vDpi, const void* comment,
                          SInt32 commentLength, const void* photoshop, SInt32 photoshopLength, const void* exif,
                          SInt32 exifLength, const void* icc, SInt32 iccLength, const void* xmp, SInt32 xmpLength,
                          bool progress, Prozentdialogrec* prozent, SInt32 chroma, bool jfif) {
    const WriteJob job{path, static_cast<const UInt8*>(base), colourMode, sourceDepth, rowBytes, width, height,
                       quality, codingMode, rowBuffer, palette, hDpi, vDpi, static_cast<const UInt8*>(comment),
                       commentLength, static_cast<const UInt8*>(photoshop), photoshopLength,
                       static_cast<const UInt8*>(exif), exifLength, static_cast<const UInt8*>(icc), iccLength,
                       static_cast<const UInt8*>(xmp), xmpLength, progress, prozent, chroma, jfif, true};
    return Write(job, true);
}

SInt32 PrvWriteJpegFile(const char* path, const void* base, SInt32 sourceDepth, SInt32 rowBytes, SInt32 width,
                        SInt32 height, bool grey, SInt32 quality, bool progressive, UInt8* rowBuffer,
                        const RGBColor* palette, SInt32 hDpi, SInt32 vDpi, const void* comment, SInt32 commentLength,
                        const void* photoshop, SInt32 photoshopLength, const void* exif, SInt32 exifLength,
                        const void* icc, SInt32 iccLength) {
    const WriteJob job{path, static_cast<const UInt8*>(base), grey ? kJpegFarbmodusgrau : kJpegFarbmodusrgb,
                       sourceDepth, rowBytes, width, height, quality, progressive ? kJpegProgressiv : kJpegBaseline,
                       rowBuffer, palette, hDpi, vDpi, static_cast<const UInt8*>(comment), commentLength,
                       static_cast<const UInt8*>(photoshop), photoshopLength, static_cast<const UInt8*>(exif),
                       exifLength, static_cast<const UInt8*>(icc), iccLength, nullptr, 0, false, nullptr, -1, true,
                       false};
    return Write(job, false);
}
