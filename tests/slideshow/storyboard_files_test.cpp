// Storyboard files: the exact data fork of a one-cell storyboard and its
// alias in the sidecar; files found again after their folder moved; stale
// folder ids repaired by the aliases, unresolvable aliases leaving the stored
// names; both byte orders at any row count (the length decides); damaged,
// foreign and refused files; a failed save keeps the storyboard changed;
// the first column as a slide show list and as exported copies.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fileio/FolderLists.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/resources/Resources.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "prefs/Parameterrec.h"
#include "records/SlideshowRecords.h"
#include "slideshow/StoryboardFiles.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/StoryboardWindow.h"

namespace {

using pvtest::FileSandbox;

// The tests work on the program's own global storyboard list, slide show list and settings.
// Whatever a test opens or changes there would reach the next one, so TearDown closes, frees and
// restores it. G_anfstoryboardptr is a fixed head; the first real storyboard is its Naechstes.
class StoryboardFiles : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        saved_ = *G_origingParameterPtr;
    }
    void TearDown() override {
        while (G_anfstoryboardptr->Naechstes) {
            Storyboardrec* s = G_anfstoryboardptr->Naechstes;
            Storyboardfensterschliessen(s->Storyboardfenster);
            // If closing has left the record in the list it is unlinked here; otherwise the loop
            // would meet the same storyboard again and never end.
            if (G_anfstoryboardptr->Naechstes == s) G_anfstoryboardptr->Naechstes = s->Naechstes;
        }
        SInt32 aktuell = -1;
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, aktuell, false);
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }
    static Storyboardrec* Neu() {
        Storyboardrec* s = nullptr;
        // EXPECT is used because ASSERT cannot leave a function that returns a value. After a
        // failure the result may be null, which some callers check themselves.
        EXPECT_TRUE(Neuesstoryboard(s, FSSpec{}, false));
        return s;
    }
    // A file with some bytes; its FSSpec.
    FSSpec Datei(const std::string& relative) {
        // The contents repeat the relative path, so a copy of the file can later be traced to its
        // source whatever name it was given.
        FileSandbox::Write(box_.Path(relative), "data of " + relative);
        return FileSandbox::Spec(box_.Path(relative));
    }
    static Storyboardrec* Letztes() {
        Storyboardrec* s = G_anfstoryboardptr->Naechstes;
        Storyboardrec* neuestes = nullptr;
        for (; s; s = s->Naechstes) neuestes = s;
        return neuestes;
    }
    // Storyboardladen does not hand out the record it made, so the list is compared before and
    // after the call, and the storyboard that was not there before is the result. Null means that
    // loading failed or added nothing.
    Storyboardrec* Laden(const std::string& path, SInt32 modus = 0) {
        std::vector<Storyboardrec*> vorher;
        for (Storyboardrec* s = G_anfstoryboardptr->Naechstes; s; s = s->Naechstes) vorher.push_back(s);
        bool abgebrochen = false;
        if (!Storyboardladen(FileSandbox::Spec(path), modus, abgebrochen)) return nullptr;
        for (Storyboardrec* s = G_anfstoryboardptr->Naechstes; s; s = s->Naechstes)
            if (std::find(vorher.begin(), vorher.end(), s) == vorher.end()) return s;
        return nullptr;
    }
    // An FSSpec that cannot be resolved gives an empty path, which differs from each path the
    // tests expect.
    static std::string Pfad(const FSSpec& spec) {
        std::string p;
        return pv::files::SpecToPath(spec, p) == noErr ? p : std::string();
    }
    // A cell that does not exist gives "-", so it cannot be mistaken for an existing cell with an
    // empty name.
    static std::string Name(const Storyboardzellerec* z) { return z ? std::string(z->Spec.name.view()) : "-"; }

    FileSandbox box_;
    Parameterrec saved_{};
};

TEST_F(StoryboardFiles, OneCellIsHeaderCountAndOneRowWithItsAliasInTheSidecar) {
    Storyboardrec* s = Neu();
    ASSERT_NE(s, nullptr);
    const FSSpec bild = Datei("pics/a.jpg");
    ASSERT_EQ(Storyboardsetcell(s, 0, 0, bild, FourCC("JPEG"), FourCC("PXVN"), true), noErr);
    EXPECT_TRUE(s->Geaendert);
    const std::string ziel = box_.Path("work/board");
    Storyboardspeichern(s, FileSandbox::Spec(ziel), false);
    EXPECT_FALSE(s->Geaendert);
    EXPECT_TRUE(s->Dateivorhanden);

    const std::string d = FileSandbox::Read(ziel);
    // 13 bytes of header, 4 of row count and one row of ten 86-byte cells: 13 + 4 + 860 = 877.
    // Rows are written whole, even when only one cell is used.
    ASSERT_EQ(d.size(), 877u);
    EXPECT_EQ(d.substr(0, 13), "PV#Storyboard");
    SInt32 n = 0;
    // The row count starts at the odd offset 13, so it is copied out instead of being read through
    // a pointer.
    std::memcpy(&n, d.data() + 13, 4);
    EXPECT_EQ(n, 1);
    const UInt8* z = reinterpret_cast<const UInt8*>(d.data()) + 17;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(z + 7), z[6]), "a.jpg");
    // The rest of the 64-byte name field must be zero: for "a.jpg" these are bytes 12 to 69 of the
    // cell. Equal storyboards would otherwise give different files.
    for (int i = 7 + z[6]; i < 70; ++i) EXPECT_EQ(z[i], 0) << i;
    OSType typ = 0;
    SInt32 sel = 0;
    std::memcpy(&typ, z + 70, 4);
    std::memcpy(&sel, z + 82, 4);
    EXPECT_EQ(typ, FourCC("JPEG"));
    EXPECT_EQ(sel, 1);
    // An unused cell: volume, folder and name 0, type and creator blank.
    const UInt8* leer = z + 86;
    for (int i = 0; i < 70; ++i) EXPECT_EQ(leer[i], 0) << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(leer + 70), 8), "        ");

    // The "._" file beside the data holds the Finder type and the resource fork, and with it the
    // aliases.
    EXPECT_TRUE(FileSandbox::Exists(box_.Path("work/._board")));
    FInfo info{};
    const FSSpec spec = FileSandbox::Spec(ziel);
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("STRY"));
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum rf = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(rf, kResFileNotOpened);
    // Count1Resources and Get1Resource look only in the current resource file, so the storyboard's
    // file has to be made current first. The previous one is put back at the end.
    UseResFile(rf);
    EXPECT_EQ(Count1Resources(FourCC("alis")), 1);
    // Alias ids start at 1000 for the first cell of the first row.
    Handle alias = Get1Resource(FourCC("alis"), 1000);
    ASSERT_NE(alias, nullptr);
    ReleaseResource(alias);
    CloseResFile(rf);
    UseResFile(vorher);
    // No temporary file is left beside it.
    for (const auto& e : std::filesystem::directory_iterator(box_.Path("work")))
        EXPECT_EQ(e.path().filename().string().rfind(".pv-save", 0), std::string::npos) << e.path();
}

TEST_F(StoryboardFiles, RoundTripKeepsCellsAndFindsFilesAfterTheirFolderMoved) {
    Storyboardrec* s = Neu();
    const FSSpec a = Datei("old/a.png"), b = Datei("old/b.png");
    Storyboardsetcell(s, 0, 0, a, FourCC("PNGf"), FourCC("????"), false);
    // Row 12, column 3 is cell 12 * 10 + 3 = 123, and 1000 + 123 gives its alias id. As the last
    // used row it also sets the row count on loading: rows 0 to 12 are 13 rows.
    Storyboardsetcell(s, 3, 12, b, FourCC("PNGf"), FourCC("????"), true);
    const std::string ziel = box_.Path("work/board");
    Storyboardspeichern(s, FileSandbox::Spec(ziel), false);
    ASSERT_FALSE(s->Geaendert);

    // The cell of row 12, column 3 has its alias under id 1123.
    const FSSpec spec = FileSandbox::Spec(ziel);
    const ResFileRefNum rf = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(rf, kResFileNotOpened);
    const ResFileRefNum vorher = CurResFile();
    UseResFile(rf);
    EXPECT_NE(Get1Resource(FourCC("alis"), 1123), nullptr);
    CloseResFile(rf);
    UseResFile(vorher);

    FSSpec alt = FileSandbox::Spec(box_.Path("old"));
    // The folder is renamed only after saving, so the file still holds the old state and loading
    // has to find both pictures in their new place.
    ASSERT_EQ(FSpRename(&alt, Str255("new")), noErr);
    Storyboardrec* l = Laden(ziel);
    ASSERT_NE(l, nullptr);
    // Finding files in another folder does not count as a change by the user.
    EXPECT_FALSE(l->Geaendert);
    EXPECT_EQ(Storyboardzeilenanzahl(l), 13);
    EXPECT_EQ(Pfad(Storyboardzelle(l, 0, 0)->Spec), box_.Path("new/a.png"));
    EXPECT_EQ(Pfad(Storyboardzelle(l, 3, 12)->Spec), box_.Path("new/b.png"));
    EXPECT_EQ(Storyboardzelle(l, 3, 12)->Ausgewaehlt, 1);
    EXPECT_EQ(Storyboardzelle(l, 0, 0)->Typ, FourCC("PNGf"));
}

TEST_F(StoryboardFiles, AliasesRepairStaleFolderIdsAndMissingFilesKeepTheirNames) {
    Storyboardrec* s = Neu();
    Storyboardsetcell(s, 0, 0, Datei("p/kept.jpg"), FourCC("JPEG"), FourCC("????"), false);
    Storyboardsetcell(s, 0, 1, Datei("p/gone.jpg"), FourCC("JPEG"), FourCC("????"), false);
    const std::string ziel = box_.Path("work/board");
    Storyboardspeichern(s, FileSandbox::Spec(ziel), false);
    // Folder ids of another run mean nothing here: the stored ids are wrong.
    std::string d = FileSandbox::Read(ziel);
    const SInt32 fremd = 0x7ABCDEF0;
    // 17 bytes of header and count, 860 per row and 2 for the volume lead to the folder id of the
    // first cell in each row: offsets 19 and 879.
    for (int row = 0; row < 2; ++row) std::memcpy(d.data() + 17 + row * 860 + 2, &fremd, 4);
    {
        // Only the data fork is written anew; the sidecar keeps its aliases. The inner block
        // closes the stream, so the bytes are on disk before the file is loaded.
        std::ofstream out(ziel, std::ios::binary | std::ios::trunc);
        out << d;
    }
    std::filesystem::remove(box_.Path("p/gone.jpg"));
    Storyboardrec* l = Laden(ziel);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Pfad(Storyboardzelle(l, 0, 0)->Spec), box_.Path("p/kept.jpg"));
    EXPECT_EQ(Name(Storyboardzelle(l, 0, 1)), "gone.jpg");
    // Without a file to resolve to, the cell keeps what was stored, including the wrong folder id,
    // so the user still sees which file is missing.
    EXPECT_EQ(Storyboardzelle(l, 0, 1)->Spec.parID, fremd);
}

// A grid of `zeilen` rows with a named cell at each (column, row) of `zellen`.
std::vector<Storyboardzellerec> Raster(SInt32 zeilen, std::vector<std::pair<SInt32, SInt32>> zellen) {
    std::vector<Storyboardzellerec> g(size_t(zeilen) * 10);
    for (auto [c, r] : zellen) {
        Storyboardzellerec& z = g[size_t(r) * 10 + c];
        z.Spec.vRefNum = -1;
        // Folder id and value depend on the row, so a row read from the wrong place is noticed.
        // The bytes 01 02 03 04 differ from each other, so a wrong swap shows as well.
        z.Spec.parID = 1234 + r;
        z.Spec.name = Str63("cell " + std::to_string(c) + "," + std::to_string(r));
        z.Typ = FourCC("JPEG");
        z.Creator = FourCC("8BIM");
        z.Wert = 0x01020304 + r;
        z.Ausgewaehlt = c % 2;
    }
    return g;
}

// The same data fork as written on a machine of the other byte order.
std::vector<UInt8> Vertauscht(std::vector<UInt8> b) {
    auto dreh = [&](size_t at, size_t n) { std::reverse(b.begin() + at, b.begin() + at + n); };
    dreh(13, 4);
    // Each 86-byte cell has its numbers reversed one by one: 2 bytes of volume, 4 of folder id,
    // and the four 4-byte fields from offset 70. The name at 6 to 69 is bytes and stays. Applying
    // this twice gives the original back.
    for (size_t p = 17; p + 86 <= b.size(); p += 86) {
        dreh(p, 2);
        dreh(p + 2, 4);
        for (size_t o : {70, 74, 78, 82}) dreh(p + o, 4);
    }
    return b;
}

TEST_F(StoryboardFiles, EitherByteOrderLoadsAtAnyRowCount) {
    // The count alone cannot tell the byte order: 256 rows read the other way round are 65536. The
    // length settles it, since 17 + 256 * 860 = 220177 bytes fits only one of the two. The values
    // around 2000 show that no row limit takes part in the decision.
    for (SInt32 zeilen : {0, 1, 256, 2000, 2001, 2500, kStoryboardzeilen}) {
        SCOPED_TRACE(zeilen);
        std::vector<Storyboardzellerec> g = Raster(zeilen, {});
        // Named cells at the start, in the middle and in the very last cell show that the grid is
        // read to its end.
        if (zeilen > 0) g = Raster(zeilen, {{0, 0}, {9, zeilen - 1}, {4, zeilen / 2}});
        const std::vector<UInt8> eigen = pv::storyboard::Storyboardbytes(g);
        for (bool tauschen : {false, true}) {
            const std::vector<UInt8> d = tauschen ? Vertauscht(eigen) : eigen;
            std::vector<Storyboardzellerec> gelesen;
            // For grids with rows the flag starts with the wrong answer, so a reader that never
            // sets it fails the check.
            bool vertauscht = !tauschen;
            ASSERT_EQ(pv::storyboard::Storyboardlesen(d, gelesen, vertauscht), pv::storyboard::Leseergebnis::ok);
            // A file without rows is the same in both byte orders, as a count of 0 stays 0 when
            // reversed; it is reported as not swapped.
            EXPECT_EQ(vertauscht, tauschen && zeilen > 0 && Vertauscht(eigen) != eigen);
            ASSERT_EQ(gelesen.size(), g.size());
            for (size_t i = 0; i < g.size(); ++i) {
                EXPECT_EQ(gelesen[i].Spec.name.view(), g[i].Spec.name.view());
                EXPECT_EQ(gelesen[i].Spec.parID, g[i].Spec.parID);
                EXPECT_EQ(gelesen[i].Spec.vRefNum, g[i].Spec.vRefNum);
                EXPECT_EQ(gelesen[i].Typ, g[i].Typ);
                EXPECT_EQ(gelesen[i].Creator, g[i].Creator);
                EXPECT_EQ(gelesen[i].Wert, g[i].Wert);
                EXPECT_EQ(gelesen[i].Ausgewaehlt, g[i].Ausgewaehlt);
            }
        }
    }
}

TEST_F(StoryboardFiles, StoryboardsOverTwoThousandRowsOpen) {
    std::vector<Storyboardzellerec> g = Raster(2600, {{2, 2599}});
    const std::vector<UInt8> d = Vertauscht(pv::storyboard::Storyboardbytes(g));
    const std::string pfad = box_.Path("work/long");
    // The bytes are written as they are, without any alias, so the cell names must come from the
    // data fork. The swapped order takes this test through the whole way from disk to window.
    FileSandbox::Write(pfad, std::string(d.begin(), d.end()));
    Storyboardrec* l = Laden(pfad);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Storyboardzeilenanzahl(l), 2600);
    EXPECT_EQ(Name(Storyboardzelle(l, 2, 2599)), "cell 2,2599");
}

TEST_F(StoryboardFiles, DamagedForeignAndRefusedFilesOpenNothing) {
    std::vector<Storyboardzellerec> g = Raster(3, {{0, 1}});
    std::vector<UInt8> d = pv::storyboard::Storyboardbytes(g);
    // Each case names the expected answer of the reader. A wrong header or no bytes at all mean a
    // foreign file; the right header with a missing or unfitting count means a damaged one. The
    // huge count is 0x7FFFFFFF rows with none following: times 860 it no longer fits 32 bits, so
    // it must be refused before anything is allocated from it.
    const struct {
        const char* name;
        std::string bytes;
        pv::storyboard::Leseergebnis ergebnis;
    } faelle[] = {
        {"short row", std::string(d.begin(), d.end() - 1), pv::storyboard::Leseergebnis::beschaedigt},
        {"header only", "PV#Storyboard", pv::storyboard::Leseergebnis::beschaedigt},
        {"other header", "PV#Storyboarx" + std::string(d.begin() + 13, d.end()), pv::storyboard::Leseergebnis::keinstoryboard},
        {"empty", "", pv::storyboard::Leseergebnis::keinstoryboard},
        {"huge count", "PV#Storyboard\xff\xff\xff\x7f", pv::storyboard::Leseergebnis::beschaedigt},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        std::vector<Storyboardzellerec> gelesen;
        bool vertauscht = false;
        const std::vector<UInt8> bytes(f.bytes.begin(), f.bytes.end());
        EXPECT_EQ(pv::storyboard::Storyboardlesen(bytes, gelesen, vertauscht), f.ergebnis);
        const std::string pfad = box_.Path(std::string("work/") + f.name);
        FileSandbox::Write(pfad, f.bytes);
        EXPECT_EQ(Laden(pfad), nullptr);
    }
    // A refused file must not leave a half-built storyboard in the list either.
    EXPECT_EQ(G_anfstoryboardptr->Naechstes, nullptr);

    // Cells past the rows alias ids can name are refused, empty rows there are dropped.
    std::vector<Storyboardzellerec> lang = Raster(kStoryboardzeilen + 5, {{0, kStoryboardzeilen + 1}});
    std::vector<Storyboardzellerec> gelesen;
    bool vertauscht = false;
    EXPECT_EQ(pv::storyboard::Storyboardlesen(pv::storyboard::Storyboardbytes(lang), gelesen, vertauscht),
              pv::storyboard::Leseergebnis::zugross);
    lang = Raster(kStoryboardzeilen + 5, {{0, 7}});
    ASSERT_EQ(pv::storyboard::Storyboardlesen(pv::storyboard::Storyboardbytes(lang), gelesen, vertauscht),
              pv::storyboard::Leseergebnis::ok);
    // The file has five rows too many, all empty. The grid is cut to the limit and no further: it
    // does not shrink to the last used row, 7.
    EXPECT_EQ(gelesen.size(), size_t(kStoryboardzeilen) * 10);

    // A storyboard handed to the batch, the slideshow or the browser is refused.
    const std::string gut = box_.Path("work/good");
    FileSandbox::Write(gut, std::string(d.begin(), d.end()));
    bool abgebrochen = false;
    // With mode 1 the file is refused although its contents are good, and the flag tells the
    // caller to stop. The last check of this test opens the same file with mode 0.
    EXPECT_FALSE(Storyboardladen(FileSandbox::Spec(gut), 1, abgebrochen));
    EXPECT_TRUE(abgebrochen);
    EXPECT_NE(Laden(gut), nullptr);
}

// Save As under a name without a short form: written under a free short
// name and renamed; a file of the user's that has the usual short name stays.
TEST_F(StoryboardFiles, SaveAsUnderAUnicodeNameLeavesOtherFilesAlone) {
    Storyboardrec* s = Neu();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(Storyboardsetcell(s, 0, 0, Datei("pics/a.jpg"), FourCC("JPEG"), FourCC("PXVN"), true), noErr);
    const std::string mine = box_.Path("work/tmp unicode");
    // This file occupies the short name that would normally be used on the way, so saving has to
    // pick another.
    FileSandbox::Write(mine, "the user's own file");
    const std::string ziel = box_.Path("work/\xE5\x86\x99\xE7\x9C\x9F board");
    // The answer is queued beforehand because the dialog runs inside the save call. The chosen
    // path then takes the place of the one passed in.
    pv::ui::driver::AnswerNextFileDialog(ziel.c_str());
    Storyboardspeichern(s, FileSandbox::Spec(box_.Path("work/board")), true);
    EXPECT_TRUE(FileSandbox::Exists(ziel));
    EXPECT_FALSE(s->Geaendert);
    EXPECT_EQ(FileSandbox::Read(mine), "the user's own file");
}

TEST_F(StoryboardFiles, AFailedSaveKeepsTheStoryboardChangedAndTheOldFile) {
    Storyboardrec* s = Neu();
    Storyboardsetcell(s, 0, 0, Datei("a.jpg"), FourCC("JPEG"), FourCC("????"), false);
    // A folder of the target's name cannot be replaced.
    FileSandbox::Mkdir(box_.Path("work/board"));
    Storyboardspeichern(s, FileSandbox::Spec(box_.Path("work/board")), false);
    EXPECT_TRUE(s->Geaendert);
    EXPECT_FALSE(s->Dateivorhanden);
    // A cancelled save dialog writes nothing either.
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    Storyboardspeichern(s, s->Storyboardspec, true);
    EXPECT_TRUE(s->Geaendert);
    // The save dialog's choice is taken.
    const std::string ziel = box_.Path("work/chosen board");
    pv::ui::driver::AnswerNextFileDialog(ziel.c_str());
    Storyboardspeichern(s, s->Storyboardspec, true);
    EXPECT_FALSE(s->Geaendert);
    EXPECT_EQ(FileSandbox::Read(ziel).size(), 877u);
    // The storyboard now belongs to the chosen file, so its own spec names that one.
    EXPECT_EQ(Pfad(s->Storyboardspec), ziel);
}

TEST_F(StoryboardFiles, SavingTidiesEmptiedCellsInMemory) {
    Storyboardrec* s = Neu();
    FSSpec leer = Datei("x.jpg");
    // Volume and folder stay those of a real file and only the name is emptied. The zeros and
    // blanks expected below can therefore only come from saving, which clears the cell in memory
    // and not just in the written bytes.
    leer.name = Str63("");
    Storyboardsetcell(s, 1, 0, leer, FourCC("JPEG"), FourCC("8BIM"), false);
    Storyboardspeichern(s, FileSandbox::Spec(box_.Path("work/b")), false);
    const Storyboardzellerec* z = Storyboardzelle(s, 1, 0);
    EXPECT_EQ(z->Spec.parID, 0);
    EXPECT_EQ(z->Spec.vRefNum, 0);
    EXPECT_EQ(z->Typ, FourCC("    "));
    EXPECT_EQ(z->Creator, FourCC("    "));
}

TEST_F(StoryboardFiles, TheSlideShowListIsTheFirstColumnInRowOrder) {
    Storyboardrec* s = Neu();
    // The rows are filled out of order, so the list can only come out sorted if it follows the
    // grid. The empty rows between them are skipped, and the cell in column 1 does not belong to
    // the show.
    for (SInt32 r : {5, 0, 2}) Storyboardsetcell(s, 0, r, Datei("s/" + std::to_string(r) + ".jpg"), 0, 0, false);
    Storyboardsetcell(s, 1, 1, Datei("s/other.jpg"), 0, 0, false);
    Storyboardslideshow(s);
    std::vector<std::string> namen;
    for (Dateinamenrec* e = G_anfdateiptr; e; e = e->Naechster) namen.emplace_back(e->Datei.name.view());
    EXPECT_EQ(namen, (std::vector<std::string>{"0.jpg", "2.jpg", "5.jpg"}));
    // Three files give 2 here: the value is the index of the last entry, counted from 0.
    EXPECT_EQ(G_dateianz, 2);
    // The show opened on that list.
    EXPECT_NE(G_slideshowrec.Showfenster, nullptr);
    // The show has a window of its own, which TearDown does not close with the storyboards.
    Slideshowschliessen();
    EXPECT_EQ(G_slideshowrec.Showfenster, nullptr);
}

TEST_F(StoryboardFiles, ExportAsCopiesWritesTheUsedCellsOfTheFirstColumn) {
    Storyboardrec* s = Neu();
    for (SInt32 r : {0, 2, 5}) Storyboardsetcell(s, 0, r, Datei("e/" + std::to_string(r) + ".jpg"), 0, 0, false);
    Storyboardsetcell(s, 3, 1, Datei("e/not.jpg"), 0, 0, false);
    FileSandbox::Mkdir(box_.Path("out"));
    // A known value is set first, so that the checks below show whether the setting is unchanged
    // after an export and after a cancelled one.
    G_origingParameterPtr->Savemoviekind = 7;
    pv::ui::driver::AnswerNextFileDialog(box_.Path("out/export").c_str());
    Storyboardsave(s, 1);
    EXPECT_EQ(G_origingParameterPtr->Savemoviekind, 7);
    std::vector<std::string> inhalte;
    for (const auto& e : std::filesystem::directory_iterator(box_.Path("out")))
        if (e.path().filename().string()[0] != '.') inhalte.push_back(FileSandbox::Read(e.path().string()));
    // A directory is listed in no particular order, so the contents are sorted before comparing.
    // They name their source files, which shows that rows 0, 2 and 5 were copied and the cell in
    // column 3 was not.
    std::sort(inhalte.begin(), inhalte.end());
    EXPECT_EQ(inhalte, (std::vector<std::string>{"data of e/0.jpg", "data of e/2.jpg", "data of e/5.jpg"}));
    // A cancelled dialog exports nothing and puts the settings back.
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    Storyboardsave(s, 0);
    EXPECT_EQ(G_origingParameterPtr->Savemoviekind, 7);
}

}  // namespace
