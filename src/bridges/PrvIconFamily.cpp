/*
 * Builds, edits, decodes and installs 'icns' icon families held in a Handle. Building starts from
 * a bare header and appends elements through PrvSetIconFamilyData, either from ready-made buffers
 * or from one image scaled through a Canvas. Reading goes through Elements, which splits the bytes
 * into views, and DecodeKind, which turns one element into RGBA; the functions above them differ
 * only in which side they settle for. Pixel buffers hold alpha or an unused byte first and then
 * red, green and blue, while decoded images are RGBA, so the copy loops reorder bytes at that
 * border. PrvSetCustomIcon ties the parts together: it checks the family, stores it as a resource
 * where the item has some, writes thumbnails and then notifies the Finder bridge.
 */
#include "bridges/PrvIconFamily.h"

#include <cctype>
#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvFinder.h"
#include "bridges/PrvGWorld.h"
#include "codecs/Jpeg2000Codec.h"
#include "codecs/Iptc.h"
#include "foundation/Md5.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"

namespace {

using pv::bytes::ByteReader;
using Bytes = std::vector<UInt8>;

constexpr OSType kFamilyType = FourCC("icns");
constexpr std::size_t kHeader = 8;
// Upper bound for the side of a decoded PNG or JPEG 2000 element, whose size comes from the
// picture itself and not from the element type.
constexpr SInt32 kLargestSide = 1024;

// ---- PNG elements

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    // The pointer is the Bytes that WritePng registered with png_set_write_fn; libpng calls this
    // repeatedly, so each block is appended.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void PngFlush(png_structp) {}

// Writes the PNG through libpng, which reports errors by a long jump: this
// function makes nothing with a destructor. False when libpng fails.
bool WritePng(Bytes* out, png_bytep* rows, png_textp chunks, int chunkCount, SInt32 n) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error in any later call jumps back to this test with a non-zero value, so this one
    // branch cleans up both for a missing info struct and for a failure halfway through writing.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, out, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(n), png_uint_32(n), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The text has to be attached before png_write_info, which writes the chunks that go ahead of
    // the image data.
    if (chunkCount > 0) png_set_text(png, info, chunks, chunkCount);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// RGBA rows (n x n) as a PNG file with the text chunks; empty when libpng
// fails.
Bytes EncodePng(const Bytes& rgba, SInt32 n, const std::vector<std::pair<std::string, std::string>>& text = {}) {
    // The row pointers point into rgba without copying; the const_cast is only there because
    // libpng's row type is not const.
    std::vector<png_bytep> rows(std::size_t(n), nullptr);
    for (SInt32 y = 0; y < n; ++y)
        rows[std::size_t(y)] = const_cast<png_bytep>(rgba.data() + std::size_t(y) * std::size_t(n) * 4);
    // The chunks borrow the strings' memory, so text has to stay alive and unchanged until
    // WritePng returns.
    std::vector<png_text> chunks(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
        chunks[i].key = const_cast<char*>(text[i].first.c_str());
        chunks[i].text = const_cast<char*>(text[i].second.c_str());
        chunks[i].text_length = text[i].second.size();
    }
    Bytes out;
    // On failure out may already hold the start of a file; returning an empty vector keeps that
    // fragment from the callers, which take empty to mean failed.
    if (!WritePng(&out, rows.data(), chunks.data(), int(chunks.size()), n)) return {};
    return out;
}

// ---- Buffers

struct Pixels {
    // Borrowed from the buffer it was taken from, so it must not be used after that buffer is
    // disposed of.
    const UInt8* base = nullptr;
    std::size_t rowBytes = 0;
    SInt32 width = 0, height = 0;
};

// Accepts a buffer only when its depth matches and it is exactly side x side; nothing is scaled
// here. On false, p may already hold a width and height, so callers must use it only after true.
bool PixelsOf(GWorldPtr gw, SInt16 depth, SInt32 side, Pixels& p) {
    if (!gw || PrvGetPixelDepth(gw) != depth) return false;
    PrvGetGWorldSize(gw, &p.width, &p.height);
    if (p.width != side || p.height != side) return false;
    p.base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    p.rowBytes = std::size_t(PrvGetRowBytes(gw));
    return p.base != nullptr;
}

// The 32-bit element: byte 0 of each pixel 0, bytes 1 to 3 copied.
Bytes ColourElement(const Pixels& p) {
    // The result is packed without row padding, width * 4 bytes a row, whereas the source advances
    // by rowBytes, which may be larger.
    Bytes d(std::size_t(p.width) * std::size_t(p.height) * 4);
    for (SInt32 y = 0; y < p.height; ++y) {
        const UInt8* s = p.base + std::size_t(y) * p.rowBytes;
        UInt8* t = d.data() + std::size_t(y) * std::size_t(p.width) * 4;
        for (SInt32 x = 0; x < p.width; ++x, s += 4, t += 4) {
            t[0] = 0;
            t[1] = s[1];
            t[2] = s[2];
            t[3] = s[3];
        }
    }
    return d;
}

// Copies row by row for the same reason as ColourElement: the element has no padding, the buffer
// may have some. It expects one byte per pixel.
Bytes MaskElement(const Pixels& p) {
    Bytes d(std::size_t(p.width) * std::size_t(p.height));
    for (SInt32 y = 0; y < p.height; ++y)
        std::memcpy(d.data() + std::size_t(y) * std::size_t(p.width), p.base + std::size_t(y) * p.rowBytes,
                    std::size_t(p.width));
    return d;
}

// A large element: the colour's bytes 1 to 3 with the mask as alpha, as PNG.
Bytes LargeElement(const Bytes& colour, const Bytes& mask, SInt32 n) {
    Bytes rgba(std::size_t(n) * std::size_t(n) * 4);
    for (std::size_t i = 0; i < std::size_t(n) * std::size_t(n); ++i) {
        rgba[i * 4] = colour[i * 4 + 1];
        rgba[i * 4 + 1] = colour[i * 4 + 2];
        rgba[i * 4 + 2] = colour[i * 4 + 3];
        rgba[i * 4 + 3] = mask[i];
    }
    return EncodePng(rgba, n);
}

// Shifts by 24, 16, 8 and 0, so the result does not depend on the machine's byte order: 0x00000108
// becomes 00 00 01 08.
void PutBigEndian(UInt8* p, UInt32 v) {
    for (int b = 0; b < 4; ++b) p[b] = UInt8(v >> (24 - 8 * b));
}

// An empty family: the header alone.
Handle NewFamily() {
    Handle h = NewHandle(kHeader);
    if (!h) return nullptr;
    UInt8* p = reinterpret_cast<UInt8*>(*h);
    PutBigEndian(p, kFamilyType);
    // The stored length counts the header itself, so a family without elements says 8, the least
    // that Elements accepts.
    PutBigEndian(p + 4, UInt32(kHeader));
    return h;
}

// Adds the element unless its data is empty (an element whose block could
// not be made is left out).
void Add(Handle family, OSType type, const Bytes& data) {
    if (!data.empty()) PrvSetIconFamilyData(family, type, data.data(), data.size());
}

// ---- Scaled elements

// A 32-bit side x side buffer of one colour with a context over it; the
// drawing reaches the buffer when the context is released.
struct Canvas {
    GWorldPtr gw = nullptr;
    CGContextRef context = nullptr;
    // Construction can stop halfway, with no buffer or with a buffer but no context. Users
    // therefore test context before drawing, and the destructor copes with either state.
    Canvas(SInt32 side, double grey) {
        if (PrvNewGWorld(&gw, side, side, 32, nullptr) != noErr) return;
        PrvLockGWorld(gw);
        context = PrvCreateGWorldContext(gw, false, nullptr, false);
        if (!context) return;
        CGContextSetRGBFillColor(context, grey, grey, grey, 1);
        CGContextFillRect(context, CGRectMake(0, 0, side, side));
        CGContextSetInterpolationQuality(context, kCGInterpolationHigh);
    }
    ~Canvas() {
        // The context draws into the buffer, so it has to go before the buffer is disposed of.
        Finish();
        if (gw) {
            PrvUnlockGWorld(gw);
            PrvDisposeGWorld(&gw);
        }
    }
    // Runs twice when Done was called, once there and once in the destructor; the context is
    // passed by address and the second call has to be harmless.
    void Finish() { PrvReleaseContext(&context); }
    // Ends the drawing and only then exposes the pixels. The returned base points into this
    // canvas, so the caller has to copy what it needs before the canvas goes out of scope.
    Pixels Done() {
        Finish();
        Pixels p;
        if (!gw) return p;
        PrvGetGWorldSize(gw, &p.width, &p.height);
        p.base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        p.rowBytes = std::size_t(PrvGetRowBytes(gw));
        return p;
    }
};

// The 8-bit mask as an opaque grey 32-bit image.
CGImageRef MaskImage(GWorldPtr mask) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(mask, &w, &h);
    GWorldPtr grey = nullptr;
    if (PrvGetPixelDepth(mask) != 8 || PrvNewGWorld(&grey, w, h, 32, nullptr) != noErr) return nullptr;
    {
        // The inner block releases both locks before the image is made from grey and grey is
        // disposed of.
        pv::bridges::GWorldLock lm(mask), lg(grey);
        const auto* s = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(mask));
        auto* d = reinterpret_cast<UInt8*>(PrvGetBaseAddr(grey));
        const std::size_t sr = std::size_t(PrvGetRowBytes(mask)), dr = std::size_t(PrvGetRowBytes(grey));
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                UInt8* p = d + std::size_t(y) * dr + std::size_t(x) * 4;
                // Full alpha in byte 0 and the mask value in all three colours, so that drawing
                // and scaling the image carries the mask as plain brightness, which DrawMask reads
                // back.
                p[0] = 0xFF;
                p[1] = p[2] = p[3] = s[std::size_t(y) * sr + std::size_t(x)];
            }
    }
    CGImageRef image = PrvCreateImageFromGWorld(grey, false);
    PrvDisposeGWorld(&grey);
    return image;
}

CGRect FitRect(CGImageRef image, SInt32 n) {
    const PrvIconFit f = PrvIconFitRect(double(CGImageGetWidth(image)), double(CGImageGetHeight(image)), n);
    return CGRectMake(f.x, f.y, f.width, f.height);
}

// Draws onto white, so the margins around a picture that is not square are white in the colour
// element; DrawMask leaves the same margins black, which is transparent. Returns empty when no
// canvas could be made, and Add then skips the element.
Bytes DrawColour(CGImageRef image, SInt32 n, bool frame) {
    Canvas c(n, 1.0);
    if (!c.context) return {};
    const CGRect r = FitRect(image, n);
    CGContextDrawImage(c.context, r, image);
    if (frame) {
        CGContextSetRGBStrokeColor(c.context, 0, 0, 0, 1);
        CGContextSetLineWidth(c.context, 0.5);
        CGContextStrokeRect(c.context, CGRectMake(r.origin.x + 0.5, r.origin.y + 0.5, r.size.width - 1,
                                                  r.size.height - 1));
    }
    return ColourElement(c.Done());
}

Bytes DrawMask(CGImageRef image, CGImageRef mask, SInt32 n) {
    Canvas c(n, 0.0);
    if (!c.context) return {};
    // The rectangle comes from the colour image even when a mask is drawn, so both land on the
    // same pixels although the mask may have other dimensions.
    const CGRect r = FitRect(image, n);
    if (mask) {
        CGContextDrawImage(c.context, r, mask);
    } else {
        // Without a mask the whole picture area counts as opaque, and only the margins stay at the
        // canvas's black.
        CGContextSetRGBFillColor(c.context, 1, 1, 1, 1);
        CGContextFillRect(c.context, r);
    }
    const Pixels p = c.Done();
    // Everything on this canvas is grey, so byte 1 of each pixel stands for all three colours and
    // becomes the mask value.
    Bytes d(std::size_t(n) * std::size_t(n));
    for (SInt32 y = 0; y < n; ++y)
        for (SInt32 x = 0; x < n; ++x)
            d[std::size_t(y * n + x)] = p.base[std::size_t(y) * p.rowBytes + std::size_t(x) * 4 + 1];
    return d;
}

// ---- Reading

struct Element {
    OSType type;
    std::span<const UInt8> data;
};

// The elements inside the family's stored length; false when the data is no
// family. Elements that do not fit end the list (and `complete`, when given,
// says whether the list reached the stored length).
bool Elements(const void* data, std::size_t length, std::vector<Element>& out, bool* complete = nullptr) {
    if (!data) return false;
    ByteReader r(data, length);
    if (r.fourcc() != kFamilyType) return false;
    const UInt32 total = r.u32be();
    // The stored length must cover the header and fit in the bytes supplied. Bytes after it are
    // ignored, since the body reader is limited to total.
    if (!r.ok() || total < kHeader || total > length) return false;
    ByteReader body = ByteReader(data, total).at(kHeader);
    // Fewer than 8 bytes cannot hold an element header; a leftover of 1 to 7 bytes ends the loop
    // and leaves the list marked incomplete.
    while (body.ok() && body.remaining() >= 8) {
        const OSType type = body.fourcc();
        const UInt32 size = body.u32be();
        // An element's size includes its own 8-byte header, so a size of 20 means 12 bytes of data
        // and 8 means none. Testing for less than 8 first keeps size - 8 from wrapping round to a
        // huge unsigned number.
        if (size < 8 || size - 8 > body.remaining()) break;
        out.push_back({type, body.view(size - 8)});
    }
    if (complete) *complete = body.ok() && body.remaining() == 0;
    return true;
}

// With duplicate types the first one counts. The pointer refers into the vector and is good only
// as long as that is neither changed nor destroyed.
const Element* Find(const std::vector<Element>& elements, OSType type) {
    for (const Element& e : elements)
        if (e.type == type) return &e;
    return nullptr;
}

bool IsPng(std::span<const UInt8> d) { return pv::graphics::LooksLikePNG(d); }

// RGBA of side n decoded from an element, with its mask where it has one.
struct PrvIconFamilyDecoded {
    // Zero until a decoder has set it. A failed decoder may leave a side and partial pixels
    // behind, so the content counts only after a true result.
    SInt32 side = 0;
    Bytes rgba;
};

// Unpacks the icns run-length coding of one channel (n x n bytes) from the
// reader: a control byte below 0x80 copies that many plus one bytes, from
// 0x80 on repeats the next byte (control - 0x80 + 3) times.
bool UnpackChannel(ByteReader& r, std::size_t count, UInt8* out, std::size_t stride) {
    std::size_t i = 0;
    while (i < count) {
        const UInt8 control = r.u8();
        if (!r.ok()) return false;
        if (control < 0x80) {
            const std::size_t n = std::size_t(control) + 1;
            // A run must not reach past the channel's end. Comparing with count - i cannot wrap,
            // since i is below count here, and it keeps the writes below inside the output.
            if (n > count - i) return false;
            for (std::size_t k = 0; k < n; ++k) out[(i + k) * stride] = r.u8();
            i += n;
        } else {
            const std::size_t n = std::size_t(control) - 0x80 + 3;
            const UInt8 v = r.u8();
            if (n > count - i) return false;
            for (std::size_t k = 0; k < n; ++k) out[(i + k) * stride] = v;
            i += n;
        }
        // One test after the run covers the reads within it: data that ends in the middle of a run
        // makes the whole element fail.
        if (!r.ok()) return false;
    }
    return true;
}

bool DecodeRgbElement(const Element& e, SInt32 n, const Element* mask, PrvIconFamilyDecoded& d) {
    const std::size_t count = std::size_t(n) * std::size_t(n);
    d.side = n;
    // Filling with 0xFF also sets alpha, so an element without a usable mask comes out opaque.
    d.rgba.assign(count * 4, 0xFF);
    // Exactly four bytes per pixel means uncoded data, such as 4096 bytes for side 32. Byte 0 of
    // each pixel is skipped and the other three become red, green and blue.
    if (e.data.size() == count * 4) {
        for (std::size_t i = 0; i < count; ++i) std::memcpy(&d.rgba[i * 4], &e.data[i * 4 + 1], 3);
    } else {
        ByteReader r(e.data.data(), e.data.size());
        // The 128-pixel element's coded data begins with four zero bytes.
        if (e.type == FourCC("it32") && r.at(0).u32be() == 0) r.skip(4);
        // The channels follow one another, all of red, then green, then blue, so the same reader
        // carries on from one to the next.
        for (int c = 0; c < 3; ++c)
            if (!UnpackChannel(r, count, d.rgba.data() + c, 4)) return false;
    }
    // A mask of any other length is ignored rather than treated as an error; DecodeLargest reports
    // such an image as only partly read.
    if (mask && mask->data.size() == count)
        for (std::size_t i = 0; i < count; ++i) d.rgba[i * 4 + 3] = mask->data[i];
    return true;
}

bool DecodePngElement(const Element& e, PrvIconFamilyDecoded& d) {
    GWorldPtr gw = nullptr;
    if (pv::graphics::DecodePNG(e.data, &gw) != noErr || !gw) return false;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    // Icons are square, so other pictures are refused. The side is taken from the picture and may
    // differ from the one its type stands for, which callers have to allow for.
    bool ok = w == h && w >= 1 && w <= kLargestSide;
    if (ok) {
        // Lives only inside this block, so the buffer is unlocked again before it is disposed of
        // below.
        pv::bridges::GWorldLock lock(gw);
        const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        const std::size_t rowBytes = std::size_t(PrvGetRowBytes(gw));
        d.side = w;
        d.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const UInt8* s = base + std::size_t(y) * rowBytes + std::size_t(x) * 4;
                UInt8* t = &d.rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
                // The buffer keeps alpha in byte 0, RGBA keeps it last.
                t[0] = s[1];
                t[1] = s[2];
                t[2] = s[3];
                t[3] = s[0];
            }
    }
    PrvDisposeGWorld(&gw);
    return ok;
}

// JPEG 2000 elements (a JP2 file or a bare code stream) through the JPEG 2000
// codec module, reading from the element's bytes only.
bool IsJp2(std::span<const UInt8> d) { return pv::jp2::IstJpeg2000(d); }

bool DecodeJp2Element(const Element& e, PrvIconFamilyDecoded& d) {
    // The codec takes the length as a signed 32-bit number, so larger data is refused before the
    // cast.
    if (e.data.empty() || e.data.size() > 0x7FFFFFFF) return false;
    RGBColor ramp[256];
    // Multiplying by 257 spreads 0 to 255 evenly over 16 bits: 255 * 257 is 65535. The codec
    // receives this as a plain grey ramp.
    for (int i = 0; i < 256; ++i) ramp[i] = RGBColor{UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
    GWorldPtr gw = nullptr;
    CTabHandle ctab = nullptr;
    bool cmyk = false;
    SInt32 w = 0, h = 0, depth = 0, kind = 0, iccLength = 0, xmlLength = 0, components = 0;
    Ptr icc = nullptr, xml = nullptr;
    double hres = 0, vres = 0;
    Handle iptc = nullptr;
    const SInt16 err = Jpeg2000Read(e.data.data(), SInt32(e.data.size()), FSSpec{}, gw, ctab, ramp, cmyk, w, h, depth,
                                    kind, icc, iccLength, xml, xmlLength, hres, vres, iptc, nullptr, components);
    // Released before the result is judged, because the codec can hand these blocks over whether
    // or not the picture is accepted; none of them is needed for an icon.
    if (icc) DisposePtr(icc);
    if (xml) DisposePtr(xml);
    if (iptc) Exitiptchdl(iptc);
    // CMYK pictures are refused, because the loop below reads the bytes as alpha, red, green and
    // blue.
    const bool ok = err == noErr && gw && !cmyk && w == h && w >= 1 && w <= kLargestSide;
    if (ok) {
        pv::bridges::GWorldLock lock(gw);
        const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        const std::size_t rowBytes = std::size_t(PrvGetRowBytes(gw));
        d.side = w;
        d.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                UInt8* t = &d.rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
                // Buffers 8 bits deep have one byte per pixel, taken as grey; any other depth is
                // read as four bytes.
                const UInt8* s = base + std::size_t(y) * rowBytes + std::size_t(x) * (depth == 8 ? 1 : 4);
                if (depth == 8) {
                    t[0] = t[1] = t[2] = s[0];
                    t[3] = 0xFF;
                } else {
                    t[0] = s[1];
                    t[1] = s[2];
                    t[2] = s[3];
                    // Byte 0 counts as alpha only when the picture has four components; otherwise
                    // it is ignored and the pixel is opaque.
                    t[3] = components == 4 ? s[0] : 0xFF;
                }
            }
    }
    PrvDisposeGWorld(&gw);
    PrvDisposeCTab(&ctab);
    return ok;
}

// 'ICN#' (32 pixels) and 'ics#' (16): the 1-bit image, then its mask.
bool DecodeOneBit(const Element& e, SInt32 side, PrvIconFamilyDecoded& d) {
    const std::size_t count = std::size_t(side) * std::size_t(side);
    // Two planes of one bit per pixel, count / 8 bytes each: side 32 needs 128 + 128 = 256 bytes,
    // side 16 needs 32 + 32 = 64. The exact length also keeps the indexing below in range.
    if (e.data.size() != count / 4) return false;
    d.side = side;
    d.rgba.assign(count * 4, 0);
    for (std::size_t i = 0; i < count; ++i) {
        // The leftmost pixel is the highest bit, so pixel 9 is bit 6 of byte 1. A set bit is black
        // in the image plane and opaque in the mask plane, which starts at byte count / 8.
        const bool black = (e.data[i / 8] >> (7 - i % 8)) & 1;
        const bool opaque = (e.data[count / 8 + i / 8] >> (7 - i % 8)) & 1;
        const UInt8 v = black ? 0 : 255;
        d.rgba[i * 4] = d.rgba[i * 4 + 1] = d.rgba[i * 4 + 2] = v;
        d.rgba[i * 4 + 3] = opaque ? 255 : 0;
    }
    return true;
}

// Element types by the side they are drawn at, largest first.
struct Kind {
    OSType type;
    SInt32 side;
    // Zero for types without a separate mask element; DecodeKind also uses a non-zero value to
    // recognise the run-length coded types.
    OSType mask;  // the 24-bit elements' mask
};
// The order matters. DecodeLargest takes the first readable entry, DecodeAtLeast stops once the
// sides drop below its goal, and among types of equal side the earlier one is preferred, so colour
// comes before the 1-bit icons.
constexpr Kind kKinds[] = {
    {FourCC("ic10"), 1024, 0},          {FourCC("ic09"), 512, 0},           {FourCC("ic14"), 512, 0},
    {FourCC("ic08"), 256, 0},           {FourCC("ic13"), 256, 0},           {FourCC("ic07"), 128, 0},
    {FourCC("it32"), 128, FourCC("t8mk")}, {FourCC("icp6"), 64, 0},         {FourCC("ic12"), 64, 0},
    {FourCC("ih32"), 48, FourCC("h8mk")}, {FourCC("ic11"), 32, 0},          {FourCC("icp5"), 32, 0},
    {FourCC("il32"), 32, FourCC("l8mk")}, {FourCC("ICN#"), 32, 0},          {FourCC("icp4"), 16, 0},
    {FourCC("is32"), 16, FourCC("s8mk")}, {FourCC("ics#"), 16, 0},
};

bool DecodeKind(const std::vector<Element>& elements, const Kind& k, PrvIconFamilyDecoded& d) {
    const Element* e = Find(elements, k.type);
    if (!e) return false;
    // The content is looked at before the type, so PNG or JPEG 2000 data is decoded under
    // whichever listed type it is stored. The type decides only for data that is neither.
    if (IsPng(e->data)) return DecodePngElement(*e, d);
    if (IsJp2(e->data)) return DecodeJp2Element(*e, d);
    if (k.type == FourCC("ICN#") || k.type == FourCC("ics#")) return DecodeOneBit(*e, k.side, d);
    if (k.mask) return DecodeRgbElement(*e, k.side, Find(elements, k.mask), d);
    const std::size_t count = std::size_t(k.side) * std::size_t(k.side);
    // Raw data is accepted for these two types only, and only at the exact length: 256 * 256 * 4 =
    // 262144 bytes for 'ic08'.
    if ((k.type == FourCC("ic08") || k.type == FourCC("ic09")) && e->data.size() == count * 4) {
        // Raw 32-bit pixels whose byte 0 is the mask.
        d.side = k.side;
        d.rgba.resize(count * 4);
        for (std::size_t i = 0; i < count; ++i) {
            std::memcpy(&d.rgba[i * 4], &e->data[i * 4 + 1], 3);
            d.rgba[i * 4 + 3] = e->data[i * 4];
        }
        return true;
    }
    return false;
}

// Walks kKinds from the top and stops at the first element that decodes. The wholeness is written
// only on success, so a caller has to give it a starting value itself.
bool DecodeLargest(const void* data, std::size_t length, PrvIconFamilyDecoded& d,
                   PrvIconFamilyWholeness* wholeness = nullptr) {
    std::vector<Element> elements;
    bool complete = false;
    if (!Elements(data, length, elements, &complete)) return false;
    bool failed = false;  // a larger element that is there could not be read
    for (const Kind& k : kKinds) {
        // Starts clean for every kind, since a failed attempt can leave a side and some pixels
        // behind.
        d = PrvIconFamilyDecoded();
        if (DecodeKind(elements, k, d)) {
            if (!wholeness) return true;
            const Element* e = Find(elements, k.type);
            const Element* mask = k.mask ? Find(elements, k.mask) : nullptr;
            // A mask that is absent takes nothing away from the image; one that is present with
            // the wrong length was not applied, so the result is incomplete.
            const bool maskRead = !mask || mask->data.size() == std::size_t(k.side) * std::size_t(k.side);
            if (!complete || failed || !maskRead) *wholeness = PrvIconFamilyWholeness::part;
            // The JPEG 2000 codec shows what it could decode of a cut code stream.
            else if (e && IsJp2(e->data)) *wholeness = PrvIconFamilyWholeness::unknown;
            else *wholeness = PrvIconFamilyWholeness::whole;
            return true;
        }
        // Remembers that an element existed but could not be decoded, so that a smaller image
        // found later is not reported as the whole family.
        failed = failed || Find(elements, k.type) != nullptr;
    }
    return false;
}

// The smallest readable element of at least the side (the largest when
// none is that large).
bool DecodeAtLeast(const void* data, std::size_t length, SInt32 side, PrvIconFamilyDecoded& d) {
    std::vector<Element> elements;
    if (!Elements(data, length, elements)) return false;
    bool found = false;
    for (const Kind& k : kKinds) {
        if (found && k.side < side) break;
        PrvIconFamilyDecoded candidate;
        if (!DecodeKind(elements, k, candidate)) continue;
        // The decoded side can be smaller than its type suggests, so it is tested again; the
        // larger image already found then stays.
        if (found && candidate.side < side) break;
        d = std::move(candidate);
        found = true;
    }
    return found;
}

}  // namespace

// True means that the data has a valid family header, even if no image could be decoded. types
// lists the elements in stored order, including duplicates and those that cannot be read.
bool PrvDecodeIconFamilyImages(const void* data, std::size_t length, std::vector<pv::ui::IconRefImage>& images,
                               std::vector<OSType>& types) {
    images.clear();
    types.clear();
    std::vector<Element> elements;
    if (!Elements(data, length, elements)) return false;
    for (const Element& e : elements) types.push_back(e.type);
    for (const Kind& k : kKinds) {
        // One image a side: the first readable element of it, largest first.
        if (std::any_of(images.begin(), images.end(), [&](const pv::ui::IconRefImage& i) { return i.side == k.side; }))
            continue;
        PrvIconFamilyDecoded d;
        // An image whose real side differs from its type is skipped, which leaves a later type of
        // the same side its chance.
        if (!DecodeKind(elements, k, d) || d.side != k.side) continue;
        pv::ui::IconRefImage image;
        image.side = d.side;
        image.argb.resize(std::size_t(d.side) * std::size_t(d.side));
        for (std::size_t i = 0; i < image.argb.size(); ++i) {
            const UInt8* px = &d.rgba[i * 4];
            // One 32-bit number per pixel with alpha on top: opaque red is 0xFFFF0000.
            image.argb[i] = (UInt32(px[3]) << 24) | (UInt32(px[0]) << 16) | (UInt32(px[1]) << 8) | UInt32(px[2]);
        }
        images.push_back(std::move(image));
    }
    return true;
}

namespace {

// ---- Custom icons

void Debuggermeldung(const char* text) { std::fprintf(stderr, "%s\n", text); }

// The family as the item's 'icns' resource -16455 and its custom-icon flag.
void SetIconResource(const FSSpec& item, Handle family) {
    constexpr ResID kCustomIconID = -16455;
    // Saved because opening and using the item's file changes the current resource file; it is set
    // back once that file is closed.
    const ResFileRefNum before = CurResFile();
    const ResFileRefNum file = FSpOpenResFile(&item, fsRdWrPerm);
    if (file == -1) return;
    UseResFile(file);
    // Get1Resource searches the current file only, so an icon with the same ID in another open
    // file is not touched.
    if (Handle old = Get1Resource(kFamilyType, kCustomIconID)) {
        RemoveResource(old);
        // A removed resource is no longer in the file's map, and its memory is then ours to free.
        DisposeHandle(old);
    }
    Handle copy = family;
    // AddResource hands the block to the Resource Manager, so a duplicate goes in and the caller
    // keeps ownership of family.
    if (HandToHand(&copy) != noErr) copy = nullptr;
    if (copy) {
        AddResource(copy, kFamilyType, kCustomIconID, Str255());
        if (ResError() != noErr) Debuggermeldung(" AddResource Failed");
        WriteResource(copy);
        if (ResError() != noErr) Debuggermeldung(" WriteResource Failed");
        // Detaching comes after the write, so the data is already in the file, and before the
        // close, so the copy is ours again to dispose of.
        DetachResource(copy);
        if (ResError() != noErr) Debuggermeldung(" DetachResource Failed");
        DisposeHandle(copy);
    }
    CloseResFile(file);
    UseResFile(before);
    FInfo info;
    if (FSpGetFInfo(&item, &info) == noErr) {
        // Only the custom-icon bit is added; the other Finder flags keep their values.
        info.fdFlags = UInt16(info.fdFlags | kHasCustomIcon);
        FSpSetFInfo(&item, &info);
    }
}

// MD5 (RFC 1321) in lower case, for the names of the thumbnail cache.
std::string Md5Hex(const std::string& text) {
    std::string hex = pv::foundation::Md5Hex(text.data(), text.size());
    for (char& c : hex) c = char(std::tolower(static_cast<unsigned char>(c)));
    return hex;
}

// The file address the desktop's file managers key thumbnails by: every
// byte outside the unreserved characters and "!$&'()*+,=:@/" escaped as
// %XX in capitals.
std::string FileUri(const std::string& path) {
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file://";
    // Taken as unsigned so that bytes from 0x80 up give c >> 4 between 8 and 15, a valid index
    // into the digits. A space becomes %20, and the two UTF-8 bytes C3 BC become %C3%BC.
    for (const unsigned char c : path) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        // strchr also matches the string's closing zero, so a zero byte has to be ruled out first
        // or it would pass unescaped.
        if (alnum || (c != 0 && std::strchr("-._~!$&'()*+,=:@/", c) != nullptr)) {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

// The image reduced to fit a square of side n (the mean of what each pixel
// covers, weighted by opacity); as it is when it is no larger.
Bytes Reduce(const PrvIconFamilyDecoded& d, SInt32 n, SInt32& side) {
    if (d.side <= n) {
        side = d.side;
        return d.rgba;
    }
    side = n;
    Bytes out(std::size_t(n) * std::size_t(n) * 4);
    const std::size_t s = std::size_t(d.side);
    for (SInt32 y = 0; y < n; ++y) {
        // Source rows y0 up to but not including y1 belong to output row y. From 1024 to 128 that
        // is 8 rows each; from 200 to 128, row 0 takes source row 0 and row 1 takes rows 1 and 2.
        // Since s is larger than n, no range is empty, and each source pixel is counted once.
        const std::size_t y0 = std::size_t(y) * s / std::size_t(n), y1 = std::size_t(y + 1) * s / std::size_t(n);
        for (SInt32 x = 0; x < n; ++x) {
            const std::size_t x0 = std::size_t(x) * s / std::size_t(n), x1 = std::size_t(x + 1) * s / std::size_t(n);
            UInt64 sum[4] = {0, 0, 0, 0};
            for (std::size_t sy = y0; sy < y1; ++sy)
                for (std::size_t sx = x0; sx < x1; ++sx) {
                    const UInt8* p = &d.rgba[(sy * s + sx) * 4];
                    // Weighting by alpha keeps the colour of transparent pixels from bleeding into
                    // the edges. Two opaque red and two transparent pixels give pure red with
                    // alpha (510 + 2) / 4 = 128.
                    for (int c = 0; c < 3; ++c) sum[c] += UInt64(p[c]) * p[3];
                    sum[3] += p[3];
                }
            UInt8* t = &out[(std::size_t(y) * std::size_t(n) + std::size_t(x)) * 4];
            const UInt64 count = UInt64(y1 - y0) * UInt64(x1 - x0);
            // Adding half the divisor rounds to the nearest value. A block that is fully
            // transparent has no weight to divide by and becomes white.
            for (int c = 0; c < 3; ++c) t[c] = sum[3] ? UInt8((sum[c] + sum[3] / 2) / sum[3]) : 255;
            t[3] = UInt8((sum[3] + count / 2) / count);
        }
    }
    return out;
}

// Writes the freedesktop thumbnails of the item (128 pixels in "normal",
// 256 in "large", 512 in "x-large" when the family has that much), each from
// the family's element of that size or the next larger one, with the item's
// address and modification time.
OSErr WriteThumbnails(const std::string& path, const struct stat& st, const void* family, std::size_t length) {
    std::string cache;
    // Only an absolute XDG_CACHE_HOME is used; a relative or empty one falls back to .cache in the
    // home directory.
    if (const char* c = std::getenv("XDG_CACHE_HOME"); c && *c == '/') {
        cache = c;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        cache = std::string(home) + "/.cache";
    } else {
        return fnfErr;
    }
    const std::string uri = FileUri(path);
    // The name depends on the address alone, so it is the same in all three folders, and setting
    // an icon again replaces the earlier thumbnail.
    const std::string name = Md5Hex(uri) + ".png";
    // Readers of the thumbnail compare these with the file to find out whether it is still
    // current, so the address here must be the same string that was hashed for the name.
    const std::vector<std::pair<std::string, std::string>> text{
        {"Thumb::URI", uri}, {"Thumb::MTime", std::to_string(static_cast<long long>(st.st_mtime))},
        {"Thumb::Size", std::to_string(static_cast<long long>(st.st_size))}, {"Software", "Pixvane"}};
    struct Size {
        const char* folder;
        SInt32 side;
    };
    for (const Size& size : {Size{"normal", 128}, Size{"large", 256}, Size{"x-large", 512}}) {
        PrvIconFamilyDecoded d;
        // A family without a readable element is not an error here; nothing is written for it.
        if (!DecodeAtLeast(family, length, size.side, d)) return noErr;
        // Applies to "x-large" only. The two smaller folders get a thumbnail even from a smaller
        // family, at its own size: a family ending at 128 puts a 128-pixel picture into "large" as
        // well.
        if (size.side > 256 && d.side < size.side) continue;
        const std::string folder = cache + "/thumbnails/" + size.folder;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) return pv::files::ErrnoToOSErr(ec.value());
        ::chmod((cache + "/thumbnails").c_str(), 0700);
        ::chmod(folder.c_str(), 0700);
        SInt32 side = 0;
        const Bytes pixels = Reduce(d, size.side, side);
        const Bytes png = EncodePng(pixels, side, text);
        if (png.empty()) return memFullErr;
        // The thumbnails are written one after the other; if a later one fails, those already
        // written stay.
        const OSErr err = pv::files::WriteFileAtomically(folder + "/" + name, png.data(), png.size(), 0600);
        if (err != noErr) return err;
    }
    return noErr;
}

}  // namespace

// Scales to fit a square of side n, centred, and never enlarges. For 200 x 100 and n = 128 the
// factor is 0.64, giving 128 x 64 at (0, 32). A width or height of zero or less gives an empty
// rectangle.
PrvIconFit PrvIconFitRect(double width, double height, double n) {
    if (width <= 0 || height <= 0) return {0, 0, 0, 0};
    const double s = std::min({n / width, n / height, 1.0});
    // Very thin pictures keep at least one unit: 1000 x 2 in 32 would be 0.064 high and becomes 1,
    // placed at y = 15.5.
    const double w = std::max(width * s, 1.0), h = std::max(height * s, 1.0);
    return {(n - w) / 2, (n - h) / 2, w, h};
}

// Builds the complete new family in a separate buffer and copies it back at the end, so the
// arguments are fully checked before the handle changes. Null data is allowed with length 0 and
// stores an empty element.
OSErr PrvSetIconFamilyData(Handle family, OSType type, const void* data, std::size_t length) {
    if (!family || !*family || (!data && length)) return paramErr;
    const Size size = GetHandleSize(family);
    if (size < Size(kHeader) || length > 0x7FFFFFF0u) return paramErr;
    std::vector<Element> elements;
    // These views point into the family's block, so the handle must not be resized until
    // everything has been copied into out.
    if (!Elements(*family, std::size_t(size), elements)) return paramErr;
    // The family again: every other element kept, this one replaced or added
    // at the end.
    Bytes out(kHeader);
    PutBigEndian(out.data(), kFamilyType);
    bool replaced = false;
    auto append = [&](OSType t, const UInt8* d, std::size_t n) {
        const std::size_t at = out.size();
        // Resizing can move the buffer, so only the offset is kept across it and the addresses are
        // taken afterwards.
        out.resize(at + 8 + n);
        PutBigEndian(&out[at], t);
        PutBigEndian(&out[at + 4], UInt32(8 + n));
        if (n) std::memcpy(&out[at + 8], d, n);
    };
    for (const Element& e : elements) {
        if (e.type == type) {
            // The new data takes the place of the first element of this type; further duplicates
            // are dropped, so the type occurs once afterwards.
            if (!replaced) append(type, static_cast<const UInt8*>(data), length);
            replaced = true;
        } else {
            append(e.type, e.data.data(), e.data.size());
        }
    }
    if (!replaced) append(type, static_cast<const UInt8*>(data), length);
    if (out.size() > 0x7FFFFFFFu) return memFullErr;
    // The total is known only now that all elements are in; the four bytes were zero until here.
    PutBigEndian(&out[4], UInt32(out.size()));
    SetHandleSize(family, Size(out.size()));
    if (MemError() != noErr || GetHandleSize(family) != Size(out.size())) return memFullErr;
    // The master pointer is read afresh, because SetHandleSize may have moved the block.
    std::memcpy(*family, out.data(), out.size());
    return noErr;
}

// Returns a new handle that the caller has to dispose of, holding the data without its element
// header. Null means no valid family, no such element or no memory; an empty element gives a
// handle of size zero.
Handle PrvGetIconFamilyData(Handle family, OSType type) {
    if (!family || !*family) return nullptr;
    std::vector<Element> elements;
    if (!Elements(*family, std::size_t(GetHandleSize(family)), elements)) return nullptr;
    const Element* e = Find(elements, type);
    if (!e) return nullptr;
    Handle h = NewHandle(Size(e->data.size()));
    if (h && !e->data.empty()) std::memcpy(*h, e->data.data(), e->data.size());
    return h;
}

// Buffers that are null, of the wrong depth or of the wrong size are left out without an error, so
// the result may be a header alone. The caller owns the returned handle.
Handle PrvBuildIconFamily(GWorldPtr il32, GWorldPtr l8mk, GWorldPtr ih32, GWorldPtr h8mk, GWorldPtr it32,
                          GWorldPtr t8mk, GWorldPtr ic08, GWorldPtr ic08mask, GWorldPtr ic09, GWorldPtr ic09mask) {
    Handle family = NewFamily();
    if (!family) return nullptr;
    struct Small {
        GWorldPtr colour, mask;
        SInt32 side;
        OSType colourType, maskType;
    };
    for (const Small& s : {Small{il32, l8mk, 32, FourCC("il32"), FourCC("l8mk")},
                           Small{ih32, h8mk, 48, FourCC("ih32"), FourCC("h8mk")},
                           Small{it32, t8mk, 128, FourCC("it32"), FourCC("t8mk")}}) {
        Pixels p;
        // Colour and mask are added independently here, so one can be present without the other;
        // the large elements below need both, because they merge them into one picture.
        if (PixelsOf(s.colour, 32, s.side, p)) Add(family, s.colourType, ColourElement(p));
        if (PixelsOf(s.mask, 8, s.side, p)) Add(family, s.maskType, MaskElement(p));
    }
    struct Large {
        GWorldPtr colour, mask;
        SInt32 side;
        OSType type;
    };
    for (const Large& l : {Large{ic08, ic08mask, 256, FourCC("ic08")}, Large{ic09, ic09mask, 512, FourCC("ic09")}}) {
        Pixels c, m;
        if (PixelsOf(l.colour, 32, l.side, c) && PixelsOf(l.mask, 8, l.side, m))
            Add(family, l.type, LargeElement(ColourElement(c), MaskElement(m), l.side));
    }
    return family;
}

Handle PrvMakeIconFamily(GWorldPtr colour, GWorldPtr mask, bool frame, bool ignoreMask, const FSSpec* profile) {
    Handle family = NewFamily();
    // Anything but a 32-bit colour buffer still yields a family, just without elements; null is
    // returned only when the handle itself could not be made.
    if (!family || !colour || PrvGetPixelDepth(colour) != 32) return family;
    CGImageRef image = nullptr;
    {
        pv::bridges::GWorldLock lock(colour);
        image = PrvCreateImageFromGWorld(colour, false);
    }
    (void)profile;  // the pixels are drawn as they are
    CGImageRef maskImage = nullptr;
    if (mask && !ignoreMask) {
        maskImage = MaskImage(mask);
        // A frame is drawn only for pictures without a mask of their own. This holds even when
        // MaskImage then fails and the whole picture area becomes opaque.
        frame = false;
    }
    if (!image) {
        PrvReleaseImage(&maskImage);
        return family;
    }
    struct Small {
        SInt32 side;
        OSType colourType, maskType;
    };
    for (const Small& s : {Small{32, FourCC("il32"), FourCC("l8mk")}, Small{48, FourCC("ih32"), FourCC("h8mk")},
                           Small{128, FourCC("it32"), FourCC("t8mk")}}) {
        Add(family, s.colourType, DrawColour(image, s.side, frame));
        Add(family, s.maskType, DrawMask(image, maskImage, s.side));
    }
    for (const auto& [side, type] : {std::pair{SInt32(256), FourCC("ic08")}, std::pair{SInt32(512), FourCC("ic09")}}) {
        const Bytes c = DrawColour(image, side, frame);
        const Bytes m = DrawMask(image, maskImage, side);
        // LargeElement indexes both buffers in full, so a failed drawing of either one leaves the
        // element out.
        if (!c.empty() && !m.empty()) Add(family, type, LargeElement(c, m, side));
    }
    PrvReleaseImage(&maskImage);
    PrvReleaseImage(&image);
    return family;
}

// Gives the side of the image that PrvRenderIconFamily would draw, which is the decoded picture's
// own side; 0 when nothing can be read. It decodes the whole image to find out.
SInt32 PrvIconFamilySide(const void* data, std::size_t length) {
    PrvIconFamilyDecoded d;
    return DecodeLargest(data, length, d) ? d.side : 0;
}

OSErr PrvRenderIconFamily(const void* data, std::size_t length, GWorldPtr* buffer, PrvIconFamilyWholeness* wholeness) {
    if (!buffer) return paramErr;
    *buffer = nullptr;
    // The starting value for every early return; DecodeLargest replaces it only when an image was
    // read.
    if (wholeness) *wholeness = PrvIconFamilyWholeness::unknown;
    PrvIconFamilyDecoded d;
    if (!DecodeLargest(data, length, d, wholeness) || d.side < 1) return pv::graphics::codecBadDataErr;
    const SInt32 err = PrvNewGWorld(buffer, d.side, d.side, 32, nullptr);
    if (err != noErr || !*buffer) {
        // A failed call may still have left something in *buffer; disposing of it here means the
        // caller has nothing to free after an error.
        PrvDisposeGWorld(buffer);
        return OSErr(err != noErr ? err : memFullErr);
    }
    pv::bridges::GWorldLock lock(*buffer);
    auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(*buffer));
    const std::size_t rowBytes = std::size_t(PrvGetRowBytes(*buffer));
    for (SInt32 y = 0; y < d.side; ++y)
        for (SInt32 x = 0; x < d.side; ++x) {
            const UInt8* s = &d.rgba[(std::size_t(y) * std::size_t(d.side) + std::size_t(x)) * 4];
            UInt8* t = base + std::size_t(y) * rowBytes + std::size_t(x) * 4;
            // Fully transparent pixels are stored as white whatever colour they carried, so code
            // that ignores byte 0 shows a white background.
            if (s[3] == 0) {
                t[0] = 0;
                t[1] = t[2] = t[3] = 0xFF;
            } else {
                t[0] = s[3];
                t[1] = s[0];
                t[2] = s[1];
                t[3] = s[2];
            }
        }
    return noErr;
}

// Errors about the item come before those about the family: a path that does not exist is reported
// even if family is null.
OSErr PrvSetCustomIcon(const FSSpec& item, Handle family) {
    std::string path;
    OSErr err = pv::files::SpecToPath(item, path);
    if (err != noErr) return err;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return pv::files::ErrnoToOSErr(errno);
    if (!family || !*family) return paramErr;
    // The list itself is not used; the call only proves that the handle holds a valid family
    // before anything is written.
    std::vector<Element> elements;
    if (!Elements(*family, std::size_t(GetHandleSize(family)), elements)) return paramErr;

    // An item that already carries resources keeps the family with them.
    pv::files::SidecarData sidecar;
    // Limited to regular files whose sidecar really contains resources; other items get the
    // thumbnails only. Trouble while writing the resource does not change the result returned
    // here.
    if (S_ISREG(st.st_mode) && pv::files::ReadSidecar(path, sidecar) == noErr &&
        pv::files::ResourceForkHasResources(sidecar.resourceFork))
        SetIconResource(item, family);

    // WriteThumbnails works on the raw pointer, so the block is locked to keep it in place. The
    // earlier state is restored before the error is looked at, so every way out leaves the handle
    // as it came.
    const SInt8 state = HGetState(family);
    HLock(family);
    err = WriteThumbnails(path, st, *family, std::size_t(GetHandleSize(family)));
    HSetState(family, state);
    if (err != noErr) return err;
    PrvNotifyFinder(item);
    return noErr;
}

// Only the 'fupd' event is handled; any other ID reports that there is no process to receive it.
OSErr PrvSendFinderAliasEvent(AliasHandle alias, OSType eventID) {
    if (!alias) return paramErr;
    if (eventID == FourCC("fupd")) return PrvFinderUpdateAlias(alias);
    return kPrvProcessNotFoundErr;
}

// Makes a new 8-bit buffer of the same size with the values reversed, so 0 becomes 255 and 255
// becomes 0. The caller owns it; the source is only read.
GWorldPtr PrvIconMaskFromAlpha(GWorldPtr alpha) {
    if (!alpha || PrvGetPixelDepth(alpha) != 8) return nullptr;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(alpha, &breite, &hoehe);
    RGBColor grau[256];
    for (int i = 0; i < 256; ++i) grau[i] = {UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
    CTabHandle tabelle = nullptr;
    if (PrvNewCTab(grau, &tabelle, 8) != noErr) return nullptr;
    GWorldPtr maske = nullptr;
    const SInt32 err = PrvNewGWorld(&maske, breite, hoehe, 8, tabelle);
    // Disposed of before the result is tested, so the table is released whether or not the buffer
    // was made.
    PrvDisposeCTab(&tabelle);
    if (err != noErr || !maske) return nullptr;
    pv::bridges::GWorldLock la(alpha), lm(maske);
    const auto* s = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(alpha));
    auto* d = reinterpret_cast<UInt8*>(PrvGetBaseAddr(maske));
    const std::size_t sr = std::size_t(PrvGetRowBytes(alpha)), dr = std::size_t(PrvGetRowBytes(maske));
    for (SInt32 y = 0; y < hoehe; ++y)
        for (SInt32 x = 0; x < breite; ++x)
            d[std::size_t(y) * dr + std::size_t(x)] = UInt8(255 - s[std::size_t(y) * sr + std::size_t(x)]);
    return maske;
}
