// A box of the big preview: where its histogram, EXIF texts, 100-percent
// view and reduced image go, and what is drawn there.
#include <gtest/gtest.h>

#include "bridges/PrvGWorld.h"
#include "browser/BigPreviewSlot.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"

namespace {

// Checks the layout of one preview box, first as pure arithmetic and then as pixels. Two tests
// pass boxes, image sizes and flags to Slotgeometrieberechnen and compare the returned rectangles.
// The last one fills a slot record, lets Bpreviewslotzeichnen draw it in a headless window, and
// reads back both the rectangles stored in the record and the colours on screen.
Rect SlotBox(SInt16 width, SInt16 height) { return Rect{10, 10, SInt16(10 + height), SInt16(10 + width)}; }

TEST(BigPreviewSlot, HistogramWidthAndTextsFollowTheBox) {
    const auto narrow = pv::browser::Slotgeometrieberechnen(SlotBox(300, 400), 800, 600, true, false, 1, false, -1, -1);
    EXPECT_TRUE(narrow.histogramm);
    // 258 is one column for each of the 256 levels plus a one-pixel edge on either side.
    EXPECT_EQ(narrow.histogrammrect.right - narrow.histogrammrect.left, 258);
    EXPECT_EQ(narrow.histogrammrect.bottom - narrow.histogrammrect.top, 60);
    EXPECT_FALSE(narrow.exiftexte);
    // 380 and 381 pin the exact width at which the EXIF texts appear.
    EXPECT_FALSE(pv::browser::Slotgeometrieberechnen(SlotBox(380, 400), 800, 600, true, false, 1, false, -1, -1).exiftexte);
    EXPECT_TRUE(pv::browser::Slotgeometrieberechnen(SlotBox(381, 400), 800, 600, true, false, 1, false, -1, -1).exiftexte);
    // The close box lies 5 pixels inside the histogram's inside; the image starts 62 pixels lower.
    EXPECT_EQ(narrow.histogrammbox.left, narrow.histogrammrect.left + 6);
    EXPECT_EQ(narrow.histogrammbox.right - narrow.histogrammbox.left, 9);
    // 11 is the box top 10 plus its one-pixel edge; the image may start lower because it is
    // centred in the height that remains.
    EXPECT_GE(narrow.bildrect.top, 11 + 62);
}

TEST(BigPreviewSlot, TwoSlotsAreSquaresAndTheHundredPercentViewIsCentred) {
    const auto two = pv::browser::Slotgeometrieberechnen(SlotBox(600, 300), 300, 300, false, false, 2, false, -1, -1);
    EXPECT_EQ(two.bildrect.right - two.bildrect.left, two.bildrect.bottom - two.bildrect.top);
    // The height limits the size: 300 less two edge pixels is 298, which leaves 300 of the 598
    // inner pixels to split, so left is 161.
    EXPECT_EQ(two.bildrect.right - two.bildrect.left, 298);
    EXPECT_EQ(two.bildrect.left, 10 + 1 + (598 - 298) / 2);
    // An image smaller than the view is shown whole, centred in it.
    const auto small = pv::browser::Slotgeometrieberechnen(SlotBox(400, 300), 100, 50, false, true, 1, false, -1, -1);
    EXPECT_EQ(small.quellrect.left, 0);
    EXPECT_EQ(small.quellrect.right, 100);
    EXPECT_EQ(small.hundertrect.right - small.hundertrect.left, 100);
    EXPECT_EQ(small.hundertrect.left - small.hundertrahmen.left - 1, (small.hundertrahmen.right - small.hundertrahmen.left - 2 - 100) / 2);
    // A stored position is kept when the part fits there, else the part is centred.
    const auto kept = pv::browser::Slotgeometrieberechnen(SlotBox(400, 300), 2000, 1000, false, true, 1, false, 10, 20);
    EXPECT_EQ(kept.quellrect.left, 10);
    EXPECT_EQ(kept.quellrect.top, 20);
    // Only the horizontal position fails here: from 1900 just 100 image columns remain, fewer than
    // the part is wide.
    const auto past = pv::browser::Slotgeometrieberechnen(SlotBox(400, 300), 2000, 1000, false, true, 1, false, 1900, 20);
    const SInt32 w = past.quellrect.right - past.quellrect.left;
    EXPECT_EQ(past.quellrect.left, (2000 - w) / 2);
    // The part is framed where it lies on the reduced image.
    EXPECT_GT(kept.markierung.right, kept.markierung.left);
    EXPECT_GE(kept.markierung.left, kept.bildrect.left);
    EXPECT_LE(kept.markierung.bottom, kept.bildrect.bottom);
}

TEST(BigPreviewSlot, DrawsTheImageHistogramAndRecordsItsRectangles) {
    pv::ui::driver::Reset();
    pv::ui::SetSleepDisabled(true);
    Rect content{100, 100, 500, 600};
    WindowRef window = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window), noErr);
    ShowWindow(window);
    Browserrec browser;
    browser.Browserfenster = window;
    browser.Bigpreviewanzahl = 1;
    browser.Zeigehistogramm = true;
    Bpreviewslot& s = browser.Bpreviewslots[0];
    // Same size as the window's content, 500 by 400, but in local coordinates starting at 0.
    s.Box = Rect{0, 0, 400, 500};
    ASSERT_EQ(PrvNewGWorld(&s.Bild, 200, 100, 32, nullptr), 0);
    {
        // The base address is used only while this lock lives; the inner block ends it before
        // drawing starts.
        pv::bridges::GWorldLock lock(s.Bild);
        UInt8* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(s.Bild));
        for (SInt32 y = 0; y < 100; ++y)
            for (SInt32 x = 0; x < 200; ++x) {
                // Rows are stepped by the reported row bytes, which may exceed 200 * 4.
                UInt8* px = base + y * PrvGetRowBytes(s.Bild) + x * 4;
                px[0] = 255, px[1] = 0, px[2] = 0, px[3] = 255;  // blue
            }
    }
    s.Histogramm1.assign(256, 0);
    s.Histogramm2.assign(256, 0);
    s.Histogramm3.assign(256, 0);
    // 20000 is 200 * 100, every pixel at the top level, so the only bar stands at the far right.
    s.Histogramm3[255] = 20000;
    Bpreviewslotzeichnen(&browser, window, 0);
    EXPECT_EQ(s.Grenzrect.right - s.Grenzrect.left, 200);
    // The record's Grenzrect holds the reduced image, whereas its Bildrect belongs to the
    // 100-percent view. Here top is 63 + (336 - 100) / 2 = 181.
    EXPECT_EQ(s.Grenzrect.top, 0 + 1 + 62 + (400 - 2 - 62 - 100) / 2);
    EXPECT_EQ(s.Histogrammbox.right - s.Histogrammbox.left, 9);
    EXPECT_TRUE(s.Bildrect.left == 0 && s.Bildrect.right == 0) << "no 100-percent view";
    // GetCPixel reads from the current port, so the window must be made current first.
    SetPortWindowPort(window);
    RGBColor c{};
    GetCPixel(SInt16((s.Grenzrect.left + s.Grenzrect.right) / 2), SInt16((s.Grenzrect.top + s.Grenzrect.bottom) / 2), &c);
    EXPECT_LT(c.red, 0x1000);
    EXPECT_GT(c.blue, 0xF000);
    // The histogram's inside is black except where its bars rise.
    GetCPixel(SInt16(s.Histogrammbox.right + 20), SInt16(s.Histogrammbox.bottom + 5), &c);
    EXPECT_LT(c.red, 0x1000);
    EXPECT_LT(c.blue, 0x1000);
    PrvDisposeGWorld(&s.Bild);
    DisposeWindow(window);
    pv::ui::driver::Reset();
}

}  // namespace
