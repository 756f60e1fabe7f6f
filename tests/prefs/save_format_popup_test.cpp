// The save-format popup: the 84 formats sorted by name with their
// extensions, the switched-off formats hidden behind a last "show all" item,
// and the position tables the popup fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "fileio/FormatCodes.h"
#include "prefs/SaveCodes.h"
#include "foundation/Messages.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/SaveFormatPopup.h"
#include "prefs/SettingsRecords.h"

namespace {

// Builds the save-format popup with Formatmenueerzeugen, reads the finished menu back through
// Items and compares it with the tables filled along the way. G_savefiltertransferarr gives the
// code at each menu position and G_savefilterendungarr the extensions there, while
// G_savefilteraktivarr is indexed by code and decides what is hidden. The tables are global, so
// each check has to follow the Build it is about. The fixture switches all formats on before a
// test and puts the former states back afterwards.
constexpr SInt16 kMenuID = 2001;

struct Item {
    std::string text;
    bool hidden;
};

// Menu items count from 1 and the vector from 0, so menu item p is found at index p - 1.
std::vector<Item> Items(MenuRef m) {
    std::vector<Item> out;
    for (UInt16 i = 1; i <= CountMenuItems(m); ++i) {
        Str255 text;
        GetMenuItemText(m, i, text);
        MenuItemAttributes a = 0;
        GetMenuItemAttributes(m, i, &a);
        out.push_back({text.str(), (a & kMenuItemAttrHidden) != 0});
    }
    return out;
}

// Turns a code into its menu position, which is also its index in the extension table. The search
// starts at 1 because slot 0 is not a position; -1 means the code was not found.
SInt16 PositionOf(SInt16 code) {
    for (SInt16 p = 1; p <= kSaveformatCount; ++p)
        if (G_savefiltertransferarr[p] == code) return p;
    return -1;
}

// Fetches the text from the program strings, so the tests do not depend on its wording.
std::string ShowAllText() {
    Str255 s;
    Stringholen(1225, s);
    return s.str();
}

class SaveFormatPopup : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        ASSERT_EQ(pv::res::OpenApplicationResources(), noErr);
        std::copy(std::begin(G_savefilteraktivarr), std::end(G_savefilteraktivarr), std::begin(aktiv_));
        // Starts each test with every format on, whatever states earlier suites or loaded settings
        // left.
        std::fill(std::begin(G_savefilteraktivarr), std::end(G_savefilteraktivarr), 1);
    }
    void TearDown() override {
        // A test may end before a menu was built.
        if (menu_) DisposeMenu(menu_);
        std::copy(std::begin(aktiv_), std::end(aktiv_), std::begin(G_savefilteraktivarr));
        pv::ui::driver::Reset();
    }
    // The first call has no menu yet and asks for a new one; later calls hand in the same menu to
    // be refilled. Tests therefore change the active flags first and then call this again.
    MenuRef Build(bool showAll = false) {
        Formatmenueerzeugen(kMenuID, menu_, showAll, menu_ == nullptr);
        return menu_;
    }
    SInt32 aktiv_[kSaveformatCount + 1] = {};
    MenuRef menu_ = nullptr;
};

TEST_F(SaveFormatPopup, AllFormatsActiveShowEveryFormatSortedByName) {
    MenuRef m = Build();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetMenuHandle(kMenuID), m) << "inserted as a popup menu";
    const std::vector<Item> items = Items(m);
    // With nothing switched off there is neither a separator nor a "show all" item, so the count
    // is exactly that of the formats.
    ASSERT_EQ(items.size(), size_t(kSaveformatCount));
    std::vector<SInt16> codes(std::begin(G_savefiltertransferarr) + 1, std::end(G_savefiltertransferarr));
    std::sort(codes.begin(), codes.end());
    // Once sorted, the codes must read 1, 2, 3 and so on, which rules out both a missing and a
    // repeated code.
    for (SInt16 c = 1; c <= kSaveformatCount; ++c) EXPECT_EQ(codes[size_t(c - 1)], c) << "every code once";
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        EXPECT_FALSE(items[i].hidden);
        // Compares names without their extension list: "TIFF (*.tif,*.tiff)" becomes "TIFF". If
        // there is no " (", find returns npos and substr keeps the whole text.
        const Str255 a(items[i].text.substr(0, items[i].text.find(" (")));
        const Str255 b(items[i + 1].text.substr(0, items[i + 1].text.find(" (")));
        EXPECT_LE(CompareString(a, b, nullptr), 0) << a.str() << " / " << b.str();
    }
    // The order of the codes: by name, and a format of the same name as an
    // earlier one before it.
    std::vector<SInt16> expected;
    std::vector<Str255> names(kSaveformatCount + 1);
    for (SInt16 c = 1; c <= kSaveformatCount; ++c) {
        Str255 entry;
        GetIndString(entry.data, 2000, c);
        // The name is what stands before the first semicolon, cut to 63 characters as the popup
        // does. An entry without a semicolon is all name.
        names[size_t(c)] = Str255(entry.view().substr(0, entry.view().find(';')).substr(0, 63));
        expected.push_back(c);
    }
    // For equal names the higher code goes first: codes 5 and 9 of one name would come out as 9,
    // 5.
    std::stable_sort(expected.begin(), expected.end(), [&](SInt16 a, SInt16 b) {
        const short order = CompareString(names[size_t(a)], names[size_t(b)], nullptr);
        return order < 0 || (order == 0 && a > b);
    });
    EXPECT_EQ(std::vector<SInt16>(std::begin(G_savefiltertransferarr) + 1, std::end(G_savefiltertransferarr)),
              expected);
    struct Case {
        SInt16 code;
        const char* text;
        std::vector<std::string> extensions;
    };
    const Case cases[] = {
        {kTiffcode, "TIFF (*.tif,*.tiff)", {"tif", "tiff"}},
        {kJpegcode, "JPEG (*.jpg,*.jpeg,*.jpe)", {"jpg", "jpeg", "jpe"}},
        {kStartscreencode, "Startup screen", {}},  // an entry without a semicolon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const SInt16 p = PositionOf(c.code);
        // The position indexes both the items and the extension table below, so -1 must not get
        // past here.
        ASSERT_GT(p, 0);
        EXPECT_EQ(items[size_t(p - 1)].text, c.text);
        const Endungenrec& e = G_savefilterendungarr[p];
        ASSERT_EQ(e.anzahl, SInt16(c.extensions.size()));
        for (size_t k = 0; k < c.extensions.size(); ++k) EXPECT_EQ(e.endung[k].str(), c.extensions[k]);
    }
}

TEST_F(SaveFormatPopup, ASwitchedOffFormatWaitsBehindShowAll) {
    Build();
    // Noted while all formats are shown, to compare with the place after one is switched off.
    const SInt16 sorted = PositionOf(11);
    G_savefilteraktivarr[kJpegcode] = 0;
    MenuRef m = Build();
    EXPECT_EQ(PositionOf(11), sorted) << "the hidden format keeps its sorted place";
    std::vector<Item> items = Items(m);
    // The hidden format still counts as an item; the two extra ones are the separator and "show
    // all".
    ASSERT_EQ(items.size(), size_t(kSaveformatCount + 2));
    EXPECT_TRUE(items[size_t(sorted - 1)].hidden);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(items[size_t(sorted - 1)].text.rfind("JPEG", 0), 0u) << "shown without the marker";
    EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const Item& i) { return i.hidden; }), 1);
    EXPECT_EQ(items[kSaveformatCount].text, "-") << "a separator before the last item";
    EXPECT_EQ(items.back().text, ShowAllText());

    // Tries the first format, the separator, 0 and a number past the end.
    for (SInt16 other : {SInt16(1), SInt16(kSaveformatCount + 1), SInt16(0), SInt16(kSaveformatCount + 3)})
        EXPECT_FALSE(Showallselected(m, other)) << other;
    EXPECT_EQ(Items(m)[size_t(sorted - 1)].hidden, true) << "a false answer changes nothing";

    // A true answer also changes the menu: the hidden format appears, and the separator and the
    // "show all" item are hidden in turn.
    EXPECT_TRUE(Showallselected(m, kSaveformatCount + 2));
    items = Items(m);
    EXPECT_FALSE(items[size_t(sorted - 1)].hidden);
    EXPECT_TRUE(items[kSaveformatCount].hidden);
    EXPECT_TRUE(items[kSaveformatCount + 1].hidden);

    // The last item only counts when it reads the show-all text.
    SetMenuItemText(m, kSaveformatCount + 2, Str255("Something else"));
    // The item is hidden by now but would still be accepted for its position, so the changed text
    // alone makes the answer false.
    EXPECT_FALSE(Showallselected(m, kSaveformatCount + 2));
    Str255 lower(ShowAllText());
    // Byte 0 of a Str255 is its length, so the characters to lower start at data + 1.
    LowercaseText(reinterpret_cast<Ptr>(lower.data + 1), SInt16(lower.length()), smSystemScript);
    SetMenuItemText(m, kSaveformatCount + 2, lower);
    EXPECT_TRUE(Showallselected(m, kSaveformatCount + 2)) << "compared without case";
}

TEST_F(SaveFormatPopup, RebuildingKeepsTheMenuAndReplacesItsItems) {
    MenuRef first = Build();
    std::fill(std::begin(G_savefilteraktivarr), std::end(G_savefilteraktivarr), 0);
    for (SInt16 c : {1, 3, 4, 9, 11, 12, 15, 26, 69, 73}) G_savefilteraktivarr[c] = 1;
    MenuRef again = Build();
    EXPECT_EQ(again, first);
    const std::vector<Item> items = Items(again);
    // The two extra items do not depend on how many formats are off: here 74 are hidden, and the
    // total is the same as with one.
    ASSERT_EQ(items.size(), size_t(kSaveformatCount + 2));
    // Leaves out the separator and "show all", which are visible as well, and so counts just the
    // ten formats switched on above.
    EXPECT_EQ(std::count_if(items.begin(), items.end() - 2, [](const Item& i) { return !i.hidden; }), 10);

    // The preferences' list shows all formats whatever their state.
    const std::vector<Item> all = Items(Build(true));
    // Refilling the same menu this way must also drop the two extra items and the hidden marks of
    // the build before.
    ASSERT_EQ(all.size(), size_t(kSaveformatCount));
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const Item& i) { return i.hidden; }));
}

TEST_F(SaveFormatPopup, EntriesAreCutToWhatTheTablesHold) {
    // A list of our own in front of the application's: names and extensions
    // beyond the limits.
    pvtest::FileSandbox box;
    const std::string path = box.Path("work/formats.rsrc");
    ASSERT_EQ(pv::res::CreateResourceFile(path), noErr);
    // Remembered so that the current resource file can be set back once the test's own file is
    // closed.
    const ResFileRefNum saved = CurResFile();
    const ResFileRefNum ref = pv::res::OpenResourceFile(path, fsRdWrPerm);
    ASSERT_NE(ref, kResFileNotOpened);
    const std::string longName(70, 'L');
    // The place in the list is the code: Zeta is 1, Alpha 2, the long name 3 and Mid 4.
    const std::vector<std::string> entries = {"Zeta;abcdefg;b;c;d", "Alpha", longName + ";x", "Mid;"};
    // A string list begins with a two-byte count, high byte first, followed by strings that each
    // start with a length byte.
    std::string bytes = {char(0), char(entries.size())};
    for (const std::string& e : entries) bytes += char(e.size()) + e;
    Handle h = NewHandle(Size(bytes.size()));
    ASSERT_NE(h, nullptr);
    std::copy(bytes.begin(), bytes.end(), *h);
    // AddResource writes to the current resource file, so the new file must be made current first.
    // The list then has the same type and number as the application's and is found before it.
    UseResFile(ref);
    AddResource(h, FourCC("STR#"), 2000, Str255(""));
    // The menu has to be built while the file is open, since closing it takes the list away again.
    MenuRef m = Build();
    CloseResFile(ref);
    UseResFile(saved);

    const std::vector<Item> items = Items(m);
    const Endungenrec& zeta = G_savefilterendungarr[PositionOf(1)];
    // Zeta names four extensions and three are kept, so "d" is dropped; "abcdefg" is cut to its
    // first five characters.
    ASSERT_EQ(zeta.anzahl, 3);
    EXPECT_EQ(zeta.endung[0].str(), "abcde");
    EXPECT_EQ(zeta.endung[2].str(), "c");
    EXPECT_EQ(items[size_t(PositionOf(1) - 1)].text, "Zeta (*.abcde,*.b,*.c)");
    EXPECT_EQ(items[size_t(PositionOf(2) - 1)].text, "Alpha");
    EXPECT_EQ(G_savefilterendungarr[PositionOf(2)].anzahl, 0);
    EXPECT_EQ(items[size_t(PositionOf(3) - 1)].text, std::string(63, 'L') + " (*.x)");
    EXPECT_EQ(G_savefilterendungarr[PositionOf(4)].anzahl, 1) << "a trailing semicolon is one empty part";
    EXPECT_LT(PositionOf(2), PositionOf(3));
    EXPECT_LT(PositionOf(3), PositionOf(4));
    EXPECT_LT(PositionOf(4), PositionOf(1));
}

}  // namespace
