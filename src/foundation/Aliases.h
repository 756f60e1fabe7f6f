// Aliases, dates and Finder attributes of files and folders (module
// Aliasutil): alias records of files and folders and their resolution,
// directory ids, parent ids and folder names, creation and modification
// dates, fork lengths, the Finder label, the alias flag, folder tests, and
// the settings of a file captured before it is rewritten.
//
// Every routine works synchronously on the catalog and returns the file
// system's status unless noted; out variables described as "first" hold 0
// (or an empty name) when a routine fails.
//
// Alias records. An alias is a handle holding a stored alias record (the
// handle's bytes are the record, so that the preference store and files can
// keep it as it is). The record, big-endian, field by field:
//
//   offset  size  field
//        0     4  signature 'PVal'
//        4     2  version (1)
//        6     2  record size in bytes (kAliasHeaderSize + path length)
//        8     2  kind: 0 file, 1 folder
//       10     2  volume reference number when made
//       12     4  parent directory id when made
//       16     4  the item's own id when made (a folder's directory id)
//       20     4  run stamp: the ids above only mean something in the run
//                 that made the record; this value tells that run
//       24    64  name: a length byte and up to 63 bytes of Mac Roman, the
//                 bytes after the name zero
//       88     2  path length n (1 to kAliasMaxPathLength)
//       90     n  absolute POSIX path of the item (UTF-8)
//
// Resolution looks at the path first (an item of the recorded kind there is
// the target); when nothing of that kind is there and the record was made in
// this run, the recorded ids are tried (a folder by its own id, a file by its
// parent folder's id and its name), so that items moved or renamed through
// the file calls are still found. A stored record from an earlier run is
// resolved by its path only.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// A handle holding a stored alias record; nil means none.
using AliasHandle = Handle;

// The settings of a file captured before the file is rewritten, so that they
// can be put back afterwards.
struct Dateieinstellungenrec {
    bool Datumgueltig = false;         // the two dates below were read
    UInt32 Aenderungsdatum = 0;        // modification date (local seconds since 1904)
    UInt32 Erstellungsdatum = 0;       // creation date
    bool Finderinfogueltig = false;    // the Finder information below was read
    FInfo Finderinfo;                  // type, creator, flags, icon position, folder
    bool Suffixstatusgueltig = false;  // always true once captured
    bool Suffixsichtbar = false;       // the hidden-extension flag is clear
};

// ---- Aliases
// Sets the variable to nil, then makes an alias record of the file (which
// must exist) into it.
OSErr Newaliasfuerfile(FSSpec spec, AliasHandle& alias);
// Makes an alias record of the folder into the variable; the variable is not
// cleared first (it keeps its value when this fails).
OSErr Newaliasfuerordner(FSSpec spec, AliasHandle& alias);
// fnfErr for a nil alias; otherwise resolves the alias into the FSSpec.
OSErr Getaliasspecrec(AliasHandle alias, FSSpec& spec);
// True when the alias is not nil and resolves without error.
bool Aliasok(AliasHandle alias);
// Volume and directory id are set to 0 first; fnfErr for a nil alias.
// Resolves the alias and reads the catalog entry of the resolved folder: its
// volume, its own directory id and its name. When the item was found under
// another path than the recorded one, the record is brought up to date.
OSErr Getdirid(AliasHandle& alias, SInt16& volume, SInt32& dirID, Str255& name);

// ---- Directory ids and names
// Directory id 0 first; the directory id of the item named name in folder
// parentID of the volume.
OSErr Getspecdirid(const Str255& name, SInt32 parentID, SInt16 volume, SInt32& dirID);
// Directory id 0 first; the id of the item the FSSpec names (a
// folder's own id).
OSErr GetSpecRecDirID(const FSSpec& spec, SInt32& dirID);
// The parent directory id of folder dirID.
OSErr Getparentdirid(SInt16 volume, SInt32 dirID, SInt32& parentID);
// The parent directory id and the name of folder dirID (the name is emptied
// first): its whole Mac name, the name its FSSpec holds (up to 63
// bytes, a stand-in name for a name without that form).
OSErr Getparentdiridandcurname(SInt16 volume, SInt32 dirID, SInt32& parentID, Str63& name);

// ---- Dates (local seconds since 1 January 1904)
// Date 0 first; the modification date.
OSErr Getfilemodificationdate(const FSSpec& spec, UInt32& modificationDate);
// The modification date is set to 0 first, the creation date only on success.
OSErr Getfilecreationmodificationdate(const FSSpec& spec, UInt32& creationDate, UInt32& modificationDate);
// The setters read the item's catalog entry, put the date(s) in and write it
// back. With "misc verbose console" on each writes one line, "[PV] set
// modification and creation date of file ", "[PV] set creation date of file "
// or "[PV] set modification date of file ", then the name, " with result: "
// and the status.
OSErr Setfilecreationmodificationdate(const FSSpec& spec, UInt32 creationDate, UInt32 modificationDate);
OSErr Setfilecreationdate(const FSSpec& spec, UInt32 creationDate);
OSErr Setfilemodificationdate(const FSSpec& spec, UInt32 modificationDate);

// ---- Sizes and Finder attributes
// Both 0 first; the logical lengths of the data and resource forks.
OSErr Getfilesizes(const FSSpec& spec, SInt32& dataLength, SInt32& resourceLength);
// True when the catalog entry can be read and the alias flag (0x8000) is set.
bool Isalias(const FSSpec& spec);
OSErr Setaliasflag(const FSSpec& spec);
// True when the catalog entry can be read and names a folder.
bool Isfolder(const FSSpec& spec);
// Label 0 first; the label index 0 to 7 (bits 1 to 3 of the Finder flags).
OSErr originGetFileLabel(const FSSpec& spec, SInt32& label);
// Stores the label clamped to 0..7; the other Finder flags stay.
OSErr originSetFileLabel(const FSSpec& spec, SInt32 label);

// Captures the dates, the Finder information and the hidden-extension state.
void Getfilesettings(const FSSpec& spec, Dateieinstellungenrec& settings);

void Aliasutil_init();

namespace pv::aliases {

constexpr OSType kAliasSignature = FourCC("PVal");
constexpr UInt16 kAliasVersion = 1;
constexpr std::size_t kAliasHeaderSize = 90;
constexpr std::size_t kAliasMaxPathLength = 4096;
constexpr UInt16 kAliasKindFile = 0;
constexpr UInt16 kAliasKindFolder = 1;

// The contents of an alias record.
struct AliasRecord {
    UInt16 kind = kAliasKindFile;
    SInt16 volume = 0;
    SInt32 parentID = 0;
    SInt32 itemID = 0;
    UInt32 runStamp = 0;
    Str63 name;
    std::string path;  // absolute, UTF-8
};

// The stored bytes of a record.
std::vector<UInt8> WriteAliasRecord(const AliasRecord& record);
// Reads stored bytes; nothing for bytes that are not a well-formed record
// (wrong signature or version, a size that disagrees with the bytes, a path
// that is empty, relative, too long or holds a zero byte).
std::optional<AliasRecord> ReadAliasRecord(std::span<const UInt8> bytes);

// The record of an existing item (isFolder tells which kind is wanted; a
// mismatch gives fnfErr for a file wanted and dirNFErr for a folder).
OSErr MakeAliasRecord(const FSSpec& spec, bool isFolder, AliasRecord& record);
// Resolves a record: spec receives the item. fnfErr when it is gone.
// *moved (may be nil) tells whether it was found elsewhere than its path.
OSErr ResolveAliasRecord(const AliasRecord& record, FSSpec& spec, bool* moved = nullptr);
// Resolves the record held by a handle (the handle is not changed); paramErr
// for a handle that holds no well-formed record.
OSErr ResolveAliasHandle(AliasHandle alias, FSSpec& spec);

// The run stamp of this process.
UInt32 RunStamp();

}  // namespace pv::aliases
