// Saving for the web: the dialog's Save writes a JPEG that ImageMagick reads,
// fitted into the size limit (1500 x 1000 into 800 gives 800 x 533; a limit
// of 2000 changes nothing), at 72 pixels per inch when asked; the image keeps
// its size and resolution; the info line's download times.
#include <gtest/gtest.h>

#include <string>

#include "fileio/FileIO.h"
#include "fileio/WebExport.h"
#include "foundation/file_sandbox.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"
#include "windows/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using pvtest::FileSandbox;

class WebExport : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert) || !pvtool::Vorhanden("/usr/bin/identify"))
            GTEST_SKIP() << "ImageMagick is missing";
        pv::ui::driver::Reset();
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
    }
    void TearDown() override {
        if (bild_) Fensterinhaltloeschen(bild_);
        pv::fileio::detail::SetWebExportSettings({});
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }
    Bildrec* Load(const std::string& path) {
        Bildrec* b = nullptr;
        EXPECT_TRUE(Bildladen(1, b, true, FileSandbox::Spec(path), false, 1, false, false, 0, 0, false, nullptr,
                              nullptr));
        return b;
    }
    static std::string Identify(const std::string& path) {
        std::string out;
        EXPECT_TRUE(pvtool::Programm({"/usr/bin/identify", "-format", "%m %w %h %x", path}, out));
        return out;
    }
    FileSandbox box_;
    Parameterrec saved_{};
    Bildrec* bild_ = nullptr;
};

TEST_F(WebExport, SaveWritesTheFittedJpeg) {
    const std::string source = box_.Path("work/photo.png");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "1500x1000", "gradient:red-blue", "-density", "300",
                                    "-units", "PixelsPerInch", "PNG24:" + source}));
    bild_ = Load(source);
    ASSERT_NE(bild_, nullptr);
    const double resolution = bild_->Aufloesungx;
    const struct {
        bool limit;
        SInt32 size;
        bool at72;
        const char* expected;
    } cases[] = {{true, 800, false, "JPEG 800 533"}, {true, 2000, false, "JPEG 1500 1000"},
                 {false, 800, true, "JPEG 360 240 72"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        Webexporteinstellungen e;
        e.groessebegrenzen = c.limit;
        e.hoechstgroesse = c.size;
        e.auf72dpi = c.at72;
        e.qualitaet = 80;
        pv::fileio::detail::SetWebExportSettings(e);
        const std::string target = box_.Path("work/web" + std::to_string(++n) + ".jpg");
        pv::ui::driver::AnswerNextFileDialog(target.c_str());
        testing::internal::CaptureStderr();
        Savewww(bild_);  // the dialog answers Save at once
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(FileSandbox::Exists(target));
        EXPECT_EQ(Identify(target).substr(0, std::string(c.expected).size()), c.expected);
        EXPECT_EQ(bild_->Bildbreite, 1500);
        EXPECT_DOUBLE_EQ(bild_->Aufloesungx, resolution);
    }
}

TEST_F(WebExport, TheInfoLineGivesTheDownloadTimes) {
    const std::string ten = Wwwinfotext(640, 480, 10 * 1024);
    EXPECT_EQ(ten.substr(0, 10), "640x480 / ");
    EXPECT_NE(ten.find("Modem: 2s"), std::string::npos) << ten;
    EXPECT_NE(ten.find("DSL: 0s"), std::string::npos) << ten;
    const std::string big = Wwwinfotext(640, 480, 500 * 1024);
    EXPECT_NE(big.find("Modem: 2min 18s"), std::string::npos) << big;
    EXPECT_NE(big.find("ISDN: 1min 4s"), std::string::npos) << big;
}

}  // namespace
