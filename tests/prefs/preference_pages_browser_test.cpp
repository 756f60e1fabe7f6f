// The batch, browser, slide-show, metadata and acquisition pages of the
// preferences dialog beyond their rows: enabling that follows the controls,
// the settings brought into range when a page is filled, the tool bar's
// lists (capped at the stored list's size), the contextual-menu rows, the
// save-format rows and their extensions, the alias buttons, and the choosers'
// filters. The rows themselves are walked by preferences_dialog_test.cpp.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "bridges/PrvControls.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Navigation.h"
#include "prefs/FolderChoosers.h"
#include "prefs/FolderRecord.h"
#include "prefs/PageDefaults.h"
#include "prefs/PreferencesDialog.h"
#include "prefs/PrefsPages.h"
#include "prefs/PrefsScrolledRows.h"
#include "prefs/SettingsRecords.h"
#include "prefs/prefs_test_support.h"
#include "records/SlideshowSettings.h"

namespace browserpagestest {

using namespace pv::prefs;

Parameterrec& Rec() { return *G_origingParameterPtr; }
constexpr SInt16 kFrame = 6;

class BrowserPagesTest : public pv::prefs::testing::PrefsDialogStoreTest {
protected:
    // The frame with page `page` appended and filled, as the dialog does.
    DialogRef Open(SInt16 page) {
        page_ = page;
        dialog_ = ModalZeichnen(138, 0);
        EXPECT_NE(dialog_, nullptr);
        Voreinstellungensetzen(dialog_, page, kFrame, items_, true);
        return dialog_;
    }
    void Hit(SInt16 k) { Voreinstellungenklick(dialog_, page_, kFrame, SInt16(kFrame + k)); }
    bool Active(SInt16 k) const { return Controlflagholen(dialog_, SInt16(kFrame + k)); }
    bool On(SInt16 k) const { return Controlstatusholen(dialog_, SInt16(kFrame + k)); }
    void Set(SInt16 k, bool on) { Controlstatussetzen(dialog_, SInt16(kFrame + k), on); }
    void Type(SInt16 k, const char* text) { ItemTextSetzen(dialog_, SInt16(kFrame + k), Str255(text)); }
    Str255 Text(SInt16 k) const {
        Str255 s;
        Itemtextholen(dialog_, SInt16(kFrame + k), s);
        return s;
    }
    void Close() {
        Voreinstellungenholen(dialog_, page_, kFrame, items_);
        SInt32 pos = 0;
        ModalLoeschen(dialog_, pos);
        dialog_ = nullptr;
    }
    std::string Executable(const std::string& name) {
        const std::string path = root_ + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n";
        chmod(path.c_str(), 0755);
        return path;
    }

    DialogRef dialog_ = nullptr;
    SInt16 page_ = 0, items_ = 0;
};

// A hit on `hit` (toggling it) sets the enabling of `dependents` from the
// new state; the states before come from the page's defaults.
TEST_F(BrowserPagesTest, EnablingFollowsTheControlsOfEachPage) {
    struct Case {
        SInt16 page, hit;
        std::vector<SInt16> dependents;
        bool before, after;
    };
    const Case cases[] = {
        {25, 12, {14}, false, true},         // layers separately: with the background
        {25, 11, {18}, false, true},         // delete the originals: warn first
        {27, 18, {19}, false, true},         // a log: the extended log
        {39, 1, {2}, true, false},           // names: files in folders
        {39, 9, {10}, false, true},          // EXIF details: 35 mm
        {47, 6, {7}, true, false},           // rotate: rotate the thumbnails
        {55, 7, {8, 9, 10}, true, false},    // lossless rotation
        {59, 1, {2, 3, 4, 8, 9, 16}, true, false},
        {65, 2, {15, 16, 17}, true, false},  // text below previews
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "page " << c.page << " item " << c.hit);
        Standardwerte(c.page);
        Open(c.page);
        for (SInt16 d : c.dependents) EXPECT_EQ(Active(d), c.before) << d;
        Hit(c.hit);
        for (SInt16 d : c.dependents) EXPECT_EQ(Active(d), c.after) << d;
        Close();
    }
    // Page 39: the time follows either date; page 25: a hit on the name field
    // still brings the enabling up to date.
    Standardwerte(39);
    Open(39);
    Hit(5);
    EXPECT_FALSE(Active(7)) << "neither date shown";
    Hit(6);
    EXPECT_TRUE(Active(7));
    Close();
    Standardwerte(25);
    Open(25);
    Set(11, true);
    Hit(17);
    EXPECT_TRUE(Active(18));
    Close();
    // Page 65: the information button needs the text and its second kind.
    Standardwerte(65);
    Open(65);
    EXPECT_FALSE(Active(4));
    Hit(16);
    EXPECT_TRUE(Active(4));
    Hit(2);
    EXPECT_FALSE(Active(4));
    Close();
    // Page 31: without icons added on saving only the line and item 10 stay.
    // (The save settings are put back afterwards: later tests save files.)
    const Speichereinstellungen saved = *G_saveprefsptr;
    Speicherwortsetzen(*G_saveprefsptr, 176, 0);
    Open(31);
    for (SInt16 k : {1, 2, 3, 4, 6, 7, 8, 9}) EXPECT_FALSE(Active(k)) << k;
    EXPECT_TRUE(Active(10));
    Close();
    Speicherwortsetzen(*G_saveprefsptr, 176, 1);
    Speicherwortsetzen(*G_saveprefsptr, 180, 1);
    Open(31);
    EXPECT_TRUE(Active(7));
    Hit(3);
    for (SInt16 k : {4, 7, 8, 9}) EXPECT_FALSE(Active(k)) << "sizes need the icon family: " << k;
    EXPECT_TRUE(On(7)) << "the state is kept";
    Close();
    *G_saveprefsptr = saved;
}

// Settings a page brings into range when it is filled or read back, and
// the rules of its own read-back.
// The font the browser page's defaults take for the thumbnails is found
// without building the font popup: for every font number, the font the
// popup itself shows (its item for the number's name, else its first item).
TEST_F(BrowserPagesTest, TheShownFontIsTheOneThePopupShows) {
    MenuRef menu = NewMenu(31508, Str255().data);
    ASSERT_NE(menu, nullptr);
    AppendResMenu(menu, FourCC("FONT"));
    ASSERT_GT(CountMenuItems(menu), 0);
    const auto shownByThePopup = [menu](SInt16 font) {
        Str255 name;
        const SInt16 entry = Fontmenuindexholen(font, menu);
        GetMenuItemText(menu, MenuItemIndex(entry), name.data);
        SInt16 shown = font;
        GetFNum(name.data, &shown);
        return shown;
    };
    std::vector<SInt16> fonts = {InternalFontNumber(0), InternalFontNumber(1), InternalFontNumber(2), 0, 1, 4000, -3};
    for (SInt16 id = 0; id < 4096; ++id) {
        Str255 name;
        GetFontName(id, name);
        if (!name.empty()) fonts.push_back(id);
    }
    for (const SInt16 font : fonts) EXPECT_EQ(pv::prefs::browserpages::ShownFont(font), shownByThePopup(font)) << font;
    DisposeMenu(menu);
}

TEST_F(BrowserPagesTest, PagesKeepTheirSettingsInRange) {
    Rec().Browserthumbfontsize = 40;
    Open(27);
    EXPECT_EQ(Rec().Browserthumbfontsize, 36) << "clamped at the fill";
    EXPECT_EQ(Text(3).str(), "36");
    Type(3, "5");
    Close();
    EXPECT_EQ(Rec().Browserthumbfontsize, 9);

    G_slideshowsettingsptr->Uebergangsart = 7;
    Open(35);
    EXPECT_EQ(Slideshowsettingswert(88), 4) << "a transition kind of 7 becomes 4 at once";
    EXPECT_TRUE(On(4));
    Hit(2);
    Close();
    EXPECT_EQ(Slideshowsettingswert(88), 2);
    for (SInt16 k : {4, 1, 3}) {  // each of the four kinds is chosen by its own button
        Open(35);
        Hit(k);
        for (SInt16 i = 1; i <= 4; ++i) EXPECT_EQ(On(i), i == k) << k;
        Close();
        EXPECT_EQ(Slideshowsettingswert(88), k);
    }

    // Page 47: at least one kind of file is downloaded.
    Open(47);
    for (SInt16 k : {2, 3, 4}) Set(k, false);
    Close();
    EXPECT_EQ(Rec().Digitalcameradownloadjpg, 1);
    EXPECT_EQ(Rec().Digitalcameradownloadavi, 0);

    // Page 25: the name field and the defaults that leave the Photo CD switch.
    Rec().Batchpcdsubfolder = 1;
    Standardwerte(25);
    EXPECT_EQ(Rec().Batchpcdsubfolder, 1);
    Str255 name;
    Stringholen(916, name);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(Rec().Batchconvertedfilesname, name);
    Open(25);
    Type(17, "out");
    Close();
    EXPECT_EQ(Rec().Batchconvertedfilesname.str(), "out");
}

// The tool bar: the lists show the working copy; moves stop at the stored
// list's size (the 20th icon is refused with a message), Revert brings the
// list back, Defaults set the copy too, and OK stores it.
TEST_F(BrowserPagesTest, ToolbarListsAreCappedAndRevertable) {
    for (SInt32 i = 0; i < 18; ++i) Rec().Browsericonlist[i] = i;
    Rec().Browsericoncount = 18;
    Rec().Prefslastselection = 57;
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) {
        if (GetDialogID(d) == 138 && ToolbarListsShown()) ToolbarListSelect(false, 0);
    });
    for (SInt16 item : {6 + 5, 6 + 5, 1, 1}) pv::ui::driver::AnswerNextModal(item);
    ::testing::internal::CaptureStderr();
    Voreinstellungen(-1, 0);
    Str255 full;
    PVGetIndString(full, 31500, 1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(full.str()), std::string::npos);
    EXPECT_EQ(Rec().Browsericoncount, kToolbarSlots);
    EXPECT_EQ(Rec().Browsericonlist[18], 18) << "the first icon off the bar went to its end";

    // Add one, then revert: the bar is as it was.
    for (SInt16 item : {6 + 6, 4, 1}) pv::ui::driver::AnswerNextModal(item);
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) {
        if (GetDialogID(d) == 138 && ToolbarListsShown()) ToolbarListSelect(true, 0);
    });
    Voreinstellungen(-1, 0);
    EXPECT_EQ(Rec().Browsericoncount, kToolbarSlots);
    EXPECT_EQ(Rec().Browsericonlist[0], 0);

    // Remove one and OK; then Defaults and OK give the eight first buttons.
    for (SInt16 item : {6 + 6, 1}) pv::ui::driver::AnswerNextModal(item);
    Voreinstellungen(-1, 0);
    EXPECT_EQ(Rec().Browsericoncount, kToolbarSlots - 1);
    EXPECT_EQ(Rec().Browsericonlist[0], 1);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    for (SInt16 item : {3, 1}) pv::ui::driver::AnswerNextModal(item);
    Voreinstellungen(-1, 0);
    EXPECT_EQ(Rec().Browsericoncount, 8);
    for (SInt32 i = 0; i < 8; ++i) EXPECT_EQ(Rec().Browsericonlist[i], i);
}

TEST_F(BrowserPagesTest, ToolbarListsMoveAndDragRows) {
    Rec().Browsericoncount = 0;
    Open(57);
    EXPECT_EQ(ToolbarListCodes(false).size(), 24u);
    EXPECT_FALSE(ToolbarListMove(true)) << "nothing selected";
    for (SInt32 row : {3, 3, 3}) {
        ToolbarListSelect(false, row);
        EXPECT_TRUE(ToolbarListMove(true));
    }
    EXPECT_EQ(ToolbarListCodes(true), (std::vector<SInt32>{3, 4, 5}));
    EXPECT_TRUE(ToolbarListDrag(0, 2));
    EXPECT_EQ(ToolbarListCodes(true), (std::vector<SInt32>{4, 3, 5}));
    EXPECT_FALSE(ToolbarListDrag(1, 1)) << "dropped on its own row";
    ToolbarListSelect(true, 0);
    EXPECT_TRUE(ToolbarListMove(false));
    EXPECT_EQ(ToolbarListCodes(false).back(), 4) << "appended, not in code order";
    Close();
}

// A drag that drops a row inside the rows shown leaves the list where it is:
// a click on the top row afterwards still takes the dropped icon.
TEST_F(BrowserPagesTest, ADropInsideTheShownRowsKeepsTheScroll) {
    for (SInt32 i = 0; i < kToolbarSlots; ++i) Rec().Browsericonlist[i] = i;
    Rec().Browsericoncount = kToolbarSlots;
    Open(57);
    ASSERT_TRUE(ToolbarListDrag(0, 2));
    ASSERT_EQ(ToolbarListCodes(true)[0], 1);
    const Rect item = Itemrechteck(dialog_, SInt16(kFrame + 4));
    Iconauswahlklick(dialog_, Point{SInt16(item.top + 4), SInt16(item.left + 4)}, 0);
    ASSERT_TRUE(ToolbarListMove(false));
    EXPECT_EQ(ToolbarListCodes(false).back(), 1) << "the top row shown is the bar's first";
    Close();
}

// Page 66: a row's hit stores its entry at once; the rows scroll through
// entries 0 to 35; the defaults switch all 45 on.
TEST_F(BrowserPagesTest, ContextRowsStoreTheirEntries) {
    std::fill(std::begin(Rec().Browsercontextarray), std::end(Rec().Browsercontextarray), 0);
    Open(66);
    Hit(10);
    EXPECT_EQ(Rec().Browsercontextarray[9], 1);
    EXPECT_EQ(Rec().Browsercontextarray[8], 0);
    Set(1, true);  // typed on a row, then scrolled: kept
    ContextScrollTo(dialog_, kFrame, 40);
    EXPECT_EQ(ContextScrollValue(), 26);
    EXPECT_EQ(Rec().Browsercontextarray[0], 1);
    Str255 title, expected;
    Controltextholen(dialog_, kFrame + 10, title);
    PVGetIndString(expected, 191, 36);
    EXPECT_EQ(title, expected);
    Hit(10);
    EXPECT_EQ(Rec().Browsercontextarray[35], 1);
    Close();
    Standardwerte(66);
    for (SInt32 v : Rec().Browsercontextarray) EXPECT_EQ(v, 1);
}

// Page 48: the standard set, typed extensions kept over scrolling and the
// case buttons.
TEST_F(BrowserPagesTest, FormatRowsKeepExtensionsAndSwitches) {
    Open(48);
    Hit(14);
    SInt32 offered = 0;
    for (SInt16 code = 1; code <= kSaveformatCount; ++code) offered += G_savefilteraktivarr[code] != 0;
    EXPECT_EQ(offered, 10);
    const SInt16 first = FormatCodeAt(1);
    ASSERT_GT(first, 0);
    Type(17, "abc");
    FormatScrollTo(dialog_, kFrame, 20);
    EXPECT_EQ(StringFromHandle(G_sicherneigeneendungarr[first]).str(), "abc");
    FormatScrollTo(dialog_, kFrame, 0);
    Type(17, "xYz");
    Hit(27);
    EXPECT_EQ(StringFromHandle(G_sicherneigeneendungarr[first]).str(), "XYZ");
    EXPECT_EQ(Text(17).str(), "XYZ");
    Hit(1);
    EXPECT_EQ(G_savefilteraktivarr[first] != 0, On(1));
    Hit(13);
    EXPECT_TRUE(On(1));
    Close();
}

// Buttons that choose or clear aliases: the editor of button 10 is editor
// 9 only; a cancelled chooser leaves the editor; clearing a move folder
// empties its slot. Cancel of the dialog puts every alias back.
TEST_F(BrowserPagesTest, AliasButtonsChangeOnlyTheirSlot) {
    const std::string editor = Executable("editor");
    Open(69);
    // The dark pixels of an editor's box in the dialog window.
    auto tinte = [&](SInt16 k) {
        const Rect r = Itemrechteck(dialog_, SInt16(kFrame + k));
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortDialogPort(dialog_);
        int n = 0;
        for (SInt16 v = r.top; v < r.bottom; ++v)
            for (SInt16 h = r.left; h < r.right; ++h) {
                RGBColor c{};
                GetCPixel(h, v, &c);
                n += c.red < 0x8000 && c.green < 0x8000 && c.blue < 0x8000;
            }
        SetPort(saved);
        return n;
    };
    const int vorher = tinte(20);
    pv::ui::driver::AnswerNextFileDialog(editor.c_str());
    Hit(10);
    ASSERT_NE(G_folderptr->Externaleditor[9], nullptr);
    EXPECT_GT(tinte(20), vorher + 10) << "the chosen editor's name shows in its box at once";
    for (SInt32 e = 0; e < 9; ++e) EXPECT_EQ(G_folderptr->Externaleditor[e], nullptr) << e;
    AliasHandle before = G_folderptr->Externaleditor[9];
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    Hit(10);
    EXPECT_EQ(G_folderptr->Externaleditor[9], before) << "cancelled: unchanged";
    Close();

    FSSpec here{};
    pv::files::PathToSpec(root_, here);
    Newaliasfuerordner(here, G_folderptr->Slideshowmovefolder[12]);
    Open(36);
    Hit(23);  // clears folder 3 of the page: slot 12
    EXPECT_EQ(G_folderptr->Slideshowmovefolder[12], nullptr);
    Hit(24);  // an empty slot: nothing
    Close();

    Rec().Prefslastselection = 34;
    pv::ui::driver::AnswerNextFileDialog(editor.c_str());
    for (SInt16 item : {6 + 1, 2}) pv::ui::driver::AnswerNextModal(item);
    Voreinstellungen(-1, 0);
    EXPECT_EQ(G_folderptr->Browseropenwithalias, nullptr) << "Cancel drops the chosen application";
}

// Page 65's colour scheme changes with the choice (the own colours open the
// colours dialog) and is not read back; page 62 names the labels in
// reverse order.
TEST_F(BrowserPagesTest, ColourSchemeAndLabelPopups) {
    Rec().Browserusecustomcolor = 0;
    Open(65);
    Popcontrolwertsetzen(dialog_, kFrame + 5, 2);
    pv::ui::driver::AnswerNextModal(2);  // the colours dialog, cancelled
    Hit(5);
    EXPECT_EQ(Rec().Browserusecustomcolor, 1);
    Close();
    EXPECT_EQ(Rec().Browserusecustomcolor, 1);

    Open(62);
    MenuRef menu = Popupmenuhandleholen(dialog_, kFrame + 4);
    ASSERT_NE(menu, nullptr);
    Str255 first, label7;
    RGBColor colour{};
    GetMenuItemText(menu, 1, first.data);
    PrvGetLabelColor(7, &colour, label7);
    EXPECT_EQ(first, label7);
    Close();
}

TEST(PreferenceChoosers, TextLikeFiltersOfferTheirKinds) {
    struct Case {
        const char* path;
        bool folder, visible;
        OSType type, kind;
        bool shown;
    };
    const OSType text = FourCC("TEXT"), fld = FourCC(".fld"), any = FourCC("****");
    const Case cases[] = {
        {"/x/table.FlD", false, true, 0, text, true},  {"/x/table.fld", false, true, 0, fld, true},
        {"/x/notes.txt", false, true, 0, fld, false},  {"/x/notes.txt", false, true, 0, text, true},
        {"/x/any", false, true, text, fld, true},       {"/x/image.bin", false, true, 0, any, true},
        {"/x/table.fld", false, true, 0, any, false},  {"/x/folder", true, true, 0, text, true},
        {"/x/.hidden", true, false, 0, text, false},   {"/x/hidden.fld", false, false, 0, fld, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Dateiwahlzeigen(c.path, c.folder, c.visible, c.type, c.kind), c.shown) << c.path;
}

}  // namespace browserpagestest
