// The folder and application choosers, run headless with preset answers:
// what the application chooser offers on this system, the file-list options
// of the folder chooser (stored at the click, kept on cancel), the folder
// alias chooser, and the refusal while another file dialog is open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/Aliases.h"
#include "foundation/UpperServices.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Navigation.h"
#include "prefs/FolderChoosers.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace {

using Names = std::vector<std::string>;

class FolderChoosers : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetNavigation();
        pv::ui::SetSleepDisabled(true);
        ASSERT_EQ(pv::res::OpenApplicationResources(), noErr);
        prefs_ = *G_origingParameterPtr;
        G_origingParameterPtr->Openshowinvisiblefiles = 0;
        ordner_ = box_.Path("apps");
        pvtest::FileSandbox::Mkdir(ordner_ + "/Viewer.app/Contents");
        pvtest::FileSandbox::Mkdir(ordner_ + "/Tools");
        for (const char* name : {"plain.app", "run.sh", "editor.desktop", "notes.txt", ".secret", "bild.tif"})
            pvtest::FileSandbox::Write(ordner_ + "/" + name, "#!/bin/sh\n");
        ::chmod((ordner_ + "/run.sh").c_str(), 0755);
        ::chmod((ordner_ + "/.secret").c_str(), 0755);
    }
    void TearDown() override {
        *G_origingParameterPtr = prefs_;
        G_filerequesteroffen = false;
        pv::ui::detail::ResetNavigation();
        pv::ui::driver::Reset();
    }

    pvtest::FileSandbox box_;
    std::string ordner_;

private:
    Parameterrec prefs_;
};

TEST_F(FolderChoosers, ApplicationChooserOffersBundlesExecutablesAndDesktopEntries) {
    StandardFileReply antwort;
    pv::ui::driver::AnswerNextFileDialog((ordner_ + "/run.sh").c_str());
    ASSERT_TRUE(Applikationauswaehlen(antwort, FourCC("APPL")));
    EXPECT_TRUE(antwort.sfGood);
    EXPECT_EQ(Str255(antwort.sfFile.name).str(), "run.sh");
    EXPECT_EQ(pv::ui::driver::NextFileDialogItems(),
              (Names{"editor.desktop", "plain.app", "run.sh", "Tools", "Viewer.app"}));

    // Invisible executables only with "open show invisible files".
    G_origingParameterPtr->Openshowinvisiblefiles = 1;
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    StandardFileReply unveraendert;
    unveraendert.sfFile.parID = 77;
    EXPECT_FALSE(Applikationauswaehlen(unveraendert, FourCC("APPL")));
    EXPECT_FALSE(unveraendert.sfGood);
    EXPECT_EQ(unveraendert.sfFile.parID, 77);
    EXPECT_EQ(pv::ui::driver::NextFileDialogItems(),
              (Names{".secret", "editor.desktop", "plain.app", "run.sh", "Tools", "Viewer.app"}));

    // Any other type offers every file: the TIFF repair's reference file.
    G_origingParameterPtr->Openshowinvisiblefiles = 0;
    pv::ui::driver::AnswerNextFileDialog((ordner_ + "/bild.tif").c_str());
    ASSERT_TRUE(Applikationauswaehlen(antwort, FourCC("TIFF")));
    EXPECT_EQ(Str255(antwort.sfFile.name).str(), "bild.tif");
    EXPECT_EQ(pv::ui::driver::NextFileDialogItems(),
              (Names{"bild.tif", "editor.desktop", "notes.txt", "plain.app", "run.sh", "Tools", "Viewer.app"}));
}

TEST_F(FolderChoosers, FileListOptionsAreStoredAtTheClickEvenWhenCancelled) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Listwithbothforks = 1;
    p.ListwithKBasunit = 0;
    SInt16 volume = 0;
    SInt32 ordner = 0;
    Str255 name;
    // Item 1 of the added list: "list with both forks" off; item 4: KB on.
    pv::ui::driver::ClickCustomItemInNextFileDialog(1);
    pv::ui::driver::ClickCustomItemInNextFileDialog(4);
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    EXPECT_FALSE(Pfadholen(volume, ordner, name, SInt16(1), 0));
    EXPECT_EQ(p.Listwithbothforks, 0);
    EXPECT_EQ(p.ListwithKBasunit, 1);
    const Rect bereich = pv::ui::driver::LastFileDialogCustomArea();
    EXPECT_GE(bereich.right - bereich.left, 480);
    EXPECT_GE(bereich.bottom - bereich.top, 100);

    // Without the options no area is added; the chosen folder comes back by
    // its own directory id.
    pv::ui::driver::AnswerNextFileDialog((ordner_ + "/Tools").c_str());
    ASSERT_TRUE(Pfadholen(volume, ordner, name, nullptr, 0));
    EXPECT_EQ(name.str(), "Tools");
    EXPECT_EQ(ordner, pvtest::FileSandbox::DirID(ordner_ + "/Tools"));
    const Rect keiner = pv::ui::driver::LastFileDialogCustomArea();
    EXPECT_EQ(keiner.right - keiner.left, 0);
}

// The file-list options show the stored settings when the chooser opens:
// items 1 and 2 are "both forks" off and on, items 3 and 4 "KB" off and on.
TEST_F(FolderChoosers, FileListOptionsShowTheStoredSettings) {
    Parameterrec& p = *G_origingParameterPtr;
    struct Fall {
        SInt32 beide, kb;
        std::vector<SInt16> knoepfe;
    };
    for (const Fall& f : {Fall{0, 0, {1, 0, 1, 0}}, Fall{1, 0, {0, 1, 1, 0}}, Fall{0, 1, {1, 0, 0, 1}},
                          Fall{1, 1, {0, 1, 0, 1}}}) {
        p.Listwithbothforks = f.beide;
        p.ListwithKBasunit = f.kb;
        SInt16 volume = 0;
        SInt32 ordner = 0;
        Str255 name;
        pv::ui::driver::AnswerNextFileDialog(nullptr);
        EXPECT_FALSE(Pfadholen(volume, ordner, name, SInt16(1), 0));
        std::vector<SInt16> werte = pv::ui::driver::LastFileDialogCustomValues();
        ASSERT_GE(werte.size(), 4u);
        werte.resize(4);
        EXPECT_EQ(werte, f.knoepfe) << "both forks " << f.beide << ", KB " << f.kb;
    }
}

// A window behind the folder chooser that needs drawing is drawn by the
// application's update handling while the chooser waits.
std::vector<WindowRef>& Gezeichnet() {
    static std::vector<WindowRef> fenster;
    return fenster;
}

TEST_F(FolderChoosers, WindowsBehindAreDrawnWhileTheChooserWaits) {
    WindowRef dahinter = nullptr;
    Rect r{200, 50, 300, 200};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &r, &dahinter), noErr);
    ShowWindow(dahinter);
    auto& shell = pv::services::Shell();
    const auto vorher = shell.DoUpdateEventAusfuehren;
    Gezeichnet().clear();
    shell.DoUpdateEventAusfuehren = [](WindowRef w) {
        Gezeichnet().push_back(w);
        BeginUpdate(w);
        EndUpdate(w);
    };
    Rect alles{0, 0, 100, 150};
    InvalWindowRect(dahinter, &alles);
    pv::ui::driver::KeyUp('x');  // some input, so the chooser runs as for a person
    SInt16 volume = 0;
    SInt32 ordner = 0;
    Str255 name;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Pfadholen(volume, ordner, name, SInt16(1), 0));
    testing::internal::GetCapturedStderr();
    shell.DoUpdateEventAusfuehren = vorher;
    EXPECT_NE(std::find(Gezeichnet().begin(), Gezeichnet().end(), dahinter), Gezeichnet().end());
    DisposeWindow(dahinter);
}

TEST_F(FolderChoosers, FolderAliasIsReplacedOnlyByAChoice) {
    AliasHandle alias = nullptr;
    pv::ui::driver::AnswerNextFileDialog((ordner_ + "/Tools").c_str());
    ASSERT_TRUE(Pfadaliasholen(alias));
    ASSERT_NE(alias, nullptr);
    FSSpec ziel;
    ASSERT_EQ(pv::aliases::ResolveAliasHandle(alias, ziel), noErr);
    std::string pfad;
    ASSERT_EQ(pv::files::SpecToPath(ziel, pfad), noErr);
    EXPECT_EQ(pfad, ordner_ + "/Tools");

    AliasHandle alt = alias;
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    EXPECT_FALSE(Pfadaliasholen(alias));
    EXPECT_EQ(alias, alt);

    // A second file dialog while one is open is refused (message 65).
    G_filerequesteroffen = true;
    SInt16 volume = 0;
    SInt32 ordner = 0;
    Str255 name;
    EXPECT_FALSE(Pfadholen(volume, ordner, name, nullptr, 0));
    EXPECT_FALSE(Pfadaliasholen(alias));
    EXPECT_EQ(alias, alt);
    G_filerequesteroffen = false;
    DisposeHandle(alias);
}

}  // namespace
