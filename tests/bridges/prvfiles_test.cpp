/*
 * Exercises the file bridge on real files in a sandbox folder: reading whole files, following
 * alias and symbolic-link files, deleting, exchanging, renaming, naming, classifying items and
 * asking for free space. The fixture's helpers build alias files from an alias record stored as a
 * resource, and link files from a path stored as text; both carry the alias flag, which makes the
 * resolver look at them. Checks go both ways, through the returned specs and through what then
 * lies on disk. Two settings outlive a call, the delete wait hook and the reported exchange
 * support, and are put back to their defaults after use.
 */
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <string>
#include <vector>

#include "bridges/PrvFiles.h"
#include "bridges/PrvMemory.h"
#include "foundation/Aliases.h"
#include "foundation/FileHelpers.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"

namespace {

using pvtest::FileSandbox;

// Copies UTF-16 units, not characters. The structure has room for 255 units and nothing is checked
// here, so callers have to pass short names.
HFSUniStr255 Uni(const std::u16string& s) {
    HFSUniStr255 u;
    u.length = static_cast<UInt16>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) u.unicode[i] = s[i];
    return u;
}

// The item has to exist, since a reference stands for a real file or folder. EXPECT is used
// because gtest's ASSERT macros return without a value and so do not compile in a function that
// returns one.
FSRef Ref(const std::string& path) {
    FSRef ref;
    EXPECT_EQ(pv::files::PathToRef(path, ref), noErr) << path;
    return ref;
}

// Compares the whole address of an item: volume, folder id and name.
bool SameSpec(const FSSpec& a, const FSSpec& b) {
    return a.vRefNum == b.vRefNum && a.parID == b.parID && a.name == b.name;
}

class PrvFilesTest : public ::testing::Test {
protected:
    // The deletion test installs a hook that refers to one of its local variables. Left in place,
    // it would be called after that variable is gone.
    void TearDown() override { pv::bridges::SetDeleteWaitForTesting(nullptr); }

    // An alias file: an empty file with the alias flag and the alias record
    // of `target` as its 'alis' resource `id`.
    void MakeAliasFile(const std::string& path, const std::string& target, bool folder, SInt16 id) {
        // The record is made from the target's spec, so the target has to exist at this point; a
        // test that wants a dangling alias removes it afterwards. A failing ASSERT here leaves
        // only this helper, not the test that called it.
        AliasHandle alias = nullptr;
        if (folder)
            ASSERT_EQ(Newaliasfuerordner(FileSandbox::Spec(target), alias), noErr);
        else
            ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(target), alias), noErr);
        MakeAliasFileWith(path, alias, id);
        DisposeHandle(alias);
    }
    // Takes any record, stores a copy of it in the file's resource fork and leaves the original to
    // the caller.
    void MakeAliasFileWith(const std::string& path, Handle record, SInt16 id) {
        FileSandbox::Write(path, "");
        const FSSpec spec = FileSandbox::Spec(path);
        FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("alis"), 0);
        const ResFileRefNum res = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_NE(res, kResFileNotOpened);
        Handle copy = record;
        // AddResource hands the handle over to the resource file, which releases it on closing.
        // Without the copy, the caller's DisposeHandle would free the same memory a second time.
        ASSERT_EQ(HandToHand(&copy), noErr);
        AddResource(copy, FourCC("alis"), id, Str255());
        ASSERT_EQ(ResError(), noErr);
        // Closing writes the resource to disk, so the resolver finds it when it opens the file by
        // itself.
        CloseResFile(res);
        ASSERT_EQ(Setaliasflag(spec), noErr);
    }
    // A symbolic-link file: the alias flag and the target's path as text.
    void MakeLinkFile(const std::string& path, const std::string& text) {
        // The text is the file's data and there is no 'alis' resource, which is how such a file
        // differs from an alias file with the same flag.
        FileSandbox::Write(path, text);
        ASSERT_EQ(Setaliasflag(FileSandbox::Spec(path)), noErr);
    }

    FileSandbox box;
};

// ---- Whole data forks

TEST_F(PrvFilesTest, ReadingWholeFiles) {
    const std::string path = box.Path("work/data.bin");
    // The length is given because the text has a zero byte in the middle; built from the literal
    // alone the string would end after "abc".
    FileSandbox::Write(path, std::string("abc\0def", 7));
    Ptr data = nullptr;
    SInt32 length = -1;
    EXPECT_EQ(PrvReadFileData(FileSandbox::Spec(path), data, length), noErr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, 7);
    EXPECT_EQ(std::string(data, 7), std::string("abc\0def", 7));
    // Reading allocates the block and the caller frees it, also for the empty file below, where
    // the length is 0.
    PrvDisposePtr(&data);

    FileSandbox::Write(box.Path("work/empty"), "");
    EXPECT_EQ(PrvReadDataFork(Ref(box.Path("work/empty")), data, length), noErr);
    EXPECT_EQ(length, 0);
    PrvDisposePtr(&data);

    // Stale values on purpose: a failed read has to leave a null pointer and a length of 0, so
    // nobody uses or frees the old pointer.
    data = reinterpret_cast<Ptr>(0x1);
    length = 5;
    EXPECT_EQ(PrvReadFileData(FileSandbox::Spec(box.Path("work/none")), data, length), fnfErr);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
    // A folder has no data fork to read, so this has to fail like a missing file, with a null
    // pointer.
    EXPECT_NE(PrvReadDataFork(Ref(box.Path("work")), data, length), noErr);
    EXPECT_EQ(data, nullptr);

    // Through an alias file.
    MakeAliasFile(box.Path("work/data alias"), path, false, 0);
    // The alias file's own data fork is empty. A length of 7 therefore shows that the target was
    // read; without resolving it would be 0.
    EXPECT_EQ(PrvReadFileData(FileSandbox::Spec(box.Path("work/data alias")), data, length), noErr);
    EXPECT_EQ(length, 7);
    PrvDisposePtr(&data);
}

// ---- Alias files and symbolic-link files

TEST_F(PrvFilesTest, AliasFilesResolveWhateverTheResourceId) {
    const std::string target = box.Path("work/target/photo.jpg");
    FileSandbox::Write(target, "x");
    // The record is found by its type and not by a fixed id: both 0 and 128 must lead to the
    // photo.
    for (SInt16 id : {0, 128}) {
        const std::string alias = box.Path("work/alias " + std::to_string(id));
        MakeAliasFile(alias, target, false, id);
        FSSpec resolved;
        // 7 is neither of the two answers, so the 0 checked below must have been written by the
        // call.
        SInt32 isFolder = 7;
        EXPECT_EQ(PrvResolveAliasFile(FileSandbox::Spec(alias), resolved, isFolder, 0), noErr);
        EXPECT_TRUE(SameSpec(resolved, FileSandbox::Spec(target))) << id;
        EXPECT_EQ(isFolder, 0);
    }
    // A folder alias sets the folder flag.
    MakeAliasFile(box.Path("work/folder alias"), box.Path("work/target"), true, 0);
    FSSpec resolved;
    SInt32 isFolder = 0;
    EXPECT_EQ(PrvResolveAliasFile(FileSandbox::Spec(box.Path("work/folder alias")), resolved, isFolder, 0), noErr);
    EXPECT_EQ(isFolder, 1);
    EXPECT_TRUE(SameSpec(resolved, FileSandbox::Spec(box.Path("work/target"))));

    // A plain item is its own target and leaves the flag alone.
    isFolder = 7;
    EXPECT_EQ(PrvResolveAliasFile(FileSandbox::Spec(target), resolved, isFolder, 0), noErr);
    EXPECT_TRUE(SameSpec(resolved, FileSandbox::Spec(target)));
    // Callers have to set the flag before the call, because for an item that is no alias it keeps
    // whatever it held.
    EXPECT_EQ(isFolder, 7);
    EXPECT_EQ(PrvResolveAliasFile(FileSandbox::Spec(box.Path("work/none")), resolved, isFolder, 0), fnfErr);
}

// A target that is gone is not reported as an error: the status is noErr, the spec is that of the
// alias file and the folder flag is 0. Whoever needs to know whether the alias led anywhere has to
// compare the result with what was passed in.
TEST_F(PrvFilesTest, AnAliasThatCannotBeMatchedGivesTheAliasFileItself) {
    const std::string target = box.Path("work/gone.jpg");
    FileSandbox::Write(target, "x");
    const std::string alias = box.Path("work/alias");
    MakeAliasFile(alias, target, false, 0);
    // Removed only now, because the alias record could not have been made without the file.
    std::filesystem::remove(target);
    // Starts with an address that names nothing, so the match below cannot be left over from
    // before.
    FSSpec resolved{kPVVolumeRefNum, 12345, Str63("unset")};
    SInt32 isFolder = 1;
    EXPECT_EQ(PrvResolveAliasFile(FileSandbox::Spec(alias), resolved, isFolder, 0), noErr);
    EXPECT_TRUE(SameSpec(resolved, FileSandbox::Spec(alias)));
    EXPECT_EQ(isFolder, 0);
}

TEST_F(PrvFilesTest, SymbolicLinkFiles) {
    // The links lie in x/y/z. A relative text is read from the link's own folder, so
    // "../../b/c.jpg" goes up from z to y and from y to x, and then down to x/b/c.jpg. A bare
    // "c.jpg" is not found, as z holds no such file.
    const std::string x = box.Path("work/x");
    FileSandbox::Write(x + "/b/c.jpg", "c");
    FileSandbox::Mkdir(x + "/y/z");

    struct Case {
        const char* what;
        std::string text;
        std::string expected;  // empty: not found
    };
    const Case cases[] = {
        {"up twice", "../../b/c.jpg", x + "/b/c.jpg"},
        {"absolute", x + "/b/c.jpg", x + "/b/c.jpg"},
        {"a folder", "../../b", x + "/b"},
        {"missing", "../../b/none.jpg", ""},
        // Relative texts never depend on the working folder.
        {"plain name", "c.jpg", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a link file of its own, so none depends on what an earlier one left
        // behind.
        const std::string link = x + "/y/z/link" + std::to_string(n++);
        MakeLinkFile(link, c.text);
        FSSpec resolved;
        SInt32 isFolder = 0;
        // The resolver reports its attempt and its status on stderr. Capturing has to end before
        // the next round, as gtest allows only one capture of a stream at a time.
        testing::internal::CaptureStderr();
        const OSErr err = PrvResolveAliasFile(FileSandbox::Spec(link), resolved, isFolder, 0);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("[PV] Try to resolve symbolic link " + c.text + "\n"), std::string::npos) << c.what;
        // The logged number has to be the very status returned, for failures as well as for
        // successes.
        EXPECT_NE(log.find("[PV] Result " + std::to_string(err) + "\n"), std::string::npos) << c.what;
        if (c.expected.empty()) {
            EXPECT_NE(err, noErr) << c.what;
        } else {
            EXPECT_EQ(err, noErr) << c.what;
            EXPECT_TRUE(SameSpec(resolved, FileSandbox::Spec(c.expected))) << c.what;
            EXPECT_EQ(isFolder, c.expected == x + "/b" ? 1 : 0) << c.what;
        }
    }

    // Only the first 1024 bytes of a longer text count.
    std::string text = x + "/b/";
    // Slashes pad the path until "c.jpg" ends exactly at byte 1024; a run of slashes counts as
    // one, so the path still leads to x/b/c.jpg. The file goes on with 476 times Z, 1500 bytes in
    // all. Reading one byte more would make the name "c.jpgZ", which does not exist.
    text += std::string(1024 - 5 - text.size(), '/') + "c.jpg";
    ASSERT_EQ(text.size(), 1024u);
    MakeLinkFile(x + "/long", text + std::string(476, 'Z'));
    FSSpec resolved;
    SInt32 isFolder = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PrvResolveAliasFile(FileSandbox::Spec(x + "/long"), resolved, isFolder, 0), noErr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[PV] Try to resolve symbolic link " + text + "\n"),
              std::string::npos);
    EXPECT_TRUE(SameSpec(resolved, FileSandbox::Spec(x + "/b/c.jpg")));

    // An empty link file gives the read status.
    MakeLinkFile(x + "/empty", "");
    testing::internal::CaptureStderr();
    // Reading from an empty file meets its end at once, and that status comes through unchanged
    // instead of being turned into "not found".
    EXPECT_EQ(PrvResolveAliasFile(FileSandbox::Spec(x + "/empty"), resolved, isFolder, 0), eofErr);
    // Ends the capture; the text itself is not needed.
    testing::internal::GetCapturedStderr();
}

// Builds a chain in which first leads to second and second leads to the file, then starts at
// different depths. The last argument is both a switch and a counter: 0 stops after one level, any
// other value tried here follows the chain, and the limit lies at 5.
TEST_F(PrvFilesTest, DepthAndChains) {
    const std::string file = box.Path("work/c/file.jpg");
    FileSandbox::Write(file, "x");
    FileSandbox::Mkdir(box.Path("work/a"));
    FileSandbox::Mkdir(box.Path("work/b"));
    MakeAliasFile(box.Path("work/b/second"), file, false, 0);
    MakeAliasFile(box.Path("work/a/first"), box.Path("work/b/second"), false, 0);
    const FSSpec first = FileSandbox::Spec(box.Path("work/a/first"));
    FSSpec resolved;
    SInt32 isFolder = 0;

    // The limit holds even for a plain file that needs no resolving: 6 is refused, 5 still works.
    EXPECT_EQ(PrvResolveAliasFile(FSSpec(FileSandbox::Spec(file)), resolved, isFolder, 6), fnfErr);
    EXPECT_EQ(PrvResolveAliasFile(FSSpec(FileSandbox::Spec(file)), resolved, isFolder, 5), noErr);
    // Depth 0 resolves one level, a non-zero depth follows the chain.
    EXPECT_EQ(PrvResolveAliasFile(first, resolved, isFolder, 0), noErr);
    // The result is itself an alias file, so a caller that uses depth 0 has to be ready to get
    // one.
    EXPECT_TRUE(SameSpec(resolved, FileSandbox::Spec(box.Path("work/b/second"))));
    EXPECT_EQ(PrvResolveAliasFile(first, resolved, isFolder, 1), noErr);
    EXPECT_TRUE(SameSpec(resolved, FileSandbox::Spec(file)));
    // A chain that starts deep runs out of depth.
    EXPECT_EQ(PrvResolveAliasFile(first, resolved, isFolder, 5), fnfErr);
}

// ---- Deleting

TEST_F(PrvFilesTest, DeletingWaitsWhileBusyThenUsesTheTrash) {
    std::vector<SInt32> waits;
    // The hook takes the place of the real pause, so the test does not have to sit through it, and
    // notes how long each pause would have been.
    pv::bridges::SetDeleteWaitForTesting([&](SInt32 ticks) { waits.push_back(ticks); });

    const std::string plain = box.Path("work/plain.txt");
    FileSandbox::Write(plain, "x");
    EXPECT_EQ(PrvDeleteFile(FileSandbox::Spec(plain)), noErr);
    EXPECT_FALSE(FileSandbox::Exists(plain));
    EXPECT_TRUE(waits.empty());
    // Deleting the same file again reports that it is gone and does not count as success.
    EXPECT_EQ(PrvDeleteFile(FileSandbox::Spec(plain)), fnfErr);

    const std::string busy = box.Path("work/busy.txt");
    FileSandbox::Write(busy, "busy");
    const FSSpec spec = FileSandbox::Spec(busy);
    SInt16 ref = 0;
    // The open data fork is what makes the file busy, even though it is open for reading only.
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
    EXPECT_EQ(PrvDeleteFile(spec), noErr);
    // The parentheses make this ten entries of the value 10, so ten pauses of 10 ticks each. At
    // about 60 ticks a second a busy file holds up the caller for less than two seconds before the
    // Trash is used.
    EXPECT_EQ(waits, std::vector<SInt32>(10, 10));
    EXPECT_FALSE(FileSandbox::Exists(busy));
    // The status was noErr although the file still exists: it was moved with its contents and can
    // be recovered.
    EXPECT_EQ(FileSandbox::Read(box.Path("data/Trash/files/busy.txt")), "busy");
    FSClose(ref);

    // Busy, and no Trash either: the file stays and the status says why.
    waits.clear();
    std::filesystem::remove_all(box.Path("data/Trash"));
    // A plain file where the Trash folder should be keeps that folder from being created, so the
    // move has to fail too.
    FileSandbox::Write(box.Path("data/Trash"), "in the way");
    // The spec made earlier still fits, because it names a folder and a file name and not the file
    // that was moved away.
    FileSandbox::Write(busy, "busy again");
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
    testing::internal::CaptureStderr();
    EXPECT_NE(PrvDeleteFile(spec), noErr);
    testing::internal::GetCapturedStderr();
    // The pauses come before the Trash is tried, so their number is the same whether or not the
    // move works.
    EXPECT_EQ(waits.size(), 10u);
    EXPECT_EQ(FileSandbox::Read(busy), "busy again");
    FSClose(ref);
}

// ---- Exchanging and renaming

TEST_F(PrvFilesTest, ExchangingFiles) {
    FileSandbox::Write(box.Path("work/a.txt"), "A");
    FileSandbox::Write(box.Path("work/sub/b.txt"), "BB");
    FSSpec a = FileSandbox::Spec(box.Path("work/a.txt"));
    FSSpec b = FileSandbox::Spec(box.Path("work/sub/b.txt"));
    // The call takes both specs by reference and could change them. The copies show that each spec
    // still names its old place, where the other file's contents now lie.
    const FSSpec a0 = a, b0 = b;
    EXPECT_EQ(PrvExchangeFiles(a, b), noErr);
    EXPECT_EQ(FileSandbox::Read(box.Path("work/a.txt")), "BB");
    EXPECT_EQ(FileSandbox::Read(box.Path("work/sub/b.txt")), "A");
    EXPECT_TRUE(SameSpec(a, a0));
    EXPECT_TRUE(SameSpec(b, b0));
    FSSpec folder = FileSandbox::Spec(box.Path("work/sub"));
    // Only files can be exchanged; a folder on one side has to give an error.
    EXPECT_NE(PrvExchangeFiles(a, folder), noErr);

    EXPECT_EQ(PrvVolumeSupportsExchange(kPVVolumeRefNum), 1);
    // The switch is global and has to be set back to true, or later callers would see a volume
    // without exchange. A volume number that does not exist gives 0 whatever the switch says.
    pv::files::SetNativeExchangeReported(false);
    EXPECT_EQ(PrvVolumeSupportsExchange(kPVVolumeRefNum), 0);
    pv::files::SetNativeExchangeReported(true);
    EXPECT_EQ(PrvVolumeSupportsExchange(1234), 0);
}

TEST_F(PrvFilesTest, RenamingToUnicodeNames) {
    FileSandbox::Write(box.Path("work/a.txt"), "a");
    FileSandbox::Write(box.Path("work/b.txt"), "b");
    FSSpec spec = FileSandbox::Spec(box.Path("work/a.txt"));

    // The last argument allows replacing. With 0 a name already in use gives dupFNErr, and both
    // files as well as the spec stay as they were.
    EXPECT_EQ(PrvRenameUnicode(spec, Uni(u"b.txt"), 0), dupFNErr);
    EXPECT_EQ(FileSandbox::Read(box.Path("work/a.txt")), "a");
    EXPECT_EQ(FileSandbox::Read(box.Path("work/b.txt")), "b");
    EXPECT_EQ(spec.name, "a.txt");

    EXPECT_EQ(PrvRenameUnicode(spec, Uni(u"b.txt"), 1), noErr);
    EXPECT_FALSE(FileSandbox::Exists(box.Path("work/a.txt")));
    EXPECT_EQ(FileSandbox::Read(box.Path("work/b.txt")), "a");
    // The spec follows the rename, so it can be used for the next call without being looked up
    // again.
    EXPECT_EQ(spec.name, "b.txt");
    // Here the file to replace is the file itself. It must not be removed to make room; the read
    // after the next rename shows that its contents survived.
    EXPECT_EQ(PrvRenameUnicode(spec, Uni(u"b.txt"), 1), noErr);

    EXPECT_EQ(PrvRenameUnicode(spec, Uni(u"caf\u00e9.txt"), 0), noErr);
    // The same name takes three forms: U+00E9 in the request, the two UTF-8 bytes C3 A9 on disk
    // and the single Mac Roman byte 8E in the spec.
    EXPECT_EQ(FileSandbox::Read(box.Path("work/caf\xc3\xa9.txt")), "a");
    EXPECT_EQ(spec.name, "caf\x8e.txt");  // Mac Roman

    FSSpec missing = FileSandbox::Spec(box.Path("work/none"));
    EXPECT_EQ(PrvRenameUnicode(missing, Uni(u"x"), 1), fnfErr);
}

// ---- Names

TEST_F(PrvFilesTest, LongAndDisplayNames) {
    FileSandbox::Write(box.Path("work/caf\xc3\xa9.jpg"), "x");
    const FSSpec spec = FileSandbox::Spec(box.Path("work/caf\xc3\xa9.jpg"));
    HFSUniStr255 name;
    SInt32 exists = 0;
    // Old text in the buffer, to show that the call replaces it instead of adding to it.
    Str255 buffer("stale");
    EXPECT_EQ(PrvGetLongName(spec, name, exists, buffer), noErr);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(name.unicode), name.length), u"caf\u00e9.jpg");
    EXPECT_EQ(buffer, "caf\x8e.jpg");
    // Only the buffer differs between the two calls: the é takes one byte in Mac Roman and two in
    // UTF-8.
    PrvGetLongNameUTF8(spec, name, exists, buffer);
    EXPECT_EQ(buffer, "caf\xc3\xa9.jpg");

    // A folder whose name has no Mac Roman form, named by its own id.
    FileSandbox::Mkdir(box.Path("work/\xce\xb1\xce\xb2"));
    // The name is empty and the folder id is the folder's own, so the long name has to be looked
    // up from the id alone.
    const FSSpec greek{kPVVolumeRefNum, FileSandbox::DirID(box.Path("work/\xce\xb1\xce\xb2")), Str63()};
    EXPECT_EQ(PrvGetLongName(greek, name, exists, buffer), noErr);
    // As Mac Roman cannot express these letters, the buffer gets UTF-8 even from the call that
    // otherwise gives Mac Roman. Its encoding therefore depends on the name.
    EXPECT_EQ(buffer, "\xce\xb1\xce\xb2");

    const FSSpec missing = FileSandbox::Spec(box.Path("work/none"));
    // Leftovers from an earlier item; a missing file has to clear the length, the flag and the
    // buffer.
    name.length = 3;
    exists = 1;
    EXPECT_EQ(PrvGetLongName(missing, name, exists, buffer), fnfErr);
    EXPECT_EQ(name.length, 0);
    EXPECT_EQ(exists, 0);
    EXPECT_TRUE(buffer.empty());

    // Display names drop a hidden extension.
    CFStringRef shown = nullptr;
    EXPECT_EQ(PrvGetDisplayName(spec, buffer, shown), noErr);
    ASSERT_NE(shown, nullptr);
    // Counted in characters: "café.jpg" has 8, and 4 are left once the extension is hidden.
    EXPECT_EQ(CFStringGetLength(shown), 8);
    EXPECT_EQ(buffer, "caf\x8e.jpg");
    // The string belongs to the caller and has to be released before the next call overwrites the
    // variable.
    CFRelease(shown);
    ASSERT_EQ(Hidesuffixflagsetzen(spec), noErr);
    EXPECT_EQ(PrvGetDisplayName(spec, buffer, shown), noErr);
    EXPECT_EQ(CFStringGetLength(shown), 4);
    EXPECT_EQ(buffer, "caf\x8e");
    CFRelease(shown);
    // Unlike the long name, the buffer is not emptied for a missing file but gets the spec's own
    // name, so there is something to show. The string is null, so there is nothing to release.
    EXPECT_EQ(PrvGetDisplayName(missing, buffer, shown), fnfErr);
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(buffer, "none");

    // A name Mac Roman cannot hold comes as UTF-8, not as its stand-in name.
    const std::string japanese = "\xE5\x86\x99\xE7\x9C\x9F.jpg";
    FileSandbox::Write(box.Path("work/" + japanese), "x");
    const FSSpec far = FileSandbox::Spec(box.Path("work/" + japanese));
    // Makes sure that the spec really carries a substitute name; otherwise the comparison at the
    // end would prove nothing.
    ASSERT_NE(far.name.str(), japanese);
    EXPECT_EQ(PrvGetDisplayName(far, buffer, shown), noErr);
    ASSERT_NE(shown, nullptr);
    CFRelease(shown);
    EXPECT_EQ(buffer, japanese);
}

// ---- Applications, packages, folders, volumes

TEST_F(PrvFilesTest, ApplicationsAndPackages) {
    struct Case {
        const char* what;
        std::string path;
        SInt32 app, package;
        OSType type, creator;
    };
    // The first four bytes of PkgInfo give the type and the next four the creator, so this package
    // is APPL and abcd.
    FileSandbox::Write(box.Path("work/Tool.app/Contents/PkgInfo"), "APPLabcd");
    FileSandbox::Mkdir(box.Path("work/Bare.app"));
    FileSandbox::Write(box.Path("work/tool"), "#!/bin/sh\n");
    // The execute bit makes a plain file count as an application; its contents alone would not be
    // enough here.
    chmod(box.Path("work/tool").c_str(), 0755);
    FileSandbox::Write(box.Path("work/notes.txt"), "x");
    FileSandbox::Mkdir(box.Path("work/Folder"));
    const Case cases[] = {
        {"package with PkgInfo", box.Path("work/Tool.app"), 1, 1, FourCC("APPL"), FourCC("abcd")},
        {"package without", box.Path("work/Bare.app"), 1, 1, 0, 0},
        {"executable", box.Path("work/tool"), 1, 0, FourCC("????"), FourCC("????")},
        {"document", box.Path("work/notes.txt"), 0, 0, FourCC("TEXT"), FourCC("????")},
        {"folder", box.Path("work/Folder"), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // None of these start values is expected in a row, so every output has to be written by
        // the call.
        SInt32 app = 9, package = 9;
        OSType type = 1, creator = 1;
        EXPECT_EQ(PrvGetItemTypeCreator(Ref(c.path), app, package, type, creator), noErr) << c.what;
        EXPECT_EQ(app, c.app) << c.what;
        EXPECT_EQ(package, c.package) << c.what;
        EXPECT_EQ(type, c.type) << c.what;
        EXPECT_EQ(creator, c.creator) << c.what;
    }
}

TEST_F(PrvFilesTest, FoldersAndVolumes) {
    FileSandbox::Write(box.Path("work/Folder/child.txt"), "x");
    SInt32 id = -1;
    EXPECT_EQ(PrvGetFolderDirID(FileSandbox::Spec(box.Path("work/Folder")), id), noErr);
    EXPECT_EQ(id, FileSandbox::DirID(box.Path("work/Folder")));
    // A file has no folder id: the call reports that the folder was not found and sets the id to
    // 0, so the id from the call before does not linger.
    EXPECT_EQ(PrvGetFolderDirID(FileSandbox::Spec(box.Path("work/Folder/child.txt")), id), dirNFErr);
    EXPECT_EQ(id, 0);

    FSRef child;
    EXPECT_EQ(PrvMakeChildFSRef(Ref(box.Path("work/Folder")), Uni(u"child.txt"), child), noErr);
    std::string path;
    EXPECT_EQ(pv::files::RefToPath(child, path), noErr);
    EXPECT_EQ(path, box.Path("work/Folder/child.txt"));
    EXPECT_EQ(PrvMakeChildFSRef(Ref(box.Path("work/Folder")), Uni(u"none"), child), fnfErr);
    EXPECT_TRUE(PrvIsFolderRef(Ref(box.Path("work/Folder"))));
    EXPECT_FALSE(PrvIsFolderRef(Ref(box.Path("work/Folder/child.txt"))));
    // An empty reference is answered with "no folder" and needs no check by the caller beforehand.
    EXPECT_FALSE(PrvIsFolderRef(FSRef{}));

    SInt32 locked = 5;
    EXPECT_EQ(PrvIsVolumeLocked(kPVVolumeRefNum, locked), noErr);
    EXPECT_EQ(locked, 0);
    Str255 name;
    SInt16 volume = 0;
    SInt32 large = 0;
    // Volumes are counted from 1. There is only one here, so index 2 gives an error, which is how
    // a loop over the volumes ends, and clears both name and number.
    EXPECT_EQ(PrvGetIndVolumeInfo(1, name, volume, large, locked), noErr);
    EXPECT_EQ(volume, kPVVolumeRefNum);
    EXPECT_EQ(large, 1);
    EXPECT_FALSE(name.empty());
    EXPECT_NE(PrvGetIndVolumeInfo(2, name, volume, large, locked), noErr);
    EXPECT_EQ(volume, 0);
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(PrvHasFreeSpace(kPVVolumeRefNum, 1), 1);
    // A volume number that does not exist has no room, not even for one byte.
    EXPECT_EQ(PrvHasFreeSpace(1234, 1), 0);
}

// Every mounted disk is the one volume here: the room for an item is that of
// the disk its folder lies on, not of the home folder's. /proc is a disk
// without any room (df shows 0 available) while the home folder's has some.
TEST_F(PrvFilesTest, FreeSpaceIsThatOfTheItemsOwnDisk) {
    struct statvfs procfs {};
    // The test needs a disk that reports no free blocks. Where /proc does not exist or reports
    // some, it is skipped and not failed.
    if (statvfs("/proc/self", &procfs) != 0 || procfs.f_bavail != 0) GTEST_SKIP() << "no /proc without room";
    FSSpec inProc;
    // fnfErr is the expected answer for a file still to be created; the spec is filled in all the
    // same and carries the id of the folder in /proc.
    ASSERT_EQ(pv::files::PathToSpec("/proc/self/pixvane-new-file", inProc), fnfErr);
    ASSERT_EQ(PrvHasFreeSpace(inProc.vRefNum, 1), 1);  // what the volume number alone says
    EXPECT_EQ(PrvHasFreeSpaceFor(inProc, 1), 0);
    // Zero bytes fit even on a full disk, so the comparison has to allow equality.
    EXPECT_EQ(PrvHasFreeSpaceFor(inProc, 0), 1);

    // A file in the sandbox: as much room as its disk has, and not a byte more.
    const std::string path = box.Path("work/room.jpg");
    FileSandbox::Write(path, "x");
    struct statvfs own {};
    ASSERT_EQ(statvfs(box.Path("work").c_str(), &own), 0);
    // f_bavail counts blocks of f_frsize bytes, and f_bsize is used only if that field is 0.
    // Widening to 64 bits comes before the multiplication, so large disks do not overflow.
    const UInt64 free = UInt64(own.f_bavail) * (own.f_frsize ? own.f_frsize : own.f_bsize);
    const FSSpec spec = FileSandbox::Spec(path);
    EXPECT_EQ(PrvHasFreeSpaceFor(spec, 1), free >= 1 ? 1 : 0);
    // The size is passed as an SInt32. Only when free is below 0x7FFFFFFF does free + 1 still fit;
    // on a larger disk no size that can be passed would be too much, so the check is left out.
    if (free < 0x7FFFFFFF) EXPECT_EQ(PrvHasFreeSpaceFor(spec, SInt32(free + 1)), 0);
    // A folder id that names nothing falls back to the volume's answer.
    FSSpec unknown = spec;
    unknown.parID = 0x7FFFFFF0;
    EXPECT_EQ(PrvHasFreeSpaceFor(unknown, 1), PrvHasFreeSpace(unknown.vRefNum, 1));
}

}  // namespace
