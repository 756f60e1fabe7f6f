#include "bridges/PrvPackage.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <functional>
#include <map>
#include <mutex>

namespace {

std::mutex gMutex;
std::string gExecutableOverride;                  // guarded by gMutex
std::map<const UInt8*, std::size_t> gMappings;    // guarded by gMutex
std::function<void(const std::string&)> gMappedHook;  // guarded by gMutex

// ---- Mappings of files that others may shorten
//
// Another program may cut a mapped file short (cp or truncate over it while
// its thumbnail is read); a read of the mapping past the new end then raises
// SIGBUS, which would end the program. Every mapping has a slot here, which
// the SIGBUS handler reads without locks: a fault inside a mapping puts
// zero-filled pages in place of the rest of the mapping and marks the slot,
// so the read goes on with zeros and the mapping's owner learns that the
// file was not read whole (PrvMappedFileStatus, PrvUnmapFile). A fault
// anywhere else goes to the handler that was there before, or ends the
// program as it would have.

struct MappingSlot {
    std::atomic<std::uintptr_t> start{0};  // 0: a free slot
    std::atomic<std::size_t> size{0};      // whole pages
    std::atomic<bool> cut{false};
};
constexpr std::size_t kMappingSlots = 256;
MappingSlot gSlots[kMappingSlots];
std::size_t gPageSize = 4096;
struct sigaction gPreviousBusAction {};
std::once_flag gHandlerOnce;

MappingSlot* SlotOf(std::uintptr_t address) {
    for (MappingSlot& slot : gSlots) {
        const std::uintptr_t start = slot.start.load(std::memory_order_acquire);
        if (start != 0 && address >= start && address - start < slot.size.load(std::memory_order_acquire))
            return &slot;
    }
    return nullptr;
}

void BusHandler(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const auto address = reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr);
    if (MappingSlot* slot = SlotOf(address)) {
        const std::uintptr_t page = address & ~(std::uintptr_t(gPageSize) - 1);
        const std::uintptr_t end = slot->start.load(std::memory_order_acquire) + slot->size.load(std::memory_order_acquire);
        // The pages from the one that failed to the end of the mapping read
        // as zeros from now on (the file has no data there any more).
        if (mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            slot->cut.store(true, std::memory_order_release);
            errno = savedErrno;
            return;
        }
    }
    errno = savedErrno;
    if ((gPreviousBusAction.sa_flags & SA_SIGINFO) && gPreviousBusAction.sa_sigaction) {
        gPreviousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (gPreviousBusAction.sa_handler != SIG_DFL && gPreviousBusAction.sa_handler != SIG_IGN) {
        gPreviousBusAction.sa_handler(signal);
        return;
    }
    // Not a fault of ours: the default action, which the repeated access
    // now meets.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(SIGBUS, &standard, nullptr);
}

void InstallBusHandler() {
    const long page = sysconf(_SC_PAGESIZE);
    if (page > 0) gPageSize = std::size_t(page);
    struct sigaction action {};
    action.sa_sigaction = BusHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &gPreviousBusAction);
}

// A slot for the mapping; nullptr when all are taken.
MappingSlot* TakeSlot(const void* address, std::size_t length) {
    const std::size_t pages = (length + gPageSize - 1) / gPageSize * gPageSize;
    for (MappingSlot& slot : gSlots) {
        std::uintptr_t free = 0;
        // Claimed with a start of 1 and a size of 0, which no address
        // matches, until the mapping's start and then its size are in place.
        if (!slot.start.compare_exchange_strong(free, 1, std::memory_order_acq_rel)) continue;
        slot.cut.store(false, std::memory_order_relaxed);
        slot.start.store(reinterpret_cast<std::uintptr_t>(address), std::memory_order_release);
        slot.size.store(pages, std::memory_order_release);
        return &slot;
    }
    return nullptr;
}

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

// The file's `size` bytes read into fresh read-only memory; EIO when the file
// is shorter by now.
static SInt32 CopyIntoMemory(int fd, std::size_t size, void*& memory) {
    memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return errno;
    std::size_t got = 0;
    int e = 0;
    while (got < size) {
        const ssize_t n = pread(fd, static_cast<char*>(memory) + got, size - got, off_t(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            e = n < 0 ? errno : EIO;
            break;
        }
        got += std::size_t(n);
    }
    if (e == 0 && mprotect(memory, size, PROT_READ) != 0) e = errno;
    if (e != 0) munmap(memory, size);
    return e;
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
    std::call_once(gHandlerOnce, InstallBusHandler);
    const std::size_t size = std::size_t(sb.st_size);
    void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        const int e = errno;
        close(fd);
        return e;
    }
    if (!TakeSlot(p, size)) {
        // More mappings at once than the handler can watch: this one is a
        // copy in memory, which no other program can shorten.
        munmap(p, size);
        const SInt32 e = CopyIntoMemory(fd, size, p);
        if (e != 0) {
            close(fd);
            return e;
        }
    }
    close(fd);

    address = static_cast<const UInt8*>(p);
    length = SInt32(sb.st_size);
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(gMutex);
        gMappings[address] = size;
        hook = gMappedHook;
    }
    if (hook) hook(path);
    return 0;
}

SInt32 PrvMappedFileStatus(const UInt8* address) {
    const MappingSlot* slot = address ? SlotOf(reinterpret_cast<std::uintptr_t>(address)) : nullptr;
    return slot && slot->cut.load(std::memory_order_acquire) ? EIO : 0;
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
    bool cut = false;
    if (MappingSlot* slot = SlotOf(reinterpret_cast<std::uintptr_t>(address))) {
        cut = slot->cut.load(std::memory_order_acquire);
        // Given up before the pages go, so that the handler never takes a
        // later mapping at this place for this one.
        slot->size.store(0, std::memory_order_release);
        slot->start.store(0, std::memory_order_release);
    }
    const int rc = munmap(const_cast<UInt8*>(address), size);
    address = nullptr;
    if (rc != 0) return errno;
    return cut ? EIO : 0;
}

namespace pv::bridges {

void SetMappedFileHookForTesting(std::function<void(const std::string& path)> hook) {
    std::lock_guard lock(gMutex);
    gMappedHook = std::move(hook);
}

}  // namespace pv::bridges
