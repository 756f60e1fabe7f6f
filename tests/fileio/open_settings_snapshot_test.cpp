// A decode sees the settings as they were when the open began: a change of
// the global record while the reader runs does not reach it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "fileio/open_test_support.h"
#include "foundation/file_sandbox.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "shell/MenuBar.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using pvtest::FileSandbox;

constexpr SInt16 kBmpLoadCode = 16;
constexpr SInt32 kPosition = 251;  // a format-popup position free in the tests

// A 16-bit Windows bitmap without bit fields, 2 x 1: its pixels read
// differently as 5-5-5 and as 5-6-5 ("open bmp 1516 bit" 1 and 2).
std::string Bmp16() {
    std::string s = "BM";
    opentest::Le32(s, 58);
    opentest::Le32(s, 0);
    opentest::Le32(s, 54);
    opentest::Le32(s, 40);
    opentest::Le32(s, 2);
    opentest::Le32(s, 1);
    opentest::Le16(s, 1);
    opentest::Le16(s, 16);
    opentest::Le32(s, 0);
    opentest::Le32(s, 4);
    opentest::Le32(s, 2835);
    opentest::Le32(s, 2835);
    opentest::Le32(s, 0);
    opentest::Le32(s, 0);
    opentest::Le16(s, 0x03E0);
    opentest::Le16(s, 0x7C1F);
    return s;
}

// The BMP reader of the load-code table, and the value the global record
// gets just before it runs.
Leseraufruf g_bmpReader = nullptr;
SInt32 g_changeTo = 0;

Leseraufruf OriginalReader(SInt16 code) {
    for (const auto& e : pv::fileio::detail::Ladecodetabelle())
        if (e.ladecode == code) return e.aufruf;
    return nullptr;
}

class OpenSettingsSnapshot : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Miscverboseconsole = 0;
        p.Displayrememberrecentfiles = 0;
        p.Openchangefiletype = 0;
        p.Openonlyclearformats = 0;
        G_filtertransferarr[kPosition] = kBmpLoadCode;
        g_bmpReader = OriginalReader(kBmpLoadCode);
        ASSERT_NE(g_bmpReader, nullptr);
        FileSandbox::Write(box_.Path("colours.bmp"), Bmp16());
        file_ = FileSandbox::Spec(box_.Path("colours.bmp"));
    }
    void TearDown() override {
        G_filtertransferarr[kPosition] = 0;
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }

    // The first eight bytes of the decoded pixels.
    std::vector<UInt8> Open() {
        Bildrec* bild = nullptr;
        testing::internal::CaptureStderr();
        const bool ok = Bildladen(kPosition, bild, true, file_, false, 1, false, false, 0, 0, false, nullptr, nullptr);
        testing::internal::GetCapturedStderr();
        std::vector<UInt8> pixels;
        EXPECT_TRUE(ok);
        if (!ok || !bild) return pixels;
        if (bild->Bildgworld) {
            PrvLockGWorld(bild->Bildgworld);
            const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
            pixels.assign(p, p + 8);
            PrvUnlockGWorld(bild->Bildgworld);
        }
        Fensterinhaltloeschen(bild);
        return pixels;
    }

    FileSandbox box_;
    Parameterrec saved_{};
    FSSpec file_{};
};

TEST_F(OpenSettingsSnapshot, TheReaderUsesTheSettingsOfTheOpensStart) {
    G_origingParameterPtr->Openbmp1516bit = 1;
    const std::vector<UInt8> asFiveFiveFive = Open();
    G_origingParameterPtr->Openbmp1516bit = 2;
    const std::vector<UInt8> asFiveSixFive = Open();
    ASSERT_EQ(asFiveFiveFive.size(), 8u);
    ASSERT_NE(asFiveFiveFive, asFiveSixFive) << "the setting must matter for this file";

    // The setting changes after the open has begun and before the reader
    // reads it (as the main thread may while a background task decodes).
    opentest::Ladecodeersatz changing(kBmpLoadCode, [](Leserkontext& k) -> Boolean {
        G_origingParameterPtr->Openbmp1516bit = g_changeTo;
        return g_bmpReader(k);
    });
    const struct {
        SInt32 atStart, meanwhile;
        const std::vector<UInt8>& expected;
    } cases[] = {{1, 2, asFiveFiveFive}, {2, 1, asFiveSixFive}};
    for (const auto& c : cases) {
        G_origingParameterPtr->Openbmp1516bit = c.atStart;
        g_changeTo = c.meanwhile;
        EXPECT_EQ(Open(), c.expected) << "setting " << c.atStart << " at the start";
        EXPECT_EQ(G_origingParameterPtr->Openbmp1516bit, c.meanwhile);
    }
}

}  // namespace
