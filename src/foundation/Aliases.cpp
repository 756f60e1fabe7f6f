// Aliases, dates and Finder attributes over the catalog calls.
#include "foundation/Aliases.h"

#include <cstdio>
#include <cstring>
#include <random>

#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "platform/bytes/ByteReader.h"
#include "platform/bytes/ByteWriter.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"

namespace {

// Reads and writes catalog entries for files and folders, and builds, stores and resolves alias
// records that find an item again later. Nearly every routine goes through ReadEntry or
// ReadFolderItself to fill a parameter block; those that change something edit the block and hand
// it back through WriteEntry. An alias is a byte record in a handle: MakeAliasRecord gathers it,
// WriteAliasRecord and ReadAliasRecord convert it, and ResolveAliasRecord looks the item up by
// path first, then by catalog ids. Those ids count only in the run that wrote them, which the run
// stamp proves.
bool g_aliasutilInitialised = false;

// False while the parameter record does not exist yet, so it can be asked at any time.
bool AliasesVerboseConsole() { return G_origingParameterPtr && G_origingParameterPtr->Miscverboseconsole != 0; }

// A catalog request for the item an FSSpec names (index 0: by name;
// an empty name names the folder parID itself). `name` must outlive the call
// and has room for the 63 bytes the catalog may write.
void PrepareByName(CInfoPBRec& pb, Str63& name, SInt16 volume, SInt32 parentID) {
    pb = CInfoPBRec();
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = volume;
    pb.hFileInfo.ioFDirIndex = 0;
    pb.hFileInfo.ioDirID = parentID;
}

// `name` belongs to the caller because pb keeps a pointer to it: it must stay alive until a
// following WriteEntry is done, not just for this read.
OSErr ReadEntry(const FSSpec& spec, CInfoPBRec& pb, Str63& name) {
    name = spec.name;
    PrepareByName(pb, name, spec.vRefNum, spec.parID);
    return PBGetCatInfoUncountedSync(&pb);
}

// Writes an entry read by ReadEntry back; reading replaced the directory id
// by the item's own id, so the parent's id is put back first.
OSErr WriteEntry(const FSSpec& spec, CInfoPBRec& pb) {
    pb.hFileInfo.ioDirID = spec.parID;
    pb.hFileInfo.ioFDirIndex = 0;
    return PBSetCatInfoSync(&pb);
}

bool EntryIsFolder(const CInfoPBRec& pb) { return (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0; }

// The flags sit in a different member of the block for folders than for files. A reference is
// returned so that a change lands in pb and goes out with WriteEntry.
UInt16& EntryFlags(CInfoPBRec& pb) {
    return EntryIsFolder(pb) ? pb.dirInfo.ioDrUsrWds.frFlags : pb.hFileInfo.ioFlFndrInfo.fdFlags;
}

// Diagnostic lines: standard error, when verbose.
void AliasesWriteLine(const std::string& line) { Diagnosezeileausgeben(line); }

// Runs after failures too, with the error code in the line. The early return saves building the
// text and looking up the real name when nothing would be printed.
void LogDateSetting(const char* what, const FSSpec& spec, OSErr err) {
    if (!AliasesVerboseConsole()) return;
    AliasesWriteLine(std::string(what) + pv::files::RealNamesInText(spec.name.view()) + " with result: " +
                     std::to_string(err));
}

// Bit values, so that 3 means both dates.
enum DateParts { kCreation = 1, kModification = 2 };

// Changes only the dates selected by `parts`. With parts = 2 the creation date goes back as it was
// read and the creationDate argument is ignored, which is why callers may pass 0 for it.
OSErr SetDates(const FSSpec& spec, int parts, UInt32 creationDate, UInt32 modificationDate) {
    CInfoPBRec pb;
    Str63 name;
    OSErr err = ReadEntry(spec, pb, name);
    if (err == noErr) {
        if (parts & kCreation) pb.hFileInfo.ioFlCrDat = creationDate;
        if (parts & kModification) pb.hFileInfo.ioFlMdDat = modificationDate;
        err = WriteEntry(spec, pb);
    }
    const char* what = parts == (kCreation | kModification) ? "[PV] set modification and creation date of file "
                       : parts == kCreation                 ? "[PV] set creation date of file "
                                                            : "[PV] set modification date of file ";
    LogDateSetting(what, spec, err);
    return err;
}

// The handle holding the stored record.
Handle HandleOfBytes(const std::vector<UInt8>& bytes) {
    Handle h = nullptr;
    // PtrToHand copies the bytes into a new handle that the caller then owns; nil stands for any
    // failure, which NewAlias reports as memFullErr.
    if (PtrToHand(bytes.data(), &h, static_cast<Size>(bytes.size())) != noErr) return nullptr;
    return h;
}

std::optional<pv::aliases::AliasRecord> RecordOfHandle(AliasHandle alias) {
    // Both the handle and its master pointer are tested, since a handle without a block has
    // nothing to parse. An empty block is turned away below for the same reason.
    if (!alias || !*alias) return std::nullopt;
    const Size size = GetHandleSize(alias);
    if (size <= 0) return std::nullopt;
    return pv::aliases::ReadAliasRecord(
        std::span<const UInt8>(reinterpret_cast<const UInt8*>(*alias), static_cast<std::size_t>(size)));
}

// `alias` is assigned only on success, and the new handle then belongs to the caller.
OSErr NewAlias(const FSSpec& spec, bool isFolder, AliasHandle& alias) {
    pv::aliases::AliasRecord record;
    const OSErr err = pv::aliases::MakeAliasRecord(spec, isFolder, record);
    if (err != noErr) return err;
    Handle h = HandleOfBytes(pv::aliases::WriteAliasRecord(record));
    if (!h) return memFullErr;
    alias = h;
    return noErr;
}

}  // namespace

namespace pv::aliases {

UInt32 RunStamp() {
    static const UInt32 stamp = [] {
        std::random_device rd;
        UInt32 v = 0;
        while (v == 0) v = static_cast<UInt32>(rd());
        return v;
    }();
    return stamp;
}

std::vector<UInt8> WriteAliasRecord(const AliasRecord& record) {
    // Records from MakeAliasRecord are never cut here, because it refuses longer paths with
    // pathTooLongErr.
    const std::size_t pathLength = std::min(record.path.size(), kAliasMaxPathLength);
    pv::bytes::ByteWriter w;
    w.fourcc(kAliasSignature);                                       // 0
    w.u16be(kAliasVersion);                                          // 4
    w.u16be(static_cast<UInt16>(kAliasHeaderSize + pathLength));     // 6
    w.u16be(record.kind);                                            // 8
    w.s16be(record.volume);                                          // 10
    w.s32be(record.parentID);                                        // 12
    w.s32be(record.itemID);                                          // 16
    w.u32be(record.runStamp);                                        // 20
    w.u8(static_cast<UInt8>(record.name.length()));                  // 24
    w.bytes(record.name.view().data(), record.name.view().size());
    // The name field takes 63 bytes whatever the name's length, which keeps the later offsets
    // fixed: 24 + 1 + 63 = 88 for the path length and 90 for the path. A 5-byte name is followed
    // by 58 zeros.
    w.zeros(63 - record.name.view().size());
    w.u16be(static_cast<UInt16>(pathLength));                        // 88
    w.bytes(record.path.data(), pathLength);                         // 90
    return w.take();
}

// Gives a record only when every check passes, so callers can use the path and kind without
// testing them again. The name and path are copied out, and the result does not depend on `bytes`
// staying alive.
std::optional<AliasRecord> ReadAliasRecord(std::span<const UInt8> bytes) {
    pv::bytes::ByteReader r(bytes);
    AliasRecord record;
    if (r.fourcc() != kAliasSignature) return std::nullopt;
    if (r.u16be() != kAliasVersion) return std::nullopt;
    const UInt16 size = r.u16be();
    record.kind = r.u16be();
    record.volume = r.s16be();
    record.parentID = r.s32be();
    record.itemID = r.s32be();
    record.runStamp = r.u32be();
    const UInt8 nameLength = r.u8();
    const auto nameBytes = r.view(63);
    const UInt16 pathLength = r.u16be();
    // Tested before any value is used: short input shows up here, and a length byte above 63 would
    // reach past the name field.
    if (!r.ok() || nameLength > 63) return std::nullopt;
    if (record.kind != kAliasKindFile && record.kind != kAliasKindFolder) return std::nullopt;
    if (pathLength == 0 || pathLength > kAliasMaxPathLength) return std::nullopt;
    // The stored size must agree exactly with the path length, while the buffer may be longer than
    // the record; extra bytes at the end are ignored.
    if (size != kAliasHeaderSize + pathLength || bytes.size() < size) return std::nullopt;
    const auto pathBytes = r.view(pathLength);
    if (!r.ok()) return std::nullopt;
    record.name.assign(std::string_view(reinterpret_cast<const char*>(nameBytes.data()), nameLength));
    record.path.assign(reinterpret_cast<const char*>(pathBytes.data()), pathBytes.size());
    // Only absolute paths count, and a zero byte inside would end the path early wherever it is
    // used as a C string.
    if (record.path[0] != '/' || record.path.find('\0') != std::string::npos) return std::nullopt;
    return record;
}

// The record is reset first, so after an error it holds no data from an earlier use. An item of
// the other kind counts as not found: dirNFErr when a folder was wanted, fnfErr when a file was.
OSErr MakeAliasRecord(const FSSpec& spec, bool isFolder, AliasRecord& record) {
    record = AliasRecord{};
    CInfoPBRec pb;
    Str63 name;
    OSErr err = ReadEntry(spec, pb, name);
    if (err != noErr) return err;
    if (EntryIsFolder(pb) != isFolder) return isFolder ? dirNFErr : fnfErr;
    std::string path;
    if (isFolder)
        err = pv::files::DirIDToPath(pb.dirInfo.ioDrDirID, path);
    else
        err = pv::files::SpecToPath(spec, path);
    if (err != noErr) return err;
    if (path.empty() || path[0] != '/') return fnfErr;
    if (path.size() > kAliasMaxPathLength) return pathTooLongErr;
    record.kind = isFolder ? kAliasKindFolder : kAliasKindFile;
    record.volume = kPVVolumeRefNum;
    record.parentID = pb.hFileInfo.ioFlParID;
    record.itemID = pb.hFileInfo.ioDirID;
    // Marks the two ids above as belonging to this run; ResolveAliasRecord ignores them under
    // another stamp.
    record.runStamp = RunStamp();
    FSSpec own;
    // The name is taken from the resolved path rather than from `spec`. If this fails the record
    // is still usable by path, but a file with an empty name has no second way to be found.
    if (pv::files::PathToSpec(path, own) == noErr) record.name = own.name;
    record.path = path;
    return noErr;
}

namespace {

// The FSSpec of the item at path when it is of the wanted kind.
bool ItemOfKind(const std::string& path, bool wantFolder, FSSpec& spec) {
    FSSpec s;
    if (pv::files::PathToSpec(path, s) != noErr) return false;
    CInfoPBRec pb;
    Str63 name;
    if (ReadEntry(s, pb, name) != noErr || EntryIsFolder(pb) != wantFolder) return false;
    spec = s;
    return true;
}

}  // namespace

// Any item of the right kind at the stored path wins, even if it has replaced the original one.
// `moved`, which may be nil, becomes true only when the ids found the item elsewhere.
OSErr ResolveAliasRecord(const AliasRecord& record, FSSpec& spec, bool* moved) {
    if (moved) *moved = false;
    const bool wantFolder = record.kind == kAliasKindFolder;
    if (ItemOfKind(record.path, wantFolder, spec)) return noErr;
    if (record.runStamp == RunStamp()) {
        std::string path;
        if (wantFolder) {
            // A folder is looked up by its own id, whatever its name is now. Ids up to fsRtParID
            // name no real folder and are skipped.
            if (record.itemID > fsRtParID && pv::files::DirIDToPath(record.itemID, path) == noErr &&
                ItemOfKind(path, true, spec)) {
                if (moved) *moved = true;
                return noErr;
            }
        } else if (record.parentID > fsRtParID && !record.name.empty()) {
            FSSpec s;
            if (FSMakeFSSpec(record.volume, record.parentID, record.name, &s) == noErr &&
                pv::files::SpecToPath(s, path) == noErr && ItemOfKind(path, false, spec)) {
                if (moved) *moved = true;
                return noErr;
            }
        }
    }
    return fnfErr;
}

// Tells the failures apart: fnfErr for a nil handle or an item that is gone, paramErr for a handle
// whose bytes are not a valid record. The handle is not updated when the item has moved; Getdirid
// does that.
OSErr ResolveAliasHandle(AliasHandle alias, FSSpec& spec) {
    if (!alias) return fnfErr;
    const auto record = RecordOfHandle(alias);
    if (!record) return paramErr;
    return ResolveAliasRecord(*record, spec);
}

}  // namespace pv::aliases

// ---- Aliases

OSErr Newaliasfuerfile(FSSpec spec, AliasHandle& alias) {
    alias = nullptr;
    return NewAlias(spec, false, alias);
}

OSErr Newaliasfuerordner(FSSpec spec, AliasHandle& alias) { return NewAlias(spec, true, alias); }

OSErr Getaliasspecrec(AliasHandle alias, FSSpec& spec) {
    if (!alias) return fnfErr;
    return pv::aliases::ResolveAliasHandle(alias, spec);
}

// Does a full lookup on each call, so the answer holds for the disk as it is now.
bool Aliasok(AliasHandle alias) {
    FSSpec spec;
    return alias && Getaliasspecrec(alias, spec) == noErr;
}

// For a folder, dirID is the folder's own id, not its parent's. On failure volume and dirID are 0
// and `name` keeps its old text.
OSErr Getdirid(AliasHandle& alias, SInt16& volume, SInt32& dirID, Str255& name) {
    volume = 0;
    dirID = 0;
    if (!alias) return fnfErr;
    auto record = RecordOfHandle(alias);
    if (!record) return paramErr;
    FSSpec spec;
    bool moved = false;
    OSErr err = pv::aliases::ResolveAliasRecord(*record, spec, &moved);
    if (err != noErr) return err;
    CInfoPBRec pb;
    Str63 entryName;
    err = ReadEntry(spec, pb, entryName);
    if (err != noErr) return err;
    volume = spec.vRefNum;
    dirID = pb.hFileInfo.ioDirID;
    name = spec.name;
    if (moved) {
        // The record follows the item, so that the next run finds it by path.
        pv::aliases::AliasRecord updated;
        if (pv::aliases::MakeAliasRecord(spec, record->kind == pv::aliases::kAliasKindFolder, updated) == noErr) {
            const auto bytes = pv::aliases::WriteAliasRecord(updated);
            SetHandleSize(alias, static_cast<Size>(bytes.size()));
            // SetHandleSize reports only through MemError, and the block may have moved, so *alias
            // is read after the resize. A failed update does not fail the call, as the item was
            // found.
            if (MemError() == noErr) std::memcpy(*alias, bytes.data(), bytes.size());
        }
    }
    return noErr;
}

// ---- Directory ids and names

OSErr Getspecdirid(const Str255& name, SInt32 parentID, SInt16 volume, SInt32& dirID) {
    dirID = 0;
    // Checked before the copy, because a Str63 has no room for more: a 64-byte name gives
    // bdNamErr.
    if (name.length() > 63) return bdNamErr;
    CInfoPBRec pb;
    Str63 buffer(name);
    PrepareByName(pb, buffer, volume, parentID);
    const OSErr err = PBGetCatInfoUncountedSync(&pb);
    if (err == noErr) dirID = pb.hFileInfo.ioDirID;
    return err;
}

OSErr GetSpecRecDirID(const FSSpec& spec, SInt32& dirID) {
    dirID = 0;
    CInfoPBRec pb;
    Str63 name;
    const OSErr err = ReadEntry(spec, pb, name);
    if (err == noErr) dirID = pb.hFileInfo.ioDirID;
    return err;
}

namespace {

OSErr ReadFolderItself(SInt16 volume, SInt32 dirID, CInfoPBRec& pb, Str63& name) {
    pb = CInfoPBRec();
    name.clear();
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = volume;
    // A negative index makes the catalog describe the folder ioDirID itself; the name is then
    // output only and receives that folder's name.
    pb.hFileInfo.ioFDirIndex = -1;
    pb.hFileInfo.ioDirID = dirID;
    return PBGetCatInfoUncountedSync(&pb);
}

}  // namespace

OSErr Getparentdirid(SInt16 volume, SInt32 dirID, SInt32& parentID) {
    CInfoPBRec pb;
    Str63 name;
    const OSErr err = ReadFolderItself(volume, dirID, pb, name);
    if (err == noErr) parentID = pb.dirInfo.ioDrParID;
    return err;
}

// The name returned is that of folder dirID, not of its parent. Calling again with parentID as
// dirID climbs one level.
OSErr Getparentdiridandcurname(SInt16 volume, SInt32 dirID, SInt32& parentID, Str63& name) {
    name.clear();
    CInfoPBRec pb;
    Str63 entryName;
    const OSErr err = ReadFolderItself(volume, dirID, pb, entryName);
    if (err == noErr) {
        parentID = pb.dirInfo.ioDrParID;
        name = entryName;
    }
    return err;
}

// ---- Dates

OSErr Getfilemodificationdate(const FSSpec& spec, UInt32& modificationDate) {
    modificationDate = 0;
    CInfoPBRec pb;
    Str63 name;
    const OSErr err = ReadEntry(spec, pb, name);
    if (err == noErr) modificationDate = pb.hFileInfo.ioFlMdDat;
    return err;
}

OSErr Getfilecreationmodificationdate(const FSSpec& spec, UInt32& creationDate, UInt32& modificationDate) {
    modificationDate = 0;
    CInfoPBRec pb;
    Str63 name;
    const OSErr err = ReadEntry(spec, pb, name);
    if (err == noErr) {
        creationDate = pb.hFileInfo.ioFlCrDat;
        modificationDate = pb.hFileInfo.ioFlMdDat;
    }
    return err;
}

OSErr Setfilecreationmodificationdate(const FSSpec& spec, UInt32 creationDate, UInt32 modificationDate) {
    return SetDates(spec, kCreation | kModification, creationDate, modificationDate);
}

OSErr Setfilecreationdate(const FSSpec& spec, UInt32 creationDate) {
    return SetDates(spec, kCreation, creationDate, 0);
}

OSErr Setfilemodificationdate(const FSSpec& spec, UInt32 modificationDate) {
    return SetDates(spec, kModification, 0, modificationDate);
}

// ---- Sizes and Finder attributes

OSErr Getfilesizes(const FSSpec& spec, SInt32& dataLength, SInt32& resourceLength) {
    dataLength = 0;
    resourceLength = 0;
    CInfoPBRec pb;
    Str63 name;
    const OSErr err = ReadEntry(spec, pb, name);
    // A folder has no forks, so it yields noErr with both lengths 0; callers cannot tell it from
    // an empty file by the result.
    if (err == noErr && !EntryIsFolder(pb)) {
        dataLength = pb.hFileInfo.ioFlLgLen;
        resourceLength = pb.hFileInfo.ioFlRLgLen;
    }
    return err;
}

// Looks only at the Finder flag and does not check that the item leads anywhere. An entry that
// cannot be read counts as no alias.
bool Isalias(const FSSpec& spec) {
    CInfoPBRec pb;
    Str63 name;
    if (ReadEntry(spec, pb, name) != noErr) return false;
    return (EntryFlags(pb) & kIsAlias) != 0;
}

OSErr Setaliasflag(const FSSpec& spec) {
    CInfoPBRec pb;
    Str63 name;
    OSErr err = ReadEntry(spec, pb, name);
    if (err != noErr) return err;
    EntryFlags(pb) |= kIsAlias;
    return WriteEntry(spec, pb);
}

bool Isfolder(const FSSpec& spec) {
    CInfoPBRec pb;
    Str63 name;
    return ReadEntry(spec, pb, name) == noErr && EntryIsFolder(pb);
}

OSErr originGetFileLabel(const FSSpec& spec, SInt32& label) {
    label = 0;
    CInfoPBRec pb;
    Str63 name;
    const OSErr err = ReadEntry(spec, pb, name);
    // The label occupies bits 1 to 3 of the flags: flags 0x000A give label 5.
    if (err == noErr) label = (EntryFlags(pb) & kColor) >> 1;
    return err;
}

OSErr originSetFileLabel(const FSSpec& spec, SInt32 label) {
    // Three bits hold 0 to 7. Without the limit, label 9 would shift to 0x12 and set a bit outside
    // the label field.
    const SInt32 clamped = label < 0 ? 0 : (label > 7 ? 7 : label);
    CInfoPBRec pb;
    Str63 name;
    OSErr err = ReadEntry(spec, pb, name);
    if (err != noErr) return err;
    UInt16& flags = EntryFlags(pb);
    // Clears the old label before setting the new one and keeps all other flags: 0x400A with label
    // 3 becomes 0x4006.
    flags = static_cast<UInt16>((flags & ~kColor) | (clamped << 1));
    return WriteEntry(spec, pb);
}

void Getfilesettings(const FSSpec& spec, Dateieinstellungenrec& settings) {
    // Both start at 0 because the date routine sets the creation date only on success; after a
    // failed read the settings hold 0 with Datumgueltig false.
    UInt32 creation = 0, modification = 0;
    settings.Datumgueltig = Getfilecreationmodificationdate(spec, creation, modification) == noErr;
    settings.Erstellungsdatum = creation;
    settings.Aenderungsdatum = modification;
    // Each group has its own validity flag, so a failure here does not spoil the dates read above.
    settings.Finderinfogueltig = FSpGetFInfo(&spec, &settings.Finderinfo) == noErr;
    settings.Suffixstatusgueltig = true;
    settings.Suffixsichtbar = !Hidesuffixflaggesetzt(spec);
}

void Aliasutil_init() {
    if (g_aliasutilInitialised) return;
    // Set before Io_init runs, so a call back into this routine from there returns at once.
    g_aliasutilInitialised = true;
    Io_init();
}
