// Internals of the file layer shared by its source files: the table of node
// ids, path helpers, item status, the Finder information of an item and the
// table of open files.
#pragma once

#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/AppleDouble.h"
#include "platform/files/Files.h"

namespace pv::files::detail {

// ---- node ids -------------------------------------------------------------

// The id of a canonical path (assigned on first sight). Root "/" is 2.
UInt32 NodeID(const std::string& canonicalPath);
// The path of an id; false for an unknown or forgotten id.
bool NodePath(UInt32 id, std::string& path);
// After a rename or move through our calls: the path and every path below it
// now live under newPath (their ids stay).
void NodeRenamed(const std::string& oldPath, const std::string& newPath);
// After a delete: the path's id is forgotten (a new item there gets a new id).
void NodeDeleted(const std::string& path);

void MakeRef(UInt32 id, FSRef& ref);
// The node id of a reference; false when it is not one of ours.
bool RefID(const FSRef& ref, UInt32& id);
bool IsZeroRef(const FSRef& ref);

// ---- paths ----------------------------------------------------------------

std::string JoinPath(const std::string& folder, std::string_view name);
// Splits "/a/b" into "/a" and "b"; the root gives "/" and "".
void SplitPath(const std::string& path, std::string& folder, std::string& name);
// The canonical form of an item's path: absolute, its folder resolved
// (symbolic links, "." and ".."), the last component kept as it is. dirNFErr
// when the folder does not exist.
OSErr CanonicalItemPath(const std::string& path, std::string& out);
// The canonical path of a folder (resolved entirely); dirNFErr when it is no
// folder.
OSErr CanonicalFolderPath(const std::string& path, std::string& out);
// The node id of an item: folders by their resolved path (so that it is the
// id their contents name as parent), files by their path.
// The Mac name of an item (given by its canonical path): its name's own Mac
// form, else its stand-in name (StandInMacName with the item's node id).
std::string MacNameOfItem(const std::string& canonicalItemPath);
UInt32 ItemNodeID(const std::string& canonicalItemPath, bool isFolder);
// The path of a child of a folder given by a Mac name: the item whose
// stand-in name it is, else the disk name, or a differently composed disk
// name that has the same Mac form.
OSErr ChildPathForMacName(const std::string& folder, std::string_view macName, std::string& path);
struct ItemStatus;
// The same, with the status of the item found (StatItem's result in
// `statusErr`), for callers that examine the item next: the look for the
// name is its status call.
OSErr ChildItemForMacName(const std::string& folder, std::string_view macName, std::string& path,
                          ItemStatus& status, OSErr& statusErr);

// ---- the folder scan of this thread (FolderScan) --------------------------

// The canonical path of the folder being scanned when `path` names it as the
// scan was given or resolved; false otherwise.
bool ScannedFolderPath(const std::string& path, std::string& canonical);
// The canonical path of an item that lies directly in the folder being
// scanned, named through the folder as the scan was given or resolved;
// false otherwise.
bool ScannedItemPath(const std::string& path, std::string& canonical);
// True when the item lies in the folder being scanned and had no sidecar in
// its listing (nor got one from this thread since).
bool ScanKnowsNoSidecar(const std::string& itemPath);
// Notes that the item may have a sidecar from now on (and may change).
void ScanNoteSidecar(const std::string& itemPath);
// The next status asked for is read from the disk again, and what was read
// ahead is dropped: called wherever this layer changes an item.
void ScanForgetStatus();
// What a run keeps of the items it examined (the items without a sidecar)
// is forgotten: called by ScanForgetStatus, so wherever this layer changes an
// item, and at the end of the run.
void ForgetItemMemo();
// Whether a run that keeps what it resolves lives (CanonicalPathRun).
bool RunKeepsItems();
// Whether the run found the item without a sidecar since the last change
// made through this layer.
bool KnownWithoutSidecar(const std::string& itemPath);
// The birth time of an item of the scanned folder that is no link (known
// false when the file system keeps none); false when the scan has no answer
// and the caller asks the disk itself.
bool ScanBirthTime(const std::string& path, bool& known, struct statx_timestamp& btime);
// The status of an item, not following a link, and its birth time with it
// when the item is no link (`btimeRead`); a folder scan's item is answered
// by the scan, without the birth time.
int StatNoFollowTimed(const std::string& path, struct stat& st, bool& btimeRead, bool& btimeKnown,
                      struct statx_timestamp& btime);

// ---- item status ----------------------------------------------------------

struct ItemStatus {
    bool exists = false;
    bool isFolder = false;
    bool isLink = false;      // the item itself is a symbolic link
    bool dangling = false;    // ... whose target is missing
    struct stat st {};        // of the target when it exists, else of the link
    // The birth time, read with the status of an item that is no link
    // (btimeKnown false when the file system keeps none); not read for a
    // link or an item of a folder scan (ItemTimes asks then).
    bool btimeRead = false;
    bool btimeKnown = false;
    struct statx_timestamp btime {};
};
// noErr and status.exists for an existing item, fnfErr for a missing one (or
// a mapped error).
OSErr StatItem(const std::string& path, ItemStatus& status);
// The path an FSSpec names, as SpecToPath gives it, and the status of
// the item there (StatItem's result in `statusErr`).
OSErr SpecToItem(const FSSpec& spec, std::string& path, ItemStatus& status, OSErr& statusErr);
// The FSSpec of an item found at its canonical path (its folder's
// id and its Mac name), as PathToSpec gives it, without examining the disk.
void SpecOfExistingItem(const std::string& canonicalItemPath, FSSpec& spec);
// The node id of an item whose status is known: a folder that is no link is
// its own resolved path (its folder is resolved already), so it takes no
// look-up of the disk.
UInt32 ItemNodeID(const std::string& canonicalItemPath, const ItemStatus& status);

// ---- Finder information ---------------------------------------------------

// The 32 bytes of Finder information an item reports when it has no sidecar
// or its sidecar holds none: the type implied by its name and creator '????'
// for a file, all zero for a folder; the invisible flag for a name with a
// leading dot.
void ImpliedFinderInfo(const std::string& name, bool isFolder, UInt8 out[kFinderInfoSize]);
// The item's Finder information, lock and sidecar contents. ioErr for a
// damaged sidecar.
struct ItemInfo {
    UInt8 finderInfo[kFinderInfoSize] = {0};
    bool locked = false;
    bool hasSidecar = false;
    SidecarData sidecar;
};
OSErr LoadItemInfo(const std::string& path, bool isFolder, ItemInfo& info);
// Changes the sidecar of the item by `change` and writes it back (or removes
// it when nothing worth keeping is left). A damaged sidecar is left alone
// (ioErr).
template <class Change>
OSErr UpdateSidecar(const std::string& path, bool isFolder, Change change);

void FInfoToBytes(const FInfo& f, UInt8 out[16]);
FInfo BytesToFInfo(const UInt8 in[16]);
void FXInfoToBytes(const FXInfo& f, UInt8 out[16]);
FXInfo BytesToFXInfo(const UInt8 in[16]);
void DInfoToBytes(const DInfo& d, UInt8 out[16]);
DInfo BytesToDInfo(const UInt8 in[16]);
void DXInfoToBytes(const DXInfo& d, UInt8 out[16]);
DXInfo BytesToDXInfo(const UInt8 in[16]);

// ---- open files -----------------------------------------------------------

// Whether a file (by device and inode) is open through our calls, and for
// writing.
bool IsFileOpen(dev_t dev, ino_t ino, bool forWriting);

// ---- moving with sidecars -------------------------------------------------

// Renames from -> to without replacing an existing item (dupFNErr), and
// carries the sidecar along; on failure to move the sidecar the item is moved
// back. The node table follows.
OSErr MoveItem(const std::string& from, const std::string& to);
// Deletes a file (and its sidecar) or an empty folder.
OSErr DeleteItem(const std::string& path);
// Deletes a whole tree without following links (what a failed copy left, or
// the original of an item copied into the Trash); the first error is
// returned, the rest is still tried.
OSErr RemoveTree(const std::string& path, int depth = 0);

// Seconds since 2000 UTC (AppleDouble dates) <-> Unix time.
inline SInt32 UnixToAppleDoubleDate(std::time_t t) {
    const long long s = static_cast<long long>(t) - 946684800LL;
    if (s <= INT32_MIN || s > INT32_MAX) return kAppleDoubleUnknownDate;
    return static_cast<SInt32>(s);
}
inline std::time_t AppleDoubleDateToUnix(SInt32 d) { return static_cast<std::time_t>(d) + 946684800LL; }

// ---- template implementation ----------------------------------------------

template <class Change>
OSErr UpdateSidecar(const std::string& path, bool isFolder, Change change) {
    ItemInfo info;
    const OSErr err = LoadItemInfo(path, isFolder, info);
    if (err != noErr) return err;
    SidecarData data = info.sidecar;
    if (!data.hasFinderInfo) {
        std::memcpy(data.finderInfo, info.finderInfo, kFinderInfoSize);
        data.hasFinderInfo = true;
    }
    change(data);
    return WriteSidecar(path, data);
}

}  // namespace pv::files::detail
