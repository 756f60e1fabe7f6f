// Atomic whole-file writes and copies of items with their sidecars.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/detail/PosixIO.h"
#include "platform/files/detail/FilesInternal.h"

namespace pv::files {
namespace {

// Writes whole files and copies or removes trees of items. WriteFileAtomically fills a temporary
// file beside the target, flushes it and renames it into place. CopyItem checks the target, lets
// CopyTree recurse, copies the top item's sidecar, and on failure removes what it made. The
// counter here is shared by all threads so that temporary names differ.
std::atomic<unsigned> g_tempCounter{0};

// A fresh name for a temporary file beside `path`; it starts with "._" so
// that folder listings never show it.
std::string TemporaryNameBeside(const std::string& path) {
    std::string folder, name;
    detail::SplitPath(path, folder, name);
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    const unsigned n = g_tempCounter.fetch_add(1);
    // Clock, process id and counter are mixed so that threads and processes rarely meet on a name;
    // the exclusive open in WriteFileAtomically settles the rest.
    const unsigned long long mix = static_cast<unsigned long long>(now) * 0x9E3779B97F4A7C15ULL ^
                                   (static_cast<unsigned long long>(getpid()) << 20) ^ n;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".pvtmp-%012llx", mix & 0xFFFFFFFFFFFFULL);
    // Leaves room for the additions: 2 + 180 + 19 = 201 bytes, under the usual 255-byte limit for
    // a name.
    std::string base = name.substr(0, 180);
    return detail::JoinPath(folder, "._" + base + suffix);
}

using pv::posix::WriteAll;

// A rename is lasting once the folder that holds the name has been flushed as well.
void SyncFolderOf(const std::string& path) {
    std::string folder, name;
    detail::SplitPath(path, folder, name);
    pv::posix::SyncFolder(folder);
}

OSErr CopyFileData(const std::string& from, const std::string& to, const struct stat& st) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (in < 0) return ErrnoToOSErr(errno);
    // O_EXCL makes an existing target an error instead of overwriting it. The umask may narrow the
    // mode given here, so fchmod sets it again at the end.
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, st.st_mode & 07777);
    if (out < 0) {
        const int e = errno;
        close(in);
        return ErrnoToOSErr(e);
    }
    std::vector<UInt8> buffer(1 << 16);
    OSErr err = noErr;
    for (;;) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = ErrnoToOSErr(errno);
            break;
        }
        if (n == 0) break;
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(n))) {
            // A failed write that left errno at 0 is still reported as an error.
            err = ErrnoToOSErr(errno ? errno : EIO);
            break;
        }
    }
    if (err == noErr) {
        // Set after the last write, which would otherwise renew the modification time.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
        fchmod(out, st.st_mode & 07777);
    }
    // Closing can reveal a late write error; an earlier error takes precedence.
    if (close(out) != 0 && err == noErr) err = ErrnoToOSErr(errno);
    close(in);
    return err;
}

// Stops at the first error and leaves the partial copy for CopyItem to remove. Links are copied as
// links, not followed.
OSErr CopyTree(const std::string& from, const std::string& to, int depth) {
    if (depth > 256) return ioErr;
    struct stat st {};
    if (lstat(from.c_str(), &st) != 0) return ErrnoToOSErr(errno);
    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(4096);
        const ssize_t n = readlink(from.c_str(), target.data(), target.size() - 1);
        if (n < 0) return ErrnoToOSErr(errno);
        target[static_cast<std::size_t>(n)] = 0;
        return symlink(target.data(), to.c_str()) == 0 ? noErr : ErrnoToOSErr(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        // The owner needs write access while the folder is filled, even if the source is
        // read-only; the real mode comes last.
        if (mkdir(to.c_str(), 0700) != 0) return ErrnoToOSErr(errno);
        DIR* dir = opendir(from.c_str());
        if (!dir) return ErrnoToOSErr(errno);
        std::vector<std::string> names;
        while (dirent* e = readdir(dir))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.emplace_back(e->d_name);
        closedir(dir);
        // The directory is already closed, so recursion does not hold one open per level. Sidecars
        // inside are in the list and are copied like other files.
        for (const std::string& n : names) {
            const OSErr err = CopyTree(detail::JoinPath(from, n), detail::JoinPath(to, n), depth + 1);
            if (err != noErr) return err;
        }
        // Adding entries changes a folder's modification time, so the times are set after its
        // contents.
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        utimensat(AT_FDCWD, to.c_str(), times, 0);
        chmod(to.c_str(), st.st_mode & 07777);
        return noErr;
    }
    if (!S_ISREG(st.st_mode)) return notAFileErr;  // devices, pipes, sockets are not copied
    return CopyFileData(from, to, st);
}

}  // namespace

namespace detail {

// A missing item counts as removed. After a failure it goes on with the remaining entries and
// returns the first error. A link is unlinked and its target left alone.
OSErr RemoveTree(const std::string& path, int depth) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? noErr : ErrnoToOSErr(errno);
    if (depth > 256) return ioErr;
    OSErr result = noErr;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* dir = opendir(path.c_str())) {
            std::vector<std::string> names;
            while (dirent* e = readdir(dir))
                if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.emplace_back(e->d_name);
            closedir(dir);
            for (const std::string& n : names) {
                const OSErr err = RemoveTree(JoinPath(path, n), depth + 1);
                if (err != noErr && result == noErr) result = err;
            }
        }
        if (rmdir(path.c_str()) != 0 && result == noErr) result = ErrnoToOSErr(errno);
    } else if (unlink(path.c_str()) != 0 && result == noErr) {
        result = ErrnoToOSErr(errno);
    }
    return result;
}

}  // namespace detail

OSErr WriteFileAtomically(const std::string& path, const void* data, std::size_t size, unsigned mode) {
    if (!data && size) return paramErr;
    struct stat existing {};
    const bool hasExisting = stat(path.c_str(), &existing) == 0;
    std::string temp;
    int fd = -1;
    // Just a name collision is retried; other errors return at once.
    for (int tries = 0; tries < 16 && fd < 0; ++tries) {
        temp = TemporaryNameBeside(path);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode & 07777);
        if (fd < 0 && errno != EEXIST) return ErrnoToOSErr(errno);
    }
    if (fd < 0) return dupFNErr;
    bool ok = WriteAll(fd, static_cast<const UInt8*>(data), size);
    int e = ok ? 0 : (errno ? errno : EIO);
    // When a file is replaced, its permissions win over `mode`.
    if (ok && hasExisting) fchmod(fd, existing.st_mode & 07777);
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (ok && fsync(fd) != 0) {
        ok = false;
        e = errno;
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    // Replaces the target in one step: readers find the old contents or the new, not a mixture.
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        return ErrnoToOSErr(e);
    }
    detail::ScanForgetStatus();
    SyncFolderOf(path);
    return noErr;
}

OSErr CopyItem(const std::string& from, const std::string& to) {
    struct stat st {};
    if (lstat(from.c_str(), &st) != 0) return ErrnoToOSErr(errno);
    if (lstat(to.c_str(), &st) == 0) return dupFNErr;
    // A folder is not copied into itself.
    std::string canonicalFrom, canonicalTo;
    // The added slash limits the match to real descendants: copying "/a/b" to "/a/b/c" is refused,
    // to "/a/bc" allowed.
    if (detail::CanonicalItemPath(from, canonicalFrom) == noErr && detail::CanonicalItemPath(to, canonicalTo) == noErr &&
        canonicalTo.compare(0, canonicalFrom.size() + 1, canonicalFrom + "/") == 0)
        return badMovErr;
    OSErr err = CopyTree(from, to, 0);
    if (err == noErr) {
        const std::string fromSidecar = SidecarPath(from);
        const std::string toSidecar = SidecarPath(to);
        // The target did not exist, so a sidecar there is a leftover, and it would make the
        // exclusive create fail.
        unlink(toSidecar.c_str());
        if (lstat(fromSidecar.c_str(), &st) == 0 && S_ISREG(st.st_mode)) err = CopyTree(fromSidecar, toSidecar, 0);
    }
    if (err != noErr) {
        // The target was absent at the start, so what is removed here comes from this copy.
        detail::RemoveTree(to);
        unlink(SidecarPath(to).c_str());
    }
    return err;
}

}  // namespace pv::files
