// The metadata items of a QuickTime / MP4 movie: the atom walk and the items
// of the user-data and metadata atoms.
//
// An atom: a 32-bit big-endian size and a four-character type; a size of 1
// is followed by a 64-bit size, a size of 0 runs to the end of the
// container. The size counts the header. Containers read here:
//
//   moov                   the movie: mvhd, udta, meta (others skipped)
//     mvhd                 version (1 byte), flags (3), creation time (32
//                          bits, 64 with version 1; seconds since 1904)
//     udta                 user data items: key = the child's type; a
//                          "\xA9..." item holds texts as (16-bit length,
//                          16-bit language, bytes), others their bytes or a
//                          'data' atom
//     meta                 (in MP4 a full atom: 4 bytes of version and flags
//                          first) hdlr, keys, ilst
//       keys               version and flags, 32-bit count, entries of
//                          (32-bit size, namespace, key bytes)
//       ilst               items: type = the key's index from 1 (handler
//                          'mdta') or the key itself; each holds 'data'
//                          atoms: type indicator (32 bits), locale (32 bits),
//                          value bytes
#include "metadata/MovieAtoms.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes/ByteReader.h"

using pv::bytes::ByteReader;

namespace {

constexpr OSType Code(const char (&c)[5]) {
    return OSType(UInt8(c[0])) << 24 | OSType(UInt8(c[1])) << 16 | OSType(UInt8(c[2])) << 8 | OSType(UInt8(c[3]));
}
constexpr OSType kMoov = Code("moov");
constexpr OSType kMvhd = Code("mvhd");
constexpr OSType kUdta = Code("udta");
constexpr OSType kMeta = Code("meta");
constexpr OSType kHdlr = Code("hdlr");
constexpr OSType kKeys = Code("keys");
constexpr OSType kIlst = Code("ilst");
constexpr OSType kData = Code("data");
constexpr OSType kMdta = Code("mdta");

// Atoms of one container read at most (a file of nothing but empty atoms
// must not keep the walk going for ever), and how deep metadata nests.
constexpr int kMaxAtoms = 100000;
constexpr int kMaxDepth = 8;
// The largest movie header, user-data or metadata atom read into memory.
constexpr UInt64 kMaxMetadataAtom = UInt64(16) << 20;
constexpr std::size_t kMaxText = 255;
// Seconds from 1904-01-01 to 1970-01-01.
constexpr SInt64 kMacEpochOffset = 2082844800;

struct AtomHeader {
    OSType type = 0;
    UInt64 content = 0;  // where the content starts
    UInt64 size = 0;     // of the content
};

enum class Step { kAtom, kEnd, kDamaged };

// The atom at `pos` inside [pos, end); `read(offset, buffer, n)` reads bytes.
template <typename Read>
Step NextAtom(Read&& read, UInt64 pos, UInt64 end, AtomHeader& h) {
    if (pos >= end) return Step::kEnd;
    if (end - pos < 8) return Step::kDamaged;
    UInt8 head[16];
    if (!read(pos, head, 8)) return Step::kDamaged;
    const UInt32 size32 = UInt32(head[0]) << 24 | UInt32(head[1]) << 16 | UInt32(head[2]) << 8 | head[3];
    h.type = OSType(head[4]) << 24 | OSType(head[5]) << 16 | OSType(head[6]) << 8 | head[7];
    UInt64 header = 8, size = size32;
    if (size32 == 1) {
        if (end - pos < 16 || !read(pos + 8, head + 8, 8)) return Step::kDamaged;
        size = 0;
        for (int k = 8; k < 16; ++k) size = size << 8 | head[k];
        header = 16;
    } else if (size32 == 0) {
        size = end - pos;
    }
    if (size < header || size > end - pos) return Step::kDamaged;
    h.content = pos + header;
    h.size = size - header;
    return Step::kAtom;
}

// Reads from a bounded reader's span.
struct SpanRead {
    const ByteReader* bytes;
    bool operator()(UInt64 offset, UInt8* buffer, std::size_t n) const {
        ByteReader r = bytes->slice(0, bytes->size());
        if (!r.fits(offset, n)) return false;
        return r.slice(std::size_t(offset), n).bytes(buffer, n);
    }
};

// The children of a container in memory, handed to visit(type, content).
// False when an atom is damaged (the atoms before it were visited).
template <typename Visit>
bool Children(const ByteReader& container, Visit&& visit) {
    UInt64 pos = 0;
    for (int n = 0; n < kMaxAtoms; ++n) {
        AtomHeader h;
        const Step step = NextAtom(SpanRead{&container}, pos, container.size(), h);
        if (step == Step::kEnd) return true;
        if (step == Step::kDamaged) return false;
        visit(h.type, container.slice(std::size_t(h.content), std::size_t(h.size)));
        pos = h.content + h.size;
    }
    return false;
}

std::string TextOf(std::span<const UInt8> bytes) {
    std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    s = s.substr(0, s.find('\0'));
    return std::string(s.substr(0, kMaxText));
}

struct Found {
    bool hasDate = false, hasLocation = false;
    std::string date, location;
    UInt64 created = 0;  // the movie header's creation time, 0 when unset

    void Item(std::string_view key, std::span<const UInt8> value) {
        bool isDate = false, isLocation = false;
        if (key.size() >= 4) {
            isDate = key.substr(1, 3) == "day";
            isLocation = key.substr(1, 3) == "xyz";
        }
        isDate = isDate || key == "com.apple.quicktime.creationdate";
        isLocation = isLocation || key == "com.apple.quicktime.location.ISO6709";
        if (isDate) {
            date = TextOf(value);
            hasDate = true;
        } else if (isLocation) {
            location = TextOf(value);
            hasLocation = true;
        }
    }
};

std::string FourBytes(OSType type) {
    return {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
}

// The value of each 'data' atom of an item list entry.
template <typename Visit>
void DataAtoms(const ByteReader& item, Visit&& visit) {
    Children(item, [&](OSType type, ByteReader content) {
        if (type != kData) return;
        content.skip(8);  // type indicator and locale
        if (content.ok()) visit(content.view(content.remaining()));
    });
}

void UserDataItem(OSType type, ByteReader content, Found& found) {
    const std::string key = FourBytes(type);
    if ((type >> 24) == 0xA9) {
        // A 'data' atom, as some writers put it here too...
        ByteReader probe = content.slice(0, content.size());
        probe.skip(4);
        if (probe.fourcc() == kData && probe.ok()) {
            DataAtoms(content, [&](std::span<const UInt8> value) { found.Item(key, value); });
            return;
        }
        // ...else the first of the item's texts.
        const UInt16 length = content.u16be();
        content.skip(2);
        const auto text = content.view(length);
        if (content.ok()) found.Item(key, text);
        return;
    }
    found.Item(key, content.view(content.remaining()));
}

void MetaAtom(ByteReader meta, Found& found) {
    // In MP4 files 'meta' starts with version and flags; in QuickTime files
    // its first child follows at once.
    ByteReader probe = meta.slice(0, meta.size());
    probe.skip(4);
    const bool fullAtom = probe.fourcc() != kHdlr || !probe.ok();
    ByteReader children = fullAtom ? meta.slice(4, meta.size() >= 4 ? meta.size() - 4 : 0) : meta;
    if (!children.ok()) return;

    OSType handler = 0;
    std::vector<std::string> keys;
    // The handler and the keys come before the item list; read them first.
    Children(children, [&](OSType type, ByteReader content) {
        if (type == kHdlr) {
            content.skip(8);
            handler = content.fourcc();
        } else if (type == kKeys) {
            content.skip(4);
            const UInt32 count = content.u32be();
            for (UInt32 k = 0; k < count && content.ok() && content.remaining() >= 8; ++k) {
                const UInt32 size = content.u32be();
                content.skip(4);  // namespace
                if (size < 8) break;
                const auto bytes = content.view(size - 8);
                if (!content.ok()) break;
                keys.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            }
        }
    });
    Children(children, [&](OSType type, const ByteReader& content) {
        if (type != kIlst) return;
        Children(content, [&](OSType itemType, const ByteReader& item) {
            std::string key;
            if (handler == kMdta || !keys.empty()) {
                if (itemType == 0 || itemType > keys.size()) return;
                key = keys[itemType - 1];
            } else {
                key = FourBytes(itemType);
            }
            DataAtoms(item, [&](std::span<const UInt8> value) { found.Item(key, value); });
        });
    });
}

void UserData(const ByteReader& udta, Found& found, int depth) {
    if (depth > kMaxDepth) return;
    Children(udta, [&](OSType type, const ByteReader& content) {
        if (type == kMeta)
            MetaAtom(content, found);
        else
            UserDataItem(type, content, found);
    });
}

void MovieHeader(ByteReader mvhd, Found& found) {
    const UInt8 version = mvhd.u8();
    mvhd.skip(3);
    const UInt64 created = version == 1 ? mvhd.u64be() : mvhd.u32be();
    if (mvhd.ok()) found.created = created;
}

// One child of the movie atom, its content in memory.
void MovieChild(OSType type, const ByteReader& content, Found& found) {
    if (type == kMvhd)
        MovieHeader(content, found);
    else if (type == kUdta)
        UserData(content, found, 1);
    else if (type == kMeta)
        MetaAtom(content, found);
}

bool Wanted(OSType type) { return type == kMvhd || type == kUdta || type == kMeta; }

// Walks the file's top-level atoms to the movie atom and its children; the
// children wanted are read (through `read`) and handed to MovieChild.
template <typename Read>
OSErr WalkMovie(Read&& read, UInt64 fileSize, Found& found) {
    UInt64 pos = 0;
    for (int n = 0; n < kMaxAtoms; ++n) {
        AtomHeader moov;
        const Step step = NextAtom(read, pos, fileSize, moov);
        if (step == Step::kEnd) return kMovieNotFound;
        if (step == Step::kDamaged) return kMovieDamaged;
        pos = moov.content + moov.size;
        if (moov.type != kMoov) continue;

        UInt64 at = moov.content;
        const UInt64 end = moov.content + moov.size;
        for (int k = 0; k < kMaxAtoms; ++k) {
            AtomHeader h;
            const Step child = NextAtom(read, at, end, h);
            if (child == Step::kEnd) break;
            if (child == Step::kDamaged) return kMovieDamaged;
            at = h.content + h.size;
            if (!Wanted(h.type) || h.size > kMaxMetadataAtom) continue;
            std::vector<UInt8> content(std::size_t(h.size));
            if (!content.empty() && !read(h.content, content.data(), content.size())) return kMovieDamaged;
            MovieChild(h.type, ByteReader(content.data(), content.size()), found);
        }
        return noErr;
    }
    return kMovieNotFound;
}

// "YYYY-MM-DDTHH:MM:SSZ" of a time in seconds since 1904; empty when unset
// or out of range.
std::string CreationText(UInt64 seconds) {
    if (seconds == 0 || seconds > UInt64(253402300799) + UInt64(kMacEpochOffset)) return {};
    const std::time_t t = std::time_t(SInt64(seconds) - kMacEpochOffset);
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return {};
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

OSErr Finish(OSErr status, const Found& found, Str255& date, Str255& location) {
    if (status != noErr) return status;
    if (found.hasDate) {
        date.assign(found.date);
    } else if (const std::string created = CreationText(found.created); !created.empty()) {
        date.assign(created);
    }
    if (found.hasLocation) location.assign(found.location);
    return noErr;
}

}  // namespace

namespace pv::metadata::movie {

OSErr DateAndLocation(const UInt8* data, std::size_t size, Str255& date, Str255& location) {
    const ByteReader bytes(data, size);
    Found found;
    const OSErr status = WalkMovie(SpanRead{&bytes}, bytes.size(), found);
    return Finish(status, found, date, location);
}

}  // namespace pv::metadata::movie

OSErr GetMovieMetaDateAndLocation(const FSSpec& movie, Str255& date, Str255& location) {
    std::string path;
    if (const OSErr err = pv::files::SpecToPath(movie, path); err != noErr) return err;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fnfErr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return fnfErr;
    }
    auto read = [fd](UInt64 offset, UInt8* buffer, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            const ssize_t got = pread(fd, buffer + done, n - done, off_t(offset + done));
            if (got <= 0) return false;
            done += std::size_t(got);
        }
        return true;
    };
    Found found;
    const OSErr status = WalkMovie(read, UInt64(st.st_size), found);
    close(fd);
    return Finish(status, found, date, location);
}
