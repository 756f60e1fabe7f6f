// The file-system reference library: plain functions over the reference-based
// file calls that convert between FSSpecs, references and POSIX
// paths, convert Unicode names to text, find parents and names, walk a
// folder tree, move and rename objects across folders and exchange the
// contents of two files. Every function returns a status (0 for success); a
// missing output variable gives paramErr (-50).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// Status codes of the text conversion used for names.
enum : OSStatus {
    kTECUnmappableElementErr = -8738,
    kTECNoConversionPathErr = -8749,
    kTECOutputBufferFullStatus = -8785,
};

// The callback of PrvIterateFolder: container changed, the current depth (1
// for the folder's direct contents), the object's catalog information, its
// reference, its FSSpec (nil unless wanted), its Unicode name (nil
// unless wanted), the user data. Returns true to stop the whole walk.
using PrvIterateFilterProcPtr = Boolean (*)(Boolean containerChanged, ItemCount currentLevel,
                                            const FSCatalogInfo* catalogInfo, const FSRef* ref, const FSSpec* spec,
                                            const HFSUniStr255* name, void* yourDataPtr);

OSErr PrvRefToSpec(const FSRef* ref, FSSpec* spec);
// The reference of the object that volume, parent id and name name; it must
// exist.
OSErr PrvSpecToRef(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, FSRef* ref);
// isFolder may be nil.
OSErr PrvPathToSpec(const char* path, FSSpec* spec, Boolean* isFolder);
// The POSIX path (UTF-8, zero-terminated) of an existing object.
OSErr PrvSpecToPosixPath(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, char* path, UInt32 bufferSize);
// Converts a Unicode name to text in the hint's encoding (kTextEncodingUnknown:
// the system script's, Mac Roman). name receives at most 31 bytes (27 for a
// volume name) and stays empty on failure: kTECOutputBufferFullStatus when
// the text needs more, kTECUnmappableElementErr for a character the encoding
// lacks, kTECNoConversionPathErr for an encoding this system cannot make.
OSStatus PrvUnicodeNameToText(UniCharCount length, const UniChar* units, TextEncoding hint, Boolean isVolumeName,
                              StringPtr name);
// The parent folder's reference; for the root folder an all-zero reference.
OSErr PrvGetParentRef(const FSRef* ref, FSRef* parentRef);
OSErr PrvGetRefName(const FSRef* ref, HFSUniStr255* name);
// Walks the folder's contents, descending into each folder right after
// handing it to the callback. maxLevels 0: no limit. A folder that cannot be
// read is skipped; a folder reached again through a symbolic link below
// itself is handed to the callback but not entered again.
OSErr PrvIterateFolder(const FSRef* container, ItemCount maxLevels, FSCatalogInfoBitmap whichInfo, Boolean wantSpec,
                       Boolean wantName, PrvIterateFilterProcPtr callback, void* userData);
// Moves the object into another folder (dirNFErr when the destination is no
// folder, diffVolErr on another volume) and renames it there (name nil: keep
// the name); on failure the object is put back under its first name.
OSErr PrvMoveRenameObject(const FSRef* ref, const FSRef* destDirectory, UniCharCount nameLength, const UniChar* name,
                          TextEncoding textEncodingHint, FSRef* newRef);
// Exchanges the contents of two files (notAFileErr for a folder when the
// volume cannot exchange natively). newRef1 afterwards names the object now
// at the place of object 1.
OSErr PrvExchangeObjects(const FSRef* ref1, const FSRef* ref2, FSRef* newRef1, FSRef* newRef2);
