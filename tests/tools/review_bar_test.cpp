// The review bar's walk through a folder: the neutral values, a Cancel in the
// save question that keeps the image and saves nothing, and saving with the
// backup option, which never lets the original go before the new file is
// complete. Saves go through the save routine's test hook, which writes (or
// fails to write) the target file.
#include <gtest/gtest.h>

#include <memory>

#include <filesystem>
#include <string>

#include "../foundation/file_sandbox.h"
#include "../foundation/window_kinds_support.h"
#include "fileio/SaveSeam.h"
#include "fileio/Save.h"
#include "foundation/Alerts.h"
#include "platform/files/Files.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "prefs/Parameterrec.h"
#include "support/settings_state.h"
#include "tools/ReviewBar.h"
#include "records/Bildrec.h"

namespace {

using pvtest::FileSandbox;
namespace fs = std::filesystem;

class ReviewBar : public testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Showsavecommand = 1;
        p.Operatorsafeafterclick = 0;
        p.Operatorchangelabelaftersave = 0;
        p.Operatorformat = 26;  // PNG
        pv::alerts::AnswerAlertsWith(0);
        fs::create_directories(Path(""));
        FileSandbox::Write(Path("a.jpg"), "original a");
        FileSandbox::Write(Path("b.jpg"), "original b");
        Initbildptr(bild_);
        bild_->Bildfenster = pvtest::WindowKinds::Window();
        bild_->Dateispec = FileSandbox::Spec(Path("a.jpg"));
        bild_->Dateivorhanden = true;
        bild_->Dateityp = FourCC("JPEG");
        bild_->Werkzeugleistenhoehe = 100;  // the bar is shown
        Operatorzuruecksetzen(bild_);
    }
    void TearDown() override {
        stub_.reset();
        pv::alerts::AnswerAlertsWith(0);
        if (bild_->Bildfenster) DisposeWindow(bild_->Bildfenster);
        Disposebildptr(bild_);
        pv::ui::driver::Reset();
        *G_origingParameterPtr = saved_;
    }
    std::unique_ptr<pv::fileio::detail::ScopedImageSaveStub> stub_;  // the stand-in save while one is set
    std::string Path(const std::string& name) const { return box_.Path("work/review/" + name); }
    // The save hook: writes "new" to the target, or fails.
    void Saves(bool gelingt) {
        stub_.reset();
        stub_ = std::make_unique<pv::fileio::detail::ScopedImageSaveStub>([this, gelingt](Bildrec* b, FSSpec& ziel, bool, bool) {
            ++saves_;
            std::string pfad;
            pv::files::SpecToPath(ziel, pfad);
            ziele_.push_back(pfad);
            if (!gelingt) return false;
            FileSandbox::Write(pfad, "new");
            b->Bildveraendert = true;  // keeps the window here: the folder walk is not the point
            return true;
        });
    }

    FileSandbox box_;
    Parameterrec saved_{};
    Bildrec* bild_ = nullptr;
    int saves_ = 0;
    std::vector<std::string> ziele_;
};

TEST_F(ReviewBar, NeutralValues) {
    EXPECT_TRUE(Nooperatorchange(bild_));
    bild_->Korrekturwerte[0] = 0;
    bild_->Werkzeugleistenhoehe = 0;
    EXPECT_TRUE(Nooperatorchange(bild_)) << "without the bar nothing is adjusted";
    bild_->Werkzeugleistenhoehe = 100;
    EXPECT_FALSE(Nooperatorchange(bild_));
    bild_->Korrekturwerte[0] = 100;
    for (int i = 0; i < 7; ++i) {
        const SInt32 alt = bild_->Korrekturwerte[i];
        bild_->Korrekturwerte[i] = alt + 1;
        EXPECT_FALSE(Nooperatorchange(bild_)) << i;
        bild_->Korrekturwerte[i] = alt;
    }
    bild_->Korrekturwerte[1] = 30;
    Operatorzuruecksetzen(bild_);
    EXPECT_EQ(bild_->Korrekturwerte[1], 0);
    EXPECT_EQ(bild_->Korrekturwerte[0], 100);
}

TEST_F(ReviewBar, CancelInTheSaveQuestionStaysAndSavesNothing) {
    Saves(true);
    bild_->Korrekturwerte[2] = 140;
    pv::ui::driver::AnswerNextSaveChanges(kNavUserActionCancel);
    Operatornextprev(bild_, 1);
    EXPECT_EQ(saves_, 0);
    EXPECT_EQ(bild_->Dateispec.name.str(), "a.jpg");
    EXPECT_EQ(bild_->Korrekturwerte[2], 140) << "the adjustment is kept";
    EXPECT_EQ(FileSandbox::Read(Path("a.jpg")), "original a");
    EXPECT_FALSE(fs::exists(Path("a.png")));
}

TEST_F(ReviewBar, AFailedSaveInTheQuestionStaysToo) {
    Saves(false);
    bild_->Korrekturwerte[0] = 120;
    pv::ui::driver::AnswerNextSaveChanges(kNavUserActionSaveChanges);
    Operatornextprev(bild_, 1);
    EXPECT_EQ(bild_->Dateispec.name.str(), "a.jpg");
    EXPECT_EQ(bild_->Korrekturwerte[0], 120);
    EXPECT_EQ(FileSandbox::Read(Path("a.jpg")), "original a");
}

TEST_F(ReviewBar, BackupSaveKeepsTheOriginalUntilTheNewFileIsWritten) {
    G_origingParameterPtr->Operatoroverwrite = 2;
    // A failed save: the original stays where it was; its copy is in the
    // backup folder.
    Saves(false);
    Operatorsichern(bild_, 1);
    EXPECT_EQ(FileSandbox::Read(Path("a.jpg")), "original a");
    ASSERT_EQ(ziele_.size(), 1u);
    EXPECT_EQ(fs::path(ziele_[0]).filename(), "a.png");
    EXPECT_EQ(fs::path(ziele_[0]).parent_path(), fs::path(Path("a.jpg")).parent_path());
    EXPECT_FALSE(fs::exists(Path("a.png")));

    // A complete save: the new file is there, and only then the original
    // leaves the folder; its copy is in the backup folder.
    Saves(true);
    ziele_.clear();
    Operatorsichern(bild_, 1);
    EXPECT_EQ(FileSandbox::Read(Path("a.png")), "new");
    EXPECT_FALSE(fs::exists(Path("a.jpg")));
    bool gesichert = false;
    for (const auto& e : fs::recursive_directory_iterator(Path("")))
        if (e.path().filename() == "a.jpg" && FileSandbox::Read(e.path().string()) == "original a") gesichert = true;
    EXPECT_TRUE(gesichert) << "the original is in the backup folder";
    EXPECT_EQ(FileSandbox::Read(Path("b.jpg")), "original b");
}

TEST_F(ReviewBar, SubfolderSaveLeavesTheSourceAndTheWindowsName) {
    G_origingParameterPtr->Operatoroverwrite = 1;
    G_origingParameterPtr->Batchconvertedfilesname.assign("converted");
    bild_->Bildveraendert = true;  // not an unchanged JPEG: written, not copied
    Saves(true);
    Operatorsichern(bild_, 1);
    EXPECT_EQ(FileSandbox::Read(Path("converted/a.png")), "new");
    EXPECT_EQ(FileSandbox::Read(Path("a.jpg")), "original a");
    EXPECT_EQ(bild_->Dateispec.name.str(), "a.jpg");
}

TEST_F(ReviewBar, AnUnchangedJpegIsCopiedByteForByte) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Operatoroverwrite = 1;
    p.Operatorformat = 11;
    p.Batchconvertedfilesname.assign("converted");
    Saves(true);
    Operatorsichern(bild_, 1);
    EXPECT_EQ(saves_, 0) << "no new encoding";
    EXPECT_EQ(FileSandbox::Read(Path("converted/a.jpg")), "original a");
}

TEST_F(ReviewBar, OptionsDialogShowsAndStoresTheSettings) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Operatoroverwrite = 3;
    p.Operatorformat = 26;
    p.Operatorchangelabelsel = 2;
    p.Operatorrotatecrop = 1;
    p.Operatorkeepproportions = 1;
    p.Operatorsafeafterclick = 0;
    // OK at once: everything stays as it was shown.
    Operatoroptionen(bild_);
    EXPECT_EQ(p.Operatoroverwrite, 3);
    EXPECT_EQ(p.Operatorformat, 26);
    EXPECT_EQ(p.Operatorchangelabelsel, 2);
    EXPECT_EQ(p.Operatorkeepproportions, 1);
    // The subfolder radio and the save-on-walk box, then OK.
    pv::ui::driver::AnswerNextModal(8);
    pv::ui::driver::AnswerNextModal(6);
    pv::ui::driver::AnswerNextModal(1);
    Operatoroptionen(bild_);
    EXPECT_EQ(p.Operatoroverwrite, 1);
    EXPECT_EQ(p.Operatorsafeafterclick, 1);
    // Changes and Cancel: nothing is stored.
    pv::ui::driver::AnswerNextModal(9);
    pv::ui::driver::AnswerNextModal(14);
    pv::ui::driver::AnswerNextModal(2);
    Operatoroptionen(bild_);
    EXPECT_EQ(p.Operatoroverwrite, 1);
    EXPECT_EQ(p.Operatorrotatecrop, 1);
}

}  // namespace
