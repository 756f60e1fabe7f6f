// The everyday file layer over the File Manager.
#include "foundation/FileHelpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string_view>

#include "bridges/PrvFinder.h"
#include "foundation/Alerts.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/files/Ownership.h"
#include "platform/files/Trash.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Globals.h"

namespace {

bool g_ioInitialised = false;

constexpr OSType kOwnCreator = FourCC("PXVN");
constexpr int kSaveNameTries = 100;

bool FileHelpersVerboseConsole() { return pv::prefs::Settings().Miscverboseconsole != 0; }

// Diagnostic lines: standard error, when verbose.
void FileHelpersWriteLine(const std::string& line) { Diagnosezeileausgeben(line); }

// Names in log lines: the name as the disk has it (UTF-8).
// A file's name in the log lines: its whole name (UTF-8), also where its
// FSSpec holds a stand-in name.
std::string LogName(const Str63& name) { return pv::files::RealNamesInText(name.view()); }

// ---- Files being saved under a temporary name

struct PendingSave {
    FSSpec target;
    std::string targetPath;
    FSSpec temporary;
    std::string temporaryPath;
    OSType creator = 0;
    OSType fileType = 0;
    SInt32 context = 0;
    OSErr failure = noErr;  // the first failed write
    // Written under the target's own name: a fresh hidden name of this
    // process's saves that nothing stood at (see Dateianlegenundoeffnen).
    bool direct = false;
};

struct PendingSaves {
    std::mutex mutex;
    std::map<SInt16, PendingSave> files;
};

PendingSaves& Pending() {
    static PendingSaves pending;
    return pending;
}

void NoteWriteFailure(SInt16 refNum, OSErr err) {
    PendingSaves& p = Pending();
    std::lock_guard<std::mutex> lock(p.mutex);
    auto it = p.files.find(refNum);
    if (it != p.files.end() && it->second.failure == noErr) it->second.failure = err != noErr ? err : OSErr(ioErr);
}

bool TakePending(SInt16 refNum, PendingSave& out) {
    PendingSaves& p = Pending();
    std::lock_guard<std::mutex> lock(p.mutex);
    auto it = p.files.find(refNum);
    if (it == p.files.end()) return false;
    out = it->second;
    p.files.erase(it);
    return true;
}

std::string RandomHex(int digits) {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    UInt64 v = generator();
    for (int i = 0; i < digits; ++i) {
        s.push_back(kHex[v & 15]);
        v >>= 4;
    }
    return s;
}

// Files being saved are named ".pv-save-<process id>-<host>-<random>", so
// that the file of a save that was killed can be told from one that another
// running program is still writing, and one of this machine from one that
// another machine writes into a shared folder.
constexpr std::string_view kSavePrefix = ".pv-save-";
constexpr std::size_t kHostTagDigits = 8;
constexpr std::size_t kRandomDigits = 12;
// The largest process number the kernel ever gives (PID_MAX_LIMIT): a name
// with a larger one was not made by a save.
constexpr pid_t kLargestProcessNumber = 4194304;

// The parts of a save file's name.
struct SaveFileNameParts {
    pid_t pid = 0;
    std::string_view host;
};

// Reads a save file's name; false when the name is not of that form.
bool ParseSaveFileName(std::string_view name, SaveFileNameParts& parts) {
    if (name.substr(0, kSavePrefix.size()) != kSavePrefix) return false;
    name.remove_prefix(kSavePrefix.size());
    pid_t pid = 0;
    std::size_t i = 0;
    for (; i < name.size() && i < 8 && name[i] >= '0' && name[i] <= '9'; ++i) pid = pid * 10 + (name[i] - '0');
    if (i == 0 || i >= name.size() || name[i] != '-' || name[0] == '0') return false;
    name.remove_prefix(i + 1);
    const auto hex = [](std::string_view s) {
        return s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
    };
    if (name.size() < kHostTagDigits + 1 + kRandomDigits || name[kHostTagDigits] != '-') return false;
    const std::string_view host = name.substr(0, kHostTagDigits);
    const std::string_view random = name.substr(kHostTagDigits + 1, kRandomDigits);
    if (!hex(host) || !hex(random)) return false;
    name.remove_prefix(kHostTagDigits + 1 + kRandomDigits);
    if (!name.empty() && name[0] != '.') return false;
    parts.pid = pid;
    parts.host = host;
    return true;
}

// The digits that name this machine in save files: a hash of its host name
// and machine id (the boot id where it has none), the same for every run.
std::string ComputeHostTag() {
    std::string identity;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) identity = host;
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id", "/proc/sys/kernel/random/boot_id"}) {
        if (FILE* f = std::fopen(file, "r")) {
            char line[128] = {};
            const bool read = std::fgets(line, sizeof line, f) != nullptr;
            std::fclose(f);
            if (read && line[0] != '\n' && line[0] != 0) {
                identity += '\n';
                identity += line;
                break;
            }
        }
    }
    UInt64 h = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char c : identity) {
        h ^= c;
        h *= 1099511628211ull;
    }
    static const char kHex[] = "0123456789abcdef";
    std::string tag;
    for (std::size_t i = 0; i < kHostTagDigits; ++i, h >>= 4) tag.push_back(kHex[h & 15]);
    return tag;
}

const std::string& HostTag() {
    static const std::string tag = ComputeHostTag();
    return tag;
}

// Whether the process `pid` has ended: none has that number, or it is a
// zombie (ended, not yet collected by its parent: its save never completes).
bool ProcessEnded(pid_t pid) {
    if (kill(pid, 0) != 0) return errno == ESRCH;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    // "pid (name) state ...": the name may hold blanks and parentheses.
    const char* end = read ? std::strrchr(line, ')') : nullptr;
    return end && end[1] == ' ' && (end[2] == 'Z' || end[2] == 'X');
}

// Whether the regular file at `path` belongs to this user.
bool OwnRegularFile(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

// Creates an empty file with a fresh hidden name in the target's folder
// (exclusively: an existing name is never reused).
OSErr CreateTemporaryBeside(const FSSpec& target, FSSpec& temporary, std::string& path) {
    for (int i = 0; i < kSaveNameTries; ++i) {
        const Str63 name(pv::io::SaveFileName({}));
        OSErr err = FSMakeFSSpec(target.vRefNum, target.parID, name, &temporary);
        if (err == noErr) continue;  // taken
        if (err != fnfErr) return err;
        err = FSpCreate(&temporary, pv::files::kUnknownFileCode, pv::files::kUnknownFileCode, 0);
        if (err == dupFNErr) continue;
        if (err != noErr) return err;
        err = pv::files::SpecToPath(temporary, path);
        if (err != noErr) FSpDelete(&temporary);
        return err;
    }
    return dupFNErr;
}

void RemoveTemporary(const PendingSave& save) {
    unlink(save.temporaryPath.c_str());
    unlink(pv::files::SidecarPath(save.temporaryPath).c_str());
}

void SyncPath(const std::string& path, int flags) {
    const int fd = open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Puts the written file in the target's place: the data first (one atomic
// rename), then the target's information (the old sidecar goes; the new type
// and creator are kept where the name does not imply them).
OSErr CommitSave(const PendingSave& save) {
    if (save.direct) {
        // Already in its place: only the information is the target's.
        unlink(pv::files::SidecarPath(save.targetPath).c_str());
        FInfo info;
        info.fdType = save.fileType;
        info.fdCreator = save.creator;
        return FSpSetFInfo(&save.target, &info);
    }
    struct stat st {};
    const bool replaces = lstat(save.targetPath.c_str(), &st) == 0;
    if (replaces && S_ISDIR(st.st_mode)) return dupFNErr;
    // A file that takes another's place is on the disk before it does, so
    // that no crash leaves the name without either; a file under a new name
    // replaces nothing and is written back by the system in its time (the
    // rename that later puts it over another file syncs it first).
    if (replaces) SyncPath(save.temporaryPath, O_RDONLY);
    // The new file keeps the permissions and owner of the one it replaces.
    pv::files::CopyOwnership(save.targetPath, save.temporaryPath);
    if (rename(save.temporaryPath.c_str(), save.targetPath.c_str()) != 0) return pv::files::ErrnoToOSErr(errno);
    unlink(pv::files::SidecarPath(save.temporaryPath).c_str());
    unlink(pv::files::SidecarPath(save.targetPath).c_str());
    if (replaces) {
        std::string folder = save.targetPath.substr(0, save.targetPath.rfind('/'));
        SyncPath(folder.empty() ? "/" : folder, O_RDONLY | O_DIRECTORY);
    }
    FInfo info;
    info.fdType = save.fileType;
    info.fdCreator = save.creator;
    return FSpSetFInfo(&save.target, &info);
}

OSType ChosenCreator(OSType creator) {
    if (creator != kOwnCreator || !G_origingParameterPtr) return creator;
    switch (G_origingParameterPtr->Savecreatorkind) {
        case 2: return G_origingParameterPtr->Savecreator;
        case 3: return pv::files::kUnknownFileCode;
        default: return creator;
    }
}

// ---- Finder flags through the catalog (files and folders alike)

struct Entry {
    CInfoPBRec pb;
    Str63 name;
    FSSpec spec;
};

OSErr FileHelpersReadEntry(const FSSpec& spec, Entry& e) {
    e.spec = spec;
    e.name = spec.name;
    e.pb = CInfoPBRec();
    e.pb.hFileInfo.ioNamePtr = e.name;
    e.pb.hFileInfo.ioVRefNum = spec.vRefNum;
    e.pb.hFileInfo.ioDirID = spec.parID;
    e.pb.hFileInfo.ioFDirIndex = 0;
    return PBGetCatInfoSync(&e.pb);
}

UInt16& Flags(Entry& e) {
    return (e.pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) ? e.pb.dirInfo.ioDrUsrWds.frFlags
                                                            : e.pb.hFileInfo.ioFlFndrInfo.fdFlags;
}

// Sets and clears bits of the Finder flags; nothing is written when they
// are already as wanted.
OSErr ChangeFlags(const FSSpec& spec, UInt16 set, UInt16 clear) {
    Entry e;
    OSErr err = FileHelpersReadEntry(spec, e);
    if (err != noErr) return err;
    UInt16& flags = Flags(e);
    const UInt16 wanted = static_cast<UInt16>((flags | set) & ~clear);
    if (wanted == flags) return noErr;
    flags = wanted;
    e.pb.hFileInfo.ioDirID = spec.parID;
    e.pb.hFileInfo.ioFDirIndex = 0;
    return PBSetCatInfoSync(&e.pb);
}

bool FlagSet(const FSSpec& spec, UInt16 bit) {
    Entry e;
    return FileHelpersReadEntry(spec, e) == noErr && (Flags(e) & bit) != 0;
}

}  // namespace

// ---- Creating, opening, reading, writing

bool Dateianlegenundoeffnen(FSSpec spec, OSType creator, OSType fileType, SInt16& refNum, bool withResourceFork,
                            SInt32 context) {
    refNum = 0;
    const OSType chosen = ChosenCreator(creator);
    PendingSave save;
    save.target = spec;
    save.creator = chosen;
    save.fileType = fileType;
    save.context = context;

    OSErr err = pv::files::SpecToPath(spec, save.targetPath);
    if (err == noErr && spec.name.empty()) err = bdNamErr;
    if (err == noErr) err = pv::io::CheckReplaceable(spec, true);
    const bool readOnly = err == wrPermErr;
    // A target that is itself a fresh hidden name of this process's saves
    // (a caller that writes under such a name and renames the file into
    // place afterwards) replaces no file of the user's and is not seen
    // under a real name: it is written where it stands once it was made
    // exclusively, without a second temporary file and rename. A name that
    // stands already is replaced through a temporary file as any other.
    if (err == noErr && pv::io::IsOwnSaveName(spec.name.view()) &&
        FSpCreate(&spec, pv::files::kUnknownFileCode, pv::files::kUnknownFileCode, 0) == noErr) {
        save.direct = true;
        save.temporary = spec;
        save.temporaryPath = save.targetPath;
    } else if (err == noErr) {
        err = CreateTemporaryBeside(spec, save.temporary, save.temporaryPath);
    }
    const bool created = err == noErr;
    if (created && withResourceFork) {
        // The fork is made on the file being written; an empty map is not
        // kept on disk, so only its status matters here.
        FSpCreateResFile(&save.temporary, chosen, fileType, 0);
        err = ResError();
    }
    if (err == noErr) err = FSpOpenDF(&save.temporary, fsRdWrPerm, &refNum);
    if (err == noErr) {
        PendingSaves& p = Pending();
        std::lock_guard<std::mutex> lock(p.mutex);
        p.files[refNum] = save;
    } else {
        if (created) RemoveTemporary(save);
        refNum = 0;
        if (readOnly)
            ALRTOK(pv::io::kReadOnlyMessage, Str255(spec.name), Str255(), context);
        else
            Systemalrtausfuehren(err, Str255(spec.name), context);
    }
    if (FileHelpersVerboseConsole())
        FileHelpersWriteLine("[PV] Creation of file: " + LogName(spec.name) + " result: " + std::to_string(err));
    return err == noErr;
}

bool Dateioeffnen(FSSpec spec, SInt16& refNum, SInt32 context) {
    const OSErr err = FSpOpenDF(&spec, fsRdPerm, &refNum);
    if (err != noErr) {
        Systemalrtausfuehren(err, Str255(spec.name), context);
        return false;
    }
    return true;
}

bool Blockschreiben(SInt16 refNum, SInt32 count, const void* buffer, SInt32 context) {
    SInt32 written = count;
    OSErr err = FSWrite(refNum, &written, buffer);
    if (err == noErr && written != count) err = ioErr;
    if (err != noErr) {
        NoteWriteFailure(refNum, err);
        Systemalrtausfuehren(err, Str255(), context);
        return false;
    }
    return true;
}

bool Blocklesen(SInt16 refNum, SInt32 count, void* buffer, SInt32 context) {
    SInt32 read = count;
    OSErr err = FSRead(refNum, &read, buffer);
    if (err == noErr && read != count) err = eofErr;
    if (err != noErr) {
        Systemalrtausfuehren(err, Str255(), context);
        return false;
    }
    return true;
}

OSErr Dateipositionsetzen(SInt16 refNum, SInt32 position) { return SetFPos(refNum, fsFromStart, position); }

SInt32 Dateipositionholen(SInt16 refNum) {
    SInt32 position = 0;
    if (GetFPos(refNum, &position) != noErr) return 0;
    return position;
}

OSErr Dateischliessen(SInt16 refNum) {
    PendingSave save;
    if (!TakePending(refNum, save)) return FSClose(refNum);
    const OSErr closeErr = FSClose(refNum);
    if (save.failure != noErr || G_abbrechen || closeErr != noErr) {
        RemoveTemporary(save);
        if (save.failure != noErr) return save.failure;
        if (closeErr != noErr) {
            Systemalrtausfuehren(closeErr, Str255(save.target.name), save.context);
            return closeErr;
        }
        return userCanceledErr;
    }
    const OSErr err = CommitSave(save);
    if (err != noErr) {
        struct stat st {};
        if (lstat(save.temporaryPath.c_str(), &st) == 0) RemoveTemporary(save);
        Systemalrtausfuehren(err, Str255(save.target.name), save.context);
    }
    return err;
}

// ---- Stored handles

bool Handleschreiben(SInt16 refNum, Handle handle, SInt32 context) {
    const Size size = handle ? GetHandleSize(handle) : 0;
    if (size < 0 || size > 0x7FFFFFFF) return false;
    const UInt32 n = static_cast<UInt32>(size);
    const UInt8 length[4] = {UInt8(n), UInt8(n >> 8), UInt8(n >> 16), UInt8(n >> 24)};
    if (!Blockschreiben(refNum, 4, length, context)) return false;
    if (n == 0) return true;
    const SInt8 state = HGetState(handle);
    HLock(handle);
    const bool ok = Blockschreiben(refNum, static_cast<SInt32>(n), *handle, context);
    HSetState(handle, state);
    return ok;
}

bool Handlelesen(SInt16 refNum, Handle& handle) {
    UInt8 bytes[4] = {0, 0, 0, 0};
    SInt32 count = 4;
    if (FSRead(refNum, &count, bytes) != noErr || count != 4) return false;
    const SInt32 n = static_cast<SInt32>(UInt32(bytes[0]) | (UInt32(bytes[1]) << 8) | (UInt32(bytes[2]) << 16) |
                                         (UInt32(bytes[3]) << 24));
    if (n < 0 || n > kIoMaxStoredHandleSize) return false;
    if (handle) DisposeHandle(handle);
    handle = NewHandle(n);
    if (!handle) return false;
    if (n == 0) return true;
    HLock(handle);
    count = n;
    const OSErr err = FSRead(refNum, &count, *handle);
    HUnlock(handle);
    return err == noErr && count == n;
}

// ---- Finder flags and the lock

OSErr Customiconflagssetzen(FSSpec spec, bool) { return ChangeFlags(spec, kIoCustomIconFlag, kIoHasBeenInitedFlag); }

OSErr Customiconflagsloeschen(FSSpec spec, bool clearInitialised) {
    return ChangeFlags(spec, 0,
                       static_cast<UInt16>(kIoCustomIconFlag | (clearInitialised ? kIoHasBeenInitedFlag : 0)));
}

bool Customiconflaggesetzt(FSSpec spec) { return FlagSet(spec, kIoCustomIconFlag); }
OSErr Hidesuffixflagsetzen(FSSpec spec) { return ChangeFlags(spec, kIoHiddenExtensionFlag, 0); }
OSErr Hidesuffixflagloeschen(FSSpec spec) { return ChangeFlags(spec, 0, kIoHiddenExtensionFlag); }
bool Hidesuffixflaggesetzt(FSSpec spec) { return FlagSet(spec, kIoHiddenExtensionFlag); }
OSErr Istformularblocksetzen(FSSpec spec) { return ChangeFlags(spec, kIoStationeryFlag, 0); }
bool Istformularblock(FSSpec spec) { return FlagSet(spec, kIoStationeryFlag); }

bool Lockedflaggesetzt(FSSpec spec) {
    Entry e;
    return FileHelpersReadEntry(spec, e) == noErr && (e.pb.hFileInfo.ioFlAttrib & kioFlAttribLockedMask) != 0;
}

// ---- Resources and the file browser

void Myaddresource(Handle handle, ResType type, SInt16 id, const Str255& name) {
    if (!handle) return;
    Handle copy = handle;
    if (HandToHand(&copy) != noErr || !copy) return;
    AddResource(copy, type, id, name);
    if (ResError() != noErr) DisposeHandle(copy);
}

void Ordneranfassen(FSSpec spec) { PrvNotifyFinder(spec); }

// ---- The Trash

OSErr ItemInDenPapierkorb(FSSpec spec) {
    const std::string name = LogName(spec.name);
    if (spec.name.empty() && spec.parID == 0) return paramErr;  // never the working folder as a whole
    SInt16 volume = 0;
    SInt32 dirID = 0;
    OSErr err = FindFolder(spec.vRefNum, kTrashFolderType, kCreateFolder, &volume, &dirID);
    if (err != noErr) err = FindFolder(spec.vRefNum, kWhereToEmptyTrashFolderType, kCreateFolder, &volume, &dirID);
    if (err != noErr) {
        FileHelpersWriteLine("[PV] Find trash folder for deletion of file/folder \"" + name + "\" failed with error " +
                  std::to_string(err));
        FileHelpersWriteLine("[PV] The item was not deleted");
        return err;
    }
    err = pv::files::MoveToTrash(spec);
    if (err == noErr) return noErr;
    FileHelpersWriteLine("[PV] Moving of file/folder \"" + name + "\" failed with error " + std::to_string(err));
    FileHelpersWriteLine("[PV] The item was not deleted");
    return err;
}

void Io_init() {
    if (g_ioInitialised) return;
    g_ioInitialised = true;
}

namespace pv::io {

OSErr CheckReplaceable(const FSSpec& spec, bool readOnlyToo) {
    CInfoPBRec pb;
    Str63 name(spec.name);
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = spec.vRefNum;
    pb.hFileInfo.ioDirID = spec.parID;
    pb.hFileInfo.ioFDirIndex = 0;
    const OSErr err = PBGetCatInfoSync(&pb);
    if (err == fnfErr) return noErr;
    if (err != noErr) return err;
    if (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) return dupFNErr;
    if (pb.hFileInfo.ioFlAttrib & kioFlAttribLockedMask) return fLckdErr;
    if (readOnlyToo && ReadOnlyFile(spec)) return wrPermErr;
    return noErr;
}

OSErr AbandonFile(SInt16 refNum) {
    PendingSave save;
    if (!TakePending(refNum, save)) return FSClose(refNum);
    const OSErr err = FSClose(refNum);
    RemoveTemporary(save);
    return err;
}

std::string SaveFileName(std::string_view extension) {
    std::string name = std::string(kSavePrefix) + std::to_string(getpid()) + "-" + HostTag() + "-" + RandomHex(kRandomDigits);
    if (!extension.empty()) name += "." + std::string(extension);
    return name;
}

OSErr FreeSaveName(const FSSpec& beside, std::string_view extension, FSSpec& free) {
    for (int i = 0; i < kSaveNameTries; ++i) {
        const OSErr err = FSMakeFSSpec(beside.vRefNum, beside.parID, Str63(SaveFileName(extension)), &free);
        if (err == fnfErr) return noErr;
        if (err != noErr) return err;
    }
    return dupFNErr;
}

bool IsOwnSaveName(std::string_view name) {
    SaveFileNameParts parts;
    return ParseSaveFileName(name, parts) && parts.pid == getpid() && parts.host == HostTag();
}

std::string SaveFileHostTag() { return HostTag(); }

void RemoveSaveName(const FSSpec& made) {
    if (!IsOwnSaveName(made.name.view())) return;
    std::string path;
    if (pv::files::SpecToPath(made, path) != noErr) return;
    struct stat st {};
    // A sidecar left under the name goes even when its file is gone.
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return;
    unlink(path.c_str());
    unlink(pv::files::SidecarPath(path).c_str());
}

bool ReadOnlyFile(const FSSpec& spec) {
    std::string path;
    return pv::files::SpecToPath(spec, path) == noErr && pv::files::IsReadOnlyFile(path);
}

void RemoveStaleSaveFilesOnce(SInt32 dirID) {
    static std::mutex mutex;
    static std::set<SInt32> done;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!done.insert(dirID).second) return;
    }
    RemoveStaleSaveFiles(dirID);
}

void RemoveStaleSaveFiles(SInt32 dirID) {
    std::string folder;
    if (pv::files::DirIDToPath(dirID, folder) != noErr) return;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(dir)) {
        // Only a save file of this machine, of a process number a process can
        // have and that names no running process now, owned by this user.
        SaveFileNameParts parts;
        if (!ParseSaveFileName(entry->d_name, parts)) continue;
        if (parts.host != HostTag() || parts.pid == self || parts.pid > kLargestProcessNumber) continue;
        if (!ProcessEnded(parts.pid)) continue;  // alive, or not ours to judge  // alive, or not ours to judge
        const std::string path = folder + "/" + entry->d_name;
        if (!OwnRegularFile(path)) continue;
        unlink(path.c_str());
        const std::string sidecar = pv::files::SidecarPath(path);
        if (OwnRegularFile(sidecar)) unlink(sidecar.c_str());
    }
    closedir(dir);
}

bool PendingSavePath(SInt16 refNum, std::string& temporaryPath) {
    PendingSaves& p = Pending();
    std::lock_guard<std::mutex> lock(p.mutex);
    auto it = p.files.find(refNum);
    if (it == p.files.end()) return false;
    temporaryPath = it->second.temporaryPath;
    return true;
}

namespace {
thread_local const pv::io::ScopedWriterName* t_writerName = nullptr;
}  // namespace

ScopedWriterName::ScopedWriterName(const Str255& name) : name_(name), outer_(t_writerName) { t_writerName = this; }
ScopedWriterName::~ScopedWriterName() { t_writerName = outer_; }

Str255 WriterTargetName(const FSSpec& written) {
    if (t_writerName && !t_writerName->name_.empty()) return t_writerName->name_;
    return Str255(written.name.view());
}

}  // namespace pv::io
