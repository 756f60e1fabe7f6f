// The command-line conversion reads the formats that outside programs turn
// into pictures (SVG through the converter built beside the program, FIG
// through fig2dev, EPS through Ghostscript) in a folder of their own, with
// the programs where the system installs them; and the writers that store
// a name inside their file (XWD's window name, PGPF's database name) store
// the target's name, not the hidden name the batch writes under first.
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
using Bytes = std::vector<UInt8>;

const fs::path kOutsideExamples = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples";

Bytes OutsideText(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The colour of a PNG's pixel (-1, -1: the middle one), by netpbm.
std::vector<int> OutsidePixel(const fs::path& png, int x, int y) {
    std::string text;
    if (x < 0) {
        std::string mass;
        if (!pvtool::Programm({"/bin/sh", "-c", "/usr/bin/pngtopnm \"$0\" | /usr/bin/pamfile -size", png.string()},
                              mass))
            return {};
        const std::size_t blank = mass.find(' ');
        if (blank == std::string::npos) return {};
        x = std::stoi(mass) / 2;
        y = std::stoi(mass.substr(blank + 1)) / 2;
    }
    if (!pvtool::Programm({"/bin/sh", "-c",
                           "/usr/bin/pngtopnm \"$0\" | /usr/bin/pamcut " + std::to_string(x) + " " +
                               std::to_string(y) + " 1 1 | /usr/bin/pnmtoplainpnm",
                           png.string()},
                          text))
        return {};
    // P3 / width height / maxval / r g b
    std::vector<int> zahlen;
    std::string wort;
    for (char c : text + " ") {
        if (std::isdigit(static_cast<unsigned char>(c))) wort += c;
        else if (!wort.empty()) {
            zahlen.push_back(std::stoi(wort));
            wort.clear();
        }
    }
    if (zahlen.size() < 7) return {};
    return {zahlen[zahlen.size() - 3], zahlen[zahlen.size() - 2], zahlen[zahlen.size() - 1]};
}

class OutsidePrograms : public pv::prefs::testing::PrefsStoreTest {};

TEST_F(OutsidePrograms, CommandLineConvertsSvgFigAndEps) {
    if (!pvtool::AlleVorhanden({"/usr/bin/gs", "/usr/bin/fig2dev", "/usr/bin/pngtopnm", "/usr/bin/pamcut"}))
        GTEST_SKIP() << "the outside programs are missing";
    const fs::path quellen = fs::path(root_) / "drawings";
    fs::create_directories(quellen);
    pvtool::Schreiben(quellen / "flag.svg",
                      OutsideText("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">"
                                  "<rect width=\"40\" height=\"30\" fill=\"#ff0000\"/>"
                                  "<rect x=\"10\" y=\"10\" width=\"20\" height=\"10\" fill=\"#0000ff\"/></svg>\n"));
    pvtool::Schreiben(quellen / "box.fig",
                      OutsideText("#FIG 3.2\nLandscape\nCenter\nInches\nLetter\n100.00\nSingle\n-2\n1200 2\n"
                                  "2 2 0 1 0 1 50 -1 20 0.000 0 0 -1 0 0 5\n"
                                  "\t 1200 1200 3600 1200 3600 2400 1200 2400 1200 1200\n"));
    pvtool::Schreiben(quellen / "square.eps",
                      OutsideText("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 100 200 160 240\n%%EndComments\n"
                                  "0 0 1 setrgbcolor 100 200 60 40 rectfill\nshowpage\n%%EOF\n"));
    const fs::path ziel = fs::path(root_) / "pictures";
    const pvtest::ConverterRun lauf =
        pvtest::RunConverter(kOutsideExamples / "save-as-png.actions",
                             {(quellen / "flag.svg").string(), (quellen / "box.fig").string(),
                              (quellen / "square.eps").string()},
                             ziel);
    EXPECT_EQ(lauf.status, 0) << lauf.out << lauf.err;
    EXPECT_EQ(lauf.out.find("error:"), std::string::npos) << lauf.out;
    const struct {
        const char* name;
        int x, y;
        std::vector<int> farbe;
    } erwartet[] = {
        {"flag.png", 2, 2, {255, 0, 0}},
        {"flag.png", 15, 11, {0, 0, 255}},  // inside the blue band, a user unit a pixel
        {"flag.png", 35, 25, {255, 0, 0}},  // the 40 x 30 drawing whole, not cut to 30 x 22
        {"box.png", -1, -1, {0, 0, 255}},  // the middle: fig2dev's fill colour 1, blue
        {"square.png", 30, 20, {0, 0, 255}},
    };
    for (const auto& e : erwartet) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(fs::exists(ziel / e.name)) << lauf.out;
        const std::vector<int> p = OutsidePixel(ziel / e.name, e.x, e.y);
        ASSERT_EQ(p.size(), 3u);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], e.farbe[k], 40) << k;
    }
}

// A drawing or document the outside program cannot convert is named with
// the program and its reason, never as a file of no known format: a FIG
// that fig2dev rejects and an XCF of GIMP 2.10's layout (version 12), which
// Debian's ImageMagick rejects too.
TEST_F(OutsidePrograms, WhatTheConverterRejectsIsNamedWithItsReason) {
    if (!pvtool::AlleVorhanden({"/usr/bin/fig2dev", "/usr/bin/convert"})) GTEST_SKIP() << "the outside programs are missing";
    const fs::path quellen = fs::path(root_) / "drawings";
    fs::create_directories(quellen);
    pvtool::Schreiben(quellen / "broken.fig", OutsideText("#FIG 3.2\nLandscape\nCenter\nInches\n2 2 0 1 x y z\n"));
    std::string xcf("gimp xcf v012", 14);
    for (int i = 0; i < 3; ++i) xcf += std::string("\0\0\0\4", 4);
    xcf += std::string(64, '\0');
    pvtool::Schreiben(quellen / "layers.xcf", OutsideText(xcf));
    ASSERT_FALSE(pvtool::Ausfuehren({"/usr/bin/convert", "xcf:" + (quellen / "layers.xcf").string(),
                                     "tiff:" + (quellen / "judge.tif").string()}));
    const pvtest::ConverterRun lauf =
        pvtest::RunConverter(kOutsideExamples / "save-as-png.actions",
                             {(quellen / "broken.fig").string(), (quellen / "layers.xcf").string()},
                             fs::path(root_) / "pictures");
    EXPECT_EQ(lauf.status, 1) << lauf.out;
    EXPECT_EQ(lauf.out.find("not in a format"), std::string::npos) << lauf.out;
    EXPECT_NE(lauf.out.find("error: The file broken.fig cannot be read: fig2dev could not convert it"),
              std::string::npos) << lauf.out;
    EXPECT_NE(lauf.out.find("error: The file layers.xcf cannot be read: it is an XCF file of version 12"),
              std::string::npos) << lauf.out;
    // A file GIMP 2.10 saved (version 11), on which ImageMagick runs out of
    // memory: the version is named, not the memory.
    const fs::path gimp = quellen / "gimp.xcf";
    fs::copy_file(std::string(PV_FIXTURES_DIR) + "/images/gimp-2.10-layers.xcf", gimp);
    const pvtest::ConverterRun echt =
        pvtest::RunConverter(kOutsideExamples / "save-as-png.actions", {gimp.string()}, fs::path(root_) / "pictures");
    EXPECT_EQ(echt.status, 1) << echt.out;
    EXPECT_NE(echt.out.find("error: The file gimp.xcf cannot be read: it is an XCF file of version 11 (GIMP 2.10 or later)"),
              std::string::npos) << echt.out;
    EXPECT_EQ(echt.out.find("memory"), std::string::npos) << echt.out;
}

}  // namespace
