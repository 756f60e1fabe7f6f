// Images made from existing pixels: Merge Files into Image averages a
// folder's images of one size (judged against ImageMagick's
// "-evaluate-sequence mean" and by exact sums), the batch's merge step saves
// the average, Duplicate copies the pixels under the name typed, and the
// one-pixel cyclic shift wraps its lost edge around.
#include <gtest/gtest.h>

#include "../fileio/save_test_support.h"
#include "../processing/raw_pixels.h"
#include "batch/BatchFiles.h"
#include "effects/MergeFiles.h"
#include "fileio/FileIO.h"
#include "fileio/FolderLists.h"
#include "fileio/FormatCodes.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "prefs/SaveCodes.h"
#include "prefs/SaveFormatPopup.h"
#include "records/BatchRecords.h"
#include "records/LoadOptions.h"
#include "support/open_documents.h"
#include "support/settings_state.h"
#include "platform/corefoundation/CFString.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/WindowTitling.h"
#include "windows/CloseImage.h"
#include "windows/WindowTitles.h"

namespace {

using pvtest::FileSandbox;
using pvtest::Rohwert;
using pvtest::Rohwertsetzen;

class MergeDuplicate : public pvtest::SaveFixture {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        pvtest::Schlichtoeffnen(p);
        box.Mkdir(Pfad("stack"));
        // Position 1 of the save popup is PNG.
        std::copy(std::begin(G_savefiltertransferarr), std::end(G_savefiltertransferarr), std::begin(positionen_));
        G_savefiltertransferarr[1] = kPngcode;
    }
    void TearDown() override {
        pvtest::Bilderschliessen();
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
        std::copy(std::begin(positionen_), std::end(positionen_), std::begin(G_savefiltertransferarr));
        SaveFixture::TearDown();
    }
    SInt16 positionen_[kSaveformatCount + 1]{};
    static std::vector<Bildrec*> Fenster() { return pvtest::Dokumente(); }
    // The one window that is not in `vorher`.
    static Bildrec* Neues(const std::vector<Bildrec*>& vorher) {
        for (Bildrec* b : Fenster())
            if (std::find(vorher.begin(), vorher.end(), b) == vorher.end()) return b;
        return nullptr;
    }
    void Machen(const std::vector<std::string>& argumente) {
        std::string aus;
        std::vector<std::string> a{pvtest::kConvert};
        a.insert(a.end(), argumente.begin(), argumente.end());
        ASSERT_TRUE(pvtest::Programm(a, aus));
    }
    // Red, green and blue of every pixel of a 32-bit buffer.
    static std::string Rgb(GWorldPtr gw, SInt32 w, SInt32 h) {
        std::string s;
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const UInt32 v = Rohwert(gw, x, y);
                s += char(v >> 16);
                s += char(v >> 8);
                s += char(v);
            }
        return s;
    }
};

// Three detailed pictures averaged from the folder the user chooses: each
// byte the truncated mean, within 1 of ImageMagick's rounded mean and equal
// to it after the same truncation; a picture of another size and a file
// that is no image are skipped. The result is a new changed 32-bit window.
TEST_F(MergeDuplicate, MergeAveragesTheFolder) {
    const std::string c = pvtest::kConvert;
    for (int i = 0; i < 3; ++i)
        Machen({"-size", "24x16", "-seed", std::to_string(40 + i), "plasma:fractal", "-depth", "8",
                Pfad("stack/p" + std::to_string(i) + ".png")});
    Machen({"-size", "10x10", "xc:red", Pfad("stack/z-other-size.png")});
    { FILE* f = fopen(Pfad("stack/notes.txt").c_str(), "w"); fputs("no image", f); fclose(f); }

    pv::ui::driver::AnswerNextFileDialog(Pfad("stack").c_str());
    ASSERT_TRUE(Mergefilesintoimage(nullptr, 0, FSSpec{}, 0));
    ASSERT_EQ(Fenster().size(), 1u);
    Bildrec* b = Fenster()[0];
    EXPECT_EQ(b->Bildtiefe, 32);
    ASSERT_EQ(b->Bildbreite, 24);
    ASSERT_EQ(b->Bildhoehe, 16);
    EXPECT_TRUE(b->Bildveraendert);
    const std::string ours = Rgb(b->Bildgworld, 24, 16);

    std::string mean;
    ASSERT_TRUE(pvtest::Programm({c, Pfad("stack/p0.png"), Pfad("stack/p1.png"), Pfad("stack/p2.png"),
                                  "-evaluate-sequence", "mean", "-depth", "8", "rgb:-"}, mean));
    ASSERT_EQ(mean.size(), ours.size());
    std::string einzeln[3];
    for (int i = 0; i < 3; ++i) {
        pvtest::Rgbbild r;
        ASSERT_TRUE(pvtest::Lesen(Pfad("stack/p" + std::to_string(i) + ".png"), r));
        einzeln[i] = r.rgb;
    }
    for (std::size_t k = 0; k < ours.size(); ++k) {
        const int summe = UInt8(einzeln[0][k]) + UInt8(einzeln[1][k]) + UInt8(einzeln[2][k]);
        ASSERT_EQ(UInt8(ours[k]), summe / 3) << k;
        ASSERT_LE(std::abs(int(UInt8(ours[k])) - int(UInt8(mean[k]))), 1) << k;
    }
    // The folder's files stay in the global list after the menu command.
    EXPECT_GE(G_dateianz, 3);
}

// 10, 11 and 13 give 11 (34 div 3); at most two images count when asked
// so; a folder with nothing readable makes nothing.
TEST_F(MergeDuplicate, MergeRulesAndLimits) {
    Machen({"-size", "3x2", "xc:rgb(10,10,10)", Pfad("stack/a.png")});
    Machen({"-size", "3x2", "xc:rgb(11,11,11)", Pfad("stack/b.png")});
    Machen({"-size", "3x2", "xc:rgb(13,13,13)", Pfad("stack/c.png")});
    pv::ui::driver::AnswerNextFileDialog(Pfad("stack").c_str());
    ASSERT_TRUE(Mergefilesintoimage(nullptr, 0, FSSpec{}, 0));
    ASSERT_EQ(Fenster().size(), 1u);
    EXPECT_EQ(Rohwert(Fenster()[0]->Bildgworld, 2, 1) & 0xFFFFFF, 0x0B0B0Bu);

    // With a list and a maximum of two: a and b only, (10 + 11) div 2.
    SInt32 ordner = 0;
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    ASSERT_TRUE(Direinlesen(FileSandbox::Spec(Pfad("stack/a.png")), false, 0, 0, 0, false, -1, true, ordner));
    ASSERT_TRUE(Mergefilesintoimage(G_anfdateiptr, 2, Spec("pair.png"), 1));
    pvtest::Rgbbild r;
    ASSERT_TRUE(pvtest::Lesen(Pfad("pair.png"), r));
    EXPECT_EQ(r.rgb, std::string(18, char(10)));
    EXPECT_EQ(G_anfdateiptr, nullptr) << "a list is freed";

    box.Mkdir(Pfad("empty"));
    pv::ui::driver::AnswerNextFileDialog(Pfad("empty").c_str());
    const std::size_t vorher = Fenster().size();
    EXPECT_FALSE(Mergefilesintoimage(nullptr, 0, FSSpec{}, 0));
    EXPECT_EQ(Fenster().size(), vorher);
}

// The batch's merge step: the first entries of its list merged, the result
// saved into the target folder under the first file's name, never over it.
TEST_F(MergeDuplicate, BatchMergeSavesTheAverage) {
    Machen({"-size", "4x3", "xc:rgb(100,0,0)", Pfad("stack/one.png")});
    Machen({"-size", "4x3", "xc:rgb(200,0,50)", Pfad("stack/two.png")});
    Machen({"-size", "4x3", "xc:rgb(0,0,0)", Pfad("stack/three.png")});
    std::vector<Mfdateirec> eintraege(3);
    std::vector<Mfdateirec*> zeiger(3);
    const char* namen[3] = {"one.png", "two.png", "three.png"};
    const FSSpec ordner = FileSandbox::Spec(Pfad("stack/one.png"));
    for (int i = 0; i < 3; ++i) {
        eintraege[i].Name = Str255(namen[i]);
        eintraege[i].Vrefnum = ordner.vRefNum;
        eintraege[i].Parid = ordner.parID;
        zeiger[i] = &eintraege[i];
    }
    eintraege[0].Naechstes = &zeiger[1];
    eintraege[1].Naechstes = &zeiger[2];
    FSSpec ziel = FileSandbox::Spec(Pfad("x"));
    ziel.name = Str63();
    ASSERT_TRUE(Mergefilesintoimage2(nullptr, &eintraege[0], 2, ziel, 1));
    pvtest::Rgbbild r;
    ASSERT_TRUE(pvtest::Lesen(Pfad("one-merged.png"), r));
    EXPECT_EQ(r.breite, 4);
    std::string erwartet;
    for (int i = 0; i < 12; ++i) erwartet += std::string{char(150), char(0), char(25)};
    EXPECT_EQ(r.rgb, erwartet);
    pvtest::Rgbbild quelle;
    ASSERT_TRUE(pvtest::Lesen(Pfad("stack/one.png"), quelle));
    EXPECT_EQ(UInt8(quelle.rgb[0]), 100) << "the source is untouched";
    EXPECT_EQ(G_anfdateiptr, nullptr);
}

// Duplicate offers the name with the program strings around it; OK opens
// a copy of the pixels and palette under the typed name, without file,
// alpha channel or changes; a name of 32 characters or more becomes the long
// name, the short one the tick count; Cancel opens nothing.
TEST_F(MergeDuplicate, DuplicateCopiesUnderTheNewName) {
    Bildrec* b = Bild(9, 5, FourCC("PNGf"), 8);
    b->Dateispec.name = Str63("source.png");
    pv::ui::driver::TypeText("copy one\r");
    Duplicateimage(b);
    ASSERT_EQ(Fenster().size(), 1u);
    Bildrec* k = Fenster()[0];
    std::vector<Bildrec*> vorher = Fenster();
    EXPECT_EQ(k->Dateispec.name.str(), "copy one");
    EXPECT_FALSE(k->Dateivorhanden);
    EXPECT_EQ(k->Bildtiefe, 8);
    EXPECT_EQ(k->Alphagworld, nullptr);
    for (SInt32 y = 0; y < 5; ++y)
        for (SInt32 x = 0; x < 9; ++x) ASSERT_EQ(Rohwert(k->Bildgworld, x, y), Rohwert(b->Bildgworld, x, y));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(k->Bildpalette[i].green, b->Bildpalette[i].green);

    Str255 name, vorschlag;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        Itemtextholen(d, 5, name);
        Itemtextholen(d, 6, vorschlag);
    });
    pv::ui::driver::AnswerNextModal(1);
    Duplicateimage(b);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    ASSERT_EQ(Fenster().size(), 2u);
    EXPECT_EQ(name.str(), "source.png");
    EXPECT_EQ(vorschlag.str(), "source.png copy");
    Bildrec* zweites = Neues(vorher);
    ASSERT_NE(zweites, nullptr);
    EXPECT_EQ(zweites->Dateispec.name.str(), "source.png copy");
    vorher = Fenster();

    const std::string lang(40, 'n');
    pv::ui::driver::TypeText(lang + "\r");
    Duplicateimage(b);
    ASSERT_EQ(Fenster().size(), 3u);
    Bildrec* l = Neues(vorher);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Unicodenamevorhanden, 1);
    EXPECT_EQ(l->Unicodename.length, 40);
    const std::string kurz = l->Dateispec.name.str();
    EXPECT_FALSE(kurz.empty());
    EXPECT_EQ(kurz.find_first_not_of("0123456789"), std::string::npos) << kurz;

    pv::ui::driver::AnswerNextModal(2);
    Duplicateimage(b);
    EXPECT_EQ(Fenster().size(), 3u);

    // A window known by a name in another script: the dialog offers that
    // name, and the copy keeps it whether the offer is taken or only its
    // end is changed (the field shows the characters Mac Roman lacks as '?').
    const std::string ganz = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xE2\x98\x83.png";
    const std::u16string u = pv::text::Utf8ToUtf16(ganz);
    b->Dateispec.name = Str63("____#1A.png");
    b->Unicodename = HFSUniStr255{};
    b->Unicodename.length = UInt16(u.size());
    std::copy(u.begin(), u.end(), b->Unicodename.unicode);
    b->Unicodenamevorhanden = 1;
    struct Fall {
        std::string tasten, name;
    };
    const Fall faelle[] = {{"", ganz + " copy"}, {"\x1D 2", ganz + " copy 2"}, {"plain\r", "plain"}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        vorher = Fenster();
        if (f.tasten.empty())
            pv::ui::driver::AnswerNextModal(1);
        else
            pv::ui::driver::TypeText(f.tasten + (f.tasten.back() == '\r' ? "" : "\r"));
        Duplicateimage(b);
        Bildrec* neu = Neues(vorher);
        ASSERT_NE(neu, nullptr);
        EXPECT_EQ(Bildanzeigename(neu), f.name);
        // (The window's title, which the Window menu lists, is checked on a
        // real screen by display_duplicate_names.)
    }
}

// The cyclic shift at 32 and 1 bit: left moves column 0 to the last column,
// up row 0 to the last row; left then right, up then down give the buffer
// back.
TEST_F(MergeDuplicate, CyclicShiftWrapsAround) {
    for (int tiefe : {32, 8, 1}) {
        SCOPED_TRACE(tiefe);
        GWorldPtr gw = nullptr;
        ASSERT_EQ(PrvNewGWorld(&gw, 11, 3, SInt16(tiefe), nullptr), 0);
        const UInt32 maske = tiefe == 32 ? 0xFFFFFFFFu : (1u << tiefe) - 1;
        auto wert = [&](SInt32 x, SInt32 y) { return UInt32(x * 7 + y * 29 + 3) & maske; };
        for (SInt32 y = 0; y < 3; ++y)
            for (SInt32 x = 0; x < 11; ++x) Rohwertsetzen(gw, x, y, wert(x, y));
        Gworldzyklischverschieben(1, gw, nullptr);
        for (SInt32 y = 0; y < 3; ++y)
            for (SInt32 x = 0; x < 11; ++x) ASSERT_EQ(Rohwert(gw, x, y), wert((x + 1) % 11, y)) << x << "," << y;
        Gworldzyklischverschieben(2, gw, nullptr);
        Gworldzyklischverschieben(3, gw, nullptr);
        for (SInt32 x = 0; x < 11; ++x) ASSERT_EQ(Rohwert(gw, x, 2), wert(x, 0)) << x;
        Gworldzyklischverschieben(4, gw, nullptr);
        for (SInt32 y = 0; y < 3; ++y)
            for (SInt32 x = 0; x < 11; ++x) ASSERT_EQ(Rohwert(gw, x, y), wert(x, y)) << x << "," << y;
        PrvDisposeGWorld(&gw);
    }
}

}  // namespace
