// The preferences dialog: the control conventions as one table, every page
// table checked by one generated test (defaults read back unchanged,
// Defaults then Revert, the limits), the page list, Cancel after edits on
// several pages leaving the stored property list byte for byte, the short
// settings dialog's reduced sets, the external-editor menu and the lock.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "platform/text/TextUtils.h"
#include "foundation/RealNumbers.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HelpTags.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/ExternalEditorMenu.h"
#include "prefs/FolderRecord.h"
#include "prefs/PageDefaults.h"
#include "prefs/PreferencesDialog.h"
#include "prefs/Prefs.h"
#include "prefs/PrefsLock.h"
#include "prefs/PrefsPages.h"
#include "prefs/PrefsScrolledRows.h"
#include "prefs/PrefsTable.h"
#include "prefs/SaveCodes.h"
#include "prefs/SettingsRecords.h"
#include "prefs/ShortSettingsDialog.h"
#include "prefs/prefs_test_support.h"
#include "records/SlideshowSettings.h"

namespace prefsdialogtest {

using namespace pv::prefs;

Parameterrec& Rec() { return *G_origingParameterPtr; }

// A fresh start in a private home, the window server reset.
class PreferencesDialogTest : public pv::prefs::testing::PrefsDialogStoreTest {
protected:
    // Opens the frame with page `page` appended and filled.
    DialogRef OpenPage(SInt16 page, SInt16& items) {
        DialogRef d = ModalZeichnen(138, 0);
        EXPECT_NE(d, nullptr);
        Voreinstellungensetzen(d, page, 6, items, true);
        return d;
    }
    static void Close(DialogRef d) {
        SInt32 pos = 0;
        ModalLoeschen(d, pos);
    }
    static void Type(DialogRef d, SInt16 item, const char* text) { ItemTextSetzen(d, item, Str255(text)); }
};

TEST(PreferenceConventions, NumbersRealsAndFixedFollowOneTable) {
    struct Case {
        const char* text;
        SInt32 integer;
    };
    for (const Case& c : {Case{"12ab", 12}, Case{"", 0}, Case{"-3x", -3}, Case{"abc", 0}, Case{"007", 7}})
        EXPECT_EQ(LeadingInteger(Str255(c.text)), c.integer) << c.text;
    EXPECT_EQ(KeepInside(0, 5, 64), 5);
    EXPECT_EQ(KeepInside(65, 5, 64), 64);
    EXPECT_EQ(KeepInside(30, 5, 64), 30);
    EXPECT_EQ(KeepInside(-7, 1, 0), -7) << "no limits";
    EXPECT_DOUBLE_EQ(ReadReal(Str255("2,5")), 2.5);
    EXPECT_DOUBLE_EQ(ReadReal(Str255("2.5")), 2.5);
    EXPECT_EQ(DoubleToFixed(2.5), Fixed(0x00028000));
    EXPECT_DOUBLE_EQ(FixedToDouble(Fixed(0x00028000)), 2.5);
}

// The controls of one page through the table routines: a flag of 65536 shows
// off and reads back 0; a radio value outside its group shows no button and
// is kept; a number is cut at its first non-digit and limited.
TEST_F(PreferencesDialogTest, ControlsFillAndReadByTheConventions) {
    SInt16 items = 0;
    DialogRef d = OpenPage(7, items);
    ASSERT_GT(items, 10);
    const PageRow rows[] = {
        {2, 0, PageControl::Checkbox, PageStore::Record, "edit add border", 0, 1, 0, 1, 0, 0, kRowToggles},
        {8, 9, PageControl::Radio, PageStore::Record, "display alpha white as transparent", 0, 1, 0, 1, 0, 0, 0},
        {3, 0, PageControl::Number, PageStore::Record, "edit border size", 0, 5, 64, 1, 0, 20, 0},
    };
    const PageTable table{7, 0, rows};
    Rec().Editaddborder = 65536;
    Rec().Displayalphawhiteastransparent = 7;
    Rec().Editbordersize = 30;
    FillPage(table, PageContext{d, 6, false});
    EXPECT_FALSE(Controlstatusholen(d, 6 + 2));
    EXPECT_FALSE(Controlstatusholen(d, 6 + 8));
    EXPECT_FALSE(Controlstatusholen(d, 6 + 9));
    for (const char* typed : {"12ab", "", "99"}) {
        Type(d, 6 + 3, typed);
        ReadPage(table, PageContext{d, 6, false});
        EXPECT_EQ(Rec().Editaddborder, 0);
        EXPECT_EQ(Rec().Displayalphawhiteastransparent, 7) << "no button on: the value stays";
        EXPECT_EQ(Rec().Editbordersize, std::string(typed) == "12ab" ? 12 : std::string(typed).empty() ? 5 : 64)
            << typed;
    }
    Close(d);
}

// Every page of the list has item lists of its own (resource 999 + page);
// none falls back to the "not available" text, not even the heading of the
// format pages, which has no settings.
TEST_F(PreferencesDialogTest, EveryPageHasItsOwnItems) {
    for (SInt16 page = 1; page <= 69; ++page)
        EXPECT_NE(GetResource('DITL', SInt16(999 + page)), nullptr) << "page " << page;
    SInt16 items = 0;
    DialogRef d = OpenPage(53, items);
    ASSERT_GE(items, 1);
    Str255 text;
    Itemtextholen(d, 6 + 1, text);
    EXPECT_NE(text.str().find("More Formats"), std::string::npos) << text.str();
    Close(d);
}

// Every page with a table: its defaults read back unchanged, and each
// number limit holds at both ends.
TEST_F(PreferencesDialogTest, EveryPageTableDefaultsRevertsAndLimits) {
    // One frame serves every page, as in the running dialog: a page's items
    // are appended when it is shown and removed when it is left.
    DialogRef d = ModalZeichnen(138, 0);
    ASSERT_NE(d, nullptr);
    for (const PageTable* t : PageTables()) {
        SCOPED_TRACE(t->page);
        Standardwerte(t->page);
        const Parameterrec defaults = Rec();
        SInt16 items = 0;
        Voreinstellungensetzen(d, t->page, 6, items, true);
        // Each read keeps the page's items (none handed to the read) and
        // each fill fills them again from the record (none appended), as
        // the dialog does for the page it shows: the page is built and drawn
        // once, not once per value typed.
        Voreinstellungenholen(d, t->page, 6, 0);
        EXPECT_EQ(std::memcmp(&defaults, &Rec(), sizeof(Parameterrec)), 0) << "defaults read back unchanged";

        Voreinstellungensetzen(d, t->page, 6, items, false);
        for (const PageRow& row : t->rows) {
            if (row.minimum > row.maximum || row.control == PageControl::Nothing) continue;
            SCOPED_TRACE(row.key);
            // Just past each limit, as short as a person types it.
            const bool real = row.control == PageControl::Real;
            const double scale = real ? row.scale : 1;
            for (double typed : {row.minimum / scale - (real ? 0.15 : 1), row.maximum / scale + 1}) {
                char typedText[32];
                if (real) std::snprintf(typedText, sizeof typedText, "%.2f", typed);
                else std::snprintf(typedText, sizeof typedText, "%d", int(typed));
                ItemTextSetzen(d, SInt16(6 + row.item), Str255(typedText));
                Str255 back;
                Itemtextholen(d, SInt16(6 + row.item), back);
                ASSERT_EQ(back.str(), typedText);
                Voreinstellungenholen(d, t->page, 6, 0);
                const double v = RowValue(row, Rec(), *G_slideshowsettingsptr);
                EXPECT_EQ(v, typed < row.minimum / scale ? row.minimum : row.maximum) << typedText;
                Voreinstellungensetzen(d, t->page, 6, items, false);
            }
        }
        Voreinstellungenholen(d, t->page, 6, items);
    }
    Close(d);
}

// Every row of a page table names an item of its page's list of the kind
// it fills (checkbox, radio buttons, text field), and no two rows share one.
TEST_F(PreferencesDialogTest, EveryRowNamesAnItemOfItsKind) {
    DialogRef d = ModalZeichnen(138, 0);
    ASSERT_NE(d, nullptr);
    auto kind = [&](SInt16 item) {
        DialogItemType type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, SInt16(6 + item), &type, &h, &r);
        return SInt16(type & ~kItemDisableBit);
    };
    for (const PageTable* t : PageTables()) {
        SCOPED_TRACE(t->page);
        SInt16 items = 0;
        Voreinstellungensetzen(d, t->page, 6, items, true);
        std::vector<SInt16> used;
        for (const PageRow& row : t->rows) {
            // The slideshow and save settings records hold 32-bit words.
            if (row.store == PageStore::Slideshow || row.store == PageStore::SaveSettings)
                EXPECT_EQ(row.offset % 4, 0) << "item " << row.item << " at byte " << row.offset;
            if (row.store == PageStore::Slideshow)
                EXPECT_LE(row.offset + 4, SInt32(sizeof(Slideshowsettingsrec))) << "item " << row.item;
            if (row.item == 0 || row.control == PageControl::Nothing) continue;
            SCOPED_TRACE(row.key ? row.key : "(no key)");
            EXPECT_EQ(std::count(used.begin(), used.end(), row.item), 0) << "item " << row.item << " twice";
            used.push_back(row.item);
            ASSERT_LE(std::max(row.item, row.last), items);
            switch (row.control) {
            case PageControl::Checkbox: EXPECT_EQ(kind(row.item), ctrlItem + chkCtrl) << row.item; break;
            case PageControl::Radio:
                for (SInt16 i = row.item; i <= row.last; ++i) EXPECT_EQ(kind(i), ctrlItem + radCtrl) << i;
                break;
            case PageControl::Number:
            case PageControl::Real: EXPECT_EQ(kind(row.item), editText) << row.item; break;
            default: break;
            }
        }
        Voreinstellungenholen(d, t->page, 6, items);
    }
    Close(d);
}

// A setting that has no effect on this system shows its control inactive on
// every fill, a hit leaves its value, and its help tag says so; it is still
// stored (a settings file keeps its value).
TEST_F(PreferencesDialogTest, SettingsWithoutEffectHereAreInactiveAndSaySo) {
    DialogRef d = ModalZeichnen(138, 0);
    ASSERT_NE(d, nullptr);
    int inert = 0;
    for (const PageTable* t : PageTables()) {
        SCOPED_TRACE(t->page);
        SInt16 items = 0;
        Voreinstellungensetzen(d, t->page, 6, items, true);
        for (const PageRow& row : t->rows) {
            if (!(row.flags & kRowInert) || row.item == 0) continue;
            SCOPED_TRACE(row.key ? row.key : "(no key)");
            ++inert;
            const double vorher = RowValue(row, Rec(), *G_slideshowsettingsptr);
            for (SInt16 i = row.item; i <= std::max(row.item, row.last); ++i) {
                SCOPED_TRACE(i);
                EXPECT_FALSE(Controlflagholen(d, SInt16(6 + i)));
                Str255 hilfe;
                PVGetIndString(hilfe, SInt16(13000 + t->page), i);
                EXPECT_EQ(hilfe.str().rfind("No effect here: ", 0), 0u) << hilfe.str();
                PageContext c;
                c.dialog = d;
                EXPECT_TRUE(HitPage(*t, c, i));
            }
            EXPECT_EQ(RowValue(row, Rec(), *G_slideshowsettingsptr), vorher);
        }
        Voreinstellungenholen(d, t->page, 6, items);
    }
    Close(d);
    EXPECT_GE(inert, 18);
}

// A page with a table gives every default the key table files under it.
TEST(PreferencePageTables, HoldEveryKeyedDefaultOfTheirPage) {
    for (const PageTable* t : PageTables())
        for (const KeyRow& k : KeyTable()) {
            if (k.defaultKind != Defaultkind::Page || k.page != t->page) continue;
            bool found = false;
            for (const PageRow& row : t->rows) found = found || (row.key && std::string(row.key) == k.key);
            EXPECT_TRUE(found) << "page " << t->page << ": " << k.key;
        }
}

// In the running dialog, on every page with a table: settings away from
// their defaults, then Defaults, Revert and OK leave the defaults (Revert
// after Defaults keeps them), and rows outside the defaults keep their value.
TEST_F(PreferencesDialogTest, DefaultsThenRevertKeepTheDefaultsOnEveryPage) {
    GDHandle second = pv::ui::AddScreenDevice(Rect{0, 2000, 768, 3024});
    ASSERT_NE(second, nullptr);
    // The format pages are listed; a page the list never offers is left out.
    Rec().Saveshowformats = 1;
    const auto listed = BuildPageList(false, true, true, false);
    for (const PageTable* t : PageTables()) {
        SCOPED_TRACE(t->page);
        Rec().Saveshowformats = 1;  // the format pages are listed too
        if (std::none_of(listed.begin(), listed.end(), [&](const PrefListEntry& e) { return e.page == t->page; }))
            continue;
        Parameterrec defaults = Rec();
        Standardwerte(t->page);
        defaults = Rec();
        for (const PageRow& row : t->rows) {
            if (row.store != PageStore::Record && row.store != PageStore::Unkeyed) continue;
            const double v = RowValue(row, Rec(), *G_slideshowsettingsptr);
            SetRowValue(row, row.control == PageControl::Checkbox ? (v != 0 ? 0 : 1) : v + 1, Rec(),
                        *G_slideshowsettingsptr);
        }
        const Parameterrec edited = Rec();
        pv::ui::driver::AnswerNextModal(3);
        pv::ui::driver::AnswerNextModal(4);
        pv::ui::driver::AnswerNextModal(1);
        Voreinstellungen(t->page, 0);
        EXPECT_EQ(Rec().Prefslastselection, t->page);
        for (const PageRow& row : t->rows) {
            if (row.store != PageStore::Record && row.store != PageStore::Unkeyed) continue;
            SCOPED_TRACE(row.key ? row.key : "unkeyed");
            const double now = RowValue(row, Rec(), *G_slideshowsettingsptr);
            const Parameterrec& expected = (row.flags & kRowNoDefault) ? edited : defaults;
            if (row.control == PageControl::Hidden) continue;
            EXPECT_EQ(now, RowValue(row, expected, *G_slideshowsettingsptr));
        }
    }
    pv::ui::RemoveAddedScreenDevices();
}

// Page 1's zoom field: shown divided by 100, read back times 100, rounded
// and kept between 25 and 1000. Page 7's "display tiled" keeps its value
// through the page's defaults; the percentage is limited on reading back.
TEST_F(PreferencesDialogTest, PageOneZoomAndPageSevenRules) {
    SInt16 items = 0;
    DialogRef d = OpenPage(1, items);
    for (auto [typed, stored] : {std::pair{"0.1", 25}, {"12", 1000}, {"1.234", 123}, {"1,5", 150}}) {
        Type(d, 6 + 11, typed);
        Voreinstellungenholen(d, 1, 6, items);
        EXPECT_EQ(Rec().Detailwindowzoom, stored) << typed;
        Voreinstellungensetzen(d, 1, 6, items, true);
    }
    Voreinstellungenholen(d, 1, 6, items);
    Close(d);

    Rec().Displaytiled = 1;
    Rec().Opendisplaypercent = 3;
    Standardwerte(7);
    EXPECT_EQ(Rec().Displaytiled, 1);
    EXPECT_EQ(Rec().Opendisplaypercent, 100);
    Rec().Opendisplaypercent = 3;
    d = OpenPage(7, items);
    Voreinstellungenholen(d, 7, 6, items);
    EXPECT_EQ(Rec().Opendisplaypercent, 5);
    Close(d);
}

TEST(PreferencePageList, GroupsSortingAndArrows) {
    auto pages = [](const std::vector<PrefListEntry>& l, SInt32 group) {
        std::vector<SInt32> v;
        for (const PrefListEntry& e : l)
            if (e.group == group) v.push_back(e.page);
        return v;
    };
    const auto plain = BuildPageList(false, false, false, false);
    EXPECT_EQ(pages(plain, 2), (std::vector<SInt32>{-1, 3, 58, 51, 53}));
    for (const PrefListEntry& e : plain) EXPECT_NE(e.page, 2) << "one screen: no page 2";
    // Pages 12, 15 and 27 stay first; 48 or 61 by the open windows.
    EXPECT_EQ(pages(plain, 3)[1], 12);
    EXPECT_EQ(pages(plain, 4)[1], 15);
    EXPECT_EQ(pages(plain, 6)[1], 27);
    const auto g3 = pages(plain, 3);
    EXPECT_NE(std::find(g3.begin(), g3.end(), 48), g3.end());
    const auto open = pages(BuildPageList(false, false, false, true), 3);
    EXPECT_NE(std::find(open.begin(), open.end(), 61), open.end());
    EXPECT_EQ(std::find(open.begin(), open.end(), 48), open.end());
    // Group 1 in name order.
    const auto g1 = pages(BuildPageList(false, false, true, false), 1);
    for (std::size_t i = 2; i < g1.size(); ++i) {
        Str255 a, b;
        PVGetIndString(a, 8000, SInt16(g1[i - 1]));
        PVGetIndString(b, 8000, SInt16(g1[i]));
        EXPECT_LE(RelString(a.data, b.data, false, false), 0) << a.str() << " / " << b.str();
    }
    // The format pages: 25 after page 53, never page 60.
    const auto formats = pages(BuildPageList(false, true, false, false), 2);
    EXPECT_EQ(formats.size(), 5u + 25u);
    EXPECT_EQ(std::find(formats.begin(), formats.end(), 60), formats.end());
    // Arrows skip headings and stop at both ends.
    EXPECT_EQ(ArrowTarget(plain, 1, false), -1);
    const SInt32 last = SInt32(plain.size()) - 1;
    EXPECT_EQ(ArrowTarget(plain, last, true), -1);
    for (SInt32 i = 1; i < last; ++i) {
        const SInt32 down = ArrowTarget(plain, i, true);
        ASSERT_GE(down, 0);
        EXPECT_GE(plain[std::size_t(down)].page, 1);
    }
}

// The tool bar's working copy: never more icons than the stored list holds,
// moves between the lists and drags within the bar.
TEST(PreferenceToolbar, CappedAtTheStoredListAndReorderedByDrags) {
    ToolbarCopy bar;
    EXPECT_EQ(IconsOffToolbar(bar).size(), 24u);
    for (SInt32 icon = 0; icon < 24; ++icon) AddIconToToolbar(bar, icon);
    EXPECT_EQ(bar.count, kToolbarSlots) << "the 20th and later icons are refused";
    EXPECT_EQ(IconsOffToolbar(bar), (std::vector<SInt32>{19, 20, 21, 22, 23}));
    EXPECT_FALSE(AddIconToToolbar(bar, 20));
    Parameterrec p{};
    p.Browsericoncount = 20;  // a stored count beyond the list
    EXPECT_EQ(ToolbarFromRecord(p).count, kToolbarSlots);
    EXPECT_TRUE(ToolbarToRecord(bar, p));
    EXPECT_EQ(p.Browsericoncount, kToolbarSlots);

    ToolbarCopy small;
    for (SInt32 icon : {5, 6, 7, 8}) AddIconToToolbar(small, icon);
    EXPECT_FALSE(AddIconToToolbar(small, 6)) << "already on the bar";
    EXPECT_TRUE(MoveToolbarIcon(small, 0, 2));  // onto the row below its neighbour
    EXPECT_EQ(std::vector<SInt32>(small.icons, small.icons + 4), (std::vector<SInt32>{6, 5, 7, 8}));
    EXPECT_TRUE(MoveToolbarIcon(small, 3, 0));
    EXPECT_EQ(std::vector<SInt32>(small.icons, small.icons + 4), (std::vector<SInt32>{8, 6, 5, 7}));
    EXPECT_FALSE(MoveToolbarIcon(small, 1, 1)) << "its own row";
    EXPECT_TRUE(RemoveIconFromToolbar(small, 0));
    EXPECT_EQ(small.count, 3);
    EXPECT_EQ(ScrolledValue(20, 10, kContextLastFirstRow), 26);
    EXPECT_EQ(ScrolledValue(3, -10, kContextLastFirstRow), 0);
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Edits on several pages and in every other record, then Cancel: the stored
// property list is the same byte for byte, and the records are as before.
// Help tags in the dialog follow page 1's "Show help tags" box at once:
// unticked, no tag is offered, though the setting changes only when the
// page is read back.
TEST_F(PreferencesDialogTest, HelpTagsFollowTheirBoxOnPageOne) {
    Rec().Prefslastselection = 1;
    Rec().Displayshowtooltips = 1;
    std::vector<bool> offered;
    pv::ui::driver::SetHeadlessAnswerObserver([&offered](DialogRef d) {
        if (GetDialogID(d) != 138) return;
        SetPortDialogPort(d);
        const Rect r = Itemrechteck(d, 6 + 1);
        Point p{SInt16(r.top + 4), SInt16(r.left + 4)};
        LocalToGlobal(&p);
        HMHelpContentRec tag{};
        offered.push_back(pv::ui::HelpTagAt(p, &tag));
        Controlstatussetzen(d, 6 + 20, false);
        offered.push_back(pv::ui::HelpTagAt(p, &tag));
        Controlstatussetzen(d, 6 + 20, true);
        offered.push_back(pv::ui::HelpTagAt(p, &tag));
        pv::ui::driver::AnswerNextModal(2);
    });
    Voreinstellungen(1, 0);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(offered, (std::vector<bool>{true, false, true}));
}

TEST_F(PreferencesDialogTest, CancelAfterEditsLeavesTheStoredSettingsAlone) {
    G_savefilteraktivarr[5] = 1;
    // A first visit places the dialog; its place is then kept as it is.
    pv::ui::driver::AnswerNextModal(2);
    Voreinstellungen(1, 0);
    ASSERT_TRUE(Prefssichern());
    const std::string before = FileText(PlistPath(config_));
    ASSERT_FALSE(before.empty());
    const Str255 extension = StringFromHandle(G_sicherneigeneendungarr[3]);
    Rec().Prefslastselection = 1;

    int round = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&round](DialogRef d) {
        if (GetDialogID(d) != 138) return;
        ++round;
        if (round == 1) {
            // Page 1: a checkbox hit follows (item 6 + 1); the zoom typed.
            ItemTextSetzen(d, 6 + 11, Str255("7.5"));
            G_prefstrptr->str[47].assign("changed");
            Speicherwortsetzen(*G_saveprefsptr, 176, 0);
            G_slideshowsettingsptr->Anzeigedauer = 99;
            G_savefilteraktivarr[5] = 0;
            pv::prefs::SetStringHandle(G_sicherneigeneendungarr[3], Str255("xyz"));
            FSSpec here{};
            pv::files::PathToSpec("/tmp", here);
            AliasHandle a = nullptr;
            Newaliasfuerordner(here, a);
            G_folderptr->Externaleditor[4] = a;
            // The down arrow moves to the next page.
            pv::ui::driver::TypeKey(0x1F, 0, pv::ui::kVKDownArrow);
        } else if (round == 2) {
            Controlstatussetzen(d, 6 + 1, !Controlstatusholen(d, 6 + 1));
        }
    });
    pv::ui::driver::AnswerNextModal(6 + 1);
    pv::ui::driver::AnswerNextModal(3);  // the defaults of the second page
    pv::ui::driver::AnswerNextModal(2);  // Cancel
    Voreinstellungen(-1, 0);
    EXPECT_GE(round, 3);
    EXPECT_EQ(Rec().Prefslastselection, 1);
    EXPECT_EQ(G_prefstrptr->str[47].str(), "PDF PSD");
    EXPECT_NE(Speicherwort(*G_saveprefsptr, 176), 0);
    EXPECT_NE(G_slideshowsettingsptr->Anzeigedauer, 99);
    EXPECT_NE(G_savefilteraktivarr[5], 0);
    EXPECT_EQ(StringFromHandle(G_sicherneigeneendungarr[3]), extension);
    EXPECT_EQ(G_folderptr->Externaleditor[4], nullptr);
    ASSERT_TRUE(Prefssichern());
    const std::string after = FileText(PlistPath(config_));
    EXPECT_TRUE(after == before) << "the stored settings changed";
    if (after != before)
        for (std::size_t i = 0; i < std::min(after.size(), before.size()); ++i)
            if (after[i] != before[i]) {
                ADD_FAILURE() << "first difference: " << after.substr(i > 200 ? i - 200 : 0, 300);
                break;
            }
}

// OK keeps the page's edits and swaps nothing it was not asked to.
TEST_F(PreferencesDialogTest, OkKeepsEditsOfThePageShown) {
    Rec().Prefslastselection = 7;
    Rec().Editbordersize = 20;
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) {
        if (GetDialogID(d) == 138) ItemTextSetzen(d, 6 + 3, Str255("44"));
    });
    pv::ui::driver::AnswerNextModal(1);
    Voreinstellungen(-1, 0);
    EXPECT_EQ(Rec().Editbordersize, 44);
    EXPECT_EQ(Rec().Prefslastselection, 7);
    // A page that is not listed (page 2 with one screen) opens page 1.
    pv::ui::driver::AnswerNextModal(1);
    Voreinstellungen(2, 0);
    EXPECT_EQ(Rec().Prefslastselection, 1);
}

TEST_F(PreferencesDialogTest, ShortSettingsKeepTheUsersOwnFormats) {
    for (SInt16 n = 1; n <= kSaveformatCount; ++n) G_savefilteraktivarr[n] = n % 3 == 0 ? 1 : 0;
    SInt32 own[kSaveformatCount + 1];
    std::copy(std::begin(G_savefilteraktivarr), std::end(G_savefilteraktivarr), own);
    Rec().Displaystandardformats = 0;
    Rec().Displaybasicctx = 0;
    Slideshowsettingsrec& show = *G_slideshowsettingsptr;
    show.Uebergangsart = 3;  // a transition kind other than plain
    auto toggle = [](std::initializer_list<SInt16> items) {
        std::vector<SInt16> list(items);
        pv::ui::driver::SetHeadlessAnswerObserver([list](DialogRef d) {
            if (GetDialogID(d) != 4034) return;
            for (SInt16 item : list) Controlstatussetzen(d, item, !Controlstatusholen(d, item));
        });
    };
    toggle({17, 18});
    pv::ui::driver::AnswerNextModal(1);
    Standardeinstellungen();
    for (SInt16 n = 1; n <= kSaveformatCount; ++n)
        EXPECT_EQ(G_savefilteraktivarr[n] != 0,
                  std::find(std::begin(kStandardFormats), std::end(kStandardFormats), n) != std::end(kStandardFormats))
            << n;
    // The ten formats by the names the saved images carry.
    std::vector<std::string> namen;
    for (SInt16 n = 1; n <= kSaveformatCount; ++n)
        if (G_savefilteraktivarr[n] != 0) {
            Str255 name;
            Stringholen(Speicherformateintragholen(n).name, name);
            namen.push_back(name.str());
        }
    EXPECT_EQ(namen, (std::vector<std::string>{"PICT", "TIFF", "GIF", "BMP", "JPEG", "Photoshop", "QuickTime Movie",
                                               "PNG", "JPEG 2000", "PDF"}));
    SInt32 on = 0;
    for (SInt32 v : Rec().Browsercontextarray) on += v != 0;
    EXPECT_EQ(on, 9);
    EXPECT_EQ(show.Uebergangsart, 3) << "a chosen transition stays";

    toggle({12, 18});
    pv::ui::driver::AnswerNextModal(1);
    Standardeinstellungen();
    EXPECT_TRUE(std::equal(std::begin(own), std::end(own), std::begin(G_savefilteraktivarr)))
        << "the user's own set comes back";
    EXPECT_EQ(show.Uebergangsart, 1) << "no transition: plain";
    toggle({12});
    pv::ui::driver::AnswerNextModal(2);
    Standardeinstellungen();
    EXPECT_EQ(show.Uebergangsart, 1) << "Cancel changes nothing";
}

// Defaults of one slideshow page put back the words its items show and
// leave the other page's alone: the showing page (15) and the time and
// text page (16) share one record.
TEST_F(PreferencesDialogTest, SlideshowPageDefaultsKeepTheOtherPagesWords) {
    const std::vector<SInt32> zeigen = {0,  4,  8,  12, 16, 20, 24, 28, 32, 36,  40,  44,  48,  52,
                                        56, 60, 64, 68, 72, 76, 80, 84, 184, 204, 216, 220, 224};
    const std::vector<SInt32> zeit = {128, 132, 136, 140, 144, 148, 152, 156, 160, 164, 188, 196, 200, 228};
    const Slideshowsettingsrec alt = *G_slideshowsettingsptr;
    for (const auto& [seite, bleibt, geht] : {std::tuple{SInt16(15), zeit, zeigen}, std::tuple{SInt16(16), zeigen, zeit}}) {
        SCOPED_TRACE(seite);
        for (SInt32 o : zeigen) Slideshowsettingswertsetzen(*G_slideshowsettingsptr, o, 7);
        for (SInt32 o : zeit) Slideshowsettingswertsetzen(*G_slideshowsettingsptr, o, 7);
        Standardwerte(seite);
        for (SInt32 o : bleibt) EXPECT_EQ(Slideshowsettingswert(o), 7) << "word " << o << " of the other page";
        int gesetzt = 0;
        for (SInt32 o : geht) gesetzt += Slideshowsettingswert(o) != 7;
        EXPECT_GT(gesetzt, int(geht.size()) / 2) << "the page's own words take their defaults";
        if (seite == 15) EXPECT_EQ(Slideshowsettingswert(12), 0) << "scaling: fit";
    }
    *G_slideshowsettingsptr = alt;
}

// The short settings show the stored slide time in seconds and the stored
// switches; OK keeps them as shown, Defaults shows and stores five seconds.
TEST_F(PreferencesDialogTest, ShortSettingsShowTheStoredValuesAndTheDefaults) {
    Slideshowsettingswertsetzen(*G_slideshowsettingsptr, 140, 73);  // tenths of a second
    Rec().Savesuggestlastformat = 0;
    struct Shown {
        std::string seconds;
        bool suggestLast;
    };
    std::vector<Shown> seen;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (GetDialogID(d) != 4034) return;
        Str255 t;
        Itemtextholen(d, 13, t);
        seen.push_back({t.str(), Controlstatusholen(d, 21)});
    });
    pv::ui::driver::AnswerNextModal(1);
    Standardeinstellungen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].seconds, "7.3");
    EXPECT_FALSE(seen[0].suggestLast);
    EXPECT_EQ(Slideshowsettingswert(140), 73);
    EXPECT_EQ(Rec().Savesuggestlastformat, 0);

    pv::ui::driver::AnswerNextModal(3);
    pv::ui::driver::AnswerNextModal(1);
    Standardeinstellungen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].seconds, "5.0");
    EXPECT_TRUE(seen[2].suggestLast);
    EXPECT_EQ(Slideshowsettingswert(140), 50);
    EXPECT_EQ(Rec().Savesuggestlastformat, 1);
}

TEST_F(PreferencesDialogTest, SlideshowRecordTakesThePagesDefaults) {
    EXPECT_EQ(Slideshowsettingswert(140), 50);
    EXPECT_EQ(Slideshowsettingswert(96), 1000);
    EXPECT_EQ(Slideshowsettingswert(204), 2);
    const RGBColor back = Slideshowhintergrundfarbe();
    EXPECT_EQ(back.red, 0);
    EXPECT_EQ(back.blue, 0);
    const RGBColor text = G_slideshowsettingsptr->Textfarbe;
    EXPECT_EQ(text.red, 0xFFFF) << "the second colour white";
    EXPECT_EQ(text.green, 0xFFFF);
    EXPECT_EQ(text.blue, 0xFFFF);
}

TEST_F(PreferencesDialogTest, ExternalEditorMenuListsResolvingEditorsBySlot) {
    const std::string folder = root_ + "/apps";
    std::filesystem::create_directories(folder);
    auto alias = [&](const std::string& name) {
        const std::string path = folder + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n";
        FSSpec spec{};
        EXPECT_EQ(pv::files::PathToSpec(path, spec), noErr);
        AliasHandle a = nullptr;
        EXPECT_EQ(Newaliasfuerfile(spec, a), noErr);
        return a;
    };
    G_folderptr->Externaleditor[0] = alias("first;editor");
    G_folderptr->Externaleditor[3] = alias("gone");
    G_folderptr->Externaleditor[9] = alias("last");
    std::filesystem::remove(folder + "/gone");
    MenuRef menu = NewMenu(31390, Str255("Editors").data);
    ASSERT_EQ(BuildExternalEditorMenu(menu), 2);
    Str255 text;
    GetMenuItemText(menu, 1, text.data);
    EXPECT_EQ(text.str(), "first;editor") << "meta-characters show literally";
    UInt32 ref = 99;
    GetMenuItemRefCon(menu, 2, &ref);
    EXPECT_EQ(ref, 9u);
    // A long name and one in another script show as the application's own
    // name (cut to 63 characters), not as the FSSpec's stand-in.
    const std::string lang = "Bildbearbeitung f\u00fcr gro\u00dfe Aufnahmen mit sehr langem Namen, Version 2.sh";
    const std::string griechisch = "\u0395\u03b9\u03ba\u03cc\u03bd\u03b1.sh";
    G_folderptr->Externaleditor[4] = alias(lang);
    G_folderptr->Externaleditor[5] = alias(griechisch);
    ASSERT_EQ(BuildExternalEditorMenu(menu), 4);
    auto Itemtext = [&](MenuItemIndex i) {
        CFStringRef s = nullptr;
        EXPECT_EQ(CopyMenuItemTextAsCFString(menu, i, &s), noErr);
        char buffer[512] = {};
        if (s) {
            CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8);
            CFRelease(s);
        }
        return std::string(buffer);
    };
    std::size_t ende = 0;  // the first 63 characters of the UTF-8 name
    for (int zeichen = 0; ende < lang.size(); ++ende)
        if ((UInt8(lang[ende]) & 0xC0) != 0x80 && ++zeichen > 63) break;
    ASSERT_GT(lang.size(), ende) << "the name is longer than 63 characters";
    EXPECT_EQ(Itemtext(2), lang.substr(0, ende));
    EXPECT_EQ(Itemtext(3), griechisch);
    for (AliasHandle& a : G_folderptr->Externaleditor) {
        if (a) DisposeHandle(reinterpret_cast<Handle>(a));
        a = nullptr;
    }
    EXPECT_EQ(BuildExternalEditorMenu(menu), 0);
    DisposeMenu(menu);
}

std::vector<std::string> FilesUnder(const std::string& root) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file()) files.push_back(e.path().string());
    return files;
}

// The lock: only a hash, in a file of mode 0600; a wrong password is refused
// with message 38 and letter case counts; only letters are typed; replacing
// a lock asks for the current password.
TEST_F(PreferencesDialogTest, LockKeepsOnlyAHashAndAsksForThePassword) {
    EXPECT_FALSE(Vorlocked());
    using pv::ui::driver::TypeKey;
    using pv::ui::driver::TypeText;
    auto enter = [](const char* typed) {
        TypeText(typed);
        TypeKey('\r');
    };
    // Digits and punctuation typed among the letters do not count.
    enter("Zebra1.fish");
    enter("Zebrafish");
    ASSERT_TRUE(Sperresetzen());
    EXPECT_TRUE(Vorlocked());
    struct stat st{};
    ASSERT_EQ(stat(LockPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(LockMatches(Str255("Zebrafish")));
    EXPECT_FALSE(LockMatches(Str255("zebrafish")));
    ASSERT_TRUE(Prefssichern());
    for (const std::string& f : FilesUnder(root_))
        EXPECT_EQ(FileText(f).find("Zebrafish"), std::string::npos) << f;
    EXPECT_EQ(FileText(LockPath()).rfind("$y$", 0), 0u);

    // Replacing the lock asks for the current password first.
    enter("zebrafish");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Sperresetzen());
    Str255 wrong;
    PVGetIndString(wrong, 400, 38);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(wrong.str()), std::string::npos);
    EXPECT_TRUE(LockMatches(Str255("Zebrafish")));
    // Delete clears the entry: "xy", Delete, then the right password.
    TypeText("xy");
    TypeKey(8, 0, pv::ui::kVKDelete);
    enter("Zebrafish");
    enter("Cd");
    enter("Cd");
    ASSERT_TRUE(Sperresetzen());
    EXPECT_TRUE(LockMatches(Str255("Cd")));

    // Removing: a wrong password is refused, the right one unlocks.
    enter("cd");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Sperreaufheben());
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Vorlocked());
    enter("Cd");
    EXPECT_TRUE(Sperreaufheben());
    EXPECT_FALSE(Vorlocked());
    // Two different entries change nothing.
    enter("Ef");
    enter("Eg");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Sperresetzen());
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Vorlocked());
}

}  // namespace prefsdialogtest
