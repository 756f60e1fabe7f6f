// The application's menu bar, the open-format popups and the text tool's font
// menu.
#include "shell/MenuBar.h"
#include "shell/MoreMenuCommands.h"
#include "shell/Startup.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bridges/PrvAppIcons.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextUtils.h"
#include "prefs/FilterMenus.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

MenuRef G_fonthiermenuhdl = nullptr;
bool G_fontvisible = false;
MenuRef G_externalhdl = nullptr;
MenuRef G_scannenmenuhdl = nullptr;
MenuRef G_formatnormalhdl = nullptr;
MenuRef G_formathdl = nullptr;
SInt16 G_filtertransferarr[kFiltertransferSize] = {};

namespace {

// Item modifier values of the Menu Manager.
constexpr UInt8 kModCommand = 0;
constexpr UInt8 kModShiftCommand = kMenuShiftModifier;
constexpr UInt8 kModOptionCommand = kMenuOptionModifier;
constexpr UInt8 kModShiftOptionCommand = kMenuShiftModifier | kMenuOptionModifier;
constexpr UInt8 kModControlOnly = kMenuControlModifier | kMenuNoCommandModifier;

constexpr SInt16 kFrenchLanguage = 4;
constexpr SInt16 kCondensedLength = 10;
constexpr SInt16 kGpsTitleIcon = 67;  // the tool icon of the GPS menu's title

// A menu whose one-time adaptation has been made carries this reference value
// on its first item, so that a rebuild (which gets the same menus back from
// the resources) does not adapt it twice.
constexpr UInt32 kAdaptedMark = FourCC("pvAd");

// Menu bar resources and submenus, in the order they are loaded.
constexpr MenuID kSubmenusFirst[] = {131, 164, 165, 166, 167, 168, 169, 171, 149, 150, 137, 138, 139, 140, 142, 144};
constexpr MenuID kSubmenusSecond[] = {146, 147, 173, 199, 197, 198, 196, 145, 148, 201, kEnvironmentsMenuID};

struct KeyEntry {
    MenuID menu;
    SInt16 item;
    CharParameter key;
};
// Keys that name a special key (the character code is the key's glyph code).
constexpr KeyEntry kGlyphKeys[] = {
    {171, 1, 23}, {171, 2, 23}, {163, 13, 9},  {131, 1, 100}, {131, 2, 101}, {131, 3, 104},
    {131, 4, 106}, {150, 1, 107}, {150, 2, 98}, {150, 6, 100}, {150, 5, 101},
};

struct ModifiedKeyEntry {
    MenuID menu;
    SInt16 item;
    CharParameter key;
    UInt8 modifiers;
    bool dynamic;
};
constexpr ModifiedKeyEntry kModifiedKeys[] = {
    {163, 5, '1', kModShiftCommand, true},   {163, 6, '1', kModShiftOptionCommand, true},
    {163, 7, '2', kModShiftCommand, true},   {163, 8, '2', kModShiftOptionCommand, true},
    {163, 9, '3', kModShiftCommand, true},   {163, 10, '3', kModShiftOptionCommand, true},
    {163, 11, '4', kModShiftCommand, false}, {198, 1, 'A', kModControlOnly, false},
    {139, 1, 'H', kModControlOnly, false},   {139, 2, 'V', kModControlOnly, false},
};

const Parameterrec* MenuBarPrefs() { return G_origingParameterPtr; }

bool ShowAllMenuItems() { return !MenuBarPrefs() || MenuBarPrefs()->Showallmenuitems != 0; }

// Program string n, or the fallback text when the string lists lack it.
Str255 Message(SInt16 n, const char* fallback) {
    Str255 s;
    Stringholen(n, s);
    if (s[0] == 0) s = Str255(fallback);
    return s;
}

bool IsAdapted(MenuRef m) {
    UInt32 refCon = 0;
    return m && CountMenuItems(m) > 0 && GetMenuItemRefCon(m, 1, &refCon) == noErr && refCon == kAdaptedMark;
}

void MarkAdapted(MenuRef m) {
    if (m && CountMenuItems(m) > 0) SetMenuItemRefCon(m, 1, kAdaptedMark);
}

void SetDynamic(MenuRef m, SInt16 item) { ChangeMenuItemAttributes(m, MenuItemIndex(item), kMenuItemAttrDynamic, 0); }

void DeleteLastItem(MenuRef m) {
    const UInt16 n = CountMenuItems(m);
    if (n > 0) DeleteMenuItem(m, n);
}

void LoadSubmenu(MenuID id) {
    MenuRef m = nullptr;
    Hmenuholen(id, m);
}

// The one-time adaptation of the File, Edit, Window and application menus to
// the application menu that holds Preferences and Quit.
void AdaptMenus() {
    if (MenuRef file = GetMenuHandle(kFileMenuID); file && !IsAdapted(file)) {
        SetDynamic(file, 22);
        SetDynamic(file, 23);
        SetMenuItemModifiers(file, 23, kModOptionCommand);
        DeleteLastItem(file);  // Quit and its separator live in the application menu
        DeleteLastItem(file);
        SetDynamic(file, 4);
        SetDynamic(file, 5);
        SetMenuItemModifiers(file, 5, kModOptionCommand);
        MarkAdapted(file);
    }
    if (MenuRef app = GetMenuHandle(kAppMenuID); app && !IsAdapted(app)) {
        SetMenuItemCommandID(app, kAppAboutItem, kHICommandAbout);
        SetMenuItemCommandID(app, kAppPreferencesItem, kHICommandPreferences);
        SetMenuItemCommandID(app, kAppQuitItem, kHICommandQuit);
        EnableMenuCommand(app, kHICommandPreferences);
        Meintragtext(kAppMenuID, kAppPreferencesItem, Message(862, "Preferences"));
        MarkAdapted(app);
    }
    if (MenuRef edit = GetMenuHandle(kEditMenuID); edit && !IsAdapted(edit)) {
        DeleteLastItem(edit);  // Preferences and its separator
        DeleteLastItem(edit);
        Meintrageinfuegen(edit, 19, Message(1255, "Hide Selection Frame"));
        MarkAdapted(edit);
    }
    if (MenuRef window = GetMenuHandle(kWindowMenuID); window && !IsAdapted(window)) {
        InsertMenuItem(window, Str255("-"), 0);  // a separator line
        InsertMenuItemText(window, Message(786, "Bring All to Front"), 0);
        InsertMenuItem(window, Str255("-"), 0);
        InsertMenuItemText(window, Message(789, "Minimize"), 0);
        SetItemCmd(window, 1, 'M');
        MarkAdapted(window);
    }
}

// The preferences submenu 174 under the application menu's Preferences item;
// the key of its two items depends on "display toggle preference shortcut".
void AttachPreferencesSubmenu() {
    MenuRef prefs = nullptr;
    if (!Hmenuholen(kPrefsSubmenuID, prefs)) return;
    const bool toggled = MenuBarPrefs() && MenuBarPrefs()->Displaytogglepreferenceshortcut != 0;
    SetItemCmd(prefs, 1, ';');
    SetItemCmd(prefs, 2, ';');
    SetMenuItemModifiers(prefs, 1, toggled ? kModShiftCommand : kModCommand);
    SetMenuItemModifiers(prefs, 2, toggled ? kModCommand : kModShiftCommand);
    if (MenuRef app = GetMenuHandle(kAppMenuID)) SetMenuItemHierarchicalID(app, kAppPreferencesItem, kPrefsSubmenuID);
}

// Creates a run-time menu, replacing one left from an earlier build.
MenuRef CreateRuntimeMenu(MenuID id, const Str255& title) {
    if (MenuRef old = GetMenuHandle(id)) DisposeMenu(old);
    return NewMenu(id, title);
}

void BuildGPSMenu() {
    // The menu shows the position pin as its title; without that icon
    // there is no GPS menu.
    IconRef pin = PrvGetToolIcon(kGpsTitleIcon);
    if (!pin) return;
    MenuRef gps = CreateRuntimeMenu(kGPSMenuID, Str255("GPS"));
    if (!gps) return;
    SetMenuTitleIcon(gps, kMenuIconRefType, pin);
    InsertMenu(gps, 0);
    struct Source {
        SInt16 list;  // 0: a program string, else the string list
        SInt16 n;
        const char* fallback;
    };
    static constexpr Source kItems[] = {
        {0, 1164, "Show in Map"},   {0, 1270, "Show in Map (Satellite)"}, {0, 1271, "Show in Map (Terrain)"},
        {350, 174, "Set Position"}, {0, 1260, "Set Position from Clipboard"},
        {0, 1208, "Edit Position\xC9"}, {0, 0, "-"},
        {350, 182, "Open Track File\xC9"}, {0, 1252, "Open Track Files in Folder\xC9"},
        {350, 183, "Geotag from Track"}, {0, 1210, "Show Track Points"}, {0, 0, "-"},
        {0, 1218, "Write KML File\xC9"}, {0, 0, "-"}, {0, 1221, "Remove GPS Data"},
    };
    for (const Source& s : kItems) {
        if (s.n == 0) {
            Pvappendmenu(gps, Str255("-"));
            continue;
        }
        Str255 text;
        if (s.list != 0)
            PVGetIndString(text, s.list, s.n);
        else
            Stringholen(s.n, text);
        if (text[0] == 0) text = Str255(s.fallback);
        Pvappendmenu(gps, text);
    }
}

void BuildScriptsMenu() {
    MenuRef scripts = CreateRuntimeMenu(kScriptsMenuID, Str255("Scripts"));
    if (!scripts) return;
    const bool inBar = MenuBarPrefs() && MenuBarPrefs()->Displayshowscriptmenu != 0;
    InsertMenu(scripts, inBar ? MenuID(0) : MenuID(hierMenu));
    // Item 1 shows the machine-wide Scripts folder (shared by every user),
    // item 2 the user's own.
    Pvappendmenu(scripts, Message(717, "Open Shared Scripts Folder"));
    Pvappendmenu(scripts, Message(801, "Open Scripts Folder"));
}

void ApplyGlyphKeys() {
    for (const KeyEntry& k : kGlyphKeys) {
        MenuRef m = GetMenuHandle(k.menu);
        if (!m) continue;
        SetItemCmd(m, MenuItemIndex(k.item), k.key);
        // The menu names the key; Next Window's tab character has the tab glyph.
        SetMenuItemKeyGlyph(m, k.item, k.key == '\t' ? SInt16(kMenuTabRightGlyph) : SInt16(k.key));
    }
}

void ApplyModifiedKeys() {
    for (const ModifiedKeyEntry& k : kModifiedKeys) {
        MenuRef m = GetMenuHandle(k.menu);
        if (!m) continue;
        SetItemCmd(m, MenuItemIndex(k.item), k.key);
        SetMenuItemModifiers(m, k.item, k.modifiers);
        if (k.dynamic) SetDynamic(m, k.item);
    }
}

// The entry `n` of the format list without its five leading characters.
Str255 FormatEntry(SInt16 n) {
    Str255 s;
    PVGetIndString(s, kFormatListID, n);
    const UInt8 len = s[0];
    Str255 out;
    if (len <= 5) return out;
    out[0] = UInt8(len - 5);
    std::copy(s.data + 6, s.data + 1 + len, out.data + 1);
    return out;
}

void SetLiteralItemStyle(MenuRef m, SInt16 item, const Str255& text) {
    SetItemStyle(m, MenuItemIndex(item), text[0] > kCondensedLength ? condense : normal);
}

// The formats of the popups in their order (format number and name, from
// item 3 on) and the names they were sorted from: both popups list the same
// formats, and the table without the menus is filled from the same order.
struct FormatOrder {
    std::vector<std::string> names;  // the entries 3 ... 212, cut at ';'
    std::vector<SInt16> sorted;      // the format numbers in popup order
    const std::string& Name(SInt16 n) const;
};

constexpr SInt16 kFirstFormat = 3, kLastFormat = 212, kExtraEntry = 214;

// The popups' order of the format list as it stands: the order found last
// when the names are the same, else sorted anew. A list longer than the
// popups can hold ends where they are full, and its order is not kept.
const std::string& FormatOrder::Name(SInt16 n) const { return names[std::size_t(n - kFirstFormat)]; }

const FormatOrder& CurrentFormatOrder() {
    static FormatOrder last;
    constexpr SInt16 kCount = kLastFormat - kFirstFormat + 1;
    // The entries, each without its five leading characters and cut at
    // ';', read a few dozen at a time, each time in one walk over the list.
    constexpr SInt16 kChunk = 32;
    std::vector<std::string> names;
    names.reserve(kCount);
    Str255 chunk[kChunk];
    for (SInt16 n = kFirstFormat; n <= kLastFormat; n = SInt16(n + kChunk)) {
        const SInt16 count = std::min<SInt16>(kChunk, SInt16(kLastFormat - n + 1));
        GetIndStrings(kFormatListID, n, count, chunk);
        for (SInt16 k = 0; k < count; ++k) {
            const std::string_view entry = chunk[k].view();
            const std::string_view name = entry.size() <= 5 ? std::string_view() : entry.substr(5);
            names.emplace_back(name.substr(0, name.find(';')));
        }
    }
    if (!last.sorted.empty() && last.names == names) return last;
    last = FormatOrder{};
    last.names = std::move(names);
    // The formats that fit the popups (items 1 and 2, the first entry and a
    // separator, come before them), in the order of the list.
    bool complete = true;
    for (SInt16 n = kFirstFormat; n <= kLastFormat; ++n) {
        if (last.Name(n).empty()) continue;  // no such format
        if (last.sorted.size() + 3 >= std::size_t(kFiltertransferSize)) {
            complete = false;
            break;
        }
        last.sorted.push_back(n);
    }
    // Each name goes before the names it sorts before or equal to, as if put
    // in one by one: identical names come later formats first.
    std::sort(last.sorted.begin(), last.sorted.end(), [&](SInt16 x, SInt16 y) {
        const std::string& a = last.Name(x);
        const std::string& b = last.Name(y);
        const SInt16 c = CompareText(a.data(), b.data(), SInt16(a.size()), SInt16(b.size()), nullptr);
        return c < 0 || (c == 0 && x > y);
    });
    static FormatOrder kept;
    if (!complete) {
        // Used once as it is, sorted anew the next time.
        kept = std::move(last);
        last = FormatOrder{};
        return kept;
    }
    return last;
}

}  // namespace

MenuRef Filtermenueerzueinf(SInt16 menuID, bool extraItem) {
    MenuRef m = GetMenu(menuID);
    if (!m) m = NewMenu(menuID, Str255(""));
    if (!m) return nullptr;
    InsertMenu(m, hierMenu);
    Prvallemenueeintraegeloeschen(m);  // a rebuild starts from an empty popup

    const Str255 first = FormatEntry(1);
    Pvappendmenu(m, first);
    SetLiteralItemStyle(m, 1, first);
    Pvappendmenu(m, Str255("-"));

    const FormatOrder& order = CurrentFormatOrder();
    for (const SInt16 n : order.sorted) {
        const Str255 name(order.Name(n));
        const SInt16 pos = SInt16(CountMenuItems(m) + 1);
        InsertMenuItemText(m, name, MenuItemIndex(pos - 1));
        SetLiteralItemStyle(m, pos, name);
        G_filtertransferarr[pos] = n;
    }

    if (extraItem && CountMenuItems(m) + 2 < UInt16(kFiltertransferSize)) {
        Pvappendmenu(m, Str255("-"));
        const Str255 extra = FormatEntry(kExtraEntry);
        Pvappendmenu(m, extra);
        const SInt16 last = SInt16(CountMenuItems(m));
        SetLiteralItemStyle(m, last, extra);
        G_filtertransferarr[last] = kExtraEntry;
    }
    return m;
}

void Formattabellesetzen() {
    const FormatOrder& order = CurrentFormatOrder();
    SInt16 pos = 2;
    for (const SInt16 n : order.sorted) G_filtertransferarr[++pos] = n;
    // The popup with the extra item has a separator and entry 214 behind them.
    if (pos + 2 < kFiltertransferSize) G_filtertransferarr[pos + 2] = kExtraEntry;
}

void Formatpopupsbereitstellen() {
    if (G_formatnormalhdl && G_formathdl) return;
    G_formatnormalhdl = Filtermenueerzueinf(kFormatNormalMenuID, true);
    G_formathdl = Filtermenueerzueinf(kFormatMenuID, false);
}

bool Menueaufbauen(bool firstBuild) {
    G_fonthiermenuhdl = nullptr;
    G_fontvisible = false;

    bool result = false;
    MenuBarHandle bar = GetNewMBar(ShowAllMenuItems() ? kFullMenuBarID : kShortMenuBarID);
    if (bar) {
        result = true;
        SetMenuBar(bar);
        DisposeMenuBar(bar);

        // The menus keep the first build's item layout: a rebuild gets the
        // same (already adapted) menus back, a fresh menu is adapted here.
        AdaptMenus();
        // SetMenuBar leaves no hierarchical menus, so the submenu is put back
        // on every build.
        AttachPreferencesSubmenu();

        BuildGPSMenu();
        BuildScriptsMenu();

        G_externalhdl = GetMenu(kExternalEditorsMenuID);
        MenuRef help = GetMenu(kHelpMenuID);
        if (help) {
            InsertMenu(help, 0);
            // Item 3 names documents that exist in French only. The menu may
            // be the one a former build loaded, so the attribute is set both ways.
            if (G_Language != kFrenchLanguage) ChangeMenuItemAttributes(help, 3, kMenuItemAttrHidden, 0);
            else ChangeMenuItemAttributes(help, 3, 0, kMenuItemAttrHidden);
        }

        for (MenuID id : kSubmenusFirst) LoadSubmenu(id);
        SetItemCmd(GetMenuHandle(144), 2, '1');
        SetMenuItemModifiers(GetMenuHandle(144), 2, kModOptionCommand);
        for (MenuID id : kSubmenusSecond) LoadSubmenu(id);
        result = GetMenuHandle(kEnvironmentsMenuID) != nullptr;
        // The saved environments are listed for the menu; a command-line
        // run shows none.
        if (result && !pv::shell::CommandLineStart()) Updateenvironmentmenu();
        if (result) {
            MenuRef check = nullptr;
            result = Hmenuholen(kCheckedSubmenuID, check);
        }

        ApplyGlyphKeys();

        G_scannenmenuhdl = CreateRuntimeMenu(kAcquireMenuID, Str255(""));
        if (G_scannenmenuhdl) InsertMenu(G_scannenmenuhdl, hierMenu);
        if (result) DrawMenuBar();
    }

    if (!firstBuild) {
        G_formatnormalhdl = Filtermenueerzueinf(kFormatNormalMenuID, true);
        G_formathdl = Filtermenueerzueinf(kFormatMenuID, false);
        Extensionseinlesen(0);
    }

    // The Preferences item leads to its submenu, which cannot also carry a
    // command key here; the key goes to the item only when it has none.
    if (MenuRef app = GetMenuHandle(kAppMenuID)) {
        MenuID sub = 0;
        GetMenuItemHierarchicalID(app, kAppPreferencesItem, &sub);
        if (sub == 0) SetItemCmd(app, kAppPreferencesItem, ',');
    }
    ApplyModifiedKeys();
    return result;
}

void Showfontmenu() {
    if (!G_fonthiermenuhdl) {
        G_fonthiermenuhdl = GetMenu(kTextFontMenuID);
        if (!G_fonthiermenuhdl) return;
        // A menu fetched again from the resources keeps the fonts added before.
        while (CountMenuItems(G_fonthiermenuhdl) > 2) DeleteMenuItem(G_fonthiermenuhdl, 3);
        InsertResMenu(G_fonthiermenuhdl, kFONTResType, 2);
        const UInt16 n = CountMenuItems(G_fonthiermenuhdl);
        for (UInt16 i = 1; i <= n; ++i) {
            Str255 name;
            GetMenuItemText(G_fonthiermenuhdl, i, name);
            short family = 0;
            GetFNum(name, &family);
            SetMenuItemFontID(G_fonthiermenuhdl, SInt16(i), family);
        }
    }
    if (!G_fontvisible) {
        InsertMenu(G_fonthiermenuhdl, kImageMenuID);
        G_fontvisible = true;
    }
}

void Hidefontmenu() {
    if (!G_fontvisible) return;
    DeleteMenu(kTextFontMenuID);
    G_fontvisible = false;
}
