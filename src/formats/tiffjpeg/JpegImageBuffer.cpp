// JPEG in and out of the image buffer object: decoding into a PVImage (with
// the metadata of data held in memory), writing one as a colour JPEG, and
// the metadata codec between the object and the JPEG segments (JFIF density,
// EXIF, ICC profile chunks, IPTC inside a Photoshop APP13 segment).
//
// Every read of the JPEG data and of the segments is checked against the
// data's length: hostile input ends a walk quietly, never outside the data.
#include "formats/tiffjpeg/JpegImageBuffer.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codecs/PVImage.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "metadata/Exif.h"

extern "C" {
#include <jpeglib.h>
}

namespace {

// ---- IPTC record-2 fields of the block

struct IptcField {
    UInt8 dataset;
    std::size_t offset;   // of the text in IptcInfoBlock
    // The terminating zero is not counted: CopyCut may write at index `capacity`, so the member
    // behind a row must hold at least capacity + 1 characters.
    SInt32 capacity;      // characters kept
    bool list;            // every occurrence joined with ", "
    SInt32 writeOrder;    // 0: not written
};

// One table drives both directions. PrvIptcParseRecord looks a row up by its dataset number,
// PrvIptcBuildRecord by its writeOrder, so the position of a row here has no effect on the order
// in the file.
constexpr IptcField kIptcFields[] = {
    {120, offsetof(IptcInfoBlock, caption), 2000, false, 1},
    {122, offsetof(IptcInfoBlock, captionWriter), 32, false, 2},
    {105, offsetof(IptcInfoBlock, headline), 256, false, 3},
    {40, offsetof(IptcInfoBlock, specialInstructions), 256, false, 4},
    {80, offsetof(IptcInfoBlock, byline), 32, false, 5},
    {85, offsetof(IptcInfoBlock, bylineTitle), 32, false, 6},
    {110, offsetof(IptcInfoBlock, credit), 32, false, 7},
    {5, offsetof(IptcInfoBlock, objectName), 64, false, 8},
    {55, offsetof(IptcInfoBlock, dateCreated), 8, false, 9},
    {90, offsetof(IptcInfoBlock, city), 32, false, 10},
    {95, offsetof(IptcInfoBlock, provinceState), 32, false, 11},
    {101, offsetof(IptcInfoBlock, country), 32, false, 12},
    {103, offsetof(IptcInfoBlock, transmissionReference), 32, false, 13},
    {15, offsetof(IptcInfoBlock, category), 3, false, 14},
    {116, offsetof(IptcInfoBlock, rightsNotice), 128, false, 15},
    {115, offsetof(IptcInfoBlock, source), 32, false, 0},
    {20, offsetof(IptcInfoBlock, supplementalCategories), kIptcListMax, true, 0},
    {25, offsetof(IptcInfoBlock, keywords), kIptcListMax, true, 0},
};
// The highest writeOrder in the table. It bounds the writing loop, so a row with a larger order is
// left out unless this is raised with it.
constexpr SInt32 kIptcWrittenFields = 15;

char* FieldText(IptcInfoBlock* block, const IptcField& f) { return reinterpret_cast<char*>(block) + f.offset; }
const char* FieldText(const IptcInfoBlock* block, const IptcField& f) {
    return reinterpret_cast<const char*>(block) + f.offset;
}

UInt32 Be16(const UInt8* p) { return (UInt32(p[0]) << 8) | p[1]; }
// Each byte is widened before the shift; a first byte of 0x80 or more shifted by 24 as a plain int
// would not fit. Neither reader checks a length, so the caller must have made sure of the 2 or 4
// bytes.
UInt32 Be32(const UInt8* p) { return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3]; }

// Copies at most `capacity` characters (stopping at a zero byte) and
// terminates.
void CopyCut(char* dest, SInt32 capacity, const UInt8* value, SInt32 n) {
    SInt32 k = 0;
    while (k < n && k < capacity && value[k] != 0) {
        dest[k] = char(value[k]);
        ++k;
    }
    // k is at most `capacity` here, which is why the destination needs one byte more than that.
    dest[k] = 0;
}

// Appends ", " and the value (cut to one list item) while the list has room.
void AppendListItem(char* list, SInt32 capacity, const UInt8* value, SInt32 n) {
    SInt32 used = SInt32(std::strlen(list));
    if (used > 0) {
        // The separator needs two characters. When they do not fit, the item is dropped and the
        // list stays as it was.
        if (used + 2 > capacity) return;
        list[used++] = ',';
        list[used++] = ' ';
        list[used] = 0;
    }
    // The smallest of three limits: what is left in the list, the length of the value and the
    // longest single item. It serves as both capacity and length below, so CopyCut neither reads
    // past the value nor writes past the list.
    const SInt32 room = std::min(capacity - used, std::min(n, kIptcListItemMax));
    CopyCut(list + used, room, value, room);
}

// ---- The libjpeg error exit (jump back to the entry)

struct JpegImageBufferErrorManager {
    // Must stay the first member: libjpeg only knows a pointer to this part, and the error exit
    // casts it back to the whole structure to reach returnPoint.
    jpeg_error_mgr pub;
    jmp_buf returnPoint;
};

void JpegImageBufferErrorExit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    // libjpeg requires that its error exit does not return, so control goes back to the setjmp in
    // Decode, which does the cleaning up.
    longjmp(reinterpret_cast<JpegImageBufferErrorManager*>(cinfo->err)->returnPoint, 1);
}

// Largest number of output pixels a decode into an image buffer accepts.
constexpr SInt64 kMaxDecodePixels = 400LL * 1000 * 1000;

void JpegImageBufferConvertRow(const JSAMPLE* in, UInt8* out, SInt32 pixels, SInt32 components) {
    switch (components) {
        // Grey samples are copied unchanged; they serve as indexes into the 256-entry grey table
        // that Decode gives an 8-bit image.
        case 1: std::memcpy(out, in, std::size_t(pixels)); break;
        case 3:
            for (SInt32 x = 0; x < pixels; ++x) {
                // A 32-bit pixel is a zero byte followed by the three samples in their order, so 3
                // bytes read become 4 written: 10, 20, 30 is stored as 0, 10, 20, 30.
                out[x * 4] = 0;
                out[x * 4 + 1] = in[x * 3];
                out[x * 4 + 2] = in[x * 3 + 1];
                out[x * 4 + 3] = in[x * 3 + 2];
            }
            break;
        case 4:
            // Four samples fill the 32-bit pixel completely, in their order but inverted: 0
            // becomes 255 and 200 becomes 55.
            for (SInt32 x = 0; x < pixels * 4; ++x) out[x] = UInt8(255 - in[x]);
            break;
        default: break;
    }
}

SInt32 ChooseDenominator(SInt32 width, SInt32 height, SInt32 defaultDenom, SInt32 requested) {
    SInt32 denom = (defaultDenom == 2 || defaultDenom == 4 || defaultDenom == 8) ? defaultDenom : 1;
    if (requested > 0) {
        // Tries the strongest reduction first and takes one only if both sides stay at least the
        // requested size. For 4000 x 3000 and 500 requested, 8 gives 500 x 375 and fails, 4 gives
        // 1000 x 750 and is taken. When none fits, the default denominator applies.
        for (SInt32 n : {8, 4, 2}) {
            if (width / n >= requested && height / n >= requested) return n;
        }
    }
    return denom;
}

// The library part of the decode; plain data only across the jump.
SInt32 Decode(FILE* file, const UInt8* data, SInt32 length, const char* path, PVImage*& out, SInt32 defaultDenom,
              SInt32 requested) {
    jpeg_decompress_struct d;
    JpegImageBufferErrorManager err;
    // Volatile because it is set after setjmp and read after the jump; an ordinary local changed
    // in between has an indeterminate value then. That is also why the cleanup uses this variable
    // and not `made`.
    PVImage* volatile image = nullptr;
    std::memset(&d, 0, sizeof d);
    d.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegImageBufferErrorExit;
    // Reached a second time when libjpeg reports a fatal error in any call below. The decompressor
    // and a half-filled image are released here, and `out` is left untouched.
    if (setjmp(err.returnPoint)) {
        jpeg_destroy_decompress(&d);
        PVImage* dead = image;
        if (dead) {
            ImageGWorldUnlock(dead->gworld);
            PVImageDispose(&dead);
        }
        return -2;
    }
    jpeg_create_decompress(&d);
    if (file) jpeg_stdio_src(&d, file);
    else jpeg_mem_src(&d, data, static_cast<unsigned long>(length));
    jpeg_read_header(&d, TRUE);
    const SInt32 denom = ChooseDenominator(SInt32(d.image_width), SInt32(d.image_height), defaultDenom, requested);
    // A reduced decode trades quality for speed with simpler upsampling, no block smoothing and
    // the fast integer transform. A full-size decode keeps the library's defaults.
    if (denom != 1) {
        d.scale_num = 1;
        d.scale_denom = unsigned(denom);
        d.do_fancy_upsampling = FALSE;
        d.do_block_smoothing = FALSE;
        d.dct_method = JDCT_IFAST;
    }
    // The output size and component count after scaling are needed now, to check them and create
    // the image, before decompression is started.
    jpeg_calc_output_dimensions(&d);
    const SInt32 w = SInt32(d.output_width);
    const SInt32 h = SInt32(d.output_height);
    const SInt32 components = d.output_components;
    // Multiplied in 64 bits, since 65500 x 65500 would overflow 32. The limit applies to the
    // scaled size: 40000 x 30000 is refused at full size, while at half size its 300 million
    // pixels pass.
    if (SInt64(w) * h > kMaxDecodePixels || (components != 1 && components != 3 && components != 4)) {
        std::fprintf(stderr, "Pixvane: The JPEG image is too large or of an unsupported kind.\n");
        jpeg_destroy_decompress(&d);
        return -2;
    }
    RGBColor grey[256];
    // Spreads 8 bits over the 16-bit range: 128 becomes 32896 and 255 becomes exactly 65535.
    for (int i = 0; i < 256; ++i) grey[i].red = grey[i].green = grey[i].blue = UInt16(i * 257);
    PVImage* made = nullptr;
    const SInt32 rc = PVImageNew(made, w, h, components == 1 ? 8 : 32, components == 1 ? grey : nullptr, 72, 72);
    if (rc != noErr) {
        jpeg_destroy_decompress(&d);
        PVImageDispose(&made);
        return rc;
    }
    // From here on an error jump also disposes of the image.
    image = made;
    PVImageSetPath(made, path);
    PVImageSetFormatName(made, "JPEG");
    // Metadata is attached only when decoding from memory; for a file, `data` is not the source
    // and is not walked.
    if (!file) PrvScanJpegMarkersIntoImage(data, length, made);
    ImageGWorldLock(made->gworld);
    UInt8* base = reinterpret_cast<UInt8*>(ImageGWorldBaseAddr(made->gworld));
    const SInt32 rowBytes = ImageGWorldRowBytes(made->gworld);
    jpeg_start_decompress(&d);
    // The row comes from libjpeg's per-image pool, which the library releases itself, on the error
    // path too, so nothing here frees it.
    JSAMPARRAY row = (*d.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d), JPOOL_IMAGE,
                                            d.output_width * JDIMENSION(d.output_components), 1);
    while (d.output_scanline < d.output_height) {
        jpeg_read_scanlines(&d, row, 1);
        // output_scanline has already moved past the row just read, hence the minus 1. The row
        // offset is computed in 64 bits because large images exceed 2 GB.
        const SInt32 y = SInt32(d.output_scanline) - 1;
        if (y >= 0 && y < h) JpegImageBufferConvertRow(row[0], base + SInt64(rowBytes) * y, std::min(w, SInt32(d.output_width)),
                                        components);
    }
    jpeg_finish_decompress(&d);
    ImageGWorldUnlock(made->gworld);
    jpeg_destroy_decompress(&d);
    out = made;
    return 0;
}

}  // namespace

// ---- Marker walk

void PrvScanJpegMarkersIntoImage(const UInt8* data, SInt32 length, PVImage* image) {
    if (!data || length <= 0 || !image) return;
    UInt8* profile = nullptr;
    SInt32 profileLength = 0;
    SInt64 pos = 0;  // 64-bit: a segment length added near the end of a 2 GB block must not wrap
    bool attachProfile = true;
    while (pos < length) {
        if (data[pos++] != 0xFF) {
            // Only this exit discards the profile. After the other exits, such as a cut-off
            // length, the chunks joined so far are still attached.
            attachProfile = false;  // broken structure: nothing further is attached
            break;
        }
        if (pos >= length) break;
        const UInt8 marker = data[pos++];
        if (marker == 0xC0 || marker == 0xDA) break;
        // The start-of-image marker has no length field, so the walk goes straight on to the next
        // marker.
        if (marker == 0xD8) continue;
        if (pos + 2 > length) break;
        const SInt32 segLength = SInt32(Be16(data + pos));
        if (segLength < 2) break;
        const UInt8* p = data + pos + 2;
        // The payload is cut to the bytes present, but the walk below advances by the stated
        // length. A truncated last segment is therefore still used, and then ends the loop.
        const SInt32 plen = SInt32(std::min<SInt64>(segLength - 2, length - pos - 2));
        if (marker == 0xE0) {
            if (plen >= 12 && std::memcmp(p, "JFIF", 4) == 0) {
                const UInt8 unit = p[7];
                double x = Be16(p + 8);
                double y = Be16(p + 10);
                // JFIF allows a bare aspect ratio such as 1:1 in these fields; values up to 10 are
                // not taken as a density and become 72.
                if (x <= 10) x = 72;
                if (y <= 10) y = 72;
                // Unit 2 means dots per centimetre: 118 becomes 299.72 per inch.
                if (unit == 2) {
                    x *= 2.54;
                    y *= 2.54;
                }
                PVImageSetHResolution(image, x);
                PVImageSetVResolution(image, y);
            }
        } else if (marker == 0xE1) {
            // The first EXIF segment that parses wins, and an image that already has EXIF keeps
            // it. The parser gets the data after the 6-byte identifier, where the TIFF header
            // begins.
            if (plen > 6 && std::memcmp(p, "Exif", 4) == 0 && !image->exif) {
                ExifInfo* info = nullptr;
                ExifParseIFD(p + 6, plen - 6, kExifIfd0, 0, 0, info);
                if (info) {
                    ExifTagsToText(info);
                    PVImageSetExif(image, info);
                }
            }
        } else if (marker == 0xE2) {
            if (plen > 14 && std::memcmp(p, "ICC_PROFILE\0", 12) == 0) {
                // The 14 bytes skipped are the 12-byte identifier with its zero, the chunk number
                // and the chunk count.
                const SInt32 n = plen - 14;
                auto* grown = static_cast<UInt8*>(std::realloc(profile, std::size_t(profileLength + n)));
                if (grown) {
                    std::memcpy(grown + profileLength, p + 14, std::size_t(n));
                    profile = grown;
                    profileLength += n;
                }
            }
        } else if (marker == 0xED) {
            PrvParsePhotoshopResources(p, plen, image);
        }
        pos += segLength;
    }
    // The image takes over the malloc block; in the other case it is freed here.
    if (attachProfile && profile && profileLength > 0) PVImageAdoptProfile(image, profile, profileLength);
    else std::free(profile);
}

// ---- Photoshop resources and IPTC-IIM

void PrvParsePhotoshopResources(const UInt8* payload, SInt32 length, PVImage* image) {
    if (!payload || length <= 0 || !image) return;
    IptcInfoBlock* block = nullptr;
    if (NewIptcInfoBlock(block) != noErr) return;
    // The identifier ("Photoshop 3.0" and older variants) ends at its zero byte.
    SInt64 pos = 9;
    while (pos < length && payload[pos] != 0) ++pos;
    ++pos;
    while (pos < length) {
        if (length - pos < 4 + 2 + 1) break;
        pos += 4;  // signature, not compared
        const UInt32 id = Be16(payload + pos);
        pos += 2;
        // The name is a Pascal string padded to an even total including its length byte: an empty
        // name takes 2 bytes, a name of two characters 4.
        const SInt32 nameBytes = 1 + payload[pos];
        pos += nameBytes + (nameBytes & 1);
        if (length - pos < 4) break;
        UInt32 size = Be32(payload + pos);
        pos += 4;
        // A size beyond the payload is cut to what is there, so a truncated last resource is still
        // read. It also keeps the conversions to SInt32 below in range.
        if (size > UInt32(length - pos)) size = UInt32(length - pos);
        const UInt8* value = payload + pos;
        if (id == 1028) {
            PrvIptcParseRecord(value, SInt32(size), block);
        } else if (id == 1035 && size <= UInt32(kIptcUrlMax)) {
            CopyCut(block->rightsURL, kIptcUrlMax, value, SInt32(size));
        }
        // Resource data is padded to an even length that the size does not include: a size of 5
        // advances by 6.
        const SInt64 next = pos + size + (size & 1);
        if (next >= length) break;
        pos = next;
    }
    PVImageSetIptcBlock(image, block);
}

void PrvIptcParseRecord(const UInt8* data, SInt32 length, IptcInfoBlock* block) {
    if (!data || !block) return;
    SInt32 pos = 0;
    while (length - pos >= 5) {
        if (data[pos] != 0x1C) break;
        const UInt8 record = data[pos + 1];
        const UInt8 dataset = data[pos + 2];
        const UInt32 n16 = Be16(data + pos + 3);
        if (n16 & 0x8000) break;  // extended lengths are not supported
        pos += 5;
        const SInt32 n = std::min(SInt32(n16), length - pos);
        const UInt8* value = data + pos;
        // Advanced before the record is tested, so that skipping a dataset of another record still
        // lands on the next one.
        pos += n;
        if (record != 2) continue;
        if (dataset == 10) {
            // The value is a digit character: '5' gives 5.
            if (n > 0) block->urgency = SInt32(value[0]) - '0';
            continue;
        }
        for (const IptcField& f : kIptcFields) {
            if (f.dataset != dataset) continue;
            // Repeated datasets are joined for list fields; for the others the last occurrence
            // replaces the earlier one.
            if (f.list) AppendListItem(FieldText(block, f), f.capacity, value, n);
            else CopyCut(FieldText(block, f), f.capacity, value, n);
            break;
        }
    }
}

void PrvIptcAppendDataset(UInt8*& buffer, SInt32& length, UInt8 dataset, SInt32 valueLength, const UInt8* value) {
    // Bit 15 of the length marks the extended form, so 32767 is the longest value. A longer one is
    // left out and the buffer stays as it was, as it does when memory runs out.
    if (valueLength < 0 || valueLength > 0x7FFF) return;
    auto* grown = static_cast<UInt8*>(std::realloc(buffer, std::size_t(length + 5 + valueLength)));
    if (!grown) return;
    buffer = grown;
    UInt8* p = buffer + length;
    p[0] = 0x1C;
    p[1] = 2;
    p[2] = dataset;
    // Big-endian length: 300 is written as 0x01, 0x2C.
    p[3] = UInt8(valueLength >> 8);
    p[4] = UInt8(valueLength);
    if (valueLength) std::memcpy(p + 5, value, std::size_t(valueLength));
    length += 5 + valueLength;
}

void PrvIptcAppendString(UInt8*& buffer, SInt32& length, UInt8 dataset, const char* text) {
    if (!text || !*text) return;
    PrvIptcAppendDataset(buffer, length, dataset, SInt32(std::strlen(text)), reinterpret_cast<const UInt8*>(text));
}

void PrvIptcBuildRecord(const IptcInfoBlock* block, UInt8*& buffer, SInt32& length) {
    buffer = nullptr;
    length = 0;
    if (!block) return;
    static constexpr UInt8 kVersion[2] = {0x00, 0x02};
    PrvIptcAppendDataset(buffer, length, 0, 2, kVersion);
    const SInt32 versionOnly = length;
    // Starting at 1 passes over the rows marked 0. Each pass searches the whole table, which
    // yields the datasets in writeOrder.
    for (SInt32 order = 1; order <= kIptcWrittenFields; ++order) {
        for (const IptcField& f : kIptcFields) {
            if (f.writeOrder == order) PrvIptcAppendString(buffer, length, f.dataset, FieldText(block, f));
        }
    }
    // A version dataset with nothing behind it carries no information, so the caller gets nil
    // instead.
    if (length <= versionOnly) {
        std::free(buffer);
        buffer = nullptr;
        length = 0;
    }
}

namespace {

void AppendBytes(UInt8* out, SInt32& pos, const void* bytes, SInt32 n) {
    std::memcpy(out + pos, bytes, std::size_t(n));
    pos += n;
}

void AppendResource(UInt8* out, SInt32& pos, UInt16 id, const void* data, SInt32 n) {
    // Signature, id, an empty name as two zero bytes, then the size in big-endian order. The size
    // is n without the padding byte added at the end.
    const UInt8 head[12] = {'8', 'B', 'I', 'M', UInt8(id >> 8), UInt8(id), 0, 0,
                            UInt8(n >> 24), UInt8(n >> 16), UInt8(n >> 8), UInt8(n)};
    AppendBytes(out, pos, head, 12);
    AppendBytes(out, pos, data, n);
    if (n & 1) out[pos++] = 0;
}

}  // namespace

void PrvBuildPhotoshopApp13(const IptcInfoBlock* block, UInt8*& payload, SInt32& length) {
    payload = nullptr;
    length = 0;
    UInt8* iim = nullptr;
    SInt32 iimLength = 0;
    PrvIptcBuildRecord(block, iim, iimLength);
    if (!iim) return;
    const SInt32 urlLength = SInt32(strnlen(block->rightsURL, kIptcUrlMax));
    // An upper bound: 14 for the identifier with its zero, then 12 for the header and 1 for
    // possible padding per resource. With 21 IIM bytes and a URL of 10 this gives 71, of which 70
    // are written; `length` reports the bytes actually used.
    const SInt32 total = 14 + 12 + iimLength + 1 + (urlLength > 0 ? 12 + urlLength + 1 : 0);
    payload = static_cast<UInt8*>(std::malloc(std::size_t(total)));
    if (!payload) {
        std::free(iim);
        return;
    }
    SInt32 pos = 0;
    AppendBytes(payload, pos, "Photoshop 3.0", 14);
    AppendResource(payload, pos, 1028, iim, iimLength);
    if (urlLength > 0) AppendResource(payload, pos, 1035, block->rightsURL, urlLength);
    std::free(iim);
    length = pos;
}

// ---- Decoding into and writing from the image buffer object

SInt32 PrvDecodeJpegToImageBuffer(const char* path, const void* data, SInt32 length, PVImage*& image,
                                  SInt32 defaultScaleDenom, SInt32 requestedSize) {
    image = nullptr;
    const auto* bytes = static_cast<const UInt8*>(data);
    FILE* file = nullptr;
    if (path) {
        file = std::fopen(path, "rb");
        if (!file) return -1;
    } else if (!bytes || length < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        return -1;
    }
    const SInt32 rc = Decode(file, bytes, length, path, image, defaultScaleDenom, requestedSize);
    if (file) std::fclose(file);
    return rc;
}

SInt32 PrvWriteImageBufferAsJpeg(const char* path, PVImage* image, SInt32 quality, bool progressive, bool exifFlag,
                                 SInt32 exifOption1, SInt32 exifOption2, bool iccFlag) {
    if (!image || !image->gworld) return paramErr;
    const SInt32 width = PVImageGetWidth(image);
    const SInt32 height = PVImageGetHeight(image);
    SInt32 gw = 0, gh = 0;
    ImageGWorldGetSize(image->gworld, gw, gh);
    // The image's size must lie within its pixel buffer, since the writer is given this width and
    // height together with the buffer's address.
    if (width < 1 || height < 1 || width > gw || height > gh) return paramErr;
    auto* rowBuffer = static_cast<UInt8*>(std::malloc(std::size_t(width) * 4));
    if (!rowBuffer) return memFullErr;

    UInt8* exif = nullptr;
    SInt32 exifLength = 0;
    if (exifFlag && image->exif)
        exif = ExifBuildBlock(image->exif, exifLength, nullptr, 0, 0, 0, exifOption1, exifOption2, 0);
    UInt8* app13 = nullptr;
    SInt32 app13Length = 0;
    if (image->iptc) PrvBuildPhotoshopApp13(image->iptc, app13, app13Length);
    SInt32 profileLength = 0;
    const void* profile = iccFlag ? PVImageGetProfile(image, profileLength) : nullptr;
    const char* comment = PVImageGetComment(image);

    ImageGWorldLock(image->gworld);
    // Adding 0.5 before the cast rounds the resolution to the nearest whole number: 299.72 is
    // written as 300. The lengths of a missing comment or profile are passed as 0.
    const SInt32 rc = PrvWriteJpegFile(
        path, ImageGWorldBaseAddr(image->gworld), ImageGWorldDepth(image->gworld), ImageGWorldRowBytes(image->gworld),
        width, height, false, quality, progressive, rowBuffer, PVImageGetColorTable(image),
        SInt32(PVImageGetHResolution(image) + 0.5), SInt32(PVImageGetVResolution(image) + 0.5), comment,
        comment ? SInt32(std::strlen(comment)) : 0, app13, app13Length, exif, exifLength, profile,
        profile ? profileLength : 0);
    ImageGWorldUnlock(image->gworld);
    // Only the blocks built for this call are freed, whatever the writer returned; those that were
    // never built are nil, which free accepts.
    std::free(exif);
    std::free(app13);
    std::free(rowBuffer);
    return rc;
}
