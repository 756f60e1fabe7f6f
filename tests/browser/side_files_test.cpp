// Side files (THM, MSH, JPG, XMP) beside movies and camera raw files, and
// the files that carry a stored preview or get no generated thumbnail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/StoredPreviews.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"

namespace {

using pvtest::FileSandbox;

// Each test fills a folder with Ordner and asks the lookup functions about it. The browser
// switches that could change the answers are off unless a test turns one on, and TearDown puts the
// whole record back.
class SideFiles : public ::testing::Test {
protected:
    void SetUp() override {
        prefs_ = *G_origingParameterPtr;
        G_origingParameterPtr->Browsercreatethmforraw = 0;
        G_origingParameterPtr->Browserquickpreviewcheck = 0;
        G_origingParameterPtr->Browserpreviewnotforexif = 0;
        G_origingParameterPtr->Browseraddexifpreviewforjpeg = 0;
    }
    void TearDown() override { *G_origingParameterPtr = prefs_; }
    // A fresh folder holding the files named.
    std::string Ordner(const std::vector<std::string>& namen) {
        // The counter gives every call a folder of its own, so a side file from an earlier case
        // cannot be found by a later one.
        const std::string ordner = box_.Path("work/case" + std::to_string(++n_));
        FileSandbox::Mkdir(ordner);
        for (const std::string& name : namen) FileSandbox::Write(ordner + "/" + name, "x");
        return ordner;
    }
    FileSandbox box_;
    Parameterrec prefs_{};
    int n_ = 0;
};

TEST_F(SideFiles, ThmMshAndJpgAreFoundInAnyCase) {
    struct Fall {
        std::vector<std::string> dateien;
        const char* datei;
        bool nurseitendateien;
        const char* erwartet;  // nullptr: none
    };
    // The first three cases take away the preferred file each time and so show the order THM, MSH,
    // JPG. The fourth sets the flag for side files only, which rules the JPG out although it is
    // there.
    const Fall faelle[] = {
        {{"IMG_0001.CRW", "IMG_0001.THM", "IMG_0001.MSH", "IMG_0001.JPG"}, "IMG_0001.CRW", false, "IMG_0001.THM"},
        {{"IMG_0001.CRW", "IMG_0001.MSH", "IMG_0001.JPG"}, "IMG_0001.CRW", false, "IMG_0001.MSH"},
        {{"IMG_0001.CRW", "IMG_0001.JPG"}, "IMG_0001.CRW", false, "IMG_0001.JPG"},
        {{"IMG_0001.CRW", "IMG_0001.JPG"}, "IMG_0001.CRW", true, nullptr},
        {{"IMG_0001.CRW", "img_0001.thm"}, "IMG_0001.CRW", true, "img_0001.thm"},
        {{"mvi_0002.avi", "MVI_0002.Thm"}, "mvi_0002.avi", true, "MVI_0002.Thm"},
        {{"x.mp4", "x.THM"}, "x.mp4", false, "x.THM"},
        {{"clip.mpeg", "clip.THM", "clip.mTHM"}, "clip.mpeg", false, nullptr},  // MPEG is no movie extension here
        {{"IMG#0001.CRW", "IMG#0001.THM"}, "IMG#0001.CRW", false, "IMG#0001.THM"},
        // A long name (its FSSpec holds a stand-in with a '#') and one in another script.
        {{"holiday in the mountains, day 3, morning.MOV", "holiday in the mountains, day 3, morning.THM"},
         "holiday in the mountains, day 3, morning.MOV", false, "holiday in the mountains, day 3, morning.THM"},
        {{"\xD0\x9F\xD1\x83\xD1\x82\xD1\x8C.CRW", "\xD0\x9F\xD1\x83\xD1\x82\xD1\x8C.thm"},
         "\xD0\x9F\xD1\x83\xD1\x82\xD1\x8C.CRW", true, "\xD0\x9F\xD1\x83\xD1\x82\xD1\x8C.thm"},
        {{"photo.png", "photo.THM"}, "photo.png", false, nullptr},
    };
    for (const Fall& f : faelle) {
        const std::string ordner = Ordner(f.dateien);
        FSSpec seite{};
        const bool gefunden = Thmvorhanden(FileSandbox::Spec(ordner + "/" + f.datei), seite, f.nurseitendateien);
        ASSERT_EQ(gefunden, f.erwartet != nullptr) << f.datei;
        // With nothing expected the spec has no meaning, so the path check is skipped.
        if (!f.erwartet) continue;
        std::string pfad;
        // The spec is turned back into a path to compare the spelling on disk. This shows that the
        // file's own case and the full long name are kept.
        ASSERT_EQ(pv::files::SpecToPath(seite, pfad), noErr);
        EXPECT_EQ(pfad, ordner + "/" + f.erwartet);
    }
}

TEST_F(SideFiles, XmpFilesBelongToRawFilesOnly) {
    // Both pictures have an XMP file beside them, so the different answers below come from the
    // kind of picture and not from a missing file.
    const std::string ordner = Ordner({"IMG_0001.CR2", "IMG_0001.XMP", "photo.jpg", "photo.xmp"});
    FSSpec seite{};
    ASSERT_TRUE(Xmpvorhanden(FileSandbox::Spec(ordner + "/IMG_0001.CR2"), seite));
    std::string pfad;
    ASSERT_EQ(pv::files::SpecToPath(seite, pfad), noErr);
    EXPECT_EQ(pfad, ordner + "/IMG_0001.XMP");
    EXPECT_FALSE(Xmpvorhanden(FileSandbox::Spec(ordner + "/photo.jpg"), seite));
    EXPECT_FALSE(Xmpvorhanden(FileSandbox::Spec(ordner + "/IMG_0002.CR2"), seite));  // the raw file is missing
}

TEST_F(SideFiles, FilesWithoutGeneratedThumbnails) {
    struct Fall {
        OSType typ;
        const char* name;
        bool ohne;
    };
    // Either the type or the name is enough. Only the last extension counts, so report.PCD.txt is
    // not excluded, and a name that is just "icns" without a dot has no extension.
    const Fall faelle[] = {
        {0, "disk.dmg", true},        {FourCC("PCDI"), "x", true}, {0, "IMG0001.PCD", true},
        {0, "report.PCD.txt", false}, {0, "cam.cam", true},        {FourCC("KDC "), "k", true},
        {0, "app.icns", true},        {FourCC("AGD5"), "d", true}, {FourCC("AGD6"), "d", true},
        {FourCC("SCRN"), "s", true},  {0, "photo.jpg", false},     {FourCC("JPEG"), "icns", false},
    };
    for (const Fall& f : faelle) EXPECT_EQ(Previewnichtgenerieren(f.typ, Str255(f.name), 0, 0), f.ohne) << f.name;
}

// Gives the file a resource fork holding one resource of the type.
void Resource(const std::string& pfad, OSType typ, const std::vector<UInt8>& daten) {
    const ResFileRefNum vorher = CurResFile();
    ASSERT_EQ(pv::res::CreateResourceFork(pfad), noErr);
    const ResFileRefNum ref = pv::res::OpenResourceFork(pfad, fsRdWrPerm);
    // An ASSERT in a helper leaves only the helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_NE(ref, -1);
    UseResFile(ref);
    Handle h = NewHandle(Size(daten.size()));
    std::copy(daten.begin(), daten.end(), reinterpret_cast<UInt8*>(*h));
    // From here on the resource file owns the handle, and closing the file writes and frees it.
    AddResource(h, typ, 0, Str255());
    EXPECT_EQ(ResError(), noErr);
    CloseResFile(ref);
    UseResFile(vorher);
}

TEST_F(SideFiles, StoredPreviewsAreFoundWhereTheSettingsSay) {
    const std::string ordner = Ordner({"pnot.jpg", "icns.jpg", "other.jpg", "plain.jpg"});
    // The note names picture 0x74B4, which is 29876, but the fork holds no such picture. Finding
    // the note is enough; the picture is not looked up.
    const std::vector<UInt8> pnot = {0, 0, 0, 0, 0, 0, 'P', 'I', 'C', 'T', 0x74, 0xB4};
    Resource(ordner + "/pnot.jpg", FourCC("pnot"), pnot);
    Resource(ordner + "/icns.jpg", FourCC("icns"), {1, 2, 3});
    Resource(ordner + "/other.jpg", FourCC("TEXT"), {1, 2, 3});
    // The spec only supplies the volume and the folder. The fork length is passed in by hand, not
    // measured, so a case can claim any length.
    auto hat = [&](const char* name, OSType typ, SInt32 reslaenge, bool inresourcen) {
        FSSpec s = FileSandbox::Spec(ordner + "/" + name);
        return Vorschauvorhanden(Str255(name), s.vRefNum, s.parID, typ, 1, reslaenge, inresourcen);
    };
    EXPECT_TRUE(hat("pnot.jpg", 0, 100, true));
    EXPECT_TRUE(hat("icns.jpg", 0, 100, true));
    // The same file with the same length as above: without the search in resources its note is not
    // seen.
    EXPECT_FALSE(hat("pnot.jpg", 0, 100, false));
    EXPECT_FALSE(hat("other.jpg", 0, 100, true));
    EXPECT_FALSE(hat("plain.jpg", 0, 0, true));
    // The type alone decides here, with no fork and no search in resources; AGD6 below shows that
    // the neighbouring type does not count.
    EXPECT_TRUE(hat("plain.jpg", FourCC("AGD5"), 0, false));
    EXPECT_FALSE(hat("plain.jpg", FourCC("AGD6"), 0, false));
    // No file of this name was made in the folder, so the answer comes from the extension.
    EXPECT_TRUE(hat("plain.PCD", 0, 0, false));
    G_origingParameterPtr->Browserquickpreviewcheck = 1;
    EXPECT_TRUE(hat("other.jpg", 0, 100, false));  // any fork, not opened
    // In the quick check the length decides, and a length of 0 means that there is no fork to hold
    // a preview.
    EXPECT_FALSE(hat("plain.jpg", 0, 0, false));
}

}  // namespace
