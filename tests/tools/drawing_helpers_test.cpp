// The image window's drawing helpers: comments appended from texts and text
// files, the minimum window size, the bottom bar's info area, image
// rectangles in the window and the exclusive-or frames.
#include <gtest/gtest.h>

#include <string>

#include "../foundation/file_sandbox.h"
#include "../windows/image_window_support.h"
#include "platform/memory/MacMemory.h"
#include "foundation/Prvgrafik.h"
#include "metadata/Comments.h"
#include "tools/ToolHelpers.h"
#include "tools/WindowDrawingHelpers.h"

namespace {

using pvtest::ColorIs;
using pvtest::Rgb8;

// A null handle reads as "<nil>", so a missing comment stays distinct from an empty one. The
// length comes from the handle, so zero bytes are kept in the result.
std::string Text(Handle h) { return h ? std::string(*h, size_t(GetHandleSize(h))) : std::string("<nil>"); }

// The block holds exactly the bytes of `s` with no terminator, and the caller disposes it.
Handle Comment(const std::string& s) {
    Handle h = NewHandle(SInt32(s.size()));
    std::memcpy(*h, s.data(), s.size());
    return h;
}

TEST(Comments, LineEndsSeparatorsAndPlace) {
    struct Case {
        const char* was;
        std::string alt;  // "<nil>": no comment
        std::string text;
        bool trennen, vorne;
        std::string want;
    };
    // CR LF and LF CR each count as one line end, and the zero byte is dropped. The first text
    // needs its explicit length of 9, or the string would stop at that zero byte. The separating
    // CR appears only when there is both an old comment and something to add.
    const Case cases[] = {
        {"mixed line ends and a zero byte", "X", std::string("A\r\nB\n\rC\0D", 9), true, false, "X\rA\rB\rC" "D"},
        {"in front, separated", "X", "T", true, true, "T\rX"},
        {"in front, joined", "X", "T", false, true, "TX"},
        {"a text ending in CR", "X", "A\r", false, false, "XA\r"},
        {"no comment yet", "<nil>", "A", true, false, "A"},
        {"nothing to add", "X", "", true, false, "X"},
    };
    for (const Case& c : cases) {
        Handle h = c.alt == "<nil>" ? nullptr : Comment(c.alt);
        // The handle goes in by reference: with no comment yet it starts null and comes back
        // allocated, so it is disposed after the check.
        Kommentarergaenzen(c.text.data(), SInt32(c.text.size()), c.trennen, h, c.vorne);
        EXPECT_EQ(Text(h), c.want) << c.was;
        if (h) DisposeHandle(h);
    }
    // Nothing past the given length is read.
    const char text[] = "AB\nZZ";
    Handle h = nullptr;
    Kommentarergaenzen(text, 3, true, h, false);
    EXPECT_EQ(Text(h), "AB\r");
    DisposeHandle(h);
}

// A text file's lines stay lines in the comment: CR LF and the lone LF of
// this system's text files both end a line with a carriage return.
TEST(Comments, ATextFileKeepsItsLines) {
    pvtest::FileSandbox box;
    const std::string pfad = box.Path("work/notes.txt");
    // Blank lines must survive: "\n\n" and "\r\n\n" each give two carriage returns. The text joins
    // the old comment without a separator, hence "Xone".
    pvtest::FileSandbox::Write(pfad, "one\ntwo\r\nthree\n\nfour\r\n\nfive");
    Handle h = Comment("X");
    EXPECT_EQ(Dateialskommentarergaenzen(pvtest::FileSandbox::Spec(pfad), h), noErr);
    EXPECT_EQ(Text(h), "Xone\rtwo\rthree\r\rfour\r\rfive");
    // A missing file: its error, the comment unchanged.
    EXPECT_NE(Dateialskommentarergaenzen(pvtest::FileSandbox::Spec(box.Path("work/none.txt")), h), noErr);
    EXPECT_EQ(Text(h), "Xone\rtwo\rthree\r\rfour\r\rfive");
    DisposeHandle(h);
}

class DrawingHelpers : public pvtest::ImageWindowTest {};

TEST_F(DrawingHelpers, RecordedPointsBecomeDotsOfThePenWidth) {
    for (SInt16 pen : {3, 1}) {
        Bildrec* b = MakeImage(300, 200, 20, 20, 1.0, [](SInt32, SInt32) { return Rgb8(255, 255, 255); });
        b->Stiftbreite = pen;
        b->Vordergrundfarbe = Rgb8(0, 0, 0);
        b->Hintergrundfarbe = Rgb8(255, 255, 255);
        // Pairs of x and y, so these four values are two points, and the count set below is 2.
        const SInt32 punkte[4] = {5, 6, 12, 10};
        b->Punktaufzeichnung = NewHandle(sizeof punkte);
        std::memcpy(*b->Punktaufzeichnung, punkte, sizeof punkte);
        b->Punktaufzeichnunganzahl = 2;
        Drawrecordedpoints(b);
        // The dots, read back from the pixel buffer.
        int schwarz = 0;
        // GetCPixel reads the current port, so the image's buffer is locked and made current for
        // the loop; the previous port is restored afterwards.
        GWorldRetten();
        PrvLockGWorld(b->Bildgworld);
        PrvSetGWorld(b->Bildgworld);
        for (SInt16 y = 0; y < 20; ++y)
            for (SInt16 x = 0; x < 20; ++x) {
                RGBColor c{};
                GetCPixel(x, y, &c);
                // The image holds black and white only, so the red channel at half scale is enough
                // to tell them apart.
                const bool dunkel = c.red < 0x8000;
                schwarz += dunkel;
                // A pen of 3 is centred on its point: (5,6) covers x 4 to 6 and y 5 to 7. A pen of
                // 1 covers the point alone.
                const SInt32 l = pen == 3 ? 1 : 0;
                const bool erwartet = (x >= 5 - l && x < 5 - l + pen && y >= 6 - l && y < 6 - l + pen) ||
                                      (x >= 12 - l && x < 12 - l + pen && y >= 10 - l && y < 10 - l + pen);
                EXPECT_EQ(dunkel, erwartet) << pen << ": " << x << "," << y;
            }
        PrvUnlockGWorld(b->Bildgworld);
        GWorldRestaurieren();
        // The two dots do not overlap, so the count is 18 pixels for pen 3 and 2 for pen 1.
        EXPECT_EQ(schwarz, 2 * pen * pen);
        DisposeHandle(b->Punktaufzeichnung);
        // The record must not keep pointing at the freed handle.
        b->Punktaufzeichnung = nullptr;
    }
}

TEST_F(DrawingHelpers, PastingTypesTheClipboardTextKeyByKey) {
    Bildrec* b = MakeImage(300, 200, 10, 10, 1.0, [](SInt32, SInt32) { return Rgb8(1, 2, 3); });
    // An open field of the text tool (typed bytes, without the Unicode box).
    G_origingParameterPtr->Editunicodeinput = 0;
    b->Textboxrect = PrvLongRect{1, 1, 9, 9};
    b->Textinhalt = NewHandle(0);
    // Looks the handle up anew on each call, because its block may move when typing makes it grow.
    auto getippt = [&] { return std::string(*b->Textinhalt, std::size_t(GetHandleSize(b->Textinhalt))); };
    Prvzeroscrap();
    Texttoolpaste(b);
    EXPECT_EQ(getippt(), "") << "no text: nothing typed";
    ASSERT_EQ(Prvputscrap(3, FourCC("TEXT"), "abc"), noErr);
    Texttoolpaste(b);
    EXPECT_EQ(getippt(), "abc");
    Prvzeroscrap();
    DisposeHandle(b->Textinhalt);
    b->Textinhalt = nullptr;
}

TEST_F(DrawingHelpers, MinimumWindowAndInfoArea) {
    Parameterrec& p = *G_origingParameterPtr;
    for (int details : {1, 0}) {
        p.Displayshowdetailsinwindow = details;
        // Rect order is top, left, bottom, right: 300 wide and 150 high. The height is raised to
        // 196 either way, the width to 476 only with details shown.
        Rect r{10, 10, 160, 310};
        Bildfensterrecttesten(r, false);
        EXPECT_EQ(r.right - r.left, details ? 476 : 300);
        EXPECT_EQ(r.bottom - r.top, 196);
        // With true as second argument the width stays as given, even with details shown.
        Rect k{10, 10, 160, 310};
        Bildfensterrecttesten(k, true);
        EXPECT_EQ(k.right, 310);
    }
    Bildrec* b = MakeImage(300, 200, 10, 10, 1.0, [](SInt32, SInt32) { return Rgb8(1, 2, 3); });
    struct Case {
        int details;
        SInt32 seiten;
        OSType film;
        SInt32 want;
    };
    // The widths add up from parts: 108 as the base, 132 for details, 48 for pages and 112 for a
    // GIF. So 108 + 132 + 48 = 288, and 108 + 132 + 112 = 352. Two and three pages add the same
    // 48, and a film type of 0 or four blanks adds nothing.
    const Case cases[] = {{1, 3, FourCC("    "), 288}, {1, 0, FourCC("    "), 240}, {0, 0, FourCC("GIFf"), 220},
                          {1, 0, FourCC("GIFf"), 352}, {0, 2, 0, 156}};
    for (const Case& c : cases) {
        p.Displayshowdetailsinwindow = c.details;
        b->Seitenanzahl = c.seiten;
        b->Filmtyp = c.film;
        EXPECT_EQ(Bildbottominfobreitebestimmen(b), c.want);
    }
    // The last case still applies here and gave 156; this flag alone brings the width to 0.
    b->Fussleistevorhanden = true;
    EXPECT_EQ(Bildbottominfobreitebestimmen(b), 0);
}

TEST_F(DrawingHelpers, ImageRectanglesInTheWindow) {
    Bildrec* b = MakeImage(300, 200, 100, 100, 1.5, [](SInt32, SInt32) { return Rgb8(1, 2, 3); });
    b->Srcoffsetx = 10;
    b->Srcoffsety = 4;
    b->Destoffsetx = 20;
    b->Destoffsety = 30;
    Rect r{5, 11, 21, 31};  // top, left, bottom, right in image pixels
    Zielrechteckfuerbildfenster(b, r);
    EXPECT_EQ(r.left, 22);    // (11 - 10) * 1.5 + 20 = 21.5 -> 22
    EXPECT_EQ(r.top, 32);     // (5 - 4) * 1.5 + 30 = 31.5 -> 32
    EXPECT_EQ(r.right, 52);   // (31 - 10) * 1.5 + 20 = 51.5 -> 52
    EXPECT_EQ(r.bottom, 56);  // (21 - 4) * 1.5 + 30 = 55.5 -> 56
    // 100 image pixels at 1.5 give 150. The offsets set above do not enter: with them the right
    // edge would be 155.
    Rect s{0, 0, 400, 400};
    Bildfenstersichtbarrect(b, s);
    EXPECT_EQ(s.right, 150);
    EXPECT_EQ(s.bottom, 150);
    Rect g{1, 1, 1, 1};
    Gifframeberechnen(b, g);
    EXPECT_TRUE(EmptyRect(&g)) << "no frames";
}

TEST_F(DrawingHelpers, InactiveFramesGoWhenDrawnTwice) {
    Bildrec* b = MakeImage(300, 200, 10, 10, 1.0, [](SInt32, SInt32) { return Rgb8(1, 2, 3); });
    // Drawing goes to the current port, so the window is made current and erased first; the final
    // check expects pure white.
    SetPortWindowPort(b->Bildfenster);
    const Rect all{0, 0, 200, 300};
    EraseRect(&all);
    const Rect r{20, 30, 80, 130};
    Frameinaktbildzeichnen(r, true, true);
    // A corner handle is solid grey-pattern xor: some of its pixels are dark.
    int dunkel = 0;
    // Samples 25 pixels just inside the top left corner (30,20).
    for (SInt16 v = 21; v < 26; ++v)
        for (SInt16 h = 31; h < 36; ++h) dunkel += Pixel(b->Bildfenster, h, v).red < 0x8000;
    EXPECT_GT(dunkel, 5);
    // The middle lies at (30 + 130) / 2 = 80, so columns 77 to 82 are sampled.
    int mitte = 0;  // the handle at the top edge's middle
    for (SInt16 v = 21; v < 26; ++v)
        for (SInt16 h = 77; h < 83; ++h) mitte += Pixel(b->Bildfenster, h, v).red < 0x8000;
    EXPECT_GT(mitte, 5);
    // Exclusive-or undoes itself only if the second call repeats the same rectangle and flags.
    Frameinaktbildzeichnen(r, true, true);
    // The scan reaches two pixels or more beyond the frame on each side, to catch remains outside
    // it. ASSERT ends the test at the first wrong pixel instead of reporting thousands.
    for (SInt16 v = 18; v < 83; ++v)
        for (SInt16 h = 28; h < 133; ++h)
            ASSERT_TRUE(ColorIs(Pixel(b->Bildfenster, h, v), Rgb8(255, 255, 255))) << h << "," << v;
}

}  // namespace
