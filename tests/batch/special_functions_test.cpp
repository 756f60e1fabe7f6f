// The batch's special functions: the TIFF header's first-directory offset
// in either byte order with its back-up (never over an existing file), the
// repair of TIFF files with 16,384 surplus bytes and swapped channels (as
// ImageMagick reads the result), and the IPTC re-coding of a file without
// IPTC data.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "batch/BatchFiles.h"
#include "batch/SpecialFunctions.h"
#include "foundation/file_sandbox.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"

namespace {

using pvtest::FileSandbox;

// The functions under test take settings from the one global record, so each test works on it
// directly. The copy taken before the test goes back afterwards, even when a failed ASSERT ends
// the test early, and no test sees another's values.
class SpecialFunctions : public ::testing::Test {
protected:
    void SetUp() override { gespeichert_ = *G_origingParameterPtr; }
    void TearDown() override { *G_origingParameterPtr = gespeichert_; }
    FileSandbox box;
    Parameterrec gespeichert_{};
};

TEST_F(SpecialFunctions, TiffOffsetInTheHeadersOrderWithABackUp) {
    // Four different bytes make the byte order visible: 04 03 02 01 after "II", 01 02 03 04 after
    // "MM".
    G_origingParameterPtr->Batchtiffoffset = 0x01020304;
    const std::string d = box.Path("work");
    const struct {
        const char* name;
        // Built with an explicit length, since the header holds zero bytes at which a plain
        // literal would end.
        std::string inhalt;
        std::string kopf;  // the first 8 bytes afterwards
        // The last letter of a three-letter extension gives way to "~"; a name without an
        // extension gets ".~" added.
        const char* sicherung;
        // False for the file that is no TIFF, yet its back-up is still expected: the copy exists
        // even when the header is refused.
        bool ergebnis;
    } faelle[] = {
        {"le.tif", std::string("II*\0\x08\0\0\0rest", 12), std::string("II*\0\x04\x03\x02\x01", 8), "le.ti~", true},
        {"be.TIF", std::string("MM\0*\0\0\0\x08rest", 12), std::string("MM\0*\x01\x02\x03\x04", 8), "be.TI~", true},
        {"plain", std::string("GIF89a..rest", 12), "GIF89a..", "plain.~", false},
    };
    for (const auto& f : faelle) {
        FileSandbox::Write(d + "/" + f.name, f.inhalt);
        const SInt32 werte[4] = {SInt32(f.inhalt.size()), 0, 0, 0};
        EXPECT_EQ(Tiffchangediroffset(nullptr, FileSandbox::Spec(d + "/" + f.name), werte), f.ergebnis) << f.name;
        EXPECT_EQ(FileSandbox::Read(d + "/" + f.name).substr(0, 8), f.kopf) << f.name;
        EXPECT_EQ(FileSandbox::Read(d + "/" + f.sicherung), f.inhalt) << f.name;
    }
    // A second run finds its back-up there: that file is not replaced and
    // the header stays.
    FileSandbox::Write(d + "/le.ti~", "keep");
    // The loop left 0x01020304 in this header. Writing 8 again lets the check below tell an
    // untouched file from a patched one.
    FileSandbox::Write(d + "/le.tif", std::string("II*\0\x08\0\0\0", 8));
    const SInt32 werte[4] = {8, 0, 0, 0};
    EXPECT_FALSE(Tiffchangediroffset(nullptr, FileSandbox::Spec(d + "/le.tif"), werte));
    EXPECT_EQ(FileSandbox::Read(d + "/le.ti~"), "keep");
    EXPECT_EQ(FileSandbox::Read(d + "/le.tif"), std::string("II*\0\x08\0\0\0", 8));
}

// Decodes a picture to 8-bit RGB without alpha. False if the tool fails or the byte count does not
// fit the size: 128 x 96 needs 36864 bytes.
bool Ppm(const std::string& datei, std::vector<unsigned char>& rgb, int& w, int& h) {
    std::string ppm;
    if (!pvtool::Ausfuehren({pvtool::kConvert, datei, "-alpha", "off", "-depth", "8", "ppm:-"}, &ppm)) return false;
    std::istringstream in(ppm);
    std::string magic;
    int maxwert = 0;
    in >> magic >> w >> h >> maxwert;
    // Exactly one whitespace byte ends the PPM header. Skipping more could swallow first samples
    // that happen to look like whitespace.
    in.get();
    const std::size_t start = std::size_t(in.tellg());
    rgb.assign(ppm.begin() + std::ptrdiff_t(start), ppm.end());
    return magic == "P6" && rgb.size() == std::size_t(w) * std::size_t(h) * 3;
}

TEST_F(SpecialFunctions, TiffRepairMovesTheSurplusOutAndTurnsTheChannels) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    const std::string d = box.Path("work");
    FileSandbox::Mkdir(d);
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "128x96", "plasma:fractal", "-seed", "3", "-depth",
                                    "8", "-compress", "none", "-type", "TrueColor", d + "/orig.tiff"}));
    const std::string orig = FileSandbox::Read(d + "/orig.tiff");
    // 128 x 96 x 3 is 36864 bytes uncompressed, so picture data lies on both sides of the cut at
    // 16384.
    ASSERT_GT(orig.size(), 32768u);
    const std::string kaputt = orig.substr(0, 16384) + std::string(16384, '\x5a') + orig.substr(16384);
    FileSandbox::Write(d + "/shot.tif", kaputt);
    FileSandbox::Write(d + "/shot.Tif", kaputt);
    // A skipped file also returns true, so only the missing output shows that nothing was done.
    EXPECT_TRUE(Fixlumixfz20(FileSandbox::Spec(d + "/shot.Tif")));  // mixed case: left alone
    EXPECT_FALSE(FileSandbox::Exists(d + "/shot_FIXED.TIF"));
    // A marker value: the repair must hand this setting back as it found it.
    G_origingParameterPtr->Savetiffmethod = 3;
    ASSERT_TRUE(Fixlumixfz20(FileSandbox::Spec(d + "/shot.tif")));
    EXPECT_EQ(G_origingParameterPtr->Savetiffmethod, 3);
    std::vector<unsigned char> a, b;
    int wa = 0, ha = 0, wb = 0, hb = 0;
    ASSERT_TRUE(Ppm(d + "/orig.tiff", a, wa, ha));
    ASSERT_TRUE(Ppm(d + "/shot_FIXED.TIF", b, wb, hb));
    // Equal sizes also make both buffers equally long, which the loop needs to index b by a's
    // length.
    ASSERT_EQ(wa, wb);
    ASSERT_EQ(ha, hb);
    // Bytes x R G B become x G B R.
    int falsch = 0;
    // A pixel 10 20 30 must come out as 20 30 10. Mismatches are counted, so a bad repair gives
    // one failure instead of thousands.
    for (std::size_t i = 0; i + 2 < a.size(); i += 3)
        if (b[i] != a[i + 1] || b[i + 1] != a[i + 2] || b[i + 2] != a[i]) ++falsch;
    EXPECT_EQ(falsch, 0);
}

TEST_F(SpecialFunctions, IptcRecodingOfAFileWithoutIptcCopiesNothing) {
    const std::string d = box.Path("work");
    FileSandbox::Write(d + "/src/a.txt", "no metadata here");
    FileSandbox::Mkdir(d + "/dst");
    Mfdateirec e{};
    const FSSpec s = FileSandbox::Spec(d + "/src/a.txt");
    e.Vrefnum = s.vRefNum;
    e.Parid = s.parID;
    e.Name = Str63(s.name);
    // The length of the text written above.
    e.Datengroesse = 16;
    FSSpec ziel = FileSandbox::Spec(d + "/dst");
    // Spec names the folder as an entry of its parent. The target must mean the folder itself,
    // hence its own ID and no name.
    ziel.parID = FileSandbox::DirID(d + "/dst");
    ziel.name = Str63();
    // Finding nothing to re-code counts as success for each code; the empty folder below proves
    // that no file was made.
    for (SInt16 code : {19, 20, 21}) EXPECT_TRUE(Convertiptc(&e, ziel, code));
    EXPECT_TRUE(FileSandbox::List(d + "/dst").empty());
    Mfdateirec leer{};
    // A zeroed record names no file, and the conversion must report failure.
    EXPECT_FALSE(Crwtopsd(&leer, ziel));
}

}  // namespace
