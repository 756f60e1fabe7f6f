// Recognition by content: the order in which the readers are asked, the
// conditions of the telling positions (the TIFF reader and 'KDC ' files, the
// embedded JPEG and previews, the weak formats and "open only clear
// formats", a stop by the user), a real reader taking its file, and the
// refusal of archives before any reader.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/ContentRecognition.h"
#include "fileio/open_test_support.h"
#include "bridges/PrvGWorld.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "support/test_paths.h"

namespace {

using opentest::Eingabe;
using opentest::Probenprotokoll;
using pv::fileio::detail::Probebedingung;

// Both ends are included, so Folge(1, 3) gives 1, 2, 3. bis must not be more than one below von,
// or the size wraps round to a huge value.
std::vector<int> Folge(int von, int bis) {
    std::vector<int> v(std::size_t(bis - von + 1));
    std::iota(v.begin(), v.end(), von);
    return v;
}

// Reads in binary mode so that no line ending is translated. A file that cannot be opened gives an
// empty string rather than an error, so the caller has to check the size.
std::string Dateiinhalt(const std::string& pfad) {
    std::ifstream in(pfad, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test a fresh image record and known global settings. Tests may change the parameters
// freely, because the whole record is saved before and written back afterwards.
class ContentRecognition : public ::testing::Test {
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Openonlyclearformats = 0;
        G_origingParameterPtr->Miscverboseconsole = 1;
        G_messagenormal = false;
        Initbildptr(bild_);
        // A failure here skips the test body, but TearDown still runs, which is why it checks
        // bild_ for null.
        ASSERT_NE(bild_, nullptr);
    }
    void TearDown() override {
        if (bild_) Fensterinhaltloeschen(bild_);
        *G_origingParameterPtr = gespeichert_;
        G_messagenormal = true;
    }

    // Runs the trial on `bytes` as the file `name` of type `typ`; the console
    // output (with the message numbers) is kept in ausgabe_.
    bool Probieren(const std::string& bytes, const char* name, OSType typ = 0, bool vorschau = false) {
        // The input lives only for this call. A test that has to look at the buffer afterwards
        // must call Formatdurchprobieren itself.
        Eingabe e(bytes);
        FSSpec datei;
        datei.name = Str63(name);
        bool merker = false;
        typbehalten_ = false;
        Prozentdialogrec* prozent = nullptr;
        // Only one capture of stderr can be open at a time, so nothing that could leave the
        // function stands between this and the matching Get call.
        testing::internal::CaptureStderr();
        // Only a preview run passes a size, 64 by 64; otherwise both are 0.
        const bool ok = Formatdurchprobieren(bild_, e.Puffer(), e.Laenge(), datei, typ, merker, 1, prozent,
                                             typbehalten_, vorschau, vorschau ? 64 : 0, vorschau ? 64 : 0, nullptr,
                                             false, nullptr);
        ausgabe_ = testing::internal::GetCapturedStderr();
        return ok;
    }
    std::vector<int> Meldungen() const { return opentest::Nummern(ausgabe_, "[PV] Error (ALRTOK): "); }

    Parameterrec gespeichert_;
    Bildrec* bild_ = nullptr;
    bool typbehalten_ = false;
    std::string ausgabe_;
};

// Must stay a text that every reader declines: several tests expect it to run through to the last
// position.
const std::string kUnbekannt = "No image format starts like this text, and it runs on for a while.";

TEST_F(ContentRecognition, TellingPositionsHoldTheirReadersAndConditions) {
    const auto tabelle = pv::fileio::detail::Probetabelle();
    // Fatal on purpose: the rows below index up to position 214, which would read past the end of
    // a shorter table.
    ASSERT_EQ(tabelle.size(), 214u);
    struct Zeile {
        int position;
        const char* leser;
        Probebedingung bedingung;
    };
    // Positions count from 1 as in the log of asked readers, so position 32 is the entry at index
    // 31.
    const Zeile zeilen[] = {
        {1, "Aolartauspacken", Probebedingung::immer},
        {3, "Pngauspacken", Probebedingung::immer},
        {8, "Gifauspacken", Probebedingung::immer},
        {32, "Tiff_auspacken", Probebedingung::nichtbeikdc},
        {45, "Jfifauspacken", Probebedingung::immer},
        {61, "Bmpauspacken", Probebedingung::immer},
        {153, "Mitquicktimeauspacken", Probebedingung::immer},
        {207, "Subjpegauspacken", Probebedingung::ohnevorschau},
        {208, "Oncorauspacken", Probebedingung::schwach},
        {209, "Dj1000auspacken", Probebedingung::schwachohneabbruch},
        {214, "Rawauspacken", Probebedingung::schwachohneabbruch},
    };
    for (const Zeile& z : zeilen) {
        const auto& e = tabelle[std::size_t(z.position - 1)];
        EXPECT_STREQ(e.leser, z.leser) << "position " << z.position;
        EXPECT_EQ(e.bedingung, z.bedingung) << "position " << z.position;
    }
    // Only the positions named above are conditional.
    for (std::size_t i = 0; i < tabelle.size(); ++i) {
        const int position = int(i) + 1;
        // Leaves 1 to 206 without 32, which must all be unconditional.
        if (position == 32 || position >= 207) continue;
        EXPECT_EQ(tabelle[i].bedingung, Probebedingung::immer) << "position " << position;
    }
}

TEST_F(ContentRecognition, PngNamedGifIsTakenAtItsOwnPositionBeforeTheGifReader) {
    Probenprotokoll protokoll;
    // The PNG reader comes in a later issue: a stand-in that accepts the PNG
    // signature takes its place; the GIF reader's position must not be asked.
    protokoll.Ersetzen(3, [](Leserkontext& k) -> Boolean {
        // The length is tested first because the comparison reads eight bytes from the buffer.
        return k.laenge >= 8 && std::string(k.puffer, 8) == "\x89PNG\r\n\x1a\n";
    });
    // Accepts anything, so if the name or the type GIFf moved the GIF reader forward, 8 would turn
    // up in the log.
    protokoll.Ersetzen(8, [](Leserkontext&) -> Boolean { return true; });
    const std::string png = Dateiinhalt(std::string(PV_FIXTURES_DIR) + "/images/rgb8.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_TRUE(Probieren(png, "x.gif", FourCC("GIFf")));
    // 1 and 2 declined, 3 accepted, and nothing after it was asked.
    EXPECT_EQ(protokoll.Gefragt(), Folge(1, 3));
}

TEST_F(ContentRecognition, BmpIsReadByTheBmpReaderAtItsPosition) {
    Probenprotokoll protokoll;
    ASSERT_TRUE(Probieren(opentest::Bmp24(3, 2, 200, 10, 20), "picture.dat"));
    // Fatal, since back() on an empty list is undefined.
    ASSERT_FALSE(protokoll.Gefragt().empty());
    EXPECT_EQ(protokoll.Gefragt().back(), 61);
    EXPECT_EQ(bild_->Bildbreite, 3);
    EXPECT_EQ(bild_->Bildhoehe, 2);
    EXPECT_EQ(bild_->Formatcode, FourCC("BMP "));
    ASSERT_NE(bild_->Bildgworld, nullptr);
    PrvLockGWorld(bild_->Bildgworld);
    const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild_->Bildgworld));
    // The three colour values given to Bmp24 are expected in bytes 1 to 3 of the first pixel; byte
    // 0 is not checked.
    EXPECT_EQ(p[1], 200);
    EXPECT_EQ(p[2], 10);
    EXPECT_EQ(p[3], 20);
    PrvUnlockGWorld(bild_->Bildgworld);
}

TEST_F(ContentRecognition, AFileNoReaderTakesPassesEveryPosition) {
    Probenprotokoll protokoll;
    EXPECT_FALSE(Probieren(kUnbekannt, "notes.raw"));
    EXPECT_EQ(protokoll.Gefragt(), Folge(1, 214));
    EXPECT_TRUE(Meldungen().empty());
}

TEST_F(ContentRecognition, OnlyClearFormatsEndsAfterTheEmbeddedJpeg) {
    G_origingParameterPtr->Openonlyclearformats = 1;
    Probenprotokoll protokoll;
    EXPECT_FALSE(Probieren(kUnbekannt, "notes.raw"));
    // 207, the embedded JPEG, is still asked; the weak formats from 208 on are not.
    EXPECT_EQ(protokoll.Gefragt(), Folge(1, 207));
}

TEST_F(ContentRecognition, AStopSkipsToTheFirstWeakFormat) {
    struct Fall {
        SInt32 nurklare;
        std::vector<int> erwartet;
    };
    std::vector<int> mitschwachen = Folge(1, 10);
    // After the stop at 10, positions 11 to 207 are passed over. 208 is merely weak and still gets
    // its turn, while 209 to 214 carry the condition that also rules out a stop.
    mitschwachen.push_back(208);
    for (const Fall& f : {Fall{0, mitschwachen}, Fall{1, Folge(1, 10)}}) {
        G_origingParameterPtr->Openonlyclearformats = f.nurklare;
        Probenprotokoll protokoll;
        protokoll.Ersetzen(10, [](Leserkontext& k) -> Boolean {
            // The stop is reported apart from the result: the reader returns false, so the file
            // does not count as taken.
            k.abgebrochen = true;
            return false;
        });
        EXPECT_FALSE(Probieren(kUnbekannt, "notes.raw"));
        EXPECT_EQ(protokoll.Gefragt(), f.erwartet) << "only clear formats " << f.nurklare;
    }
}

TEST_F(ContentRecognition, KodakFilesSkipTheTiffReaderAndPreviewsSkipTheEmbeddedJpeg) {
    struct Fall {
        OSType typ;
        bool vorschau;
        int fehlt;
    };
    // The file type decides, not the name: the second case is also called image.kdc, but with type
    // 0 position 32 is asked.
    for (const Fall& f : {Fall{FourCC("KDC "), false, 32}, Fall{0, true, 207}}) {
        Probenprotokoll protokoll;
        EXPECT_FALSE(Probieren(kUnbekannt, "image.kdc", f.typ, f.vorschau));
        std::vector<int> erwartet = Folge(1, 214);
        erwartet.erase(erwartet.begin() + (f.fehlt - 1));
        EXPECT_EQ(protokoll.Gefragt(), erwartet) << "position " << f.fehlt << " must be left out";
    }
}

TEST_F(ContentRecognition, ALaterReaderSeesTheBufferAnEarlierOneReplaced) {
    Probenprotokoll protokoll;
    protokoll.Ersetzen(5, [](Leserkontext& k) -> Boolean {
        // A reader given the buffer variable may free it.
        DisposePtr(k.puffer);
        // Cleared along with the length, so that nobody later uses or frees the released memory
        // again.
        k.puffer = nullptr;
        k.laenge = 0;
        return false;
    });
    // Accepts only if it sees the cleared buffer, so the true result below proves that the change
    // was passed on.
    protokoll.Ersetzen(6, [](Leserkontext& k) -> Boolean { return k.puffer == nullptr && k.laenge == 0; });
    Eingabe e(kUnbekannt);
    FSSpec datei;
    datei.name = Str63("notes.txt");
    bool merker = false;
    bool typbehalten = false;
    Prozentdialogrec* prozent = nullptr;
    EXPECT_TRUE(Formatdurchprobieren(bild_, e.Puffer(), e.Laenge(), datei, 0, merker, 1, prozent, typbehalten, false, 0,
                                     0, nullptr, false, nullptr));
    // The caller's own variable was changed, not a copy of it.
    EXPECT_EQ(e.Puffer(), nullptr);
    EXPECT_EQ(protokoll.Gefragt(), Folge(1, 6));
}

TEST_F(ContentRecognition, ArchivesAreRefusedBeforeAnyReader) {
    struct Fall {
        std::string bytes;
        const char* name;
        int meldung;
    };
    // Without the four leading letters this text passes all the readers and raises no message.
    const Fall faelle[] = {
        {"SIT!" + kUnbekannt, "archive.bin", 72},
        {"Rar!" + kUnbekannt, "backup.rar", 258},
    };
    for (const Fall& f : faelle) {
        Probenprotokoll protokoll;
        EXPECT_FALSE(Probieren(f.bytes, f.name)) << f.name;
        EXPECT_TRUE(protokoll.Gefragt().empty()) << f.name;
        // The braces make a list holding the one number; parentheses would make that many zeros.
        // Exactly one message is therefore expected.
        EXPECT_EQ(Meldungen(), std::vector<int>{f.meldung}) << f.name;
    }
}

}  // namespace
