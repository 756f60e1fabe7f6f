// The picture forms of the resource compiler ('.art' files of cursors, icons
// and digit glyphs), compiled by pvrescomp as the build does and read back
// through the Cursor Manager and the icon calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvIconFamily.h"
#include "platform/graphics/image_test_support.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Icons.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

// The folder gives the resource type, with '#' written as "%23", and the leading number of the
// name gives the id: "ICN%23/304.art" is read back as 'ICN#' 304. The pointers are borrowed, so
// the strings must live until Compile returns.
struct ArtFile {
    const char* folder;
    const char* name;
    const char* text;
};

// Compiles the files into <folder>/out.rsrc; true when pvrescomp succeeds.
bool Compile(const pvgraf::TempFolder& folder, const std::vector<ArtFile>& files) {
    // Each call starts from an empty source tree. Without this, a bad picture from one call would
    // still be there in the next and make it fail too.
    fs::remove_all(folder.Path("res"));
    for (const ArtFile& f : files) {
        fs::create_directories(folder.Path(std::string("res/") + f.folder));
        const std::string text = f.text;
        pvgraf::WriteBytes(folder.Path(std::string("res/") + f.folder + "/" + f.name),
                           std::vector<UInt8>(text.begin(), text.end()));
    }
    std::vector<UInt8> out;
    // The tool's output is collected but not looked at; callers judge by the result and by
    // out.rsrc.
    return pvgraf::RunTool({std::string(PV_BINARY_DIR) + "/pvrescomp", folder.Path("res"), folder.Path("out.rsrc")},
                           out);
}

// Keeps the compiled file open for one scope. Declare it after the TempFolder, so that it is
// destroyed, and the file closed, before the folder object goes.
class OpenedFile {
public:
    explicit OpenedFile(const std::string& path) {
        FSRef ref;
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(pv::files::PathToRef(path, ref), noErr);
        EXPECT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &refNum_), noErr);
    }
    ~OpenedFile() {
        if (refNum_ != kResFileNotOpened) CloseResFile(refNum_);
        // Makes the application's resource file current again, so later lookups do not depend on
        // which file this test had opened.
        UseResFile(pv::res::ApplicationResFile());
    }

private:
    ResFileRefNum refNum_ = kResFileNotOpened;
};

std::string Rows(int count, const std::string& row) {
    std::string s;
    for (int i = 0; i < count; ++i) s += row + "\n";
    return s;
}

// Copies a resource out of the current resource file, which is the one OpenedFile has just opened;
// Get1Resource does not search further. A missing resource gives an empty vector, so check the
// size before indexing.
std::vector<UInt8> Bytes(ResType type, SInt16 id) {
    Handle h = Get1Resource(type, id);
    if (!h) return {};
    return {reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h)};
}

}  // namespace

TEST(IconForms, CompiledPicturesReadBack) {
    pvgraf::TempFolder folder;
    const std::string cursor = "# a test cursor\nhotspot 2 3\n" + Rows(1, "Xo.^............") + Rows(15, "................");
    // Colour pictures name further letters with key lines, a letter and its RRGGBB value. The hot
    // spot is horizontal first, so "15 0" is the last legal column of the top row.
    const std::string colourCursor = "hotspot 15 0\nkey R FF0000\nkey g 008000\n" + Rows(1, "RRgg..XXoo......") +
                                     Rows(15, "................");
    const std::string icon = "key R FF0000\nkey B 0000FF\nRRB.\nBBB.\nX.oR\n";
    const std::string iconList = Rows(1, std::string(32, 'X')) + Rows(31, std::string(16, 'o') + std::string(16, '.'));
    // The c_str() of the temporary 'SICN' string stays valid because the temporary lives to the
    // end of the full expression, which includes the Compile call.
    ASSERT_TRUE(Compile(folder, {{"CURS", "300-Test.art", cursor.c_str()},
                                 {"crsr", "301.art", colourCursor.c_str()},
                                 {"cicn", "302.art", icon.c_str()},
                                 {"SICN", "303.art", (Rows(16, "X..............X") + Rows(16, "................")).c_str()},
                                 {"ICN%23", "304.art", iconList.c_str()},
                                 {"ZAHL", "305.art",
                                  "XXX .X. XXX XXX X.X XXX XXX XXX XXX XXX\n"
                                  "X.X XX. ..X ..X X.X X.. X.. ..X X.X X.X\n"
                                  "X.X .X. XXX XXX XXX XXX XXX ..X XXX XXX\n"
                                  "X.X .X. X.. ..X ..X ..X X.X ..X X.X ..X\n"
                                  "XXX XXX XXX XXX ..X XXX XXX ..X XXX XXX\n"}}));
    OpenedFile file(folder.Path("out.rsrc"));

    // 'CURS': image X and ^, mask X and o, hot spot (v 3, h 2).
    std::vector<UInt8> curs = Bytes(FourCC("CURS"), 300);
    // 32 bytes of image, 32 bytes of mask and two 16-bit hot spot numbers make 68. The numbers are
    // big-endian, so the small values 3 and 2 sit in bytes 65 and 67.
    ASSERT_EQ(curs.size(), 68u);
    EXPECT_EQ(curs[0], 0x90);   // X . . ^
    EXPECT_EQ(curs[32], 0xC0);  // X o
    EXPECT_EQ(curs[64 + 1], 3);
    EXPECT_EQ(curs[66 + 1], 2);

    CCrsrHandle colour = GetCCursor(301);
    ASSERT_NE(colour, nullptr);
    SetCCursor(colour);
    // Disposed before the cursor is looked at: the current cursor must keep its pixels and mask
    // without the handle that set it.
    DisposeCCursor(colour);
    const pv::ui::CursorInfo c = pv::ui::CurrentCursor();
    EXPECT_EQ(c.colour[0][0], 0xFFFF0000u);
    EXPECT_EQ(c.colour[0][2], 0xFF008000u);
    EXPECT_EQ(c.colour[0][6], 0xFF000000u);
    EXPECT_EQ(c.colour[0][8], 0xFFFFFFFFu);
    // For a clear pixel just the alpha byte counts, so the colour beneath is not compared.
    EXPECT_EQ(c.colour[0][4] >> 24, 0u);
    EXPECT_EQ(c.mask[0], 0xF3C0);  // R R g g . . X X o o
    EXPECT_EQ(c.data[0], 0xF300);  // the dark colours: red, green and black
    EXPECT_EQ(c.hotSpot.h, 15);
    pv::ui::detail::ResetCursors();

    CIconHandle ci = GetCIcon(302);
    ASSERT_NE(ci, nullptr);
    EXPECT_EQ((**ci).iconPMap.bounds.right, 4);
    EXPECT_EQ((**ci).iconPMap.bounds.bottom, 3);
    {
        // The background is a colour the icon does not use, so a pixel still 0x123456 was skipped
        // by the mask. The target rectangle has the icon's own 4 by 3 size, which leaves scaling
        // out of the test.
        pvgraf::ScopedWorld port(4, 3, 0x123456);
        const Rect r{0, 0, 3, 4};
        PlotCIcon(&r, ci);
        EXPECT_EQ(port.rgb(0, 0), 0xFF0000u);
        EXPECT_EQ(port.rgb(2, 0), 0x0000FFu);
        EXPECT_EQ(port.rgb(3, 0), 0x123456u);
        EXPECT_EQ(port.rgb(0, 2), 0x000000u);
        EXPECT_EQ(port.rgb(1, 2), 0x123456u);
        EXPECT_EQ(port.rgb(2, 2), 0xFFFFFFu);
    }
    DisposeCIcon(ci);

    // Two pictures of 16 rows, 2 bytes a row, stacked in one file: 2 * 16 * 2 = 64.
    EXPECT_EQ(Bytes(FourCC("SICN"), 303).size(), 64u);
    EXPECT_EQ(Bytes(FourCC("SICN"), 303)[0], 0x80);
    EXPECT_EQ(Bytes(FourCC("SICN"), 303)[1], 0x01);
    const std::vector<UInt8> list = Bytes(FourCC("ICN#"), 304);
    // A 32 by 32 image of 4 bytes a row takes 128 bytes and its mask, from offset 128, another
    // 128. Byte 4 of either half begins row 1.
    ASSERT_EQ(list.size(), 256u);
    EXPECT_EQ(list[0], 0xFF);        // row 0 black
    EXPECT_EQ(list[4], 0x00);        // row 1 white
    EXPECT_EQ(list[128 + 4], 0xFF);  // mask of row 1: the left half
    EXPECT_EQ(list[128 + 6], 0x00);
    const std::vector<UInt8> digits = Bytes(FourCC("ZAHL"), 305);
    // Ten digits of 3 by 5 pixels, each packed into 16 bits row by row with the top bit left
    // clear. Digit n starts at byte 2 * n, and '1' is 0 010 110 010 010 111 = 0x2C97.
    ASSERT_EQ(digits.size(), 20u);
    EXPECT_EQ((digits[16] << 8) | digits[17], 0x7BEF);  // 8: XXX X.X XXX X.X XXX
    EXPECT_EQ((digits[2] << 8) | digits[3], 0x2C97);    // 1: .X. XX. .X. .X. XXX
}

TEST(IconForms, MistakesStopTheCompiler) {
    pvgraf::TempFolder folder;
    const std::string good = "hotspot 0 0\n" + Rows(16, "................");
    // A correct picture must compile first; otherwise a missing tool or a wrong path would make
    // each refusal below pass for the wrong reason.
    ASSERT_TRUE(Compile(folder, {{"CURS", "1.art", good.c_str()}}));
    const std::string noHotSpot = Rows(16, "................");
    const std::string shortRow = "hotspot 0 0\n" + Rows(15, "................") + "...\n";
    const std::string badChar = "hotspot 0 0\n" + Rows(15, "................") + "...............Z\n";
    // A 16-pixel cursor has columns 0 to 15, so 16 is the first value out of range.
    const std::string hotSpotOut = "hotspot 16 0\n" + Rows(16, "................");
    const std::string lateKeyword = Rows(16, "................") + "hotspot 0 0\n";
    const std::string noKey = "hotspot 0 0\n" + Rows(16, "..............QQ");
    // The text is held by reference, so the strings above must be named variables that outlive the
    // loop, not temporaries.
    struct Bad {
        const char* folder;
        const std::string& text;
    };
    for (const Bad& b : {Bad{"CURS", noHotSpot}, Bad{"CURS", shortRow}, Bad{"CURS", badChar}, Bad{"CURS", hotSpotOut},
                         Bad{"CURS", lateKeyword}, Bad{"crsr", noKey}}) {
        SCOPED_TRACE(std::string(b.folder) + ": " + b.text.substr(0, 20));
        EXPECT_FALSE(Compile(folder, {{b.folder, "2.art", b.text.c_str()}}));
    }
    // One mistake of shape for each remaining form: two digits and one row where ten digits of
    // five rows belong, a row of 4 pixels where 16 are needed, and rows of unequal length.
    EXPECT_FALSE(Compile(folder, {{"ZAHL", "3.art", "XXX XXX\n"}}));
    EXPECT_FALSE(Compile(folder, {{"SICN", "4.art", "X...\n"}}));
    EXPECT_FALSE(Compile(folder, {{"cicn", "5.art", "XX\nXXX\n"}}));
}

// 'icns': one square picture becomes the family's 24-bit element (run-length
// coded), its 8-bit mask and the black-and-white icon with its mask; the
// family reads back to the same pixels.
TEST(IconForms, IconFamilyReadsBack) {
    pvgraf::TempFolder folder;
    std::string art = "key R FF0000\n";
    // Row 1 mixes black, white and clear pixels between solid red rows, so the run-length coding
    // meets both long runs and changing values.
    for (int v = 0; v < 16; ++v) art += v == 0 ? "RRRRRRRRRRRRRRRR\n" : v == 1 ? "XoXo............\n" : std::string(16, 'R') + "\n";
    ASSERT_TRUE(Compile(folder, {{"icns", "4000.art", art.c_str()}}));
    OpenedFile file(folder.Path("out.rsrc"));
    const std::vector<UInt8> family = Bytes(FourCC("icns"), 4000);
    // An icon family begins with an 8-byte header of type and length; anything longer holds at
    // least some element data.
    ASSERT_GT(family.size(), 8u);
    std::vector<pv::ui::IconRefImage> images;
    std::vector<OSType> types;
    ASSERT_TRUE(PrvDecodeIconFamilyImages(family.data(), family.size(), images, types));
    EXPECT_EQ(types, (std::vector<OSType>{FourCC("ics#"), FourCC("is32"), FourCC("s8mk")}));
    // Three elements but one image: the 24-bit colours and the 8-bit mask are joined into one set
    // of ARGB pixels.
    ASSERT_EQ(images.size(), 1u);
    ASSERT_EQ(images[0].side, 16);
    const auto px = [&](int h, int v) { return images[0].argb[std::size_t(v * 16 + h)]; };
    EXPECT_EQ(px(0, 0), 0xFFFF0000u);
    EXPECT_EQ(px(0, 1), 0xFF000000u);
    EXPECT_EQ(px(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(px(5, 1) >> 24, 0u);
    EXPECT_EQ(px(15, 15), 0xFFFF0000u);
    // A picture that is no square of a family size is refused.
    EXPECT_FALSE(Compile(folder, {{"icns", "4001.art", "XX\nXX\n"}}));
}
