// AppleDouble sidecars: reading, writing and the rule for when a file needs
// one.
#include "platform/detail/PosixIO.h"
#include "platform/files/AppleDouble.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>
#include <unordered_set>

#include "platform/bytes/ByteReader.h"
#include "platform/bytes/ByteWriter.h"
#include "platform/files/detail/FilesInternal.h"

namespace pv::files {
namespace {

constexpr char kFiller[17] = "Mac OS X        ";
// Offset of the Finder-info entry in the layout Mac systems write (two
// entries); the attribute block's offsets count on it.
constexpr std::size_t kMacFinderInfoOffset = kAppleDoubleHeaderSize + 2 * kAppleDoubleEntrySize;
// In the Finder-info entry's tail: 2 pad bytes, then the attribute header
// ("ATTR", debug tag, total size, data start, data length, 12 reserved
// bytes, flags, count of attributes).
constexpr std::size_t kAttrMagicAt = 2;
constexpr std::size_t kAttrCountAt = 2 + 34;

constexpr UInt16 kMeaningfulFinderFlags =
    kIsAlias | kIsInvisible | kNameLocked | kIsStationery | kHasCustomIcon | kIsHiddenExtension | kColor;

struct ExtensionType {
    const char* ext;
    OSType type;
};
constexpr ExtensionType kExtensionTypes[] = {
    {"jpg", FourCC("JPEG")},  {"jpeg", FourCC("JPEG")}, {"jpe", FourCC("JPEG")},  {"jfif", FourCC("JPEG")},
    {"png", FourCC("PNGf")},  {"gif", FourCC("GIFf")},  {"tif", FourCC("TIFF")},  {"tiff", FourCC("TIFF")},
    {"bmp", FourCC("BMP ")},  {"dib", FourCC("BMP ")},  {"pct", FourCC("PICT")},  {"pict", FourCC("PICT")},
    {"pic", FourCC("PICT")},  {"psd", FourCC("8BPS")},  {"pdf", FourCC("PDF ")},  {"txt", FourCC("TEXT")},
    {"text", FourCC("TEXT")}, {"jp2", FourCC("jp2 ")},  {"j2k", FourCC("jp2 ")},  {"jpf", FourCC("jp2 ")},
    {"tga", FourCC("TPIC")},  {"sgi", FourCC("SGI ")},  {"rgb", FourCC("SGI ")},  {"ico", FourCC("ICO ")},
    {"icns", FourCC("icns")}, {"eps", FourCC("EPSF")},  {"mov", FourCC("MooV")},  {"mp4", FourCC("mpg4")},
    {"svg", FourCC("svg ")},  {"webp", FourCC("WEBP")}, {"heic", FourCC("heic")}, {"pntg", FourCC("PNTG")},
};

OSType ReadBE32(const UInt8* p) { return (OSType(p[0]) << 24) | (OSType(p[1]) << 16) | (OSType(p[2]) << 8) | p[3]; }

// Whether the Finder-info tail holds a Mac attribute block with at least
// one attribute, or something we cannot read (kept to be safe).
bool TailMeaningful(const std::vector<UInt8>& tail) {
    if (tail.empty()) return false;
    pv::bytes::ByteReader r(tail.data(), tail.size());
    if (!r.seek(kAttrMagicAt)) return std::any_of(tail.begin(), tail.end(), [](UInt8 b) { return b != 0; });
    if (r.u32be() != FourCC("ATTR")) return std::any_of(tail.begin(), tail.end(), [](UInt8 b) { return b != 0; });
    if (!r.seek(kAttrCountAt)) return true;
    const UInt16 count = r.u16be();
    return !r.ok() || count != 0;
}

bool FinderInfoMeaningful(const std::string& name, const UInt8* fi, bool isFolder) {
    UInt16 flags = static_cast<UInt16>((fi[8] << 8) | fi[9]);
    if (!name.empty() && name[0] == '.') flags &= static_cast<UInt16>(~kIsInvisible);
    if (flags & kMeaningfulFinderFlags) return true;
    if (isFolder) return false;
    const OSType type = ReadBE32(fi);
    const OSType creator = ReadBE32(fi + 4);
    if (type != 0 && type != kUnknownFileCode && type != ImpliedFileType(name)) return true;
    if (creator != 0 && creator != kUnknownFileCode && creator != kApplicationSignature) return true;
    return false;
}

std::string BaseName(const std::string& path) {
    std::string folder, name;
    detail::SplitPath(path, folder, name);
    return name;
}

}  // namespace

OSType ImpliedFileType(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 >= name.size()) return kUnknownFileCode;
    std::string ext = name.substr(dot + 1);
    if (ext.size() > 5) return kUnknownFileCode;
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const ExtensionType& e : kExtensionTypes)
        if (ext == e.ext) return e.type;
    return kUnknownFileCode;
}

bool ResourceForkHasResources(std::span<const UInt8> fork) {
    if (fork.empty()) return false;
    pv::bytes::ByteReader r(fork);
    r.u32be();  // data offset
    const UInt32 mapOffset = r.u32be();
    r.u32be();  // data length
    const UInt32 mapLength = r.u32be();
    if (!r.ok() || mapLength < 30) return true;
    pv::bytes::ByteReader map = r.slice(mapOffset, mapLength);
    if (!map.ok() || !map.seek(24)) return true;
    const UInt16 typeListOffset = map.u16be();
    if (!map.ok() || !map.seek(typeListOffset)) return true;
    const UInt16 countMinusOne = map.u16be();
    if (!map.ok()) return true;
    return countMinusOne != 0xFFFF;
}

OSErr ParseAppleDouble(std::span<const UInt8> bytes, SidecarData& data) {
    data = SidecarData{};
    pv::bytes::ByteReader r(bytes);
    const UInt32 magic = r.u32be();
    const UInt32 version = r.u32be();
    r.skip(16);
    const UInt16 count = r.u16be();
    if (!r.ok() || magic != kAppleDoubleMagic || (version != kAppleDoubleVersion2 && version != kAppleDoubleVersion1))
        return ioErr;
    if (static_cast<std::size_t>(count) * kAppleDoubleEntrySize > r.remaining()) return ioErr;
    const std::size_t headerEnd = kAppleDoubleHeaderSize + static_cast<std::size_t>(count) * kAppleDoubleEntrySize;

    struct Entry {
        UInt32 id, offset, length;
    };
    std::vector<Entry> entries;
    entries.reserve(count);
    for (UInt16 i = 0; i < count; ++i) {
        Entry e{r.u32be(), r.u32be(), r.u32be()};
        if (!r.ok()) return ioErr;
        if (e.length == 0) continue;  // an empty entry says nothing
        if (e.offset < headerEnd || e.offset > bytes.size() || e.length > bytes.size() - e.offset) return ioErr;
        for (const Entry& other : entries)
            if (other.id == e.id) return ioErr;
        entries.push_back(e);
    }
    // Entries must not overlap one another.
    std::vector<Entry> sorted = entries;
    std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (std::size_t(sorted[i - 1].offset) + sorted[i - 1].length > sorted[i].offset) return ioErr;

    for (const Entry& e : entries) {
        pv::bytes::ByteReader body = r.slice(e.offset, e.length);
        if (!body.ok()) return ioErr;
        const std::span<const UInt8> span = body.span();
        switch (e.id) {
            case kADEntryFinderInfo: {
                // Lenient about a short entry (the rest stays zero); the bytes
                // after the first 32 are kept as they are.
                const std::size_t n = std::min<std::size_t>(span.size(), kFinderInfoSize);
                std::memcpy(data.finderInfo, span.data(), n);
                data.hasFinderInfo = true;
                if (span.size() > kFinderInfoSize) data.finderInfoTail.assign(span.begin() + kFinderInfoSize, span.end());
                break;
            }
            case kADEntryResourceFork:
                data.resourceFork.assign(span.begin(), span.end());
                break;
            case kADEntryComment:
                data.comment.assign(reinterpret_cast<const char*>(span.data()), span.size());
                break;
            case kADEntryFileDates: {
                data.hasDates = true;
                SInt32* fields[4] = {&data.createDate, &data.modifyDate, &data.backupDate, &data.accessDate};
                for (SInt32* f : fields) {
                    if (!body.has(4)) break;
                    *f = body.s32be();
                }
                break;
            }
            case kADEntryMacFileInfo:
                if (body.has(4)) {
                    data.hasMacFileInfo = true;
                    data.macFileInfo = body.u32be();
                }
                break;
            default:
                data.otherEntries.push_back({e.id, std::vector<UInt8>(span.begin(), span.end())});
                break;
        }
    }
    return noErr;
}

std::vector<UInt8> BuildAppleDouble(const SidecarData& data) {
    struct Piece {
        UInt32 id;
        std::vector<UInt8> bytes;
    };
    std::vector<Piece> pieces;

    std::vector<UInt8> fi(data.finderInfo, data.finderInfo + kFinderInfoSize);
    pieces.push_back({kADEntryFinderInfo, fi});
    if (data.hasDates) {
        pv::bytes::ByteWriter w;
        w.s32be(data.createDate);
        w.s32be(data.modifyDate);
        w.s32be(data.backupDate);
        w.s32be(data.accessDate);
        pieces.push_back({kADEntryFileDates, w.take()});
    }
    if (!data.comment.empty())
        pieces.push_back({kADEntryComment, std::vector<UInt8>(data.comment.begin(), data.comment.end())});
    if (data.hasMacFileInfo && data.macFileInfo != 0) {
        pv::bytes::ByteWriter w;
        w.u32be(data.macFileInfo);
        pieces.push_back({kADEntryMacFileInfo, w.take()});
    }
    for (const SidecarData::Entry& e : data.otherEntries) pieces.push_back({e.id, e.bytes});

    // The Mac attribute block stays valid only in the Mac layout: the
    // Finder-info entry at offset 50, followed by the resource fork.
    const bool keepTail = !data.finderInfoTail.empty() && pieces.size() == 1;
    if (keepTail) pieces[0].bytes.insert(pieces[0].bytes.end(), data.finderInfoTail.begin(), data.finderInfoTail.end());
    if (!data.resourceFork.empty() || keepTail) pieces.push_back({kADEntryResourceFork, data.resourceFork});

    pv::bytes::ByteWriter w;
    w.u32be(kAppleDoubleMagic);
    w.u32be(kAppleDoubleVersion2);
    w.bytes(kFiller, 16);
    w.u16be(static_cast<UInt16>(pieces.size()));
    std::size_t offset = kAppleDoubleHeaderSize + pieces.size() * kAppleDoubleEntrySize;
    for (const Piece& p : pieces) {
        w.u32be(p.id);
        w.u32be(static_cast<UInt32>(offset));
        w.u32be(static_cast<UInt32>(p.bytes.size()));
        offset += p.bytes.size();
    }
    for (const Piece& p : pieces) w.bytes(p.bytes.data(), p.bytes.size());
    static_assert(kMacFinderInfoOffset == 50);
    return w.take();
}

namespace {

std::string SidecarPathOf(const std::string& path) {
    std::string folder, name;
    detail::SplitPath(path, folder, name);
    return detail::JoinPath(folder, "._" + name);
}

// The items found without a sidecar while a run keeps what it resolves
// (CanonicalPathRun): the calls for one item look for its sidecar again and
// again. Every change made through this layer forgets them all (sidecars
// are written by this layer alone), and so does the end of the run. A
// look that began before a change does not note its answer.
struct NoSidecars {
    std::mutex mutex;
    std::atomic<unsigned long> changes{0};
    std::unordered_set<std::string> items;
};

NoSidecars& Absent() {
    static NoSidecars n;
    return n;
}

}  // namespace

namespace detail {

bool KnownWithoutSidecar(const std::string& path) {
    if (!RunKeepsItems()) return false;
    NoSidecars& n = Absent();
    std::lock_guard<std::mutex> lock(n.mutex);
    return n.items.count(path) != 0;
}

void ForgetItemMemo() {
    NoSidecars& n = Absent();
    n.changes.fetch_add(1, std::memory_order_acq_rel);
    std::lock_guard<std::mutex> lock(n.mutex);
    n.items.clear();
}

}  // namespace detail

std::string SidecarPath(const std::string& path) {
    // Whoever asks for the path may be about to write the sidecar.
    detail::ScanNoteSidecar(path);
    return SidecarPathOf(path);
}

bool SidecarNameFits(const std::string& path) {
    std::string folder, name;
    detail::SplitPath(path, folder, name);
    return name.size() + 2 <= kMaxDiskNameBytes;
}

OSErr ReadSidecar(const std::string& path, SidecarData& data, bool* exists) {
    data = SidecarData{};
    if (exists) *exists = false;
    // A file whose own name takes (nearly) the whole length a name may have
    // cannot have a sidecar: it has none.
    if (!SidecarNameFits(path)) return noErr;
    // The folder's listing showed none (a folder scan is reading its items).
    if (detail::ScanKnowsNoSidecar(path)) return noErr;
    NoSidecars& absent = Absent();
    // The count of changes first: a run that ends after it is seen by it.
    const unsigned long before = absent.changes.load(std::memory_order_acquire);
    const bool keep = detail::RunKeepsItems();
    if (keep) {
        std::lock_guard<std::mutex> lock(absent.mutex);
        if (absent.items.count(path)) return noErr;
    }
    // Reading changes nothing: the path without the note of a writer.
    const std::string sidecar = SidecarPathOf(path);
    const int fd = open(sidecar.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            if (keep) {
                std::lock_guard<std::mutex> lock(absent.mutex);
                if (absent.changes.load(std::memory_order_acquire) == before) absent.items.insert(path);
            }
            return noErr;
        }
        return ErrnoToOSErr(errno);
    }
    if (exists) *exists = true;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
        static_cast<UInt64>(st.st_size) > kMaxSidecarSize) {
        close(fd);
        return ioErr;
    }
    std::vector<UInt8> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    close(fd);
    bytes.resize(done);
    return ParseAppleDouble(bytes, data);
}

bool SidecarNeeded(const std::string& name, const SidecarData& data, bool isFolder) {
    if (ResourceForkHasResources(data.resourceFork)) return true;
    if (!data.comment.empty()) return true;
    if (data.hasMacFileInfo && (data.macFileInfo & 1)) return true;
    if (!data.otherEntries.empty()) return true;
    if (TailMeaningful(data.finderInfoTail)) return true;
    if (data.hasFinderInfo && FinderInfoMeaningful(name, data.finderInfo, isFolder)) return true;
    return false;
}

OSErr WriteSidecar(const std::string& path, const SidecarData& data) {
    detail::ItemStatus status;
    const OSErr err = detail::StatItem(path, status);
    if (err != noErr) return err;
    const bool needed = SidecarNeeded(BaseName(path), data, status.isFolder);
    // Nothing to write and none to remove.
    if (!needed && detail::KnownWithoutSidecar(path)) return noErr;
    const std::string sidecar = SidecarPath(path);
    if (!SidecarNameFits(path)) return needed ? OSErr(bdNamErr) : OSErr(noErr);
    if (needed) {
        SidecarData copy = data;
        if (!ResourceForkHasResources(copy.resourceFork)) copy.resourceFork.clear();
        // A name with a leading dot is invisible by itself, so its invisible
        // flag is not stored: a hidden temporary file that is renamed into
        // place (what writers do) must not carry it to the visible name.
        const std::string name = BaseName(path);
        if (copy.hasFinderInfo && !name.empty() && name[0] == '.') copy.finderInfo[8] &= UInt8(~(kIsInvisible >> 8));
        const std::vector<UInt8> bytes = BuildAppleDouble(copy);
        const OSErr written = WriteFileAtomically(sidecar, bytes.data(), bytes.size(), 0644);
        detail::ForgetItemMemo();
        return written;
    }
    if (unlink(sidecar.c_str()) != 0 && errno != ENOENT) return ErrnoToOSErr(errno);
    return noErr;
}

std::string NativeResourceForkPath(const std::string& path) { return path + "/rsrc"; }

namespace {
std::string (*g_nativeForkRule)(const std::string&) = nullptr;

// The fork a disk driver shows under the file's own name (an HFS or HFS+
// volume mounted by Linux): empty when there is none, which on every other
// volume is the case (a file has no items below it).
OSErr ReadNativeResourceFork(const std::string& path, std::vector<UInt8>& fork) {
    fork.clear();
    const std::string rsrc = g_nativeForkRule ? g_nativeForkRule(path) : NativeResourceForkPath(path);
    if (rsrc.empty()) return noErr;
    const int fd = ::open(rsrc.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return noErr;
    struct stat st {};
    OSErr err = noErr;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        err = noErr;  // not a fork
    } else if (std::uint64_t(st.st_size) > kMaxNativeResourceFork) {
        err = memFullErr;
    } else {
        fork.resize(std::size_t(st.st_size));
        if (!pv::posix::ReadAll(fd, fork.data(), fork.size())) {
            fork.clear();
            err = ioErr;
        }
    }
    ::close(fd);
    return err;
}
}  // namespace

namespace detail {
void SetNativeResourceForkRule(std::string (*rule)(const std::string& path)) { g_nativeForkRule = rule; }
}  // namespace detail

OSErr ReadResourceFork(const std::string& path, std::vector<UInt8>& fork) {
    fork.clear();
    detail::ItemStatus status;
    OSErr err = detail::StatItem(path, status);
    if (err != noErr) return err;
    SidecarData data;
    err = ReadSidecar(path, data);
    if (err != noErr) return err;
    fork = std::move(data.resourceFork);
    // Without one in a sidecar: the fork the volume's driver shows.
    if (fork.empty() && !status.isFolder) return ReadNativeResourceFork(path, fork);
    return noErr;
}

OSErr WriteResourceFork(const std::string& path, const std::vector<UInt8>& fork) {
    detail::ItemStatus status;
    OSErr err = detail::StatItem(path, status);
    if (err != noErr) return err;
    detail::ItemInfo info;
    err = detail::LoadItemInfo(path, status.isFolder, info);
    if (err != noErr) return err;
    if (info.locked) return fLckdErr;
    return detail::UpdateSidecar(path, status.isFolder, [&](SidecarData& d) { d.resourceFork = fork; });
}

OSErr ReadFinderComment(const std::string& path, std::string& comment) {
    comment.clear();
    detail::ItemStatus status;
    OSErr err = detail::StatItem(path, status);
    if (err != noErr) return err;
    SidecarData data;
    err = ReadSidecar(path, data);
    if (err != noErr) return err;
    comment = std::move(data.comment);
    return noErr;
}

OSErr WriteFinderComment(const std::string& path, const std::string& comment) {
    detail::ItemStatus status;
    const OSErr err = detail::StatItem(path, status);
    if (err != noErr) return err;
    return detail::UpdateSidecar(path, status.isFolder, [&](SidecarData& d) { d.comment = comment; });
}

}  // namespace pv::files
