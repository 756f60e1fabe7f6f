// File Manager stand-in: FSSpecs and references over POSIX paths.
// Names are UTF-8 on disk and Mac Roman (FSSpec) or UTF-16 (HFSUniStr255)
// inside; folder ids map to folders stably for the life of the process.
//
// The whole file system is one volume (kPVVolumeRefNum) whose root folder "/"
// has the id fsRtDirID (2) and the parent fsRtParID (1). Folder and file ids
// ("node ids") are handed out on first sight and kept for the life of the
// process; a folder renamed or moved through these calls keeps its id.
//
// Names: a "/" inside a Mac name is a ":" on disk and the other way round
// (as Mac systems map them). An FSSpec name holds at most 63 bytes of Mac
// Roman. An item whose disk name has no such form (characters Mac Roman
// lacks, or more than 63 bytes) gets a stand-in name in its FSSpec, as Mac
// systems give long names: the start of its name, "#", its node id in hex
// and its extension ("___#2A.jpg" for three Japanese characters and ".jpg"). Every call that takes an FSSpec finds the item
// by the id through its full path; the real name is had through the FSRef
// calls (outName of FSGetCatalogInfo). Unicode names (FSRef calls) hold up
// to 255 UTF-16 units.
//
// Finder information, comments, labels, the lock and resource forks live in
// an AppleDouble sidecar "._name" beside the item (AppleDouble.h). A file
// without a sidecar reports the type its extension implies ('????' when none
// does) and the creator '????'. A sidecar is only written when the file
// carries something its name and content cannot say (see AppleDouble.h);
// the calls here that rename, move, exchange, copy and delete items carry
// the sidecar along.
//
// Symbolic links are followed for reading and for catalog information; the
// calls that delete, rename and move act on the link itself.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

using ScriptCode = SInt16;
using TextEncoding = UInt32;
using ByteCount = unsigned long;
using FSVolumeRefNum = SInt16;
using FSCatalogInfoBitmap = UInt32;
using FSIteratorFlags = UInt32;

// Status codes of the file system beyond those in MacTypes.h.
enum : OSErr {
    gfpErr = -52,
    volOffLinErr = -53,
    badMovErr = -122,
    notAFileErr = -1302,
    diffVolErr = -1303,
    sameFileErr = -1306,
    fsDataTooBigErr = -1310,
    errFSBadFSRef = -1401,
    errFSBadForkName = -1402,
    errFSBadBuffer = -1403,
    errFSBadForkRef = -1404,
    errFSNotAFolder = -1407,
    errFSNameTooLong = -1410,
    errFSMissingName = -1411,
    errFSBadPosMode = -1412,
    errFSNoMoreItems = -1417,
    errFSBadItemCount = -1418,
    errFSRefsDifferent = -1420,
    errFSIteratorNotFound = -1423,
    errFSIteratorNotSupported = -1424,
    pathTooLongErr = -2110,
    afpAccessDenied = -5000,
};

// The one volume and the fixed folder ids.
constexpr FSVolumeRefNum kPVVolumeRefNum = -100;
constexpr FSVolumeRefNum kFSInvalidVolumeRefNum = 0;
constexpr SInt32 fsRtParID = 1;
constexpr SInt32 fsRtDirID = 2;
// The name of the volume (the name of the root folder in an FSSpec).
constexpr const char* kPVVolumeName = "Computer";

// Access permissions of FSpOpenDF and FSOpenFork.
enum : SInt8 {
    fsCurPerm = 0,
    fsRdPerm = 1,
    fsWrPerm = 2,
    fsRdWrPerm = 3,
    fsRdWrShPerm = 4,
};

// Positioning modes of SetFPos, FSRead/FSWrite via FSReadFork/FSWriteFork.
enum : UInt16 {
    fsAtMark = 0,
    fsFromStart = 1,
    fsFromLEOF = 2,
    fsFromMark = 3,
};

// Finder flags (the flags word of FInfo, DInfo, FileInfo and FolderInfo).
enum : UInt16 {
    kIsOnDesk = 0x0001,
    kColor = 0x000E,          // the label, an index 0..7 in bits 1..3
    kIsHiddenExtension = 0x0010,
    kIsShared = 0x0040,
    kHasNoINITs = 0x0080,
    kHasBeenInited = 0x0100,
    kHasCustomIcon = 0x0400,
    kIsStationery = 0x0800,
    kNameLocked = 0x1000,
    kHasBundle = 0x2000,
    kIsInvisible = 0x4000,
    kIsAlias = 0x8000,
};

// Bits of the catalog attribute byte (ioFlAttrib).
enum : SInt8 {
    kioFlAttribLockedMask = 0x01,
    kioFlAttribDirMask = 0x10,
};

// Node flags of FSCatalogInfo.
enum : UInt16 {
    kFSNodeLockedMask = 0x0001,
    kFSNodeIsDirectoryMask = 0x0010,
};

// Which parts of FSCatalogInfo a call reads or sets.
enum : FSCatalogInfoBitmap {
    kFSCatInfoNone = 0,
    kFSCatInfoTextEncoding = 0x00000001,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoVolume = 0x00000004,
    kFSCatInfoParentDirID = 0x00000008,
    kFSCatInfoNodeID = 0x00000010,
    kFSCatInfoCreateDate = 0x00000020,
    kFSCatInfoContentMod = 0x00000040,
    kFSCatInfoAttrMod = 0x00000080,
    kFSCatInfoAccessDate = 0x00000100,
    kFSCatInfoBackupDate = 0x00000200,
    kFSCatInfoPermissions = 0x00000400,
    kFSCatInfoFinderInfo = 0x00000800,
    kFSCatInfoFinderXInfo = 0x00001000,
    kFSCatInfoValence = 0x00002000,
    kFSCatInfoDataSizes = 0x00004000,
    kFSCatInfoRsrcSizes = 0x00008000,
    kFSCatInfoSharingFlags = 0x00010000,
    kFSCatInfoUserPrivs = 0x00020000,
    kFSCatInfoAllDates = 0x000003E0,
    kFSCatInfoGettableInfo = 0x0003FFFF,
    kFSCatInfoSettableInfo = 0x00001FE3,
};

enum : FSIteratorFlags {
    kFSIterateFlat = 0,
    kFSIterateSubtree = 1,
};

// Text encodings named by the file calls.
enum : TextEncoding {
    kTextEncodingMacRoman = 0,
    kTextEncodingUnknown = 0xFFFF,
};

// Bit of GetVolParmsInfoBuffer::vMExtendedAttributes: the volume exchanges
// objects natively (FSExchangeObjects).
constexpr UInt32 bSupportsFSExchangeObjects = 3;
constexpr UInt32 bSupportsHFSPlusAPIs = 1;

// Volume flags of FSVolumeInfo.
enum : UInt16 {
    kFSVolFlagHardwareLockedMask = 0x0080,
    kFSVolFlagSoftwareLockedMask = 0x8000,
};

// A file or folder named by volume, parent folder id and a name of at most
// 63 bytes (Mac Roman).
struct FSSpec {
    SInt16 vRefNum = 0;
    SInt32 parID = 0;
    Str63 name;
};

// Opaque reference to an existing file or folder.
struct FSRef {
    UInt8 hidden[80] = {0};
};

// A Unicode name: a count of UTF-16 units and the units.
struct HFSUniStr255 {
    UInt16 length = 0;
    UniChar unicode[255] = {0};
};

// Finder information of a file (FInfo, FXInfo) and of a folder (DInfo,
// DXInfo), in host byte order. On disk they are 16 bytes each, big-endian.
struct FInfo {
    OSType fdType = 0;
    OSType fdCreator = 0;
    UInt16 fdFlags = 0;
    Point fdLocation;
    SInt16 fdFldr = 0;
};

struct FXInfo {
    SInt16 fdIconID = 0;
    SInt16 fdReserved[3] = {0, 0, 0};
    SInt8 fdScript = 0;
    SInt8 fdXFlags = 0;
    SInt16 fdComment = 0;
    SInt32 fdPutAway = 0;
};

struct DInfo {
    Rect frRect;
    UInt16 frFlags = 0;
    Point frLocation;
    SInt16 frView = 0;
};

struct DXInfo {
    Point frScroll;
    SInt32 frOpenChain = 0;
    SInt8 frScript = 0;
    SInt8 frXFlags = 0;
    SInt16 frComment = 0;
    SInt32 frPutAway = 0;
};

// The same information in the shape of the catalog calls.
struct FileInfo {
    OSType fileType = 0;
    OSType fileCreator = 0;
    UInt16 finderFlags = 0;
    Point location;
    UInt16 reservedField = 0;
};

struct FolderInfo {
    Rect windowBounds;
    UInt16 finderFlags = 0;
    Point location;
    UInt16 reservedField = 0;
};

// Seconds since 1 January 1904 UTC (48 bits) and 1/65536 seconds.
struct UTCDateTime {
    UInt16 highSeconds = 0;
    UInt32 lowSeconds = 0;
    UInt16 fraction = 0;
};

// The catalog information of a file or folder. finderInfo and extFinderInfo
// hold the 16 bytes each of the Finder information as stored on disk
// (big-endian: FInfo/DInfo and FXInfo/DXInfo); the helpers below read and
// write them as records. permissions: [0] owner id, [1] group id, [2] the
// POSIX mode in the low 16 bits, [3] 0.
struct FSCatalogInfo {
    UInt16 nodeFlags = 0;
    FSVolumeRefNum volume = 0;
    UInt32 parentDirID = 0;
    UInt32 nodeID = 0;
    UInt8 sharingFlags = 0;
    UInt8 userPrivileges = 0;
    UInt8 reserved1 = 0;
    UInt8 reserved2 = 0;
    UTCDateTime createDate;
    UTCDateTime contentModDate;
    UTCDateTime attributeModDate;
    UTCDateTime accessDate;
    UTCDateTime backupDate;
    UInt32 permissions[4] = {0, 0, 0, 0};
    UInt8 finderInfo[16] = {0};
    UInt8 extFinderInfo[16] = {0};
    UInt64 dataLogicalSize = 0;
    UInt64 dataPhysicalSize = 0;
    UInt64 rsrcLogicalSize = 0;
    UInt64 rsrcPhysicalSize = 0;
    UInt32 valence = 0;  // folders: the number of items inside
    TextEncoding textEncodingHint = 0;
};

FileInfo GetCatalogFileInfo(const FSCatalogInfo& info);
void SetCatalogFileInfo(FSCatalogInfo& info, const FileInfo& fileInfo);
FolderInfo GetCatalogFolderInfo(const FSCatalogInfo& info);
void SetCatalogFolderInfo(FSCatalogInfo& info, const FolderInfo& folderInfo);

// Parameter block of PBGetCatInfoSync / PBSetCatInfoSync. The file view
// (hFileInfo) and the folder view (dirInfo) share their storage as the
// toolbox's parameter block does: the header, ioDirID/ioDrDirID, the three
// dates and ioFlParID/ioDrParID lie at the same places in both views (the
// fillers keep them there with every field naturally aligned), so a caller
// may set the directory id through either view and read the result through
// the other.
struct HFileInfo {
    OSErr ioResult;
    StringPtr ioNamePtr;
    SInt16 ioVRefNum;
    SInt16 ioFRefNum;
    SInt8 ioFVersNum;
    SInt8 filler1;
    SInt16 ioFDirIndex;
    SInt8 ioFlAttrib;
    SInt8 ioACUser;
    SInt16 filler2;
    FInfo ioFlFndrInfo;
    SInt32 ioDirID;
    UInt16 ioFlStBlk;
    SInt32 ioFlLgLen;
    SInt32 ioFlPyLen;
    UInt16 ioFlRStBlk;
    SInt32 ioFlRLgLen;
    SInt32 ioFlRPyLen;
    UInt32 ioFlCrDat;
    UInt32 ioFlMdDat;
    UInt32 ioFlBkDat;
    FXInfo ioFlXFndrInfo;
    SInt32 ioFlParID;
    SInt32 ioFlClpSiz;
};

struct DirInfo {
    OSErr ioResult;
    StringPtr ioNamePtr;
    SInt16 ioVRefNum;
    SInt16 ioFRefNum;
    SInt8 ioFVersNum;
    SInt8 filler1;
    SInt16 ioFDirIndex;
    SInt8 ioFlAttrib;
    SInt8 ioACUser;
    SInt16 filler2;
    DInfo ioDrUsrWds;
    SInt32 ioDrDirID;
    UInt16 ioDrNmFls;
    SInt16 filler3[11];
    UInt32 ioDrCrDat;
    UInt32 ioDrMdDat;
    UInt32 ioDrBkDat;
    DXInfo ioDrFndrInfo;
    SInt32 ioDrParID;
};

union CInfoPBRec {
    CInfoPBRec() : hFileInfo() {}
    HFileInfo hFileInfo;
    DirInfo dirInfo;
};
using CInfoPBPtr = CInfoPBRec*;

static_assert(offsetof(HFileInfo, ioDirID) == offsetof(DirInfo, ioDrDirID));
static_assert(offsetof(HFileInfo, ioFlCrDat) == offsetof(DirInfo, ioDrCrDat));
static_assert(offsetof(HFileInfo, ioFlMdDat) == offsetof(DirInfo, ioDrMdDat));
static_assert(offsetof(HFileInfo, ioFlBkDat) == offsetof(DirInfo, ioDrBkDat));
static_assert(offsetof(HFileInfo, ioFlParID) == offsetof(DirInfo, ioDrParID));
static_assert(offsetof(HFileInfo, ioFlFndrInfo) == offsetof(DirInfo, ioDrUsrWds));
static_assert(offsetof(HFileInfo, ioFlXFndrInfo) == offsetof(DirInfo, ioDrFndrInfo));
static_assert(offsetof(HFileInfo, ioFlAttrib) == offsetof(DirInfo, ioFlAttrib));

// Volume parameters (FSGetVolumeParms).
struct GetVolParmsInfoBuffer {
    SInt16 vMVersion = 0;
    SInt32 vMAttrib = 0;
    Handle vMLocalHand = nullptr;
    SInt32 vMServerAdr = 0;
    SInt32 vMVolumeGrade = 0;
    SInt16 vMForeignPrivID = 0;
    SInt32 vMExtendedAttributes = 0;
    void* vMDeviceID = nullptr;
    UInt32 vMMaxNameLength = 0;
};

struct FSVolumeInfo {
    UTCDateTime createDate;
    UTCDateTime modifyDate;
    UInt32 fileCount = 0;
    UInt32 folderCount = 0;
    UInt64 totalBytes = 0;
    UInt64 freeBytes = 0;
    UInt32 blockSize = 0;
    UInt32 totalBlocks = 0;
    UInt32 freeBlocks = 0;
    UInt16 flags = 0;
    UInt16 filesystemID = 0;
    UInt16 signature = 0;
};

namespace pv::files::detail {
struct Iterator;
}
using FSIterator = pv::files::detail::Iterator*;

// ---------------------------------------------------------------------------
// FSSpecs and references
//
// The calls that hand out a new reference (newRef, parentRef) may be given
// the same variable as their input reference; newRef is written only on
// success.

// The FSSpec of vRefNum/dirID/name. An empty name names the folder
// dirID itself. There is no default folder: dirID 0 gives dirNFErr. noErr when the item exists, fnfErr (spec filled) when only
// its folder exists, dirNFErr when the folder does not, nsvErr for another
// volume, bdNamErr for a name that is no valid name ("", ".", "..", a colon).
OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec);
OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* ref);
// The reference of a child of parentRef by its Unicode name; fnfErr when it
// does not exist.
OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef);
OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2);
// POSIX path (UTF-8, zero-terminated) of a reference; pathTooLongErr when
// it does not fit in maxPathSize bytes.
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// Reference of an existing item given by a POSIX path (UTF-8).
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);

// ---------------------------------------------------------------------------
// Data forks (the resource fork is reached through the Resource Manager,
// which reads and writes it whole: AppleDouble.h)

// Opens the data fork of a file. fnfErr when it does not exist, notAFileErr
// for a folder, permErr when a locked file is opened for writing, opWrErr
// when the file is already open for writing through these calls.
OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
OSErr FSRead(SInt16 refNum, SInt32* count, void* buffer);
OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffer);
OSErr FSClose(SInt16 refNum);
OSErr GetFPos(SInt16 refNum, SInt32* position);
OSErr SetFPos(SInt16 refNum, SInt16 positionMode, SInt32 positionOffset);
OSErr GetEOF(SInt16 refNum, SInt32* logEOF);
OSErr SetEOF(SInt16 refNum, SInt32 logEOF);

// The fork calls of the reference-based interface; only the data fork
// (FSGetDataForkName, or a zero-length fork name) can be opened here.
OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 SInt16* forkRefNum);
OSErr FSReadFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount);
OSErr FSWriteFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount);
OSErr FSGetForkSize(SInt16 forkRefNum, SInt64* forkSize);
OSErr FSSetForkSize(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSCloseFork(SInt16 forkRefNum);

// ---------------------------------------------------------------------------
// Creating, deleting, renaming, moving, exchanging

// Creates an empty file (exclusively: dupFNErr when the name exists).
OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag);
OSErr FSpDirCreate(const FSSpec* spec, ScriptCode scriptTag, SInt32* createdDirID);
// Deletes a file (with its sidecar) or an empty folder. fLckdErr for a
// locked file, fBsyErr for a file open through these calls or a folder that
// is not empty.
OSErr FSpDelete(const FSSpec* spec);
// Renames in place; dupFNErr when the new name exists, fLckdErr for a
// locked file.
OSErr FSpRename(const FSSpec* spec, ConstStr255Param newName);
// Moves into another folder (dest names the folder); dupFNErr when the
// name exists there, badMovErr when a folder would be moved into itself,
// diffVolErr when the folders lie on different file systems.
OSErr FSpCatMove(const FSSpec* source, const FSSpec* dest);
// Exchanges the contents (data and resource forks, content modification
// dates) of two files; names, Finder information, creation dates and
// permissions stay with the names.
OSErr FSpExchangeFiles(const FSSpec* source, const FSSpec* dest);

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec);
OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID);
OSErr FSDeleteObject(const FSRef* ref);
OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name,
                      TextEncoding textEncodingHint, FSRef* newRef);
OSErr FSMoveObject(const FSRef* ref, const FSRef* destDirectory, FSRef* newRef);
// As FSpExchangeFiles; notAFileErr when either is a folder.
OSErr FSExchangeObjects(const FSRef* ref, const FSRef* destRef);

// ---------------------------------------------------------------------------
// Finder information and catalog information

// Files only (notAFileErr for a folder). FSpSetFInfo writes the sidecar only
// when the information says something the file's name does not.
OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo);
OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* fndrInfo);
OSErr FSpGetFXInfo(const FSSpec* spec, FXInfo* fndrInfo);
OSErr FSpSetFXInfo(const FSSpec* spec, const FXInfo* fndrInfo);
// The lock (kept in the sidecar): FSpSetFLock locks, FSpRstFLock unlocks.
OSErr FSpSetFLock(const FSSpec* spec);
OSErr FSpRstFLock(const FSSpec* spec);

// Any of outName, fsSpec and parentRef may be nil. The FSSpec of an item
// whose name has no Mac Roman form of 63 bytes carries its stand-in name.
// The parent of the root folder is an all-zero reference.
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
// Settable: the dates (content modification and access on the file system;
// creation and backup dates in the sidecar when the item has one, otherwise
// the file system keeps its own), the permissions' mode bits, the Finder
// information and the lock bit of the node flags.
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo);

// ioFDirIndex > 0: the n-th item of folder ioDirID (items in name order;
// an item whose name has no 63-byte Mac Roman form under its stand-in name);
// ioFDirIndex == 0: the item named *ioNamePtr in folder ioDirID (an empty
// or nil name: the folder ioDirID itself); ioFDirIndex < 0: the folder
// ioDirID itself. The name is returned in *ioNamePtr when it is not nil
// (room for 63 bytes is needed), ioDirID becomes the item's own id and
// ioFlParID its parent's id. Dates are local seconds since 1904.
OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock);
// The same without a folder's item count (ioDrNmFls is 0), which reads the
// whole folder: for the lookups that want an item's kind, ids, dates or
// Finder information.
OSErr PBGetCatInfoUncountedSync(CInfoPBPtr paramBlock);
// Sets the Finder information and the dates of the item named by
// ioVRefNum, ioDirID and ioNamePtr.
OSErr PBSetCatInfoSync(CInfoPBPtr paramBlock);

// Folder iteration: the items of a folder in name order, without "." and
// ".." and without sidecars ("._name"). Only kFSIterateFlat.
OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags iteratorFlags, FSIterator* iterator);
OSErr FSCloseIterator(FSIterator iterator);
// Fetches up to maximumObjects items; errFSNoMoreItems when the folder is
// exhausted (possibly together with the last items). The arrays may be nil;
// each given array needs room for maximumObjects entries.
OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos,
                           FSRef* refs, FSSpec* specs, HFSUniStr255* names);

// ---------------------------------------------------------------------------
// Volumes

// volume: kPVVolumeRefNum (or kOnSystemDisk, 0 with volumeIndex 1);
// volumeIndex > 0 picks the n-th volume (only 1 exists), else 0. Sizes are
// those of the file system holding the home folder. Any output may be nil.
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      UInt32 whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName, FSRef* rootDirectory);
OSErr FSGetVolumeParms(FSVolumeRefNum volume, GetVolParmsInfoBuffer* buffer, ByteCount bufferSize);

namespace pv::files {

// The characters of a Unicode name, at most 255 whatever its count says.
inline std::u16string_view UniView(const HFSUniStr255& name) {
    return {reinterpret_cast<const char16_t*>(name.unicode), name.length < 255 ? name.length : std::size_t(255)};
}

// The POSIX path (UTF-8) of an FSSpec. The item need not exist; its
// parent folder must. fnfErr/dirNFErr when the folder id is unknown.
OSErr SpecToPath(const FSSpec& spec, std::string& path);
// An FSSpec of a POSIX path. Returns fnfErr (with spec filled) when the
// parent exists but the item does not, dirNFErr when the parent is missing.
// A name that cannot be held in 63 bytes of Mac Roman gets its stand-in name.
OSErr PathToSpec(const std::string& path, FSSpec& spec);
OSErr RefToPath(const FSRef& ref, std::string& path);
OSErr PathToRef(const std::string& path, FSRef& ref);
// The catalog information and the FSSpec (either may be nil) of the
// item at a path: what FSGetCatalogInfo gives for the reference PathToRef
// makes of it, with PathToRef's errors, without taking a node id for the
// item itself (a folder listing reads thousands of files by path).
OSErr PathGetCatalogInfo(const std::string& path, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                         FSSpec* fsSpec);

// The id of a folder given by its path (assigned on first sight); dirNFErr
// when it is no folder.
OSErr PathToDirID(const std::string& path, SInt32& dirID);
OSErr DirIDToPath(SInt32 dirID, std::string& path);

// A run that keeps the canonical paths of the folders it resolves: while one
// lives (any thread), a folder's path is resolved once (symbolic links, "."
// and "..") and then taken as it was, as long as a folder stands there. A
// rename, move or delete through this layer forgets every path kept that it
// can alter (the paths through the item changed, and every path that went
// through a link), and the end of the last run forgets them all. For a run of the program that ends by
// itself (the command-line mode), never for one that waits for a person.
class CanonicalPathRun {
public:
    CanonicalPathRun();
    ~CanonicalPathRun();
    CanonicalPathRun(const CanonicalPathRun&) = delete;
    CanonicalPathRun& operator=(const CanonicalPathRun&) = delete;
};

// Reading the items of one folder in one go. While an object of this class
// lives, calls on its thread take the folder's canonical path from it instead
// of resolving the folder again for every item, and know from the one listing
// made here which items have a sidecar ("._" name), so that the items without
// one are not looked for on disk. A sidecar this thread writes meanwhile is
// noted; other threads are not affected. An item's status is read once
// while the calls for it follow one another (a change made to it through
// this layer reads it again). One scan per thread at a time (an
// inner one is inert).
// With readAhead the statuses of all items of a large folder are read when
// the scan begins, on a few threads, and an item's first status call takes
// its status from there (later ones read the disk, as does every call after
// a change made through this layer).
class FolderScan {
public:
    explicit FolderScan(const std::string& folder, bool readAhead = false);
    ~FolderScan();
    FolderScan(const FolderScan&) = delete;
    FolderScan& operator=(const FolderScan&) = delete;

    // False when the folder could not be read (the calls then work as usual).
    bool ok() const { return ok_; }
    // The folder's items in name order, without ".", ".." and the sidecars.
    const std::vector<std::string>& names() const { return names_; }

private:
    bool ok_ = false;
    bool active_ = false;
    std::vector<std::string> names_;
};

// lstat(2) of a path; an item of the folder this thread scans is looked up by
// name in the open folder, and its status is read once while the calls for
// it follow one another.
int StatNoFollow(const std::string& path, struct stat& st);

// The status that stands for a POSIX errno value.
OSErr ErrnoToOSErr(int err);

// The longest name (bytes of UTF-8) a folder entry may have on Linux.
constexpr std::size_t kMaxDiskNameBytes = 255;

// Mac name (Mac Roman) <-> disk name (UTF-8), with the "/" <-> ":" swap.
// MacNameToDisk fails (bdNamErr) for "", ".", "..", a name with a colon or a
// zero byte. DiskNameToMac fails (bdNamErr) when the name has no lossless
// Mac Roman form of at most maxBytes bytes.
OSErr MacNameToDisk(std::string_view macRoman, std::string& utf8);
OSErr DiskNameToMac(std::string_view utf8, std::string& macRoman, std::size_t maxBytes = 63);
OSErr UnicodeNameToDisk(std::u16string_view name, std::string& utf8);
// The stand-in Mac name of a disk name that has no 63-byte Mac Roman form:
// the start of the name (characters Mac Roman lacks as '_'), "#", the id in
// upper-case hex, and the extension when it has a Mac form of at most
// kStandInExtensionMax bytes; 63 bytes at most.
constexpr std::size_t kStandInExtensionMax = 16;
std::string StandInMacName(std::string_view utf8, UInt32 id);
// The disk name (UTF-8) of the item a stand-in Mac name stands for; false
// when the name is no stand-in name of an item seen in this process.
bool StandInDiskName(std::string_view macName, std::string& utf8);
// A Mac Roman text as UTF-8, each stand-in name in it (of an item seen in
// this process, as StandInDiskName knows them) replaced by the item's disk
// name: what a message that carries FSSpecs' names shows.
std::string RealNamesInText(std::string_view macRoman);
std::u16string DiskNameToUnicode(std::string_view utf8);
// A disk name need not be UTF-8: a byte of it that is no part of a UTF-8
// character stands in the Unicode name as U+DC00 + byte (a lone low
// surrogate, U+DC80 to U+DCFF), so that the name goes back byte for byte.
// The two below convert without the "/" <-> ":" swap: the name as UTF-8
// text with those bytes as they were on the disk, and back.
std::u16string TextToUnicodeName(std::string_view utf8);
std::string UnicodeNameToText(std::u16string_view name);

// Copies a file or folder (with sidecars, permissions and modification
// dates; folders recursively) to a new path, which must not exist
// (dupFNErr) and must not lie inside the folder copied (badMovErr). Symbolic
// links are copied as links. A failed copy leaves nothing at the target.
OSErr CopyItem(const std::string& from, const std::string& to);
// Writes the bytes to the path atomically: a temporary file in the same
// folder, flushed, then renamed over the path. mode: the permissions of a new
// file (an existing file keeps its own).
OSErr WriteFileAtomically(const std::string& path, const void* data, std::size_t size, unsigned mode = 0644);

// Dates: classic dates are local seconds since 1904; UTCDateTime counts UTC
// seconds since 1904.
UInt32 UnixToMacLocalSeconds(std::time_t t);
std::time_t MacLocalSecondsToUnix(UInt32 seconds);
UTCDateTime UnixToUTCDateTime(std::time_t seconds, long nanoseconds = 0);
std::time_t UTCDateTimeToUnix(const UTCDateTime& date);

// Test hook: false makes FSGetVolumeParms report a volume without native
// exchange (so callers' own exchange paths can be tested).
void SetNativeExchangeReported(bool reported);

}  // namespace pv::files
