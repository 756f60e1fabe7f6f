/*
 * Builds small picture folders in a sandbox and checks which files and subfolders the folder
 * reader takes, in what order, and with which data in their entries. Direinlesen fills a global
 * linked list (G_anfdateiptr, with the last index in G_dateianz and the current one in
 * G_aktdatei), and the helpers at the top turn that list into names to compare. The fixture sets
 * the preferences and slideshow switches that steer a reading, empties the list before each test
 * and frees it afterwards. Later tests bypass the reader: they insert single entries into a sorted
 * array, make allocations fail on purpose, and collect subfolders into one handle.
 */
#include <gtest/gtest.h>
#include <sys/time.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvMemory.h"
#include "bridges/PrvNames.h"
#include "fileio/FileIO.h"
#include "fileio/FolderLists.h"
#include "foundation/Aliases.h"
#include "foundation/UpperServices.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowSettings.h"

namespace {

using pvtest::FileSandbox;
using pv::fileio::detail::Formateintragnimmt;

std::string Name(const Dateinamenrec* e) { return e->Datei.name.str(); }

std::vector<std::string> Namen(const Dateinamenrec* anfang) {
    std::vector<std::string> n;
    for (const Dateinamenrec* e = anfang; e; e = e->Naechster) n.push_back(Name(e));
    return n;
}

// Relativerordner is a handle to a Pascal string: byte 0 holds the length and the text starts at
// byte 1. A null handle becomes "(nil)", so a file of the top folder can be told from one with an
// empty path.
std::string Relativ(const Dateinamenrec* e) {
    if (!e->Relativerordner) return "(nil)";
    const auto* p = reinterpret_cast<const unsigned char*>(*e->Relativerordner);
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

// Gives the first entry with this name. Several tests dereference the result at once, so a missing
// entry would crash there instead of failing a check.
const Dateinamenrec* Finden(const Dateinamenrec* anfang, const std::string& name) {
    for (const Dateinamenrec* e = anfang; e; e = e->Naechster)
        if (Name(e) == name) return e;
    return nullptr;
}

// ---- Which files are taken

TEST(FolderListsFormat, FormatEntriesTakeFilesByTypeOrExtension) {
    struct Fall {
        const char* eintrag;
        const char* typ;
        const char* name;
        bool genommen;
    };
    const Fall faelle[] = {
        {"JPEG JPEG image;jpg,jpeg", "TEXT", "IMG.JPG", true},
        {"JPEG JPEG image;jpg,jpeg", "TEXT", "IMG.jpeg", true},
        {"JPEG JPEG image;jpg,jpeg", "TEXT", "IMG", false},        // no extension, other type
        {"JPEG JPEG image;jpg,jpeg", "JPEG", "IMG", true},         // the type decides
        {"JPEG JPEG image;jpg,jpeg", "TEXT", "IMG.jp", false},
        {"JPEG JPEG image;jpg,jpeg", "TEXT", "IMG.jpg~", false},   // not letters and digits only
        {"JPEG JPEG image;jpg, jpeg", "TEXT", "a.JPEG", true},     // blanks around a token
        {"TIFF TIFF image;t\x95""f", "TEXT", "scan.TIF", true},  // diacritical marks ignored
        {"???? Any;*", "TEXT", "notes.txt", true},
        {"BINA Raw data;*", "TEXT", "dump.bin", true},             // "*" takes any extension
        {"BINA Raw data;*", "TEXT", "dump", false},                // but there must be one
        {"RAW  Camera raw;cr2,nef", "TEXT", "x.doc", true},        // the raw entry takes every file
        {".MAX PaperPort;max", "MAXD", "doc", true},
        {".MAX PaperPort;max", ".MAX", "doc", true},
        {".MAX PaperPort;max", "TEXT", "doc.max", true},
        {".MAX PaperPort;max", "TEXT", "doc", false},
        {"PNGf PNG image", "TEXT", "a.png", false},                 // no extension list
        {"", "TEXT", "a.png", false},
    };
    for (const Fall& f : faelle) {
        // FourCC takes a five-character array (four letters and the NUL). The table only holds a
        // pointer, so the cast restores the array type; each type text in the table must therefore
        // be exactly four characters long.
        EXPECT_EQ(Formateintragnimmt(Str255(f.eintrag), FourCC(reinterpret_cast<const char(&)[5]>(*f.typ)),
                                     Str255(f.name)),
                  f.genommen)
            << f.eintrag << " / " << f.typ << " / " << f.name;
    }
}

// Dateinehmen gets the choice as an argument, while Dateinichtnehmen reads it from
// Openformatselection and answers the opposite question.
TEST(FolderListsFormat, SystemFilesAreNeverTakenAndChoiceOneTakesTheRest) {
    for (const char* typ : {"ZSYS", "DTFL", "BTFL", "dtpl"})
        for (SInt16 wahl : {0, 1, 2, 5})
            EXPECT_FALSE(Dateinehmen(wahl, FourCC(reinterpret_cast<const char(&)[5]>(*typ)), Str255("x.jpg")))
                << typ;
    for (SInt16 wahl : {0, 1, 2})
        EXPECT_TRUE(Dateinehmen(wahl, FourCC("TEXT"), Str255("anything")));
    // This test has no fixture to restore the preferences, so it puts the old choice back itself.
    // The checks in between are EXPECTs, which carry on after a failure, so the last line is still
    // reached.
    const SInt16 alt = G_origingParameterPtr->Openformatselection;
    G_origingParameterPtr->Openformatselection = 1;
    EXPECT_FALSE(Dateinichtnehmen(FourCC("TEXT"), Str255("anything")));
    EXPECT_TRUE(Dateinichtnehmen(FourCC("ZSYS"), Str255("System")));
    G_origingParameterPtr->Openformatselection = alt;
}

// ---- Reading folders

// The three switches of the slideshow settings that steer folder readings.
void SetFolderReadingSwitches(const Ordnerleseschalter& s) {
    // A default Ordnerleseschalter sorts upwards and leaves out the folders Originals and Thumbs;
    // the tests below count on that whenever they pass {}.
    G_slideshowsettingsptr->Aufsteigend = s.aufsteigend;
    G_slideshowsettingsptr->Originalszulassen = s.originalszulassen;
    G_slideshowsettingsptr->Thumbszulassen = s.thumbszulassen;
}

// Several globals outlive a test: the list, the preferences, the slideshow switches, the
// allocation failure setting and the message mode. SetUp and TearDown bring them to a known state,
// so a test may stop at a failed ASSERT without disturbing the next one.
class FolderLists : public ::testing::Test {
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        // Choice 1 takes all but the system files, so the format filter does not interfere with
        // the skipping rules under test.
        G_origingParameterPtr->Openformatselection = 1;
        G_origingParameterPtr->Browsernumbersorting = 1;
        SetFolderReadingSwitches(Ordnerleseschalter{});
        // These three values mean an empty list. G_dateianz holds the last index and not a count:
        // -1 is empty, 0 is one file.
        G_anfdateiptr = nullptr;
        G_dateianz = -1;
        G_aktdatei = -1;
        root_ = box.Path("work/pics");
        FileSandbox::Mkdir(root_);
    }
    void TearDown() override {
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, false);
        *G_origingParameterPtr = gespeichert_;
        SetFolderReadingSwitches(Ordnerleseschalter{});
        // A test that stops between injecting a failure and clearing it would otherwise leave
        // later allocations failing.
        pv::memory::ClearFailureInjection();
        G_messagenormal = true;
    }

    // Here parID is the folder's own ID and not its parent's; the reader is told which folder to
    // read by that ID alone, and the name is not filled in.
    FSSpec Ordner(const std::string& pfad) {
        FSSpec s;
        s.vRefNum = kPVVolumeRefNum;
        s.parID = FileSandbox::DirID(pfad);
        return s;
    }
    // Reads the folder into the global list (cleared first).
    std::vector<std::string> Lesen(SInt32 sortierart, bool rekursiv = false, SInt32 maxtiefe = 1,
                                   SInt32 gruppieren = 0, SInt32 ignorierliste = -1) {
        // The old entries are freed here, so a pointer got from Finden is only good until the next
        // call of Lesen.
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, false);
        // Folder numbers start from this counter, so resetting it makes them comparable between
        // readings.
        zaehler_ = 0;
        EXPECT_TRUE(Direinlesen(Ordner(root_), rekursiv, sortierart, gruppieren, maxtiefe, true, ignorierliste, true,
                                zaehler_));
        return Namen(G_anfdateiptr);
    }
    void Datei(const std::string& relativ, std::size_t groesse, long sekunden = 0) {
        const std::string pfad = root_ + "/" + relativ;
        FileSandbox::Write(pfad, std::string(groesse, 'x'));
        // Zero leaves the time of writing in place; other values become both access and
        // modification time, which makes sorting by date predictable.
        if (sekunden) {
            const timeval zeiten[2] = {{sekunden, 0}, {sekunden, 0}};
            ASSERT_EQ(utimes(pfad.c_str(), zeiten), 0);
        }
    }
    void Flags(const std::string& relativ, UInt16 flags) {
        const FSSpec spec = FileSandbox::Spec(root_ + "/" + relativ);
        FInfo info;
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        // The new bits are added to those already set, so the file's other Finder flags survive.
        info.fdFlags |= flags;
        ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    }
    void Resourcen(const std::string& relativ, Size bytes) {
        const FSSpec spec = FileSandbox::Spec(root_ + "/" + relativ);
        FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("JPEG"), 0);
        const ResFileRefNum res = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_NE(res, kResFileNotOpened);
        // AddResource hands the handle over to the open resource file, and closing that file
        // writes and releases it. It must not be disposed here.
        AddResource(NewHandleClear(bytes), FourCC("TEXT"), 128, Str255());
        CloseResFile(res);
        // With the test file closed, the program's own resource file is made current again for
        // later resource calls.
        UseResFile(Meineresource);
    }
    // Makes an alias file as the Finder knows it: an empty data fork, an 'alis' resource with ID 0
    // and the alias flag. The flag is set last, once the resource is written and the file closed.
    void OrdnerAlias(const std::string& relativ, const std::string& ziel) {
        AliasHandle alias = nullptr;
        ASSERT_EQ(Newaliasfuerordner(FileSandbox::Spec(ziel), alias), noErr);
        const std::string pfad = root_ + "/" + relativ;
        FileSandbox::Write(pfad, "");
        const FSSpec spec = FileSandbox::Spec(pfad);
        FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("fdrp"), 0);
        const ResFileRefNum res = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_NE(res, kResFileNotOpened);
        AddResource(reinterpret_cast<Handle>(alias), FourCC("alis"), 0, Str255());
        CloseResFile(res);
        UseResFile(Meineresource);
        ASSERT_EQ(Setaliasflag(spec), noErr);
    }

    FileSandbox box;
    std::string root_;
    // Passed to Direinlesen by reference; after a reading it holds the number of folders entered
    // below the top one.
    SInt32 zaehler_ = 0;
    Parameterrec gespeichert_;
};

// The alias-chain flag (page 20): an alias of an alias of a folder is
// followed to the folder only while it is on; off, one level only.
TEST_F(FolderLists, AliasChainsAreFollowedOnlyWithTheFlag) {
    Datei("top.jpg", 10);
    FileSandbox::Mkdir(box.Path("work/elsewhere"));
    FileSandbox::Write(box.Path("work/elsewhere/far.jpg"), "x");
    FileSandbox::Mkdir(box.Path("work/links"));
    // work/links/first: an alias of the folder; root/second: an alias of it.
    {
        // The same steps as in OrdnerAlias, written out because that helper only places files
        // below root_. This first link must lie outside, or the reading would meet it directly and
        // find far.jpg without a chain.
        AliasHandle alias = nullptr;
        ASSERT_EQ(Newaliasfuerordner(FileSandbox::Spec(box.Path("work/elsewhere")), alias), noErr);
        const std::string pfad = box.Path("work/links/first");
        FileSandbox::Write(pfad, "");
        const FSSpec spec = FileSandbox::Spec(pfad);
        FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("fdrp"), 0);
        const ResFileRefNum res = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_NE(res, kResFileNotOpened);
        AddResource(reinterpret_cast<Handle>(alias), FourCC("alis"), 0, Str255());
        CloseResFile(res);
        UseResFile(Meineresource);
        ASSERT_EQ(Setaliasflag(spec), noErr);
    }
    {
        // The target is the alias file "first" and not the folder behind it, which is what makes
        // this a chain of two.
        AliasHandle alias = nullptr;
        ASSERT_EQ(Newaliasfuerfile(FileSandbox::Spec(box.Path("work/links/first")), alias), noErr);
        const std::string pfad = root_ + "/second";
        FileSandbox::Write(pfad, "");
        const FSSpec spec = FileSandbox::Spec(pfad);
        FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("fdrp"), 0);
        const ResFileRefNum res = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_NE(res, kResFileNotOpened);
        AddResource(reinterpret_cast<Handle>(alias), FourCC("alis"), 0, Str255());
        CloseResFile(res);
        UseResFile(Meineresource);
        ASSERT_EQ(Setaliasflag(spec), noErr);
    }
    // The depth of 9 leaves ample room, so only the flag decides whether far.jpg is reached.
    G_origingParameterPtr->Aliaschainfollow = 1;
    EXPECT_EQ(Lesen(kSortiertnachname, true, 9), (std::vector<std::string>{"far.jpg", "top.jpg"}));
    G_origingParameterPtr->Aliaschainfollow = 0;
    const std::vector<std::string> eine = Lesen(kSortiertnachname, true, 9);
    // Only these two names are counted, which leaves open whether the unresolved "second" shows up
    // in the list itself.
    EXPECT_EQ(std::count(eine.begin(), eine.end(), "far.jpg"), 0);
    EXPECT_EQ(std::count(eine.begin(), eine.end(), "top.jpg"), 1);
}

// What is skipped, and the four sort kinds in both directions.
TEST_F(FolderLists, OneFolderSortedAndFiltered) {
    // Dates and sizes are chosen so that name, date and size each give a different order; a mix-up
    // of the sort kinds would show.
    Datei("b.jpg", 300, 1000000000);
    Datei("A.jpg", 100, 1200000000);
    Datei("c10.png", 50, 1100000000);
    Datei("c9.png", 400, 1300000000);
    Datei(".hidden.jpg", 10);
    Datei("photo.thm", 10);
    Datei("photo.XMP", 10);
    Datei("._b.jpg", 10);  // a sidecar
    Datei("invisible.jpg", 10);
    Flags("invisible.jpg", kIsInvisible);
    // Unlike the files above it, this one is normally taken; only the ignore list removes it.
    Datei("skip.bak", 10);
    Resourcen("A.jpg", 1000);  // A's two forks together are the largest

    // Number sorting compares the digits as values, so c9 comes before c10.
    EXPECT_EQ(Lesen(kSortiertnachname), (std::vector<std::string>{"A.jpg", "b.jpg", "c9.png", "c10.png", "skip.bak"}));
    EXPECT_EQ(G_dateianz, 4);
    EXPECT_EQ(G_aktdatei, -1);

    // The extensions of the ignore list (a preference string) are skipped too.
    G_prefstrptr->str[26].assign("tmp bak");
    // The last argument is the index of the preference string holding the extensions, separated by
    // blanks; the default -1 means no ignore list.
    EXPECT_EQ(Lesen(kSortiertnachname, false, 1, 0, 26), (std::vector<std::string>{"A.jpg", "b.jpg", "c9.png", "c10.png"}));
    // The fixture does not restore preference strings, so the entry is emptied here.
    G_prefstrptr->str[26].clear();

    // Without number sorting the names compare as text.
    G_origingParameterPtr->Browsernumbersorting = 0;
    EXPECT_EQ(Lesen(kSortiertnachname), (std::vector<std::string>{"A.jpg", "b.jpg", "c10.png", "c9.png", "skip.bak"}));
    G_origingParameterPtr->Browsernumbersorting = 1;

    // This file has no date set, so it would carry the time of the test run; it goes before the
    // sorting by date.
    std::filesystem::remove(root_ + "/skip.bak");
    EXPECT_EQ(Lesen(kSortiertnachaenderung), (std::vector<std::string>{"b.jpg", "c10.png", "A.jpg", "c9.png"}));
    // Size means both forks together: c10 has 50, b 300, c9 400, and A has 100 bytes of data plus
    // over 1000 in its resource fork.
    EXPECT_EQ(Lesen(kSortiertnachgroesse), (std::vector<std::string>{"c10.png", "b.jpg", "c9.png", "A.jpg"}));
    const Dateinamenrec* a = Finden(G_anfdateiptr, "A.jpg");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Datengroesse, 100u);
    // The fork is larger than the 1000 bytes put in, because its header and map count too.
    EXPECT_GT(a->Resourcegroesse, 1000u);
    EXPECT_EQ(a->Langernamegueltig, 1);
    EXPECT_EQ(a->Anzeigename, Str255("A.jpg"));
    EXPECT_NE(a->Namensobjekt, nullptr);
    EXPECT_EQ(a->Relativerordner, nullptr);
    // Left null because this reading does not group by folder.
    EXPECT_EQ(a->Ordnerpfad, nullptr);
    EXPECT_EQ(a->Aenderungsdatum, pv::files::UnixToMacLocalSeconds(1200000000));

    // With Aufsteigend off, both orders are the exact reverse of those above.
    SetFolderReadingSwitches(Ordnerleseschalter{0, 0, 0});
    EXPECT_EQ(Lesen(kSortiertnachgroesse), (std::vector<std::string>{"A.jpg", "c9.png", "b.jpg", "c10.png"}));
    EXPECT_EQ(Lesen(kSortiertnachname), (std::vector<std::string>{"c10.png", "c9.png", "b.jpg", "A.jpg"}));
}

// Creation dates live in the sidecar where one exists.
TEST_F(FolderLists, SortedByCreationDate) {
    // The entries hold dates as Mac local seconds, while the catalog call takes UTC. The values
    // are therefore converted on the way in and must come back unchanged.
    const UInt32 basis = pv::files::UnixToMacLocalSeconds(1000000000);
    const char* namen[] = {"one.jpg", "two.jpg", "three.jpg"};
    const UInt32 erstellt[] = {basis + 300, basis + 100, basis + 200};
    for (int i = 0; i < 3; ++i) {
        Datei(namen[i], 10);
        Flags(namen[i], kIsStationery);  // gives the file a sidecar for its dates
        FSRef ref;
        ASSERT_EQ(pv::files::PathToRef(root_ + "/" + namen[i], ref), noErr);
        FSCatalogInfo info;
        info.createDate = pv::files::UnixToUTCDateTime(pv::files::MacLocalSecondsToUnix(erstellt[i]));
        ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoCreateDate, &info), noErr);
    }
    EXPECT_EQ(Lesen(kSortiertnacherstellung), (std::vector<std::string>{"two.jpg", "three.jpg", "one.jpg"}));
    EXPECT_EQ(Finden(G_anfdateiptr, "two.jpg")->Erstellungsdatum, basis + 100);
}

// Subfolders: depth, the folders never entered, relative folders, folder
// numbers and grouping by folder.
TEST_F(FolderLists, SubfoldersToTheirDepth) {
    Datei("top.jpg", 10);
    Datei("sub/d.jpg", 10);
    Datei("sub/deeper/e.jpg", 10);
    Datei("Thumbs/t.jpg", 10);
    Datei("Originals/o.jpg", 10);
    Datei("Viewer.app/inside.jpg", 10);
    Datei(".cache/c.jpg", 10);
    Datei("zz/a.jpg", 10);
    FileSandbox::Mkdir(box.Path("work/elsewhere"));
    FileSandbox::Write(box.Path("work/elsewhere/far.jpg"), "x");
    OrdnerAlias("far alias", box.Path("work/elsewhere"));
    // A link back to the top folder must not make the walk go round.
    ASSERT_EQ(symlink("..", (root_ + "/sub/loop").c_str()), 0);

    // Without recursion the depth has no effect.
    EXPECT_EQ(Lesen(kSortiertnachname, false, 9), (std::vector<std::string>{"top.jpg"}));
    // The top folder counts as level 1, so depth 2 adds d.jpg in sub, and e.jpg in sub/deeper
    // needs depth 3. A folder alias counts as a level like a real folder.
    EXPECT_EQ(Lesen(kSortiertnachname, true, 1), (std::vector<std::string>{"top.jpg"}));
    EXPECT_EQ(Lesen(kSortiertnachname, true, 2), (std::vector<std::string>{"a.jpg", "d.jpg", "far.jpg", "top.jpg"}));
    EXPECT_EQ(Lesen(kSortiertnachname, true, 9),
              (std::vector<std::string>{"a.jpg", "d.jpg", "e.jpg", "far.jpg", "top.jpg"}));

    // The switches admit only Originals and Thumbs; the .app bundle and the dot folder stay out.
    SetFolderReadingSwitches(Ordnerleseschalter{1, 1, 1});
    EXPECT_EQ(Lesen(kSortiertnachname, true, 2),
              (std::vector<std::string>{"a.jpg", "d.jpg", "far.jpg", "o.jpg", "t.jpg", "top.jpg"}));
    SetFolderReadingSwitches(Ordnerleseschalter{});

    Lesen(kSortiertnachname, true, 9);
    EXPECT_EQ(Relativ(Finden(G_anfdateiptr, "top.jpg")), "(nil)");
    EXPECT_EQ(Relativ(Finden(G_anfdateiptr, "d.jpg")), ":sub");
    EXPECT_EQ(Relativ(Finden(G_anfdateiptr, "e.jpg")), ":sub:deeper");
    // The path carries the alias's own name, not that of its target "elsewhere".
    EXPECT_EQ(Relativ(Finden(G_anfdateiptr, "far.jpg")), ":far alias");
    // The top folder keeps the counter's starting value; each folder entered
    // counts one up before it is read (in name order: far alias, sub, deeper, zz).
    EXPECT_EQ(Finden(G_anfdateiptr, "top.jpg")->Ordnernummer, 0);
    EXPECT_EQ(Finden(G_anfdateiptr, "far.jpg")->Ordnernummer, 1);
    EXPECT_EQ(Finden(G_anfdateiptr, "d.jpg")->Ordnernummer, 2);
    EXPECT_EQ(Finden(G_anfdateiptr, "e.jpg")->Ordnernummer, 3);
    EXPECT_EQ(Finden(G_anfdateiptr, "a.jpg")->Ordnernummer, 4);
    // Folders that are skipped, such as Thumbs or the link back to the top, do not use up a
    // number.
    EXPECT_EQ(zaehler_, 4);

    // Grouped by folder: the folders in the order of their paths (the alias's
    // files under its target's path, ".../work/elsewhere"), each folder's
    // files together.
    EXPECT_EQ(Lesen(kSortiertnachname, true, 9, 1),
              (std::vector<std::string>{"far.jpg", "top.jpg", "d.jpg", "e.jpg", "a.jpg"}));
    const Dateinamenrec* d = Finden(G_anfdateiptr, "d.jpg");
    // The folder path is filled in here because the reading groups by folder.
    ASSERT_NE(d->Ordnerpfad, nullptr);
    char pfad[1024];
    CFIndex laenge = 0;
    PrvCFStringToUTF8(d->Ordnerpfad, pfad, sizeof pfad, &laenge);
    EXPECT_EQ(std::string(pfad, std::size_t(laenge)), root_ + "/sub");
}

TEST_F(FolderLists, TwelveFilesGiveLastIndexElevenAndReadingWithoutClearingAdds) {
    for (int i = 0; i < 12; ++i) Datei("f" + std::to_string(i) + ".jpg", 10);
    Lesen(kSortiertnachname);
    EXPECT_EQ(G_dateianz, 11);

    FileSandbox::Mkdir(box.Path("work/more"));
    FileSandbox::Write(box.Path("work/more/f5b.jpg"), "x");
    SInt32 zaehler = 0;
    // Direinlesen is called directly because Lesen would free the list first.
    ASSERT_TRUE(Direinlesen(Ordner(box.Path("work/more")), false, kSortiertnachname, 0, 1, false, -1, false, zaehler));
    EXPECT_EQ(G_dateianz, 12);
    const std::vector<std::string> namen = Namen(G_anfdateiptr);
    ASSERT_EQ(namen.size(), 13u);
    // The new file is sorted in among the old ones: f0 to f5 take the indexes 0 to 5, so f5b lands
    // at 6, before f6.
    EXPECT_EQ(namen[6], "f5b.jpg");

    // Freeing with the preloaded pictures hands the whole list to the
    // slideshow's Bufferfreigeben once, before the entries go.
    static std::vector<Dateinamenrec*> freigegeben;
    // The vector is static because the hook below has no captures; it is cleared since it outlives
    // a single run of the test.
    freigegeben.clear();
    auto& dienste = pv::services::Documents();
    const auto installiert = dienste.Bufferfreigeben;
    dienste.Bufferfreigeben = [](Dateinamenrec* erster) { freigegeben.push_back(erster); };
    Dateinamenrec* kopf = G_anfdateiptr;
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    // The real hook goes back before the checks, so a failed ASSERT cannot leave the test's one
    // installed.
    dienste.Bufferfreigeben = installiert;
    EXPECT_EQ(G_anfdateiptr, nullptr);
    EXPECT_EQ(G_dateianz, -1);
    EXPECT_EQ(G_aktdatei, -1);
    ASSERT_EQ(freigegeben.size(), 1u);
    // Only the addresses are compared; the entry itself is already freed.
    EXPECT_EQ(freigegeben[0], kopf);
}

// Single insertions as the slideshow and the open events make them.
TEST_F(FolderLists, InsertingSingleEntries) {
    const HFSUniStr255 keinname;
    auto einfuegen = [&](Dateinamenfeld& feld, SInt32& letzter, const char* name, UInt32 groesse, SInt32 art) {
        FSSpec spec;
        spec.vRefNum = kPVVolumeRefNum;
        spec.parID = fsRtDirID;
        spec.name = Str63(name);
        Nameneinbasteln(spec, 0, 0, groesse, 0, art, 0, Str255(), false, 0, nullptr, letzter, false, keinname, feld,
                        nullptr);
    };
    auto namen = [](const Dateinamenfeld& feld) {
        std::vector<std::string> n;
        for (SInt32 i = 0; i < feld.anzahl; ++i) n.push_back(Name(feld.eintraege[i]));
        return n;
    };
    // Entries in the array need not be chained, but the freeing routine follows Naechster, so the
    // links are made first. The array is released separately afterwards, which lets the test use
    // feld again.
    auto freigeben = [](Dateinamenfeld& feld) {
        for (SInt32 i = 0; i < feld.anzahl; ++i)
            feld.eintraege[i]->Naechster = i + 1 < feld.anzahl ? feld.eintraege[i + 1] : nullptr;
        Dateinamenrec* anfang = feld.anzahl ? feld.eintraege[0] : nullptr;
        // Throwaway counters for the reference parameters. The test's own letzter is not touched,
        // which is why it is set back to -1 before each new round.
        SInt32 letzter = 0, aktuell = 0;
        Dateinamenlistefreigeben(anfang, letzter, aktuell, false);
        Dateinamenfeldfreigeben(feld);
    };

    // An array without room grows by 500,000 slots.
    Dateinamenfeld feld;
    SInt32 letzter = -1;
    for (const char* n : {"m", "c", "x", "a", "q"}) einfuegen(feld, letzter, n, 0, kSortiertnachname);
    EXPECT_EQ(namen(feld), (std::vector<std::string>{"a", "c", "m", "q", "x"}));
    EXPECT_EQ(letzter, 4);
    EXPECT_EQ(feld.kapazitaet, kDateinamenfeldschritt);
    // "a" is sorted to slot 0, so the search ends at its first entry and needs no links.
    EXPECT_EQ(Finden(feld.eintraege[0], "a")->Langernamegueltig, 0);  // no such file: no long name
    freigeben(feld);

    // Equal keys: the new entry goes before the equal entry where the probe
    // stops, so the order is the probe's own.
    letzter = -1;
    // Sort kind 7 does not tell these names apart. "b" goes before "a"; for "c" the probe among b,
    // a stops at "a", which gives b, c, a.
    for (const char* n : {"a", "b", "c"}) einfuegen(feld, letzter, n, 0, 7);
    EXPECT_EQ(namen(feld), (std::vector<std::string>{"b", "c", "a"}));
    freigeben(feld);
    letzter = -1;
    // The second letter picks the size: "big" gets 900, the others 5. "same" equals "small" and is
    // put before it.
    for (const char* n : {"big", "small", "same"}) einfuegen(feld, letzter, n, n[1] == 'i' ? 900 : 5, kSortiertnachgroesse);
    EXPECT_EQ(namen(feld), (std::vector<std::string>{"same", "small", "big"}));
    freigeben(feld);

    // An entry that cannot be had is skipped without a trace; an array that
    // cannot grow gives the out-of-memory report once.
    letzter = -1;
    // The array was freed above, so an insertion needs two allocations, first the entry and then
    // the array. Failing at once hits the entry.
    pv::memory::InjectAllocationFailureAfter(0);
    einfuegen(feld, letzter, "lost", 0, kSortiertnachname);
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(letzter, -1);
    EXPECT_EQ(feld.anzahl, 0);

    // With this off, the report can be read from G_messagestr.
    G_messagenormal = false;
    G_messagestr.clear();
    // One allocation succeeds, so the entry is had and the growing of the array fails.
    pv::memory::InjectAllocationFailureAfter(1);
    einfuegen(feld, letzter, "lost", 0, kSortiertnachname);
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(letzter, -1);
    EXPECT_EQ(feld.anzahl, 0);
    // -108 is the Mac OS error memFullErr.
    EXPECT_NE(G_messagestr.str().find("-108"), std::string::npos) << G_messagestr.str();
    G_messagenormal = true;
    Dateinamenfeldfreigeben(feld);
}

// The list holds real subfolders only: the hidden folder, the file, the folder alias and the link
// to itself add nothing, so b appears once.
TEST_F(FolderLists, FolderListOfAllSubfolders) {
    FileSandbox::Mkdir(root_ + "/a/a1");
    FileSandbox::Mkdir(root_ + "/b");
    FileSandbox::Mkdir(root_ + "/.hidden");
    Datei("file.jpg", 3);
    OrdnerAlias("b alias", root_ + "/b");
    ASSERT_EQ(symlink(".", (root_ + "/a/self").c_str()), 0);

    Handle block = nullptr;
    Ordnerlisteeinlesen(kPVVolumeRefNum, FileSandbox::DirID(root_), block);
    ASSERT_NE(block, nullptr);
    // The handle is a packed row of FSSpec records without a count, so the number follows from its
    // size.
    const Size anzahl = GetHandleSize(block) / Size(sizeof(FSSpec));
    std::vector<SInt32> ids;
    for (Size i = 0; i < anzahl; ++i) {
        FSSpec s;
        std::memcpy(&s, *block + i * Size(sizeof(FSSpec)), sizeof(FSSpec));
        EXPECT_EQ(s.vRefNum, kPVVolumeRefNum);
        // As in Ordner, parID is the listed folder's own ID.
        ids.push_back(s.parID);
    }
    // Each folder is followed by its subfolders before its next neighbour.
    EXPECT_EQ(ids, (std::vector<SInt32>{FileSandbox::DirID(root_ + "/a"), FileSandbox::DirID(root_ + "/a/a1"),
                                        FileSandbox::DirID(root_ + "/b")}));
    // A second call appends.
    Ordnerlisteeinlesen(kPVVolumeRefNum, FileSandbox::DirID(root_ + "/a"), block);
    // Three entries from before plus a1; the starting folder itself is not listed.
    EXPECT_EQ(GetHandleSize(block) / Size(sizeof(FSSpec)), 4);
    DisposeHandle(block);
}

}  // namespace
