// Node ids, references and FSSpecs over POSIX paths.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/files/detail/FilesInternal.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/detail/Utf8.h"

namespace pv::files {
namespace detail {
namespace {

// Ids below 16 are reserved as on HFS volumes; 1 is the parent of the root,
// 2 the root.
constexpr UInt32 kFirstFreeID = 16;
constexpr UInt32 kRefMagic = 0x70765266;  // 'pvRf'

struct NodeTable {
    std::mutex mutex;
    std::map<std::string, UInt32> byPath;  // ordered: the paths below a folder are adjacent
    std::unordered_map<UInt32, std::string> byID;
    UInt32 next = kFirstFreeID;

    NodeTable() {
        byPath["/"] = fsRtDirID;
        byID[fsRtDirID] = "/";
    }
};

// The canonical paths of folders resolved while a run asked for them to be
// kept (CanonicalPathRun): given path -> canonical path. A rename, move or
// delete through this layer forgets them all.
struct CanonicalPaths {
    std::mutex mutex;
    int runs = 0;
    std::unordered_map<std::string, std::string> paths;
};

CanonicalPaths& Canonicals() {
    static CanonicalPaths c;
    return c;
}

bool StartsWithFolder(const std::string& path, const std::string& folder);

// The kept paths that a change of the item at `changed` (renamed, moved or
// deleted, or an item put there) can alter. A path that resolved to itself
// named no link: only a change of it or of a folder on its way alters it.
// One that went through a link depends on every link of its chain, wherever
// they lie: it is forgotten at any change.
void ForgetCanonicalPaths(const std::string& changed) {
    CanonicalPaths& c = Canonicals();
    std::lock_guard<std::mutex> lock(c.mutex);
    for (auto it = c.paths.begin(); it != c.paths.end();) {
        const std::string& given = it->first;
        if (given != it->second || given == changed || StartsWithFolder(given, changed)) it = c.paths.erase(it);
        else ++it;
    }
}

NodeTable& Table() {
    static NodeTable table;
    return table;
}

// Tells references of this process from stale bytes of another run.
UInt32 ProcessToken() {
    static const UInt32 token = [] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        UInt32 t = static_cast<UInt32>(now) ^ (static_cast<UInt32>(getpid()) << 16) ^ 0x5A17C3E1u;
        return t ? t : 1u;
    }();
    return token;
}

void PutLE32(UInt8* p, UInt32 v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<UInt8>(v >> (8 * i));
}
UInt32 GetLE32(const UInt8* p) {
    UInt32 v = 0;
    for (int i = 0; i < 4; ++i) v |= UInt32(p[i]) << (8 * i);
    return v;
}

bool StartsWithFolder(const std::string& path, const std::string& folder) {
    if (folder == "/") return !path.empty() && path[0] == '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

UInt32 NodeID(const std::string& canonicalPath) {
    NodeTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.byPath.find(canonicalPath);
    if (it != t.byPath.end()) return it->second;
    const UInt32 id = t.next++;
    t.byPath.emplace(canonicalPath, id);
    t.byID.emplace(id, canonicalPath);
    return id;
}

bool NodePath(UInt32 id, std::string& path) {
    NodeTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.byID.find(id);
    if (it == t.byID.end()) return false;
    path = it->second;
    return true;
}

void NodeRenamed(const std::string& oldPath, const std::string& newPath) {
    if (oldPath == newPath || oldPath == "/") return;
    ScanForgetStatus();
    ForgetCanonicalPaths(oldPath);
    ForgetCanonicalPaths(newPath);
    NodeTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // An item that was at newPath before (replaced outside our calls) loses
    // its id to the one moved there.
    std::vector<std::pair<std::string, UInt32>> moved;
    auto it = t.byPath.lower_bound(oldPath);
    while (it != t.byPath.end() && (it->first == oldPath || StartsWithFolder(it->first, oldPath))) {
        moved.emplace_back(it->first, it->second);
        it = t.byPath.erase(it);
    }
    for (auto& [path, id] : moved) {
        std::string renamed = newPath + path.substr(oldPath.size());
        auto old = t.byPath.find(renamed);
        if (old != t.byPath.end()) {
            t.byID.erase(old->second);
            t.byPath.erase(old);
        }
        t.byPath[renamed] = id;
        t.byID[id] = renamed;
    }
}

void NodeDeleted(const std::string& path) {
    if (path == "/") return;
    ScanForgetStatus();
    ForgetCanonicalPaths(path);
    NodeTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.byPath.find(path);
    if (it == t.byPath.end()) return;
    t.byID.erase(it->second);
    t.byPath.erase(it);
}

void MakeRef(UInt32 id, FSRef& ref) {
    ref = FSRef{};
    PutLE32(ref.hidden, kRefMagic);
    PutLE32(ref.hidden + 4, id);
    PutLE32(ref.hidden + 8, ProcessToken());
}

bool RefID(const FSRef& ref, UInt32& id) {
    if (GetLE32(ref.hidden) != kRefMagic || GetLE32(ref.hidden + 8) != ProcessToken()) return false;
    id = GetLE32(ref.hidden + 4);
    return true;
}

bool IsZeroRef(const FSRef& ref) {
    for (UInt8 b : ref.hidden)
        if (b) return false;
    return true;
}

std::string JoinPath(const std::string& folder, std::string_view name) {
    if (name.empty()) return folder;
    std::string out = folder;
    if (out.empty() || out.back() != '/') out.push_back('/');
    out.append(name);
    return out;
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    if (path == "/" || path.empty()) {
        folder = "/";
        name.clear();
        return;
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else if (slash == 0) {
        folder = "/";
        name = path.substr(1);
    } else {
        folder = path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

namespace {

// The folder's path resolved whole (and kept when a run keeps paths).
OSErr ResolveWhole(const std::string& path, std::string& out, bool keep);

// In a run: the folder's canonical path is its parent's (kept, or resolved
// the same way) and its own name, when one look at that name shows a folder
// that is no link. A kept parent is taken as it is: the look at the child
// through it shows that a folder stands there. A link, a relative path or a
// "." or ".." component is resolved whole.
OSErr ResolveInRun(const std::string& path, std::string& out, int depth) {
    if (path == "/") {
        out = path;
        return noErr;
    }
    CanonicalPaths& kept = Canonicals();
    {
        std::lock_guard<std::mutex> lock(kept.mutex);
        auto it = kept.paths.find(path);
        if (it != kept.paths.end()) {
            out = it->second;
            return noErr;
        }
    }
    std::string folder, name;
    SplitPath(path, folder, name);
    if (path[0] != '/' || name.empty() || name == "." || name == ".." || depth > 64)
        return ResolveWhole(path, out, true);
    std::string parent;
    const OSErr err = ResolveInRun(folder, parent, depth + 1);
    if (err != noErr) return err;
    const std::string candidate = JoinPath(parent, name);
    struct stat st {};
    if (lstat(candidate.c_str(), &st) != 0) {
        const int e = errno;
        return (e == ENOENT || e == ENOTDIR) ? OSErr(dirNFErr) : ErrnoToOSErr(e);
    }
    if (S_ISLNK(st.st_mode)) return ResolveWhole(path, out, true);
    if (!S_ISDIR(st.st_mode)) return dirNFErr;
    out = candidate;
    std::lock_guard<std::mutex> lock(kept.mutex);
    if (kept.runs > 0) kept.paths[path] = out;
    return noErr;
}

}  // namespace

OSErr CanonicalFolderPath(const std::string& path, std::string& out) {
    if (path.empty()) return paramErr;
    if (ScannedFolderPath(path, out)) return noErr;
    CanonicalPaths& kept = Canonicals();
    bool keep = false;
    {
        std::lock_guard<std::mutex> lock(kept.mutex);
        keep = kept.runs > 0;
        if (keep) {
            auto it = kept.paths.find(path);
            if (it != kept.paths.end()) {
                // A folder removed by other means since is not taken for one.
                struct stat st {};
                if (stat(it->second.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                    out = it->second;
                    return noErr;
                }
                kept.paths.erase(it);
            }
        }
    }
    if (keep) return ResolveInRun(path, out, 0);
    return ResolveWhole(path, out, false);
}

namespace {

OSErr ResolveWhole(const std::string& path, std::string& out, bool keep) {
    CanonicalPaths& kept = Canonicals();
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer)) {
        const int e = errno;
        return (e == ENOENT || e == ENOTDIR) ? OSErr(dirNFErr) : ErrnoToOSErr(e);
    }
    struct stat st {};
    if (stat(buffer, &st) != 0) return dirNFErr;
    if (!S_ISDIR(st.st_mode)) return dirNFErr;
    out = buffer;
    if (keep) {
        std::lock_guard<std::mutex> lock(kept.mutex);
        if (kept.runs > 0) kept.paths[path] = out;
    }
    return noErr;
}

}  // namespace

OSErr CanonicalItemPath(const std::string& path, std::string& out) {
    if (path.empty()) return paramErr;
    if (ScannedItemPath(path, out)) return noErr;
    std::string p = path;
    if (p[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return ErrnoToOSErr(errno);
        p = JoinPath(cwd, p);
    }
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p == "/") {
        out = "/";
        return noErr;
    }
    std::string folder, name;
    SplitPath(p, folder, name);
    if (name == "." || name == "..") {
        // The item is a folder named through a relative component: resolve it.
        return CanonicalFolderPath(p, out);
    }
    std::string canonicalFolder;
    const OSErr err = CanonicalFolderPath(folder, canonicalFolder);
    if (err != noErr) return err;
    out = JoinPath(canonicalFolder, name);
    return noErr;
}

UInt32 ItemNodeID(const std::string& canonicalItemPath, bool isFolder) {
    if (isFolder) {
        std::string resolved;
        if (CanonicalFolderPath(canonicalItemPath, resolved) == noErr) return NodeID(resolved);
    }
    return NodeID(canonicalItemPath);
}

UInt32 ItemNodeID(const std::string& canonicalItemPath, const ItemStatus& status) {
    if (status.isFolder && status.isLink) return ItemNodeID(canonicalItemPath, true);
    return NodeID(canonicalItemPath);
}

namespace {

// The item a stand-in name stands for: the id after its last '#' must name
// an item whose own name has no Mac form and gives this very stand-in name.
bool StandInNodePath(std::string_view macName, std::string& path) {
    const std::size_t hash = macName.rfind('#');
    if (hash == std::string_view::npos) return false;
    UInt32 id = 0;
    std::size_t i = hash + 1;
    std::size_t digits = 0;
    for (; i < macName.size() && macName[i] != '.'; ++i, ++digits) {
        const char c = macName[i];
        UInt32 v = 0;
        if (c >= '0' && c <= '9') v = UInt32(c - '0');
        else if (c >= 'A' && c <= 'F') v = UInt32(c - 'A' + 10);
        else return false;
        if (digits >= 8) return false;
        id = id << 4 | v;
    }
    if (digits == 0) return false;
    std::string nodePath;
    if (!NodePath(id, nodePath)) return false;
    std::string nodeFolder, nodeName;
    SplitPath(nodePath, nodeFolder, nodeName);
    if (nodeName.empty()) return false;
    std::string mac;
    if (DiskNameToMac(nodeName, mac, 63) == noErr) return false;
    if (StandInMacName(nodeName, id) != macName) return false;
    path = nodePath;
    return true;
}

// The item a stand-in name of folder names.
bool StandInItemPath(const std::string& folder, std::string_view macName, std::string& path) {
    std::string nodePath, nodeFolder, nodeName;
    if (!StandInNodePath(macName, nodePath)) return false;
    SplitPath(nodePath, nodeFolder, nodeName);
    if (nodeFolder != folder) return false;
    path = nodePath;
    return true;
}

}  // namespace

std::string MacNameOfItem(const std::string& canonicalItemPath) {
    std::string folder, name;
    SplitPath(canonicalItemPath, folder, name);
    std::string mac;
    if (DiskNameToMac(name, mac, 63) == noErr) return mac;
    return StandInMacName(name, NodeID(canonicalItemPath));
}

OSErr ChildPathForMacName(const std::string& folder, std::string_view macName, std::string& path) {
    if (StandInItemPath(folder, macName, path)) return noErr;
    std::string diskName;
    const OSErr err = MacNameToDisk(macName, diskName);
    if (err != noErr) return err;
    path = JoinPath(folder, diskName);
    bool ascii = true;
    for (char c : macName)
        if (static_cast<UInt8>(c) >= 0x80) ascii = false;
    // A name of plain ASCII has one form on the disk: nothing to look for.
    if (ascii) return noErr;
    struct stat st {};
    if (StatNoFollow(path, st) == 0) return noErr;
    // The disk may hold the name in another composition (decomposed accents,
    // as Mac file systems store names): look for a name with the same Mac
    // form.
    DIR* dir = opendir(folder.c_str());
    if (!dir) return noErr;
    while (dirent* e = readdir(dir)) {
        const std::string_view entry(e->d_name);
        bool entryAscii = true;
        for (char c : entry)
            if (static_cast<UInt8>(c) >= 0x80) entryAscii = false;
        if (entryAscii) continue;
        std::string mac;
        if (DiskNameToMac(entry, mac, 255) == noErr && mac == macName) {
            path = JoinPath(folder, entry);
            break;
        }
    }
    closedir(dir);
    return noErr;
}

OSErr ChildItemForMacName(const std::string& folder, std::string_view macName, std::string& path,
                          ItemStatus& status, OSErr& statusErr) {
    status = ItemStatus{};
    statusErr = fnfErr;
    if (StandInItemPath(folder, macName, path)) {
        statusErr = StatItem(path, status);
        return noErr;
    }
    std::string diskName;
    const OSErr err = MacNameToDisk(macName, diskName);
    if (err != noErr) return err;
    path = JoinPath(folder, diskName);
    statusErr = StatItem(path, status);
    if (statusErr == noErr) return noErr;
    bool ascii = true;
    for (char c : macName)
        if (static_cast<UInt8>(c) >= 0x80) ascii = false;
    if (ascii) return noErr;
    // Another composition of the name on the disk (see ChildPathForMacName).
    const std::string asked = path;
    const OSErr found = ChildPathForMacName(folder, macName, path);
    if (found != noErr) return found;
    if (path != asked) statusErr = StatItem(path, status);
    return noErr;
}

OSErr StatItem(const std::string& path, ItemStatus& status) {
    status = ItemStatus{};
    struct stat lst {};
    if (StatNoFollowTimed(path, lst, status.btimeRead, status.btimeKnown, status.btime) != 0) {
        const int e = errno;
        return e == ENOENT ? OSErr(fnfErr) : (e == ENOTDIR ? OSErr(dirNFErr) : ErrnoToOSErr(e));
    }
    status.exists = true;
    status.st = lst;
    if (S_ISLNK(lst.st_mode)) {
        status.isLink = true;
        struct stat target {};
        if (stat(path.c_str(), &target) == 0) {
            status.st = target;
        } else {
            status.dangling = true;
        }
    }
    status.isFolder = S_ISDIR(status.st.st_mode);
    return noErr;
}

}  // namespace detail

bool StandInDiskName(std::string_view macName, std::string& utf8) {
    std::string path, folder;
    if (!detail::StandInNodePath(macName, path)) return false;
    detail::SplitPath(path, folder, utf8);
    return true;
}

std::string RealNamesInText(std::string_view macRoman) {
    std::string out;
    std::size_t copied = 0;  // text before this is in `out`
    for (std::size_t hash = macRoman.find('#'); hash != std::string_view::npos;
         hash = macRoman.find('#', hash + 1)) {
        if (hash < copied) continue;
        UInt32 id = 0;
        std::size_t digits = 0;
        for (std::size_t i = hash + 1; i < macRoman.size() && digits < 8; ++i, ++digits) {
            const char c = macRoman[i];
            if (c >= '0' && c <= '9') id = id << 4 | UInt32(c - '0');
            else if (c >= 'A' && c <= 'F') id = id << 4 | UInt32(c - 'A' + 10);
            else break;
        }
        std::string nodePath, folder, name, mac;
        if (digits == 0 || !detail::NodePath(id, nodePath)) continue;
        detail::SplitPath(nodePath, folder, name);
        if (name.empty() || DiskNameToMac(name, mac, 63) == noErr) continue;
        // The stand-in name must stand in the text whole, its '#' here.
        const std::string standIn = StandInMacName(name, id);
        const std::size_t before = standIn.rfind('#');
        if (before > hash || hash - before < copied) continue;
        const std::size_t start = hash - before;
        if (macRoman.substr(start, standIn.size()) != standIn) continue;
        out += pv::text::MacRomanToUtf8(macRoman.substr(copied, start - copied));
        out += name;
        copied = start + standIn.size();
    }
    out += pv::text::MacRomanToUtf8(macRoman.substr(copied));
    return out;
}

using namespace detail;

OSErr ErrnoToOSErr(int err) {
    switch (err) {
        case 0: return noErr;
        case ENOENT: return fnfErr;
        case ENOTDIR: return dirNFErr;
        case EEXIST: return dupFNErr;
        case ENOTEMPTY: return fBsyErr;
        case EACCES:
        case EPERM: return afpAccessDenied;
        case EROFS: return wPrErr;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG: return dskFulErr;
        case EMFILE:
        case ENFILE: return tmfoErr;
        case ENAMETOOLONG: return bdNamErr;
        case EBUSY:
        case ETXTBSY: return fBsyErr;
        case EXDEV: return diffVolErr;
        case EISDIR: return notAFileErr;
        case EINVAL: return paramErr;
        case ENOMEM: return memFullErr;
        case EBADF: return rfNumErr;
        default: return ioErr;
    }
}

OSErr MacNameToDisk(std::string_view macRoman, std::string& utf8) {
    utf8.clear();
    if (macRoman.empty() || macRoman == "." || macRoman == "..") return bdNamErr;
    std::string swapped(macRoman);
    for (char& c : swapped) {
        if (c == ':' || c == '\0') return bdNamErr;
        if (c == '/') c = ':';
    }
    utf8 = pv::text::MacRomanToUtf8(swapped);
    return noErr;
}

std::string StandInMacName(std::string_view utf8, UInt32 id) {
    char digits[12];
    std::snprintf(digits, sizeof digits, "#%X", static_cast<unsigned>(id));
    // The extension is kept when it is short and has a Mac form, so that the
    // kind of the file stays plain from its name.
    std::string_view stem = utf8;
    std::string extension;
    const std::size_t dot = utf8.rfind('.');
    if (dot != std::string_view::npos && dot > 0 && utf8.size() - dot <= kStandInExtensionMax) {
        bool lossless = true;
        std::string mac = pv::text::Utf8ToMacRoman(utf8.substr(dot), '_', &lossless);
        if (lossless && mac.find('#') == std::string::npos) {
            extension = std::move(mac);
            stem = utf8.substr(0, dot);
        }
    }
    std::string head = pv::text::Utf8ToMacRoman(stem, '_');
    const std::size_t room = 63 - extension.size() - std::strlen(digits);
    if (head.size() > room) head.resize(room);
    std::string out = head + digits + extension;
    for (char& c : out) {
        if (c == ':') c = '/';
        if (c == '\0') c = '_';
    }
    return out;
}

OSErr DiskNameToMac(std::string_view utf8, std::string& macRoman, std::size_t maxBytes) {
    macRoman.clear();
    if (utf8.empty()) return bdNamErr;
    bool lossless = true;
    std::string mac = pv::text::Utf8ToMacRoman(utf8, '?', &lossless);
    if (!lossless || mac.size() > maxBytes) return bdNamErr;
    for (char& c : mac)
        if (c == ':') c = '/';
    macRoman = std::move(mac);
    return noErr;
}

// The bytes of a disk name that are no UTF-8, as they stand in its Unicode
// name (see TextToUnicodeName).
constexpr char16_t kEscapedByteFirst = 0xDC80, kEscapedByteLast = 0xDCFF;

OSErr UnicodeNameToDisk(std::u16string_view name, std::string& utf8) {
    utf8.clear();
    if (name.empty() || name.size() > 255) return name.empty() ? OSErr(errFSMissingName) : OSErr(errFSNameTooLong);
    for (std::size_t pos = 0; pos < name.size();) {
        const char16_t u = name[pos];
        char32_t ch = 0;
        if (!pv::text::detail::DecodeUtf16(name, pos, ch) && (u < kEscapedByteFirst || u > kEscapedByteLast))
            return bdNamErr;  // an unpaired surrogate
    }
    std::string out = UnicodeNameToText(name);
    if (out == "." || out == "..") return bdNamErr;
    for (char& c : out) {
        if (c == ':' || c == '\0') return bdNamErr;
        if (c == '/') c = ':';
    }
    // Escaped bytes that would make a character on the disk name another
    // name than this one.
    if (DiskNameToUnicode(out) != name) return bdNamErr;
    utf8 = std::move(out);
    return noErr;
}

std::u16string TextToUnicodeName(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t start = pos;
        char32_t ch = 0;
        if (!pv::text::detail::DecodeUtf8(utf8, pos, ch)) {
            for (std::size_t i = start; i < pos; ++i)
                out.push_back(char16_t(0xDC00 + static_cast<unsigned char>(utf8[i])));
        } else if (ch < 0x10000) {
            out.push_back(char16_t(ch));
        } else {
            out.push_back(char16_t(0xD800 + ((ch - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((ch - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

std::string UnicodeNameToText(std::u16string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
        const char16_t u = name[pos];
        char32_t ch = 0;
        if (pv::text::detail::DecodeUtf16(name, pos, ch))
            pv::text::detail::AppendUtf8(out, ch);
        else if (u >= kEscapedByteFirst && u <= kEscapedByteLast)
            out.push_back(char(u - 0xDC00));
        else
            pv::text::detail::AppendUtf8(out, 0xFFFD);
    }
    return out;
}

std::u16string DiskNameToUnicode(std::string_view utf8) {
    std::string swapped(utf8);
    for (char& c : swapped)
        if (c == ':') c = '/';
    return TextToUnicodeName(swapped);
}

OSErr PathToDirID(const std::string& path, SInt32& dirID) {
    dirID = 0;
    std::string canonical;
    const OSErr err = CanonicalFolderPath(path, canonical);
    if (err != noErr) return err;
    dirID = static_cast<SInt32>(NodeID(canonical));
    return noErr;
}

OSErr DirIDToPath(SInt32 dirID, std::string& path) {
    path.clear();
    // There is no default folder: an id of 0 (an FSSpec that was never
    // filled in) names nothing rather than the working directory.
    if (dirID <= 0 || !NodePath(static_cast<UInt32>(dirID), path)) return dirNFErr;
    return noErr;
}

OSErr SpecToPath(const FSSpec& spec, std::string& path) {
    path.clear();
    if (spec.vRefNum != kPVVolumeRefNum && spec.vRefNum != 0) return nsvErr;
    if (spec.parID == fsRtParID) {
        if (spec.name.view() != kPVVolumeName && !spec.name.empty()) return fnfErr;
        path = "/";
        return noErr;
    }
    std::string folder;
    OSErr err = DirIDToPath(spec.parID, folder);
    if (err != noErr) return err;
    if (spec.name.empty()) {
        path = folder;
        return noErr;
    }
    err = ChildPathForMacName(folder, spec.name.view(), path);
    if (err != noErr) path.clear();
    return err;
}

namespace detail {

OSErr SpecToItem(const FSSpec& spec, std::string& path, ItemStatus& status, OSErr& statusErr) {
    path.clear();
    status = ItemStatus{};
    statusErr = fnfErr;
    if (spec.vRefNum != kPVVolumeRefNum && spec.vRefNum != 0) return nsvErr;
    if (spec.parID == fsRtParID || spec.name.empty()) {
        const OSErr err = SpecToPath(spec, path);
        if (err == noErr) statusErr = StatItem(path, status);
        return err;
    }
    std::string folder;
    OSErr err = DirIDToPath(spec.parID, folder);
    if (err != noErr) return err;
    err = ChildItemForMacName(folder, spec.name.view(), path, status, statusErr);
    if (err != noErr) path.clear();
    return err;
}

}  // namespace detail

void detail::SpecOfExistingItem(const std::string& canonical, FSSpec& spec) {
    spec = FSSpec{};
    spec.vRefNum = kPVVolumeRefNum;
    if (canonical == "/") {
        spec.parID = fsRtParID;
        spec.name.assign(kPVVolumeName);
        return;
    }
    std::string folder, name;
    SplitPath(canonical, folder, name);
    spec.parID = static_cast<SInt32>(NodeID(folder));
    spec.name.assign(MacNameOfItem(canonical));
}

OSErr PathToSpec(const std::string& path, FSSpec& spec) {
    spec = FSSpec{};
    std::string canonical;
    OSErr err = CanonicalItemPath(path, canonical);
    if (err != noErr) return err;
    SpecOfExistingItem(canonical, spec);
    if (canonical == "/") return noErr;
    struct stat st {};
    if (StatNoFollow(canonical, st) != 0) return errno == ENOENT ? OSErr(fnfErr) : ErrnoToOSErr(errno);
    return noErr;
}

OSErr RefToPath(const FSRef& ref, std::string& path) {
    path.clear();
    UInt32 id = 0;
    if (!RefID(ref, id)) return errFSBadFSRef;
    if (!NodePath(id, path)) return fnfErr;
    return noErr;
}

namespace {

// PathToRef, with the status of the item.
OSErr PathToRefStatus(const std::string& path, FSRef& ref, ItemStatus& status) {
    ref = FSRef{};
    std::string canonical;
    OSErr err = CanonicalItemPath(path, canonical);
    if (err != noErr) return err == dirNFErr ? OSErr(fnfErr) : err;
    err = StatItem(canonical, status);
    if (err != noErr) return err;
    MakeRef(NodeID(canonical), ref);
    return noErr;
}

}  // namespace

OSErr PathToRef(const std::string& path, FSRef& ref) {
    ItemStatus status;
    return PathToRefStatus(path, ref, status);
}

bool detail::RunKeepsItems() {
    detail::CanonicalPaths& c = detail::Canonicals();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.runs > 0;
}

CanonicalPathRun::CanonicalPathRun() {
    detail::CanonicalPaths& c = detail::Canonicals();
    std::lock_guard<std::mutex> lock(c.mutex);
    ++c.runs;
}

CanonicalPathRun::~CanonicalPathRun() {
    detail::CanonicalPaths& c = detail::Canonicals();
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        last = --c.runs == 0;
        if (last) c.paths.clear();
    }
    if (last) detail::ForgetItemMemo();
}

}  // namespace pv::files

using namespace pv::files;
using namespace pv::files::detail;

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec) {
    if (!spec) return paramErr;
    *spec = FSSpec{};
    if (vRefNum != kPVVolumeRefNum && vRefNum != 0 && vRefNum != -32768) return nsvErr;
    const std::string_view name = PStringView(fileName);
    std::string folder;
    if (dirID == fsRtParID) {
        if (!name.empty() && name != kPVVolumeName) return fnfErr;
        spec->vRefNum = kPVVolumeRefNum;
        spec->parID = fsRtParID;
        spec->name.assign(kPVVolumeName);
        return noErr;
    }
    OSErr err = DirIDToPath(dirID, folder);
    if (err != noErr) return err;
    std::string scanned;  // a folder this thread scans was found when the scan began
    const bool scannedFolder = ScannedFolderPath(folder, scanned);
    const auto folderStands = [&] {
        struct stat st {};
        return scannedFolder || (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    };
    if (name.empty() || name.size() > 63) {
        if (!folderStands()) return dirNFErr;
        return name.empty() ? PathToSpec(folder, *spec) : OSErr(bdNamErr);
    }
    std::string path;
    ItemStatus status;
    OSErr statusErr = noErr;
    err = ChildItemForMacName(folder, name, path, status, statusErr);
    // An item found in the folder shows that the folder stands.
    if ((err != noErr || statusErr != noErr) && !folderStands()) return dirNFErr;
    if (err != noErr) return err;
    spec->vRefNum = kPVVolumeRefNum;
    spec->parID = static_cast<SInt32>(NodeID(folder));
    // The name as the disk has it (another composition of the same Mac
    // name gives the same bytes).
    spec->name.assign(name);
    return statusErr;
}

OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* ref) {
    if (!spec || !ref) return paramErr;
    *ref = FSRef{};
    std::string path;
    ItemStatus status;
    OSErr statusErr = noErr;
    OSErr err = SpecToItem(*spec, path, status, statusErr);
    if (err != noErr) return err;
    // PathToRef, with the status of the item just read. An FSSpec's
    // folder is a canonical path, which a run takes as it was while a
    // folder stands there (the item just found in it shows one does).
    if (statusErr == noErr && RunKeepsItems()) {
        MakeRef(NodeID(path), *ref);
        return noErr;
    }
    std::string canonical;
    err = CanonicalItemPath(path, canonical);
    if (err != noErr) return err == dirNFErr ? OSErr(fnfErr) : err;
    if (canonical != path) return PathToRef(path, *ref);
    if (statusErr != noErr) return statusErr;
    MakeRef(NodeID(canonical), *ref);
    return noErr;
}

OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding, FSRef* newRef) {
    if (!parentRef || !newRef || (nameLength && !name)) return paramErr;
    std::string parent;
    OSErr err = RefToPath(*parentRef, parent);
    if (err != noErr) return err;
    std::string folder;
    err = CanonicalFolderPath(parent, folder);
    if (err != noErr) return err == dirNFErr ? OSErr(errFSNotAFolder) : err;
    std::string diskName;
    err = UnicodeNameToDisk(std::u16string_view(reinterpret_cast<const char16_t*>(name), nameLength), diskName);
    if (err != noErr) return err;
    const std::string path = JoinPath(folder, diskName);
    ItemStatus status;
    err = StatItem(path, status);
    if (err != noErr) return err;
    // The output is written on success only: callers pass the same reference
    // in and out.
    MakeRef(NodeID(path), *newRef);
    return noErr;
}

OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2) {
    if (!ref1 || !ref2) return paramErr;
    UInt32 a = 0, b = 0;
    if (!RefID(*ref1, a) || !RefID(*ref2, b)) return errFSBadFSRef;
    if (a == b) return noErr;
    std::string pa, pb;
    if (!NodePath(a, pa) || !NodePath(b, pb)) return errFSRefsDifferent;
    struct stat sa {}, sb {};
    if (stat(pa.c_str(), &sa) == 0 && stat(pb.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return noErr;
    return errFSRefsDifferent;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
    if (!ref || !path || maxPathSize == 0) return paramErr;
    path[0] = 0;
    std::string p;
    OSErr err = RefToPath(*ref, p);
    if (err != noErr) return err;
    ItemStatus status;
    err = StatItem(p, status);
    if (err != noErr) return err;
    if (p.size() + 1 > maxPathSize) return pathTooLongErr;
    std::memcpy(path, p.c_str(), p.size() + 1);
    return noErr;
}

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
    if (isDirectory) *isDirectory = false;
    if (!path || !ref) return paramErr;
    *ref = FSRef{};
    const std::string p(reinterpret_cast<const char*>(path));
    ItemStatus status;
    OSErr err = PathToRefStatus(p, *ref, status);
    if (err != noErr) return err;
    // A link counts as what it names (a dangling one as no folder).
    if (isDirectory) *isDirectory = status.isFolder;
    return noErr;
}
