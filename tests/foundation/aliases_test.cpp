/*
 * Checks that an alias record keeps its byte layout and still leads to its file or folder after a
 * rename, and that the helpers for ids, names, labels, sizes and dates answer as expected on
 * existing and missing items. The record tests work on plain AliasRecord values and byte vectors.
 * The fixture tests create real files in a FileSandbox, turn paths into FSSpecs and pass those to
 * the functions under test. Output variables often start with a value the call should not produce,
 * so that an output left untouched shows up as a failure. Handles returned by the alias makers
 * belong to the test, which disposes of them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/Aliases.h"
#include "foundation/FileHelpers.h"
#include "foundation/FileNames.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"

namespace {

using pvtest::FileSandbox;
using namespace pv::aliases;

// Copies the block, so the result stays valid after the handle is resized or disposed. The handle
// must not be nil, because it is dereferenced without a check.
std::vector<UInt8> HandleBytes(Handle h) {
    const Size n = GetHandleSize(h);
    return std::vector<UInt8>(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + n);
}

// Compares only the three fields and asks nothing of the file system, so equal specs name the same
// place whether or not anything exists there.
bool SameSpec(const FSSpec& a, const FSSpec& b) {
    return a.vRefNum == b.vRefNum && a.parID == b.parID && a.name == b.name;
}

// ---- The stored record

TEST(AliasRecord, StoredBytesFieldByField) {
    // Each multi-byte value has distinct bytes, so a swapped byte order or a shifted field cannot
    // pass unnoticed. For example, volume -100 is 0xFF9C in 16 bits and must appear as FF 9C, high
    // byte first.
    AliasRecord r;
    r.kind = kAliasKindFolder;
    r.volume = -100;
    r.parentID = 0x01020304;
    r.itemID = 0x0A0B0C0D;
    r.runStamp = 0xCAFEBABE;
    r.name.assign("Pictures");
    r.path = "/home/u/Pictures";
    const std::vector<UInt8> bytes = WriteAliasRecord(r);
    // The fixed part is 90 bytes and the path follows without a terminator. The 16 characters of
    // this path give 106 bytes, the same sum the record size field holds.
    ASSERT_EQ(bytes.size(), kAliasHeaderSize + r.path.size());
    const std::vector<UInt8> header = {
        'P', 'V', 'a', 'l',       // signature
        0x00, 0x01,               // version
        0x00, 90 + 16,            // record size
        0x00, 0x01,               // folder
        0xFF, 0x9C,               // volume -100
        0x01, 0x02, 0x03, 0x04,   // parent id
        0x0A, 0x0B, 0x0C, 0x0D,   // item id
        0xCA, 0xFE, 0xBA, 0xBE,   // run stamp
        8, 'P', 'i', 'c', 't', 'u', 'r', 'e', 's'};
    EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
    // The name field starts at offset 24 with its length byte, so "Pictures" ends at 32 and
    // padding runs from 33 to 87. The path length follows at 88 and 89, high byte first.
    for (std::size_t i = 24 + 9; i < 88; ++i) EXPECT_EQ(bytes[i], 0) << "name padding at " << i;
    EXPECT_EQ(bytes[88], 0);
    EXPECT_EQ(bytes[89], 16);
    EXPECT_EQ(std::string(bytes.begin() + 90, bytes.end()), r.path);

    const auto back = ReadAliasRecord(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->kind, r.kind);
    EXPECT_EQ(back->volume, r.volume);
    EXPECT_EQ(back->parentID, r.parentID);
    EXPECT_EQ(back->itemID, r.itemID);
    EXPECT_EQ(back->runStamp, r.runStamp);
    EXPECT_EQ(back->name, r.name);
    EXPECT_EQ(back->path, r.path);
}

TEST(AliasRecord, DamagedRecordsAreRefused) {
    AliasRecord r;
    r.name.assign("a");
    r.path = "/tmp/a";
    const std::vector<UInt8> good = WriteAliasRecord(r);
    ASSERT_TRUE(ReadAliasRecord(good).has_value());

    // Every shorter prefix is refused without reading past it.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const std::vector<UInt8> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_FALSE(ReadAliasRecord(cut).has_value()) << "prefix " << n;
    }
    // Each case changes one byte of a record that was just shown to be readable, so a refusal can
    // only come from that byte.
    struct Case {
        const char* what;
        std::size_t at;
        UInt8 value;
    };
    // The offsets follow the layout above, mostly hitting the low byte of a two-byte field. The
    // size case turns 96 (90 + 6) into 255, more than the bytes present. Name length 64 is one
    // more than the 63 bytes between offsets 25 and 87. Offset 92 is the 'm' of "/tmp/a", so the
    // zero lands inside the path.
    const Case cases[] = {
        {"signature", 0, 'X'},        {"version", 5, 2},          {"size", 7, 0xFF},
        {"kind", 9, 2},               {"name length", 24, 64},    {"path length zero", 89, 0},
        {"relative path", 90, 't'},   {"zero byte in path", 92, 0},
    };
    for (const Case& c : cases) {
        std::vector<UInt8> bad = good;
        bad[c.at] = c.value;
        EXPECT_FALSE(ReadAliasRecord(bad).has_value()) << c.what;
    }
    // A path length beyond the limit, with the bytes present.
    AliasRecord big = r;
    // The slash makes this path one byte longer than the limit. The length is then written by hand
    // at 88 and 89, so the outcome does not hang on what WriteAliasRecord stored there.
    big.path = "/" + std::string(kAliasMaxPathLength, 'x');
    std::vector<UInt8> tooLong = WriteAliasRecord(big);
    tooLong[88] = UInt8((kAliasMaxPathLength + 1) >> 8);
    tooLong[89] = UInt8(kAliasMaxPathLength + 1);
    EXPECT_FALSE(ReadAliasRecord(tooLong).has_value());
    // Trailing bytes after a well-formed record are accepted.
    std::vector<UInt8> longer = good;
    longer.push_back(0xAA);
    EXPECT_TRUE(ReadAliasRecord(longer).has_value());
}

// ---- Aliases of files and folders

class AliasesTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so box is constructed before the test
    // body and destroyed after it.
    FileSandbox box;
};

TEST_F(AliasesTest, FileAndFolderAliasesResolve) {
    const std::string file = box.Path("work/photo.jpg");
    FileSandbox::Write(file, "jpeg");
    const FSSpec fileSpec = FileSandbox::Spec(file);

    AliasHandle alias = reinterpret_cast<AliasHandle>(0x1);  // cleared first
    ASSERT_EQ(Newaliasfuerfile(fileSpec, alias), noErr);
    ASSERT_NE(alias, nullptr);
    FSSpec resolved;
    EXPECT_EQ(Getaliasspecrec(alias, resolved), noErr);
    EXPECT_TRUE(SameSpec(resolved, fileSpec));
    EXPECT_TRUE(Aliasok(alias));
    DisposeHandle(alias);

    // A missing file, or a folder asked for as a file, gives no alias.
    alias = reinterpret_cast<AliasHandle>(0x1);
    EXPECT_EQ(Newaliasfuerfile(FileSandbox::Spec(box.Path("work/none.jpg")), alias), fnfErr);
    EXPECT_EQ(alias, nullptr);
    EXPECT_NE(Newaliasfuerfile(FileSandbox::Spec(box.Path("work")), alias), noErr);
    EXPECT_EQ(alias, nullptr);

    // A folder: Getdirid gives its own id and name.
    const std::string folder = box.Path("work/Album");
    FileSandbox::Mkdir(folder);
    AliasHandle folderAlias = nullptr;
    ASSERT_EQ(Newaliasfuerordner(FileSandbox::Spec(folder), folderAlias), noErr);
    SInt16 volume = 7;
    SInt32 dirID = 7;
    Str255 name;
    EXPECT_EQ(Getdirid(folderAlias, volume, dirID, name), noErr);
    EXPECT_EQ(volume, kPVVolumeRefNum);
    EXPECT_EQ(dirID, FileSandbox::DirID(folder));
    EXPECT_EQ(name, "Album");

    // Failing to make a folder alias leaves the variable as it was.
    AliasHandle kept = folderAlias;
    // fileSpec names a file, so no folder alias can be made. kept is only a second copy of the
    // same handle, which is why a single DisposeHandle is enough.
    EXPECT_NE(Newaliasfuerordner(fileSpec, kept), noErr);
    EXPECT_EQ(kept, folderAlias);
    DisposeHandle(folderAlias);
}

TEST_F(AliasesTest, AMovedFolderIsFoundAndTheRecordFollowsIt) {
    const std::string folder = box.Path("work/Before");
    FileSandbox::Mkdir(folder);
    const FSSpec spec = FileSandbox::Spec(folder);
    AliasHandle alias = nullptr;
    ASSERT_EQ(Newaliasfuerordner(spec, alias), noErr);
    // The id has to be read before the rename, because afterwards work/Before no longer exists to
    // be looked up.
    const SInt32 id = FileSandbox::DirID(folder);
    ASSERT_EQ(FSpRename(&spec, Str255("After")), noErr);

    SInt16 volume = 0;
    SInt32 dirID = 0;
    Str255 name;
    ASSERT_EQ(Getdirid(alias, volume, dirID, name), noErr);
    EXPECT_EQ(dirID, id);
    EXPECT_EQ(name, "After");
    // Getdirid does more than report the new name: it also updates the record inside the caller's
    // handle. The alias was made with the path work/Before, and after the call its bytes hold
    // work/After.
    const auto record = ReadAliasRecord(HandleBytes(alias));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->path, box.Path("work/After"));

    // Gone for good.
    ASSERT_EQ(rmdir(box.Path("work/After").c_str()), 0);
    FSSpec resolved;
    EXPECT_EQ(Getaliasspecrec(alias, resolved), fnfErr);
    EXPECT_FALSE(Aliasok(alias));
    DisposeHandle(alias);
}

TEST_F(AliasesTest, ARecordOfAnEarlierRunIsResolvedByItsPathOnly) {
    const std::string folder = box.Path("work/Kept");
    FileSandbox::Mkdir(folder);
    AliasRecord record;
    ASSERT_EQ(MakeAliasRecord(FileSandbox::Spec(folder), true, record), noErr);
    FSSpec spec;
    EXPECT_EQ(ResolveAliasRecord(record, spec), noErr);
    // Ids of another run must not lead anywhere: they may name another folder now.
    record.path = box.Path("work/Elsewhere");
    EXPECT_EQ(ResolveAliasRecord(record, spec), noErr);  // this run: found by id
    // Any stamp other than the current one makes the ids count for nothing, which leaves only the
    // path, and work/Elsewhere does not exist. This also needs ResolveAliasRecord to leave
    // record.path alone: had it put work/Kept back, the path would have found the folder.
    record.runStamp = RunStamp() + 1;
    EXPECT_EQ(ResolveAliasRecord(record, spec), fnfErr);
}

TEST_F(AliasesTest, NilAndDamagedAliases) {
    FSSpec spec;
    EXPECT_EQ(Getaliasspecrec(nullptr, spec), fnfErr);
    EXPECT_FALSE(Aliasok(nullptr));
    AliasHandle none = nullptr;
    SInt16 volume = 5;
    SInt32 dirID = 5;
    Str255 name;
    // Both outputs start at 5 and must come back as 0, so a caller that ignores the error is not
    // left with an old directory id.
    EXPECT_EQ(Getdirid(none, volume, dirID, name), fnfErr);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(dirID, 0);

    // The block is shorter than the 90-byte header and does not begin with the signature either.
    // The checks ask only for some error, not a particular code.
    Handle junk = NewHandle(40);
    std::memset(*junk, 0x5A, 40);
    EXPECT_NE(Getaliasspecrec(junk, spec), noErr);
    EXPECT_FALSE(Aliasok(junk));
    EXPECT_NE(Getdirid(junk, volume, dirID, name), noErr);
    DisposeHandle(junk);
}

// ---- Ids and names

TEST_F(AliasesTest, DirectoryIdsParentsAndNames) {
    // The name has 45 characters, more than 31 but still within the 63 a Str63 can hold, so it
    // must come back whole.
    const std::string parent = box.Path("work/A folder whose name is longer than thirty-one");
    const std::string child = parent + "/Child";
    FileSandbox::Mkdir(child);
    const SInt32 parentID = FileSandbox::DirID(parent);
    const SInt32 childID = FileSandbox::DirID(child);

    SInt32 id = -1;
    EXPECT_EQ(Getspecdirid(Str255("Child"), parentID, kPVVolumeRefNum, id), noErr);
    EXPECT_EQ(id, childID);
    id = -1;
    EXPECT_EQ(Getspecdirid(Str255("Missing"), parentID, kPVVolumeRefNum, id), fnfErr);
    EXPECT_EQ(id, 0);
    id = -1;
    EXPECT_EQ(GetSpecRecDirID(FileSandbox::Spec(child), id), noErr);
    EXPECT_EQ(id, childID);

    SInt32 up = 0;
    EXPECT_EQ(Getparentdirid(kPVVolumeRefNum, childID, up), noErr);
    EXPECT_EQ(up, parentID);
    // The folder's whole Mac name, the name its FSSpec holds: a
    // name cut to 31 bytes would name no folder.
    Str63 macName("stale");
    EXPECT_EQ(Getparentdiridandcurname(kPVVolumeRefNum, parentID, up, macName), noErr);
    EXPECT_EQ(up, FileSandbox::DirID(box.Path("work")));
    EXPECT_EQ(macName, "A folder whose name is longer than thirty-one");
    FSSpec again{};
    EXPECT_EQ(FSMakeFSSpec(kPVVolumeRefNum, up, Str255(macName), &again), noErr);
    macName.assign("stale");
    // The id is one that no folder is expected to have. The name must be emptied on failure, so
    // that "stale" cannot be taken for an answer.
    EXPECT_NE(Getparentdiridandcurname(kPVVolumeRefNum, 0x7FFFFFF0, up, macName), noErr);
    EXPECT_TRUE(macName.empty());
    // A name without a 63-byte Mac Roman form: its stand-in name, which finds
    // the folder again; the path of the folders holds the whole names.
    const std::string japanese = box.Path("work/\xE5\x86\x99\xE7\x9C\x9F\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80 und ein langer Name dazu");
    FileSandbox::Mkdir(japanese + "/Inner");
    // The returned name is not compared with a fixed spelling. What counts is the round trip:
    // parent id and name must make a spec whose path is the original folder.
    ASSERT_EQ(Getparentdiridandcurname(kPVVolumeRefNum, FileSandbox::DirID(japanese), up, macName), noErr);
    EXPECT_EQ(FSMakeFSSpec(kPVVolumeRefNum, up, Str255(macName), &again), noErr);
    std::string path;
    ASSERT_EQ(pv::files::SpecToPath(again, path), noErr);
    EXPECT_EQ(path, japanese);
    Str255 dirName;
    SInt32 dirParent = 0;
    ASSERT_EQ(Getdirname(FileSandbox::DirID(parent), kPVVolumeRefNum, dirName, dirParent), noErr);
    EXPECT_EQ(dirName, "A folder whose name is longer than thirty-one");

    EXPECT_TRUE(Isfolder(FileSandbox::Spec(child)));
    FileSandbox::Write(child + "/f.txt", "x");
    EXPECT_FALSE(Isfolder(FileSandbox::Spec(child + "/f.txt")));
    // False covers a missing item as well as a file, so it does not prove that a file is there.
    EXPECT_FALSE(Isfolder(FileSandbox::Spec(child + "/none")));
}

// ---- Labels, alias flag, sizes

TEST_F(AliasesTest, LabelsAreClampedAndLeaveOtherFlagsAlone) {
    const std::string file = box.Path("work/label.jpg");
    FileSandbox::Write(file, "x");
    const FSSpec spec = FileSandbox::Spec(file);
    ASSERT_EQ(Customiconflagssetzen(spec, false), noErr);
    ASSERT_EQ(Hidesuffixflagsetzen(spec), noErr);
    // Taken after the two flag calls and before any label is set, so it is the state that every
    // label change must preserve outside the kColor bits.
    FInfo before;
    ASSERT_EQ(FSpGetFInfo(&spec, &before), noErr);

    struct Case {
        SInt32 set, expected;
    };
    // Labels run from 0 to 7, so 9 becomes 7 and -3 becomes 0. The order matters too: 0 comes
    // after 5, and a label merely or-ed into the old bits would still read 5.
    for (const Case c : {Case{9, 7}, Case{-3, 0}, Case{5, 5}, Case{0, 0}, Case{7, 7}}) {
        EXPECT_EQ(originSetFileLabel(spec, c.set), noErr);
        SInt32 label = -1;
        EXPECT_EQ(originGetFileLabel(spec, label), noErr);
        EXPECT_EQ(label, c.expected) << "set " << c.set;
        FInfo after;
        ASSERT_EQ(FSpGetFInfo(&spec, &after), noErr);
        EXPECT_EQ(after.fdFlags & ~kColor, before.fdFlags & ~kColor);
        EXPECT_EQ(after.fdType, before.fdType);
        EXPECT_EQ(after.fdCreator, before.fdCreator);
    }
    SInt32 label = 3;
    EXPECT_EQ(originGetFileLabel(FileSandbox::Spec(box.Path("work/none")), label), fnfErr);
    EXPECT_EQ(label, 0);

    // Folders carry labels too.
    FileSandbox::Mkdir(box.Path("work/Labelled"));
    const FSSpec folder = FileSandbox::Spec(box.Path("work/Labelled"));
    EXPECT_EQ(originSetFileLabel(folder, 2), noErr);
    EXPECT_EQ(originGetFileLabel(folder, label), noErr);
    EXPECT_EQ(label, 2);
}

TEST_F(AliasesTest, AliasFlagAndForkSizes) {
    const std::string file = box.Path("work/sizes.dat");
    FileSandbox::Write(file, std::string(1234, 'd'));
    const FSSpec spec = FileSandbox::Spec(file);
    EXPECT_FALSE(Isalias(spec));
    EXPECT_EQ(Setaliasflag(spec), noErr);
    EXPECT_TRUE(Isalias(spec));
    EXPECT_FALSE(Isalias(FileSandbox::Spec(box.Path("work/none"))));
    EXPECT_EQ(Setaliasflag(FileSandbox::Spec(box.Path("work/none"))), fnfErr);

    FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("TEXT"), 0);
    const ResFileRefNum res = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(res, kResFileNotOpened);
    Handle h = NewHandle(100);
    // AddResource hands the handle over to the open resource file, so the test must not dispose of
    // it. CloseResFile writes the data out, and therefore the sizes are read only after it.
    AddResource(h, FourCC("TEST"), 128, Str255("x"));
    ASSERT_EQ(ResError(), noErr);
    CloseResFile(res);

    SInt32 data = -1, rsrc = -1;
    EXPECT_EQ(Getfilesizes(spec, data, rsrc), noErr);
    EXPECT_EQ(data, 1234);
    // The fork holds its header and map besides the 100 data bytes, so only a lower bound is
    // checked.
    EXPECT_GT(rsrc, 100);
    EXPECT_EQ(Getfilesizes(FileSandbox::Spec(box.Path("work/none")), data, rsrc), fnfErr);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(rsrc, 0);
}

// ---- Dates

TEST_F(AliasesTest, DatesAreSetAndReadBack) {
    const std::string file = box.Path("work/dated.txt");
    FileSandbox::Write(file, "x");
    const FSSpec spec = FileSandbox::Spec(file);
    ASSERT_EQ(originSetFileLabel(spec, 1), noErr);  // a sidecar, which keeps the creation date

    // Both dates lie above 2147483647 and fit only an unsigned 32-bit value; a signed step on the
    // way would turn them negative.
    const UInt32 created = 3000000000u;
    const UInt32 modified = 3100000000u;
    box.Verbose(true);
    // GoogleTest allows one stderr capture at a time, so each CaptureStderr must be ended by
    // GetCapturedStderr before the next one starts.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Setfilecreationmodificationdate(spec, created, modified), noErr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[PV] set modification and creation date of file dated.txt with result: 0\n");
    UInt32 c = 0, m = 0;
    EXPECT_EQ(Getfilecreationmodificationdate(spec, c, m), noErr);
    EXPECT_EQ(c, created);
    EXPECT_EQ(m, modified);

    testing::internal::CaptureStderr();
    EXPECT_EQ(Setfilemodificationdate(spec, modified + 60), noErr);
    EXPECT_EQ(Setfilecreationdate(spec, created + 60), noErr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[PV] set modification date of file dated.txt with result: 0\n"
              "[PV] set creation date of file dated.txt with result: 0\n");
    EXPECT_EQ(Getfilemodificationdate(spec, m), noErr);
    EXPECT_EQ(m, modified + 60);
    // Reading both dates after the separate setters shows that setting one does not disturb the
    // other.
    EXPECT_EQ(Getfilecreationmodificationdate(spec, c, m), noErr);
    EXPECT_EQ(c, created + 60);

    // A missing file: -43, nothing changes, the line still says so.
    const FSSpec missing = FileSandbox::Spec(box.Path("work/missing.jpg"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Setfilecreationmodificationdate(missing, created, modified), fnfErr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[PV] set modification and creation date of file missing.jpg with result: -43\n");
    EXPECT_FALSE(FileSandbox::Exists(box.Path("work/missing.jpg")));
    // The two outputs differ on failure: the modification date is cleared, while the creation date
    // keeps the caller's value. Callers must look at the result before using the creation date.
    c = 11;
    m = 11;
    EXPECT_EQ(Getfilecreationmodificationdate(missing, c, m), fnfErr);
    EXPECT_EQ(m, 0u);
    EXPECT_EQ(c, 11u);  // only set on success

    box.Verbose(false);
    testing::internal::CaptureStderr();
    Setfilemodificationdate(spec, modified);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(AliasesTest, FileSettingsAreCaptured) {
    const std::string file = box.Path("work/settings.png");
    FileSandbox::Write(file, "png");
    const FSSpec spec = FileSandbox::Spec(file);
    ASSERT_EQ(Hidesuffixflagsetzen(spec), noErr);
    Dateieinstellungenrec s;
    Getfilesettings(spec, s);
    EXPECT_TRUE(s.Datumgueltig);
    EXPECT_NE(s.Aenderungsdatum, 0u);
    EXPECT_TRUE(s.Finderinfogueltig);
    // The test never sets a type, and the three bytes written are no PNG signature, so the type
    // has to come from the name's ending.
    EXPECT_EQ(s.Finderinfo.fdType, FourCC("PNGf"));
    EXPECT_TRUE(s.Suffixstatusgueltig);
    EXPECT_FALSE(s.Suffixsichtbar);

    ASSERT_EQ(Hidesuffixflagloeschen(spec), noErr);
    // The same record is filled again, so the flag must be rewritten from false to true and not
    // merely left alone.
    Getfilesettings(spec, s);
    EXPECT_TRUE(s.Suffixsichtbar);

    Dateieinstellungenrec none;
    Getfilesettings(FileSandbox::Spec(box.Path("work/none.png")), none);
    EXPECT_FALSE(none.Datumgueltig);
    EXPECT_FALSE(none.Finderinfogueltig);
    // The suffix status counts as valid even for a missing file, so this flag says nothing about
    // whether the file exists; the other two do.
    EXPECT_TRUE(none.Suffixstatusgueltig);
}

}  // namespace
