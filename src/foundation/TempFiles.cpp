// The temporary folder, temporary names and the start-up clean-up.
#include "foundation/TempFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/Alerts.h"
#include "platform/files/Folders.h"
#include "platform/text/TextEncoding.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "prefs/SupportFolders.h"
#include "records/Globals.h"

// The counter lives with the shell's globals (Globals.h); it is defined
// here, next to its only user.
SInt32 G_tempcounter = 0;

namespace {

constexpr std::size_t kMaxExtensionKept = 16;
constexpr int kMaxNumberedNames = 100000;

// The scratch folder chosen in the preferences.
AliasHandle StoredScratchFolder() { return G_folderptr ? G_folderptr->Scratchaliasfolder : nullptr; }
std::atomic<pv::temp::ScratchFolderSource> g_scratchSource{&StoredScratchFolder};
std::atomic<UInt32> g_lastTempTicks{0};

bool VerboseConsole() { return pv::prefs::Settings().Miscverboseconsole != 0; }

// Diagnostic lines: standard error, when verbose.
void WriteLine(const std::string& line) { Diagnosezeileausgeben(line); }

// stem + extension in at most 63 bytes: the stem is cut, the extension (from
// the last dot, when it is short) is kept.
Str63 FitName(const std::string& stem, const std::string& extension) {
    std::string full = stem + extension;
    if (full.size() <= 63) return Str63(full);
    if (extension.size() > kMaxExtensionKept) return Str63(full.substr(0, 63));
    return Str63(stem.substr(0, 63 - extension.size()) + extension);
}

// Splits a name at its last dot (not a leading one) into stem and ".ext".
void SplitExtension(const std::string& name, std::string& stem, std::string& extension) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        stem = name;
        extension.clear();
    } else {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
}

// Names of this process: its id goes with the counter and the ticks, so
// that another Pixvane process working in the same folder at the same time
// (a command-line conversion beside the window, two conversions side by
// side), whose counter also starts at 0, never makes the same name and
// neither deletes nor overwrites the other's file.
std::string ProcessTag() { return std::to_string(getpid()); }

std::string CounterName(SInt32 counter) { return "pv_" + ProcessTag() + "_" + std::to_string(counter) + "_tmp."; }

// Every process that keeps files in the "Temp Items" folder holds a shared
// lock on the folder itself from its first use of it to its end. The
// start-up clean-up deletes only while it can hold the lock alone.
std::mutex g_inUseMutex;
int g_inUseFd = -1;
std::string g_inUseFolder;

void HoldFolderShared(const std::string& folder) {
    const std::lock_guard<std::mutex> guard(g_inUseMutex);
    if (g_inUseFd >= 0 && g_inUseFolder == folder) return;
    if (g_inUseFd >= 0) close(g_inUseFd);
    g_inUseFd = -1;
    g_inUseFolder.clear();
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    while (flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    g_inUseFd = fd;
    g_inUseFolder = folder;
}

// True when no other process holds the folder: the lock is then this
// process's alone until ShareFolderAgain. Without a lock (the folder could
// not be opened) nothing is known to be in use.
bool HoldFolderAlone() {
    const std::lock_guard<std::mutex> guard(g_inUseMutex);
    if (g_inUseFd < 0) return true;
    if (flock(g_inUseFd, LOCK_EX | LOCK_NB) == 0) return true;
    // A failed conversion may have given up the shared lock: taken again.
    while (flock(g_inUseFd, LOCK_SH) != 0 && errno == EINTR) {
    }
    return false;
}

void ShareFolderAgain() {
    const std::lock_guard<std::mutex> guard(g_inUseMutex);
    if (g_inUseFd < 0) return;
    while (flock(g_inUseFd, LOCK_SH) != 0 && errno == EINTR) {
    }
}

Str63 PrefixedName(const std::string& prefix, const Str255& name) {
    std::string stem, extension;
    SplitExtension(name.str(), stem, extension);
    return FitName(prefix + stem, extension);
}

// A folder chosen by the user is used only when nobody else can write into
// it (so that nobody can plant files under the names used there).
bool ScratchFolderIsPrivate(SInt32 dirID) {
    std::string path;
    if (pv::files::DirIDToPath(dirID, path) != noErr) return false;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

namespace pv::temp {

void SetScratchFolderSource(ScratchFolderSource source) {
    g_scratchSource.store(source ? source : &StoredScratchFolder);
}

AliasHandle ScratchFolderAlias() { return g_scratchSource.load()(); }

UInt32 TickCount() {
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<UInt32>(static_cast<UInt64>(ts.tv_sec) * 60 + static_cast<UInt64>(ts.tv_nsec) / 16666667);
}

OSErr PrivateTempItemsFolder(SInt16& volume, SInt32& dirID) {
    FSSpec spec;
    if (!Supportordnerda(kSupportUserDomain, spec, kSupportTempItems, true)) return dirNFErr;
    // It must be the real folder at its place (not a link leading elsewhere),
    // owned by the user and closed to everyone else.
    std::string base, resolved;
    if (pv::files::FindFolderPath(kApplicationSupportFolderType, false, base) != noErr) return dirNFErr;
    Str255 name;
    Supportordnername(kSupportTempItems, name);
    const std::string expected = base + "/" + name.str();
    if (pv::files::DirIDToPath(spec.parID, resolved) != noErr) return dirNFErr;
    struct stat here {}, there {};
    if (lstat(expected.c_str(), &here) != 0 || stat(resolved.c_str(), &there) != 0) return dirNFErr;
    if (!S_ISDIR(here.st_mode) || here.st_dev != there.st_dev || here.st_ino != there.st_ino) return afpAccessDenied;
    if (here.st_uid != getuid()) return afpAccessDenied;
    if ((here.st_mode & 077) != 0 && chmod(expected.c_str(), 0700) != 0) return afpAccessDenied;
    HoldFolderShared(expected);
    volume = spec.vRefNum;
    dirID = spec.parID;
    return noErr;
}

}  // namespace pv::temp

OSErr Gettemporaryfolder(SInt16& volume, SInt32& dirID) {
    AliasHandle scratch = pv::temp::ScratchFolderAlias();
    Str255 name;
    OSErr err = Getdirid(scratch, volume, dirID, name);
    if (err == noErr && !ScratchFolderIsPrivate(dirID)) err = afpAccessDenied;
    if (err == noErr) return noErr;
    if (VerboseConsole())
        WriteLine("PV: Resolve Scratchfolder: " + std::to_string(err) + " ; use now default temporary folder");
    if (pv::temp::PrivateTempItemsFolder(volume, dirID) == noErr) return noErr;
    if (FindFolder(kOnSystemDisk, kUserSpecificTmpFolderType, kCreateFolder, &volume, &dirID) == noErr) return noErr;
    return FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &volume, &dirID);
}

OSErr Gettemporaryspec(FSSpec& spec, const Str255& name) {
    ++G_tempcounter;
    const Str63 fileName = PrefixedName(CounterName(G_tempcounter), name);
    SInt16 volume = 0;
    SInt32 dirID = 0;
    OSErr err = Gettemporaryfolder(volume, dirID);
    if (err != noErr) return err;
    err = FSMakeFSSpec(volume, dirID, fileName, &spec);
    if (err == noErr) FSpDelete(&spec);
    return err;
}

void Pvgettempfilename(Str255& name, const Str255& base) {
    ++G_tempcounter;
    name.assign(CounterName(G_tempcounter));
    name.append(base);
}

void Temporarenamenabtrennen(SInt32 nummer) {
    constexpr SInt32 kAbstand = 1000000;
    const SInt32 n = std::clamp<SInt32>(nummer, 1, 2000);
    G_tempcounter += n * kAbstand;
    const UInt32 jetzt = std::max(g_lastTempTicks.load(), pv::temp::TickCount());
    g_lastTempTicks.store(jetzt + UInt32(n) * UInt32(kAbstand));
}

OSErr Prvgettempspec(FSSpec& spec, const Str255& name) {
    // Each call gets a tick value of its own, so that two conversions in the
    // same tick do not share a name.
    UInt32 last = g_lastTempTicks.load();
    UInt32 ticks = 0;
    do {
        ticks = pv::temp::TickCount();
        if (ticks <= last) ticks = last + 1;
    } while (!g_lastTempTicks.compare_exchange_weak(last, ticks));
    SInt16 volume = 0;
    SInt32 dirID = 0;
    OSErr err = Gettemporaryfolder(volume, dirID);
    if (err != noErr) return err;
    const Str63 fileName = PrefixedName(ProcessTag() + "-" + std::to_string(ticks) + ".", name);
    err = FSMakeFSSpec(volume, dirID, fileName, &spec);
    return err == fnfErr ? OSErr(noErr) : err;
}

OSErr Gettemporaryspecwithname(FSSpec& spec, const Str255& base, const Str255& extension) {
    SInt16 volume = 0;
    SInt32 dirID = 0;
    const OSErr folderErr = Gettemporaryfolder(volume, dirID);
    if (folderErr != noErr) return folderErr;
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const Str63 fileName = FitName(base.str() + " " + std::to_string(n), "." + extension.str());
        const OSErr err = FSMakeFSSpec(volume, dirID, fileName, &spec);
        if (err == fnfErr) return noErr;
        if (err != noErr) return err;
    }
    return dupFNErr;
}

void Cleartempitems() {
    SInt16 volume = 0;
    SInt32 dirID = 0;
    if (pv::temp::PrivateTempItemsFolder(volume, dirID) != noErr) return;
    if (!HoldFolderAlone()) {
        WriteLine("[PV] Temporary files are kept: another Pixvane process is using them");
        return;
    }
    std::vector<FSSpec> listed;
    listed.reserve(pv::temp::kMaxClearedItems);
    for (SInt16 index = 1; index > 0 && static_cast<int>(listed.size()) < pv::temp::kMaxClearedItems; ++index) {
        CInfoPBRec pb;
        Str63 name;
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = volume;
        pb.hFileInfo.ioDirID = dirID;
        pb.hFileInfo.ioFDirIndex = index;
        if (PBGetCatInfoSync(&pb) != noErr) break;
        if (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) continue;
        if (pb.hFileInfo.ioFlFndrInfo.fdFlags & kIsAlias) continue;
        if (name.empty() || name[1] == '.') continue;
        FSSpec spec;
        spec.vRefNum = volume;
        spec.parID = dirID;
        spec.name = name;
        listed.push_back(spec);
    }
    for (const FSSpec& spec : listed) {
        const OSErr err = FSpDelete(&spec);
        WriteLine("[PV] Deleting temporary cache file " + pv::text::MacRomanToUtf8(spec.name.view()) +
                  " with result " + std::to_string(err));
    }
    ShareFolderAgain();
}
