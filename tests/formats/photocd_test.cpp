// The Photo CD kit and reader against ImageMagick: images written by its
// Photo CD writer open at each resolution the file holds within one level of
// its own decoding (both use the same Photo YCC matrix and bilinear chroma;
// ImageMagick's output table rounds differently by at most one level).
#include <gtest/gtest.h>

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
#include "shell/Globals.h"
#include "support/image_records.h"
#include "windows/Bildrec.h"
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
    std::string Pcd(const std::string& name, const std::string& groesse) {
        const std::string ppm = box.Path("work/" + name + ".ppm"), pcd = box.Path("work/" + name + ".pcd");
        EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", groesse, "gradient:red-blue", "-fill", "yellow",
                                        "-draw", "circle 120,80 120,140", "-fill", "green", "-draw",
                                        "rectangle 200,20 290,110", ppm}));
        EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, ppm, pcd}));
        return pcd;
    }

    static pvtest::Rgbabild Kit(const std::vector<UInt8>& datei, int stufe) {
        Image kit;
        EXPECT_EQ(kit.Open(datei), kKitOk);
        pvtest::Rgbabild b;
        EXPECT_EQ(kit.Size(stufe, b.breite, b.hoehe), kKitOk);
        std::vector<UInt8> rgb(std::size_t(b.breite) * b.hoehe * 3);
        EXPECT_EQ(kit.ReadRgb(stufe, 0, 0, b.breite, b.hoehe, rgb.data(), std::size_t(b.breite) * 3), kKitOk);
        for (std::size_t i = 0; i < rgb.size(); i += 3) b.rgba.insert(b.rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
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

}  // namespace
