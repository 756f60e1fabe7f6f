// PDF pages in and out: pages of small PDF documents written here byte by
// byte (plain pages, a rotated and a cropped page, damaged and encrypted
// documents) rendered at a resolution; pixel buffers written as PDF pages,
// judged by poppler-utils (pdfinfo, pdftoppm) and read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <fstream>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvPDF.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/Pictures.h"
#include "bridges/PrvPdfPages.h"
#include "foundation/SmallUtilities.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/graphics/image_test_support.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace {

struct PageSpec {
    double w = 200, h = 100;
    double r = 1, g = 0, b = 0;  // the page's colour; a black 10-point square marks its top left
    int rotate = 0;
    std::string cropBox;  // e.g. "10 10 110 60"
};

// A PDF document of the pages; with `encrypted` it asks for a password
// (standard security handler, 40-bit RC4, a user password that is not
// empty).
std::string MakePDF(const std::vector<PageSpec>& pages, bool encrypted = false) {
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    const auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    const std::size_t n = pages.size();
    std::string kids;
    for (std::size_t i = 0; i < n; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>");
    for (std::size_t i = 0; i < n; ++i) {
        const PageSpec& p = pages[i];
        char content[256];
        std::snprintf(content, sizeof content, "%g %g %g rg 0 0 %g %g re f 0 0 0 rg 0 %g 10 10 re f", p.r, p.g, p.b,
                      p.w, p.h, p.h - 10);
        std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(p.w) + " " +
                           std::to_string(p.h) + "] /Contents " + std::to_string(4 + 2 * i) + " 0 R";
        if (p.rotate) page += " /Rotate " + std::to_string(p.rotate);
        if (!p.cropBox.empty()) page += " /CropBox [" + p.cropBox + "]";
        object(page + " >>");
        object("<< /Length " + std::to_string(std::strlen(content)) + " >>\nstream\n" + content + "\nendstream");
    }
    std::string trailerExtra;
    if (encrypted) {
        object("<< /Filter /Standard /V 1 /R 2 /P -4 /O <" + std::string(64, 'A') + "> /U <" + std::string(64, '5') +
               "> >>");
        trailerExtra = " /Encrypt " + std::to_string(offsets.size()) + " 0 R /ID [<0123456789ABCDEF0123456789ABCDEF> "
                       "<0123456789ABCDEF0123456789ABCDEF>]";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R" + trailerExtra +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

struct Rendered {
    SInt32 status = 0, width = 0, height = 0, count = 0, index = 0, rotation = 0, used = 0;
    SInt32 left = -1, top = -1, right = -1, bottom = -1;
    GWorldPtr gw = nullptr;
    CTabHandle ctab = nullptr;
    std::string errors;
    ~Rendered() {
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&ctab);
    }
    // Red, green and blue of a pixel as 0xRRGGBB.
    UInt32 At(SInt32 x, SInt32 y) const {
        pv::bridges::GWorldLock lock(gw);
        const UInt8* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * PrvGetRowBytes(gw) +
                         std::size_t(x) * 4;
        return UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
    }
};

class PrvPDF : public ::testing::Test {
protected:
    FSSpec Spec(const std::string& name) {
        FSSpec spec;
        const OSErr err = pv::files::PathToSpec((dir_ / name).string(), spec);
        EXPECT_TRUE(err == noErr || err == fnfErr) << err;
        return spec;
    }
    FSSpec Write(const std::string& name, const std::string& bytes) {
        pvgraf::WriteBytes((dir_ / name).string(), std::vector<UInt8>(bytes.begin(), bytes.end()));
        return Spec(name);
    }
    void Read(Rendered& r, const FSSpec& file, SInt32 dpi, SInt32 mode, SInt32 given = 0, SInt32 index = 0,
              Seitenzaehlerrec* counter = nullptr, SInt32 counterMode = 0) {
        r.index = index;
        testing::internal::CaptureStderr();
        r.status = PrvReadPDFPage(&r.width, &r.height, &r.gw, &r.ctab, file, &r.count, &r.index, dpi, counterMode,
                                  &r.rotation, mode, given, counter, &r.left, &r.top, &r.right, &r.bottom, &r.used);
        r.errors = testing::internal::GetCapturedStderr();
    }
    pvtest::TempDir dir_{"pv-pdf"};
};

// An RGB buffer of w x h with a pattern of smooth ramps.
GWorldPtr Ramps(SInt32 w, SInt32 h) {
    GWorldPtr gw = nullptr;
    EXPECT_EQ(PrvNewGWorld(&gw, w, h, 32, nullptr), noErr);
    pv::bridges::GWorldLock lock(gw);
    for (SInt32 y = 0; y < h; ++y) {
        UInt8* row = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * PrvGetRowBytes(gw);
        for (SInt32 x = 0; x < w; ++x) {
            UInt8* p = row + std::size_t(x) * 4;
            p[0] = 0;
            p[1] = UInt8(x * 255 / (w - 1));
            p[2] = UInt8(y * 255 / (h - 1));
            p[3] = UInt8((x * 7 + y * 3) % 256);
        }
    }
    return gw;
}

// The largest difference of a buffer's red, green and blue from an RGB
// image of the same size.
int MaxDifference(GWorldPtr gw, const std::vector<UInt8>& rgb, SInt32 w, SInt32 h) {
    int worst = 0;
    pv::bridges::GWorldLock lock(gw);
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* row = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * PrvGetRowBytes(gw);
        for (SInt32 x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(row[std::size_t(x) * 4 + std::size_t(c) + 1]) -
                                                 int(rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3 +
                                                         std::size_t(c)])));
    }
    return worst;
}

// A page as pdftoppm renders it, as RGB bytes of w x h pixels at dpi: it
// is rendered at `times` the resolution and each block's middle pixel
// taken (below four times pdftoppm smooths images even at their own
// resolution).
std::vector<UInt8> Poppler(const std::string& pdf, int page, int dpi, SInt32 w, SInt32 h, int times = 1) {
    std::vector<UInt8> out;
    EXPECT_TRUE(pvgraf::RunTool({"/usr/bin/pdftoppm", "-r", std::to_string(dpi * times), "-f", std::to_string(page),
                                 "-l", std::to_string(page), pdf},
                                out));
    const SInt32 W = w * times, H = h * times;
    const std::string header = "P6\n" + std::to_string(W) + " " + std::to_string(H) + "\n255\n";
    EXPECT_GE(out.size(), header.size());
    EXPECT_EQ(std::string(out.begin(), out.begin() + std::ptrdiff_t(std::min(out.size(), header.size()))), header);
    if (out.size() != header.size() + std::size_t(W) * std::size_t(H) * 3) return {};
    std::vector<UInt8> rgb(std::size_t(w) * std::size_t(h) * 3);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3 + std::size_t(c)] =
                    out[header.size() + (std::size_t(y * times + times / 2) * std::size_t(W) +
                                         std::size_t(x * times + times / 2)) * 3 + std::size_t(c)];
    return rgb;
}

// pdfinfo's report with every run of blanks made one.
std::string PdfInfo(const std::vector<std::string>& args) {
    std::string info;
    EXPECT_TRUE(pvtool::Ausfuehren(args, &info));
    std::string out;
    for (char ch : info)
        if (ch != ' ' || out.empty() || out.back() != ' ') out += ch;
    return out;
}

}  // namespace

// Page 2 of three 200 x 100 point pages at 144 dpi: 400 x 200 pixels of
// the page's green with its marker at the top left.
TEST_F(PrvPDF, SecondOfThreePagesAtTheResolutionAsked) {
    const FSSpec file = Write("three.pdf", MakePDF({{200, 100, 1, 0, 0}, {200, 100, 0, 1, 0}, {200, 100, 0, 0, 1}}));
    Rendered r;
    Read(r, file, 144, kPrvPDFGivenPage, 1);
    ASSERT_EQ(r.status, noErr) << r.errors;
    EXPECT_EQ(r.width, 400);
    EXPECT_EQ(r.height, 200);
    EXPECT_EQ(r.used, 144);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.index, 1);
    EXPECT_EQ(r.rotation, 0);
    EXPECT_EQ(r.left + r.top + r.right + r.bottom, 0);
    EXPECT_EQ(r.At(200, 100), 0x00FF00u);
    EXPECT_EQ(r.At(399, 199), 0x00FF00u);
    EXPECT_EQ(r.At(2, 2), 0x000000u);    // the marker: 20 x 20 pixels
    EXPECT_EQ(r.At(18, 18), 0x000000u);
    EXPECT_EQ(r.At(22, 22), 0x00FF00u);
    EXPECT_EQ(r.At(2, 197), 0x00FF00u);
    // The same page as pdftoppm renders it.
    const std::vector<UInt8> ref = Poppler((dir_ / "three.pdf").string(), 2, 144, 400, 200);
    ASSERT_FALSE(ref.empty());
    EXPECT_LE(MaxDifference(r.gw, ref, 400, 200), 2);
}

TEST_F(PrvPDF, PageChoiceByMode) {
    std::vector<PageSpec> ten;
    for (int i = 0; i < 10; ++i) ten.push_back({100, 50, i / 10.0, 0, 0});
    const FSSpec tenPages = Write("ten.pdf", MakePDF(ten));
    const FSSpec onePage = Write("one.pdf", MakePDF({{100, 50, 0, 0, 1}}));
    struct Case {
        const char* what;
        bool one;
        SInt32 mode, given, incoming, wantIndex, wantCount;
    } cases[] = {
        {"first", false, kPrvPDFFirstPage, 0, 5, 0, 1},
        {"middle", false, kPrvPDFMiddlePage, 0, 0, 4, 1},
        {"last", false, kPrvPDFLastPage, 0, 0, 9, 1},
        {"given", false, kPrvPDFGivenPage, 3, 0, 3, 1},
        {"given past the end", false, kPrvPDFGivenPage, 25, 0, 9, 1},
        {"the incoming index", false, 7, 0, 6, 6, 10},
        {"an incoming index past the end", false, 7, 0, 60, 9, 10},
        {"middle of one page", true, kPrvPDFMiddlePage, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rendered r;
        Read(r, c.one ? onePage : tenPages, 72, c.mode, c.given, c.incoming);
        ASSERT_EQ(r.status, noErr) << r.errors;
        EXPECT_EQ(r.index, c.wantIndex);
        EXPECT_EQ(r.count, c.wantCount);
        EXPECT_EQ(r.width, 100);
        if (!c.one) {
            EXPECT_NEAR(int(r.At(50, 25) >> 16), c.wantIndex * 255 / 10, 1);
        }
    }
    // The page counter steps through the pages: 0, 1, 2, ...
    Seitenzaehlerrec counter;
    for (SInt32 want : {0, 1, 2}) {
        Rendered r;
        Read(r, tenPages, 72, kPrvPDFPageCounter, 0, 0, &counter, 1);
        ASSERT_EQ(r.status, noErr);
        EXPECT_EQ(r.index, want);
        EXPECT_EQ(r.count, 10);
    }
}

// A rotated page comes out turned, a cropped one cut, as a viewer shows
// them; nothing is left for the caller to turn or cut.
TEST_F(PrvPDF, RotatedAndCroppedPagesAsShown) {
    PageSpec rotated{200, 100, 0, 0, 1, 90};
    PageSpec cropped{200, 100, 0, 0, 1, 0, "0 40 50 100"};  // the top left 50 x 60 points, with the marker
    const FSSpec file = Write("turned.pdf", MakePDF({rotated, cropped}));
    Rendered r;
    Read(r, file, 72, kPrvPDFFirstPage);
    ASSERT_EQ(r.status, noErr);
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 200);
    EXPECT_EQ(r.rotation, 0);
    EXPECT_EQ(r.At(95, 5), 0x000000u);  // the marker turned clockwise to the top right
    EXPECT_EQ(r.At(5, 5), 0x0000FFu);
    Rendered c;
    Read(c, file, 144, kPrvPDFLastPage);
    ASSERT_EQ(c.status, noErr);
    EXPECT_EQ(c.width, 100);
    EXPECT_EQ(c.height, 120);
    EXPECT_EQ(c.At(5, 5), 0x000000u);
    EXPECT_EQ(c.At(50, 60), 0x0000FFu);
}

// Too many pixels for a side (32,000) or for the image ceiling: the
// resolution is halved, and given up at 10 dpi.
TEST_F(PrvPDF, TooLargePagesAreRenderedSmallerOrRefused) {
    const FSSpec wide = Write("wide.pdf", MakePDF({{2000, 10, 0, 1, 0}}));
    Rendered r;
    Read(r, wide, 1200, kPrvPDFFirstPage);  // 33,333 pixels wide
    ASSERT_EQ(r.status, noErr);
    EXPECT_EQ(r.used, 600);
    EXPECT_EQ(r.width, 16666);
    EXPECT_EQ(r.height, 83);
    EXPECT_NE(r.errors.find("rendered at 600 dpi"), std::string::npos) << r.errors;

    const SInt64 ceiling = pv::graphics::SetMaxImagePixels(100);
    Rendered tooBig;
    Read(tooBig, wide, 100, kPrvPDFFirstPage);
    pv::graphics::SetMaxImagePixels(ceiling);
    EXPECT_EQ(tooBig.status, memFullErr);
    EXPECT_EQ(tooBig.gw, nullptr);
    EXPECT_EQ(tooBig.width, 0);
    EXPECT_NE(tooBig.errors.find("too large"), std::string::npos);
}

// Damaged, truncated, empty and encrypted documents are refused with a
// status and a line that says why; a missing file is not found.
TEST_F(PrvPDF, DamagedAndEncryptedDocumentsAreRefused) {
    const std::string good = MakePDF({{100, 50, 1, 0, 0}});
    struct Case {
        const char* what;
        std::string bytes;
        SInt32 status;
        const char* says;
    } cases[] = {
        {"not a PDF", std::string(300, 'x'), kPrvPDFDamagedErr, "damaged"},
        {"empty", "", kPrvPDFDamagedErr, "damaged"},
        {"only the header", good.substr(0, 20), kPrvPDFDamagedErr, "damaged"},
        {"no pages", MakePDF({}), kPrvPDFDamagedErr, "no pages"},
        {"encrypted", MakePDF({{100, 50, 1, 0, 0}}, true), kPrvPDFEncryptedErr, "password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rendered r;
        Read(r, Write("bad.pdf", c.bytes), 72, kPrvPDFFirstPage);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.gw, nullptr);
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
        EXPECT_NE(PrvPDFStatusText(c.status).str().find(c.says), std::string::npos);
    }
    Rendered missing;
    Read(missing, Spec("missing.pdf"), 72, kPrvPDFFirstPage);
    EXPECT_EQ(missing.status, fnfErr);
}

// Buffers written as pages: pdfinfo finds the pages at width x 72 /
// resolution points, pdftoppm renders them back, and so do we. An 8-bit
// page keeps all 256 palette colours; a 4-bit one uses the first 16.
TEST_F(PrvPDF, BuffersWrittenAsPages) {
    GWorldPtr rgb = Ramps(288, 144);
    std::vector<RGBColor> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[std::size_t(i)] = RGBColor{UInt16((255 - i) * 0x101), UInt16(((i * 5) % 256) * 0x101),
                                           UInt16(((i * 11) % 256) * 0x101)};
    GWorldPtr indexed = nullptr, nibbles = nullptr;
    ASSERT_EQ(PrvNewGWorld(&indexed, 256, 4, 8, nullptr), noErr);
    ASSERT_EQ(PrvNewGWorld(&nibbles, 16, 2, 4, nullptr), noErr);
    {
        pv::bridges::GWorldLock l1(indexed), l2(nibbles);
        for (SInt32 y = 0; y < 4; ++y)
            for (SInt32 x = 0; x < 256; ++x)
                reinterpret_cast<UInt8*>(PrvGetBaseAddr(indexed))[std::size_t(y) * PrvGetRowBytes(indexed) +
                                                                  std::size_t(x)] = UInt8(x);
        for (SInt32 y = 0; y < 2; ++y)
            for (SInt32 x = 0; x < 8; ++x)
                reinterpret_cast<UInt8*>(PrvGetBaseAddr(nibbles))[std::size_t(y) * PrvGetRowBytes(nibbles) +
                                                                  std::size_t(x)] = UInt8((2 * x) << 4 | (2 * x + 1));
    }
    const std::string path = (dir_ / "written.pdf").string();
    pvgraf::WriteBytes(path, {'o', 'l', 'd'});  // replaced
    const FSSpec file = Spec("written.pdf");

    // The 32-bit page through one call; the indexed pages added one by one.
    const double res[] = {144, 144};
    const GWorldPtr one[] = {rgb};
    ASSERT_EQ(PrvWritePDFFile(res, res, one, 1, file, palette.data(), false, 3), noErr);
    std::string info = PdfInfo({"/usr/bin/pdfinfo", path});
    EXPECT_NE(info.find("Pages: 1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size: 144 x 72 pts"), std::string::npos) << info;
    std::vector<UInt8> back = Poppler(path, 1, 144, 288, 144, 4);
    ASSERT_FALSE(back.empty());
    EXPECT_LE(MaxDifference(rgb, back, 288, 144), 2);

    CGContextRef c = nullptr;
    ASSERT_EQ(PrvCreatePDFFile(file, &c), noErr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(PrvAddPDFPage(144, 144, rgb, &c, nullptr, false), noErr);
    EXPECT_EQ(PrvAddPDFPage(72, 72, indexed, &c, palette.data(), false), noErr);
    EXPECT_EQ(PrvAddPDFPage(72, 36, nibbles, &c, palette.data(), false), noErr);
    EXPECT_EQ(PrvClosePDFContext(&c), noErr);
    EXPECT_EQ(c, nullptr);
    info = PdfInfo({"/usr/bin/pdfinfo", "-f", "1", "-l", "3", path});
    EXPECT_NE(info.find("Pages: 3\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page 2 size: 256 x 4 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page 3 size: 16 x 4 pts"), std::string::npos) << info;
    back = Poppler(path, 2, 72, 256, 4, 4);
    ASSERT_EQ(back.size(), 256u * 4 * 3);
    int worst = 0;
    for (int x = 0; x < 256; ++x) {
        const RGBColor& p = palette[std::size_t(x)];
        const UInt8* got = &back[std::size_t(256 + x) * 3];
        worst = std::max({worst, std::abs(got[0] - (p.red >> 8)), std::abs(got[1] - (p.green >> 8)),
                          std::abs(got[2] - (p.blue >> 8))});
    }
    EXPECT_LE(worst, 2);
    back = Poppler(path, 3, 72, 16, 4, 4);
    ASSERT_EQ(back.size(), 16u * 4 * 3);
    for (int x = 0; x < 16; ++x) EXPECT_NEAR(back[std::size_t(16 + x) * 3], palette[std::size_t(x)].red >> 8, 2);

    // Read back by the page reader.
    Rendered r;
    Read(r, file, 144, kPrvPDFFirstPage);
    ASSERT_EQ(r.status, noErr);
    ASSERT_EQ(r.width, 288);
    ASSERT_EQ(r.height, 144);
    std::vector<UInt8> ours(288u * 144 * 3);
    for (SInt32 y = 0; y < 144; ++y)
        for (SInt32 x = 0; x < 288; ++x) {
            const UInt32 v = r.At(x, y);
            ours[(std::size_t(y) * 288 + std::size_t(x)) * 3] = UInt8(v >> 16);
            ours[(std::size_t(y) * 288 + std::size_t(x)) * 3 + 1] = UInt8(v >> 8);
            ours[(std::size_t(y) * 288 + std::size_t(x)) * 3 + 2] = UInt8(v);
        }
    EXPECT_LE(MaxDifference(rgb, ours, 288, 144), 2);

    // Nothing is left beside the file.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path())) {
        ++entries;
        EXPECT_EQ(e.path().filename().string().rfind(".pv-save", 0), std::string::npos) << e.path();
    }
    EXPECT_EQ(entries, 1);
    PrvDisposeGWorld(&rgb);
    PrvDisposeGWorld(&indexed);
    PrvDisposeGWorld(&nibbles);
}

namespace {

// A PICT file (512-byte header and picture) of a w x h frame: white with a
// red rectangle over its left half.
std::string Pictdatei(SInt16 w, SInt16 h) {
    const Rect rahmen{0, 0, h, w};
    PicHandle bild = OpenPicture(&rahmen);
    const RGBColor rot{0xFFFF, 0, 0};
    RGBForeColor(&rot);
    const Rect links{0, 0, h, SInt16(w / 2)};
    PaintRect(&links);
    ClosePicture();
    std::string datei(512, '\0');
    HLock(reinterpret_cast<Handle>(bild));
    datei.append(reinterpret_cast<const char*>(*bild), std::size_t(GetHandleSize(reinterpret_cast<Handle>(bild))));
    KillPicture(bild);
    return datei;
}

}  // namespace

// The batch's PICT to PDF: one page as large in points as the picture, its
// drawing as poppler renders it back; a file without a picture is refused
// and leaves the target alone.
TEST_F(PrvPDF, PictFilesBecomeOnePagePdfs) {
    GWorldPtr ziel = nullptr;
    ASSERT_EQ(PrvNewGWorld(&ziel, 8, 8, 32, nullptr), noErr);
    CGrafPtr alt = nullptr;
    GDHandle geraet = nullptr;
    GetGWorld(&alt, &geraet);
    SetGWorld(ziel, nullptr);
    const std::string pict = Pictdatei(120, 60);
    SetGWorld(alt, geraet);
    PrvDisposeGWorld(&ziel);
    const FSSpec quelle = Write("drawing.pict", pict);
    const FSSpec pdf = Spec("drawing.pdf");
    ASSERT_EQ(PrvPictFileToPDF(quelle, pdf), noErr);
    const std::string pfad = (dir_ / "drawing.pdf").string();
    const std::string info = PdfInfo({"/usr/bin/pdfinfo", pfad});
    EXPECT_NE(info.find("Pages: 1\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size: 120 x 60 pts"), std::string::npos) << info;
    const std::vector<UInt8> back = Poppler(pfad, 1, 72, 120, 60, 4);
    ASSERT_EQ(back.size(), std::size_t(120 * 60 * 3));
    auto farbe = [&](int x, int y) {
        const UInt8* p = &back[(std::size_t(y) * 120 + std::size_t(x)) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(farbe(20, 30), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(farbe(100, 30), (std::array<int, 3>{255, 255, 255}));

    const FSSpec kein = Write("not a picture.pict", std::string(600, 'x'));
    const std::string vorher = "untouched";
    const FSSpec ziel2 = Write("kept.pdf", vorher);
    EXPECT_EQ(PrvPictFileToPDF(kein, ziel2), paramErr);
    std::ifstream gelesen(dir_ / "kept.pdf", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(gelesen), {}), vorher);
}
