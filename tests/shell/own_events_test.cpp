// The application's own Apple event handlers driven in-process: events are
// built here and handed to the handlers; what they did is seen in the global
// file list, the input queue and the files written.
#include <gtest/gtest.h>

#include "../support/opened_browsers.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../../tools/make-example-actions/ExampleActions.h"
#include "../foundation/file_sandbox.h"
#include "fileio/FolderLists.h"
#include "foundation/InputQueue.h"
#include "platform/ui/Dialogs.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/files/Files.h"
#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "records/Aktionen.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "records/SlideshowSettings.h"
#include "shell/OwnEvents.h"
#include "support/external_tools.h"

namespace {

using pvtest::FileSandbox;

class OwnEvents : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        saved_ = *G_origingParameterPtr;
        savedHandle_ = G_inhdl;
        savedCount_ = G_inanz;
        G_inhdl = NewHandle(kInlisteStartplaetze * Size(sizeof(Inlisteeintrag)));
        ASSERT_NE(G_inhdl, nullptr);
        G_inanz = 0;
        G_dialoganz = 0;
        box_.Mkdir(box_.Path("work/pics"));
    }
    void TearDown() override {
        pvtest::CloseOpenedBrowsers();
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, false);
        DisposeHandle(G_inhdl);
        G_inhdl = savedHandle_;
        G_inanz = savedCount_;
        G_dialoganz = 0;
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }

    FSSpec Spec(const std::string& relative) const {
        FSSpec spec;
        EXPECT_EQ(pv::files::PathToSpec(box_.Path(relative), spec), noErr) << relative;
        return spec;
    }
    // An event whose direct object lists the sandbox's items (none: no list).
    AppleEvent Event(AEEventClass c, AEEventID id, const std::vector<std::string>& items, bool withList = true) {
        AppleEvent e;
        EXPECT_EQ(AECreateAppleEvent(c, id, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &e), noErr);
        if (withList) {
            AEDescList list;
            AECreateList(nullptr, 0, false, &list);
            for (const std::string& item : items) {
                const FSSpec s = Spec(item);
                AEPutPtr(&list, 0, typeFSS, &s, sizeof s);
            }
            AEPutParamDesc(&e, keyDirectObject, &list);
            AEDisposeDesc(&list);
        }
        return e;
    }
    static std::vector<std::string> FileList() {
        std::vector<std::string> names;
        for (Dateinamenrec* d = G_anfdateiptr; d; d = d->Naechster) names.push_back(d->Datei.name.str());
        return names;
    }

    FileSandbox box_;
    Parameterrec saved_{};
    Handle savedHandle_ = nullptr;
    SInt32 savedCount_ = 0;
};

TEST_F(OwnEvents, SlideShowFillsTheFileListFromFoldersAndFiles) {
    for (const char* name : {"c.png", "a.png", "b.png"}) FileSandbox::Write(box_.Path("work/pics/") + name, "x");
    FileSandbox::Write(box_.Path("work/single.png"), "x");
    FileSandbox::Write(box_.Path("work/pics/.hidden.png"), "x");
    AppleEvent e = Event(kOwnEventClass, FourCC("slid"), {"work/pics", "work/single.png"});
    EXPECT_EQ(Slideshowereignis(&e, nullptr, 0), noErr);
    AEDisposeDesc(&e);
    // Sorted by name (the default), the folder's files and the single file;
    // no current entry, so that the loop starts the show.
    EXPECT_EQ(FileList(), (std::vector<std::string>{"a.png", "b.png", "c.png", "single.png"}));
    EXPECT_EQ(G_dateianz, 3);
    EXPECT_EQ(G_aktdatei, -1);
    EXPECT_EQ(G_ordnerindex, 1);

    // Without a list the old file list stays.
    AppleEvent bare = Event(kOwnEventClass, FourCC("slid"), {}, false);
    EXPECT_EQ(Slideshowereignis(&bare, nullptr, 0), errAEDescNotFound);
    AEDisposeDesc(&bare);
    EXPECT_EQ(FileList().size(), 4u);
}

// The files are sorted by the slide show's own sort criterion.
TEST_F(OwnEvents, SlideShowSortsByTheShowsCriterion) {
    FileSandbox::Write(box_.Path("work/pics/a.png"), "xxx");
    FileSandbox::Write(box_.Path("work/pics/b.png"), "x");
    FileSandbox::Write(box_.Path("work/pics/c.png"), "xx");
    const Slideshowsettingsrec kept = *G_slideshowsettingsptr;
    G_slideshowsettingsptr->Sortierart = kSortiertnachgroesse;
    AppleEvent e = Event(kOwnEventClass, FourCC("slid"), {"work/pics"});
    EXPECT_EQ(Slideshowereignis(&e, nullptr, 0), noErr);
    AEDisposeDesc(&e);
    *G_slideshowsettingsptr = kept;
    EXPECT_EQ(FileList(), (std::vector<std::string>{"b.png", "c.png", "a.png"}));
}

TEST_F(OwnEvents, BrowseQueuesFoldersWhileADialogIsOpen) {
    FileSandbox::Write(box_.Path("work/pics/a.png"), "x");
    G_dialoganz = 1;
    AppleEvent e = Event(kOwnEventClass, FourCC("brow"), {"work/pics", "work/pics/a.png"});
    EXPECT_EQ(Browserereignis(&e, nullptr, 0), noErr);
    AEDisposeDesc(&e);
    ASSERT_EQ(G_inanz, 2);
    const Inlisteeintrag* entries = reinterpret_cast<const Inlisteeintrag*>(*G_inhdl);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(entries[i].kind, 2) << i;
        EXPECT_EQ(entries[i].file.name.str(), "pics") << i;  // a file's folder
    }
    EXPECT_TRUE(pvtest::OpenedBrowsers().empty());

    // Without a dialog a browser is asked for at once (not built yet).
    G_dialoganz = 0;
    G_inanz = 0;
    AppleEvent again = Event(kOwnEventClass, FourCC("brow"), {"work/pics"});
    EXPECT_EQ(Browserereignis(&again, nullptr, 0), noErr);
    AEDisposeDesc(&again);
    EXPECT_EQ(G_inanz, 0);
    const auto opened = pvtest::OpenedBrowsers();
    ASSERT_EQ(opened.size(), 1u) << "a browser window shows the folder";
    EXPECT_EQ(opened[0].name, "pics");
}

// A file shows in a browser at its folder, selected; a browser on that
// folder already open comes forward with the file selected in it.
TEST_F(OwnEvents, BrowseSelectsTheFileAlsoInTheBrowserThatIsOpenAlready) {
    for (const char* name : {"a.png", "b.png"}) FileSandbox::Write(box_.Path("work/pics/") + name, "x");
    const auto selected = [] {
        std::vector<std::string> names;
        for (Browserrec* b = G_anfbrowserptr->Naechstes; b; b = b->Naechstes)
            for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster)
                if (e->Markiert) names.push_back(e->Dateiname.str());
        return names;
    };
    for (const char* file : {"a.png", "b.png"}) {
        SCOPED_TRACE(file);
        AppleEvent e = Event(kOwnEventClass, FourCC("brow"), {std::string("work/pics/") + file});
        EXPECT_EQ(Browserereignis(&e, nullptr, 0), noErr);
        AEDisposeDesc(&e);
        ASSERT_EQ(pvtest::OpenedBrowsers().size(), 1u) << "one browser on the folder";
        EXPECT_EQ(selected(), std::vector<std::string>{file});
    }
}

TEST_F(OwnEvents, MissingParametersAreAnsweredWithTheirErrors) {
    AppleEvent e = Event(kOwnEventClass, FourCC("conv"), {"work/pics"});
    EXPECT_EQ(Konvertierereignis(&e, nullptr, 0), errAEDescNotFound);  // no action file
    AEDisposeDesc(&e);
    EXPECT_FALSE(FileSandbox::Exists(box_.Path("work/pics/Converted Files")));

    for (AEEventID id : {FourCC("conv"), FourCC("meta"), FourCC("brow")}) {
        AppleEvent bare = Event(kOwnEventClass, id, {}, false);
        OSErr err = noErr;
        if (id == FourCC("conv")) err = Konvertierereignis(&bare, nullptr, 0);
        else if (id == FourCC("meta")) err = Metadatenereignis(&bare, nullptr, 0);
        else err = Browserereignis(&bare, nullptr, 0);
        EXPECT_EQ(err, errAEDescNotFound);
        AEDisposeDesc(&bare);
    }
    // Printing an empty list without a number of copies answers the missing
    // copies.
    G_origingParameterPtr->Openformatselection = 5;
    AppleEvent print = Event(kCoreEventClass, kAEPrintDocuments, {});
    EXPECT_EQ(Druckereignis(&print, nullptr, 0), errAEDescNotFound);
    AEDisposeDesc(&print);
    EXPECT_EQ(G_origingParameterPtr->Openformatselection, 5);  // restored

    // Convert one file without its parameters: no reply parameters.
    AppleEvent one;
    ASSERT_EQ(AECreateAppleEvent(kConvertOneEventClass, FourCC("xCnf"), nullptr, kAutoGenerateReturnID,
                                 kAnyTransactionID, &one),
              noErr);
    AppleEvent reply;
    ASSERT_EQ(AECreateList(nullptr, 0, true, &reply), noErr);
    EXPECT_EQ(Einzelkonvertierereignis(&one, &reply, 0), errAEDescNotFound);
    long count = -1;
    AECountItems(&reply, &count);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(G_evtflag);
    AEDisposeDesc(&one);
    AEDisposeDesc(&reply);
}

TEST_F(OwnEvents, MetadataRemovalAsksFirstAndDoesNothingWhenNotConfirmed) {
    FileSandbox::Write(box_.Path("work/pics/a.png"), "x");
    AppleEvent e = Event(kOwnEventClass, FourCC("meta"), {"work/pics/a.png"});
    pv::ui::driver::AnswerNextModal(2);  // the remove-metadata dialog is cancelled
    EXPECT_EQ(Metadatenereignis(&e, nullptr, 0), noErr);
    AEDisposeDesc(&e);
    EXPECT_FALSE(FileSandbox::Exists(box_.Path("work/pics/Converted Files")));
}

// Commands that change files, sent by another program (the desktop's
// actions), ask first; the same command from this program does not.
TEST_F(OwnEvents, OutsideResourceForkRemovalAsksAndCancelLeavesTheFork) {
    const std::string file = box_.Path("work/pics/a.png");
    FileSandbox::Write(file, "x");
    struct Case {
        AEEventSource source;
        DialogItemIndex answer;  // 0: no alert expected
        bool removed;
    } const cases[] = {
        {kAELocalProcess, 1, false},
        {kAELocalProcess, 2, true},
        {kAESameProcess, 0, true},
    };
    for (const Case& c : cases) {
        // Some bytes that are no resource map: kept as they are.
        ASSERT_EQ(pv::files::WriteResourceFork(file, std::vector<UInt8>(300, 7)), noErr);
        std::vector<UInt8> before;
        pv::files::ReadResourceFork(file, before);
        ASSERT_FALSE(before.empty());
        AppleEvent e = Event(kOwnEventClass, FourCC("rsrc"), {"work/pics/a.png"});
        AEPutAttributePtr(&e, keyEventSourceAttr, typeSInt16, &c.source, sizeof c.source);
        if (c.answer) pv::ui::driver::AnswerNextModal(c.answer);
        const OSErr err = Resourceforkereignis(&e, nullptr, 0);
        AEDisposeDesc(&e);
        EXPECT_EQ(err, c.removed ? noErr : OSErr(userCanceledErr)) << int(c.source) << "/" << c.answer;
        std::vector<UInt8> after;
        pv::files::ReadResourceFork(file, after);
        EXPECT_EQ(after.empty(), c.removed) << int(c.source) << "/" << c.answer;
        EXPECT_EQ(FileSandbox::Read(file), "x");
    }
}

TEST_F(OwnEvents, OutsideConversionCancelledConvertsNothing) {
    FileSandbox::Write(box_.Path("work/pics/a.png"), "x");
    FileSandbox::Write(box_.Path("work/act"), "not read");
    AppleEvent e = Event(kOwnEventClass, FourCC("conv"), {"work/pics/a.png"});
    const FSSpec action = Spec("work/act");
    AEPutParamPtr(&e, FourCC("Acti"), typeFSS, &action, sizeof action);
    const AEEventSource source = kAELocalProcess;
    AEPutAttributePtr(&e, keyEventSourceAttr, typeSInt16, &source, sizeof source);
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_EQ(Konvertierereignis(&e, nullptr, 0), userCanceledErr);
    AEDisposeDesc(&e);
    EXPECT_FALSE(FileSandbox::Exists(box_.Path("work/pics/Converted Files")));
}

// The converted copies go into the destination folder inside the last listed
// folder; a second event finds that folder there and converts into it, which
// is a success like the first (the listed folder is kept as a folder there). Only a file standing where the folder belongs
// fails the event, and then nothing is converted.
TEST_F(OwnEvents, ConversionIntoTheDestinationFolderSucceedsAlsoWhenTheFolderExists) {
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "6x4", "xc:rgb(200,40,10)", box_.Path("work/pics/a.png")}));
    Aktionenloeschen();
    ASSERT_TRUE(pv::examples::AppendTargetFormat(pv::examples::kSaveCodeTiff));
    FSSpec action;
    const OSErr made = pv::files::PathToSpec(box_.Path("work/tiff.actions"), action);
    ASSERT_TRUE(made == noErr || made == fnfErr);
    Aktionensave(action);
    Aktionenloeschen();
    G_origingParameterPtr->Batchconvertedfilesname = Str63("Out");
    const std::string out = box_.Path("work/pics/Out");
    const auto convert = [&] {
        AppleEvent e = Event(kOwnEventClass, FourCC("conv"), {"work/pics"});
        AEPutParamPtr(&e, FourCC("Acti"), typeFSS, &action, sizeof action);
        const OSErr err = Konvertierereignis(&e, nullptr, 0);
        AEDisposeDesc(&e);
        Aktionenloeschen();
        return err;
    };
    const auto judged = [&] {
        std::string size;
        return pvtool::Ausfuehren({"/usr/bin/identify", "-format", "%m %wx%h", out + "/pics/a"}, &size) ? size
                                                                                                        : std::string();
    };
    EXPECT_EQ(convert(), noErr) << "the folder is made";
    EXPECT_EQ(judged(), "TIFF 6x4");
    ASSERT_TRUE(std::filesystem::remove(out + "/pics/a"));
    EXPECT_EQ(convert(), noErr) << "the folder is there already";
    EXPECT_EQ(judged(), "TIFF 6x4");

    ASSERT_GT(std::filesystem::remove_all(out), 0u);
    FileSandbox::Write(out, "in the way");
    EXPECT_EQ(convert(), dupFNErr);
    EXPECT_EQ(FileSandbox::Read(out), "in the way");
}

}  // namespace
