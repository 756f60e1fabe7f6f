// PNG and JPEG decoding into offscreen worlds, the reference-counted image,
// and scaled, alpha-composited drawing of an image into a port (cairo).
#include "platform/graphics/ImageFiles.h"

#include "platform/memory/MacMemory.h"

#include <utility>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <cairo.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <jerror.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/bytes/ByteReader.h"
#include "platform/graphics/detail/CairoPixels.h"

// ---- CGImage

CGImageRef CGImageRetain(CGImageRef image) {
    if (image) ++image->references;
    return image;
}

void CGImageRelease(CGImageRef image) {
    // An image starts with one reference, held by whoever created it, so a create followed by a
    // single release frees it. The pointer must not be used after the release that brings the
    // count to zero.
    if (image && --image->references <= 0) delete image;
}

std::size_t CGImageGetWidth(CGImageRef image) { return image ? std::size_t(image->width) : 0; }
std::size_t CGImageGetHeight(CGImageRef image) { return image ? std::size_t(image->height) : 0; }

namespace pv::graphics {
namespace {

// Holds only the ceiling set through SetMaxImagePixels. It is atomic because one thread may set it
// while others decode.
std::atomic<SInt64> g_maxPixels{0};  // 0: follows the machine

constexpr UInt8 kPNGSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Both sides are checked against kMaxImageSide before they are multiplied, so the product is at
// most 32000 x 32000 = 1,024,000,000 and cannot overflow. The same cap lets NewWorld narrow the
// sides to short without loss.
bool SizeAllowed(SInt64 width, SInt64 height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= MaxImagePixels();
}

// A new 32-bit world of the size, its pixels zeroed.
OSErr NewWorld(SInt32 width, SInt32 height, GWorldPtr* world) {
    const Rect bounds{0, 0, short(height), short(width)};
    const QDErr err = NewGWorld(world, 32, &bounds, nullptr, nullptr, 0);
    if (err != noErr) {
        *world = nullptr;
        // The caller took the size from a file, so a size NewGWorld rejects is reported as bad
        // data rather than as a wrong argument. Other failures count as lack of memory.
        return err == paramErr ? codecBadDataErr : OSErr(memFullErr);
    }
    return noErr;
}

// Steps by the world's own rowBytes, which may be more than width x 4. The decoders lock the
// pixels before they ask for a row.
UInt8* RowOf(GWorldPtr world, SInt32 v) {
    PixMapHandle pm = GetGWorldPixMap(world);
    return reinterpret_cast<UInt8*>((**pm).baseAddr) + std::size_t(v) * std::size_t((**pm).rowBytes);
}

// ---- PNG through cairo

struct PNGSource {
    std::span<const UInt8> bytes;
    std::size_t position = 0;
    bool ranOut = false;
};

cairo_status_t ReadPNGBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* src = static_cast<PNGSource*>(closure);
    // The position never passes the size, so the subtraction cannot wrap. A request that does not
    // fit whole is refused without copying the part that is left.
    if (length > src->bytes.size() - src->position) {
        src->ranOut = true;
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, src->bytes.data() + src->position, length);
    src->position += length;
    return CAIRO_STATUS_SUCCESS;
}

// ---- JPEG through libjpeg

struct JPEGErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool truncated = false;
};

// The library does not expect this handler to return, and its default one ends the process.
// Jumping back to the setjmp in DecodeJPEGFrame turns the error into a status.
[[noreturn]] void JPEGErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JPEGErrors*>(cinfo->err)->jump, 1);
}

// Warnings are counted, never printed; running out of data is remembered.
void JPEGEmitMessage(j_common_ptr cinfo, int level) {
    // Negative levels are warnings; zero and above are trace messages, which are dropped.
    if (level >= 0) return;
    auto* errors = reinterpret_cast<JPEGErrors*>(cinfo->err);
    if (errors->manager.msg_code == JWRN_JPEG_EOF) errors->truncated = true;
    ++errors->manager.num_warnings;
}

void JPEGOutputMessage(j_common_ptr) {}

// A source manager over the bytes: at the end it supplies an end-of-image
// marker (the library then finishes the image with grey) and notes the
// truncation.
struct JPEGSource {
    jpeg_source_mgr manager;
    const UInt8* data;
    std::size_t size;
    JPEGErrors* errors;
};

const JOCTET kFakeEOI[2] = {0xFF, JPEG_EOI};

void JPEGInitSource(j_decompress_ptr) {}

// The whole file is in the buffer from the start, so a call here means that the data are used up.
// TRUE tells the library that there are bytes to go on with; FALSE would suspend the decoding.
boolean JPEGFillInput(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<JPEGSource*>(cinfo->src);
    src->errors->truncated = true;
    src->manager.next_input_byte = kFakeEOI;
    src->manager.bytes_in_buffer = 2;
    return TRUE;
}

void JPEGSkipInput(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<JPEGSource*>(cinfo->src);
    if (count <= 0) return;
    // A skip beyond the end runs through as many fake markers as it needs. With 10 bytes left and
    // a count of 15, 5 remain after the real data, two refills bring that to 1, and the third
    // marker is left with one byte unread.
    while (std::size_t(count) > src->manager.bytes_in_buffer) {
        count -= long(src->manager.bytes_in_buffer);
        JPEGFillInput(cinfo);
    }
    src->manager.next_input_byte += count;
    src->manager.bytes_in_buffer -= std::size_t(count);
}

void JPEGTermSource(j_decompress_ptr) {}

// The decode itself: only plain data lives in this frame, so the long jump
// of the error exit skips no destructor. The world made here is disposed of
// on every failure.
OSErr DecodeJPEGFrame(const UInt8* data, std::size_t size, GWorldPtr* out) {
    jpeg_decompress_struct cinfo;
    JPEGErrors errors;
    JPEGSource source;
    // Both are changed after setjmp and read after the jump back. Without volatile their values
    // would be indeterminate there.
    GWorldPtr volatile world = nullptr;
    OSErr volatile status = noErr;

    // The error manager goes in before jpeg_create_decompress, which may already report an error
    // through it. The three handlers replace the defaults that jpeg_std_error has just filled in.
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JPEGErrorExit;
    errors.manager.emit_message = JPEGEmitMessage;
    errors.manager.output_message = JPEGOutputMessage;
    // Every failure after this point comes back here, from the library through JPEGErrorExit or
    // from the jumps below. This is the one place that frees the decompressor and the unfinished
    // world.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (world) DisposeGWorld(world);
        // A status set before the jump comes from a check in this function and wins. With noErr
        // the library raised the error, and its message code decides.
        if (status != noErr) return status;
        const int code = errors.manager.msg_code;
        if (code == JERR_OUT_OF_MEMORY) return memFullErr;
        // Variants this library build does not decode (12-bit samples, ...).
        if (code == JERR_BAD_PRECISION || code == JERR_NOT_COMPILED || code == JERR_CONVERSION_NOTIMPL ||
            code == JERR_ARITH_NOTIMPL)
            return codecUnimpErr;
        // The fake end marker can itself make the library fail, so data that ran out are reported
        // as eofErr and not as damage.
        return errors.truncated ? OSErr(eofErr) : codecBadDataErr;
    }
    jpeg_create_decompress(&cinfo);
    source.manager.init_source = JPEGInitSource;
    source.manager.fill_input_buffer = JPEGFillInput;
    source.manager.skip_input_data = JPEGSkipInput;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = JPEGTermSource;
    source.manager.next_input_byte = data;
    source.manager.bytes_in_buffer = size;
    source.data = data;
    source.size = size;
    source.errors = &errors;
    cinfo.src = &source.manager;

    jpeg_read_header(&cinfo, TRUE);
    // Checked on the header alone, before jpeg_start_decompress allocates its working buffers for
    // the image.
    if (!SizeAllowed(cinfo.image_width, cinfo.image_height)) {
        status = memFullErr;
        std::longjmp(errors.jump, 1);
    }
    // The library turns YCCK into CMYK but neither of them into RGB, so both are read as CMYK and
    // converted row by row below. Either output has 4 bytes a pixel, which lets the rows be
    // decoded straight into the world.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_ARGB;
    jpeg_start_decompress(&cinfo);
    const SInt32 width = SInt32(cinfo.output_width), height = SInt32(cinfo.output_height);
    // The rows are written directly into the world's 32-bit pixels, so the output size and the 4
    // bytes a pixel are confirmed before the world is made.
    if (!SizeAllowed(width, height) || cinfo.output_components != 4) {
        status = !SizeAllowed(width, height) ? OSErr(memFullErr) : codecUnimpErr;
        std::longjmp(errors.jump, 1);
    }
    GWorldPtr made = nullptr;
    if (const OSErr err = NewWorld(width, height, &made); err != noErr) {
        status = err;
        std::longjmp(errors.jump, 1);
    }
    // From here on the error exit disposes of the world; before this assignment it finds nil and
    // leaves it alone.
    world = made;
    LockPixels(GetGWorldPixMap(world));
    // Adobe's CMYK JPEGs store the components inverted.
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        UInt8* row = RowOf(world, SInt32(cinfo.output_scanline));
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&cinfo, rows, 1);
        if (cmyk) {
            for (SInt32 h = 0; h < width; ++h) {
                UInt8* p = row + std::size_t(h) * 4;
                // The four components are copied out first because the result overwrites the same
                // bytes.
                int c = p[0], m = p[1], y = p[2], k = p[3];
                // After this step 255 means no ink in either case, so each colour is simply the
                // component times k.
                if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
                p[0] = 0xFF;
                // Adding 127 rounds the division to the nearest value: c = 100 and k = 200 give
                // 20127 / 255 = 78.
                p[1] = UInt8((c * k + 127) / 255);
                p[2] = UInt8((m * k + 127) / 255);
                p[3] = UInt8((y * k + 127) / 255);
            }
        }
        if (errors.truncated) break;
    }
    // An image cut short is refused as a whole, even though the library would fill in the rest.
    // The jump leaves the cleanup to the error exit.
    if (errors.truncated) {
        status = eofErr;
        std::longjmp(errors.jump, 1);
    }
    // The world is handed out only after this call, which can still fail and jump back to the
    // cleanup.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    *out = world;
    return noErr;
}

// ---- Drawing through cairo

// The image's pixels as a cairo surface (alpha taken as it is).
cairo_surface_t* SurfaceOfImage(const CGImage& image) {
    return cairopx::NewSurfaceFromPixels(image.pixels.data(), std::size_t(image.width) * 4, image.width, image.height,
                                         cairopx::Alpha::straight);
}

}  // namespace

namespace {
// Kept per thread, so the size one thread reports is never that of a picture refused on another.
thread_local PictureRefusal t_pictureRefusal;
}  // namespace

// A size without pixels is not refused here and leaves the kept refusal as it was. The file's
// bound is tested before the machine's ceiling: with a bound of 1000 bytes, 40 x 25 passes this
// test and 40 x 30 is refused and also noted with pv::memory.
bool PictureTooLarge(SInt64 width, SInt64 height) {
    if (width <= 0 || height <= 0) return false;
    // Not even a byte a pixel fits in what the file being read can code.
    if (const Size most = pv::memory::ScopedDataBound::Current();
        most > 0 && pv::memory::ScopedDataBound::CurrentLimit() == pv::memory::MemoryLimit::fileData &&
        width * height > most) {
        t_pictureRefusal = PictureRefusal{width, height};
        pv::memory::NoteRefusal(Size(width * height), most, pv::memory::MemoryLimit::fileData);
        return true;
    }
    if (width * height <= MaxImagePixels()) return false;
    t_pictureRefusal = PictureRefusal{width, height};
    return true;
}

void NotePictureSides(SInt64 width, SInt64 height, SInt64 maxSide) {
    t_pictureRefusal = PictureRefusal{width, height, maxSide};
}

// Taking resets the record in the same step, so an old refusal cannot turn up in a later message.
PictureRefusal TakePictureRefusal() { return std::exchange(t_pictureRefusal, PictureRefusal{}); }

// Zero and negative values both store 0, which MaxImagePixels reads as following the machine.
SInt64 SetMaxImagePixels(SInt64 pixels) { return g_maxPixels.exchange(pixels > 0 ? pixels : 0); }
SInt64 MaxImagePixels() {
    const SInt64 fixed = g_maxPixels.load();
    if (fixed > 0) return fixed;
    // A fixed block limit (pv::memory::SetAllocationLimit) is left to the
    // allocations themselves: a decoder may make smaller buffers under it.
    const SInt64 sides = SInt64(kMaxImageSide) * kMaxImageSide;
    // One byte a pixel is the loosest possible demand: with 500,000,000 bytes available the
    // ceiling is 500,000,000 pixels, though a 32-bit world of that size needs four times as much.
    return std::min<SInt64>(sides, SInt64(pv::memory::CurrentMachineMemory().bytes));
}

bool LooksLikePNG(std::span<const UInt8> bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kPNGSignature, 8) == 0;
}

bool LooksLikeJPEG(std::span<const UInt8> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

OSErr ReadPNGSize(std::span<const UInt8> bytes, SInt32* width, SInt32* height) {
    if (!width || !height) return paramErr;
    *width = *height = 0;
    // Fewer than 8 bytes cannot hold the signature and count as data that ended early, whatever
    // they contain.
    if (!LooksLikePNG(bytes)) return bytes.size() < 8 ? OSErr(eofErr) : codecBadDataErr;
    pv::bytes::ByteReader r(bytes);
    r.skip(8);
    // The header must be the first chunk, so its fields have fixed places: length at 8, type at
    // 12, width at 16 and height at 20. The first 24 bytes are enough. One check of ok() after the
    // reads covers them all.
    const UInt32 length = r.u32be();
    const OSType type = r.fourcc();
    const UInt32 w = r.u32be(), h = r.u32be();
    if (!r.ok()) return eofErr;
    if (type != FourCC("IHDR") || length < 13) return codecBadDataErr;
    // PNG limits both sides to 31 bits, which also makes them fit the SInt32 results.
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return codecBadDataErr;
    *width = SInt32(w);
    *height = SInt32(h);
    return noErr;
}

OSErr DecodePNG(std::span<const UInt8> bytes, GWorldPtr* world) {
    if (!world) return paramErr;
    *world = nullptr;
    if (bytes.empty()) return paramErr;
    SInt32 width = 0, height = 0;
    if (const OSErr err = ReadPNGSize(bytes, &width, &height); err != noErr) return err;
    // Tested on the header's size, because cairo allocates the full surface while it reads the
    // stream.
    if (!SizeAllowed(width, height)) return memFullErr;

    PNGSource source{bytes};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPNGBytes, &source);
    // Cairo hands back a surface even on failure, with the error as its status. It still has to be
    // destroyed.
    const cairo_status_t st = cairo_surface_status(s);
    if (st != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        if (st == CAIRO_STATUS_NO_MEMORY) return memFullErr;
        return source.ranOut ? OSErr(eofErr) : codecBadDataErr;
    }
    const cairo_format_t format = cairo_image_surface_get_format(s);
    // The loop below reads 32-bit words using the header's width and height, so a surface with
    // another pixel layout or size must not reach it.
    if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) ||
        cairo_image_surface_get_width(s) != width || cairo_image_surface_get_height(s) != height) {
        cairo_surface_destroy(s);
        return codecUnimpErr;
    }
    GWorldPtr made = nullptr;
    if (const OSErr err = NewWorld(width, height, &made); err != noErr) {
        cairo_surface_destroy(s);
        return err;
    }
    LockPixels(GetGWorldPixMap(made));
    // Cairo has to finish any pending drawing before its pixel memory is read directly.
    cairo_surface_flush(s);
    const unsigned char* base = cairo_image_surface_get_data(s);
    const std::size_t stride = std::size_t(cairo_image_surface_get_stride(s));
    // Cairo premultiplies the colours of ARGB32, and straight undoes that. The top byte of an
    // RGB24 pixel has no meaning, so opaque writes 0xFF instead of reading it.
    const cairopx::Alpha alpha = format == CAIRO_FORMAT_ARGB32 ? cairopx::Alpha::straight : cairopx::Alpha::opaque;
    for (SInt32 v = 0; v < height; ++v)
        cairopx::RowFromCairo(reinterpret_cast<const UInt32*>(base + std::size_t(v) * stride), RowOf(made, v),
                              std::size_t(width), alpha);
    cairo_surface_destroy(s);
    *world = made;
    return noErr;
}

OSErr DecodeJPEG(std::span<const UInt8> bytes, GWorldPtr* world) {
    if (!world) return paramErr;
    *world = nullptr;
    if (bytes.empty()) return paramErr;
    if (!LooksLikeJPEG(bytes)) return bytes.size() < 3 ? OSErr(eofErr) : codecBadDataErr;
    return DecodeJPEGFrame(bytes.data(), bytes.size(), world);
}

// Recognised data with a nil world get paramErr from the decoder called; for other data a nil
// world is tolerated and the status tells what was wrong with the bytes.
OSErr DecodeImage(std::span<const UInt8> bytes, GWorldPtr* world) {
    if (LooksLikePNG(bytes)) return DecodePNG(bytes, world);
    if (LooksLikeJPEG(bytes)) return DecodeJPEG(bytes, world);
    if (world) *world = nullptr;
    return bytes.empty() ? OSErr(paramErr) : codecBadDataErr;
}

OSErr ReadWholeFile(const char* path, std::vector<UInt8>& bytes, std::size_t maxBytes) {
    bytes.clear();
    if (!path || !*path) return paramErr;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? fnfErr : ioErr;
    struct stat st {};
    // The open descriptor is examined rather than the path, so the size belongs to the very file
    // that is read. Directories and devices are refused.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return ioErr;
    }
    if (std::size_t(st.st_size) > maxBytes) {
        close(fd);
        return memFullErr;
    }
    try {
        bytes.resize(std::size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        close(fd);
        return memFullErr;
    }
    std::size_t got = 0;
    // One read may return less than was asked for, so the loop goes on until the buffer is full.
    // The size was fixed above; bytes appended to the file later are not picked up.
    while (got < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    close(fd);
    bytes.resize(got);  // a file that shrank while being read gives what was there
    return noErr;
}

CGImageRef CreateImageFromGWorld(GWorldPtr world, bool useAlpha) {
    if (!world || !world->portPixMap || !*world->portPixMap) return nullptr;
    Rect bounds;
    GetPortBounds(world, &bounds);
    const SInt32 width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0) return nullptr;
    auto* image = new (std::nothrow) CGImage;
    if (!image) return nullptr;
    image->width = width;
    image->height = height;
    try {
        image->pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    } catch (const std::bad_alloc&) {
        delete image;
        return nullptr;
    }
    PixMapHandle pm = GetGWorldPixMap(world);
    GWorldPtr converted = nullptr;
    // The copy gets the same bounds as the world, so one rectangle serves as source and
    // destination. The current port and device are put back afterwards, and pm then refers to the
    // copy.
    if ((**pm).pixelSize != 32) {
        // Other depths go through a 32-bit copy (alpha then comes out 0).
        if (NewGWorld(&converted, 32, &bounds, nullptr, nullptr, 0) != noErr) {
            delete image;
            return nullptr;
        }
        CGrafPtr savedPort;
        GDHandle savedDevice;
        GetGWorld(&savedPort, &savedDevice);
        SetGWorld(converted, nullptr);
        CopyBits(GetPortBitMapForCopyBits(world), GetPortBitMapForCopyBits(converted), &bounds, &bounds, srcCopy,
                 nullptr);
        SetGWorld(savedPort, savedDevice);
        pm = GetGWorldPixMap(converted);
        // Taking over the zero alpha of the copy would make the whole image transparent.
        useAlpha = false;
    }
    // The lock state is remembered so that a world the caller had locked stays locked.
    const bool wasLocked = (GetPixelsState(pm) & pixelsLocked) != 0;
    LockPixels(pm);
    const auto* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
    const std::size_t rowBytes = std::size_t((**pm).rowBytes);
    for (SInt32 v = 0; v < height; ++v) {
        const UInt8* in = base + std::size_t(v) * rowBytes;
        // The image's rows are packed without padding, while the world's rows are rowBytes apart,
        // so they are copied one at a time.
        UInt8* out = image->pixels.data() + std::size_t(v) * std::size_t(width) * 4;
        std::memcpy(out, in, std::size_t(width) * 4);
        if (!useAlpha)
            for (SInt32 h = 0; h < width; ++h) out[std::size_t(h) * 4] = 0xFF;
    }
    if (!wasLocked) UnlockPixels(pm);
    if (converted) DisposeGWorld(converted);
    return image;
}

CGImageRef CreateImageFromData(std::span<const UInt8> bytes, OSErr* status) {
    GWorldPtr world = nullptr;
    const OSErr err = DecodeImage(bytes, &world);
    if (status) *status = err;
    if (err != noErr) return nullptr;
    // The decoders have written real alpha bytes, so they are kept. The image has its own copy of
    // the pixels, and the world can go right after.
    CGImageRef image = CreateImageFromGWorld(world, true);
    DisposeGWorld(world);
    if (!image && status) *status = memFullErr;
    return image;
}

OSErr DrawImageInPort(CGImageRef image, CGrafPtr port, const Rect& dstIn, const Rect* clip) {
    // The pixel block is measured against the stated size because SurfaceOfImage reads width x
    // height x 4 bytes from it.
    if (!image || !port || image->width <= 0 || image->height <= 0 ||
        image->pixels.size() < std::size_t(image->width) * std::size_t(image->height) * 4)
        return paramErr;
    // The rectangle's edges in either order give a positive size.
    Rect dst;
    dst.left = std::min(dstIn.left, dstIn.right);
    dst.right = std::max(dstIn.left, dstIn.right);
    dst.top = std::min(dstIn.top, dstIn.bottom);
    dst.bottom = std::max(dstIn.top, dstIn.bottom);
    if (EmptyRect(&dst)) return noErr;
    Rect portBounds;
    GetPortBounds(port, &portBounds);
    // The image is rendered over the whole visible part of the rectangle, so
    // that a clip never changes the pixels it lets through; only the clipped
    // part goes back into the port.
    Rect area;
    if (!SectRect(&dst, &portBounds, &area)) return noErr;
    // With dst from 40 to 140 across, a wider port and a clip from 60 to 80, area stays 40 to 140
    // and shown becomes 60 to 80. That is 20 to 40 in the work world, whose origin is the corner
    // of area.
    Rect shown = area;
    if (clip && !SectRect(&area, clip, &shown)) return noErr;
    const int width = area.right - area.left, height = area.bottom - area.top;

    // What the port holds under the area, in a 32-bit world of its own.
    GWorldPtr work = nullptr;
    const Rect workBounds{0, 0, short(height), short(width)};
    if (NewGWorld(&work, 32, &workBounds, nullptr, nullptr, 0) != noErr) return memFullErr;
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(work, nullptr);
    // The port's pixels are fetched first so that the image's transparent parts have something to
    // be blended with.
    CopyBits(GetPortBitMapForCopyBits(port), GetPortBitMapForCopyBits(work), &area, &workBounds, srcCopy, nullptr);
    PixMapHandle pm = GetGWorldPixMap(work);
    LockPixels(pm);
    auto* workBase = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
    const std::size_t workRow = std::size_t((**pm).rowBytes);

    OSErr result = noErr;
    cairo_surface_t* canvas =
        cairopx::NewSurfaceFromPixels(workBase, workRow, width, height, cairopx::Alpha::skip);
    cairo_surface_t* picture = SurfaceOfImage(*image);
    if (!canvas || !picture) {
        result = memFullErr;
    } else {
        cairo_t* cr = cairo_create(canvas);
        // This lets the rectangle be given in the port's coordinates. Cairo fixes the clip when it
        // is set, so the translation and scaling that follow do not move it.
        cairo_translate(cr, -area.left, -area.top);
        cairo_rectangle(cr, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top);
        cairo_clip(cr);
        cairo_translate(cr, dst.left, dst.top);
        cairo_scale(cr, double(dst.right - dst.left) / image->width, double(dst.bottom - dst.top) / image->height);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_pattern_t* pattern = cairo_get_source(cr);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
        // Padding repeats the edge pixels, so interpolation at the border does not mix in
        // transparency. It also extends the picture without end, and the clip to dst is what keeps
        // the paint inside the rectangle.
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_paint(cr);
        cairo_destroy(cr);
        // The port's alpha bytes stay as they were.
        cairopx::CopySurfaceToPixels(canvas, workBase, workRow, cairopx::Alpha::skip);
        // Back into the port with the port current, so that its clip and
        // visible regions apply.
        SetGWorld(port, nullptr);
        Rect from = shown;
        OffsetRect(&from, short(-area.left), short(-area.top));
        CopyBits(GetPortBitMapForCopyBits(work), GetPortBitMapForCopyBits(port), &from, &shown, srcCopy, nullptr);
    }
    if (picture) cairo_surface_destroy(picture);
    if (canvas) cairo_surface_destroy(canvas);
    // The saved port is restored before the work world is disposed of, since after a failed
    // surface that world is still the current port.
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(work);
    return result;
}

}  // namespace pv::graphics
