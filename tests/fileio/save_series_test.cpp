// Series of one save: tile geometry and names, tiles written and read back
// by ImageMagick, page series with their names and the recent-files list,
// and the low-resolution companion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/NameRuns.h"
#include "fileio/SaveSeries.h"
#include "save_test_support.h"

namespace {

using pvtest::FileSandbox;
using pvtest::Rgbbild;
using Namen = std::vector<std::string>;

// Saves a generated pattern image under global settings that ask for tiles, page files or a
// companion, then compares the folder listing, the pixels read back and the recent-files list with
// what is expected. The settings have to be in place before the save is called, and several tests
// change them between saves. Naming and tile arithmetic are checked apart, by plain tests that
// call the functions with literal values and need no folder.
class SaveSeries : public pvtest::SaveFixture {
protected:
    // The folder's files without sidecars.
    Namen Bilddateien() const {
        Namen namen;
        // rfind with start position 0 matches only at the beginning, so a name with "._" further
        // in still counts as an image file.
        for (const std::string& n : FileSandbox::List(ordner))
            if (n.rfind("._", 0) != 0) namen.push_back(n);
        return namen;
    }
};

// By count, lang divides the longer side and kurz the shorter, whichever way the image lies: 100 x
// 50 with 2 and 3 gives 2 across and 3 down, 50 x 100 gives 3 across and 2 down. Tile sizes round
// up (50 / 3 becomes 17), so the tiles cover the whole side and the last one may be smaller.
TEST(SaveSeriesNames, TileGeometry) {
    struct Case {
        const char* what;
        SInt32 w, h;
        bool nachanzahl;
        SInt32 lang, kurz, breite, hoehe;
        Kachelgeometrie erwartet;
    };
    // The limits: counts of 0 and -4 act as 1, five tiles over 3 pixels become three of 1 pixel,
    // and a 64 x 64 tile shrinks to a 30 x 20 image.
    const Case cases[] = {
        {"by count, wide", 100, 50, true, 2, 3, 0, 0, {50, 17, 2, 3}},
        {"by count, tall", 50, 100, true, 2, 3, 0, 0, {17, 50, 3, 2}},
        {"by count below 1", 10, 10, true, 0, -4, 0, 0, {10, 10, 1, 1}},
        {"by count, more tiles than pixels", 3, 3, true, 5, 5, 0, 0, {1, 1, 3, 3}},
        {"by size", 100, 100, false, 0, 0, 64, 64, {64, 64, 2, 2}},
        {"by size, larger than the image", 30, 20, false, 0, 0, 64, 64, {30, 20, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Kachelgeometrie k = Kachelgeometrieberechnen(c.w, c.h, c.nachanzahl, c.lang, c.kurz, c.breite, c.hoehe);
        EXPECT_EQ(k.breite, c.erwartet.breite);
        EXPECT_EQ(k.hoehe, c.erwartet.hoehe);
        EXPECT_EQ(k.quer, c.erwartet.quer);
        EXPECT_EQ(k.hoch, c.erwartet.hoch);
    }
}

// In a pattern, c is the column, r the row, # the running number, n the base name and x the
// extension. Numbers are padded with zeros to the length of their run; a longer number keeps its
// last digits, so 123 in "##" becomes 23.
TEST(SaveSeriesNames, PatternRuns) {
    struct Case {
        const char* muster;
        SInt32 spalte, zeile, nummer;
        const char* erwartet;
    };
    // Text put in for one placeholder must not be searched for the next. A pattern without x gets
    // no extension, and one without placeholders comes back unchanged.
    const Case cases[] = {
        {"n-cc-rr.x", 2, 3, 6, "photo-02-03.png"},
        {"nn_###.x", 1, 1, 1, "photo_001.png"},   // a two-character 'n' run takes the whole name
        {"n_#.x", 1, 2, 7, "photo_7.png"},
        {"n_##", 1, 1, 123, "photo_23"},          // a number is cut to its run
        {"x_n_c", 4, 1, 4, "png_photo_4"},        // the extension's letters are no placeholders
        {"tile", 1, 1, 1, "tile"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kachelname(Str255(c.muster), c.spalte, c.zeile, c.nummer, Str255("photo"), Str255("png")).str(),
                  c.erwartet)
            << c.muster;
    }
    const std::string lang(70, 'a');
    // The full result would have 76 characters (70 + "-1" + ".png"); a tile name stops at 63.
    EXPECT_EQ(Kachelname(Str255("n-c.x"), 1, 1, 1, Str255(lang), Str255("png")).length(), 63);

    Str255 s("ab###cd#");
    // Only the first run is filled, here three wide; the single # at the end stays. A character
    // that does not occur leaves the string as it was.
    Replacechars('#', s, 7);
    EXPECT_EQ(s.str(), "ab007cd#");
    Replacecharwithstring('z', s, Str255("none"));
    EXPECT_EQ(s.str(), "ab007cd#");
}

TEST(SaveSeriesNames, SeriesAndCompanionNames) {
    // The page number has at least five digits and is not cut when it needs more.
    EXPECT_EQ(Seriendateiname(Str63("scan.tif"), 3).str(), "scan.00003.tif");
    EXPECT_EQ(Seriendateiname(Str63("scan.tif"), 123456).str(), "scan.123456.tif");
    EXPECT_EQ(Seriendateiname(Str63("scan"), 1).str(), "scan.00001");
    const std::string dreissig(30, 'b');
    const Str63 lang = Seriendateiname(Str63(dreissig + ".tif"), 12);
    // The base keeps 24 minus the extension's 3 letters, so 21 characters; with ".00012" and
    // ".tif" the name comes to 31.
    EXPECT_EQ(lang.str(), std::string(21, 'b') + ".00012.tif");
    EXPECT_EQ(lang.length(), 31);

    const std::string basis25 = "abcdefghijklmnopqrstuvwxy";
    // The base is cut to 23 characters, which with "_low.gif" makes 31 again. The three lengths
    // 25, 23 and 24 test both sides of that limit.
    EXPECT_EQ(Lowsrcname(Str63(basis25 + ".png")).str(), basis25.substr(0, 23) + "_low.gif");
    EXPECT_EQ(Lowsrcname(Str63(basis25.substr(0, 23) + ".jpg")).str(), basis25.substr(0, 23) + "_low.gif");
    EXPECT_EQ(Lowsrcname(Str63(basis25.substr(0, 24) + ".jpg")).str(), basis25.substr(0, 23) + "_low.gif");
    EXPECT_EQ(Lowsrcname(Str63("photo")).str(), "photo_low.gif");
}

TEST(SaveSeriesNames, MovieFrameCounts) {
    // The first argument selects the rule: 1 derives the count from duration and interval (6000
    // units at 600 per second are 10000 ms, divided by 250), 2 takes the count given last, 0
    // yields none. Zero duration and time scale must give 0 as well.
    EXPECT_EQ(Filmserienanzahl(1, 6000, 600, 250, 0), 40);  // 10 s, a frame every 250 ms
    EXPECT_EQ(Filmserienanzahl(2, 6000, 600, 250, 17), 17);
    EXPECT_EQ(Filmserienanzahl(0, 6000, 600, 250, 17), 0);
    EXPECT_EQ(Filmserienanzahl(1, 0, 0, 250, 17), 0);
    // Frame 3 lies at 3 x 250 = 750 ms, which is 450 units at 600 per second.
    EXPECT_EQ(Filmserienzeit(3, 600, 250), 450);
}

TEST_F(SaveSeries, TilesByCountAreWrittenAndReadBack) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Savedosplit = -1;
    p.Savesplitwidth = p.Savesplitheight = 5;
    // Kind 1 splits by count, so the 5 x 5 size above has no effect on the tiles.
    p.Savesplitkind = 1;
    p.Savesplitlong = 2;
    p.Savesplitshort = 3;
    G_prefstrptr->str[29].assign("n_#.x");
    Bildrec* b = Bild(100, 50, FourCC("PNGf"));

    ASSERT_TRUE(Speichern(b, "cut.png"));
    // The pattern is global; left set, it would also name the tiles of later saves.
    G_prefstrptr->str[29].clear();

    EXPECT_EQ(Bilddateien(),
              (Namen{"cut_1.png", "cut_2.png", "cut_3.png", "cut_4.png", "cut_5.png", "cut_6.png"}));
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        // Tiles are numbered row by row: number 3 is column 0, row 1. The last row has the
        // remaining 50 - 2 x 17 = 16 pixels.
        const int spalte = (k - 1) % 2, zeile = (k - 1) / 2;
        const int hoehe = zeile == 2 ? 16 : 17;
        Rgbbild gelesen;
        ASSERT_TRUE(pvtest::Lesen(Pfad("cut_" + std::to_string(k) + ".png"), gelesen));
        EXPECT_EQ(gelesen.breite, 50);
        EXPECT_EQ(gelesen.hoehe, hoehe);
        EXPECT_EQ(gelesen.rgb, pvtest::Musterrgb(spalte * 50, zeile * 17, 50, hoehe));
    }
    EXPECT_EQ(Zuletzt(), Namen{});  // tiles never enter the recent-files list
    EXPECT_FALSE(b->Dateivorhanden);
}

TEST_F(SaveSeries, TilesBySizeKeepTheEdgesShort) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Savedosplit = -1;
    p.Savesplitkind = 0;
    p.Savesplitwidth = p.Savesplitheight = 64;
    Bildrec* b = Bild(100, 100, FourCC("BMP "));
    ASSERT_TRUE(Speichern(b, "big.bmp"));
    struct Kachel {
        const char* name;
        int links, oben, breite, hoehe;
    };
    // The column comes first in these names: big-02-01 starts at x 64, y 0. The edge tiles keep
    // the remaining 100 - 64 = 36 pixels and are not padded.
    for (const Kachel& k : {Kachel{"big-01-01.bmp", 0, 0, 64, 64}, Kachel{"big-02-01.bmp", 64, 0, 36, 64},
                            Kachel{"big-01-02.bmp", 0, 64, 64, 36}, Kachel{"big-02-02.bmp", 64, 64, 36, 36}}) {
        SCOPED_TRACE(k.name);
        Rgbbild gelesen;
        ASSERT_TRUE(pvtest::Lesen(Pfad(k.name), gelesen));
        EXPECT_EQ(gelesen.breite, k.breite);
        EXPECT_EQ(gelesen.hoehe, k.hoehe);
        EXPECT_EQ(gelesen.rgb, pvtest::Musterrgb(k.links, k.oben, k.breite, k.hoehe));
    }
    EXPECT_EQ(Bilddateien().size(), 4u);
}

TEST_F(SaveSeries, PageSeriesNamesTheFilesAndOnlyShortSeriesEnterTheRecentList) {
    G_origingParameterPtr->Saveallpages = 1;
    struct Case {
        SInt32 seiten;
        Namen zuletzt;
    };
    // The expected lists build on each other, newest entry first: the second still holds one.bmp
    // from the first round, so the order of the cases matters.
    const Case cases[] = {
        {3, {"one.bmp"}},                 // three files: the list keeps what it had
        {2, {"two.00002.bmp", "two.bmp", "one.bmp"}},  // two: the last one written enters
    };
    const char* namen[] = {"one.bmp", "two.bmp"};
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.seiten);
        // The document: a file of its own, shown at its first page.
        Bildrec* b = Bild(6, 4, FourCC("BMP "));
        // Saved while the image still has its initial page count, so this writes one ordinary file
        // and enters its name in the recent list.
        ASSERT_TRUE(Speichern(b, namen[i]));
        b->Seitenanzahl = c.seiten;
        b->Seitenindex = 0;
        // The save before cleared this flag; the document counts as edited again.
        b->Bildveraendert = true;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Speichern(b, namen[i], 0));
        // Ends the capture and drops the text. GoogleTest allows one stderr capture at a time, so
        // the next round could not start its own otherwise.
        testing::internal::GetCapturedStderr();
        for (SInt32 s = 1; s <= c.seiten; ++s) {
            const std::string datei = Seriendateiname(Str63(namen[i]), s).str();
            Rgbbild gelesen;
            ASSERT_TRUE(pvtest::Lesen(Pfad(datei), gelesen)) << datei;
            EXPECT_EQ(gelesen.rgb, pvtest::Musterrgb(0, 0, 6, 4)) << datei;  // every page of this file is the same
        }
        EXPECT_EQ(Zuletzt(), c.zuletzt);
    }
}

TEST_F(SaveSeries, LowResolutionCompanionIsAGreyGifBesideTheFile) {
    G_origingParameterPtr->Savecreatelowsrc = 1;
    Bildrec* b = Bild(24, 10, FourCC("PNGf"));
    ASSERT_TRUE(Speichern(b, "web.png"));
    EXPECT_EQ(Bilddateien(), (Namen{"web.png", "web_low.gif"}));
    Rgbbild gelesen;
    ASSERT_TRUE(pvtest::Lesen(Pfad("web_low.gif"), gelesen));
    EXPECT_EQ(gelesen.breite, 24);
    EXPECT_EQ(gelesen.hoehe, 10);
    // Grey means equal red, green and blue in each pixel. ASSERT stops at the first coloured one
    // instead of reporting them all.
    for (std::size_t i = 0; i + 2 < gelesen.rgb.size(); i += 3) {
        ASSERT_EQ(gelesen.rgb[i], gelesen.rgb[i + 1]) << i;
        ASSERT_EQ(gelesen.rgb[i], gelesen.rgb[i + 2]) << i;
    }
    EXPECT_EQ(b->Dateispec.name.str(), "web.png");  // the companion changes nothing of the save
}

// Through the save dialog a name of any script: the companion, the tiles
// and the files of a page series are named after the whole name chosen,
// not after the short form the file is first written under.
TEST_F(SaveSeries, CompanionTilesAndPagesOfAUnicodeName) {
    const std::string basis = "\xE5\x86\x99\xE7\x9C\x9F \xC3\xA9t\xC3\xA9";  // 6 characters
    Parameterrec& p = *G_origingParameterPtr;
    p.Saveformatselection = kPngcode;
    p.Savecreatelowsrc = 1;
    Bildrec* b = Bild(24, 10, FourCC("PNGf"));
    ASSERT_TRUE(Dialogspeichern(b, basis + ".png"));
    EXPECT_EQ(Bilddateien(), (Namen{basis + ".png", basis + "_low.gif"}));
    Rgbbild gelesen;
    ASSERT_TRUE(pvtest::Lesen(Pfad(basis + "_low.gif"), gelesen));
    EXPECT_EQ(gelesen.breite, 24);
    // Empties the folder of image files so that the next exact listing sees only its own. The loop
    // runs over a list taken beforehand, so deleting does not disturb it.
    for (const std::string& n : Bilddateien()) std::remove(Pfad(n).c_str());

    // Switched off, or a companion could join the tiles in the listing below.
    p.Savecreatelowsrc = 0;
    p.Savedosplit = -1;
    p.Savesplitkind = 1;
    p.Savesplitlong = 2;
    p.Savesplitshort = 1;
    p.Savesplitwidth = p.Savesplitheight = 5;
    G_prefstrptr->str[29].assign("n_#.x");
    b = Bild(100, 50, FourCC("PNGf"));
    ASSERT_TRUE(Speichern(b, basis + ".png"));  // a batch save: the dialog would clear the split
    G_prefstrptr->str[29].clear();
    EXPECT_EQ(Bilddateien(), (Namen{basis + "_1.png", basis + "_2.png"}));
    ASSERT_TRUE(pvtest::Lesen(Pfad(basis + "_2.png"), gelesen));
    // Two tiles across and one down on 100 x 50 are 50 x 50 each, so the second starts at x 50.
    EXPECT_EQ(gelesen.rgb, pvtest::Musterrgb(50, 0, 50, 50));
    for (const std::string& n : Bilddateien()) std::remove(Pfad(n).c_str());

    // A page series: the base is cut to 24 minus the extension's length in
    // characters, as for any name.
    p.Savedosplit = 0;
    p.Saveallpages = 1;
    const std::string lang = basis + " " + basis + " " + basis + " " + basis;  // 27 characters
    b = Bild(6, 4, FourCC("PNGf"));
    ASSERT_TRUE(Speichern(b, "erste.png"));
    b->Seitenanzahl = 3;
    b->Seitenindex = 0;
    b->Bildveraendert = true;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Dialogspeichern(b, lang + ".png"));
    testing::internal::GetCapturedStderr();
    const std::string kurz = Seriendateiname(lang + ".png", 1);
    // 24 - 3 = 21 characters are three times the base of 6 plus a space, hence the space before
    // the number. Counting bytes would cut earlier, as these characters take up to three each.
    EXPECT_EQ(kurz, basis + " " + basis + " " + basis + " .00001.png");
    for (SInt32 s = 1; s <= 3; ++s) {
        const std::string datei = Seriendateiname(lang + ".png", s);
        ASSERT_TRUE(pvtest::Lesen(Pfad(datei), gelesen)) << datei;
        EXPECT_EQ(gelesen.rgb, pvtest::Musterrgb(0, 0, 6, 4)) << datei;
    }
    // The three pages and erste.png, which the series leaves in place.
    EXPECT_EQ(Bilddateien().size(), 4u) << testing::PrintToString(Bilddateien());
}

}  // namespace
