#include "bridges/PrvJpegSurgery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <cstring>
#include <new>
#include <string>

#include "bridges/JpegTransform.h"
#include "platform/bytes/ByteReader.h"
#include "platform/files/Files.h"

namespace {

using pv::bytes::ByteReader;
using pv::bridges::detail::JpegStripFlags;

constexpr SInt32 kCannotRead = -1;
constexpr SInt32 kCannotWrite = -2;
constexpr SInt32 kBrokenMarkers = -3;
constexpr SInt32 kZeroLength = -4;
constexpr SInt32 kOutOfMemory = -108;

constexpr UInt8 kSOI = 0xD8, kEOI = 0xD9, kSOF0 = 0xC0, kSOS = 0xDA, kCOM = 0xFE;
constexpr UInt8 kAPP0 = 0xE0, kAPP1 = 0xE1, kAPP2 = 0xE2, kAPP13 = 0xED, kAPP14 = 0xEE, kAPP15 = 0xEF;

// The identifier at the start of an XMP APP1 payload (ISO 16684-1).
constexpr char kXmpNamespace[] = "http://ns.adobe.com/xap/1.0/";
constexpr std::size_t kXmpNamespaceLength = sizeof kXmpNamespace - 1;  // 28

// Files of more than this are refused as out of memory: offsets are 32-bit
// in the callers, and the recoding needs room beside the data.
constexpr std::size_t kLargestFile = 0x7FFFFFFF - (1u << 20);

// Reads the whole file; 0, kCannotRead or kOutOfMemory.
SInt32 ReadWholeFile(const char* path, std::vector<UInt8>& data) {
    data.clear();
    if (!path || !*path) return kCannotRead;
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return kCannotRead;
    struct stat st {};
    SInt32 status = 0;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        status = kCannotRead;
    } else if (std::size_t(st.st_size) > kLargestFile) {
        status = kOutOfMemory;
    } else {
        try {
            data.resize(std::size_t(st.st_size));
        } catch (const std::bad_alloc&) {
            status = kOutOfMemory;
        }
        std::size_t done = 0;
        while (status == 0 && done < data.size()) {
            const ssize_t n = read(fd, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) status = kCannotRead;
            else done += std::size_t(n);
        }
    }
    close(fd);
    if (status != 0) data.clear();
    return status;
}

// Writes through a temporary file beside the target; an existing symbolic
// link is followed, so the file it names is the one replaced.
SInt32 WriteWholeFile(const char* path, const std::vector<UInt8>& data) {
    if (!path || !*path) return kCannotWrite;
    std::string target = path;
    if (char* resolved = realpath(path, nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    return pv::files::WriteFileAtomically(target, data.data(), data.size()) == noErr ? 0 : kCannotWrite;
}

bool StartsWith(std::span<const UInt8> payload, const char* text, std::size_t n) {
    return payload.size() >= n && std::memcmp(payload.data(), text, n) == 0;
}

// One marker of the walk: where it begins (its 0xFF, a fill byte included),
// its code and, for a segment with a length, its payload.
struct Marker {
    std::size_t start{};
    UInt8 code{};
    std::size_t payload{}, end{};  // payload start and segment end
};

enum class Step { marker, end, broken, zeroLength };

bool HasLength(UInt8 code) {
    return !(code == kSOI || code == kEOI || code == 0x01 || (code >= 0xD0 && code <= 0xD7));
}

// Reads the marker at `pos`. A byte other than 0xFF there is broken; the
// end of the data (or a marker code cut off by it) ends the walk. The
// length of a segment is read only for `withLength` codes.
Step ReadMarker(const std::vector<UInt8>& data, std::size_t pos, Marker& m, bool (*withLength)(UInt8)) {
    ByteReader r(data.data(), data.size());
    if (!r.seek(pos) || r.atEnd()) return Step::end;
    if (r.u8() != 0xFF) return Step::broken;
    m.start = pos;
    m.code = r.u8();
    if (m.code == 0xFF) m.code = r.u8();  // one fill byte before the code
    if (!r.ok()) return Step::end;
    if (!withLength(m.code)) {
        m.payload = m.end = r.position();
        return Step::marker;
    }
    const UInt16 length = r.u16be();
    if (!r.ok()) return Step::broken;
    if (length < 2) return Step::zeroLength;
    m.payload = r.position();
    m.end = m.payload + length - 2;
    if (!r.skip(length - 2u)) return Step::broken;  // a segment running past the data
    return Step::marker;
}

std::span<const UInt8> Payload(const std::vector<UInt8>& data, const Marker& m) {
    return std::span<const UInt8>(data).subspan(m.payload, m.end - m.payload);
}

bool Removed(const std::vector<UInt8>& data, const Marker& m, const JpegStripFlags& f) {
    const auto payload = Payload(data, m);
    switch (m.code) {
    case kAPP0: return StartsWith(payload, "JFIF", 4) ? f.jfif : f.others;
    case kAPP1:
        if (StartsWith(payload, "Exif", 4)) return f.exif;
        if (StartsWith(payload, kXmpNamespace, kXmpNamespaceLength)) return f.xmp;
        return f.others;
    case kAPP2: return f.icc;
    case kAPP13: return f.iptc;
    case kAPP14: return f.adobe;
    case kCOM: return f.comments;
    default: return f.others;  // APP3 to APP12, APP15
    }
}

bool IsAppOrComment(UInt8 code) { return (code >= kAPP0 && code <= kAPP15) || code == kCOM; }

// The IPTC fields of record 2 a trimmed block keeps: object name, urgency,
// category, supplemental category, keywords, special instructions, date
// created, by-line, by-line title, city, province or state, country name,
// original transmission reference, headline, credit, source, copyright
// notice, caption, writer.
constexpr std::array<UInt8, 19> kKeptIptcFields{5,  10, 15, 20,  25,  40,  55,  80,  85, 90,
                                                95, 101, 103, 105, 110, 115, 116, 120, 122};
// Of these, the ones the IIM lets a record repeat (supplemental categories,
// keywords, by-lines, by-line titles, writers): every one is kept, or the
// trimming would lose all keywords but the first. Of the others a second
// copy is damage, and only the first stays.
constexpr std::array<UInt8, 5> kRepeatableIptcFields{20, 25, 80, 85, 122};

constexpr char kPhotoshopSignature[] = "Photoshop 3.0";  // and its 0 byte
constexpr std::size_t kTrimmedHeader = 26;               // signature, "8BIM", id, empty name, size

// The trimmed payload of an APP13 segment: one IPTC resource holding the
// kept fields (every copy of a repeatable one, the first of the others). Empty when the block has no IPTC resource or
// nothing of it is kept.
std::vector<UInt8> TrimmedPhotoshopBlock(std::span<const UInt8> old) {
    std::vector<UInt8> out(kPhotoshopSignature, kPhotoshopSignature + sizeof kPhotoshopSignature);
    for (const UInt8 b : std::array<UInt8, 12>{'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0, 0, 0}) out.push_back(b);
    ByteReader r(old.data(), old.size());
    // The signature: from its tenth byte to just past its 0 byte.
    r.seek(std::min<std::size_t>(9, old.size()));
    while (r.ok() && r.u8() != 0) {
    }
    bool walked = false;
    while (r.ok() && !walked && r.remaining() >= 12) {
        if (r.fourcc() != 0x3842494D) break;  // "8BIM"
        const UInt16 id = r.u16be();
        const UInt8 nameLength = r.u8();
        r.skip(nameLength + ((nameLength + 1) & 1));
        const UInt32 size = r.u32be();
        if (!r.ok() || size > r.remaining()) break;
        ByteReader resource = r.sub(size);
        r.skip(std::min<std::size_t>(size & 1, r.remaining()));
        if (id != 0x0404) continue;
        walked = true;
        std::array<bool, 256> seen{};
        while (resource.remaining() >= 5) {
            const std::size_t at = resource.position();
            if (resource.u8() != 0x1C) break;
            const UInt8 record = resource.u8(), field = resource.u8();
            const UInt16 length = resource.u16be();
            if (!resource.ok() || length > resource.remaining()) break;
            const auto bytes = resource.span().subspan(at, 5u + length);
            resource.skip(length);
            if (record != 2 ||
                std::find(kKeptIptcFields.begin(), kKeptIptcFields.end(), field) == kKeptIptcFields.end())
                continue;
            const bool repeatable = std::find(kRepeatableIptcFields.begin(), kRepeatableIptcFields.end(), field) !=
                                    kRepeatableIptcFields.end();
            if (seen[field] && !repeatable) continue;
            seen[field] = true;
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
    }
    if (!walked || out.size() <= kTrimmedHeader) return {};
    const UInt32 size = UInt32(out.size() - kTrimmedHeader);
    for (int k = 0; k < 4; ++k) out[kTrimmedHeader - 4 + std::size_t(k)] = UInt8(size >> (24 - 8 * k));
    if (out.size() & 1) out.push_back(0);
    return out;
}

// Passes the data through the lossless transform without a rotation; the
// data stays as it is when that cannot run.
void Recode(std::vector<UInt8>& data) {
    try {
        const std::size_t capacity = std::min<std::size_t>(
            std::max<std::size_t>(2 * data.size(), data.size() + 10 * 1048576u), 0x7FFFFFFF);
        std::vector<UInt8> out(capacity);
        SInt32 length = SInt32(capacity);
        if (PrvJpegLosslessTransform(data.data(), SInt32(data.size()), out.data(), length, 0) == 0 && length > 0) {
            out.resize(std::size_t(length));
            data.swap(out);
        }
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

namespace pv::bridges::detail {

SInt32 JpegSetDpiInMemory(std::vector<UInt8>& data, SInt32 dpi, bool& changed) {
    changed = false;
    if (dpi < 1 || dpi > 0xFFFF) return paramErr;
    // Anything else would put the new header into the middle of the data.
    if (data.size() < 2 || data[0] != 0xFF || data[1] != kSOI) return kBrokenMarkers;
    const UInt8 hi = UInt8(dpi >> 8), lo = UInt8(dpi);
    std::size_t pos = 0;
    Marker m;
    for (;;) {
        const Step step = ReadMarker(data, pos, m, HasLength);
        if (step == Step::end) break;
        if (step != Step::marker) return kBrokenMarkers;
        if (m.code == kSOF0 || m.code == kSOS || m.code == kEOI) break;
        if (m.code == kAPP0) {
            const auto payload = Payload(data, m);
            if (!StartsWith(payload, "JFIF", 4)) break;
            // "JFIF", 0, version (2), units, densities (2 + 2), thumbnail size (2).
            if (payload.size() < 14) return kBrokenMarkers;
            UInt8* jfif = data.data() + m.payload;
            if (jfif[7] == 1 && jfif[8] == hi && jfif[9] == lo && jfif[10] == hi && jfif[11] == lo) return 0;
            jfif[7] = 1;
            jfif[8] = jfif[10] = hi;
            jfif[9] = jfif[11] = lo;
            changed = true;
            return 0;
        }
        pos = m.end;
    }
    const std::array<UInt8, 18> app0{0xFF, kAPP0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 2, 1, hi, lo, hi, lo, 0, 0};
    try {
        data.insert(data.begin() + 2, app0.begin(), app0.end());
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    changed = true;
    return 0;
}

SInt32 JpegStripInMemory(std::vector<UInt8>& data, const JpegStripFlags& flags) {
    std::size_t pos = 0;
    bool haveIptc = false;
    Marker iptc;
    Marker m;
    for (;;) {
        const Step step = ReadMarker(data, pos, m, IsAppOrComment);
        if (step == Step::end) break;
        if (step == Step::broken) return kBrokenMarkers;
        if (step == Step::zeroLength) return kZeroLength;
        if (m.code == kSOI) {
            pos = m.end;
            continue;
        }
        if (!IsAppOrComment(m.code)) break;
        if (Removed(data, m, flags)) {
            data.erase(data.begin() + long(m.start), data.begin() + long(m.end));
            continue;
        }
        if (m.code == kAPP13 && !haveIptc) haveIptc = true, iptc = m;
        pos = m.end;
    }
    // Segments end at `pos`: the image data lies behind it.
    // An end-of-image pair inside the segments (a thumbnail's) is never
    // taken for the image's own.
    if (flags.trailing && data.size() >= 2) {
        for (std::size_t at = data.size() - 2; at >= pos; --at) {
            if (data[at] == 0xFF && data[at + 1] == kEOI) {
                if (at >= 513) data.resize(at + 2);
                break;
            }
            if (at == 0) break;
        }
    }
    if (flags.trimIptc && haveIptc) {
        const std::vector<UInt8> trimmed = TrimmedPhotoshopBlock(Payload(data, iptc));
        if (!trimmed.empty() && trimmed.size() <= 0xFFFF - 2) {
            const std::size_t length = trimmed.size() + 2;
            data[iptc.payload - 2] = UInt8(length >> 8);
            data[iptc.payload - 1] = UInt8(length);
            data.erase(data.begin() + long(iptc.payload), data.begin() + long(iptc.end));
            data.insert(data.begin() + long(iptc.payload), trimmed.begin(), trimmed.end());
        }
    }
    if (flags.others) {
        Recode(data);
        // The library writes a JFIF header of its own into YCbCr files: the
        // segments are removed again from what it wrote.
        JpegStripFlags again = flags;
        again.others = again.trailing = again.trimIptc = false;
        return JpegStripInMemory(data, again);
    }
    return 0;
}

}  // namespace pv::bridges::detail

SInt32 PrvSetJPEGFileDPI(const char* path, SInt32 dpi) {
    std::vector<UInt8> data;
    SInt32 status = ReadWholeFile(path, data);
    if (status != 0) return status;
    bool changed = false;
    try {
        status = pv::bridges::detail::JpegSetDpiInMemory(data, dpi, changed);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (status != 0 || !changed) return status;
    return WriteWholeFile(path, data);
}

SInt32 PrvStripJPEGMetadata(const char* source, const char* destination, bool exif, bool iptc, bool icc,
                            bool comments, bool trailing, bool trimIptc, bool xmp, bool adobe, bool jfif,
                            bool others) {
    std::vector<UInt8> data;
    SInt32 status = ReadWholeFile(source, data);
    if (status != 0) return status;
    const JpegStripFlags flags{exif, iptc, icc, comments, trailing, trimIptc, xmp, adobe, jfif, others};
    try {
        status = pv::bridges::detail::JpegStripInMemory(data, flags);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (status != 0) return status;
    return WriteWholeFile(destination, data);
}
