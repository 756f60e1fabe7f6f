// The Cursor Manager (current cursor, black-and-white, colour, theme and
// image cursors, visibility) and the icon calls ('cicn', icon families).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/ImageFiles.h"
#include "platform/graphics/image_test_support.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Icons.h"

using pv::ui::CursorKind;
using pv::ui::CurrentCursor;
using pvtest::Put16;
using pvtest::Put32;

namespace {

class CursorsIcons : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetSleepDisabled(true);
        pv::ui::detail::ResetCursors();
    }
    void TearDown() override {
        pv::ui::detail::ResetCursors();
        pv::ui::driver::Reset();
    }
};

// A 'crsr' written field by field as classic tools store it: the 96-byte
// record, a 50-byte pixel map, 8-bit pixels (16 x 16) and the colour table.
// Pixel (h, v) has index (h + v) % colours; the mask covers the left half.
std::vector<UInt8> ColourCursorBytes(const std::vector<UInt32>& colours, short hotV, short hotH) {
    std::vector<UInt8> out;
    Put16(out, 0x8001);
    Put32(out, 96);        // pixel map
    Put32(out, 96 + 50);   // pixels
    Put32(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    for (int i = 0; i < 16; ++i) Put16(out, 0x8000);  // black-and-white image: the left column
    for (int i = 0; i < 16; ++i) Put16(out, 0xFF00);  // mask: the left half
    Put16(out, UInt32(UInt16(hotV)));
    Put16(out, UInt32(UInt16(hotH)));
    Put32(out, 0);
    Put32(out, 0);
    // Pixel map: row bytes 16 flagged, bounds, version, pack, resolutions,
    // type, size 8, one component of 8 bits, plane bytes, table offset, reserved.
    Put32(out, 0);
    Put16(out, 0x8010);
    for (int v : {0, 0, 16, 16}) Put16(out, UInt32(v));
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, 72u << 16);
    Put32(out, 72u << 16);
    Put16(out, 0);
    Put16(out, 8);
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);
    Put32(out, 96 + 50 + 256);
    Put32(out, 0);
    for (int v = 0; v < 16; ++v)
        for (int h = 0; h < 16; ++h) out.push_back(UInt8((h + v) % colours.size()));
    Put32(out, 0);
    Put16(out, 0);
    Put16(out, UInt32(colours.size() - 1));
    for (std::size_t i = 0; i < colours.size(); ++i) {
        Put16(out, UInt32(i));
        Put16(out, ((colours[i] >> 16) & 0xFF) * 0x101);
        Put16(out, ((colours[i] >> 8) & 0xFF) * 0x101);
        Put16(out, (colours[i] & 0xFF) * 0x101);
    }
    return out;
}

std::vector<UInt8> ResourceBytes(ResType type, SInt16 id) {
    Handle h = GetResource(type, id);
    if (!h) return {};
    return std::vector<UInt8>(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
}

// The rows of a black-and-white art picture as image and mask words.
void ArtRows(const std::vector<std::string>& art, UInt16 data[], UInt16 mask[]) {
    for (std::size_t v = 0; v < art.size(); ++v) {
        data[v] = mask[v] = 0;
        for (int h = 0; h < 16; ++h) {
            const char c = art[v][std::size_t(h)];
            if (c == 'X' || c == '^') data[v] |= UInt16(0x8000 >> h);
            if (c == 'X' || c == 'o') mask[v] |= UInt16(0x8000 >> h);
        }
    }
}

}  // namespace

TEST_F(CursorsIcons, ThemeCursorsAndVisibility) {
    InitCursor();
    pv::ui::CursorInfo c = CurrentCursor();
    EXPECT_EQ(c.kind, CursorKind::theme);
    EXPECT_EQ(c.theme, kThemeArrowCursor);
    EXPECT_EQ(c.setCount, 1u);

    EXPECT_EQ(SetThemeCursor(kThemeWatchCursor), noErr);
    EXPECT_EQ(SetAnimatedThemeCursor(kThemeSpinningCursor, 3), noErr);
    c = CurrentCursor();
    EXPECT_EQ(c.theme, kThemeSpinningCursor);
    EXPECT_EQ(c.animationStep, 3u);
    EXPECT_EQ(SetThemeCursor(kThemePoofCursor + 1), themeBadCursorIndexErr);
    EXPECT_EQ(CurrentCursor().theme, kThemeSpinningCursor);
    EXPECT_EQ(CurrentCursor().setCount, 3u);

    // Hiding nests; a show too many does not make the level negative.
    HideCursor();
    HideCursor();
    ShowCursor();
    EXPECT_EQ(CurrentCursor().hideLevel, 1);
    SetThemeCursor(kThemeIBeamCursor);  // a new cursor keeps the level
    EXPECT_EQ(CurrentCursor().hideLevel, 1);
    ShowCursor();
    ShowCursor();
    EXPECT_EQ(CurrentCursor().hideLevel, 0);
    HideCursor();
    InitCursor();  // shows it again
    EXPECT_EQ(CurrentCursor().hideLevel, 0);

    // Obscured until the mouse moves.
    ObscureCursor();
    EXPECT_TRUE(CurrentCursor().obscured);
    pv::ui::driver::MoveMouse(Point{200, 300});
    EventRecord e;
    GetNextEvent(everyEvent, &e);
    EXPECT_FALSE(CurrentCursor().obscured);
}

TEST_F(CursorsIcons, BlackAndWhiteCursorsFromResources) {
    CursHandle numbered = GetCursor(182);
    ASSERT_NE(numbered, nullptr);
    UInt16 data[16], mask[16];
    // The first rows of the numbered cursor's art (a framed label).
    ArtRows({"XXXXXXXXXXXXXXXX", "XooooooooooooooX"}, data, mask);
    EXPECT_EQ(UInt16((**numbered).data[0]), data[0]);
    EXPECT_EQ(UInt16((**numbered).mask[0]), mask[0]);
    EXPECT_EQ(UInt16((**numbered).data[1]), data[1]);
    EXPECT_EQ(UInt16((**numbered).mask[1]), mask[1]);
    EXPECT_EQ((**numbered).hotSpot.h, 7);
    EXPECT_EQ((**numbered).hotSpot.v, 12);
    // The same handle comes back, its record already in memory form.
    EXPECT_EQ(GetCursor(182), numbered);
    EXPECT_EQ(UInt16((**numbered).data[0]), data[0]);

    SetCursor(*numbered);
    pv::ui::CursorInfo c = CurrentCursor();
    EXPECT_EQ(c.kind, CursorKind::blackWhite);
    EXPECT_EQ(c.resourceID, 182);
    EXPECT_EQ(c.data[1], data[1]);
    EXPECT_EQ(c.hotSpot.v, 12);

    // A record of the caller's own has no resource id; the copy is taken at once.
    Cursor own = **numbered;
    own.data[5] = 0x1234;
    SetCursor(&own);
    own.data[5] = 0;
    EXPECT_EQ(CurrentCursor().resourceID, -1);
    EXPECT_EQ(CurrentCursor().data[5], 0x1234);
    Cursor arrow;
    EXPECT_EQ(GetQDGlobalsArrow(&arrow), &arrow);
    EXPECT_EQ(arrow.hotSpot.h, 1);
    EXPECT_NE(arrow.mask[5], 0);

    EXPECT_EQ(GetCursor(31000), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    SetCursor(nullptr);
    EXPECT_EQ(CurrentCursor().data[5], 0x1234);

    // A cursor resource too short for its fields is refused.
    pvgraf::ScopedResourceFile file({{FourCC("CURS"), {{900, "", 0, std::vector<UInt8>(67, 0xFF)}}}});
    EXPECT_EQ(GetCursor(900), nullptr);
}

TEST_F(CursorsIcons, ColourCursors) {
    const std::vector<UInt32> colours = {0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<UInt8> good = ColourCursorBytes(colours, 3, 4);
    std::vector<UInt8> badBounds = good;
    badBounds[96 + 10] = 0;
    badBounds[96 + 11] = 17;  // 17 rows
    std::vector<UInt8> badDepth = good;
    badDepth[96 + 33] = 3;    // 3 bits a pixel
    std::vector<UInt8> badMap = good;
    pvtest::Set32(badMap, 2, 5000);
    std::vector<UInt8> badTable = good;
    pvtest::Set32(badTable, 96 + 42, 100000);
    pvgraf::ScopedResourceFile file({{FourCC("crsr"),
                                      {{700, "", 0, good},
                                       {701, "", 0, std::vector<UInt8>(good.begin(), good.begin() + 95)},
                                       {702, "", 0, std::vector<UInt8>(good.begin(), good.end() - 9)},
                                       {703, "", 0, badBounds},
                                       {704, "", 0, badDepth},
                                       {705, "", 0, badMap},
                                       {706, "", 0, badTable}}}});
    CCrsrHandle cursor = GetCCursor(700);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ((**cursor).crsrType, SInt16(0x8001));
    EXPECT_EQ((**cursor).crsrHotSpot.v, 3);
    EXPECT_EQ((**cursor).crsrHotSpot.h, 4);
    EXPECT_EQ((**(**cursor).crsrMap).pixelSize, 32);
    SetCCursor(cursor);
    DisposeCCursor(cursor);  // the current cursor keeps its own copy
    const pv::ui::CursorInfo c = CurrentCursor();
    EXPECT_EQ(c.kind, CursorKind::colour);
    EXPECT_EQ(c.resourceID, 700);
    ASSERT_TRUE(c.hasColour);
    for (int v = 0; v < 16; ++v)
        for (int h = 0; h < 16; ++h) {
            const UInt32 rgb = colours[std::size_t(h + v) % colours.size()];
            const UInt32 alpha = h < 8 ? 0xFF000000u : 0;
            ASSERT_EQ(c.colour[v][h], alpha | rgb) << h << "," << v;
        }
    EXPECT_EQ(c.mask[0], 0xFF00);
    EXPECT_EQ(c.data[0], 0x8000);

    for (SInt16 id : {701, 702, 703, 704, 705, 706, 707}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(GetCCursor(id), nullptr);
    }
    SetCCursor(nullptr);
    DisposeCCursor(nullptr);
    EXPECT_EQ(CurrentCursor().resourceID, 700);
}

TEST_F(CursorsIcons, ImageCursorsAreReferenceCounted) {
    auto* image = new CGImage;
    image->width = 32;
    image->height = 24;
    image->pixels.assign(32 * 24 * 4, 0xFF);
    EXPECT_EQ(pv::ui::NewImageCursor(nullptr, 0, 0), nullptr);
    pv::ui::ImageCursor* cursor = pv::ui::NewImageCursor(image, 5, 6);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(image->references, 2);
    pv::ui::SetImageCursor(cursor);
    pv::ui::SetImageCursor(cursor);  // the same again
    pv::ui::ReleaseImageCursor(cursor);  // the creator lets go; the current cursor holds on
    pv::ui::CursorInfo c = CurrentCursor();
    EXPECT_EQ(c.kind, CursorKind::image);
    EXPECT_EQ(c.image, image);
    EXPECT_EQ(c.imageHotX, 5);
    EXPECT_EQ(c.imageHotY, 6);
    EXPECT_EQ(image->references, 2);
    InitCursor();  // replacing it frees the cursor and its image reference
    EXPECT_EQ(image->references, 1);
    CGImageRelease(image);
}

TEST_F(CursorsIcons, ColourIconsFromResources) {
    // 'cicn' 553: the size toggle of the progress dialog, a grey triangle
    // with a dark outline on a transparent ground.
    CIconHandle icon = GetCIcon(553);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(pv::ui::LastIconError(), noErr);
    EXPECT_EQ((**icon).iconPMap.bounds.right, 16);
    EXPECT_EQ((**icon).iconPMap.pixelSize, 8);
    const auto* px = reinterpret_cast<const UInt8*>(*(**icon).iconData);
    const auto pixel = [&](int h, int v) {
        const UInt8* p = px + (v * 16 + h) * 4;
        return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
    };
    EXPECT_EQ(pixel(5, 7), 0xFF8C8C8Cu);  // inside the triangle
    EXPECT_EQ(pixel(3, 7), 0xFF404040u);  // its outline
    EXPECT_EQ(pixel(0, 0) >> 24, 0u);     // outside the mask

    {  // Drawn twice as large: the ground stays as it was.
        pvgraf::ScopedWorld port(40, 40, 0x00FF00);
        const Rect r{4, 4, 36, 36};
        PlotCIcon(&r, icon);
        EXPECT_EQ(port.rgb(4 + 11, 4 + 15), 0x8C8C8Cu);
        EXPECT_EQ(port.rgb(4 + 7, 4 + 15), 0x404040u);
        EXPECT_EQ(port.rgb(5, 5), 0x00FF00u);
        EXPECT_EQ(port.rgb(37, 20), 0x00FF00u);
    }
    DisposeCIcon(icon);
    DisposeCIcon(nullptr);

    EXPECT_EQ(GetCIcon(31000), nullptr);
    EXPECT_EQ(pv::ui::LastIconError(), resNotFound);
    // The same icon cut short at every part is refused without reading past it.
    const std::vector<UInt8> bytes = ResourceBytes(FourCC("cicn"), 553);
    ASSERT_GT(bytes.size(), 200u);
    std::vector<pvtest::TestResource> cut;
    for (std::size_t keep : {std::size_t(0), std::size_t(49), std::size_t(81), std::size_t(90), std::size_t(120),
                             std::size_t(150), bytes.size() - 1})
        cut.push_back({SInt16(800 + cut.size()), "", 0, std::vector<UInt8>(bytes.begin(), bytes.begin() + long(keep))});
    std::vector<UInt8> hugeBounds = bytes;
    pvtest::Set16(hugeBounds, 10, 5000);  // bottom far beyond the data
    cut.push_back({SInt16(800 + cut.size()), "", 0, hugeBounds});
    pvgraf::ScopedResourceFile file({{FourCC("cicn"), cut}});
    for (const auto& r : cut) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(GetCIcon(r.id), nullptr);
        EXPECT_EQ(pv::ui::LastIconError(), paramErr);
    }
}

TEST_F(CursorsIcons, IconFamiliesByID) {
    // Family 900: a black large icon with a full mask and a small one that
    // is white inside a mask of its left half; 901 has only a small icon.
    std::vector<UInt8> large(256, 0);
    std::fill(large.begin(), large.end(), 0xFF);
    std::vector<UInt8> small(64, 0);
    for (int v = 0; v < 16; ++v) small[std::size_t(32 + v * 2)] = 0xFF;  // mask: left 8 columns
    pvgraf::ScopedResourceFile file({{FourCC("ICN#"), {{900, "", 0, large}}},
                                     {FourCC("ics#"), {{900, "", 0, small}, {901, "", 0, small}}}});
    {
        pvgraf::ScopedWorld port(50, 40, 0x00FF00);
        const Rect r{0, 0, 32, 32};
        EXPECT_EQ(PlotIconID(&r, kAlignNone, kTransformNone, 900), noErr);
        EXPECT_EQ(port.rgb(0, 0), 0x000000u);
        EXPECT_EQ(port.rgb(31, 31), 0x000000u);
        EXPECT_EQ(port.rgb(33, 5), 0x00FF00u);
        // A wider rectangle centres a square; the small member below 32.
        const Rect wide{0, 0, 16, 48};
        EXPECT_EQ(PlotIconID(&wide, kAlignAbsoluteCenter, kTransformNone, 900), noErr);
        EXPECT_EQ(port.rgb(16, 3), 0xFFFFFFu);
        EXPECT_EQ(port.rgb(25, 3), 0x000000u);  // right of the mask: the large icon drawn before
        EXPECT_EQ(port.rgb(40, 3), 0x00FF00u);
        const Rect right{20, 0, 36, 48};
        EXPECT_EQ(PlotIconID(&right, kAlignRight, kTransformSelected, 900), noErr);
        EXPECT_EQ(port.rgb(33, 25), 0x7F7F7Fu);  // white darkened by the selection
        EXPECT_EQ(port.rgb(41, 25), 0x00FF00u);  // outside the small mask
    }
    {  // Only a small member: drawn scaled into a large rectangle.
        pvgraf::ScopedWorld port(32, 32, 0x00FF00);
        const Rect r{0, 0, 32, 32};
        EXPECT_EQ(PlotIconID(&r, kAlignNone, kTransformDisabled, 901), noErr);
        EXPECT_EQ(port.rgb(3, 3), 0xFFFFFFu);  // white lightened stays white
        EXPECT_EQ(port.rgb(20, 3), 0x00FF00u);
        EXPECT_EQ(PlotIconID(&r, kAlignNone, kTransformNone, 902), resNotFound);
        EXPECT_EQ(PlotIconID(nullptr, kAlignNone, kTransformNone, 900), paramErr);
    }
}
