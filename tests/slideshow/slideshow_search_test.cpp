// The slide show search: which files of a folder tree it finds (name text,
// type, creator, Finder label; "Originals" and "Thumbs"; hidden items,
// aliases, a link that loops, a folder that cannot be read, a long UTF-8
// name), their order, the limit on the number of files found, Stop keeping
// what was found without a show, and the dialog that starts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "fileio/FolderLists.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/SlideshowRecords.h"
#include "records/SlideshowSettings.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/SlideshowSearch.h"

namespace {

using pvtest::FileSandbox;

// A long name of UTF-8 characters Mac Roman lacks (about 200 bytes).
const std::string kLangername = "Überlänge am Meer – 日本の海と砂浜の写真、夏休みの思い出、長い名前のファイル beach.jpg";

std::string Name(const Dateinamenrec* e) {
    if (e->Langernamegueltig) return pv::text::Utf16ToUtf8(pv::files::UniView(e->Langername));
    return std::string(Str255(e->Datei.name).view());
}

std::vector<std::string> Namen(const Dateinamenrec* e) {
    std::vector<std::string> n;
    for (; e; e = e->Naechster) n.push_back(Name(e));
    return n;
}

class SlideshowSearch : public ::testing::Test {
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        einstellungen_ = *G_slideshowsettingsptr;
        suchtext_ = G_prefstrptr->str[kPrefstrDiashowsuche];
        std::swap(ordneralias_, G_folderptr->Slideshowfindfolder);
        *G_slideshowsettingsptr = Slideshowsettingsrec{};
        G_slideshowsettingsptr->Toolfenster = 0;
        G_slideshowsettingsptr->Sortierart = kSortiertnachname;
        G_slideshowsettingsptr->Ordnergruppieren = 0;
        G_slideshowsettingsptr->Reihenfolge = 0;
        G_origingParameterPtr->Slideshowtyp = FourCC("****");
        G_origingParameterPtr->Slideshowcreator = FourCC("****");
        G_prefstrptr->str[kPrefstrDiashowsuche].clear();
        G_slideshowspec = FSSpec();
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
        ordner_ = box_.Path("work/show");
        FileSandbox::Mkdir(ordner_);
    }
    void TearDown() override {
        Slideshowschliessen();
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
        pv::slideshow::SetSearchLimitForTests(0);
        std::error_code fehler;
        if (!gesperrt_.empty()) std::filesystem::permissions(gesperrt_, std::filesystem::perms::owner_all, fehler);
        *G_origingParameterPtr = gespeichert_;
        *G_slideshowsettingsptr = einstellungen_;
        G_prefstrptr->str[kPrefstrDiashowsuche] = suchtext_;
        if (G_folderptr->Slideshowfindfolder) DisposeHandle(reinterpret_cast<Handle>(G_folderptr->Slideshowfindfolder));
        G_folderptr->Slideshowfindfolder = ordneralias_;
        pv::ui::driver::Reset();
        pv::alerts::AnswerAlertsWith(0);
    }

    std::string At(const std::string& relativ) const { return ordner_ + "/" + relativ; }
    void Datei(const std::string& relativ) {
        const std::string pfad = At(relativ);
        std::filesystem::create_directories(std::filesystem::path(pfad).parent_path());
        FileSandbox::Write(pfad, "x");
    }
    // Type, creator, label (0-7) and alias flag of a file.
    void Finderinfo(const std::string& relativ, OSType typ, OSType erzeuger, UInt16 label, bool alias = false) {
        FSSpec spec = FileSandbox::Spec(At(relativ));
        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        if (typ) info.fdType = typ;
        if (erzeuger) info.fdCreator = erzeuger;
        info.fdFlags = UInt16((info.fdFlags & ~kColor) | (label << 1) | (alias ? kIsAlias : 0));
        ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    }
    // The tree of the criteria table.
    void Baum() {
        for (const char* n : {"a_beach.jpg", "B_Beach.png", "notes.txt", "sub/beach2.jpg", "sub/deep/BEACH3.jpg",
                              "Originals/beach_orig.jpg", "Thumbs/beach_t.jpg", ".hidden/beach_h.jpg",
                              ".beach_dot.jpg", "beach_alias.jpg"})
            Datei(n);
        Datei(kLangername);
        Finderinfo("a_beach.jpg", FourCC("TEST"), FourCC("PXVN"), 0);
        Finderinfo("sub/deep/BEACH3.jpg", 0, 0, 2);
        Finderinfo("notes.txt", 0, 0, 5);
        Finderinfo("beach_alias.jpg", 0, 0, 0, true);
        // A link back up to the top folder: walked once only.
        std::filesystem::create_directory_symlink("../..", At("sub/deep/loop"));
    }
    // Runs the walk on the top folder with the criteria.
    std::vector<std::string> Suchen(Diashowsuche& s) {
        Dateinamenfeld feld;
        EXPECT_TRUE(Dateinamenfeldanlegen(feld, 0));
        Diashowordnerdurchsuchen(kPVVolumeRefNum, FileSandbox::DirID(ordner_), s, feld);
        std::vector<std::string> namen;
        Dateinamenrec* anfang = nullptr;
        for (SInt32 i = 0; i < feld.anzahl; ++i) {
            namen.push_back(Name(feld.eintraege[i]));
            feld.eintraege[i]->Naechster = i + 1 < feld.anzahl ? feld.eintraege[i + 1] : nullptr;
        }
        if (feld.anzahl > 0) anfang = feld.eintraege[0];
        Dateinamenfeldfreigeben(feld);
        SInt32 letzter = -1, aktuell = -1;
        Dateinamenlistefreigeben(anfang, letzter, aktuell, false);
        return namen;
    }

    FileSandbox box_;
    std::string ordner_;
    std::string gesperrt_;

private:
    Parameterrec gespeichert_;
    Slideshowsettingsrec einstellungen_;
    Str255 suchtext_;
    AliasHandle ordneralias_ = nullptr;
};

TEST(SlideshowSearchText, UpperCaseAndLabels) {
    EXPECT_EQ(Diashowsuchtextgross(u"beach Übersee ñ ж"), u"BEACH ÜBERSEE Ñ Ж");
    EXPECT_TRUE(Diashowsuchtextpasst(u"a_Beach.jpg", Diashowsuchtextgross(u"bEaCh")));
    EXPECT_TRUE(Diashowsuchtextpasst(u"anything", u""));
    EXPECT_FALSE(Diashowsuchtextpasst(u"beac", u"BEACH"));
    struct Fall {
        UInt16 flags;
        SInt32 wahl;
        bool passt;
    };
    const Fall faelle[] = {
        {0, 1, true}, {2 << 1, 1, true}, {0, 0, true}, {0, 3, true}, {2 << 1, 3, false},
        {2 << 1, 5, true}, {3 << 1, 5, false}, {7 << 1, 10, true}, {0, 2, false},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Diashowlabelpasst(f.flags, f.wahl), f.passt) << "flags " << f.flags << " choice " << f.wahl;
}

// The criteria against one tree: each row a search and the names it finds.
// Hidden items, aliases and (unless allowed) "Originals" and "Thumbs" are
// never found; the loop through the link finds nothing twice.
TEST_F(SlideshowSearch, CriteriaFindTheMatchingFiles) {
    Baum();
    struct Fall {
        const char* was;
        const char16_t* text;
        OSType typ, erzeuger;
        SInt32 label;
        bool originals, thumbs;
        std::vector<std::string> namen;
    };
    const OSType kJeder = 0;
    const Fall faelle[] = {
        {"everything", u"", kJeder, kJeder, 1, false, false,
         {"a_beach.jpg", "B_Beach.png", "beach2.jpg", "BEACH3.jpg", "notes.txt", kLangername}},
        {"name text", u"beach", kJeder, kJeder, 1, false, false,
         {"a_beach.jpg", "B_Beach.png", "beach2.jpg", "BEACH3.jpg", kLangername}},
        {"text Mac Roman lacks", u"日本の海", kJeder, kJeder, 1, false, false, {kLangername}},
        {"accented upper case", u"LÄNGE", kJeder, kJeder, 1, false, false, {kLangername}},
        {"type", u"", FourCC("TEST"), kJeder, 1, false, false, {"a_beach.jpg"}},
        {"creator", u"", kJeder, FourCC("PXVN"), 1, false, false, {"a_beach.jpg"}},
        {"type and creator", u"", FourCC("TEST"), FourCC("????"), 1, false, false, {}},
        {"no label", u"beach", kJeder, kJeder, 3, false, false,
         {"a_beach.jpg", "B_Beach.png", "beach2.jpg", kLangername}},
        {"label 2", u"", kJeder, kJeder, 5, false, false, {"BEACH3.jpg"}},
        {"label 5", u"", kJeder, kJeder, 8, false, false, {"notes.txt"}},
        {"Originals and Thumbs", u"beach_", kJeder, kJeder, 1, true, true,
         {"beach_orig.jpg", "beach_t.jpg"}},
        {"Originals only", u"beach_", kJeder, kJeder, 1, true, false, {"beach_orig.jpg"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Diashowsuche s;
        s.suchtext = Diashowsuchtextgross(f.text);
        s.typfilter = f.typ != 0;
        s.typ = f.typ;
        s.erzeugerfilter = f.erzeuger != 0;
        s.erzeuger = f.erzeuger;
        s.labelwahl = f.label;
        s.originals = f.originals;
        s.thumbs = f.thumbs;
        std::vector<std::string> erwartet = f.namen;
        std::vector<std::string> gefunden = Suchen(s);
        std::sort(erwartet.begin(), erwartet.end());
        std::sort(gefunden.begin(), gefunden.end());
        EXPECT_EQ(gefunden, erwartet);
        EXPECT_FALSE(s.abgebrochen);
        EXPECT_FALSE(s.grenzeerreicht);
        EXPECT_EQ(s.gefunden, SInt32(erwartet.size()));
    }
}

// Staying on one volume leaves out a file system mounted inside the folder;
// without, its files are found too. The mount lives in a mount namespace of
// a child process of its own.
TEST_F(SlideshowSearch, OneVolumeLeavesOutAFileSystemMountedInside) {
    Datei("a.jpg");
    FileSandbox::Mkdir(At("stick"));
    int rohr[2];
    ASSERT_EQ(pipe(rohr), 0);
    const pid_t kind = fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        close(rohr[0]);
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("pvtest", At("stick").c_str(), "tmpfs", 0, "size=64k") != 0)
            _exit(77);
        Datei("stick/b.jpg");
        std::string zeilen;
        for (const bool eines : {true, false}) {
            Diashowsuche suche;
            suche.nureinvolume = eines;
            std::vector<std::string> namen = Suchen(suche);
            std::sort(namen.begin(), namen.end());
            for (const std::string& n : namen) zeilen += n + " ";
            zeilen += "| ";
        }
        const bool ok = write(rohr[1], zeilen.data(), zeilen.size()) == ssize_t(zeilen.size());
        _exit(ok ? 0 : 1);
    }
    close(rohr[1]);
    std::string gelesen;
    char puffer[256];
    for (ssize_t n; (n = read(rohr[0], puffer, sizeof puffer)) > 0;) gelesen.append(puffer, size_t(n));
    close(rohr[0]);
    int status = 0;
    ASSERT_EQ(waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(gelesen, "a.jpg | a.jpg b.jpg | ");
}

// A folder that cannot be read is passed over; the rest is searched.
TEST_F(SlideshowSearch, UnreadableFolderIsSkipped) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    Datei("a.jpg");
    Datei("locked/b.jpg");
    Datei("z/c.jpg");
    gesperrt_ = At("locked");
    std::filesystem::permissions(gesperrt_, std::filesystem::perms::none);
    Diashowsuche s;
    EXPECT_EQ(Suchen(s), (std::vector<std::string>{"a.jpg", "c.jpg"}));
}

// The whole run: the list in sorted order becomes the show's, which starts at
// the start position; nothing found gives message 82 and no show.
TEST_F(SlideshowSearch, FoundFilesStartTheShow) {
    for (const char* n : {"c.png", "a.png", "sub/b.png", "x.txt"}) Datei(n);
    G_prefstrptr->str[kPrefstrDiashowsuche].assign(".PNG");
    bool abgebrochen = true;
    Diashowfindausfuehren(kPVVolumeRefNum, FileSandbox::DirID(ordner_), abgebrochen, 2);
    EXPECT_FALSE(abgebrochen);
    EXPECT_EQ(Namen(G_anfdateiptr), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(G_dateianz, 2);
    ASSERT_NE(G_slideshowrec.Showfenster, nullptr);
    EXPECT_EQ(G_slideshowrec.Aktindex, 1);
    Slideshowschliessen();

    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    G_prefstrptr->str[kPrefstrDiashowsuche].assign("nothing like it");
    const UInt64 vorher = pv::alerts::ReportCount();
    Diashowfindausfuehren(kPVVolumeRefNum, FileSandbox::DirID(ordner_), abgebrochen, 1);
    EXPECT_FALSE(abgebrochen);
    EXPECT_EQ(G_anfdateiptr, nullptr);
    EXPECT_EQ(G_dateianz, -1);
    EXPECT_EQ(G_slideshowrec.Showfenster, nullptr);
    EXPECT_EQ(pv::alerts::ReportCount(), vorher + 1);
    EXPECT_EQ(pv::alerts::LastReport().message, 82);
}

// More matches than the limit: the search stops there and says so; the show
// runs with the files found up to the limit (none lost silently, none past
// the array's room).
TEST_F(SlideshowSearch, LimitStopsWithAMessage) {
    for (int i = 0; i < 7; ++i) Datei("f" + std::to_string(i) + ".jpg");
    pv::slideshow::SetSearchLimitForTests(4);
    bool abgebrochen = true;
    Diashowfindausfuehren(kPVVolumeRefNum, FileSandbox::DirID(ordner_), abgebrochen, 1);
    EXPECT_FALSE(abgebrochen);
    EXPECT_EQ(G_dateianz, 3);
    EXPECT_EQ(Namen(G_anfdateiptr).size(), 4u);
    EXPECT_EQ(pv::alerts::LastReport().message, 31740);
    EXPECT_NE(pv::alerts::LastReport().text.find("4"), std::string::npos);
    EXPECT_NE(G_slideshowrec.Showfenster, nullptr);

    // Exactly as many as the limit: no message.
    Slideshowschliessen();
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    pv::slideshow::SetSearchLimitForTests(7);
    const UInt64 vorher = pv::alerts::ReportCount();
    Diashowfindausfuehren(kPVVolumeRefNum, FileSandbox::DirID(ordner_), abgebrochen, 1);
    EXPECT_EQ(G_dateianz, 6);
    EXPECT_EQ(pv::alerts::ReportCount(), vorher);
}

// Escape (or Command-period) stops a long search; the files found until then
// are kept as the file list, and nothing is shown: no show, no "nothing
// found" message.
TEST_F(SlideshowSearch, StopKeepsWhatWasFound) {
    for (int i = 0; i < 60; ++i) Datei("f" + std::to_string(100 + i) + ".jpg");
    for (const std::pair<unsigned char, EventModifiers>& taste : {std::pair<unsigned char, EventModifiers>{27, 0},
                                                                 {'.', cmdKey}}) {
        SCOPED_TRACE(int(taste.first));
        pv::ui::driver::KeyDown(taste.first, taste.second);
        const UInt64 vorher = pv::alerts::ReportCount();
        bool abgebrochen = false;
        Diashowfindausfuehren(kPVVolumeRefNum, FileSandbox::DirID(ordner_), abgebrochen, 1);
        EXPECT_TRUE(abgebrochen);
        EXPECT_GT(G_dateianz, 0);
        EXPECT_LT(G_dateianz, 59);
        EXPECT_EQ(pv::alerts::ReportCount(), vorher);
        EXPECT_EQ(G_slideshowrec.Showfenster, nullptr) << "a stopped search starts no show";
        Slideshowschliessen();
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    }
}

// The dialog: the folder choice with its alias, the text typed, the label
// and order chosen are kept in the settings and the search runs on OK; the
// volume popup begins with the whole file system; Cancel changes nothing.
TEST_F(SlideshowSearch, DialogRunsTheSearch) {
    for (const char* n : {"beach1.png", "beach2.png", "town.png"}) Datei(n);
    ASSERT_EQ(Newaliasfuerordner(FileSandbox::Spec(ordner_), G_folderptr->Slideshowfindfolder), noErr);
    G_origingParameterPtr->Slideshowfindkind = 0;
    G_slideshowsettingsptr->Wiederholungneulesen = 1;
    std::vector<std::string> volumes;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (MenuRef m = Popupmenuhandleholen(d, 13))
            for (UInt16 i = 1; i <= CountMenuItems(m); ++i) {
                Str255 t;
                GetMenuItemText(m, i, t.data);
                volumes.emplace_back(t.view());
            }
        ItemTextSetzen(d, 4, Str255("BEACH"));
        Radiobuttons(d, 14, 15, 15);
        Radiobuttons(d, 18, 20, 19);
        Popcontrolwertsetzen(d, 23, 3);
    });
    Diashowfind();
    EXPECT_EQ(Namen(G_anfdateiptr), (std::vector<std::string>{"beach1.png", "beach2.png"}));
    EXPECT_NE(G_slideshowrec.Showfenster, nullptr);
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.front(), kPVVolumeName);
    EXPECT_EQ(std::string(G_prefstrptr->str[kPrefstrDiashowsuche].view()), "BEACH");
    EXPECT_EQ(G_origingParameterPtr->Slideshowfindkind, 1);
    EXPECT_EQ(G_slideshowsettingsptr->Reihenfolge, 1);
    EXPECT_EQ(G_slideshowsettingsptr->Suchlabel, 3);
    EXPECT_EQ(G_slideshowsettingsptr->Wiederholungneulesen, 0);
    Slideshowschliessen();
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);

    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    pv::ui::driver::AnswerNextModal(2);
    G_prefstrptr->str[kPrefstrDiashowsuche].assign("kept");
    Diashowfind();
    EXPECT_EQ(G_anfdateiptr, nullptr);
    EXPECT_EQ(G_slideshowrec.Showfenster, nullptr);
    EXPECT_EQ(std::string(G_prefstrptr->str[kPrefstrDiashowsuche].view()), "kept");
}

// A folder search whose folder is gone reports the error and runs nothing.
TEST_F(SlideshowSearch, MissingFolderIsReported) {
    const std::string weg = box_.Path("work/gone");
    FileSandbox::Mkdir(weg);
    ASSERT_EQ(Newaliasfuerordner(FileSandbox::Spec(weg), G_folderptr->Slideshowfindfolder), noErr);
    std::filesystem::remove(weg);
    G_origingParameterPtr->Slideshowfindkind = 1;
    const UInt64 vorher = pv::alerts::ReportCount();
    Diashowfind();
    EXPECT_EQ(pv::alerts::ReportCount(), vorher + 1);
    EXPECT_NE(pv::alerts::LastReport().status, 0);
    EXPECT_EQ(G_slideshowrec.Showfenster, nullptr);
}

// The volumes: the whole file system first, never the system's own trees.
TEST(SlideshowSearchVolumes, RootFirstNoSystemTrees) {
    const std::vector<Diashowvolume> v = Diashowvolumes();
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.front().pfad, "/");
    EXPECT_EQ(v.front().name, kPVVolumeName);
    for (const Diashowvolume& x : v) {
        EXPECT_NE(x.pfad.rfind("/proc", 0), 0u) << x.pfad;
        EXPECT_NE(x.pfad.rfind("/sys", 0), 0u) << x.pfad;
        EXPECT_NE(x.pfad.rfind("/dev", 0), 0u) << x.pfad;
    }
}

}  // namespace
