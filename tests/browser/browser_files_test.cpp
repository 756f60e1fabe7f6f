// The browser's commands on the files themselves: rotating, the Trash, the
// numbered file commands and sorting into folders, judged on disk and by
// independent tools (jpegtran, ImageMagick, exiftool, tiffinfo).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/external_tools.h"
#include "browser/BrowserEntries.h"
#include "browser/DeleteToTrash.h"
#include "browser/ExifDates.h"
#include "browser/FileCommands.h"
#include "browser/FolderSorting.h"
#include "browser/FolderTree.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "browser/RotatingFiles.h"
#include "browser/ToolListing.h"
#include "platform/files/WriteFailure.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;
using Names = std::vector<std::string>;

std::string Tool(const std::vector<std::string>& args) { return pvtool::Zeilen(args); }
bool Tools(std::initializer_list<const char*> programs) { return pvtool::AlleVorhanden(programs); }

// A browser window's record over one folder, first in the browser list.
class BrowserFiles : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    FileSandbox box_;
    std::string dir_ = box_.Path("work/pics");
    Parameterrec saved_{};
    Browserrec browser_{};
    Browserrec head_{};
    Browserrec* savedHead_ = nullptr;

    void SetUp() override {
        FileSandbox::Mkdir(dir_);
        saved_ = *G_origingParameterPtr;
        savedHead_ = G_anfbrowserptr;
        head_.Naechstes = &browser_;
        G_anfbrowserptr = &head_;
    }
    void TearDown() override {
        pv::files::ClearWriteFailureInjection();
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        G_anfbrowserptr = savedHead_;
        *G_origingParameterPtr = saved_;
    }
    std::string At(const std::string& name) const { return dir_ + "/" + name; }
    void Read() {
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        browser_.Ordnervol = FileSandbox::Spec(At("x")).vRefNum;
        browser_.Ordnerid = FileSandbox::DirID(dir_);
        Browsercatalog(browser_.Ordnervol, browser_.Ordnerid, &browser_, false);
    }
    void Select(const Names& names) {
        for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster)
            e->Markiert = std::find(names.begin(), names.end(), e->Dateiname.str()) != names.end();
    }
    Names Listed() const {
        Names out;
        for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster) out.push_back(e->Dateiname.str());
        return out;
    }
    Names Selected() const {
        Names out;
        for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster)
            if (e->Markiert) out.push_back(e->Dateiname.str());
        return out;
    }
    static std::string Sha1(const std::string& path) { return Tool({"/usr/bin/sha1sum", path}).substr(0, 40); }
};

// Turning upright: an odd-size JPEG in each of the eight EXIF orientations
// ends up as jpegtran's transform of it (partial edge blocks that would move
// to the top or left are trimmed, as -trim does), pixel for pixel, with
// orientation 1; its dates stay.
TEST_F(BrowserFiles, UprightByEveryOrientationMatchesJpegtran) {
    if (!Tools({pvtool::kConvert, "/usr/bin/jpegtran", "/usr/bin/exiftool", "/usr/bin/compare"}))
        GTEST_SKIP() << "judges missing";
    const std::string base = At("base.jpg");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "45x29", "plasma:red-blue", "-quality", "90", base}));
    const std::vector<std::vector<std::string>> transforms = {
        {}, {"-flip", "horizontal"}, {"-rotate", "180"}, {"-flip", "vertical"},
        {"-transpose"}, {"-rotate", "90"}, {"-transverse"}, {"-rotate", "270"}};
    // The eight copies get their orientations in one exiftool run (its
    // commands on the command line, so that the judge cache knows the files).
    std::vector<std::string> orient{"/usr/bin/exiftool"};
    for (int o = 1; o <= 8; ++o) {
        const std::string file = At("o" + std::to_string(o) + ".jpg");
        std::filesystem::copy_file(base, file, std::filesystem::copy_options::overwrite_existing);
        orient.insert(orient.end(), {"-q", "-overwrite_original", "-n", "-Orientation=" + std::to_string(o), file,
                                     "-execute"});
    }
    ASSERT_TRUE(pvtool::Ausfuehren(orient));
    std::vector<std::string> turned;
    for (int o = 1; o <= 8; ++o) {
        const std::string file = At("o" + std::to_string(o) + ".jpg"), expected = At("e" + std::to_string(o) + ".jpg");
        std::vector<std::string> jt{"/usr/bin/jpegtran", "-trim"};
        jt.insert(jt.end(), transforms[o - 1].begin(), transforms[o - 1].end());
        jt.insert(jt.end(), {"-outfile", expected, base});
        ASSERT_TRUE(pvtool::Ausfuehren(jt));
        struct stat before {}, after {};
        stat(file.c_str(), &before);
        EXPECT_EQ(Dorotatefileifrotated(FileSandbox::Spec(file)), o);
        pvtest::ProcessOptions opt;
        opt.err = pvtest::Stream::Capture();
        opt.out = pvtest::Stream::Null();
        const std::string err =
            pvtest::RunProcess({"/usr/bin/compare", "-metric", "AE", file, expected, "null:"}, opt).err;
        EXPECT_EQ(err.substr(0, err.find_first_of(" \n(")), "0") << "orientation " << o;
        if (o > 1) {
            turned.push_back(file);
            stat(file.c_str(), &after);
            EXPECT_EQ(after.st_mtime, before.st_mtime) << o;
        }
    }
    // The orientations of the turned files, read in one run: 1 each.
    std::vector<std::string> read{"/usr/bin/exiftool", "-T", "-n", "-FileName", "-Orientation"};
    read.insert(read.end(), turned.begin(), turned.end());
    std::string each;
    for (int o = 2; o <= 8; ++o) each += (o > 2 ? "\n" : "") + ("o" + std::to_string(o) + ".jpg\t1");
    EXPECT_EQ(Tool(read), each);
}

// "browser keep filedate": a turned file keeps its modification date when
// the setting is on; off, it shows the time it was turned.
TEST_F(BrowserFiles, TurningKeepsTheFileDateAsTheSettingSays) {
    if (!Tools({pvtool::kConvert})) GTEST_SKIP() << "ImageMagick is missing";
    const std::string file = At("turn.jpg");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x48", "plasma:fractal", "-seed", "3", file}));
    for (const int behalten : {1, 0}) {
        SCOPED_TRACE(behalten);
        G_origingParameterPtr->Browserkeepfiledate = behalten;
        const std::filesystem::file_time_type alt =
            std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
        std::filesystem::last_write_time(file, alt);
        SInt64 erstelltvorher = 0, geaendertvorher = 0;
        ASSERT_EQ(Dogetfiledate(FileSandbox::Spec(file), erstelltvorher, geaendertvorher), noErr);
        (void)erstelltvorher;
        bool ask = false;
        UInt8 stop = 0;
        ASSERT_TRUE(Dorotatespecrec(FileSandbox::Spec(file), kDrehenrechts, false, ask, false, stop));
        EXPECT_EQ(Tool({"/usr/bin/identify", "-format", "%wx%h", file}), behalten ? "48x64" : "64x48");
        SInt64 erstellt = 0, geaendert = 0;
        ASSERT_EQ(Dogetfiledate(FileSandbox::Spec(file), erstellt, geaendert), noErr);
        const auto jetzt = std::filesystem::file_time_type::clock::now();
        const auto neu = std::filesystem::last_write_time(file);
        if (behalten)
            EXPECT_EQ(geaendert, geaendertvorher);
        else
            EXPECT_LT(jetzt - neu, std::chrono::hours(1));
    }
}

// A 3-page TIFF rotated keeps its three pages, each turned; a failure while
// page 2 is written leaves the file byte for byte.
TEST_F(BrowserFiles, AMultiPageTiffTurnsPageByPageOrNotAtAll) {
    if (!Tools({pvtool::kConvert, "/usr/bin/tiffinfo", "/usr/bin/identify", "/usr/bin/sha1sum"}))
        GTEST_SKIP() << "judges missing";
    const std::string file = At("pages.tif");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "120x80", "xc:red", "xc:green", "xc:blue",
                                    "-compress", "none", file}));
    const std::string sha = Sha1(file);
    const std::uintmax_t size = std::filesystem::file_size(file);
    bool ask = true;
    UInt8 stop = 0;
    pv::files::InjectWriteFailureAfter(SInt64(size / 3 + size / 6));
    EXPECT_FALSE(Dorotatespecrec(FileSandbox::Spec(file), kDrehenrechts, false, ask, false, stop));
    pv::files::ClearWriteFailureInjection();
    EXPECT_EQ(Sha1(file), sha);
    EXPECT_EQ(FileSandbox::List(dir_), (Names{"pages.tif"})) << "no temporary file stays";
    EXPECT_TRUE(Dorotatespecrec(FileSandbox::Spec(file), kDrehenrechts, false, ask, false, stop));
    const std::string info = Tool({"/usr/bin/tiffinfo", file});
    std::size_t pages = 0;
    for (std::size_t at = info.find("TIFF Directory"); at != std::string::npos;
         at = info.find("TIFF Directory", at + 1))
        ++pages;
    EXPECT_EQ(pages, 3u);
    EXPECT_EQ(Tool({"/usr/bin/identify", "-format", "%wx%h %[pixel:p{0,0}];", file}),
              "80x120 srgb(255,0,0);80x120 srgb(0,128,0);80x120 srgb(0,0,255);");
    // A file of 1,024 bytes or less is left alone, and the run may go on.
    FileSandbox::Write(At("tiny.jpg"), "tiny");
    EXPECT_TRUE(Dorotatespecrec(FileSandbox::Spec(At("tiny.jpg")), kDrehenlinks, false, ask, false, stop));
    EXPECT_EQ(FileSandbox::Read(At("tiny.jpg")), "tiny");
}

// The Trash: the selected files and their side files go to
// $XDG_DATA_HOME/Trash/files with a .trashinfo each; their entries leave
// the browser and the entry that followed the last becomes selected.
TEST_F(BrowserFiles, TrashTakesFilesWithSideFilesAndSelectsTheFollower) {
    for (const char* n : {"a.jpg", "a.xmp", "b.jpg", "c.jpg", "d.jpg"}) FileSandbox::Write(At(n), n);
    Read();
    Select({"a.jpg", "b.jpg"});
    Browserdeletefiles(&browser_, 0, 0, 0);
    const std::string trash = box_.Path("data/Trash");
    EXPECT_EQ(FileSandbox::List(trash + "/files"), (Names{"a.jpg", "a.xmp", "b.jpg"}));
    EXPECT_EQ(FileSandbox::List(trash + "/info"), (Names{"a.jpg.trashinfo", "a.xmp.trashinfo", "b.jpg.trashinfo"}));
    const std::string info = FileSandbox::Read(trash + "/info/b.jpg.trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + At("b.jpg") + "\nDeletionDate=", 0), 0u) << info;
    EXPECT_EQ(FileSandbox::List(dir_), (Names{"c.jpg", "d.jpg"}));
    EXPECT_EQ(Selected(), (Names{"c.jpg"}));
    // Deleting at once: a file already gone loses its entry too; side files
    // stay.
    FileSandbox::Write(At("e.jpg"), "e");
    FileSandbox::Write(At("e.xmp"), "e");
    Read();
    Select({"c.jpg", "e.jpg"});
    std::filesystem::remove(At("c.jpg"));
    Browserdeletefiles(&browser_, 0, 1, 0);
    EXPECT_EQ(FileSandbox::List(dir_), (Names{"d.jpg", "e.xmp"}));
    EXPECT_EQ(Listed(), (Names{"d.jpg"}));
}

// A file the Trash does not take is reported and stays; it is deleted at
// once only when "browser trash instead delete" is off and the user says so.
TEST_F(BrowserFiles, ATrashFailureDeletesNothingUnlessTheSettingsAllow) {
    FileSandbox::Write(At("a.jpg"), "a");
    FileSandbox::Write(At("b.jpg"), "b");
    // The Trash cannot be made: a file where its folder would be.
    FileSandbox::Write(box_.Path("data/Trash"), "in the way");
    for (SInt32 setting : {1, 0}) {
        G_origingParameterPtr->Browsertrashinsteaddelete = setting;
        Read();
        Select({"a.jpg"});
        Browserdeletefiles(&browser_, 0, 0, 0);  // alert 513 answers its default: keep
        EXPECT_EQ(FileSandbox::List(dir_), (Names{"a.jpg", "b.jpg"})) << setting;
        EXPECT_EQ(Listed(), (Names{"a.jpg", "b.jpg"}));
    }
}

// The unassigned command numbers run their empty loop over files and
// folders (an empty folder too: a total of 0) and change no file; a command
// of the metadata commands not in this version says so and changes nothing.
TEST_F(BrowserFiles, UnassignedCommandsChangeNoFile) {
    if (!Tools({pvtool::kConvert, "/usr/bin/sha1sum"})) GTEST_SKIP() << "judges missing";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "40x30", "xc:orange", At("a.jpg")}));
    FileSandbox::Mkdir(At("sub"));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "40x30", "xc:teal", At("sub/b.png")}));
    FileSandbox::Mkdir(At("empty"));
    FileSandbox::Write(At("notes.txt"), "notes");
    auto sums = [this] {
        std::vector<std::string> out;
        for (const char* n : {"a.jpg", "sub/b.png", "notes.txt"}) out.push_back(Sha1(At(n)));
        out.push_back(std::to_string(FileSandbox::List(dir_).size()));
        return out;
    };
    const auto before = sums();
    Read();
    std::vector<SInt16> numbers{5, 64, 2, 62};
    for (SInt16 n = 13; n <= 19; ++n) numbers.push_back(n);
    for (SInt16 n = 27; n <= 29; ++n) numbers.push_back(n);
    for (SInt16 n = 39; n <= 43; ++n) numbers.push_back(n);
    for (SInt16 n : numbers) {
        for (const Names& sel : {Names{"a.jpg", "notes.txt", "sub"}, Names{"empty"}}) {
            Select(sel);
            Jpegsubmenu(&browser_, n, 0, nullptr);
            EXPECT_EQ(sums(), before) << "command " << n;
        }
    }
    // Command 10 sets both dates of the files, inside folders too, to their
    // modification dates.
    Select({"sub"});
    Jpegsubmenu(&browser_, 10, 0, nullptr);
    SInt64 created = 0, modified = 0;
    ASSERT_EQ(Dogetfiledate(FileSandbox::Spec(At("sub/b.png")), created, modified), noErr);
    EXPECT_EQ(created, modified);
}

// Sorting into folders by the stems of numbered names: IMG_0001 to 0003
// go into IMG (minimum 2), notes.txt and a stem met once stay; a folder of
// that name already there is used.
TEST_F(BrowserFiles, SortingMovesNumberedSeriesIntoTheirFolders) {
    G_origingParameterPtr->Browsersortmincount = 2;
    G_origingParameterPtr->Browsersortcomparelength = 0;
    for (const char* n : {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg", "notes.txt", "DSC-17.jpg", "trip 1.png",
                          "trip 2.png"})
        FileSandbox::Write(At(n), n);
    FileSandbox::Mkdir(At("trip "));
    FileSandbox::Write(At("trip /old.png"), "old");
    Read();
    Select({"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg", "notes.txt", "DSC-17.jpg", "trip 1.png", "trip 2.png"});
    Browserdosort(&browser_);
    EXPECT_EQ(FileSandbox::List(dir_), (Names{"DSC-17.jpg", "IMG", "notes.txt", "trip "}));
    EXPECT_EQ(FileSandbox::List(At("IMG")), (Names{"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"}));
    EXPECT_EQ(FileSandbox::List(At("trip ")), (Names{"old.png", "trip 1.png", "trip 2.png"}));
}

// The THM and XMP side files go with the files sorted into a folder, also
// when they are listed and selected themselves; nothing stays behind.
TEST_F(BrowserFiles, SortingTakesTheSideFilesAlong) {
    G_origingParameterPtr->Browsersortmincount = 2;
    G_origingParameterPtr->Browsersortcomparelength = 0;
    const Names alle{"IMG_0001.CR2", "IMG_0001.XMP", "IMG_0002.CR2", "IMG_0002.THM"};
    for (const std::string& n : alle) FileSandbox::Write(At(n), n);
    Read();
    for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster) e->Markiert = 1;
    const UInt64 vorher = pv::alerts::ReportCount();
    Browserdosort(&browser_);
    EXPECT_EQ(pv::alerts::ReportCount(), vorher) << "no error";
    EXPECT_EQ(FileSandbox::List(dir_), Names{"IMG"});
    EXPECT_EQ(FileSandbox::List(At("IMG")), alle);
    for (const std::string& n : alle) EXPECT_EQ(FileSandbox::Read(At("IMG/" + n)), n);
}

// The compare length counts characters, not bytes: a stem of accented
// letters is cut between two of them, and the folder's name is whole UTF-8.
TEST_F(BrowserFiles, TheCompareLengthCutsStemsBetweenCharacters) {
    G_origingParameterPtr->Browsersortmincount = 2;
    G_origingParameterPtr->Browsersortcomparelength = 5;
    const std::string a = "Gr\xc3\xb6\xc3\x9f" "e_01.jpg", b = "Gr\xc3\xb6\xc3\x9f" "e_02.jpg";
    for (const std::string& n : {a, b}) FileSandbox::Write(At(n), n);
    Read();
    for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster) e->Markiert = 1;
    Browserdosort(&browser_);
    const std::string ordner = "Gr\xc3\xb6\xc3\x9f" "e";  // five characters, seven bytes
    EXPECT_EQ(FileSandbox::List(dir_), Names{ordner});
    EXPECT_EQ(FileSandbox::List(At(ordner)), (Names{a, b}));
}

// The new-folder dialog proposes what the selected names begin with: the
// full names (also past the short name's 63 bytes), cut between whole
// characters, without trailing "_" and "-".
TEST_F(BrowserFiles, TheNewFolderProposalIsTheSelectedNamesCommonBeginning) {
    const std::string lang = "a long common beginning of more than sixty-three bytes, then the number_";
    struct Fall {
        Names dateien;
        std::string vorschlag;
    };
    const Fall faelle[] = {
        {{"Gr\xc3\xb6\xc3\x9f" "e.jpg", "Gr\xc3\xbc" "n.jpg"}, "Gr"},
        {{lang + "1.jpg", lang + "2.jpg"}, lang.substr(0, lang.size() - 1)},
        {{"trip-1.png", "trip-2.png", "tram.png"}, "tr"},
        {{"x.png", "y.png"}, ""},
    };
    for (const Fall& f : faelle) {
        std::filesystem::remove_all(dir_);
        FileSandbox::Mkdir(dir_);
        for (const std::string& n : f.dateien) FileSandbox::Write(At(n), n);
        Read();
        for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster) e->Markiert = 1;
        EXPECT_EQ(pv::browser::Neuerordnervorschlag(browser_), f.vorschlag) << f.dateien[0];
    }
}

// New folders: untitled, then untitled 2; the numbering folder once. The
// rename dialog takes a checked name only and never replaces.
TEST_F(BrowserFiles, NewFoldersAndRenaming) {
    Read();
    Browserneuerordner(&browser_);
    Browserneuerordner(&browser_);
    Browserneuersortordner(&browser_);
    Browserneuersortordner(&browser_);
    Str255 base, sort;
    Stringholen(644, base);
    Stringholen(953, sort);
    EXPECT_EQ(FileSandbox::List(dir_), (Names{sort.str(), base.str(), base.str() + " 2"}));
    FileSandbox::Write(At("a.jpg"), "a");
    FileSandbox::Write(At("b.jpg"), "b");
    for (const char* typed : {"x/y", "b.jpg", "c.jpg"}) {
        pv::ui::driver::SetHeadlessAnswerObserver([typed](DialogRef d) { SetDialogItemTextUtf8(d, 4, typed); });
        pv::ui::driver::AnswerNextModal(1);
        FSSpec f = FileSandbox::Spec(At("a.jpg"));
        const OSErr err = Browserfilerename(f);
        EXPECT_EQ(err == noErr, std::string(typed) == "c.jpg") << typed;
    }
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(FileSandbox::Read(At("b.jpg")), "b");
    EXPECT_EQ(FileSandbox::Read(At("c.jpg")), "a");
    // The side files take the new name with their own extensions.
    FileSandbox::Write(At("IMG_2.CR2"), "raw");
    FileSandbox::Write(At("IMG_2.THM"), "thm");
    FileSandbox::Write(At("IMG_2.XMP"), "xmp");
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) { SetDialogItemTextUtf8(d, 4, "Beach"); });
    pv::ui::driver::AnswerNextModal(1);
    FSSpec raw = FileSandbox::Spec(At("IMG_2.CR2"));
    EXPECT_EQ(Browserfilerename(raw), noErr);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(FileSandbox::Read(At("Beach")), "raw");
    EXPECT_EQ(FileSandbox::Read(At("Beach.THM")), "thm");
    EXPECT_EQ(FileSandbox::Read(At("Beach.XMP")), "xmp");
}

// A new folder joins the open tree row of the shown folder at its place in
// name order, past the open rows of the children before it; a closed row
// gets no child row.
TEST_F(BrowserFiles, ANewFolderJoinsTheOpenTreeRowInNameOrder) {
    for (const char* d : {"alpha", "alpha/inner", "zulu"}) FileSandbox::Mkdir(At(d));
    Read();
    Browserrec::Ordnerzeile oben;
    oben.Vrefnum = browser_.Ordnervol;
    oben.Dirid = browser_.Ordnerid;
    oben.Spec = FileSandbox::Spec(dir_);
    oben.Anzeigename = "pics";
    oben.Hatunterordner = oben.Gelesen = 1;
    browser_.Ordnerzeilen = {oben};
    bool hat = false;
    ASSERT_EQ(pv::browser::Unterordnereinlesen(browser_, 0, 0, hat), noErr);
    ASSERT_EQ(browser_.Ordnerzeilen.size(), 3u);
    ASSERT_EQ(pv::browser::Unterordnereinlesen(browser_, 1, 0, hat), noErr);  // alpha opened: inner below it
    auto rows = [this] {
        Names out;
        for (const auto& z : browser_.Ordnerzeilen) out.push_back(std::to_string(z.Ebene) + z.Anzeigename);
        return out;
    };
    ASSERT_EQ(rows(), (Names{"0pics", "1alpha", "2inner", "1zulu"}));
    Browserneuerordner(&browser_);
    Str255 base;
    Stringholen(644, base);
    EXPECT_EQ(rows(), (Names{"0pics", "1alpha", "2inner", "1" + base.str(), "1zulu"}));
    EXPECT_EQ(browser_.Ordnerzeilen[3].Art, 10);
    // Closed: only the files change.
    browser_.Ordnerzeilen.resize(1);
    Browserneuerordner(&browser_);
    EXPECT_EQ(rows(), (Names{"0pics"}));
    EXPECT_TRUE(FileSandbox::Exists(At(base.str() + " 2")));
}

// The metadata tool's listing: a label loses its trailing blanks, the value
// keeps its leading blank and its own colons; a line without ":" is a label
// alone; long parts stop at 255 bytes, never inside a character.
TEST(ToolListing, LinesSplitAtTheirFirstColon) {
    const std::string text = "[EXIF]  Make   : Camera: X\r\rno colon\n" + std::string(254, 'a') + "\xC3\xA9:v\r";
    const auto lines = pv::browser::Werkzeuglistezerlegen(text.data(), text.size());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].label.str(), "[EXIF]  Make");
    EXPECT_EQ(lines[0].wert.str(), " Camera: X");
    EXPECT_FALSE(lines[1].hatwert);
    EXPECT_EQ(lines[1].label.str(), "no colon");
    EXPECT_EQ(lines[2].label.str(), std::string(254, 'a'));
    std::string many;
    for (int i = 0; i < 400; ++i) many += "k: v\r";
    EXPECT_EQ(pv::browser::Werkzeuglistezerlegen(many.data(), many.size()).size(), 299u);
}

}  // namespace
