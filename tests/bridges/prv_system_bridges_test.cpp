// The ECW bridge against a fake framework, the filter listing and its
// description parser, the service handler of image windows, and small
// completions: the TIFF exporter settings, alias list items and the copy of
// a buffer into a window.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bridges/PrvCoreImage.h"
#include "bridges/PrvECW.h"
#include "bridges/PrvFinder.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "bridges/PrvServicesMenu.h"
#include "bridges/PrvSystem.h"
#include "foundation/ProgressDialog.h"
#include "foundation/UpperServices.h"
#include "foundation/dialog_test_support.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Scrap.h"

namespace {

// ---- A fake ECW framework: files named "<bands>:<width>x<height>" whose
// pixel (x, y) of the full image is red x, green y, blue x + y (mod 256).

struct FakeView {
    UInt32 w = 0, h = 0;
    UInt16 bands = 0;
    // Both corners are inclusive, so the source area is x1 - x0 + 1 wide; ow and oh are the size
    // of the reduced output.
    UInt32 x0 = 0, y0 = 0, x1 = 0, y1 = 0, ow = 0, oh = 0;
    // Next output row. Rows are delivered strictly in sequence, and setting a view starts again at
    // 0.
    UInt32 line = 0;
};

// The framework callbacks get no pointer to the fixture, so what they count and how they should
// behave sits in this one global, which SetUp replaces before each test.
struct FakeState {
    int opened = 0, closed = 0, inits = 0, shutdowns = 0;
    // Rows count from 0, so -1 matches none and means no failure.
    SInt32 failAtLine = -1;
    // Called with the row number, before a row is read or after one is compressed; tests use it to
    // click Stop in the middle of the work.
    std::function<void(UInt32)> onLine;
    // One entry per band and row: band b of row y is at y * bands + b.
    std::vector<std::vector<float>> written;
    int compressStatus = 0;
    bool client = true;
} g_fake;

// Returns 0 for success like the other callbacks. A path that does not hold three numbers fails
// before a view is made, so it does not disturb the comparison of opened with closed.
int FakeOpen(const char* path, void** view) {
    unsigned b = 0, w = 0, h = 0;
    if (std::sscanf(path, "%u:%ux%u", &b, &w, &h) != 3) return 1;
    *view = new FakeView{w, h, UInt16(b)};
    ++g_fake.opened;
    return 0;
}
int FakeInfo(void* v, UInt32* w, UInt32* h, UInt16* b) {
    auto* f = static_cast<FakeView*>(v);
    *w = f->w, *h = f->h, *b = f->bands;
    return 0;
}
// Accepts just the plain band order 0, 1, 2 and the file's own band count. As the corners are
// inclusive, a 300 pixel wide file allows x1 up to 299; a caller passing the width itself is
// refused.
int FakeSet(void* v, UInt16 bands, const UInt32* list, UInt32 x0, UInt32 y0, UInt32 x1, UInt32 y1, UInt32 ow,
            UInt32 oh) {
    auto* f = static_cast<FakeView*>(v);
    for (UInt16 i = 0; i < bands; ++i)
        if (list[i] != i) return 1;
    if (bands != f->bands || x1 >= f->w || y1 >= f->h) return 1;
    f->x0 = x0, f->y0 = y0, f->x1 = x1, f->y1 = y1, f->ow = ow, f->oh = oh;
    f->line = 0;
    return 0;
}
int FakeLine(void* v, UInt8* rgb) {
    auto* f = static_cast<FakeView*>(v);
    if (g_fake.onLine) g_fake.onLine(f->line);
    if (SInt32(f->line) == g_fake.failAtLine) return 1;
    const UInt32 y = f->y0 + f->line * (f->y1 - f->y0 + 1) / f->oh;
    for (UInt32 i = 0; i < f->ow; ++i) {
        const UInt32 x = f->x0 + i * (f->x1 - f->x0 + 1) / f->ow;
        rgb[3 * i] = UInt8(x);
        // A one-band file repeats the same value in all three channels, since the line call
        // delivers RGB whatever the file holds.
        rgb[3 * i + 1] = f->bands == 3 ? UInt8(y) : UInt8(x);
        rgb[3 * i + 2] = f->bands == 3 ? UInt8(x + y) : UInt8(x);
    }
    ++f->line;
    return 0;
}
void FakeClose(void* v) {
    delete static_cast<FakeView*>(v);
    ++g_fake.closed;
}
// Plays the compressor: for each row it asks for cancel, fetches the bands, then reports status.
// Asking first means that a stop seen before a row leaves that row unread, and the result is 1.
int FakeCompress(const PrvECWCompressJob& job) {
    std::vector<std::vector<float>> bands(job.bands, std::vector<float>(job.width));
    // The pointers stay valid because the band vectors are not resized after this.
    std::vector<float*> ptrs;
    for (auto& b : bands) ptrs.push_back(b.data());
    g_fake.written.clear();
    for (UInt32 y = 0; y < job.height; ++y) {
        if (job.cancel(job.client)) return 1;
        job.readLine(job.client, y, ptrs.data());
        // Has to be a copy, as the same band buffers are filled again for the next row.
        for (auto& b : bands) g_fake.written.push_back(b);
        job.status(job.client, y);
        if (g_fake.onLine) g_fake.onLine(y);
    }
    return g_fake.compressStatus;
}

PrvECWFramework FakeFramework() {
    PrvECWFramework f;
    // The comma expression counts the call and then returns 0 for success.
    f.init = [] { return ++g_fake.inits, 0; };
    f.shutdown = [] { ++g_fake.shutdowns; };
    f.openView = FakeOpen;
    f.viewInfo = FakeInfo;
    f.setView = FakeSet;
    f.readLineRGB = FakeLine;
    f.closeView = FakeClose;
    // Looks at the flag when called, so a test can switch it without setting the framework again.
    f.canCompress = [] { return g_fake.client; };
    f.compress = FakeCompress;
    return f;
}

class EcwBridge : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        g_fake = FakeState{};
        framework_ = FakeFramework();
    }
    // The order matters: shutdown runs while the framework is still set, then the framework is
    // taken away before the member it points to is destroyed. The progress dialog goes before the
    // dialog engine under it is torn down.
    void TearDown() override {
        PrvShutdownECW();
        PrvSetECWFramework(nullptr);
        if (rec_) Infodialogloeschen(rec_);
        DialogEngineTest::TearDown();
    }
    // Moves the start tick back past kProzentverzoegerung, so the dialog already counts as older
    // than that delay when the bar is drawn and no test has to wait. The record belongs to the
    // fixture, which disposes of it in TearDown.
    Prozentdialogrec* OpenProgress() {
        rec_ = Infodialogzeichnen(1, Str255("Reading"), Str255("map.ecw"), 0);
        rec_->starttick -= kProzentverzoegerung + 1;
        Prozentbalkenzeichnen(rec_, true);
        return rec_;
    }
    PrvECWFramework framework_;
    Prozentdialogrec* rec_ = nullptr;
};

TEST_F(EcwBridge, WithoutAFrameworkEveryFileIsUnreadableWithAClearMessage) {
    // A non-null pointer and non-zero sizes, so the checks at the end prove that the failed calls
    // cleared them.
    GWorldPtr gw = reinterpret_cast<GWorldPtr>(1);
    CTabHandle ct = nullptr;
    SInt32 w = 5, h = 5, extra = 9;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PrvGetECWSize("3:10x10", &w, &h), 0);
    EXPECT_EQ(PrvReadECW("3:10x10", &gw, &ct, &extra, nullptr, nullptr, 0, 0, 0, 0, 1), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(kPrvECWUnavailable), std::string::npos) << err;
    // The writer says so too.
    testing::internal::CaptureStderr();
    // The four bytes passed are far fewer than the 64 that 4 rows of 16 need, so the writer has to
    // return before it touches the pixels.
    EXPECT_EQ(PrvWriteECW(4, 4, 32, "xxxx", 16, "/tmp/x.ecw", nullptr), kPrvECWNoFramework);
    const std::string writeErr = testing::internal::GetCapturedStderr();
    EXPECT_NE(writeErr.find(kPrvECWUnavailable), std::string::npos) << writeErr;
    EXPECT_EQ(gw, nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(extra, 0);
    EXPECT_FALSE(PrvECWAvailable());
}

TEST_F(EcwBridge, AreasReductionsPreviewsAndGrey) {
    PrvSetECWFramework(&framework_);
    PrvInitECW();
    // Repeated on purpose: the second call must not reach the framework again.
    PrvInitECW();
    EXPECT_EQ(g_fake.inits, 1);
    SInt32 w = 0, h = 0;
    EXPECT_EQ(PrvGetECWSize("3:4000x3000", &w, &h), 1);
    EXPECT_EQ(w, 4000);
    EXPECT_EQ(h, 3000);
    EXPECT_EQ(PrvGetECWSize("nonsense", &w, &h), 0);

    struct Case {
        const char* file;
        SInt32 x0, y0, x1, y1, level;
        SInt32 w, h;
        UInt32 firstPixel;  // 0xXXRRGGBB of pixel (0, 0), or the grey byte
    };
    // Level n divides each side by 2 to the power n - 1, so level 3 makes 1000 x 750 of 4000 x
    // 3000. The area from (20, 30) to (120, 80) is 100 x 50, and its first pixel is red 20, green
    // 30, blue 50, or 0x141E32.
    const Case cases[] = {
        {"3:300x200", 10, 5, 10, 150, 1, 300, 200, 0x00000000},  // x0 = x1: the whole file
        {"3:4000x3000", 0, 0, 4000, 3000, 3, 1000, 750, 0x00000000},
        {"3:300x200", 20, 30, 120, 80, 1, 100, 50, 0x00141E32},
        {"3:300x200", 20, 30, 120, 80, 2, 50, 25, 0x00141E32},
        {"1:64x32", 0, 0, 0, 0, 1, 64, 32, 255},  // grey 0 stored as 255
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        GWorldPtr gw = nullptr;
        CTabHandle ct = nullptr;
        SInt32 extra = 7;
        ASSERT_EQ(PrvReadECW(c.file, &gw, &ct, &extra, nullptr, nullptr, c.x0, c.y0, c.x1, c.y1, c.level), 1);
        SInt32 bw = 0, bh = 0;
        PrvGetGWorldSize(gw, &bw, &bh);
        EXPECT_EQ(bw, c.w);
        EXPECT_EQ(bh, c.h);
        EXPECT_EQ(extra, 0);
        {
            // The inner block ends the lock before the GWorld is disposed of below.
            pv::bridges::GWorldLock lock(gw);
            const UInt8* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
            if (c.file[0] == '3') {
                EXPECT_EQ(PrvGetPixelDepth(gw), 32);
                // Byte 0 of a 32-bit pixel is left out of the comparison; red, green and blue
                // follow it.
                EXPECT_EQ(UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3], c.firstPixel);
            } else {
                EXPECT_EQ(PrvGetPixelDepth(gw), 8);
                EXPECT_EQ(p[0], c.firstPixel);
                EXPECT_EQ(p[10], 255 - 10);
            }
        }
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&ct);
    }
    // Every view has to be closed again, including those opened merely to ask for the size.
    EXPECT_EQ(g_fake.opened, g_fake.closed);

    // Previews: the smallest halving that still covers the rectangle.
    SInt32 pw = 0, ph = 0;
    // Four halvings of 10000 x 8000 give 625 x 500, which covers 600 x 400; a fifth would give 312
    // x 250 and fall short.
    pv::bridges::detail::ECWPreviewSize(10000, 8000, 600, 400, pw, ph);
    EXPECT_EQ(pw, 625);
    EXPECT_EQ(ph, 500);
    GWorldPtr gw = nullptr;
    CTabHandle ct = nullptr;
    // Rect lists top, left, bottom, right, so this is 600 wide and 400 high.
    ASSERT_EQ(PrvReadECWPreview("3:10000x8000", &gw, &ct, nullptr, Rect{0, 0, 400, 600}), 1);
    PrvGetGWorldSize(gw, &pw, &ph);
    EXPECT_EQ(pw, 625);
    EXPECT_EQ(ph, 500);
    PrvDisposeGWorld(&gw);
    PrvDisposeCTab(&ct);
    EXPECT_EQ(g_fake.opened, g_fake.closed);
    PrvShutdownECW();
    PrvShutdownECW();
    EXPECT_EQ(g_fake.shutdowns, 1);
}

TEST_F(EcwBridge, LineFailuresAndStopEndTheRead) {
    PrvSetECWFramework(&framework_);
    GWorldPtr gw = nullptr;
    CTabHandle ct = nullptr;
    SInt32 extra = 0;
    g_fake.failAtLine = 7;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PrvReadECW("3:40x20", &gw, &ct, &extra, nullptr, nullptr, 0, 0, 0, 0, 1), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("line 7 of 20"), std::string::npos);
    EXPECT_EQ(gw, nullptr);
    EXPECT_EQ(ct, nullptr);
    // The rectangle is as large as the image, so the preview is not reduced and also has 20 lines
    // to read; a preview of half the size would have just 10.
    EXPECT_EQ(PrvReadECWPreview("3:40x20", &gw, &ct, nullptr, Rect{0, 0, 20, 40}), 0);
    EXPECT_EQ(g_fake.opened, g_fake.closed);

    // The Stop button clicked while line 5 is read.
    g_fake.failAtLine = -1;
    Prozentdialogrec* rec = OpenProgress();
    g_fake.onLine = [rec](UInt32 line) {
        if (line == 5) pv::ui::driver::ClickDialogItem(rec->dialog, kProzentitemstop);
    };
    // 200 lines leave plenty to read after the click. A stopped read gives the same 0 as a failed
    // one, and no GWorld.
    EXPECT_EQ(PrvReadECW("3:40x200", &gw, &ct, &extra, nullptr, rec, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(gw, nullptr);
    EXPECT_EQ(g_fake.opened, g_fake.closed);
}

TEST_F(EcwBridge, WritingFeedsTheCompressorItsRowsAndHonoursStop) {
    PrvSetECWFramework(&framework_);
    // Each pixel has a leading byte that must not reach the compressor, so the rows hold 1, 2, 3
    // and 4, 5, 6, then 7 to 12. Entry 5 is row 1, band 2: the blues 9 and 12.
    const UInt8 rgb[2][8] = {{0, 1, 2, 3, 0, 4, 5, 6}, {0, 7, 8, 9, 0, 10, 11, 12}};
    EXPECT_EQ(PrvWriteECW(2, 2, 32, rgb, 8, "/tmp/out.ecw", nullptr), 0);
    ASSERT_EQ(g_fake.written.size(), 6u);  // 2 rows × 3 bands
    EXPECT_EQ(g_fake.written[0], (std::vector<float>{1, 4}));
    EXPECT_EQ(g_fake.written[5], (std::vector<float>{9, 12}));
    // Rows are 4 bytes apart but 2 pixels wide, so the zeros at the end are padding and must not
    // appear among the written values.
    const UInt8 grey[2][4] = {{9, 8, 0, 0}, {7, 6, 0, 0}};
    EXPECT_EQ(PrvWriteECW(2, 2, 8, grey, 4, "/tmp/out.ecw", nullptr), 0);
    EXPECT_EQ(g_fake.written, (std::vector<std::vector<float>>{{9, 8}, {7, 6}}));
    // The writer hands back the low 16 bits alone: 0x10005 becomes 5.
    g_fake.compressStatus = 0x10005;  // widened from 16 bits
    EXPECT_EQ(PrvWriteECW(2, 2, 8, grey, 4, "/tmp/out.ecw", nullptr), 5);
    g_fake.compressStatus = 0;
    g_fake.client = false;
    EXPECT_EQ(PrvWriteECW(2, 2, 8, grey, 4, "/tmp/out.ecw", nullptr), kPrvECWNoClient);
    g_fake.client = true;

    std::vector<UInt8> big(300 * 4, 1);
    Prozentdialogrec* rec = OpenProgress();
    g_fake.onLine = [rec](UInt32 line) {
        if (line == 100) pv::ui::driver::ClickDialogItem(rec->dialog, kProzentitemstop);
    };
    // The compressor itself ends with 1 here; the writer reports the stop as userCanceledErr
    // instead.
    EXPECT_EQ(PrvWriteECW(1, 300, 32, big.data(), 4, "/tmp/out.ecw", rec), userCanceledErr);
    // 900 entries would mean that all 300 rows of 3 bands had been fed in spite of the click.
    EXPECT_LT(g_fake.written.size(), 3u * 300u);
}

// ---- Filter listing

std::vector<std::string> g_keys;
// The installed description function captures nothing and reads this and g_keys at each call, so a
// test can change both without installing the registry again.
std::string g_description;

// With false all three entries become null, which is how the bridge sees a program without
// filters.
void InstallRegistry(bool on) {
    auto& t = pv::services::Tools();
    if (!on) {
        t.Builtinfilterlist = nullptr;
        t.Builtinfilterdescription = nullptr;
        t.Builtinfilterapply = nullptr;
        return;
    }
    t.Builtinfilterlist = [](SInt32 category, std::vector<std::string>& names, std::vector<std::string>& local) {
        // Other categories leave both lists untouched, so asking for category 12 gives a count of
        // 0.
        if (category != 1) return;
        names = {"BoxBlur", std::string(80, 'L')};
        local = {"Box Blur \xC3\xA9", "Long"};
    };
    t.Builtinfilterdescription = [](const std::string&, std::vector<std::string>& keys, std::string& text) {
        keys = g_keys;
        text = g_description;
        return true;
    };
    t.Builtinfilterapply = nullptr;
}

// The tests put their own registry in and leave the program's in place.
class FilterListing : public ::testing::Test {
protected:
    void SetUp() override { saved_ = pv::services::Tools(); }
    void TearDown() override { pv::services::Tools() = saved_; }
    pv::services::ToolServices saved_{};
};

TEST_F(FilterListing, NothingWithoutTheRegistryAndNamesWithinTheirRecords) {
    InstallRegistry(false);
    PrvFilterNameRec recs[4];
    SInt32 count = 9;
    PrvGetCoreImageFilters(1, count, recs, 4);
    EXPECT_EQ(count, 0);
    std::vector<PrvFilterParamInfo> blocks(2);
    PVFilterGetInputParameters("BoxBlur", count, blocks.data(), false, 2);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(PVPreviewFilter("BoxBlur", nullptr, nullptr, 0, 0, 10, 10, 0, nullptr, false));

    InstallRegistry(true);
    // A fill that is not zero proves that the terminators checked below were written by the call.
    std::memset(recs, 0xAB, sizeof recs);
    PrvGetCoreImageFilters(1, count, recs, 1);
    EXPECT_EQ(count, 1);  // the caller's room
    PrvGetCoreImageFilters(1, count, recs, 4);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(recs[0].units[0], u'B');
    EXPECT_EQ(recs[0].units[7], 0);
    // A record holds two texts of 64 UTF-16 units, the local name starting at unit 64. The two
    // UTF-8 bytes of the accented letter become the single unit 0x00E9 at position 9.
    EXPECT_EQ(recs[0].units[64 + 9], 0x00E9);
    EXPECT_EQ(recs[0].units[64 + 10], 0);
    EXPECT_EQ(recs[1].units[62], u'L');
    EXPECT_EQ(recs[1].units[63], 0);  // 63 units kept
    EXPECT_EQ(recs[1].units[64], u'L');
    PrvGetCoreImageFilters(12, count, recs, 4);
    EXPECT_EQ(count, 0);

    // Values: a number of 150 is applied as 1.5; a missing image stops the
    // drawing with its message.
    PrvFilterParamValue values[2];
    values[0].key = "inputRadius";
    values[0].number = 150;
    values[1].key = "inputMask";
    values[1].kind = 3;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PVPreviewFilter("BoxBlur", nullptr, nullptr, 0, 0, 10, 10, 2, values, true));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Count: 2 \ninputRadius: 1.500000 \n"), std::string::npos) << out;
    EXPECT_NE(out.find("Allocation of second image for core image filter failed"), std::string::npos);
    InstallRegistry(false);
}

TEST_F(FilterListing, DescriptionsFillTheirBlocksWithinBounds) {
    InstallRegistry(true);
    g_description =
        "{\n    CIAttributeFilterName = CIBoxBlur;\n    inputImage = {CIAttributeClass = CIImage; };\n"
        "    inputRadius = {\n        CIAttributeClass = NSNumber;\n        CIAttributeDefault = 10;\n"
        "        CIAttributeDisplayName = \"Box radius\";\n        CIAttributeSliderMax = 100;\n    };\n"
        "    inputCenter = {CIAttributeDefault = \"[150 150]\"; CIAttributeType = CIAttributeTypePosition; };\n}";
    // Four keys give two blocks: inputImage merely sets the flag in the first block, and
    // inputMissing has no entry in the description. That leaves inputRadius as block 0 and
    // inputCenter as block 1.
    g_keys = {"inputImage", "inputRadius", "inputMissing", "inputCenter"};
    std::vector<PrvFilterParamInfo> blocks(20);
    std::memset(blocks.data(), 0, blocks.size() * sizeof(PrvFilterParamInfo));
    SInt32 count = 0;
    testing::internal::CaptureStderr();
    PVFilterGetInputParameters("CIBoxBlur", count, blocks.data(), true, 20);
    const std::string out = testing::internal::GetCapturedStderr();
    ASSERT_EQ(count, 2);
    EXPECT_EQ(out.rfind("PVFilterGetInputParameters: dictionary\n", 0), 0u);
    EXPECT_NE(out.find("Input: CIAttributeDisplayName = \"Box radius\"\n"), std::string::npos) << out;
    // Reads up to the first zero byte. Each attribute takes 256 bytes, its name in the first 128
    // and its value in the second, so attribute 2 is at 2 * 256 with its value 128 further on.
    auto text = [&](SInt32 b, std::size_t offset) {
        return std::string(reinterpret_cast<const char*>(blocks[std::size_t(b)].bytes + offset));
    };
    EXPECT_EQ(blocks[0].bytes[kPrvFilterImageFlagOffset], kPrvFilterTakesImage);
    EXPECT_EQ(text(0, kPrvFilterKeyOffset), "inputRadius");
    EXPECT_EQ(text(0, 0), "CIAttributeClass");
    EXPECT_EQ(text(0, 128), "NSNumber");
    EXPECT_EQ(text(0, 2 * 256), "CIAttributeDisplayName");
    // The quotes of the description are kept as part of the value.
    EXPECT_EQ(text(0, 2 * 256 + 128), "\"Box radius\"");
    EXPECT_EQ(text(0, 4 * 256), "");
    EXPECT_EQ(text(1, kPrvFilterKeyOffset), "inputCenter");
    EXPECT_EQ(text(1, 128), "\"[150 150]\"");
    EXPECT_EQ(blocks[1].bytes[kPrvFilterImageFlagOffset], 0);

    // 25 keys with "inputImage" among the first 20, maximum 20: 19 blocks.
    g_keys.clear();
    g_description = "{";
    for (int i = 0; i < 25; ++i) {
        const std::string k = i == 3 ? "inputImage" : "inputKey" + std::string(1, char('A' + i));
        g_keys.push_back(k);
        g_description += " " + k + " = {a = 1; };";
    }
    std::memset(blocks.data(), 0, blocks.size() * sizeof(PrvFilterParamInfo));
    // The maximum limits the keys looked at, not the blocks filled: of the first 20 keys one is
    // inputImage, which gets no block, and the last five are dropped.
    PVFilterGetInputParameters("Many", count, blocks.data(), false, 20);
    EXPECT_EQ(count, 19);
    EXPECT_EQ(blocks[0].bytes[kPrvFilterImageFlagOffset], kPrvFilterTakesImage);

    // Long names and values, many entries and a long key stay in their fields.
    std::string many = " inputX = {";
    // At 256 bytes each, 60 attributes would take 15360 bytes and run over byte 9999, which has to
    // stay zero.
    for (int j = 0; j < 60; ++j) many += std::string(300, char('a' + j % 26)) + " = " + std::string(300, 'v') + "; ";
    many += "};";
    const std::string longKey(300, 'K');
    std::u16string desc = u"{" + std::u16string(many.begin(), many.end()) + u" " +
                          std::u16string(longKey.begin(), longKey.end()) + u" = {x = 1;};}";
    std::vector<PrvFilterParamInfo> two(2);
    std::memset(two.data(), 0, two.size() * sizeof(PrvFilterParamInfo));
    EXPECT_EQ(pv::bridges::ParseFilterDescription(desc, {"inputX", longKey}, 2, two.data(), false), 1);
    // The name fills its field to the last byte with no terminator, so the text is built with an
    // explicit length.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(two[0].bytes), 128), std::string(128, 'a'));
    EXPECT_EQ(two[0].bytes[9999], 0);  // nothing written below the key
    InstallRegistry(false);
}

// ---- The service handler

std::vector<std::pair<std::string, std::string>> g_pasted;

class ServiceHandler : public pvtest::DialogEngineTest {
protected:
    // Swaps the shell's two paste functions for recorders that keep the type and the exact bytes.
    // The shell services are shared, so the old functions are saved for TearDown. The scrap is
    // fetched after clearing, because clearing makes an earlier reference stale.
    void SetUp() override {
        DialogEngineTest::SetUp();
        g_pasted.clear();
        auto& s = pv::services::Shell();
        savedPict_ = s.PasPastePICT;
        savedTiff_ = s.PasPasteTIFF;
        s.PasPastePICT = [](Bildrec*, Ptr* d) { g_pasted.emplace_back("PICT", std::string(*d, GetPtrSize(*d))); };
        s.PasPasteTIFF = [](Bildrec*, Ptr* d) { g_pasted.emplace_back("TIFF", std::string(*d, GetPtrSize(*d))); };
        ClearCurrentScrap();
        GetCurrentScrap(&scrap_);
    }
    void TearDown() override {
        pv::services::Shell().PasPastePICT = savedPict_;
        pv::services::Shell().PasPasteTIFF = savedTiff_;
        DialogEngineTest::TearDown();
    }
    // Builds a service event and calls the handler directly. The type lists travel as pointers, so
    // the handler changes the caller's own lists; a list left out is simply absent from the event.
    OSStatus Send(UInt32 kind, PrvServiceTypeList* copy = nullptr, PrvServiceTypeList* paste = nullptr) {
        EventRef e = nullptr;
        EXPECT_EQ(CreateEvent(nullptr, kPrvEventClassService, kind, 0, 0, &e), noErr);
        SetEventParameter(e, kPrvServiceScrap, kPrvTypeScrapRef, sizeof scrap_, &scrap_);
        if (copy) SetEventParameter(e, kPrvServiceCopyTypes, kPrvTypeTypeList, sizeof copy, &copy);
        if (paste) SetEventParameter(e, kPrvServicePasteTypes, kPrvTypeTypeList, sizeof paste, &paste);
        const OSStatus s = PrvServiceEventHandler(nullptr, e, nullptr);
        ReleaseEvent(e);
        return s;
    }
    ScrapRef scrap_ = nullptr;
    void (*savedPict_)(Bildrec*, Ptr*) = nullptr;
    void (*savedTiff_)(Bildrec*, Ptr*) = nullptr;
};

TEST_F(ServiceHandler, TypesAndPastes) {
    // Starts with one type, to show that the handler appends to the list and does not replace it.
    PrvServiceTypeList copy{"utxt"}, paste;
    EXPECT_EQ(Send(kPrvEventServiceGetTypes, &copy, &paste), noErr);
    EXPECT_EQ(copy, (PrvServiceTypeList{"utxt", "PICT", "TIFF"}));
    EXPECT_EQ(paste, (PrvServiceTypeList{"PICT", "TIFF"}));

    // Neither type: the status of the TIFF query, nothing pasted.
    EXPECT_NE(Send(kPrvEventServicePaste), noErr);
    EXPECT_TRUE(g_pasted.empty());
    // Only PICT: handed on to the picture paste. Then both: the TIFF data is
    // pasted (the window's picture paste takes no pixels).
    ASSERT_EQ(PutScrapFlavor(scrap_, FourCC("PICT"), 0, 3, "pic"), noErr);
    EXPECT_EQ(Send(kPrvEventServicePaste), noErr);
    // The data ends in a zero byte, so its size has to be given and later compared explicitly.
    ASSERT_EQ(PutScrapFlavor(scrap_, FourCC("TIFF"), 0, 4, "II*\0"), noErr);
    EXPECT_EQ(Send(kPrvEventServicePaste), noErr);
    ASSERT_EQ(g_pasted.size(), 2u);
    EXPECT_EQ(g_pasted[0], (std::pair<std::string, std::string>{"PICT", "pic"}));
    EXPECT_EQ(g_pasted[1], (std::pair<std::string, std::string>{"TIFF", std::string("II*\0", 4)}));
    EXPECT_EQ(Send(kPrvEventServiceCopy), noErr);
    EXPECT_EQ(g_pasted.size(), 2u);
    EXPECT_EQ(PrvInstallServiceHandler(nullptr, nullptr, nullptr), paramErr);
}

// ---- Small completions

TEST(SmallBridges, TiffSettingsAliasItemsAndWindowCopies) {
    // Each field starts with a value other than the expected one, so every change is visible.
    PrvGraphicsExporter e{FourCC("PICT"), false, FourCC("lzw ")};
    EXPECT_EQ(PrvSetTIFFExportSettings(&e), noErr);
    EXPECT_EQ(e.format, FourCC("TIFF"));
    EXPECT_TRUE(e.littleEndian);
    EXPECT_EQ(e.compression, 0u);
    EXPECT_EQ(PrvSetTIFFExportSettings(nullptr), paramErr);

    AEDescList list{};
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    Handle a = NewHandle(5);
    std::memcpy(*a, "alias", 5);
    Handle b = NewHandle(3);
    std::memcpy(*b, "two", 3);
    // One handle is locked and the other is not, since appending must leave each lock state as it
    // found it. Bit 0x80 of the handle state is the lock.
    HLock(b);
    EXPECT_EQ(PrvAppendAliasToList(&list, a), noErr);
    EXPECT_EQ(PrvAppendAliasToList(&list, b), noErr);
    EXPECT_EQ(HGetState(a) & 0x80, 0);  // unlocked again
    EXPECT_NE(HGetState(b) & 0x80, 0);  // still locked
    EXPECT_EQ(PrvAppendAliasToList(&list, nullptr), paramErr);
    long n = 0;
    AECountItems(&list, &n);
    ASSERT_EQ(n, 2);
    char buffer[8] = {};
    DescType type = 0;
    Size size = 0;
    // List positions count from 1, so 2 is the second alias; the refused null handle has added
    // nothing.
    ASSERT_EQ(AEGetNthPtr(&list, 2, typeWildCard, nullptr, &type, buffer, sizeof buffer, &size), noErr);
    EXPECT_EQ(type, typeAlias);
    EXPECT_EQ(std::string(buffer, std::size_t(size)), "two");
    AEDisposeDesc(&list);
    // Appending copied the data, so the handles still belong to the caller.
    DisposeHandle(a);
    DisposeHandle(b);
}

}  // namespace
