// The command-line conversion turns an enhanced metafile (as fig2dev
// exports a drawing) into a PNG: the drawing's shapes in their colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "prefs/prefs_test_support.h"
#include "support/command_line_convert.h"
#include "support/external_tools.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// A pixel of a PNG as read by ImageMagick: red, green, blue.
std::vector<int> EmfConvertPixel(const fs::path& png, int x, int y) {
    std::string roh;
    if (!pvtool::Programm({"/usr/bin/convert", png.string(), "-crop",
                           "1x1+" + std::to_string(x) + "+" + std::to_string(y), "-depth", "8", "rgb:-"},
                          roh) ||
        roh.size() < 3)
        return {};
    return {UInt8(roh[0]), UInt8(roh[1]), UInt8(roh[2])};
}

class EmfConvert : public pv::prefs::testing::PrefsStoreTest {};

TEST_F(EmfConvert, CommandLineConvertsAnEnhancedMetafile) {
    if (!pvtool::AlleVorhanden({"/usr/bin/fig2dev", "/usr/bin/convert"})) GTEST_SKIP() << "fig2dev or convert missing";
    const fs::path quellen = fs::path(root_) / "drawings";
    fs::create_directories(quellen);
    // A red square of 1 inch filling the drawing with a blue bar across its
    // middle.
    const std::string fig =
        "#FIG 3.2\nLandscape\nCenter\nInches\nLetter\n100.00\nSingle\n-2\n1200 2\n"
        "2 2 0 0 0 4 50 -1 20 0.000 0 0 -1 0 0 5\n\t 1200 1200 2400 1200 2400 2400 1200 2400 1200 1200\n"
        "2 2 0 0 0 1 40 -1 20 0.000 0 0 -1 0 0 5\n\t 1200 1700 2400 1700 2400 1900 1200 1900 1200 1700\n";
    pvtool::Schreiben(quellen / "square.fig", std::vector<UInt8>(fig.begin(), fig.end()));
    ASSERT_TRUE(pvtool::Ausfuehren(
        {"/usr/bin/fig2dev", "-L", "emf", (quellen / "square.fig").string(), (quellen / "square.emf").string()}));
    fs::remove(quellen / "square.fig");
    const fs::path ziel = fs::path(root_) / "pictures";
    const pvtest::ConverterRun lauf = pvtest::RunConverter(
        fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples" / "save-as-png.actions",
        {(quellen / "square.emf").string()}, ziel);
    EXPECT_EQ(lauf.status, 0) << lauf.out << lauf.err;
    EXPECT_EQ(lauf.out.find("error:"), std::string::npos) << lauf.out;
    ASSERT_TRUE(fs::exists(ziel / "square.png")) << lauf.out;
    std::string mass;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/identify", "-format", "%w %h", (ziel / "square.png").string()}, mass));
    const int w = std::stoi(mass), h = std::stoi(mass.substr(mass.find(' ') + 1));
    EXPECT_NEAR(w, h, 2);
    const struct {
        int x, y;
        std::vector<int> farbe;
    } erwartet[] = {
        {w / 4, h / 4, {255, 0, 0}},          // the square (FIG colour 4)
        {3 * w / 4, 3 * h / 4, {255, 0, 0}},
        {w / 2, h / 2, {0, 0, 255}},          // the bar (FIG colour 1)
    };
    for (const auto& e : erwartet) {
        const std::vector<int> p = EmfConvertPixel(ziel / "square.png", e.x, e.y);
        ASSERT_EQ(p.size(), 3u);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], e.farbe[k], 40) << e.x << "," << e.y;
    }
}

}  // namespace
