#include "bridges/PrvImageIO.h"

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <libheif/heif.h>
#include <webp/decode.h>

#include <ImfArray.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"

namespace {

using pv::bytes::ByteReader;

// Decoded pixels, 8 bits per sample in the order red, green, blue, alpha.
struct Rgba {
    SInt32 width = 0;
    SInt32 height = 0;
    std::vector<UInt8> pixels;
};

bool SizeAllowed(SInt64 width, SInt64 height) {
    return width >= 0 && height >= 0 && width <= kPrvMaxGWorldSide && height <= kPrvMaxGWorldSide &&
           width * height <= pv::graphics::MaxImagePixels();
}

enum class Decoded { ok, undecodable, tooLarge };

Decoded WebpSize(const UInt8* data, std::size_t length, SInt32& width, SInt32& height) {
    int w = 0, h = 0;
    if (!WebPGetInfo(data, length, &w, &h)) return Decoded::undecodable;
    width = w;
    height = h;
    return SizeAllowed(w, h) ? Decoded::ok : Decoded::tooLarge;
}

Decoded DecodeWebp(const UInt8* data, std::size_t length, Rgba& out) {
    const Decoded size = WebpSize(data, length, out.width, out.height);
    if (size != Decoded::ok) return size;
    const std::size_t stride = std::size_t(out.width) * 4;
    out.pixels.resize(stride * std::size_t(out.height));
    if (!WebPDecodeRGBAInto(data, length, out.pixels.data(), out.pixels.size(), int(stride)))
        return Decoded::undecodable;
    return Decoded::ok;
}

// A libheif context over the data, with the library's own limit on a side
// set to ours; the pixel count is checked before anything is decoded.
struct HeifSource {
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    ~HeifSource() {
        if (image) heif_image_release(image);
        if (handle) heif_image_handle_release(handle);
        if (context) heif_context_free(context);
    }
    bool Open(const UInt8* data, std::size_t length) {
        if (!context) return false;
        heif_context_set_maximum_image_size_limit(context, int(kPrvMaxGWorldSide));
        if (heif_context_read_from_memory_without_copy(context, data, length, nullptr).code != heif_error_Ok)
            return false;
        return heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok && handle;
    }
};

Decoded HeifSize(HeifSource& source, const UInt8* data, std::size_t length, SInt32& width, SInt32& height) {
    if (!source.Open(data, length)) return Decoded::undecodable;
    const int w = heif_image_handle_get_width(source.handle);
    const int h = heif_image_handle_get_height(source.handle);
    if (w < 0 || h < 0) return Decoded::undecodable;
    width = w;
    height = h;
    return SizeAllowed(w, h) ? Decoded::ok : Decoded::tooLarge;
}

Decoded DecodeHeif(const UInt8* data, std::size_t length, Rgba& out) {
    HeifSource source;
    const Decoded size = HeifSize(source, data, length, out.width, out.height);
    if (size != Decoded::ok) return size;
    if (heif_decode_image(source.handle, &source.image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
                .code != heif_error_Ok ||
        !source.image)
        return Decoded::undecodable;
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(source.image, heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(source.image, heif_channel_interleaved);
    const int h = heif_image_get_height(source.image, heif_channel_interleaved);
    if (!plane || w != out.width || h != out.height || stride < w * 4) return Decoded::undecodable;
    const std::size_t row = std::size_t(w) * 4;
    out.pixels.resize(row * std::size_t(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(out.pixels.data() + std::size_t(y) * row, plane + std::size_t(y) * std::size_t(stride), row);
    return Decoded::ok;
}

// The OpenEXR library reads through a stream; this one serves the bytes
// through the bounded byte reader and throws past their end.
class ExrMemoryStream : public Imf::IStream {
public:
    ExrMemoryStream(const UInt8* data, std::size_t length) : Imf::IStream("image data"), bytes_(data, length) {}
    bool read(char c[], int n) override {
        if (n < 0 || position_ > bytes_.size() || std::size_t(n) > bytes_.size() - position_)
            throw Iex::InputExc("Unexpected end of image data.");
        ByteReader at = bytes_.at(position_);
        if (!at.bytes(c, std::size_t(n))) throw Iex::InputExc("Unexpected end of image data.");
        position_ += std::size_t(n);
        return position_ < bytes_.size();
    }
    uint64_t tellg() override { return position_; }
    void seekg(uint64_t pos) override { position_ = std::size_t(pos); }
    void clear() override {}

private:
    ByteReader bytes_;
    std::size_t position_ = 0;
};

UInt8 LinearTo8(float v) {
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    return UInt8(std::lround(v * 255.0f));
}

Decoded ExrSize(Imf::RgbaInputFile& file, SInt32& width, SInt32& height) {
    const Imath::Box2i window = file.dataWindow();
    const SInt64 w = SInt64(window.max.x) - window.min.x + 1;
    const SInt64 h = SInt64(window.max.y) - window.min.y + 1;
    if (w < 0 || h < 0) return Decoded::undecodable;
    width = SInt32(std::min<SInt64>(w, 0x7FFFFFFF));
    height = SInt32(std::min<SInt64>(h, 0x7FFFFFFF));
    return SizeAllowed(w, h) ? Decoded::ok : Decoded::tooLarge;
}

Decoded DecodeExr(const UInt8* data, std::size_t length, Rgba& out) {
    try {
        ExrMemoryStream stream(data, length);
        Imf::RgbaInputFile file(stream, 1);
        const Decoded size = ExrSize(file, out.width, out.height);
        if (size != Decoded::ok) return size;
        if (out.width == 0 || out.height == 0) return Decoded::ok;
        const Imath::Box2i window = file.dataWindow();
        Imf::Array2D<Imf::Rgba> pixels(out.height, out.width);
        file.setFrameBuffer(&pixels[0][0] - window.min.x - std::ptrdiff_t(window.min.y) * out.width, 1,
                            std::size_t(out.width));
        file.readPixels(window.min.y, window.max.y);
        out.pixels.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
        UInt8* p = out.pixels.data();
        const bool alpha = (file.channels() & Imf::WRITE_A) != 0;
        for (SInt32 y = 0; y < out.height; ++y)
            for (SInt32 x = 0; x < out.width; ++x) {
                const Imf::Rgba& s = pixels[y][x];
                *p++ = LinearTo8(s.r);
                *p++ = LinearTo8(s.g);
                *p++ = LinearTo8(s.b);
                *p++ = alpha ? LinearTo8(s.a) : 255;
            }
        return Decoded::ok;
    } catch (...) {
        return Decoded::undecodable;
    }
}

// Runs the JPEG XL decoder up to the basic information (the size) and, when
// `out` is given, on to the whole image as 8-bit RGBA.
Decoded DecodeJxl(const UInt8* data, std::size_t length, SInt32& width, SInt32& height, Rgba* out) {
    JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    if (!decoder) return Decoded::undecodable;
    const int events = JXL_DEC_BASIC_INFO | (out ? JXL_DEC_FULL_IMAGE : 0);
    if (JxlDecoderSubscribeEvents(decoder.get(), events) != JXL_DEC_SUCCESS) return Decoded::undecodable;
    if (JxlDecoderSetInput(decoder.get(), data, length) != JXL_DEC_SUCCESS) return Decoded::undecodable;
    JxlDecoderCloseInput(decoder.get());
    const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(decoder.get(), &info) != JXL_DEC_SUCCESS) return Decoded::undecodable;
            width = SInt32(std::min<uint32_t>(info.xsize, 0x7FFFFFFF));
            height = SInt32(std::min<uint32_t>(info.ysize, 0x7FFFFFFF));
            if (!SizeAllowed(info.xsize, info.ysize)) return Decoded::tooLarge;
            if (!out) return Decoded::ok;
            out->width = width;
            out->height = height;
        } else if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            std::size_t size = 0;
            if (!out || JxlDecoderImageOutBufferSize(decoder.get(), &format, &size) != JXL_DEC_SUCCESS ||
                size != std::size_t(out->width) * std::size_t(out->height) * 4)
                return Decoded::undecodable;
            out->pixels.resize(size);
            if (JxlDecoderSetImageOutBuffer(decoder.get(), &format, out->pixels.data(), size) != JXL_DEC_SUCCESS)
                return Decoded::undecodable;
        } else if (status == JXL_DEC_FULL_IMAGE) {
            return out && !out->pixels.empty() ? Decoded::ok : Decoded::undecodable;
        } else {
            // Errors, input that ends early, and a stream that ends
            // without its image.
            return Decoded::undecodable;
        }
    }
}

Decoded Decode(const UInt8* data, std::size_t length, Rgba& out) {
    switch (PrvImportKindOf(data, length)) {
        case PrvImportKind::webp: return DecodeWebp(data, length, out);
        case PrvImportKind::heif: return DecodeHeif(data, length, out);
        case PrvImportKind::openexr: return DecodeExr(data, length, out);
        case PrvImportKind::jpegxl: return DecodeJxl(data, length, out.width, out.height, &out);
        case PrvImportKind::none: break;
    }
    return Decoded::undecodable;
}

}  // namespace

PrvImportKind PrvImportKindOf(const void* data, std::size_t length) {
    if (!data) return PrvImportKind::none;
    const ByteReader b(data, length);
    const OSType first = b.at(0).fourcc();
    const OSType second = b.at(4).fourcc();
    const OSType third = b.at(8).fourcc();
    if (first == FourCC("RIFF") && third == FourCC("WEBP")) return PrvImportKind::webp;
    if (first == 0x762F3101) return PrvImportKind::openexr;
    if ((first >> 16) == 0xFF0A || (first == 0x0000000C && second == FourCC("JXL ") && third == 0x0D0A870A))
        return PrvImportKind::jpegxl;
    if (second == FourCC("ftyp")) {
        static constexpr OSType kBrands[] = {FourCC("heic"), FourCC("heix"), FourCC("hevc"), FourCC("hevx"),
                                             FourCC("heim"), FourCC("heis"), FourCC("mif1"), FourCC("msf1"),
                                             FourCC("avif"), FourCC("avis")};
        for (OSType brand : kBrands)
            if (third == brand) return PrvImportKind::heif;
    }
    return PrvImportKind::none;
}

OSErr PrvGetImageDataSize(const void* data, std::size_t length, SInt32* width, SInt32* height) {
    if (width) *width = 0;
    if (height) *height = 0;
    const auto* bytes = static_cast<const UInt8*>(data);
    SInt32 w = 0, h = 0;
    Decoded size = Decoded::undecodable;
    switch (PrvImportKindOf(data, length)) {
        case PrvImportKind::webp: size = WebpSize(bytes, length, w, h); break;
        case PrvImportKind::heif: {
            HeifSource source;
            size = HeifSize(source, bytes, length, w, h);
            break;
        }
        case PrvImportKind::openexr:
            try {
                ExrMemoryStream stream(bytes, length);
                Imf::RgbaInputFile file(stream, 1);
                size = ExrSize(file, w, h);
            } catch (...) {
                size = Decoded::undecodable;
            }
            break;
        case PrvImportKind::jpegxl: size = DecodeJxl(bytes, length, w, h, nullptr); break;
        case PrvImportKind::none: break;
    }
    if (size == Decoded::undecodable) return kPrvImageUndecodable;
    if (width) *width = w;
    if (height) *height = h;
    return noErr;
}

OSErr PrvImportImageData(const void* data, std::size_t length, GWorldPtr* buffer, SInt16* depth, SInt32* width,
                         SInt32* height) {
    if (buffer) *buffer = nullptr;
    if (depth) *depth = 0;
    if (width) *width = 0;
    if (height) *height = 0;
    if (!buffer) return paramErr;
    Rgba image;
    const Decoded result = Decode(static_cast<const UInt8*>(data), length, image);
    if (result == Decoded::undecodable) return kPrvImageUndecodable;
    if (result == Decoded::tooLarge) return memFullErr;
    if (depth) *depth = 32;
    if (image.width < 1 || image.height < 1) return noErr;
    const SInt32 err = PrvNewGWorld(buffer, image.width, image.height, 32, nullptr);
    if (err != noErr || !*buffer) {
        PrvDisposeGWorld(buffer);
        *buffer = nullptr;
        return OSErr(err != noErr ? err : memFullErr);
    }
    PrvLockGWorld(*buffer);
    auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(*buffer));
    const std::size_t rowBytes = std::size_t(PrvGetRowBytes(*buffer));
    const UInt8* s = image.pixels.data();
    for (SInt32 y = 0; y < image.height; ++y) {
        UInt8* d = base + std::size_t(y) * rowBytes;
        for (SInt32 x = 0; x < image.width; ++x, s += 4, d += 4) {
            // Over white: the colour weighted by alpha, white by the rest.
            const unsigned a = s[3];
            d[0] = 0;
            for (int c = 0; c < 3; ++c) d[c + 1] = UInt8((s[c] * a + 255u * (255u - a) + 127u) / 255u);
        }
    }
    PrvUnlockGWorld(*buffer);
    if (width) *width = image.width;
    if (height) *height = image.height;
    return noErr;
}
