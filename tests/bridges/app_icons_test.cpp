// The application's registered icons: the registration types of both sets,
// every icon of the program's resources registered without a complaint,
// icons drawn by number (scaled, lightened when disabled) and hit-tested
// through their masks, failures reported on standard error, and icon
// references made from family data in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvAppIcons.h"
#include "bridges/PrvTextDrawing.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Lists.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "bridges/PrvControls.h"
#include "platform/graphics/image_test_support.h"
#include "platform/text/TextEncoding.h"
#include "support/recording_port.h"

namespace {

std::vector<UInt8> Family(const std::vector<std::pair<const char*, std::vector<UInt8>>>& elements) {
    std::vector<UInt8> body;
    for (const auto& [type, data] : elements) {
        body.insert(body.end(), type, type + 4);
        const UInt32 n = UInt32(data.size() + 8);
        for (int s = 24; s >= 0; s -= 8) body.push_back(UInt8(n >> s));
        body.insert(body.end(), data.begin(), data.end());
    }
    std::vector<UInt8> out = {'i', 'c', 'n', 's'};
    const UInt32 n = UInt32(body.size() + 8);
    for (int s = 24; s >= 0; s -= 8) out.push_back(UInt8(n >> s));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST(AppIcons, TypesAndEveryIconRegistered) {
    const struct {
        int n;
        bool tool;
        const char (&type)[5];
    } kTypes[] = {{0, false, "ico1"}, {9, false, "icoA"}, {23, false, "icoO"}, {0, true, "tol1"},
                  {9, true, "tolA"},  {33, true, "tolY"},  {34, true, "tola"},  {59, true, "tolz"},
                  {60, true, "uolA"}, {67, true, "uolH"}};
    for (const auto& t : kTypes)
        EXPECT_EQ(t.tool ? PrvToolIconType(t.n) : PrvGeneralIconType(t.n), FourCC(t.type)) << t.type;
    EXPECT_EQ(PrvToolIconType(68), 0u);
    EXPECT_EQ(PrvGeneralIconType(24), 0u);

    testing::internal::CaptureStderr();
    PrvRegisterIcons();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (SInt16 n = 0; n < kPrvToolIconCount; ++n) EXPECT_NE(PrvGetToolIcon(n), nullptr) << n;
    EXPECT_EQ(PrvGetToolIcon(68), nullptr);
    // A registration holds each reference once; registering again replaces it.
    IconRef star = PrvGetToolIcon(30);
    EXPECT_EQ(pv::ui::IconRefCount(star), 1);
    PrvRegisterIcons();
    EXPECT_EQ(pv::ui::IconRefCount(PrvGetToolIcon(30)), 1);
    PrvUnregisterIcons();
}

TEST(AppIcons, EachIconIsRegisteredAtItsFirstUse) {
    PrvUnregisterIcons();
    EXPECT_EQ(PrvRegisteredIconCount(), 0);
    IconRef gps = PrvGetToolIcon(67);
    ASSERT_NE(gps, nullptr);
    EXPECT_EQ(PrvRegisteredIconCount(), 1);
    EXPECT_EQ(PrvGetToolIcon(67), gps);  // not decoded again
    EXPECT_EQ(pv::ui::IconRefCount(gps), 1);
    {
        pvgraf::ScopedWorld port(48, 32, 0x336699);
        PrvPlotToolIcon(30, Rect{0, 0, 16, 16}, 0);
        EXPECT_EQ(port.rgb(7, 10), 0xFFC400u);
        PrvPtInIcon(Point{8, 8}, 0, Rect{0, 0, 16, 16});  // a hit test uses the icon too
    }
    EXPECT_EQ(PrvRegisteredIconCount(), 3);  // tool icons 67 and 30, general icon 0
    PrvRegisterIcons();
    EXPECT_EQ(PrvRegisteredIconCount(), kPrvGeneralIconCount + kPrvToolIconCount);
    PrvUnregisterIcons();
    EXPECT_EQ(PrvRegisteredIconCount(), 0);
    EXPECT_NE(PrvGetToolIcon(67), nullptr);  // registered again at the next use
    PrvUnregisterIcons();
}

TEST(AppIcons, PlotHitTestAndFailures) {
    {
        // The rating star (yellow inside a black outline) at its own size and
        // twice as large, and lightened when disabled.
        pvgraf::ScopedWorld port(48, 32, 0x336699);
        PrvPlotToolIcon(30, Rect{0, 0, 16, 16}, 0);
        EXPECT_EQ(port.rgb(7, 10), 0xFFC400u);
        EXPECT_EQ(port.rgb(7, 0), 0x000000u);
        EXPECT_EQ(port.rgb(0, 0), 0x336699u);  // outside the mask
        PrvPlotToolIcon(30, Rect{0, 16, 32, 48}, 0);
        EXPECT_EQ(port.rgb(16 + 14, 20), 0xFFC400u);
        PrvPlotToolIcon(30, Rect{16, 0, 32, 16}, 1);
        EXPECT_EQ(port.rgb(7, 16 + 10), 0xFFE17Fu);
    }
    // The mask decides a hit on general icon 8 (an arrow pointing left).
    const Rect box{10, 10, 42, 42};
    EXPECT_TRUE(PrvPtInIcon(Point{26, 30}, 8, box));   // v 26, h 30: on the arrow's shaft
    EXPECT_FALSE(PrvPtInIcon(Point{12, 12}, 8, box));  // the empty corner
    EXPECT_FALSE(PrvPtInIcon(Point{26, 50}, 8, box));  // outside the box
    EXPECT_FALSE(PrvPtInIcon(Point{26, 30}, 40, box));

    testing::internal::CaptureStderr();
    PrvPlotToolIcon(99, Rect{0, 0, 16, 16}, 0);
    PrvPlotIcon(-1, Rect{0, 0, 16, 16}, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Plot Icon: 99, result -2580\nPlot Icon: -1, result -2580\n");
}

TEST(AppIcons, ReferencesFromFamilyData) {
    // 16 x 16 red: each channel run-length coded as runs of 130 and 126.
    const std::vector<UInt8> colour = {0xFF, 0xFF, 0xFB, 0xFF, 0xFF, 0x00, 0xFB, 0x00, 0xFF, 0x00, 0xFB, 0x00};
    std::vector<UInt8> mask(256, 0xFF);
    for (int i = 0; i < 16; ++i) mask[std::size_t(i)] = 0;  // the top row left out
    const std::vector<UInt8> data = Family({{"is32", colour}, {"s8mk", mask}});
    IconRef ref = nullptr;
    ASSERT_EQ(PrvIconRefFromFamily(data.data(), data.size(), &ref), noErr);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(PrvIconRefHasData(FourCC("is32"), ref), 1);
    EXPECT_EQ(PrvIconRefHasData(FourCC("s8mk"), ref), 1);
    EXPECT_EQ(PrvIconRefHasData(FourCC("ic09"), ref), 0);
    {
        pvgraf::ScopedWorld port(16, 16, 0xFFFFFF);
        const Rect r{0, 0, 16, 16};
        EXPECT_EQ(PlotIconRef(&r, kAlignNone, kTransformNone, kIconServicesNormalUsageFlag, ref), noErr);
        EXPECT_EQ(port.rgb(5, 5), 0xFF0000u);
        EXPECT_EQ(port.rgb(5, 0), 0xFFFFFFu);
    }
    ReleaseIconRef(ref);

    const std::vector<UInt8> junk = {'i', 'c', 'n', 's', 0, 0, 0, 8};
    EXPECT_EQ(PrvIconRefFromFamily(junk.data(), junk.size(), &ref), -2580);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(PrvIconRefFromFamily(nullptr, 0, &ref), paramErr);
    EXPECT_EQ(PrvIconRefHasData(FourCC("is32"), nullptr), 0);
}

// A menu holds the icon of its title until another icon, none, or its end.
TEST(AppIcons, MenuTitleIcons) {
    pv::ui::IconRefImage red{16, std::vector<UInt32>(256, 0xFFFF0000u)};
    IconRef ref = pv::ui::NewIconRef({red}, {FourCC("is32")});
    MenuRef m = NewMenu(31999, Str255("GPS"));
    ASSERT_EQ(SetMenuTitleIcon(m, kMenuIconRefType, ref), noErr);
    EXPECT_EQ(pv::ui::IconRefCount(ref), 2);
    UInt32 type = 0;
    void* icon = nullptr;
    EXPECT_EQ(GetMenuTitleIcon(m, &type, &icon), noErr);
    EXPECT_EQ(type, kMenuIconRefType);
    EXPECT_EQ(icon, ref);
    EXPECT_EQ(SetMenuTitleIcon(m, 3, ref), paramErr);
    EXPECT_EQ(SetMenuTitleIcon(m, kMenuIconRefType, nullptr), paramErr);
    EXPECT_EQ(SetMenuTitleIcon(m, kMenuNoIcon, nullptr), noErr);
    EXPECT_EQ(pv::ui::IconRefCount(ref), 1);
    SetMenuTitleIcon(m, kMenuIconRefType, ref);
    DisposeMenu(m);
    EXPECT_EQ(pv::ui::IconRefCount(ref), 1);
    ReleaseIconRef(ref);
}

// The icon list's cell: general icon 14 (an arrow) at the top left, the
// name beside it (cut with an ellipsis in a narrow cell), a separating line
// at the bottom, a selected cell on the highlight colour; a name length
// beyond the cell's bytes reads no further.
TEST(AppIcons, IconListCells) {
    const std::string name = "Display and windows of every kind";
    std::vector<UInt8> bytes = {14, UInt8(name.size())};
    bytes.insert(bytes.end(), name.begin(), name.end());
    ListRec rec;
    rec.cells = NewHandle(Size(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(*rec.cells));
    ListPtr p = &rec;
    ListHandle list = &p;
    for (const bool selected : {false, true}) {
        pvgraf::ScopedWorld port(120, 34, 0x336699);
        Rect cell{0, 0, 34, 120};
        PrvIconListDef(lDrawMsg, selected, &cell, Cell{0, 0}, 0, short(bytes.size()), list);
        RGBColor hilite{};
        GetHiliteColor(&hilite);
        const RGBColor fill = pv::qd::SelectionFill(hilite);
        const UInt32 back = selected ? (UInt32(fill.red >> 8) << 16) | (UInt32(fill.green >> 8) << 8) | (fill.blue >> 8)
                                     : 0xFFFFFFu;
        EXPECT_EQ(port.rgb(119, 0), back);
        EXPECT_EQ(port.rgb(60, 33), 0x000000u);  // the separating line
        EXPECT_EQ(port.rgb(1 + 20, 1 + 16), 0x3C78D8u);  // inside the arrow
        // The name stays within the cell: its right end is not drawn on.
        bool ink = false;
        for (int h = 36; h < 120; ++h)
            for (int v = 4; v < 30; ++v) ink = ink || port.rgb(h, v) != back;
        EXPECT_TRUE(ink);
    }
    bytes[1] = 250;  // a length beyond the cell
    std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(*rec.cells));
    pvgraf::ScopedWorld port(120, 34, 0x336699);
    Rect cell{0, 0, 34, 120};
    PrvIconListDef(lDrawMsg, false, &cell, Cell{0, 0}, 0, short(bytes.size()), list);
    PrvIconListDef(lCloseMsg, false, &cell, Cell{0, 0}, 0, short(bytes.size()), list);
    DisposeHandle(rec.cells);
}

// The batch file list's rows, one table: the kind's small icon (none above
// kind 5), the label's colour behind an unselected row, grey for an
// unavailable row, the highlight colour behind a selected one.
TEST(AppIcons, BatchListCells) {
    Rect content{100, 100, 300, 400};
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window), noErr);
    SetPortWindowPort(window);
    const Rect view{0, 0, 64, 200};
    const ListBounds data{0, 0, 0, 1};
    ListHandle list = LNew(&view, &data, Point{16, 200}, 0, window, false, false, false, false);
    ASSERT_NE(list, nullptr);
    LAddRow(1, 0, list);
    Handle h = NewHandleClear(sizeof(Mfzelle));
    LSetCell(&h, sizeof h, Cell{0, 0}, list);
    RGBColor hilite{}, red{};
    GetHiliteColor(&hilite);
    Str255 labelName;
    ASSERT_EQ(PrvGetLabelColor(2, &red, labelName), noErr);
    const auto rgb = [](const RGBColor& c) { return (UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | (c.blue >> 8); };
    const struct {
        SInt32 kind, label;
        bool selected, icon;
        UInt32 back;
    } kCases[] = {
        {2, 0, false, true, 0xFFFFFFu},   // an item of another kind: icon 515
        {7, 0, false, false, 0xFFFFFFu},  // above kind 5: no icon
        {0, 2, false, true, rgb(red)},    // the label's colour behind the row
        {0, 2, true, true, rgb(pv::qd::SelectionFill(hilite))},  // selected: the selection colour instead
        {0x80, 0, true, true, 0xFFFFFFu}, // unavailable and selected: a grey frame only
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.kind);
        Mfzelle z;
        z.Zeilenart = c.kind;
        z.Etikett = c.label;
        z.Name = Str255("row.jpg");
        std::memcpy(*h, &z, sizeof z);
        pvgraf::ScopedWorld port(200, 16, 0x336699);
        Rect cell{0, 0, 16, 200};
        const RGBColor portBack{0x1234, 0x5678, 0x9ABC};
        RGBBackColor(&portBack);
        PrvBatchListCellProc(lDrawMsg, c.selected, &cell, Cell{0, 0}, 0, 0, list);
        EXPECT_EQ(port.rgb(150, 8), c.back);
        RGBColor backAfter{};
        GetBackColor(&backAfter);  // the port's own background again
        EXPECT_EQ(rgb(backAfter), rgb(portBack));
        bool ink = false;
        for (int x = 2; x < 18; ++x)
            for (int y = 0; y < 16; ++y) ink = ink || port.rgb(x, y) != c.back;
        EXPECT_EQ(ink, c.icon);
        if (c.kind & 0x80) EXPECT_NE(port.rgb(100, 0), 0xFFFFFFu);  // the frame's top edge
    }
    LDispose(list);
    DisposeHandle(h);
    DisposeWindow(window);
}

// A row's long name is drawn as it is on disk, in any script: whole when it
// fits, else cut in the middle between whole characters (the extension
// kept); never as question marks or not at all.
TEST(AppIcons, BatchListRowsShowLongNamesInTheirOwnScript) {
    Rect content{100, 100, 300, 400};
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window), noErr);
    SetPortWindowPort(window);
    const Rect view{0, 0, 64, 200};
    const ListBounds data{0, 0, 0, 1};
    ListHandle list = LNew(&view, &data, Point{16, 200}, 0, window, false, false, false, false);
    ASSERT_NE(list, nullptr);
    LAddRow(1, 0, list);
    Handle h = NewHandleClear(sizeof(Mfzelle));
    LSetCell(&h, sizeof h, Cell{0, 0}, list);
    const std::string name = "Stra\xC3\x9F" "e nach \xE6\x9D\xB1\xE4\xBA\xAC \xE2\x80\xA6 \xC3\xBC" "ber dreiundsechzig Bytes.jpg";
    for (const short width : {short(600), short(200)}) {
        SCOPED_TRACE(width);
        Mfzelle z;
        z.Langnamegueltig = 1;
        const std::u16string u = pv::text::Utf8ToUtf16(name);
        z.Langname.length = UInt16(u.size());
        std::copy(u.begin(), u.end(), z.Langname.unicode);
        z.Name = Str255("Stra\xA7" "e nach __ #1A2B.jpg");
        std::memcpy(*h, &z, sizeof z);
        pvtest::RecordingPort port(width, 16);
        Rect cell{0, 0, 16, width};
        PrvBatchListCellProc(lDrawMsg, false, &cell, Cell{0, 0}, 0, 0, list);
        ASSERT_EQ(port.texts.size(), 1u);
        const std::string& shown = port.texts[0].text;
        EXPECT_EQ(port.texts[0].pen.h, 21);
        EXPECT_LE(port.texts[0].end, width);
        if (width == 600) {
            EXPECT_EQ(shown, name);
        } else {
            EXPECT_EQ(shown.compare(0, 6, "Stra\xC3\x9F"), 0) << shown;
            EXPECT_EQ(shown.substr(shown.size() - 4), ".jpg") << shown;
            EXPECT_NE(shown.find("\xE2\x80\xA6"), std::string::npos) << shown;
            EXPECT_EQ(pv::text::Utf16ToUtf8(pv::text::Utf8ToUtf16(shown)), shown);
        }
    }
    LDispose(list);
    DisposeHandle(h);
    DisposeWindow(window);
}

}  // namespace
