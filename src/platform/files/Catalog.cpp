// Creating, deleting, renaming, moving and exchanging items, and their
// Finder information.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/detail/FilesInternal.h"

namespace pv::files::detail {
namespace {

// Byte shifts make the result the same on a host of either byte order, and p needs no alignment:
// 0x1234 is stored as 12 34.
void Put16(UInt8* p, UInt16 v) {
    p[0] = static_cast<UInt8>(v >> 8);
    p[1] = static_cast<UInt8>(v);
}
// High half first, so 0x00051607 becomes 00 05 16 07.
void Put32(UInt8* p, UInt32 v) {
    Put16(p, static_cast<UInt16>(v >> 16));
    Put16(p + 2, static_cast<UInt16>(v));
}
UInt16 Get16(const UInt8* p) { return static_cast<UInt16>((p[0] << 8) | p[1]); }
// The high half is widened to UInt32 before the shift; as a plain int, a value of 0x8000 or more
// would be shifted into the sign bit.
UInt32 Get32(const UInt8* p) { return (UInt32(Get16(p)) << 16) | Get16(p + 2); }

// Four bytes, v before h. The casts keep the bit pattern of negative coordinates: -1 is stored as
// FF FF, and the cast to short in GetPoint turns it back into -1.
void PutPoint(UInt8* p, const Point& pt) {
    Put16(p, static_cast<UInt16>(pt.v));
    Put16(p + 2, static_cast<UInt16>(pt.h));
}
Point GetPoint(const UInt8* p) {
    Point pt;
    pt.v = static_cast<short>(Get16(p));
    pt.h = static_cast<short>(Get16(p + 2));
    return pt;
}

// Renames without replacing an existing item.
int RenameNoReplace(const char* from, const char* to) {
    // With RENAME_NOREPLACE the kernel tests for the target and renames in a single step. Success
    // gives 0 and failure -1 with errno set, as with rename.
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    // EINVAL has two meanings here: the file system lacks the flag, or a folder is being moved
    // into itself. In the second case the plain rename below fails with EINVAL again, which
    // MoveItem reports as badMovErr.
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // File systems without the flag: test, then rename.
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone still counts as an existing
    // item. errno is set by hand because callers read it just as they do after the kernel's own
    // refusal.
    if (lstat(to, &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from, to);
}

std::string CatalogBaseName(const std::string& path) {
    std::string folder, name;
    SplitPath(path, folder, name);
    return name;
}

std::string FolderOf(const std::string& path) {
    std::string folder, name;
    SplitPath(path, folder, name);
    return folder;
}

}  // namespace

// Writes the first half of the 32 Finder-info bytes of a file: type at 0, creator at 4, flags at
// 8, location at 10, fdFldr at 14. The fields are stored one by one because the bytes are
// big-endian whatever the host uses. The array size in the parameter is not enforced by the
// language, so the caller must supply 16 bytes.
void FInfoToBytes(const FInfo& f, UInt8 out[16]) {
    Put32(out, f.fdType);
    Put32(out + 4, f.fdCreator);
    Put16(out + 8, f.fdFlags);
    PutPoint(out + 10, f.fdLocation);
    Put16(out + 14, static_cast<UInt16>(f.fdFldr));
}

// Exact inverse of FInfoToBytes; an offset changed in one must change in the other, or sidecars
// already on disk are misread.
FInfo BytesToFInfo(const UInt8 in[16]) {
    FInfo f;
    f.fdType = Get32(in);
    f.fdCreator = Get32(in + 4);
    f.fdFlags = Get16(in + 8);
    f.fdLocation = GetPoint(in + 10);
    f.fdFldr = static_cast<SInt16>(Get16(in + 14));
    return f;
}

// Second half of a file's Finder info, which callers place at offset 16 of the 32 bytes. Within
// the half: icon ID at 0, reserved words at 2, 4 and 6, script at 8, extended flags at 9, comment
// ID at 10, put-away folder at 12.
void FXInfoToBytes(const FXInfo& f, UInt8 out[16]) {
    Put16(out, static_cast<UInt16>(f.fdIconID));
    for (int i = 0; i < 3; ++i) Put16(out + 2 + 2 * i, static_cast<UInt16>(f.fdReserved[i]));
    out[8] = static_cast<UInt8>(f.fdScript);
    out[9] = static_cast<UInt8>(f.fdXFlags);
    Put16(out + 10, static_cast<UInt16>(f.fdComment));
    Put32(out + 12, static_cast<UInt32>(f.fdPutAway));
}

FXInfo BytesToFXInfo(const UInt8 in[16]) {
    FXInfo f;
    f.fdIconID = static_cast<SInt16>(Get16(in));
    for (int i = 0; i < 3; ++i) f.fdReserved[i] = static_cast<SInt16>(Get16(in + 2 + 2 * i));
    f.fdScript = static_cast<SInt8>(in[8]);
    f.fdXFlags = static_cast<SInt8>(in[9]);
    f.fdComment = static_cast<SInt16>(Get16(in + 10));
    f.fdPutAway = static_cast<SInt32>(Get32(in + 12));
    return f;
}

// The folder form of the first half. The window rectangle fills the eight bytes where a file has
// its type and creator, while the flags sit at offset 8 in both forms; ImpliedFinderInfo relies on
// that shared offset.
void DInfoToBytes(const DInfo& d, UInt8 out[16]) {
    Put16(out, static_cast<UInt16>(d.frRect.top));
    Put16(out + 2, static_cast<UInt16>(d.frRect.left));
    Put16(out + 4, static_cast<UInt16>(d.frRect.bottom));
    Put16(out + 6, static_cast<UInt16>(d.frRect.right));
    Put16(out + 8, d.frFlags);
    PutPoint(out + 10, d.frLocation);
    Put16(out + 14, static_cast<UInt16>(d.frView));
}

DInfo BytesToDInfo(const UInt8 in[16]) {
    DInfo d;
    d.frRect.top = static_cast<short>(Get16(in));
    d.frRect.left = static_cast<short>(Get16(in + 2));
    d.frRect.bottom = static_cast<short>(Get16(in + 4));
    d.frRect.right = static_cast<short>(Get16(in + 6));
    d.frFlags = Get16(in + 8);
    d.frLocation = GetPoint(in + 10);
    d.frView = static_cast<SInt16>(Get16(in + 14));
    return d;
}

// The folder form of the second half. Only the first eight bytes differ from FXInfo: scroll
// position at 0 and open chain at 4. Script, flags, comment and put-away fields have the same
// offsets in both.
void DXInfoToBytes(const DXInfo& d, UInt8 out[16]) {
    PutPoint(out, d.frScroll);
    Put32(out + 4, static_cast<UInt32>(d.frOpenChain));
    out[8] = static_cast<UInt8>(d.frScript);
    out[9] = static_cast<UInt8>(d.frXFlags);
    Put16(out + 10, static_cast<UInt16>(d.frComment));
    Put32(out + 12, static_cast<UInt32>(d.frPutAway));
}

DXInfo BytesToDXInfo(const UInt8 in[16]) {
    DXInfo d;
    d.frScroll = GetPoint(in);
    d.frOpenChain = static_cast<SInt32>(Get32(in + 4));
    d.frScript = static_cast<SInt8>(in[8]);
    d.frXFlags = static_cast<SInt8>(in[9]);
    d.frComment = static_cast<SInt16>(Get16(in + 10));
    d.frPutAway = static_cast<SInt32>(Get32(in + 12));
    return d;
}

// Builds the Finder info reported for an item that has none stored, from its name alone. A folder
// keeps zeros in the first eight bytes, since a type and creator there would read back as a window
// rectangle.
void ImpliedFinderInfo(const std::string& name, bool isFolder, UInt8 out[kFinderInfoSize]) {
    std::memset(out, 0, kFinderInfoSize);
    if (!isFolder) {
        Put32(out, ImpliedFileType(name));
        Put32(out + 4, kUnknownFileCode);
    }
    // Offset 8 holds the flags of files and folders alike, so one store serves both. Nothing else
    // has set flags yet, so the whole word can be written.
    if (!name.empty() && name[0] == '.') Put16(out + 8, kIsInvisible);
}

// Gathers the sidecar, the effective Finder info and the lock of an item. A missing sidecar is not
// an error, but a damaged one is, and then only the reset info and whatever ReadSidecar left in it
// are handed back.
OSErr LoadItemInfo(const std::string& path, bool isFolder, ItemInfo& info) {
    info = ItemInfo{};
    bool exists = false;
    const OSErr err = ReadSidecar(path, info.sidecar, &exists);
    if (err != noErr) return err;
    info.hasSidecar = exists;
    // A sidecar can exist just for a comment, a fork or the lock. Without a Finder-info entry the
    // name still decides, exactly as if there were no sidecar.
    if (exists && info.sidecar.hasFinderInfo) {
        std::memcpy(info.finderInfo, info.sidecar.finderInfo, kFinderInfoSize);
    } else {
        ImpliedFinderInfo(CatalogBaseName(path), isFolder, info.finderInfo);
    }
    // Both conditions matter: a sidecar without the file-info entry means an unlocked file.
    info.locked = info.sidecar.hasMacFileInfo && (info.sidecar.macFileInfo & 1);
    return noErr;
}

// Moves the item first and its sidecar second, so a refused move leaves the sidecars alone. An
// existing item at the target is not replaced. Renames and moves both end here, with the lock test
// left to the callers.
OSErr MoveItem(const std::string& from, const std::string& to) {
    if (from == to) return noErr;
    if (RenameNoReplace(from.c_str(), to.c_str()) != 0) {
        const int e = errno;
        if (e == EINVAL) return badMovErr;  // a folder into itself
        return ErrnoToOSErr(e);
    }
    // What the run knew before the move (asking for the paths forgets it).
    const bool fromHasNone = KnownWithoutSidecar(from), toHasNone = KnownWithoutSidecar(to);
    const std::string fromSidecar = SidecarPath(from);
    const std::string toSidecar = SidecarPath(to);
    struct stat st {};
    if (fromHasNone && toHasNone) {
        // Neither name has a sidecar: nothing to carry or to clear.
    } else if (!fromHasNone && lstat(fromSidecar.c_str(), &st) == 0) {
        // A plain rename replaces a stale sidecar already lying at the target, so this branch
        // needs no separate clearing.
        if (rename(fromSidecar.c_str(), toSidecar.c_str()) != 0) {
            // errno is saved first because the rename that puts the item back may change it.
            // Without that step the item would have its new name while its information stayed
            // under the old one.
            const int e = errno;
            rename(to.c_str(), from.c_str());
            return ErrnoToOSErr(e);
        }
        // Under its new name the item may need the sidecar no more: a file
        // written under a temporary name without an extension keeps its type
        // there until it gets its own name, whose extension implies the type.
        SidecarData data;
        bool exists = false;
        std::string folder, name;
        SplitPath(to, folder, name);
        // A sidecar that cannot be read fails the first test and is kept, so damaged data is not
        // thrown away by a move.
        if (ReadSidecar(to, data, &exists) == noErr && exists &&
            !SidecarNeeded(name, data, lstat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            unlink(toSidecar.c_str());
    } else if (!toHasNone && lstat(toSidecar.c_str(), &st) == 0) {
        // A sidecar left over from an item that is gone must not lend its
        // information to the item that now has the name.
        unlink(toSidecar.c_str());
    }
    // Reached only when the item has its new name; the error returns above skip it.
    NodeRenamed(from, to);
    return noErr;
}

// Deletes a file, a link or an empty folder, then its sidecar. The contents of a folder are not
// deleted with it.
OSErr DeleteItem(const std::string& path) {
    ItemStatus status;
    OSErr err = StatItem(path, status);
    if (err != noErr) return err;
    // A link to a folder takes the other branch, so the link itself is removed and the folder it
    // points to stays.
    if (status.isFolder && !status.isLink) {
        if (rmdir(path.c_str()) != 0) {
            const int e = errno;
            // POSIX lets a file system answer either code for a folder that is not empty.
            return (e == ENOTEMPTY || e == EEXIST) ? OSErr(fBsyErr) : ErrnoToOSErr(e);
        }
    } else {
        if (!status.isLink) {
            ItemInfo info;
            err = LoadItemInfo(path, false, info);
            // Only a lock that was actually read refuses the deletion; a file with a damaged
            // sidecar can still be deleted. Links skip this test and the one for open files.
            if (err == noErr && info.locked) return fLckdErr;
            // The file is looked up by device and inode, not by path, so the answer does not
            // depend on the name it is reached by.
            if (IsFileOpen(status.st.st_dev, status.st.st_ino, false)) return fBsyErr;
        }
        if (unlink(path.c_str()) != 0) return ErrnoToOSErr(errno);
    }
    // Done only once the item is gone, since any refusal above must leave its information intact.
    // The result is ignored because many items have no sidecar.
    unlink(SidecarPath(path).c_str());
    NodeDeleted(path);
    return noErr;
}

namespace {

// Creates an empty file, with a sidecar only if finderInfo points to 32 bytes; null leaves the
// file without one.
OSErr CreateFileAt(const std::string& path, const UInt8* finderInfo) {
    // O_EXCL makes an existing name fail instead of opening that file. The clean-up further down
    // can therefore remove the path knowing that this call created it.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return ErrnoToOSErr(errno);
    ScanForgetStatus();
    close(fd);
    unlink(SidecarPath(path).c_str());  // left over from an item that is gone
    if (finderInfo) {
        SidecarData data;
        data.hasFinderInfo = true;
        std::memcpy(data.finderInfo, finderInfo, kFinderInfoSize);
        // WriteSidecar decides whether the information is worth a file: a type that the name
        // already implies, with an unknown creator, leaves no sidecar behind.
        const OSErr err = WriteSidecar(path, data);
        if (err != noErr) {
            unlink(path.c_str());
            return err;
        }
    }
    return noErr;
}

OSErr CreateFolderAt(const std::string& path) {
    if (mkdir(path.c_str(), 0777) != 0) return ErrnoToOSErr(errno);
    // Must follow a successful mkdir. If the name were already taken, the sidecar would belong to
    // the existing item and has to stay.
    unlink(SidecarPath(path).c_str());
    return noErr;
}

// The path an FSSpec names and its status.
OSErr SpecItem(const FSSpec* spec, std::string& path, ItemStatus& status) {
    if (!spec) return paramErr;
    // Two results come back: the conversion of the spec itself and the status of the item it
    // names. A failed conversion is reported first, and a missing item comes out through the
    // second.
    OSErr statusErr = noErr;
    const OSErr err = SpecToItem(*spec, path, status, statusErr);
    return err != noErr ? err : statusErr;
}

// Counterpart of SpecItem for references: both give a path together with the status of an item
// that exists.
OSErr RefItem(const FSRef* ref, std::string& path, ItemStatus& status) {
    if (!ref) return paramErr;
    OSErr err = RefToPath(*ref, path);
    if (err != noErr) return err;
    return StatItem(path, status);
}

OSErr RenameInPlace(const std::string& path, const ItemStatus& status, const std::string& newDiskName,
                    std::string& newPath) {
    // The root has no parent folder in which it could get another name.
    if (path == "/") return paramErr;
    newPath = JoinPath(FolderOf(path), newDiskName);
    // Tested before the lock, so giving a locked file its present name succeeds.
    if (newPath == path) return noErr;
    // The lock concerns files only; folders and links go straight to the move. A sidecar that
    // cannot be read does not count as a lock.
    if (!status.isFolder && !status.isLink) {
        ItemInfo info;
        const OSErr err = LoadItemInfo(path, false, info);
        if (err == noErr && info.locked) return fLckdErr;
    }
    return MoveItem(path, newPath);
}

OSErr MoveInto(const std::string& path, const std::string& folder, std::string& newPath) {
    if (path == "/") return paramErr;
    std::string canonicalFolder;
    // The canonical form of the folder is needed for the comparison below: a differently spelled
    // path to the folder the item is already in should count as no move.
    OSErr err = CanonicalFolderPath(folder, canonicalFolder);
    if (err != noErr) return err;
    newPath = JoinPath(canonicalFolder, CatalogBaseName(path));
    if (newPath == path) return noErr;
    return MoveItem(path, newPath);
}

// Swaps the contents of two files while each name keeps its own Finder information, comment, dates
// and permissions. Everything that can refuse the exchange is checked before the first rename.
OSErr ExchangeFiles(const std::string& a, const std::string& b) {
    ItemStatus sa, sb;
    OSErr err = StatItem(a, sa);
    if (err == noErr) err = StatItem(b, sb);
    if (err != noErr) return err;
    if (sa.isFolder || sb.isFolder || sa.dangling || sb.dangling) return notAFileErr;
    // A rename cannot cross file systems, so both files must be on the same device.
    if (sa.st.st_dev != sb.st.st_dev) return diffVolErr;
    // The devices are known to be equal here, so an equal inode means both paths lead to the same
    // file and there is nothing to swap.
    if (sa.st.st_ino == sb.st.st_ino) return noErr;
    ItemInfo ia, ib;
    // Both sidecars are read before the disk changes. A damaged one stops the call while nothing
    // has to be undone, and the loaded data is used again for the rewriting at the end.
    err = LoadItemInfo(a, false, ia);
    if (err == noErr) err = LoadItemInfo(b, false, ib);
    if (err != noErr) return err;
    if (ia.locked || ib.locked) return fLckdErr;

    if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return ErrnoToOSErr(errno);
        // No atomic exchange on this file system: three renames through a
        // free name beside a.
        std::string temp;
        // Takes the first free name, for example "._pv-exchange-4711-0" for process 4711. If all
        // 1000 are taken, temp still names an existing item and RenameNoReplace fails before
        // either file has moved.
        for (int n = 0; n < 1000; ++n) {
            temp = JoinPath(FolderOf(a), "._pv-exchange-" + std::to_string(getpid()) + "-" + std::to_string(n));
            struct stat st {};
            if (lstat(temp.c_str(), &st) != 0) break;
        }
        if (RenameNoReplace(a.c_str(), temp.c_str()) != 0) return ErrnoToOSErr(errno);
        // The name a is free at this point. On failure a's contents return from temp, and b has
        // not moved.
        if (rename(b.c_str(), a.c_str()) != 0) {
            const int e = errno;
            rename(temp.c_str(), a.c_str());
            return ErrnoToOSErr(e);
        }
        if (rename(temp.c_str(), b.c_str()) != 0) {
            const int e = errno;
            // Undone in reverse order: a now holds b's contents, which go back first, and that
            // frees a for its own contents in temp.
            rename(a.c_str(), b.c_str());
            rename(temp.c_str(), a.c_str());
            return ErrnoToOSErr(e);
        }
    }
    // The contents moved; names, permissions and the sidecars' information
    // stay with the names, the resource forks go with the contents.
    ScanForgetStatus();
    // The path a now leads to the file that was b, so it receives the mode recorded for a earlier.
    // The mask drops the file-type bits: 0100644 becomes 0644.
    chmod(a.c_str(), sa.st.st_mode & 07777);
    chmod(b.c_str(), sb.st.st_mode & 07777);
    SidecarData da = ia.sidecar, db = ib.sidecar;
    // The loaded information, possibly implied by the name, is made explicit so that the sidecar
    // states it in full. WriteSidecar still leaves the file out when the result says nothing
    // beyond the name.
    if (!da.hasFinderInfo) {
        std::memcpy(da.finderInfo, ia.finderInfo, kFinderInfoSize);
        da.hasFinderInfo = true;
    }
    if (!db.hasFinderInfo) {
        std::memcpy(db.finderInfo, ib.finderInfo, kFinderInfoSize);
        db.hasFinderInfo = true;
    }
    // The forks are swapped between the two copies because each copy is written back under its old
    // name, while the contents have changed places.
    std::swap(da.resourceFork, db.resourceFork);
    err = WriteSidecar(a, da);
    // The second sidecar is written even if the first failed, so one error does not cost the other
    // file its information. The first error is the one reported.
    const OSErr err2 = WriteSidecar(b, db);
    return err != noErr ? err : err2;
}

OSErr DiskNameOfMac(ConstStr255Param name, std::string& diskName) {
    // The limit of 63 counts bytes of the Mac name, so it is tested before the conversion, which
    // may change the length.
    const std::string_view mac = PStringView(name);
    if (mac.size() > 63) return bdNamErr;
    return MacNameToDisk(mac, diskName);
}

OSErr FolderOfRef(const FSRef* parentRef, std::string& folder) {
    if (!parentRef) return paramErr;
    std::string parent;
    OSErr err = RefToPath(*parentRef, parent);
    if (err != noErr) return err;
    err = CanonicalFolderPath(parent, folder);
    // A parent that exists but is not a usable folder gets the error code of the FSRef calls
    // instead of the FSSpec one.
    return err == dirNFErr ? OSErr(errFSNotAFolder) : err;
}

void SpecOfPath(const std::string& path, FSSpec* spec) {
    if (!spec) return;
    // An item whose name does not fit an FSSpec yields a blank spec, not an error, so the calls
    // that create items still succeed for such names.
    if (PathToSpec(path, *spec) == bdNamErr) *spec = FSSpec{};
}

// The path of a new item with a Unicode name inside the folder parentRef.
OSErr NewItemPath(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, std::string& path) {
    // A null name is accepted only with length 0; the empty name then goes to UnicodeNameToDisk,
    // whose answer decides.
    if (nameLength && !name) return paramErr;
    std::string folder, diskName;
    OSErr err = FolderOfRef(parentRef, folder);
    if (err == noErr)
        err = UnicodeNameToDisk(std::u16string_view(reinterpret_cast<const char16_t*>(name), nameLength), diskName);
    if (err != noErr) return err;
    path = JoinPath(folder, diskName);
    return noErr;
}

// A new item gets the catalogue information asked for (it is removed again
// when that fails) and its reference and FSSpec are handed out.
OSErr FinishNewItem(const std::string& path, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo,
                    FSRef* newRef, FSSpec* newSpec) {
    // The reference is made first because FSSetCatalogInfo addresses the new item through it.
    FSRef ref;
    MakeRef(NodeID(path), ref);
    if (catalogInfo && whichInfo != kFSCatInfoNone) {
        const OSErr err = FSSetCatalogInfo(&ref, whichInfo, catalogInfo);
        if (err != noErr) {
            DeleteItem(path);
            return err;
        }
    }
    // The outputs are filled only from here on, so a failed call leaves the caller's newRef and
    // newSpec as they were.
    if (newRef) *newRef = ref;
    if (newSpec) *newSpec = FSSpec{};
    SpecOfPath(path, newSpec);
    return noErr;
}

}  // namespace
}  // namespace pv::files::detail

using namespace pv::files;
using namespace pv::files::detail;

// Unpacks the first 16 catalogue bytes as a file's information. They are big-endian, so they go
// through the same converter as sidecar bytes and must not be cast to a FileInfo.
FileInfo GetCatalogFileInfo(const FSCatalogInfo& info) {
    const FInfo f = BytesToFInfo(info.finderInfo);
    FileInfo out;
    out.fileType = f.fdType;
    out.fileCreator = f.fdCreator;
    out.finderFlags = f.fdFlags;
    out.location = f.fdLocation;
    out.reservedField = static_cast<UInt16>(f.fdFldr);
    return out;
}

// Replaces only the first 16 bytes; the extended information in the second half stays.
void SetCatalogFileInfo(FSCatalogInfo& info, const FileInfo& fileInfo) {
    FInfo f;
    f.fdType = fileInfo.fileType;
    f.fdCreator = fileInfo.fileCreator;
    f.fdFlags = fileInfo.finderFlags;
    f.fdLocation = fileInfo.location;
    f.fdFldr = static_cast<SInt16>(fileInfo.reservedField);
    FInfoToBytes(f, info.finderInfo);
}

// The caller must know that the item is a folder, as nothing in the bytes says so. A file's type
// 'TEXT' (54 45 58 54) read here would give a window top of 0x5445 and a left of 0x5854.
FolderInfo GetCatalogFolderInfo(const FSCatalogInfo& info) {
    const DInfo d = BytesToDInfo(info.finderInfo);
    FolderInfo out;
    out.windowBounds = d.frRect;
    out.finderFlags = d.frFlags;
    out.location = d.frLocation;
    out.reservedField = static_cast<UInt16>(d.frView);
    return out;
}

void SetCatalogFolderInfo(FSCatalogInfo& info, const FolderInfo& folderInfo) {
    DInfo d;
    d.frRect = folderInfo.windowBounds;
    d.frFlags = folderInfo.finderFlags;
    d.frLocation = folderInfo.location;
    d.frView = static_cast<SInt16>(folderInfo.reservedField);
    DInfoToBytes(d, info.finderInfo);
}

// The creator comes before the type in the parameters, but after it in FInfo and on disk. The
// script code is not used.
OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode) {
    if (!spec) return paramErr;
    std::string path;
    OSErr err = SpecToPath(*spec, path);
    if (err != noErr) return err;
    UInt8 fi[kFinderInfoSize] = {0};
    FInfo f;
    f.fdType = fileType;
    f.fdCreator = creator;
    FInfoToBytes(f, fi);
    return CreateFileAt(path, fi);
}

OSErr FSpDirCreate(const FSSpec* spec, ScriptCode, SInt32* createdDirID) {
    // Cleared before any check, so a call that fails early hands out 0 and not an old ID.
    if (createdDirID) *createdDirID = 0;
    if (!spec) return paramErr;
    std::string path;
    OSErr err = SpecToPath(*spec, path);
    if (err != noErr) return err;
    err = CreateFolderAt(path);
    if (err != noErr) return err;
    if (createdDirID) err = PathToDirID(path, *createdDirID);
    return err;
}

OSErr FSpDelete(const FSSpec* spec) {
    if (!spec) return paramErr;
    std::string path;
    const OSErr err = SpecToPath(*spec, path);
    if (err != noErr) return err;
    return DeleteItem(path);
}

// The item is looked up before the new name is examined, so a missing item is reported ahead of a
// bad name.
OSErr FSpRename(const FSSpec* spec, ConstStr255Param newName) {
    std::string path, diskName, newPath;
    ItemStatus status;
    OSErr err = SpecItem(spec, path, status);
    if (err == noErr) err = DiskNameOfMac(newName, diskName);
    if (err != noErr) return err;
    return RenameInPlace(path, status, diskName, newPath);
}

// dest names the destination folder itself, not the item's future place in it; the item keeps its
// name.
OSErr FSpCatMove(const FSSpec* source, const FSSpec* dest) {
    std::string path, folder, newPath;
    ItemStatus status, destStatus;
    OSErr err = SpecItem(source, path, status);
    if (err != noErr) return err;
    err = SpecItem(dest, folder, destStatus);
    // SpecItem reports any missing item as fnfErr; for the destination that means a missing
    // folder, and callers can thus tell it from a missing source.
    if (err == fnfErr) return dirNFErr;
    if (err != noErr) return err;
    if (!destStatus.isFolder) return dirNFErr;
    return MoveInto(path, folder, newPath);
}

// The statuses are fetched only to be sure both items exist; ExchangeFiles takes fresh ones for
// its own checks.
OSErr FSpExchangeFiles(const FSSpec* source, const FSSpec* dest) {
    std::string a, b;
    ItemStatus sa, sb;
    OSErr err = SpecItem(source, a, sa);
    if (err == noErr) err = SpecItem(dest, b, sb);
    if (err != noErr) return err;
    return ExchangeFiles(a, b);
}

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec) {
    std::string path;
    OSErr err = NewItemPath(parentRef, nameLength, name, path);
    // No Finder information is passed, so the file starts without a sidecar; FinishNewItem adds
    // what catalogInfo asks for.
    if (err == noErr) err = CreateFileAt(path, nullptr);
    if (err == noErr) err = FinishNewItem(path, whichInfo, catalogInfo, newRef, newSpec);
    return err;
}

OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID) {
    std::string path;
    OSErr err = NewItemPath(parentRef, nameLength, name, path);
    if (err == noErr) err = CreateFolderAt(path);
    if (err == noErr) err = FinishNewItem(path, whichInfo, catalogInfo, newRef, newSpec);
    // Set only after complete success, from the same NodeID that FinishNewItem used for the
    // reference.
    if (err == noErr && newDirID) *newDirID = NodeID(path);
    return err;
}

OSErr FSDeleteObject(const FSRef* ref) {
    if (!ref) return paramErr;
    std::string path;
    const OSErr err = RefToPath(*ref, path);
    if (err != noErr) return err;
    return DeleteItem(path);
}

OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding,
                      FSRef* newRef) {
    if (nameLength && !name) return paramErr;
    std::string path, diskName, newPath;
    ItemStatus status;
    OSErr err = RefItem(ref, path, status);
    if (err == noErr)
        err = UnicodeNameToDisk(std::u16string_view(reinterpret_cast<const char16_t*>(name), nameLength), diskName);
    if (err == noErr) err = RenameInPlace(path, status, diskName, newPath);
    if (err != noErr) return err;
    // The reference is built from the path after the rename, so it matches the item under its new
    // name even when that equals the old one.
    if (newRef) MakeRef(NodeID(newPath), *newRef);
    return noErr;
}

OSErr FSMoveObject(const FSRef* ref, const FSRef* destDirectory, FSRef* newRef) {
    std::string path, folder, newPath;
    ItemStatus status;
    OSErr err = RefItem(ref, path, status);
    // Resolved before anything moves; a destination that is not a folder gives errFSNotAFolder
    // through FolderOfRef.
    if (err == noErr) err = FolderOfRef(destDirectory, folder);
    if (err == noErr) err = MoveInto(path, folder, newPath);
    if (err != noErr) return err;
    if (newRef) MakeRef(NodeID(newPath), *newRef);
    return noErr;
}

OSErr FSExchangeObjects(const FSRef* ref, const FSRef* destRef) {
    std::string a, b;
    ItemStatus sa, sb;
    OSErr err = RefItem(ref, a, sa);
    if (err == noErr) err = RefItem(destRef, b, sb);
    if (err != noErr) return err;
    return ExchangeFiles(a, b);
}

namespace {

// Common lookup of the two getters. Folders are refused because their 32 bytes hold DInfo and
// DXInfo, which would be misread as a file's type and creator.
OSErr FileInfoOf(const FSSpec* spec, std::string& path, ItemInfo& info) {
    ItemStatus status;
    OSErr err = SpecItem(spec, path, status);
    if (err != noErr) return err;
    if (status.isFolder) return notAFileErr;
    return LoadItemInfo(path, false, info);
}

// Common path of the setters and the lock calls: it finds the file, refuses folders, and hands the
// change to UpdateSidecar. Each caller supplies only the edit of the sidecar data.
template <class Change>
OSErr ChangeFileSidecar(const FSSpec* spec, Change change) {
    std::string path;
    ItemStatus status;
    OSErr err = SpecItem(spec, path, status);
    if (err != noErr) return err;
    if (status.isFolder) return notAFileErr;
    return UpdateSidecar(path, false, change);
}

}  // namespace

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo) {
    if (!fndrInfo) return paramErr;
    *fndrInfo = FInfo{};
    std::string path;
    ItemInfo info;
    // The output was blanked beforehand, so a caller that ignores the error sees an empty FInfo
    // and not leftovers.
    const OSErr err = FileInfoOf(spec, path, info);
    if (err != noErr) return err;
    *fndrInfo = BytesToFInfo(info.finderInfo);
    return noErr;
}

OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* fndrInfo) {
    if (!fndrInfo) return paramErr;
    // Only the first 16 bytes are edited; the FXInfo half keeps what it held.
    return ChangeFileSidecar(spec, [&](SidecarData& d) { FInfoToBytes(*fndrInfo, d.finderInfo); });
}

OSErr FSpGetFXInfo(const FSSpec* spec, FXInfo* fndrInfo) {
    if (!fndrInfo) return paramErr;
    *fndrInfo = FXInfo{};
    std::string path;
    ItemInfo info;
    const OSErr err = FileInfoOf(spec, path, info);
    if (err != noErr) return err;
    *fndrInfo = BytesToFXInfo(info.finderInfo + 16);
    return noErr;
}

OSErr FSpSetFXInfo(const FSSpec* spec, const FXInfo* fndrInfo) {
    if (!fndrInfo) return paramErr;
    // The offset of 16 leaves type, creator and flags in the first half untouched.
    return ChangeFileSidecar(spec, [&](SidecarData& d) { FXInfoToBytes(*fndrInfo, d.finderInfo + 16); });
}

OSErr FSpSetFLock(const FSSpec* spec) {
    return ChangeFileSidecar(spec, [](SidecarData& d) {
        // LoadItemInfo counts a file as locked only if the entry is present and bit 0 is set, so
        // both are needed here. The other bits keep their values.
        d.hasMacFileInfo = true;
        d.macFileInfo |= 1u;
    });
}

OSErr FSpRstFLock(const FSSpec* spec) {
    // Clears bit 0 alone: 0x80000001 becomes 0x80000000. The entry is not marked as present, so
    // unlocking a file that has none adds nothing to its sidecar.
    return ChangeFileSidecar(spec, [](SidecarData& d) { d.macFileInfo &= ~1u; });
}
