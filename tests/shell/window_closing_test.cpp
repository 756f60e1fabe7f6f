// Closing windows with the save question, closing everything for quitting,
// saving all, and the Window-menu entry of the front window. The question is
// answered through the navigation driver, alerts through the alert answer;
// what closed or saved is seen in the window lists, the counted image saves
// and the files.
#include "fileio/WriterDispatch.h"
#include "prefs/SaveCodes.h"
#include "platform/ui/Dialogs.h"
#include "foundation/RecordLink.h"
#include <gtest/gtest.h>

#include <filesystem>

#include <optional>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../foundation/window_kinds_support.h"
#include "batch/BatchWindow.h"
#include "fileio/FileListText.h"
#include "fileio/LayoutDocuments.h"
#include "fileio/Save.h"
#include "fileio/SaveSeam.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "shell/WindowClosing.h"
#include "slideshow/StoryboardFiles.h"
#include "slideshow/StoryboardWindow.h"
#include "records/Bildrec.h"
#include "records/WindowRecords.h"
#include "support/settings_state.h"
#include "windows/ClipboardWindow.h"

namespace {

using pvtest::FileSandbox;
using pvtest::WindowKinds;
using Names = std::vector<std::string>;

// The tests work on the program's own global lists and settings, so SetUp and TearDown both bring
// these to a known state: no images, no windows, no queued answers, empty reopen lists. A test
// adds records through Image and kinds, queues answers, calls a closing or saving routine and then
// looks at what is left in the lists.
class WindowClosing : public testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        WindowKinds::Clear();
        // The record is copied whole, so TearDown undoes whatever field a test changes in it and
        // not just the three set here.
        savedPrefs_ = *G_origingParameterPtr;
        G_origingParameterPtr->Showsavecommand = 1;
        G_origingParameterPtr->Miscverboseconsole = 0;
        G_origingParameterPtr->Batchsilentmode = 0;
        G_dialoganz = 0;
        G_scriptaktiv = false;
        G_messagenormal = true;
        G_showerrors = true;
        G_evtflag = false;
        Ende = false;
        pv::alerts::AnswerAlertsWith(0);
        // Image saves are counted and fail unless a test says otherwise.
        saves_ = 0;
        // The stub is a scoped object that SetUp creates and TearDown ends, hence the optional.
        // Its false result means "not saved", so a save that a test did not expect shows in saves_
        // and leaves the image open. The lambda counts in this fixture, so it must not outlive it.
        saveStub_.emplace([this](Bildrec*, FSSpec&, bool, bool) {
            ++saves_;
            return false;
        });
        ClearReopen();
    }
    void TearDown() override {
        // The stub goes first, so nothing in the rest of the cleanup can be counted in saves_.
        saveStub_.reset();
        pv::alerts::AnswerAlertsWith(0);
        FreeImages();
        WindowKinds::Clear();
        pv::ui::driver::Reset();
        ClearReopen();
        *G_origingParameterPtr = savedPrefs_;
        Ende = false;
    }

    // Every slot of both arrays is cleared, not only those below the counts, and a disposed handle
    // is set to null at once so that a second call cannot dispose it again.
    // QuittingRecordsTheReopenLists relies on this when it expects null after the last recorded
    // file.
    static void ClearReopen() {
        for (AliasHandle& a : G_recentrec.Recentfilealias) {
            if (a) DisposeHandle(a);
            a = nullptr;
        }
        for (AliasHandle& a : G_recentrec.Recentfolderalias) {
            if (a) DisposeHandle(a);
            a = nullptr;
        }
        G_recentrec.Recentfilelist = G_recentrec.Recentfolderlist = 0;
    }
    // The head record G_anfbildptr stays; only the records behind it go. Each is unlinked before
    // it is disposed, so the list is whole when Disposebildptr runs. No question is asked,
    // whatever the changed flag says.
    static void FreeImages() {
        while (Bildrec* b = G_anfbildptr->Naechstes) {
            G_anfbildptr->Naechstes = b->Naechstes;
            Disposebildptr(b);
        }
    }
    // An image record at the end of the list. With a file name the image has
    // that file of the work folder (made on disk); without, it is untitled.
    Bildrec* Image(const std::string& name, bool changed, bool hasFile = true, bool window = true) {
        Bildrec* b = nullptr;
        // The pointer is null up to here and is used straight afterwards, so Initbildptr has to
        // supply the record through its argument.
        Initbildptr(b);
        if (window) b->Bildfenster = WindowKinds::Window();
        b->Inbildliste = true;
        b->Bildveraendert = changed;
        if (hasFile) {
            // The file holds the single byte "x", so a test can tell later whether a save has
            // touched it.
            FileSandbox::Write(Path(name), "x");
            b->Dateispec = FileSandbox::Spec(Path(name));
            b->Dateivorhanden = true;
        } else {
            // An untitled image gets a name only. No folder or volume is set and nothing is made
            // on disk, so a test that later finds a folder in the record knows that the saving
            // routine put it there.
            b->Dateispec.name = Str63(std::string_view(name));
        }
        // The walk starts at the head record, so the first image needs no special case. Appending
        // keeps the list in the order of the calls, and the tests depend on that order for who is
        // asked, saved or recorded first.
        Bildrec* last = G_anfbildptr;
        while (last->Naechstes) last = last->Naechstes;
        last->Naechstes = b;
        return b;
    }
    static Names ImageNames() {
        Names names;
        for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes) names.push_back(b->Dateispec.name.str());
        return names;
    }
    // The head is a record of the list type but not a document, so counting starts behind it and a
    // list with no documents gives 0.
    template <typename Rec>
    static int Count(Rec* head) {
        int n = 0;
        for (Rec* p = Naechsterverweis(*head); p; p = Naechsterverweis(*p)) ++n;
        return n;
    }
    // Answers are queued and taken in the order given, one for each question. One that no question
    // takes stays queued, which is why tests that run through a table reset the navigation between
    // rows.
    static void Answer(std::initializer_list<NavUserAction> answers) {
        for (NavUserAction a : answers) pv::ui::driver::AnswerNextSaveChanges(a);
    }
    std::string Path(const std::string& name) const { return box.Path("work/" + name); }

    FileSandbox box;
    WindowKinds kinds;
    int saves_ = 0;
    std::optional<pv::fileio::detail::ScopedImageSaveStub> saveStub_;  // counts image saves, which fail

private:
    Parameterrec savedPrefs_;
};

constexpr NavUserAction kSave = kNavUserActionSaveChanges;
constexpr NavUserAction kDontSave = kNavUserActionDontSaveChanges;
constexpr NavUserAction kCancel = kNavUserActionCancel;

// ---- Closing everything

TEST_F(WindowClosing, CancelOnTheSecondOfThreeChangedImagesStopsTheQuit) {
    kinds.Layout(WindowKinds::Window());  // unchanged: closes first
    Image("one.jpg", true);
    Image("two.jpg", true);
    Image("three.jpg", true);
    kinds.Storyboard(WindowKinds::Window());
    kinds.Browser(WindowKinds::Window());
    kinds.Batch(WindowKinds::Window());
    Clipboardfensteroeffnen();
    // The first answer goes to one.jpg, which closes unsaved, the second to two.jpg, which stays
    // and stops everything. There is no third answer because three.jpg must not be asked.
    Answer({kDontSave, kCancel});

    Alleschliessen(true, kSaveAsk);

    EXPECT_FALSE(Ende);
    EXPECT_EQ(ImageNames(), (Names{"two.jpg", "three.jpg"}));
    EXPECT_EQ(Count(G_anflayoutptr), 0);
    // Storyboards, browsers and batch windows come after the images, so a cancel at an image
    // leaves them untouched, while the layout has already gone.
    EXPECT_EQ(Count(G_anfstoryboardptr), 1);
    EXPECT_EQ(Count(G_anfbrowserptr), 1);
    EXPECT_EQ(Count(G_anfmfptr), 1);
    EXPECT_EQ(G_clipboardrec.Clipfenster, nullptr);  // closed before the documents
    EXPECT_EQ(saves_, 0);
}

TEST_F(WindowClosing, QuitWithoutSavingClosesEverythingWithoutAsking) {
    Image("one.jpg", true);
    Image("", true, false);
    // One changed document of each kind that has a changed flag here: an image with a file, an
    // untitled image, a layout and a storyboard. Each would raise a question under kSaveAsk.
    kinds.Layout(WindowKinds::Window())->Geaendert = true;
    kinds.Storyboard(WindowKinds::Window())->Geaendert = true;
    kinds.Browser(WindowKinds::Window());
    kinds.Batch(WindowKinds::Window());
    Answer({kCancel});  // would keep a window open if anything asked

    Alleschliessen(true, kSaveNo);

    EXPECT_TRUE(Ende);
    EXPECT_EQ(Count(G_anfbildptr), 0);
    EXPECT_EQ(Count(G_anflayoutptr), 0);
    EXPECT_EQ(Count(G_anfstoryboardptr), 0);
    EXPECT_EQ(Count(G_anfbrowserptr), 0);
    EXPECT_EQ(Count(G_anfmfptr), 0);
    EXPECT_EQ(saves_, 0);
    // Nothing was saved: the work folder holds the image's file alone.
    EXPECT_EQ(FileSandbox::List(Path("")), (Names{"one.jpg"}));
}

TEST_F(WindowClosing, WithoutTheSaveCommandChangedDocumentsCloseUnasked) {
    // With the save command off, kSaveAsk must behave like "don't save". The two cancels queued
    // below would hold back the image and the storyboard if either still asked.
    G_origingParameterPtr->Showsavecommand = 0;
    Image("one.jpg", true);
    Storyboardrec* s = kinds.Storyboard(WindowKinds::Window());
    s->Geaendert = true;
    Answer({kCancel, kCancel});

    Alleschliessen(false, kSaveAsk);

    EXPECT_FALSE(Ende);  // not quitting: the flag is left alone
    EXPECT_EQ(Count(G_anfbildptr), 0);
    EXPECT_EQ(Count(G_anfstoryboardptr), 0);
    EXPECT_EQ(saves_, 0);
    EXPECT_EQ(FileSandbox::List(Path("")), (Names{"one.jpg"}));
}

TEST_F(WindowClosing, AFailedSaveKeepsTheDocumentOpen) {
    // Real saves that fail (no writer for the image's format; a storyboard
    // whose file is a folder): answering "save" loses nothing.
    const pv::fileio::detail::ScopedImageSaveStub realSave(nullptr);
    // The gap takes away the writer that the image's format needs, so the real save starts and
    // then fails. Like the null stub above it, which puts the real save in place of the counting
    // one, it lasts until the end of the test.
    const pv::save::detail::ScopedWriterGap noWriter(kHpglcode);
    Bildrec* image = Image("one.jpg", true);
    image->Formatcode = FourCC("HPGL");
    Storyboardrec* s = kinds.Storyboard(WindowKinds::Window());
    s->Geaendert = true;
    s->Dateivorhanden = true;  // already has a file: its has-file flag alone proves nothing
    // The storyboard's file is the work folder itself. A file cannot be written over a folder, so
    // this save fails on disk and not in a stub.
    s->Storyboardspec = FileSandbox::Spec(box.Path("work"));
    pv::alerts::AnswerAlertsWith(1);
    testing::internal::CaptureStderr();

    Alleschliessen(true, kSaveYes);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Ende);
    EXPECT_EQ(Count(G_anfbildptr), 1);
    EXPECT_TRUE(image->Bildveraendert);
    // The old content is still there and the listing below shows no extra file, so the failed save
    // has neither emptied the image's file nor left a partial one beside it.
    EXPECT_EQ(FileSandbox::Read(Path("one.jpg")), "x");
    EXPECT_EQ(FileSandbox::List(box.Path("work")), Names{"one.jpg"});
    EXPECT_NE(log.find("HP-GL"), std::string::npos) << log;

    // Images are handled before storyboards, so the failed image save ended the first run early.
    // With the image gone, the second run gets as far as the storyboard and tests its failure on
    // its own.
    FreeImages();
    testing::internal::CaptureStderr();
    Alleschliessen(true, kSaveYes);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Ende);
    EXPECT_EQ(Count(G_anfstoryboardptr), 1);
    EXPECT_TRUE(s->Geaendert);
    EXPECT_EQ(FileSandbox::List(box.Path("work")), Names{"one.jpg"});
}

TEST_F(WindowClosing, QuittingRecordsTheReopenLists) {
    Image("one.jpg", false);
    Image("untitled", false, false);
    Image("two.jpg", false);
    FileSandbox::Mkdir(Path("album"));
    Browserrec* browser = kinds.Browser(WindowKinds::Window());
    // A browser knows its folder by volume and directory ID, not by a path, so both must be set
    // for the folder to be recorded.
    browser->Ordnervol = FileSandbox::Spec(Path("album")).vRefNum;
    browser->Ordnerid = FileSandbox::DirID(Path("album"));

    Alleschliessen(true, kSaveAsk);

    EXPECT_TRUE(Ende);
    // Three images are open but only two have a file. The untitled one between them takes no slot:
    // one.jpg is entry 0 and two.jpg entry 1, with no gap.
    ASSERT_EQ(G_recentrec.Recentfilelist, 2);
    ASSERT_EQ(G_recentrec.Recentfolderlist, 1);
    FSSpec spec;
    ASSERT_EQ(Getaliasspecrec(G_recentrec.Recentfilealias[1], spec), noErr);
    EXPECT_EQ(spec.name.str(), "two.jpg");
    SInt16 volume = 0;
    SInt32 dirID = 0;
    Str255 name;
    ASSERT_EQ(Getdirid(G_recentrec.Recentfolderalias[0], volume, dirID, name), noErr);
    EXPECT_EQ(dirID, browser->Ordnerid);
    EXPECT_EQ(G_recentrec.Recentfilealias[2], nullptr);
}

TEST_F(WindowClosing, TheReopenListHoldsAtMostOneHundredFiles) {
    // The images have files but no windows, as the list is built from the image records. The names
    // run from f0 to f100, one more than the list holds.
    for (int i = 0; i < 101; ++i) Image("f" + std::to_string(i), false, true, false);
    Alleschliessen(true, kSaveNo);
    EXPECT_EQ(G_recentrec.Recentfilelist, 100);
    FSSpec spec;
    ASSERT_EQ(Getaliasspecrec(G_recentrec.Recentfilealias[99], spec), noErr);
    // The first hundred files are kept: f0 to f99 fill entries 0 to 99 and f100 is dropped. The
    // limit concerns the list alone, so all 101 images still close.
    EXPECT_EQ(spec.name.str(), "f99");
    EXPECT_EQ(Count(G_anfbildptr), 0);
}

// ---- One window

TEST_F(WindowClosing, ClosingOneWindowByKind) {
    struct Case {
        const char* what;
    };
    WindowRef layout = WindowKinds::Window();
    kinds.Layout(layout);
    WindowRef storyboard = WindowKinds::Window();
    kinds.Storyboard(storyboard);
    WindowRef batch = WindowKinds::Window();
    kinds.Batch(batch);
    // Set beforehand so that the check at the end can show that closing the batch window clears
    // it.
    G_origingParameterPtr->Batchautomodewasactive = 1;
    WindowRef list = WindowKinds::Window();
    // The file list and the clipboard have a single window each, held in a global record and not
    // in a linked list. Closing them must therefore set that field to null, which is checked after
    // the loop.
    G_listerec.Listefenster = list;
    Clipboardfensteroeffnen();
    WindowRef clipboard = G_clipboardrec.Clipfenster;
    WindowRef palette = WindowKinds::Palette();
    Bildrec* image = Image("one.jpg", false);
    image->Werkzeugfenster = palette;

    // A palette of an image closes the image with it.
    ASSERT_EQ(Count(G_anfbildptr), 1);
    // The window passed is the palette, not the image's own window, so the routine has to find the
    // image that owns it and close that.
    Fensterptrschliessen(palette, kSaveAsk);
    EXPECT_EQ(Count(G_anfbildptr), 0) << "image palette";
    EXPECT_FALSE(IsValidWindowPtr(palette));

    const std::pair<WindowRef, Case> cases[] = {
        {layout, {"layout"}},          // the layout's own routine closes it
        {storyboard, {"storyboard"}},  // its own routine closes it
        {batch, {"batch"}},            // Mehrfachschliessen closes it
        {list, {"file list"}},
        {clipboard, {"clipboard"}},
    };
    // All five windows are open when the loop starts and go through the same call, so each step
    // must pick the right kind while others are still there.
    for (const auto& [window, c] : cases) {
        Fensterptrschliessen(window, kSaveAsk);
        EXPECT_FALSE(IsValidWindowPtr(window)) << c.what;
    }
    EXPECT_EQ(G_listerec.Listefenster, nullptr);
    EXPECT_EQ(G_clipboardrec.Clipfenster, nullptr);
    EXPECT_EQ(G_origingParameterPtr->Batchautomodewasactive, 0);
    EXPECT_EQ(Count(G_anfbildptr) + Count(G_anflayoutptr) + Count(G_anfstoryboardptr) + Count(G_anfmfptr), 0);
}

TEST_F(WindowClosing, TheLastBrowserAsksWhileImagesAreOpen) {
    // The question comes up only while an image is open, so this image has to stay open through
    // both closings.
    Image("one.jpg", false);
    WindowRef first = WindowKinds::Window();
    kinds.Browser(first);
    WindowRef second = WindowKinds::Window();
    kinds.Browser(second);

    const SInt32 showClose = G_origingParameterPtr->Browsershowclose;
    G_origingParameterPtr->Browsershowclose = 1;
    // One answer is queued for two closings. It must survive the first, since another browser
    // remains, and be used up by the second. ModalAnswersAtOnce tells the two apart: it is false
    // while an answer waits and true once the queue is empty.
    pv::ui::driver::AnswerNextModal(2);  // the close question's "Close"
    Fensterptrschliessen(second, kSaveAsk);
    EXPECT_FALSE(pv::ui::ModalAnswersAtOnce()) << "not asked: the answer is still queued";
    EXPECT_EQ(Count(G_anfbrowserptr), 1) << "the second browser closed";
    Fensterptrschliessen(first, kSaveAsk);
    EXPECT_TRUE(pv::ui::ModalAnswersAtOnce()) << "asked, and the answer taken";
    EXPECT_EQ(Count(G_anfbrowserptr), 0);
    G_origingParameterPtr->Browsershowclose = showClose;
}

TEST_F(WindowClosing, ChangedImageAnswers) {
    // Each row gives the state of the image and the answers, then what must follow: the result of
    // the close, the number of saves, and the two flags handed to the save routine. With saves at
    // 0 both flags must stay false, since the stub did not run.
    struct Case {
        const char* what;
        OSType option;
        NavUserAction answer;  // for 'ask '
        bool hasFile;
        bool selection;
        SInt16 alertAnswer;  // for alert 518
        bool saveResult;
        bool expected;
        int saves;
        bool askName;
        bool selectionOnly;
    };
    // Under kSaveYes the save question is skipped, but a selection in an image with a file raises
    // alert 518: 1 cancels, 2 saves the whole image, 3 only the selection. In the last row 1 would
    // cancel if the alert came up, so a true result with one save shows that it did not.
    const Case cases[] = {
        {"don't save", kSaveAsk, kDontSave, true, false, 0, true, true, 0, false, false},
        {"cancel", kSaveAsk, kCancel, true, false, 0, true, false, 0, false, false},
        {"save with a file", kSaveAsk, kSave, true, false, 0, true, true, 1, false, false},
        {"save fails", kSaveAsk, kSave, true, false, 0, false, false, 1, false, false},
        {"yes, untitled: the dialog", kSaveYes, 0, false, false, 0, true, true, 1, true, false},
        {"yes, selection: cancel", kSaveYes, 0, true, true, 1, true, false, 0, false, false},
        {"yes, selection: whole image", kSaveYes, 0, true, true, 2, true, true, 1, false, false},
        {"yes, selection: selection only", kSaveYes, 0, true, true, 3, true, true, 1, false, true},
        {"untitled with a selection: no alert", kSaveYes, 0, false, true, 1, true, true, 1, true, false},
    };
    for (const Case& c : cases) {
        Bildrec* b = Image(c.hasFile ? "one.jpg" : "untitled", true, c.hasFile);
        b->Markierungvorhanden = c.selection ? 1 : 0;
        if (c.option == kSaveAsk) Answer({c.answer});
        pv::alerts::AnswerAlertsWith(c.alertAnswer);
        int saves = 0;
        bool askName = false, selectionOnly = false;
        // This stub takes the place of the fixture's for one row. It records the flags it is given
        // and returns the result the row asks for, so "save fails" can be tested without touching
        // the disk.
        const pv::fileio::detail::ScopedImageSaveStub stub([&](Bildrec*, FSSpec&, bool ask, bool selOnly) {
            ++saves;
            askName = ask;
            selectionOnly = selOnly;
            return c.saveResult;
        });
        testing::internal::CaptureStderr();
        EXPECT_EQ(Bildwirklichschliessen(b, false, c.option), c.expected) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(saves, c.saves) << c.what;
        EXPECT_EQ(askName, c.askName) << c.what;
        EXPECT_EQ(selectionOnly, c.selectionOnly) << c.what;
        // The alert is recognised by its line in the error output. The test is for equality, so a
        // row fails both when the alert is missing and when it comes up needlessly.
        EXPECT_EQ(err.find("[PV] Alert 518") != std::string::npos, c.hasFile && c.selection) << c.what << err;
        pv::ui::detail::ResetNavigation();
        // Whatever the row left in the list is removed, so the next row starts with its own image
        // alone.
        FreeImages();
    }
}

TEST_F(WindowClosing, VerboseConsoleWritesTheAnswer) {
    box.Verbose(true);
    Bildrec* b = Image("one.jpg", true);
    Answer({kDontSave});
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Bildwirklichschliessen(b, true, kSaveAsk));
    // The whole output is compared, so any further line written while closing would fail the test
    // as well.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "PV: Taste 2\n");
}

TEST_F(WindowClosing, LayoutCloseQuestion) {
    // The answer is queued in every row, even where no question is due. "unchanged" and "save
    // command off" queue a cancel, so their expected true also proves that nothing was asked.
    struct Case {
        const char* what;
        bool changed;
        UInt8 showSave;
        OSType option;
        NavUserAction answer;
        const char* folder;  // where the layout's file is; "missing": a folder that does not exist
        bool expected;
        bool written;
    };
    const Case cases[] = {
        {"unchanged", false, 1, kSaveAsk, kCancel, "work", true, false},
        {"save command off", true, 0, kSaveAsk, kCancel, "work", true, false},
        {"don't save", true, 1, kSaveAsk, kDontSave, "work", true, false},
        {"cancel", true, 1, kSaveAsk, kCancel, "work", false, false},
        {"save: written, closes", true, 1, kSaveAsk, kSave, "work", true, true},
        {"yes: written, closes", true, 1, kSaveYes, kCancel, "work", true, true},
        {"save: not written, stays", true, 1, kSaveAsk, kSave, "missing", false, false},
    };
    for (const Case& c : cases) {
        Layoutrec* l = kinds.Layout(WindowKinds::Window());
        l->Geaendert = c.changed;
        l->Dateivorhanden = true;
        const std::string file = box.Path(std::string(c.folder) + "/page.layout");
        std::error_code ec;
        // The rows share one file name, so a file from an earlier row is removed first; otherwise
        // "written" could be true without a save. The error code keeps a file or folder that isn't
        // there from throwing.
        std::filesystem::remove(file, ec);
        FSSpec spec;
        pv::files::PathToSpec(file, spec);
        l->Layoutspec = spec;
        G_origingParameterPtr->Showsavecommand = c.showSave;
        // Drops an answer that the row before did not take, which would otherwise be given to this
        // row's question.
        pv::ui::detail::ResetNavigation();
        Answer({c.answer});
        testing::internal::CaptureStderr();
        EXPECT_EQ(Aktlayoutwirklichschliessen(false, c.option, l), c.expected) << c.what;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(FileSandbox::Exists(file), c.written) << c.what;
        // Only a successful write clears the changed flag. After "don't save" the routine returns
        // true but the flag is still set. The record can be read here because the routine only
        // decides whether the layout may close.
        EXPECT_EQ(l->Geaendert, c.changed && !c.written) << c.what;
    }
}

// ---- Saving all

TEST_F(WindowClosing, SaveAllNamesFurtherUntitledImagesAfterTheFirst) {
    FileSandbox::Mkdir(Path("out"));
    const FSSpec chosen = FileSandbox::Spec(Path("out/first.png"));
    std::vector<std::pair<std::string, bool>> saved;  // target name, dialog shown
    // The stub plays both the dialog and the write. With askName it sets the file and format as a
    // user's choice would; without it, it takes the target that Allesichern worked out.
    const pv::fileio::detail::ScopedImageSaveStub stub([&](Bildrec* b, FSSpec& target, bool askName, bool) {
        if (askName) {  // the dialog: the user picks out/first.png as PNG
            b->Dateispec = chosen;
            b->Formatcode = FourCC("PNGf");
        }
        // After a dialog the chosen name is in the record, while the target still stands for the
        // state before the choice, so the name is read from a different place in each case.
        saved.emplace_back((askName ? b->Dateispec : target).name.str(), askName);
        b->Dateivorhanden = true;
        b->Bildveraendert = false;
        return true;
    });
    Bildrec* first = Image("Untitled 1", true, false);
    // An unchanged image between the changed ones must be passed over, and it must not break the
    // carrying over from the first to the next.
    Image("Clean", false, false);
    Bildrec* second = Image("Untitled 2", true, false);
    Bildrec* third = Image("Untitled 3", true, false);

    Allesichern(true);

    using Saved = std::vector<std::pair<std::string, bool>>;
    // Only the first image shows the dialog. The others keep their own names and take the
    // extension that goes with the chosen format: "Untitled 2" becomes "Untitled 2.png".
    EXPECT_EQ(saved, (Saved{{"first.png", true}, {"Untitled 2.png", false}, {"Untitled 3.png", false}}));
    for (Bildrec* b : {second, third}) {
        EXPECT_EQ(b->Dateispec.parID, chosen.parID);
        EXPECT_EQ(b->Formatcode, FourCC("PNGf"));
        EXPECT_TRUE(b->Dateivorhanden);
    }
    EXPECT_EQ(first->Dateispec.name.str(), "first.png");

    // Without the flag every untitled image gets its own dialog.
    saved.clear();
    FreeImages();
    Image("A", true, false);
    Image("B", true, false);
    Allesichern(false);
    // Both entries read first.png because the stub picks the same file each time; what counts is
    // that the dialog flag is true twice.
    EXPECT_EQ(saved, (Saved{{"first.png", true}, {"first.png", true}}));
}

TEST_F(WindowClosing, SaveAllLeavesAnImageUntitledWhenItsSaveFails) {
    int calls = 0;
    const pv::fileio::detail::ScopedImageSaveStub stub([&](Bildrec* b, FSSpec&, bool askName, bool) {
        // The first save succeeds and supplies the folder for the rest; the second fails, after
        // Allesichern has had reason to prepare a name and file for that image.
        if (++calls > 1) return false;
        b->Dateispec = FileSandbox::Spec(Path("first.tif"));
        b->Dateivorhanden = askName;
        return true;
    });
    Image("Untitled 1", true, false);
    Bildrec* second = Image("Untitled 2", true, false);
    Allesichern(true);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(second->Dateivorhanden);
    // The prepared name must not stay in the record after the failure. An image that kept it would
    // look as if it had a file that was not written.
    EXPECT_EQ(second->Dateispec.name.str(), "Untitled 2");
}

TEST_F(WindowClosing, SaveAllSavesChangedLayoutsAndTheFrontFileList) {
    Layoutrec* changed = kinds.Layout(WindowKinds::Window());
    changed->Geaendert = true;
    pv::files::PathToSpec(Path("changed.layout"), changed->Layoutspec);
    changed->Dateivorhanden = true;
    Layoutrec* unchanged = kinds.Layout(WindowKinds::Window());
    // Both layouts have a file name and the has-file flag, but neither file is on disk yet. A file
    // found afterwards can thus only come from this call, and it shows which layout was saved.
    pv::files::PathToSpec(Path("unchanged.layout"), unchanged->Layoutspec);
    unchanged->Dateivorhanden = true;
    G_listerec.Listefenster = WindowKinds::Window();
    pv::ui::driver::AnswerNextFileDialog(Path("files.txt").c_str());
    testing::internal::CaptureStderr();
    Allesichern(false);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(FileSandbox::Exists(Path("changed.layout")));
    EXPECT_FALSE(FileSandbox::Exists(Path("unchanged.layout")));
    EXPECT_FALSE(changed->Geaendert);
    // Searching backwards from position 0 can match only at the start, so this checks how the text
    // begins and leaves the rest open.
    EXPECT_EQ(FileSandbox::Read(Path("files.txt")).rfind("name\tformat\t", 0), 0u);  // the list's text
}

// ---- The Window menu's entry of the front window

class FrontEntry : public WindowClosing {
protected:
    void SetUp() override {
        WindowClosing::SetUp();
        saved_ = G_utilfensterhdl;
        // The block is cleared, so the window list has a count of 0 until List fills it.
        handle_ = NewHandleClear(sizeof(Utilfensterrec));
        G_utilfensterhdl = reinterpret_cast<Utilfensterrec**>(handle_);
    }
    void TearDown() override {
        // The program's own handle goes back before the test's is disposed, so the global does not
        // point to freed memory while the base class cleans up.
        G_utilfensterhdl = saved_;
        DisposeHandle(handle_);
        WindowClosing::TearDown();
    }
    // Rewrites the entries in the given order, so a window's index is its place in the call. Null
    // entries are stored and counted too. The windows must fit the record's fixed array.
    static void List(std::initializer_list<WindowRef> windows) {
        Utilfensterrec& r = **G_utilfensterhdl;
        r.count = 0;
        for (WindowRef w : windows) r.windows[r.count++] = w;
    }

private:
    Utilfensterrec** saved_ = nullptr;
    Handle handle_ = nullptr;
};

TEST_F(FrontEntry, FindsTheFrontWindowOrTheDocumentItBelongsTo) {
    EXPECT_EQ(Aktuellesfenster(), -1);  // no windows

    WindowRef browserWindow = WindowKinds::Window();
    kinds.Browser(browserWindow);
    Bildrec* image = Image("one.jpg", false);
    // The null entry in the middle must be stepped over without ending the search, and it keeps
    // its number: the image's window is entry 2, not 1.
    List({browserWindow, nullptr, image->Bildfenster});
    EXPECT_EQ(Aktuellesfenster(), 2);

    image->Werkzeugfenster = WindowKinds::Palette();
    ASSERT_EQ(FrontWindow(), image->Werkzeugfenster);
    // The palette is in front but not in the list. The result is the entry of the image it belongs
    // to.
    EXPECT_EQ(Aktuellesfenster(), 2);

    // The palette has to be hidden first, as it would otherwise stay the front window when the
    // browser is selected.
    HideWindow(image->Werkzeugfenster);
    SelectWindow(browserWindow);
    EXPECT_EQ(Aktuellesfenster(), 0);

    List({});
    // There is still a front window here, but it has no entry, which gives the same -1 as having
    // no windows.
    EXPECT_EQ(Aktuellesfenster(), -1);
}

}  // namespace
