// Copying and moving browser files with the overwrite question answered as a
// person would (dialog 416): what ends up on disk.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../fileio/open_test_support.h"
#include "../foundation/file_sandbox.h"
#include "../support/dialog_layout.h"
#include "browser/BrowserCopy.h"
#include "browser/DroppedEntries.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "platform/files/WriteFailure.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"

namespace {

using pvtest::FileSandbox;
using Names = std::vector<std::string>;

class BrowserCopy : public ::testing::Test {
protected:
    FileSandbox box_;
    std::string from_ = box_.Path("work/from"), to_ = box_.Path("work/to");
    std::vector<SInt16> shown_;  // dialogs that answered

    void SetUp() override {
        FileSandbox::Mkdir(from_);
        FileSandbox::Mkdir(to_);
        pv::ui::driver::SetHeadlessAnswerObserver([this](DialogRef) { shown_.push_back(416); });
    }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        pv::files::ClearWriteFailureInjection();
    }
    static Abgelegtereintrag Entry(const std::string& path) {
        const FSSpec spec = FileSandbox::Spec(path);
        Abgelegtereintrag e;
        struct stat st {};
        stat(path.c_str(), &st);
        e.Name = spec.name;
        e.Vrefnum = spec.vRefNum;
        e.Parid = spec.parID;
        e.Datengroesse = SInt32(st.st_size);
        return e;
    }
    void Drop(const Names& names, SInt16 mode) {
        std::vector<Abgelegtereintrag> entries;
        for (const std::string& n : names) entries.push_back(Entry(from_ + "/" + n));
        Dragcopy(entries, mode, FileSandbox::Spec(to_).vRefNum, FileSandbox::DirID(to_), nullptr);
    }
    static ino_t Inode(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
    }
    static std::string Big(char c) { return std::string(300000, c); }
};

// Three files whose names are all taken: "replace all" at the first
// question replaces all three without asking again, and leaves no hidden
// copy behind.
TEST_F(BrowserCopy, ReplaceAllAtTheFirstQuestionReplacesEveryClash) {
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) {
        FileSandbox::Write(from_ + "/" + n, Big(n[0]));
        FileSandbox::Write(to_ + "/" + n, "old");
    }
    pv::ui::driver::AnswerNextModal(15);
    Drop({"a.jpg", "b.jpg", "c.jpg"}, 155);
    EXPECT_EQ(shown_.size(), 1u);
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) {
        EXPECT_EQ(FileSandbox::Read(to_ + "/" + n), Big(n[0])) << n;
        EXPECT_EQ(FileSandbox::Read(from_ + "/" + n), Big(n[0])) << n;
    }
    EXPECT_EQ(FileSandbox::List(to_), (Names{"a.jpg", "b.jpg", "c.jpg"}));
    // The next run asks again; skip leaves the target alone.
    FileSandbox::Write(to_ + "/a.jpg", "old");
    pv::ui::driver::AnswerNextModal(2);
    Drop({"a.jpg"}, 155);
    EXPECT_EQ(shown_.size(), 2u);
    EXPECT_EQ(FileSandbox::Read(to_ + "/a.jpg"), "old");
}

// The question as it stands with every button shown: both titles of button 1
// (replace, and copy under the typed name) fit it, and nothing lies on
// anything else.
TEST_F(BrowserCopy, TheQuestionsButtonsHoldTheirTitles) {
    for (const char* n : {"a.jpg", "b.jpg"}) {
        FileSandbox::Write(from_ + "/" + n, "new");
        FileSandbox::Write(to_ + "/" + n, "old");
    }
    std::vector<std::string> faults;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        for (SInt16 titel : {656, 657}) {
            Str255 t;
            Stringholen(titel, t);
            Controltextsetzen(d, 1, t);
            for (std::string& f : pvtest::DialogLayoutFaults(d)) faults.push_back(std::to_string(titel) + ": " + f);
        }
    });
    pv::ui::driver::AnswerNextModal(16);
    Drop({"a.jpg", "b.jpg"}, 155);
    std::string alle;
    for (const std::string& f : faults) alle += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << alle;
}

// Files without a stored preview (as files here are) show their pictures in
// the question, so that the person sees which is which: the source on the
// left (item 4), the existing file on the right (item 5).
TEST_F(BrowserCopy, TheQuestionShowsBothPictures) {
    FileSandbox::Write(from_ + "/x.bmp", opentest::Bmp24(60, 40, 220, 30, 30));
    FileSandbox::Write(to_ + "/x.bmp", opentest::Bmp24(60, 40, 30, 30, 220));
    std::vector<UInt32> mitten;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        SetPortDialogPort(d);
        DrawDialog(d);
        for (DialogItemIndex item : {DialogItemIndex(4), DialogItemIndex(5)}) {
            DialogItemType typ = 0;
            Handle h = nullptr;
            Rect r{};
            GetDialogItem(d, item, &typ, &h, &r);
            RGBColor c{};
            GetCPixel(short((r.left + r.right) / 2), short((r.top + r.bottom) / 2), &c);
            mitten.push_back((UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8));
        }
    });
    pv::ui::driver::AnswerNextModal(2);
    Drop({"x.bmp"}, 155);
    ASSERT_EQ(mitten.size(), 2u);
    EXPECT_EQ(mitten[0], 0xDC1E1Eu) << "the picture to copy";
    EXPECT_EQ(mitten[1], 0x1E1EDCu) << "the existing picture";
    EXPECT_EQ(FileSandbox::Read(to_ + "/x.bmp"), opentest::Bmp24(60, 40, 30, 30, 220)) << "skipped";
}

// A move on one file system is a rename: the file keeps its inode, over a
// replaced target too.
TEST_F(BrowserCopy, AMoveOnOneFileSystemKeepsTheFile) {
    FileSandbox::Write(from_ + "/a.jpg", "moving");
    FileSandbox::Write(from_ + "/b.jpg", "moving too");
    FileSandbox::Write(to_ + "/b.jpg", "old");
    const ino_t a = Inode(from_ + "/a.jpg"), b = Inode(from_ + "/b.jpg");
    pv::ui::driver::AnswerNextModal(1);
    Drop({"a.jpg", "b.jpg"}, kDragcopyMove);
    EXPECT_TRUE(FileSandbox::List(from_).empty());
    EXPECT_EQ(Inode(to_ + "/a.jpg"), a);
    EXPECT_EQ(Inode(to_ + "/b.jpg"), b);
    EXPECT_EQ(FileSandbox::Read(to_ + "/b.jpg"), "moving too");
}

// A name typed in the question: the copy takes it and its side files take
// it with their own extensions; a typed name of a folder or with "/" is not
// accepted (the file is skipped).
TEST_F(BrowserCopy, ATypedNameCarriesTheSideFilesAlong) {
    for (SInt16 mode : {SInt16(155), kDragcopyMove}) {
        std::filesystem::remove_all(to_);
        FileSandbox::Mkdir(to_);
        FileSandbox::Write(from_ + "/a.jpg", "picture");
        FileSandbox::Write(from_ + "/a.xmp", "xmp");
        FileSandbox::Write(from_ + "/a.thm", "thm");
        FileSandbox::Write(to_ + "/a.jpg", "someone else's");
        pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) { SetDialogItemTextUtf8(d, 11, "b"); });
        pv::ui::driver::AnswerNextModal(1);
        Drop({"a.jpg"}, mode);
        EXPECT_EQ(FileSandbox::List(to_), (Names{"a.jpg", "b", "b.thm", "b.xmp"})) << mode;
        EXPECT_EQ(FileSandbox::Read(to_ + "/a.jpg"), "someone else's");
        EXPECT_EQ(FileSandbox::Read(to_ + "/b"), "picture");
        EXPECT_EQ(FileSandbox::Read(to_ + "/b.thm"), "thm");
    }
    FileSandbox::Write(from_ + "/a.jpg", "picture");
    FileSandbox::Mkdir(to_ + "/folder");
    for (const char* typed : {"folder", "x/y", ""}) {
        pv::ui::driver::SetHeadlessAnswerObserver([typed](DialogRef d) { SetDialogItemTextUtf8(d, 11, typed); });
        pv::ui::driver::AnswerNextModal(1);
        Drop({"a.jpg"}, 155);
        EXPECT_EQ(FileSandbox::Read(to_ + "/a.jpg"), "someone else's") << typed;
        EXPECT_EQ(FileSandbox::List(to_ + "/folder"), Names{}) << typed;
    }
    EXPECT_EQ(FileSandbox::List(to_), (Names{"a.jpg", "b", "b.thm", "b.xmp", "folder"}));
}

// "Rename existing" gives the existing file the typed name and the copy the
// name it freed.
TEST_F(BrowserCopy, RenameExistingFreesTheName) {
    FileSandbox::Write(from_ + "/a.jpg", "new");
    FileSandbox::Write(to_ + "/a.jpg", "old");
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) { SetDialogItemTextUtf8(d, 11, "a old.jpg"); });
    pv::ui::driver::AnswerNextModal(14);
    Drop({"a.jpg"}, 155);
    EXPECT_EQ(FileSandbox::Read(to_ + "/a.jpg"), "new");
    EXPECT_EQ(FileSandbox::Read(to_ + "/a old.jpg"), "old");
}

// A copy that fails part way (the disk runs full) leaves the target it was
// to replace and the source byte for byte, and no half file; a move then
// keeps its source. The run stops at that file.
TEST_F(BrowserCopy, AFailedCopyLeavesTargetAndSourceAsTheyWere) {
    const std::string source = Big('s'), target = Big('t');
    FileSandbox::Write(from_ + "/a.jpg", source);
    FileSandbox::Write(from_ + "/b.jpg", "second");
    FileSandbox::Write(to_ + "/a.jpg", target);
    pv::files::InjectWriteFailureAfter(150000);
    pv::ui::driver::AnswerNextModal(15);
    Drop({"a.jpg", "b.jpg"}, 155);
    pv::files::ClearWriteFailureInjection();
    EXPECT_EQ(FileSandbox::Read(to_ + "/a.jpg"), target);
    EXPECT_EQ(FileSandbox::Read(from_ + "/a.jpg"), source);
    EXPECT_EQ(FileSandbox::List(to_), (Names{"a.jpg"})) << "no half file, and b.jpg was not copied";
    // A move across file systems copies: its source stays after the failure.
    char pattern[] = "/dev/shm/pv-copy-XXXXXX";
    if (!mkdtemp(pattern)) GTEST_SKIP() << "no /dev/shm";
    const std::string other = pattern;
    FileSandbox::Write(other + "/a.jpg", source);
    FSSpec quelle = FileSandbox::Spec(other + "/a.jpg"), ziel = FileSandbox::Spec(to_ + "/a.jpg");
    UInt8 stop = 0;
    SInt64 done = 0;
    HFSUniStr255 name{};
    pv::files::InjectWriteFailureAfter(1000);
    EXPECT_FALSE(Browserdokopieren(quelle, ziel, name, 0, 0, 0, stop, done, 0, true, true, nullptr, true, true));
    pv::files::ClearWriteFailureInjection();
    EXPECT_EQ(FileSandbox::Read(other + "/a.jpg"), source);
    EXPECT_EQ(FileSandbox::Read(to_ + "/a.jpg"), target);
    EXPECT_EQ(FileSandbox::List(to_), (Names{"a.jpg"}));
    // Without the failure the move completes and the source goes.
    EXPECT_TRUE(Browserdokopieren(quelle, ziel, name, 0, 0, 0, stop, done, 0, true, true, nullptr, true, true));
    EXPECT_EQ(FileSandbox::Read(to_ + "/a.jpg"), source);
    EXPECT_FALSE(FileSandbox::Exists(other + "/a.jpg"));
    std::filesystem::remove_all(other);
}

// Numbering: the highest leading number of the folder (at least the
// offset) plus the step, padded to the digits.
TEST_F(BrowserCopy, AddindexNumbersAfterTheHighest) {
    Parameterrec& p = *G_origingParameterPtr;
    const Parameterrec saved = p;
    p.Browsersortfolderoffset = 0;
    p.Browsersortfolderstep = 1;
    p.Browserdigitssortfolder = 4;
    FileSandbox::Write(to_ + "/name.jpg", "x");
    FSSpec f = FileSandbox::Spec(to_ + "/name.jpg");
    EXPECT_EQ(Addindex(f), noErr);
    EXPECT_EQ(FileSandbox::List(to_), (Names{"0001 name.jpg"}));
    FileSandbox::Write(to_ + "/0041 old.jpg", "x");
    FileSandbox::Mkdir(to_ + "/999 folder");
    FileSandbox::Write(to_ + "/next.jpg", "x");
    f = FileSandbox::Spec(to_ + "/next.jpg");
    p.Browsersortfolderstep = 10;
    EXPECT_EQ(Addindex(f), noErr);
    EXPECT_TRUE(FileSandbox::Exists(to_ + "/0051 next.jpg"));
    p = saved;
}

}  // namespace
