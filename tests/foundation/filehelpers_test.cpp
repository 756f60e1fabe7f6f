/*
 * Checks the helpers that create, read, write, flag and trash files, by running them on real files
 * in a sandbox folder and then looking at what is on disk. A save runs in a fixed order: open for
 * writing, write blocks, close. The new bytes normally go to a temporary file that takes the
 * target's place at closing, so many tests look at the folder between these steps. Two global
 * pieces of state steer the results, the save creator settings and the cancel flag, and the
 * fixture resets both around each test. Sidecars are also decoded by a small parser of their own
 * here, so an error shared by the program's writer and reader would still show.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/FileHelpers.h"
#include "foundation/file_sandbox.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "records/Globals.h"

namespace {

using pvtest::FileSandbox;

// ---- An independent reader of AppleDouble version 2 sidecars and of the
// resource map inside, written from the published layouts.

UInt32 Be32(const std::string& b, std::size_t at) {
    // Reading past the end gives 0 instead of failing. A truncated or empty file therefore fails
    // the magic number check below, and a cut-off table reads as zeros.
    if (at + 4 > b.size()) return 0;
    return (UInt32(UInt8(b[at])) << 24) | (UInt32(UInt8(b[at + 1])) << 16) | (UInt32(UInt8(b[at + 2])) << 8) |
           UInt8(b[at + 3]);
}
UInt16 Be16(const std::string& b, std::size_t at) {
    if (at + 2 > b.size()) return 0;
    return static_cast<UInt16>((UInt8(b[at]) << 8) | UInt8(b[at + 1]));
}

// Entries of a sidecar by id; empty when it is not AppleDouble 2.
std::map<UInt32, std::string> SidecarEntries(const std::string& b) {
    std::map<UInt32, std::string> entries;
    if (Be32(b, 0) != 0x00051607 || Be32(b, 4) != 0x00020000) return entries;
    // The header is 4 bytes of magic, 4 of version and 16 of filler, so the entry count stands at
    // byte 24 and the first entry at 26. Each entry takes 12 bytes (id, offset, length), so entry
    // 2 begins at 26 + 24 = 50.
    const UInt16 count = Be16(b, 24);
    for (UInt16 i = 0; i < count; ++i) {
        const std::size_t e = 26 + 12u * i;
        const UInt32 id = Be32(b, e), offset = Be32(b, e + 4), length = Be32(b, e + 8);
        // The length is compared with what remains after the offset, because offset + length could
        // wrap around in 32 bits and pass. One entry out of range discards the whole map, not just
        // that entry.
        if (offset > b.size() || length > b.size() - offset) return {};
        // A repeated id replaces the earlier entry, so duplicates do not show in the result.
        entries[id] = b.substr(offset, length);
    }
    return entries;
}

// (type, id) -> data of every resource of a fork; empty for a bad fork.
std::map<std::pair<OSType, SInt16>, std::string> ForkResources(const std::string& f) {
    std::map<std::pair<OSType, SInt16>, std::string> out;
    const UInt32 dataOffset = Be32(f, 0), mapOffset = Be32(f, 4);
    // 28 bytes is the fixed part of a resource map, with the offset of the type list at byte 24.
    // An empty fork reads as map offset 0 and ends here, since 28 > 0.
    if (mapOffset + 28 > f.size()) return out;
    const std::size_t typeList = mapOffset + Be16(f, mapOffset + 24);
    // Counts are stored less one. A map without resources holds 0xFFFF, which becomes 0x10000
    // here, and the loop condition treats that as no types instead of walking 65536 entries.
    const int types = Be16(f, typeList) + 1;
    for (int t = 0; t < types && types != 0x10000; ++t) {
        // Type entries follow the 2-byte count and take 8 bytes each: the type, the number of its
        // resources less one, and the offset of its reference list, counted from the start of the
        // type list.
        const std::size_t te = typeList + 2 + 8u * t;
        const OSType type = Be32(f, te);
        const int count = Be16(f, te + 4) + 1;
        const std::size_t refs = typeList + Be16(f, te + 6);
        for (int r = 0; r < count; ++r) {
            const std::size_t re = refs + 12u * r;
            const SInt16 id = static_cast<SInt16>(Be16(f, re));
            // The upper byte of this word holds the resource's attributes and the lower three its
            // data offset, so the mask is needed: 0x20000010 stands for offset 0x10.
            const UInt32 dataAt = dataOffset + (Be32(f, re + 4) & 0xFFFFFF);
            // Resource data starts with its own 4-byte length, hence the + 4 where the bytes are
            // taken.
            const UInt32 length = Be32(f, dataAt);
            if (dataAt + 4 + length > f.size()) return {};
            out[{type, id}] = f.substr(dataAt + 4, length);
        }
    }
    return out;
}

// Gives each test a sandbox of its own and keeps the global settings from leaking between tests.
// The sandbox is a member, so it exists before SetUp runs and lasts until after TearDown.
class FileHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The whole record is copied, but TearDown puts back just the two creator fields. A test
        // that changes another parameter must have it restored there as well.
        saved_ = *G_origingParameterPtr;
        G_abbrechen = false;
    }
    void TearDown() override {
        G_origingParameterPtr->Savecreatorkind = saved_.Savecreatorkind;
        G_origingParameterPtr->Savecreator = saved_.Savecreator;
        // Cleared here too, because a failed ASSERT can leave a test while the flag is still set,
        // and the next close would then count as cancelled.
        G_abbrechen = false;
    }
    // Creates, writes and closes a file; true when all succeeded.
    bool Save(const FSSpec& spec, const std::string& bytes, OSType creator = FourCC("PXVN"),
              OSType type = FourCC("JPEG"), bool fork = false) {
        SInt16 ref = 0;
        if (!Dateianlegenundoeffnen(spec, creator, type, ref, fork, 0)) return false;
        // The result is kept instead of returning at once, so that the file is closed even after a
        // failed write and its reference number does not stay open.
        const bool written = Blockschreiben(ref, static_cast<SInt32>(bytes.size()), bytes.data(), 0);
        return Dateischliessen(ref) == noErr && written;
    }
    // Names of temporary save files in a folder. An empty answer after a failed save shows that
    // the helpers cleaned up.
    std::vector<std::string> LeftOvers(const std::string& folder) {
        std::vector<std::string> found;
        for (const std::string& n : FileSandbox::List(folder))
            if (n.find(".pv-save-") != std::string::npos) found.push_back(n);
        return found;
    }

    FileSandbox box;
    Parameterrec saved_;
};

// ---- Creating files

TEST_F(FileHelpersTest, TheCreatorFollowsTheSaveCreatorSetting) {
    struct Case {
        OSType creator;
        SInt32 kind;
        OSType expected;
    };
    G_origingParameterPtr->Savecreator = FourCC("ABCD");
    const Case cases[] = {
        {FourCC("PXVN"), 0, FourCC("PXVN")}, {FourCC("PXVN"), 1, FourCC("PXVN")},
        {FourCC("PXVN"), 2, FourCC("ABCD")}, {FourCC("PXVN"), 3, FourCC("????")},
        {FourCC("ttxt"), 3, FourCC("ttxt")}, {FourCC("ttxt"), 2, FourCC("ttxt")},
    };
    int n = 0;
    for (const Case& c : cases) {
        G_origingParameterPtr->Savecreatorkind = c.kind;
        // The type 'AKTI' is implied by no extension, so the sidecar keeps
        // the creator whatever it is.
        const FSSpec spec = FileSandbox::Spec(box.Path("work/f" + std::to_string(n++) + ".act"));
        // Every case writes a new file name, so no creator left by an earlier case can be mistaken
        // for the result.
        ASSERT_TRUE(Save(spec, "x", c.creator, FourCC("AKTI")));
        FInfo info;
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        EXPECT_EQ(info.fdCreator, c.expected) << "kind " << c.kind;
        EXPECT_EQ(info.fdType, FourCC("AKTI"));
    }
}

TEST_F(FileHelpersTest, CreatingOverAFileReplacesItWhole) {
    const std::string path = box.Path("work/photo.jpg");
    const FSSpec spec = FileSandbox::Spec(path);
    // The last argument asks for a resource fork, which the resource file opened next needs.
    ASSERT_TRUE(Save(spec, "the old contents, long", FourCC("PXVN"), FourCC("JPEG"), true));
    const ResFileRefNum res = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(res, kResFileNotOpened);
    // The call names no file: the resource goes into the current resource file, which is the one
    // just opened.
    AddResource(NewHandle(8), FourCC("TEST"), 1, Str255());
    CloseResFile(res);
    ASSERT_EQ(pv::files::WriteFinderComment(path, "a comment"), noErr);
    // Without this check the later one, that the sidecar is gone, could pass although there had
    // never been one.
    ASSERT_TRUE(FileSandbox::Exists(pv::files::SidecarPath(path)));

    ASSERT_TRUE(Save(spec, "new"));
    EXPECT_EQ(FileSandbox::Read(path), "new");
    std::vector<UInt8> fork;
    // A file without a fork or comment is no error for the readers: they answer noErr with an
    // empty result, so both the status and the content are checked.
    EXPECT_EQ(pv::files::ReadResourceFork(path, fork), noErr);
    EXPECT_TRUE(fork.empty());
    std::string comment;
    EXPECT_EQ(pv::files::ReadFinderComment(path, comment), noErr);
    EXPECT_EQ(comment, "");
    // An ordinary image leaves no sidecar and nothing else behind.
    EXPECT_FALSE(FileSandbox::Exists(pv::files::SidecarPath(path)));
    // Comparing the whole listing also catches a forgotten temporary file, whatever its name.
    EXPECT_EQ(FileSandbox::List(box.Path("work")), std::vector<std::string>{"photo.jpg"});
}

TEST_F(FileHelpersTest, AFailedOrCancelledSaveKeepsTheOldFile) {
    const std::string path = box.Path("work/keep.jpg");
    FileSandbox::Write(path, "old");
    const FSSpec spec = FileSandbox::Spec(path);

    // While the new file is written the old one is still there.
    SInt16 ref = 0;
    ASSERT_TRUE(Dateianlegenundoeffnen(spec, FourCC("PXVN"), FourCC("JPEG"), ref, false, 0));
    ASSERT_TRUE(Blockschreiben(ref, 3, "new", 0));
    EXPECT_EQ(FileSandbox::Read(path), "old");
    std::string temporary;
    // While the save is open, the path of the file really being written can be asked for by its
    // reference number.
    ASSERT_TRUE(pv::io::PendingSavePath(ref, temporary));
    EXPECT_EQ(FileSandbox::Read(temporary), "new");

    // A failed write: reported, and closing drops the new file.
    testing::internal::CaptureStderr();
    // A negative length makes the write fail at will, without needing a full disk.
    EXPECT_FALSE(Blockschreiben(ref, -1, "x", 1));
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    // The failed write is remembered with the open file. Although three good bytes were written
    // before it, closing answers an error and does not put the new file in place.
    EXPECT_NE(Dateischliessen(ref), noErr);
    EXPECT_EQ(FileSandbox::Read(path), "old");

    // A cancelled save.
    ASSERT_TRUE(Dateianlegenundoeffnen(spec, FourCC("PXVN"), FourCC("JPEG"), ref, false, 0));
    ASSERT_TRUE(Blockschreiben(ref, 3, "new", 0));
    // All bytes are written by now, so this shows that the flag is still honoured at closing, the
    // last moment before the old file would be replaced.
    G_abbrechen = true;
    EXPECT_EQ(Dateischliessen(ref), userCanceledErr);
    G_abbrechen = false;
    EXPECT_EQ(FileSandbox::Read(path), "old");

    // An abandoned one.
    ASSERT_TRUE(Dateianlegenundoeffnen(spec, FourCC("PXVN"), FourCC("JPEG"), ref, false, 0));
    // Abandoning is a deliberate end and answers noErr, unlike closing after a failure or a
    // cancel.
    EXPECT_EQ(pv::io::AbandonFile(ref), noErr);
    EXPECT_EQ(FileSandbox::Read(path), "old");
    EXPECT_TRUE(LeftOvers(box.Path("work")).empty());

    // A save over a locked file is refused.
    SInt16 none = 5;
    ASSERT_EQ(FSpSetFLock(&spec), noErr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Dateianlegenundoeffnen(spec, FourCC("PXVN"), FourCC("JPEG"), none, false, 0));
    // -45 is fLckdErr, the File Manager's status for a locked file.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("-45"), std::string::npos);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(FileSandbox::Read(path), "old");
    EXPECT_TRUE(LeftOvers(box.Path("work")).empty());
}

// A save whose target is a fresh hidden name of this process's own (a
// caller that writes there and renames the file into place itself) writes
// that file where it stands: no second temporary name, and on a failure,
// cancel or abandon nothing is left. An own name that stands already (and
// any other file) is still replaced only at closing.
TEST_F(FileHelpersTest, AFreshSaveNameOfThisProcessIsWrittenInPlace) {
    FSSpec fresh;
    // Yields a free name next to x.png, which itself is never created: the folder listings below
    // hold the fresh name alone.
    ASSERT_EQ(pv::io::FreeSaveName(FileSandbox::Spec(box.Path("work/x.png")), "png", fresh), noErr);
    std::string path;
    ASSERT_EQ(pv::files::SpecToPath(fresh, path), noErr);

    SInt16 ref = 0;
    ASSERT_TRUE(Dateianlegenundoeffnen(fresh, FourCC("PXVN"), FourCC("PNGf"), ref, false, 0));
    std::string written;
    ASSERT_TRUE(pv::io::PendingSavePath(ref, written));
    EXPECT_EQ(written, path);
    // The file stands under its final name while still open and nothing else is beside it, so no
    // temporary file is in use.
    EXPECT_EQ(FileSandbox::List(box.Path("work")), std::vector<std::string>{fresh.name.str()});
    ASSERT_TRUE(Blockschreiben(ref, 3, "new", 0));
    ASSERT_EQ(Dateischliessen(ref), noErr);
    EXPECT_EQ(FileSandbox::Read(path), "new");
    EXPECT_EQ(FileSandbox::List(box.Path("work")), std::vector<std::string>{fresh.name.str()});
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&fresh, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("PNGf"));

    // Standing now, it is replaced as any file: the old bytes stay until
    // the new ones are closed, a cancel keeps them.
    ASSERT_TRUE(Dateianlegenundoeffnen(fresh, FourCC("PXVN"), FourCC("PNGf"), ref, false, 0));
    ASSERT_TRUE(pv::io::PendingSavePath(ref, written));
    // The same spec now takes the other route. What decides is whether the file exists when the
    // save is opened, not the form of the name alone.
    EXPECT_NE(written, path);
    ASSERT_TRUE(Blockschreiben(ref, 5, "newer", 0));
    EXPECT_EQ(FileSandbox::Read(path), "new");
    G_abbrechen = true;
    EXPECT_EQ(Dateischliessen(ref), userCanceledErr);
    G_abbrechen = false;
    EXPECT_EQ(FileSandbox::Read(path), "new");
    ASSERT_TRUE(Save(fresh, "newest", FourCC("PXVN"), FourCC("PNGf")));
    EXPECT_EQ(FileSandbox::Read(path), "newest");
    EXPECT_EQ(FileSandbox::List(box.Path("work")), std::vector<std::string>{fresh.name.str()});
    // Empties the folder again, which the checks for an empty listing in the loop below rely on.
    pv::io::RemoveSaveName(fresh);

    // A fresh name that fails, is cancelled or abandoned leaves nothing.
    for (int way = 0; way < 3; ++way) {
        // Each round asks for a new name, and as the round before left nothing, the file is again
        // written in place.
        ASSERT_EQ(pv::io::FreeSaveName(FileSandbox::Spec(box.Path("work/x.png")), "png", fresh), noErr);
        ASSERT_TRUE(Dateianlegenundoeffnen(fresh, FourCC("PXVN"), FourCC("PNGf"), ref, false, 0));
        ASSERT_TRUE(Blockschreiben(ref, 3, "new", 0));
        if (way == 0) {
            testing::internal::CaptureStderr();
            EXPECT_FALSE(Blockschreiben(ref, -1, "x", 1));
            // Ends the capture and drops the text; the message itself is checked in the test of
            // failed saves.
            testing::internal::GetCapturedStderr();
            EXPECT_NE(Dateischliessen(ref), noErr);
        } else if (way == 1) {
            G_abbrechen = true;
            EXPECT_EQ(Dateischliessen(ref), userCanceledErr);
            G_abbrechen = false;
        } else {
            EXPECT_EQ(pv::io::AbandonFile(ref), noErr);
        }
        EXPECT_TRUE(FileSandbox::List(box.Path("work")).empty()) << "way " << way;
    }

    // Another process's name of that form is no name of this one's: it is
    // written through a temporary file.
    const std::string other = box.Path("work/.pv-save-1-" + pv::io::SaveFileHostTag() + "-0123456789ab.png");
    const FSSpec foreign = FileSandbox::Spec(other);
    ASSERT_TRUE(Dateianlegenundoeffnen(foreign, FourCC("PXVN"), FourCC("PNGf"), ref, false, 0));
    ASSERT_TRUE(pv::io::PendingSavePath(ref, written));
    EXPECT_NE(written, other);
    // Until closing, nothing stands under the requested name, in contrast to the in-place route.
    EXPECT_FALSE(FileSandbox::Exists(other));
    EXPECT_EQ(pv::io::AbandonFile(ref), noErr);
    EXPECT_TRUE(FileSandbox::List(box.Path("work")).empty());
}

TEST_F(FileHelpersTest, CreationFailuresAreReportedAndLogged) {
    // Built by hand, because the folder ID must be one that no folder has. The expected -120 is
    // dirNFErr, directory not found.
    const FSSpec inMissingFolder{kPVVolumeRefNum, 0x7FFFFF00, Str63("x.jpg")};
    SInt16 ref = 9;
    // The diagnostic line expected below appears with verbose output on.
    box.Verbose(true);
    // The alert and the diagnostic line both go to standard error.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Dateianlegenundoeffnen(inMissingFolder, FourCC("PXVN"), FourCC("JPEG"), ref, false, 1));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ref, 0);
    EXPECT_NE(err.find("[PV] Alert"), std::string::npos) << err;
    EXPECT_NE(err.find("x.jpg"), std::string::npos) << err;
    EXPECT_NE(err.find("[PV] Creation of file: x.jpg result: -120\n"), std::string::npos) << err;

    const FSSpec good = FileSandbox::Spec(box.Path("work/ok.jpg"));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Dateianlegenundoeffnen(good, FourCC("PXVN"), FourCC("JPEG"), ref, false, 0));
    // Exact equality: a successful creation logs its line on opening, before any close, and shows
    // no alert.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[PV] Creation of file: ok.jpg result: 0\n");
    EXPECT_EQ(Dateischliessen(ref), noErr);
    EXPECT_TRUE(FileSandbox::Exists(box.Path("work/ok.jpg")));

    // A name an FSSpec cannot hold is logged whole, not as its stand-in.
    const std::string japanese = "\xE5\x86\x99\xE7\x9C\x9F.jpg";
    FileSandbox::Write(box.Path("work/" + japanese), "old");
    const FSSpec fern = FileSandbox::Spec(box.Path("work/" + japanese));
    ASSERT_NE(fern.name.str(), japanese);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Dateianlegenundoeffnen(fern, FourCC("PXVN"), FourCC("JPEG"), ref, false, 0));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[PV] Creation of file: " + japanese + " result: 0\n");
    EXPECT_EQ(Dateischliessen(ref), noErr);
}

// The sidecar of a file with type, creator and two resources, read back by
// the independent reader above.
TEST_F(FileHelpersTest, TypeCreatorAndResourcesLandInAnAppleDoubleSidecar) {
    const std::string path = box.Path("work/Actions");
    const FSSpec spec = FileSandbox::Spec(path);
    ASSERT_TRUE(Save(spec, "action list", FourCC("<<<<"), FourCC("AKTI"), true));
    const ResFileRefNum res = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(res, kResFileNotOpened);
    Handle first = NewHandle(3);
    std::memcpy(*first, "one", 3);
    Handle second = NewHandle(5);
    std::memcpy(*second, "two!!", 5);
    Myaddresource(first, FourCC("STR "), 128, Str255("first"));
    Myaddresource(second, FourCC("TEXT"), 129, Str255());
    ASSERT_EQ(ResError(), noErr);
    CloseResFile(res);
    // The caller keeps its handles.
    EXPECT_EQ(std::string(*first, 3), "one");
    DisposeHandle(first);
    DisposeHandle(second);
    Myaddresource(nullptr, FourCC("TEXT"), 1, Str255());  // nothing for nil

    // The sidecar is looked up by its published naming, "._" before the file name, without help
    // from the program's own path function.
    const auto entries = SidecarEntries(FileSandbox::Read(box.Path("work/._Actions")));
    ASSERT_EQ(entries.count(9), 1u);
    ASSERT_GE(entries.at(9).size(), 8u);
    // Entry 9 is the Finder information, which begins with the type and then the creator, 4 bytes
    // each. Entry 2, used below, is the resource fork.
    EXPECT_EQ(entries.at(9).substr(0, 8), "AKTI<<<<");
    ASSERT_EQ(entries.count(2), 1u);
    const auto resources = ForkResources(entries.at(2));
    ASSERT_EQ(resources.size(), 2u);
    EXPECT_EQ(resources.at({FourCC("STR "), 128}), "one");
    EXPECT_EQ(resources.at({FourCC("TEXT"), 129}), "two!!");
    EXPECT_EQ(FileSandbox::Read(path), "action list");
}

// ---- Reading, positions

TEST_F(FileHelpersTest, OpeningReadingAndPositions) {
    const std::string path = box.Path("work/data.bin");
    FileSandbox::Write(path, "0123456789");
    SInt16 ref = 0;
    ASSERT_TRUE(Dateioeffnen(FileSandbox::Spec(path), ref, 0));
    char buffer[8] = {0};
    EXPECT_TRUE(Blocklesen(ref, 4, buffer, 0));
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(Dateipositionholen(ref), 4);
    // From position 8 of the 10 bytes, a read of 4 finds just 2, so the next call must report
    // failure instead of a partial success.
    EXPECT_EQ(Dateipositionsetzen(ref, 8), noErr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Blocklesen(ref, 4, buffer, 0));  // only two bytes left
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(Blockschreiben(ref, 1, "x", 0)) << "read-only";
    EXPECT_EQ(Dateischliessen(ref), noErr);
    // The first close gave the reference number back, so a second one is refused as an unknown
    // number.
    EXPECT_EQ(Dateischliessen(ref), rfNumErr);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(Dateioeffnen(FileSandbox::Spec(box.Path("work/none.bin")), ref, 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("none.bin"), std::string::npos);
}

// ---- Stored handles

TEST_F(FileHelpersTest, StoredHandles) {
    const FSSpec spec = FileSandbox::Spec(box.Path("work/handles.bin"));
    SInt16 ref = 0;
    ASSERT_TRUE(Dateianlegenundoeffnen(spec, FourCC("PXVN"), FourCC("????"), ref, false, 0));
    Handle empty = NewHandle(0);
    Handle five = NewHandle(5);
    std::memcpy(*five, "hello", 5);
    HLock(five);
    EXPECT_TRUE(Handleschreiben(ref, empty, 0));
    EXPECT_TRUE(Handleschreiben(ref, five, 0));
    EXPECT_TRUE(HGetState(five) & kHandleLockedMask) << "the caller's lock state is kept";
    EXPECT_TRUE(Handleschreiben(ref, nullptr, 0));
    ASSERT_EQ(Dateischliessen(ref), noErr);
    // Each handle is stored as a 4-byte length, low byte first, and then its bytes; a nil handle
    // is stored like an empty one. That makes 4 + 4 + 5 + 4 = 17 bytes, and the size must be given
    // because the text contains zero bytes.
    EXPECT_EQ(FileSandbox::Read(box.Path("work/handles.bin")),
              std::string("\0\0\0\0\5\0\0\0hello\0\0\0\0", 17));

    ASSERT_TRUE(Dateioeffnen(spec, ref, 0));
    // From here on `five` must not be used or disposed: reading replaces the handle in h and
    // disposes the one it held, so h alone owns the current one.
    Handle h = five;  // the old handle is disposed
    EXPECT_TRUE(Handlelesen(ref, h));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 0);
    EXPECT_TRUE(Handlelesen(ref, h));
    ASSERT_EQ(GetHandleSize(h), 5);
    EXPECT_EQ(std::string(*h, 5), "hello");
    // This third record was written from nil and comes back as an empty handle, so the difference
    // between nil and empty is not kept in the file.
    EXPECT_TRUE(Handlelesen(ref, h));
    EXPECT_EQ(GetHandleSize(h), 0);
    Handle kept = h;
    EXPECT_FALSE(Handlelesen(ref, h)) << "end of file";
    // A read that finds no length leaves the variable as it was, so the caller still owns a valid
    // handle and can dispose it.
    EXPECT_EQ(h, kept);
    FSClose(ref);
    DisposeHandle(h);
    DisposeHandle(empty);

    // Lengths outside 0..10240 are refused with the handle untouched; a
    // short content keeps the new handle and answers false.
    struct Case {
        std::string bytes;
        bool ok;
        bool touched;
        Size size;
    };
    // Lengths are low byte first: 01 28 00 00 is 0x2801 = 10241, one above the limit, and 00 28 00
    // 00 is 10240, the largest accepted. The first row supplies all 10241 bytes, so its refusal
    // comes from the length and not from missing data.
    const Case cases[] = {
        {std::string("\x01\x28\0\0", 4) + std::string(10241, 'a'), false, false, 0},  // 10241
        {std::string("\x00\x28\0\0", 4) + std::string(10240, 'a'), true, true, 10240},
        {std::string("\xFF\xFF\xFF\xFF", 4), false, false, 0},                        // -1
        {std::string("\x08\0\0\0abc", 7), false, true, 8},                            // short
        {std::string("\x08\0", 2), false, false, 0},                                  // short length
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string file = box.Path("work/case" + std::to_string(n++));
        FileSandbox::Write(file, c.bytes);
        ASSERT_TRUE(Dateioeffnen(FileSandbox::Spec(file), ref, 0));
        Handle var = NewHandle(3);
        Handle before = var;
        // n was already raised when the file name was made, so a message for the first case prints
        // 1.
        EXPECT_EQ(Handlelesen(ref, var), c.ok) << n;
        if (c.touched) {
            ASSERT_NE(var, nullptr);
            EXPECT_EQ(GetHandleSize(var), c.size) << n;
        } else {
            EXPECT_EQ(var, before) << n;
            EXPECT_EQ(GetHandleSize(var), 3) << n;
        }
        // Right in both outcomes: var holds either the untouched handle or the new one that
        // replaced it. `before` may be disposed by then and serves for comparison alone.
        DisposeHandle(var);
        FSClose(ref);
    }
}

// ---- Finder flags

TEST_F(FileHelpersTest, FinderFlags) {
    const std::string path = box.Path("work/icon.jpg");
    FileSandbox::Write(path, "x");
    const FSSpec spec = FileSandbox::Spec(path);
    auto flags = [&] {
        FInfo info;
        EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
        return info.fdFlags;
    };
    // Reads the information first so that type and creator survive the change of flags. The ASSERT
    // inside leaves just this lambda, not the test.
    auto setFlags = [&](UInt16 f) {
        FInfo info;
        FSpGetFInfo(&spec, &info);
        info.fdFlags = f;
        ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    };

    // The stationery bit keeps a sidecar, so that the inited bit shows.
    const UInt16 s = kIoStationeryFlag;
    setFlags(s | kIoHasBeenInitedFlag);
    ASSERT_EQ(flags(), s | kIoHasBeenInitedFlag);
    EXPECT_EQ(Customiconflagssetzen(spec, false), noErr);
    EXPECT_EQ(flags(), s | kIoCustomIconFlag) << "the inited bit is cleared whatever the argument";
    EXPECT_TRUE(Customiconflaggesetzt(spec));
    setFlags(s | kIoCustomIconFlag | kIoHasBeenInitedFlag);
    // Clearing differs from setting: with false the inited bit stays, and with true, as in the
    // second call below, it is cleared along with the icon bit.
    EXPECT_EQ(Customiconflagsloeschen(spec, false), noErr);
    EXPECT_EQ(flags(), s | kIoHasBeenInitedFlag);
    EXPECT_FALSE(Customiconflaggesetzt(spec));
    setFlags(s | kIoCustomIconFlag | kIoHasBeenInitedFlag);
    EXPECT_EQ(Customiconflagsloeschen(spec, true), noErr);
    EXPECT_EQ(flags(), s);
    // Drops the stationery bit, so that the later check that the file is no stationery starts from
    // a clean state.
    setFlags(0);

    EXPECT_FALSE(Hidesuffixflaggesetzt(spec));
    EXPECT_EQ(Hidesuffixflagsetzen(spec), noErr);
    EXPECT_TRUE(Hidesuffixflaggesetzt(spec));
    EXPECT_EQ(Hidesuffixflagsetzen(spec), noErr);
    EXPECT_EQ(Hidesuffixflagloeschen(spec), noErr);
    EXPECT_FALSE(Hidesuffixflaggesetzt(spec));
    EXPECT_FALSE(Istformularblock(spec));
    EXPECT_EQ(Istformularblocksetzen(spec), noErr);
    EXPECT_TRUE(Istformularblock(spec));
    // Compares the whole flag word, so setting the stationery bit must not have brought any other
    // bit with it.
    EXPECT_EQ(flags(), kIoStationeryFlag);

    EXPECT_FALSE(Lockedflaggesetzt(spec));
    ASSERT_EQ(FSpSetFLock(&spec), noErr);
    EXPECT_TRUE(Lockedflaggesetzt(spec));
    ASSERT_EQ(FSpRstFLock(&spec), noErr);

    // A folder takes a custom icon too.
    FileSandbox::Mkdir(box.Path("work/Iconed"));
    const FSSpec folder = FileSandbox::Spec(box.Path("work/Iconed"));
    EXPECT_EQ(Customiconflagssetzen(folder, true), noErr);
    EXPECT_TRUE(Customiconflaggesetzt(folder));

    // A missing item: the read status, and the tests answer false.
    const FSSpec missing = FileSandbox::Spec(box.Path("work/none.jpg"));
    EXPECT_EQ(Customiconflagssetzen(missing, false), fnfErr);
    EXPECT_EQ(Hidesuffixflagsetzen(missing), fnfErr);
    EXPECT_FALSE(Customiconflaggesetzt(missing));
    EXPECT_FALSE(Hidesuffixflaggesetzt(missing));
    EXPECT_FALSE(Istformularblock(missing));
    EXPECT_FALSE(Lockedflaggesetzt(missing));
    // Trying to set flags on a missing item must not create it.
    EXPECT_FALSE(FileSandbox::Exists(box.Path("work/none.jpg")));
}

// ---- The Trash

TEST_F(FileHelpersTest, TrashMovesWithNumberedNames) {
    const std::string trash = box.Path("data/Trash");
    // Two earlier items take the plain name and number 2, so the next free number is 3. The number
    // follows the complete name, extension included: "Photo.jpg 3". Each item has a second file
    // under info that records where it came from.
    FileSandbox::Write(trash + "/files/Photo.jpg", "1");
    FileSandbox::Write(trash + "/info/Photo.jpg.trashinfo", "[Trash Info]\n");
    FileSandbox::Write(trash + "/files/Photo.jpg 2", "2");
    FileSandbox::Write(trash + "/info/Photo.jpg 2.trashinfo", "[Trash Info]\n");
    const std::string path = box.Path("work/Photo.jpg");
    FileSandbox::Write(path, "3");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ItemInDenPapierkorb(FileSandbox::Spec(path)), noErr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(FileSandbox::Exists(path));
    EXPECT_EQ(FileSandbox::Read(trash + "/files/Photo.jpg 3"), "3");
    EXPECT_NE(FileSandbox::Read(trash + "/info/Photo.jpg 3.trashinfo").find("Path=" + path), std::string::npos);

    // A long name that clashes: its first 28 characters, a blank and 2.
    const std::string name = "A very long file name of forty chars.jpg";
    ASSERT_EQ(name.size(), 40u);
    FileSandbox::Write(trash + "/files/" + name, "old");
    FileSandbox::Write(box.Path("work/" + name), "new");
    EXPECT_EQ(ItemInDenPapierkorb(FileSandbox::Spec(box.Path("work/" + name))), noErr);
    // For this name the result is "A very long file name of for 2", 30 characters, and the
    // extension is lost in the cut.
    EXPECT_EQ(FileSandbox::Read(trash + "/files/" + name.substr(0, 28) + " 2"), "new");

    // A folder goes too.
    FileSandbox::Write(box.Path("work/Folder/inside.txt"), "in");
    EXPECT_EQ(ItemInDenPapierkorb(FileSandbox::Spec(box.Path("work/Folder"))), noErr);
    EXPECT_EQ(FileSandbox::Read(trash + "/files/Folder/inside.txt"), "in");
}

TEST_F(FileHelpersTest, WithoutAUsableTrashNothingIsDeleted) {
    // Something that is no folder stands where the Trash belongs.
    FileSandbox::Write(box.Path("data/Trash"), "not a folder");
    const std::string path = box.Path("work/Precious.jpg");
    FileSandbox::Write(path, "keep me");
    box.Verbose(true);
    testing::internal::CaptureStderr();
    // The exact error is left open; the test asks that it is not noErr and that the logged number
    // is the same one.
    const OSErr err = ItemInDenPapierkorb(FileSandbox::Spec(path));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(err, noErr);
    EXPECT_EQ(FileSandbox::Read(path), "keep me");
    EXPECT_EQ(out, "[PV] Find trash folder for deletion of file/folder \"Precious.jpg\" failed with error " +
                       std::to_string(err) + "\n[PV] The item was not deleted\n");

    // A missing item: the move fails and says so.
    std::filesystem::remove(box.Path("data/Trash"));
    testing::internal::CaptureStderr();
    // With the obstacle gone the Trash can be used, so the failure now comes from the item itself:
    // -43 is fnfErr, and the log names the move instead of the search for the Trash.
    EXPECT_EQ(ItemInDenPapierkorb(FileSandbox::Spec(box.Path("work/Gone.jpg"))), fnfErr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[PV] Moving of file/folder \"Gone.jpg\" failed with error -43\n[PV] The item was not deleted\n");

    // The lines are diagnostics: without verbose output the status alone says it.
    box.Verbose(false);
    // Standard output is captured as well, to show that the lines are dropped and not merely sent
    // elsewhere.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(ItemInDenPapierkorb(FileSandbox::Spec(box.Path("work/Gone.jpg"))), fnfErr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
