// The batch window's folder listings: the visibility setting's three
// values, aliases and links standing for their targets (folders by the
// target's own id), loops of links left out, an empty list taking its first
// entry, sorted insertion, and the index settings put back afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "batch/FolderListings.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"

namespace {

using pvtest::FileSandbox;

class FolderListings : public ::testing::Test {
protected:
    void SetUp() override { gespeichert_ = *G_origingParameterPtr; }
    void TearDown() override {
        Verzeichnislistefreigeben(liste);
        *G_origingParameterPtr = gespeichert_;
    }
    void Lesen(const std::string& pfad, bool sortiert, SInt16 formatwahl = 1) {
        Verzeichnislesenausfuehren(liste, kPVVolumeRefNum, FileSandbox::DirID(pfad), formatwahl, sortiert);
    }
    std::vector<std::string> Namen() const {
        std::vector<std::string> v;
        for (const Browserdateirec* e = liste; e; e = e->Naechster) v.push_back(e->Dateiname.str());
        return v;
    }
    // Sets Finder flags of a file.
    static void Flaggen(const std::string& pfad, UInt16 flags) {
        FSSpec s = FileSandbox::Spec(pfad);
        FInfo fi;
        ASSERT_EQ(FSpGetFInfo(&s, &fi), noErr);
        fi.fdFlags |= flags;
        ASSERT_EQ(FSpSetFInfo(&s, &fi), noErr);
    }
    const Browserdateirec* Eintrag(const std::string& name) const {
        for (const Browserdateirec* e = liste; e; e = e->Naechster)
            if (e->Dateiname.str() == name) return e;
        return nullptr;
    }

    FileSandbox box;
    Browserdateirec* liste = nullptr;
    Parameterrec gespeichert_{};
};

TEST_F(FolderListings, VisibilitySettingDecidesWhatIsListed) {
    const std::string a = box.Path("work/A");
    FileSandbox::Mkdir(a + "/Desktop Folder");
    FileSandbox::Write(a + "/.dot.jpg", "x");
    FileSandbox::Write(a + "/invisible.jpg", "x");
    Flaggen(a + "/invisible.jpg", kIsInvisible);
    const struct {
        SInt32 wert;
        std::vector<std::string> namen;
    } faelle[] = {{0, {}}, {1, {".dot.jpg", "Desktop Folder", "invisible.jpg"}}, {2, {"Desktop Folder"}}};
    for (const auto& f : faelle) {
        G_origingParameterPtr->Openshowinvisible = f.wert;
        Verzeichnislistefreigeben(liste);
        Lesen(a, true);
        EXPECT_EQ(Namen(), f.namen) << "open show invisible " << f.wert;
    }
}

// Links stand for their targets; a folder link carries the target's own id;
// loops and dangling links are left out; the reading ends.
TEST_F(FolderListings, LinksStandForTheirTargetsAndLoopsAreLeftOut) {
    const std::string a = box.Path("work/A");
    FileSandbox::Write(box.Path("work/pics/photo.jpg"), "jpeg");
    FileSandbox::Mkdir(a);
    ASSERT_EQ(symlink(box.Path("work/pics/photo.jpg").c_str(), (a + "/to photo").c_str()), 0);
    ASSERT_EQ(symlink(box.Path("work/pics").c_str(), (a + "/to pics").c_str()), 0);
    ASSERT_EQ(symlink((a + "/loop2").c_str(), (a + "/loop1").c_str()), 0);
    ASSERT_EQ(symlink((a + "/loop1").c_str(), (a + "/loop2").c_str()), 0);
    ASSERT_EQ(symlink((a + "/self").c_str(), (a + "/self").c_str()), 0);
    ASSERT_EQ(symlink((a + "/gone").c_str(), (a + "/dangling").c_str()), 0);
    FileSandbox::Write(a + "/plain.jpg", "x");
    // Alias files (flagged, their data the target's path): one to a folder in
    // another place, two that lead to each other.
    FileSandbox::Mkdir(box.Path("work/other"));
    const std::pair<std::string, std::string> aliase[] = {{"other alias", box.Path("work/other")},
                                                           {"ring1", a + "/ring2"}, {"ring2", a + "/ring1"}};
    for (const auto& [name, ziel] : aliase) {
        FileSandbox::Write(a + "/" + name, ziel);
        Flaggen(a + "/" + name, kIsAlias);
    }
    G_origingParameterPtr->Openshowinvisible = 0;
    Lesen(a, true);
    EXPECT_EQ(Namen(), (std::vector<std::string>{"other", "photo.jpg", "pics", "plain.jpg"}));
    ASSERT_NE(Eintrag("other"), nullptr);
    EXPECT_EQ(Eintrag("other")->Eigeneordnerid, FileSandbox::DirID(box.Path("work/other")));
    EXPECT_EQ(Eintrag("other")->Aliasname.str(), "other alias");
    const Browserdateirec* foto = Eintrag("photo.jpg");
    ASSERT_NE(foto, nullptr);
    EXPECT_EQ(foto->Aliasflag, 1);
    EXPECT_EQ(foto->Aliasname.str(), "to photo");
    EXPECT_EQ(foto->Elternordnerid, FileSandbox::DirID(box.Path("work/pics")));
    EXPECT_EQ(foto->Datengroesse, 4u);
    EXPECT_EQ(foto->Eintragsart, 0);
    const Browserdateirec* ordner = Eintrag("pics");
    ASSERT_NE(ordner, nullptr);
    EXPECT_EQ(ordner->Eintragsart, 1);
    EXPECT_EQ(ordner->Aliasflag, 1);
    EXPECT_EQ(ordner->Eigeneordnerid, FileSandbox::DirID(box.Path("work/pics")));
}

// An empty list takes the first entry (unsorted as sorted); sorting is by the
// long names, numerically with "browser number sorting"; the index settings
// forced for the reading are put back.
TEST_F(FolderListings, EmptyListsSortingAndSettingsPutBack) {
    const std::string a = box.Path("work/A");
    for (const char* n : {"IMG_10.jpg", "img_2.jpg", "b.jpg"}) FileSandbox::Write(a + "/" + n, "x");
    G_origingParameterPtr->Browsernumbersorting = 1;
    G_origingParameterPtr->Batchcheckindex = 0;
    G_origingParameterPtr->Batchindexdigits = 3;
    G_origingParameterPtr->Batchsortbyindex = 1;
    Lesen(a, false);
    EXPECT_EQ(Namen().size(), 3u);
    Verzeichnislistefreigeben(liste);
    Lesen(a, true);
    EXPECT_EQ(Namen(), (std::vector<std::string>{"b.jpg", "img_2.jpg", "IMG_10.jpg"}));
    EXPECT_EQ(Eintrag("img_2.jpg")->Sortname.str(), "img_00000002.jpg");
    EXPECT_EQ(G_origingParameterPtr->Batchcheckindex, 0);
    EXPECT_EQ(G_origingParameterPtr->Batchindexdigits, 3);
    // A second reading appends to the list it is given.
    Lesen(a, false);
    EXPECT_EQ(Namen().size(), 6u);
}

}  // namespace
