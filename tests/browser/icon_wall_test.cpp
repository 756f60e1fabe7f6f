// The icon wall: tiles named in base two with tabs and spaces, placed at
// their position, blank tiles skipped, and walls of more than 4,096 tiles
// refused before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "browser/IconWall.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"

namespace {

using pvtest::FileSandbox;

std::string Name(SInt32 n) { return std::string(Iconwandname(n).view()); }

TEST(IconWallNames, TabsAndSpacesSpellTheTileNumber) {
    EXPECT_EQ(Name(0), std::string(12, '\t'));
    EXPECT_EQ(Name(1), std::string(11, '\t') + " ");
    EXPECT_EQ(Name(4095), std::string(12, ' '));
    EXPECT_EQ(Name(2048 + 2), " " + std::string(9, '\t') + " \t");
}

class IconWall : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        prefs_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Saveiconwandx = 100;
        p.Saveiconwandy = 50;
        p.Saveiconwandwhite = 0;
        p.Saveiconwand4bit = 1;
        p.Savefinderpicturewithicns = 1;
        p.Saveignoretransparenyforicon = 0;
        FileSandbox::Mkdir(box_.Path("work/wall"));
    }
    void TearDown() override {
        PrvDisposeGWorld(&gw_);
        *G_origingParameterPtr = prefs_;
    }
    // A white image with a black square in the tile at row 1, column 2
    // (when it has one) and black in the first tile.
    GWorldPtr Bild(SInt32 w, SInt32 h) {
        EXPECT_EQ(PrvNewGWorld(&gw_, w, h, 32, nullptr), noErr);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const bool schwarz = (x < 8 && y < 8) || (x >= 64 && x < 70 && y >= 32 && y < 40);
                pvtest::Rohwertsetzen(gw_, x, y, schwarz ? 0 : 0x00FFFFFF);
            }
        return gw_;
    }
    std::vector<std::string> Dateien() {
        std::vector<std::string> namen;
        for (const auto& e : std::filesystem::directory_iterator(box_.Path("work/wall")))
            if (e.path().filename().string().rfind("._", 0) != 0) namen.push_back(e.path().filename().string());
        std::sort(namen.begin(), namen.end());
        return namen;
    }
    FileSandbox box_;
    Parameterrec prefs_{};
    GWorldPtr gw_ = nullptr;
};

TEST_F(IconWall, TilesArePlacedAndBlankOnesSkipped) {
    const FSSpec ziel = FileSandbox::Spec(box_.Path("work/wall/picture"));
    ASSERT_TRUE(Iconwandeinpacken(nullptr, Bild(70, 40), 70, 40, ziel, 1, nullptr));
    // 3 x 2 tiles; only tile 0 and tile 5 (row 1, column 2) have black.
    std::vector<std::string> erwartet{Name(0), Name(5)};
    std::sort(erwartet.begin(), erwartet.end());
    ASSERT_EQ(Dateien(), erwartet);
    FSSpec kachel{};
    ASSERT_EQ(FSMakeFSSpec(ziel.vRefNum, ziel.parID, Iconwandname(5), &kachel), noErr);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&kachel, &info), noErr);
    EXPECT_EQ(info.fdLocation.h, 164);
    EXPECT_EQ(info.fdLocation.v, 82);
    EXPECT_NE(info.fdFlags & kHasCustomIcon, 0);
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&kachel, fsRdPerm);
    ASSERT_NE(ref, -1);
    UseResFile(ref);
    const std::pair<const char*, Size> typen[] = {{"icns", 6960}, {"icl8", 1024}, {"icl4", 512}, {"ICN#", 256}};
    for (const auto& [typ, laenge] : typen) {
        Handle h = Get1Resource(OSType(UInt32(UInt8(typ[0])) << 24 | UInt32(UInt8(typ[1])) << 16 |
                                       UInt32(UInt8(typ[2])) << 8 | UInt8(typ[3])),
                                -16455);
        ASSERT_NE(h, nullptr) << typ;
        EXPECT_EQ(GetHandleSize(h), laenge) << typ;
        if (std::string(typ) == "ICN#") {
            // Columns 64..69 are x 0..5 of the tile, rows 32..39 its rows 0..7:
            // the first byte holds six black pixels; the padding is white.
            EXPECT_EQ(UInt8((*h)[0]), 0xFC);
            EXPECT_EQ(UInt8((*h)[4 * 8]), 0x00);
            EXPECT_EQ(UInt8((*h)[128]), 0xFF);  // mask: opaque
        }
        ReleaseResource(h);
    }
    CloseResFile(ref);
    UseResFile(vorher);

    G_origingParameterPtr->Saveiconwandwhite = 1;
    ASSERT_TRUE(Iconwandeinpacken(nullptr, gw_, 70, 40, ziel, 1, nullptr));
    EXPECT_EQ(Dateien().size(), 6u);
}

TEST_F(IconWall, MoreThan4096TilesAreRefused) {
    // 65 x 64 tiles: one row of tiles too many for distinct names.
    const FSSpec ziel = FileSandbox::Spec(box_.Path("work/wall/huge"));
    PrvNewGWorld(&gw_, 65 * 32, 64 * 32, 32, nullptr);
    ASSERT_NE(gw_, nullptr);
    G_origingParameterPtr->Miscverboseconsole = 1;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Iconwandeinpacken(nullptr, gw_, 65 * 32, 64 * 32, ziel, 1, nullptr));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("(ALRTOK): 1947 "), std::string::npos) << out;
    EXPECT_TRUE(Dateien().empty());
}

}  // namespace
