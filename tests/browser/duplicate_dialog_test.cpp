// The duplicate result dialog's decisions without its window: deleting and
// stepping through groups, the automatic rules (identical files only), the
// Trash that never turns into deleting for good, and links on the desktop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "browser/DuplicateDialog.h"
#include "platform/ui/HeadlessDriver.h"
#include "browser/DuplicateSearch.h"
#include "browser/SmallServices.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "support/settings_state.h"

namespace {

namespace fs = std::filesystem;
using pvtest::FileSandbox;
using namespace ::pv::browser::duplicates;

class DuplicateDialog : public ::testing::Test {
protected:
    FileSandbox box_;
    std::string dir_ = box_.Path("work/d");
    SInt32 savedTrash_ = 0;
    void SetUp() override {
        for (SInt16 slot : {27, 59, 62}) G_prefstrptr->str[slot].clear();
        fs::create_directories(dir_);
        savedTrash_ = G_origingParameterPtr->Browsertrashinsteaddelete;
        G_origingParameterPtr->Browsertrashinsteaddelete = 0;
    }
    void TearDown() override {
        G_origingParameterPtr->Browsertrashinsteaddelete = savedTrash_;
    }
    Duplikatliste Files(std::initializer_list<std::pair<const char*, const char*>> files, const std::string& sub = "") {
        fs::create_directories(dir_ + sub);
        for (const auto& [name, text] : files) std::ofstream(dir_ + sub + "/" + name) << text;
        Duplikatliste liste;
        Duplikatbeobachter still;
        EXPECT_TRUE(Kandidatensammeln(dir_ + sub, liste, still));
        return liste;
    }
    SInt32 Identical(Duplikatliste& liste) {
        Duplikatbeobachter still;
        bool cancelled = false;
        return Identischesuchen(liste, still, cancelled);
    }
    bool Exists(const std::string& name) const { return fs::exists(dir_ + "/" + name); }
};

TEST_F(DuplicateDialog, DeletingStepsThroughTheGroups) {
    Duplikatliste liste = Files({{"a1", "aaa"}, {"a2", "aaa"}, {"a3", "aaa"}, {"b1", "bbbb"}, {"b2", "bbbb"}});
    ASSERT_EQ(Identical(liste), 2);
    Duplikatsitzung s(liste, 2, true);
    EXPECT_EQ(s.Gruppe(), 1);
    EXPECT_EQ(s.Mitglieder(), 3);
    s.Naechste();
    EXPECT_EQ(fs::path(liste[s.Links()].Pfad).filename(), "a2");
    s.Naechste();  // no pair beyond the last
    EXPECT_EQ(s.Uebersprungen(), 1);
    ASSERT_EQ(s.Loeschen(false), noErr);  // a3 goes; the remaining pair shows
    EXPECT_FALSE(Exists("a3"));
    EXPECT_EQ(s.Gruppe(), 1);
    EXPECT_EQ(s.Uebersprungen(), 0);
    ASSERT_EQ(s.Loeschen(true), noErr);  // a group of two: on to the next
    EXPECT_EQ(s.Gruppe(), 2);
    s.Naechstegruppe();
    EXPECT_FALSE(s.Aktiv());
    EXPECT_TRUE(s.Etwasgeloescht());
}

TEST_F(DuplicateDialog, AutomaticRulesDeleteOnlyIdenticalFiles) {
    EXPECT_TRUE(Regelloeschtlinks(0, 10, 20, 0, 0));   // keeps the larger
    EXPECT_FALSE(Regelloeschtlinks(1, 10, 20, 0, 0));  // keeps the smaller
    EXPECT_TRUE(Regelloeschtlinks(2, 0, 0, 100, 200));  // keeps the newer
    EXPECT_FALSE(Regelloeschtlinks(3, 0, 0, 100, 200));  // keeps the older
    Duplikatliste liste = Files({{"x1", "same"}, {"x2", "same"}, {"x3", "same"}, {"y1", "one"}, {"y2", "two"}});
    ASSERT_EQ(Identical(liste), 1);
    Duplikatsitzung s(liste, 1, true);
    OSErr status = noErr;
    while (s.Automatisch(0, status)) {
    }
    EXPECT_EQ(status, noErr);
    EXPECT_FALSE(s.Aktiv());
    EXPECT_EQ(int(Exists("x1")) + int(Exists("x2")) + int(Exists("x3")), 1);  // a group of three ends with one
    // A group of images that only look alike: the rule keeps its hands off
    // files that differ, and takes a pair that is in fact identical.
    Duplikatliste aehnlich = Files({{"p1", "pixels-1"}, {"p2", "pixels-2"}, {"q1", "pix"}, {"q2", "pix"}}, "/similar");
    ASSERT_EQ(aehnlich.size(), 4u);
    for (Duplikateintrag& e : aehnlich) e.Gruppe = fs::path(e.Pfad).filename().string()[0] == 'p' ? 1 : 2;
    Duplikatsitzung t(aehnlich, 2, false);
    EXPECT_FALSE(t.Automatisch(0, status));
    EXPECT_TRUE(Exists("similar/p1") && Exists("similar/p2"));
    t.Naechstegruppe();
    EXPECT_TRUE(t.Automatisch(0, status));
    EXPECT_NE(Exists("similar/q1"), Exists("similar/q2"));
}

// The rule chosen in the automatic-mode dialog is kept when the run starts,
// and the run deletes by it.
TEST_F(DuplicateDialog, TheChosenAutomaticRuleIsStored) {
    pvtest::KeptSettings kept;
    Parameterrec& p = *G_origingParameterPtr;
    p.Batchautomaticmode = 0;
    Duplikatliste liste = Files({{"x1", "same"}, {"x2", "same"}});
    ASSERT_EQ(Identical(liste), 1);
    for (DialogItemIndex a : {19, 6, 2}) pv::ui::driver::AnswerNextModal(a);  // automatic, "keeps the smaller", start
    Duplikatdialog(nullptr, 1, liste, true);
    EXPECT_EQ(p.Batchautomaticmode, 1);
    EXPECT_NE(Exists("x1"), Exists("x2"));
}

TEST_F(DuplicateDialog, AFailedTrashNeverDeletesForGood) {
    Duplikatliste liste = Files({{"t1", "zz"}, {"t2", "zz"}});
    ASSERT_EQ(Identical(liste), 1);
    G_origingParameterPtr->Browsertrashinsteaddelete = 1;
    std::ofstream(box_.Path("data/Trash")) << "not a folder";  // no Trash can be made
    Duplikatsitzung s(liste, 1, true);
    EXPECT_NE(s.Loeschen(true), noErr);
    EXPECT_TRUE(Exists("t1"));
    EXPECT_EQ(s.Mitglieder(), 2);  // the file stays in its group
    fs::remove(box_.Path("data/Trash"));
    EXPECT_EQ(s.Loeschen(true), noErr);
    EXPECT_FALSE(Exists("t1"));
}

TEST_F(DuplicateDialog, LinksOfPairsGoIntoOneDesktopFolder) {
    Duplikatliste liste = Files({{"m1", "mm"}, {"m2", "mm"}, {"n1", "nnn"}, {"n2", "nnn"}});
    ASSERT_EQ(Identical(liste), 2);
    const std::string desktop = box_.Path("home/Desktop");
    fs::create_directories(desktop + "/Duplicates");
    const std::string ordner = Verknuepfungsordner(desktop, "Duplicates");
    EXPECT_EQ(ordner, desktop + "/Duplicates 1");
    Duplikatsitzung s(liste, 2, true);
    ASSERT_EQ(s.Verknuepfen(ordner), noErr);
    ASSERT_EQ(s.Verknuepfen(ordner), noErr);
    EXPECT_FALSE(s.Aktiv());
    for (const char* n : {"00001 A", "00001 B", "00002 A", "00002 B"}) EXPECT_TRUE(fs::is_symlink(ordner + "/" + n)) << n;
    EXPECT_EQ(fs::read_symlink(ordner + "/00002 B"), dir_ + "/n2");
}

}  // namespace

namespace {
TEST(SmallBrowserServices, NumbersPaddedToTheirDigits) {
    const std::vector<std::tuple<SInt32, SInt32, const char*>> cases = {
        {7, 2, "x07"}, {2024, 2, "x2024"}, {5, 0, "x5"}, {5, -1, "x5"}, {42, 5, "x00042"}};
    for (const auto& [zahl, stellen, erwartet] : cases) {
        Str255 text("x");
        Addnummbertostring(text, zahl, stellen);
        EXPECT_EQ(text, erwartet) << zahl << " " << stellen;
    }
}
}  // namespace
