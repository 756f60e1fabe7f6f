// The commands of the Edit, Image, Colors and Effects menus chosen as a
// person chooses them: the menu bar built from the resources, a small image
// opened as a document, the item picked with the test driver and the
// mouse-down handed to the dispatch. Built workers must change the image as
// the command says (rotations, mirrors, scaling with its dialog, crop
// ratios, depth, alpha, inversion, undo and redo); a disabled command
// leaves the image alone.
#include <gtest/gtest.h>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvMovie.h"
#include "platform/quickdraw/Pictures.h"
#include "browser/GpsPositions.h"
#include "foundation/DialogItems.h"
#include "metadata/Exif.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "shell/MoreMenuCommands.h"
#include "effects/BadPixels.h"
#include "effects/Undo.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
#include "foundation/Prvgrafik.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "platform/memory/MacMemory.h"
#include "prefs/FilterMenus.h"
#include "processing/EffectKernels.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"
#include "shell/MouseDown.h"
#include "support/menu_tests.h"
#include "records/Bildrec.h"
#include "support/settings_state.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"

namespace {

constexpr SInt32 kWidth = 6, kHeight = 4;

// The colour bytes (red, green) that pixel (x, y) of the test image carries.
UInt8 Red(SInt32 x) { return UInt8(20 * x + 5); }
UInt8 Green(SInt32 y) { return UInt8(30 * y + 7); }

struct Pixel {
    UInt8 r, g, b;
};

Pixel PixelAt(Bildrec* b, SInt32 x, SInt32 y) {
    pv::bridges::GWorldLock lock(b->Bildgworld);
    const UInt8* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld)) +
                     std::size_t(y) * std::size_t(PrvGetRowBytes(b->Bildgworld)) + 4 * std::size_t(x);
    return Pixel{p[1], p[2], p[3]};
}

// Where the pixel (x, y) of the original came to lie, or false for an
// image whose pixels are not a rearrangement of the original.
using Placement = std::function<void(SInt32 x, SInt32 y, SInt32& nx, SInt32& ny)>;

class ImageMenuCommands : public pvtest::MenuTest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        MenuTest::SetUp();
        savedPositions_ = *G_dialogposptr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Undomode = 1;
        p.Displayshowfooter = 0;
        p.Editshowrulers = 0;
        p.Opendisplaykind = 1;
        p.Showonlyonewindow = 0;
        p.Openaskforuntitled = 0;
        p.Openscalenonsquearepixels = 0;
        p.Openremoveunusedalphachannel = 0;
        p.Editshowpicturetools = 0;
        p.Displayfixedtoolwindows = 0;
        p.Editscalingalgorithm = 1;
        p.Editscaleproportional = 1;
        p.Editscalepicture = 1;
        p.Editscalesizewidth = p.Editscalesizeheight = 2;
        p.Editditherduringcolordepthchange = 0;
        p.Editcalcualateoptimalcolors = 0;
        G_dialoganz = 0;
        // Messages land in the script result instead of an alert.
        G_scriptaktiv = true;
        G_ScriptResultStr.clear();
        pv::alerts::AnswerAlertsWith(0);
        ASSERT_TRUE(Menueaufbauen(true));
        image_ = Open();
    }
    void TearDown() override {
        pvtest::Bilderschliessen();
        G_scriptaktiv = false;
        G_ScriptResultStr.clear();
        *G_dialogposptr = savedPositions_;
        MenuTest::TearDown();
    }

    static Bildrec* Open() {
        return pvtest::Kleinesbildoeffnen(kWidth, kHeight, [](SInt32 x, SInt32 y, UInt8* p) {
            p[0] = 0xFF;
            p[1] = Red(x);
            p[2] = Green(y);
            p[3] = 99;
        });
    }

    // Picks the item in the menu bar and hands the mouse-down to the
    // dispatch as the main loop does. False when the item could not be
    // chosen (a disabled item is chosen but does nothing).
    static bool Choose(SInt16 menu, SInt16 item) {
        if (pv::ui::driver::ChooseMenuItem(menu, item) != noErr) return false;
        EventRecord e;
        for (int i = 0; i < 100; ++i) {
            if (!WaitNextEvent(everyEvent, &e, 0, nullptr) || e.what != mouseDown) continue;
            WindowRef w = nullptr;
            const SInt16 part = FindWindow(e.where, &w);
            Mausklickauswerten(e, part, w);
            return true;
        }
        return false;
    }

    ::testing::AssertionResult Arranged(SInt32 w, SInt32 h, const Placement& place) const {
        if (image_->Bildbreite != w || image_->Bildhoehe != h)
            return ::testing::AssertionFailure() << "size " << image_->Bildbreite << " x " << image_->Bildhoehe;
        for (SInt32 y = 0; y < kHeight; ++y)
            for (SInt32 x = 0; x < kWidth; ++x) {
                SInt32 nx = 0, ny = 0;
                place(x, y, nx, ny);
                const Pixel p = PixelAt(image_, nx, ny);
                if (p.r != Red(x) || p.g != Green(y))
                    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") not at (" << nx << ", " << ny
                                                         << ")";
            }
        return ::testing::AssertionSuccess();
    }

    pvtest::FileSandbox sandbox_;
    Bildrec* image_ = nullptr;
    Dialogposrec savedPositions_{};
};

// Commands whose work is built: what they do to the image and the undo
// level they leave.
TEST_F(ImageMenuCommands, BuiltWorkersChangeTheImage) {
    const Placement right = [](SInt32 x, SInt32 y, SInt32& nx, SInt32& ny) { nx = kHeight - 1 - y, ny = x; };
    const Placement left = [](SInt32 x, SInt32 y, SInt32& nx, SInt32& ny) { nx = y, ny = kWidth - 1 - x; };
    const Placement half = [](SInt32 x, SInt32 y, SInt32& nx, SInt32& ny) {
        nx = kWidth - 1 - x, ny = kHeight - 1 - y;
    };
    const Placement across = [](SInt32 x, SInt32 y, SInt32& nx, SInt32& ny) { nx = kWidth - 1 - x, ny = y; };
    const Placement upDown = [](SInt32 x, SInt32 y, SInt32& nx, SInt32& ny) { nx = x, ny = kHeight - 1 - y; };
    struct Case {
        const char* name;
        SInt16 menu, item;
        SInt32 width, height;
        Placement place;     // nullptr: only the size is checked
        SInt16 undoText;     // text of the level saved, 0 when none
        SInt32 undoContent;
    };
    const Case cases[] = {
        {"rotate right", 165, 1, kHeight, kWidth, right, 11, 4},
        {"rotate left", 165, 2, kHeight, kWidth, left, 11, 4},
        {"rotate 180", 165, 3, kWidth, kHeight, half, 11, 4},
        {"mirror horizontally", 139, 1, kWidth, kHeight, across, 18, 2},
        {"mirror vertically", 139, 2, kWidth, kHeight, upDown, 18, 2},
        {"crop 1:1", 166, 10, kHeight, kHeight, nullptr, 22, 0},
        {"fit 1920 x 1080", 166, 21, 1920, 1080, nullptr, 0, 0},
        {"exactly 1920 x 1080", 166, 22, 1920, 1080, nullptr, 0, 0},
        {"median", 162, 13, kWidth, kHeight, nullptr, 28, 11},
        {"number of colours", 164, 13, kWidth, kHeight, nullptr, 20, 9},
        {"sharpen", 132, 6, kWidth, kHeight, nullptr, 25, 2},
        {"user filter", 132, 8, kWidth, kHeight, nullptr, 25, 2},
        {"centre filter", 132, 15, kWidth, kHeight, nullptr, 64, 2},
        {"opposite hues", 144, 3, kWidth, kHeight, nullptr, 24, 11},
        {"sepia", 164, 24, kWidth, kHeight, nullptr, 55, 8},
        {"split channels", 148, 1, 3 * kWidth, kHeight, nullptr, 41, 14},
        {"swap colours", 164, 22, kWidth, kHeight, nullptr, 31, 2},
        {"find and replace colour", 197, 1, kWidth, kHeight, nullptr, 26, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_TRUE(Choose(c.menu, c.item));
        if (c.place)
            EXPECT_TRUE(Arranged(c.width, c.height, c.place));
        else
            EXPECT_EQ(std::pair(image_->Bildbreite, image_->Bildhoehe), std::pair(c.width, c.height));
        if (c.undoText != 0) {
            ASSERT_GE(image_->Undoanzahl, 1);
            EXPECT_EQ(image_->Undoebenen[0].undotextnr, c.undoText);
            if (c.undoContent != 0) {
                EXPECT_EQ(image_->Undoebenen[0].inhalt, c.undoContent);
            }
        }
        EXPECT_TRUE(image_->Bildveraendert);
        EXPECT_EQ(G_ScriptResultStr.str(), "");
    }
}

// The channels shown side by side and joined again give the picture back.
TEST_F(ImageMenuCommands, ChannelsSplitAndJoinedThroughTheMenu) {
    ASSERT_TRUE(Choose(148, 1));
    ASSERT_EQ(image_->Bildbreite, 3 * kWidth);
    EXPECT_EQ(PixelAt(image_, kWidth + 2, 1).g, Green(1));
    EXPECT_EQ(PixelAt(image_, kWidth + 2, 1).r, 0);
    ASSERT_TRUE(Choose(148, 3));
    EXPECT_TRUE(Arranged(kWidth, kHeight, [](SInt32 x, SInt32 y, SInt32& nx, SInt32& ny) { nx = x, ny = y; }));
    EXPECT_GE(image_->Undoanzahl, 2);
}

TEST_F(ImageMenuCommands, UndoAndRedoOfARotationThroughTheEditMenu) {
    ASSERT_TRUE(Choose(165, 1));
    ASSERT_EQ(image_->Bildbreite, kHeight);
    ASSERT_TRUE(Choose(161, 1));  // undo
    EXPECT_TRUE(Arranged(kWidth, kHeight, [](SInt32 x, SInt32 y, SInt32& nx, SInt32& ny) { nx = x, ny = y; }));
    ASSERT_TRUE(Choose(161, 2));  // redo
    EXPECT_TRUE(Arranged(kHeight, kWidth,
                         [](SInt32 x, SInt32 y, SInt32& nx, SInt32& ny) { nx = kHeight - 1 - y, ny = x; }));
}

// Curves opens its dialog (answered with OK headless): the image takes the
// curve set with an undo level of its own, and nothing says "not available".
TEST_F(ImageMenuCommands, CurvesCommandRunsItsDialog) {
    G_ScriptResultStr.clear();
    ASSERT_TRUE(Choose(162, 17));
    EXPECT_EQ(G_ScriptResultStr.str().find("is not available"), std::string::npos) << G_ScriptResultStr.str();
    ASSERT_GE(image_->Undoanzahl, 1);
    EXPECT_EQ(image_->Undoebenen[0].undotextnr, 83);
    EXPECT_EQ(image_->Bildbreite, kWidth);
}

TEST_F(ImageMenuCommands, ScaleDialogTakesATypedPercentAndRepeats) {
    // Half the width typed as a percent; the height follows the proportions.
    ASSERT_EQ(pv::ui::driver::ChooseMenuItem(166, 3), noErr);
    pv::ui::driver::TypeText("50%");
    pv::ui::driver::TypeKey('\r');
    EventRecord e;
    for (int i = 0; i < 100 && !(WaitNextEvent(everyEvent, &e, 0, nullptr) && e.what == mouseDown); ++i) {
    }
    WindowRef w = nullptr;
    Mausklickauswerten(e, FindWindow(e.where, &w), w);
    EXPECT_EQ(image_->Bildbreite, kWidth / 2);
    EXPECT_EQ(image_->Bildhoehe, kHeight / 2);
    EXPECT_EQ(G_origingParameterPtr->Editscalesizewidth, 1);
    EXPECT_EQ(G_origingParameterPtr->Editscalerefpercentx, 50);
    ASSERT_GE(image_->Undoanzahl, 1);
    EXPECT_EQ(image_->Undoebenen[0].undotextnr, 19);

    // Repeating the last scaling halves again, without a dialog: 50 % of 3
    // is 1 in whole pixels, and the height follows (at least 1).
    ASSERT_TRUE(Choose(166, 4));
    EXPECT_EQ(image_->Bildbreite, 1);
    EXPECT_EQ(image_->Bildhoehe, 1);
}

// Free rotation from the Rotate menu: the angle typed into its dialog, one
// undo level; Cancel leaves the image alone.
TEST_F(ImageMenuCommands, FreeRotationTakesTheTypedAngle) {
    G_origingParameterPtr->Editrotatealgorithm = 1;
    ASSERT_EQ(pv::ui::driver::ChooseMenuItem(165, 8), noErr);
    pv::ui::driver::TypeText("180");
    pv::ui::driver::TypeKey('\r');
    EventRecord e;
    for (int i = 0; i < 100 && !(WaitNextEvent(everyEvent, &e, 0, nullptr) && e.what == mouseDown); ++i) {
    }
    WindowRef w = nullptr;
    Mausklickauswerten(e, FindWindow(e.where, &w), w);
    EXPECT_TRUE(Arranged(kWidth, kHeight, [](SInt32 x, SInt32 y, SInt32& nx, SInt32& ny) {
        nx = kWidth - 1 - x, ny = kHeight - 1 - y;
    }));
    EXPECT_EQ(G_origingParameterPtr->Editrotationangle, 180 * 65536);
    ASSERT_EQ(image_->Undoanzahl, 1);
    EXPECT_EQ(image_->Undoebenen[0].undotextnr, 11);
    EXPECT_EQ(G_ScriptResultStr.str(), "");

    pv::ui::driver::AnswerNextModal(2);
    ASSERT_TRUE(Choose(165, 8));
    EXPECT_EQ(image_->Bildbreite, kWidth);
    EXPECT_EQ(image_->Undoanzahl, 1);
}

TEST_F(ImageMenuCommands, DepthAlphaAndInversion) {
    ASSERT_TRUE(Choose(164, 17));  // 8 bits
    EXPECT_EQ(image_->Bildtiefe, 8);
    TearDown();
    SetUp();
    ASSERT_TRUE(Choose(198, 2));  // add an alpha channel
    EXPECT_NE(image_->Alphagworld, nullptr);
    ASSERT_TRUE(Choose(198, 2));  // and remove it
    EXPECT_EQ(image_->Alphagworld, nullptr);
    ASSERT_TRUE(Choose(138, 1));  // invert
    const Pixel p = PixelAt(image_, 1, 2);
    EXPECT_EQ(p.r, UInt8(255 - Red(1)));
    EXPECT_EQ(p.g, UInt8(255 - Green(2)));
}

// The alpha menu's premultiply (item 8) scales each colour by its pixel's
// opacity, here 128 of 255 everywhere; item 7 divides it out again.
TEST_F(ImageMenuCommands, PremultiplyingThroughTheAlphaMenu) {
    ASSERT_TRUE(Choose(198, 2));  // add an alpha channel
    ASSERT_NE(image_->Alphagworld, nullptr);
    ASSERT_EQ(PrvGetPixelDepth(image_->Alphagworld), 8);
    {
        pv::bridges::GWorldLock lock(image_->Alphagworld);
        auto* a = reinterpret_cast<UInt8*>(PrvGetBaseAddr(image_->Alphagworld));
        for (SInt32 y = 0; y < kHeight; ++y)
            std::memset(a + std::size_t(y) * std::size_t(PrvGetRowBytes(image_->Alphagworld)), 255 - 128, kWidth);
    }
    ASSERT_TRUE(Choose(198, 8));
    for (const auto& [x, y] : {std::pair{0, 0}, {3, 1}, {5, 3}}) {
        const Pixel p = PixelAt(image_, x, y);
        EXPECT_EQ(p.r, UInt8(Red(x) * 128 / 255)) << x << "," << y;
        EXPECT_EQ(p.g, UInt8(Green(y) * 128 / 255)) << x << "," << y;
        EXPECT_EQ(p.b, UInt8(99 * 128 / 255)) << x << "," << y;
    }
    ASSERT_TRUE(Choose(198, 7));
    for (const auto& [x, y] : {std::pair{0, 0}, {3, 1}, {5, 3}}) {
        const Pixel p = PixelAt(image_, x, y);
        EXPECT_NEAR(p.r, Red(x), 2) << x << "," << y;
        EXPECT_NEAR(p.g, Green(y), 2) << x << "," << y;
    }
}

// The four rotate-by-a-line commands (items 4 to 7) arm their click modes:
// at once, in the free-rotation dialog, and each with a live preview.
TEST_F(ImageMenuCommands, RotateByALineArmsItsMode) {
    const SInt32 modi[4] = {1, 3, 6, 7};
    for (SInt16 item = 4; item <= 7; ++item) {
        image_->Sonderfunktionaktiv = false;
        image_->Sonderfunktion = 0;
        ASSERT_TRUE(Choose(165, item));
        EXPECT_TRUE(image_->Sonderfunktionaktiv) << item;
        EXPECT_EQ(image_->Sonderfunktion, modi[item - 4]) << item;
    }
    image_->Sonderfunktionaktiv = false;
    image_->Sonderfunktion = 0;
}

TEST_F(ImageMenuCommands, SelectAllSelectsTheWholeImage) {
    ASSERT_TRUE(Choose(161, 11));
    ASSERT_NE(image_->Markierungsregion, nullptr);
    EXPECT_TRUE(image_->Markierungrechteckig);
    const PrvLongRect& r = image_->Markierungsrect;
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, image_->Bildbreite);
    EXPECT_EQ(r.bottom, image_->Bildhoehe);
    EXPECT_EQ(image_->Werkzeugcode, 3);
}

// The channel commands reach their effects: red and blue swapped (148/5),
// then green made red (colour blindness, 169/2), the field swap (148/16).
TEST_F(ImageMenuCommands, ChannelCommandsChangeThePixels) {
    const Pixel vorher = PixelAt(image_, 2, 1);
    ASSERT_TRUE(Choose(148, 5));
    Pixel p = PixelAt(image_, 2, 1);
    EXPECT_EQ(p.r, vorher.b);
    EXPECT_EQ(p.b, vorher.r);
    EXPECT_EQ(p.g, vorher.g);
    ASSERT_TRUE(Choose(169, 2));
    p = PixelAt(image_, 2, 1);
    EXPECT_EQ(p.g, p.r);
    ASSERT_TRUE(Choose(148, 16));
    EXPECT_EQ(PixelAt(image_, 2, 0).r, p.r);
    EXPECT_EQ(PixelAt(image_, 2, 0).g, PixelAt(image_, 2, 0).r);
    EXPECT_EQ(G_ScriptResultStr.str().find("is not available"), std::string::npos) << G_ScriptResultStr.str();
}

TEST_F(ImageMenuCommands, CopyAsXFacePutsTheFaceOnTheClipboard) {
    Prvzeroscrap();
    G_ScriptResultStr.clear();
    ASSERT_TRUE(Choose(167, 6));
    EXPECT_GT(Prvgetscraplength(FourCC("TEXT")), 0);
    EXPECT_EQ(G_ScriptResultStr.str().find("is not available"), std::string::npos) << G_ScriptResultStr.str();
}

TEST_F(ImageMenuCommands, DisabledCommandsLeaveTheImageAndTheVideoEffectApplies) {
    struct Case {
        SInt16 menu, item;
        const char* what;
    };
    const Case cases[] = {
        {162, 24, "play: not a film"},
        {198, 14, "flatten: no layers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.menu << "/" << c.item << " " << c.what);
        G_ScriptResultStr.clear();
        const SInt32 levels = image_->Undoanzahl;
        ASSERT_TRUE(Choose(c.menu, c.item));
        EXPECT_EQ(image_->Undoanzahl, levels);
        EXPECT_EQ(G_ScriptResultStr.str().find("is not available"), std::string::npos) << G_ScriptResultStr.str();
        EXPECT_EQ(image_->Bildbreite, kWidth);
    }
    // The single video effect reaches the effect chooser, whose default
    // answer applies its first effect.
    G_ScriptResultStr.clear();
    const SInt32 stufen = image_->Undoanzahl;
    ASSERT_TRUE(Choose(132, 21));
    EXPECT_EQ(image_->Undoanzahl, stufen + 1);
    EXPECT_EQ(G_ScriptResultStr.str().find("is not available"), std::string::npos) << G_ScriptResultStr.str();
}

// Paste At (Paste 2): the typed place is where the pasted picture's corner
// goes, kept in the pair the check box chooses; a place beyond the image is
// pulled back inside it first (and the paste keeps the picture inside).
TEST_F(ImageMenuCommands, PasteAtPutsThePictureAtTheTypedPlace) {
    // A 2 x 2 picture on the clipboard, copied from an image of its own.
    Bildrec* klein = pvtest::Kleinesbildoeffnen(2, 2, [](SInt32, SInt32, UInt8* p) { p[0] = p[1] = p[2] = p[3] = 200; });
    ASSERT_NE(klein, nullptr);
    ASSERT_TRUE(Choose(161, 11));  // select all
    ASSERT_TRUE(Choose(167, 1));   // copy
    ASSERT_GT(Prvgetscraplength(FourCC("PICT")), 0);
    bool refused = false;
    klein->Bildveraendert = false;
    Fenster_loeschen(klein, refused);
    ASSERT_FALSE(refused);
    struct Case {
        const char* what;
        const char* x;
        const char* y;
        bool own;  // the check box: the place typed last
        SInt32 storedx, storedy, left, top;
    };
    const Case cases[] = {
        {"inside", "3", "2", false, 3, 2, 3, 2},
        {"x at the width stays", "6", "1", false, 6, 1, kWidth - 2, 1},
        {"beyond the edges", "7", "9", false, kWidth - 2, kHeight - 2, kWidth - 2, kHeight - 2},
        {"the own pair", "1", "0", true, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parameterrec& p = *G_origingParameterPtr;
        p.Editsuggestcopypos = 0;
        p.Clipboardxinsert = p.Clipboardyinsert = 0;
        p.Editxinsertpos = p.Edityinsertpos = 55;
        std::string shown;
        // The position dialog comes first, then the choice of the
        // clipboard's kind (answered as it stands).
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            if (!shown.empty()) return;
            shown = std::to_string(Integerholen(d, 5)) + "," + std::to_string(Integerholen(d, 6));
            ItemTextSetzen(d, 5, Str255(c.x));
            ItemTextSetzen(d, 6, Str255(c.y));
            Controlstatussetzen(d, 7, c.own);
        });
        const bool chosen = Choose(168, 2);
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(shown, "0,0");  // the copied selection's place
        EXPECT_EQ(image_->Markierungsrect.left, c.left);
        EXPECT_EQ(image_->Markierungsrect.top, c.top);
        EXPECT_EQ(PrvLongRectWidth(&image_->Markierungsrect), 2);
        EXPECT_EQ(p.Editsuggestcopypos, c.own ? 1 : 0);
        EXPECT_EQ(c.own ? p.Editxinsertpos : p.Clipboardxinsert, c.storedx);
        EXPECT_EQ(c.own ? p.Edityinsertpos : p.Clipboardyinsert, c.storedy);
        EXPECT_EQ(c.own ? p.Clipboardxinsert : p.Editxinsertpos, c.own ? 0 : 55);  // the other pair kept
        EXPECT_EQ(G_ScriptResultStr.str().find("is not available"), std::string::npos) << G_ScriptResultStr.str();
    }
}

// Remove Bad Pixels from the menu repairs the learned runs with an undo
// level and marks the image changed.
TEST_F(ImageMenuCommands, RemoveBadPixelsFromTheMenuCanBeUndone) {
    ASSERT_TRUE(Choose(133, 8));  // learn: every pixel of the test image is bright
    ASSERT_NE(G_badpixelhdl, nullptr);
    image_->Bildveraendert = false;
    const SInt32 stufen = image_->Undoanzahl;
    ASSERT_TRUE(Choose(133, 9));
    ASSERT_EQ(image_->Undoanzahl, stufen + 1);
    EXPECT_EQ(image_->Undoebenen[stufen].undotextnr, 47);
    EXPECT_TRUE(image_->Bildveraendert);
    DisposeHandle(G_badpixelhdl);
    G_badpixelhdl = nullptr;
}

// A bad-pixel file opened becomes the table the repair uses: its runs read
// back from the table as they were stored.
TEST_F(ImageMenuCommands, ABadPixelFileOpenedBecomesTheTable) {
    const std::vector<pv::processing::Badpixelstrecke> runs = {{3, 4, 4, 6}, {10, 2, 11, 9}};
    const std::vector<UInt8> bytes = pv::processing::Badpixeldatei(runs, 2);
    pvtest::FileSandbox box;
    const std::string pfad = box.Path("learned.bad");
    pvtest::FileSandbox::Write(pfad, std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(Doopenbadpixelfile(pvtest::FileSandbox::Spec(pfad)), noErr);
    ASSERT_NE(G_badpixelhdl, nullptr);
    SInt32 n = 0;
    std::vector<pv::processing::Badpixelstrecke> gelesen;
    EXPECT_TRUE(pv::processing::Badpixeldateilesen(
        std::span<const UInt8>(reinterpret_cast<const UInt8*>(*G_badpixelhdl), std::size_t(GetHandleSize(G_badpixelhdl))),
        n, gelesen));
    EXPECT_EQ(n, 2);
    ASSERT_EQ(gelesen.size(), 2u);
    EXPECT_EQ(gelesen[1].left, 2);
    EXPECT_EQ(gelesen[1].bottom, 11);
    DisposeHandle(G_badpixelhdl);
    G_badpixelhdl = nullptr;
}

// Write KML with an image in front: the document beside the image's file
// with the position of its own EXIF data.
TEST_F(ImageMenuCommands, WriteKmlOfTheImageInFront) {
    const std::string bildpfad = sandbox_.Path("work/Gipfel Ü.png");
    { std::ofstream(bildpfad) << "x"; }
    ASSERT_EQ(pv::files::PathToSpec(bildpfad, image_->Dateispec), noErr);
    image_->Dateivorhanden = true;
    Gpsansicht v;
    v.latitude = 46.5;
    v.longitude = -7.25;
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef) {});
    Bildsetgps(image_, 0, &v);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    ASSERT_TRUE(Choose(499, 13));
    std::ifstream ein(sandbox_.Path("work/Gipfel Ü.kml"));
    const std::string kml{std::istreambuf_iterator<char>(ein), {}};
    EXPECT_NE(kml.find("<coordinates>-7.2500000000,46.5000000000,"), std::string::npos) << kml;
    EXPECT_NE(kml.find("<name>Gipfel Ü.png</name>"), std::string::npos) << kml;
    EXPECT_EQ(G_ScriptResultStr.str().find("is not available"), std::string::npos) << G_ScriptResultStr.str();
}

// Acquire 9 starts the first installed photo import program with its
// import arguments; none installed is an error, not a silence.
TEST_F(ImageMenuCommands, PhotoImportStartsTheFirstInstalledProgram) {
    const std::string bin = sandbox_.Path("work/bin");
    ::mkdir(bin.c_str(), 0755);
    const char* alt = std::getenv("PATH");
    const std::string altpfad = alt ? alt : "";
    setenv("PATH", bin.c_str(), 1);
    struct Zurueck {
        std::string pfad;
        ~Zurueck() { setenv("PATH", pfad.c_str(), 1); }
    } zurueck{altpfad};
    EXPECT_EQ(pv::shell::StartPhotoImport(), fnfErr);
    // The command itself names what is missing and what to install, not a
    // missing file.
    G_ScriptResultStr.clear();
    Extensionseinlesen(0);  // the Acquire menu's items
    ASSERT_TRUE(Choose(190, 9));
    const std::string said = G_ScriptResultStr.str();
    EXPECT_NE(said.find("No photo import program is installed: none of gthumb, shotwell, rapid-photo-downloader or "
                        "digikam was found"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("sudo apt install gthumb"), std::string::npos) << said;
    EXPECT_EQ(said.find("-43"), std::string::npos) << said;
    const std::string marke = sandbox_.Path("work/started");
    for (const char* name : {"shotwell", "gthumb"}) {
        const std::string prog = bin + "/" + name;
        std::ofstream(prog) << "#!/bin/sh\necho \"" << name << " $*\" > '" << marke << "'\n";
        ::chmod(prog.c_str(), 0755);
    }
    ASSERT_EQ(pv::shell::StartPhotoImport(), noErr);
    std::string gelesen;
    for (int i = 0; i < 200 && gelesen.empty(); ++i) {
        std::ifstream ein(marke);
        std::getline(ein, gelesen);
        if (gelesen.empty()) usleep(10000);
    }
    EXPECT_EQ(gelesen, "gthumb --import-photos");
}

// Copy with a movie in the window puts the frame shown now on the clipboard
// as a picture: the second frame (blue) after the movie was set to it.
TEST_F(ImageMenuCommands, CopyOfAMoviePutsItsCurrentFrameOnTheClipboard) {
    const std::string pfad = sandbox_.Path("work/clip.mov");
    { std::ofstream(pfad) << ""; }  // the writer takes the place of a file that is there
    FSSpec datei{};
    ASSERT_EQ(pv::files::PathToSpec(pfad, datei), noErr);
    PrvMovieWriter* schreiber = nullptr;
    ASSERT_EQ(PrvCreateMovieWriter(datei, 16, 16, FourCC("png "), 1023, 0, schreiber), noErr);
    GWorldPtr bild = nullptr;
    ASSERT_EQ(PrvNewGWorld(&bild, 16, 16, 32, nullptr), 0);
    for (const UInt8 farbe : {UInt8(1), UInt8(3)}) {  // red, then blue
        {
            pv::bridges::GWorldLock lock(bild);
            for (SInt32 y = 0; y < 16; ++y) {
                UInt8* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild)) + std::size_t(y) * PrvGetRowBytes(bild);
                for (SInt32 x = 0; x < 16; ++x) {
                    z[4 * x] = 0xFF;
                    z[4 * x + 1] = z[4 * x + 2] = z[4 * x + 3] = 0;
                    z[4 * x + farbe] = 0xFF;
                }
            }
        }
        ASSERT_EQ(PrvAddMovieFrame(schreiber, bild, 60), noErr);
    }
    ASSERT_EQ(PrvCloseMovieWriter(schreiber, true), noErr);
    Movie film = nullptr;
    SInt32 b = 0, h = 0;
    ASSERT_EQ(PrvOpenMovie(datei, film, b, h), noErr);
    PrvSetMovieTime(film, 60);
    const SInt32 breite = image_->Bildbreite, hoehe = image_->Bildhoehe;
    image_->Bildfilm = film;
    image_->Bildbreite = image_->Bildhoehe = 16;
    Prvzeroscrap();
    const bool gewaehlt = Choose(167, 1);
    image_->Bildfilm = nullptr;
    image_->Bildbreite = breite;
    image_->Bildhoehe = hoehe;
    PrvDisposeMovie(film);
    ASSERT_TRUE(gewaehlt);
    EXPECT_EQ(G_ScriptResultStr.str().find("is not available"), std::string::npos) << G_ScriptResultStr.str();
    Handle pict = NewHandle(0);
    ASSERT_GT(Prvgetscrap(&pict, FourCC("PICT")), 0);
    // The picture drawn into a buffer of its size shows the blue frame.
    {
        pv::bridges::GWorldLock lock(bild);
        CGrafPtr port = nullptr;
        GDHandle geraet = nullptr;
        GetGWorld(&port, &geraet);
        SetGWorld(bild, nullptr);
        const Rect r{0, 0, 16, 16};
        EraseRect(&r);
        DrawPicture(reinterpret_cast<PicHandle>(pict), &r);
        SetGWorld(port, geraet);
        const UInt8* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild)) + 8 * PrvGetRowBytes(bild) + 4 * 8;
        EXPECT_LT(p[1], 40);
        EXPECT_LT(p[2], 40);
        EXPECT_GT(p[3], 215);
    }
    DisposeHandle(pict);
    // A frame that cannot be made (a window side beyond what a picture can
    // hold) leaves the clipboard as it was and says so.
    image_->Bildfilm = film = nullptr;
    ASSERT_EQ(PrvOpenMovie(datei, film, b, h), noErr);
    image_->Bildfilm = film;
    image_->Bildbreite = 40000;
    image_->Bildhoehe = 16;
    const UInt64 berichte = pv::alerts::ReportCount();
    const bool zweimal = Choose(167, 1);
    image_->Bildfilm = nullptr;
    image_->Bildbreite = breite;
    image_->Bildhoehe = hoehe;
    PrvDisposeMovie(film);
    ASSERT_TRUE(zweimal);
    EXPECT_GT(pv::alerts::ReportCount(), berichte);
    EXPECT_EQ(pv::alerts::LastReport().message, 31806) << pv::alerts::LastReport().text;
    Handle danach = NewHandle(0);
    EXPECT_GT(Prvgetscrap(&danach, FourCC("PICT")), 0);  // the blue frame is still there
    DisposeHandle(danach);
    PrvDisposeGWorld(&bild);
}

}  // namespace

namespace {

// The HTML image tag names the picture's file by its whole name: a name in
// another script goes whole into the Unicode text, the 8-bit text holding
// its Mac Roman form; a name Mac Roman holds is the same in both.
TEST_F(ImageMenuCommands, TheHtmlTagNamesTheFileByItsWholeName) {
    const Str255 prefix = G_prefstrptr->str[122];
    G_prefstrptr->str[122] = Str255("pics/");
    Parameterrec& p = *G_origingParameterPtr;
    p.Copyhtmlalign = 1;
    p.Copyhtmlborderactive = 0;
    p.Copyhtmlhspace = p.Copyhtmlvspace = 0;
    struct Case {
        std::string name, roman;
    };
    const Case cases[] = {
        {"\xE6\xB8\xAF\xE3\x81\xAE\xE5\xA4\x9C.png", "???.png"},
        {std::string(70, 'n') + " caf\xC3\xA9.png", std::string(70, 'n') + " caf\x8E.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string pfad = sandbox_.Path(c.name);
        pvtest::FileSandbox::Write(pfad, "x");
        image_->Dateispec = pvtest::FileSandbox::Spec(pfad);
        ASSERT_NE(image_->Dateispec.name.str().find('#'), std::string::npos) << "the FSSpec holds a stand-in";
        image_->Dateivorhanden = true;
        image_->Unicodenamevorhanden = 0;
        SelectWindow(image_->Bildfenster);
        ASSERT_TRUE(Choose(167, 2));
        const std::string tag = "<IMG SRC=\"pics/" + c.name + "\" WIDTH=\"" + std::to_string(kWidth) +
                                "\" HEIGHT=\"" + std::to_string(kHeight) + "\">";
        Handle u = NewHandle(0), t = NewHandle(0);
        const SInt32 ulaenge = Prvgetscrap(&u, FourCC("utxt"));
        const SInt32 tlaenge = Prvgetscrap(&t, FourCC("TEXT"));
        ASSERT_GT(ulaenge, 0);
        ASSERT_GT(tlaenge, 0);
        const std::u16string unicode(reinterpret_cast<const char16_t*>(*u), std::size_t(ulaenge / 2));
        EXPECT_EQ(pv::text::Utf16ToUtf8(unicode), tag);
        EXPECT_EQ(std::string(*t, std::size_t(tlaenge)), pv::text::Utf8ToMacRoman(tag));
        DisposeHandle(u), DisposeHandle(t);
    }
    G_prefstrptr->str[122] = prefix;
}

}  // namespace
