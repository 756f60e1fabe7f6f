// The Photo CD kit and reader against ImageMagick: images written by its
// Photo CD writer open at each resolution the file holds within one level of
// its own decoding (both use the same Photo YCC matrix and bilinear chroma;
// ImageMagick's output table rounds differently by at most one level).
#include <gtest/gtest.h>

#include <map>

#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "formats/core/PhotoCd.h"
#include "foundation/Offscreen.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "formats/photocd/PcdSettings.h"
#include "formats/photocd/PhotoCdKit.h"
#include "foundation/file_sandbox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using pvtest::FileSandbox;
using namespace pv::photocd;

class PhotoCd : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::RemoveAddedScreenDevices();
        pv::ui::SetScreenSize(1440, 900);
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 1;
        G_origingParameterPtr->Openformatselection = 1;
        G_origingParameterPtr->Displayrememberrecentfiles = 0;
        G_messagenormal = false;
        FileSandbox::Mkdir(box.Path("work"));
    }
    void TearDown() override {
        Schliessen();
        *G_origingParameterPtr = gespeichert_;
        G_messagenormal = true;
        pv::ui::driver::Reset();
    }

    // A Photo CD file written by ImageMagick from a test picture of the size.
    // Made once for the suite: the tests that share a picture get a copy.
    std::string Pcd(const std::string& name, const std::string& groesse) {
        static std::map<std::string, std::vector<UInt8>> gemacht;
        const std::string ppm = box.Path("work/" + name + ".ppm"), pcd = box.Path("work/" + name + ".pcd");
        const auto schon = gemacht.find(name + " " + groesse);
        if (schon != gemacht.end()) {
            pvtool::Schreiben(pcd, schon->second);
            return pcd;
        }
        EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", groesse, "gradient:red-blue", "-fill", "yellow",
                                        "-draw", "circle 120,80 120,140", "-fill", "green", "-draw",
                                        "rectangle 200,20 290,110", ppm}));
        EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, ppm, pcd}));
        const std::vector<UInt8> bytes = pvtool::Lesen(pcd);
        if (!bytes.empty()) gemacht[name + " " + groesse] = bytes;
        return pcd;
    }

    static pvtest::Rgbabild Kit(const std::vector<UInt8>& datei, int stufe) {
        Image kit;
        EXPECT_EQ(kit.Open(datei), kKitOk);
        pvtest::Rgbabild b;
        EXPECT_EQ(kit.Size(stufe, b.breite, b.hoehe), kKitOk);
        std::vector<UInt8> rgb(std::size_t(b.breite) * b.hoehe * 3);
        EXPECT_EQ(kit.ReadRgb(stufe, 0, 0, b.breite, b.hoehe, rgb.data(), std::size_t(b.breite) * 3), kKitOk);
        b.rgba.resize(rgb.size() / 3 * 4);
        const UInt8* q = rgb.data();
        for (UInt8 *z = b.rgba.data(), *ende = z + b.rgba.size(); z != ende; z += 4, q += 3)
            z[0] = q[0], z[1] = q[1], z[2] = q[2], z[3] = 255;
        return b;
    }

    bool Oeffnen(const std::string& pfad, SInt32 modus = 1, Ladeoptionen* optionen = nullptr) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Interactive opens make a listed document with its window.
        gelistet_ = modus == 0;
        const bool ok = Bildladen(1, bild_, true, FileSandbox::Spec(pfad), true, modus, false, false, 0, 0,
                                  gelistet_, nullptr, optionen);
        testing::internal::GetCapturedStdout();
        fehlerausgabe_ = testing::internal::GetCapturedStderr();
        return ok;
    }

    void Schliessen() {
        if (!bild_) return;
        if (gelistet_) {
            bool abgelehnt = false;
            Fenster_loeschen(bild_, abgelehnt);
        } else {
            Fensterinhaltloeschen(bild_);
        }
        bild_ = nullptr;
    }

    FileSandbox box;
    Parameterrec gespeichert_;
    Bildrec* bild_ = nullptr;
    bool gelistet_ = false;
    std::string fehlerausgabe_;
};

TEST_F(PhotoCd, EveryResolutionMatchesImageMagick) {
    struct Fall {
        const char* name;
        const char* groesse;
    };
    // A landscape picture, and a portrait one, which the writer stores
    // turned a quarter and marks to be turned back.
    for (const Fall& f : {Fall{"quer", "768x512"}, Fall{"hoch", "300x500"}}) {
        SCOPED_TRACE(f.name);
        const std::string pcd = Pcd(f.name, f.groesse);
        const std::vector<UInt8> datei = pvtool::Lesen(pcd);
        Image kit;
        ASSERT_EQ(kit.Open(datei), kKitOk);
        EXPECT_EQ(kit.Levels(), 0b1110u);
        for (int stufe = 1; stufe <= 3; ++stufe) {
            SCOPED_TRACE(stufe);
            const pvtest::Rgbabild im =
                pvtest::ImageMagickRgba(pcd + "[" + std::to_string(stufe) + "]", box.Path("work"));
            ASSERT_FALSE(im.rgba.empty());
            EXPECT_LE(pvtest::Abweichung(Kit(datei, stufe), im, false), 1);
        }
        // A rectangle is the same part of the whole.
        SInt32 w = 0, h = 0;
        kit.Size(3, w, h);
        const pvtest::Rgbabild ganz = Kit(datei, 3);
        std::vector<UInt8> teil(30 * 3 * 20);
        ASSERT_EQ(kit.ReadRgb(3, 100, 200, 130, 220, teil.data(), 90), kKitOk);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(teil[std::size_t(y * 90 + x * 3 + k)],
                              ganz.rgba[(std::size_t(200 + y) * std::size_t(w) + std::size_t(100 + x)) * 4 + std::size_t(k)]);
        // Requests outside the image or at levels it lacks are refused.
        EXPECT_EQ(kit.ReadRgb(3, 0, 0, w + 1, 1, teil.data(), std::size_t(w + 1) * 3), kKitBadArgument);
        EXPECT_EQ(kit.ReadRgb(4, 0, 0, 1, 1, teil.data(), 3), kKitLevelMissing);
        EXPECT_EQ(kit.ReadRgb(9, 0, 0, 1, 1, teil.data(), 3), kKitBadArgument);
    }
}

TEST_F(PhotoCd, DamagedAndForeignData) {
    const std::vector<UInt8> datei = pvtool::Lesen(Pcd("quer", "768x512"));
    Image kit;
    // Cut inside the Base plane: Base/16 and Base/4 are still there.
    const std::vector<UInt8> kurz(datei.begin(), datei.begin() + 100 * 2048);
    ASSERT_EQ(kit.Open(kurz), kKitOk);
    EXPECT_EQ(kit.Levels(), 0b0110u);
    EXPECT_EQ(kit.Open(std::vector<UInt8>(datei.begin(), datei.begin() + 10 * 2048)), kKitDataMissing);
    std::vector<UInt8> fremd = datei;
    fremd[0x800] = 'X';
    EXPECT_EQ(kit.Open(fremd), kKitNotPhotoCd);
    EXPECT_EQ(kit.Open({}), kKitNotPhotoCd);
}

TEST_F(PhotoCd, OpensAtTheStoredResolutionOrTheBase) {
    const std::string pcd = Pcd("quer", "768x512");
    const std::vector<UInt8> datei = pvtool::Lesen(pcd);
    struct Fall {
        SInt32 gespeichert;
        SInt32 breite, hoehe;
        int stufe;
    };
    G_origingParameterPtr->Openpcdask = 0;
    for (const Fall& f : {Fall{2, 384, 256, 2}, Fall{3, 768, 512, 3}, Fall{5, 768, 512, 3}, Fall{0, 768, 512, 3}}) {
        SCOPED_TRACE(f.gespeichert);
        G_origingParameterPtr->Openpcdresolution = f.gespeichert;
        // Without the dialog the stored crop does not count.
        G_origingParameterPtr->Openpcdx0 = 10;
        ASSERT_TRUE(Oeffnen(pcd)) << fehlerausgabe_;
        ASSERT_NE(bild_, nullptr);
        EXPECT_EQ(bild_->Bildbreite, f.breite);
        EXPECT_EQ(bild_->Bildhoehe, f.hoehe);
        EXPECT_EQ(bild_->Bildtiefe, 32);
        EXPECT_EQ(bild_->Formatcode, FourCC("PCDI"));
        EXPECT_EQ(bild_->Formatname, "Photo CD");
        const pvtest::Rgbabild kit = Kit(datei, f.stufe);
        EXPECT_EQ(pvtest::Abweichung(pvtest::Rgbapixel(bild_), kit.rgba, 4), 0);
        Schliessen();
    }
}

TEST(PhotoCdCrop, TheChosenRectangleIsOrderedAndKeptInsideTheImage) {
    struct Fall {
        Rect ein, aus;
    };
    const Fall faelle[] = {
        {{10, 20, 100, 200}, {10, 20, 100, 200}},    // inside: as it is
        {{100, 200, 10, 20}, {10, 20, 100, 200}},    // reversed
        {{-5, -5, 900, 900}, {0, 0, 512, 768}},      // larger than the image
        {{600, 800, 700, 900}, {0, 0, 512, 768}},    // outside: the whole image
        {{50, 50, 50, 60}, {0, 0, 512, 768}},        // empty: the whole image
    };
    for (const Fall& f : faelle) {
        const Rect r = Pcdausschnittbegrenzen(f.ein, 768, 512);
        EXPECT_EQ(r.top, f.aus.top);
        EXPECT_EQ(r.left, f.aus.left);
        EXPECT_EQ(r.bottom, f.aus.bottom);
        EXPECT_EQ(r.right, f.aus.right);
    }
}

// The browser's preview: the smallest image, fitted and centred.
TEST_F(PhotoCd, ThePreviewDrawsTheSmallestImageFitted) {
    const std::string pcd = Pcd("quer", "768x512");
    const pvtest::Rgbabild klein = Kit(pvtool::Lesen(pcd), 1);
    GWorldPtr welt = nullptr;
    CTabHandle tabelle = nullptr;
    RGBColor palette[256]{};
    ASSERT_EQ(Prvnewgworldandctab(&welt, 400, 200, 32, palette, &tabelle), noErr);
    CGrafPtr alt = nullptr;
    GDHandle geraet = nullptr;
    GetGWorld(&alt, &geraet);
    SetGWorld(welt, nullptr);
    const Rect ziel{0, 0, 200, 400};
    EXPECT_TRUE(Displaypcdpreview(FileSandbox::Spec(pcd), ziel));
    FileSandbox::Write(box.Path("work/fremd.pcd"), std::string(50000, 'x'));
    EXPECT_FALSE(Displaypcdpreview(FileSandbox::Spec(box.Path("work/fremd.pcd")), ziel));
    EXPECT_FALSE(Displaypcdpreview(FileSandbox::Spec(box.Path("work/fehlt.pcd")), ziel));
    SetGWorld(alt, geraet);

    // 192 x 128 fits into 400 x 200 as it is, centred at (104, 36).
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(welt));
    const SInt32 zeilenbytes = PrvGetRowBytes(welt);
    int abweichend = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 192; ++x) {
            const UInt8* p = basis + (36 + y) * zeilenbytes + (104 + x) * 4;
            const std::size_t q = (std::size_t(y) * 192 + std::size_t(x)) * 4;
            for (int k = 0; k < 3; ++k) abweichend = std::max(abweichend, std::abs(int(p[1 + k]) - int(klein.rgba[q + std::size_t(k)])));
        }
    EXPECT_LE(abweichend, 1);
    // Left of the picture nothing was drawn.
    const UInt8* rand = basis + 100 * zeilenbytes + 10 * 4;
    EXPECT_EQ(rand[1] | rand[2] | rand[3], 0);

    // A preview of 100 pixels or less takes the smallest level the file
    // holds (Base/16; Base/64 is never in a file): 192 x 128 shrunk to 100
    // x 67 in the middle of the 100 x 100 square, the yellow circle's centre
    // (120, 80 of Base) near (15 + 100 * 30 / 192, 17 + 67 * 20 / 128).
    for (SInt32 y = 0; y < 200; ++y)
        std::memset(reinterpret_cast<UInt8*>(PrvGetBaseAddr(welt)) + y * zeilenbytes, 0, std::size_t(zeilenbytes));
    SetGWorld(welt, nullptr);
    const Rect quadrat{0, 0, 100, 100};
    EXPECT_TRUE(Displaypcdpreview(FileSandbox::Spec(pcd), quadrat));
    SetGWorld(alt, geraet);
    const UInt8* mitte = basis + (17 + 67 * 20 / 128) * zeilenbytes + (100 * 30 / 192) * 4;
    EXPECT_GT(mitte[1], 200);
    EXPECT_GT(mitte[2], 200);
    EXPECT_LT(mitte[3], 80);
    const UInt8* oben = basis + 5 * zeilenbytes + 50 * 4;
    EXPECT_EQ(oben[1] | oben[2] | oben[3], 0);
    PrvDisposeGWorld(&welt);
    PrvDisposeCTab(&tabelle);
}

// The dialog: a resolution chosen there is read whole and remembered with
// its rectangle; Cancel opens nothing; in a batch the answer can hold for
// the other images.
TEST_F(PhotoCd, TheDialogChoosesTheResolution) {
    const std::string pcd = Pcd("quer", "768x512");
    Parameterrec& p = *G_origingParameterPtr;
    p.Openpcdask = 1;
    p.Openpcdresolution = 3;
    pv::ui::driver::AnswerNextModal(5);  // Base/16
    pv::ui::driver::AnswerNextModal(1);
    ASSERT_TRUE(Oeffnen(pcd, 0)) << fehlerausgabe_;
    EXPECT_EQ(bild_->Bildbreite, 192);
    EXPECT_EQ(bild_->Bildhoehe, 128);
    EXPECT_EQ(p.Openpcdresolution, 1);
    EXPECT_EQ(p.Openpcdx0, 0);
    EXPECT_EQ(p.Openpcdy0, 0);
    EXPECT_EQ(p.Openpcdx1, 192);
    EXPECT_EQ(p.Openpcdy1, 128);
    Schliessen();

    // A level the image lacks cannot be chosen.
    pv::ui::driver::AnswerNextModal(8);  // 4Base
    pv::ui::driver::AnswerNextModal(1);
    ASSERT_TRUE(Oeffnen(pcd, 0)) << fehlerausgabe_;
    EXPECT_EQ(bild_->Bildbreite, 192);
    Schliessen();

    pv::ui::driver::AnswerNextModal(2);
    EXPECT_FALSE(Oeffnen(pcd, 0));
    EXPECT_EQ(bild_, nullptr);

    // In a batch, the box makes the answer hold for the next images.
    Ladeoptionen optionen;
    pv::ui::driver::AnswerNextModal(6);  // Base/4
    pv::ui::driver::AnswerNextModal(16);
    pv::ui::driver::AnswerNextModal(1);
    ASSERT_TRUE(Oeffnen(pcd, 1, &optionen)) << fehlerausgabe_;
    EXPECT_EQ(bild_->Bildbreite, 384);
    EXPECT_EQ(optionen.Photocdohnedialog, 1);
    Schliessen();
    pv::ui::driver::AnswerNextModal(2);  // not asked: this answer stays queued
    ASSERT_TRUE(Oeffnen(pcd, 1, &optionen)) << fehlerausgabe_;
    EXPECT_EQ(bild_->Bildbreite, 384);
}


// A crop dragged across the preview: the fields follow the mouse in pixels
// of the chosen level (Base, four times the preview) and the image opens as
// that part; a click without a move keeps the crop that was there.
TEST_F(PhotoCd, ACropDraggedInThePreviewIsRead) {
    const std::string pcd = Pcd("quer", "768x512");
    Parameterrec& p = *G_origingParameterPtr;
    p.Openpcdask = 1;
    p.Openpcdresolution = 3;
    int antworten = 0;
    std::vector<Point> gezogen;  // local: press, release
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (antworten++ != 0 || gezogen.empty()) return;
        GrafPtr altport = nullptr;
        GetPort(&altport);
        SetPortDialogPort(d);
        Point von = gezogen[0], nach = gezogen[1];
        LocalToGlobal(&von);
        LocalToGlobal(&nach);
        SetPort(altport);
        pv::ui::driver::Drag(von, nach, 0, 4);
    });
    // The preview item lies at (14, 30) and is 192 x 128, Base/16's size.
    gezogen = {Point{short(30 + 60), short(14 + 100)}, Point{short(30 + 20), short(14 + 40)}};
    pv::ui::driver::AnswerNextModal(3);  // the preview item: nothing happens, then the drag
    pv::ui::driver::AnswerNextModal(1);
    ASSERT_TRUE(Oeffnen(pcd, 0)) << fehlerausgabe_;
    EXPECT_EQ(p.Openpcdx0, 160);
    EXPECT_EQ(p.Openpcdy0, 80);
    EXPECT_EQ(p.Openpcdx1, 400);
    EXPECT_EQ(p.Openpcdy1, 240);
    ASSERT_EQ(bild_->Bildbreite, 240);
    ASSERT_EQ(bild_->Bildhoehe, 160);
    const pvtest::Rgbabild ganz = Kit(pvtool::Lesen(pcd), 3);
    const std::vector<UInt8> teil = pvtest::Rgbapixel(bild_);
    int abweichend = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x)
            for (int k = 0; k < 3; ++k)
                abweichend = std::max(abweichend, std::abs(int(teil[(std::size_t(y) * 240 + x) * 4 + k]) -
                                                           int(ganz.rgba[(std::size_t(y + 80) * 768 + x + 160) * 4 + k])));
    EXPECT_EQ(abweichend, 0);
    Schliessen();

    // A press and release on one point leaves the fields as they were (the
    // whole image at the chosen level).
    antworten = 0;
    gezogen = {Point{short(30 + 50), short(14 + 50)}, Point{short(30 + 50), short(14 + 50)}};
    pv::ui::driver::AnswerNextModal(3);
    pv::ui::driver::AnswerNextModal(1);
    ASSERT_TRUE(Oeffnen(pcd, 0)) << fehlerausgabe_;
    EXPECT_EQ(bild_->Bildbreite, 768);
    EXPECT_EQ(bild_->Bildhoehe, 512);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
}

// ---- 4Base and 16Base: residual streams written here bit by bit.

struct Code {
    int laenge;
    UInt16 code;  // left-aligned
    SInt8 wert;
};
// 0 -> 0, 10 -> +40, 110 -> -30.
const std::vector<Code> kTabelle = {{1, 0x0000, 0}, {2, 0x8000, 40}, {3, 0xC000, -30}};

class Bitschreiber {
public:
    void Bits(UInt32 wert, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (anzahl_ % 8 == 0) bytes.push_back(0);
            if ((wert >> i) & 1) bytes.back() |= UInt8(0x80 >> (anzahl_ % 8));
            ++anzahl_;
        }
    }
    void Sync(int ebene, int zeile) {
        Bits(0xFFFFFE, 24);
        Bits(UInt32(ebene), 2);
        Bits(UInt32(zeile), 13);
        Bits(0, 1);
    }
    std::size_t Bitstelle() const { return anzahl_; }
    std::vector<UInt8> bytes;

private:
    std::size_t anzahl_ = 0;
};

struct Residuenzeile {
    int ebene, zeile;
    std::vector<int> eintraege;  // table entries, one per sample from the left
};

// A stream: its tables (one sector), then the rows, then the end at row `hoehe`. `genommen`
// is how far a reader of 32-bit windows has taken bytes when it meets the end.
std::vector<UInt8> Residuenstrom(int tabellen, const std::vector<Residuenzeile>& zeilen, int hoehe,
                                 std::size_t& genommen) {
    Bitschreiber b;
    for (int t = 0; t < tabellen; ++t) {
        b.Bits(UInt32(kTabelle.size() - 1), 8);
        for (const Code& c : kTabelle) {
            b.Bits(UInt32(c.laenge - 1), 8);
            b.Bits(c.code, 16);
            b.Bits(UInt8(c.wert), 8);
        }
    }
    // The rows begin in the next sector, as on the discs.
    while (b.bytes.size() < kSector) b.Bits(0, 8);
    for (const Residuenzeile& z : zeilen) {
        b.Sync(z.ebene, z.zeile);
        for (int e : z.eintraege) b.Bits(UInt32(kTabelle[std::size_t(e)].code >> (16 - kTabelle[std::size_t(e)].laenge)),
                                          kTabelle[std::size_t(e)].laenge);
    }
    const std::size_t ende = b.Bitstelle();
    b.Sync(0, hoehe);
    genommen = (ende + 41 + 7) / 8;
    for (int i = 0; i < 8; ++i) b.Bits(0, 8);
    return b.bytes;
}

// The file with 4Base (and 16Base) streams put behind an ImageMagick Base
// file, and the header saying so.
std::vector<UInt8> MitResiduen(std::vector<UInt8> datei, const std::vector<UInt8>& vier,
                               std::size_t vierGenommen, const std::vector<UInt8>* sechzehn) {
    datei.resize(388 * kSector, 0);
    datei[0xE02] = UInt8((datei[0xE02] & 3) | ((sechzehn ? 2 : 1) << 2));
    datei.insert(datei.end(), vier.begin(), vier.end());
    if (sechzehn) {
        datei.resize((388 + (vierGenommen + kSector - 1) / kSector + 12) * kSector, 0);
        datei.insert(datei.end(), sechzehn->begin(), sechzehn->end());
    }
    datei.resize((datei.size() + kSector - 1) / kSector * kSector, 0);
    return datei;
}

TEST_F(PhotoCd, FourBaseAndSixteenBaseAddTheirResidualsToTheDoubledImage) {
    const std::vector<UInt8> basis = pvtool::Lesen(Pcd("quer", "768x512"));
    const pvtest::Rgbabild b3 = Kit(basis, 3);

    // Without residuals 4Base is Base doubled: its even pixels are Base's.
    std::size_t genommen = 0;
    const std::vector<UInt8> leer = MitResiduen(basis, Residuenstrom(1, {}, 1024, genommen), genommen, nullptr);
    {
        Image kit;
        ASSERT_EQ(kit.Open(leer), kKitOk);
        EXPECT_EQ(kit.Levels(), 0b11110u);
    }
    const pvtest::Rgbabild b4 = Kit(leer, 4);
    ASSERT_EQ(b4.breite, 1536);
    ASSERT_EQ(b4.hoehe, 1024);
    int abweichend = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 768; ++x)
            for (int k = 0; k < 3; ++k)
                abweichend += b4.rgba[(std::size_t(2 * y) * 1536 + std::size_t(2 * x)) * 4 + std::size_t(k)] !=
                              b3.rgba[(std::size_t(y) * 768 + std::size_t(x)) * 4 + std::size_t(k)];
    EXPECT_EQ(abweichend, 0);

    // Luma residuals in rows 10 and 700: +40 at columns 0 and 3, -30 at
    // column 5 of row 10; -30 at columns 1000 and 1001 of row 700. Chroma
    // rows are not part of 4Base and change nothing.
    std::vector<int> zeile10(1536, 0), zeile700(1536, 0);
    zeile10[0] = zeile10[3] = 1;
    zeile10[5] = 2;
    zeile700[1000] = zeile700[1001] = 2;
    const std::vector<Residuenzeile> vierzeilen = {
        {0, 10, zeile10}, {2, 10, std::vector<int>(768, 1)}, {0, 700, zeile700}};
    const std::vector<UInt8> mit = MitResiduen(basis, Residuenstrom(1, vierzeilen, 1024, genommen), genommen, nullptr);
    const pvtest::Rgbabild r4 = Kit(mit, 4);
    std::vector<std::pair<int, int>> geaendert;
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1536; ++x) {
            const std::size_t i = (std::size_t(y) * 1536 + std::size_t(x)) * 4;
            if (std::memcmp(&r4.rgba[i], &b4.rgba[i], 3) != 0) geaendert.emplace_back(x, y);
        }
    EXPECT_EQ(geaendert, (std::vector<std::pair<int, int>>{{0, 10}, {3, 10}, {5, 10}, {1000, 700}, {1001, 700}}));
    const std::string pfad = box.Path("work/vier.pcd");
    pvtool::Schreiben(pfad, mit);
    const pvtest::Rgbabild im4 = pvtest::ImageMagickRgba(pfad + "[4]", box.Path("work"));
    ASSERT_EQ(im4.breite, 1536);
    EXPECT_LE(pvtest::Abweichung(r4, im4, false), 1);
    // Opened at the stored level 4, the document holds these pixels.
    G_origingParameterPtr->Openpcdask = 0;
    G_origingParameterPtr->Openpcdresolution = 4;
    ASSERT_TRUE(Oeffnen(pfad)) << fehlerausgabe_;
    EXPECT_EQ(bild_->Bildbreite, 1536);
    EXPECT_EQ(bild_->Bildhoehe, 1024);
    EXPECT_EQ(pvtest::Abweichung(pvtest::Rgbapixel(bild_), r4.rgba, 4), 0);
    Schliessen();

    // 16Base, twelve sectors behind the 4Base stream (luma rows only, as on
    // the discs: ImageMagick reads 4Base with the 16Base tables then): a
    // luma residual at the end of row 2000, judged by ImageMagick.
    std::vector<int> zeile2000(3072, 0), chroma(1536, 0);
    zeile2000[3071] = 1;
    const std::vector<Residuenzeile> vierluma = {vierzeilen[0], vierzeilen[2]};
    std::size_t egal = 0;
    const std::vector<UInt8> sechzehn = Residuenstrom(3, {{0, 2000, zeile2000}}, 2048, egal);
    const std::vector<UInt8> alle =
        MitResiduen(basis, Residuenstrom(1, vierluma, 1024, genommen), genommen, &sechzehn);
    const pvtest::Rgbabild r5 = Kit(alle, 5);
    ASSERT_EQ(r5.breite, 3072);
    ASSERT_EQ(r5.hoehe, 2048);
    const std::string pfad16 = box.Path("work/sechzehn.pcd");
    pvtool::Schreiben(pfad16, alle);
    const pvtest::Rgbabild im5 = pvtest::ImageMagickRgba(pfad16 + "[5]", box.Path("work"));
    ASSERT_EQ(im5.breite, 3072);
    EXPECT_LE(pvtest::Abweichung(r5, im5, false), 1);
    // A C1 residual at sample 100 of chroma row 3 (stream row 6) changes the
    // pixels whose chroma is doubled from that sample: 199 to 201 of rows 5
    // to 7. (ImageMagick 6.9 refuses chroma rows of 16Base as corrupt.)
    chroma[100] = 1;
    const std::vector<UInt8> mitchroma = Residuenstrom(3, {{0, 2000, zeile2000}, {2, 6, chroma}}, 2048, egal);
    const pvtest::Rgbabild c5 =
        Kit(MitResiduen(basis, Residuenstrom(1, vierluma, 1024, genommen), genommen, &mitchroma), 5);
    geaendert.clear();
    for (int y = 0; y < 2048; ++y)
        for (int x = 0; x < 3072; ++x) {
            const std::size_t i = (std::size_t(y) * 3072 + std::size_t(x)) * 4;
            if (std::memcmp(&c5.rgba[i], &r5.rgba[i], 3) != 0) geaendert.emplace_back(x, y);
        }
    std::vector<std::pair<int, int>> erwartet;
    for (int y = 5; y <= 7; ++y)
        for (int x = 199; x <= 201; ++x) erwartet.emplace_back(x, y);
    EXPECT_EQ(geaendert, erwartet);

    // A stream cut short, or naming plane 1, is damaged.
    Image kit;
    std::vector<UInt8> kurz(mit.begin(), mit.begin() + 389 * std::ptrdiff_t(kSector));
    ASSERT_EQ(kit.Open(kurz), kKitOk);
    std::vector<UInt8> rgb(1536 * 3);
    EXPECT_EQ(kit.ReadRgb(4, 0, 0, 1536, 1, rgb.data(), rgb.size()), kKitDataMissing);
    EXPECT_EQ(kit.ReadRgb(3, 0, 0, 768, 1, rgb.data(), rgb.size()), kKitOk);
    const std::vector<UInt8> ebene1 =
        MitResiduen(basis, Residuenstrom(1, {{1, 10, zeile10}}, 1024, genommen), genommen, nullptr);
    ASSERT_EQ(kit.Open(ebene1), kKitOk);
    EXPECT_EQ(kit.ReadRgb(4, 0, 0, 1536, 1, rgb.data(), rgb.size()), kKitDataMissing);
}

}  // namespace
