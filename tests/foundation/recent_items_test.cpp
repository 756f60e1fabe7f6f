// The recent-files list: the file opened last comes first; a file with the
// name of a listed one (from any folder) takes that entry's place, compared
// by the whole names, of any script and length; the 65th file pushes the
// oldest out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/FileNames.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;

class RecentItems : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;
protected:
    void SetUp() override {
        G_origingParameterPtr->Displayrememberrecentfiles = 1;
        Leeren();
    }
    void TearDown() override { Leeren(); }
    static void Leeren() {
        Folderrec& f = *G_folderptr;
        for (SInt32 i = 0; i < f.Recentitemsanz; ++i)
            if (f.Recentitems[i]) DisposeHandle(reinterpret_cast<Handle>(f.Recentitems[i]));
        for (auto& a : f.Recentitems) a = nullptr;
        f.Recentitemsanz = 0;
        for (SInt32 i = 0; i < f.Recentbrowseritemsanz; ++i)
            if (f.Recentbrowseritems[i]) DisposeHandle(reinterpret_cast<Handle>(f.Recentbrowseritems[i]));
        for (auto& a : f.Recentbrowseritems) a = nullptr;
        f.Recentbrowseritemsanz = 0;
    }
    FSSpec Datei(const std::string& relativ) {
        const std::string pfad = box_.Path("work/" + relativ);
        FileSandbox::Mkdir(pfad.substr(0, pfad.rfind('/')));
        FileSandbox::Write(pfad, "x");
        return FileSandbox::Spec(pfad);
    }
    // The listed files, newest first, as paths below the work folder.
    std::vector<std::string> Liste() const {
        std::vector<std::string> out;
        const std::string work = box_.Path("work/");
        for (SInt32 i = 0; i < G_folderptr->Recentitemsanz; ++i) {
            std::string pfad;
            EXPECT_EQ(pv::files::SpecToPath(G_folderptr->Recentitemspecs[i], pfad), noErr);
            out.push_back(pfad.rfind(work, 0) == 0 ? pfad.substr(work.size()) : pfad);
        }
        return out;
    }
    FileSandbox box_;
};

TEST_F(RecentItems, ASameNamedFileTakesTheEntrysPlace) {
    const std::string japanisch = "\xE5\x86\x99\xE7\x9C\x9F.jpg";
    const std::string lang = std::string(80, 'l') + ".png";
    Specrechinzufuegen(Datei("a/" + japanisch));
    Specrechinzufuegen(Datei("a/" + lang));
    Specrechinzufuegen(Datei("a/plain.tif"));
    EXPECT_EQ(Liste(), (std::vector<std::string>{"a/plain.tif", "a/" + lang, "a/" + japanisch}));
    Specrechinzufuegen(Datei("b/" + japanisch));
    Specrechinzufuegen(Datei("b/" + lang));
    Specrechinzufuegen(Datei("b/plain.tif"));
    EXPECT_EQ(Liste(), (std::vector<std::string>{"b/plain.tif", "b/" + lang, "b/" + japanisch}));
}

// Recent browser folders compare their whole names ignoring case.
TEST_F(RecentItems, ASameNamedFolderTakesTheEntrysPlace) {
    const std::string ordner = "\xC3\x89t\xC3\xA9 \xE5\x86\x99\xE7\x9C\x9F";  // Été 写真
    const std::string klein = "\xC3\xA9t\xC3\xA9 \xE5\x86\x99\xE7\x9C\x9F";   // été 写真
    for (const std::string& pfad : {"a/" + ordner, "b/" + klein}) {
        FileSandbox::Mkdir(box_.Path("work/" + pfad));
        Browserspecrechinzufuegen(FileSandbox::Spec(box_.Path("work/" + pfad)));
    }
    ASSERT_EQ(G_folderptr->Recentbrowseritemsanz, 1);
    std::string pfad;
    ASSERT_EQ(pv::files::SpecToPath(G_folderptr->Recentbrowseritemspecs[0], pfad), noErr);
    EXPECT_EQ(pfad, box_.Path("work/b/" + klein));
}

TEST_F(RecentItems, TheSixtyFifthFilePushesTheOldestOut) {
    for (int i = 1; i <= 65; ++i) Specrechinzufuegen(Datei("f" + std::to_string(i) + ".jpg"));
    const std::vector<std::string> liste = Liste();
    ASSERT_EQ(liste.size(), 64u);
    EXPECT_EQ(liste.front(), "f65.jpg");
    EXPECT_EQ(liste.back(), "f2.jpg");
}

}  // namespace
