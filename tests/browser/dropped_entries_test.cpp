// Copying, moving and aliasing dropped entries, and the folder tree mirror
// and folder copy under them: what ends up on disk.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "browser/BrowserEntries.h"
#include "browser/DroppedEntries.h"
#include "browser/FolderMirror.h"
#include "records/BrowserRecords.h"
#include "foundation/Aliases.h"
#include "foundation/Messages.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"

namespace {

using pv::dropcopy::detail::Frageantwort;
using pv::dropcopy::detail::ScopedFrage;
using pvtest::FileSandbox;
using Names = std::vector<std::string>;

// Fixture for drops between two sandbox folders. A test writes files into from_ and perhaps to_,
// may install scripted replies with Answer, calls Drop and then compares folder listings and file
// contents. Because the files carry short distinct texts, reading one back tells which source it
// came from.
class DroppedEntries : public ::testing::Test {
protected:
    FileSandbox box_;
    // Both paths come from box_, so box_ has to stay declared above them: members are initialised
    // in declaration order.
    std::string from_ = box_.Path("work/from"), to_ = box_.Path("work/to");
    // Its length doubles as the position in the scripted answers, so clearing it in Reset also
    // starts the script over.
    Names asked_;  // the names the question was asked for

    void SetUp() override { Reset(); }
    // Also called in the middle of tests, so that each round of a loop starts from two existing,
    // empty folders.
    void Reset() {
        std::filesystem::remove_all(from_);
        std::filesystem::remove_all(to_);
        FileSandbox::Mkdir(from_);
        FileSandbox::Mkdir(to_);
        asked_.clear();
    }
    // Builds the entry from what is on disk now, so the file has to exist before the call. lstat
    // describes a link itself and not what it points to. Everything that is not a folder gets Art
    // 0, a named pipe included.
    static Abgelegtereintrag Entry(const std::string& path) {
        const FSSpec spec = FileSandbox::Spec(path);
        Abgelegtereintrag e;
        struct stat st {};
        lstat(path.c_str(), &st);
        e.Art = S_ISDIR(st.st_mode) ? 1 : 0;
        e.Name = spec.name;
        e.Vrefnum = spec.vRefNum;
        e.Parid = spec.parID;
        e.Datengroesse = SInt32(st.st_size);
        return e;
    }
    // Names are relative to from_, while target is a full path. The order of the names is the
    // order of the entries, which matters where an answer or a failure ends the drop early. The
    // target folder is passed as volume number and its own directory ID, not as a spec, which
    // would name it through its parent. No browser is passed.
    void Drop(const Names& names, SInt16 mode, const std::string& target) {
        std::vector<Abgelegtereintrag> entries;
        for (const std::string& n : names) entries.push_back(Entry(from_ + "/" + n));
        Dragcopy(entries, mode, FileSandbox::Spec(target).vRefNum, FileSandbox::DirID(target), nullptr);
    }
    // Answers every question with `answers` in turn (the last one repeated),
    // under the chosen name when one is given.
    ScopedFrage Answer(std::vector<SInt16> answers, const std::u16string& name = u"") {
        // The lambda holds copies of the answers and the name but refers to the fixture through
        // this. Callers keep the returned object in a local variable across the Drop that is to be
        // answered.
        return ScopedFrage([this, answers, name](const FSSpec& quelle, const FSSpec&) {
            // With answers {0, 2} the first question takes index 0 and the second index 1; a third
            // would again take index 1. The list must hold at least one answer, since size() - 1
            // is unsigned and would wrap round for an empty one.
            const std::size_t k = asked_.size() < answers.size() ? asked_.size() : answers.size() - 1;
            // Recorded only after k is worked out; the other way round, the first question would
            // get the second answer.
            asked_.push_back(Str255(quelle.name).str());
            Frageantwort a;
            a.antwort = answers[k];
            a.name = name;
            // An empty name, the default, counts as no name chosen.
            a.namegesetzt = !name.empty();
            return a;
        });
    }
    // Picks out the names beginning with a full stop, which List reports along with the rest.
    static Names Hidden(const std::string& folder) {
        Names out;
        for (const std::string& n : FileSandbox::List(folder))
            if (n[0] == '.') out.push_back(n);
        return out;
    }
    // Three files with one stem and upper-case extensions. The case matters to the renaming test,
    // which expects the side files in lower case afterwards.
    void RawWithSideFiles() {
        FileSandbox::Write(from_ + "/IMG_1.CR2", "raw");
        FileSandbox::Write(from_ + "/IMG_1.THM", "thm");
        FileSandbox::Write(from_ + "/IMG_1.XMP", "xmp");
    }
};

// Only the raw file and the folder are handed over; the THM and XMP files must follow because they
// share the stem IMG_1.
TEST_F(DroppedEntries, AMoveTakesTheSideFilesAlongAndAFolderWhole) {
    RawWithSideFiles();
    FileSandbox::Write(from_ + "/album/inner.jpg", "inner");
    FileSandbox::Write(from_ + "/other.jpg", "other");
    Drop({"IMG_1.CR2", "album"}, kDragcopyMove, to_);
    // other.jpg was neither dropped nor shares a stem with a dropped file, so it has to stay.
    EXPECT_EQ(FileSandbox::List(from_), (Names{"other.jpg"}));
    // Listings are compared in byte order, so upper-case names come before lower-case ones:
    // IMG_1.XMP stands before album.
    EXPECT_EQ(FileSandbox::List(to_), (Names{"IMG_1.CR2", "IMG_1.THM", "IMG_1.XMP", "album"}));
    EXPECT_EQ(FileSandbox::Read(to_ + "/album/inner.jpg"), "inner");
    EXPECT_EQ(FileSandbox::Read(to_ + "/IMG_1.THM"), "thm");
    // A copy leaves the sources where they are.
    Reset();
    RawWithSideFiles();
    FileSandbox::Write(from_ + "/album/inner.jpg", "inner");
    // 155 is passed as a bare number; the checks that follow expect a copy from it, as other tests
    // do from 4 and 1.
    Drop({"IMG_1.CR2", "album"}, 155, to_);
    EXPECT_EQ(FileSandbox::List(from_), (Names{"IMG_1.CR2", "IMG_1.THM", "IMG_1.XMP", "album"}));
    EXPECT_EQ(FileSandbox::List(to_), (Names{"IMG_1.CR2", "IMG_1.THM", "IMG_1.XMP", "album"}));
    EXPECT_EQ(FileSandbox::Read(to_ + "/album/inner.jpg"), "inner");
    EXPECT_TRUE(asked_.empty());
}

// The side files take the stem of the chosen name and a lower-case extension: Party.CR2 gives
// Party.thm and Party.xmp. A chosen name without an extension is kept as typed for the main file,
// so Party stays Party, and the side files get theirs appended.
TEST_F(DroppedEntries, SideFilesTakeTheChosenNameWithTheirOwnExtension) {
    struct Case {
        std::u16string chosen;
        std::string main;
    };
    for (const Case& c : {Case{u"Party.CR2", "Party.CR2"}, Case{u"Party", "Party"}}) {
        for (SInt16 mode : {kDragcopyMove, SInt16(155)}) {
            Reset();
            RawWithSideFiles();
            // The taken name is what raises the question. As the chosen name is free, this file
            // must survive although the answer is 0.
            FileSandbox::Write(to_ + "/IMG_1.CR2", "someone else's");
            auto answer = Answer({0}, c.chosen);
            Drop({"IMG_1.CR2"}, mode, to_);
            EXPECT_EQ(FileSandbox::List(to_), (Names{"IMG_1.CR2", c.main, "Party.thm", "Party.xmp"}));
            EXPECT_EQ(FileSandbox::Read(to_ + "/IMG_1.CR2"), "someone else's");
            EXPECT_EQ(FileSandbox::Read(to_ + "/" + c.main), "raw");
            EXPECT_EQ(FileSandbox::Read(to_ + "/Party.thm"), "thm");
            EXPECT_EQ(FileSandbox::Read(to_ + "/Party.xmp"), "xmp");
            // A move takes all three files out of the source, the two side files included; a copy
            // leaves all three.
            EXPECT_EQ(FileSandbox::List(from_).size(), mode == kDragcopyMove ? 0u : 3u);
        }
    }
}

// Each answer of the question, for a move and a copy of three files whose
// names are all taken.
TEST_F(DroppedEntries, EachAnswerOfTheQuestionGivesItsResult) {
    struct Case {
        std::vector<SInt16> answers;
        Names leftInSource;  // after a move
        Names newInTarget;   // files whose content is now the source's
        std::size_t asked;
    };
    // The last answer is repeated, so a row with a single answer applies it to all three files. In
    // {0, 2}, a.jpg is replaced, the question for b.jpg ends the drop, and c.jpg is never asked
    // about: two questions, with b.jpg and c.jpg left in the source.
    const Case cases[] = {
        {{0}, {}, {"a.jpg", "b.jpg", "c.jpg"}, 3},           // replace
        {{1}, {"a.jpg", "b.jpg", "c.jpg"}, {}, 3},           // skip
        {{0, 2}, {"b.jpg", "c.jpg"}, {"a.jpg"}, 2},          // stop at the second: the third untouched
        {{3}, {}, {}, 3},                                    // delete the source, keep the target
        {{1, 0, 1}, {"a.jpg", "c.jpg"}, {"b.jpg"}, 3},
    };
    for (SInt16 mode : {kDragcopyMove, SInt16(4)}) {
        for (const Case& c : cases) {
            Reset();
            for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) {
                // The prefixes make the two versions of a file differ, so the content alone shows
                // whether the target was replaced.
                FileSandbox::Write(from_ + "/" + n, std::string("new ") + n);
                FileSandbox::Write(to_ + "/" + n, std::string("old ") + n);
            }
            auto answer = Answer(c.answers);
            Drop({"a.jpg", "b.jpg", "c.jpg"}, mode, to_);
            EXPECT_EQ(asked_.size(), c.asked);
            for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) {
                bool replaced = false;
                // r is a std::string, so this compares the text and not the pointers; == binds
                // tighter than |=.
                for (const std::string& r : c.newInTarget) replaced |= r == n;
                EXPECT_EQ(FileSandbox::Read(to_ + "/" + n), (replaced ? "new " : "old ") + std::string(n)) << n;
            }
            // Answer 3 deletes the source also of a copy.
            if (c.answers == std::vector<SInt16>{3}) {
                EXPECT_TRUE(FileSandbox::List(from_).empty());
            } else if (mode == kDragcopyMove) {
                EXPECT_EQ(FileSandbox::List(from_), c.leftInSource);
            } else {
                // leftInSource describes a move only. A copy answered with 0, 1 or 2 keeps all
                // three sources.
                EXPECT_EQ(FileSandbox::List(from_).size(), 3u);
            }
            // Neither replacing, skipping nor stopping may leave a dot file behind in the target.
            EXPECT_TRUE(Hidden(to_).empty());
        }
    }
}

// Covers the three clashes that involve a folder: album is a folder on a folder, pics a file on a
// folder, notes a folder on a file. Each one has to leave both sides as they were.
TEST_F(DroppedEntries, AFolderIsNeverReplacedNorReplacesAFile) {
    FileSandbox::Write(from_ + "/album/new.jpg", "new");
    FileSandbox::Write(to_ + "/album/old.jpg", "old");
    FileSandbox::Write(from_ + "/pics", "a file");
    FileSandbox::Write(to_ + "/pics/keep.jpg", "keep");
    FileSandbox::Write(from_ + "/notes/n.txt", "n");
    FileSandbox::Write(to_ + "/notes", "a file in the way");
    // A question would be answered with replace, so the empty asked_ below shows that these
    // clashes are settled without asking.
    auto answer = Answer({0});
    // No Reset between the modes: as nothing may change, the same files serve for all three.
    for (SInt16 mode : {kDragcopyMove, SInt16(155), kDragcopyAlias}) {
        Drop({"album", "pics", "notes"}, mode, to_);
        EXPECT_TRUE(asked_.empty());
        EXPECT_EQ(FileSandbox::List(to_ + "/album"), (Names{"old.jpg"}));
        EXPECT_EQ(FileSandbox::List(to_ + "/pics"), (Names{"keep.jpg"}));
        EXPECT_EQ(FileSandbox::Read(to_ + "/notes"), "a file in the way");
        EXPECT_EQ(FileSandbox::List(from_), (Names{"album", "notes", "pics"}));
    }
}

// The main file decides for its side files: they could be moved themselves, but must not be parted
// from a raw file that stays behind.
TEST_F(DroppedEntries, SideFilesStayWhenTheFileCannotMove) {
    RawWithSideFiles();
    const FSSpec raw = FileSandbox::Spec(from_ + "/IMG_1.CR2");
    ASSERT_EQ(FSpSetFLock(&raw), noErr);
    Drop({"IMG_1.CR2"}, kDragcopyMove, to_);
    // Besides the three files written above, the listing holds the dot companion of the locked
    // one.
    EXPECT_EQ(FileSandbox::List(from_), (Names{"._IMG_1.CR2", "IMG_1.CR2", "IMG_1.THM", "IMG_1.XMP"}));
    EXPECT_TRUE(FileSandbox::List(to_).empty());
    FSpRstFLock(&raw);
}

TEST_F(DroppedEntries, AMoveAcrossFileSystemsCopiesChecksAndRemoves) {
    // mkdtemp writes the final name into this array, so it has to be writable and not a pointer to
    // a literal.
    char pattern[] = "/dev/shm/pv-drop-XXXXXX";
    if (!mkdtemp(pattern)) GTEST_SKIP() << "no /dev/shm";
    const std::string other = pattern;
    struct stat a {}, b {};
    stat(other.c_str(), &a);
    stat(from_.c_str(), &b);
    // With equal device numbers a plain rename would do, and the copying path would go untested.
    if (a.st_dev == b.st_dev) {
        // This folder lies outside the sandbox, so the test has to remove it itself, also when it
        // skips.
        std::filesystem::remove_all(other);
        GTEST_SKIP() << "/dev/shm is on the same file system";
    }
    RawWithSideFiles();
    FileSandbox::Write(from_ + "/album/sub/inner.jpg", "inner");
    // Two three-byte characters, a space, 150 letters and the extension make 161 bytes, within the
    // usual limit of 255 for a file name. The name has to arrive unshortened. Its first byte,
    // 0xE6, sorts it behind the ASCII names.
    const std::string odd = "\xE6\x97\xA5\xE6\x9C\xAC " + std::string(150, 'x') + ".jpg";
    FileSandbox::Write(from_ + "/" + odd, "odd");
    Drop({"IMG_1.CR2", "album", odd}, kDragcopyMove, other);
    EXPECT_TRUE(FileSandbox::List(from_).empty());
    EXPECT_EQ(FileSandbox::List(other), (Names{"IMG_1.CR2", "IMG_1.THM", "IMG_1.XMP", "album", odd}));
    EXPECT_EQ(FileSandbox::Read(other + "/album/sub/inner.jpg"), "inner");
    EXPECT_EQ(FileSandbox::Read(other + "/" + odd), "odd");
    // The folder's original went to the Trash once the copy was complete.
    EXPECT_EQ(FileSandbox::Read(box_.Path("data/Trash/files/album/sub/inner.jpg")), "inner");
    // A copy that fails (a pipe cannot be copied; the folder holding one
    // fails whole) leaves the sources and no half copy, and stops the rest.
    Reset();
    FileSandbox::Write(from_ + "/box/a.jpg", "a");
    ASSERT_EQ(mkfifo((from_ + "/box/pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((from_ + "/pipe").c_str(), 0600), 0);
    FileSandbox::Write(from_ + "/b.jpg", "b");
    // Each drop starts with an item that cannot be copied and ends with b.jpg, which could be.
    // That b.jpg stays in the source shows that the first failure ended the whole drop.
    for (const Names& drop : {Names{"box", "b.jpg"}, Names{"pipe", "b.jpg"}}) {
        // The target still holds the files of the successful move, so it is compared with its
        // earlier listing and not with an empty one.
        const Names before = FileSandbox::List(other);
        Drop(drop, kDragcopyMove, other);
        EXPECT_EQ(FileSandbox::List(from_), (Names{"b.jpg", "box", "pipe"}));
        // a.jpg could have been copied by itself; it must still be here because the folder goes
        // whole or not at all.
        EXPECT_EQ(FileSandbox::List(from_ + "/box"), (Names{"a.jpg", "pipe"}));
        EXPECT_EQ(FileSandbox::List(other), before);
    }
    // A copy that cannot be written leaves the sources and no half file.
    if (geteuid() != 0) {
        Reset();
        RawWithSideFiles();
        FileSandbox::Write(from_ + "/b.jpg", "b");
        const std::string locked = other + "/locked";
        FileSandbox::Mkdir(locked);
        // Readable and searchable but not writable. This stops ordinary users only, as root passes
        // over the permission bits; hence the check of the user ID.
        chmod(locked.c_str(), 0555);
        Drop({"IMG_1.CR2", "b.jpg"}, kDragcopyMove, locked);
        // Made writable again so that the final remove_all could clear the folder even if
        // something were left in it.
        chmod(locked.c_str(), 0755);
        EXPECT_EQ(FileSandbox::List(from_), (Names{"IMG_1.CR2", "IMG_1.THM", "IMG_1.XMP", "b.jpg"}));
        EXPECT_TRUE(FileSandbox::List(locked).empty());
    }
    std::filesystem::remove_all(other);
}

TEST_F(DroppedEntries, AnAliasFileNamesItsOriginal) {
    FileSandbox::Write(from_ + "/pic.jpg", "picture");
    const FSSpec pic = FileSandbox::Spec(from_ + "/pic.jpg");
    FInfo info{};
    FSpGetFInfo(&pic, &info);
    // Type and creator are set on the original before the drop, so that the same codes on the
    // alias can only have been carried over.
    info.fdType = FourCC("JPEG");
    info.fdCreator = FourCC("GKON");
    ASSERT_EQ(FSpSetFInfo(&pic, &info), noErr);
    Drop({"pic.jpg"}, kDragcopyAlias, to_);
    const FSSpec alias = FileSandbox::Spec(to_ + "/pic.jpg");
    FInfo made{};
    ASSERT_EQ(FSpGetFInfo(&alias, &made), noErr);
    EXPECT_EQ(made.fdType, FourCC("JPEG"));
    EXPECT_EQ(made.fdCreator, FourCC("GKON"));
    EXPECT_TRUE(made.fdFlags & kIsAlias);
    const ResFileRefNum fork = FSpOpenResFile(&alias, fsRdPerm);
    ASSERT_GT(fork, 0);
    // Count1Resources and Get1Resource look in the current resource file only, which is the one
    // just opened; resources of other open files cannot satisfy the checks.
    EXPECT_EQ(Count1Resources(FourCC("alis")), 1);
    Handle h = Get1Resource(FourCC("alis"), 0);
    ASSERT_NE(h, nullptr);
    ResID id = 0;
    ResType type = 0;
    Str255 name;
    GetResInfo(h, &id, &type, name);
    EXPECT_EQ(name.str(), "Pixvane Alias");
    FSSpec target{};
    // The resource data is used directly as the alias record. This has to come before
    // CloseResFile, which releases the handles of that file's resources.
    EXPECT_EQ(Getaliasspecrec(reinterpret_cast<AliasHandle>(h), target), noErr);
    EXPECT_EQ(Str255(target.name).str(), "pic.jpg");
    CloseResFile(fork);
    EXPECT_EQ(FileSandbox::Read(from_ + "/pic.jpg"), "picture");
    // Under a name chosen in the question, replacing the file of that name
    // only.
    FileSandbox::Write(to_ + "/other.jpg", "replaced");
    // The alias made above already occupies pic.jpg, so the second drop raises the question. The
    // answer redirects it to other.jpg, and the first alias has to remain.
    auto answer = Answer({0}, u"other.jpg");
    Drop({"pic.jpg"}, kDragcopyAlias, to_);
    EXPECT_TRUE(Isalias(FileSandbox::Spec(to_ + "/other.jpg")));
    EXPECT_TRUE(Isalias(FileSandbox::Spec(to_ + "/pic.jpg")));
    EXPECT_EQ(FileSandbox::Read(from_ + "/pic.jpg"), "picture");
}

// Moved or copied into the numbering folder, each file is numbered (offset
// 0, step 1, four digits: "0001 a.jpg"); a copy clears the browser's
// selection unless the setting keeps it; a move takes the moved entries out
// of the browsers and tells them that the folder row went.
TEST_F(DroppedEntries, TheBrowsersAndTheNumberingFolderHearOfEachItem) {
    Str255 sortName;
    Stringholen(953, sortName);
    // An empty name would make the path below the target folder itself, and the test would check
    // the wrong place.
    ASSERT_FALSE(sortName.empty());
    const std::string numbering = to_ + "/" + sortName.str();
    FileSandbox::Mkdir(numbering);
    FileSandbox::Write(from_ + "/a.jpg", "a");
    FileSandbox::Write(from_ + "/b.jpg", "b");
    FileSandbox::Write(from_ + "/album/c.jpg", "c");
    ASSERT_NE(G_origingParameterPtr, nullptr);
    Parameterrec& p = *G_origingParameterPtr;
    // A copy by value of the shared settings, written back at the end of the test; p refers to the
    // live ones.
    const Parameterrec saved = p;
    p.Browsersortfolderoffset = 0;
    p.Browsersortfolderstep = 1;
    p.Browserdigitssortfolder = 4;
    const SInt32 kept = G_origingParameterPtr->Browserkeepselectionafterdrop;
    Browserrec browser{};
    // One selected entry in the browser the drag came from.
    browser.Dateieintraege = new Browserdateirec();
    // The list is built by hand, so the count has to be kept in step with it.
    browser.Eintraganzahl = 1;
    // Built once for both rounds and the later move: copying leaves the sources in place, so the
    // entries stay valid.
    std::vector<Abgelegtereintrag> entries{Entry(from_ + "/a.jpg"), Entry(from_ + "/b.jpg")};
    for (SInt32 keep : {0, 1}) {
        G_origingParameterPtr->Browserkeepselectionafterdrop = keep;
        // Set again in each round, because the round with keep 0 clears it.
        browser.Dateieintraege->Markiert = 1;
        // Called directly, since Drop passes no browser. The volume number of the first entry also
        // fits the target, as both folders lie in the same sandbox.
        Dragcopy(entries, 1, entries[0].Vrefnum, FileSandbox::DirID(numbering), &browser);
        EXPECT_EQ(FileSandbox::List(numbering), (Names{"0001 a.jpg", "0002 b.jpg"}));
        EXPECT_EQ(browser.Dateieintraege->Markiert, keep ? 1 : 0);
        std::filesystem::remove_all(numbering);
        // The folder is emptied by making it anew, so numbering starts at 0001 again. Its
        // directory ID is therefore looked up afresh for each drop.
        FileSandbox::Mkdir(numbering);
    }
    G_origingParameterPtr->Browserkeepselectionafterdrop = kept;
    entries.push_back(Entry(from_ + "/album"));
    // A browser window whose folder tree shows the moved folder's row.
    Browserrec tree{};
    Browserrec::Ordnerzeile row;
    // Spec and directory ID have to be taken while the folder is still at its old place, before
    // the move.
    row.Spec = FileSandbox::Spec(from_ + "/album");
    row.Dirid = FileSandbox::DirID(from_ + "/album");
    row.Anzeigename = "album";
    tree.Ordnerzeilen.push_back(row);
    // It also shows a.jpg and b.jpg.
    for (const char* name : {"b.jpg", "a.jpg"}) {
        Browserdateirec* e = new Browserdateirec();
        const FSSpec spec = FileSandbox::Spec(from_ + "/" + name);
        e->Dateiname = spec.name;
        e->Volumenummer = spec.vRefNum;
        e->Elternordnerid = spec.parID;
        // Each entry is put at the head, so adding b.jpg first gives the list a.jpg, b.jpg. Name,
        // volume and parent ID are filled in as they are for the dropped entries.
        e->Naechster = tree.Dateieintraege;
        tree.Dateieintraege = e;
        ++tree.Eintraganzahl;
    }
    Browserrec* const next = G_anfbrowserptr->Naechstes;
    tree.Naechstes = next;
    // Hooks the window in behind the first browser, so that it can be reached through the global
    // chain.
    G_anfbrowserptr->Naechstes = &tree;
    Dragcopy(entries, kDragcopyMove, entries[0].Vrefnum, FileSandbox::DirID(numbering), &browser);
    // tree is a local variable, so it must leave the chain before the test ends, or the chain
    // would point to a dead object.
    G_anfbrowserptr->Naechstes = next;
    EXPECT_EQ(tree.Dateieintraege, nullptr) << "the moved files' entries left the browser";
    EXPECT_EQ(tree.Eintraganzahl, 0);
    // The mark is still 1 from the round with keep 1; nothing has set it since.
    EXPECT_EQ(browser.Dateieintraege->Markiert, 1) << "a move keeps the selection";
    // Releases the list allocated above, so the mark has to be checked before this call.
    Browserlisteloeschen(browser.Dateieintraege, browser.Eintraganzahl);
    EXPECT_TRUE(tree.Ordnerzeilen.empty()) << "the moved folder's row left the tree";
    // The folder is moved in under its own name and uses up no number.
    EXPECT_EQ(FileSandbox::List(numbering), (Names{"0001 a.jpg", "0002 b.jpg", "album"}));
    p = saved;
}

// The target lies inside the dropped folder. As neither mode may change anything, both run on the
// same tree.
TEST_F(DroppedEntries, AFolderNeverGoesIntoItself) {
    FileSandbox::Write(from_ + "/album/sub/c.jpg", "c");
    for (SInt16 mode : {kDragcopyMove, SInt16(155)}) {
        Drop({"album"}, mode, from_ + "/album/sub");
        EXPECT_EQ(FileSandbox::List(from_ + "/album/sub"), (Names{"c.jpg"}));
        EXPECT_EQ(FileSandbox::Read(from_ + "/album/sub/c.jpg"), "c");
    }
}

TEST(SideFileNames, TheExtensionAfterTheLastFullStopIsReplaced) {
    using pv::dropcopy::Seitendateiname;
    // The new extension is passed without its full stop. A name without one gets both appended,
    // and of several extensions only the last is replaced.
    EXPECT_EQ(Seitendateiname(u"Party.CR2", u"thm"), u"Party.thm");
    EXPECT_EQ(Seitendateiname(u"Party", u"xmp"), u"Party.xmp");
    EXPECT_EQ(Seitendateiname(u"a.b.mov", u"thm"), u"a.b.thm");
}

// ---- Folder tree mirroring and folder copy

class FolderMirror : public ::testing::Test {
protected:
    FileSandbox box_;
    std::string from_ = box_.Path("work/from"), to_ = box_.Path("work/to");
    void SetUp() override {
        FileSandbox::Mkdir(from_);
        FileSandbox::Mkdir(to_);
    }
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a string. On failure the test is marked as failed and p is returned as it is.
    std::string PathOf(const FSSpec& spec) {
        std::string p;
        EXPECT_TRUE(pv::files::SpecToPath(spec, p) == noErr);
        return p;
    }
};

// Prvenumerate makes the folders in the target but copies no file. It fills two parallel lists:
// sources[i] is a file found, targets[i] the place it would have in the new tree.
TEST_F(FolderMirror, TheTreeIsMadeAgainAndEveryFileListedDepthFirst) {
    FileSandbox::Write(from_ + "/a.jpg", "a");
    FileSandbox::Write(from_ + "/m/b.jpg", "b");
    FileSandbox::Write(from_ + "/m/deep/c.jpg", "c");
    // 64 characters in 66 bytes, one character more than the 63 of a classic FSSpec name.
    const std::string longname = "\xC3\xA9t\xC3\xA9 " + std::string(60, 'y');
    FileSandbox::Mkdir(from_ + "/" + longname + "/empty");
    FileSandbox::Write(from_ + "/z.jpg", "z");
    // Must not appear in the lists: its folder is passed over with all its content, so the count
    // is 4 and not 5.
    FileSandbox::Write(from_ + "/skip/s.jpg", "s");
    FileSandbox::Write(to_ + "/skip/mine.jpg", "mine");  // a folder of that name is there: skipped
    std::vector<FSSpec> sources(10), targets(10);
    SInt32 count = 0;
    const FSSpec src = FileSandbox::Spec(from_);
    Prvenumerate(src.vRefNum, FileSandbox::DirID(from_), sources.data(), targets.data(), count,
                 FileSandbox::DirID(to_), src.vRefNum, 10);
    ASSERT_EQ(count, 4);
    // Depth first: everything under m comes before z.jpg.
    const Names files{"a.jpg", "m/b.jpg", "m/deep/c.jpg", "z.jpg"};
    for (SInt32 i = 0; i < count; ++i) {
        EXPECT_EQ(PathOf(sources[i]), from_ + "/" + files[i]);
        EXPECT_EQ(PathOf(targets[i]), to_ + "/" + files[i]);
    }
    // Folders only, none of the files.
    EXPECT_EQ(FileSandbox::List(to_), (Names{"m", "skip", longname}));
    EXPECT_EQ(FileSandbox::List(to_ + "/m"), (Names{"deep"}));
    EXPECT_TRUE(FileSandbox::List(to_ + "/m/deep").empty());
    EXPECT_EQ(FileSandbox::List(to_ + "/" + longname), (Names{"empty"}));
    EXPECT_EQ(FileSandbox::List(to_ + "/skip"), (Names{"mine.jpg"}));
    // Full lists end the walk; nothing is written past them.
    std::filesystem::remove_all(to_);
    // The folders made by the first walk would now count as already there, and m would be skipped
    // as skip was above.
    FileSandbox::Mkdir(to_);
    std::vector<FSSpec> two(3), twoTargets(3);
    // The lists have three places but the limit passed is 2; the marker in the third shows a write
    // past the limit.
    two[2].parID = twoTargets[2].parID = 12345;
    // The count is passed by reference and set to zero by the caller before each walk.
    count = 0;
    Prvenumerate(src.vRefNum, FileSandbox::DirID(from_), two.data(), twoTargets.data(), count, FileSandbox::DirID(to_),
                 src.vRefNum, 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(two[2].parID, 12345);
    EXPECT_EQ(twoTargets[2].parID, 12345);
}

// The target out is itself a child of the source. The walk has to pass it over, or it would mirror
// out into out again and also find its own new folders.
TEST_F(FolderMirror, AMirrorInsideItsSourceDoesNotRecurse) {
    FileSandbox::Write(from_ + "/a/x.jpg", "x");
    FileSandbox::Mkdir(from_ + "/out");
    std::vector<FSSpec> sources(20), targets(20);
    SInt32 count = 0;
    const FSSpec src = FileSandbox::Spec(from_);
    Prvenumerate(src.vRefNum, FileSandbox::DirID(from_), sources.data(), targets.data(), count,
                 FileSandbox::DirID(from_ + "/out"), src.vRefNum, 20);
    // Only a/x.jpg.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(FileSandbox::List(from_ + "/out"), (Names{"a"}));
}

TEST_F(FolderMirror, AFolderCopyKeepsBothForksAndFinderInformation) {
    FileSandbox::Write(from_ + "/album/pic.jpg", "pixels");
    FileSandbox::Write(from_ + "/album/sub/notes.txt", "notes");
    const FSSpec pic = FileSandbox::Spec(from_ + "/album/pic.jpg");
    FInfo info{};
    FSpGetFInfo(&pic, &info);
    info.fdType = FourCC("JPEG");
    info.fdCreator = FourCC("GKON");
    ASSERT_EQ(FSpSetFInfo(&pic, &info), noErr);
    FSpCreateResFile(&pic, info.fdCreator, info.fdType, 0);
    const ResFileRefNum fork = FSpOpenResFile(&pic, fsRdWrPerm);
    ASSERT_GT(fork, 0);
    Handle data = NewHandle(4);
    // Exactly four bytes and no terminating zero, which is why the text is read back with an
    // explicit length.
    std::memcpy(*data, "fork", 4);
    // From here the handle belongs to the resource file; CloseResFile writes it out and releases
    // it, so the test must not dispose of it.
    AddResource(data, FourCC("TEST"), 128, Str255("kept"));
    CloseResFile(fork);
    // The companion file is kept as read, so that the copy's can be compared byte for byte.
    const std::string sidecar = FileSandbox::Read(from_ + "/album/._pic.jpg");
    ASSERT_FALSE(sidecar.empty());

    FSSpec target{};
    target.vRefNum = pic.vRefNum;
    // The parent ID names the folder to copy into. No name is set in target, and the copy arrives
    // under the source's name.
    target.parID = FileSandbox::DirID(to_);
    FileSandbox::Write(to_ + "/album", "a file of the same name is replaced");
    ASSERT_TRUE(Prvcopyfolderwithcontent(FileSandbox::Spec(from_ + "/album"), target));
    EXPECT_EQ(FileSandbox::Read(to_ + "/album/pic.jpg"), "pixels");
    EXPECT_EQ(FileSandbox::Read(to_ + "/album/sub/notes.txt"), "notes");
    EXPECT_EQ(FileSandbox::Read(to_ + "/album/._pic.jpg"), sidecar);
    const FSSpec copy = FileSandbox::Spec(to_ + "/album/pic.jpg");
    FInfo copied{};
    ASSERT_EQ(FSpGetFInfo(&copy, &copied), noErr);
    EXPECT_EQ(copied.fdType, FourCC("JPEG"));
    EXPECT_EQ(copied.fdCreator, FourCC("GKON"));
    const ResFileRefNum copyFork = FSpOpenResFile(&copy, fsRdPerm);
    ASSERT_GT(copyFork, 0);
    Handle res = Get1Resource(FourCC("TEST"), 128);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(std::string(*res, 4), "fork");
    CloseResFile(copyFork);

    // A folder of the same name is never replaced; a file of the same name
    // is, and the source stays in every case.
    FileSandbox::Write(from_ + "/album/later.jpg", "later");
    EXPECT_FALSE(Prvcopyfolderwithcontent(FileSandbox::Spec(from_ + "/album"), target));
    EXPECT_FALSE(FileSandbox::Exists(to_ + "/album/later.jpg"));
    EXPECT_TRUE(FileSandbox::Exists(from_ + "/album/later.jpg"));
    FileSandbox::Write(to_ + "/single.jpg", "old");
    FileSandbox::Write(from_ + "/single.jpg", "new");
    // The same function also takes a single file, and here the one in the way is replaced.
    EXPECT_TRUE(Prvcopyfolderwithcontent(FileSandbox::Spec(from_ + "/single.jpg"), target));
    EXPECT_EQ(FileSandbox::Read(to_ + "/single.jpg"), "new");
    // Into a folder that cannot be written: nothing is left there.
    if (geteuid() != 0) {
        FileSandbox::Mkdir(to_ + "/ro");
        chmod((to_ + "/ro").c_str(), 0555);
        // Points the same target spec at the write-protected folder; the volume stays the same.
        target.parID = FileSandbox::DirID(to_ + "/ro");
        EXPECT_FALSE(Prvcopyfolderwithcontent(FileSandbox::Spec(from_ + "/album"), target));
        chmod((to_ + "/ro").c_str(), 0755);
        EXPECT_TRUE(FileSandbox::List(to_ + "/ro").empty());
        EXPECT_EQ(FileSandbox::List(from_ + "/album"), (Names{"._pic.jpg", "later.jpg", "pic.jpg", "sub"}));
    }
}

}  // namespace
