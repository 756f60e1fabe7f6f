// Custom icons of image files: the image is loaded silently and its icon
// shows in the desktop's thumbnail cache with the image's transparency; the
// file itself and its dates stay as they were; files that cannot be loaded
// are skipped.
#include "fileio/PreviewsAndIcons.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/file_sandbox.h"
#include "formats/reader_messages.h"
#include "prefs/Parameterrec.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "support/external_tools.h"
#include "support/settings_state.h"

namespace {

using Bytes = std::vector<UInt8>;

std::vector<std::string> Thumbnails(const std::string& cache) {
    std::vector<std::string> v;
    std::error_code ec;
    if (!std::filesystem::exists(cache + "/thumbnails")) return v;
    for (const auto& e : std::filesystem::recursive_directory_iterator(cache + "/thumbnails", ec))
        if (e.is_regular_file()) v.push_back(e.path().string());
    std::sort(v.begin(), v.end());
    return v;
}

// Every settings record comes back after each test: what the readers and
// dialogs store (the recent files, the dialogs' places) stays out of the
// suites that run later.
class PreviewsAndIcons : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;
};

TEST_F(PreviewsAndIcons, ImageFilesGetTheirIconWithoutBeingRewritten) {
    pvtest::FileSandbox box;
    // 200 x 100: red, the right half transparent.
    const std::string png = box.Path("work/half clear ä.png");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "100x100", "xc:red", "-size", "100x100", "xc:none",
                                    "+append", "PNG32:" + png}));
    const Bytes before = pvtool::Lesen(png);
    struct stat st {};
    ASSERT_EQ(stat(png.c_str(), &st), 0);
    pvtest::Messages m;
    EXPECT_TRUE(Bildiconerzeugen(pvtest::FileSandbox::Spec(png), false));
    EXPECT_EQ(m.Text(), "");
    EXPECT_EQ(pvtool::Lesen(png), before);
    struct stat after {};
    ASSERT_EQ(stat(png.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, st.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, st.st_mtim.tv_nsec);
    EXPECT_FALSE(std::filesystem::exists(box.Path("work/._half clear ä.png")));

    const std::vector<std::string> made = Thumbnails(box.Path("cache"));
    ASSERT_EQ(made.size(), 3u);  // large, normal, x-large
    EXPECT_NE(made[0].find("/large/"), std::string::npos);
    // The 256-pixel thumbnail holds the 200 x 100 image, centred, unscaled.
    std::string out;
    ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, made[0], "-depth", "8", "rgba:-"}, out));
    ASSERT_EQ(out.size(), 256u * 256u * 4u) << made[0];
    auto at = [&](int x, int y) { return reinterpret_cast<const UInt8*>(out.data()) + (y * 256 + x) * 4; };
    EXPECT_EQ(at(28 + 50, 128)[0], 255);
    EXPECT_EQ(at(28 + 50, 128)[3], 255);
    EXPECT_EQ(at(28 + 150, 128)[3], 0);  // transparent in the image
    EXPECT_EQ(at(28 + 50, 70)[3], 0);    // outside the image
}

// "save add icon only": the icon command of the batch and the browser leaves
// a file's own custom icon (and makes no thumbnail for it); off, the icon is
// made anew. A file without an icon gets one either way.
TEST_F(PreviewsAndIcons, AddIconOnlyKeepsTheFilesOwnIcon) {
    pvtest::FileSandbox box;
    const std::string png = box.Path("work/own icon.png");
    const std::string bare = box.Path("work/bare.png");
    for (const std::string& f : {png, bare})
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "40x30", "xc:blue", "PNG32:" + f}));
    const FSSpec spec = pvtest::FileSandbox::Spec(png);
    FSpCreateResFile(&spec, FourCC("????"), FourCC("PNGf"), 0);
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    const std::string eigenes = "the user's own icon family";
    Handle h = NewHandle(Size(eigenes.size()));
    std::copy(eigenes.begin(), eigenes.end(), *h);
    AddResource(h, FourCC("icns"), -16455, Str255());
    ASSERT_EQ(ResError(), noErr);
    CloseResFile(ref);
    UseResFile(vorher);
    auto icon = [&] {
        const ResFileRefNum r = FSpOpenResFile(&spec, fsRdPerm);
        std::string bytes;
        if (r != -1) {
            if (Handle i = Get1Resource(FourCC("icns"), -16455)) bytes.assign(*i, std::size_t(GetHandleSize(i)));
            CloseResFile(r);
        }
        UseResFile(vorher);
        return bytes;
    };
    ASSERT_EQ(icon(), eigenes);
    EXPECT_TRUE(Hateigenesicon(spec));
    EXPECT_FALSE(Hateigenesicon(pvtest::FileSandbox::Spec(bare)));

    G_origingParameterPtr->Saveaddicononly = 1;
    EXPECT_TRUE(Bildiconergaenzen(spec, true));
    EXPECT_EQ(icon(), eigenes);
    EXPECT_TRUE(Thumbnails(box.Path("cache")).empty());
    EXPECT_TRUE(Bildiconergaenzen(pvtest::FileSandbox::Spec(bare), true));
    EXPECT_EQ(Thumbnails(box.Path("cache")).size(), 3u) << "a file without an icon gets one";

    G_origingParameterPtr->Saveaddicononly = 0;
    EXPECT_TRUE(Bildiconergaenzen(spec, true));
    const std::string neu = icon();
    EXPECT_NE(neu, eigenes);
    EXPECT_EQ(neu.substr(0, 4), "icns");
}

// Making icons asks nothing: a PDF whose reader would show its options in
// an open gets its icon without the dialog.
TEST_F(PreviewsAndIcons, IconsAreMadeWithoutTheReadersQuestions) {
    pvtest::FileSandbox box;
    const std::string pdf = box.Path("work/page.pdf");
    const std::string text = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                             "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                             "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 40 30]/Contents 4 0 R>>endobj\n"
                             "4 0 obj<</Length 23>>stream\n1 0 0 rg 0 0 40 30 re f\nendstream endobj\n"
                             "trailer<</Root 1 0 R>>\n%%EOF\n";
    pvtool::Schreiben(pdf, Bytes(text.begin(), text.end()));
    G_origingParameterPtr->Openpdfshowdialog = 1;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Bildiconerzeugen(pvtest::FileSandbox::Spec(pdf), true));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("[PV] Dialog"), std::string::npos) << err;
    EXPECT_EQ(Thumbnails(box.Path("cache")).size(), 3u) << err;
}

TEST_F(PreviewsAndIcons, FilesThatCannotBeLoadedAreSkipped) {
    pvtest::FileSandbox box;
    const std::string text = box.Path("work/notes.txt");
    pvtool::Schreiben(text, Bytes{'n', 'o', 't', 'e', 's'});
    pvtest::Messages m;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Bildiconerzeugen(pvtest::FileSandbox::Spec(text), true));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Thumbnails(box.Path("cache")).empty());
}

// The browser's road: the preview is loaded no larger than the preview side
// with its transparency, becomes the file's thumbnail, and the big preview
// is the whole image at 32 bits.
TEST_F(PreviewsAndIcons, BrowserPreviewsAreLoadedAndBecomeTheThumbnail) {
    pvtest::FileSandbox box;
    const std::string png = box.Path("work/browser ü.png");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "100x100", "xc:red", "-size", "100x100", "xc:none",
                                    "+append", "PNG32:" + png}));
    const FSSpec spec = pvtest::FileSandbox::Spec(png);
    GWorldPtr vorschau = nullptr, alpha = nullptr;
    Rect rechteck{};
    // A file that has both is not loaded.
    EXPECT_FALSE(Bildgworldholen(spec, false, 4, vorschau, alpha, rechteck, true, true));
    EXPECT_EQ(vorschau, nullptr);
    ASSERT_TRUE(Bildgworldholen(spec, false, 4, vorschau, alpha, rechteck, false, false));
    ASSERT_NE(vorschau, nullptr);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(Vorschauseite(), 128);
    SInt32 b = 0, h = 0;
    PrvGetGWorldSize(vorschau, &b, &h);
    EXPECT_EQ(b, 128);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(PrvGetPixelDepth(vorschau), 32);
    EXPECT_EQ(rechteck.right, 128);
    EXPECT_EQ(rechteck.bottom, 64);

    pvtest::Messages m;
    EXPECT_TRUE(Doaddpreview(spec, 4, false, true, vorschau, alpha, rechteck, false, false));
    EXPECT_EQ(m.Text(), "");
    EXPECT_FALSE(std::filesystem::exists(box.Path("work/._browser ü.png")));
    const std::vector<std::string> made = Thumbnails(box.Path("cache"));
    ASSERT_FALSE(made.empty());
    // The 256-pixel thumbnail holds the 128 x 64 preview, centred.
    std::string out, mass;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/identify", "-format", "%w %h", made[0]}, mass));
    EXPECT_EQ(mass, "256 256");
    ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, made[0], "-depth", "8", "rgba:-"}, out));
    ASSERT_EQ(out.size(), 256u * 256u * 4u);
    auto at = [&](int x, int y) { return reinterpret_cast<const UInt8*>(out.data()) + (y * 256 + x) * 4; };
    EXPECT_EQ(at(64 + 32, 128)[0], 255);
    EXPECT_EQ(at(64 + 32, 128)[3], 255);
    EXPECT_EQ(at(64 + 96, 128)[3], 0);
    PrvDisposeGWorld(&vorschau);
    PrvDisposeGWorld(&alpha);
    // Without a usable buffer nothing is written and the failure is shown.
    EXPECT_FALSE(Doaddpreview(spec, 4, false, true, nullptr, nullptr, rechteck, false, false));
    EXPECT_NE(m.Text(), "");

    GWorldPtr ganz = Bildpreviewholen(spec, 4);
    ASSERT_NE(ganz, nullptr);
    PrvGetGWorldSize(ganz, &b, &h);
    EXPECT_EQ(b, 200);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(PrvGetPixelDepth(ganz), 32);
    PrvDisposeGWorld(&ganz);
    const std::string text = box.Path("work/notes.txt");
    pvtool::Schreiben(text, Bytes{'n', 'o'});
    testing::internal::CaptureStderr();
    EXPECT_EQ(Bildpreviewholen(pvtest::FileSandbox::Spec(text), 1), nullptr);
    EXPECT_FALSE(Bildgworldholen(pvtest::FileSandbox::Spec(text), false, 1, vorschau, alpha, rechteck, false, false));
    testing::internal::GetCapturedStderr();
}

}  // namespace
