#include "bridges/PrvImageIO.h"

#include <jxl/decode.h>
#include <jxl/decode_cxx.h>
#include <libheif/heif.h>
#include <webp/decode.h>
#include <webp/demux.h>
#include <zlib.h>

#include <IexThrowErrnoExc.h>
#include <ImfArray.h>
#include <ImfChannelList.h>
#include <ImfDeepCompositing.h>
#include <ImfDeepFrameBuffer.h>
#include <ImfDeepScanLineInputFile.h>
#include <ImfDeepTiledInputFile.h>
#include <ImfIO.h>
#include <ImfHeader.h>
#include <ImfRgbaFile.h>
#include <ImfStandardAttributes.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "platform/bytes/ByteReader.h"
#include "platform/bytes/ByteWriter.h"
#include "platform/memory/MacMemory.h"
#include "platform/graphics/ImageFiles.h"

namespace {

using pv::bytes::ByteReader;

// An allocator whose buffers are not filled when they are made: the
// decoders write every pixel they keep, and memory a decoder never reaches
// (a file that claims a large picture and ends early) is never touched, so
// it takes no room.
template <class T>
struct UnfilledAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnfilledAllocator<U>;
    };
    UnfilledAllocator() = default;
    template <class U>
    UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Decoded pixels, 8 bits per sample in the order red, green, blue, alpha.
struct Rgba {
    SInt32 width = 0;
    SInt32 height = 0;
    std::vector<UInt8, UnfilledAllocator<UInt8>> pixels;
};

bool SizeAllowed(SInt64 width, SInt64 height) {
    if (width > kPrvMaxGWorldSide || height > kPrvMaxGWorldSide) {
        pv::graphics::NotePictureSides(width, height, kPrvMaxGWorldSide);
        return false;
    }
    return width >= 0 && height >= 0 && !pv::graphics::PictureTooLarge(width, height);
}

enum class Decoded { ok, undecodable, tooLarge };

Decoded WebpSize(const UInt8* data, std::size_t length, SInt32& width, SInt32& height) {
    int w = 0, h = 0;
    if (!WebPGetInfo(data, length, &w, &h)) return Decoded::undecodable;
    width = w;
    height = h;
    return SizeAllowed(w, h) ? Decoded::ok : Decoded::tooLarge;
}

// Frame `index` of an animation as the animation shows it: the frames up to
// it composed onto the canvas (transparent where none covers it), at the
// canvas's size.
Decoded DecodeWebpAnimation(const UInt8* data, std::size_t length, SInt32 index, Rgba& out) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return Decoded::undecodable;
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    const WebPData webp{data, length};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&webp, &options);
    if (!decoder) return Decoded::undecodable;
    Decoded result = Decoded::undecodable;
    WebPAnimInfo info;
    uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (WebPAnimDecoderGetInfo(decoder, &info) && SInt64(info.canvas_width) == out.width &&
        SInt64(info.canvas_height) == out.height && index >= 0 && UInt32(index) < info.frame_count) {
        bool decoded = true;
        for (SInt32 i = 0; i <= index && decoded; ++i)
            decoded = WebPAnimDecoderGetNext(decoder, &canvas, &timestamp) && canvas;
        if (decoded) {
            out.pixels.assign(canvas, canvas + std::size_t(out.width) * std::size_t(out.height) * 4);
            result = Decoded::ok;
        }
    }
    WebPAnimDecoderDelete(decoder);
    return result;
}

Decoded DecodeWebp(const UInt8* data, std::size_t length, SInt32 index, Rgba& out) {
    const Decoded size = WebpSize(data, length, out.width, out.height);
    if (size != Decoded::ok) return size;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, length, &features) != VP8_STATUS_OK) return Decoded::undecodable;
    if (features.has_animation) return DecodeWebpAnimation(data, length, index, out);
    if (index != 0) return Decoded::undecodable;
    const std::size_t stride = std::size_t(out.width) * 4;
    out.pixels.resize(stride * std::size_t(out.height));
    if (!WebPDecodeRGBAInto(data, length, out.pixels.data(), out.pixels.size(), int(stride)))
        return Decoded::undecodable;
    return Decoded::ok;
}

// The frames of a WebP file: 1 for a still image, 0 when it cannot be read.
SInt32 WebpFrameCount(const UInt8* data, std::size_t length) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, length, &features) != VP8_STATUS_OK) return 0;
    if (!features.has_animation) return 1;
    const WebPData webp{data, length};
    WebPDemuxer* demux = WebPDemux(&webp);
    if (!demux) return 0;
    const UInt32 frames = WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT);
    WebPDemuxDelete(demux);
    return SInt32(std::min<UInt32>(frames, 0x7FFFFFFF));
}

// The size and type of the ISO box at the reader's position, with the reader
// moved to its content; the content runs to the end of the data when the
// size says so (0). False when the box does not fit.
bool Isobox(ByteReader& r, OSType& typ, std::size_t& inhalt) {
    const std::size_t anfang = r.position();
    UInt64 groesse = r.u32be();
    typ = r.fourcc();
    if (groesse == 1) groesse = r.u64be();
    else if (groesse == 0) groesse = r.remaining() + (r.position() - anfang);
    const std::size_t kopf = r.position() - anfang;
    if (!r.ok() || groesse < kopf || groesse - kopf > r.remaining()) return false;
    inhalt = std::size_t(groesse - kopf);
    return true;
}

// Hands each box inside the first top-level 'meta' box of the HEIF data to
// visit(type, content) in file order (the library reads that box alone);
// visit returns false to stop the walk. False when a box before the end
// does not fit in its parent, or when there is no 'meta' box: what the
// visits saw up to then is all there is.
template <typename Visit>
bool HeifMetaBoxes(const UInt8* data, std::size_t length, Visit&& visit) {
    ByteReader datei(data, length);
    while (datei.remaining() >= 8) {
        OSType typ = 0;
        std::size_t inhalt = 0;
        if (!Isobox(datei, typ, inhalt)) return false;
        ByteReader meta = datei.sub(inhalt);
        if (typ != FourCC("meta")) continue;
        meta.skip(4);  // version and flags
        while (meta.remaining() >= 8) {
            OSType kind = 0;
            std::size_t n = 0;
            if (!Isobox(meta, kind, n)) return false;
            if (!visit(kind, meta.sub(n))) return true;
        }
        return true;
    }
    return false;
}

// Each item entry ('infe' of version 2 or 3) of an item information box
// ('iinf') as its id and item type, until entry returns false or a box
// does not fit.
template <typename Entry>
void HeifItemEntries(ByteReader iinf, Entry&& entry) {
    const UInt8 version = iinf.u8();
    iinf.skip(3 + (version == 0 ? 2 : 4));  // flags and the entry count; the boxes follow
    while (iinf.remaining() >= 8) {
        OSType art = 0;
        std::size_t m = 0;
        if (!Isobox(iinf, art, m)) return;
        ByteReader infe = iinf.sub(m);
        const UInt8 v = infe.u8();
        if (art != FourCC("infe") || v < 2) continue;
        infe.skip(3);
        const UInt32 id = v == 2 ? infe.u16be() : infe.u32be();
        infe.skip(2);  // protection index
        const OSType itemType = infe.fourcc();
        if (infe.ok() && !entry(id, itemType)) return;
    }
}

// True when the HEIF data holds an overlay item ('iovl'). libheif 1.15 makes
// an overlay's canvas as large as the overlay's own fields say, past the
// size limit set on the context, so such files are not handed to it.
bool HeifHasOverlay(const UInt8* data, std::size_t length) {
    bool overlay = false;
    HeifMetaBoxes(data, length, [&overlay](OSType kind, ByteReader box) {
        if (kind == FourCC("iinf"))
            HeifItemEntries(box, [&overlay](UInt32, OSType itemType) {
                overlay = itemType == FourCC("iovl");
                return !overlay;
            });
        return !overlay;
    });
    return overlay;
}

// What the HEIF checks below read of the file's items: each item's type
// and where its data lies (the item locations, 'iloc'), the primary item,
// and the item data box ('idat').
struct HeifItem {
    OSType type = 0;
    UInt16 method = 0;  // 0 in the file, 1 in the item data box
    std::vector<std::pair<UInt64, UInt64>> extents;  // offset (with the base), length
    bool located = false;
    SInt64 width = -1, height = -1;  // its spatial extents ('ispe'), -1 without
};
struct HeifLayout {
    bool read = false;     // a 'meta' box with item locations was found and read
    bool damaged = false;  // item locations the library cannot read either
    UInt32 primary = 0;
    std::map<UInt32, HeifItem> items;
    std::span<const UInt8> idat;
};

HeifLayout HeifLayoutOf(const UInt8* data, std::size_t length) {
    HeifLayout layout;
    ByteReader iloc;
    bool haveIloc = false;
    const bool whole = HeifMetaBoxes(data, length, [&](OSType kind, ByteReader box) {
        if (kind == FourCC("pitm")) {
            const UInt8 version = box.u8();
            box.skip(3);
            layout.primary = version == 0 ? box.u16be() : box.u32be();
        } else if (kind == FourCC("iloc")) {
            iloc = box;
            haveIloc = true;
        } else if (kind == FourCC("idat")) {
            layout.idat = box.span();
        } else if (kind == FourCC("iprp")) {
            // The properties (numbered from 1) and which items have them.
            std::vector<std::pair<SInt64, SInt64>> extents;  // -1 for other properties
            while (box.remaining() >= 8) {
                OSType art = 0;
                std::size_t m = 0;
                if (!Isobox(box, art, m)) break;
                ByteReader child = box.sub(m);
                if (art == FourCC("ipco")) {
                    while (child.remaining() >= 8) {
                        OSType p = 0;
                        std::size_t k = 0;
                        if (!Isobox(child, p, k)) break;
                        ByteReader prop = child.sub(k);
                        SInt64 w = -1, h = -1;
                        if (p == FourCC("ispe")) {
                            prop.skip(4);
                            w = prop.u32be();
                            h = prop.u32be();
                            if (!prop.ok()) w = h = -1;
                        }
                        extents.emplace_back(w, h);
                    }
                } else if (art == FourCC("ipma")) {
                    const UInt8 version = child.u8();
                    child.skip(2);
                    const bool wide = (child.u8() & 1) != 0;
                    const UInt32 entries = child.u32be();
                    for (UInt32 e = 0; e < entries && child.ok(); ++e) {
                        const UInt32 id = version < 1 ? child.u16be() : child.u32be();
                        const UInt8 n = child.u8();
                        for (UInt8 j = 0; j < n && child.ok(); ++j) {
                            const UInt32 index = wide ? child.u16be() & 0x7FFF : child.u8() & 0x7F;
                            if (child.ok() && index >= 1 && index <= extents.size() && extents[index - 1].first >= 0) {
                                layout.items[id].width = extents[index - 1].first;
                                layout.items[id].height = extents[index - 1].second;
                            }
                        }
                    }
                }
            }
        } else if (kind == FourCC("iinf")) {
            HeifItemEntries(box, [&layout](UInt32 id, OSType itemType) {
                layout.items[id].type = itemType;
                return true;
            });
        }
        return true;
    });
    // A box that does not fit, or no item locations: left to the library.
    if (!whole || !haveIloc) return layout;
    layout.read = true;
    const UInt8 version = iloc.u8();
    iloc.skip(3);
    const UInt8 sizes = iloc.u8(), more = iloc.u8();
    const unsigned offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = more >> 4;
    const unsigned indexSize = version == 1 || version == 2 ? more & 15 : 0;
    // The sizes the format allows are 0, 4 and 8 bytes; the library
    // also reads 1 and 2.
    auto valid = [](unsigned n) { return n <= 2 || n == 4 || n == 8; };
    if (version > 2 || !valid(offsetSize) || !valid(lengthSize) || !valid(baseSize) || !valid(indexSize)) {
        layout.damaged = true;
        return layout;
    }
    auto field = [&iloc](unsigned n) -> UInt64 {
        return n == 1 ? iloc.u8() : n == 2 ? iloc.u16be() : n == 4 ? iloc.u32be() : n == 8 ? iloc.u64be() : 0;
    };
    const UInt32 count = version < 2 ? iloc.u16be() : iloc.u32be();
    for (UInt32 i = 0; i < count && iloc.ok(); ++i) {
        const UInt32 id = version < 2 ? iloc.u16be() : iloc.u32be();
        HeifItem& item = layout.items[id];
        item.method = version == 1 || version == 2 ? iloc.u16be() & 15 : 0;
        iloc.skip(2);  // data reference
        const UInt64 base = field(baseSize);
        const UInt16 extents = iloc.u16be();
        for (UInt16 e = 0; e < extents && iloc.ok(); ++e) {
            field(indexSize);
            const UInt64 offset = base + field(offsetSize);
            item.extents.emplace_back(offset, field(lengthSize));
        }
        item.located = true;
    }
    layout.damaged = !iloc.ok();
    return layout;
}

// Checks the layout before libheif decodes anything:
// - the primary item must have data: libheif 1.15 hands an empty AV1
//   stream to its decoder, which refuses it, and loses the decoder's data
//   (a leak on every such file);
// - a grid item's canvas is allocated at the size its data states, whatever
//   the size of its tiles or the library's own limit on a side: every grid
//   (the picture's, its alpha's, a thumbnail's) must state its own size
//   (its 'ispe') and keep within the limits.
Decoded HeifLayoutChecked(const UInt8* data, std::size_t length, const HeifLayout& layout) {
    if (!layout.read) return Decoded::ok;  // left to the library
    if (layout.damaged) return Decoded::undecodable;
    Decoded result = Decoded::ok;
    for (const auto& [id, item] : layout.items) {
        const std::span<const UInt8> space =
            item.method == 1 ? layout.idat : item.method == 0 ? std::span<const UInt8>(data, length)
                                                              : std::span<const UInt8>();
        if (id == layout.primary && item.located && item.method == 0) {
            UInt64 total = 0;
            for (const auto& [offset, size] : item.extents)  // a length of 0 runs to the end of the file
                total += size != 0 ? size : offset < length ? length - offset : 0;
            if (total == 0) return Decoded::undecodable;
        }
        if (item.type != FourCC("grid") || !item.located || item.method > 1) continue;
        if (item.extents.empty() || item.extents[0].first >= space.size()) return Decoded::undecodable;
        ByteReader grid(space.subspan(std::size_t(item.extents[0].first)));
        grid.u8();  // version
        const UInt8 flags = grid.u8();
        grid.skip(2);  // rows and columns less one
        const UInt64 w = flags & 1 ? grid.u32be() : grid.u16be();
        const UInt64 h = flags & 1 ? grid.u32be() : grid.u16be();
        if (!grid.ok()) return Decoded::undecodable;
        // The canvas is the grid item's own size: one that differs cannot
        // be filled by its tiles. A grid turned a quarter by its transform
        // may state the size it is viewed at, its sides swapped (libheif
        // 1.15 writes its oriented pictures so, and reads them): the same
        // number of pixels.
        const bool same = SInt64(w) == item.width && SInt64(h) == item.height;
        const bool swapped = SInt64(w) == item.height && SInt64(h) == item.width;
        if (item.width >= 0 && !same && !swapped) return Decoded::undecodable;
        if (!SizeAllowed(SInt64(w), SInt64(h))) result = Decoded::tooLarge;
    }
    return result;
}

// A libheif context over the data, with the library's own limit on a side
// set to ours; the pixel count is checked before anything is decoded.
struct HeifSource {
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    Decoded checked = Decoded::ok;  // what the layout's check found
    ~HeifSource() {
        if (image) heif_image_release(image);
        if (handle) heif_image_handle_release(handle);
        if (context) heif_context_free(context);
    }
    bool Open(const UInt8* data, std::size_t length) {
        if (!context) return false;
        heif_context_set_maximum_image_size_limit(context, int(kPrvMaxGWorldSide));
        if (HeifHasOverlay(data, length)) return false;
        checked = HeifLayoutChecked(data, length, HeifLayoutOf(data, length));
        if (checked == Decoded::undecodable) return false;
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
    return SizeAllowed(w, h) && source.checked == Decoded::ok ? Decoded::ok : Decoded::tooLarge;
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
    // The library hands on colours associated with their alpha as the file
    // stores them; they are divided by it, as the other formats give them.
    if (heif_image_handle_is_premultiplied_alpha(source.handle))
        for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
            const unsigned a = out.pixels[i + 3];
            if (a == 0 || a == 255) continue;
            for (std::size_t c = 0; c < 3; ++c)
                out.pixels[i + c] = UInt8(std::min(255u, (out.pixels[i + c] * 255u + a / 2) / a));
        }
    return Decoded::ok;
}

// Ends a read past the end of the data with the library's own kind of
// exception (an input-output error), which its readers catch and clean up
// after. Thrown by the library's function: the library is opened on first
// use, so this file names none of its exception types.
[[noreturn]] void ThrowEndOfData() {
    Iex::throwErrnoExc("Unexpected end of image data.", EIO);
    std::abort();  // not reached: the call always throws
}

// The OpenEXR library reads through a stream; this one serves the bytes
// through the bounded byte reader and throws past their end.
class ExrMemoryStream : public Imf::IStream {
public:
    ExrMemoryStream(const UInt8* data, std::size_t length) : Imf::IStream("image data"), bytes_(data, length) {}
    bool read(char c[], int n) override {
        if (n < 0 || position_ > bytes_.size() || std::size_t(n) > bytes_.size() - position_) ThrowEndOfData();
        ByteReader at = bytes_.at(position_);
        if (!at.bytes(c, std::size_t(n))) ThrowEndOfData();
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

// An opacity (linear, 0 to 1) as 8 bits; NaN as 0.
UInt8 LinearTo8(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    return UInt8(std::lround(v * 255.0f));
}

// A linear light value as the display shows it: encoded with the sRGB
// transfer curve and clipped to 0 to 1, as 8 bits (from a table over 2^16
// steps of the linear range, finer than the curve's steepest 8-bit step).
UInt8 LinearToSrgb8(float v) {
    static const std::vector<UInt8> kTable = [] {
        std::vector<UInt8> t(65536);
        for (std::size_t i = 0; i < t.size(); ++i) {
            const double l = double(i) / 65535.0;
            const double e = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
            t[i] = UInt8(std::lround(std::clamp(e, 0.0, 1.0) * 255.0));
        }
        return t;
    }();
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    return kTable[std::size_t(std::lround(double(v) * 65535.0))];
}

Decoded ExrWindowSize(const Imath::Box2i& window, SInt32& width, SInt32& height) {
    const SInt64 w = SInt64(window.max.x) - window.min.x + 1;
    const SInt64 h = SInt64(window.max.y) - window.min.y + 1;
    if (w < 0 || h < 0) return Decoded::undecodable;
    width = SInt32(std::min<SInt64>(w, 0x7FFFFFFF));
    height = SInt32(std::min<SInt64>(h, 0x7FFFFFFF));
    return SizeAllowed(w, h) ? Decoded::ok : Decoded::tooLarge;
}

Decoded ExrSize(Imf::RgbaInputFile& file, SInt32& width, SInt32& height) {
    return ExrWindowSize(file.dataWindow(), width, height);
}

// What the walk over an OpenEXR file's headers tells of one part: its data
// window, the bytes of one of its pixels over all its channels, the scan
// lines its compression takes at once, and, for a tiled part, its tile
// description. The library starts each header it reads from a default one,
// whose window is 64 by 64 pixels and whose compression is ZIP, and keeps
// those where the file states none.
struct ExrPart {
    Imath::Box2i window{Imath::V2i(0, 0), Imath::V2i(63, 63)};
    Imath::Box2i display{Imath::V2i(0, 0), Imath::V2i(63, 63)};
    bool hasChunkCount = false;  // a multi-part file states the chunks of a part
    SInt64 chunkCount = 0;
    UInt64 pixelBytes = 0;
    UInt32 blockLines = 16;
    bool tiled = false;
    bool deep = false;  // deep data: samples of varying count a pixel, in blocks of their own layout
    bool hasTiles = false;
    UInt32 tileWidth = 0, tileHeight = 0;
    UInt8 tileModes = 0;  // level mode in the low four bits, rounding above
    UInt8 compression = 0;
    struct Channel {
        UInt32 bytes = 0;
        SInt32 xSampling = 1, ySampling = 1;
    };
    std::vector<Channel> channels;
};

// What the walk found: whether every attribute lies within the file, and
// each part's header.
struct ExrHeaders {
    bool fit = false;
    std::vector<ExrPart> parts;
    std::size_t tableStart = 0;  // where the offset table of a single-part file begins
};

// a x b, or the largest value where that does not fit.
UInt64 ExrProduct(UInt64 a, UInt64 b) {
    UInt64 p = 0;
    return __builtin_mul_overflow(a, b, &p) ? ~UInt64(0) : p;
}

// Whether a channel list's entries and its ending empty name fill the size
// the file states for it, no more and no less. The library reads the list
// up to that empty name, whatever the stated size: a list that ends
// elsewhere would make it read the following attributes out of step, and
// take any four bytes there for the size of a value it allocates. `bytes`:
// the bytes of one pixel over all the channels (a repeated name counted
// each time).
bool ExrChannelListFills(ByteReader list, UInt64& bytes, std::vector<ExrPart::Channel>& channels) {
    list.setLittleEndian(true);
    bytes = 0;
    channels.clear();
    for (;;) {
        std::size_t n = 0;
        while (list.ok() && list.u8() != 0) ++n;
        if (!list.ok() || n > 255) return false;
        if (n == 0) return list.atEnd();
        const UInt32 type = list.u32();  // 0 unsigned int, 1 half, 2 float
        if (type > 2) return false;
        bytes += type == 1 ? 2 : 4;
        list.skip(4);  // linearity, three reserved bytes
        const SInt32 xSampling = list.s32(), ySampling = list.s32();
        if (list.ok() && (xSampling < 1 || ySampling < 1)) return false;
        channels.push_back({type == 1 ? 2u : 4u, xSampling, ySampling});
    }
}

// Whether a value of a type whose size varies fills the size stated for it:
// the library reads such values by what they say of themselves (a preview's
// sides, each string's length) and allocates that much first.
bool ExrVariableValueFits(const std::string& type, ByteReader value) {
    value.setLittleEndian(true);
    if (type == "preview") {  // width, height, then 4 bytes a pixel
        const UInt64 w = value.u32(), h = value.u32();
        return value.ok() && ExrProduct(ExrProduct(w, h), 4) == value.remaining();
    }
    if (type == "stringvector") {  // strings each after its length
        while (!value.atEnd()) {
            const SInt32 n = value.s32();
            if (!value.ok() || n < 0 || std::size_t(n) > value.remaining()) return false;
            value.skip(std::size_t(n));
        }
        return true;
    }
    if (type == "floatvector") return value.size() % 4 == 0;
    if (type == "idmanifest") return value.size() >= 4;  // the uncompressed size first
    return true;
}

// The scan lines one block of a compression holds; the library's line
// buffers and its compressors are sized for a whole block.
UInt32 ExrBlockLines(UInt8 compression) {
    switch (compression) {
        case 3: return 16;   // ZIP
        case 4: return 32;   // PIZ
        case 5: return 16;   // PXR24
        case 6: return 32;   // B44
        case 7: return 32;   // B44A
        case 8: return 32;   // DWAA
        case 9: return 256;  // DWAB
        default: return 1;   // none, RLE, ZIPS, and those the library refuses
    }
}

// Walks the file's headers. The library allocates an attribute's value at
// the size the file states before it reads it: a few hundred damaged bytes
// could ask for gigabytes.
ExrHeaders ExrHeadersOf(const UInt8* data, std::size_t length) {
    ExrHeaders found;
    ByteReader r(data, length);
    r.skip(4);
    const UInt32 flags = r.u32le();
    const bool multipart = (flags & 0x1000) != 0;
    // A name or type: at most 255 characters and its ending zero; false when
    // it does not end within the file. `empty`: the text has no characters.
    auto text = [&r](bool& empty, std::string* into) {
        for (std::size_t n = 0; n < 256; ++n) {
            const UInt8 c = r.u8();
            if (!r.ok()) return false;
            if (c == 0) {
                empty = n == 0;
                return true;
            }
            if (into) into->push_back(char(c));
        }
        return false;
    };
    // The library reads a value of a type it knows at the type's own size,
    // whatever size the file states: a stated size that differs would make
    // it read the following attributes out of step.
    static const std::map<std::string, UInt32> kFixedSizes = {
        {"box2i", 16}, {"box2f", 16}, {"v2i", 8}, {"v2f", 8}, {"v2d", 16}, {"v3i", 12}, {"v3f", 12},
        {"v3d", 24}, {"m33f", 36}, {"m33d", 72}, {"m44f", 64}, {"m44d", 128}, {"float", 4}, {"double", 8},
        {"int", 4}, {"compression", 1}, {"lineOrder", 1}, {"envmap", 1}, {"deepImageState", 1},
        {"rational", 8}, {"timecode", 8}, {"keycode", 28}, {"chromaticities", 32}, {"tiledesc", 9}};
    for (;;) {
        ExrPart part;
        part.tiled = !multipart && (flags & 0x200) != 0;
        part.deep = !multipart && (flags & 0x800) != 0;
        for (;;) {
            bool empty = false;
            std::string name;
            if (!text(empty, &name)) return found;
            if (empty) break;  // the end of this header
            std::string type;
            if (!text(empty, &type)) return found;
            const UInt32 size = r.u32le();
            if (!r.ok() || size > r.remaining()) return found;
            const auto fixed = kFixedSizes.find(type);
            if (fixed != kFixedSizes.end() && fixed->second != size) return found;
            ByteReader value = r.sub(size);  // the library keeps the last of repeated ones
            value.setLittleEndian(true);
            if (type == "chlist" && !ExrChannelListFills(value, part.pixelBytes, part.channels)) return found;
            if (!ExrVariableValueFits(type, value)) return found;
            if ((name == "dataWindow" || name == "displayWindow") && type == "box2i") {
                Imath::Box2i& box = name == "dataWindow" ? part.window : part.display;
                box.min.x = value.s32();
                box.min.y = value.s32();
                box.max.x = value.s32();
                box.max.y = value.s32();
            } else if (name == "chunkCount" && type == "int" && multipart) {
                part.hasChunkCount = true;
                part.chunkCount = value.s32();
            } else if (name == "compression" && type == "compression") {
                part.compression = value.u8();
                part.blockLines = ExrBlockLines(part.compression);
            } else if (name == "tiles" && type == "tiledesc") {
                part.hasTiles = true;
                part.tileWidth = value.u32();
                part.tileHeight = value.u32();
                part.tileModes = value.u8();
            } else if (name == "type" && type == "string") {
                const std::span<const UInt8> kind = value.span();
                const std::string kindName(kind.begin(), kind.end());
                // A single part of deep tiles says so only here (its
                // version field's tile bit is for flat tiles).
                if (multipart) part.tiled = kindName == "tiledimage" || kindName == "deeptile";
                else if (kindName == "deeptile") part.tiled = true;
                part.deep = part.deep || kindName == "deepscanline" || kindName == "deeptile";
            }
        }
        found.parts.push_back(part);
        if (!multipart) {
            found.fit = r.ok();
            found.tableStart = r.position();
            return found;
        }
        if (!r.has(1)) return found;
        if (data[r.position()] == 0) {  // an empty header ends the list
            found.fit = true;
            return found;
        }
    }
}

// The library's count of levels along a side of `size` pixels (the
// logarithm rounded as the tile description says, plus one), and a level's
// side.
int ExrLevels(UInt64 size, bool roundUp) {
    int log = 0;
    while ((UInt64(2) << log) <= size) ++log;
    if (roundUp && (UInt64(1) << log) < size) ++log;
    return log + 1;
}
UInt64 ExrLevelSide(UInt64 size, int level, bool roundUp) {
    const UInt64 side = roundUp ? (size + (UInt64(1) << level) - 1) >> level : size >> level;
    return std::max<UInt64>(side, 1);
}

// The tiles of a tiled part over all its levels, as the library counts them
// for the part's offset table; false for a tile description it refuses.
bool ExrTileCount(const ExrPart& part, UInt64 width, UInt64 height, UInt64& tiles) {
    tiles = 0;
    const UInt32 tw = part.tileWidth, th = part.tileHeight;
    const UInt8 mode = part.tileModes & 0x0F, rounding = part.tileModes >> 4;
    if (tw == 0 || th == 0 || tw > 0x7FFFFFFF || th > 0x7FFFFFFF || mode > 2 || rounding > 1) return false;
    if (width == 0 || height == 0) return true;
    const bool up = rounding == 1;
    auto across = [](UInt64 side, UInt32 tile) { return (side + tile - 1) / tile; };
    if (mode == 0) {  // one level
        tiles = across(width, tw) * across(height, th);
    } else if (mode == 1) {  // mipmap: levels shrinking along both sides at once
        for (int l = 0, n = ExrLevels(std::max(width, height), up); l < n; ++l)
            tiles += across(ExrLevelSide(width, l, up), tw) * across(ExrLevelSide(height, l, up), th);
    } else {  // ripmap: every pair of a level across and a level down
        UInt64 columns = 0, rows = 0;
        for (int l = 0, n = ExrLevels(width, up); l < n; ++l) columns += across(ExrLevelSide(width, l, up), tw);
        for (int l = 0, n = ExrLevels(height, up); l < n; ++l) rows += across(ExrLevelSide(height, l, up), th);
        tiles = columns * rows;
    }
    return true;
}

// Beyond the data window, what a part makes the library allocate as the
// file opens, before any pixel is read:
// - two buffers of a block of scan lines (a tile for a tiled part; the
//   block's lines for a scan-line part, up to 256 with DWAB), each with a
//   compressor that keeps about as much again, and for a tiled part a row
//   of tiles across the window. The bytes of a line grow with the channels,
//   which the pixel limits do not see: a block may take an eighth of the
//   memory the pixel ceiling stands for (one byte a pixel), so opening a
//   part keeps within about half of it. A multi-layer file of a few thousand
//   pixels across with tens of channels needs a few tens of MB;
// - the offset table, eight bytes a tile over all levels for a tiled part.
//   A table larger than the file cannot be real: the file is damaged. A
//   real one may take a 32nd of that memory (16 by 16 pixels a tile at the
//   ceiling): past that the file is too large.
Decoded ExrPartBuffers(const ExrPart& part, UInt64 width, UInt64 height, std::size_t length) {
    const UInt64 memory = UInt64(std::max<SInt64>(pv::graphics::MaxImagePixels(), 0));
    // The display window only places the picture, but one that is empty or
    // whose sides overflow is refused by the library as it opens the file;
    // it is damaged here before that. A stated chunk count is that many
    // offsets of 8 bytes in the file.
    const SInt64 displayWidth = SInt64(part.display.max.x) - part.display.min.x + 1;
    const SInt64 displayHeight = SInt64(part.display.max.y) - part.display.min.y + 1;
    if (displayWidth < 1 || displayHeight < 1 || displayWidth > 0x7FFFFFFF || displayHeight > 0x7FFFFFFF)
        return Decoded::undecodable;
    if (part.hasChunkCount && (part.chunkCount < 0 || ExrProduct(UInt64(part.chunkCount), 8) > length))
        return Decoded::undecodable;
    const UInt64 lineBytes = ExrProduct(width, part.pixelBytes);
    UInt64 blockBytes = ExrProduct(lineBytes, part.blockLines);
    if (part.tiled && part.hasTiles) {
        UInt64 tiles = 0;
        if (!ExrTileCount(part, width, height, tiles)) return Decoded::undecodable;
        if (ExrProduct(tiles, 8) > length) return Decoded::undecodable;
        if (tiles > memory / 256) return Decoded::tooLarge;
        blockBytes = std::max(ExrProduct(ExrProduct(part.tileWidth, part.tileHeight), part.pixelBytes),
                              ExrProduct(lineBytes, part.tileHeight));
    }
    return blockBytes <= memory / 8 ? Decoded::ok : Decoded::tooLarge;
}

// The size of the file's first part, which is the one shown, with its
// headers walked and every part checked against the limits before the
// library opens the file: as it opens it, the library sizes its line
// buffers from the shown part's window and channels and the offset tables
// of every part from each one's window and tiles, so a few hundred bytes
// stating a huge window, hundreds of channels or tiny tiles would have it
// allocate and clear gigabytes. A file any of whose parts stands past the
// limits is too large, its size that of the first part; one whose offset
// tables could not fit in it is damaged.
Decoded ExrCheckedSize(const UInt8* data, std::size_t length, SInt32& width, SInt32& height) {
    const ExrHeaders headers = ExrHeadersOf(data, length);
    if (!headers.fit || headers.parts.empty()) return Decoded::undecodable;
    Decoded result = Decoded::ok;
    for (std::size_t part = 0; part < headers.parts.size(); ++part) {
        SInt32 w = 0, h = 0;
        Decoded size = ExrWindowSize(headers.parts[part].window, w, h);
        if (size == Decoded::ok) size = ExrPartBuffers(headers.parts[part], UInt64(w), UInt64(h), length);
        if (size == Decoded::undecodable) return size;
        if (part == 0) {
            width = w;
            height = h;
        }
        if (size == Decoded::tooLarge) result = size;
    }
    return result;
}

// Division rounding down and the samples a channel has between a and b,
// as the library counts them.
SInt64 ExrDivDown(SInt64 a, SInt64 s) { return a >= 0 ? a / s : -((-a + s - 1) / s); }
UInt64 ExrSamples(SInt64 s, SInt64 a, SInt64 b) {
    const SInt64 a1 = ExrDivDown(a, s), b1 = ExrDivDown(b, s);
    return UInt64(b1 - a1 + (a1 * s < a ? 0 : 1));
}

// The bytes a block of a part's scan lines (y0 to y1) takes uncompressed.
UInt64 ExrBlockBytes(const ExrPart& part, SInt64 y0, SInt64 y1) {
    UInt64 bytes = 0;
    for (SInt64 y = y0; y <= y1; ++y)
        for (const ExrPart::Channel& c : part.channels)
            if (y - ExrDivDown(y, c.ySampling) * c.ySampling == 0)
                bytes += ExrSamples(c.xSampling, part.window.min.x, part.window.max.x) * c.bytes;
    return bytes;
}

// The bytes a run-length block unpacks to: a negative count n is -n bytes
// as they are, any other count c one byte c + 1 times.
UInt64 ExrRunLengthBytes(ByteReader r) {
    UInt64 n = 0;
    while (r.has(1)) {
        const SInt8 count = SInt8(r.u8());
        if (count < 0) {
            if (!r.has(std::size_t(-count))) break;
            r.skip(std::size_t(-count));
            n += UInt64(-count);
        } else {
            if (!r.has(1)) break;
            r.skip(1);
            n += UInt64(count) + 1;
        }
    }
    return n;
}

// Whether the blocks of scan lines of a single-part file hold the pixels of
// its data window. The library reads a block that holds fewer as far as it
// goes and leaves the rest of the picture empty, so a window larger than the
// data would open as a picture, mostly empty, without a word. Blocks stored
// as they are or compressed by run lengths or zlib are measured; others,
// and offset tables the library would rebuild, are left to the library.
bool ExrScanLinesHoldTheirPixels(const UInt8* data, std::size_t length, const ExrHeaders& headers) {
    if (headers.parts.size() != 1) return true;
    const ExrPart& part = headers.parts[0];
    // Deep blocks hold their sample counts before the samples: the library
    // measures them itself.
    if (part.tiled || part.deep || part.compression > 3) return true;
    const SInt64 minY = part.window.min.y, maxY = part.window.max.y;
    const UInt64 blocks = UInt64(maxY - minY) / part.blockLines + 1;
    ByteReader table(data, length);
    table.setLittleEndian(true);
    table.seek(headers.tableStart);
    if (!table.has(ExrProduct(blocks, 8))) return true;
    std::vector<UInt8> unpacked;
    for (UInt64 i = 0; i < blocks; ++i) {
        const UInt64 offset = table.u64();
        if (offset > length || length - offset < 8) return true;
        ByteReader block(data + offset, length - std::size_t(offset));
        block.setLittleEndian(true);
        const SInt64 y = block.s32();
        const SInt32 size = block.s32();
        const SInt64 y0 = minY + SInt64(i) * part.blockLines;
        if (y != y0 || size < 0 || std::size_t(size) > block.remaining()) return true;
        const UInt64 needed = ExrBlockBytes(part, y0, std::min<SInt64>(y0 + part.blockLines - 1, maxY));
        if (UInt64(size) >= needed) continue;  // the library takes it as it is
        if (part.compression == 0) return false;
        ByteReader packed = block.sub(std::size_t(size));
        if (part.compression == 1) {
            if (ExrRunLengthBytes(packed) < needed) return false;
            continue;
        }
        unpacked.resize(std::size_t(needed));
        uLongf got = uLongf(needed);
        const std::span<const UInt8> bytes = packed.span();
        const int status = uncompress(unpacked.data(), &got, bytes.data(), uLong(bytes.size()));
        if ((status != Z_OK && status != Z_BUF_ERROR) || got < needed) return false;
    }
    return true;
}

// Whether the file is of one part of deep scan lines.
bool ExrDeepScanLines(const UInt8* data, std::size_t length) {
    const ExrHeaders headers = ExrHeadersOf(data, length);
    return headers.parts.size() == 1 && headers.parts[0].deep && !headers.parts[0].tiled;
}

// Whether the file is of one part of deep tiles.
bool ExrDeepTiles(const UInt8* data, std::size_t length) {
    const ExrHeaders headers = ExrHeadersOf(data, length);
    return headers.parts.size() == 1 && headers.parts[0].deep && headers.parts[0].tiled;
}

// Deep data the library does not make flat itself: scan lines whose samples
// have no depth (no Z channel; the library composites deep samples only by
// their depths), and tiles (the library composites no tiles). Each pixel's
// samples are composited by the library's own rule: by their depths where
// the part has a Z channel, else in the order they are stored, front to
// back (each over what lies behind it, up to the first opaque one). Gives
// false, with nothing decoded, for scan lines with a Z channel (the library
// composites them) and for a part without colour. Tiles are read at their
// first level.
template <typename File>
bool DecodeDeepExr(File& file, Rgba& out, Decoded& result) {
    constexpr bool tiled = std::is_same_v<File, Imf::DeepTiledInputFile>;
    // At most this many samples in all (24 bytes each while composited).
    constexpr UInt64 kMaxSamples = UInt64(1) << 27;
    const Imf::ChannelList& channels = file.header().channels();
    const bool hasDepth = channels.findChannel("Z") != nullptr;
    if (hasDepth && !tiled) return false;
    const char* const names[6] = {"Z", channels.findChannel("ZBack") ? "ZBack" : "Z", "A", "R", "G", "B"};
    bool present[6];
    for (int c = 0; c < 6; ++c) present[c] = channels.findChannel(names[c]) != nullptr && (c >= 2 || hasDepth);
    if (!present[3] && !present[4] && !present[5]) return false;
    const Imath::Box2i window = file.header().dataWindow();
    const std::size_t w = std::size_t(out.width), h = std::size_t(out.height);
    const std::ptrdiff_t origin = std::ptrdiff_t(window.min.x) + std::ptrdiff_t(window.min.y) * std::ptrdiff_t(w);
    // The frame buffer is set once, its sample pointers filled once the
    // counts are known (setting it again forgets them).
    std::vector<unsigned int> counts(w * h, 0);
    std::vector<float> samples[6];
    std::vector<float*> pointers[6];
    Imf::DeepFrameBuffer buffer;
    buffer.insertSampleCountSlice(Imf::Slice(Imf::UINT, reinterpret_cast<char*>(counts.data() - origin),
                                             sizeof(unsigned int), sizeof(unsigned int) * w));
    for (int c = 0; c < 6; ++c) {
        if (!present[c] || (c == 1 && names[1] == names[0])) continue;
        pointers[c].assign(w * h, nullptr);
        buffer.insert(names[c], Imf::DeepSlice(Imf::FLOAT, reinterpret_cast<char*>(pointers[c].data() - origin),
                                               sizeof(float*), sizeof(float*) * w, sizeof(float)));
    }
    file.setFrameBuffer(buffer);
    if constexpr (tiled)
        file.readPixelSampleCounts(0, file.numXTiles(0) - 1, 0, file.numYTiles(0) - 1, 0, 0);
    else
        file.readPixelSampleCounts(window.min.y, window.max.y);
    UInt64 total = 0;
    unsigned int most = 0;
    for (unsigned int n : counts) total += n, most = std::max(most, n);
    if (total > kMaxSamples) {
        result = Decoded::tooLarge;
        return true;
    }
    // The samples of every channel in one run, pixel after pixel.
    for (int c = 0; c < 6; ++c) {
        if (pointers[c].empty()) continue;
        samples[c].resize(std::size_t(total));
        std::size_t next = 0;
        for (std::size_t i = 0; i < w * h; ++i) pointers[c][i] = samples[c].data() + next, next += counts[i];
    }
    if constexpr (tiled)
        file.readTiles(0, file.numXTiles(0) - 1, 0, file.numYTiles(0) - 1, 0, 0);
    else
        file.readPixels(window.min.y, window.max.y);

    // The compositor's channels: Z, ZBack (without a Z channel both no
    // depth: the stored order stands), A, R, G, B.
    std::vector<float> rising(most), opaque(most, 1.0f), none(most, 0.0f);
    for (unsigned int k = 0; k < most; ++k) rising[k] = float(k);
    const char* compositeNames[6] = {"Z", "ZBack", "A", "R", "G", "B"};
    Imf::DeepCompositing compositing;
    out.pixels.resize(w * h * 4);
    UInt8* p = out.pixels.data();
    for (std::size_t i = 0; i < w * h; ++i) {
        const float* inputs[6] = {};
        for (int c = 0; c < 6; ++c) {
            const int from = c == 1 && pointers[1].empty() ? 0 : c;
            if (!pointers[from].empty())
                inputs[c] = pointers[from][i];
            else
                inputs[c] = c < 2 ? rising.data() : c == 2 ? opaque.data() : none.data();
        }
        float composited[6] = {0, 0, 0, 0, 0, 0};
        if (counts[i] > 0)
            compositing.composite_pixel(composited, inputs, compositeNames, 6, int(counts[i]), 1);
        // Linear colours associated with their alpha, as in a flat file.
        const float a = composited[2];
        const float scale = a > 0.0f && a < 1.0f ? 1.0f / a : 1.0f;
        *p++ = LinearToSrgb8(composited[3] * scale);
        *p++ = LinearToSrgb8(composited[4] * scale);
        *p++ = LinearToSrgb8(composited[5] * scale);
        *p++ = LinearTo8(a);
    }
    result = Decoded::ok;
    return true;
}

Decoded DecodeExr(const UInt8* data, std::size_t length, Rgba& out) {
    const Decoded checked = ExrCheckedSize(data, length, out.width, out.height);
    if (checked != Decoded::ok) return checked;
    if (out.width > 0 && out.height > 0 && !ExrScanLinesHoldTheirPixels(data, length, ExrHeadersOf(data, length)))
        return Decoded::undecodable;
    try {
        Decoded deep = Decoded::undecodable;
        if (out.width > 0 && out.height > 0 && ExrDeepScanLines(data, length)) {
            ExrMemoryStream stream(data, length);
            Imf::DeepScanLineInputFile file(stream, 1);
            if (DecodeDeepExr(file, out, deep)) return deep;
        }
        if (out.width > 0 && out.height > 0 && ExrDeepTiles(data, length)) {
            ExrMemoryStream stream(data, length);
            Imf::DeepTiledInputFile file(stream, 1);
            return DecodeDeepExr(file, out, deep) ? deep : Decoded::undecodable;
        }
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
        // The file's colours are linear and associated with their alpha:
        // a partly transparent pixel's colour is divided by the alpha; one
        // with no alpha at all (or beyond 1) keeps the colour it has.
        const bool alpha = (file.channels() & Imf::WRITE_A) != 0;
        for (SInt32 y = 0; y < out.height; ++y)
            for (SInt32 x = 0; x < out.width; ++x) {
                const Imf::Rgba& s = pixels[y][x];
                const float a = alpha ? float(s.a) : 1.0f;
                const float scale = a > 0.0f && a < 1.0f ? 1.0f / a : 1.0f;
                *p++ = LinearToSrgb8(float(s.r) * scale);
                *p++ = LinearToSrgb8(float(s.g) * scale);
                *p++ = LinearToSrgb8(float(s.b) * scale);
                *p++ = alpha ? LinearTo8(a) : 255;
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
    // Colours associated with their alpha come out divided by it, as the
    // other formats give them.
    if (JxlDecoderSetUnpremultiplyAlpha(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS) return Decoded::undecodable;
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

// The EXIF orientation (1 to 8) of a WebP file's EXIF chunk; 1 when it has
// none or it cannot be read.
int WebpOrientation(const UInt8* data, std::size_t length) {
    ByteReader riff(data, length);
    riff.setLittleEndian(true);
    if (!riff.skip(12)) return 1;
    while (riff.ok() && riff.remaining() >= 8) {
        const OSType type = riff.fourcc();
        const UInt32 size = riff.u32();
        ByteReader chunk = riff.sub(std::min<std::size_t>(size, riff.remaining()));
        if (size & 1) riff.skip(1);
        if (type != FourCC("EXIF")) continue;
        // The chunk holds the TIFF structure, some writers put "Exif\0\0"
        // before it.
        if (chunk.at(0).fourcc() == FourCC("Exif")) chunk = chunk.slice(6, chunk.size() - 6);
        ByteReader tiff = chunk.at(0);
        const UInt16 order = tiff.u16be();
        if (order != 0x4949 && order != 0x4D4D) return 1;
        tiff.setLittleEndian(order == 0x4949);
        if (tiff.u16() != 42) return 1;
        ByteReader ifd = tiff.at(tiff.u32());
        const UInt16 count = ifd.u16();
        for (UInt16 i = 0; i < count && ifd.ok(); ++i) {
            const UInt16 tag = ifd.u16();
            const UInt16 kind = ifd.u16();
            ifd.u32();
            const UInt16 value = ifd.u16();
            ifd.u16();
            if (tag == 0x0112 && kind == 3 && ifd.ok()) return value >= 1 && value <= 8 ? value : 1;
        }
        return 1;
    }
    return 1;
}

// The resolution an EXIF TIFF structure gives in its first directory:
// XResolution and YResolution in ResolutionUnit (2, the default, inches; 3
// centimetres). False when it gives none that can be used.
bool ExifResolution(ByteReader chunk, double& h, double& v) {
    if (chunk.at(0).fourcc() == FourCC("Exif")) chunk = chunk.slice(6, chunk.size() >= 6 ? chunk.size() - 6 : 0);
    ByteReader tiff = chunk.at(0);
    const UInt16 order = tiff.u16be();
    if (!tiff.ok() || (order != 0x4949 && order != 0x4D4D)) return false;
    tiff.setLittleEndian(order == 0x4949);
    if (tiff.u16() != 42) return false;
    ByteReader ifd = tiff.at(tiff.u32());
    const UInt16 count = ifd.u16();
    double x = 0, y = 0;
    UInt16 unit = 2;
    for (UInt16 i = 0; i < count && ifd.ok(); ++i) {
        const UInt16 tag = ifd.u16();
        const UInt16 kind = ifd.u16();
        const UInt32 n = ifd.u32();
        ByteReader value = ifd.sub(4);
        if (!ifd.ok()) break;
        if ((tag == 0x011A || tag == 0x011B) && kind == 5 && n == 1) {
            ByteReader r = tiff.at(value.u32());
            const UInt32 zaehler = r.u32(), nenner = r.u32();
            if (r.ok() && nenner != 0) (tag == 0x011A ? x : y) = double(zaehler) / nenner;
        } else if (tag == 0x0128 && kind == 3) {
            unit = value.u16();
        }
    }
    if (unit == 3) x *= 2.54, y *= 2.54;
    else if (unit != 2) return false;
    if (!(x >= 1) || !(y >= 1) || x > 1e6 || y > 1e6) return false;
    h = x, v = y;
    return true;
}

// The EXIF data of a WebP file (its EXIF chunk), of a JPEG XL container
// (its 'Exif' box after the 4-byte offset of the TIFF header) or of a HEIF
// file (its 'Exif' item, likewise); empty when there is none.
// EXIF data after the 4-byte offset of its TIFF header (HEIF items, JPEG XL
// boxes).
ByteReader AfterTiffOffset(ByteReader exif) {
    const UInt32 versatz = exif.u32be();
    if (!exif.ok() || versatz > exif.remaining()) return {};
    exif.skip(versatz);
    return exif.sub(exif.remaining());
}

// The content of a JPEG XL file's 'Exif' box, decompressed when the box is
// stored compressed ('brob'); empty when there is none or it cannot be read.
std::vector<UInt8> JxlExifBox(const UInt8* data, std::size_t length) {
    constexpr std::size_t kHoechstens = std::size_t(1) << 24;
    JxlDecoderPtr decoder = JxlDecoderMake(nullptr);
    if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BOX) != JXL_DEC_SUCCESS ||
        JxlDecoderSetDecompressBoxes(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), data, length) != JXL_DEC_SUCCESS)
        return {};
    JxlDecoderCloseInput(decoder.get());
    std::vector<UInt8> exif;
    std::size_t geschrieben = 0;  // bytes of the box before the buffer set last
    bool imkasten = false;
    auto ende = [&]() {
        const std::size_t rest = JxlDecoderReleaseBoxBuffer(decoder.get());
        exif.resize(exif.size() - std::min(rest, exif.size() - geschrieben));
        return exif;
    };
    for (int schritt = 0; schritt < 1 << 20; ++schritt) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
        if (status == JXL_DEC_BOX) {
            if (imkasten) return ende();
            JxlBoxType typ;
            if (JxlDecoderGetBoxType(decoder.get(), typ, JXL_TRUE) != JXL_DEC_SUCCESS) return {};
            if (std::memcmp(typ, "Exif", 4) != 0) continue;
            exif.resize(4096);
            if (JxlDecoderSetBoxBuffer(decoder.get(), exif.data(), exif.size()) != JXL_DEC_SUCCESS) return {};
            imkasten = true;
        } else if (status == JXL_DEC_BOX_NEED_MORE_OUTPUT && imkasten) {
            const std::size_t rest = JxlDecoderReleaseBoxBuffer(decoder.get());
            geschrieben = exif.size() - rest;
            if (exif.size() >= kHoechstens) return {};
            exif.resize(exif.size() * 2);
            if (JxlDecoderSetBoxBuffer(decoder.get(), exif.data() + geschrieben, exif.size() - geschrieben) !=
                JXL_DEC_SUCCESS)
                return {};
        } else if (status == JXL_DEC_SUCCESS) {
            return imkasten ? ende() : std::vector<UInt8>{};
        } else {
            return {};
        }
    }
    return {};
}

// The EXIF data of a WebP file (its EXIF chunk); empty when there is none.
// (JPEG XL: JxlExifBox; HEIF: PrvHeifExifBlock.)
ByteReader ExifOf(const UInt8* data, std::size_t length, PrvImportKind kind) {
    if (kind == PrvImportKind::webp) {
        ByteReader riff(data, length);
        riff.setLittleEndian(true);
        if (!riff.skip(12)) return {};
        while (riff.ok() && riff.remaining() >= 8) {
            const OSType type = riff.fourcc();
            const UInt32 size = riff.u32();
            ByteReader chunk = riff.sub(std::min<std::size_t>(size, riff.remaining()));
            if (size & 1) riff.skip(1);
            if (type == FourCC("EXIF")) return chunk;
        }
        return {};
    }
    return {};
}

// The picture's resolution in dots per inch where the file gives one:
// EXIF for WebP, HEIF and JPEG XL, the xDensity attribute (and the pixel
// aspect ratio) for OpenEXR. False otherwise (the caller keeps 72).
bool FileResolution(const UInt8* data, std::size_t length, PrvImportKind kind, double& h, double& v) {
    if (kind == PrvImportKind::openexr) {
        // Deep data is not opened as pixels (see PrvGetImageDataSize).
        if (ExrDeepScanLines(data, length) || ExrDeepTiles(data, length)) return false;
        try {
            ExrMemoryStream stream(data, length);
            Imf::RgbaInputFile file(stream, 1);
            const Imf::Header& kopf = file.header();
            if (!Imf::hasXDensity(kopf)) return false;
            const double x = Imf::xDensity(kopf), seitenverhaeltnis = kopf.pixelAspectRatio();
            if (!(x >= 1) || x > 1e6 || !(seitenverhaeltnis > 0)) return false;
            h = x;
            v = x * seitenverhaeltnis;
            return v >= 1 && v <= 1e6;
        } catch (...) {
            return false;
        }
    }
    if (kind == PrvImportKind::jpegxl) {
        const std::vector<UInt8> kasten = JxlExifBox(data, length);
        if (kasten.empty()) return false;
        const ByteReader exif = AfterTiffOffset(ByteReader(kasten.data(), kasten.size()));
        return exif.ok() && exif.size() > 0 && ExifResolution(exif, h, v);
    }
    if (kind == PrvImportKind::heif) {
        // The primary image's EXIF item: a thumbnail's or another image's
        // may come first in the file.
        std::vector<UInt8> tiff;
        return PrvHeifExifBlock(data, length, tiff) && ExifResolution(ByteReader(tiff.data(), tiff.size()), h, v);
    }
    const ByteReader exif = ExifOf(data, length, kind);
    return exif.ok() && exif.size() > 0 && ExifResolution(exif, h, v);
}

// The pixels turned and mirrored as the EXIF orientation asks, so that they
// stand upright.
void Orient(Rgba& image, int orientation) {
    if (orientation <= 1 || orientation > 8 || image.pixels.empty()) return;
    const SInt32 w = image.width, h = image.height;
    const bool swap = orientation >= 5;
    const SInt32 nw = swap ? h : w, nh = swap ? w : h;
    decltype(image.pixels) out(image.pixels.size());
    for (SInt32 y = 0; y < nh; ++y)
        for (SInt32 x = 0; x < nw; ++x) {
            SInt32 sx = x, sy = y;
            switch (orientation) {
                case 2: sx = w - 1 - x; break;
                case 3: sx = w - 1 - x; sy = h - 1 - y; break;
                case 4: sy = h - 1 - y; break;
                case 5: sx = y; sy = x; break;
                case 6: sx = y; sy = h - 1 - x; break;
                case 7: sx = w - 1 - y; sy = h - 1 - x; break;
                case 8: sx = w - 1 - y; sy = x; break;
            }
            std::memcpy(&out[(std::size_t(y) * std::size_t(nw) + std::size_t(x)) * 4],
                        &image.pixels[(std::size_t(sy) * std::size_t(w) + std::size_t(sx)) * 4], 4);
        }
    image.pixels.swap(out);
    image.width = nw;
    image.height = nh;
}

// The image averaged into a buffer of its own size or smaller, over white:
// each target pixel is the mean of the source pixels it covers, weighted by
// their alpha against white. The alpha bytes become 0.
void DrawOverWhite(const Rgba& image, GWorldPtr gw) {
    SInt32 dw = 0, dh = 0;
    PrvGetGWorldSize(gw, &dw, &dh);
    if (dw < 1 || dh < 1 || image.width < 1 || image.height < 1) return;
    PrvLockGWorld(gw);
    auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const std::size_t rowBytes = std::size_t(PrvGetRowBytes(gw));
    const std::size_t sw = std::size_t(image.width), sh = std::size_t(image.height);
    for (SInt32 y = 0; y < dh; ++y) {
        const std::size_t y0 = std::size_t(y) * sh / std::size_t(dh);
        const std::size_t y1 = std::max(y0 + 1, std::size_t(y + 1) * sh / std::size_t(dh));
        UInt8* d = base + std::size_t(y) * rowBytes;
        for (SInt32 x = 0; x < dw; ++x, d += 4) {
            const std::size_t x0 = std::size_t(x) * sw / std::size_t(dw);
            const std::size_t x1 = std::max(x0 + 1, std::size_t(x + 1) * sw / std::size_t(dw));
            UInt64 sum[3] = {0, 0, 0};
            for (std::size_t sy = y0; sy < y1 && sy < sh; ++sy)
                for (std::size_t sx = x0; sx < x1 && sx < sw; ++sx) {
                    const UInt8* s = &image.pixels[(sy * sw + sx) * 4];
                    const unsigned a = s[3];
                    for (int c = 0; c < 3; ++c) sum[c] += s[c] * a + 255u * (255u - a);
                }
            const UInt64 n = UInt64(std::min(y1, sh) - y0) * UInt64(std::min(x1, sw) - x0) * 255u;
            d[0] = 0;
            for (int c = 0; c < 3; ++c) d[c + 1] = UInt8((sum[c] + n / 2) / n);
        }
    }
    PrvUnlockGWorld(gw);
}

Decoded Decode(const UInt8* data, std::size_t length, SInt32 index, Rgba& out) {
    if (index != 0 && PrvImportKindOf(data, length) != PrvImportKind::webp) return Decoded::undecodable;
    switch (PrvImportKindOf(data, length)) {
        case PrvImportKind::webp: return DecodeWebp(data, length, index, out);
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

namespace {
// Whether a TIFF header ("II" 42 or "MM" 42) begins the `size` bytes at `p`.
bool TiffHeaderAt(const UInt8* p, std::size_t size) {
    return size >= 4 && ((p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0) ||
                         (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42));
}
}  // namespace

bool PrvHeifExifBlock(const void* data, std::size_t length, std::vector<UInt8>& tiff) {
    tiff.clear();
    if (PrvImportKindOf(data, length) != PrvImportKind::heif) return false;
    HeifSource source;
    if (!source.Open(static_cast<const UInt8*>(data), length)) return false;
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(source.handle, "Exif", &id, 1) < 1) return false;
    const std::size_t size = heif_image_handle_get_metadata_size(source.handle, id);
    if (size < 4 + 8 || size > length) return false;
    std::vector<UInt8> block(size);
    if (heif_image_handle_get_metadata(source.handle, id, block.data()).code != heif_error_Ok) return false;
    // The item begins with the offset of the TIFF header behind these four
    // bytes (0, or 6 after an "Exif\0\0" prefix).
    const std::size_t skip = std::size_t(block[0]) << 24 | std::size_t(block[1]) << 16 | std::size_t(block[2]) << 8 |
                             std::size_t(block[3]);
    if (skip > size - 4 - 8) return false;
    std::size_t at = 4 + skip;
    auto header = [&](std::size_t p) { return p <= size && TiffHeaderAt(block.data() + p, size - p); };
    if (!header(at) && header(at + 6) && std::memcmp(block.data() + at, "Exif", 4) == 0) at += 6;
    if (!header(at)) return false;
    tiff.assign(block.begin() + std::ptrdiff_t(at), block.end());
    return true;
}

bool PrvWebpExifBlock(const void* data, std::size_t length, std::vector<UInt8>& tiff) {
    tiff.clear();
    if (PrvImportKindOf(data, length) != PrvImportKind::webp) return false;
    ByteReader exif = ExifOf(static_cast<const UInt8*>(data), length, PrvImportKind::webp);
    if (!exif.ok()) return false;
    if (exif.size() >= 6 && std::memcmp(exif.span().data(), "Exif\0\0", 6) == 0)
        exif = exif.slice(6, exif.size() - 6);
    if (!exif.ok() || exif.size() < 8) return false;
    const UInt8* p = exif.span().data();
    if (!TiffHeaderAt(p, exif.size())) return false;
    tiff.assign(p, p + exif.size());
    return true;
}

bool PrvJxlExifBlock(const void* data, std::size_t length, std::vector<UInt8>& tiff) {
    tiff.clear();
    if (PrvImportKindOf(data, length) != PrvImportKind::jpegxl) return false;
    const std::vector<UInt8> kasten = JxlExifBox(static_cast<const UInt8*>(data), length);
    if (kasten.size() < 4 + 8) return false;
    const ByteReader exif = AfterTiffOffset(ByteReader(kasten.data(), kasten.size()));
    if (!exif.ok() || exif.size() < 8) return false;
    const UInt8* p = exif.span().data();
    if (!TiffHeaderAt(p, exif.size())) return false;
    tiff.assign(p, p + exif.size());
    return true;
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
            size = ExrCheckedSize(bytes, length, w, h);
            if (size != Decoded::ok) break;
            // Deep data: the size of its header's window (the library's
            // compositor may not take it).
            if (ExrDeepScanLines(bytes, length) || ExrDeepTiles(bytes, length)) break;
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

namespace {

// The common start of both imports: clears the outputs, decodes the data and
// makes a 32-bit buffer of the picture's size. Leaves *buffer null, and
// returns noErr, for a picture without pixels.
OSErr PrvImageIODecodeToBuffer(const void* data, std::size_t length, SInt32 index, GWorldPtr* buffer, SInt16* depth,
                               SInt32* width, SInt32* height, Rgba& image) {
    if (buffer) *buffer = nullptr;
    if (depth) *depth = 0;
    if (width) *width = 0;
    if (height) *height = 0;
    if (!buffer) return paramErr;
    const Decoded result = Decode(static_cast<const UInt8*>(data), length, index, image);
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
    return noErr;
}

}  // namespace

OSErr PrvImportImageData(const void* data, std::size_t length, GWorldPtr* buffer, SInt16* depth, SInt32* width,
                         SInt32* height) {
    Rgba image;
    const OSErr err = PrvImageIODecodeToBuffer(data, length, 0, buffer, depth, width, height, image);
    if (err != noErr || !*buffer) return err;
    DrawOverWhite(image, *buffer);
    if (width) *width = image.width;
    if (height) *height = image.height;
    return noErr;
}

OSErr PrvImportImageDataWithAlpha(const void* data, std::size_t length, GWorldPtr* buffer, SInt16* depth,
                                  SInt32* width, SInt32* height, bool* hasAlpha) {
    return PrvImportImageDataAt(data, length, 0, buffer, depth, width, height, hasAlpha);
}

SInt32 PrvImageDataCount(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const UInt8*>(data);
    if (PrvImportKindOf(data, length) == PrvImportKind::webp) return WebpFrameCount(bytes, length);
    SInt32 w = 0, h = 0;
    return PrvGetImageDataSize(data, length, &w, &h) == noErr ? 1 : 0;
}

OSErr PrvImportImageDataAt(const void* data, std::size_t length, SInt32 index, GWorldPtr* buffer, SInt16* depth,
                           SInt32* width, SInt32* height, bool* hasAlpha) {
    if (hasAlpha) *hasAlpha = false;
    Rgba image;
    const OSErr err = PrvImageIODecodeToBuffer(data, length, index, buffer, depth, width, height, image);
    if (err != noErr || !*buffer) return err;
    PrvLockGWorld(*buffer);
    auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(*buffer));
    const std::size_t rowBytes = std::size_t(PrvGetRowBytes(*buffer));
    bool transparent = false;
    for (SInt32 y = 0; y < image.height; ++y) {
        const UInt8* s = &image.pixels[std::size_t(y) * std::size_t(image.width) * 4];
        UInt8* d = base + std::size_t(y) * rowBytes;
        for (SInt32 x = 0; x < image.width; ++x, s += 4, d += 4) {
            d[0] = s[3];
            d[1] = s[0];
            d[2] = s[1];
            d[3] = s[2];
            transparent = transparent || s[3] != 255;
        }
    }
    PrvUnlockGWorld(*buffer);
    if (width) *width = image.width;
    if (height) *height = image.height;
    if (hasAlpha) *hasAlpha = transparent;
    return noErr;
}

namespace pv::bridges::detail {
int WebpExifOrientation(const void* data, std::size_t length) {
    return data ? WebpOrientation(static_cast<const UInt8*>(data), length) : 1;
}
}  // namespace pv::bridges::detail

// ---- Files

namespace {

// The whole file in a block released with the object.
struct FileBytes {
    Ptr data = nullptr;
    SInt32 length = 0;
    ~FileBytes() {
        if (data) DisposePtr(data);
    }
    OSErr Read(const FSSpec& spec) { return PrvReadFileData(spec, data, length); }
    const UInt8* bytes() const { return reinterpret_cast<const UInt8*>(data); }
};

const char* TypeIdentifierOf(const UInt8* data, std::size_t length) {
    switch (PrvImportKindOf(data, length)) {
        case PrvImportKind::webp: return "org.webmproject.webp";
        case PrvImportKind::openexr: return "com.ilm.openexr-image";
        case PrvImportKind::jpegxl: return "public.jxl";
        case PrvImportKind::heif: {
            const OSType brand = ByteReader(data, length).at(8).fourcc();
            if (brand == FourCC("avif") || brand == FourCC("avis")) return "public.avif";
            if (brand == FourCC("mif1") || brand == FourCC("msf1") || brand == FourCC("heim") ||
                brand == FourCC("heis"))
                return "public.heif";
            return "public.heic";
        }
        case PrvImportKind::none: break;
    }
    return nullptr;
}

// The statuses of a buffer that memory could not hold.
bool MemoryShortage(SInt32 err) { return err == memFullErr || err == -116; }

}  // namespace

OSErr PrvImportImageFile(const FSSpec& datei, GWorldPtr* buffer, CTabHandle* farben, SInt16* depth, SInt32* width,
                         SInt32* height, SInt32* hdpi, SInt32* vdpi, const char** typeIdentifier, bool fullImage,
                         SInt32 thumbnailMaxSize, bool /*useRememberedProfile*/, bool quarterSize) {
    if (buffer) *buffer = nullptr;
    if (farben) *farben = nullptr;
    if (depth) *depth = 0;
    if (width) *width = 0;
    if (height) *height = 0;
    if (hdpi) *hdpi = 72;
    if (vdpi) *vdpi = 72;
    if (typeIdentifier) *typeIdentifier = nullptr;
    if (!buffer) return paramErr;

    FileBytes file;
    const OSErr readErr = file.Read(datei);
    if (readErr == memFullErr) return memFullErr;
    if (readErr == fnfErr || readErr == dirNFErr || readErr == nsvErr || readErr == bdNamErr) return readErr;
    if (readErr != noErr || file.length <= 0) return kPrvImageUndecodable;
    const std::size_t length = std::size_t(file.length);
    const char* type = TypeIdentifierOf(file.bytes(), length);
    if (!type) return kPrvImageUndecodable;
    if (typeIdentifier) *typeIdentifier = type;

    SInt32 w = 0, h = 0;
    if (PrvGetImageDataSize(file.bytes(), length, &w, &h) != noErr) return kPrvImageUndecodable;
    if (width) *width = w;
    if (height) *height = h;
    if (hdpi || vdpi) {
        double x = 0, y = 0;
        if (FileResolution(file.bytes(), length, PrvImportKindOf(file.bytes(), length), x, y)) {
            if (hdpi) *hdpi = SInt32(x);
            if (vdpi) *vdpi = SInt32(y);
        }
    }
    if (depth) *depth = 32;
    if (w < 1 || h < 1) return noErr;

    Rgba image;
    const Decoded result = Decode(file.bytes(), length, 0, image);
    if (result == Decoded::undecodable) return kPrvImageUndecodable;
    if (result == Decoded::tooLarge) return memFullErr;
    if (image.width < 1 || image.height < 1) return noErr;

    SInt32 zielbreite = image.width, zielhoehe = image.height;
    if (fullImage) {
        if (quarterSize) {
            zielbreite /= 4;
            zielhoehe /= 4;
        }
    } else if (thumbnailMaxSize >= 1) {
        // A thumbnail stands upright and its longer side is at most the
        // size asked for; it is never larger than the image.
        if (PrvImportKindOf(file.bytes(), length) == PrvImportKind::webp)
            Orient(image, WebpOrientation(file.bytes(), length));
        zielbreite = image.width;
        zielhoehe = image.height;
        const SInt32 seite = std::max(zielbreite, zielhoehe);
        if (seite > thumbnailMaxSize) {
            zielbreite = SInt32(std::lround(double(zielbreite) * thumbnailMaxSize / seite));
            zielhoehe = SInt32(std::lround(double(zielhoehe) * thumbnailMaxSize / seite));
        }
        if (quarterSize) {
            zielbreite /= 4;
            zielhoehe /= 4;
        }
    } else {
        // No thumbnail of that size: the whole image at a quarter.
        zielbreite /= 4;
        zielhoehe /= 4;
    }
    zielbreite = std::max<SInt32>(zielbreite, 1);
    zielhoehe = std::max<SInt32>(zielhoehe, 1);

    CTabHandle tabelle = nullptr;
    const SInt32 tabErr = PrvNewCTab(nullptr, &tabelle, 32);
    if (tabErr != noErr) return OSErr(tabErr);
    SInt32 err = noErr;
    for (int versuch = 0; versuch < 3; ++versuch) {
        err = PrvNewGWorld(buffer, zielbreite, zielhoehe, 32, tabelle);
        if (err == noErr && *buffer) break;
        if (*buffer) PrvDisposeGWorld(buffer);
        *buffer = nullptr;
        if (!MemoryShortage(err) || versuch == 2) break;
        zielbreite = std::max<SInt32>(zielbreite / 2, 1);
        zielhoehe = std::max<SInt32>(zielhoehe / 2, 1);
    }
    if (err != noErr || !*buffer) {
        PrvDisposeCTab(&tabelle);
        return OSErr(err != noErr ? err : memFullErr);
    }
    DrawOverWhite(image, *buffer);
    if (farben)
        *farben = tabelle;
    else
        PrvDisposeCTab(&tabelle);
    if (width) *width = zielbreite;
    if (height) *height = zielhoehe;
    return noErr;
}

OSErr PrvGetImageFileSize(const FSSpec& datei, SInt32* width, SInt32* height) {
    if (width) *width = 0;
    if (height) *height = 0;
    FileBytes file;
    if (file.Read(datei) != noErr || file.length <= 0) return kPrvImageUndecodable;
    return PrvGetImageDataSize(file.bytes(), std::size_t(file.length), width, height);
}

// ---- Conversions

namespace {

bool HasAlpha(const Rgba& image) {
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 255) return true;
    return false;
}

// A baseline TIFF of 8-bit samples, red, green, blue and (when the image has
// any transparency) unassociated alpha, in one uncompressed strip; empty
// when the strip would not fit the format's 32-bit offsets.
std::vector<UInt8> TiffBytes(const Rgba& image) {
    const bool alpha = HasAlpha(image);
    const UInt16 samples = alpha ? 4 : 3;
    const UInt64 stripBytes = UInt64(image.width) * UInt64(image.height) * samples;
    struct Entry {
        UInt16 tag, type;
        UInt32 count, value;
    };
    const UInt16 kShort = 3, kLong = 4, kRational = 5;
    const UInt32 entryCount = alpha ? 14 : 13;
    const UInt32 ifdBytes = 2 + entryCount * 12 + 4;
    const UInt32 bitsAt = 8 + ifdBytes;          // the sample sizes
    const UInt32 resolutionAt = bitsAt + 8;      // two rationals 72/1
    const UInt32 stripAt = resolutionAt + 16;
    if (stripBytes > 0xFFFFFFFFull - stripAt) return {};
    std::vector<Entry> entries{{256, kLong, 1, UInt32(image.width)},
                               {257, kLong, 1, UInt32(image.height)},
                               {258, kShort, samples, bitsAt},
                               {259, kShort, 1, 1},
                               {262, kShort, 1, 2},
                               {273, kLong, 1, stripAt},
                               {277, kShort, 1, samples},
                               {278, kLong, 1, UInt32(image.height)},
                               {279, kLong, 1, UInt32(stripBytes)},
                               {282, kRational, 1, resolutionAt},
                               {283, kRational, 1, resolutionAt + 8},
                               {284, kShort, 1, 1},
                               {296, kShort, 1, 2}};
    if (alpha) entries.push_back({338, kShort, 1, 2});
    pv::bytes::ByteWriter out;
    out.reserve(std::size_t(stripAt + stripBytes));
    out.u16be(0x4949);
    out.u16le(42);
    out.u32le(8);
    out.u16le(UInt16(entries.size()));
    for (const Entry& e : entries) {
        out.u16le(e.tag);
        out.u16le(e.type);
        out.u32le(e.count);
        if (e.type == kShort && e.count == 1) {
            out.u16le(UInt16(e.value));
            out.u16le(0);
        } else {
            out.u32le(e.value);
        }
    }
    out.u32le(0);
    for (int i = 0; i < 4; ++i) out.u16le(8);
    for (int i = 0; i < 2; ++i) {
        out.u32le(72);
        out.u32le(1);
    }
    if (alpha) {
        out.bytes(image.pixels.data(), image.pixels.size());
    } else {
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) out.bytes(&image.pixels[i], 3);
    }
    return out.take();
}

// The OpenEXR library writes through a stream; this one keeps the bytes.
class ExrMemoryOutput : public Imf::OStream {
public:
    ExrMemoryOutput() : Imf::OStream("converted image") {}
    void write(const char c[], int n) override {
        if (n <= 0) return;
        if (bytes.size() < position_ + std::size_t(n)) bytes.resize(position_ + std::size_t(n));
        std::memcpy(bytes.data() + position_, c, std::size_t(n));
        position_ += std::size_t(n);
    }
    uint64_t tellp() override { return position_; }
    void seekp(uint64_t pos) override { position_ = std::size_t(pos); }
    std::vector<UInt8> bytes;

private:
    std::size_t position_ = 0;
};

// Half-float red, green, blue (and alpha when the image has transparency)
// as the format keeps them, the reader here takes them back and viewers show
// them: each 8-bit sRGB colour value decoded to linear light and multiplied
// by the alpha (v / 255).
std::vector<UInt8> ExrBytes(const Rgba& image) {
    try {
        const bool alpha = HasAlpha(image);
        float linear[256];
        for (int v = 0; v < 256; ++v) {
            const double e = v / 255.0;
            linear[v] = float(e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4));
        }
        std::vector<Imf::Rgba> pixels(std::size_t(image.width) * std::size_t(image.height));
        const UInt8* s = image.pixels.data();
        for (Imf::Rgba& p : pixels) {
            const float a = float(s[3]) / 255.0f;
            p.r = linear[s[0]] * a;
            p.g = linear[s[1]] * a;
            p.b = linear[s[2]] * a;
            p.a = a;
            s += 4;
        }
        ExrMemoryOutput stream;
        Imf::Header header(image.width, image.height);
        header.compression() = Imf::ZIP_COMPRESSION;
        Imf::RgbaOutputFile file(stream, header, alpha ? Imf::WRITE_RGBA : Imf::WRITE_RGB, 1);
        file.setFrameBuffer(pixels.data(), 1, std::size_t(image.width));
        file.writePixels(image.height);
        return std::move(stream.bytes);
    } catch (...) {
        return {};
    }
}

// Decodes the source at full size as it is stored (no orientation, alpha
// kept) and writes what `encode` makes of it over the target, replacing it
// only when the whole file was written.
template <class Encode>
OSErr Convert(const FSSpec& quelle, const FSSpec& ziel, Encode encode) {
    std::string zielpfad;
    const OSErr pathErr = pv::files::SpecToPath(ziel, zielpfad);
    if (pathErr != noErr) return pathErr;
    FileBytes file;
    const OSErr readErr = file.Read(quelle);
    if (readErr == memFullErr) return memFullErr;
    if (readErr == fnfErr || readErr == dirNFErr || readErr == nsvErr || readErr == bdNamErr) return readErr;
    if (readErr != noErr || file.length <= 0) return kPrvImageUndecodable;
    Rgba image;
    const Decoded result = Decode(file.bytes(), std::size_t(file.length), 0, image);
    if (result == Decoded::undecodable || image.width < 1 || image.height < 1) return kPrvImageUndecodable;
    if (result == Decoded::tooLarge) return memFullErr;
    const std::vector<UInt8> bytes = encode(image);
    if (bytes.empty()) return ioErr;
    return pv::files::WriteFileAtomically(zielpfad, bytes.data(), bytes.size());
}

}  // namespace

OSErr PrvConvertToTIFF(const FSSpec& quelle, const FSSpec& ziel) { return Convert(quelle, ziel, TiffBytes); }

OSErr PrvConvertToOpenEXR(const FSSpec& quelle, const FSSpec& ziel) { return Convert(quelle, ziel, ExrBytes); }
