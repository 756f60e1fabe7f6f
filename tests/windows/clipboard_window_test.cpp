// The clipboard window headless: it shows the scrap's picture at its own size
// under the header, a text, or nothing for an empty scrap; a picture wins
// over a text; it follows a new scrap when reloaded; it reopens where it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bridges/PrvGWorld.h"
#include "foundation/Prvgrafik.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Scrap.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "processing/PictHandles.h"
#include "windows/ClipboardWindow.h"
#include "records/WindowRecords.h"

namespace {

// Opens the real clipboard window without a display and checks both the record it fills,
// G_clipboardrec, and the pixels it draws. A test puts data on the scrap through the two helpers,
// calls Clipboardfuerfensterholen(true) so that the window takes it over, and then reads the
// record or samples the screen through Bildschirm. Settings, scrap and driver are shared by the
// whole process, so SetUp and TearDown reset them around a test.
class ClipboardWindow : public testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetScrap();
        pv::ui::SetScreenSize(1440, 900);
        saved_ = *G_origingParameterPtr;
        // Rect lists top, left, bottom, right: this is 400 wide and 300 high at (100, 100).
        G_origingParameterPtr->Clipboardwindowposition = Rect{100, 100, 400, 500};
    }
    void TearDown() override {
        // The window closes before the settings are put back, so whatever closing writes into them
        // is overwritten.
        Clipboardfensterschliessen();
        *G_origingParameterPtr = saved_;
        pv::ui::detail::ResetScrap();
        pv::ui::driver::Reset();
    }
    // A picture of a 20 x 30 buffer in one colour.
    static void Bildaufscrap(const RGBColor& farbe) {
        GWorldPtr gw = nullptr;
        // A failing ASSERT leaves this helper only; the calling test runs on.
        ASSERT_EQ(PrvNewGWorld(&gw, 20, 30, 32, nullptr), noErr);
        CGrafPtr port = nullptr;
        GDHandle gd = nullptr;
        // Port and device are remembered because drawing needs the buffer as current port; both
        // come back after the painting.
        GetGWorld(&port, &gd);
        SetGWorld(gw, nullptr);
        RGBForeColor(&farbe);
        const Rect r{0, 0, 30, 20};
        PaintRect(&r);
        // The foreground colour belongs to the port, so it goes back to black while the buffer is
        // still current.
        ForeColor(blackColor);
        SetGWorld(port, gd);
        Handle h = Picthandleerzeugenpixmap(gw, 0);
        ASSERT_NE(h, nullptr);
        Prvputscrap(SInt32(GetHandleSize(h)), FourCC("PICT"), *h);
        KillPicture(PicHandle(h));
        DisposeGWorld(gw);
    }
    static void Textaufscrap(const std::string& text) { Prvputscrap(SInt32(text.size()), FourCC("TEXT"), text.data()); }
    // h and v count from the top left of the window's content, so a sample does not depend on
    // where the window stands. The redraw and UpdateScreen come first; otherwise the pixel could
    // show the previous content.
    static RGBColor Bildschirm(SInt16 h, SInt16 v) {
        Redrawclipboardfenster(false);
        pv::ui::UpdateScreen();
        Rect aussen{};
        GetWindowBounds(G_clipboardrec.Clipfenster, kWindowContentRgn, &aussen);
        RGBColor c{};
        pv::ui::GetScreenPixel(SInt16(aussen.left + h), SInt16(aussen.top + v), &c);
        return c;
    }

    Parameterrec saved_;
};

TEST_F(ClipboardWindow, ShowsWhatTheScrapHolds) {
    // Empty.
    Clipboardfensteroeffnen();
    ASSERT_NE(G_clipboardrec.Clipfenster, nullptr);
    EXPECT_EQ(G_clipboardrec.Clipinhaltstyp, FourCC("????"));
    EXPECT_EQ(G_clipboardrec.Clipinhalt, nullptr);
    EXPECT_EQ(G_clipboardrec.Clipinhaltsgroesse, 0);

    // A text.
    Prvzeroscrap();
    Textaufscrap("Hello clipboard, a text that wraps in the window.");
    Clipboardfuerfensterholen(true);
    EXPECT_EQ(G_clipboardrec.Clipinhaltstyp, FourCC("TEXT"));
    // The length of the string without a terminating zero, as Textaufscrap passes text.size().
    EXPECT_EQ(G_clipboardrec.Clipinhaltsgroesse, 49);
    ASSERT_NE(G_clipboardrec.Clipinhalt, nullptr);
    EXPECT_EQ(std::memcmp(*G_clipboardrec.Clipinhalt, "Hello", 5), 0);

    // A picture and a text: the picture, drawn at its size under the header.
    Prvzeroscrap();
    Bildaufscrap(RGBColor{0xFFFF, 0, 0});
    Textaufscrap("beside the picture");
    Clipboardfuerfensterholen(true);
    EXPECT_EQ(G_clipboardrec.Clipinhaltstyp, FourCC("PICT"));
    EXPECT_GT(G_clipboardrec.Clipinhaltsgroesse, 10);
    Rect rahmen{};
    QDGetPictureBounds(PicHandle(G_clipboardrec.Clipinhalt), &rahmen);
    EXPECT_EQ(rahmen.right - rahmen.left, 20);
    // Column 10 is the middle of the 20 picture columns; column 60 below is on the same row but
    // past the right edge.
    const RGBColor innen = Bildschirm(10, 40);
    EXPECT_GT(innen.red, 0xF000);
    EXPECT_LT(innen.green, 0x1000);
    // Green tells the two apart: it is full in white and zero in the picture's red.
    const RGBColor daneben = Bildschirm(60, 40);
    EXPECT_GT(daneben.green, 0xF000) << "white beside the picture";

    // The scrap changes: the reload follows it.
    Prvzeroscrap();
    Bildaufscrap(RGBColor{0, 0, 0xFFFF});
    Clipboardfuerfensterholen(true);
    const RGBColor blau = Bildschirm(10, 40);
    EXPECT_GT(blau.blue, 0xF000);
    EXPECT_LT(blau.red, 0x1000);

    // Emptied again: nothing but the header.
    Prvzeroscrap();
    Clipboardfuerfensterholen(true);
    EXPECT_EQ(G_clipboardrec.Clipinhaltstyp, FourCC("????"));
}

TEST_F(ClipboardWindow, ReopensWhereItWas) {
    Clipboardfensteroeffnen();
    ASSERT_NE(G_clipboardrec.Clipfenster, nullptr);
    MoveWindow(G_clipboardrec.Clipfenster, 220, 180, false);
    Clipboardgroessesetzen(250, 150);
    Rect vorher{};
    GetWindowBounds(G_clipboardrec.Clipfenster, kWindowContentRgn, &vorher);
    Clipboardfensterschliessen();
    EXPECT_EQ(G_clipboardrec.Clipfenster, nullptr);
    Clipboardfensterschliessen();  // closed: nothing happens
    // With no window open, a reload must leave the content handle null.
    Clipboardfuerfensterholen(true);
    EXPECT_EQ(G_clipboardrec.Clipinhalt, nullptr);
    Clipboardfensteroeffnen();
    Rect nachher{};
    GetWindowBounds(G_clipboardrec.Clipfenster, kWindowContentRgn, &nachher);
    EXPECT_EQ(nachher.left, vorher.left);
    EXPECT_EQ(nachher.top, vorher.top);
    EXPECT_EQ(nachher.right - nachher.left, 250);
    EXPECT_EQ(nachher.bottom - nachher.top, 150);
}

}  // namespace
