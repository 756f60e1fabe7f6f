// The EXIF block parser: turns TIFF-structured metadata (the payload of a
// JPEG APP1 "Exif" segment after its identifier, or a whole TIFF file) into
// the tag table of an ExifInfo. The block is outside data: every read is
// checked against its length, offsets and sizes are compared in 64-bit
// arithmetic, and the chain of sub-directories is cut at a fixed depth.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "metadata/Exif.h"
#include "metadata/ExifInternal.h"

using namespace pv::exif::detail;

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

struct Block {
    const UInt8* bytes;
    SInt64 length;
    SInt32 intel;
    SInt64 thumbnailBytes = 0;

    UInt16 U16(SInt64 pos) const {
        const UInt8* p = bytes + pos;
        return intel ? UInt16(p[0] | p[1] << 8) : UInt16(p[0] << 8 | p[1]);
    }
    UInt32 U32(SInt64 pos) const {
        const UInt8* p = bytes + pos;
        return intel ? UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24
                     : UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | UInt32(p[3]);
    }
    bool Fits(SInt64 pos, SInt64 size) const { return pos >= 0 && size >= 0 && pos <= length && size <= length - pos; }
};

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
    const SInt64 L = b.length;
    if (offset == 0) {
        if (L <= 8) return;
        b.intel = (b.bytes[0] == 'M' && b.bytes[1] == 'M') ? 0 : 1;
        offset = b.U32(4);
    }
    if (offset < 8 || offset > L - 2) return;
    // A directory of one entry (a file that records only its orientation)
    // is as valid as a longer one.
    const UInt32 n = b.U16(offset);
    if (n < 1 || n > 256) return;
    ExifAllocInfo(info);
    if (!info) return;
    info->byteOrder = b.intel;
    ExifInfo* R = info;

    bool isoFound = false;
    UInt32 iso = 0;
    bool complete = true;
    for (UInt32 i = 0; i < n; ++i) {
        const SInt64 pos = offset + 2 + 12 * SInt64(i);
        if (!b.Fits(pos, 12)) {
            complete = false;
            break;
        }
        const UInt16 tag = b.U16(pos);
        const UInt16 type = b.U16(pos + 2);
        UInt32 count = b.U32(pos + 4);
        if (type == 0 || type > 12) continue;
        if (tag == 256 || tag == 257) count = 1;
        const UInt64 size = UInt64(count) * UInt64(ExifTypeSize(type));
        UInt32 value = 0;
        if (IsByteType(type) && size <= 4)
            std::memcpy(&value, b.bytes + pos + 8, 4);
        else if (type == kExifTypeShort && count == 1)
            value = b.U16(pos + 8);
        else
            value = b.U32(pos + 8);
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
            if (UInt64(L) < value || UInt64(L) < UInt64(value) + size) {
                e.count = 1;  // the value lies outside the block
            } else {
                if (tag == 37500) R->makerNoteOffset = SInt32(value);
                if (size > kMaxValueCopy) {
                    e = ExifTagEntry{};
                    continue;
                }
                e.data = CopyOf(b.bytes + value, std::size_t(size), 0);
                e.dataLength = e.data ? UInt32(size) : 0;
                if (e.data && tag != 37500 && b.intel) {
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
                start.data = CopyOf(b.bytes + thumbOffset, std::size_t(thumbLength), 0);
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
                    strip.data = CopyOf(b.bytes + stripOffset, value, 0);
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
                const SInt64 at = SInt64(value) + 42;
                if (at > 0 && at < L - 1) {
                    iso = b.U16(at);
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

    const SInt64 next = offset + 2 + 12 * SInt64(n);
    if (complete && ifd == kExifIfd0 && b.Fits(next, 4)) {
        const SInt64 nextOffset = b.U32(next);
        if (nextOffset > 0 && nextOffset < L) ParseIfd(b, kExifIfd1, nextOffset, info, depth + 1);
    }
}

void CiffHeap(const UInt8* d, SInt64 L, UInt16 ifd, SInt32 intel, SInt64 q, SInt64 heap, ExifInfo*& info, int depth,
              SInt32& heapsLeft) {
    if (depth > kMaxCiffDepth || !d || q <= 7 || q >= L || heapsLeft <= 0) return;
    Block b{d, L, intel};
    if (!b.Fits(q, 2)) return;
    const UInt32 n = b.U16(q);
    if (n < 2 || n > 256) return;
    --heapsLeft;
    ExifAllocInfo(info);
    if (!info) return;
    info->byteOrder = intel;
    for (UInt32 i = 0; i < n; ++i) {
        const SInt64 rec = q + 2 + 10 * SInt64(i);
        if (!b.Fits(rec, 10)) return;
        const UInt16 tag = b.U16(rec);
        const SInt64 size = b.U32(rec + 2);
        const SInt64 data = heap + SInt64(b.U32(rec + 6));
        switch (tag) {
            case 0x1810:
                if (b.Fits(data + 12, 4)) ExifAppendTag(info, ifd, 274, kExifTypeShort, b.U32(data + 12), 1);
                break;
            case 0x1031:
                if (b.Fits(data + 2, 4)) {
                    ExifAppendTag(info, ifd, 256, kExifTypeLong, b.U16(data + 2), 1);
                    ExifAppendTag(info, ifd, 257, kExifTypeLong, b.U16(data + 4), 1);
                }
                break;
            case 0x120A:
                if (b.Fits(data + 4, 2)) {
                    const double w = b.U16(data + 4);
                    const double x = std::pow(2.0, w * 0.03125 - 4.0) * 50.0;
                    ExifAppendTag(info, ifd, 34855, kExifTypeShort, x >= 4294967295.0 ? 4294967295u : UInt32(x), 1);
                }
                break;
            case 0x080A: {
                if (!b.Fits(data, 0)) break;
                const SInt64 end = b.Fits(data, size) ? data + size : L;
                // Make, then model after the make's zero; each at most 63
                // characters (a longer text is cut).
                char texts[2][64];
                SInt64 p = data;
                for (auto& text : texts) {
                    std::size_t k = 0;
                    while (p < end && d[p] != 0) {
                        if (k < 63) text[k++] = char(d[p]);
                        ++p;
                    }
                    text[k] = 0;
                    if (p < end) ++p;  // the zero
                }
                ExifAppendStringTag(info, ifd, 271, texts[0]);
                ExifAppendStringTag(info, ifd, 272, texts[1]);
                break;
            }
            case 0x1818: case 0x5813: case 0x5814: case 0x5817:
                break;
            default:
                if ((tag >> 8) == 0x28 || (tag >> 8) == 0x30) {
                    if (size >= 4 && b.Fits(data, size))
                        CiffHeap(d, L, ifd, intel, data + SInt64(b.U32(data + size - 4)), data, info, depth + 1,
                                 heapsLeft);
                }
                break;
        }
    }
}

}  // namespace

void ExifParseIFD(const UInt8* block, SInt32 length, UInt16 ifd, SInt32 intel, SInt32 offset, ExifInfo*& info) {
    if (!block || length <= 0 || offset < 0) return;
    Block b{block, length, intel ? 1 : 0};
    ParseIfd(b, ifd, offset, info, 0);
}

void CiffParseHeap(const UInt8* data, SInt32 length, UInt16 ifd, SInt32 intel, SInt32 directoryPosition,
                   SInt32 heapStart, ExifInfo*& info) {
    if (!data || length <= 0) return;
    SInt32 heapsLeft = kMaxCiffHeaps;
    CiffHeap(data, length, ifd, intel ? 1 : 0, directoryPosition, heapStart, info, 0, heapsLeft);
}

void ExifReadJPEGApp1(std::FILE* file, ExifInfo*& info) {
    if (!file || std::fseek(file, 2, SEEK_SET) != 0) return;
    UInt8 marker[2], len[2];
    for (;;) {
        if (std::fread(marker, 1, 2, file) != 2) return;
        if (marker[0] != 0xFF || marker[1] == 0xC0) return;
        if (std::fread(len, 1, 2, file) != 2) return;
        const SInt32 segment = len[0] << 8 | len[1];
        if (segment < 2) return;
        if (marker[1] == 0xE1) {
            std::string payload(std::size_t(segment - 2), '\0');
            if (std::fread(payload.data(), 1, payload.size(), file) != payload.size()) return;
            if (segment - 8 > 0 && payload.compare(0, 4, "Exif") == 0)
                ExifParseIFD(reinterpret_cast<const UInt8*>(payload.data()) + 6, segment - 8, 0, 0, 0, info);
            return;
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
    UInt8 head[4] = {};
    if (pread(fd, head, 4, 0) != 4) {
        close(fd);
        return;
    }
    if (head[0] == 0xFF && head[1] == 0xD8) {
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
