/*
 * Checks the allocation, disposal and fill routines, above all what they report when memory runs
 * out. Failing makes allocations fail while it runs one call, and hands back what was written to
 * stderr together with the four alert texts. The error path also writes G_scriptfehler,
 * G_ScriptResultStr and G_abbrechen, so the fixture resets these before a test and presets the
 * alert answer. The remaining tests use working allocations and compare sizes, contents and single
 * bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/Alerts.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Strings.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

namespace {

int Lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

// Keeps the globals that the out-of-memory path touches as they were.
class MemoryBlocks : public testing::Test {
protected:
    void SetUp() override {
        answer_ = pv::alerts::PresetAnswer();
        G_scriptaktiv = false;
        G_scriptfehler = 0;
        G_ScriptResultStr.clear();
        G_abbrechen = false;
        pv::alerts::AnswerAlertsWith(1);
    }
    void TearDown() override {
        pv::memory::ClearFailureInjection();
        pv::alerts::AnswerAlertsWith(answer_);
        G_scriptaktiv = false;
        G_scriptfehler = 0;
        G_abbrechen = false;
    }

    SInt16 answer_ = 0;

    struct Report {
        std::string err;
        Str255 texts[4];
    };
    // Runs `f` with every allocation failing and returns what it reported.
    template <typename F>
    Report Failing(F f) {
        // Empties the alert texts first, so that texts left by an earlier alert cannot pass for
        // those of this call.
        pv::alerts::SetParamTexts(Str255(), Str255(), Str255(), Str255());
        testing::internal::CaptureStderr();
        pv::memory::InjectAllocationFailureAfter(0);
        f();
        pv::memory::ClearFailureInjection();
        Report r;
        r.err = testing::internal::GetCapturedStderr();
        pv::alerts::GetParamTexts(r.texts[0], r.texts[1], r.texts[2], r.texts[3]);
        return r;
    }
};

TEST_F(MemoryBlocks, InjectedFailureReachesTheSingleReportOnce) {
    // Starts as a non-null pointer, so the nullptr below proves that the failed call cleared it.
    Ptr p = reinterpret_cast<Ptr>(this);
    bool ok = true;
    const Report r = Failing([&] { ok = Speicherptrholen(p, 5000, 16, 0); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("Alert 506"), std::string::npos) << r.err;
    EXPECT_EQ(G_scriptfehler, -108);
    EXPECT_EQ(G_ScriptResultStr, "out of memory");
    // Texts: needed (without the extra), available just below it, no size or depth.
    Str255 needed, available;
    Bytesinstring(5000, needed, true);
    // The amount shown as available is the need less a reserve of 1024 bytes: 5000 gives 3976. The
    // extra 16 bytes count in neither text.
    Bytesinstring(5000 - 1024, available, true);
    EXPECT_EQ(r.texts[0], needed);
    EXPECT_EQ(r.texts[1], available);
    EXPECT_TRUE(r.texts[2].empty());
    EXPECT_TRUE(r.texts[3].empty());
}

TEST_F(MemoryBlocks, ImageSizeSelectsTheImageAlert) {
    Handle h = nullptr;
    bool ok = true;
    // 921600 is 640 * 480 * 3, the bytes of a 24-bit image. The dimensions and depth passed here
    // come back as the third and fourth text.
    const Report r = Failing([&] { ok = Speicherhdlholen(h, 921600, 0, true, 640, 480, 24, 0); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(Lines(r.err), 1);
    EXPECT_NE(r.err.find("Alert 512"), std::string::npos) << r.err;
    EXPECT_EQ(r.texts[2], "640x480");
    EXPECT_EQ(r.texts[3], "24");

    // A need below the reserve shows 0 available.
    const Report small = Failing([&] { Speicherhdlholen(h, 1000, 0, false, 0, 0, 0, 0); });
    Str255 zero;
    Bytesinstring(0, zero, true);
    // 1000 - 1024 would be negative, so the text is that of 0 bytes.
    EXPECT_EQ(small.texts[1], zero);
}

TEST_F(MemoryBlocks, BatchAndSlideshowAlertsCanCancel) {
    struct Case {
        SInt32 kind;
        SInt16 answer;
        const char* alert;
        bool cancelled;
    };
    const Case cases[] = {
        {1, 2, "Alert 509", true},
        {1, 1, "Alert 509", false},
        {2, 2, "Alert 508", true},
        {2, 1, "Alert 508", false},
        {0, 2, "Alert 506", false},  // the plain alert's button is ignored
    };
    for (const Case& c : cases) {
        // A cancelled case sets this flag, and the next case would otherwise inherit it.
        G_abbrechen = false;
        pv::alerts::AnswerAlertsWith(c.answer);
        Handle h = nullptr;
        const Report r = Failing([&] { Speicherhdlholen(h, 100000, 0, false, 0, 0, 0, c.kind); });
        EXPECT_NE(r.err.find(c.alert), std::string::npos) << r.err;
        EXPECT_EQ(G_abbrechen, c.cancelled) << c.kind << " " << c.answer;
    }
}

TEST_F(MemoryBlocks, ScriptsGetTheErrorInsteadOfAnAlert) {
    G_scriptaktiv = true;
    Handle h = nullptr;
    const Report r = Failing([&] { EXPECT_FALSE(Speicherhdlholen(h, 64, 0, false, 0, 0, 0, 0)); });
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(G_scriptfehler, -108);
    EXPECT_EQ(G_ScriptResultStr, "out of memory");
}

TEST_F(MemoryBlocks, SilentAllocationNeverAlerts) {
    Handle h = nullptr;
    // G_scriptaktiv is false here, yet the script error and its text are set all the same; only
    // the alert is left out.
    const Report r = Failing([&] { EXPECT_FALSE(Speicherhdlholenohnemeldung(h, 64, true)); });
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(G_scriptfehler, -108);
    EXPECT_EQ(G_ScriptResultStr, "out of memory");
}

TEST_F(MemoryBlocks, SuccessfulAllocations) {
    Handle h = nullptr;
    ASSERT_TRUE(Speicherhdlholen(h, 100, 28, true, 0, 0, 0, 0));
    // The block holds the size plus the extra: 100 + 28.
    EXPECT_EQ(GetHandleSize(h), 128);
    Disposehdl(h);
    EXPECT_EQ(h, nullptr);
    ASSERT_TRUE(Speicherhdlholenohnemeldung(h, 10, false));
    EXPECT_EQ(GetHandleSize(h), 10);
    Disposehdl(h);

    Ptr p = nullptr;
    ASSERT_TRUE(Speicherptrholen(p, 100, 4, 0));
    EXPECT_EQ(GetPtrSize(p), 104);
    // The extra 4 bytes are cleared as well, hence 104 and not 100.
    for (int i = 0; i < 104; ++i) ASSERT_EQ(p[i], 0);
    DisposePtr(p);
    EXPECT_EQ(G_scriptfehler, 0);
}

TEST_F(MemoryBlocks, DisposingANilHandleIsOnlyLogged) {
    const SInt32 saved = G_origingParameterPtr->Miscverboseconsole;
    G_origingParameterPtr->Miscverboseconsole = 1;
    Handle h = NewHandle(8);
    testing::internal::CaptureStderr();
    Disposehdl(h);
    // The first call set h to nil, so this one finds nothing to dispose and writes the line
    // expected below. The exact comparison also shows that the first call wrote nothing.
    Disposehdl(h);
    const std::string out = testing::internal::GetCapturedStderr();
    G_origingParameterPtr->Miscverboseconsole = saved;
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(out, "Pixvane: Fatal Error (Dispose twice handle)\n");
}

TEST_F(MemoryBlocks, FillRoutinesWriteExactlyTheirBytes) {
    struct Case {
        const char* name;
        void (*fill)(void*, SInt32);
        SInt32 n;
        std::string expected;  // the first 10 bytes afterwards, from a buffer of 0xAA
    };
    const std::string aa(10, '\xAA');
    // The 16-bit and 32-bit routines write whole values only: 7 bytes hold three 2-byte values, so
    // 6 bytes change, and 9 bytes hold two 4-byte values, so 8 change. A count too small for one
    // value changes nothing, nor does SpeicherLoeschen with 0 or -3. The explicit string lengths
    // are needed because a literal would otherwise end at its first zero byte.
    const Case cases[] = {
        {"zero 7", SpeicherLoeschen, 7, std::string(7, '\0') + aa.substr(7)},
        {"zero 0", SpeicherLoeschen, 0, aa},
        {"zero -3", SpeicherLoeschen, -3, aa},
        {"16-bit 7", Speicher16bitloeschen, 7, std::string("\x7F\xFF\x7F\xFF\x7F\xFF", 6) + aa.substr(6)},
        {"16-bit 1", Speicher16bitloeschen, 1, aa},
        {"32-bit 9", Speicher32bitloeschen, 9, std::string("\x00\xFF\xFF\xFF\x00\xFF\xFF\xFF", 8) + aa.substr(8)},
        {"32-bit 3", Speicher32bitloeschen, 3, aa},
    };
    for (const Case& c : cases) {
        char buf[10];
        std::memset(buf, 0xAA, sizeof buf);
        c.fill(buf, c.n);
        EXPECT_EQ(std::string(buf, 10), c.expected) << c.name;
    }
    char buf[6];
    std::memset(buf, 0xAA, sizeof buf);
    Speichermitwertloeschen(buf, 5, 0x3C);
    // Only 5 of the 6 bytes are asked for; the last keeps 0xAA and would reveal an overrun.
    EXPECT_EQ(std::string(buf, 6), std::string("\x3C\x3C\x3C\x3C\x3C\xAA", 6));
}

}  // namespace
