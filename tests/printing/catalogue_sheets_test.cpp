// Contact sheets laid out and drawn into plain page buffers: pages and cells
// of the grid layouts, the spreading of free-flow rows, cell files made in
// the private temporary folder and removed, wide 32-bit rows parked and read
// back, the running counter, the placeholders, and the runs that must not
// divide by zero.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "fileio/FolderLists.h"
#include "foundation/RunState.h"
#include "foundation/TempFiles.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "foundation/Alerts.h"
#include "printing/CatalogueRun.h"
#include "printing/CatalogueSheets.h"
#include "records/PrintObjects.h"
#include "support/external_tools.h"
#include "support/pdf_judge.h"

namespace pvtest {
namespace {

using pv::katalog::Katalogausgabe;
using pv::katalog::Katalogzelle;
using pv::katalog::Katalogzustand;

// The cell files of the private temporary folder.
std::vector<std::string> Zelldateien() {
    SInt16 vol = 0;
    SInt32 dir = 0;
    std::vector<std::string> namen;
    std::string pfad;
    if (Gettemporaryfolder(vol, dir) != noErr || pv::files::DirIDToPath(dir, pfad) != noErr) return namen;
    for (const std::string& n : FileSandbox::List(pfad))
        if (n.find("Temp;PXVN;") != std::string::npos) namen.push_back(pfad + "/" + n);
    return namen;
}

// Pages drawn into 32-bit buffers of the paper's size, 72 dots per inch.
class Seitenpuffer : public Katalogausgabe {
public:
    explicit Seitenpuffer(Katalogzustand& z) : z_(z) {}
    ~Seitenpuffer() override {
        for (GWorldPtr g : seiten) DisposeGWorld(g);
    }
    OSErr Seitebeginnen() override {
        GWorldPtr g = nullptr;
        const OSErr err = OSErr(NewGWorld(&g, 32, &z_.papier, nullptr, nullptr, 0));
        if (err != noErr) return err;
        seiten.push_back(g);
        zellen.push_back(z_.zellenanzahl);
        nummern.push_back(z_.seitennummer);
        dateien.push_back(Zelldateien());
        for (SInt32 i = 0; i < z_.zellenanzahl; ++i) {
            tiefen.push_back(z_.zellen[size_t(i)].tiefe);
            groessen.emplace_back(z_.zellen[size_t(i)].breite, z_.zellen[size_t(i)].hoehe);
        }
        SetGWorld(g, nullptr);
        return noErr;
    }
    void Seitebeenden() override {}
    OSErr Fehler() override { return fehler; }

    // Red, green and blue of a pixel of a page.
    std::array<int, 3> Pixel(size_t seite, int x, int y) const {
        PixMapHandle pm = GetGWorldPixMap(seiten[seite]);
        const UInt8* p = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm)) + y * GetPixRowBytes(pm) + x * 4;
        return {p[1], p[2], p[3]};
    }

    std::vector<GWorldPtr> seiten;
    std::vector<SInt32> zellen;
    std::vector<SInt32> nummern;
    std::vector<std::vector<std::string>> dateien;
    std::vector<SInt16> tiefen;
    std::vector<std::pair<SInt32, SInt32>> groessen;  // printed width and height of each cell
    OSErr fehler = noErr;  // what the output answers after each picture

private:
    Katalogzustand& z_;
};

class CatalogueSheets : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = *G_origingParameterPtr;
        strings_ = *G_prefstrptr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Metricnumbers = 1;
        p.Catalogmarginleft = p.Catalogmargintop = p.Catalogmarginright = p.Catalogmarginbottom = 0;
        p.Catalogppi = 72;
        p.Printcatalogfont = 0;
        p.Printcatalogtitlesize = 12;
        p.Printcatalogtextsize = 10;
        p.Printinfoselection.count = 0;
        p.Catalogprintkind = 1;
        p.Catalogprintxcount = 3;
        p.Catalogprintycount = 2;
        p.Catalogshrink = 0;
        p.Printcatalogautorotate = 0;
        p.Printcatalogreducetoprinter = 0;
        p.Catalogprintframe = 0;
        p.Catalogseparatefolders = 0;
        p.Printcatalogwithsubfolders = 0;
        p.Catalogprintmultipage = 0;
        p.Printcatalogcounter = 0;
        p.Miscverboseconsole = 0;
        p.Catalogprintbackcolor = RGBColor{0xffff, 0xffff, 0xffff};
        p.Catalogprinttextcolor = RGBColor{0, 0, 0};
        for (int i = 74; i <= 82; ++i) G_prefstrptr->str[i] = Str255();
        ordner_ = box_.Path("work/pics");
        FileSandbox::Mkdir(ordner_);
        z_.zellen.resize(pv::katalog::kZellenjeseite);
        z_.papier = z_.seite = Rect{0, 0, 792, 612};
        z_.ausgabe = &puffer_;
        G_abbrechen = false;
    }
    void TearDown() override {
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, false);
        pv::katalog::Zellenaufraeumen(z_);
        *G_origingParameterPtr = saved_;
        *G_prefstrptr = strings_;
        G_abbrechen = false;
    }

    // Solid images made by ImageMagick: name, size and colour.
    void Bild(const std::string& name, const std::string& groesse, const std::string& farbe) {
        std::string aus;
        ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, "-size", groesse, "xc:" + farbe, ordner_ + "/" + name}, aus))
            << aus;
    }
    FSSpec Ordner() const {
        FSSpec spec = FileSandbox::Spec(ordner_ + "/x");
        spec.parID = FileSandbox::DirID(ordner_);
        spec.name = Str255();
        return spec;
    }
    void Lauf() {
        z_.wurzel = Ordner();
        pv::katalog::Ordnerdurchlaufen(z_, {Ordner()}, false);
    }

    FileSandbox box_;
    std::string ordner_;
    Katalogzustand z_;
    Seitenpuffer puffer_{z_};
    Parameterrec saved_{};
    Prefstrrec strings_{};
};

TEST_F(CatalogueSheets, TenImagesInThreeByTwoCellsGiveTwoPagesOfSixAndFour) {
    for (int i = 0; i < 10; ++i) Bild("b" + std::to_string(i) + ".png", "60x40", "red");
    Lauf();
    EXPECT_EQ(z_.status, noErr);
    EXPECT_EQ(z_.gesamtseiten, 2);
    ASSERT_EQ(puffer_.seiten.size(), 2u);
    EXPECT_EQ(puffer_.zellen, (std::vector<SInt32>{6, 4}));
    // Every cell had a file of its own while its page was drawn; none is left.
    EXPECT_EQ(puffer_.dateien[0].size(), 6u);
    EXPECT_EQ(puffer_.dateien[1].size(), 4u);
    EXPECT_TRUE(Zelldateien().empty());
    // The counter counts the printed pages; the first cell is red, the page's
    // last row of the second page is empty (white).
    EXPECT_EQ(G_origingParameterPtr->Printcatalogcounter, 2);
    EXPECT_EQ(puffer_.Pixel(0, 102, 198), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(puffer_.Pixel(1, 510, 600), (std::array<int, 3>{255, 255, 255}));
}

// Cells of a fixed size: the width and height are centimetres here, turned
// into dots by the device's horizontal and vertical resolution each. Two
// inches by ten give four cells a page, whatever the dots per inch.
TEST_F(CatalogueSheets, FixedCellSizeIsMeasuredInEachDirectionsResolution) {
    for (int i = 0; i < 5; ++i) Bild("b" + std::to_string(i) + ".png", "60x40", "red");
    Parameterrec& p = *G_origingParameterPtr;
    p.Catalogprintkind = 2;
    p.Catalogimagewidth = 5.08;
    p.Catalogimageheight = 25.4;
    struct Fall {
        SInt32 aufloesungh, aufloesungv;
    };
    for (const Fall& f : {Fall{72, 72}, Fall{72, 144}}) {
        SCOPED_TRACE(f.aufloesungv);
        for (GWorldPtr g : puffer_.seiten) DisposeGWorld(g);
        puffer_.seiten.clear();
        puffer_.zellen.clear();
        z_.aufloesungh = f.aufloesungh;
        z_.aufloesungv = f.aufloesungv;
        z_.papier = z_.seite = Rect{0, 0, SInt16(11 * f.aufloesungv), SInt16(8.5 * f.aufloesungh)};
        Lauf();
        EXPECT_EQ(z_.status, noErr);
        ASSERT_EQ(puffer_.zellen, (std::vector<SInt32>{4, 1}));
        if (f.aufloesungv != 72) continue;
        // A column is 153 dots wide, its 144-dot picture box 4 in; the box is
        // 720 dots high, 36 down. The 60 x 40 image fills its width: 96 high
        // in the middle of the box.
        EXPECT_EQ(puffer_.Pixel(0, 6, 400), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(puffer_.Pixel(0, 145, 400), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(puffer_.Pixel(0, 150, 400), (std::array<int, 3>{255, 255, 255}));
        EXPECT_EQ(puffer_.Pixel(0, 76, 345), (std::array<int, 3>{255, 255, 255}));
        EXPECT_EQ(puffer_.Pixel(0, 76, 350), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(puffer_.Pixel(0, 76, 442), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(puffer_.Pixel(0, 76, 447), (std::array<int, 3>{255, 255, 255}));
    }
    EXPECT_TRUE(Zelldateien().empty());
}

// The red run of pixels through (x, y) of page 0: along the row or the column.
std::pair<int, int> Rotstrecke(const Seitenpuffer& p, int x, int y, bool waagrecht) {
    const auto rot = [&](int u, int v) { return p.Pixel(0, u, v) == std::array<int, 3>{255, 0, 0}; };
    int a = waagrecht ? x : y, b = a;
    while (a > 0 && (waagrecht ? rot(a - 1, y) : rot(x, a - 1))) --a;
    while (b < (waagrecht ? 611 : 791) && (waagrecht ? rot(b + 1, y) : rot(x, b + 1))) ++b;
    return {a, b - a + 1};
}

// Layout 1 on a letter page of 3 x 2 cells (204 x 396 dots each): "catalog
// shrink" takes a fiftieth of the cell off each side, "print catalog auto
// rotate" turns a landscape picture in a portrait cell (never a square
// one).
TEST_F(CatalogueSheets, ShrinkAndRotationInTheGrid) {
    Parameterrec& p = *G_origingParameterPtr;
    Bild("a.png", "60x40", "red");
    Lauf();
    ASSERT_EQ(puffer_.seiten.size(), 1u);
    EXPECT_EQ(Rotstrecke(puffer_, 102, 198, true).second, 204);   // fills the cell's width
    EXPECT_EQ(Rotstrecke(puffer_, 102, 198, false).second, 136);  // 204 x 40 / 60
    for (GWorldPtr g : puffer_.seiten) DisposeGWorld(g);
    puffer_.seiten.clear();
    p.Catalogshrink = 1;
    Lauf();
    ASSERT_EQ(puffer_.seiten.size(), 1u);
    const auto [links, breite] = Rotstrecke(puffer_, 102, 198, true);
    EXPECT_EQ(links, 4);  // 204 / 50 on each side
    EXPECT_EQ(breite, 196);
    for (GWorldPtr g : puffer_.seiten) DisposeGWorld(g);
    puffer_.seiten.clear();
    p.Catalogshrink = 0;
    p.Printcatalogautorotate = 1;
    Lauf();
    ASSERT_EQ(puffer_.seiten.size(), 1u);
    EXPECT_EQ(Rotstrecke(puffer_, 102, 198, true).second, 204);
    EXPECT_EQ(Rotstrecke(puffer_, 102, 198, false).second, 306);  // turned: 204 x 60 / 40
    std::filesystem::remove(ordner_ + "/a.png");
    Bild("a.png", "50x50", "red");
    for (GWorldPtr g : puffer_.seiten) DisposeGWorld(g);
    puffer_.seiten.clear();
    Lauf();
    EXPECT_EQ(Rotstrecke(puffer_, 102, 198, false).second, 204);  // a square stays
    p.Printcatalogautorotate = 0;

    EXPECT_TRUE(Zelldateien().empty());
}

// "Print catalog reduce to printer" in cells of 204 x 396 dots: a picture
// larger than its cell in both directions is scaled down to fit it with its
// proportions, and its pixel size is then its printed size; one larger in
// a single direction only keeps its pixels.
TEST_F(CatalogueSheets, ReductionOnlyOfPicturesLargerThanTheCellBothWays) {
    G_origingParameterPtr->Printcatalogreducetoprinter = 1;
    Bild("a.png", "408x100", "red");   // wider only
    Bild("b.png", "100x800", "red");   // taller only
    Bild("c.png", "408x1584", "red");  // both: a quarter, 102 x 396
    Bild("d.png", "100x100", "red");   // smaller
    Lauf();
    EXPECT_EQ(z_.status, noErr);
    EXPECT_EQ(puffer_.groessen, (std::vector<std::pair<SInt32, SInt32>>{{408, 100}, {100, 800}, {102, 396}, {100, 100}}));
}

// In free flow a picture prints at its size at "catalog ppi" whether or not
// it is reduced first: reducing only drops pixels the printer cannot show,
// it never makes a picture smaller than the printer resolution allows.
TEST_F(CatalogueSheets, FreeFlowPrintsTheSameSizeWithAndWithoutReduction) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Catalogprintkind = 0;
    p.Printcatalogtextsize = 2;
    Bild("a.png", "50x40", "red");
    struct Fall {
        SInt16 ppi;
        SInt32 reduzieren;
        std::pair<SInt32, SInt32> gedruckt;
    };
    for (const Fall& f : {Fall{36, 0, {100, 80}}, Fall{36, 1, {100, 80}}, Fall{144, 0, {25, 20}}, Fall{144, 1, {25, 20}}}) {
        SCOPED_TRACE(std::to_string(f.ppi) + " " + std::to_string(f.reduzieren));
        p.Catalogppi = f.ppi;
        p.Printcatalogreducetoprinter = f.reduzieren;
        puffer_.groessen.clear();
        Lauf();
        EXPECT_EQ(z_.status, noErr);
        EXPECT_EQ(puffer_.groessen, (std::vector<std::pair<SInt32, SInt32>>{f.gedruckt}));
    }
}

// Pictures are turned only across their cell's orientation: a square one
// (its left half red, its right half blue) stays as it is in a tall cell.
TEST_F(CatalogueSheets, AutoRotationTurnsOnlyPicturesAcrossTheirCell) {
    G_origingParameterPtr->Printcatalogautorotate = 1;
    std::string aus;
    ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, "-size", "20x40", "xc:red", "-size", "20x40", "xc:blue",
                                  "+append", ordner_ + "/a.png"},
                                 aus))
        << aus;
    Lauf();
    ASSERT_EQ(puffer_.seiten.size(), 1u);
    const std::array<int, 3> rot{255, 0, 0}, blau{0, 0, 255};
    // The first cell is 204 x 396 dots; the picture fills its width around (102, 198).
    for (int y : {188, 208}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(puffer_.Pixel(0, 92, y), rot);
        EXPECT_EQ(puffer_.Pixel(0, 112, y), blau);
    }
}

// With separate folders, a file list that goes on in another folder starts
// a new page there, also after a folder's single file.
TEST_F(CatalogueSheets, SeparateFoldersStartANewPageInTheNextFolder) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Catalogseparatefolders = 1;
    Bild("a.png", "60x40", "red");
    FileSandbox::Mkdir(ordner_ + "/sub");
    for (const char* n : {"sub/b.png", "sub/c.png"}) Bild(n, "60x40", "blue");
    SInt32 ordnerzaehler = 0;
    ASSERT_TRUE(Direinlesen(Ordner(), true, kSortiertnachname, 0, 99, false, -1, true, ordnerzaehler));
    z_.wurzel = Ordner();
    pv::katalog::Ordnerdurchlaufen(z_, {Ordner()}, true);
    EXPECT_EQ(z_.status, noErr);
    EXPECT_EQ(puffer_.zellen, (std::vector<SInt32>{1, 2}));
}

// An output that fails while a page's pictures are drawn ends the run with
// its error after that page.
TEST_F(CatalogueSheets, AnOutputFailureEndsTheRunWithItsError) {
    for (int i = 0; i < 10; ++i) Bild("b" + std::to_string(i) + ".png", "60x40", "red");
    puffer_.fehler = ioErr;
    Lauf();
    EXPECT_EQ(z_.status, ioErr);
    EXPECT_EQ(puffer_.seiten.size(), 1u);
    EXPECT_EQ(G_origingParameterPtr->Printcatalogcounter, 1) << "the page that went out counts";
    EXPECT_TRUE(Zelldateien().empty());
}

TEST_F(CatalogueSheets, PagesBeforeTheRangeAreLaidOutButNeitherDrawnNorCounted) {
    for (int i = 0; i < 10; ++i) Bild("b" + std::to_string(i) + ".png", "60x40", "blue");
    z_.ersteseite = 2;
    Lauf();
    ASSERT_EQ(puffer_.seiten.size(), 1u);
    EXPECT_EQ(puffer_.zellen[0], 4);
    EXPECT_EQ(G_origingParameterPtr->Printcatalogcounter, 1);
    EXPECT_TRUE(Zelldateien().empty());
}

TEST_F(CatalogueSheets, EmptySourcesAndCellsThatCannotHoldAPictureEndWithoutPages) {
    Lauf();  // an empty folder
    EXPECT_TRUE(puffer_.seiten.empty());
    Bild("a.png", "20x20", "green");
    // More information lines than the rows leave room for: no cell, a message.
    G_origingParameterPtr->Printinfoselection.count = 64;
    G_origingParameterPtr->Printinfoselection.codes[0] = 0;
    G_origingParameterPtr->Catalogprintycount = 80;
    Lauf();
    EXPECT_TRUE(G_abbrechen);
    EXPECT_TRUE(puffer_.seiten.empty());
    EXPECT_TRUE(Zelldateien().empty());
}

TEST_F(CatalogueSheets, FreeFlowSpreadsARowAndMovesASingleRowToTheMiddle) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Catalogprintkind = 0;
    Bild("a.png", "100x50", "red");
    Bild("b.png", "100x50", "blue");
    // Captions are narrower than the pictures at this size.
    p.Printcatalogtextsize = 2;
    Lauf();
    ASSERT_EQ(puffer_.seiten.size(), 1u);
    EXPECT_EQ(z_.gesamtseiten, -1);
    // Free width 612 - 200 = 412: gaps of 137 before, between and after.
    // Free height 792 - 50 = 742: the row moves down by 371.
    EXPECT_EQ(puffer_.Pixel(0, 137, 371), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(puffer_.Pixel(0, 136, 371), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(puffer_.Pixel(0, 237, 371), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(puffer_.Pixel(0, 374, 420), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(puffer_.Pixel(0, 300, 370), (std::array<int, 3>{255, 255, 255}));
}

// Two rows of one picture each (the second does not fit beside the first):
// the free height 792 - 100 = 692 is spread in three equal gaps, so the
// rows stand at 230 and 50 + 461 = 511.
TEST_F(CatalogueSheets, FreeFlowSpreadsTwoRowsDownThePage) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Catalogprintkind = 0;
    Bild("a.png", "400x50", "red");
    Bild("b.png", "300x50", "blue");
    p.Printcatalogtextsize = 2;
    Lauf();
    ASSERT_EQ(puffer_.seiten.size(), 1u);
    const std::array<int, 3> weiss{255, 255, 255}, rot{255, 0, 0}, blau{0, 0, 255};
    const std::pair<int, std::array<int, 3>> spalte[] = {{229, weiss}, {230, rot},  {279, rot},  {280, weiss},
                                                         {510, weiss}, {511, blau}, {560, blau}, {561, weiss}};
    for (const auto& [y, farbe] : spalte) EXPECT_EQ(puffer_.Pixel(0, 300, y), farbe) << "y " << y;
}

// A new row starts under the information lines of the row above, and its
// own lines must fit too: two pictures of 370 dots, each with one line of
// about 34 dots, need 808 dots, more than the 792 of the page, so the second
// starts the next page instead of having its line drawn off the picture area.
TEST_F(CatalogueSheets, FreeFlowNewRowKeepsItsInformationLinesOnThePage) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Catalogprintkind = 0;
    p.Printcatalogtextsize = 30;
    p.Printinfoselection.count = 1;
    p.Printinfoselection.codes[0] = 0;
    Bild("a.png", "400x370", "red");
    Bild("b.png", "300x370", "blue");
    z_.wurzel = Ordner();
    Lauf();
    ASSERT_GT(z_.textzeilenhoehe, 26) << "the case needs a line taller than (792 - 740) / 2";
    ASSERT_LT(z_.textzeilenhoehe, 52);
    ASSERT_EQ(puffer_.seiten.size(), 2u);
    EXPECT_EQ(puffer_.zellen, (std::vector<SInt32>{1, 1}));
    EXPECT_TRUE(Zelldateien().empty());
}

TEST_F(CatalogueSheets, FreeFlowGivesATallImageAPageOfItsOwnAndLosesNoFile) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Catalogprintkind = 0;
    Bild("a.png", "300x300", "red");
    Bild("b.png", "200x1500", "green");
    Bild("c.png", "300x300", "blue");
    Lauf();
    // a alone (b does not fit under it), b scaled to the page, then c.
    ASSERT_EQ(puffer_.seiten.size(), 3u);
    EXPECT_EQ(puffer_.zellen, (std::vector<SInt32>{1, 1, 1}));
    EXPECT_EQ(G_origingParameterPtr->Printcatalogcounter, 3);
    EXPECT_TRUE(Zelldateien().empty());
}

TEST_F(CatalogueSheets, WideTrueColourRowsAreParkedWhole) {
    // 9,000 pixels of 4 bytes: rows longer than a 16-bit count.
    GWorldPtr g = nullptr;
    const Rect r{0, 0, 2, 9000};
    ASSERT_EQ(NewGWorld(&g, 32, &r, nullptr, nullptr, 0), noErr);
    PixMapHandle pm = GetGWorldPixMap(g);
    UInt8* basis = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
    const long schritt = GetPixRowBytes(pm);
    // Row 0 green; row 1 red, then blue.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9000; ++x) {
            UInt8* px = basis + y * schritt + x * 4;
            px[0] = 0xff;
            px[1] = y == 1 && x < 4500 ? 0xff : 0;
            px[2] = y == 0 ? 0xff : 0;
            px[3] = y == 1 && x >= 4500 ? 0xff : 0;
        }
    Katalogzelle& c = z_.zellen[0];
    SInt64 bytes = 0;
    bool schreibfehler = false;
    ASSERT_EQ(pv::katalog::Zelleparken(c, g, 32, nullptr, 1, bytes, schreibfehler), noErr);
    DisposeGWorld(g);
    EXPECT_EQ(c.zeilenbytes, schritt);
    EXPECT_GT(c.zeilenbytes, 32767);
    EXPECT_EQ(bytes, 1536 + 2 * schritt);
    c.bildrect = Rect{0, 0, 20, 100};
    z_.zellenanzahl = 1;
    ASSERT_EQ(puffer_.Seitebeginnen(), noErr);
    EXPECT_EQ(pv::katalog::Katalogseitezeichnen(z_), noErr);
    EXPECT_EQ(puffer_.Pixel(0, 10, 10), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(puffer_.Pixel(0, 90, 10), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(puffer_.Pixel(0, 10, 2), (std::array<int, 3>{0, 255, 0})) << "each row from its own bytes";
    EXPECT_EQ(puffer_.Pixel(0, 90, 2), (std::array<int, 3>{0, 255, 0}));
}

TEST_F(CatalogueSheets, OnlyOneBitImagesAreParkedIndexed) {
    std::string aus;
    ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, "-size", "40x30", "xc:white", "-fill", "black", "-draw",
                                  "rectangle 0,0 19,29", "-monochrome", ordner_ + "/a.pbm"}, aus)) << aus;
    ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, "-size", "40x30", "xc:orange", "-type", "Palette",
                                  "PNG8:" + ordner_ + "/b.png"}, aus)) << aus;
    Lauf();
    ASSERT_EQ(puffer_.seiten.size(), 1u);
    EXPECT_EQ(puffer_.tiefen, (std::vector<SInt16>{1, 32}));
    // The black half of the 1-bit picture in the first cell (204 x 396 dots,
    // the 40 x 30 picture enlarged to 204 x 153 and centred).
    EXPECT_EQ(puffer_.Pixel(0, 50, 198), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(puffer_.Pixel(0, 150, 198), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(puffer_.Pixel(0, 306, 198), (std::array<int, 3>{255, 165, 0}));
}

TEST_F(CatalogueSheets, StopKeepsThePageUnderWay) {
    for (int i = 0; i < 4; ++i) Bild("b" + std::to_string(i) + ".png", "60x40", "red");
    pv::ui::driver::TypeKey(27);  // Escape, seen after the first picture
    Lauf();
    EXPECT_TRUE(z_.abgebrochen);
    ASSERT_EQ(puffer_.seiten.size(), 1u);
    EXPECT_EQ(puffer_.zellen[0], 1);
    EXPECT_EQ(z_.gezeichneteseiten, 1);
    EXPECT_TRUE(Zelldateien().empty());
}

// A session whose pages are counted and whose steps are written down.
class Probesitzung : public pv::katalog::Katalogsitzung {
public:
    OSErr Oeffnen() override {
        schritte += "open ";
        return noErr;
    }
    void Aufloesungwaehlen(bool, SInt32& h, SInt32& v) override { h = v = 72; }
    void Seitenbereich(SInt32 erste, SInt32 letzte) override { bereich = {erste, letzte}; }
    void Seitenbereichholen(SInt32& erste, SInt32& letzte) override {
        erste = bereich.first;
        letzte = bereich.second;
    }
    OSErr Dateiziel(const FSSpec&) override {
        schritte += "pdf ";
        return noErr;
    }
    OSErr Jobdialog() override {
        schritte += "dialog ";
        return noErr;
    }
    void Jobname(const Str255&) override {}
    void Papierundseite(Rect& papier, Rect& seite) override { papier = seite = Rect{0, 0, 792, 612}; }
    OSErr Dokumentbeginnen() override {
        schritte += "begin ";
        return noErr;
    }
    void Dokumentbeenden() override { schritte += "end "; }
    void Schliessen() override { schritte += "close"; }
    OSErr Seitebeginnen() override {
        ++seiten;
        const Rect r{0, 0, 10, 10};
        if (!port && NewGWorld(&port, 32, &r, nullptr, nullptr, 0) != noErr) return memFullErr;
        SetGWorld(port, nullptr);
        return noErr;
    }
    void Seitebeenden() override {}
    OSErr Fehler() override { return noErr; }
    ~Probesitzung() override {
        if (port) DisposeGWorld(port);
    }

    std::string schritte;
    std::pair<SInt32, SInt32> bereich{0, 0};
    int seiten = 0;
    GWorldPtr port = nullptr;
};

TEST_F(CatalogueSheets, AnExistingPdfIsReplacedOnlyAfterTheUserAgreed) {
    for (int i = 0; i < 3; ++i) Bild("b" + std::to_string(i) + ".png", "60x40", "red");
    const std::string pdf = box_.Path("work/sheet.pdf");
    FileSandbox::Write(pdf, "old");
    const FSSpec ziel = FileSandbox::Spec(pdf);
    {
        Probesitzung s;
        pv::katalog::Katalogausfuehren(s, true, Ordner(), false, &ziel);
        EXPECT_EQ(s.schritte, "");
        EXPECT_EQ(FileSandbox::Read(pdf), "old");
    }
    pv::alerts::AnswerAlertsWith(1);
    Probesitzung s;
    pv::katalog::Katalogausfuehren(s, true, Ordner(), false, &ziel);
    pv::alerts::AnswerAlertsWith(0);
    EXPECT_EQ(s.schritte, "open pdf begin end close");
    EXPECT_EQ(s.seiten, 1);
    // A PDF is not cut after page 999.
    EXPECT_EQ(s.bereich.second, pv::katalog::kOhneende);
}

TEST_F(CatalogueSheets, APrintedRunAsksItsDialogAndKeepsNothingParked) {
    for (int i = 0; i < 7; ++i) Bild("b" + std::to_string(i) + ".png", "60x40", "red");
    Probesitzung s;
    pv::katalog::Katalogausfuehren(s, true, Ordner(), false, nullptr);
    EXPECT_EQ(s.schritte, "open dialog begin end close");
    EXPECT_EQ(s.seiten, 2);
    EXPECT_EQ(G_origingParameterPtr->Printcatalogcounter, 2);
    EXPECT_TRUE(Zelldateien().empty());
    EXPECT_EQ(G_anfdateiptr, nullptr);
}

// Not in the sanitizer tree: the PDF writer embeds its fonts through
// fontconfig, which keeps blocks that the leak checker reports at exit.
class PlainCatalogueSheets : public CatalogueSheets {};

TEST_F(PlainCatalogueSheets, APdfOfTenImagesInThreeByTwoCells) {
    if (!pvpdf::ToolsThere()) GTEST_SKIP() << "poppler's tools are missing";
    const char* farben[] = {"red", "green", "blue", "yellow", "cyan", "magenta", "orange", "purple", "gray", "brown"};
    for (int i = 0; i < 10; ++i) Bild("b" + std::to_string(i) + ".png", "90x60", farben[i]);
    G_prefstrptr->str[75] = Str255("Page &page of &pages");
    const std::string pdf = box_.Path("work/Contact sheet 'one'.pdf");
    const FSSpec ziel = FileSandbox::Spec(pdf);
    Katalogdrucken(1, Ordner(), 0, &ziel);
    // The user's print settings are as they were: no later job writes into the file.
    ASSERT_NE(G_printsettings, nullptr);
    EXPECT_EQ(G_printsettings->filePath.find("Contact sheet"), std::string::npos);
    EXPECT_EQ(pvpdf::Pages(pdf), 2);
    int erste = 0, zweite = 0;
    for (const pvpdf::Image& im : pvpdf::Images(pdf)) {
        (im.page == 1 ? erste : zweite) += 1;
        EXPECT_EQ(im.width, 90);
        EXPECT_EQ(im.height, 60);
    }
    EXPECT_EQ(erste, 6);
    EXPECT_EQ(zweite, 4);
    const std::string text = pvpdf::Text(pdf);
    EXPECT_NE(text.find("Page 1 of 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 2 of 2"), std::string::npos) << text;
    EXPECT_TRUE(Zelldateien().empty());
}

// The header names a folder out of the Mac character set as it is named
// (poppler's text of the PDF judges).
TEST_F(PlainCatalogueSheets, TheHeaderNamesTheFolderByItsWholeName) {
    if (!pvpdf::ToolsThere()) GTEST_SKIP() << "poppler's tools are missing";
    const std::string name = "\xC3\x96land \xE2\x80\x93 Ferienhaus am Meer mit der ganzen Familie im Sommer 2024";
    ordner_ = box_.Path("work/" + name);
    FileSandbox::Mkdir(ordner_);
    Bild("a.png", "90x60", "red");
    G_prefstrptr->str[74] = Str255("Folder: &folder");
    const std::string pdf = box_.Path("work/sheet.pdf");
    const FSSpec ziel = FileSandbox::Spec(pdf);
    Katalogdrucken(1, Ordner(), 0, &ziel);
    ASSERT_EQ(pvpdf::Pages(pdf), 1);
    const std::string text = pvpdf::Text(pdf);
    EXPECT_NE(text.find("Folder: " + name), std::string::npos) << text;
}

// A header line's three templates stand left, centred and right, and the
// footer's left one below the pictures (its band lies one title line below
// the picture area, inside a bottom margin of 2 cm).
TEST_F(PlainCatalogueSheets, HeaderAndFooterTemplatesPrintLeftCentredAndRight) {
    if (!pvpdf::ToolsThere()) GTEST_SKIP() << "poppler's tools are missing";
    Bild("a.png", "90x60", "red");
    G_origingParameterPtr->Catalogmarginbottom = 2;
    G_prefstrptr->str[74] = Str255("Leftside &page");
    G_prefstrptr->str[75] = Str255("Middle");
    G_prefstrptr->str[76] = Str255("Rightside");
    G_prefstrptr->str[80] = Str255("Footnote");
    const std::string pdf = box_.Path("work/templates.pdf");
    const FSSpec ziel = FileSandbox::Spec(pdf);
    Katalogdrucken(1, Ordner(), 0, &ziel);
    const std::string text = pvpdf::Text(pdf);
    for (const char* t : {"Leftside 1", "Middle", "Rightside", "Footnote"})
        EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
}

// A title line is as high as a line of the title size at the sheet's
// resolution: 12 points take 12 to 18 dots at 72 dpi, twice that at 144.
TEST_F(CatalogueSheets, TitleLinesAreAsHighAsTheTitleSize) {
    Parameterrec& p = *G_origingParameterPtr;
    for (const auto& [groesse, aufloesung] : {std::pair{12, 72}, std::pair{24, 72}, std::pair{12, 144}}) {
        SCOPED_TRACE(std::to_string(groesse) + " at " + std::to_string(aufloesung));
        p.Printcatalogtitlesize = groesse;
        z_.aufloesungh = z_.aufloesungv = aufloesung;
        pv::katalog::Seitengeometrie(z_);
        const SInt32 punkte = groesse * aufloesung / 72;
        EXPECT_GE(z_.titelzeilenhoehe, punkte);
        EXPECT_LE(z_.titelzeilenhoehe, punkte * 3 / 2);
    }
}

// With subfolders and "catalog separate folders", each folder gets pages of
// its own, numbered from 1; without it, one run of pages holds them all.
TEST_F(PlainCatalogueSheets, SeparateFoldersStartTheirOwnPages) {
    if (!pvpdf::ToolsThere()) GTEST_SKIP() << "poppler's tools are missing";
    Bild("a.png", "60x40", "red");
    Bild("b.png", "60x40", "blue");
    FileSandbox::Mkdir(ordner_ + "/sub");
    for (const char* n : {"c.png", "d.png"}) {
        std::string aus;
        ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, "-size", "60x40", "xc:green", ordner_ + "/sub/" + n}, aus));
    }
    Parameterrec& p = *G_origingParameterPtr;
    p.Printcatalogwithsubfolders = 1;
    G_prefstrptr->str[75] = Str255("[&folder p&page]");
    struct Fall {
        SInt16 getrennt;
        int seiten;
        std::vector<const char*> texte;
    };
    for (const Fall& f : {Fall{0, 1, {"[pics p1]"}}, Fall{1, 2, {"[pics p1]", "[sub p1]"}}}) {
        SCOPED_TRACE(f.getrennt);
        p.Catalogseparatefolders = f.getrennt;
        const std::string pdf = box_.Path("work/sheet" + std::to_string(f.getrennt) + ".pdf");
        const FSSpec ziel = FileSandbox::Spec(pdf);
        Katalogdrucken(1, Ordner(), 0, &ziel);
        EXPECT_EQ(pvpdf::Pages(pdf), f.seiten);
        const std::string text = pvpdf::Text(pdf);
        for (const char* t : f.texte) EXPECT_NE(text.find(t), std::string::npos) << t << "\n" << text;
        int bilder = 0;
        for (const pvpdf::Image& im : pvpdf::Images(pdf)) bilder += im.width == 60 ? 1 : 0;
        EXPECT_EQ(bilder, 4);
    }
    EXPECT_TRUE(Zelldateien().empty());
}

struct Platzhalterfall {
    const char* vorlage;
    SInt32 seite, seiten, zaehler;
    const char* erwartet;
};

TEST_F(CatalogueSheets, PlaceholdersExpandInTemplates) {
    const std::string unter = ordner_ + "/sub";
    FileSandbox::Mkdir(unter);
    z_.wurzel = Ordner();
    z_.ordner = Ordner();
    const Platzhalterfall faelle[] = {
        {"Page &page of &pages", 1, 2, 0, "Page 1 of 2"},
        {"&pages/&page", 2, -1, 0, "-1/2"},
        {"p&page+10 then &page", 3, 5, 0, "p13 then 3"},
        {"no placeholders at all", 1, 1, 0, "no placeholders at all"},
        {"#&counter+2 #&counter", 1, 1, 40, "#42 #40"},
        {"[&folder]", 1, 1, 0, "[pics]"},
        {"<&deltapath>", 1, 1, 0, "<>"},
        {"&page+", 4, 1, 0, "4"},
    };
    for (const Platzhalterfall& f : faelle) {
        Str255 aus;
        pv::katalog::Platzhalterersetzen(z_, Str255(f.vorlage), aus, f.seite, f.seiten, f.zaehler);
        EXPECT_EQ(std::string(aus.view()), f.erwartet) << f.vorlage;
    }
    Str255 aus;
    pv::katalog::Platzhalterersetzen(z_, Str255("at &path!"), aus, 1, 1, 0);
    EXPECT_EQ(std::string(aus.view()), "at " + ordner_ + "/!");
    // A page whose first picture lies in a subfolder of the root.
    z_.zellenanzahl = 1;
    z_.zellen[0].ordnervol = Ordner().vRefNum;
    z_.zellen[0].ordnerid = FileSandbox::DirID(unter);
    pv::katalog::Platzhalterersetzen(z_, Str255("<&deltapath> &folder"), aus, 1, 1, 0);
    EXPECT_EQ(std::string(aus.view()), "</sub> sub");
    z_.zellenanzahl = 0;
    // A folder with a long name out of the Mac character set.
    const std::string lang = "Sommerfotos \xC3\x96land \xE2\x80\x93 Ferienhaus am Meer mit der ganzen Familie 2024";
    FileSandbox::Mkdir(ordner_ + "/" + lang);
    z_.zellenanzahl = 1;
    z_.zellen[0].ordnerid = FileSandbox::DirID(ordner_ + "/" + lang);
    pv::katalog::Platzhalterersetzen(z_, Str255("[&folder] &deltapath"), aus, 1, 1, 0);
    EXPECT_EQ(std::string(aus.view()), "[" + lang + "] /" + lang);
    // The 255-byte result ends before a character that does not fit whole.
    pv::katalog::Platzhalterersetzen(z_, Str255(std::string(235, 'x') + "&folder"), aus, 1, 1, 0);
    EXPECT_EQ(std::string(aus.view()), std::string(235, 'x') + lang.substr(0, 19));
    z_.zellenanzahl = 0;
    Str255 datum;
    pv::katalog::Platzhalterersetzen(z_, Str255("&date"), datum, 1, 1, 0);
    EXPECT_GT(datum.length(), 5);
    EXPECT_EQ(std::string(datum.view()).find('&'), std::string::npos);
}

// The footer stays on the sheet whatever the bottom margin: one title line
// below the picture area where the page has room for that (a margin of 2 cm),
// moved up to end with the page where it has not (1 cm: the pictures stay as
// they are), and with the picture area shortened by what is missing where
// the band below the pictures is lower than a title line (no margin).
// poppler's word boxes and a rendered page judge: the word lies on the page
// and below every picture pixel.
TEST_F(PlainCatalogueSheets, TheFooterStaysOnTheSheetWhateverTheBottomMargin) {
    if (!pvpdf::ToolsThere()) GTEST_SKIP() << "poppler's tools are missing";
    Bild("a.png", "30x100", "red");  // fills the height of its single cell
    Parameterrec& p = *G_origingParameterPtr;
    p.Catalogprintxcount = 1;
    p.Catalogprintycount = 1;
    p.Printcatalogtitlesize = 24;  // a title line about twice a text line
    z_.aufloesungh = z_.aufloesungv = 72;
    G_prefstrptr->str[80] = Str255("Footnote");
    pv::katalog::Seitengeometrie(z_);
    const double titel = z_.titelzeilenhoehe, text = z_.textzeilenhoehe;
    ASSERT_GT(titel, text);
    G_prefstrptr->str[74] = Str255("Heading");  // its band starts at the top edge: the glyphs' offset in a band

    struct Wort {
        double oben = -1, unten = -1;
    };
    struct Blatt {
        double hoehe = 0;
        Wort kopf, fuss;
        int bildunten = -1;  // the row below the lowest picture pixel
    };
    int lauf = 0;
    auto drucken = [&](double rand) {
        p.Catalogmarginbottom = rand;
        const std::string pdf = box_.Path("work/footer" + std::to_string(++lauf) + ".pdf");
        const FSSpec ziel = FileSandbox::Spec(pdf);
        Katalogdrucken(1, Ordner(), 0, &ziel);
        Blatt b;
        EXPECT_EQ(pvpdf::Pages(pdf), 1);
        std::string xml;
        EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/pdftotext", "-bbox", pdf, "-"}, &xml));
        auto zahl = [&](std::size_t ab, const char* name) {
            const std::size_t q = xml.find(std::string(name) + "=\"", ab);
            return q == std::string::npos ? -1.0 : std::atof(xml.c_str() + q + std::strlen(name) + 2);
        };
        b.hoehe = zahl(xml.find("<page "), "height");
        for (auto [text, wort] : {std::pair{">Heading<", &b.kopf}, std::pair{">Footnote<", &b.fuss}}) {
            const std::size_t w = xml.find(text);
            if (w == std::string::npos) continue;
            const std::size_t anfang = xml.rfind("<word", w);
            wort->oben = zahl(anfang, "yMin");
            wort->unten = zahl(anfang, "yMax");
        }
        const pvpdf::Raster r = pvpdf::Render(pdf, 1);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; x += 3)
                if (const pvpdf::Rgb c = r.At(x, y); c.r > 200 && c.g < 80 && c.b < 80) b.bildunten = y + 1;
        return b;
    };

    for (double rand : {2.0, 1.0, 0.0}) {
        SCOPED_TRACE(testing::Message() << "bottom margin " << rand << " cm");
        const Blatt b = drucken(rand);
        ASSERT_GT(b.hoehe, 0);
        ASSERT_GE(b.kopf.oben, 0) << "no heading";
        ASSERT_GE(b.fuss.oben, 0) << "no footer on the page";
        EXPECT_LE(b.fuss.unten, b.hoehe) << "the footer runs off the sheet";
        EXPECT_GE(b.fuss.oben, b.bildunten - 0.5) << "the footer lies over the pictures";
        // Without a footer the pictures also take the text line the layout
        // reserves for it.
        G_prefstrptr->str[80] = Str255();
        const int ohne = drucken(rand).bildunten;
        G_prefstrptr->str[80] = Str255("Footnote");
        // (A rendered edge may bleed into the next row; the lines differ by 16.)
        if (rand > 0) {
            EXPECT_NEAR(b.bildunten, ohne - text, 2.0) << "the pictures stay where the layout puts them";
        } else {
            EXPECT_NEAR(b.bildunten, ohne - titel, 2.0) << "the picture area gives up a title line";
        }
        if (rand == 2.0)
            EXPECT_NEAR(b.fuss.oben - b.kopf.oben, b.bildunten + titel, 2.0) << "one title line below the pictures";
        else
            EXPECT_NEAR(b.fuss.oben - b.kopf.oben, b.hoehe - titel, 2.0) << "the footer ends with the page";
    }
}

}  // namespace
}  // namespace pvtest
