#include "bridges/PrvPackage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <mutex>

namespace {

std::mutex gMutex;
std::string gExecutableOverride;                  // guarded by gMutex
std::map<const UInt8*, std::size_t> gMappings;    // guarded by gMutex

std::string ParentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string Join(const std::string& folder, const char* name) {
    return folder == "/" ? "/" + std::string(name) : folder + "/" + name;
}

}  // namespace

namespace pv::bridges {

OSErr ApplicationExecutablePath(std::string& path) {
    {
        std::lock_guard lock(gMutex);
        if (!gExecutableOverride.empty()) {
            path = gExecutableOverride;
            return noErr;
        }
    }
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return pv::files::ErrnoToOSErr(errno);
    path.assign(buf, std::size_t(n));
    return noErr;
}

void SetApplicationExecutablePathForTesting(const std::string& path) {
    std::lock_guard lock(gMutex);
    gExecutableOverride = path;
}

OSErr ApplicationFolderPath(std::string& path) {
    std::string exe;
    const OSErr err = ApplicationExecutablePath(exe);
    if (err != noErr) return err;
    path = ParentOf(exe);
    return noErr;
}

OSErr PackageContentsPath(std::string& path) {
    std::string folder;
    const OSErr err = ApplicationFolderPath(folder);
    if (err != noErr) return err;
    path = ParentOf(folder);
    // An installed program (<prefix>/bin/pixvane) keeps its data in
    // <prefix>/share/pixvane; a program run where it was built has none and
    // keeps the folder above its own.
    const std::string installed = Join(Join(path, "share"), "pixvane");
    struct stat sb;
    if (folder.size() >= 4 && folder.compare(folder.size() - 4, 4, "/bin") == 0 && stat(installed.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode))
        path = installed;
    return noErr;
}

OSErr FolderSpecOfPath(const std::string& path, FSSpec& spec) {
    struct stat sb;
    if (stat(path.c_str(), &sb) != 0) return errno == ENOENT || errno == ENOTDIR ? OSErr(fnfErr) : pv::files::ErrnoToOSErr(errno);
    if (!S_ISDIR(sb.st_mode)) return dirNFErr;
    SInt32 dirID = 0;
    const OSErr err = pv::files::PathToDirID(path, dirID);
    if (err != noErr) return err;
    spec = FSSpec{};
    spec.vRefNum = kPVVolumeRefNum;
    spec.parID = dirID;
    return noErr;
}

}  // namespace pv::bridges

OSErr PrvGetHelperFolderSpec(FSSpec& spec) {
    std::string folder;
    OSErr err = pv::bridges::ApplicationFolderPath(folder);
    if (err != noErr) return err;
    if (pv::bridges::FolderSpecOfPath(Join(folder, "plugs"), spec) == noErr) return noErr;
    std::string contents;
    err = pv::bridges::PackageContentsPath(contents);
    if (err != noErr) return err;
    return pv::bridges::FolderSpecOfPath(Join(contents, "Frameworks"), spec);
}

OSErr PrvGetResourcesFolderSpec(FSSpec& spec) {
    std::string contents;
    const OSErr err = pv::bridges::PackageContentsPath(contents);
    if (err != noErr) return err;
    return pv::bridges::FolderSpecOfPath(Join(contents, "Resources"), spec);
}

SInt32 PrvMapFileSpec(const FSSpec& spec, const UInt8*& address, SInt32& length) {
    address = nullptr;
    length = 0;
    std::string path;
    const OSErr err = pv::files::SpecToPath(spec, path);
    if (err != noErr) return err;

    // Not blocking: a named pipe or a device is refused below instead of
    // waiting here for a writer (it has no effect on a plain file).
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno;
    struct stat sb;
    if (fstat(fd, &sb) != 0) {
        const int e = errno;
        close(fd);
        return e;
    }
    int failure = 0;
    if (S_ISDIR(sb.st_mode)) failure = EISDIR;
    else if (!S_ISREG(sb.st_mode) || sb.st_size == 0) failure = EINVAL;
    else if (sb.st_size > INT32_MAX) failure = EFBIG;
    if (failure) {
        close(fd);
        return failure;
    }
    void* p = mmap(nullptr, std::size_t(sb.st_size), PROT_READ, MAP_SHARED, fd, 0);
    const int mapErrno = errno;
    close(fd);
    if (p == MAP_FAILED) return mapErrno;

    address = static_cast<const UInt8*>(p);
    length = SInt32(sb.st_size);
    std::lock_guard lock(gMutex);
    gMappings[address] = std::size_t(sb.st_size);
    return 0;
}

SInt32 PrvUnmapFile(const UInt8*& address, SInt32 /*length*/) {
    if (!address) return 0;
    std::size_t size = 0;
    {
        std::lock_guard lock(gMutex);
        const auto it = gMappings.find(address);
        if (it == gMappings.end()) return EINVAL;
        size = it->second;
        gMappings.erase(it);
    }
    const int rc = munmap(const_cast<UInt8*>(address), size);
    address = nullptr;
    return rc == 0 ? 0 : errno;
}
