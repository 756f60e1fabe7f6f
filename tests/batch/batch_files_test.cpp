// Batch file lists: appending entries (sorted and in reading order, with the
// batch record's counts), reading folder trees (hidden items, packages, the
// visited-folder table, the depth bound), DOS 8.3 names and the extension
// change of Unicode names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/file_sandbox.h"
#include "batch/BatchFiles.h"
#include "records/BatchRecords.h"
#include "platform/text/TextEncoding.h"

namespace {

using pvtest::FileSandbox;

// Converts to UTF-16 and cuts at 255 units, the longest an HFSUniStr255 can hold. length counts
// UTF-16 units, not bytes: "café.jpg" is 9 bytes of UTF-8 but gives length 8. Units past length
// are not written here, so a reader must go by length.
HFSUniStr255 Uni(const std::string& utf8) {
    HFSUniStr255 n;
    const std::u16string u = pv::text::Utf8ToUtf16(utf8);
    n.length = UInt16(std::min<std::size_t>(u.size(), 255));
    std::copy_n(u.begin(), n.length, n.unicode);
    return n;
}

// Takes exactly n.length units, since the record has no terminator to stop at; a zero length gives
// an empty string.
std::string Utf8(const HFSUniStr255& n) {
    return pv::text::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(n.unicode), n.length));
}

// One list entry reduced to what the reading tests compare. In art, 0 is a file, 1 a folder and 2
// an application package; ebene is 1 for the items of the chosen folder and one more for each
// folder below it.
struct Zeile {
    std::string name;
    SInt16 art;
    SInt16 ebene;
    SInt32 ordnernummer;
};

// Follows Naechstes until null and copies the values out, so the result stays usable after the
// list itself has been freed.
std::vector<Zeile> Zeilen(Mfdateihdl liste) {
    std::vector<Zeile> z;
    for (Mfdateihdl h = liste; h; h = (*h)->Naechstes)
        z.push_back({(*h)->Anzeigename.str(), (*h)->Art, (*h)->Ebene, (*h)->Ordnernummer});
    return z;
}

// Collects Anzeigename, not Name: the two can differ, and the DOS name tests look for their result
// here.
std::vector<std::string> Namen(Mfdateihdl liste) {
    std::vector<std::string> n;
    for (Mfdateihdl h = liste; h; h = (*h)->Naechstes) n.push_back((*h)->Anzeigename.str());
    return n;
}

// Holds one list and one table of visited folders for the whole test, so several calls of Lesen
// add to the same list and remember each other's folders.
class BatchFiles : public ::testing::Test {
protected:
    void TearDown() override { Listeloeschen(liste); }

    // Reads the folder at `path` as the batch window does (level 1, the next
    // folder number).
    OSErr Lesen(const std::string& path, bool sortiert, Mfrec* mf = nullptr) {
        // The counter is raised before the call, so the chosen folder takes the new number and its
        // subfolders the following ones. It is a global that lives on between tests; a test that
        // checks folder numbers has to set it to 0 first.
        OSErr status = noErr;
        Str255 arbeit;
        ++G_ordnerzaehler;
        Unterordnerlesen(mf, kPVVolumeRefNum, FileSandbox::DirID(path), 1, liste, hinzugefuegt, arbeit, status,
                         sortiert, G_ordnerzaehler, besucht);
        return status;
    }

    FileSandbox box;
    Mfdateihdl liste = nullptr;
    bool hinzugefuegt = false;
    // Has to be declared before besucht: members are initialised in order of declaration, and the
    // reference is bound to what this pointer owns.
    std::unique_ptr<Besuchteordner> besuchtspeicher = std::make_unique<Besuchteordner>();
    Besuchteordner& besucht = *besuchtspeicher;
};

TEST_F(BatchFiles, SortedReadingListsFolderAThenSubfolderBByName) {
    const std::string a = box.Path("work/A");
    // Written out of order, so the expected order can't come from creation. The pair img9 and
    // img10 shows that digits compare as numbers; by plain characters img10.jpg would come first.
    for (const char* n : {"img10.jpg", "b.jpg", "img9.jpg", "a.jpg"}) FileSandbox::Write(a + "/" + n, "x");
    FileSandbox::Write(a + "/sub/z.jpg", "zz");
    FileSandbox::Write(a + "/sub/c.jpg", "ccc");
    auto mf = std::make_unique<Mfrec>();
    mf->Quelle.Formatwahl = 1;
    G_ordnerzaehler = 0;
    ASSERT_EQ(Lesen(a, true, mf.get()), noErr);

    // Columns are name, art, ebene and ordnernummer. The entry "sub" carries the level and number
    // of the folder it lies in (1, 1), while its contents carry 2, 2 and so follow everything in
    // folder 1.
    const std::vector<Zeile> erwartet = {
        {"a.jpg", 0, 1, 1},   {"b.jpg", 0, 1, 1}, {"img9.jpg", 0, 1, 1}, {"img10.jpg", 0, 1, 1},
        {"sub", 1, 1, 1},     {"c.jpg", 0, 2, 2}, {"z.jpg", 0, 2, 2},
    };
    const std::vector<Zeile> z = Zeilen(liste);
    // Stops the test on a wrong count, because the loop indexes both vectors together and the
    // checks after it step five links into the list without testing for null.
    ASSERT_EQ(z.size(), erwartet.size());
    for (std::size_t i = 0; i < z.size(); ++i) {
        SCOPED_TRACE(erwartet[i].name);
        EXPECT_EQ(z[i].name, erwartet[i].name);
        EXPECT_EQ(z[i].art, erwartet[i].art);
        EXPECT_EQ(z[i].ebene, erwartet[i].ebene);
        EXPECT_EQ(z[i].ordnernummer, erwartet[i].ordnernummer);
    }
    // Four images in A and two in sub make six files. Only sub counts as a folder, since the
    // chosen folder A gets no entry of its own.
    EXPECT_EQ(mf->Dateizaehler, 6);
    EXPECT_EQ(mf->Ordnerzaehler, 1);
    EXPECT_TRUE(hinzugefuegt);
    EXPECT_EQ(G_ordnerzaehler, 2);

    // The entries carry what the batch needs to find and name the files.
    const Mfdateirec& c = **(*(*(*(*(*liste)->Naechstes)->Naechstes)->Naechstes)->Naechstes)->Naechstes;
    // Five links from the head is index 5, the first file read from the subfolder. Its Parid must
    // therefore be sub, not A, and its size 3 is the length of "ccc".
    EXPECT_EQ(c.Name.str(), "c.jpg");
    EXPECT_EQ(c.Parid, FileSandbox::DirID(a + "/sub"));
    EXPECT_EQ(c.Vrefnum, kPVVolumeRefNum);
    EXPECT_EQ(c.Datengroesse, 3);
    EXPECT_EQ(c.Quellzeile, -1);
    EXPECT_EQ(c.Unicodeflag, 1);
    EXPECT_EQ(Utf8(c.Unicodename), "c.jpg");
    EXPECT_NE(c.Erstellungsdatum, 0u);
    const Mfdateirec& sub = **(*(*(*(*liste)->Naechstes)->Naechstes)->Naechstes)->Naechstes;
    EXPECT_EQ(sub.Ordnerid, FileSandbox::DirID(a + "/sub"));
    EXPECT_EQ(sub.Datengroesse, 0);
}

TEST_F(BatchFiles, HiddenItemsNeverEnterTheList) {
    const std::string a = box.Path("work/A");
    for (const char* n : {"keep.jpg", ".hidden.jpg", "%temp.jpg", "invisible.jpg"}) FileSandbox::Write(a + "/" + n, "x");
    FileSandbox::Write(a + "/.dotfolder/inner.jpg", "x");
    FileSandbox::Write(a + "/%pct/inner.jpg", "x");
    // Sets the Finder's invisible flag on a file whose name looks ordinary. The information is
    // read first and written back whole, so its other fields keep their values.
    FSSpec unsichtbar = FileSandbox::Spec(a + "/invisible.jpg");
    FInfo fi;
    ASSERT_EQ(FSpGetFInfo(&unsichtbar, &fi), noErr);
    fi.fdFlags |= kIsInvisible;
    ASSERT_EQ(FSpSetFInfo(&unsichtbar, &fi), noErr);

    ASSERT_EQ(Lesen(a, false), noErr);
    // The two hidden folders are missing as entries too, and so are the images inside them.
    EXPECT_EQ(Namen(liste), std::vector<std::string>{"keep.jpg"});
}

TEST_F(BatchFiles, AnApplicationBundleIsOneEntryAndNotReadInto) {
    const std::string a = box.Path("work/A");
    // The eight characters of PkgInfo are the type followed by the creator, which is where the
    // BNDL and TOOL checked below come from.
    FileSandbox::Write(a + "/Tool.app/Contents/PkgInfo", "BNDLTOOL");
    FileSandbox::Write(a + "/Tool.app/Contents/inner.jpg", "x");
    auto mf = std::make_unique<Mfrec>();
    ASSERT_EQ(Lesen(a, true, mf.get()), noErr);
    ASSERT_EQ(Namen(liste), std::vector<std::string>{"Tool.app"});
    EXPECT_EQ((*liste)->Art, 2);
    // A plain folder stores its own directory ID here; a package is not opened as a folder and
    // keeps 0.
    EXPECT_EQ((*liste)->Ordnerid, 0);
    EXPECT_EQ((*liste)->Dateityp, FourCC("BNDL"));
    EXPECT_EQ((*liste)->Creator, FourCC("TOOL"));
    EXPECT_EQ(mf->Dateizaehler, 1) << "a package counts as a file";
    EXPECT_EQ(mf->Ordnerzaehler, 0);
}

TEST_F(BatchFiles, AFolderIsReadOnceAndLinksBackUpAreNotFollowed) {
    const std::string a = box.Path("work/A");
    FileSandbox::Write(a + "/x.jpg", "x");
    FileSandbox::Write(a + "/sub/y.jpg", "y");
    // The link leads from sub back to A. Following it would list x.jpg a second time one level
    // deeper; since A is already in the table, the link does not even get an entry.
    ASSERT_EQ(symlink(a.c_str(), (a + "/sub/up").c_str()), 0);

    // Chosen twice: the second reading finds it in the visited table.
    ASSERT_EQ(Lesen(a, true), noErr);
    const std::vector<std::string> einmal = {"sub", "x.jpg", "y.jpg"};
    EXPECT_EQ(Namen(liste), einmal);
    // A and sub, one table entry each.
    EXPECT_EQ(besucht.Anzahl, 2);
    ASSERT_EQ(Lesen(a, true), noErr);
    EXPECT_EQ(Namen(liste), einmal);
    // The second argument is how many table entries are searched. With the full count A is found;
    // with 0 nothing is compared, so the same folder counts as unread. The parent folder "work"
    // was never read itself.
    EXPECT_FALSE(Foldernotread(besucht, besucht.Anzahl, kPVVolumeRefNum, FileSandbox::DirID(a)));
    EXPECT_TRUE(Foldernotread(besucht, 0, kPVVolumeRefNum, FileSandbox::DirID(a)));
    EXPECT_TRUE(Foldernotread(besucht, besucht.Anzahl, kPVVolumeRefNum, FileSandbox::DirID(box.Path("work"))));
}

TEST_F(BatchFiles, AFullVisitedTableStillReadsButTheDepthIsBounded) {
    const std::string a = box.Path("work/A");
    FileSandbox::Write(a + "/x.jpg", "x");
    ASSERT_EQ(symlink(a.c_str(), (a + "/loop").c_str()), 0);
    // Fills every slot with invented folders, so A can't be recorded and the table can't recognise
    // the loop. Only the depth bound is left to end the reading.
    for (SInt32 i = 0; i < kBesuchteordnermax; ++i) besucht.Eintraege[i] = Besuchterordner{1, 900000 + i};
    besucht.Anzahl = kBesuchteordnermax;

    ASSERT_EQ(Lesen(a, false), noErr);
    EXPECT_EQ(besucht.Anzahl, kBesuchteordnermax) << "nothing more is remembered";
    SInt32 dateien = 0, ordner = 0, tiefste = 0;
    for (Mfdateihdl h = liste; h; h = (*h)->Naechstes) {
        ((*h)->Art == 1 ? ordner : dateien) += 1;
        tiefste = std::max<SInt32>(tiefste, (*h)->Ebene);
    }
    // Each of the levels 1 to 99 lists x.jpg, which gives 99 files. The link is listed on levels 1
    // to 98 only, because at level 99 it may not be entered any more, which gives 98 folders.
    EXPECT_EQ(tiefste, 99);
    EXPECT_EQ(dateien, 99);
    EXPECT_EQ(ordner, 98);
}

// Alias files: the entry keeps the alias's own name; a folder target is read
// as the subfolder, a file target gives its codes; a broken alias is left out.
TEST_F(BatchFiles, AliasesStandForWhatTheyResolveTo) {
    const std::string a = box.Path("work/A");
    // B and target.tif lie outside A, so inside.jpg and the codes TIFF and ABCD can reach the list
    // only through the aliases.
    FileSandbox::Write(box.Path("work/B/inside.jpg"), "x");
    FileSandbox::Write(box.Path("work/target.tif"), "tiff");
    FSSpec ziel = FileSandbox::Spec(box.Path("work/target.tif"));
    FInfo fi;
    ASSERT_EQ(FSpGetFInfo(&ziel, &fi), noErr);
    fi.fdType = FourCC("TIFF");
    fi.fdCreator = FourCC("ABCD");
    ASSERT_EQ(FSpSetFInfo(&ziel, &fi), noErr);
    // Alias files whose data fork holds the target's path.
    const std::pair<const char*, std::string> aliase[] = {
        {"to folder", box.Path("work/B")}, {"to file", box.Path("work/target.tif")}, {"broken", box.Path("work/gone")}};
    for (const auto& [name, pfad] : aliase) {
        FileSandbox::Write(a + "/" + name, pfad);
        FSSpec spec = FileSandbox::Spec(a + "/" + name);
        FInfo info;
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        // This flag is what makes the reading treat the small file as an alias; its content alone
        // would leave it an ordinary file.
        info.fdFlags |= kIsAlias;
        ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    }
    ASSERT_EQ(Lesen(a, true), noErr);
    const std::vector<Zeile> z = Zeilen(liste);
    ASSERT_EQ(z.size(), 3u);
    EXPECT_EQ(z[0].name, "to file");
    EXPECT_EQ(z[0].art, 0);
    EXPECT_EQ((*liste)->Dateityp, FourCC("TIFF"));
    EXPECT_EQ((*liste)->Creator, FourCC("ABCD"));
    EXPECT_EQ(z[1].name, "to folder");
    EXPECT_EQ(z[1].art, 1);
    // Ordnerid is the folder the alias leads to, whereas Parid stays the folder in which the alias
    // itself lies.
    EXPECT_EQ((*(*liste)->Naechstes)->Ordnerid, FileSandbox::DirID(box.Path("work/B")));
    EXPECT_EQ((*(*liste)->Naechstes)->Parid, FileSandbox::DirID(a));
    EXPECT_EQ(z[2].name, "inside.jpg");
    EXPECT_EQ(z[2].ebene, 2);
}

TEST_F(BatchFiles, AppendingSortedAndInOrderWithCounts) {
    auto mf = std::make_unique<Mfrec>();
    Mfdateihdl zuletzt = nullptr;
    const HFSUniStr255 leer{};
    struct Neu {
        const char* name;
        SInt16 art;
        SInt32 ordnernummer;
    };
    // Sorted: folder number first, then the name; an equal entry goes in
    // front of the first equal one after the head.
    for (const Neu& n : {Neu{"m.jpg", 0, 1}, Neu{"b.jpg", 0, 2}, Neu{"z.jpg", 0, 0}, Neu{"a", 1, 1},
                         Neu{"m.jpg", 2, 1}}) {
        Dateianfuegen(mf.get(), n.art, Str255(n.name), kPVVolumeRefNum, 2, 0, 0, leer, 0, 3, 10, 0, 0, 0, 0, liste,
                      hinzugefuegt, true, zuletzt, n.ordnernummer);
    }
    // The list grows as m; m, b; z, m, b; z, a, m, b; and last z, a, m, m, b. Folder number 0 puts
    // z.jpg first although its name sorts last, and number 2 puts b.jpg at the end.
    EXPECT_EQ(Namen(liste), (std::vector<std::string>{"z.jpg", "a", "m.jpg", "m.jpg", "b.jpg"}));
    EXPECT_EQ((*(*(*liste)->Naechstes)->Naechstes)->Art, 2) << "the later equal entry comes first";
    // The package m.jpg counts as a file, which makes four; the folder "a" is counted separately.
    EXPECT_EQ(mf->Dateizaehler, 4);
    EXPECT_EQ(mf->Ordnerzaehler, 1);
    EXPECT_EQ((*liste)->Quellzeile, 3);
    Listeloeschen(liste);
    EXPECT_EQ(liste, nullptr);

    // In order: after the last-added entry; a folder alone sets no flag. The
    // Unicode name gives the display name in UTF-8.
    hinzugefuegt = false;
    // The entries it could point to were freed with the first list, and adding in order links the
    // new entry behind this one.
    zuletzt = nullptr;
    // The batch record may be null; the entry is then added without counting.
    Dateianfuegen(nullptr, 1, Str255("dir"), kPVVolumeRefNum, 2, 77, 0, leer, 0, 0, 0, 0, 0, 0, 0, liste,
                  hinzugefuegt, false, zuletzt, 0);
    EXPECT_FALSE(hinzugefuegt);
    EXPECT_EQ(zuletzt, liste);
    Dateianfuegen(nullptr, 0, Str255("caf\x8E.jpg"), kPVVolumeRefNum, 2, 0, 1, Uni("café.jpg"), 0, 0, 0, 0, 0, 0, 0,
                  liste, hinzugefuegt, false, zuletzt, 0);
    Dateianfuegen(nullptr, 0, Str255("a.jpg"), kPVVolumeRefNum, 2, 0, 0, leer, 0, 0, 0, 0, 0, 0, 0, liste,
                  hinzugefuegt, false, zuletzt, 0);
    EXPECT_TRUE(hinzugefuegt);
    EXPECT_EQ(Namen(liste), (std::vector<std::string>{"dir", "café.jpg", "a.jpg"}));
    // Name keeps the Mac Roman byte 0x8E for é, while the display name above was made from the
    // Unicode name.
    EXPECT_EQ((*(*liste)->Naechstes)->Name.str(), "caf\x8E.jpg");
    EXPECT_EQ((*liste)->Ordnerid, 77);
}

// Builds a list of files in the given order, each with its own level, all in folder number 0. The
// caller has to free it with Listeloeschen.
Mfdateihdl Liste(const std::vector<std::pair<std::string, SInt16>>& eintraege) {
    Mfdateihdl liste = nullptr, zuletzt = nullptr;
    bool hinzu = false;
    const HFSUniStr255 leer{};
    for (const auto& [name, ebene] : eintraege)
        Dateianfuegen(nullptr, 0, Str255(name), kPVVolumeRefNum, 2, 0, 0, leer, ebene, 0, 1, 0, 0, 0, 0, liste, hinzu,
                      false, zuletzt, 0);
    return liste;
}

TEST(BatchDosNames, ShortenedAndMadeUniquePerLevel) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, SInt16>> eingabe;
        std::vector<std::string> erwartet;
    };
    // "Holiday Picture.jpeg" becomes HOLIDAY_.JPE: upper case, the space as an underscore, eight
    // and three characters. When a second name on the same level shortens to the same form, both
    // give up their last two characters for a number, hence HOLIDA01 and HOLIDA02.
    const Case cases[] = {
        {"two equal shortened names at one level",
         {{"Holiday Picture.jpeg", 1}, {"a.gif", 1}, {"Holiday Pictures.jpeg", 1}},
         {"HOLIDA01.JPE", "A.GIF", "HOLIDA02.JPE"}},
        {"the same names at different levels stay",
         {{"Holiday Picture.jpeg", 0}, {"Holiday Pictures.jpeg", 1}},
         {"HOLIDAY_.JPE", "HOLIDAY_.JPE"}},
        {"names that are unique keep their 8.3 form", {{"readme.txt", 0}, {"Photo.TIFF", 0}}, {"README.TXT", "PHOTO.TIF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mfdateihdl liste = Liste(c.eingabe);
        Aufdosnamenstutzen(liste);
        EXPECT_EQ(Namen(liste), c.erwartet);
        Listeloeschen(liste);
    }

    // 150 equal names: three digits, the base cut to five characters.
    std::vector<std::pair<std::string, SInt16>> viele(150, {"abcdefgh.jpg", 2});
    Mfdateihdl liste = Liste(viele);
    Aufdosnamenstutzen(liste);
    const std::vector<std::string> n = Namen(liste);
    ASSERT_EQ(n.size(), 150u);
    EXPECT_EQ(n.front(), "ABCDE001.JPG");
    // The 99th name still has three digits: the width follows from the 150 equal names, not from
    // the single number, and 8 - 3 leaves five characters of the base.
    EXPECT_EQ(n[98], "ABCDE099.JPG");
    EXPECT_EQ(n.back(), "ABCDE150.JPG");
    Listeloeschen(liste);
}

TEST(BatchUnicodeExtension, ReplacesWhatFollowsTheLastFullStop) {
    struct Case {
        const char* name;
        const char* erwartet;
    };
    // A full stop at the very start does not begin an extension, so .profile is kept whole. A name
    // without any gets one added, even the empty name, and a trailing one is reused rather than
    // doubled.
    const Case cases[] = {
        {"photo.jpeg", "photo.tif"}, {"notes", "notes.tif"}, {"a.b.c", "a.b.tif"},
        {".profile", ".profile.tif"}, {"x.", "x.tif"},       {"", ".tif"},
    };
    for (const Case& c : cases) {
        HFSUniStr255 n = Uni(c.name);
        Changeextensonofhfsunistr255(n, Str15("tif"));
        EXPECT_EQ(Utf8(n), c.erwartet) << c.name;
    }
    // A full-length name keeps room for the new extension.
    HFSUniStr255 lang = Uni(std::string(255, 'n'));
    // Full stop and extension need 4 units, so the base is cut to 255 - 4 = 251.
    Changeextensonofhfsunistr255(lang, Str15("tif"));
    EXPECT_EQ(lang.length, 255);
    EXPECT_EQ(Utf8(lang), std::string(251, 'n') + ".tif");
}

}  // namespace
