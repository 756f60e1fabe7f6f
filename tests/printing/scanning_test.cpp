// Scanning: the scanner service's test backend (a private configuration
// folder that loads only it) scans through our settings dialog into new
// documents, compared pixel for pixel with scanimage's own scan of the same
// settings; a fake source checks the strip transfer's bounds and the 1-bit
// and grey conventions.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "platform/acquire/Scanners.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "printing/Acquisition.h"
#include "records/Bildrec.h"
#include "scripting/ScriptFileCommands.h"
#include "scripting/ScriptFrame.h"
#include "shell/EntryPoints.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"
#include "windows/CloseImage.h"

namespace {

// The folder the scanner service reads its configuration from: only the
// test backend, with two devices and the defaults the tests expect. The
// service fixes the folder at the first scan of the process, whichever
// suite makes it, so the program's private home sets it for the whole run
// (support/private_home_test.cpp).
std::string SaneConfigDir() {
    const char* dir = std::getenv("SANE_CONFIG_DIR");
    return dir ? dir : "";
}

class Scanning : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(SaneConfigDir().empty());
        pv::ui::driver::Reset();
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Twainscanmultipageinsingle = 0;
        p.Displayusezoomeffect = 0;
        p.Showonlyonewindow = 0;
        p.Openalways72ppi = 0;
        pv::alerts::AnswerAlertsWith(0);
        // A session of its own: a source an earlier scan left open would
        // take this test's scan.
        TwainCloseSource();
        TwainInitIdentity();
    }
    void TearDown() override {
        KeepTheTestBackendLoaded();
        TwainCloseSource();
        pv::acquire::SetScanManager(nullptr);
        while (G_anfbildptr && G_anfbildptr->Naechstes) {
            bool refused = false;
            Fenster_loeschen(G_anfbildptr->Naechstes, refused);
            if (refused) break;
        }
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }

    // The service's test backend, when a scan has loaded it, stays loaded to
    // the end of the process: the service unloads its backends when the
    // program ends, before the leak check, which then could not name the
    // backend of a block it leaves behind (its reader, stopped at the end of
    // a scan, may leave its buffer; the suppression list names the backend).
    static void KeepTheTestBackendLoaded() {
        std::string path;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* data) {
                const std::string name = info->dlpi_name ? info->dlpi_name : "";
                const std::string tail = "/libsane-test.so.1";
                if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
                    *static_cast<std::string*>(data) = name;
                return 0;
            },
            &path);
        if (!path.empty()) dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }

    // The document's pixels as a binary PPM, through its colour table.
    static void WritePpm(const Bildrec* b, const std::string& path) {
        GWorldPtr gw = b->Bildgworld;
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(gw, &w, &h);
        pv::bridges::GWorldLock lock(gw);
        const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        const SInt32 rowBytes = PrvGetRowBytes(gw);
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << w << " " << h << "\n255\n";
        for (SInt32 y = 0; y < h; ++y) {
            const UInt8* row = base + std::size_t(y) * std::size_t(rowBytes);
            for (SInt32 x = 0; x < w; ++x) {
                UInt8 rgb[3];
                if (b->Bildtiefe == 32) {
                    std::memcpy(rgb, row + 4 * x + 1, 3);
                } else {
                    const int index = b->Bildtiefe == 8 ? row[x] : (row[x / 8] >> (7 - x % 8)) & 1;
                    const ColorSpec& c = (**b->Bildfarbtabelle).ctTable[index];
                    rgb[0] = UInt8(c.rgb.red >> 8);
                    rgb[1] = UInt8(c.rgb.green >> 8);
                    rgb[2] = UInt8(c.rgb.blue >> 8);
                }
                out.write(reinterpret_cast<const char*>(rgb), 3);
            }
        }
    }

    Parameterrec saved_{};
};

// Our scan in each colour mode of the backend (it has no black and white
// mode) equals scanimage's scan with the same mode.
TEST_F(Scanning, TestBackendScanMatchesScanimage) {
    if (!pvtool::Vorhanden("/usr/bin/scanimage") || !pvtool::Vorhanden("/usr/bin/compare")) GTEST_SKIP();
    pvtest::TempDir dir;
    struct Case {
        DialogItemIndex radio;
        const char* mode;
        SInt16 depth;
    };
    for (const Case& c : {Case{5, "Color", 32}, Case{6, "Gray", 8}}) {
        SCOPED_TRACE(c.mode);
        const std::string ref = dir.String() + "/ref-" + c.mode + ".pnm";
        const std::string ours = dir.String() + "/ours-" + c.mode + ".ppm";
        pvtest::ProcessOptions o;
        std::vector<std::string> env = {"SANE_CONFIG_DIR=" + SaneConfigDir(), "PATH=/usr/bin:/bin"};
        o.environment = &env;
        o.out = pvtest::Stream::File(ref);
        o.err = pvtest::Stream::Null();
        // scanimage now and then sits on the test device without scanning
        // (no processor time for minutes): it is given a minute, and tried
        // again.
        bool gescannt = false;
        for (int versuch = 0; versuch < 3 && !gescannt; ++versuch)
            gescannt = pvtest::RunProcess({"/usr/bin/timeout", "60", "/usr/bin/scanimage", "-d", "test:0", "--mode",
                                           c.mode, "--format=pnm"},
                                          o)
                           .Ok();
        ASSERT_TRUE(gescannt);

        // The settings dialog: the resolution of scanimage's scan (the
        // backend stays loaded and keeps what an earlier test set), the
        // mode's radio button, then Scan.
        pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) { ItemTextSetzen(d, 9, Str255("150")); });
        pv::ui::driver::AnswerNextModal(c.radio);
        pv::ui::driver::AnswerNextModal(1);
        ASSERT_EQ(TwainAcquire(1, 0, nullptr, false), 0);
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        ASSERT_EQ(TwainAcquiredImages().size(), 1u);
        const Bildrec* b = TwainAcquiredImages().front();
        EXPECT_EQ(b->Bildtiefe, c.depth);
        EXPECT_EQ(b->Aufloesungx, 150);
        WritePpm(b, ours);
        std::string metric;
        pvtest::ProcessOptions co;
        co.err = pvtest::Stream::Capture();
        const pvtest::ProcessResult r =
            pvtest::RunProcess({"/usr/bin/compare", "-metric", "AE", ref, ours, "null:"}, co);
        EXPECT_EQ(r.err, "0") << "compare " << ref << " " << ours;
        EXPECT_EQ(TwainIsOpen(), 0);
    }
}

// The settings dialog shows the source's mode and resolution; what the user
// sets there is what the source scans with.
TEST_F(Scanning, SettingsDialogShowsAndSetsTheSource) {
    bool seen = false, colour = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (seen) return;
        seen = true;
        // The backend's mode (it keeps the last one set) is marked.
        colour = Controlstatusholen(d, 5);
        EXPECT_NE(colour, Controlstatusholen(d, 6));
        EXPECT_FALSE(Controlflagholen(d, 7));  // the backend has no black and white
        Str255 text;
        Itemtextholen(d, 9, text);
        EXPECT_EQ(text.str(), "150");
        ItemTextSetzen(d, 9, Str255("100"));
    });
    pv::ui::driver::AnswerNextModal(1);
    ASSERT_EQ(TwainAcquire(1, 0, nullptr, false), 0);
    EXPECT_TRUE(seen);
    ASSERT_EQ(TwainAcquiredImages().size(), 1u);
    EXPECT_EQ(TwainAcquiredImages().front()->Aufloesungx, 100);
    EXPECT_EQ(TwainAcquiredImages().front()->Bildtiefe, colour ? 32 : 8);
    // 40 x 30 mm at 100 dpi.
    EXPECT_EQ(TwainAcquiredImages().front()->Bildbreite, 157);
    // The backend stays loaded and keeps what was set: its resolution back.
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) { ItemTextSetzen(d, 9, Str255("150")); });
    pv::ui::driver::AnswerNextModal(1);
    ASSERT_EQ(TwainAcquire(1, 0, nullptr, false), 0);
}

// The chooser lists the service's sources; the chosen one scans.
TEST_F(Scanning, ChooserPicksTheSource) {
    pv::ui::driver::AnswerNextModal(5);  // the second source
    pv::ui::driver::AnswerNextModal(1);
    ASSERT_EQ(TwainSelectSource(), 0);
    pv::ui::driver::AnswerNextModal(1);
    ASSERT_EQ(TwainAcquire(0, 0, nullptr, false), 0);
    ASSERT_EQ(TwainAcquiredImages().size(), 1u);
    // Cancel in the chooser keeps the source; Cancel in the settings scans
    // nothing and reports nothing.
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_EQ(TwainSelectSource(), 3);
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_EQ(TwainAcquire(0, 0, nullptr, false), 0);
    EXPECT_TRUE(TwainAcquiredImages().empty());
}

// A source that sends what it likes: strips that claim more rows than the
// buffer holds or the image has, offsets beyond the end, and several images.
class FakeSource : public pv::acquire::ScanSource {
public:
    struct Strip {
        int rows, yOffset, columns, bytesPerRow;
        std::size_t claimed;  // bytes it says it wrote (0: rows x bytesPerRow)
        UInt8 fill;
    };
    FakeSource(pv::acquire::ScanImageInfo info, std::vector<Strip> strips, int images)
        : info_(info), strips_(std::move(strips)), images_(images) {}
    std::string Name() const override { return "fake"; }
    std::vector<pv::acquire::ScanOption> Options() override { return {}; }
    int SetOption(const std::string&, const std::string&) override { return 0; }
    int Start(pv::acquire::ScanImageInfo& info) override {
        info = info_;
        next_ = 0;
        return 0;
    }
    int ReadStrip(std::uint8_t* buffer, std::size_t length, pv::acquire::ScanStrip& s) override {
        if (next_ >= strips_.size()) return pv::acquire::kScanImageDone;
        const Strip& t = strips_[next_++];
        std::memset(buffer, t.fill, length);
        s.rows = t.rows;
        s.yOffset = t.yOffset;
        s.columns = t.columns;
        s.bytesPerRow = t.bytesPerRow;
        s.bytesWritten = t.claimed ? t.claimed : std::size_t(t.rows) * std::size_t(t.bytesPerRow);
        return next_ == strips_.size() ? pv::acquire::kScanImageDone : pv::acquire::kScanOK;
    }
    bool EndImage() override { return --images_ > 0; }

private:
    pv::acquire::ScanImageInfo info_;
    std::vector<Strip> strips_;
    int images_;
    std::size_t next_ = 0;
};

class FakeManager : public pv::acquire::ScanManager {
public:
    explicit FakeManager(std::unique_ptr<FakeSource> s) : source_(std::move(s)) {}
    std::vector<std::string> Sources() override { return {"fake"}; }
    std::unique_ptr<pv::acquire::ScanSource> Open(const std::string&, int& status) override {
        status = source_ ? 0 : -1;
        return std::move(source_);
    }

private:
    std::unique_ptr<FakeSource> source_;
};

UInt8 Pixel8(const Bildrec* b, int x, int y) {
    pv::bridges::GWorldLock lock(b->Bildgworld);
    return reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld))[std::size_t(y) * PrvGetRowBytes(b->Bildgworld) + x];
}

TEST_F(Scanning, StripsAreClampedToTheBufferAndTheImage) {
    // Horizontal and vertical resolutions differ, as on flatbeds that step
    // their sensor finer than its elements lie.
    pv::acquire::ScanImageInfo info{1, 8, 10, 6, 10, 100, 200};
    std::vector<FakeSource::Strip> strips = {
        {2, 0, 10, 10, 0, 10},            // rows 0-1
        {50, 2, 10, 10, 20, 20},          // claims 50 rows but wrote 2: rows 2-3
        {9, 4, 400, 10, 0, 30},           // more rows than are left, wider than the image: rows 4-5
        {3, 1000000, 10, 10, 0, 40},      // beyond the end: ignored
    };
    pv::acquire::SetScanManager(std::make_unique<FakeManager>(std::make_unique<FakeSource>(info, strips, 3)));
    for (int i = 0; i < 3; ++i) pv::ui::driver::AnswerNextModal(1);
    ASSERT_EQ(TwainAcquire(0, 0, nullptr, false), 0);
    // Three pending images, three documents in the order scanned.
    ASSERT_EQ(TwainAcquiredImages().size(), 3u);
    const Bildrec* b = TwainAcquiredImages().front();
    EXPECT_EQ(b->Bildbreite, 10);
    EXPECT_EQ(b->Bildhoehe, 6);
    EXPECT_EQ(b->Aufloesungx, 100);
    EXPECT_EQ(b->Aufloesungy, 200);
    // Grey samples 0 is black: stored as 255 - v against the reversed ramp.
    EXPECT_EQ(Pixel8(b, 0, 0), 255 - 10);
    EXPECT_EQ(Pixel8(b, 9, 3), 255 - 20);
    EXPECT_EQ(Pixel8(b, 5, 5), 255 - 30);
    const ColorSpec& c = (**b->Bildfarbtabelle).ctTable[255 - 10];
    EXPECT_EQ(c.rgb.red, 10 * 257);
    // After several images the source was closed although "twain close" is
    // off: the next scan asks the manager for it again (which has none left).
    EXPECT_EQ(TwainAcquire(0, 0, nullptr, false), -1) << "the source stayed open";
}

// A source that does not know the height before the end (a hand scanner):
// the image is as high as the rows that came, each strip's rows in place.
TEST_F(Scanning, AnImageOfUnknownHeightTakesTheRowsThatCame) {
    pv::acquire::ScanImageInfo info{1, 8, 10, -1, 10, 100, 100};
    std::vector<FakeSource::Strip> strips = {
        {2, 0, 10, 10, 0, 10},  // rows 0-1
        {3, 2, 10, 10, 0, 20},  // rows 2-4
        {1, 5, 10, 10, 0, 30},  // row 5
    };
    pv::acquire::SetScanManager(std::make_unique<FakeManager>(std::make_unique<FakeSource>(info, strips, 1)));
    pv::ui::driver::AnswerNextModal(1);
    ASSERT_EQ(TwainAcquire(0, 0, nullptr, false), 0);
    ASSERT_EQ(TwainAcquiredImages().size(), 1u);
    const Bildrec* b = TwainAcquiredImages().front();
    EXPECT_EQ(b->Bildbreite, 10);
    EXPECT_EQ(b->Bildhoehe, 6);
    EXPECT_EQ(Pixel8(b, 0, 0), 255 - 10);
    EXPECT_EQ(Pixel8(b, 9, 4), 255 - 20);
    EXPECT_EQ(Pixel8(b, 3, 5), 255 - 30);
}

// "twain invert bw" keeps black-and-white bits as sent; without it a 0 bit
// (black to the source) is black in the document.
TEST_F(Scanning, OneBitScansFollowInvert) {
    pv::acquire::ScanImageInfo info{1, 1, 16, 1, 2, 300, 300};
    for (SInt32 invert : {0, 1}) {
        SCOPED_TRACE(invert);
        std::vector<FakeSource::Strip> strips = {{1, 0, 16, 2, 0, 0x0F}};
        pv::acquire::SetScanManager(std::make_unique<FakeManager>(std::make_unique<FakeSource>(info, strips, 1)));
        pv::ui::driver::AnswerNextModal(1);
        ASSERT_EQ(TwainAcquire(1, invert, nullptr, false), 0);
        ASSERT_EQ(TwainAcquiredImages().size(), 1u);
        const Bildrec* b = TwainAcquiredImages().front();
        EXPECT_EQ(b->Bildtiefe, 1);
        EXPECT_EQ(Pixel8(b, 0, 0), invert ? 0x0F : 0xF0);
        // Palette: 0 white, 1 black.
        EXPECT_EQ((**b->Bildfarbtabelle).ctTable[1].rgb.red, 0);
    }
}

TEST_F(Scanning, NoScannerReportsMinusOne) {
    pv::acquire::SetScanManager(std::make_unique<FakeManager>(nullptr));
    EXPECT_EQ(TwainAcquire(1, 0, nullptr, false), -1);
    TwainCloseSource();
    // Without the identity nothing is called.
    EXPECT_EQ(TwainAcquire(1, 0, nullptr, false), -1);
    EXPECT_EQ(TwainSelectSource(), -1);
}

// Without a scanner the window says that none was found, and a script's
// acquire answers the same reason in words.
TEST_F(Scanning, NoScannerIsSaidInWords) {
    pv::acquire::SetScanManager(std::make_unique<FakeManager>(nullptr));
    const UInt64 before = pv::alerts::ReportCount();
    Starttwain(nullptr);
    ASSERT_GT(pv::alerts::ReportCount(), before);
    EXPECT_NE(pv::alerts::LastReport().text.find("No scanner was found"), std::string::npos)
        << pv::alerts::LastReport().text;
    TwainCloseSource();
    TwainInitIdentity();
    PasScriptInit();
    const SInt16 status = PasScriptExit(ATWAINAquire());
    EXPECT_EQ(status, -1);
    EXPECT_NE(G_ScriptResultStr.str().find("No scanner was found"), std::string::npos) << G_ScriptResultStr.str();
}

}  // namespace
