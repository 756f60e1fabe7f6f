// Renaming by pattern: the pattern's evaluation (one table of cases), the
// rename pattern files (current layout judged with xxd, older layouts),
// renaming batch entries with their side files, duplicate names and swaps,
// and the rename dialog's preview and OK rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "batch/EntryRenaming.h"
#include "batch/RenameDialog.h"
#include "batch/RenameRun.h"
#include "batch/RenamePattern.h"
#include "batch/RenameSettings.h"
#include "batch_run_support.h"
#include "browser/DropList.h"
#include "records/BrowserRecords.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/UpperCalls.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "support/external_tools.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;

// Local seconds since 1904 of a civil date and time.
SInt32 Datum(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    // Counts the year from March, so that a leap day is the last day of its year and the month
    // formula needs no leap case. For 2008-03-07 the year stays 2008, while a January or February
    // date counts towards the year before.
    y -= m <= 2;
    // Division truncates towards zero in C++, so a negative year is lowered by 399 first to land
    // in the right 400-year era.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // The term (153 * month + 2) / 5 gives the days before a month counted from March: 0 for
    // March, 31 for April, 61 for May. For 7 March the day of the year is therefore 6.
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 2008-03-07: era 5, year 8 and day 6 give doe 2928, so 5 * 146097 + 2928 - 719468 is
    // 13945 days since 1970, and adding 24107 makes 38052 days since 1904.
    const long tage = era * 146097 + doe - 719468 + 24107;  // days since 1904-01-01
    // The seconds go through UInt32 because dates from 1972 on no longer fit a positive SInt32.
    // 2008-03-07 10:00 is 3,287,728,800 and comes out as -1,007,238,496, with the same 32 bits.
    // Differences of seconds or days still come out right.
    return SInt32(UInt32(tage * 86400 + hh * 3600 + mm * 60 + ss));
}

// Saves and restores the settings a test changes.
class RenameSettingsGuard : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // the dialogs' places too
protected:
    void SetUp() override {
        // The alert answer and both records are copied before Aus() overwrites the settings. With
        // the reset first, TearDown would put the defaults back in place of the values found.
        antwort_ = pv::alerts::PresetAnswer();
        p_ = *G_origingParameterPtr;
        s_ = *G_prefstrptr;
        Aus();
    }
    void TearDown() override {
        // Observers set by the dialog tests capture locals of the test body by reference, and some
        // tests leave theirs set. It has to go before another dialog can call it with those locals
        // gone.
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        pv::alerts::AnswerAlertsWith(antwort_);
        *G_origingParameterPtr = p_;
        *G_prefstrptr = s_;
    }
    // Every rename setting at its default.
    static void Aus() {
        Parameterrec& p = P();
        pv::batch::Renamealleaus();
        // Pointers to members let one loop zero the whole list. Each setting named here must be an
        // SInt32 member of Parameterrec, and a numeric setting that the cases start to use belongs
        // in this list, or its value carries over from one case to the next.
        for (SInt32 Parameterrec::*f :
             {&Parameterrec::Renameindexoffset, &Parameterrec::Renamedigits, &Parameterrec::Renamewhere,
              &Parameterrec::Renameremoveexistingindex, &Parameterrec::Renamesubtractindex,
              &Parameterrec::Renameseparator, &Parameterrec::Renameremoveindexwhere, &Parameterrec::Renameresetindex,
              &Parameterrec::Renameresetindexontimechange, &Parameterrec::Renameresetonfolderchange,
              &Parameterrec::Renameremovemoredigits, &Parameterrec::Renamedatekind, &Parameterrec::Renamedatewhere,
              &Parameterrec::Renameaddspace, &Parameterrec::Renamechangeextensionkind, &Parameterrec::Renamefilesfolders,
              &Parameterrec::Renameuseglobalindex, &Parameterrec::Renameglobalindex,
              &Parameterrec::Renamelabelbyextension, &Parameterrec::Renamelabelcasesensitive,
              &Parameterrec::Miscverboseconsole})
            p.*f = 0;
        // The counter moves by this step for each new base name, so 1 gives 1, 2, 3. A case that
        // needs another distance sets its own, as the two with step 5 do.
        p.Renamestep = 1;
        // Both character ranges start as 1 to 1. The cases set just the second bound: with 3
        // there, characters 1 to 3 go and "abcdef" becomes "def" from the start or "abc" from the
        // end.
        p.Renameremovecharrangebegin1 = p.Renameremovecharrangebegin2 = 1;
        p.Renameremovecharrangeend1 = p.Renameremovecharrangeend2 = 1;
        for (int n : {16, 17, 18, 38, 44, 50, 51, 56, 57, 90, 91, 92, 93, 94, 95}) S(n) = "";
        // The date format in string 25 and the EXIF pattern in string 63 get working defaults
        // rather than empty text. The case of the default date format relies on the first.
        S(25) = "YYYY-MM-DD";
        S(63) = "&name.&extension";
    }
    static Parameterrec& P() { return *G_origingParameterPtr; }
    // Returns a reference into the live settings, so an assignment such as S(44) = "_" changes the
    // string the renaming reads. The index is used unchecked.
    static Str255& S(int n) { return G_prefstrptr->str[n]; }

    SInt16 antwort_ = 0;  // the alerts' preset answer
    Parameterrec p_{};
    Prefstrrec s_{};
};

using RenamePatterns = RenameSettingsGuard;

// A folder's names without the AppleDouble side files of type and label.
std::vector<std::string> Liste(const std::string& ordner) {
    std::vector<std::string> n;
    for (const std::string& x : FileSandbox::List(ordner))
        if (x.rfind("._", 0) != 0) n.push_back(x);
    return n;
}

// The names one run gives to a list of files (no file references).
std::vector<std::string> Namen(const std::vector<std::pair<std::string, SInt32>>& dateien) {
    // One run state serves the whole list, because the counter, the last base name and the last
    // date carry over from file to file. Each call of Namen starts with a new one, so the cases do
    // not count on from each other.
    Renamelauf lauf;
    std::vector<std::string> aus;
    for (const auto& [name, datum] : dateien) {
        Str255 neu;
        Dodokumentumbenennen(Str255(name), datum, neu, nullptr, lauf);
        aus.push_back(neu.str());
    }
    return aus;
}

TEST_F(RenamePatterns, CasesOfTheEvaluation) {
    // Ten in the morning leaves room on both sides: t + 3600 is still the same day and t + 86400
    // the next one, which the restart cases depend on.
    const SInt32 t = Datum(2008, 3, 7, 10, 0, 0);
    const std::string lang(200, 'x');
    struct Fall {
        const char* was;
        // Runs after the reset to defaults, so it names only what differs from them. The names in
        // erwartet stand in the order of dateien.
        std::function<void()> einstellen;
        std::vector<std::pair<std::string, SInt32>> dateien;
        std::vector<std::string> erwartet;
    };
    // In the index cases a.jpg and a.png share 001, since the number moves on only when the base
    // name changes. Subtracting from 10 gives 9, 8, 7. A number taken from the name adds the
    // offset: scan12 with 100 gives 112, and the old 12 stays unless the digits before the dot are
    // removed. In the length case 100 + 200 + 4 bytes are cut to 255, which leaves 155 of the x
    // and loses the extension.
    const Fall faelle[] = {
        {"all off", [] {}, {{"Photo 1.JPG", t}, {"a-b", t}}, {"Photo 1.JPG", "a-b"}},
        {"index before the name with separator",
         [] { P().Renameaddindex = 1; P().Renamedigits = 3; P().Renameseparator = 1; S(44) = "_"; },
         {{"a.jpg", t}, {"a.png", t}, {"b.jpg", t}},
         {"001_a.jpg", "001_a.png", "002_b.jpg"}},
        {"same base name ignoring case keeps the number",
         [] { P().Renameaddindex = 1; P().Renamewhere = 1; },
         {{"IMG_0007.JPG", t}, {"img_0007.cr2", t}, {"IMG_0008.JPG", t}},
         {"IMG_00071.JPG", "img_00071.cr2", "IMG_00082.JPG"}},
        {"subtracted from the offset",
         [] { P().Renameaddindex = 1; P().Renamesubtractindex = 1; P().Renameindexoffset = 10; P().Renamewhere = 1; },
         {{"x.jpg", t}, {"y.jpg", t}, {"z.jpg", t}},
         {"x9.jpg", "y8.jpg", "z7.jpg"}},
        {"negative number padded after its sign",
         [] { P().Renameaddindex = 1; P().Renamesubtractindex = 1; P().Renamestep = 5; P().Renamedigits = 2; P().Renamewhere = 1; },
         {{"n.jpg", t}},
         {"n-05.jpg"}},
        {"negative number cut to its digits",
         [] {
             // Offset 0 less one step of 5 is -5, written with two digits as "-05" in the case
             // above.
             P().Renameaddindex = 1; P().Renamesubtractindex = 1; P().Renamestep = 5; P().Renamedigits = 2;
             // With the surplus digits removed as well, only the last two characters of "-05" are
             // left, so the sign goes and the name ends in "05".
             P().Renamewhere = 1; P().Renameremovemoredigits = 1;
         },
         {{"n.jpg", t}},
         {"n05.jpg"}},
        {"number as the extension",
         [] { P().Renameaddindex = 1; P().Renamedigits = 3; P().Renameindexoffset = 2; P().Renamewhere = 2; },
         {{"a.jpg", t}},
         {"a.003"}},
        {"restart each day",
         [] { P().Renameaddindex = 1; P().Renamewhere = 1; P().Renameresetindex = 1; },
         {{"a.jpg", t}, {"b.jpg", t + 3600}, {"c.jpg", t + 86400}, {"d.jpg", t + 86400 + 60}},
         {"a1.jpg", "b2.jpg", "c1.jpg", "d2.jpg"}},
        {"restart when the date changes to the second",
         [] { P().Renameaddindex = 1; P().Renamewhere = 1; P().Renameresetindexontimechange = 1; },
         {{"a.jpg", t}, {"b.jpg", t}, {"c.jpg", t + 1}},
         {"a1.jpg", "b2.jpg", "c1.jpg"}},
        {"number from the name, leading digits removed",
         [] { P().Renamechangeindex = 1; P().Renameindexoffset = 100; P().Renamewhere = 1; },
         {{"scan12.tif", t}},
         {"scan12112.tif"}},
        {"number from the name, digits before the dot removed",
         [] { P().Renamechangeindex = 1; P().Renameindexoffset = 100; P().Renamewhere = 1; P().Renameremoveindexwhere = 2; },
         {{"scan12.tif", t}},
         {"scan112.tif"}},
        {"date format with day, month and year",
         [] { P().Renameadddate = 1; P().Renamedatekind = 1; S(25) = "JJ.MM.AAAA"; P().Renamedatewhere = 1; P().Renameaddspace = 1; },
         {{"a.jpg", t}},
         {"a 07.03.2008.jpg"}},
        {"default date format before the name",
         [] { P().Renameadddate = 1; P().Renamedatekind = 1; P().Renameaddspace = 1; },
         {{"a.jpg", t}},
         {"2008-03-07 a.jpg"}},
        {"a format without placeholders stays",
         [] { P().Renameadddate = 1; P().Renamedatekind = 1; S(25) = "photo"; P().Renamedatewhere = 2; },
         {{"a.jpg", t}},
         {"a.jpgphoto"}},
        {"replace every occurrence", [] { P().Renamereplace = 1; S(56) = "-"; S(57) = "_"; }, {{"a-b-", t}}, {"a_b_"}},
        {"new name, text before and after",
         [] { P().Renamechangename = 1; S(16) = "Trip"; P().Renameaddaftername = 1; S(51) = "!"; },
         {{"IMG_1.jpg", t}},
         {"Trip!.jpg"}},
        {"a name longer than 255 bytes is cut",
         [lang] { P().Renameaddaftername = 1; S(51) = Str255(lang); },
         {{std::string(100, 'y') + ".jpg", t}},
         {std::string(100, 'y') + std::string(155, 'x')}},
        {"characters from the start", [] { P().Renameremovecharrangebegin = 1; P().Renameremovecharrangebegin2 = 3; },
         {{"abcdef.jpg", t}}, {"def.jpg"}},
        {"characters from the end", [] { P().Renameremovecharrangeend = 1; P().Renameremovecharrangeend2 = 3; },
         {{"abcdef.jpg", t}}, {"abc.jpg"}},
        {"characters from the end past the name's start",
         [] { P().Renameremovecharrangeend = 1; P().Renameremovecharrangeend2 = 9; }, {{"abc.jpg", t}}, {"abc.jpg"}},
        {"remove a text", [] { P().Renameremovestring = 1; S(38) = "copy "; }, {{"copy copy a.jpg", t}}, {"copy a.jpg"}},
        {"new extension", [] { P().Renamechangeextension = 1; S(17) = ".png"; }, {{"a.jpg", t}, {"b", t}}, {"a.png", "b.png"}},
        {"format extension without a file", [] { P().Renamechangeextension = 1; P().Renamechangeextensionkind = 1; },
         {{"a.jpg", t}}, {"a.???"}},
        {"title case", [] { P().Renametitlecase = 1; }, {{"mY fiLe-nAME.JPG", t}}, {"My File-Name.Jpg"}},
        {"sentence case", [] { P().Renamesentencecase = 1; }, {{"HELLO. wORLD!yES", t}}, {"Hello. World!Yes"}},
        {"word case keeps the extension", [] { P().Renamewordcase = 1; }, {{"my OLD file.JPG", t}}, {"My Old File.JPG"}},
        {"plain ASCII in lower case", [] { P().Renamemakeunixcompatible = 1; }, {{"Über Café.JPG", t}}, {"ueber_cafe.jpg"}},
        {"colons and slashes", [] { P().Renameclassiccompatible = 1; P().Renamewindowscompatible = 1; },
         {{"a:b/c.jpg", t}}, {"a-b-c.jpg"}},
        {"upper case of a name outside Mac Roman keeps it", [] { P().Renameuppercase = 1; },
         {{"日本 photo.jpg", t}}, {"日本 PHOTO.JPG"}},
        {"plain ASCII of a name outside Mac Roman", [] { P().Renamemakeunixcompatible = 1; },
         {{"日本 Photo.jpg", t}}, {"___photo.jpg"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        // The reset comes before the case's own settings. The other way round it would wipe them,
        // and without it the switches of earlier cases would still be on.
        Aus();
        f.einstellen();
        EXPECT_EQ(Namen(f.dateien), f.erwartet);
    }
}

TEST_F(RenamePatterns, ParentFolderAndExifPatternReadTheFile) {
    FileSandbox box;
    const std::string ordner = box.Path("work/Holiday 2008");
    FileSandbox::Write(ordner + "/a.txt", "not an image");
    const FSSpec datei = FileSandbox::Spec(ordner + "/a.txt");
    // The same run state serves all the calls below. That is harmless here, as no numbering is
    // switched on and no counter shows in the names.
    Renamelauf lauf;
    Str255 neu;
    P().Renameaddbeforename = 1;
    S(50) = "&parent;-";
    Dodokumentumbenennen(Str255("a.txt"), 0, neu, &datei, lauf);
    EXPECT_EQ(neu.str(), "Holiday 2008-a.txt");
    // Without a file the text stays as written.
    Dodokumentumbenennen(Str255("a.txt"), 0, neu, nullptr, lauf);
    EXPECT_EQ(neu.str(), "&parent;-a.txt");

    // Switches the text before the name off again, so that the next names come from the EXIF
    // pattern alone.
    Aus();
    P().Renameaddexif = 1;
    // The number after the ampersand names an EXIF tag. The expected name below shows it filled
    // from the DateTimeOriginal that exiftool writes.
    S(63) = "&9003 &name";
    Dodokumentumbenennen(Str255("a.txt"), 0, neu, &datei, lauf);
    EXPECT_EQ(neu.str(), "a.txt");  // no EXIF data: unchanged
    // The checks above need no tools, so they have already run when this skips the rest.
    if (!pvtool::Vorhanden(pvtool::kConvert) || !pvtool::Vorhanden("/usr/bin/exiftool")) GTEST_SKIP() << "no judges";
    const std::string jpeg = ordner + "/cam.jpg";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x8", "xc:gray", jpeg}));
    ASSERT_TRUE(pvtool::Ausfuehren(
        {"/usr/bin/exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2008:03:07 10:11:12", jpeg}));
    const FSSpec kamera = FileSandbox::Spec(jpeg);
    Dodokumentumbenennen(Str255("cam.jpg"), 0, neu, &kamera, lauf);
    // The EXIF pattern stands for the whole name, extension included: "&name" gives only "cam",
    // and without "&extension" in the pattern the ".jpg" is gone.
    EXPECT_EQ(neu.str(), "2008:03:07 10:11:12 cam");
}

// ---- Pattern files

class RenameFiles : public RenameSettingsGuard {
protected:
    std::string Ordner() const { return box.Support() + "/Rename"; }
    FileSandbox box;
};

TEST_F(RenameFiles, SavedPatternIs4312BytesAndLoadsBack) {
    P().Renameaddindex = 1;
    P().Renamedigits = 4;
    // A negative offset shows that the sign survives: as a big-endian 32-bit number it is the
    // fffffff9 checked in the dump.
    P().Renameindexoffset = -7;
    P().Renamelabelkind6 = 5;
    P().Renameglobalindex = 123456;
    S(44) = "_";
    S(95) = "TIF";
    S(57) = "ersatz";
    Saverename(nullptr, Str255("Holiday"));
    const std::string pfad = Ordner() + "/Holiday";
    ASSERT_TRUE(FileSandbox::Exists(pfad));
    // Strings take 256 bytes each whatever their length, so the size is fixed. String 90 starts at
    // 2776, and six strings of 256 bytes from there, 1536 in all, end at 4312.
    EXPECT_EQ(FileSandbox::Read(pfad).size(), 4312u);
    if (pvtool::Vorhanden("/usr/bin/xxd")) {
        std::string kopf;
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/xxd", "-l", "16", "-p", pfad}, &kopf));
        // "ppc ", "rename change index" 0, "rename add index" 1, offset -7.
        EXPECT_EQ(kopf, "707063200000000000000001fffffff9\n");
        std::string ende;
        // Offset 2768 counts the four header bytes. The last four of the twelve bytes are the
        // length byte of string 90, which is empty here, and the start of its unused space.
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/xxd", "-s", "2768", "-l", "12", "-p", pfad}, &ende));
        EXPECT_EQ(ende, "000000050000000000000000\n");  // label kind 6, case flag, string 90's length
    }
    // Settings not stored keep their values; the stored ones come back.
    const Parameterrec gespeichert = P();
    Aus();
    // These three settings are not part of the file. They get values other than the defaults, so
    // that a load which reset them would show.
    P().Renameresetonfolderchange = 1;
    P().Renameaddexif = 1;
    S(63) = "&name";
    Loadrename(nullptr, Str255("holiday"));  // another case of the name: not the file on Linux
    // A name that finds no file leaves the settings as Aus() set them, so the values checked after
    // the next load can only come from that load.
    EXPECT_EQ(P().Renameaddindex, 0);
    Loadrename(nullptr, Str255("Holiday"));
    EXPECT_EQ(P().Renameaddindex, 1);
    EXPECT_EQ(P().Renamedigits, 4);
    EXPECT_EQ(P().Renameindexoffset, -7);
    EXPECT_EQ(P().Renamelabelkind6, 5);
    EXPECT_EQ(P().Renameglobalindex, gespeichert.Renameglobalindex);
    EXPECT_EQ(S(44).str(), "_");
    EXPECT_EQ(S(95).str(), "TIF");
    EXPECT_EQ(S(57).str(), "ersatz");
    EXPECT_EQ(P().Renameresetonfolderchange, 1);
    EXPECT_EQ(P().Renameaddexif, 1);
    EXPECT_EQ(S(63).str(), "&name");
}

// Older files: no header, the byte order told by "rename digits", the label
// settings always big-endian, and a file may end early.
TEST_F(RenameFiles, LegacyFilesLoad) {
    // Taken after SetUp, so it holds the default settings that both rounds of the loop below start
    // from.
    const Parameterrec vorher = P();
    P().Renameaddindex = 1;
    P().Renamedigits = 4;
    P().Renamestep = 3;
    P().Renametitlecase = 1;
    P().Renamelabelkind1 = 6;
    S(44) = "-";
    S(90) = "JPG";
    const std::vector<std::uint8_t> neu = pv::batch::Renamemusterbytes(P(), *G_prefstrptr);
    // Dropping the first four bytes takes away the "ppc " header, so every offset below is 4 less
    // than in a saved file.
    std::vector<std::uint8_t> alt(neu.begin() + 4, neu.end());
    // The same file little-endian up to "rename global index".
    std::vector<std::uint8_t> klein = alt;
    // Reverses the four bytes of one number in place. Running it twice on an offset would undo the
    // change, so no offset may appear in both lists below.
    auto drehen = [&](std::size_t an) { std::reverse(klein.begin() + long(an), klein.begin() + long(an) + 4); };
    // These are the offsets of the 32-bit numbers in the part every file has. A jump of 260, as
    // from 36 to 296, is a number followed by a string of 256 bytes, and strings have no byte
    // order to turn.
    const std::size_t unbedingt[] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 296, 300, 304, 564, 824, 1084, 1088, 1348,
                                     1352, 1612, 1616, 1620, 1624, 1628, 1632, 1636, 1640, 1900, 2160, 2164, 2168,
                                     2172, 2688};
    for (std::size_t a : unbedingt) drehen(a);
    // The twelve numbers from 2692 to 2736 are turned too. The label settings after them stay
    // big-endian in both versions.
    for (std::size_t a = 2692; a <= 2736; a += 4) drehen(a);
    // This is the number the byte order is told by. Read big-endian, 04 00 00 00 would be
    // 67,108,864 digits, while little-endian it is 4.
    ASSERT_EQ(klein[12], 4);  // "rename digits" 04 00 00 00
    for (const auto* daten : {&alt, &klein}) {
        *G_origingParameterPtr = vorher;
        // Clears the strings as well, so the second round cannot pass on what the first one
        // loaded.
        Aus();
        pv::batch::Renamemusterlesen(daten->data(), daten->size(), P(), *G_prefstrptr);
        EXPECT_EQ(P().Renameaddindex, 1);
        EXPECT_EQ(P().Renamedigits, 4);
        EXPECT_EQ(P().Renamestep, 3);
        EXPECT_EQ(P().Renametitlecase, 1);
        // The label kind has the same big-endian bytes in both inputs, so a reader that turned it
        // along with the other numbers would fail in the little-endian round.
        EXPECT_EQ(P().Renamelabelkind1, 6);
        EXPECT_EQ(S(44).str(), "-");
        EXPECT_EQ(S(90).str(), "JPG");
    }
    // A file ending after "rename unix upper and lower" leaves the later ones.
    Aus();
    P().Renametitlecase = 1;
    // Differs from the 6 in the data, as "PNG" differs from its "JPG", so a value read from beyond
    // the given length would be noticed.
    P().Renamelabelkind1 = 2;
    S(90) = "PNG";
    // The last number of the required part starts at 2688 and takes four bytes, so 2692 is the
    // shortest length that holds that part whole.
    pv::batch::Renamemusterlesen(alt.data(), 2692, P(), *G_prefstrptr);
    EXPECT_EQ(P().Renameaddindex, 1);
    EXPECT_EQ(P().Renametitlecase, 1);
    EXPECT_EQ(P().Renamelabelkind1, 2);
    EXPECT_EQ(S(90).str(), "PNG");
    // A short file gives zeros for the part every file has.
    pv::batch::Renamemusterlesen(alt.data(), 10, P(), *G_prefstrptr);
    // The step was 3 after the read before. A required setting beyond the end of the data becomes
    // 0 rather than keeping its value, unlike the later settings.
    EXPECT_EQ(P().Renamestep, 0);
    EXPECT_EQ(S(44).str(), "");
}

TEST_F(RenameFiles, PatternNamesAreOneNameCutTo63) {
    const std::string siebzig(70, 'p');
    Saverename(nullptr, Str255(siebzig));
    // Comparing the whole listing shows both that the name was cut from 70 to 63 characters and
    // that no second file was made.
    EXPECT_EQ(Liste(Ordner()), std::vector<std::string>{siebzig.substr(0, 63)});
    FSSpec spec;
    for (const char* schlecht : {"", ".", "..", "a:b", "../escape"}) {
        SCOPED_TRACE(schlecht);
        // A pattern name has to be a single plain file name: empty names, the two dot names and
        // names with a colon or a slash give no file to save to or load from.
        EXPECT_FALSE(pv::batch::Renamedateispec(Str255(schlecht), spec));
    }
    // An alert raised by the refused save gets this answer and waits for nobody. TearDown puts the
    // earlier answer back.
    pv::alerts::AnswerAlertsWith(1);
    Saverename(nullptr, Str255("../escape"));
    // Seen from the Rename folder, "../escape" would end up directly in the support folder, so
    // that is where a stray file would lie.
    EXPECT_FALSE(FileSandbox::Exists(box.Support() + "/escape"));
    // A missing file changes nothing.
    P().Renamedigits = 9;
    Loadrename(nullptr, Str255("none such"));
    EXPECT_EQ(P().Renamedigits, 9);
}

// ---- Renaming batch entries

class RenameEntries : public pvtest::BatchRunFixture {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        // The base fixture sets up its run first, and the rename settings are changed on top of
        // it. TearDown goes the other way and restores the strings before the base cleans up.
        BatchRunFixture::SetUp();
        s_ = *G_prefstrptr;
        Parameterrec& p = *G_origingParameterPtr;
        pv::batch::Renamealleaus();
        p.Renamefilesfolders = 0;
        p.Renamelabelbyextension = 0;
        p.Renameuseglobalindex = 0;
        p.Renameresetindex = p.Renameresetindexontimechange = p.Renameresetonfolderchange = 0;
        p.Renamestep = 1;
        p.Renameindexoffset = 0;
        p.Renamesubtractindex = 0;
        p.Renameremovemoredigits = 0;
        p.Renameremoveexistingindex = 0;
        p.Browsercreatethmforraw = 0;
    }
    void TearDown() override {
        *G_prefstrptr = s_;
        BatchRunFixture::TearDown();
    }
    std::string In(const std::string& name) const { return quelle + "/" + name; }
    // The new name `name`, "_" and the number written with `stellen` digits.
    static void Namemitnummer(const char* name, SInt32 stellen) {
        Parameterrec& p = *G_origingParameterPtr;
        p.Renamechangename = 1;
        G_prefstrptr->str[16] = name;
        p.Renameaddindex = 1;
        p.Renamewhere = 1;
        p.Renamedigits = stellen;
        p.Renameseparator = 1;
        G_prefstrptr->str[44] = "_";
    }
    Prefstrrec s_{};
};

TEST_F(RenameEntries, RawFileWithThmAndXmpRenamedTogether) {
    // Each file holds its own old name, so the contents tell after the run which file ended up
    // under which name.
    for (const char* n : {"IMG_1.CR2", "IMG_1.THM", "IMG_1.xmp"}) FileSandbox::Write(In(n), n);
    Namemitnummer("Holiday", 3);
    // Only the raw file is an entry of the batch. The THM and the xmp are found by their shared
    // base name and get the same number.
    Datei(In("IMG_1.CR2"));
    // Function 35 renames the entries by the pattern in the settings. The case test further down
    // uses 39 and 40 for lower and upper case.
    Laufen(35, pvtest::kPosPng);
    EXPECT_EQ(Liste(quelle), (std::vector<std::string>{"Holiday_001.CR2", "Holiday_001.THM", "Holiday_001.xmp"}));
    EXPECT_EQ(FileSandbox::Read(In("Holiday_001.THM")), "IMG_1.THM");
    EXPECT_EQ(FileSandbox::Read(In("Holiday_001.xmp")), "IMG_1.xmp");
}

TEST_F(RenameEntries, TakenNamesGetNumberedAndASwapResolves) {
    // a.jpg wants b.jpg, which stays: b_2.jpg, then b_3.jpg.
    for (const char* n : {"a.jpg", "b.jpg", "b_2.jpg"}) FileSandbox::Write(In(n), n);
    Parameterrec& p = *G_origingParameterPtr;
    p.Renamereplace = 1;
    G_prefstrptr->str[56] = "a";
    G_prefstrptr->str[57] = "b";
    Datei(In("a.jpg"));
    Laufen(35, pvtest::kPosPng);
    EXPECT_EQ(FileSandbox::Read(In("b_3.jpg")), "a.jpg");
    EXPECT_EQ(FileSandbox::Read(In("b.jpg")), "b.jpg");
    // Empties the batch list, so that the second run handles only the two files of the swap.
    Listeleeren();

    // 1.jpg and 2.jpg swap their names (the number from the name, subtracted
    // from 3): the first goes to 2_2.jpg and then to its wanted name.
    FileSandbox::Write(In("1.jpg"), "one");
    FileSandbox::Write(In("2.jpg"), "two");
    // With the replacement off, the new name is 3 less the number in the old one: 1.jpg wants
    // 2.jpg and 2.jpg wants 1.jpg. The number goes in front, where the old digits were.
    p.Renamereplace = 0;
    p.Renamechangeindex = 1;
    p.Renameremoveindexwhere = 1;
    p.Renamesubtractindex = 1;
    p.Renameindexoffset = 3;
    p.Renamewhere = 0;
    // The order matters: 1.jpg comes first and finds its wanted name still taken, which is what
    // forces the step by way of 2_2.jpg.
    Datei(In("1.jpg"));
    Datei(In("2.jpg"));
    Laufen(35, pvtest::kPosPng);
    EXPECT_EQ(FileSandbox::Read(In("2.jpg")), "one");
    EXPECT_EQ(FileSandbox::Read(In("1.jpg")), "two");
    // The name used in between must be gone, which shows that the second move took place.
    EXPECT_FALSE(FileSandbox::Exists(In("2_2.jpg")));
}

// Mode 1 answers for the main file: a file that vanished counts as done and
// its side files stay; a name left as it was touches nothing but still logs.
TEST_F(RenameEntries, SideFilesFollowOnlyAMainFileThatMoved) {
    FileSandbox::Write(In("IMG_2.CR2"), "raw");
    FileSandbox::Write(In("IMG_2.THM"), "thm");
    Parameterrec& p = *G_origingParameterPtr;
    p.Renameaddbeforename = 1;
    G_prefstrptr->str[50] = "x";
    Mfdateirec& r = Datei(In("IMG_2.CR2"));
    Renamelauf lauf;
    FSSpec spec;
    // Mode 0 works out the new name and notes the THM file in the entry without moving anything.
    // Both files are still under their old names afterwards, as the next steps rely on.
    ASSERT_TRUE(Dokumentumbenennen(&r, lauf, spec, 0));
    EXPECT_EQ(r.Neuername.str(), "xIMG_2.CR2");
    EXPECT_EQ(r.Thmflag, 1);
    std::filesystem::remove(In("IMG_2.CR2"));
    EXPECT_TRUE(Dokumentumbenennen(&r, lauf, spec, 1));
    // The THM keeps its old name even though the entry had it noted as a side file, since the raw
    // file it belongs to did not move.
    EXPECT_EQ(Liste(quelle), std::vector<std::string>{"IMG_2.THM"});

    FileSandbox::Write(In("IMG_2.CR2"), "raw");
    // Overwrites the name found by mode 0, so that source and target are the same in the next
    // call.
    r.Neuername = Str255("IMG_2.CR2");
    // Source, target and result go to the log only with this setting on, and they go to stderr,
    // which is captured around this one call.
    p.Miscverboseconsole = 1;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Dokumentumbenennen(&r, lauf, spec, 1));
    const std::string log = testing::internal::GetCapturedStderr();
    p.Miscverboseconsole = 0;
    EXPECT_NE(log.find("[PV] Source: IMG_2.CR2 -> Dest: IMG_2.CR2"), std::string::npos) << log;
    EXPECT_NE(log.find("[PV] Result: 0"), std::string::npos) << log;
    EXPECT_EQ(Liste(quelle), (std::vector<std::string>{"IMG_2.CR2", "IMG_2.THM"}));
}

// Lower and upper case for the names of entries with long names, as a
// folder's listing makes them: a colon on the disk (a slash in the long
// name), bytes that are no UTF-8, letters beyond ASCII (which stay). Each
// file gets its new name and keeps its contents.
TEST_F(RenameEntries, CaseOfLongNamesWithColonsAndBytesThatAreNoUtf8) {
    struct Fall {
        const char* alt;
        SInt16 funktion;  // 39 lower case, 40 upper case
        const char* neu;
    };
    // The literal of the last case is split after \x9c because the letters b and e that follow are
    // hex digits and would be read as part of the escape.
    const Fall faelle[] = {
        {"Zeit 10:30.JPG", 39, "zeit 10:30.jpg"},
        {"bad\xff\xfe Name.JPG", 39, "bad\xff\xfe name.jpg"},
        {"\xc3\x9c" "ber \xe9t\xe9.jpeg", 40, "\xc3\x9c" "BER \xe9T\xe9.JPEG"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.neu);
        FileSandbox::Write(In(f.alt), f.alt);
        Mfdateirec& e = Datei(In(f.alt));
        // The long name is built from the disk name as a listing would do it, with the colon
        // turned into a slash and the bytes that are no UTF-8 carried in a form that leads back to
        // them.
        const std::u16string lang = pv::files::DiskNameToUnicode(f.alt);
        e.Unicodeflag = 1;
        // The length counts UTF-16 units and not bytes. The flag, the length and the text have to
        // be set together, or the entry's long name would not match its file.
        e.Unicodename.length = UInt16(lang.size());
        std::copy(lang.begin(), lang.end(), e.Unicodename.unicode);
        Laufen(f.funktion, pvtest::kPosPng);
        EXPECT_EQ(Liste(quelle), std::vector<std::string>{f.neu});
        EXPECT_EQ(FileSandbox::Read(In(f.neu)), f.alt);
        // File and entry are removed before the next case, since the listing is compared with
        // exactly one name.
        std::filesystem::remove(In(f.neu));
        Listeleeren();
    }
}

TEST_F(RenameEntries, FoldersLeftOutAndLabelsByExtension) {
    FileSandbox::Mkdir(In("dir"));
    FileSandbox::Write(In("a.jpg"), "a");
    Parameterrec& p = *G_origingParameterPtr;
    p.Renameaddindex = 1;
    p.Renamewhere = 1;
    p.Renamefilesfolders = 1;
    p.Renamelabelbyextension = 1;
    p.Renamelabelkind1 = 2;
    p.Renamelabelkind2 = 5;
    G_prefstrptr->str[90] = "JPG";
    G_prefstrptr->str[91] = "JPG";
    // The folder comes before the file, yet a.jpg gets number 1: an entry that is left out does
    // not use up a number.
    Ordner(In("dir"));
    Datei(In("a.jpg"));
    Laufen(35, pvtest::kPosPng);
    EXPECT_EQ(Liste(quelle), (std::vector<std::string>{"a1.jpg", "dir"}));
    // Starts at a value the checks do not expect, so a call that leaves it unset fails the test.
    SInt32 label = -1;
    EXPECT_EQ(originGetFileLabel(FileSandbox::Spec(In("a1.jpg")), label), noErr);
    EXPECT_EQ(label, 5);  // the later matching row
    // Case-sensitive: "JPG" no longer matches a.jpg's extension.
    Listeleeren();
    FileSandbox::Write(In("b.jpg"), "b");
    p.Renamelabelcasesensitive = 1;
    Datei(In("b.jpg"));
    Laufen(35, pvtest::kPosPng);
    // The number goes on from the first run in this test, so b.jpg gets 2. The variable still
    // holds 5 from before, which means the 0 below was really read from the file.
    EXPECT_EQ(originGetFileLabel(FileSandbox::Spec(In("b2.jpg")), label), noErr);
    EXPECT_EQ(label, 0);
}

// ---- The dialog

using RenameDialogs = RenameSettingsGuard;

TEST_F(RenameDialogs, OkNeedsANameChangeAndThePreviewNumbersLikeTheBatch) {
    P().Renamelabelbyextension = 1;
    // Setting labels alone changes no name, so it does not count as something to do.
    EXPECT_FALSE(pv::batch::Renameetwasan());
    P().Renameaddindex = 1;
    EXPECT_TRUE(pv::batch::Renameetwasan());
    P().Renamewhere = 1;
    Renamelisterec liste;
    for (int i = 0; i < 20; ++i) Renamelisteanhaengen(liste, Str255("f" + std::to_string(i) + ".jpg"), 0, FSSpec(), false);
    // Asks for 8 rows from entry 10 on. The numbering must take in the ten entries scrolled out of
    // view: f10 is the eleventh file and gets 11, f17 gets 18.
    const auto zeilen = pv::batch::Renamevorschauzeilen(liste, 10, 8);
    ASSERT_EQ(zeilen.size(), 8u);
    EXPECT_EQ(zeilen[0].alt.str(), "f10.jpg");
    EXPECT_EQ(zeilen[0].neu.str(), "f1011.jpg");
    EXPECT_EQ(zeilen[7].neu.str(), "f1718.jpg");
    // No dialog has run here, so the test frees the list itself. After Renameparameter the list is
    // already empty, as the next test checks.
    Renamelistefreigeben(liste);
}

TEST_F(RenameDialogs, CancelKeepsTheChangesAndTheScrollBarFitsTheList) {
    P().Renametabindex = 8;  // page 8 is not reopened: page 7 shows
    P().Renameaddindex = 0;
    Renamelisterec liste;
    for (int i = 0; i < 20; ++i) Renamelisteanhaengen(liste, Str255("f" + std::to_string(i) + ".jpg"), 0, FSSpec(), false);
    SInt32 maximum = -1, seite = 0, basis = 0;
    // The answer is queued before the dialog opens, and 2 is Cancel. The observer sees the dialog
    // before the answer takes effect, so what it changes is there when the dialog closes.
    pv::ui::driver::AnswerNextModal(2);
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        // The dialog keeps a pointer to its list in the window's reference value. Another dialog
        // seen by the observer may have none, hence the check that follows.
        auto* l = reinterpret_cast<Renamelisterec*>(GetWRefCon(GetDialogWindow(d)));
        if (!l) return;
        // The value -2 tells a missing scroll bar from the -1 that is left when the observer did
        // not run at all.
        maximum = l->Scrollbalken ? GetControl32BitMaximum(l->Scrollbalken) : -2;
        // The bar stands at the right edge of the preview (item 5), 15 wide.
        if (l->Scrollbalken) {
            Rect balken{}, vorschau{};
            DialogItemType typ = 0;
            Handle h = nullptr;
            GetControlBounds(l->Scrollbalken, &balken);
            GetDialogItem(d, 5, &typ, &h, &vorschau);
            EXPECT_EQ((std::vector<int>{balken.top, balken.left, balken.bottom, balken.right}),
                      (std::vector<int>{vorschau.top, vorschau.right - 15, vorschau.bottom, vorschau.right}));
        }
        seite = P().Renametabindex;
        basis = l->Itembasis;
        // Items of the current page are numbered after the fixed items of the dialog. With a base
        // of 10, the first item of the page is item 11.
        Controlstatussetzen(d, SInt16(l->Itembasis + 1), true);  // page 7: "rename add timecode"
    });
    EXPECT_FALSE(Renameparameter(liste));
    // The list has 20 entries and the preview shows 8 rows, so the bar can scroll by at most 12.
    EXPECT_EQ(maximum, 12);
    EXPECT_EQ(seite, 7);
    EXPECT_EQ(basis, 10);
    // Set in a dialog that was then cancelled, and still stored: Cancel holds back the renaming
    // and not the changes to the settings.
    EXPECT_EQ(P().Renameaddtimecode, 1);
    EXPECT_EQ(liste.Kopf, nullptr);
}

// The text of the date page shows its own setting and the dialog stores
// what is typed there back into it.
TEST_F(RenameDialogs, TheDatePageTextIsItsOwnSetting) {
    P().Renametabindex = 3;
    // The string next to the date format gets its own text, so that reading from or writing to the
    // wrong one of the two would show in the checks at the end.
    S(24) = "andere";
    S(25) = "vorher";
    Renamelisterec liste;
    Renamelisteanhaengen(liste, Str255("a.jpg"), 0, FSSpec(), false);
    std::string gezeigt;
    pv::ui::driver::AnswerNextModal(2);
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        auto* l = reinterpret_cast<Renamelisterec*>(GetWRefCon(GetDialogWindow(d)));
        if (!l) return;
        Str255 t;
        Itemtextholen(d, SInt16(l->Itembasis + 8), t);
        gezeigt = t.str();
        ItemTextSetzen(d, SInt16(l->Itembasis + 8), Str255("neu"));
    });
    Renameparameter(liste);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(gezeigt, "vorher");
    EXPECT_EQ(S(25), Str255("neu"));
    EXPECT_EQ(S(24), Str255("andere"));
    Renamelistefreigeben(liste);
}

}  // namespace

namespace {

// The browser's drop list renames through the dialog and the batch; its
// items then name the renamed files.
TEST_F(RenameEntries, DropListRenamesByThePattern) {
    // The names are listed against the alphabet, so the result shows that numbers follow the order
    // of the drop list: b gets 01 and a gets 02.
    FileSandbox::Write(In("b.jpg"), "b");
    FileSandbox::Write(In("a.jpg"), "a");
    Parameterrec& p = *G_origingParameterPtr;
    p.Renameaddindex = 1;
    p.Renamewhere = 0;
    p.Renamedigits = 2;
    p.Renametabindex = 1;
    auto b = std::make_unique<Browserrec>();
    for (const char* n : {"b.jpg", "a.jpg"}) b->Dropliste.push_back({FileSandbox::Spec(In(n)), 'JPEG', 0, 1, 0, false});
    pv::ui::driver::AnswerNextModal(1);
    Browserrenamedrop(b.get());
    EXPECT_EQ(Liste(quelle), (std::vector<std::string>{"01b.jpg", "02a.jpg"}));
    // The items of the drop list must follow the rename, or they would point at files that no
    // longer exist under those names.
    EXPECT_EQ(b->Dropliste[0].spec.name.str(), "01b.jpg");
    EXPECT_EQ(b->Dropliste[1].spec.name.str(), "02a.jpg");
    // Cancel renames nothing.
    pv::ui::driver::AnswerNextModal(2);
    Browserrenamedrop(b.get());
    EXPECT_EQ(Liste(quelle), (std::vector<std::string>{"01b.jpg", "02a.jpg"}));
}

}  // namespace

namespace {

// The pattern popup: "Save as New Pattern…" asks for a name and writes the
// file; deleting the chosen pattern asks first, and Cancel keeps it.
// Save writes the dialog's settings over the pattern chosen in its popup.
TEST_F(RenameDialogs, SaveWritesTheSettingsOverTheChosenPattern) {
    FileSandbox box;
    P().Renametabindex = 1;
    P().Renameaddindex = 1;
    P().Renamedigits = 4;
    Saverename(nullptr, Str255("Mine"));
    // The file holds 4 digits and the settings now 6, so the number loaded at the end tells
    // whether the file was written again.
    P().Renamedigits = 6;
    Renamelisterec liste;
    Renamelisteanhaengen(liste, Str255("a.jpg"), 0, FSSpec(), false);
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        // Only the value of the popup is set and its item 3 is not answered, so choosing the
        // pattern here does not load its 4 digits over the 6.
        SetControlValue(DialogControlHandleHolen(d, 3), 1);  // "Mine"
    });
    // Item 4 saves over the chosen pattern and 2 closes the dialog. The answers are used up in
    // this order.
    for (DialogItemIndex i : {5, 4, 2}) pv::ui::driver::AnswerNextModal(i);
    EXPECT_FALSE(Renameparameter(liste));
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    Renamelistefreigeben(liste);
    // A third value, so that the 6 below can only come from the file.
    P().Renamedigits = 2;
    Loadrename(nullptr, Str255("Mine"));
    EXPECT_EQ(P().Renamedigits, 6);
}

TEST_F(RenameDialogs, PatternsAreSavedUnderANewNameAndDeletedOnlyAfterAsking) {
    FileSandbox box;
    const std::string datei = box.Support() + "/Rename/Mine";
    P().Renametabindex = 1;
    P().Renameaddindex = 1;
    Renamelisterec liste;
    Renamelisteanhaengen(liste, Str255("a.jpg"), 0, FSSpec(), false);
    int aussen = 0;
    std::vector<std::string> gesehen;
    // Counts from the end of the menu, as its length grows with the saved patterns: the last entry
    // deletes the chosen pattern, the one before it saves a new one.
    auto popup = [](DialogRef d, int abstand) {
        ControlRef c = DialogControlHandleHolen(d, 3);
        SetControlValue(c, SInt16(GetControlMaximum(c) - abstand));
    };
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        // The observer sees both dialogs, and the one that asks for the name is told apart by its
        // four items.
        const DialogItemIndex n = CountDITL(d);
        if (n == 4) {  // the name of the new pattern
            SetDialogItemTextUtf8(d, 3, "Mine");
            gesehen.push_back("name");
            return;
        }
        ++aussen;
        // Each showing of the rename dialog records what the step before it did, so the first
        // showing has nothing to record.
        if (aussen >= 2) gesehen.push_back(FileSandbox::Exists(datei) ? "file there" : "no file");
        if (aussen == 1) popup(d, 1);                                  // save as new
        if (aussen == 2 || aussen == 3) popup(d, 0);                   // delete "Mine"
        // The alert answer is switched from 1 to 2 just before the second question, so the first
        // delete is cancelled and the second goes through.
        if (aussen == 3) pv::alerts::AnswerAlertsWith(2);
    });
    pv::alerts::AnswerAlertsWith(1);
    // The answers are, in order: the popup to save as new, OK in the name dialog, the popup twice
    // to delete, and Cancel. Four of the five go to the rename dialog, which is the count checked
    // at the end.
    for (DialogItemIndex i : {3, 1, 3, 3, 2}) pv::ui::driver::AnswerNextModal(i);
    EXPECT_FALSE(Renameparameter(liste));
    pv::alerts::AnswerAlertsWith(0);
    // Saved; still there after the first question was answered Cancel;
    // gone after the second was answered Delete.
    EXPECT_EQ(gesehen, (std::vector<std::string>{"name", "file there", "file there", "no file"}));
    EXPECT_FALSE(FileSandbox::Exists(datei));
    EXPECT_EQ(aussen, 4);
}

}  // namespace

namespace {

// The camera download: each file by the named pattern with a run state of
// its own, the counter carried in "rename global index".
TEST_F(RenameEntries, CameraDownloadRenamesByTheNamedPattern) {
    Parameterrec& p = *G_origingParameterPtr;
    Namemitnummer("Shot", 2);
    p.Renameuseglobalindex = 1;
    p.Renameglobalindex = 5;
    Saverename(nullptr, Str255("Cam"));
    // Switched off after saving, so new names can only come from the settings in the pattern file.
    p.Renamechangename = p.Renameaddindex = 0;
    for (const char* n : {"IMG_1.CR2", "IMG_1.THM", "IMG_2.JPG"}) FileSandbox::Write(In(n), n);
    // The THM file is left out of the list and still has to follow its raw file.
    std::vector<FSSpec> dateien = {FileSandbox::Spec(In("IMG_1.CR2")), FileSandbox::Spec(In("IMG_2.JPG"))};
    ASSERT_TRUE(pv::services::Kameradateienumbenennen(dateien, Str255("Cam")));
    EXPECT_EQ(Liste(quelle), (std::vector<std::string>{"Shot_06.CR2", "Shot_06.THM", "Shot_07.JPG"}));
    // The list is updated in place, so the caller goes on with the new names.
    EXPECT_EQ(dateien[1].name.str(), "Shot_07.JPG");
    // The counter starts at 5 and moves on before each file, giving 06 and 07. The last number
    // stays in the settings, and the next download goes on from there.
    EXPECT_EQ(p.Renameglobalindex, 7);
}

}  // namespace
