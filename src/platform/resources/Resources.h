// Resource Manager stand-in (Inside Macintosh: More Macintosh Toolbox, chapter
// "Resource Manager"). Resource files are kept in memory as a chain: the
// application's own resource file (compiled from resources/ at build time and
// embedded in the program) lies at the bottom; every file opened later goes on
// top and becomes the current resource file. GetResource, CountResources and
// the other calls without a "1" search from the current file down to the
// application's file; the "1" calls look in the current file only.
//
// Forks are read whole and checked before use (a damaged or truncated fork is
// refused with mapReadErr and never read outside its bytes); changes are
// written back as a whole new fork by UpdateResFile, WriteResource and
// CloseResFile. A file's resource fork lives in its AppleDouble sidecar
// (platform/files/AppleDouble.h); a plain resource file keeps the fork in its
// data fork and is rewritten atomically (temporary file, then rename).
//
// Resource data are handles of the Memory Manager marked as resources
// (HGetState bit 5). The Resource Manager owns them until DetachResource or
// RemoveResource; ReleaseResource and CloseResFile dispose of them.
//
// The application's own resource file is read-only: adding, changing or
// removing its resources fails with a status.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

using ResFileRefNum = SInt16;
using ResID = SInt16;
using ResAttributes = SInt16;
using ResFileAttributes = SInt16;
using ResourceIndex = SInt16;
using ResourceCount = SInt16;
using StringHandle = unsigned char**;

// Status codes of the Resource Manager not shared with other Managers.
enum : OSErr {
    resAttrErr = -198,  // attribute does not allow the operation (read-only map, changed resource)
};

// Resource attributes.
enum : ResAttributes {
    resSysHeap = 64,
    resPurgeable = 32,
    resLocked = 16,
    resProtected = 8,
    resPreload = 4,
    resChanged = 2,
};

// Resource map attributes.
enum : ResFileAttributes {
    mapReadOnly = 128,
    mapCompact = 64,
    mapChanged = 32,
};

// The result of a failed open.
constexpr ResFileRefNum kResFileNotOpened = -1;

OSErr ResError();

// Resource files
//
// Opening: a file whose resource fork is empty gives -1 and eofErr; a missing
// file fnfErr; a damaged fork mapReadErr. A file already open gives its
// existing reference number (and becomes current); asking for write access to
// a file open read-only gives opWrErr. permission: fsCurPerm (0, read/write
// when the file can be written, else read-only), fsRdPerm (1), fsWrPerm (2),
// fsRdWrPerm (3), fsRdWrShPerm (4).
ResFileRefNum FSpOpenResFile(const FSSpec* spec, SInt8 permission);
ResFileRefNum HOpenResFile(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission);
ResFileRefNum FSOpenResFile(const FSRef* ref, SInt8 permission);
// Opens the resource map in the named fork: an empty fork name (length 0)
// means the data fork (a plain resource file), "RESOURCE_FORK" the resource
// fork. paramErr for other names.
OSErr FSOpenResourceFile(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                         SInt8 permission, ResFileRefNum* refNum);
// Creates an empty resource fork: when the file does not exist it is created
// first (empty data fork) with the creator and type; an existing file keeps
// its own. dupFNErr when the file already has a resource map.
void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag);
// Gives an existing file an empty resource map in the named fork (see
// FSOpenResourceFile); dupFNErr when that fork already holds bytes.
OSErr FSCreateResourceFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, UInt32 flags);
// Writes the file's changes (when it has any), disposes of its resources'
// handles and removes it from the chain. When it was current, the file below
// it becomes current. The application's own file is never closed.
void CloseResFile(ResFileRefNum refNum);
// Writes the whole fork anew when the map or a resource changed.
void UpdateResFile(ResFileRefNum refNum);
void UseResFile(ResFileRefNum refNum);  // 0 names the application's own file
ResFileRefNum CurResFile();
ResFileRefNum HomeResFile(Handle theResource);

// Reading resources
void SetResLoad(Boolean load);
Handle GetResource(ResType theType, ResID theID);
Handle Get1Resource(ResType theType, ResID theID);
// Names compare case-insensitively for ASCII letters, bytes otherwise.
Handle GetNamedResource(ResType theType, ConstStr255Param name);
Handle Get1NamedResource(ResType theType, ConstStr255Param name);
// 1-based index in map order (type by type from the current file down; within
// a file in reference-list order).
Handle GetIndResource(ResType theType, ResourceIndex index);
Handle Get1IndResource(ResType theType, ResourceIndex index);
ResourceCount CountResources(ResType theType);
ResourceCount Count1Resources(ResType theType);
// Types are counted once even when several files hold them.
ResourceCount CountTypes();
ResourceCount Count1Types();
void GetIndType(ResType* theType, ResourceIndex index);
void Get1IndType(ResType* theType, ResourceIndex index);
// Reads a resource's data into its handle when it is not there yet.
void LoadResource(Handle theResource);
// Disposes of the handle; refused (resAttrErr) while the resource has
// changes that were not written.
void ReleaseResource(Handle theResource);
// The handle stays with the caller and is no longer a resource; refused
// (resAttrErr) while the resource has unwritten changes.
void DetachResource(Handle theResource);
long GetResourceSizeOnDisk(Handle theResource);
long GetMaxResourceSize(Handle theResource);

// Information about resources
void GetResInfo(Handle theResource, ResID* theID, ResType* theType, StringPtr name);
// A nil name keeps the name; an empty one removes it.
void SetResInfo(Handle theResource, ResID theID, ConstStr255Param name);
ResAttributes GetResAttrs(Handle theResource);
// Sets the stored attributes (resChanged is kept as it is); the map counts as
// changed.
void SetResAttrs(Handle theResource, ResAttributes attrs);

// Changing resources (current file)
// Adds the handle as a resource of the current file; the Resource Manager
// owns it from now on. addResFailed for a nil handle, a handle that already is
// a resource, or a read-only file. New types go to the end of the type list,
// new resources to the end of their type.
void AddResource(Handle theData, ResType theType, ResID theID, ConstStr255Param name);
void ChangedResource(Handle theResource);
// Takes the resource out of its file's map; the handle stays with the caller.
void RemoveResource(Handle theResource);
// Writes the resource's file when the resource changed (the whole fork is
// written anew; the format keeps no free space to patch).
void WriteResource(Handle theResource);

// String resources
// Item `index` (1-based) of 'STR#' `strListID`; an empty string when the list
// or the item is missing or damaged.
void GetIndString(StringPtr theString, SInt16 strListID, SInt16 index);
// Items `first` ... `first + count - 1` of 'STR#' `strListID` into out[0 ...
// count - 1] in one walk over the list: each as GetIndString gives it (empty
// beyond the list's count and for an item that runs past its end; ResError as
// after the last item).
void GetIndStrings(SInt16 strListID, SInt16 first, SInt16 count, Str255* out);
// The 'STR ' resource `stringID` (nil when missing).
StringHandle GetString(SInt16 stringID);

namespace pv::res {

// Opens the application's own resource file (embedded at build time) as the
// bottom of the chain, unless it is open. Every Resource Manager call does
// this first, so it is open whenever anything asks; start-up calls it to have
// it open from the start. noErr or the status of a damaged build.
OSErr OpenApplicationResources();
// Its reference number (kResFileNotOpened when it could not be opened).
ResFileRefNum ApplicationResFile();
// The bytes of one of the application's own resources, wherever the chain
// stands and without a handle; they stay for the whole run. Empty when it
// has none of that type and id (or an empty one).
std::span<const UInt8> ApplicationResourceData(ResType type, ResID id);

// Resource files by POSIX path (UTF-8).
// The resource fork (AppleDouble sidecar) of a file.
ResFileRefNum OpenResourceFork(const std::string& path, SInt8 permission);
// A plain resource file: its data fork holds the resource map.
ResFileRefNum OpenResourceFile(const std::string& path, SInt8 permission);
// Creates the empty map of a file's resource fork (the file must exist).
OSErr CreateResourceFork(const std::string& path);
// Creates a plain resource file holding an empty map; dupFNErr when a
// non-empty file of that name exists.
OSErr CreateResourceFile(const std::string& path);

// A resource map kept in memory only (no file); UpdateResFile renders it into
// bytes that ResourceFileBytes returns.
ResFileRefNum OpenResourceBytes(std::span<const UInt8> fork, SInt8 permission);
// The fork bytes of an open file as last read or written.
OSErr ResourceFileBytes(ResFileRefNum refNum, std::vector<UInt8>& fork);

// Largest fork the Resource Manager reads (bigger ones are refused with
// mapReadErr before they are read).
constexpr std::size_t kMaxForkSize = 256u * 1024 * 1024;

}  // namespace pv::res
