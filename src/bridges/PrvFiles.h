// File and folder services of the service layer: whole data forks, alias
// files and symbolic-link files, deleting with retries while a file is busy,
// exchanging two files, renaming to a Unicode name, long and display names,
// application and package tests, folder ids and volumes.
//
// Every function returns a 16-bit status (0 success) unless noted, and clears
// its output variables before any work, so a failure leaves nil, zero or
// empty outputs.
#pragma once

#include <functional>

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// Status of a file that is busy, and the wait between delete tries.
constexpr OSErr kPrvBusyStatus = fBsyErr;
constexpr SInt32 kPrvDeleteTries = 10;
constexpr SInt32 kPrvDeleteWaitTicks = 10;
// Bytes of a symbolic-link file's text that are used.
constexpr SInt32 kPrvMaxLinkText = 1024;
// Deepest chain of alias files followed.
constexpr SInt32 kPrvMaxAliasDepth = 5;

// Reads the whole data fork into a new zero-filled block (data nil and length
// 0 first). The status of the open or the read; memFullErr when the block
// cannot be had (also for forks of 2 GB and more).
OSErr PrvReadDataFork(const FSRef& ref, Ptr& data, SInt32& length);
// The same for an FSSpec; an alias file is resolved first (one level).
OSErr PrvReadFileData(const FSSpec& spec, Ptr& data, SInt32& length);

// Resolves an alias file or a symbolic-link file. depth above 5 gives fnfErr
// at once. A plain item is its own target (isFolder untouched). An alias
// file's 'alis' resource (its first, whatever its id) is matched; a file
// without one, or whose target cannot be read, is taken as a symbolic-link
// file whose data fork holds the target's path (at most 1024 bytes; an
// absolute path as it stands, a relative one from the link's folder, each
// leading "../" going up one folder), reported on standard error as
// "[PV] Try to resolve symbolic link <text>" and "[PV] Result <status>".
// An alias record that cannot be matched gives 0 with the alias file itself
// as the target. With depth > 0 a target in another folder is resolved again
// with depth + 1.
OSErr PrvResolveAliasFile(const FSSpec& spec, FSSpec& target, SInt32& isFolder, SInt32 depth);

// Deletes a file (or an empty folder): up to 10 tries while it is busy, 10
// ticks apart; after the tenth busy result it is moved to the Trash
// (ItemInDenPapierkorb), whose status is returned.
OSErr PrvDeleteFile(const FSSpec& spec);

// Exchanges the contents of two files (names, Finder information and
// creation dates stay with the names) and refreshes both FSSpecs.
OSErr PrvExchangeFiles(FSSpec& spec1, FSSpec& spec2);
// 1 when the volume exchanges files natively, else 0.
SInt32 PrvVolumeSupportsExchange(SInt16 volume);

// Renames the item to the Unicode name. dupFNErr when another item has that
// name; with replace non-zero that item is deleted first (an empty folder or
// a file; its status when it cannot be) and the rename done again; renaming
// an item to the name it has gives 0. After success the FSSpec names
// the renamed item (under its stand-in name when its new name has no 63-byte
// Mac Roman form: Files.h).
OSErr PrvRenameUnicode(FSSpec& spec, const HFSUniStr255& name, SInt16 replace);

// The item's Unicode name; exists = 1 when found. When a buffer is given and
// the name was found it receives the name as Mac Roman, else in the system
// encoding, else UTF-8 (the first that is not empty; at most 254 bytes).
OSErr PrvGetLongName(const FSSpec& spec, HFSUniStr255& name, SInt32& exists, StringPtr buffer);
// The same, the buffer filled as UTF-8 first, else in the system encoding.
void PrvGetLongNameUTF8(const FSSpec& spec, HFSUniStr255& name, SInt32& exists, StringPtr buffer);
// The name the file browser shows: the item's name, without its extension
// when the hidden-extension flag is set. The text object is nil first; the
// caller releases it. A given buffer first receives the FSSpec's own
// name (at most 31 characters), then the display name as Mac Roman, else in
// the system encoding, else UTF-8.
OSErr PrvGetDisplayName(const FSSpec& spec, StringPtr buffer, CFStringRef& displayName);

// Application and package test, type and creator. An application is a file
// of type 'APPL', an executable file, or a package folder whose name ends in
// ".app"; a package is a folder ending in ".app" or with the bundle flag. An
// application package whose type is not 'APPL' takes type and creator from
// its "Contents/PkgInfo" (8 bytes: type, then creator) when that can be read.
OSErr PrvGetItemTypeCreator(const FSRef& ref, SInt32& isApplication, SInt32& isPackage, OSType& fileType,
                            OSType& creator);

// Directory id 0 first; the id of the folder the FSSpec names
// (dirNFErr for a file).
OSErr PrvGetFolderDirID(const FSSpec& spec, SInt32& dirID);
// The reference of the named item inside the parent folder.
OSErr PrvMakeChildFSRef(const FSRef& parent, const HFSUniStr255& name, FSRef& ref);
// True when the catalog information can be read and shows a folder.
bool PrvIsFolderRef(const FSRef& ref);

// Volumes. locked 0 first; 1 when hardware- or software-locked.
OSErr PrvIsVolumeLocked(SInt16 volume, SInt32& locked);
// The index-th volume (1-based): its name (Mac Roman, a 256-byte buffer or
// nil), reference, large = 1 above 2,097,152 bytes, locked.
OSErr PrvGetIndVolumeInfo(SInt32 index, StringPtr name, SInt16& volume, SInt32& large, SInt32& locked);
// 1 when the volume has at least byteCount free bytes; 0 otherwise and when
// it cannot be read.
SInt32 PrvHasFreeSpace(SInt16 volume, SInt32 byteCount);
// The same for the disk the item lies on (its folder's file system): every
// mounted disk is one volume here, so the volume number alone tells only of
// the disk of the home folder. Falls back to PrvHasFreeSpace when the
// folder cannot be found.
SInt32 PrvHasFreeSpaceFor(const FSSpec& item, SInt32 byteCount);

namespace pv::bridges {

// Test hook: how PrvDeleteFile waits between tries (the default sleeps the
// ticks); nullptr restores the default.
void SetDeleteWaitForTesting(std::function<void(SInt32 ticks)> wait);

}  // namespace pv::bridges
