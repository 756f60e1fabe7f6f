// Finder information, comments, dates, the lock and resource forks of a file
// kept in an AppleDouble (version 2) sidecar "._name" beside it, as Mac
// systems write on foreign volumes. A sidecar is written only when the file
// carries something its name and content cannot say; it is removed when
// nothing is left.
//
// Layout (all big-endian): magic 0x00051607, version 0x00020000, 16 filler
// bytes "Mac OS X        ", a 16-bit entry count, then per entry its id,
// offset and length (32 bits each), then the entries' bytes. Entries we
// write: 9 Finder info (32 bytes: FInfo + FXInfo, or DInfo + DXInfo for a
// folder), 8 file dates (creation, modification, backup, access: signed
// seconds since 1 January 2000 UTC; 0x80000000 for unknown), 4 comment (the
// Finder comment, Mac Roman), 10 Macintosh file info (32 bits, bit 0: the
// file is locked), 2 resource fork (always last). Sidecars written by Mac
// systems (entries in any order, the extended-attribute block "ATTR" after
// the 32 Finder-info bytes, entries of other ids) are read; unknown entries
// and the attribute block are kept when the sidecar is rewritten (the
// attribute block only while the sidecar keeps the Mac layout of exactly a
// Finder-info entry at offset 50 followed by the resource fork, since its
// offsets count from the start of the file; otherwise it is dropped).
// Version 1 sidecars are read as well. Reading never looks outside the
// file's bytes; a damaged sidecar gives ioErr and is never overwritten by
// the calls here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/MacTypes.h"

namespace pv::files {

// The resource fork of the file at path (empty when it has none): the one
// in its sidecar, else the one its volume's driver shows as the item "rsrc"
// below the file's name (Linux's hfs and hfsplus drivers; on other volumes
// there is none). Returns noErr, or an error for an unreadable or damaged
// sidecar or native fork (ioErr), a native fork over
// kMaxNativeResourceFork (memFullErr) or a missing file (fnfErr). Writing
// always goes to the sidecar, which is read first from then on.
OSErr ReadResourceFork(const std::string& path, std::vector<UInt8>& fork);
// The path of the fork the hfs and hfsplus drivers show for a file.
std::string NativeResourceForkPath(const std::string& path);
namespace detail {
// Tests: the rule that gives a file's native fork path (nil: the drivers'
// NativeResourceForkPath; a rule's empty answer: none).
void SetNativeResourceForkRule(std::string (*rule)(const std::string& path));
}  // namespace detail
// Replaces the file's resource fork; an empty fork removes it. A fork
// without resources (a valid empty map) is not kept either: the file's
// sidecar then holds no fork, and ReadResourceFork gives an empty fork.
OSErr WriteResourceFork(const std::string& path, const std::vector<UInt8>& fork);

// The Finder comment (Mac Roman); empty when none.
OSErr ReadFinderComment(const std::string& path, std::string& comment);
OSErr WriteFinderComment(const std::string& path, const std::string& comment);

constexpr UInt32 kAppleDoubleMagic = 0x00051607;
constexpr UInt32 kAppleDoubleVersion2 = 0x00020000;
constexpr UInt32 kAppleDoubleVersion1 = 0x00010000;
constexpr std::size_t kAppleDoubleHeaderSize = 26;  // magic, version, filler, count
constexpr std::size_t kAppleDoubleEntrySize = 12;   // id, offset, length
constexpr std::size_t kFinderInfoSize = 32;
constexpr SInt32 kAppleDoubleUnknownDate = SInt32(0x80000000u);
// Largest sidecar that is read (resource forks are limited to 16 MB by
// their own format; a sidecar adds little to that).
constexpr std::size_t kMaxSidecarSize = 64u * 1024 * 1024;
// Largest native fork that is read: as much as a sidecar may hold.
constexpr std::uint64_t kMaxNativeResourceFork = kMaxSidecarSize;

enum : UInt32 {
    kADEntryDataFork = 1,
    kADEntryResourceFork = 2,
    kADEntryRealName = 3,
    kADEntryComment = 4,
    kADEntryFileDates = 8,
    kADEntryFinderInfo = 9,
    kADEntryMacFileInfo = 10,
};

// The contents of a sidecar.
struct SidecarData {
    bool hasFinderInfo = false;
    UInt8 finderInfo[kFinderInfoSize] = {0};  // as on disk (big-endian)
    // Bytes of the Finder-info entry after its first 32 (the attribute block
    // of Mac systems), kept as they were.
    std::vector<UInt8> finderInfoTail;
    std::vector<UInt8> resourceFork;
    std::string comment;
    bool hasDates = false;
    SInt32 createDate = kAppleDoubleUnknownDate;  // seconds since 2000 UTC
    SInt32 modifyDate = kAppleDoubleUnknownDate;
    SInt32 backupDate = kAppleDoubleUnknownDate;
    SInt32 accessDate = kAppleDoubleUnknownDate;
    bool hasMacFileInfo = false;
    UInt32 macFileInfo = 0;  // bit 0: locked
    struct Entry {
        UInt32 id = 0;
        std::vector<UInt8> bytes;
    };
    std::vector<Entry> otherEntries;  // entries of other ids, kept as they were
};

// Reads an AppleDouble sidecar from bytes. ioErr for anything that is not a
// well-formed AppleDouble version 1 or 2 file (wrong magic or version, more
// entries than the bytes hold, an entry outside the bytes or inside the
// header, overlapping entries, a repeated entry id). Short Finder-info,
// dates and file-info entries are read as far as they go (the rest stays
// zero or unknown). Empty entries are ignored.
OSErr ParseAppleDouble(std::span<const UInt8> bytes, SidecarData& data);
// The bytes of a version 2 sidecar holding data.
std::vector<UInt8> BuildAppleDouble(const SidecarData& data);

// The sidecar path of an item: "dir/._name".
std::string SidecarPath(const std::string& path);
// Whether the item's sidecar name fits the folder: an item whose name is
// longer than kMaxDiskNameBytes (Files.h) - 2 bytes has no sidecar. Reading its sidecar
// finds none; writing one it needs fails with bdNamErr, and writing one it
// does not need succeeds without touching the disk.
bool SidecarNameFits(const std::string& path);
// Reads the item's sidecar: noErr with empty data (and *exists false) when
// there is none, ioErr when it is damaged or too large.
OSErr ReadSidecar(const std::string& path, SidecarData& data, bool* exists = nullptr);
// Writes the item's sidecar atomically when the data says something the
// item's name cannot (SidecarNeeded), else removes an existing one (see
// SidecarNameFits for names too long to have one).
OSErr WriteSidecar(const std::string& path, const SidecarData& data);
// Whether data holds anything worth a sidecar for an item of that name: a
// resource fork with resources, a comment, the lock, meaningful Finder flags
// (label, custom icon, stationery, alias, invisible for a name without a
// leading dot, hidden extension, name locked), a type or creator the name
// does not imply, entries of other ids or a Mac attribute block.
bool SidecarNeeded(const std::string& name, const SidecarData& data, bool isFolder);

// Whether a resource fork holds at least one resource. An empty fork and a
// well-formed fork with an empty map hold none; a fork that cannot be read as
// a resource fork counts as holding something (its bytes are kept).
bool ResourceForkHasResources(std::span<const UInt8> fork);

// The file type that a name's extension implies ('????' when none does),
// and the creator that files without a sidecar report.
OSType ImpliedFileType(const std::string& name);
constexpr OSType kUnknownFileCode = FourCC("????");
// The application's own signature: a file with this creator (or '????', or
// none) needs no sidecar for its creator.
constexpr OSType kApplicationSignature = FourCC("PXVN");

}  // namespace pv::files
