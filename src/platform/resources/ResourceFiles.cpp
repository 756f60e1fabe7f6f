// Resource files: opening (sidecar forks, plain resource files, bytes in
// memory and the application's own file), the chain and the current file,
// creating empty maps, writing maps back and closing.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/resources/detail/ResourceState.h"

namespace pv::res::detail {

namespace {

// One result for each thread, so ResError can read it without the State mutex and a call on
// another thread cannot overwrite it.
thread_local OSErr t_resError = noErr;

// Open permissions (as the File Manager numbers them).
constexpr SInt8 kCurPerm = 0;
constexpr SInt8 kRdPerm = 1;
constexpr SInt8 kRdWrShPerm = 4;

// Codes without a case of their own come out as ioErr, so a failed system call never turns into
// noErr here.
OSErr ErrnoToOSErr(int e) {
    switch (e) {
        case ENOENT: return fnfErr;
        case ENOTDIR: return dirNFErr;
        case EACCES:
        case EPERM: return permErr;
        case EROFS: return wPrErr;
        case ENOSPC:
        case EDQUOT: return dskFulErr;
        case EEXIST: return dupFNErr;
        case ENAMETOOLONG: return bdNamErr;
        case EMFILE:
        case ENFILE: return tmfoErr;
        case ENOMEM: return memFullErr;
        default: return ioErr;
    }
}

// Values 0 to 4 except 1 ask for writing; anything outside that range, such as -1 or 5, counts as
// reading only. Permission 0 passes too, but OpenFork treats it as "write if possible" and settles
// for reading.
bool WantsWrite(SInt8 permission) { return permission != kRdPerm && permission >= kCurPerm && permission <= kRdWrShPerm; }

// Where a file's fork lives and how it is named for the "already open" check.
std::string Identity(FileKind kind, const std::string& path) {
    // realpath resolves links and relative parts, so two spellings of one file compare equal; if
    // it fails, the path is used as given. The prefix keeps the two forks of one file apart, so
    // both can be open at once.
    char resolved[PATH_MAX];
    const std::string real = ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
    return (kind == FileKind::DataFork ? "data:" : "rsrc:") + real;
}

// Reads a whole data fork, refusing files above the fork ceiling before
// reading them.
OSErr ReadDataFork(const std::string& path, std::vector<UInt8>& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ErrnoToOSErr(errno);
    struct stat st {};
    // The check is made on the open descriptor, so it concerns the very file that is read below. A
    // folder opens without error for reading and is only caught here, as fnfErr. The zeroed struct
    // makes a failed fstat give ioErr.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return S_ISDIR(st.st_mode) ? fnfErr : ioErr;
    }
    if (std::size_t(st.st_size) > kMaxForkSize) {
        ::close(fd);
        return mapReadErr;
    }
    out.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    // A read may deliver fewer bytes than asked for, so the loop continues at `got`; an
    // interrupted call is simply repeated.
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fd);
    out.resize(got);  // a file that shrank while being read is parsed as it was read
    return noErr;
}

// Replaces a data fork atomically: a temporary file in the same folder is
// written and synced, then renamed over the target, so a failure leaves the
// old file as it was. The target's permission bits are kept.
OSErr WriteDataForkAtomically(const std::string& path, std::span<const UInt8> bytes) {
    // The temporary file must share the target's folder, because rename works only within one file
    // system. "a/b.rsrc" gives dir "a/" and base "b.rsrc", so the template is
    // "a/.b.rsrc.pvrsrc-XXXXXX"; a bare name stays relative to the working folder.
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmpl = (slash == std::string::npos ? std::string() : dir) + "." + base + ".pvrsrc-XXXXXX";
    // mkostemp replaces the X's in place, so it needs a writable, null-terminated buffer.
    // Afterwards `name` holds the real file name that rename and unlink use.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return ErrnoToOSErr(errno);
    OSErr err = noErr;
    std::size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes is taken as a full disk; otherwise the loop would never end, since
        // `put` would not advance.
        if (n <= 0) {
            err = ErrnoToOSErr(n < 0 ? errno : ENOSPC);
            break;
        }
        put += std::size_t(n);
    }
    struct stat st {};
    // mkostemp creates the file with mode 0600, and after the rename that would be the target's
    // mode. The old bits are copied first; if there is no target yet, 0600 stays.
    if (err == noErr && ::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    // The sync has to come before the rename, or a crash could leave the target's name on data
    // that never reached the disk.
    if (err == noErr && ::fsync(fd) != 0) err = ErrnoToOSErr(errno);
    // The descriptor is closed on failure too, but an earlier error is kept as the one to report.
    if (::close(fd) != 0 && err == noErr) err = ErrnoToOSErr(errno);
    if (err == noErr && ::rename(name.data(), path.c_str()) != 0) err = ErrnoToOSErr(errno);
    if (err != noErr) ::unlink(name.data());
    return err;
}

// stat follows symbolic links, so a dangling link counts as missing. `isDir` is set only when the
// path exists, so callers give it a starting value.
bool FileExists(const std::string& path, bool* isDir = nullptr) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    if (isDir) *isDir = S_ISDIR(st.st_mode);
    return true;
}

bool PathWritable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

// Numbers run from 1 to 32767 and then start again at 1, skipping those of files still open. 32767
// tries visit each number once, so the failure return means all are taken. 0 is never handed out,
// because FileByRef reads it as the application's file.
ResFileRefNum NextRefNum(State& st) {
    for (int tries = 0; tries < 32767; ++tries) {
        st.lastRefNum = SInt16(st.lastRefNum >= 32767 ? 1 : st.lastRefNum + 1);
        if (!FileByRef(st, st.lastRefNum)) return st.lastRefNum;
    }
    return kResFileNotOpened;
}

// Appends a type's parsed resources to its group as entries (their names are
// taken over).
void AppendEntries(ResFile& file, TypeGroup& group, std::vector<ParsedResource>& resources) {
    // Each entry is allocated on its own, so its address survives growth of the vector. The handle
    // table and `lastFound` keep plain pointers to entries and depend on that.
    group.entries.reserve(group.entries.size() + resources.size());
    for (ParsedResource& r : resources) {
        auto e = std::make_unique<Entry>();
        // This back pointer stays valid when the file joins the chain, because the chain moves the
        // unique_ptr and not the ResFile.
        e->file = &file;
        e->type = group.type;
        e->id = r.id;
        // A resource just read matches the fork, so a changed bit stored there is dropped; left
        // in, it would make Dirty report the file as changed.
        e->attrs = UInt8(r.attrs & ~kAttrChanged);
        e->hasName = r.hasName;
        e->name = std::move(r.name);
        e->onDisk = true;
        e->diskOffset = r.dataOffset;
        e->diskLength = r.dataLength;
        group.entries.push_back(std::move(e));
    }
}

// Builds the in-memory map of a checked fork. `unread`: the types keep their
// reference lists, read at the first ask (a fork that stays as it is).
void LoadMap(ResFile& file, ParsedFork&& parsed, bool unread = false) {
    file.mapAttrs = parsed.mapAttrs;
    file.reserved = parsed.reserved;
    file.types.clear();
    // The cached entry was destroyed with the old types, so the pointer must not outlive them.
    file.lastFound = nullptr;
    file.types.reserve(parsed.types.size());
    for (ParsedType& t : parsed.types) {
        TypeGroup& group = file.types.emplace_back();
        group.type = t.type;
        if (unread)
            group.unread = std::move(t.lists);
        else
            AppendEntries(file, group, t.resources);
    }
}

// Puts a parsed file on top of the chain and makes it current.
ResFileRefNum PushFile(State& st, std::unique_ptr<ResFile> file) {
    // The number is chosen before the file joins the chain. If none is free, the file is destroyed
    // on return, and the chain and the current file stay as they were.
    file->refNum = NextRefNum(st);
    if (file->refNum == kResFileNotOpened) {
        SetResError(tmfoErr);
        return kResFileNotOpened;
    }
    const ResFileRefNum ref = file->refNum;
    st.chain.push_back(std::move(file));
    st.current = ref;
    SetResError(noErr);
    return ref;
}

// Opens the fork bytes as a new file of the chain (or finds it open).
ResFileRefNum OpenFork(State& st, FileKind kind, const std::string& path, SInt8 permission) {
    bool isDir = false;
    if (!FileExists(path, &isDir) || isDir) {
        SetResError(fnfErr);
        return kResFileNotOpened;
    }
    const std::string identity = Identity(kind, path);
    const bool wantWrite = WantsWrite(permission);
    const bool writable = PathWritable(path);
    // A fork already open is not read again: it becomes current and its existing number is
    // returned, so there is one map and one set of changes per fork. Files from memory and the
    // application's file have other identity prefixes and never match.
    for (auto& f : st.chain) {
        if (f->identity != identity) continue;
        // Asking for writing outright fails on a fork that was opened for reading. After an open
        // with permission 1, permission 3 gives opWrErr, while permission 0 gets the same
        // reference number back.
        if (wantWrite && permission != kCurPerm && !f->writable) {
            SetResError(opWrErr);
            return kResFileNotOpened;
        }
        st.current = f->refNum;
        SetResError(noErr);
        return f->refNum;
    }
    // Only an outright request for writing fails on a write-protected file; permission 0 goes on
    // and opens it for reading.
    if (wantWrite && permission != kCurPerm && !writable) {
        SetResError(permErr);
        return kResFileNotOpened;
    }
    std::vector<UInt8> bytes;
    OSErr err = kind == FileKind::DataFork ? ReadDataFork(path, bytes) : pv::files::ReadResourceFork(path, bytes);
    if (err == noErr && bytes.empty()) {
        // Sidecars keep no empty maps: a file opened for writing without a
        // fork starts with an empty one, as if FSpCreateResFile had made it.
        // Opening it for reading only still fails, as it does for a file
        // without a resource fork.
        if (kind == FileKind::ResourceFork && permission != kCurPerm && wantWrite && writable)
            bytes = EmptyFork();
        else
            err = eofErr;
    }
    // ReadDataFork has already applied this ceiling, so the test matters for resource forks, which
    // are read by another function.
    if (err == noErr && bytes.size() > kMaxForkSize) err = mapReadErr;
    ParsedFork parsed;
    if (err == noErr) err = ParseFork(bytes, parsed);
    if (err != noErr) {
        SetResError(err);
        return kResFileNotOpened;
    }
    auto file = std::make_unique<ResFile>();
    file->kind = kind;
    file->path = path;
    file->identity = identity;
    file->writable = wantWrite && writable;
    file->owned = std::move(bytes);
    // `image` is a view into `owned`, so it has to be set after the bytes have been moved in.
    file->image = file->owned;
    LoadMap(*file, std::move(parsed));
    // This has to follow LoadMap, which overwrites mapAttrs with the value from the fork.
    if (!file->writable) file->mapAttrs |= UInt16(mapReadOnly);
    return PushFile(st, std::move(file));
}

void OpenApplicationLocked(State& st) {
    if (st.applicationTried) return;
    // Set before the attempt, so damaged resources are parsed and reported once and not again in
    // every later Session.
    st.applicationTried = true;
    const std::span<const UInt8> bytes = ApplicationResourceBytes();
    ParsedFork parsed;
    // Checked whole now; each type's entries are made when it is first
    // asked for (most of the program's dialogs and pictures never are).
    const OSErr err = ParseFork(bytes, parsed, false);
    if (err != noErr) {
        std::fprintf(stderr, "[PV] The application's resources are damaged (%d)\n", int(err));
        return;
    }
    auto file = std::make_unique<ResFile>();
    file->kind = FileKind::Application;
    file->identity = "application";
    file->writable = false;
    // No copy is made: the image views these bytes directly, and types not yet asked for are read
    // from it later, so the bytes must last as long as the file.
    file->image = bytes;
    LoadMap(*file, std::move(parsed), true);
    file->mapAttrs |= UInt16(mapReadOnly);
    file->refNum = NextRefNum(st);
    st.applicationRef = file->refNum;
    // The file goes to the bottom of the chain, while PushFile adds at the top. Closing the files
    // above it therefore leads the current file back down to this one.
    st.chain.insert(st.chain.begin(), std::move(file));
    if (st.current == 0) st.current = st.applicationRef;
}

// Disposes of a file's resource handles and takes it out of the chain.
void DropFile(State& st, ResFileRefNum refNum) {
    // An unknown number is ignored. The application's file never gets here through CloseResFile,
    // which returns before that.
    auto it = std::find_if(st.chain.begin(), st.chain.end(), [&](auto& f) { return f->refNum == refNum; });
    if (it == st.chain.end()) return;
    for (TypeGroup& g : (*it)->types) {
        for (auto& e : g.entries) {
            if (!e->handle) continue;
            // The handle leaves the table before its entry is destroyed; otherwise EntryOf could
            // return a pointer to a dead entry.
            st.handles.erase(e->handle);
            pv::memory::SetHandleResourceFlag(e->handle, false);
            DisposeHandle(e->handle);
            e->handle = nullptr;
        }
    }
    // The index is worked out before the erase, which makes the iterator invalid.
    const std::size_t index = std::size_t(it - st.chain.begin());
    st.chain.erase(it);
    // Closing a file that is not current leaves the current one alone. With files A, B and C in
    // the chain and C current, closing C (index 2) makes B current; closing A while it is current
    // (index 0) picks the new first file, B.
    if (st.current == refNum) {
        // The file below the closed one becomes current.
        if (st.chain.empty())
            st.current = 0;
        else
            st.current = st.chain[index > 0 ? index - 1 : 0]->refNum;
    }
}

bool IsResourceForkName(UniCharCount length, const UniChar* name) {
    static constexpr char kName[] = "RESOURCE_FORK";
    // sizeof counts the terminating null, so the name has to be exactly 13 characters long. The
    // comparison is case-sensitive.
    if (length != sizeof(kName) - 1 || !name) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (name[i] != UniChar(kName[i])) return false;
    return true;
}

}  // namespace

State& GetState() {
    static State* state = new State;  // lives to the very end: handles may be released late
    return *state;
}

void SetResError(OSErr err) { t_resError = err; }

// The lock is held as long as the Session lives, so a caller keeps it in scope while using files
// or entries from the State. The application's file is opened under that lock, before the caller
// looks at the chain.
Session::Session() : state(GetState()), lock_(state.mutex) { OpenApplicationLocked(state); }

// 0 stands for the application's file. Callers that store a number take it from the file found, so
// the 0 itself is not kept.
ResFile* FileByRef(State& st, ResFileRefNum refNum) {
    if (refNum == 0) refNum = st.applicationRef;
    for (auto& f : st.chain)
        if (f->refNum == refNum) return f.get();
    return nullptr;
}

int CurrentIndex(State& st) {
    for (std::size_t i = 0; i < st.chain.size(); ++i)
        if (st.chain[i]->refNum == st.current) return int(i);
    return -1;
}

Entry* EntryOf(State& st, Handle h) {
    if (!h) return nullptr;
    auto it = st.handles.find(h);
    return it == st.handles.end() ? nullptr : it->second;
}

// A change to the map alone counts as well as a change to a single resource. Types still unread
// have no entries and so count as unchanged.
bool ResFile::Dirty() const {
    if (mapAttrs & mapChanged) return true;
    for (const TypeGroup& g : types)
        for (const auto& e : g.entries)
            if (e->attrs & kAttrChanged) return true;
    return false;
}

TypeGroup* ResFile::Group(ResType type) {
    for (TypeGroup& g : types)
        if (g.type == type) {
            // Lookups must come through here to see a type whose lists are still unread. Loops
            // directly over `types`, as in Dirty, DropFile and WriteResFile, find no entries for
            // it; only the application's file is loaded that way, and it is never written.
            if (!g.unread.empty()) ReadEntries(g);
            return &g;
        }
    return nullptr;
}

void ResFile::ReadEntries(TypeGroup& group) {
    ParsedType lists{group.type, {}, std::move(group.unread)};
    // An empty `unread` marks the type as read. It is cleared before the result is known, so lists
    // that cannot be read leave a type without entries and are not tried again.
    group.unread.clear();
    std::vector<ParsedResource> resources;
    if (ReadTypeResources(image, lists, resources) == noErr) AppendEntries(*this, group, resources);
}

Entry* ResFile::Find(ResType type, SInt16 id) {
    // Repeated requests for the same resource skip the search. The cache is a plain pointer, so
    // whatever removes an entry must reset it.
    if (lastFound && lastFound->type == type && lastFound->id == id) return lastFound;
    if (TypeGroup* g = Group(type))
        for (auto& e : g->entries)
            if (e->id == id) return lastFound = e.get();
    return nullptr;
}

OSErr WriteResFile(State& st, ResFile& file) {
    // Tested before the write permission, so updating or closing an unchanged read-only file
    // succeeds.
    if (!file.Dirty()) return noErr;
    if (!file.writable) return wrPermErr;
    std::vector<ForkTypeOut> out;
    out.reserve(file.types.size());
    for (TypeGroup& g : file.types) {
        ForkTypeOut t;
        t.type = g.type;
        for (auto& e : g.entries) {
            ForkResourceOut r;
            r.id = e->id;
            r.attrs = e->attrs;
            r.hasName = e->hasName;
            r.name = e->name;
            // Changed resources are written from their handles, all others
            // from the fork as it is.
            if ((e->attrs & kAttrChanged) && e->handle && *e->handle)
                r.data = std::span<const UInt8>(reinterpret_cast<const UInt8*>(*e->handle),
                                                std::size_t(GetHandleSize(e->handle)));
            else
                r.data = file.DiskBytes(*e);
            t.resources.push_back(std::move(r));
        }
        out.push_back(std::move(t));
    }
    std::vector<UInt8> bytes;
    OSErr err = WriteFork(out, file.mapAttrs, file.reserved, bytes);
    if (err != noErr) return err;
    ParsedFork parsed;
    // The result is parsed before anything reaches the disk, both as a check and to learn the new
    // offsets for the entries.
    if (ParseFork(bytes, parsed) != noErr) return mapReadErr;  // never: our own output
    switch (file.kind) {
        case FileKind::ResourceFork: err = pv::files::WriteResourceFork(file.path, bytes); break;
        case FileKind::DataFork: err = WriteDataForkAtomically(file.path, bytes); break;
        // There is nothing to store outside; taking over the new bytes below is the whole update,
        // and ResourceFileBytes then returns them.
        case FileKind::Memory: break;
        case FileKind::Application: return wrPermErr;
    }
    // On failure the old image, the offsets and the changed bits all stay, so a later update tries
    // the same changes again.
    if (err != noErr) return err;
    // The new fork is now the file's image; the entries point into it.
    file.owned = std::move(bytes);
    // The view is renewed together with `owned`; the old one would point into released memory. The
    // offsets below are then moved over to the new layout.
    file.image = file.owned;
    file.mapAttrs = UInt16(file.mapAttrs & ~kMapTransientAttrs);
    // Types and resources are matched by position, not by ID, so this relies on WriteFork and
    // ParseFork keeping the order in which `out` was built.
    std::size_t t = 0;
    for (TypeGroup& g : file.types) {
        const ParsedType& pt = parsed.types[t++];
        for (std::size_t i = 0; i < g.entries.size(); ++i) {
            Entry& e = *g.entries[i];
            e.onDisk = true;
            e.diskOffset = pt.resources[i].dataOffset;
            e.diskLength = pt.resources[i].dataLength;
            e.attrs = UInt8(e.attrs & ~kAttrChanged);
        }
    }
    (void)st;
    return noErr;
}

}  // namespace pv::res::detail

using namespace pv::res::detail;

OSErr ResError() { return t_resError; }

ResFileRefNum FSpOpenResFile(const FSSpec* spec, SInt8 permission) {
    std::string path;
    // A null spec gives paramErr without being read; the conversion only runs on a real one.
    const OSErr err = spec ? pv::files::SpecToPath(*spec, path) : OSErr(paramErr);
    if (err != noErr) {
        SetResError(err);
        return kResFileNotOpened;
    }
    return pv::res::OpenResourceFork(path, permission);
}

ResFileRefNum HOpenResFile(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission) {
    FSSpec spec;
    spec.vRefNum = vRefNum;
    spec.parID = dirID;
    spec.name = Str63(fileName);
    if (!fileName || fileName[0] > 63) {
        SetResError(bdNamErr);
        return kResFileNotOpened;
    }
    return FSpOpenResFile(&spec, permission);
}

ResFileRefNum FSOpenResFile(const FSRef* ref, SInt8 permission) {
    std::string path;
    const OSErr err = ref ? pv::files::RefToPath(*ref, path) : OSErr(paramErr);
    if (err != noErr) {
        SetResError(err);
        return kResFileNotOpened;
    }
    return pv::res::OpenResourceFork(path, permission);
}

OSErr FSOpenResourceFile(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permission,
                         ResFileRefNum* refNum) {
    // Set first, so the caller holds an invalid number on every failure, even when `ref` is null.
    if (refNum) *refNum = kResFileNotOpened;
    std::string path;
    OSErr err = ref && refNum ? pv::files::RefToPath(*ref, path) : OSErr(paramErr);
    // An empty name means the data fork and "RESOURCE_FORK" the resource fork; any other name is
    // refused.
    if (err == noErr && forkNameLength != 0 && !IsResourceForkName(forkNameLength, forkName)) err = paramErr;
    if (err != noErr) {
        SetResError(err);
        return err;
    }
    *refNum = forkNameLength == 0 ? pv::res::OpenResourceFile(path, permission)
                                  : pv::res::OpenResourceFork(path, permission);
    // The open just above left its result in this thread's variable, so this returns the outcome
    // of that call.
    return ResError();
}

void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag) {
    std::string path;
    OSErr err = spec ? pv::files::SpecToPath(*spec, path) : OSErr(paramErr);
    // Creator, type and script are used only when the file has to be created; an existing file
    // keeps its own and just gets the empty fork.
    if (err == noErr && !FileExists(path)) err = FSpCreate(spec, creator, fileType, scriptTag);
    if (err == noErr) err = pv::res::CreateResourceFork(path);
    SetResError(err);
}

OSErr FSCreateResourceFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, UInt32 flags) {
    std::string path;
    OSErr err = ref ? pv::files::RefToPath(*ref, path) : OSErr(paramErr);
    if (err == noErr && forkNameLength != 0 && !IsResourceForkName(forkNameLength, forkName)) err = paramErr;
    if (err == noErr) {
        if (forkNameLength != 0) {
            err = pv::res::CreateResourceFork(path);
        } else {
            std::vector<UInt8> existing;
            // Reading first also makes sure the file exists and is a regular one. A single byte in
            // it is enough for dupFNErr, so existing contents are not overwritten.
            err = ReadDataFork(path, existing);
            if (err == noErr && !existing.empty()) err = dupFNErr;
            if (err == noErr) err = WriteDataForkAtomically(path, EmptyFork());
        }
    }
    SetResError(err);
    return err;
}

void CloseResFile(ResFileRefNum refNum) {
    Session s;
    ResFile* file = FileByRef(s.state, refNum);
    if (!file) {
        SetResError(resFNotFound);
        return;
    }
    // Reference number 0 ends up here as well, since FileByRef turns it into the application's
    // file.
    if (file->kind == FileKind::Application) {
        SetResError(noErr);  // the application's own file stays open
        return;
    }
    // Writing comes before dropping, because DropFile disposes of the handles that hold the
    // changed data. The file leaves the chain even if the write fails, and the error is then
    // reported through ResError.
    const OSErr err = WriteResFile(s.state, *file);
    DropFile(s.state, file->refNum);
    SetResError(err);
}

void UpdateResFile(ResFileRefNum refNum) {
    Session s;
    ResFile* file = FileByRef(s.state, refNum);
    SetResError(file ? WriteResFile(s.state, *file) : OSErr(resFNotFound));
}

void UseResFile(ResFileRefNum refNum) {
    Session s;
    ResFile* file = FileByRef(s.state, refNum);
    if (!file) {
        SetResError(resFNotFound);
        return;
    }
    // The file's own number is stored and not the argument, so UseResFile(0) makes CurResFile
    // return the application's real number.
    s.state.current = file->refNum;
    SetResError(noErr);
}

ResFileRefNum CurResFile() {
    Session s;
    SetResError(noErr);
    return s.state.current;
}

ResFileRefNum HomeResFile(Handle theResource) {
    Session s;
    Entry* e = EntryOf(s.state, theResource);
    SetResError(e ? noErr : OSErr(resNotFound));
    // A handle that belongs to no resource gives kResFileNotOpened, with resNotFound as the
    // result.
    return e ? e->file->refNum : kResFileNotOpened;
}

namespace pv::res {

OSErr OpenApplicationResources() {
    Session s;
    // The Session above has already made the attempt; this only reports how it went, so calling it
    // again is harmless and opens nothing twice.
    const OSErr err = s.state.applicationRef == kResFileNotOpened ? OSErr(mapReadErr) : noErr;
    SetResError(err);
    return err;
}

ResFileRefNum ApplicationResFile() {
    Session s;
    // The result of the previous call is left alone here, unlike in CurResFile.
    return s.state.applicationRef;
}

std::span<const UInt8> ApplicationResourceData(ResType type, ResID id) {
    Session s;
    ResFile* app = s.state.applicationRef == kResFileNotOpened ? nullptr : FileByRef(s.state, s.state.applicationRef);
    Entry* e = app ? app->Find(type, id) : nullptr;
    // The span points into the application's image and is still used after the lock is released.
    // That works because CloseResFile never closes this file. A missing resource gives an empty
    // span.
    return e ? app->DiskBytes(*e) : std::span<const UInt8>();
}

ResFileRefNum OpenResourceFork(const std::string& path, SInt8 permission) {
    Session s;
    return OpenFork(s.state, FileKind::ResourceFork, path, permission);
}

ResFileRefNum OpenResourceFile(const std::string& path, SInt8 permission) {
    Session s;
    return OpenFork(s.state, FileKind::DataFork, path, permission);
}

OSErr CreateResourceFork(const std::string& path) {
    OSErr err = FileExists(path) ? noErr : OSErr(fnfErr);
    std::vector<UInt8> existing;
    if (err == noErr) err = pv::files::ReadResourceFork(path, existing);
    ParsedFork parsed;
    // A fork with a valid but empty map is accepted and left as it is, so a second call also
    // succeeds. One that holds resources or cannot be parsed gives dupFNErr and is not
    // overwritten.
    if (err == noErr && !existing.empty() && (ParseFork(existing, parsed) != noErr || parsed.resourceCount > 0))
        err = dupFNErr;
    if (err == noErr && existing.empty()) err = pv::files::WriteResourceFork(path, EmptyFork());
    SetResError(err);
    return err;
}

OSErr CreateResourceFile(const std::string& path) {
    OSErr err = noErr;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        // An existing regular file of length zero is accepted and filled below; anything else at
        // that path is refused.
        if (!S_ISREG(st.st_mode) || st.st_size > 0) err = dupFNErr;
    } else {
        // O_EXCL makes the call fail with dupFNErr if the file has appeared since the stat.
        // Creating it first also sets its mode, 0666 less the umask, which WriteDataForkAtomically
        // then copies to the replacement.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            err = ErrnoToOSErr(errno);
        else
            ::close(fd);
    }
    if (err == noErr) err = WriteDataForkAtomically(path, EmptyFork());
    SetResError(err);
    return err;
}

ResFileRefNum OpenResourceBytes(std::span<const UInt8> fork, SInt8 permission) {
    Session s;
    if (fork.empty()) {
        SetResError(eofErr);
        return kResFileNotOpened;
    }
    if (fork.size() > kMaxForkSize) {
        SetResError(mapReadErr);
        return kResFileNotOpened;
    }
    ParsedFork parsed;
    auto file = std::make_unique<ResFile>();
    // The bytes are copied, so the caller may release its own after the call.
    file->owned.assign(fork.begin(), fork.end());
    const OSErr err = ParseFork(file->owned, parsed);
    if (err != noErr) {
        SetResError(err);
        return kResFileNotOpened;
    }
    file->kind = FileKind::Memory;
    // No file limits the access here, so the permission alone decides: 0 is writable, 1 is not.
    file->writable = WantsWrite(permission);
    file->image = file->owned;
    // The object's address is unique among open files, so opening the same bytes twice gives two
    // independent files.
    file->identity = "memory:" + std::to_string(reinterpret_cast<std::uintptr_t>(file.get()));
    LoadMap(*file, std::move(parsed));
    if (!file->writable) file->mapAttrs |= UInt16(mapReadOnly);
    return PushFile(s.state, std::move(file));
}

OSErr ResourceFileBytes(ResFileRefNum refNum, std::vector<UInt8>& fork) {
    Session s;
    ResFile* file = FileByRef(s.state, refNum);
    if (!file) {
        fork.clear();
        SetResError(resFNotFound);
        return resFNotFound;
    }
    // This is the fork as last opened or written. Changes still pending in handles are missing
    // until UpdateResFile has run.
    fork.assign(file->image.begin(), file->image.end());
    SetResError(noErr);
    return noErr;
}

}  // namespace pv::res
