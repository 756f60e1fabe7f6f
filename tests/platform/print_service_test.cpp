// The printing service's page port: what is drawn into a page reaches the
// PDF or PostScript file at the page's size, images at their own pixel size,
// text as text; pages outside the chosen range are left out.

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <string>
#include <vector>

#include "platform/printing/PrintService.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "support/pdf_judge.h"
#include "support/temp_dir.h"

namespace {

using namespace pv::print;

// A 32-bit world of one colour.
GWorldPtr Filled(int w, int h, RGBColor c) {
    GWorldPtr g = nullptr;
    // Rect takes top, left, bottom, right, so the height comes before the width: Filled(300, 200,
    // c) makes {0, 0, 200, 300}.
    const Rect r{0, 0, short(h), short(w)};
    // A failure returns before the current port is touched, so callers must test for null. On
    // success the caller owns the world and ends it with DisposeGWorld.
    if (NewGWorld(&g, 32, &r, nullptr, nullptr, 0) != noErr) return nullptr;
    LockPixels(GetGWorldPixMap(g));
    CGrafPtr p = nullptr;
    GDHandle d = nullptr;
    // The current port and device are saved here and put back below; otherwise later drawing by
    // the caller would land in this world.
    GetGWorld(&p, &d);
    SetGWorld(g, nullptr);
    RGBForeColor(&c);
    PaintRect(&r);
    SetGWorld(p, d);
    return g;
}

// Each test starts with an open session on the PDF file destination and adjusts format_ and
// settings_ before it calls BeginDocument, which receives both.
class PrintServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves SetUp before the session exists, yet TearDown still runs; that is why it
        // tests session_ for null.
        if (!pvpdf::ToolsThere()) GTEST_SKIP() << "poppler-utils (pdfinfo, pdftoppm, pdfimages, pdftotext) missing";
        ASSERT_EQ(CreateSession(&session_), noErr);
        ASSERT_EQ(SetCurrentPrinter(session_, kPdfFileDestination), noErr);
        DefaultPageFormat(session_, format_);
        format_.paper = QueryPrinter(kPdfFileDestination).papers.front();  // A4
        // At 72 dots per inch one dot is one point, so device and paper measures agree unless a
        // test changes this.
        format_.resolution = {72, 72};
        DefaultPrintSettings(session_, settings_);
        settings_.destinationType = kDestinationFile;
        // Spaces, a word starting with a dash and single quotes make the path a hard one for
        // anything that splits, quotes or parses it as an option.
        settings_.filePath = (dir_ / "out -x 'q'.pdf").string();
    }
    void TearDown() override {
        if (session_) ReleaseSession(session_);
    }
    Session* session_ = nullptr;
    PageFormat format_;
    PrintSettings settings_;
    pvtest::TempDir dir_{"pv-print"};
};

TEST_F(PrintServiceTest, BlankPagesHaveThePaperSize) {
    ASSERT_EQ(BeginDocument(session_, settings_, format_), noErr);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(BeginPage(session_, format_), noErr);
        // The port is asked for between BeginPage and EndPage, while a page is open.
        EXPECT_NE(PagePort(session_), nullptr);
        ASSERT_EQ(EndPage(session_), noErr);
    }
    ASSERT_EQ(EndDocument(session_), noErr);
    EXPECT_EQ(pvpdf::Pages(settings_.filePath), 2);
    EXPECT_EQ(pvpdf::Info(settings_.filePath, "Page size"), "595.276 x 841.89 pts (A4)");
}

TEST_F(PrintServiceTest, ImageKeepsItsPixelsAndTextStaysText) {
    // At 144 dots per inch: a red 300 x 200 map drawn 400 x 266 dots (200 x
    // 133 points) at the top-left of the imageable area, a line and a text.
    format_.resolution = {144, 144};
    // The margins move the drawing origin 36 points in from the sheet's corner, which the pixel
    // positions checked below include.
    format_.paper.left = format_.paper.top = format_.paper.right = format_.paper.bottom = 36;
    GWorldPtr red = Filled(300, 200, RGBColor{0xFFFF, 0, 0});
    ASSERT_NE(red, nullptr);
    ASSERT_EQ(BeginDocument(session_, settings_, format_), noErr);
    ASSERT_EQ(BeginPage(session_, format_), noErr);
    CGrafPtr port = PagePort(session_);
    SetGWorld(port, nullptr);
    const Rect src{0, 0, 200, 300}, dst{0, 0, 266, 400};
    // The copy enlarges 300 x 200 to 400 x 266 dots, but the file must still hold the 300 x 200
    // source, as the image check below demands.
    CopyBits(GetPortBitMapForCopyBits(red), GetPortBitMapForCopyBits(port), &src, &dst, srcCopy, nullptr);
    const RGBColor blue{0, 0, 0xFFFF};
    // Set only after the copy, since QuickDraw's CopyBits tints its result with the current
    // foreground colour.
    RGBForeColor(&blue);
    TextSize(24);
    // The baseline at 400 dots is 200 points below the origin, clear of the image, which ends at
    // dot 266.
    MoveTo(0, 400);
    DrawString(Str255("Page 1 of 2"));
    // Continues at the pen position DrawString left; the bytes are two accented letters around a t
    // in UTF-8.
    pv::qd::DrawUtf8Text(" \xC3\xA9t\xC3\xA9");
    ASSERT_EQ(EndPage(session_), noErr);
    ASSERT_EQ(EndDocument(session_), noErr);
    DisposeGWorld(red);

    const auto images = pvpdf::Images(settings_.filePath);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 300);
    EXPECT_EQ(images[0].height, 200);
    const pvpdf::Raster r = pvpdf::Render(settings_.filePath, 1);
    ASSERT_GE(r.width, 595);
    // The image's centre: 36 + 100 points across, 36 + 66 down.
    const pvpdf::Rgb c = r.At(136, 102);
    EXPECT_GT(c.r, 230);
    EXPECT_LT(c.g, 30);
    // Outside it: white.
    const pvpdf::Rgb o = r.At(250, 102);
    EXPECT_GT(o.g, 230);
    const std::string text = pvpdf::Text(settings_.filePath);
    EXPECT_NE(text.find("Page 1 of 2"), std::string::npos) << text;
    EXPECT_NE(text.find("\xC3\xA9t\xC3\xA9"), std::string::npos) << text;
}

TEST_F(PrintServiceTest, PagesOutsideTheRangeAreLeftOutAndLandscapeTurnsTheSheet) {
    settings_.firstPage = 2;
    settings_.lastPage = 3;
    format_.orientation = kLandscape;
    ASSERT_EQ(BeginDocument(session_, settings_, format_), noErr);
    // Five pages are offered and only 2 and 3 are kept; BeginPage and EndPage still return noErr
    // for the others, so a caller need not check the range itself.
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(BeginPage(session_, format_), noErr);
        ASSERT_EQ(EndPage(session_), noErr);
    }
    ASSERT_EQ(EndDocument(session_), noErr);
    EXPECT_EQ(PagesWritten(session_), 2);
    EXPECT_EQ(pvpdf::Pages(settings_.filePath), 2);
    EXPECT_EQ(pvpdf::Info(settings_.filePath, "Page size"), "841.89 x 595.276 pts (A4)");
}

TEST_F(PrintServiceTest, PostScriptFileAndRefusedFile) {
    settings_.outputFormat = "application/postscript";
    settings_.filePath = (dir_ / "out.ps").string();
    ASSERT_EQ(BeginDocument(session_, settings_, format_), noErr);
    ASSERT_EQ(BeginPage(session_, format_), noErr);
    ASSERT_EQ(EndPage(session_), noErr);
    ASSERT_EQ(EndDocument(session_), noErr);
    std::ifstream f(settings_.filePath);
    std::string first;
    std::getline(f, first);
    // rfind with position 0 matches only at the start of the line, where a PostScript file carries
    // its mark.
    EXPECT_EQ(first.rfind("%!PS", 0), 0u) << first;

    settings_.filePath = (dir_ / "no such folder" / "x.pdf").string();
    // The failed start must leave no document open in the session, or the three calls below would
    // not get paramErr.
    EXPECT_NE(BeginDocument(session_, settings_, format_), noErr);
    // Out of order calls are refused, not crashed on.
    EXPECT_EQ(BeginPage(session_, format_), paramErr);
    EXPECT_EQ(EndPage(session_), paramErr);
    EXPECT_EQ(EndDocument(session_), paramErr);
}

TEST_F(PrintServiceTest, TheFileAppearsOnlyWhole) {
    namespace fs = std::filesystem;
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.Path())) names.push_back(e.path().filename().string());
        return names;
    };
    // While the document is under way (a question still open) the file asked
    // for is not there; a job ended without pages leaves nothing behind.
    ASSERT_EQ(BeginDocument(session_, settings_, format_), noErr);
    EXPECT_FALSE(fs::exists(settings_.filePath));
    // Ending a document without pages counts as success, although no file results.
    ASSERT_EQ(EndDocument(session_), noErr);
    EXPECT_TRUE(entries().empty());
    // With a page it appears whole, readable by others as a file the user
    // makes is, and no temporary stays beside it.
    ASSERT_EQ(BeginDocument(session_, settings_, format_), noErr);
    ASSERT_EQ(BeginPage(session_, format_), noErr);
    ASSERT_EQ(EndPage(session_), noErr);
    EXPECT_FALSE(fs::exists(settings_.filePath));
    ASSERT_EQ(EndDocument(session_), noErr);
    EXPECT_EQ(pvpdf::Pages(settings_.filePath), 1);
    // Comparing the whole folder listing also catches a leftover under any other name.
    EXPECT_EQ(entries(), std::vector<std::string>{fs::path(settings_.filePath).filename().string()});
    // umask can be read only by setting it, so it is cleared and restored at once. With a mask of
    // 022 the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(unsigned(fs::status(settings_.filePath).permissions()), unsigned(0666 & ~mask));
}

TEST_F(PrintServiceTest, RectanglesFollowResolutionAndOrientation) {
    // Four different margins and unequal resolutions make a swapped side or axis show up in the
    // results.
    format_.paper = Paper{"x", 612, 792, 18, 9, 27, 36};
    format_.resolution = {300, 150};
    const DeviceRect p = PaperRect(format_), g = PageRect(format_);
    // Rectangles are in dots from the imageable area's top-left corner, so the paper's own edge is
    // negative: -18 * 300 / 72 = -75.
    EXPECT_DOUBLE_EQ(p.left, -18 * 300 / 72.0);
    EXPECT_DOUBLE_EQ(p.top, -9 * 150 / 72.0);
    EXPECT_DOUBLE_EQ(p.right, (612 - 18) * 300 / 72.0);
    EXPECT_DOUBLE_EQ(g.right, (612 - 18 - 27) * 300 / 72.0);
    EXPECT_DOUBLE_EQ(g.bottom, (792 - 9 - 36) * 150 / 72.0);
    format_.orientation = kLandscape;
    const DeviceRect l = PaperRect(format_);
    // Turning swaps the paper's sides but not the resolutions: 792 points across at 300 give 3300
    // dots, 612 down at 150 give 1275.
    EXPECT_DOUBLE_EQ(l.right - l.left, 792 * 300 / 72.0);
    EXPECT_DOUBLE_EQ(l.bottom - l.top, 612 * 150 / 72.0);
}

TEST_F(PrintServiceTest, ValidationFitsTheRecordsToTheDestination) {
    format_.resolution = {123, 45};
    format_.orientation = 7;
    // True means something was changed; the second call below finds nothing left to correct and
    // returns false.
    EXPECT_TRUE(ValidatePageFormat(session_, format_));
    EXPECT_EQ(format_.orientation, kPortrait);
    EXPECT_EQ(format_.resolution.h, CurrentPrinter(session_).defaultResolution.h);
    EXPECT_FALSE(ValidatePageFormat(session_, format_));
    settings_.copies = 0;
    settings_.firstPage = 0;
    // Too large a last page is cut to 9999, while zero copies and a zero first page rise to 1.
    settings_.lastPage = 99999;
    EXPECT_TRUE(ValidatePrintSettings(session_, settings_));
    EXPECT_EQ(settings_.copies, 1);
    EXPECT_EQ(settings_.firstPage, 1u);
    EXPECT_EQ(settings_.lastPage, 9999u);
    bool has72 = false;
    // Both directions must be 72 in the same entry, the resolution the fixture sets for its pages.
    for (const Resolution& r : CurrentPrinter(session_).resolutions) has72 = has72 || (r.h == 72 && r.v == 72);
    EXPECT_TRUE(has72);
}

}  // namespace
