// The menu command dispatch: the front-window context, what every command
// does to the front image first, the control-key variant, the text tool's
// font menus, the plug-in filter menus and the File and Window commands that
// are built.
#include <gtest/gtest.h>

#include <cstring>

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"

#include <string>
#include <vector>

#include "../foundation/window_kinds_support.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TextEdit.h"
#include "platform/ui/detail/MenuRecords.h"
#include "prefs/Parameterrec.h"
#include "prefs/PluginLists.h"
#include "records/Globals.h"
#include "shell/MenuDispatch.h"
#include "support/settings_state.h"

namespace {

struct Chosen {
    SInt16 menu;
    SInt16 item;
    Menuekontext context;
};

OSType Code(const char* text) {
    return (OSType(UInt8(text[0])) << 24) | (OSType(UInt8(text[1])) << 16) | (OSType(UInt8(text[2])) << 8) |
           OSType(UInt8(text[3]));
}

MenuRef MakeMenu(MenuID id, const char* title, std::initializer_list<const char*> items) {
    MenuRef m = NewMenu(id, Str255(title));
    for (const char* t : items) AppendMenuItemText(m, Str255(t));
    return m;
}

class MenuDispatch : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetMenus();
        saved_ = *G_origingParameterPtr;
        G_dialoganz = 0;
        G_scriptaktiv = true;  // a message lands in the script result
        G_ScriptResultStr.clear();
        pv::shell::detail::SetMenuDispatchObserver(
            [this](SInt16 menu, SInt16 item, const Menuekontext& k) { chosen_.push_back({menu, item, k}); });
    }
    void TearDown() override {
        pv::shell::detail::SetMenuDispatchObserver(nullptr);
        G_anffilterhdl = nullptr;
        *G_origingParameterPtr = saved_;
        G_scriptaktiv = false;
        G_ScriptResultStr.clear();
        G_scriptfehler = 0;
        ClearMenuBar();
        pv::ui::detail::ResetMenus();
        pv::ui::driver::Reset();
    }

    // An image window in front (its film kind set as given).
    Bildrec* FrontImage(OSType film = FourCC("    ")) {
        Bildrec* b = kinds_.Image(pvtest::WindowKinds::Window());
        b->Filmtyp = film;
        SelectWindow(b->Bildfenster);
        return b;
    }
    // Opens the image's zoom field (a text field in its footer).
    static void OpenZoomField(Bildrec* b) {
        SetPortWindowPort(b->Bildfenster);
        Rect r{10, 10, 26, 60};
        b->Zoomeingabe = TENew(&r, &r);
        ASSERT_NE(b->Zoomeingabe, nullptr);
    }

    pvtest::WindowKinds kinds_;
    std::vector<Chosen> chosen_;
    Parameterrec saved_{};
};

TEST_F(MenuDispatch, NothingChosenEndsClickModeAndTextFieldAndRemovesHighlight) {
    InsertMenu(MakeMenu(160, "File", {"New", "Open"}), 0);
    Bildrec* b = FrontImage();
    b->Sonderfunktionaktiv = true;
    b->Sonderfunktion = 3;
    OpenZoomField(b);
    HiliteMenu(160);
    ASSERT_EQ(pv::ui::detail::Menus().hilited, 160);

    Menuebehandlung(0, 0, 0, false);

    EXPECT_EQ(pv::ui::detail::Menus().hilited, 0);
    EXPECT_FALSE(b->Sonderfunktionaktiv);
    EXPECT_EQ(b->Zoomeingabe, nullptr);  // the zoom field is closed
    EXPECT_EQ(b->Sonderfunktion, 0);
    EXPECT_TRUE(chosen_.empty());  // no menu's routine, no filter
}

TEST_F(MenuDispatch, ContextNamesTheWindowsInFront) {
    // Without any window nothing is in front and no image is touched.
    Menuebehandlung(160, 3, 0, false);
    ASSERT_EQ(chosen_.size(), 1u);
    EXPECT_FALSE(chosen_[0].context.istbild);
    EXPECT_FALSE(chosen_[0].context.istbrowser);

    // A floating palette of the image in front still makes the image the
    // front document; a layout behind it is not in front.
    WindowRef layoutWindow = pvtest::WindowKinds::Window();
    Layoutrec* layout = kinds_.Layout(layoutWindow);
    Bildrec* b = FrontImage();
    b->Werkzeugfenster = pvtest::WindowKinds::Palette();
    chosen_.clear();
    Menuebehandlung(161, 1, 0, false);
    ASSERT_EQ(chosen_.size(), 1u);
    EXPECT_TRUE(chosen_[0].context.istbild);
    EXPECT_EQ(chosen_[0].context.bild, b);
    EXPECT_FALSE(chosen_[0].context.istlayout);

    // A floating palette in front hides the layout from the dispatch: with
    // the palette gone the layout is in front.
    DisposeWindow(b->Werkzeugfenster);
    b->Werkzeugfenster = nullptr;
    SelectWindow(layoutWindow);
    chosen_.clear();
    Menuebehandlung(161, 1, 0, false);
    ASSERT_EQ(chosen_.size(), 1u);
    EXPECT_FALSE(chosen_[0].context.istbild);
    EXPECT_TRUE(chosen_[0].context.istlayout);
    EXPECT_EQ(chosen_[0].context.layout, layout);
}

TEST_F(MenuDispatch, ControlZoomItemTwoBecomesVariableColourDepth) {
    struct Case {
        const char* film;   // nullptr: no image window
        bool control;
        SInt16 menu, item;  // chosen
        SInt16 wantMenu, wantItem;
        bool colourAllowed;
    };
    const Case cases[] = {
        {"    ", true, 137, 2, 164, 13, true},
        {"GIFf", true, 137, 2, 164, 13, true},   // frames handled like GIF frames
        {"MooV", true, 137, 2, 164, 13, false},  // a film: the Colors commands refuse it
        {nullptr, true, 137, 2, 164, 13, false},
        {"    ", false, 137, 2, 137, 2, true},
        {"    ", true, 137, 3, 137, 3, true},
        {"    ", true, 162, 2, 162, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.film ? c.film : "none") << " " << c.control << " " << c.menu << "/"
                                        << c.item);
        pvtest::WindowKinds::Clear();
        pv::ui::driver::Reset();
        chosen_.clear();
        if (c.film) FrontImage(Code(c.film));
        Menuebehandlung(c.menu, c.item, 0, c.control);
        ASSERT_EQ(chosen_.size(), 1u);
        EXPECT_EQ(chosen_[0].menu, c.wantMenu);
        EXPECT_EQ(chosen_[0].item, c.wantItem);
        EXPECT_EQ(chosen_[0].context.istbild && chosen_[0].context.farbbefehleerlaubt, c.colourAllowed);
    }
}

TEST_F(MenuDispatch, FilterMenusRunTheFilterOfTheItemsReference) {
    Filtereintrag classic{77, 0, nullptr};
    Filtereintrag* classicPtr = &classic;
    Filtereintrag core{88, 1, nullptr};
    Filtereintrag* corePtr = &core;
    std::strcpy(core.Coreimagekennung, "PVColorInvert");
    classic.Naechstes = &corePtr;
    G_anffilterhdl = &classicPtr;
    MenuRef filters = MakeMenu(300, "Filters", {"Blur", "Glow", "Unknown"});
    SetMenuItemRefCon(filters, 1, 77);
    SetMenuItemRefCon(filters, 2, 88);
    SetMenuItemRefCon(filters, 3, 99);
    InsertMenu(filters, hierMenu);
    G_origingParameterPtr->Undomode = 1;

    struct Case {
        bool image;
        bool movie;
        SInt16 item;
        const char* message;  // part of the message shown; nullptr: none
    };
    const std::vector<Case> cases = {
        {true, true, 1, "movie"},
        {true, true, 2, "movie"},
        {true, false, 1, "not found"},  // the host runs: the entry names no plug-in file
        {true, false, 2, nullptr},  // the built-in filter: its dialog answers OK and the pixels invert
        {true, false, 3, nullptr},  // no filter has that reference
        {false, false, 1, "not found"},  // the about box, by the same host
        {false, false, 2, "open an image"},
        {false, false, 9, nullptr},  // no such item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image << c.movie << " item " << c.item);
        pvtest::WindowKinds::Clear();
        if (WindowRef w = FrontWindow()) DisposeWindow(w);
        G_ScriptResultStr.clear();
        Bildrec* b = nullptr;
        if (c.image) {
            b = FrontImage();
            if (c.movie) b->Bildfilm = kVerstecktesbildfilm;
            ASSERT_EQ(PrvNewGWorld(&b->Bildgworld, 2, 2, 32, nullptr), 0);
            b->Bildbreite = b->Bildhoehe = 2;
            b->Bildtiefe = 32;
            OpenZoomField(b);
        }
        Menuebehandlung(300, c.item, 0, false);
        if (c.image) {
            EXPECT_EQ(b->Zoomeingabe, nullptr);  // the zoom field is closed
        }
        if (c.image && !c.movie && c.item == 2) {
            PrvLockGWorld(b->Bildgworld);
            EXPECT_EQ(*reinterpret_cast<const UInt32*>(PrvGetBaseAddr(b->Bildgworld)) & 0xFFFFFF00u, 0xFFFFFF00u);
            PrvUnlockGWorld(b->Bildgworld);
        }
        if (c.image && !c.movie && (c.item == 1 || c.item == 2)) {
            // An undo level of text 34 covering all content comes before the
            // plug-in's run; the built-in filter saves the same one.
            ASSERT_EQ(b->Undoanzahl, 1);
            EXPECT_EQ(b->Undoebenen[0].undotextnr, 34);
            EXPECT_EQ(b->Undoebenen[0].inhalt, 15);
        }
        if (b) {
            Undofreecomplete(b);
            PrvDisposeGWorld(&b->Bildgworld);
        }
        const std::string shown = G_ScriptResultStr.str();
        if (c.message) {
            EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        } else {
            EXPECT_TRUE(shown.empty()) << shown;
        }
    }
}

TEST_F(MenuDispatch, FontMenusSetTheTextToolsFontAndStyle) {
    MenuRef fonts = MakeMenu(5011, "Font", {"Text settings", "Geneva", "Times"});
    MenuRef styles = MakeMenu(5050, "Times", {"Regular", "Bold Italic", "Underline Shadow"});
    InsertMenu(fonts, hierMenu);
    InsertMenu(styles, hierMenu);
    short times = 0, geneva = 0;
    GetFNum(Str255("Times"), &times);
    GetFNum(Str255("Geneva"), &geneva);
    ASSERT_NE(times, geneva);

    // Without an image window a font menu does nothing: no dialog, the
    // settings' font unchanged.
    const SInt32 fontBefore = G_origingParameterPtr->Editfontindex;
    int shownWithout = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&shownWithout](DialogRef) { ++shownWithout; });
    Menuebehandlung(5011, 1, 0, false);
    Menuebehandlung(5011, 2, 0, false);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(shownWithout, 0);
    EXPECT_EQ(G_origingParameterPtr->Editfontindex, fontBefore);

    Bildrec* b = FrontImage();
    b->Textstil = 4;
    int dialoge = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&dialoge](DialogRef) { ++dialoge; });
    Menuebehandlung(5011, 1, 0, false);  // the text settings dialog, answered OK
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(dialoge, 1);
    EXPECT_EQ(b->Textstil, 4);

    Menuebehandlung(5011, 2, 0, false);  // a family from the font menu keeps the style
    EXPECT_EQ(b->Textschriftindex, geneva);
    EXPECT_EQ(b->Textschriftindex16, geneva);
    EXPECT_EQ(b->Textstil, 4);
    EXPECT_EQ(G_origingParameterPtr->Editfontindex, geneva);
    EXPECT_EQ(G_origingParameterPtr->Editfontstyle, 4);

    Menuebehandlung(5050, 2, 0, false);  // a style submenu sets family and style
    EXPECT_EQ(b->Textschriftindex, times);
    EXPECT_EQ(b->Textstil, bold | italic);
    EXPECT_EQ(b->Textstil16, bold | italic);
    EXPECT_EQ(G_origingParameterPtr->Editfontstyle, bold | italic);

    Menuebehandlung(5050, 3, 0, false);  // only the four classic styles are kept
    EXPECT_EQ(b->Textstil16, underline | shadow);
    EXPECT_EQ(b->Textstil, underline);
}

TEST_F(MenuDispatch, WindowMenuBringsAListedWindowForward) {
    WindowRef first = pvtest::WindowKinds::Window();
    WindowRef second = pvtest::WindowKinds::Window();
    kinds_.Image(first);
    kinds_.Image(second);
    SelectWindow(second);
    Utilfensterrec list;
    list.windows[0] = first;
    list.windows[1] = nullptr;  // a separator
    list.windows[2] = second;
    list.count = 3;
    Utilfensterrec* listPtr = &list;
    Utilfensterrec** saved = G_utilfensterhdl;
    G_utilfensterhdl = &listPtr;

    Menuebehandlung(163, 27, 0, false);  // the separator: nothing
    EXPECT_EQ(FrontWindow(), second);
    Menuebehandlung(163, 40, 0, false);  // past the list: nothing
    EXPECT_EQ(FrontWindow(), second);
    Menuebehandlung(163, 26, 0, false);
    EXPECT_EQ(FrontWindow(), first);
    CollapseWindow(first, true);
    Menuebehandlung(163, 26, 0, false);  // the current window is only expanded
    EXPECT_FALSE(IsWindowCollapsed(first));
    EXPECT_EQ(FrontWindow(), first);

    G_utilfensterhdl = saved;
}

}  // namespace
