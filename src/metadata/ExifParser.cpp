// The EXIF block parser: turns TIFF-structured metadata (the payload of a
// JPEG APP1 "Exif" segment after its identifier, or a whole TIFF file) into
// the tag table of an ExifInfo. The block is outside data: it is read only
// through the bounded byte reader and the directory walker shared with the
// TIFF reader (offsets and sizes in 64-bit arithmetic), the chain of
// sub-directories is cut at a fixed depth, and no directory is read twice
// as the same kind of directory.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridges/PrvImageIO.h"
#include "formats/core/IfdWalker.h"
#include "metadata/Exif.h"
#include "metadata/ExifInternal.h"
#include "platform/bytes/ByteReader.h"

using namespace pv::exif::detail;
using pv::bytes::ByteReader;
namespace ifd = pv::formats::ifd;

namespace {

// Directories nest at most IFD0 > Exif > Interoperability / maker note, and
// IFD0 > IFD1; anything deeper comes from a hostile chain of pointers.
constexpr int kMaxDepth = 8;
// Values larger than this are not kept (the thumbnail is attached apart).
constexpr UInt64 kMaxValueCopy = 50000;
// A thumbnail offset + length may overshoot the block end by this much; the
// length is then cut to the block end (some cameras count a trailing pad).
constexpr SInt64 kThumbnailSlack = 99;
// Bound on the thumbnail bytes one parse copies, against blocks that repeat
// the thumbnail pair many times over a large file.
constexpr SInt64 kMaxThumbnailBytes = SInt64(64) << 20;
constexpr int kMaxCiffDepth = 8;
// Directories one CIFF parse visits at most. Every record of a directory may
// name a sub-heap, so without a total bound a heap whose records all lead
// back to it would be walked 256^depth times.
constexpr SInt32 kMaxCiffHeaps = 64;

// Directories one parse reads at most.
constexpr std::size_t kMaxDirectories = 64;

struct Block {
    ByteReader data;  // the whole block, in its byte order
    SInt64 thumbnailBytes = 0;
    ifd::Chain directories{kMaxDirectories};
};

// A reader positioned at `pos` of the data; failed for a position outside
// (negative ones included).
ByteReader At(const ByteReader& data, SInt64 pos) {
    if (pos >= 0) return data.at(UInt64(pos));
    ByteReader none;
    none.fail();
    return none;
}

// The `n` bytes at `pos`; empty when they do not lie in the data.
std::span<const UInt8> BytesAt(const ByteReader& data, SInt64 pos, SInt64 n) {
    if (pos < 0 || n < 0 || !data.fits(UInt64(pos), UInt64(n))) return {};
    return data.slice(std::size_t(pos), std::size_t(n)).view(std::size_t(n));
}

bool IsByteType(UInt16 type) {
    return type == kExifTypeByte || type == kExifTypeAscii || type == kExifTypeSByte || type == kExifTypeUndefined;
}

// Drops the entry at index tagCount - 1 that was counted, or the entry being
// built (index tagCount) when it was not; the copy has never been handed out.
void DiscardCopy(ExifTagEntry& e) {
    std::free(e.data);
    e = ExifTagEntry{};
}

// The Canon maker-note entry of the tag: the first entry of the tag in the
// table, or when that one lies in another directory the next one, which must
// then lie in the maker note.
const ExifTagEntry* MakerNoteEntry(ExifInfo* info, UInt16 tag) {
    SInt32 found = 0;
    for (SInt32 i = 0; i < info->tagCount; ++i) {
        if (info->tags[i].tag != tag) continue;
        if (info->tags[i].ifd == kExifIfdMakerNote) return &info->tags[i];
        if (++found == 2) return nullptr;
    }
    return nullptr;
}

bool CanonIso(ExifInfo* info, UInt32& iso) {
    if (const ExifTagEntry* settings = MakerNoteEntry(info, 1); settings && settings->data && settings->dataLength >= 34) {
        const UInt32 code = UInt32(settings->data[32]) << 8 | settings->data[33];
        switch (code) {
            case 16: case 4096: iso = 50; return true;
            case 17: case 4352: iso = 100; return true;
            case 18: case 4608: iso = 200; return true;
            case 19: case 4864: iso = 400; return true;
            default: break;
        }
    }
    if (const ExifTagEntry* shot = MakerNoteEntry(info, 4); shot && shot->data && shot->dataLength >= 6) {
        const SInt32 raw = SInt16(UInt16(shot->data[4] << 8 | shot->data[5]));
        const double v = double(raw / 32);
        const double x = std::floor(std::pow(2.0, v) * 100.0 * 0.03125 + 0.5);
        iso = x >= 4294967295.0 ? 4294967295u : UInt32(x);
        return true;
    }
    return false;
}

void ParseIfd(Block& b, UInt16 ifd, SInt64 offset, ExifInfo*& info, int depth) {
    if (depth > kMaxDepth) return;
    const SInt64 L = SInt64(b.data.size());
    if (offset == 0) {
        if (L <= 8) return;
        ByteReader head = b.data.at(0);
        b.data.setLittleEndian(head.u16be() != 0x4D4D);  // "MM": big-endian, anything else Intel
        head.setLittleEndian(b.data.littleEndian());
        head.skip(2);
        offset = head.u32();
    }
    if (offset < 8 || offset > L - 2) return;
    // A directory of one entry (a file that records only its orientation)
    // is as valid as a longer one.
    ifd::Directory dir;
    if (!ifd::ReadDirectory(b.data, UInt64(offset), dir)) return;
    const UInt32 n = dir.count;
    if (n < 1 || n > 256) return;
    // Each directory is read once as each kind of directory (the same bytes
    // may stand for IFD0 and, pointed at again, for IFD1).
    if (!b.directories.Enter(UInt64(ifd) << 32 | UInt64(offset))) return;
    ExifAllocInfo(info);
    if (!info) return;
    info->byteOrder = b.data.littleEndian() ? 1 : 0;
    ExifInfo* R = info;

    bool isoFound = false;
    UInt32 iso = 0;
    bool complete = true;
    for (UInt32 i = 0; i < n; ++i) {
        ifd::Entry entry;
        if (!ifd::ReadEntry(b.data, dir, i, entry)) {
            complete = false;
            break;
        }
        const UInt16 tag = entry.tag;
        const UInt16 type = entry.type;
        UInt32 count = entry.count;
        if (type == 0 || type > 12) continue;
        if (tag == 256 || tag == 257) count = 1;
        const UInt64 size = ifd::ValueSize(type, count);
        UInt32 value = 0;
        if (IsByteType(type) && size <= 4)
            b.data.slice(entry.FieldPosition(), 4).bytes(&value, 4);  // the bytes as they stand
        else if (type == kExifTypeShort && count == 1)
            value = entry.fieldShort;
        else
            value = entry.field;
        // A full table takes no further tags.
        if (R->tagCount >= kExifMaxTags) continue;

        ExifTagEntry& e = R->tags[R->tagCount];
        e = ExifTagEntry{};
        e.tag = tag;
        e.type = type;
        e.count = count;
        e.value = value;
        e.ifd = ifd;
        if (size > 4) {
            ifd::Entry stated = entry;
            stated.count = count;
            const ByteReader values = ifd::Values(b.data, stated);  // at the offset `value`
            if (!values.ok()) {
                e.count = 1;  // the value lies outside the block
            } else {
                if (tag == 37500) R->makerNoteOffset = SInt32(value);
                if (size > kMaxValueCopy) {
                    e = ExifTagEntry{};
                    continue;
                }
                e.data = CopyOf(values.span().data(), std::size_t(size), 0);
                e.dataLength = e.data ? UInt32(size) : 0;
                if (e.data && tag != 37500 && b.data.littleEndian()) {
                    if (type == kExifTypeLong || type == kExifTypeSLong || type == kExifTypeRational ||
                        type == kExifTypeSRational)
                        SwapLongsInPlace(e.data, SInt32(e.dataLength));
                    else if (type == kExifTypeShort)
                        SwapWordsInPlace(e.data, SInt32(e.dataLength));
                }
            }
        }
        if (e.data && (tag == 306 || tag == 36867 || tag == 36868)) {
            ExifNormalizeDate(e.data, e.dataLength);
            if (type == kExifTypeAscii) e.count = e.dataLength;
        }

        // Thumbnail by offset: JPEGInterchangeFormat followed by its length.
        if (tag == 514 && R->tagCount > 0 && R->tags[R->tagCount - 1].tag == 513) {
            ExifTagEntry& start = R->tags[R->tagCount - 1];
            const SInt64 thumbOffset = start.value;
            SInt64 thumbLength = value;
            if (thumbOffset + thumbLength > L && thumbOffset + thumbLength - L <= kThumbnailSlack)
                thumbLength = L - thumbOffset;
            if (thumbLength == 0 || thumbOffset >= L || thumbOffset + thumbLength > L) {
                if (thumbLength != 0)
                    std::fputs("[PV] Reading EXIF found a bad JPEG stream (command 514), val is larger than exif "
                               "blocklen; will ignore tag \n",
                               stderr);
                DiscardCopy(e);
                DiscardCopy(start);
                --R->tagCount;
                continue;
            }
            if (b.thumbnailBytes + thumbLength <= kMaxThumbnailBytes) {
                std::free(start.data);
                start.data = CopyOf(BytesAt(b.data, thumbOffset, thumbLength).data(), std::size_t(thumbLength), 0);
                start.dataLength = start.data ? UInt32(thumbLength) : 0;
                b.thumbnailBytes += thumbLength;
            }
        }

        // Thumbnail by strip: IFD1's single strip.
        if (tag == 279 && count == 1 && ifd == kExifIfd1) {
            for (SInt32 k = R->tagCount >= 5 ? R->tagCount - 5 : 0; k < R->tagCount; ++k) {
                ExifTagEntry& strip = R->tags[k];
                if (strip.tag != 273) continue;
                const SInt64 stripOffset = strip.value;
                if (strip.ifd == kExifIfd1 && stripOffset != 0 && value > 0 && stripOffset + SInt64(value) <= L &&
                    b.thumbnailBytes + value <= kMaxThumbnailBytes) {
                    std::free(strip.data);
                    strip.data = CopyOf(BytesAt(b.data, stripOffset, value).data(), value, 0);
                    strip.dataLength = strip.data ? value : 0;
                    b.thumbnailBytes += value;
                }
                break;
            }
        }

        ++R->tagCount;

        // Sub-directories: each is read once per record.
        if (tag == kExifIfdExif || tag == kExifIfdGps || tag == kExifIfdInterop) {
            if (!ExifHasIFD(R, tag)) ParseIfd(b, tag, value, info, depth + 1);
        } else if (tag == 37500 && !ExifHasIFD(R, kExifIfdMakerNote)) {
            const ExifTagEntry* make = FindAnyIfd(R, 271);
            if (EntryText(make, "Canon")) {
                ParseIfd(b, kExifIfdMakerNote, value, info, depth + 1);
                if (CanonIso(R, iso)) isoFound = true;
            } else if (EntryText(make, "NIKON CORPORATION")) {
                ByteReader at = b.data.at(UInt64(value) + 42);
                const UInt16 nikonIso = at.u16();
                if (at.ok()) {
                    iso = nikonIso;
                    isoFound = true;
                }
            }
        }
    }

    if (isoFound && !FindAnyIfd(R, 34855)) ExifAppendTag(R, ifd, 34855, kExifTypeShort, iso, 1);

    if (ifd == kExifIfd0 && !FindAnyIfd(R, 41989)) {
        const ExifTagEntry* model = FindAnyIfd(R, 272);
        double factor = 0;
        if (EntryText(model, "DSC-R1"))
            factor = 1.68;
        else if (EntryText(model, "Canon PowerShot G7"))
            factor = 4.71327572663;
        const ExifTagEntry* focal = factor > 0 ? FindAnyIfd(R, 37386) : nullptr;
        if (focal && focal->data && focal->dataLength >= 8) {
            const UInt32 num = GetBE32(focal->data), den = GetBE32(focal->data + 4);
            if (den != 0) {
                const double mm = std::round(double(num) / double(den) * factor);
                ExifAppendTag(R, kExifIfd0, 41989, kExifTypeShort, mm >= 65535.0 ? 65535u : UInt32(mm), 1);
            }
        }
    }

    UInt32 nextOffset = 0;
    if (complete && ifd == kExifIfd0 && ifd::NextOffset(b.data, dir, nextOffset)) {
        if (nextOffset > 0 && nextOffset < L) ParseIfd(b, kExifIfd1, nextOffset, info, depth + 1);
    }
}

void CiffHeap(const ByteReader& b, UInt16 ifd, SInt64 q, SInt64 heap, ExifInfo*& info, int depth, SInt32& heapsLeft) {
    const SInt64 L = SInt64(b.size());
    if (depth > kMaxCiffDepth || L == 0 || q <= 7 || q >= L || heapsLeft <= 0) return;
    ByteReader directory = At(b, q);
    const UInt32 n = directory.u16();
    if (!directory.ok()) return;
    if (n < 2 || n > 256) return;
    --heapsLeft;
    ExifAllocInfo(info);
    if (!info) return;
    info->byteOrder = b.littleEndian() ? 1 : 0;
    for (UInt32 i = 0; i < n; ++i) {
        ByteReader rec = directory.sub(10);
        const UInt16 tag = rec.u16();
        const SInt64 size = rec.u32();
        const SInt64 data = heap + SInt64(rec.u32());
        if (!rec.ok()) return;
        switch (tag) {
            case 0x1810: {
                ByteReader v = At(b, data + 12);
                const UInt32 orientation = v.u32();
                if (v.ok()) ExifAppendTag(info, ifd, 274, kExifTypeShort, orientation, 1);
                break;
            }
            case 0x1031: {
                ByteReader v = At(b, data + 2);
                const UInt16 width = v.u16(), height = v.u16();
                if (v.ok()) {
                    ExifAppendTag(info, ifd, 256, kExifTypeLong, width, 1);
                    ExifAppendTag(info, ifd, 257, kExifTypeLong, height, 1);
                }
                break;
            }
            case 0x120A: {
                ByteReader v = At(b, data + 4);
                const double w = v.u16();
                if (v.ok()) {
                    const double x = std::pow(2.0, w * 0.03125 - 4.0) * 50.0;
                    ExifAppendTag(info, ifd, 34855, kExifTypeShort, x >= 4294967295.0 ? 4294967295u : UInt32(x), 1);
                }
                break;
            }
            case 0x080A: {
                if (data < 0 || data > L) break;
                // Make, then model after the make's zero; each at most 63
                // characters (a longer text is cut). A record running past
                // the end ends at the end.
                ByteReader t = b.slice(std::size_t(data), std::size_t(b.fits(UInt64(data), UInt64(size)) ? size : L - data));
                char texts[2][64];
                for (auto& text : texts) {
                    std::size_t k = 0;
                    while (t.remaining() > 0) {
                        const UInt8 c = t.u8();
                        if (c == 0) break;  // the zero
                        if (k < 63) text[k++] = char(c);
                    }
                    text[k] = 0;
                }
                ExifAppendStringTag(info, ifd, 271, texts[0]);
                ExifAppendStringTag(info, ifd, 272, texts[1]);
                break;
            }
            case 0x1818: case 0x5813: case 0x5814: case 0x5817:
                break;
            default:
                if ((tag >> 8) == 0x28 || (tag >> 8) == 0x30) {
                    ByteReader last = size >= 4 && !BytesAt(b, data, size).empty() ? At(b, data + size - 4) : At(b, -1);
                    const UInt32 start = last.u32();
                    if (last.ok()) CiffHeap(b, ifd, data + SInt64(start), data, info, depth + 1, heapsLeft);
                }
                break;
        }
    }
}

}  // namespace

void ExifParseIFD(const UInt8* block, SInt32 length, UInt16 ifd, SInt32 intel, SInt32 offset, ExifInfo*& info) {
    if (!block || length <= 0 || offset < 0) return;
    Block b{ByteReader(block, std::size_t(length), intel != 0)};
    ParseIfd(b, ifd, offset, info, 0);
}

void CiffParseHeap(const UInt8* data, SInt32 length, UInt16 ifd, SInt32 intel, SInt32 directoryPosition,
                   SInt32 heapStart, ExifInfo*& info) {
    if (!data || length <= 0) return;
    SInt32 heapsLeft = kMaxCiffHeaps;
    CiffHeap(ByteReader(data, std::size_t(length), intel != 0), ifd, directoryPosition, heapStart, info, 0, heapsLeft);
}

namespace {

// The seconds after 1 January 1970 of a camera's APP12 "TimeDate=" stamp as
// the EXIF date text "YYYY:MM:DD HH:MM:SS" (no time-zone conversion); empty
// for a value the calendar cannot show.
std::string ExifParserStampText(long long seconds) {
    const std::time_t t = std::time_t(seconds);
    std::tm tm{};
    if (!gmtime_r(&t, &tm) || tm.tm_year + 1900 > 9999 || tm.tm_year + 1900 < 0) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

// An APP12 segment searched for "TimeDate=" while the record is nil: the
// first stamp that is neither negative nor 0 gives DateTimeOriginal,
// DateTimeDigitized and DateTime in IFD0.
void ExifParserApp12Stamp(const std::string& payload, ExifInfo*& info) {
    static constexpr std::string_view kKey = "TimeDate=";
    const std::string_view text(payload);
    for (std::size_t at = text.find(kKey); at != std::string_view::npos; at = text.find(kKey, at + 1)) {
        if (info) return;
        std::size_t p = at + kKey.size();
        if (p < text.size() && text[p] == '-') continue;
        long long seconds = 0;
        bool digits = false;
        for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
            digits = true;
            if (seconds > (std::numeric_limits<long long>::max() - 9) / 10) break;
            seconds = seconds * 10 + (text[p] - '0');
        }
        if (!digits || seconds == 0) continue;
        const std::string date = ExifParserStampText(seconds);
        if (date.empty()) continue;
        ExifAllocInfo(info);
        if (!info) return;
        for (UInt16 tag : {UInt16(36867), UInt16(36868), UInt16(306)})
            ExifSetIFD0String(info, tag, date.c_str(), SInt32(date.size() + 1), 1);
    }
}

}  // namespace

void ExifReadJPEGApp1(std::FILE* file, ExifInfo*& info) {
    if (!file || std::fseek(file, 2, SEEK_SET) != 0) return;
    UInt8 marker[2], len[2];
    for (;;) {
        if (std::fread(marker, 1, 2, file) != 2) return;
        // The metadata segments come before the frame; the scan's data
        // follows SOS.
        if (marker[0] != 0xFF || marker[1] == 0xC0 || marker[1] == 0xDA || marker[1] == 0xD9) return;
        if (std::fread(len, 1, 2, file) != 2) return;
        const SInt32 segment = len[0] << 8 | len[1];
        if (segment < 2) return;
        if (marker[1] == 0xE1 || marker[1] == 0xEC) {
            std::string payload(std::size_t(segment - 2), '\0');
            if (std::fread(payload.data(), 1, payload.size(), file) != payload.size()) return;
            if (marker[1] == 0xEC) {
                ExifParserApp12Stamp(payload, info);
                continue;
            }
            // Other APP1 segments (an XMP packet, its extension) may come
            // first: only an "Exif" one is the EXIF data.
            if (payload.size() >= 6 && payload.compare(0, 4, "Exif") == 0) {
                if (segment - 8 > 0)
                    ExifParseIFD(reinterpret_cast<const UInt8*>(payload.data()) + 6, segment - 8, 0, 0, 0, info);
                return;
            }
            continue;
        }
        if (std::fseek(file, segment - 2, SEEK_CUR) != 0) return;
    }
}

void ExifReadJPEGFile(const char* path, ExifInfo*& info) {
    info = nullptr;
    if (!path) return;
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return;
    UInt8 head[8];
    if (std::fread(head, 1, 8, file) == 8 && head[0] == 0xFF && head[1] == 0xD8) ExifReadJPEGApp1(file, info);
    std::fclose(file);
}

namespace {

bool ExifParserReadAt(int fd, void* buffer, std::size_t n, off_t at) {
    auto* p = static_cast<UInt8*>(buffer);
    while (n > 0) {
        const ssize_t got = pread(fd, p, n, at);
        if (got <= 0) return false;
        p += got;
        at += got;
        n -= std::size_t(got);
    }
    return true;
}

// The TIFF-structured EXIF block that a PNG file keeps in its eXIf chunk, or
// a WebP file in its EXIF chunk (either may begin with "Exif\0\0", as a
// JPEG's APP1 segment does); empty without one.
std::string ExifParserChunkBlock(int fd, off_t size, bool png) {
    off_t at = png ? 8 : 12;
    for (int chunks = 0; chunks < 100000 && at + 8 <= size; ++chunks) {
        UInt8 head[8];
        if (!ExifParserReadAt(fd, head, 8, at)) return {};
        UInt32 length = 0;
        const UInt8* type = png ? head + 4 : head;
        if (png)
            length = UInt32(head[0]) << 24 | UInt32(head[1]) << 16 | UInt32(head[2]) << 8 | head[3];
        else
            length = UInt32(head[4]) | UInt32(head[5]) << 8 | UInt32(head[6]) << 16 | UInt32(head[7]) << 24;
        const off_t data = at + 8;
        if (off_t(length) > size - data) return {};
        if (std::memcmp(type, png ? "eXIf" : "EXIF", 4) == 0) {
            std::string block(length, '\0');
            if (!ExifParserReadAt(fd, block.data(), block.size(), data)) return {};
            if (block.size() >= 6 && block.compare(0, 6, std::string("Exif\0\0", 6)) == 0) block.erase(0, 6);
            return block;
        }
        if (png && std::memcmp(type, "IEND", 4) == 0) return {};
        at = data + off_t(length) + (png ? 4 : (length & 1));
    }
    return {};
}

}  // namespace

void ExifReadFromFile(const FSSpec& datei, ExifInfo*& info) {
    ExifDisposeInfo(info);
    std::string path;
    if (pv::files::SpecToPath(datei, path) != noErr) return;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 8 || st.st_size > 0x7fffffff) {
        close(fd);
        return;
    }
    UInt8 head[12] = {};
    if (pread(fd, head, st.st_size >= 12 ? 12 : 4, 0) < 4) {
        close(fd);
        return;
    }
    const bool png = std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0;
    const bool webp = std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0;
    if (png || webp) {
        const std::string block = ExifParserChunkBlock(fd, off_t(st.st_size), png);
        close(fd);
        if (block.size() >= 8)
            ExifParseIFD(reinterpret_cast<const UInt8*>(block.data()), SInt32(block.size()), 0, 0, 0, info);
    } else if (const PrvImportKind art = PrvImportKindOf(head, 12);
               art == PrvImportKind::heif || art == PrvImportKind::jpegxl) {
        // The primary image's Exif item of a HEIF file, or a JPEG XL
        // container's 'Exif' box (libjxl decompresses a 'brob' one).
        void* map = mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (map == MAP_FAILED) return;
        std::vector<UInt8> block;
        const bool gefunden = art == PrvImportKind::heif ? PrvHeifExifBlock(map, std::size_t(st.st_size), block)
                                                         : PrvJxlExifBlock(map, std::size_t(st.st_size), block);
        if (gefunden) ExifParseIFD(block.data(), SInt32(block.size()), 0, 0, 0, info);
        munmap(map, std::size_t(st.st_size));
    } else if (head[0] == 0xFF && head[1] == 0xD8) {
        close(fd);
        ExifReadJPEGFile(path.c_str(), info);
    } else if ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
               (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42)) {
        // A TIFF file is one EXIF-structured block: read it in place.
        void* map = mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        close(fd);
        if (map == MAP_FAILED) return;
        ExifParseIFD(static_cast<const UInt8*>(map), SInt32(st.st_size), 0, 0, 0, info);
        munmap(map, std::size_t(st.st_size));
    } else {
        close(fd);
    }
    if (info && info->tagCount == 0) ExifDisposeInfo(info);
}
