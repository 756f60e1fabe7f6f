// File and folder services over the File Manager.
#include "bridges/PrvFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <span>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridges/PrvMemory.h"
#include "bridges/PrvNames.h"
#include "foundation/Aliases.h"
#include "foundation/FSRefLibrary.h"
#include "foundation/FileHelpers.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/Ownership.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"

namespace {

constexpr OSType kAliasResourceType = FourCC("alis");
constexpr OSType kApplicationType = FourCC("APPL");
// The comparison in PrvGetIndVolumeInfo is strict, so a volume of exactly this size does not count
// as large.
constexpr UInt64 kSmallVolumeBytes = 2097152;

// Guards g_wait, which SetDeleteWaitForTesting writes and WaitTicks copies.
std::mutex g_waitMutex;
std::function<void(SInt32)> g_wait;

// The hook is copied under the lock and called after the lock is released. std::mutex is not
// recursive, so a hook that itself calls SetDeleteWaitForTesting would deadlock if it ran inside
// the locked block.
void WaitTicks(SInt32 ticks) {
    std::function<void(SInt32)> wait;
    {
        std::lock_guard<std::mutex> lock(g_waitMutex);
        wait = g_wait;
    }
    if (wait) {
        wait(ticks);
        return;
    }
    // A tick is a sixtieth of a second. The division is in whole numbers: 10 ticks give 10000 / 60
    // = 166 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(ticks * 1000 / 60));
}

// Looks the item up by name in its parent folder. The block keeps a pointer to the caller's name
// buffer, so that buffer must live as long as pb is used; this is why the name is a parameter and
// not a local.
OSErr ReadEntry(const FSSpec& spec, CInfoPBRec& pb, Str63& name) {
    name = spec.name;
    pb = CInfoPBRec();
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = spec.vRefNum;
    pb.hFileInfo.ioDirID = spec.parID;
    // Index 0 makes the call go by name and directory id; a positive index would list the folder's
    // entries instead.
    pb.hFileInfo.ioFDirIndex = 0;
    return PBGetCatInfoUncountedSync(&pb);
}

// Files and folders share one parameter block with two layouts. This bit tells which layout the
// File Manager filled, so it is tested before any field that differs between them is read.
bool EntryIsFolder(const CInfoPBRec& pb) { return (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0; }

UInt16 EntryFlags(const CInfoPBRec& pb) {
    return EntryIsFolder(pb) ? pb.dirInfo.ioDrUsrWds.frFlags : pb.hFileInfo.ioFlFndrInfo.fdFlags;
}

// The FSSpec names a folder (or anything) that exists: its kind.
bool ItemExists(const FSSpec& spec, bool& isFolder) {
    CInfoPBRec pb;
    Str63 name;
    if (ReadEntry(spec, pb, name) != noErr) return false;
    isFolder = EntryIsFolder(pb);
    return true;
}

// The data fork's first bytes (at most `want`).
OSErr ReadForkStart(const FSRef& ref, void* buffer, ByteCount want, ByteCount& got) {
    // A fork shorter than the wanted length ends in eofErr with the bytes it did have in the
    // buffer. Callers that can use a short read should therefore look at got as well as the
    // status.
    got = 0;
    SInt16 fork = 0;
    OSErr err = FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork);
    if (err != noErr) return err;
    err = FSReadFork(fork, fsFromStart, 0, want, buffer, &got);
    FSCloseFork(fork);
    return err;
}

// Step 3 of resolving: the file's 'alis' resource. Returns true when the
// resource decided the answer (result and target set); false when the file
// is to be read as a symbolic-link file.
bool ResolveByAliasResource(const FSSpec& spec, FSSpec& target, SInt32& isFolder, OSErr& result) {
    // A false from any of these early steps is no error to the caller: PrvResolveAliasFile then
    // tries the data fork as a link text.
    std::string path;
    if (pv::files::SpecToPath(spec, path) != noErr) return false;
    std::vector<UInt8> fork;
    if (pv::files::ReadResourceFork(path, fork) != noErr || fork.empty()) return false;
    // The fork is read into a map of its own, so that a file the program has
    // open as a resource file is not closed under it.
    const ResFileRefNum saved = CurResFile();
    // Opening makes the new map the current resource file, so the previous one is noted before and
    // put back on both ways out.
    const ResFileRefNum file = pv::res::OpenResourceBytes(fork, fsRdPerm);
    if (file == kResFileNotOpened) {
        UseResFile(saved);
        return false;
    }
    bool decided = false;
    // The Get1 form searches the current file alone, so an 'alis' resource in another open file
    // cannot be picked up. Index 1 takes the first one whatever its id.
    Handle alias = Get1IndResource(kAliasResourceType, 1);
    if (alias) {
        const Size size = GetHandleSize(alias);
        std::optional<pv::aliases::AliasRecord> record;
        // An empty resource leaves the record unset, which below counts as not matched and gives
        // the alias file itself.
        if (size > 0)
            record = pv::aliases::ReadAliasRecord(
                std::span<const UInt8>(reinterpret_cast<const UInt8*>(*alias), static_cast<std::size_t>(size)));
        FSSpec found;
        if (!record || pv::aliases::ResolveAliasRecord(*record, found) != noErr) {
            // Not matched: the alias file itself is the target, so that a
            // caller never goes on with an unset FSSpec.
            target = spec;
            result = noErr;
            decided = true;
        } else {
            // When the record resolves to an item that no longer exists, decided stays false and
            // the file is tried as a symbolic-link file.
            bool folder = false;
            if (ItemExists(found, folder)) {
                target = found;
                // Only ever set to 1 here; PrvResolveAliasFile has put it to 0 beforehand.
                if (folder) isFolder = 1;
                result = noErr;
                decided = true;
            }
        }
    }
    // Closing the map releases its resources, the alias handle among them, so this comes after the
    // last use of that handle.
    CloseResFile(file);
    UseResFile(saved);
    return decided;
}

// Step 4 of resolving: the data fork holds the target's path.
OSErr ResolveSymbolicLinkFile(const FSSpec& spec, FSSpec& target, SInt32& isFolder) {
    SInt16 refNum = 0;
    OSErr err = FSpOpenDF(&spec, fsRdPerm, &refNum);
    if (err != noErr) return err;
    char buffer[kPrvMaxLinkText];
    // Holds the wanted length on the way in and the bytes really read on the way out.
    SInt32 count = kPrvMaxLinkText;
    err = FSRead(refNum, &count, buffer);
    FSClose(refNum);
    // A link text shorter than the buffer makes FSRead report eofErr although the text is
    // complete. The status is therefore not tested here; the count decides, and an empty fork
    // fails below.
    std::string text(buffer, static_cast<std::size_t>(count < 0 ? 0 : count));
    // The text ends at its first zero byte, so padding after the path is ignored.
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    std::fprintf(stderr, "[PV] Try to resolve symbolic link %s\n", text.c_str());
    std::fflush(stderr);
    if (count <= 0) return err != noErr ? err : OSErr(eofErr);

    std::string path;
    if (text[0] == '/') {
        path = text;
    } else {
        // Relative to the link's own folder; each leading "../" goes up one.
        std::string linkPath;
        err = pv::files::SpecToPath(spec, linkPath);
        if (err != noErr) return err;
        std::string folder = linkPath.substr(0, linkPath.rfind('/'));
        // For a link /a/b/link with the text "../c/d", folder starts as "/a/b" and becomes "/a",
        // the text becomes "c/d", and the path is "/a/c/d". Steps beyond the root leave folder
        // empty, so the path then starts at "/".
        while (text.size() > 3 && text.compare(0, 3, "../") == 0) {
            const std::size_t slash = folder.rfind('/');
            folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
            text.erase(0, 3);
        }
        path = folder + "/" + text;
    }
    FSSpec found;
    err = pv::files::PathToSpec(path, found);
    bool folder = false;
    // A path can convert to an FSSpec though nothing stands there, so existence is checked
    // separately.
    if (err == noErr && !ItemExists(found, folder)) err = fnfErr;
    // On failure the caller's target and isFolder keep the values they had.
    if (err == noErr) {
        target = found;
        isFolder = folder ? 1 : 0;
    }
    std::fprintf(stderr, "[PV] Result %d\n", err);
    std::fflush(stderr);
    return err;
}

}  // namespace

// ---- Whole data forks

OSErr PrvReadDataFork(const FSRef& ref, Ptr& data, SInt32& length) {
    data = nullptr;
    length = 0;
    SInt16 fork = 0;
    OSErr err = FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork);
    if (err != noErr) return err;
    SInt64 size = 0;
    err = FSGetForkSize(fork, &size);
    // The length is handed out as a signed 32-bit number, so 0x7FFFFFFF bytes is the largest fork
    // accepted. The test must come before the cast in the allocation, which would cut a larger
    // size.
    if (err == noErr && (size < 0 || size > 0x7FFFFFFF)) err = memFullErr;
    Ptr block = nullptr;
    if (err == noErr) {
        block = PrvNewPtrClear(static_cast<SInt32>(size));
        if (!block) err = memFullErr;
    }
    ByteCount got = 0;
    // An empty fork skips the read but still gets its block, so success with length 0 is a valid
    // result.
    if (err == noErr && size > 0) err = FSReadFork(fork, fsFromStart, 0, static_cast<ByteCount>(size), block, &got);
    FSCloseFork(fork);
    if (err != noErr) {
        PrvDisposePtr(&block);
        return err;
    }
    // The block passes to the caller here, who must dispose of it. The outputs are set only after
    // everything succeeded.
    data = block;
    length = static_cast<SInt32>(got);
    return noErr;
}

OSErr PrvReadFileData(const FSSpec& spec, Ptr& data, SInt32& length) {
    data = nullptr;
    length = 0;
    FSSpec target = spec;
    SInt32 isFolder = 0;
    // Depth 0 switches off the repeated resolving in PrvResolveAliasFile, so an alias that leads
    // to another alias file is read as that file.
    OSErr err = PrvResolveAliasFile(spec, target, isFolder, 0);
    if (err != noErr) return err;
    FSRef ref;
    err = FSpMakeFSRef(&target, &ref);
    if (err != noErr) return err;
    return PrvReadDataFork(ref, data, length);
}

// ---- Alias and symbolic-link files

OSErr PrvResolveAliasFile(const FSSpec& spec, FSSpec& target, SInt32& isFolder, SInt32 depth) {
    // Tested before the item is looked at, so even a plain item fails beyond the limit. Starting
    // at depth 1 with each alias leading to another folder, calls run at depths 1 to 5; the target
    // of the fifth alias is asked for at depth 6 and gives fnfErr. This also ends circles of
    // aliases.
    if (depth > kPrvMaxAliasDepth) return fnfErr;
    CInfoPBRec pb;
    Str63 name;
    OSErr err = ReadEntry(spec, pb, name);
    if (err != noErr) return err;
    // isFolder is left alone on purpose: when this call is the last of a chain, it still holds
    // what the previous step found out about this same item.
    if (!(EntryFlags(pb) & kIsAlias)) {
        target = spec;
        return noErr;
    }
    isFolder = 0;
    OSErr result = noErr;
    if (!ResolveByAliasResource(spec, target, isFolder, result))
        result = ResolveSymbolicLinkFile(spec, target, isFolder);
    // A target in the same folder as its alias is returned as it is, even when it is itself an
    // alias file.
    if (result == noErr && depth != 0 && (target.vRefNum != spec.vRefNum || target.parID != spec.parID)) {
        // The copy is needed because target is also the output: passed as both arguments, spec and
        // target would be the same object, and writing the result would change the input during
        // the work.
        const FSSpec next = target;
        return PrvResolveAliasFile(next, target, isFolder, depth + 1);
    }
    return result;
}

// ---- Deleting

OSErr PrvDeleteFile(const FSSpec& spec) {
    if (spec.name.empty() && spec.parID == 0) return paramErr;  // never the working folder as a whole
    for (SInt32 i = 0; i < kPrvDeleteTries; ++i) {
        const OSErr err = FSpDelete(&spec);
        // Success and every error other than busy end the loop at once. Only a busy file is tried
        // again, for about 1.7 seconds in all (10 waits of 166 ms).
        if (err != kPrvBusyStatus) return err;
        WaitTicks(kPrvDeleteWaitTicks);
    }
    // ItemInDenPapierkorb never deletes in its turn, so the two cannot call
    // each other without end.
    return ItemInDenPapierkorb(spec);
}

// ---- Exchanging and renaming

OSErr PrvExchangeFiles(FSSpec& spec1, FSSpec& spec2) {
    FSRef ref1, ref2;
    OSErr err = FSpMakeFSRef(&spec1, &ref1);
    if (err == noErr) err = FSpMakeFSRef(&spec2, &ref2);
    if (err != noErr) return err;
    FSRef new1, new2;
    err = PrvExchangeObjects(&ref1, &ref2, &new1, &new2);
    if (err != noErr) return err;
    FSSpec s1, s2;
    // The exchange has already happened, so a reference that cannot be turned back into an FSSpec
    // is no failure: that FSSpec just keeps its old value.
    if (PrvRefToSpec(&new1, &s1) == noErr) spec1 = s1;
    if (PrvRefToSpec(&new2, &s2) == noErr) spec2 = s2;
    return noErr;
}

SInt32 PrvVolumeSupportsExchange(SInt16 volume) {
    GetVolParmsInfoBuffer parms;
    if (FSGetVolumeParms(volume, &parms, sizeof parms) != noErr) return 0;
    return (static_cast<UInt32>(parms.vMExtendedAttributes) & (1u << bSupportsFSExchangeObjects)) ? 1 : 0;
}

OSErr PrvRenameUnicode(FSSpec& spec, const HFSUniStr255& name, SInt16 replace) {
    // The name's array holds 255 units; a larger length would make the calls below read past its
    // end.
    if (name.length > 255) return paramErr;
    FSRef ref;
    OSErr err = FSpMakeFSRef(&spec, &ref);
    if (err != noErr) return err;
    FSRef renamed;
    err = FSRenameUnicode(&ref, name.length, name.unicode, kTextEncodingUnknown, &renamed);
    // The plain rename is tried first, and only a name clash leads to the replacing branch. Other
    // errors fall through to the test after it.
    if (err == dupFNErr) {
        if (!replace) return dupFNErr;
        HFSUniStr255 own;
        FSRef parent;
        err = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, &own, nullptr, &parent);
        if (err != noErr) return err;
        // The clash may be with the item itself. Without this test, other would refer to the very
        // item being renamed, and the fallback below would delete it.
        if (own.length == name.length &&
            std::equal(own.unicode, own.unicode + own.length, name.unicode))
            return noErr;
        FSRef other;
        err = FSMakeFSRefUnicode(&parent, name.length, name.unicode, kTextEncodingUnknown, &other);
        if (err != noErr) return err;
        // A file takes the other file's place in one step (there is never a
        // moment without either), with its permissions and owner; a file
        // its owner made read-only is not replaced.
        std::string own_path, other_path;
        // Both items must be regular files for the one-step replacement. lstat does not follow
        // symbolic links, so a link on either side, like a folder, takes the delete-and-rename
        // route further down.
        struct stat st {};
        if (pv::files::RefToPath(ref, own_path) == noErr && pv::files::RefToPath(other, other_path) == noErr &&
            lstat(other_path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && lstat(own_path.c_str(), &st) == 0 &&
            S_ISREG(st.st_mode)) {
            if (pv::files::IsReadOnlyFile(other_path)) return wrPermErr;
            // The file is on the disk before it takes the other's place.
            if (const int fd = open(own_path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
                fsync(fd);
                close(fd);
            }
            // Must come before the rename: afterwards the replaced file is gone and its
            // permissions and owner can no longer be read.
            pv::files::CopyOwnership(other_path, own_path);
            if (rename(own_path.c_str(), other_path.c_str()) != 0) return pv::files::ErrnoToOSErr(errno);
            // The AppleDouble sidecar must go with its file. If the renamed file has one, it takes
            // the place of the other's; if not, the old sidecar is removed, or its resource fork
            // and Finder data would attach to the new contents.
            const std::string own_sidecar = pv::files::SidecarPath(own_path);
            const std::string other_sidecar = pv::files::SidecarPath(other_path);
            if (lstat(own_sidecar.c_str(), &st) == 0) {
                rename(own_sidecar.c_str(), other_sidecar.c_str());
            } else {
                unlink(other_sidecar.c_str());
            }
            FSSpec moved;
            if (pv::files::PathToSpec(other_path, moved) == noErr) spec = moved;
            return noErr;
        }
        // Reached when either item is not a regular file or a path could not be had. A folder that
        // still has contents cannot be deleted, and its status is returned with the item not yet
        // renamed.
        err = FSDeleteObject(&other);
        if (err != noErr) return err;
        err = FSRenameUnicode(&ref, name.length, name.unicode, kTextEncodingUnknown, &renamed);
    }
    if (err != noErr) return err;
    FSSpec refreshed;
    FSGetCatalogInfo(&renamed, kFSCatInfoNone, nullptr, nullptr, &refreshed, nullptr);
    spec = refreshed;
    return noErr;
}

// ---- Names

OSErr PrvGetLongName(const FSSpec& spec, HFSUniStr255& name, SInt32& exists, StringPtr buffer) {
    name.length = 0;
    exists = 0;
    if (buffer) buffer[0] = 0;
    // The reference is made only for an item that exists: its name is then
    // the Unicode form of the disk name it stands at.
    FSRef ref;
    std::string path;
    OSErr err = FSpMakeFSRef(&spec, &ref);
    if (err == noErr) err = pv::files::RefToPath(ref, path);
    if (err != noErr) {
        name.length = 0;
        return err;
    }
    const std::size_t slash = path.rfind('/');
    // The root has nothing after its slash, so it gets the volume's name. Otherwise the part after
    // the last slash counts: "/a/b.txt" gives "b.txt".
    const std::u16string unicode = pv::files::DiskNameToUnicode(
        path == "/" ? std::string(kPVVolumeName) : path.substr(slash == std::string::npos ? 0 : slash + 1));
    name = HFSUniStr255{};
    // Names longer than the 255 units of the structure are cut to fit.
    name.length = static_cast<UInt16>(std::min<std::size_t>(unicode.size(), 255));
    std::copy(unicode.begin(), unicode.begin() + name.length, name.unicode);
    exists = 1;
    if (buffer) PrvHFSUniStrToPString(&name, buffer);
    return noErr;
}

void PrvGetLongNameUTF8(const FSSpec& spec, HFSUniStr255& name, SInt32& exists, StringPtr buffer) {
    // No buffer is passed on, so the Mac Roman form is not written first. The status is dropped;
    // exists tells the caller whether the name was found.
    PrvGetLongName(spec, name, exists, nullptr);
    if (buffer) {
        buffer[0] = 0;
        if (exists) {
            CFStringRef s = PrvCreateCFStringFromHFSUniStr(&name);
            if (s) {
                PrvCFStringToPString(s, buffer, kCFStringEncodingUTF8);
                CFRelease(s);
            }
        }
    }
}

OSErr PrvGetDisplayName(const FSSpec& spec, StringPtr buffer, CFStringRef& displayName) {
    displayName = nullptr;
    // Str31 limits the name to 31 characters. It goes into the buffer before any call that can
    // fail, so the caller has a name to show even when an error is returned.
    const Str31 own(spec.name);
    // The extra byte is the length byte at the front of a Pascal string.
    if (buffer) std::memcpy(buffer, own.data, static_cast<std::size_t>(own.length()) + 1);
    FSRef ref;
    OSErr err = FSpMakeFSRef(&spec, &ref);
    FSCatalogInfo info;
    HFSUniStr255 name;
    if (err == noErr)
        err = FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, &name, nullptr, nullptr);
    if (err != noErr) return err;
    std::u16string shown(reinterpret_cast<const char16_t*>(name.unicode), name.length);
    const bool folder = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    if (!folder && (GetCatalogFileInfo(info).finderFlags & kIsHiddenExtension)) {
        // Only the last extension goes: "photo.tar.gz" shows as "photo.tar". A dot in first place
        // is kept, as ".profile" would otherwise show as nothing.
        const std::size_t dot = shown.rfind(u'.');
        if (dot != std::u16string::npos && dot > 0) shown.resize(dot);
    }
    displayName = CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(shown.data()),
                                               static_cast<CFIndex>(shown.size()));
    if (buffer && displayName) {
        PrvCFStringToPString(displayName, buffer, kCFStringEncodingMacRoman);
        // If the conversion left the buffer empty, the FSSpec's own name is put back.
        if (buffer[0] == 0) std::memcpy(buffer, own.data, static_cast<std::size_t>(own.length()) + 1);
    }
    return noErr;
}

// ---- Applications and packages

OSErr PrvGetItemTypeCreator(const FSRef& ref, SInt32& isApplication, SInt32& isPackage, OSType& fileType,
                            OSType& creator) {
    isApplication = 0;
    isPackage = 0;
    FSCatalogInfo info;
    HFSUniStr255 name;
    const OSErr err = FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo | kFSCatInfoPermissions,
                                       &info, &name, nullptr, nullptr);
    if (err != noErr) return err;
    if (info.nodeFlags & kFSNodeIsDirectoryMask) {
        std::string utf8 =
            pv::text::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(name.unicode), name.length));
        // Lowers ASCII letters only, so the bytes of multi-byte UTF-8 characters stay as they are
        // and ".APP" is recognised too.
        for (char& c : utf8) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
        // The size test demands at least one character before the extension: a folder named just
        // ".app" is not an application.
        const bool appName = utf8.size() > 4 && utf8.compare(utf8.size() - 4, 4, ".app") == 0;
        const bool bundle = (GetCatalogFolderInfo(info).finderFlags & kHasBundle) != 0;
        // The bundle flag alone makes a package but not an application; the ".app" ending makes
        // both.
        isPackage = (appName || bundle) ? 1 : 0;
        isApplication = appName ? 1 : 0;
        fileType = 0;
        creator = 0;
    } else {
        const FileInfo fi = GetCatalogFileInfo(info);
        fileType = fi.fileType;
        creator = fi.fileCreator;
        // The third permissions word is used as the file's mode. Any execute bit is enough, for
        // owner, group or others: 0755 passes, 0644 does not.
        isApplication = (fileType == kApplicationType || (info.permissions[2] & 0111) != 0) ? 1 : 0;
    }
    // An executable file of another type comes here too. It keeps its own type and creator unless
    // the lookup below succeeds.
    if (isApplication && fileType != kApplicationType) {
        static const UniChar kContents[] = {'C', 'o', 'n', 't', 'e', 'n', 't', 's'};
        static const UniChar kPkgInfo[] = {'P', 'k', 'g', 'I', 'n', 'f', 'o'};
        FSRef contents, pkgInfo;
        // The 8 and 7 are the lengths of the two names in units; the arrays have no terminating
        // zero.
        if (FSMakeFSRefUnicode(&ref, 8, kContents, kTextEncodingUnknown, &contents) == noErr &&
            FSMakeFSRefUnicode(&contents, 7, kPkgInfo, kTextEncodingUnknown, &pkgInfo) == noErr) {
            UInt8 bytes[8] = {0};
            ByteCount got = 0;
            ReadForkStart(pkgInfo, bytes, sizeof bytes, got);
            // The count decides, not the status: with fewer than 8 bytes both codes keep the
            // values set above.
            if (got == 8) {
                // The first byte is the highest, whatever the machine's byte order: 'A', 'P', 'P',
                // 'L' give 0x4150504C.
                fileType = (OSType(bytes[0]) << 24) | (OSType(bytes[1]) << 16) | (OSType(bytes[2]) << 8) | bytes[3];
                creator = (OSType(bytes[4]) << 24) | (OSType(bytes[5]) << 16) | (OSType(bytes[6]) << 8) | bytes[7];
            }
        }
    }
    return noErr;
}

// ---- Folders

OSErr PrvGetFolderDirID(const FSSpec& spec, SInt32& dirID) {
    dirID = 0;
    CInfoPBRec pb;
    Str63 name;
    const OSErr err = ReadEntry(spec, pb, name);
    if (err != noErr) return err;
    if (!EntryIsFolder(pb)) return dirNFErr;
    // After the call this is the folder's own id, while ReadEntry had put the parent's id into the
    // request.
    dirID = pb.dirInfo.ioDrDirID;
    return noErr;
}

OSErr PrvMakeChildFSRef(const FSRef& parent, const HFSUniStr255& name, FSRef& ref) {
    ref = FSRef{};
    if (name.length > 255) return paramErr;
    return FSMakeFSRefUnicode(&parent, name.length, name.unicode, kTextEncodingUnknown, &ref);
}

bool PrvIsFolderRef(const FSRef& ref) {
    // A false answer can also mean that the item could not be read, so it does not prove that the
    // reference is a file.
    FSCatalogInfo info;
    return FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) == noErr &&
           (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
}

// ---- Volumes

OSErr PrvIsVolumeLocked(SInt16 volume, SInt32& locked) {
    locked = 0;
    FSVolumeInfo info;
    const OSErr err = FSGetVolumeInfo(volume, 0, nullptr, ~0u, &info, nullptr, nullptr);
    if (err != noErr) return err;
    locked = (info.flags & (kFSVolFlagHardwareLockedMask | kFSVolFlagSoftwareLockedMask)) ? 1 : 0;
    return noErr;
}

OSErr PrvGetIndVolumeInfo(SInt32 index, StringPtr name, SInt16& volume, SInt32& large, SInt32& locked) {
    if (name) name[0] = 0;
    volume = 0;
    large = 0;
    locked = 0;
    // Index 0 would make FSGetVolumeInfo go by volume number instead, and a negative index would
    // turn into a huge unsigned one.
    if (index < 1) return nsvErr;
    FSVolumeInfo info;
    HFSUniStr255 volumeName;
    FSVolumeRefNum actual = 0;
    const OSErr err =
        FSGetVolumeInfo(0, static_cast<ItemCount>(index), &actual, ~0u, &info, &volumeName, nullptr);
    if (err != noErr) return err;
    volume = actual;
    large = info.totalBytes > kSmallVolumeBytes ? 1 : 0;
    locked = (info.flags & (kFSVolFlagHardwareLockedMask | kFSVolFlagSoftwareLockedMask)) ? 1 : 0;
    if (name) PrvHFSUniStrToPString(&volumeName, name);
    return noErr;
}

SInt32 PrvHasFreeSpace(SInt16 volume, SInt32 byteCount) {
    FSVolumeInfo info;
    if (FSGetVolumeInfo(volume, 0, nullptr, ~0u, &info, nullptr, nullptr) != noErr) return 0;
    // A negative count is taken as 0; cast directly it would become an enormous unsigned number
    // and no volume would have room.
    const UInt64 wanted = byteCount < 0 ? 0 : static_cast<UInt64>(byteCount);
    return info.freeBytes >= wanted ? 1 : 0;
}

SInt32 PrvHasFreeSpaceFor(const FSSpec& item, SInt32 byteCount) {
    std::string folder;
    struct statvfs vfs {};
    if (pv::files::DirIDToPath(item.parID, folder) != noErr || statvfs(folder.c_str(), &vfs) != 0)
        return PrvHasFreeSpace(item.vRefNum, byteCount);
    // statvfs counts its blocks in units of f_frsize; f_bsize stands in when a file system leaves
    // that at 0.
    const UInt64 unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    const UInt64 wanted = byteCount < 0 ? 0 : static_cast<UInt64>(byteCount);
    // f_bavail is the space open to ordinary processes, without blocks reserved for the superuser.
    // With 1000 blocks of 4096 bytes there are 4,096,000 free, so a request for 4,000,000 gives 1
    // and one for 5,000,000 gives 0.
    return static_cast<UInt64>(vfs.f_bavail) * unit >= wanted ? 1 : 0;
}

namespace pv::bridges {

// A nullptr becomes an empty function, which WaitTicks takes as the sign to sleep. A wait already
// under way goes on with its own copy of the earlier hook.
void SetDeleteWaitForTesting(std::function<void(SInt32 ticks)> wait) {
    std::lock_guard<std::mutex> lock(g_waitMutex);
    g_wait = std::move(wait);
}

}  // namespace pv::bridges
