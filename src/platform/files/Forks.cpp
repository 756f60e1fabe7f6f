// Data forks: the table of open files and the calls that read, write and
// position them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/files/WriteFailure.h"
#include "platform/files/detail/FilesInternal.h"

namespace pv::files::detail {
namespace {

// File reference numbers come from their own range so that they do not meet
// the Resource Manager's numbers in the same program.
constexpr SInt16 kFirstFileRefNum = 16384;

struct OpenFile {
    int fd = -1;
    bool canRead = false;
    bool canWrite = false;
    dev_t dev = 0;
    ino_t ino = 0;
};

struct OpenFiles {
    std::mutex mutex;
    std::map<SInt16, OpenFile> files;
    SInt16 last = kFirstFileRefNum - 1;
};

OpenFiles& Files() {
    static OpenFiles files;
    return files;
}

bool Lookup(SInt16 refNum, OpenFile& out) {
    OpenFiles& t = Files();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.files.find(refNum);
    if (it == t.files.end()) return false;
    out = it->second;
    return true;
}

OSErr OpenPath(const std::string& path, SInt8 permission, SInt16* refNum) {
    if (!refNum) return paramErr;
    *refNum = 0;
    if (permission < fsCurPerm || permission > fsRdWrShPerm) return paramErr;
    ItemStatus status;
    OSErr err = StatItem(path, status);
    if (err != noErr) return err;
    if (status.dangling) return fnfErr;
    if (status.isFolder) return notAFileErr;
    if (!S_ISREG(status.st.st_mode)) return notAFileErr;  // devices, pipes, sockets

    bool wantWrite = permission == fsWrPerm || permission == fsRdWrPerm || permission == fsRdWrShPerm;
    if (wantWrite) {
        ItemInfo info;
        err = LoadItemInfo(path, false, info);
        if (err == noErr && info.locked) return permErr;
    }
    int fd = -1;
    bool canRead = true, canWrite = false;
    if (permission == fsCurPerm) {
        fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) {
            canWrite = true;
        } else {
            fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        }
    } else if (wantWrite) {
        fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
        canWrite = true;
        if (fd < 0 && permission == fsWrPerm && errno == EACCES) {
            fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            canRead = false;
        }
    } else {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0) {
        const int e = errno;
        return (e == EACCES || e == EPERM) ? OSErr(permErr) : ErrnoToOSErr(e);
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return notAFileErr;
    }
    if (canWrite) ScanForgetStatus();  // the file may change from now on

    OpenFiles& t = Files();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (canWrite) {
        for (const auto& [n, f] : t.files) {
            if (f.canWrite && f.dev == st.st_dev && f.ino == st.st_ino) {
                close(fd);
                return permission == fsCurPerm ? permErr : opWrErr;
            }
        }
    }
    for (int tries = 0; tries < 32768 - kFirstFileRefNum; ++tries) {
        t.last = t.last >= 32767 ? kFirstFileRefNum : SInt16(t.last + 1);
        if (!t.files.count(t.last)) {
            t.files[t.last] = OpenFile{fd, canRead, canWrite, st.st_dev, st.st_ino};
            *refNum = t.last;
            return noErr;
        }
    }
    close(fd);
    return tmfoErr;
}

OSErr ReadFully(int fd, void* buffer, std::size_t want, std::size_t& got) {
    got = 0;
    auto* p = static_cast<UInt8*>(buffer);
    while (got < want) {
        const ssize_t n = read(fd, p + got, want - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrnoToOSErr(errno);
        }
        if (n == 0) return eofErr;
        got += static_cast<std::size_t>(n);
    }
    return noErr;
}

OSErr WriteFully(int fd, const void* buffer, std::size_t want, std::size_t& done) {
    done = 0;
    const auto* p = static_cast<const UInt8*>(buffer);
    bool injectedFailure = false;
    want = AllowedWriteBytes(want, injectedFailure);
    while (done < want) {
        const ssize_t n = write(fd, p + done, want - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrnoToOSErr(errno);
        }
        if (n == 0) return ioErr;
        done += static_cast<std::size_t>(n);
    }
    return injectedFailure ? OSErr(dskFulErr) : OSErr(noErr);
}

// The new mark for a positioning request; posErr before the start. The end
// of the file is read when the request counts from it or the caller wants it
// (`eof` is -1 otherwise), the current mark when the request counts from it.
OSErr NewMark(int fd, UInt16 mode, SInt64 offset, SInt64& mark, SInt64& eof, bool wantEOF = false) {
    eof = -1;
    if (wantEOF || (mode & 3) == fsFromLEOF) {
        struct stat st {};
        if (fstat(fd, &st) != 0) return ErrnoToOSErr(errno);
        eof = st.st_size;
    }
    off_t current = 0;
    if ((mode & 3) == fsAtMark || (mode & 3) == fsFromMark) {
        current = lseek(fd, 0, SEEK_CUR);
        if (current < 0) return ErrnoToOSErr(errno);
    }
    switch (mode & 3) {
        case fsAtMark: mark = current; break;
        case fsFromStart: mark = offset; break;
        case fsFromLEOF: mark = eof + offset; break;
        case fsFromMark: mark = current + offset; break;
    }
    if (mark < 0) return posErr;
    return noErr;
}

}  // namespace

bool IsFileOpen(dev_t dev, ino_t ino, bool forWriting) {
    OpenFiles& t = Files();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (const auto& [n, f] : t.files)
        if (f.dev == dev && f.ino == ino && (!forWriting || f.canWrite)) return true;
    return false;
}

}  // namespace pv::files::detail

using namespace pv::files;
using namespace pv::files::detail;

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum) {
    if (refNum) *refNum = 0;
    if (!spec || !refNum) return paramErr;
    std::string path;
    const OSErr err = SpecToPath(*spec, path);
    if (err != noErr) return err;
    return OpenPath(path, permission, refNum);
}

OSErr FSRead(SInt16 refNum, SInt32* count, void* buffer) {
    if (!count) return paramErr;
    const SInt32 want = *count;
    *count = 0;
    if (want < 0 || (want > 0 && !buffer)) return paramErr;
    OpenFile f;
    if (!Lookup(refNum, f)) return rfNumErr;
    if (!f.canRead) return afpAccessDenied;
    std::size_t got = 0;
    const OSErr err = ReadFully(f.fd, buffer, static_cast<std::size_t>(want), got);
    *count = static_cast<SInt32>(got);
    return err;
}

OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffer) {
    if (!count) return paramErr;
    const SInt32 want = *count;
    *count = 0;
    if (want < 0 || (want > 0 && !buffer)) return paramErr;
    OpenFile f;
    if (!Lookup(refNum, f)) return rfNumErr;
    if (!f.canWrite) return wrPermErr;
    std::size_t done = 0;
    const OSErr err = WriteFully(f.fd, buffer, static_cast<std::size_t>(want), done);
    *count = static_cast<SInt32>(done);
    return err;
}

OSErr FSClose(SInt16 refNum) {
    OpenFiles& t = Files();
    int fd = -1;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.files.find(refNum);
        if (it == t.files.end()) return rfNumErr;
        fd = it->second.fd;
        t.files.erase(it);
    }
    return close(fd) == 0 ? noErr : ErrnoToOSErr(errno);
}

OSErr GetFPos(SInt16 refNum, SInt32* position) {
    if (!position) return paramErr;
    *position = 0;
    OpenFile f;
    if (!Lookup(refNum, f)) return rfNumErr;
    const off_t pos = lseek(f.fd, 0, SEEK_CUR);
    if (pos < 0) return ErrnoToOSErr(errno);
    if (pos > INT32_MAX) return fsDataTooBigErr;
    *position = static_cast<SInt32>(pos);
    return noErr;
}

OSErr SetFPos(SInt16 refNum, SInt16 positionMode, SInt32 positionOffset) {
    OpenFile f;
    if (!Lookup(refNum, f)) return rfNumErr;
    SInt64 mark = 0, eof = 0;
    const OSErr err = NewMark(f.fd, static_cast<UInt16>(positionMode), positionOffset, mark, eof, true);
    if (err != noErr) return err;
    // Past the end: the mark goes to the end and the call says so.
    const bool past = mark > eof;
    if (lseek(f.fd, past ? eof : mark, SEEK_SET) < 0) return ErrnoToOSErr(errno);
    return past ? OSErr(eofErr) : OSErr(noErr);
}

OSErr GetEOF(SInt16 refNum, SInt32* logEOF) {
    if (!logEOF) return paramErr;
    *logEOF = 0;
    OpenFile f;
    if (!Lookup(refNum, f)) return rfNumErr;
    struct stat st {};
    if (fstat(f.fd, &st) != 0) return ErrnoToOSErr(errno);
    if (st.st_size > INT32_MAX) return fsDataTooBigErr;
    *logEOF = static_cast<SInt32>(st.st_size);
    return noErr;
}

OSErr SetEOF(SInt16 refNum, SInt32 logEOF) {
    if (logEOF < 0) return paramErr;
    return FSSetForkSize(refNum, fsFromStart, logEOF);
}

OSErr FSGetDataForkName(HFSUniStr255* dataForkName) {
    if (!dataForkName) return paramErr;
    *dataForkName = HFSUniStr255{};
    return noErr;
}

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar*, SInt8 permissions,
                 SInt16* forkRefNum) {
    if (forkRefNum) *forkRefNum = 0;
    if (!ref || !forkRefNum) return paramErr;
    if (forkNameLength != 0) return errFSBadForkName;  // only the data fork
    std::string path;
    const OSErr err = RefToPath(*ref, path);
    if (err != noErr) return err;
    return OpenPath(path, permissions, forkRefNum);
}

OSErr FSReadFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount) {
    if (actualCount) *actualCount = 0;
    if (requestCount > 0 && !buffer) return paramErr;
    OpenFile f;
    if (!Lookup(forkRefNum, f)) return rfNumErr;
    if (!f.canRead) return afpAccessDenied;
    SInt64 mark = 0, eof = 0;
    OSErr err = NewMark(f.fd, positionMode, positionOffset, mark, eof);
    if (err != noErr) return err;
    if (lseek(f.fd, mark, SEEK_SET) < 0) return ErrnoToOSErr(errno);
    std::size_t got = 0;
    err = ReadFully(f.fd, buffer, requestCount, got);
    if (actualCount) *actualCount = got;
    return err;
}

OSErr FSWriteFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount) {
    if (actualCount) *actualCount = 0;
    if (requestCount > 0 && !buffer) return paramErr;
    OpenFile f;
    if (!Lookup(forkRefNum, f)) return rfNumErr;
    if (!f.canWrite) return wrPermErr;
    SInt64 mark = 0, eof = 0;
    OSErr err = NewMark(f.fd, positionMode, positionOffset, mark, eof);
    if (err != noErr) return err;
    if (lseek(f.fd, mark, SEEK_SET) < 0) return ErrnoToOSErr(errno);
    std::size_t done = 0;
    err = WriteFully(f.fd, buffer, requestCount, done);
    if (actualCount) *actualCount = done;
    return err;
}

OSErr FSGetForkSize(SInt16 forkRefNum, SInt64* forkSize) {
    if (!forkSize) return paramErr;
    *forkSize = 0;
    OpenFile f;
    if (!Lookup(forkRefNum, f)) return rfNumErr;
    struct stat st {};
    if (fstat(f.fd, &st) != 0) return ErrnoToOSErr(errno);
    *forkSize = st.st_size;
    return noErr;
}

OSErr FSSetForkSize(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset) {
    OpenFile f;
    if (!Lookup(forkRefNum, f)) return rfNumErr;
    if (!f.canWrite) return wrPermErr;
    SInt64 size = 0, eof = 0;
    OSErr err = NewMark(f.fd, positionMode, positionOffset, size, eof);
    if (err != noErr) return err;
    if (ftruncate(f.fd, size) != 0) return ErrnoToOSErr(errno);
    // The mark never stays past the end.
    const off_t current = lseek(f.fd, 0, SEEK_CUR);
    if (current > size) lseek(f.fd, size, SEEK_SET);
    return noErr;
}

OSErr FSCloseFork(SInt16 forkRefNum) { return FSClose(forkRefNum); }
