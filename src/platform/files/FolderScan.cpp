// The folder scan of a thread: the folder resolved once and the names of its
// sidecars taken from the one listing, for reading many items of a folder.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/files/Files.h"
#include "platform/files/detail/FilesInternal.h"

namespace pv::files {
namespace {

// The status of an item read ahead, as StatNoFollow gives it.
struct ReadAhead {
    bool ok = false;   // read (a failure is asked again when the item is)
    bool used = false;  // handed out once; later asks read the disk again
    struct stat st {};
    bool btimeKnown = false;
    struct statx_timestamp btime {};
};

struct ScanState {
    bool active = false;
    std::string given;      // the folder as the scan was given it
    std::string canonical;  // ... and resolved
    std::unordered_set<std::string> sidecars;  // item names with a "._" file
    int folderFd = -1;      // the folder, for looking up its items by name
    // The status of the item read last (the calls for one item ask several
    // times): its lstat result and, for an item that is no link, its birth time.
    std::string memoPath;
    struct stat memoSt {};
    bool btimeRead = false, btimeKnown = false;
    struct statx_timestamp btime {};
    // The statuses read ahead, in the order of `names` (empty when not read
    // ahead, or dropped after a change made through this layer).
    const std::vector<std::string>* names = nullptr;
    std::vector<ReadAhead> ahead;
    std::size_t nextAhead = 0;  // where the next item is looked for first
};

thread_local ScanState t_scan;

// The item's name when it lies directly in `folder`.
bool InFolder(const std::string& folder, const std::string& itemPath, std::string_view& name) {
    if (itemPath.size() <= folder.size() + 1 || itemPath.compare(0, folder.size(), folder) != 0) return false;
    std::size_t at = folder.size();
    if (folder != "/") {
        if (itemPath[at] != '/') return false;
        ++at;
    }
    name = std::string_view(itemPath).substr(at);
    return !name.empty() && name.find('/') == std::string_view::npos;
}

// The item's name when it lies directly in the scanned folder.
bool InScannedFolder(const std::string& itemPath, std::string_view& name) {
    return InFolder(t_scan.canonical, itemPath, name);
}

void StatxToStat(const struct statx& sx, struct stat& m) {
    m = {};
    m.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    m.st_ino = sx.stx_ino;
    m.st_mode = sx.stx_mode;
    m.st_nlink = sx.stx_nlink;
    m.st_uid = sx.stx_uid;
    m.st_gid = sx.stx_gid;
    m.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    m.st_size = static_cast<off_t>(sx.stx_size);
    m.st_blksize = static_cast<blksize_t>(sx.stx_blksize);
    m.st_blocks = static_cast<blkcnt_t>(sx.stx_blocks);
    m.st_atim = timespec{sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec};
    m.st_mtim = timespec{sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
    m.st_ctim = timespec{sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
}

// One call for the status and the birth time of an item of the open folder.
bool ReadStatus(int folderFd, const char* name, ReadAhead& out) {
    struct statx sx {};
    if (::statx(folderFd, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
    StatxToStat(sx, out.st);
    out.btimeKnown = (sx.stx_mask & STATX_BTIME) != 0;
    out.btime = sx.stx_btime;
    out.ok = true;
    return true;
}

// Folders below this many items are read item by item.
constexpr std::size_t kReadAheadMin = 256;
constexpr unsigned kReadAheadThreads = 4;

// The statuses of all items, the work shared among a few threads: each
// status call costs a path look-up in the kernel, the main part of reading a
// large folder.
std::vector<ReadAhead> ReadAllStatuses(int folderFd, const std::vector<std::string>& names) {
    std::vector<ReadAhead> out(names.size());
    const auto part = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) ReadStatus(folderFd, names[i].c_str(), out[i]);
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = std::min<unsigned>(kReadAheadThreads, cores);
    const std::size_t per = (names.size() + threads - 1) / threads;
    std::vector<std::thread> helpers;
    std::size_t done = per;  // the first part is this thread's
    for (unsigned t = 1; t < threads && done < names.size(); ++t, done += per) {
        try {
            helpers.emplace_back(part, done, std::min(names.size(), done + per));
        } catch (const std::system_error&) {
            break;  // no thread to be had: the rest here
        }
    }
    part(0, std::min(names.size(), per));
    for (std::thread& h : helpers) h.join();
    part(done, names.size());
    return out;
}

// The item's slot among the statuses read ahead, or nullptr.
ReadAhead* AheadOf(std::string_view name) {
    if (t_scan.ahead.empty() || !t_scan.names) return nullptr;
    const std::vector<std::string>& names = *t_scan.names;
    std::size_t i = t_scan.nextAhead;
    if (i >= names.size() || names[i] != name) {
        const auto at = std::lower_bound(names.begin(), names.end(), name,
                                         [](const std::string& a, std::string_view b) { return a < b; });
        if (at == names.end() || *at != name) return nullptr;
        i = std::size_t(at - names.begin());
    }
    t_scan.nextAhead = i + 1;
    ReadAhead& r = t_scan.ahead[i];
    if (!r.ok || r.used) return nullptr;
    r.used = true;
    return &r;
}

}  // namespace

FolderScan::FolderScan(const std::string& folder, bool readAhead) {
    if (t_scan.active) return;  // an inner scan leaves the outer one in charge
    std::string canonical;
    if (detail::CanonicalFolderPath(folder, canonical) != noErr) return;
    DIR* dir = ::opendir(canonical.c_str());
    if (!dir) return;
    std::unordered_set<std::string> sidecars;
    while (dirent* d = ::readdir(dir)) {
        const char* n = d->d_name;
        if (!std::strcmp(n, ".") || !std::strcmp(n, "..")) continue;
        if (!std::strncmp(n, "._", 2)) {
            if (n[2]) sidecars.emplace(n + 2);
            continue;
        }
        names_.emplace_back(n);
    }
    ::closedir(dir);
    std::sort(names_.begin(), names_.end());
    t_scan = ScanState{};
    t_scan.folderFd = ::open(canonical.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    t_scan.active = true;
    t_scan.given = folder;
    t_scan.canonical = std::move(canonical);
    t_scan.sidecars = std::move(sidecars);
    if (readAhead && t_scan.folderFd >= 0 && names_.size() >= kReadAheadMin) {
        t_scan.names = &names_;
        t_scan.ahead = ReadAllStatuses(t_scan.folderFd, names_);
    }
    active_ = true;
    ok_ = true;
}

FolderScan::~FolderScan() {
    if (!active_) return;
    if (t_scan.folderFd >= 0) ::close(t_scan.folderFd);
    t_scan = ScanState{};
}

int StatNoFollow(const std::string& path, struct stat& st) {
    std::string_view name;
    if (!t_scan.active || t_scan.folderFd < 0 || !InScannedFolder(path, name)) return ::lstat(path.c_str(), &st);
    if (t_scan.memoPath != path) {
        t_scan.memoPath = path;
        t_scan.btimeRead = t_scan.btimeKnown = false;
        t_scan.memoSt = {};
        ReadAhead now;
        const ReadAhead* got = AheadOf(name);
        if (!got) {
            if (!ReadStatus(t_scan.folderFd, std::string(name).c_str(), now)) {
                // A missing item is asked again next time: it may be created.
                const int e = errno;
                t_scan.memoPath.clear();
                errno = e;
                return -1;
            }
            got = &now;
        }
        t_scan.memoSt = got->st;
        if (!S_ISLNK(got->st.st_mode)) {
            t_scan.btimeRead = true;
            t_scan.btimeKnown = got->btimeKnown;
            t_scan.btime = got->btime;
        }
    }
    st = t_scan.memoSt;
    return 0;
}

namespace detail {

int StatNoFollowTimed(const std::string& path, struct stat& st, bool& btimeRead, bool& btimeKnown,
                      struct statx_timestamp& btime) {
    btimeRead = btimeKnown = false;
    btime = {};
    std::string_view name;
    if (t_scan.active && t_scan.folderFd >= 0 && InScannedFolder(path, name)) return StatNoFollow(path, st);
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        // Systems without the call (or whose sandbox refuses it): the plain
        // status.
        if (errno == ENOSYS || errno == EPERM) return ::lstat(path.c_str(), &st);
        return -1;
    }
    StatxToStat(sx, st);
    if (!S_ISLNK(st.st_mode)) {
        btimeRead = true;
        btimeKnown = (sx.stx_mask & STATX_BTIME) != 0;
        if (btimeKnown) btime = sx.stx_btime;
    }
    return 0;
}

bool ScannedFolderPath(const std::string& path, std::string& canonical) {
    if (!t_scan.active || (path != t_scan.canonical && path != t_scan.given)) return false;
    canonical = t_scan.canonical;
    return true;
}

bool ScannedItemPath(const std::string& path, std::string& canonical) {
    if (!t_scan.active) return false;
    std::string_view name;
    const bool direct = InScannedFolder(path, name);
    if (!direct && !InFolder(t_scan.given, path, name)) return false;
    if (name == "." || name == "..") return false;
    if (direct) {
        canonical = path;
    } else {
        canonical = t_scan.canonical;
        if (canonical != "/") canonical.push_back('/');
        canonical.append(name);
    }
    return true;
}

bool ScanKnowsNoSidecar(const std::string& itemPath) {
    std::string_view name;
    if (!t_scan.active || !InScannedFolder(itemPath, name)) return false;
    return t_scan.sidecars.find(std::string(name)) == t_scan.sidecars.end();
}

void ScanNoteSidecar(const std::string& itemPath) {
    std::string_view name;
    if (t_scan.active && InScannedFolder(itemPath, name)) t_scan.sidecars.emplace(name);
    ScanForgetStatus();
}

void ScanForgetStatus() {
    ForgetItemMemo();
    t_scan.memoPath.clear();
    t_scan.btimeRead = t_scan.btimeKnown = false;
    // What was read ahead may be out of date now.
    t_scan.ahead.clear();
}

bool ScanBirthTime(const std::string& path, bool& known, struct statx_timestamp& btime) {
    struct stat st {};
    if (!t_scan.active || t_scan.folderFd < 0 || StatNoFollow(path, st) != 0 || S_ISLNK(st.st_mode) ||
        t_scan.memoPath != path)
        return false;
    if (!t_scan.btimeRead) {
        t_scan.btimeRead = true;
        const std::string n = path.substr(path.rfind('/') + 1);
        struct statx sx {};
        if (::statx(t_scan.folderFd, n.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME, &sx) == 0 &&
            (sx.stx_mask & STATX_BTIME)) {
            t_scan.btimeKnown = true;
            t_scan.btime = sx.stx_btime;
        }
    }
    known = t_scan.btimeKnown;
    btime = t_scan.btime;
    return true;
}

}  // namespace detail
}  // namespace pv::files
