// Handing the browser's files on: the shift-open application is started with
// the selected files as its arguments (each name one argument, whatever it
// holds), many files are opened only after the question, the global file
// list of slide shows and catalog sheets takes the entries the selection
// stands for, and a profile block is written as a file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/browser_folder.h"
#include "bridges/PrvFinder.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserOpening.h"
#include "fileio/FolderLists.h"
#include "foundation/Aliases.h"
#include "platform/ui/Dialogs.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "records/SlideshowRecords.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "slideshow/SlideshowControl.h"
#include "records/SlideshowSettings.h"

namespace {

using pvtest::FileSandbox;
using Names = std::vector<std::string>;

class BrowserOpening : public ::testing::Test {
protected:
    pvtest::BrowserFolder folder_;
    Browserrec& browser_ = folder_.Browser();
    AliasHandle savedOpenWith_ = nullptr;

    void SetUp() override {
        savedOpenWith_ = G_folderptr->Browseropenwithalias;
        G_folderptr->Browseropenwithalias = nullptr;
    }
    void TearDown() override {
        if (G_folderptr->Browseropenwithalias)
            DisposeHandle(reinterpret_cast<Handle>(G_folderptr->Browseropenwithalias));
        G_folderptr->Browseropenwithalias = savedOpenWith_;
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    }
    std::string At(const std::string& name) const { return folder_.At(name); }
    void Read(const Names& selected) { folder_.Read(selected); }
    static Names GlobalList() {
        Names out;
        for (Dateinamenrec* e = G_anfdateiptr; e; e = e->Naechster) out.push_back(e->Datei.name.str());
        return out;
    }
};

// The program gets the files as separate arguments, names with blanks,
// quotes and non-ASCII characters included; nothing goes through a shell.
TEST_F(BrowserOpening, ShiftOpenStartsTheProgramWithTheFilesAsArguments) {
    const std::string record = folder_.Sandbox().Path("work/args.txt");
    const std::string program = folder_.Sandbox().Path("work/viewer");
    FileSandbox::Write(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + ".part'\nmv '" +
                                    record + ".part' '" + record + "'\n");
    chmod(program.c_str(), 0755);
    const Names names = {"a b.jpg", "caf\xC3\xA9 $(x).jpg", "c.jpg"};
    for (const std::string& n : names) FileSandbox::Write(At(n), "x");
    AliasHandle alias = nullptr;
    ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(program), alias), noErr);
    G_folderptr->Browseropenwithalias = alias;
    Read({"a b.jpg", "caf\xC3\xA9 $(x).jpg"});
    Doshiftopen(&browser_);
    for (int i = 0; i < 200 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::string expected;
    for (const Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster)
        if (e->Markiert) expected += At(e->Dateiname.str() == names[0] ? names[0] : names[1]) + "\n";
    EXPECT_EQ(FileSandbox::Read(record), expected);
}

// Ten selected entries with the warning on ask first; the answer decides.
// Nine go on without a question.
TEST_F(BrowserOpening, TenEntriesAskBeforeOpening) {
    Names all;
    for (int i = 0; i < 10; ++i) {
        all.push_back("f" + std::to_string(i) + ".jpg");
        FileSandbox::Write(At(all.back()), "x");
    }
    G_origingParameterPtr->Openwarnbeforeopeningmorethan10 = 1;
    Read(all);
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_FALSE(Vieleoeffnenfragen(&browser_));
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_TRUE(Vieleoeffnenfragen(&browser_));
    Read(Names(all.begin(), all.begin() + 9));
    EXPECT_TRUE(Vieleoeffnenfragen(&browser_));
}

// One selected file: it and every file after it; none: every file; several:
// exactly those. Folders are never taken.
TEST_F(BrowserOpening, TheGlobalListTakesWhatTheSelectionStandsFor) {
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) FileSandbox::Write(At(n), "x");
    FileSandbox::Mkdir(At("sub"));
    Read({"b.jpg"});
    Dateilisteausbrowser(&browser_, true);
    EXPECT_EQ(GlobalList(), (Names{"b.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(G_dateianz, 2);
    Dateilisteausbrowser(&browser_, false);
    EXPECT_EQ(GlobalList(), (Names{"b.jpg"}));
    Read({});
    Dateilisteausbrowser(&browser_, true);
    EXPECT_EQ(GlobalList(), (Names{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    Read({"a.jpg", "c.jpg", "sub"});
    Dateilisteausbrowser(&browser_, true);
    EXPECT_EQ(GlobalList(), (Names{"a.jpg", "c.jpg"}));
    std::vector<FSSpec> specs;
    SInt32 count = 0;
    Auswahlspecliste(specs, count, &browser_);
    EXPECT_EQ(count, 2);
}

// A selected folder stands for its files (subfolders included) when the
// slide show's folder options take subfolders, and for nothing otherwise;
// after a folder the entries that follow the one selected are no longer
// taken.
TEST_F(BrowserOpening, ASelectedFolderStandsForItsFiles) {
    struct KeptFolderFlag {
        SInt32 alt = G_slideshowsettingsptr->Unterordner;
        ~KeptFolderFlag() { G_slideshowsettingsptr->Unterordner = alt; }
    } kept;
    for (const char* n : {"a.jpg", "b.jpg", "z.jpg"}) FileSandbox::Write(At(n), "x");
    FileSandbox::Mkdir(At("m"));
    FileSandbox::Mkdir(At("m/deep"));
    FileSandbox::Write(At("m/x.jpg"), "x");
    FileSandbox::Write(At("m/deep/y.jpg"), "x");
    struct Case {
        SInt32 subfolders;
        Names selected;
        bool fromSelected;
        Names expected;
    };
    const std::vector<Case> cases = {
        {1, {"a.jpg", "m"}, true, {"x.jpg", "y.jpg", "a.jpg"}},  // folders come first
        {1, {"m"}, false, {"x.jpg", "y.jpg"}},
        {1, {"m"}, true, {"x.jpg", "y.jpg"}},
        {0, {"a.jpg", "m"}, true, {"a.jpg"}},
        {0, {"m"}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.selected) + " subfolders " + std::to_string(c.subfolders));
        G_slideshowsettingsptr->Unterordner = c.subfolders;
        Read(c.selected);
        Dateilisteausbrowser(&browser_, c.fromSelected);
        Names got = GlobalList();
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(G_dateianz, SInt32(c.expected.size()) - 1);
    }
}

// Revealing from the contextual menu of a folder row shows that folder, not
// the selected files; from elsewhere it shows the selected files.
TEST_F(BrowserOpening, RevealShowsTheFolderRowTheMenuWasOpenedOn) {
    const std::string bin = folder_.Sandbox().Path("work/bin");
    const std::string record = folder_.Sandbox().Path("work/dbus.txt");
    std::filesystem::create_directories(bin);
    FileSandbox::Write(bin + "/dbus-send", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + record + "'\n");
    chmod((bin + "/dbus-send").c_str(), 0755);
    struct KeptPath {
        std::string alt = std::getenv("PATH") ? std::getenv("PATH") : "";
        ~KeptPath() { setenv("PATH", alt.c_str(), 1); }
    } kept;
    setenv("PATH", bin.c_str(), 1);
    FileSandbox::Write(At("a.jpg"), "x");
    FileSandbox::Mkdir(At("row folder"));
    Read({"a.jpg"});
    FSSpec row{};
    ASSERT_EQ(pv::files::PathToDirID(At("row folder"), row.parID), noErr);
    row.vRefNum = browser_.Ordnervol;
    row.name = Str63(Str255("row folder"));
    auto shown = [&] {
        std::string text = std::filesystem::exists(record) ? FileSandbox::Read(record) : "";
        std::filesystem::remove(record);
        return text;
    };
    Browserrevealinfinder(&browser_, &row);
    std::string text = shown();
    EXPECT_NE(text.find(pv::bridges::FileURIOfPath(At("row folder"))), std::string::npos) << text;
    EXPECT_EQ(text.find("a.jpg"), std::string::npos) << text;
    Browserrevealinfinder(&browser_);
    text = shown();
    EXPECT_NE(text.find(pv::bridges::FileURIOfPath(At("a.jpg"))), std::string::npos) << text;
}

// A running program is found by its name whatever its length (the kernel
// keeps only 15 bytes of it), regardless of case and accents, with or
// without ".app".
TEST_F(BrowserOpening, ARunningProgramIsFoundByItsWholeName) {
    const std::string program = folder_.Sandbox().Path("work/Pixvane Long Program Name");
    std::filesystem::create_directories(folder_.Sandbox().Path("work"));
    std::filesystem::copy_file("/bin/sleep", program);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(program.c_str(), program.c_str(), "30", static_cast<char*>(nullptr));
        _exit(127);
    }
    struct Ended {
        pid_t pid;
        ~Ended() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } ended{pid};
    ProcessSerialNumber psn{};
    bool found = false;
    for (int i = 0; i < 200 && !found; ++i) {
        found = Psnsuchen(Str255("pixvane long program name.app"), psn);
        if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(psn.lowLongOfPSN, UInt32(pid));
    EXPECT_TRUE(Psnsuchen(Str255("Pixv\xC3\xA1ne Long Program Name"), psn));
    EXPECT_FALSE(Psnsuchen(Str255("Pixvane Long Program Nam"), psn));
}

// With nothing to take from the browser's list the show takes the folder
// read with the show's own folder options (with subfolders when they say
// so) and knows the list came from the folder.
TEST_F(BrowserOpening, AShowWithoutSelectionReadsTheFolderWithTheShowsOptions) {
    const Parameterrec parameter = *G_origingParameterPtr;
    const Slideshowsettingsrec settings = *G_slideshowsettingsptr;
    struct Kept {
        Parameterrec p;
        Slideshowsettingsrec s;
        ~Kept() {
            Slideshowschliessen();
            *G_origingParameterPtr = p;
            *G_slideshowsettingsptr = s;
            pv::ui::driver::Reset();
        }
    } kept{parameter, settings};
    G_origingParameterPtr->Openformatselection = 1;
    G_slideshowsettingsptr->Toolfenster = 0;
    G_slideshowsettingsptr->Reihenfolge = 0;
    G_slideshowsettingsptr->Unterordner = 1;
    G_slideshowsettingsptr->Ordnergruppieren = 0;
    // The files came after the browser read its folder: its list is empty.
    Read({});
    FileSandbox::Write(At("a.jpg"), "x");
    FileSandbox::Mkdir(At("m"));
    FileSandbox::Write(At("m/x.jpg"), "x");
    Browserslideshow(&browser_);
    ASSERT_NE(G_slideshowrec.Showfenster, nullptr);
    EXPECT_TRUE(G_slideshowrec.Listeausordner);
    Names got = GlobalList();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Names{"a.jpg", "x.jpg"}));
    Slideshowschliessen();
    // A selected folder stands for its files in the show as well.
    Read({"m"});
    Browserslideshow(&browser_);
    ASSERT_NE(G_slideshowrec.Showfenster, nullptr);
    EXPECT_FALSE(G_slideshowrec.Listeausordner);
    EXPECT_EQ(GlobalList(), (Names{"x.jpg"}));
}

// A catalog of a chosen folder reads it with its subfolders in the order of
// the slide show settings' folder options: sort kind, grouping by folder,
// depth and relative folders. The list it hands on is looked at when the
// catalog settings ask; cancelling them leaves no list behind.
TEST_F(BrowserOpening, AFolderCatalogReadsTheFolderWithTheShowsFolderOptions) {
    struct Kept {
        Parameterrec p = *G_origingParameterPtr;
        Slideshowsettingsrec s = *G_slideshowsettingsptr;
        Str255 first = G_prefstrptr->str[0];
        ~Kept() {
            *G_origingParameterPtr = p;
            *G_slideshowsettingsptr = s;
            G_prefstrptr->str[0] = first;
            pv::ui::driver::Reset();
        }
    } kept;
    G_origingParameterPtr->Openformatselection = 1;
    // No list of ignored extensions applies to a catalog: not even the first
    // long preference string's.
    G_prefstrptr->str[0].assign("jpg JPG");
    FileSandbox::Write(At("c.jpg"), "xxx");
    FileSandbox::Write(At("a.jpg"), "xxxxxxx");
    FileSandbox::Mkdir(At("m"));
    FileSandbox::Write(At("m/b.jpg"), "x");
    FileSandbox::Mkdir(At("m/n"));
    FileSandbox::Write(At("m/n/d.jpg"), "xxxxx");
    struct Case {
        SInt32 sort, group, depth, relative;
        Names order;
        std::string relativeOfB;  // "-" when b.jpg is not listed
    };
    const Case cases[] = {
        {0, 0, 10, 0, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, ""},
        {0, 1, 10, 1, {"a.jpg", "c.jpg", "b.jpg", "d.jpg"}, ":m"},
        {3, 0, 10, 1, {"b.jpg", "c.jpg", "d.jpg", "a.jpg"}, ":m"},
        {0, 0, 1, 0, {"a.jpg", "c.jpg"}, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sort " << c.sort << " group " << c.group << " depth " << c.depth);
        G_slideshowsettingsptr->Sortierart = c.sort;
        G_slideshowsettingsptr->Ordnergruppieren = c.group;
        G_slideshowsettingsptr->Maxtiefe = c.depth;
        G_slideshowsettingsptr->Relativerordner = c.relative;
        G_slideshowsettingsptr->Aufsteigend = 1;
        G_slideshowsettingsptr->Unterordner = 0;  // a catalog takes the subfolders whatever the show does
        Names seen;
        std::string relative = "-";
        bool asked = false;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef) {
            if (asked || !G_anfdateiptr) return;
            asked = true;
            seen = GlobalList();
            for (Dateinamenrec* e = G_anfdateiptr; e; e = e->Naechster)
                if (e->Datei.name.str() == "b.jpg")
                    relative = e->Relativerordner ? std::string(reinterpret_cast<const char*>(*e->Relativerordner) + 1,
                                                                UInt8(**e->Relativerordner))
                                                  : std::string();
        });
        pv::ui::driver::AnswerNextFileDialog(folder_.Sandbox().Path("work/pics").c_str());
        pv::ui::driver::AnswerNextModal(2);  // the catalog settings cancelled
        Filekatalog(0);
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        EXPECT_TRUE(asked);
        EXPECT_EQ(seen, c.order);
        EXPECT_EQ(relative, c.relativeOfB);
        EXPECT_EQ(G_anfdateiptr, nullptr);
    }
}

TEST_F(BrowserOpening, AProfileBlockBecomesAFile) {
    const std::string data = "profile bytes";
    FSSpec spec = FileSandbox::Spec(At("out.icc"));
    EXPECT_EQ(Saveprofile(spec, SInt32(data.size()), data.data()), noErr);
    EXPECT_EQ(FileSandbox::Read(At("out.icc")), data);
}

}  // namespace
