// The image window's tool panel on the headless 1440 x 900 screen (column
// width 203): where its controls stand, showing and hiding with and without
// resizing the window, the values printed over the sliders, the live preview
// of a slider in the image view, and the help tags of the panel and the
// bottom bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bridges/PrvGWorld.h"
#include "fileio/BackgroundLoading.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/Screen.h"
#include "processing/SliderAdjustment.h"
#include "platform/ui/Controls.h"
#include "platform/ui/detail/WindowServer.h"
#include "shell/EventLoop.h"
#include "window_frame_support.h"
#include "windows/BottomBar.h"
#include "windows/ImageDrawing.h"
#include "windows/ImageHelpTags.h"
#include "windows/ImageScrolling.h"
#include "windows/ToolPanel.h"

namespace {

using pvtest::Rgb8;
using pvtest::RectText;

class ToolPanel : public pvtest::WindowFrameTest {
protected:
    void SetUp() override {
        WindowFrameTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Operatorautoresize = 0;
        p.Editfullscreenpreview = 1;
        p.Displayshowtooltips = 1;
        p.Texturiertefenster = 1;
    }
    void TearDown() override {
        for (Bildrec* b : made_) {
            if (b->Werkzeugleistenhoehe > 0) Bildhidetools(b);
            Exitbildloadtask(b->Bildloadtask);
        }
        WindowFrameTest::TearDown();
    }
    // A 300 x 200 grey image at 100 % in a window of 1380 x 500.
    Bildrec* Grau() {
        Bildrec* b = MakeImage(1380, 500, 300, 200, 1.0, [](SInt32, SInt32) { return Rgb8(100, 100, 100); });
        for (SInt32 i = 0; i < kKorrekturwerteanzahl; ++i) b->Korrekturwerte[i] = i == 1 ? 0 : 100;
        Bildoffsetsueberpruefen(b, false);
        return b;
    }
    static Rect Bounds(ControlRef c) {
        Rect r{};
        GetControlBounds(c, &r);
        return r;
    }
    static Rect Portsize(const Bildrec* b) {
        Rect r{};
        GetPortBounds(GetWindowPort(b->Bildfenster), &r);
        return r;
    }
};

TEST_F(ToolPanel, ShowsItsControlsWhereTheyBelongAndHidesThemAgain) {
    Bildrec* b = Grau();
    const Rect vorher = Portsize(b);
    Bildshowtools(b);
    ASSERT_EQ(b->Werkzeugleistenhoehe, 100);
    EXPECT_EQ(G_origingParameterPtr->Editshowpicturetools, 1);
    EXPECT_EQ(RectText(vorher), RectText(Portsize(b))) << "without autoresize the window keeps its size";
    // (top, left, bottom, right) of every control, column width 203.
    const char* const erwartet[kWerkzeugleistencontrolanzahl] = {
        "(30,7,55,213)",   "(70,7,95,213)",    "(30,217,55,423)",  "(70,217,95,423)",  "(30,427,55,633)",
        "(70,427,95,633)", "(30,637,55,843)",  "(70,690,90,843)",  "(15,850,35,950)",  "(40,850,60,950)",
        "(40,960,60,1140)", "(70,850,90,950)", "(70,960,90,1140)", "(70,1150,90,1330)"};
    const SInt32 refs[kWerkzeugleistencontrolanzahl] = {1000, 1001, 1002, 1003, 1004, 1005, 1006,
                                                       1100, 1101, 1104, 1105, 1102, 1103, 1106};
    for (SInt32 i = 0; i < kWerkzeugleistencontrolanzahl; ++i) {
        ControlRef c = b->Werkzeugleistencontrols[i];
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(RectText(Bounds(c)), erwartet[i]) << i;
        EXPECT_EQ(SInt32(reinterpret_cast<intptr_t>(GetControlReference(c))), refs[i]) << i;
    }
    EXPECT_EQ(GetControl32BitValue(b->Werkzeugleistencontrols[pv::windows::kPanelPreview]), 1);
    EXPECT_NE(b->Korrekturaktionupp, nullptr);
    EXPECT_EQ(GetControl32BitMinimum(b->Werkzeugleistencontrols[6]), 10) << "gamma starts at 0.10";

    // Drawn: the icons stand at 995 and 1065 on a wide screen.
    Fensterinhaltzeichnen(b, false);
    pv::windows::Bildbuttonszeichnen(b);
    EXPECT_EQ(RectText(b->Iconrechtecke[0]), "(5,995,37,1027)");
    EXPECT_EQ(RectText(b->Iconrechtecke[1]), "(5,1065,37,1097)");
    // Each icon's place shows something (the previous and next arrows).
    for (const Rect& r : b->Iconrechtecke) {
        int dunkel = 0;
        for (short v = r.top; v < r.bottom; ++v)
            for (short h = r.left; h < r.right; ++h) dunkel += Pixel(b->Bildfenster, h, v).red < 0x8000;
        EXPECT_GT(dunkel, 50) << RectText(r);
    }
    // The image is drawn below the panel.
    EXPECT_TRUE(pvtest::ColorIs(Pixel(b->Bildfenster, b->Destoffsetx + 5, 100 + b->Destoffsety + 5), Rgb8(100, 100, 100)));

    b->Korrekturwerte[0] = 150;
    Bildtooleinaus(b);
    EXPECT_EQ(b->Werkzeugleistenhoehe, 0);
    EXPECT_EQ(G_origingParameterPtr->Editshowpicturetools, 0);
    EXPECT_EQ(G_origingParameterPtr->Operatorval1, 150) << "the values are kept in the settings";
    for (ControlRef c : b->Werkzeugleistencontrols) EXPECT_EQ(c, nullptr);
    EXPECT_EQ(b->Korrekturaktionupp, nullptr);
    EXPECT_EQ(RectText(vorher), RectText(Portsize(b)));
    // Shown again, the panel starts from the record's values.
    Bildtooleinaus(b);
    EXPECT_EQ(GetControl32BitValue(b->Werkzeugleistencontrols[0]), 150);
}

TEST_F(ToolPanel, TheTitleBarsToolbarButtonShowsAndHidesIt) {
    Bildrec* b = Grau();
    ChangeWindowAttributes(b->Bildfenster, kWindowToolbarButtonAttribute, 0);
    SelectWindow(b->Bildfenster);
    const Rect knopf = pv::ui::detail::ToolbarButtonRect(b->Bildfenster);
    ASSERT_FALSE(EmptyRect(&knopf));
    const Point mitte{short((knopf.top + knopf.bottom) / 2), short((knopf.left + knopf.right) / 2)};
    WindowRef w = nullptr;
    EXPECT_EQ(FindWindow(mitte, &w), inToolbarButton);
    EXPECT_EQ(w, b->Bildfenster);
    for (SInt32 hoehe : {100, 0}) {
        pv::ui::driver::Click(mitte);
        EventRecord e{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        pv::shell::DispatchEvent(e);
        FlushEvents(everyEvent, 0);
        EXPECT_EQ(b->Werkzeugleistenhoehe, hoehe);
    }
}

// At column width 203 the panel's rows end with the Trash button at 1330:
// the window becomes 1340 wide (not the 1215 a narrower window otherwise
// gets, which would leave the button cut off).
TEST_F(ToolPanel, AutoresizeGrowsAndShrinksTheWindow) {
    G_origingParameterPtr->Operatorautoresize = 1;
    Bildrec* b = MakeImage(800, 600, 2000, 2000, 1.0, [](SInt32, SInt32) { return Rgb8(0, 0, 0); });
    Bildshowtools(b);
    Rect r = Portsize(b);
    EXPECT_EQ(r.right - r.left, 1340);
    EXPECT_EQ(r.bottom - r.top, 715);
    Bildhidetools(b);
    r = Portsize(b);
    EXPECT_EQ(r.right - r.left, 1340);
    EXPECT_EQ(r.bottom - r.top, 615);
}

// On main screens from 1025 pixels wide the panel's rightmost items, the
// Trash button and the label squares, lie inside the window "operator
// autoresize" gives it, and the two icons stay clear of them: on 1920 the
// column is 203 and the window 1340 wide; on 1280 the column narrows to
// what the widest window there (1272) holds. Up to 1100 pixels no window
// holds the rows at 203, and the column is the narrow one, 153, with the
// icons at 785 and 855, as on a screen of 1024.
TEST_F(ToolPanel, ItsRightmostItemsLieInsideTheAutoresizedWindow) {
    struct Case {
        short screen;
        SInt32 col, width;
    };
    const Case cases[] = {{1280, 186, 1272}, {1440, 203, 1340}, {1920, 203, 1340}};
    G_origingParameterPtr->Operatorautoresize = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        pv::ui::SetScreenSize(c.screen, 900);
        EXPECT_EQ(pv::windows::Werkzeugleistenspalte(), c.col);
        Bildrec* b = MakeImage(800, 600, 2000, 2000, 1.0, [](SInt32, SInt32) { return Rgb8(0, 0, 0); });
        b->Dateivorhanden = true;
        Bildshowtools(b);
        const Rect port = Portsize(b);
        EXPECT_EQ(port.right - port.left, c.width);
        Fensterinhaltzeichnen(b, false);
        pv::windows::Bildbuttonszeichnen(b);
        const Rect trash = Bounds(b->Werkzeugleistencontrols[pv::windows::kPanelTrash]);
        EXPECT_EQ(trash.right, 4 * c.col + 518);
        EXPECT_LE(trash.right, port.right);
        EXPECT_LE(b->Labelrechtecke[7].right, port.right);
        EXPECT_EQ(b->Labelrechtecke[0].left, trash.left);
        // The label title's row starts at the button's left, right of the icons.
        EXPECT_LT(b->Iconrechtecke[1].right, trash.left);
        EXPECT_LT(b->Iconrechtecke[0].right, b->Iconrechtecke[1].left);
        Bildhidetools(b);
    }
    for (const short screen : {1024, 1025, 1100}) {
        pv::ui::SetScreenSize(screen, 768);
        EXPECT_EQ(pv::windows::Werkzeugleistenspalte(), 153) << screen;
        EXPECT_EQ(RectText(pv::windows::Werkzeugleistenicon(0)), "(5,785,37,817)") << screen;
        EXPECT_EQ(RectText(pv::windows::Werkzeugleistenicon(1)), "(5,855,37,887)") << screen;
    }
    pv::ui::SetScreenSize(1440, 900);
}

// The buttons' titles (in Mac Roman, as controls hold them), and the
// message an image with layers gets instead of the panel.
TEST_F(ToolPanel, ItsButtonsAreTitledAndLayersAreRefusedWithAMessage) {
    Bildrec* b = Grau();
    Bildshowtools(b);
    const std::pair<SInt32, const char*> titles[] = {
        {pv::windows::kPanelApply, "Apply"},         {pv::windows::kPanelPreview, "Live preview"},
        {pv::windows::kPanelOptions, "Options\xC9"}, {pv::windows::kPanelRecall, "Last Values"},
        {pv::windows::kPanelNeutral, "Neutral"},     {pv::windows::kPanelSaveNext, "Save and Next"},
        {pv::windows::kPanelTrash, "Trash and Next"},
    };
    for (const auto& [index, text] : titles) {
        ControlRef c = b->Werkzeugleistencontrols[index];
        ASSERT_NE(c, nullptr) << index;
        Str255 t;
        GetControlTitle(c, t.data);
        EXPECT_EQ(Str255(t).str(), std::string(text)) << index;
    }
    Bildhidetools(b);
    b->Layeranzahl = 1;
    const UInt64 before = pv::alerts::ReportCount();
    Bildshowtools(b);
    b->Layeranzahl = 0;
    EXPECT_EQ(b->Werkzeugleistenhoehe, 0);
    ASSERT_EQ(pv::alerts::ReportCount(), before + 1);
    const pv::alerts::Report r = pv::alerts::LastReport();
    EXPECT_EQ(r.message, 280);
    EXPECT_EQ(r.text, "The tool panel cannot be shown while the image has layers. Merge the layers first.");
}

// The panel names its seven sliders above them: each title is drawn once,
// as the picture recorded while the panel draws holds it.
TEST_F(ToolPanel, ItsSlidersAreNamed) {
    Bildrec* b = Grau();
    Bildshowtools(b);
    Prvsetportvonwindow(b->Bildfenster);
    const Rect rahmen{0, 0, 200, 1400};
    PicHandle bild = OpenPicture(&rahmen);
    ASSERT_NE(bild, nullptr);
    Werkzeugleistezeichnen(b);
    ClosePicture();
    const std::string daten(reinterpret_cast<const char*>(*bild), std::size_t(GetHandleSize(reinterpret_cast<Handle>(bild))));
    KillPicture(bild);
    Bildhidetools(b);
    for (const char* titel : {"Brightness", "Sharpness", "Contrast", "Midtones", "Saturation", "Rotation", "Gamma"}) {
        const std::size_t erst = daten.find(titel);
        EXPECT_NE(erst, std::string::npos) << titel;
        if (erst != std::string::npos) EXPECT_EQ(daten.find(titel, erst + 1), std::string::npos) << titel;
    }
}

TEST_F(ToolPanel, AnImageWithLayersGetsNoPanel) {
    Bildrec* b = Grau();
    b->Layeranzahl = 1;
    Bildshowtools(b);
    EXPECT_EQ(b->Werkzeugleistenhoehe, 0);
    EXPECT_EQ(b->Werkzeugleistencontrols[0], nullptr);
    b->Layeranzahl = 0;
}

TEST_F(ToolPanel, SliderValueTexts) {
    const std::string d(1, Nachkommatrennzeichen());
    struct Case {
        SInt32 ref, v;
        std::string text;
    };
    const Case cases[] = {
        {1000, 150, "+50"},  {1000, 100, "0"},         {1002, 0, "-100"},          {1001, 0, "0"},
        {1001, 40, "+40"},   {1005, 85, "-1" + d + "5\xA1"}, {1005, 100, "0" + d + "0\xA1"}, {1005, 123, "+2" + d + "3\xA1"},
        {1006, 10, "0" + d + "10"}, {1006, 200, "2" + d + "00"},
    };
    for (const Case& c : cases) EXPECT_EQ(pv::windows::Reglertext(c.ref, c.v), c.text) << c.ref << " " << c.v;
}

// The value over a slider is black on white in plain windows too, where the
// browser's own colours (here yellow on blue) are set first.
TEST_F(ToolPanel, SliderValuesAreBlackOnWhiteWhateverTheBrowsersColours) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Texturiertefenster = 0;
    p.Browserusecustomcolor = 1;
    p.Browsertextcolor = Rgb8(255, 255, 0);
    p.Browseruseotherbackground = Rgb8(0, 0, 255);
    Bildrec* b = Grau();
    Bildshowtools(b);
    ControlRef hell = b->Werkzeugleistencontrols[0];
    ASSERT_NE(hell, nullptr);
    SetControl32BitValue(hell, 150);
    Controlvalueausgeben(b, hell);
    const Rect c = Bounds(hell);
    int dunkel = 0, bunt = 0;
    for (SInt32 v = c.top - 20; v < c.top; ++v)
        for (SInt32 h = c.right - 50; h < c.right; ++h) {
            const RGBColor px = Pixel(b->Bildfenster, h, v);
            if (std::max({px.red, px.green, px.blue}) - std::min({px.red, px.green, px.blue}) > 0x1000) ++bunt;
            else if (px.red < 0x4000) ++dunkel;
        }
    EXPECT_GT(dunkel, 10) << "the text \"+50\" in black";
    EXPECT_EQ(bunt, 0) << "neither the browser's text colour nor its background";
}

TEST_F(ToolPanel, SliderPreviewChangesTheImageView) {
    Bildrec* b = Grau();
    Bildshowtools(b);
    Fensterinhaltzeichnen(b, false);
    const SInt32 x = b->Destoffsetx + 20, y = 100 + b->Destoffsety + 20;
    const RGBColor vorher = Pixel(b->Bildfenster, x, y);
    ASSERT_TRUE(pvtest::ColorIs(vorher, Rgb8(100, 100, 100)));
    ControlRef hell = b->Werkzeugleistencontrols[0];

    // Live redraw off: the value is stored and printed, the view stays.
    G_origingParameterPtr->Editfullscreenpreview = 0;
    SetControl32BitValue(hell, 160);
    Werkzeugleistenregleraktion(hell, kControlIndicatorPart);
    EXPECT_EQ(b->Korrekturwerte[0], 160);
    EXPECT_EQ(G_origingParameterPtr->Operatorval1, 160);
    EXPECT_TRUE(pvtest::ColorIs(Pixel(b->Bildfenster, x, y), vorher));

    // On: the view brightens at once; the image's pixels do not change.
    G_origingParameterPtr->Editfullscreenpreview = 1;
    SetControl32BitValue(hell, 180);
    Werkzeugleistenregleraktion(hell, kControlIndicatorPart);
    const RGBColor hellerbild = Pixel(b->Bildfenster, x, y);
    EXPECT_GT(hellerbild.red, vorher.red + 0x1000);
    {
        pv::bridges::GWorldLock lock(b->Bildgworld);
        const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld));
        EXPECT_EQ(p[1], 100) << "the preview leaves the image";
    }
    // Lower brightness darkens the view.
    SetControl32BitValue(hell, 40);
    Werkzeugleistenregleraktion(hell, kControlIndicatorPart);
    EXPECT_LT(Pixel(b->Bildfenster, x, y).red, vorher.red - 0x1000);

    // The same value reported again draws nothing but still writes the settings.
    G_origingParameterPtr->Operatorval1 = 7;
    Werkzeugleistenregleraktion(hell, kControlIndicatorPart);
    EXPECT_EQ(G_origingParameterPtr->Operatorval1, 40);
}

// The live view of brightness and contrast is the image adjusted as the
// adjustment itself does it: the view's grey is the adjustment of a pixel
// of that grey by (value - 100) and value / 100.
TEST_F(ToolPanel, TheLiveViewShowsBrightnessAndContrastAsTheyApply) {
    G_origingParameterPtr->Editfullscreenpreview = 1;
    struct Fall {
        SInt32 hell, kontrast;
    };
    for (const Fall& f : {Fall{160, 100}, Fall{100, 150}, Fall{70, 130}}) {
        Bildrec* b = Grau();
        Bildshowtools(b);
        b->Korrekturwerte[kKorrekturhelligkeit] = f.hell;
        b->Korrekturwerte[kKorrekturkontrast] = f.kontrast;
        Fensterinhaltzeichnen(b, false);
        GWorldPtr eins = nullptr;
        ASSERT_EQ(PrvNewGWorld(&eins, 1, 1, 32, nullptr), 0);
        {
            pv::bridges::GWorldLock lock(eins);
            auto* q = reinterpret_cast<UInt8*>(PrvGetBaseAddr(eins));
            q[0] = 0xFF, q[1] = q[2] = q[3] = 100;
        }
        Truecolorregeln(eins, f.hell - 100, f.hell - 100, f.hell - 100, f.kontrast / 100.0, f.kontrast / 100.0,
                        f.kontrast / 100.0, 1.0);
        UInt8 soll = 0;
        {
            pv::bridges::GWorldLock lock(eins);
            soll = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(eins))[1];
        }
        PrvDisposeGWorld(&eins);
        ASSERT_NE(soll, 100) << f.hell << " " << f.kontrast;
        const RGBColor ist = Pixel(b->Bildfenster, b->Destoffsetx + 20, 100 + b->Destoffsety + 20);
        EXPECT_EQ(ist.red >> 8, soll) << f.hell << " " << f.kontrast;
        Bildhidetools(b);
    }
}

TEST_F(ToolPanel, LabelSquaresOnlyForAnExistingFile) {
    Bildrec* b = Grau();
    b->Dateivorhanden = false;
    Bildshowtools(b);
    Fensterinhaltzeichnen(b, false);
    EXPECT_EQ(b->Labelrechtecke[0].right, 0);
    b->Dateivorhanden = true;
    pv::windows::Bildbuttonszeichnen(b);
    // Beside the trash button's left (4 x 203 + 338 = 1150), 22 apart.
    EXPECT_EQ(RectText(b->Labelrechtecke[0]), "(35,1150,51,1166)");
    EXPECT_EQ(RectText(b->Labelrechtecke[7]), "(35,1304,51,1320)");
}

// ---- Help tags

class ImageHelpTags : public ToolPanel {
protected:
    void SetUp() override {
        ToolPanel::SetUp();
        HMSetHelpTagsDisplayed(true);
    }
    // The tag at window point (h, v): its text ("" for none) and hot
    // rectangle in window coordinates.
    std::string Tag(Bildrec* b, short h, short v, Rect* heiss = nullptr) {
        HMInstallWindowContentCallback(b->Bildfenster, Bildhilfeinhalt);
        const Rect c = Content(b);
        HMHelpContentRec rec{};
        if (!pv::ui::HelpTagAt(Point{short(c.top + v), short(c.left + h)}, &rec)) return "";
        if (heiss) {
            *heiss = rec.absHotRect;
            OffsetRect(heiss, short(-c.left), short(-c.top));
        }
        return rec.content[0].tagString.str();
    }
    static std::string Item(SInt16 n) {
        Str255 s;
        PVGetIndString(s, 9994, n);
        return s.str();
    }
};

TEST_F(ImageHelpTags, ThePanelsControlsAndTheGapsBetweenThem) {
    Bildrec* b = Grau();
    Bildshowtools(b);
    Fensterinhaltzeichnen(b, false);
    pv::windows::Bildbuttonszeichnen(b);
    struct Case {
        short h, v;
        SInt16 item;
        const char* hot;  // "" : 5 pixels around the mouse
    };
    const Case cases[] = {
        {50, 40, 9, "(30,7,55,213)"},        {50, 80, 10, "(70,7,95,213)"},     {300, 40, 11, "(30,217,55,423)"},
        {300, 80, 12, "(70,217,95,423)"},    {500, 40, 13, "(30,427,55,633)"},  {500, 80, 14, "(70,427,95,633)"},
        {700, 40, 23, "(30,637,55,843)"},    {900, 20, 15, "(15,850,35,950)"},  {900, 80, 16, "(70,850,90,950)"},
        {1000, 80, 22, "(70,960,90,1140)"},  {900, 50, 17, "(40,850,60,950)"},  {1000, 50, 20, "(40,960,60,1140)"},
        {1000, 10, 18, "(5,995,37,1027)"},   {1070, 10, 19, "(5,1065,37,1097)"}, {700, 80, 24, "(70,690,90,843)"},
        {5, 5, 21, ""},
    };
    for (const Case& c : cases) {
        Rect heiss{};
        EXPECT_EQ(Tag(b, c.h, c.v, &heiss), Item(c.item)) << c.h << "," << c.v;
        const std::string hot = *c.hot ? c.hot : RectText(Rect{short(c.v - 5), short(c.h - 5), short(c.v + 5), short(c.h + 5)});
        EXPECT_EQ(RectText(heiss), hot) << c.h << "," << c.v;
    }
    // Without the setting no tag is shown.
    G_origingParameterPtr->Displayshowtooltips = 0;
    EXPECT_EQ(Tag(b, 50, 40), "");
}

TEST_F(ImageHelpTags, TheBottomBarsFields) {
    Bildrec* b = Grau();
    b->Filmtyp = FourCC("    ");
    const Rect w = Portsize(b);
    const short unten = short(w.bottom - 7);
    EXPECT_EQ(Tag(b, 10, unten), Item(1)) << "the zoom field";
    EXPECT_EQ(Tag(b, 50, unten), Item(3)) << "the first small area follows the zoom field";
    EXPECT_EQ(Tag(b, 66, unten), Item(4));
    EXPECT_EQ(Tag(b, 82, unten), Item(7));
    EXPECT_EQ(Tag(b, 98, unten), Item(8));
    // A multi-page file: the page field, and the small areas after it.
    b->Seitenanzahl = 3;
    EXPECT_EQ(Tag(b, 60, unten), Item(2));
    // Its edges: from 48 to 94, one pixel apart from the zoom field.
    EXPECT_EQ(Tag(b, 46, unten), Item(1));
    EXPECT_EQ(Tag(b, 47, unten), "");
    EXPECT_EQ(Tag(b, 48, unten), Item(2));
    EXPECT_EQ(Tag(b, 94, unten), Item(2));
    EXPECT_EQ(Tag(b, 100, unten), Item(3));
    // An animation's zoom field stands 112 pixels further right.
    b->Seitenanzahl = 0;
    b->Filmtyp = FourCC("GIFf");
    EXPECT_EQ(Tag(b, 10, unten), "");
    EXPECT_EQ(Tag(b, 122, unten), Item(1));
    // A movie never has a tag.
    b->Bildfilm = reinterpret_cast<Movie>(0x10);
    EXPECT_EQ(Tag(b, 10, unten), "");
    b->Bildfilm = nullptr;
}

TEST_F(ImageHelpTags, TheFooterBarsBoxesAndButtons) {
    Bildrec* b = Grau();
    b->Filmtyp = FourCC("    ");
    b->Fussleistevorhanden = true;
    // The bar's buttons, 16 pixels square, as the window is made with them.
    for (ControlRef* c : {&b->Zoomrausknopf, &b->Zoomreinknopf, &b->Infoknopf, &b->Farbabgleichknopf, &b->Linealknopf}) {
        Rect r{0, 0, 16, 16};
        *c = NewControl(b->Bildfenster, &r, Str255(), true, 0, 0, 1, pushButProc, 0);
    }
    Bildcontrolsverschieben(b);
    pv::windows::Bildbuttonszeichnen(b);
    const Rect w = Portsize(b);
    const short mitte = short(w.bottom - 15);  // the boxes' and buttons' middle row
    struct Case {
        short h;
        SInt16 item;  // 0: no tag
    };
    // Zoom box 2-48, zoom out 47, zoom in 66, page box 92-140, info 145,
    // colour-matched display 169, rulers 193 (none of its own).
    const Case cases[] = {{10, 1}, {52, 3}, {72, 4}, {110, 0}, {150, 7}, {174, 8}, {198, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Tag(b, c.h, mitte), c.item ? Item(c.item) : "") << c.h;
    Rect heiss{};
    Tag(b, 72, mitte, &heiss);
    EXPECT_EQ(RectText(heiss), RectText(Bounds(b->Zoomreinknopf)));
    b->Seitenanzahl = 3;
    pv::windows::Bildbuttonszeichnen(b);
    EXPECT_EQ(Tag(b, 110, mitte), Item(2)) << "the page box of a multi-page file";
    b->Seitenanzahl = 0;
}

}  // namespace
