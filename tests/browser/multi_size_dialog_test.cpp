// The multi-size conversion's dialog, driven headless: it keeps its sizes,
// names, quality and furniture mode on OK only, and converts into a new
// folder "Konvertiert".
#include <gtest/gtest.h>

#include <string>

#include "../support/browser_folder.h"
#include "browser/BrowserOpening.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"

namespace {

using pvtest::FileSandbox;

class MultiSizeDialog : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = *G_folderptr;
        names_ = *G_prefstrptr;
        G_folderptr->Backgroundlandscape = G_folderptr->Backgroundportrait = nullptr;
        pv::alerts::AnswerAlertsWith(1);
    }
    void TearDown() override {
        for (AliasHandle a : {G_folderptr->Backgroundlandscape, G_folderptr->Backgroundportrait})
            if (a) DisposeHandle(reinterpret_cast<Handle>(a));
        *G_folderptr = saved_;
        *G_prefstrptr = names_;
        pv::alerts::AnswerAlertsWith(0);
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    }
    // The dialog answers `item` with the first row's width typed as 640, the
    // third row's name "_mid" and the furniture mode switched on.
    void Run(DialogItemIndex item) {
        pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) {
            SetDialogItemTextUtf8(d, 3, "640");
            SetDialogItemTextUtf8(d, 17, "_mid");
            SetDialogItemTextUtf8(d, 28, "77");
        });
        pv::ui::driver::AnswerNextModal(item);
        testing::internal::CaptureStderr();
        Browsersonderfunktiondialog(&folder_.Browser());
        testing::internal::GetCapturedStderr();
    }
    pvtest::BrowserFolder folder_;
    Folderrec saved_{};
    Prefstrrec names_{};
};

TEST_F(MultiSizeDialog, NeedsBothBackgroundsAndANewFolder) {
    for (const char* n : {"a.tif", "wide.tif", "tall.tif"}) FileSandbox::Write(folder_.At(n), n);
    folder_.Read({"a.tif"});
    Parameterrec& p = *G_origingParameterPtr;
    p.Bscale0 = 80;
    ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(folder_.At("wide.tif")), G_folderptr->Backgroundlandscape), noErr);
    ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(folder_.At("tall.tif")), G_folderptr->Backgroundportrait), noErr);
    Run(2);  // cancel stores nothing either
    EXPECT_EQ(p.Bscale0, 80);
    EXPECT_FALSE(FileSandbox::Exists(folder_.At("Konvertiert")));

    Run(1);
    EXPECT_EQ(p.Bscale0, 640);
    EXPECT_EQ(p.Bscalequality, 77);
    EXPECT_EQ(G_prefstrptr->str[118].str(), "_mid") << "row 3's name";
    EXPECT_TRUE(FileSandbox::Exists(folder_.At("Konvertiert")));
}

}  // namespace
