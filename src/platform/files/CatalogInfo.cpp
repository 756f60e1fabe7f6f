// Catalog information: the FSRef calls, the parameter-block calls, folder
// iteration, volumes and dates.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/files/detail/FilesInternal.h"

namespace pv::files {
namespace {

// Answers catalog calls from POSIX file status combined with a sidecar record, which holds the
// Finder information, the lock, the resource fork and the stored creation and backup dates. An
// FSRef, a path or a parameter block is first resolved to a path, StatItem examines it, and the
// results are converted into the caller's structure. The setters run the other way, through
// UpdateSidecar and SetTimes. Walks by index share a per-thread cache that is rebuilt at index 1,
// while an iterator owns its snapshot of names from open until close.
constexpr long long kMacEpochOffset = 2082844800LL;  // 1904-01-01 to 1970-01-01
// Read by FSGetVolumeParms for each answer; the exchange bit is reported until
// SetNativeExchangeReported turns it off.
std::atomic<bool> g_nativeExchangeReported{true};

// Seconds east of UTC in force at the moment t, daylight saving included, so the result depends on
// the date and not just on the zone. A time that localtime_r cannot convert counts as UTC.
long GmtOffset(std::time_t t) {
    std::tm tm {};
    if (!localtime_r(&t, &tm)) return 0;
    return tm.tm_gmtoff;
}

}  // namespace

// Local wall-clock seconds since 1904, clamped to 32 bits instead of wrapping. At UTC+1, t = 0
// gives 0 + 3600 + 2082844800 = 2082848400. Times before 1904 become 0, and those past 4294967295
// stay at that value.
UInt32 UnixToMacLocalSeconds(std::time_t t) {
    const long long s = static_cast<long long>(t) + GmtOffset(t) + kMacEpochOffset;
    if (s < 0) return 0;
    if (s > static_cast<long long>(UINT32_MAX)) return UINT32_MAX;
    return static_cast<UInt32>(s);
}

// The offset depends on the UTC time being computed, so it is looked up twice: first as if the
// local time were UTC, then at the corrected time. Take a zone going from -5 to -4 hours at 07:00
// UTC: local 03:30 first gives 08:30 UTC, where the offset is -4, and the second pass gives the
// right 07:30.
std::time_t MacLocalSecondsToUnix(UInt32 seconds) {
    const long long local = static_cast<long long>(seconds) - kMacEpochOffset;
    std::time_t t = static_cast<std::time_t>(local - GmtOffset(static_cast<std::time_t>(local)));
    t = static_cast<std::time_t>(local - GmtOffset(t));
    return t;
}

// Splits the seconds since 1904 into a high 16-bit and a low 32-bit part. A time before 1904
// yields a default-constructed date.
UTCDateTime UnixToUTCDateTime(std::time_t seconds, long nanoseconds) {
    UTCDateTime d;
    const long long s = static_cast<long long>(seconds) + kMacEpochOffset;
    if (s < 0) return d;
    const unsigned long long u = static_cast<unsigned long long>(s);
    d.highSeconds = static_cast<UInt16>(u >> 32);
    d.lowSeconds = static_cast<UInt32>(u);
    // The fraction counts 1/65536 seconds: 500000000 ns becomes 32768. The range check keeps the
    // result at 65535 or below, so the cast loses nothing.
    if (nanoseconds > 0 && nanoseconds < 1000000000L)
        d.fraction = static_cast<UInt16>((static_cast<unsigned long long>(nanoseconds) << 16) / 1000000000ULL);
    return d;
}

// Joins the two parts back into whole seconds and drops the fraction; FSSetCatalogInfo converts
// that to nanoseconds itself.
std::time_t UTCDateTimeToUnix(const UTCDateTime& date) {
    const unsigned long long u = (static_cast<unsigned long long>(date.highSeconds) << 32) | date.lowSeconds;
    // The subtraction is signed because dates between 1904 and 1970 must come out negative.
    return static_cast<std::time_t>(static_cast<long long>(u) - kMacEpochOffset);
}

void SetNativeExchangeReported(bool reported) { g_nativeExchangeReported = reported; }

}  // namespace pv::files

namespace pv::files::detail {
namespace {

// Unix times with their nanosecond parts. A backup of 0 means that the item has no backup date,
// and readers test for it before converting.
struct Times {
    std::time_t create = 0, modify = 0, change = 0, access = 0, backup = 0;
    long modifyNs = 0, changeNs = 0, accessNs = 0, createNs = 0;
};

// Creation time: the sidecar's when it has one, else the file system's birth
// time, else the modification time.
Times ItemTimes(const std::string& path, const ItemStatus& status, const ItemInfo* info) {
    Times t;
    t.modify = status.st.st_mtim.tv_sec;
    t.modifyNs = status.st.st_mtim.tv_nsec;
    t.change = status.st.st_ctim.tv_sec;
    t.changeNs = status.st.st_ctim.tv_nsec;
    t.access = status.st.st_atim.tv_sec;
    t.accessNs = status.st.st_atim.tv_nsec;
    // The modification time is the starting value; a birth time and then a sidecar date replace it
    // below when they exist.
    t.create = t.modify;
    t.createNs = t.modifyNs;
    bool born = false;
    struct statx_timestamp btime {};
    // The cheapest source comes first: a birth time already read with the status, then one from
    // the folder scan, then a statx call. If the status was read and found no birth time, the
    // other two are not tried.
    if (status.btimeRead) {
        born = status.btimeKnown;
        btime = status.btime;
    } else if (!ScanBirthTime(path, born, btime)) {
        struct statx sx {};
        // A dangling link has no target to examine, so the link itself is asked. The mask is
        // tested as well because statx can succeed on a file system that supplies no birth time.
        born = statx(AT_FDCWD, path.c_str(), status.dangling ? AT_SYMLINK_NOFOLLOW : 0, STATX_BTIME, &sx) == 0 &&
               (sx.stx_mask & STATX_BTIME);
        btime = sx.stx_btime;
    }
    if (born) {
        t.create = btime.tv_sec;
        t.createNs = btime.tv_nsec;
    }
    // Each sidecar date can be unknown on its own, so a stored backup date does not disturb the
    // creation time found above. A null info means that the caller loaded no sidecar.
    if (info && info->sidecar.hasDates) {
        if (info->sidecar.createDate != kAppleDoubleUnknownDate) {
            t.create = AppleDoubleDateToUnix(info->sidecar.createDate);
            t.createNs = 0;
        }
        if (info->sidecar.backupDate != kAppleDoubleUnknownDate) t.backup = AppleDoubleDateToUnix(info->sidecar.backupDate);
    }
    return t;
}

// Counts one level, with the same name filter as ListFolder, so the number matches what a listing
// shows. A folder that cannot be opened counts as empty.
UInt32 CountItems(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    UInt32 n = 0;
    while (dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        if (!std::strcmp(name, ".") || !std::strcmp(name, "..") || !std::strncmp(name, "._", 2)) continue;
        ++n;
    }
    closedir(dir);
    return n;
}

// The requests whose answers depend on ItemInfo; for others FillCatalogInfo avoids loading the
// sidecar. Node flags belong here because of the lock, and the creation date because a sidecar
// date outranks the birth time.
constexpr FSCatalogInfoBitmap kNeedsSidecar = kFSCatInfoNodeFlags | kFSCatInfoCreateDate | kFSCatInfoBackupDate |
                                              kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo | kFSCatInfoRsrcSizes;

// Listings show every item: an item whose sidecar is damaged is shown with
// what its name implies (the calls that read or change its Finder
// information itself report the damage).
void LoadListedItemInfo(const std::string& path, bool isFolder, ItemInfo& info) {
    if (LoadItemInfo(path, isFolder, info) == noErr) return;
    // Start afresh, so that nothing from the failed load is mixed with the implied Finder
    // information.
    info = ItemInfo{};
    std::string folder, name;
    SplitPath(path, folder, name);
    ImpliedFinderInfo(name, isFolder, info.finderInfo);
}

// The root has no containing folder and gets the reserved parent id; for "/a/b" the result is the
// id of "/a".
UInt32 ParentID(const std::string& path) {
    if (path == "/") return fsRtParID;
    std::string folder, name;
    SplitPath(path, folder, name);
    return NodeID(folder);
}

// Clears the result, then fills the groups selected by the bits in `which`; groups not asked for
// stay cleared, apart from the dates, which are filled together.
OSErr FillCatalogInfo(const std::string& path, const ItemStatus& status, FSCatalogInfoBitmap which,
                      FSCatalogInfo& out) {
    out = FSCatalogInfo{};
    ItemInfo info;
    const bool wantSidecar = (which & kNeedsSidecar) != 0;
    if (wantSidecar) LoadListedItemInfo(path, status.isFolder, info);
    if (which & kFSCatInfoNodeFlags) {
        if (status.isFolder) out.nodeFlags |= kFSNodeIsDirectoryMask;
        if (info.locked) out.nodeFlags |= kFSNodeLockedMask;
    }
    if (which & kFSCatInfoVolume) out.volume = kPVVolumeRefNum;
    if (which & kFSCatInfoParentDirID) out.parentDirID = ParentID(path);
    if (which & kFSCatInfoNodeID) out.nodeID = ItemNodeID(path, status);
    if (which & kFSCatInfoAllDates) {
        // One date bit fills all the dates. When the sidecar was not needed, null is passed and
        // createDate comes from the file system alone, so a caller that relies on it must ask for
        // it.
        const Times t = ItemTimes(path, status, wantSidecar ? &info : nullptr);
        out.createDate = UnixToUTCDateTime(t.create, t.createNs);
        out.contentModDate = UnixToUTCDateTime(t.modify, t.modifyNs);
        out.attributeModDate = UnixToUTCDateTime(t.change, t.changeNs);
        out.accessDate = UnixToUTCDateTime(t.access, t.accessNs);
        if (t.backup) out.backupDate = UnixToUTCDateTime(t.backup);
    }
    if (which & kFSCatInfoPermissions) {
        out.permissions[0] = status.st.st_uid;
        out.permissions[1] = status.st.st_gid;
        out.permissions[2] = status.st.st_mode & 0xFFFF;
    }
    // The 32 bytes of Finder information are split here: the first 16 are the basic part, the last
    // 16 the extended part.
    if (which & kFSCatInfoFinderInfo) std::memcpy(out.finderInfo, info.finderInfo, 16);
    if (which & kFSCatInfoFinderXInfo) std::memcpy(out.extFinderInfo, info.finderInfo + 16, 16);
    if ((which & kFSCatInfoDataSizes) && !status.isFolder) {
        out.dataLogicalSize = static_cast<UInt64>(status.st.st_size);
        // st_blocks counts units of 512 bytes whatever the file system's block size, so 8 blocks
        // are 4096 bytes.
        out.dataPhysicalSize = static_cast<UInt64>(status.st.st_blocks) * 512;
    }
    if ((which & kFSCatInfoRsrcSizes) && !status.isFolder) {
        out.rsrcLogicalSize = info.sidecar.resourceFork.size();
        // The fork lives inside the sidecar and has no allocation of its own to report, so both
        // sizes are equal.
        out.rsrcPhysicalSize = out.rsrcLogicalSize;
    }
    // Counting reads the whole folder, so it is done just on request.
    if ((which & kFSCatInfoValence) && status.isFolder) out.valence = CountItems(path);
    if (which & kFSCatInfoTextEncoding) out.textEncodingHint = kTextEncodingMacRoman;
    return noErr;
}

std::string ItemName(const std::string& path) {
    if (path == "/") return std::string();
    std::string folder, name;
    SplitPath(path, folder, name);
    return name;
}

// The root shows the volume's name. Other names are cut to 255 UTF-16 units, the capacity of the
// output array.
void UnicodeName(const std::string& path, HFSUniStr255& out) {
    out = HFSUniStr255{};
    const std::u16string name = path == "/" ? pv::files::DiskNameToUnicode(kPVVolumeName)
                                            : pv::files::DiskNameToUnicode(ItemName(path));
    out.length = static_cast<UInt16>(std::min<std::size_t>(name.size(), 255));
    std::copy(name.begin(), name.begin() + out.length, out.unicode);
}

// A null argument leaves that time as it is. The path is followed if it is a link, so the target's
// times change.
OSErr SetTimes(const std::string& path, const struct timespec* modify, const struct timespec* access) {
    ScanForgetStatus();
    struct timespec times[2];
    // utimensat takes the access time first and the modification time second; both start as "leave
    // alone".
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = times[0];
    if (access) times[0] = *access;
    if (modify) times[1] = *modify;
    if (!access && !modify) return noErr;
    if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return ErrnoToOSErr(errno);
    return noErr;
}

// ---- listing of a folder, for index walks and iterators ----

OSErr ListFolder(const std::string& folder, std::vector<std::string>& names) {
    // Emptied first, so a failed listing leaves no old names behind.
    names.clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        const int e = errno;
        // A missing folder and a path that is not a folder give the same error; FSOpenIterator
        // tells the two apart itself.
        return e == ENOENT || e == ENOTDIR ? OSErr(dirNFErr) : ErrnoToOSErr(e);
    }
    while (dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        // Names starting with "._" are sidecars or temporary files, not items in their own right.
        if (!std::strcmp(name, ".") || !std::strcmp(name, "..") || !std::strncmp(name, "._", 2)) continue;
        names.emplace_back(name);
    }
    closedir(dir);
    // readdir promises no order. Sorting by bytes makes the positions used by index walks
    // repeatable for the same contents.
    std::sort(names.begin(), names.end());
    return noErr;
}

// The Mac-named items of the folder last walked by index on this thread.
struct IndexCache {
    SInt32 dirID = 0;
    std::vector<std::pair<std::string, std::string>> items;  // disk name, Mac name
};
// One folder is remembered per thread, so threads do not disturb each other's walks, but
// alternating between two folders rereads them at each switch.
thread_local IndexCache t_indexCache;

// Indexes start at 1, and asking for 1 rereads the folder. Later indexes use the same snapshot, so
// items added or removed during a walk do not shift the positions of the rest.
OSErr IndexedItem(SInt32 dirID, const std::string& folder, int index, std::string& diskName) {
    IndexCache& cache = t_indexCache;
    if (index == 1 || cache.dirID != dirID) {
        // Cleared before listing and given its id after success, so a failed listing is not
        // mistaken for a cached folder.
        cache = IndexCache{};
        std::vector<std::string> names;
        const OSErr err = ListFolder(folder, names);
        if (err != noErr) return err;
        cache.dirID = dirID;
        for (const std::string& n : names) cache.items.emplace_back(n, MacNameOfItem(JoinPath(folder, n)));
    }
    // Running past the end is how a walk learns that it is done: with three items, index 4 gives
    // fnfErr.
    if (index < 1 || static_cast<std::size_t>(index) > cache.items.size()) return fnfErr;
    diskName = cache.items[static_cast<std::size_t>(index - 1)].first;
    return noErr;
}

// The item a parameter block names: by index, by name or the folder itself,
// and its status (StatItem's result in `statusErr`).
OSErr ParamBlockItem(const CInfoPBRec& pb, std::string& path, bool& wantName, ItemStatus& status,
                     OSErr& statusErr) {
    // Two results are kept apart: the return value says whether a path could be formed, and
    // statusErr whether the item there could be examined. The callers check them in that order.
    statusErr = fnfErr;
    const HFileInfo& h = pb.hFileInfo;
    wantName = false;
    if (h.ioVRefNum != kPVVolumeRefNum && h.ioVRefNum != 0 && h.ioVRefNum != -32768) return nsvErr;
    std::string folder;
    const std::string_view name = h.ioNamePtr ? PStringView(h.ioNamePtr) : std::string_view();
    // The name counts just at index 0. A positive index selects by position, and a negative one,
    // or 0 with an empty or null name, selects the folder itself.
    if (h.ioFDirIndex == 0 && !name.empty()) {
        // The root's parent holds a single item, the volume, so any other name is not found.
        if (h.ioDirID == fsRtParID) {
            if (name != kPVVolumeName) return fnfErr;
            path = "/";
            statusErr = StatItem(path, status);
            return noErr;
        }
        OSErr err = DirIDToPath(h.ioDirID, folder);
        if (err != noErr) return err;
        if (name.size() > 63) return bdNamErr;
        return ChildItemForMacName(folder, name, path, status, statusErr);
    }
    OSErr err = DirIDToPath(h.ioDirID, folder);
    if (err != noErr) return err;
    if (h.ioFDirIndex > 0) {
        std::string diskName;
        err = IndexedItem(h.ioDirID, folder, h.ioFDirIndex, diskName);
        if (err != noErr) return err;
        path = JoinPath(folder, diskName);
        // The caller gave a position and not a name, so the name found is to be written back.
        wantName = true;
        statusErr = StatItem(path, status);
        return noErr;
    }
    path = folder;
    wantName = h.ioFDirIndex < 0;
    statusErr = StatItem(path, status);
    return noErr;
}

// The parameter block's sizes are signed 32-bit values. A file of 3221225472 bytes is reported as
// 2147483647 instead of turning negative.
SInt32 ClampToInt32(UInt64 v) { return v > static_cast<UInt64>(INT32_MAX) ? INT32_MAX : static_cast<SInt32>(v); }

}  // namespace

// A snapshot of the folder's names taken at open, and the position of the next one to deliver. It
// is allocated by FSOpenIterator and freed by FSCloseIterator.
struct Iterator {
    std::string folder;
    std::vector<std::string> names;
    std::size_t next = 0;
};

}  // namespace pv::files::detail

using namespace pv::files;
using namespace pv::files::detail;

namespace {
// The catalog information and FSSpec of the item at a canonical
// path (the outputs cleared by the caller).
OSErr ItemCatalogInfo(const std::string& path, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                      FSSpec* fsSpec) {
    ItemStatus status;
    // Done even when neither output is wanted, so the call still tells whether the item exists.
    OSErr err = StatItem(path, status);
    if (err != noErr) return err;
    if (catalogInfo) {
        err = FillCatalogInfo(path, status, whichInfo, *catalogInfo);
        if (err != noErr) return err;
    }
    if (!fsSpec) return noErr;
    if (RunKeepsItems()) {
        // The item was just found at its canonical path: its FSSpec
        // is its folder's id and its Mac name, as PathToSpec gives them in
        // a run, without resolving the folder and examining the item again.
        SpecOfExistingItem(path, *fsSpec);
    } else if (PathToSpec(path, *fsSpec) == bdNamErr) {
        *fsSpec = FSSpec{};
    }
    return noErr;
}
}  // namespace

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef) {
    std::string path;
    OSErr err = ref ? RefToPath(*ref, path) : OSErr(paramErr);  // before the outputs: parentRef may be ref
    // Cleared ahead of the error return, so a failed call leaves no stale values in the outputs.
    if (catalogInfo) *catalogInfo = FSCatalogInfo{};
    if (outName) *outName = HFSUniStr255{};
    if (fsSpec) *fsSpec = FSSpec{};
    if (parentRef) *parentRef = FSRef{};
    if (err != noErr) return err;
    err = ItemCatalogInfo(path, whichInfo, catalogInfo, fsSpec);
    if (err != noErr) return err;
    if (outName) UnicodeName(path, *outName);
    // The root has no parent to refer to, so parentRef stays cleared.
    if (parentRef && path != "/") MakeRef(ParentID(path), *parentRef);
    return noErr;
}

// The same answer as FSGetCatalogInfo for a caller that holds a path and no FSRef. The path is
// made canonical first, as ItemCatalogInfo requires.
OSErr pv::files::PathGetCatalogInfo(const std::string& itemPath, FSCatalogInfoBitmap whichInfo,
                                    FSCatalogInfo* catalogInfo, FSSpec* fsSpec) {
    if (catalogInfo) *catalogInfo = FSCatalogInfo{};
    if (fsSpec) *fsSpec = FSSpec{};
    std::string path;
    OSErr err = CanonicalItemPath(itemPath, path);
    // A folder missing along the path means that the item is missing too, so callers see one error
    // for both.
    if (err != noErr) return err == dirNFErr ? OSErr(fnfErr) : err;
    return ItemCatalogInfo(path, whichInfo, catalogInfo, fsSpec);
}

// Applies permissions, then the sidecar parts, then the file times. An error stops the sequence,
// and the steps already done stay in effect.
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo) {
    if (!ref || !catalogInfo) return paramErr;
    // The item changes: a folder scan of this thread reads it again after.
    ScanForgetStatus();
    // The destructor runs on each return below, errors included, so a status remembered during the
    // call is dropped as well.
    struct ForgetAfter {
        ~ForgetAfter() { ScanForgetStatus(); }
    } forgetAfter;
    std::string path;
    OSErr err = RefToPath(*ref, path);
    if (err != noErr) return err;
    ItemStatus status;
    err = StatItem(path, status);
    if (err != noErr) return err;
    const FSCatalogInfo& in = *catalogInfo;

    struct timespec modify {}, access {};
    if (whichInfo & kFSCatInfoContentMod) {
        modify.tv_sec = UTCDateTimeToUnix(in.contentModDate);
        // Turns 1/65536 seconds into nanoseconds, rounding down: 32768 gives 500000000.
        modify.tv_nsec = static_cast<long>((static_cast<unsigned long long>(in.contentModDate.fraction) * 1000000000ULL) >> 16);
    }
    if (whichInfo & kFSCatInfoAccessDate) {
        access.tv_sec = UTCDateTimeToUnix(in.accessDate);
        access.tv_nsec = static_cast<long>((static_cast<unsigned long long>(in.accessDate.fraction) * 1000000000ULL) >> 16);
    }
    if (whichInfo & kFSCatInfoPermissions) {
        // chmod follows links and would change the target, so links are skipped. Just the mode is
        // applied; the owner and group in the first two entries are ignored.
        if (!status.isLink && chmod(path.c_str(), in.permissions[2] & 07777) != 0) return ErrnoToOSErr(errno);
    }
    const FSCatalogInfoBitmap sidecarParts =
        kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo | kFSCatInfoNodeFlags | kFSCatInfoCreateDate | kFSCatInfoBackupDate;
    if (whichInfo & sidecarParts) {
        err = UpdateSidecar(path, status.isFolder, [&](SidecarData& d) {
            if (whichInfo & kFSCatInfoFinderInfo) std::memcpy(d.finderInfo, in.finderInfo, 16);
            if (whichInfo & kFSCatInfoFinderXInfo) std::memcpy(d.finderInfo + 16, in.extFinderInfo, 16);
            // The lock is bit 0 of macFileInfo and is set for files; for a folder the flag is
            // ignored.
            if ((whichInfo & kFSCatInfoNodeFlags) && !status.isFolder) {
                if (in.nodeFlags & kFSNodeLockedMask) {
                    d.hasMacFileInfo = true;
                    d.macFileInfo |= 1u;
                } else {
                    // Clearing the bit does not set hasMacFileInfo, so unlocking alone does not
                    // add that entry.
                    d.macFileInfo &= ~1u;
                }
            }
            // Creation and backup dates are kept when the item has a sidecar
            // for other reasons; they alone do not make one.
            if (whichInfo & (kFSCatInfoCreateDate | kFSCatInfoBackupDate)) {
                d.hasDates = true;
                if (whichInfo & kFSCatInfoCreateDate)
                    d.createDate = UnixToAppleDoubleDate(UTCDateTimeToUnix(in.createDate));
                if (whichInfo & kFSCatInfoBackupDate) {
                    // A zero date means "never backed up". It is stored as the unknown marker,
                    // which ItemTimes reads back as no backup date.
                    const bool none = in.backupDate.highSeconds == 0 && in.backupDate.lowSeconds == 0;
                    d.backupDate = none ? kAppleDoubleUnknownDate
                                        : UnixToAppleDoubleDate(UTCDateTimeToUnix(in.backupDate));
                }
            }
        });
        if (err != noErr) return err;
    }
    return SetTimes(path, (whichInfo & kFSCatInfoContentMod) ? &modify : nullptr,
                    (whichInfo & kFSCatInfoAccessDate) ? &access : nullptr);
}

namespace {

// Both catalog lookups; `count` fills a folder's item count, which reads the
// whole folder.
OSErr GetCatInfo(CInfoPBPtr pb, bool count) {
    if (!pb) return paramErr;
    std::string path;
    bool wantName = false;
    ItemStatus status;
    OSErr statusErr = noErr;
    OSErr err = ParamBlockItem(*pb, path, wantName, status, statusErr);
    // A path that was formed is not enough: the item must have been examined too before its status
    // is used.
    if (err == noErr) err = statusErr;
    if (err != noErr) {
        pb->hFileInfo.ioResult = err;
        return err;
    }
    ItemInfo info;
    LoadListedItemInfo(path, status.isFolder, info);
    if (wantName && pb->hFileInfo.ioNamePtr) {
        std::string mac;
        if (path == "/") {
            mac = kPVVolumeName;
        } else {
            mac = MacNameOfItem(path);
        }
        // A Pascal string: the length byte, then the characters with no terminator, so "abc" is
        // stored as 3, a, b, c.
        pb->hFileInfo.ioNamePtr[0] = static_cast<unsigned char>(mac.size());
        std::memcpy(pb->hFileInfo.ioNamePtr + 1, mac.data(), mac.size());
    }
    const Times t = ItemTimes(path, status, &info);
    const UInt32 cr = UnixToMacLocalSeconds(t.create);
    const UInt32 md = UnixToMacLocalSeconds(t.modify);
    // Without the test, "no backup" would be converted like a real time and show as a date in
    // 1970.
    const UInt32 bk = t.backup ? UnixToMacLocalSeconds(t.backup) : 0;
    pb->hFileInfo.ioFRefNum = 0;
    pb->hFileInfo.ioFlAttrib = static_cast<SInt8>((status.isFolder ? kioFlAttribDirMask : 0) |
                                                  (info.locked ? kioFlAttribLockedMask : 0));
    pb->hFileInfo.ioACUser = 0;
    if (status.isFolder) {
        DirInfo& d = pb->dirInfo;
        d.ioDrUsrWds = BytesToDInfo(info.finderInfo);
        d.ioDrDirID = static_cast<SInt32>(ItemNodeID(path, status));
        // The field has 16 bits, so larger counts stop at 65535. The uncounted call reports 0.
        d.ioDrNmFls = count ? static_cast<UInt16>(std::min<UInt32>(CountItems(path), 0xFFFF)) : 0;
        d.ioDrCrDat = cr;
        d.ioDrMdDat = md;
        d.ioDrBkDat = bk;
        d.ioDrFndrInfo = BytesToDXInfo(info.finderInfo + 16);
        d.ioDrParID = static_cast<SInt32>(ParentID(path));
    } else {
        HFileInfo& h = pb->hFileInfo;
        h.ioFlFndrInfo = BytesToFInfo(info.finderInfo);
        // This replaces the folder id that the caller passed in, so a walk by index must put that
        // id back before its next call.
        h.ioDirID = static_cast<SInt32>(ItemNodeID(path, status));
        h.ioFlStBlk = 0;
        h.ioFlLgLen = ClampToInt32(static_cast<UInt64>(status.st.st_size));
        h.ioFlPyLen = ClampToInt32(static_cast<UInt64>(status.st.st_blocks) * 512);
        h.ioFlRStBlk = 0;
        h.ioFlRLgLen = ClampToInt32(info.sidecar.resourceFork.size());
        h.ioFlRPyLen = h.ioFlRLgLen;
        h.ioFlCrDat = cr;
        h.ioFlMdDat = md;
        h.ioFlBkDat = bk;
        h.ioFlXFndrInfo = BytesToFXInfo(info.finderInfo + 16);
        h.ioFlParID = static_cast<SInt32>(ParentID(path));
        h.ioFlClpSiz = 0;
    }
    pb->hFileInfo.ioResult = noErr;
    return noErr;
}

}  // namespace

OSErr PBGetCatInfoSync(CInfoPBPtr pb) { return GetCatInfo(pb, true); }

// For callers that do not need ioDrNmFls: it spares a read of the whole folder for each folder
// examined.
OSErr PBGetCatInfoUncountedSync(CInfoPBPtr pb) { return GetCatInfo(pb, false); }

OSErr PBSetCatInfoSync(CInfoPBPtr pb) {
    if (!pb) return paramErr;
    // Works on a copy with the index cleared, so an index left from an earlier lookup cannot
    // select another item. In the caller's block just ioResult is written.
    CInfoPBRec byName = *pb;
    byName.hFileInfo.ioFDirIndex = 0;
    std::string path;
    bool wantName = false;
    ItemStatus status;
    OSErr statusErr = noErr;
    OSErr err = ParamBlockItem(byName, path, wantName, status, statusErr);
    if (err == noErr) err = statusErr;
    ItemInfo info;
    // Unlike a lookup, this reports a damaged sidecar and stops, so that implied values are not
    // saved over it.
    if (err == noErr) err = LoadItemInfo(path, status.isFolder, info);
    if (err != noErr) {
        pb->hFileInfo.ioResult = err;
        return err;
    }
    UInt8 fi[kFinderInfoSize];
    if (status.isFolder) {
        DInfoToBytes(pb->dirInfo.ioDrUsrWds, fi);
        DXInfoToBytes(pb->dirInfo.ioDrFndrInfo, fi + 16);
    } else {
        FInfoToBytes(pb->hFileInfo.ioFlFndrInfo, fi);
        FXInfoToBytes(pb->hFileInfo.ioFlXFndrInfo, fi + 16);
    }
    // Dates that did not change are left alone (the block holds whole
    // seconds; the file system keeps finer ones).
    const Times t = ItemTimes(path, status, &info);
    // Read through the file view for folders also, which relies on both views keeping the dates at
    // the same place.
    const UInt32 cr = pb->hFileInfo.ioFlCrDat, md = pb->hFileInfo.ioFlMdDat, bk = pb->hFileInfo.ioFlBkDat;
    // Compared in the block's whole seconds. A file modified at 10.7 s reads back as 10; writing
    // the same 10 counts as no change, and the .7 survives.
    const bool newCreate = cr != UnixToMacLocalSeconds(t.create);
    const bool newBackup = bk != (t.backup ? UnixToMacLocalSeconds(t.backup) : 0u);
    err = UpdateSidecar(path, status.isFolder, [&](SidecarData& d) {
        std::memcpy(d.finderInfo, fi, kFinderInfoSize);
        if (newCreate || newBackup) {
            d.hasDates = true;
            if (newCreate) d.createDate = UnixToAppleDoubleDate(MacLocalSecondsToUnix(cr));
            if (newBackup) d.backupDate = bk ? UnixToAppleDoubleDate(MacLocalSecondsToUnix(bk)) : kAppleDoubleUnknownDate;
        }
    });
    // Reached with an unchanged block too, but then the times match and the file's own time is not
    // touched.
    if (err == noErr && md != UnixToMacLocalSeconds(t.modify)) {
        struct timespec modify {};
        modify.tv_sec = MacLocalSecondsToUnix(md);
        err = SetTimes(path, &modify, nullptr);
    }
    pb->hFileInfo.ioResult = err;
    return err;
}

// Lists the whole folder at once, so later bulk calls do not read the directory again. On failure
// the caller's pointer is null.
OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags iteratorFlags, FSIterator* iterator) {
    if (iterator) *iterator = nullptr;
    if (!container || !iterator) return paramErr;
    if (iteratorFlags != kFSIterateFlat) return errFSIteratorNotSupported;
    std::string path, folder;
    OSErr err = RefToPath(*container, path);
    if (err != noErr) return err;
    err = CanonicalFolderPath(path, folder);
    // dirNFErr covers both a missing item and one that is not a folder; examining the path tells
    // which error to return.
    if (err == dirNFErr) {
        ItemStatus status;
        return StatItem(path, status) == noErr ? OSErr(errFSNotAFolder) : OSErr(fnfErr);
    }
    if (err != noErr) return err;
    auto it = new Iterator;
    it->folder = folder;
    err = ListFolder(folder, it->names);
    if (err != noErr) {
        delete it;
        return err;
    }
    *iterator = it;
    return noErr;
}

// Frees the iterator, so the caller must not use or close that pointer again.
OSErr FSCloseIterator(FSIterator iterator) {
    if (!iterator) return errFSIteratorNotFound;
    delete iterator;
    return noErr;
}

OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos,
                           FSRef* refs, FSSpec* specs, HFSUniStr255* names) {
    if (actualObjects) *actualObjects = 0;
    if (containerChanged) *containerChanged = false;
    if (!iterator) return errFSIteratorNotFound;
    if (!actualObjects) return paramErr;
    if (maximumObjects == 0) return errFSBadItemCount;
    ItemCount n = 0;
    while (n < maximumObjects && iterator->next < iterator->names.size()) {
        // The position advances for vanished items too, while n counts just the filled entries, so
        // the output arrays have no gaps. With names a, b, c, b gone and a maximum of 2, the
        // entries are a and c.
        const std::string& name = iterator->names[iterator->next++];
        const std::string path = JoinPath(iterator->folder, name);
        ItemStatus status;
        if (StatItem(path, status) != noErr) {
            if (containerChanged) *containerChanged = true;  // gone since the folder was read
            continue;
        }
        if (catalogInfos) FillCatalogInfo(path, status, whichInfo, catalogInfos[n]);
        if (refs) MakeRef(NodeID(path), refs[n]);
        // An item whose name cannot be put in an FSSpec is still listed, with an empty spec.
        if (specs && PathToSpec(path, specs[n]) == bdNamErr) specs[n] = FSSpec{};
        if (names) UnicodeName(path, names[n]);
        ++n;
    }
    *actualObjects = n;
    // The end is reported along with the last batch, so callers must handle *actualObjects entries
    // before they stop on errFSNoMoreItems.
    return iterator->next >= iterator->names.size() ? OSErr(errFSNoMoreItems) : OSErr(noErr);
}

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume, UInt32,
                      FSVolumeInfo* info, HFSUniStr255* volumeName, FSRef* rootDirectory) {
    if (actualVolume) *actualVolume = 0;
    if (info) *info = FSVolumeInfo{};
    if (volumeName) *volumeName = HFSUniStr255{};
    if (rootDirectory) *rootDirectory = FSRef{};
    // A positive index takes precedence and the volume argument is then ignored; there is one
    // volume, at index 1.
    if (volumeIndex > 0) {
        if (volumeIndex != 1) return nsvErr;
    } else if (volume != kPVVolumeRefNum && volume != -32768) {
        return nsvErr;
    }
    if (actualVolume) *actualVolume = kPVVolumeRefNum;
    if (info) {
        const char* home = std::getenv("HOME");
        struct statvfs vfs {};
        // Space is measured where the user's home lies, which may be another file system than the
        // root. "/" serves when HOME is unset or empty, or its query fails.
        if (statvfs(home && *home ? home : "/", &vfs) != 0 && statvfs("/", &vfs) != 0) return ErrnoToOSErr(errno);
        // statvfs counts blocks in fragment units; the block size stands in if that unit is 0.
        const UInt64 unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
        info->totalBytes = static_cast<UInt64>(vfs.f_blocks) * unit;
        info->freeBytes = static_cast<UInt64>(vfs.f_bavail) * unit;
        info->blockSize = static_cast<UInt32>(unit);
        // The block counts are capped at 32 bits, so on a very large volume use the byte totals,
        // not blocks times block size.
        info->totalBlocks = static_cast<UInt32>(std::min<UInt64>(vfs.f_blocks, UINT32_MAX));
        info->freeBlocks = static_cast<UInt32>(std::min<UInt64>(vfs.f_bavail, UINT32_MAX));
        if (vfs.f_flag & ST_RDONLY) info->flags |= kFSVolFlagSoftwareLockedMask;
        info->signature = 0x482B;  // 'H+'
    }
    if (volumeName) UnicodeName("/", *volumeName);
    if (rootDirectory) MakeRef(fsRtDirID, *rootDirectory);
    return noErr;
}

// The buffer must hold the whole structure; a shorter one is refused and not partly filled.
OSErr FSGetVolumeParms(FSVolumeRefNum volume, GetVolParmsInfoBuffer* buffer, ByteCount bufferSize) {
    if (!buffer || bufferSize < sizeof(GetVolParmsInfoBuffer)) return paramErr;
    *buffer = GetVolParmsInfoBuffer{};
    if (volume != kPVVolumeRefNum && volume != -32768) return nsvErr;
    buffer->vMVersion = 4;
    buffer->vMExtendedAttributes = static_cast<SInt32>(1u << bSupportsHFSPlusAPIs);
    if (g_nativeExchangeReported) buffer->vMExtendedAttributes |= static_cast<SInt32>(1u << bSupportsFSExchangeObjects);
    buffer->vMMaxNameLength = 255;
    return noErr;
}
