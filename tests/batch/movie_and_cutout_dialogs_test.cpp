// The movie export settings (dialog 177) and the cut-out settings (dialog
// 4063): settings change only on accept, OK waits for a usable size or for
// both background pictures, seconds per image become the movie's frame rate,
// and the background-music flag goes to the slideshow settings.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "batch/BatchParameterDialogs.h"
#include "batch/CutOuts.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/SlideshowSettings.h"
#include "support/open_documents.h"

namespace {

using pvtest::FileSandbox;

// Runs the movie and cut-out dialogs without a user and checks the global settings records they
// write. Those records are shared by the whole test process, so SetUp copies them, each test
// overwrites its starting values, and TearDown puts the copies back.
class MovieAndCutoutDialogs : public pvtest::Dokumenttest {
protected:
    void SetUp() override {
        pvtest::Dokumenttest::SetUp();
        speicher_ = *G_saveprefsptr;
        diashow_ = *G_slideshowsettingsptr;
        for (int i = 0; i < 5; ++i) zusaetze_[i] = G_prefstrptr->str[116 + i];
        quer_ = G_folderptr->Backgroundlandscape;
        hoch_ = G_folderptr->Backgroundportrait;
        // The handles are only set aside, not disposed: a test starts with no background pictures,
        // and TearDown can still give the earlier ones back.
        G_folderptr->Backgroundlandscape = nullptr;
        G_folderptr->Backgroundportrait = nullptr;
    }
    void TearDown() override {
        // At this point the two fields hold only what the test itself put there, or null.
        // Disposing after the restore would free the saved handles and leak the test's own.
        for (AliasHandle a : {G_folderptr->Backgroundlandscape, G_folderptr->Backgroundportrait})
            if (a) DisposeHandle(a);
        G_folderptr->Backgroundlandscape = quer_;
        G_folderptr->Backgroundportrait = hoch_;
        for (int i = 0; i < 5; ++i) G_prefstrptr->str[116 + i] = zusaetze_[i];
        *G_slideshowsettingsptr = diashow_;
        *G_saveprefsptr = speicher_;
        pvtest::Dokumenttest::TearDown();
    }
    // Answers the dialog with `antworten`, running `tun` on it before the first.
    static bool Lauf(const std::function<bool()>& dialog, std::vector<DialogItemIndex> antworten,
                     std::function<void(DialogRef)> tun) {
        bool erst = true;
        // The observer holds references to locals of this call, so it must be removed again before
        // returning.
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            // Only the first call acts. With the answers {37, 2} the fields are filled in once,
            // before 37 is handled, and the OK state noted then is not overwritten at the second
            // answer.
            if (erst && tun) tun(d);
            erst = false;
        });
        // The answers are queued beforehand because dialog() returns only once the dialog has
        // ended.
        for (DialogItemIndex a : antworten) pv::ui::driver::AnswerNextModal(a);
        const bool ok = dialog();
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        return ok;
    }
    FileSandbox box;

private:
    Speichereinstellungen speicher_{};
    Slideshowsettingsrec diashow_{};
    Str255 zusaetze_[5];
    AliasHandle quer_ = nullptr, hoch_ = nullptr;
};

TEST_F(MovieAndCutoutDialogs, MovieSettingsAreStoredOnAcceptOnly) {
    Parameterrec& p = *G_origingParameterPtr;
    // The height is usable, so the width of 5 alone accounts for the disabled OK.
    p.Savemoviewidth = 5;
    p.Savemovieheight = 240;
    p.Savemoviesize2 = 0;
    p.Savemovieflatten = 0;
    // The rate is fixed point with 16 fraction bits: 2 << 16 is 2 frames a second, shown as 1 / 2
    // = 0.5 seconds per image.
    Speicherwortsetzen(*G_saveprefsptr, kSpFilmbildrate, 2 << 16);
    std::memset(G_slideshowsettingsptr->image + 124, 0, 4);
    bool okan = true;
    std::string sekunden;
    auto Aendern = [&](DialogRef d) {
        // Read before the edits below, so it reflects the stored values the dialog opened with.
        okan = Controlflagholen(d, 1);
        Str255 t;
        Itemtextholen(d, 46, t);
        sekunden = t.str();
        ItemTextSetzen(d, 8, Str255("320"));
        ItemTextSetzen(d, 46, Str255("0.25"));
        Controlstatussetzen(d, 4, true);
        Controlstatussetzen(d, 37, true);
    };
    // Every field is edited and then item 2 cancels, so any changed value below would mean a write
    // before accept.
    EXPECT_FALSE(Lauf([] { return Movieparameter(true); }, {2}, Aendern));
    // A width below 10 keeps OK off; half a second per image at 2 frames a second.
    EXPECT_FALSE(okan);
    EXPECT_EQ(sekunden.substr(0, 3), "0.5");
    EXPECT_EQ(p.Savemoviewidth, 5);
    EXPECT_EQ(p.Savemovieflatten, 0);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, kSpFilmbildrate), 2 << 16);
    EXPECT_EQ(Slideshowsettingswert(124), 0);

    // The cancelled run left the width at 5, so the same edits are made again before item 1 is
    // answered. 0.25 seconds per image gives 1 / 0.25 = 4 frames a second, stored as 4 << 16.
    EXPECT_TRUE(Lauf([] { return Movieparameter(true); }, {1}, Aendern));
    EXPECT_EQ(p.Savemoviewidth, 320);
    EXPECT_EQ(p.Savemovieflatten, 1);
    EXPECT_EQ(Speicherwort(*G_saveprefsptr, kSpFilmbildrate), 4 << 16);
    EXPECT_EQ(Slideshowsettingswert(124), 1);
}

TEST_F(MovieAndCutoutDialogs, CutoutSettingsNeedBothBackgrounds) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Bscale0 = 80;
    p.Bscalequality = 90;
    p.Bscalemoebelmodus = 0;
    bool okan = true;
    auto Aendern = [&](DialogRef d) {
        okan = Controlflagholen(d, 1);
        ItemTextSetzen(d, 3, Str255("800"));
        ItemTextSetzen(d, 7, Str255("_gross"));
        ItemTextSetzen(d, 28, Str255("250"));
    };
    // Item 37 switches the mode inside the dialog; cancelling must drop that switch as well as the
    // typed texts.
    EXPECT_FALSE(Lauf(Freistellerparameter, {37, 2}, Aendern));
    EXPECT_FALSE(okan);
    EXPECT_EQ(p.Bscale0, 80);
    EXPECT_EQ(p.Bscalemoebelmodus, 0);

    pvtest::FileSandbox::Write(box.Path("quer.tif"), "x");
    pvtest::FileSandbox::Write(box.Path("hoch.tif"), "x");
    // The new alias lands in the folder record, where TearDown disposes it, even when an assertion
    // ends the test early.
    ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(box.Path("quer.tif")), G_folderptr->Backgroundlandscape), noErr);
    ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(box.Path("hoch.tif")), G_folderptr->Backgroundportrait), noErr);
    // Both aliases exist before the dialog opens, so OK is already enabled at the first answer.
    EXPECT_TRUE(Lauf(Freistellerparameter, {37, 1}, Aendern));
    EXPECT_TRUE(okan);
    EXPECT_EQ(p.Bscale0, 800);
    EXPECT_EQ(G_prefstrptr->str[116].str(), "_gross");
    EXPECT_EQ(p.Bscalequality, 100);  // kept within 1 to 100
    EXPECT_EQ(p.Bscalemoebelmodus, 1);
}

}  // namespace
