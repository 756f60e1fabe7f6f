// Slices: slice files written and read back (REV.2 and the older REV.1),
// the bounds a damaged or hostile file meets, the HTML image map with its
// escaped links, the slice grid, hits on the handles, the arrow keys, drags
// with the mouse, and a slice page shown by a real browser in place.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../windows/image_window_support.h"
#include "formats/core/FormatOptionDialogs.h"
#include "formats/rare/SmallFormatWriters.h"
#include "foundation/Alerts.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/SettingsRecords.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/settings_state.h"
#include "tools/Slices.h"
#include "tools/WindowDrawingHelpers.h"
#include "windows/CloseImage.h"

namespace fs = std::filesystem;

namespace {

using pv::slices::Slicedateilesen;
using pv::slices::Slicedateischreiben;
using pv::slices::Slicezahl;

std::string Text(Handle h) { return h ? std::string(*h, std::size_t(GetHandleSize(h))) : std::string(); }

const Sliceeintrag& Slice(const Bildrec* b, SInt32 i) { return reinterpret_cast<const Sliceeintrag*>(*b->Slices)[i]; }

::testing::AssertionResult RectIs(const Rect& r, SInt16 l, SInt16 t, SInt16 rr, SInt16 bb) {
    if (r.left == l && r.top == t && r.right == rr && r.bottom == bb) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "left, top, right, bottom " << r.left << ", " << r.top << ", " << r.right
                                         << ", " << r.bottom;
}

// The bytes of a slice file: header, count, records.
std::vector<UInt8> Datei(const char* kopf, SInt32 anzahl, const std::vector<std::vector<SInt16>>& rechtecke,
                         std::size_t satz) {
    std::vector<UInt8> v(kopf, kopf + 12);
    for (int i = 0; i < 4; ++i) v.push_back(UInt8(UInt32(anzahl) >> (8 * i)));
    for (const auto& r : rechtecke) {
        std::vector<UInt8> s(satz, 0);
        for (int i = 0; i < 4; ++i) s[2 * i] = UInt8(UInt16(r[i]) & 255), s[2 * i + 1] = UInt8(UInt16(r[i]) >> 8);
        v.insert(v.end(), s.begin(), s.end());
    }
    return v;
}

class Slices : public pvtest::ImageWindowTest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void TearDown() override {
        for (Bildrec* b : made_) Slicesfreigeben(b);
        for (Bildrec* b : plain_) {
            Slicesfreigeben(b);
            PrvDisposeGWorld(&b->Bildgworld);
            DisposePtr(reinterpret_cast<Ptr>(b));
        }
        pv::ui::driver::Reset();
        pv::alerts::AnswerAlertsWith(0);
        ImageWindowTest::TearDown();
    }
    Bildrec* Plain(SInt32 w, SInt32 h) {
        Bildrec* b = pvtest::Testbild(w, h, 32, [](SInt32 x, SInt32 y) { return UInt32(x * 3) << 8 | UInt32(y); });
        plain_.push_back(b);
        return b;
    }
    fs::path Work() {
        const fs::path p = fs::temp_directory_path() /
                           ("pv-slices-" + std::to_string(::getpid()) + "-" +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(p);
        return p;
    }
    std::vector<Bildrec*> plain_;
};

TEST_F(Slices, FilesRoundTripAndOlderFilesReadWithoutTexts) {
    Bildrec* b = Plain(200, 100);
    ASSERT_TRUE(pv::slices::Sliceanhaengen(b, Rect{0, 0, 50, 40}, "http://example.org/a?b=1&c=2", "top left"));
    ASSERT_TRUE(pv::slices::Sliceanhaengen(b, Rect{10, 60, 90, 200}, "", ""));
    const std::vector<UInt8> datei = Slicedateischreiben(b);
    ASSERT_EQ(datei.size(), 1056u);  // 16 + 2 x 520
    EXPECT_EQ(std::string(datei.begin(), datei.begin() + 12), "SLICES REV.2");
    EXPECT_EQ(datei[12], 2);
    // Rectangle top, left, bottom, right little-endian, then the link.
    EXPECT_EQ(datei[16 + 520 + 0], 10);
    EXPECT_EQ(datei[16 + 520 + 2], 60);
    EXPECT_EQ(datei[16 + 8], std::string("http://example.org/a?b=1&c=2").size());

    Bildrec* c = Plain(200, 100);
    ASSERT_EQ(Slicedateilesen(c, datei.data(), datei.size()), 2);
    EXPECT_TRUE(RectIs(Slice(c, 0).rechteck, 0, 0, 40, 50));
    EXPECT_EQ(Text(Slice(c, 0).text2), "http://example.org/a?b=1&c=2");
    EXPECT_EQ(Text(Slice(c, 0).text1), "top left");
    EXPECT_EQ(Slice(c, 1).text1, nullptr);
    EXPECT_EQ(Slice(c, 1).text2, nullptr);
    EXPECT_EQ(Slicedateischreiben(c), datei);

    // The older layout: 16-byte records, no texts.
    Bildrec* d = Plain(200, 100);
    const auto alt = Datei("SLICES REV.1", 2, {{0, 0, 20, 30}, {20, 40, 60, 80}}, 16);
    ASSERT_EQ(Slicedateilesen(d, alt.data(), alt.size()), 2);
    EXPECT_TRUE(RectIs(Slice(d, 1).rechteck, 40, 20, 80, 60));
    EXPECT_EQ(Slice(d, 1).text2, nullptr);
    // Anything else is no slice file.
    const auto fremd = Datei("SLICES REV.3", 1, {{0, 0, 20, 30}}, 520);
    EXPECT_EQ(Slicedateilesen(d, fremd.data(), fremd.size()), -1);
    EXPECT_EQ(Slicedateilesen(d, fremd.data(), 5), -1);
}

TEST_F(Slices, ReadingIsBoundedAndSkipsWhatDoesNotFit) {
    struct Case {
        const char* what;
        SInt32 count;
        std::vector<std::vector<SInt16>> records;  // top, left, bottom, right
        SInt32 want;
    };
    const Case cases[] = {
        {"count far beyond the records", 0x7FFFFFFF, {{0, 0, 10, 10}, {0, 20, 10, 30}}, 2},
        {"negative count", -5, {{0, 0, 10, 10}}, 0},
        {"left at the last column", 1, {{0, 99, 10, 120}}, 0},
        {"top at the last row", 1, {{49, 0, 70, 10}}, 0},
        {"reaching before the image", 1, {{-5, 0, 10, 10}}, 0},
        {"no area", 1, {{5, 5, 5, 20}}, 0},
        {"overlapping the first", 2, {{0, 0, 20, 20}, {10, 10, 30, 30}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bildrec* b = Plain(100, 50);
        const auto datei = Datei("SLICES REV.2", c.count, c.records, 520);
        EXPECT_EQ(Slicedateilesen(b, datei.data(), datei.size()), c.want);
        EXPECT_EQ(Slicezahl(b), c.want);
    }
    // Cut at the image's right and bottom edges.
    Bildrec* b = Plain(100, 50);
    const auto rand = Datei("SLICES REV.2", 1, {{40, 90, 500, 3000}}, 520);
    ASSERT_EQ(Slicedateilesen(b, rand.data(), rand.size()), 1);
    EXPECT_TRUE(RectIs(Slice(b, 0).rechteck, 90, 40, 100, 50));
    // Never more than 400 slices, however many the file holds.
    Bildrec* voll = Plain(1000, 1000);
    std::vector<std::vector<SInt16>> viele;
    for (SInt16 i = 0; i < 450; ++i) viele.push_back({SInt16(2 * (i / 25)), SInt16(2 * (i % 25)), SInt16(2 * (i / 25) + 1), SInt16(2 * (i % 25) + 1)});
    const auto gross = Datei("SLICES REV.1", 450, viele, 16);
    EXPECT_EQ(Slicedateilesen(voll, gross.data(), gross.size()), 400);
    EXPECT_EQ(voll->Sliceanzahl, 400);
    EXPECT_FALSE(pv::slices::Sliceanhaengen(voll, Rect{900, 900, 910, 910}, "", ""));
}

TEST_F(Slices, ImageMapListsSlicesInOrderWithEscapedLinks) {
    Bildrec* b = Plain(300, 200);
    ASSERT_TRUE(pv::slices::Sliceanhaengen(b, Rect{0, 0, 50, 40}, "a.html?x=1&y=\"2\"><script>", ""));
    ASSERT_TRUE(pv::slices::Sliceanhaengen(b, Rect{60, 100, 90, 300}, "", "no link"));
    EXPECT_EQ(pv::slices::Slicemaptext(b),
              "<MAP NAME=\"navmap\">\r"
              "<AREA SHAPE=RECT COORDS=\"0,0,40,50\" HREF=\"a.html?x=1&amp;y=&quot;2&quot;&gt;&lt;script&gt;\">\r"
              "<AREA SHAPE=RECT COORDS=\"100,60,300,90\" HREF=\"\">\r"
              "</MAP>\r");
    // 400 slices with long links of characters that grow when escaped do
    // not fit: the map stops after the last whole line and stays closed.
    Bildrec* voll = Plain(2000, 2000);
    const std::string lang(255, '&');
    for (SInt16 i = 0; i < 400; ++i)
        ASSERT_TRUE(pv::slices::Sliceanhaengen(voll, Rect{SInt16(4 * (i / 20)), SInt16(4 * (i % 20)),
                                                          SInt16(4 * (i / 20) + 3), SInt16(4 * (i % 20) + 3)},
                                               lang, ""));
    const std::string map = pv::slices::Slicemaptext(voll);
    EXPECT_LE(map.size(), pv::slices::kSlicemaptextgroesse);
    EXPECT_GT(map.size(), pv::slices::kSlicemaptextgroesse - 2000);
    EXPECT_EQ(map.substr(map.size() - 7), "</MAP>\r");
    EXPECT_EQ(map.find("&&"), std::string::npos);
}

TEST_F(Slices, GridCutsTheImageAndTheDialogRaisesSmallValues) {
    Bildrec* b = Plain(250, 120);
    pv::slices::Slicegitter(b, 100, 50);
    ASSERT_EQ(Slicezahl(b), 9);
    EXPECT_TRUE(RectIs(Slice(b, 0).rechteck, 0, 0, 100, 50));
    EXPECT_TRUE(RectIs(Slice(b, 2).rechteck, 200, 0, 250, 50));   // last column 50 wide
    EXPECT_TRUE(RectIs(Slice(b, 8).rechteck, 200, 100, 250, 120)); // last row 20 high

    // Through the dialog: 3 is stored and used as 5.
    Bildrec* c = MakeImage(200, 150, 20, 10, 1.0, [](SInt32, SInt32) { return pvtest::Rgb8(1, 2, 3); });
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) {
        for (SInt16 item : {SInt16(5), SInt16(6)}) {
            DialogItemType art = 0;
            Handle h = nullptr;
            Rect r{};
            GetDialogItem(d, item, &art, &h, &r);
            SetDialogItemText(h, Str255("3"));
        }
    });
    Createdslicedimage(c);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(G_origingParameterPtr->Editdefaultslicewidth, 5);
    EXPECT_EQ(G_origingParameterPtr->Editdefaultsliceheight, 5);
    EXPECT_EQ(Slicezahl(c), 8);
    EXPECT_TRUE(c->Bildveraendert);
}

// The frames drawn in the window: every slice with its corner handles, the
// current one with the edge handles as well, and the reference point as a
// cross; drawing them twice takes them away again.
TEST_F(Slices, FramesMarkTheCurrentSliceAndTheReferencePoint) {
    Bildrec* b = MakeImage(300, 200, 100, 80, 1.0, [](SInt32, SInt32) { return pvtest::Rgb8(255, 255, 255); });
    ASSERT_TRUE(pv::slices::Sliceanhaengen(b, Rect{10, 10, 40, 50}, "", ""));
    ASSERT_TRUE(pv::slices::Sliceanhaengen(b, Rect{10, 60, 40, 90}, "", ""));
    b->Sliceaktuell = 1;
    b->Slicereferenzgesetzt = true;
    b->Slicereferenzh = 30;
    b->Slicereferenzv = 60;
    auto fenster = [&](SInt16 v, SInt16 h) {
        Rect r{v, h, SInt16(v + 1), SInt16(h + 1)};
        Zielrechteckfuerbildfenster(b, r);
        return Point{r.top, r.left};
    };
    // The frames are drawn in a grey pattern: a dark pixel next to the point.
    auto dunkel = [&](Point p) {
        for (SInt16 dv = -1; dv <= 1; ++dv)
            for (SInt16 dh = -1; dh <= 1; ++dh)
                if ((Pixel(b->Bildfenster, p.h + dh, p.v + dv).red >> 8) < 128) return true;
        return false;
    };
    // Just inside the middle of each slice's top edge, and the cross's centre.
    const Point mitte0 = fenster(13, 30), mitte1 = fenster(13, 75), kreuz = fenster(59, 29);
    ASSERT_FALSE(dunkel(mitte0));
    ASSERT_FALSE(dunkel(kreuz));
    Sliceframeszeichnen(b);
    EXPECT_FALSE(dunkel(mitte0));
    EXPECT_TRUE(dunkel(mitte1));
    EXPECT_TRUE(dunkel(kreuz));
    // The cross's arms, three pixels wide, reach from 7 before the point to
    // 8 past it each way, and no further.
    const Point punkt = fenster(60, 30);
    const struct {
        SInt16 dh, dv;
        bool dunkel;
    } arme[] = {{-6, 0, true},  {-12, 0, false}, {8, 0, true},  {13, 0, false},
                {0, -6, true},  {0, -12, false}, {0, 8, true},  {0, 13, false}};
    for (const auto& a : arme)
        EXPECT_EQ(dunkel(Point{SInt16(punkt.v + a.dv), SInt16(punkt.h + a.dh)}), a.dunkel) << a.dh << "," << a.dv;
    Sliceframeszeichnen(b);
    EXPECT_FALSE(dunkel(mitte1));
    EXPECT_FALSE(dunkel(kreuz));
}

TEST_F(Slices, HandlesAreHitAndTheArrowKeysMoveWithoutOverlap) {
    Bildrec* b = MakeImage(300, 200, 100, 80, 2.0, [](SInt32, SInt32) { return pvtest::Rgb8(9, 9, 9); });
    ASSERT_TRUE(pv::slices::Sliceanhaengen(b, Rect{10, 10, 40, 50}, "", ""));
    ASSERT_TRUE(pv::slices::Sliceanhaengen(b, Rect{10, 60, 40, 90}, "", ""));
    b->Sliceaktuell = 1;
    Rect w = Slice(b, 0).rechteck;
    Zielrechteckfuerbildfenster(b, w);
    const SInt16 mh = SInt16((w.left + w.right - 7) / 2 + 3), mv = SInt16((w.top + w.bottom - 7) / 2 + 3);
    struct Case {
        Point at;
        SInt16 part;
    };
    const Case cases[] = {
        {{SInt16(w.top + 1), SInt16(w.left + 1)}, 0},     {{SInt16(w.bottom - 2), SInt16(w.left + 1)}, 1},
        {{SInt16(w.top + 1), SInt16(w.right - 2)}, 2},    {{SInt16(w.bottom - 2), SInt16(w.right - 2)}, 3},
        {{SInt16(w.top + 1), mh}, 7},                     {{SInt16(w.bottom - 2), mh}, 8},
        {{mv, SInt16(w.left + 1)}, 5},                    {{mv, SInt16(w.right - 2)}, 6},
        {{mv, SInt16(w.left + 20)}, 4},
    };
    for (const Case& c : cases) {
        SInt16 teil = -1;
        SInt32 index = -1;
        EXPECT_TRUE(Klickinvorhandenenslice(b, c.at, teil, index, true)) << c.part;
        EXPECT_EQ(teil, c.part);
        EXPECT_EQ(index, 0);
    }
    SInt16 teil = -1;
    SInt32 index = -1;
    EXPECT_FALSE(Klickinvorhandenenslice(b, Point{SInt16(w.bottom + 30), SInt16(w.right + 30)}, teil, index, false));
    EXPECT_EQ(b->Sliceaktuell, 1);
    EXPECT_TRUE(Klickinvorhandenenslice(b, cases[8].at, teil, index, false));
    EXPECT_EQ(b->Sliceaktuell, 0);

    // Right into the neighbour: refused. Up against the edge: it shrinks.
    Moveslice(b, 0, 15);
    EXPECT_TRUE(RectIs(Slice(b, 0).rechteck, 10, 10, 50, 40));
    Moveslice(b, 0, 5);
    EXPECT_TRUE(RectIs(Slice(b, 0).rechteck, 15, 10, 55, 40));
    Moveslice(b, -15, 0);
    EXPECT_TRUE(RectIs(Slice(b, 0).rechteck, 15, 0, 55, 25));
    Moveslice(b, -100, 0);  // nothing would be left: it stays
    EXPECT_TRUE(RectIs(Slice(b, 0).rechteck, 15, 0, 55, 25));
    b->Sliceaktuell = 7;  // no current slice: nothing moves
    Moveslice(b, 1, 1);
    EXPECT_TRUE(RectIs(Slice(b, 0).rechteck, 15, 0, 55, 25));
}

TEST_F(Slices, DragsMakeAndMoveSlicesThatNeverOverlap) {
    Bildrec* b = MakeImage(300, 200, 100, 80, 2.0, [](SInt32, SInt32) { return pvtest::Rgb8(9, 9, 9); });
    ASSERT_TRUE(pv::slices::Sliceanhaengen(b, Rect{0, 50, 40, 70}, "", ""));
    auto Fenster = [&](SInt32 x, SInt32 y) {
        Rect r{SInt16(y), SInt16(x), SInt16(y), SInt16(x)};
        Zielrechteckfuerbildfenster(b, r);
        return Point{r.top, r.left};
    };
    auto Global = [&](Point p) {
        SetPortWindowPort(b->Bildfenster);
        LocalToGlobal(&p);
        return p;
    };
    auto Ziehen = [&](Point von, Point nach, EventModifiers mod = 0) {
        pv::ui::driver::Drag(Global(von), Global(nach), mod, 4);
        EventRecord e{};
        ASSERT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
        Werkzeugsliceaendern(b, von, e, false, (mod & cmdKey) != 0, false);
        while (WaitNextEvent(mUpMask | mDownMask, &e, 0, nullptr)) {
        }
    };
    // A new slice dragged from (5, 5) towards (60, 30) stops at the other
    // slice's left edge; the link dialog answers OK and leaves it empty.
    Ziehen(Fenster(5, 5), Fenster(60, 30));
    ASSERT_EQ(Slicezahl(b), 2);
    EXPECT_TRUE(RectIs(Slice(b, 1).rechteck, 5, 5, 50, 30));
    EXPECT_EQ(b->Sliceaktuell, 1);
    EXPECT_TRUE(b->Bildveraendert);
    // Moving it into the first one leaves it where it started; moving it
    // down is fine.
    Ziehen(Fenster(20, 20), Fenster(60, 20));
    EXPECT_TRUE(RectIs(Slice(b, 1).rechteck, 5, 5, 50, 30));
    Ziehen(Fenster(20, 20), Fenster(20, 60));
    EXPECT_TRUE(RectIs(Slice(b, 1).rechteck, 5, 45, 50, 70));
    // The right edge handle moves only that edge.
    Rect w = Slice(b, 1).rechteck;
    Zielrechteckfuerbildfenster(b, w);
    const Point rechts{SInt16((w.top + w.bottom) / 2), SInt16(w.right - 3)};
    Ziehen(rechts, Point{rechts.v, SInt16(rechts.h + 40)});
    EXPECT_TRUE(RectIs(Slice(b, 1).rechteck, 5, 45, 70, 70));
    // Command-click beside the slices marks the reference point.
    Ziehen(Fenster(90, 5), Fenster(90, 5), cmdKey);
    EXPECT_TRUE(b->Slicereferenzgesetzt);
    EXPECT_EQ(b->Slicereferenzh, 90);
    EXPECT_EQ(b->Slicereferenzv, 5);
    EXPECT_EQ(Slicezahl(b), 2);
}

TEST_F(Slices, FileCommandsSaveOpenAndRefuseOtherFiles) {
    Bildrec* b = Plain(120, 90);
    ASSERT_TRUE(pv::slices::Sliceanhaengen(b, Rect{0, 0, 30, 40}, "x.html", "a"));
    const fs::path ordner = Work();
    FSSpec spec{};
    ASSERT_EQ(pv::files::PathToSpec((ordner / "saved.slices").string(), spec), fnfErr);
    pvtool::Schreiben(ordner / "saved.slices", Slicedateischreiben(b));
    ASSERT_EQ(pv::files::PathToSpec((ordner / "saved.slices").string(), spec), noErr);
    Bildrec* c = Plain(120, 90);
    EXPECT_EQ(Openslicefile(spec, c), noErr);
    EXPECT_EQ(Slicezahl(c), 1);
    EXPECT_TRUE(c->Bildveraendert);
    // Another file is refused with message 119 and changes nothing.
    pvtool::Schreiben(ordner / "other.txt", std::vector<UInt8>{'h', 'e', 'l', 'l', 'o'});
    ASSERT_EQ(pv::files::PathToSpec((ordner / "other.txt").string(), spec), noErr);
    Bildrec* d = Plain(120, 90);
    EXPECT_NE(Openslicefile(spec, d), noErr);
    EXPECT_EQ(Slicezahl(d), 0);
    EXPECT_FALSE(d->Bildveraendert);
    // Delete all asks first: Cancel keeps them, the second button removes them.
    pv::alerts::AnswerAlertsWith(1);
    Deleteallslices(c);
    EXPECT_EQ(Slicezahl(c), 1);
    pv::alerts::AnswerAlertsWith(2);
    Deleteallslices(c);
    EXPECT_EQ(Slicezahl(c), 0);
    EXPECT_EQ(c->Slices, nullptr);
    fs::remove_all(ordner);
}

// The page written for the slices, opened in a headless Chromium: the
// screenshot shows the image put together again, pixel for pixel, wherever
// the cell images went: beside the page, into the folder named after the
// image, into the slice folder, or beside the page again for a slice folder
// text that would lead out of the page's folder.
TEST_F(Slices, SlicePageShowsTheImageInPlaceInABrowser) {
    const char* chromium = "/usr/bin/chromium";
    if (!pvtool::Vorhanden(chromium)) GTEST_SKIP() << "chromium is not installed";
    const SInt32 w = 120, h = 90;
    Bildrec* b = pvtest::Testbild(w, h, 32, [](SInt32 x, SInt32 y) {
        return UInt32((x * 2) & 255) << 16 | UInt32((y * 3) & 255) << 8 | UInt32(((x / 10 + y / 10) * 40) & 255);
    });
    plain_.push_back(b);
    pv::slices::Slicegitter(b, 50, 40);
    ASSERT_EQ(Slicezahl(b), 9);
    // One slice with a link (the cell then sits inside an anchor).
    Sliceeintrag& e = reinterpret_cast<Sliceeintrag*>(*b->Slices)[4];
    e.text2 = NewHandle(11);
    std::memcpy(*e.text2, "next.html?a", 11);
    b->Dateivorhanden = true;
    struct Ablage {
        const char* was;
        bool dateiname;          // "save slice use filename as path"
        const char* ordnertext;  // the slice folder text
        const char* bilderin;    // where the cell images must be, from the page's folder
        const char* bildname = "scene.png";  // the image's file, in UTF-8
    };
    // A name outside Mac Roman, too long for it: the image's file is known by
    // a stand-in name, and its folder takes the whole name.
    const std::string lang = "\xD0\xA1\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0 am Meer mit der ganzen Familie und allen Nachbarn.png";
    const std::string langordner = lang.substr(0, lang.size() - 4) + "\xC6\x92";
    const Ablage ablagen[] = {{"beside the page", false, "", "."},
                              {"in the folder named after the image", true, "", "scene\xC6\x92"},
                              {"in the folder named after an image with an accent", true, "",
                               "Caf\xC3\xA9 Nr. 2\xC6\x92", "Caf\xC3\xA9 Nr. 2.png"},
                              {"in the folder named after a long name", true, "", langordner.c_str(), lang.c_str()},
                              {"in the slice folder", false, "cells", "cells"},
                              {"beside the page for a folder outside it", false, "../cells", "."}};
    Parameterrec& p = *G_origingParameterPtr;
    p.Saveonlysliceimages = 0;
    p.Savesliceformat = 1;  // PNG cells: lossless
    const Str255 alt[3] = {G_prefstrptr->str[kSliceordnerslot], G_prefstrptr->str[kSlicepraefixslot],
                           G_prefstrptr->str[kSlicehintergrundslot]};
    const fs::path arbeit = Work();
    for (const Ablage& a : ablagen) {
        SCOPED_TRACE(a.was);
        const fs::path ordner = arbeit / "page";
        fs::remove_all(ordner);
        fs::create_directories(ordner);
        FSSpec ziel{};
        pv::files::PathToSpec((ordner / "page.html").string(), ziel);
        {
            // The image's file, so that its FSSpec is the one an open gives.
            const fs::path bilddatei = arbeit / "images" / a.bildname;
            fs::create_directories(bilddatei.parent_path());
            pvtool::Schreiben(bilddatei.string(), std::vector<UInt8>{1});
            ASSERT_EQ(pv::files::PathToSpec(bilddatei.string(), b->Dateispec), noErr);
        }
        p.Savesliceusefilenameaspath = a.dateiname ? 1 : 0;
        G_prefstrptr->str[kSliceordnerslot] = Str255(a.ordnertext);
        G_prefstrptr->str[kSlicepraefixslot] = Str255("part_");
        G_prefstrptr->str[kSlicehintergrundslot] = Str255("#FF00FF");
        const bool ok = Sliceeinpacken(b, b->Bildgworld, w, h, ziel, 1, nullptr);
        for (int i = 0; i < 3; ++i)
            G_prefstrptr->str[i == 0 ? kSliceordnerslot : i == 1 ? kSlicepraefixslot : kSlicehintergrundslot] = alt[i];
        ASSERT_TRUE(ok);
        EXPECT_TRUE(fs::exists(ordner / a.bilderin / "space.gif"));
        EXPECT_FALSE(fs::exists(arbeit / "cells")) << "nothing is written outside the page's folder";

        const fs::path shot = arbeit / "shot.png";
        fs::remove(shot);
        pvtest::ProcessOptions o;
        o.out = pvtest::Stream::Null();
        o.err = pvtest::Stream::Null();
        o.judgeInputs = {(ordner / "page.html").string()};
        for (const auto& f : fs::recursive_directory_iterator(ordner))
            if (f.path().extension() == ".png" || f.path().extension() == ".gif") o.judgeInputs.push_back(f.path().string());
        o.judgeOutputs = {shot.string()};
        const auto r = pvtest::RunProcess({chromium, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                                           "--force-device-scale-factor=1", "--window-size=400,300",
                                           "--user-data-dir=" + (arbeit / "profile").string(),
                                           "--screenshot=" + shot.string(), "file://" + (ordner / "page.html").string()},
                                          o);
        ASSERT_TRUE(fs::exists(shot)) << r.status;
        // The page's background is magenta; what is not magenta is the image.
        std::string geometrie;
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, shot.string(), "-bordercolor", "#FF00FF", "-border", "1",
                                        "-trim", "-format", "%w %h %X %Y", "info:"},
                                       &geometrie));
        int gw = 0, gh = 0, gx = 0, gy = 0;
        ASSERT_EQ(std::sscanf(geometrie.c_str(), "%d %d %d %d", &gw, &gh, &gx, &gy), 4) << geometrie;
        EXPECT_EQ(gw, w);
        EXPECT_EQ(gh, h);
        const fs::path ausschnitt = arbeit / "cut.png";
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, shot.string(), "-crop",
                                        std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(gx - 1) + "+" +
                                            std::to_string(gy - 1),
                                        "+repage", ausschnitt.string()}));
        const pvtest::Rgbabild gesehen = pvtest::ImageMagickRgba(ausschnitt, arbeit);
        const pvtest::Rgbabild quelle{w, h, pvtest::Rgbapixel(b)};
        EXPECT_EQ(pvtest::Abweichung(gesehen, quelle, false), 0);
    }
    fs::remove_all(arbeit);
}

}  // namespace
