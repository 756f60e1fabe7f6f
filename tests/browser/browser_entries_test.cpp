// Reading a folder into browser entries and sorting them: which items are
// listed, hidden and in which order, what reading changes on disk (nothing,
// except the dates the user asks to correct), and the sort keys.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/process.h"
#include "browser/BrowserEntries.h"
#include "browser/EntrySorting.h"
#include "browser/PreviewStore.h"
#include "platform/corefoundation/CFString.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"

namespace {

using pvtest::FileSandbox;
using Names = std::vector<std::string>;

// A Parameterrec change undone at the end of a test.
class BrowserEntriesSettings {
public:
    // Copies the whole record by value, so a test may change fields through * or -> without noting
    // which; the destructor writes the copy back over the same global record.
    BrowserEntriesSettings() : saved_(*G_origingParameterPtr) {}
    ~BrowserEntriesSettings() { *G_origingParameterPtr = saved_; }
    Parameterrec& operator*() { return *G_origingParameterPtr; }
    Parameterrec* operator->() { return G_origingParameterPtr; }

private:
    Parameterrec saved_;
};

// Follows the Naechster links and ignores Eintraganzahl, so a test can check the stored count
// against the chain independently.
Names ListedNames(const Browserrec& b) {
    Names out;
    for (const Browserdateirec* e = b.Dateieintraege; e; e = e->Naechster) out.push_back(e->Dateiname.str());
    return out;
}

// Compares the name exactly, case included, and gives null when no entry has it. The pointer leads
// into the browser's list, so one taken before another Read() must not be used after it: Read()
// drops the old list first.
const Browserdateirec* Find(const Browserrec& b, const std::string& name) {
    for (const Browserdateirec* e = b.Dateieintraege; e; e = e->Naechster)
        if (e->Dateiname.str() == name) return e;
    return nullptr;
}

// An ASSERT in a helper returns from the helper alone: if utimes fails, the test is marked as
// failed but its body goes on.
void SetMtime(const std::string& path, std::time_t t) {
    // The first element is the access time, the second the modification time; both get the same
    // whole second.
    const struct timeval times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimes(path.c_str(), times), 0) << path;
}

// Builds a moment in local time, which is how a date without a zone, such as DateTimeOriginal
// below, is compared. The fields need shifting: 2004, 5, 6 becomes tm_year 104, tm_mon 4, tm_mday
// 6.
std::time_t LocalMoment(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // -1 leaves mktime to find out whether summer time applies on that date; 0 would move summer
    // dates by an hour where the zone has summer time.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

class BrowserEntries : public ::testing::Test {
protected:
    // Declaration order matters: folder_ is built from box_, so box_ has to come first.
    // Destruction runs the other way round, so the settings are restored before the sandbox goes.
    FileSandbox box_;
    BrowserEntriesSettings settings_;
    std::string folder_ = box_.Path("work/folder");
    Browserrec browser_;

    void SetUp() override {
        FileSandbox::Mkdir(folder_);
        // Fixes the settings that the reading tests depend on, so that a result does not vary with
        // the values found in the global record. Tests then switch on just what they examine.
        settings_->Browsershowhiddenfiles = 0;
        settings_->Browserfilewithpercentisinvisible = 0;
        settings_->Browserfilewithtildeisinvisible = 0;
        settings_->Browsercorrectbaddates = 0;
        settings_->Browsercorrectbeforeyear = 1990;
        settings_->Browsernumbersorting = 0;
        settings_->Browsersortposition = 0;
        // These strings lie behind another global pointer than the record settings_ saves, so they
        // are cleared before each test instead of being restored after it.
        for (SInt16 slot : {27, 59, 62}) G_prefstrptr->str[slot].clear();
    }
    void TearDown() override {
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        Browsertemploeschen(&browser_);
    }
    // Can be called again after a change of settings, because the old list is emptied first and
    // entries do not pile up. The name "x" stands for any item inside the folder: just the volume
    // number of its spec is used.
    void Read() {
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        Browsercatalog(FileSandbox::Spec(folder_ + "/x").vRefNum, FileSandbox::DirID(folder_), &browser_, true);
    }
    std::string At(const std::string& name) const { return folder_ + "/" + name; }
};

// A folder of every kind of item that the reading rules single out, read
// with the settings of each row: what is listed, in name order with folders
// first.
TEST_F(BrowserEntries, FolderFixturesListHideAndSort) {
    FileSandbox::Mkdir(At("Beta folder"));
    // This folder and the next appear in no row's list, not even with hidden files shown, yet both
    // are in the expected Getfilesindir counts.
    FileSandbox::Mkdir(At("Trash"));
    FileSandbox::Mkdir(At("Temporary Items"));
    FileSandbox::Write(At("alpha.jpg"), "x");
    FileSandbox::Write(At("IMG_10.JPG"), "x");
    // Together with IMG_10.JPG this tells the two orders apart: as text "1" comes before "9", so
    // IMG_10 is first; as numbers 9 comes before 10.
    FileSandbox::Write(At("IMG_9.JPG"), "x");
    FileSandbox::Write(At(".hidden.jpg"), "x");
    FileSandbox::Write(At("%percent.jpg"), "x");
    FileSandbox::Write(At("tilde.jpg~"), "x");
    FileSandbox::Write(At("shot.NEF"), "x");
    FileSandbox::Write(At("side.XMP"), "x");
    FileSandbox::Write(At("track.kml"), "x");
    FileSandbox::Write(At("setup.INF"), "x");
    // Here the mark starts at offset 20, and the whole file is just 73 bytes long (20 + 13 + 40).
    FileSandbox::Write(At("clip.MOD"), std::string(20, '\0') + "JVC camcorder" + std::string(40, '\0'));
    FileSandbox::Write(At("plain.MOD"), std::string(80, '\0') + "JVC");  // mark beyond the first 80 bytes
    // The link texts are relative and so resolve against the folder that holds the link.
    // "gone.jpg" is never created, which makes the second link dangling: no row lists it, though
    // the first row's count includes it.
    ASSERT_EQ(symlink("alpha.jpg", At("link to alpha").c_str()), 0);
    ASSERT_EQ(symlink("gone.jpg", At("dangling link").c_str()), 0);
    ASSERT_EQ(symlink("Beta folder", At("link to beta").c_str()), 0);

    struct Row {
        const char* what;
        bool hidden, raw, percent, tilde, numbers;
        const char* ignore1;
        const char* only;
        Names listed;
        SInt32 counted;  // Getfilesindir: no fixed extensions, raw or alias rules; "%" and "~" always hide
    };
    // The counts follow from the 18 items made above. The first row drops .hidden.jpg,
    // %percent.jpg and tilde.jpg~, giving 15; with hidden files shown all 18 count. Ignoring MOD
    // takes clip.MOD and plain.MOD off the 15, giving 13. With NEF alone, shot.NEF remains beside
    // the three folders and the link to a folder, giving 5: folders are not subject to that list.
    const Row rows[] = {
        {"defaults", false, true, false, false, false, "", "",
         {"Beta folder", "link to beta", "%percent.jpg", "alpha.jpg", "clip.MOD", "IMG_10.JPG", "IMG_9.JPG",
          "link to alpha", "plain.MOD", "shot.NEF", "tilde.jpg~"},
         15},
        {"hidden files shown", true, true, false, false, false, "", "",
         {"Beta folder", "link to beta", "%percent.jpg", ".hidden.jpg", "alpha.jpg", "clip.MOD", "IMG_10.JPG",
          "IMG_9.JPG", "link to alpha", "plain.MOD", "shot.NEF", "tilde.jpg~"},
         18},
        {"no raw, percent and tilde invisible, number order", false, false, true, true, true, "", "",
         {"Beta folder", "link to beta", "alpha.jpg", "clip.MOD", "IMG_9.JPG", "IMG_10.JPG", "link to alpha",
          "plain.MOD"},
         15},
        {"ignore list 1 hides MOD", false, true, false, false, false, "MOD", "",
         {"Beta folder", "link to beta", "%percent.jpg", "alpha.jpg", "IMG_10.JPG", "IMG_9.JPG", "link to alpha",
          "shot.NEF", "tilde.jpg~"},
         13},
        {"ignore list 3: only NEF", false, true, false, false, false, "", "NEF",
         {"Beta folder", "link to beta", "shot.NEF"},
         5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row sets all the switches again, so no row inherits anything from the one before
        // it. Whether raw files are shown is a field of the browser, not of the settings record.
        settings_->Browsershowhiddenfiles = r.hidden;
        settings_->Browserfilewithpercentisinvisible = r.percent;
        settings_->Browserfilewithtildeisinvisible = r.tilde;
        settings_->Browsernumbersorting = r.numbers;
        G_prefstrptr->str[27] = Str255(r.ignore1);
        G_prefstrptr->str[62] = Str255(r.only);
        browser_.Rawanzeigen = r.raw;
        Read();
        EXPECT_EQ(ListedNames(browser_), r.listed);
        // Folders and links count as entries too, so the stored count must equal the length of the
        // whole list.
        EXPECT_EQ(browser_.Eintraganzahl, SInt32(r.listed.size()));
        EXPECT_EQ(Getfilesindir(FileSandbox::DirID(folder_), 0), r.counted);
    }

    // The last row left the NEF filter in slot 62. Unless it is cleared, the next read would not
    // list clip.MOD and the lookups below would find nothing.
    settings_->Browserfilewithpercentisinvisible = 0;
    settings_->Browserfilewithtildeisinvisible = 0;
    G_prefstrptr->str[27].clear();
    G_prefstrptr->str[62].clear();
    browser_.Rawanzeigen = true;
    Read();
    // The camcorder file is a movie under its own name; nothing was renamed.
    ASSERT_NE(Find(browser_, "clip.MOD"), nullptr);
    EXPECT_EQ(Find(browser_, "clip.MOD")->Dateityp, OSType(0x4D504547) /* 'MPEG' */);
    EXPECT_NE(Find(browser_, "plain.MOD")->Dateityp, OSType(0x4D504547) /* 'MPEG' */);
    EXPECT_TRUE(FileSandbox::Exists(At("clip.MOD")));
    // The type comes from the file's content and goes into the entry; a file with the matching
    // extension must not appear on disk.
    EXPECT_FALSE(FileSandbox::Exists(At("clip.MPG")));
    // Links: a file link names its target; a folder link lists as a folder.
    const Browserdateirec* link = Find(browser_, "link to alpha");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Aliasflag, 1);
    EXPECT_EQ(link->Eintragsart, 0);
    EXPECT_EQ(link->Aliasname.str(), "alpha.jpg");
    // Name and folder number together locate the target; here the target lies in the same folder
    // as the link.
    EXPECT_EQ(link->Aliaszielordner, FileSandbox::DirID(folder_));
    // A link to a folder gets the kind of a folder, which is why the rows above list it among the
    // folders and not among the files.
    EXPECT_EQ(Find(browser_, "link to beta")->Eintragsart, 1);
    EXPECT_EQ(Find(browser_, "link to beta")->Keinbild, 1);
    const Browserdateirec* folder = Find(browser_, "Beta folder");
    EXPECT_EQ(folder->Eigeneordnerid, FileSandbox::DirID(At("Beta folder")));
    // After reading, the folder's item count is -1, a value no real count can have, so it cannot
    // be confused with the 0 of an empty folder.
    EXPECT_EQ(folder->Dateianzahl, -1);
    // Index lookups and the name test.
    EXPECT_EQ(Browserdateiptrmitindexholen(&browser_, 0), browser_.Dateieintraege);
    EXPECT_EQ(Browserdateiptrmitindexholen(&browser_, -1), nullptr);
    EXPECT_EQ(Browserdateiptrmitindexholen(&browser_, browser_.Eintraganzahl), nullptr);
    EXPECT_NE(Browserdateiptrmitindexholen(&browser_, browser_.Eintraganzahl - 1), nullptr);
    // The name test ignores case, unlike Find above. "gone.jpg" is merely the target text of the
    // dangling link, so it does not count as present.
    EXPECT_TRUE(Browserdateinamevorhanden(&browser_, Str255("ALPHA.JPG")));
    EXPECT_FALSE(Browserdateinamevorhanden(&browser_, Str255("gone.jpg")));

    // Sorted by name part with "browser sort position" 0 every entry ties:
    // read in the order E1, E2, E3, E4 they list as E1, E4, E3, E2.
    const std::string ties = box_.Path("work/ties");
    FileSandbox::Mkdir(ties);
    for (const char* n : {"E1", "E2", "E3", "E4"}) FileSandbox::Write(ties + "/" + n, "x");
    // Read() would scan folder_, so for this other folder the list is emptied by hand before the
    // catalog call.
    Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
    // With position 0 the compared name part is empty for all four names, hence the ties. E2 goes
    // behind the head E1, E3 goes behind E1 and in front of E2, and E4 in front of E3.
    browser_.Sortierart = 9;
    Browsercatalog(0, FileSandbox::DirID(ties), &browser_, false);
    EXPECT_EQ(ListedNames(browser_), (Names{"E1", "E4", "E3", "E2"}));
}

// A folder large enough for its items' statuses to be read ahead and with
// names whose listing order is not their sort order: the catalog holds, in
// order, the entries that reading each item on its own and inserting it
// with Einsortieren gives.
TEST_F(BrowserEntries, ALargeFolderListsWhatItsItemsGiveOneByOne) {
    // The prefixes differ in case alone. In byte order all "IMG_" names come before all "Img_"
    // names, but the listing ignores case, so the two orders disagree.
    const char* prefixes[] = {"IMG_", "Img_", "img_"};
    for (int i = 0; i < 300; ++i) {
        // 37 and 300 share no factor, so each number from 0 to 299 occurs once and no two names
        // clash even when case is ignored. i = 0, 1, 2 give IMG_0.jpg, Img_37.jpg and img_74.jpg,
        // the files singled out below.
        const std::string name = prefixes[i % 3] + std::to_string((i * 37) % 300) + ".jpg";
        // File i is i bytes long, and the dates set next also differ from file to file, so an
        // entry that got the status of another file shows up in the comparison.
        FileSandbox::Write(At(name), std::string(std::size_t(i), 'x'));
        SetMtime(At(name), std::time_t(1'500'000'000) + (i * 7919) % 1000);
    }
    FileSandbox::Mkdir(At("Sub A"));
    FileSandbox::Mkdir(At("sub b"));
    ASSERT_EQ(symlink("IMG_0.jpg", At("link.jpg").c_str()), 0);
    // Without write permission the file must read as locked: Gesperrt is expected to be 1 below.
    chmod(At("Img_37.jpg").c_str(), 0444);
    FSSpec labelled = FileSandbox::Spec(At("img_74.jpg"));
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&labelled, &info), noErr);
    // The label number sits in bits 1 to 3 of the Finder flags: 0x0006 shifted right by one is 3,
    // the Etikett expected below. The flags are read first and combined with OR so that the other
    // bits survive.
    info.fdFlags = UInt16(info.fdFlags | 0x0006);
    ASSERT_EQ(FSpSetFInfo(&labelled, &info), noErr);
    for (bool numbers : {false, true}) {
        SCOPED_TRACE(numbers ? "number order" : "name order");
        settings_->Browsernumbersorting = numbers;
        browser_.Sortierart = 1;
        browser_.Ordnerzuerst = 1;
        Read();
        // The comparison list needs the same sort key and folder setting as browser_, or the two
        // orders could differ for reasons that have nothing to do with reading.
        Browserrec single;
        single.Sortierart = 1;
        single.Ordnerzuerst = 1;
        std::vector<std::string> listing;
        // Names beginning with "._" are left out because the catalog's expected 303 entries have
        // no place for them.
        for (const auto& item : std::filesystem::directory_iterator(folder_))
            if (item.path().filename().string().rfind("._", 0) != 0) listing.push_back(item.path().filename());
        // directory_iterator gives no particular order. Sorting by bytes makes the order of
        // insertion repeatable, and it still differs from the order the list must end up in.
        std::sort(listing.begin(), listing.end());
        // Eintragerzeugen can give null for an item, which is then passed over; otherwise the
        // entry goes to the list of single.
        for (const std::string& n : listing)
            if (Browserdateirec* e = pv::browser::Eintragerzeugen(At(n))) Einsortieren(&single, e, false);
        // 300 pictures, two folders and one link.
        ASSERT_EQ(browser_.Eintraganzahl, 303);
        EXPECT_EQ(ListedNames(browser_), ListedNames(single));
        const Browserdateirec* a = browser_.Dateieintraege;
        // Walks both lists in step and stops at the end of the shorter one; a difference in length
        // is caught by the comparison of names just before.
        for (const Browserdateirec* b = single.Dateieintraege; a && b; a = a->Naechster, b = b->Naechster) {
            SCOPED_TRACE(b->Dateiname.str());
            EXPECT_EQ(a->Eintragsart, b->Eintragsart);
            EXPECT_EQ(a->Aliasflag, b->Aliasflag);
            EXPECT_EQ(a->Aliasname.str(), b->Aliasname.str());
            EXPECT_EQ(a->Etikett, b->Etikett);
            EXPECT_EQ(a->Elternordnerid, b->Elternordnerid);
            EXPECT_EQ(a->Eigeneordnerid, b->Eigeneordnerid);
            EXPECT_EQ(a->Datengroesse, b->Datengroesse);
            EXPECT_EQ(a->Ressourcengroesse, b->Ressourcengroesse);
            EXPECT_EQ(a->Erstelldatum, b->Erstelldatum);
            EXPECT_EQ(a->Aenderungsdatum, b->Aenderungsdatum);
            EXPECT_EQ(a->Gesperrt, b->Gesperrt);
            EXPECT_EQ(a->Dateityp, b->Dateityp);
            EXPECT_EQ(a->Erzeuger, b->Erzeuger);
            EXPECT_EQ(a->Keinbild, b->Keinbild);
            EXPECT_EQ(pv::files::UniView(a->Unicodename), pv::files::UniView(b->Unicodename));
        }
        EXPECT_EQ(Find(browser_, "Img_37.jpg")->Gesperrt, 1);
        EXPECT_EQ(Find(browser_, "img_74.jpg")->Etikett, 3);
        // TearDown clears browser_ alone, so this second list has to be emptied here in each
        // round.
        Browserlisteloeschen(single.Dateieintraege, single.Eintraganzahl);
    }
    chmod(At("Img_37.jpg").c_str(), 0644);
}

// Sizes and dates beyond 32 bits: a file of 5 GiB (sparse) and one dated
// 2045 keep their values.
TEST_F(BrowserEntries, SizesAndDatesAreSixtyFourBit) {
    const std::string big = At("big.raw");
    FileSandbox::Write(big, "x");
    // Extends the file without writing data. 5 GiB is 5368709120 bytes; cut to 32 bits it would
    // read as 1073741824, that is 1 GiB. The LL suffix keeps the shift itself from overflowing an
    // int.
    ASSERT_EQ(truncate(big.c_str(), 5LL << 30), 0);
    const std::string late = At("late.jpg");
    FileSandbox::Write(late, "x");
    const std::time_t moment = LocalMoment(2045, 6, 1, 12, 0, 0);
    SetMtime(late, moment);
    Read();
    ASSERT_NE(Find(browser_, "big.raw"), nullptr);
    EXPECT_EQ(Find(browser_, "big.raw")->Datengroesse, UInt64(5) << 30);
    ASSERT_NE(Find(browser_, "late.jpg"), nullptr);
    // Entry dates count seconds from 1904, so they are converted before being compared with a
    // time_t.
    EXPECT_EQ(pv::browser::Zeit1904nachunix(Find(browser_, "late.jpg")->Aenderungsdatum), moment);
    // An unsigned 32-bit count from 1904 runs out in February 2040, so a date in 2045 must exceed
    // it.
    EXPECT_GT(Find(browser_, "late.jpg")->Aenderungsdatum, SInt64(UINT32_MAX));
}

// A JPEG dated 1980 whose EXIF (written by exiftool) says 2004 gets 2004 as
// its dates only with "browser correct bad dates" on; a PNG, a JPEG without
// EXIF date and one dated in the limit year (1990) keep theirs; without the
// setting nothing changes on disk.
TEST_F(BrowserEntries, BadDatesAreCorrectedOnlyWhenAsked) {
    if (access("/usr/bin/exiftool", X_OK) != 0 || access("/usr/bin/cjpeg", X_OK) != 0) GTEST_SKIP();
    const std::string ppm = box_.Path("work/grey.ppm");
    // The smallest useful picture: 2 by 2 pixels of three bytes each make the 12 bytes after the
    // header.
    FileSandbox::Write(ppm, std::string("P6 2 2 255\n") + std::string(12, '\x80'));
    const std::string old = At("old.jpg"), plain = At("plain.jpg"), png = At("old.png");
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/cjpeg", "-outfile", old, ppm}).Ok());
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/cjpeg", "-outfile", plain, ppm}).Ok());
    // exiftool rewrites the file and so changes its date, which is why SetMtime comes later.
    // -overwrite_original keeps it from leaving a backup copy in the folder under test.
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/exiftool", "-q", "-overwrite_original",
                                    "-DateTimeOriginal=2004:05:06 07:08:09", old})
                    .Ok());
    FileSandbox::Write(png, "not really");
    const std::time_t y1980 = LocalMoment(1980, 3, 1, 10, 0, 0), y2004 = LocalMoment(2004, 5, 6, 7, 8, 9);
    for (const std::string& p : {old, plain, png}) SetMtime(p, y1980);
    // Dated in the limit year itself: not before it, so kept.
    const std::string edge = At("edge.jpg");
    // The copy carries the EXIF date of 2004 along, so its file date alone decides that it is
    // kept. Copying gives a new file date, so the 1990 date is set afterwards.
    std::filesystem::copy_file(old, edge);
    const std::time_t y1990 = LocalMoment(1990, 6, 1, 12, 0, 0);
    SetMtime(edge, y1990);

    struct stat st {};
    // SetUp left the correction off, so this first read must leave both the file and its entry at
    // 1980.
    Read();
    ASSERT_EQ(stat(old.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, y1980) << "reading changed nothing";
    EXPECT_EQ(pv::browser::Zeit1904nachunix(Find(browser_, "old.jpg")->Aenderungsdatum), y1980);

    settings_->Browsercorrectbaddates = 1;
    Read();
    // st still holds the values from before the second read, so the file is queried again.
    ASSERT_EQ(stat(old.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, y2004);
    // The entry made by the same read already shows the corrected date, as modification and as
    // creation date; no further read is needed.
    EXPECT_EQ(pv::browser::Zeit1904nachunix(Find(browser_, "old.jpg")->Aenderungsdatum), y2004);
    EXPECT_EQ(pv::browser::Zeit1904nachunix(Find(browser_, "old.jpg")->Erstelldatum), y2004);
    for (const std::string& p : {plain, png}) {
        ASSERT_EQ(stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtime, y1980) << p;
    }
    ASSERT_EQ(stat(edge.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, y1990) << "a date in the limit year is no bad date";
    // exiftool reads the file's date as we wrote it.
    pvtest::ProcessOptions capture;
    capture.out = pvtest::Stream::Capture();
    const pvtest::ProcessResult r =
        pvtest::RunProcess({"/usr/bin/exiftool", "-s3", "-d", "%Y:%m:%d %H:%M:%S", "-FileModifyDate", old}, capture);
    // The date is 19 characters long; cutting there drops the line end that exiftool prints after
    // it.
    EXPECT_EQ(r.out.substr(0, 19), "2004:05:06 07:08:09");
}

TEST_F(BrowserEntries, DateInfoAndCameraCard) {
    FileSandbox::Mkdir(At("sub"));
    FileSandbox::Write(At("a.jpg"), "x");
    ASSERT_EQ(symlink("a.jpg", At("l").c_str()), 0);
    struct Case {
        const char* name;
        SInt32 kind;
        bool alias;
    } const cases[] = {{"sub", 1, false}, {"a.jpg", 0, false}, {"l", 0, true}};
    for (const Case& c : cases) {
        FSSpec spec = FileSandbox::Spec(At(c.name));
        // Starts from a kind that no case expects, so a call that reported success without setting
        // it would be noticed.
        SInt32 kind = -1;
        bool alias = false;
        ASSERT_EQ(Dateinfoholen(spec, kind, alias), noErr) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_EQ(alias, c.alias) << c.name;
        // For a folder the spec itself is changed: parID becomes the folder's own number instead
        // of its parent's. That is why each case builds a fresh spec.
        if (c.kind == 1) EXPECT_EQ(spec.parID, FileSandbox::DirID(At("sub")));
    }
    FSSpec missing = FileSandbox::Spec(At("missing"));
    // 7 is an arbitrary mark: after a failed call it must still be there, as the kind is not
    // touched on error.
    SInt32 kind = 7;
    bool alias = false;
    EXPECT_NE(Dateinfoholen(missing, kind, alias), noErr);
    EXPECT_EQ(kind, 7);

    Read();
    EXPECT_FALSE(browser_.Dcimvolume);
    // An empty folder lists nothing.
    const std::string empty = box_.Path("work/empty");
    FileSandbox::Mkdir(empty);
    Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
    Browsercatalog(0, FileSandbox::DirID(empty), &browser_, false);
    EXPECT_EQ(browser_.Eintraganzahl, 0);
    EXPECT_EQ(browser_.Dateieintraege, nullptr);
}

// ---- Sorting

// An entry as the scan makes it: with the string object of its name.
Browserdateirec* Entry(const std::string& name, SInt16 kind = 0) {
    auto* e = new Browserdateirec;
    e->Dateiname = Str63(name);
    e->Eintragsart = kind;
    e->Namecfstring = CFStringCreateWithPascalString(kCFAllocatorDefault, e->Dateiname, kCFStringEncodingMacRoman);
    return e;
}

// Sorting needs no files: entries are made in memory and inserted directly, so there is no sandbox
// and just the two settings that affect order are fixed.
class EntrySorting : public ::testing::Test {
protected:
    BrowserEntriesSettings settings_;
    Browserrec browser_;
    void SetUp() override {
        settings_->Browsernumbersorting = 0;
        settings_->Browsersortposition = 0;
    }
    void TearDown() override { Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl); }
    void Clear() { Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl); }
};

// Entries that all compare equal, inserted E1, E2, E3, E4, list as E1, E4,
// E3, E2 (the head gives way only to an entry strictly below it); the batch
// inserter of the folder scan gives the same order.
TEST_F(EntrySorting, TiesListAsE1E4E3E2) {
    // Keys 9 and 10 compare a name part, which is empty at position 0, so all entries tie. Key 0
    // does not sort at all and keeps the order of insertion.
    for (SInt32 key : {9, 10, 0}) {
        SCOPED_TRACE(key);
        browser_.Sortierart = key;
        browser_.Ordnerzuerst = 1;
        const Names expected = key == 0 ? Names{"E1", "E2", "E3", "E4"} : Names{"E1", "E4", "E3", "E2"};
        Clear();
        for (const char* n : {"E1", "E2", "E3", "E4"}) Einsortieren(&browser_, Entry(n), false);
        EXPECT_EQ(ListedNames(browser_), expected);
        Clear();
        {
            // The block ends the inserter's life before the list is looked at; KeysAndDirections
            // finishes the batch with Abschliessen() instead.
            pv::browser::Einsortierer batch(&browser_);
            for (const char* n : {"E1", "E2", "E3", "E4"}) batch.Einfuegen(Entry(n), false);
        }
        EXPECT_EQ(ListedNames(browser_), expected);
        EXPECT_EQ(browser_.Eintraganzahl, 4);
    }
}

TEST_F(EntrySorting, KeysAndDirections) {
    struct Entryspec {
        const char* name;
        SInt16 kind;
        SInt32 rating;
        UInt8 label;
        SInt64 created;
        UInt64 size;
    };
    // The fields are chosen so that the keys give different orders. Both folders have size 0, and
    // "b folder" is inserted first, so under the size key the tie rule leaves it ahead of "a
    // folder".
    const std::vector<Entryspec> entries = {
        {"IMG_10.JPG", 0, 3, 2, 300, 50}, {"IMG_9.JPG", 0, 5, 0, 100, 10}, {"b folder", 1, 0, 0, 50, 0},
        {"a folder", 1, 0, 0, 60, 0},     {"zz.png", 0, 0, 6, 200, 99},
    };
    struct Row {
        const char* what;
        SInt32 key, descending, foldersFirst, numbers, position;
        Names order;
    };
    // Ratings run from high to low even when ascending: 5, 3, 0 gives IMG_9, IMG_10, zz. Labels
    // sort by rank, not number: labels 0, 6 and 2 have ranks 1, 3 and 6, so zz.png comes before
    // IMG_10.JPG. Descending turns the order round within folders and within files, but folders
    // stay in front.
    const Row rows[] = {
        {"name, folders first", 1, 0, 1, 0, 0, {"a folder", "b folder", "IMG_10.JPG", "IMG_9.JPG", "zz.png"}},
        {"name descending, folders still first", 1, 1, 1, 0, 0,
         {"b folder", "a folder", "zz.png", "IMG_9.JPG", "IMG_10.JPG"}},
        {"name with numbers", 1, 0, 1, 1, 0, {"a folder", "b folder", "IMG_9.JPG", "IMG_10.JPG", "zz.png"}},
        {"name, folders mixed", 1, 0, 0, 0, 0, {"a folder", "b folder", "IMG_10.JPG", "IMG_9.JPG", "zz.png"}},
        {"creation date", 2, 0, 0, 0, 0, {"b folder", "a folder", "IMG_9.JPG", "zz.png", "IMG_10.JPG"}},
        {"size", 4, 0, 1, 0, 0, {"b folder", "a folder", "IMG_9.JPG", "IMG_10.JPG", "zz.png"}},
        {"label rank then name", 5, 0, 1, 0, 0, {"a folder", "b folder", "IMG_9.JPG", "zz.png", "IMG_10.JPG"}},
        {"extension then name", 6, 0, 1, 0, 0, {"a folder", "b folder", "IMG_10.JPG", "IMG_9.JPG", "zz.png"}},
        {"rating then name", 7, 0, 1, 0, 0, {"a folder", "b folder", "IMG_9.JPG", "IMG_10.JPG", "zz.png"}},
        {"rating then creation", 8, 0, 1, 0, 0, {"b folder", "a folder", "IMG_9.JPG", "IMG_10.JPG", "zz.png"}},
        {"label rank then creation", 11, 0, 1, 0, 0, {"b folder", "a folder", "IMG_9.JPG", "zz.png", "IMG_10.JPG"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        settings_->Browsernumbersorting = r.numbers;
        settings_->Browsersortposition = r.position;
        browser_.Sortierart = r.key;
        browser_.Absteigend = r.descending;
        browser_.Ordnerzuerst = r.foldersFirst;
        for (bool batch : {false, true}) {
            Clear();
            // Optional, so that the inserter exists in the batch pass alone and is attached after
            // Clear() has emptied the list.
            std::optional<pv::browser::Einsortierer> inserter;
            if (batch) inserter.emplace(&browser_);
            for (const Entryspec& s : entries) {
                Browserdateirec* e = Entry(s.name, s.kind);
                // The sort fields must be filled before the insertion, since the entry's place is
                // worked out from them.
                e->Bewertung = s.rating;
                e->Etikett = s.label;
                e->Erstelldatum = s.created;
                e->Datengroesse = s.size;
                if (batch)
                    inserter->Einfuegen(e, false);
                else
                    Einsortieren(&browser_, e, false);
            }
            // Completes the batch; the list is read right after this, while the inserter still
            // exists.
            if (batch) inserter->Abschliessen();
            EXPECT_EQ(ListedNames(browser_), r.order) << (batch ? "batch" : "single");
        }
    }
}

TEST_F(EntrySorting, NamePartsAndNumbers) {
    // The part starts at the given position, counted from 1, and leaves out the last character:
    // from position 3 "xxB1z" gives "B1z", then "B1". "abc" from 3 leaves nothing, and positions
    // of 0 or below give an empty part.
    EXPECT_EQ(pv::browser::Namensteil("xxB1z", 3), "B1");
    EXPECT_EQ(pv::browser::Namensteil("x1F.jpg", 1), "x1F.jp");
    EXPECT_EQ(pv::browser::Namensteil("abc", 3), "");
    EXPECT_EQ(pv::browser::Namensteil("abc", 0), "");
    EXPECT_EQ(pv::browser::Namensteil("abc", -2), "");
    struct Row {
        SInt32 key, position;
        Names inserted, order;
    } const rows[] = {
        {9, 3, {"xxB1z", "yyA2z"}, {"yyA2z", "xxB1z"}},
        {10, 1, {"x20.jpg", "x1F.jpg"}, {"x1F.jpg", "x20.jpg"}},
    };
    // In the first row the parts are "B1" and "A2", so "yyA2z" comes first although the whole
    // names would sort the other way.
    for (const Row& r : rows) {
        settings_->Browsersortposition = r.position;
        browser_.Sortierart = r.key;
        Clear();
        for (const std::string& n : r.inserted) Einsortieren(&browser_, Entry(n), false);
        EXPECT_EQ(ListedNames(browser_), r.order) << r.key;
    }
    // Label ranks in the label menu's order.
    const SInt32 ranks[8] = {1, 9, 6, 8, 7, 5, 3, 4};
    for (SInt32 l = 0; l < 8; ++l) EXPECT_EQ(pv::browser::Etikettrang(l), ranks[l]);
    EXPECT_EQ(pv::browser::Etikettrang(8), 0);
}

// Without keep duplicates a new entry of the name in front of which it goes
// replaces it (the count stays); with it both stay. The head is never
// replaced: an equal entry of its name goes behind it.
TEST_F(EntrySorting, DuplicatesReplaceOrStay) {
    browser_.Sortierart = 1;
    for (const char* n : {"a", "b", "c"}) Einsortieren(&browser_, Entry(n), false);
    Browserdateirec* fresh = Entry("b");
    // The size marks the new entry, so the check below can tell that it took the old one's place
    // and was not itself dropped.
    fresh->Datengroesse = 42;
    EXPECT_EQ(Einsortieren(&browser_, fresh, false), 3);
    EXPECT_EQ(ListedNames(browser_), (Names{"a", "b", "c"}));
    EXPECT_EQ(Browserdateiptrmitindexholen(&browser_, 1)->Datengroesse, 42u);
    // Einsortieren returns the count after the insertion: keeping duplicates raises it from 3 to
    // 4.
    EXPECT_EQ(Einsortieren(&browser_, Entry("b"), true), 4);
    // The new "a" ties with the head and goes behind it, in front of "b". That neighbour has
    // another name, so nothing is replaced and the count becomes 5.
    EXPECT_EQ(Einsortieren(&browser_, Entry("a"), false), 5);
    EXPECT_EQ(ListedNames(browser_), (Names{"a", "a", "b", "b", "c"}));
    // One entry, then the empty list.
    Clear();
    EXPECT_EQ(Einsortieren(&browser_, Entry("only"), false), 1);
    Clear();
    // Clearing resets both the count and the head pointer, so the browser can be filled again at
    // once.
    EXPECT_EQ(browser_.Eintraganzahl, 0);
    EXPECT_EQ(browser_.Dateieintraege, nullptr);
}

}  // namespace
