// The menu enabling pass: front-window state, the File menu with its New,
// recent items, recent folders and reopen submenus, the short menu bar's
// commands menu, the Window menu with its window list, the Help menu's
// tooltip item and the closing steps (Scripts, acquisition key, plug-in
// filters, external editors).
#include "shell/MenuEnabling.h"

#include <string>

#include <algorithm>
#include <array>
#include <span>

#include "fileio/FormatCodes.h"
#include "browser/BigPreview.h"
#include "browser/BrowserSelection.h"
#include "records/BrowserRecords.h"
#include "fileio/FileIO.h"
#include "foundation/Aliases.h"
#include "foundation/FilmKinds.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/WindowLookup.h"
#include "bridges/PosixPath.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "prefs/ScriptsMenu.h"
#include "printing/Acquisition.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"
#include "shell/ImageMenuEnabling.h"
#include "shell/WindowClosing.h"
#include "records/SlideshowRecords.h"
#include "tools/ReviewBar.h"
#include "records/Bildrec.h"
#include "windows/ClipboardWindow.h"
#include "windows/CloseImage.h"
#include "windows/WindowNameMenu.h"
#include "records/WindowRecords.h"

SInt16 G_recentitemsmenuanz = 0;
SInt16 G_recentfoldersmenuanz = 0;

namespace {

constexpr UInt16 kOptionKeyBit = 0x0800;
constexpr SInt16 kTextTool = 20;
constexpr OSType kNoFrames = FourCC("    ");
constexpr SInt32 kMenuEnablingScrapAbsent = -102;

// Menus of the pass beyond those of MenuBar.h.
constexpr SInt16 kHelpTooltipItem = 14;
constexpr SInt16 kWindowListFullMessage = 460;  // of list 400
constexpr SInt16 kMessageList = 400;
constexpr SInt16 kLastFixedWindowItem = 24;

// Texts of the menus while the program's string lists do not hold them.
struct BuiltInText {
    SInt16 n;
    const char* text;
};
constexpr BuiltInText kBuiltInTexts[] = {
    {38, "Clipboard"},
    {42, "Show Clipboard"},
    {43, "Hide Clipboard"},
    {44, "File List"},
    {60, "Image Info"},
    {61, "Show Image Info"},
    {62, "Hide Image Info"},
    {64, "Show Tool Box"},
    {65, "Hide Tool Box"},
    {218, "Print\xC9"},
    {294, "Show Coordinates"},
    {295, "Hide Coordinates"},
    {492, "Detail"},
    {493, "Show Detail"},
    {494, "Hide Detail"},
    {496, "Show Navigator"},
    {497, "Hide Navigator"},
    {510, "Show Frames"},
    {511, "Hide Frames"},
    {736, "Clear Menu"},
    {757, "Slide Show"},
    {898, "Browser Preview"},
    {900, "IPTC Panel"},
    {902, "Show Browser Preview"},
    {903, "Hide Browser Preview"},
    {904, "Show IPTC Panel"},
    {905, "Hide IPTC Panel"},
    {980, "Show Tooltips"},
    {981, "Hide Tooltips"},
    {1041, "Show Keywords"},
    {1042, "Hide Keywords"},
    {1048, "Tool Box"},
    {1049, "Coordinates"},
    {1050, "Navigator"},
    {1051, "Frames"},
    {1052, "Keywords"},
    {1096, "Layers"},
    {1097, "Show Layers"},
    {1098, "Hide Layers"},
    {1111, "Print Selection\xC9"},
};

const Parameterrec* MenuEnablingPrefs() { return G_origingParameterPtr; }

void SetText(SInt16 menuID, SInt16 item, SInt16 n) { Meintragtext(menuID, item, pv::shell::MenuMessage(n)); }

void SetKey(SInt16 menuID, SInt16 item, CharParameter key) {
    if (MenuRef m = GetMenuHandle(menuID)) SetItemCmd(m, MenuItemIndex(item), key);
}

SInt16 MenuEnablingItemCount(SInt16 menuID) { return SInt16(CountMenuItems(GetMenuHandle(menuID))); }

bool ClipboardHolds(OSType flavour) { return Prvgetscraplength(flavour) != kMenuEnablingScrapAbsent; }

// ---- Step 1: the text tool's font menu

void CheckTextFont(const Menuefensterzustand& z) {
    if (!z.imageFront || !G_fontvisible || !G_fonthiermenuhdl) return;
    MenuRef fonts = G_fonthiermenuhdl;
    const SInt16 count = SInt16(CountMenuItems(fonts));
    for (SInt16 i = 3; i <= count; ++i) CheckMenuItem(fonts, MenuItemIndex(i), false);
    const SInt16 font = SInt16(z.bild->Textschriftindex);
    for (SInt16 i = 3; i <= count; ++i) {
        SInt16 family = 0;
        if (GetMenuItemFontID(fonts, i, &family) == noErr && family == font)
            CheckMenuItem(fonts, MenuItemIndex(i), true);
    }
}

// ---- Steps 3 and 4: the recent items and recent folders menus

// The name recorded in the alias (at most 63 characters); empty when the
// handle holds no well-formed record. `whole` receives the last part of the
// recorded path (UTF-8): the item's whole name, in any script and length.
Str63 RecordedName(AliasHandle alias, std::string* whole = nullptr) {
    if (whole) whole->clear();
    if (!alias || !*alias) return {};
    const Size size = GetHandleSize(alias);
    if (size <= 0) return {};
    const auto record = pv::aliases::ReadAliasRecord(
        std::span<const UInt8>(reinterpret_cast<const UInt8*>(*alias), std::size_t(size)));
    if (record && whole) {
        std::string pfad = record->path;
        while (pfad.size() > 1 && pfad.back() == '/') pfad.pop_back();
        const std::size_t schnitt = pfad.find_last_of('/');
        *whole = schnitt == std::string::npos ? pfad : pfad.substr(schnitt + 1);
    }
    return record ? record->name : Str63();
}

// Appends one recent entry: listed under its recorded name, disabled when
// the alias no longer resolves, otherwise shown as its POSIX path.
void AppendRecentEntry(MenuRef menu, AliasHandle alias, FSSpec& spec, char* pathBuffer) {
    std::string ganz;
    spec.name = RecordedName(alias, &ganz);
    FSSpec resolved;
    const OSErr resolveErr = Getaliasspecrec(alias, resolved);
    Pvappendmenu(menu, Str255(spec.name));
    const SInt16 item = SInt16(CountMenuItems(menu));
    if (resolveErr != noErr) {
        // A missing item is listed under its whole name, not the short
        // stand-in its record may carry.
        if (!ganz.empty())
            if (CFStringRef text = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(ganz.data()),
                                                           CFIndex(ganz.size()), kCFStringEncodingUTF8, false)) {
                SetMenuItemTextWithCFString(menu, MenuItemIndex(item), text);
                CFRelease(text);
            }
        Prvenabledisablemenu(menu, item, false);
    } else if (FSSpecToPOSIXPath(resolved, pathBuffer) == noErr) {
        if (CFStringRef text = CFStringCreateWithCString(nullptr, pathBuffer, kCFStringEncodingUTF8)) {
            if (SetMenuItemTextWithCFString(menu, MenuItemIndex(item), text) != noErr)
                Prvenabledisablemenu(menu, item, false);
            CFRelease(text);
        }
    }
    // A name such as "-" stays an ordinary item, not a separator line.
    ChangeMenuItemAttributes(menu, MenuItemIndex(item), kMenuItemAttrIgnoreMeta, kMenuItemAttrSeparator);
}

// Rebuilds a recent menu from its alias list when the list changed or the
// menu is empty; with "display remember recent files" off the menu is
// emptied. Returns the menu's item count.
SInt16 RebuildRecentMenu(SInt16 menuID, AliasHandle* aliases, FSSpec* specs, SInt32& changed, char* pathBuffer) {
    MenuRef menu = GetMenuHandle(menuID);
    const Parameterrec* p = MenuEnablingPrefs();
    if (!p || p->Displayrememberrecentfiles == 0) {
        Prvallemenueeintraegeloeschen(menu);
        return MenuEnablingItemCount(menuID);
    }
    if (menu && (changed != 0 || CountMenuItems(menu) == 0)) {
        Prvallemenueeintraegeloeschen(menu);
        const SInt32 max = std::clamp<SInt32>(p->Openrecentmaxan, 0, kRecentItemsMax);
        // Empty slots are left out: each item carries its slot (from 1) as
        // its reference value, the clear item its own, so that a choice never
        // reaches another slot's entry.
        for (SInt32 i = 0; i < max; ++i) {
            if (!aliases[i]) continue;
            AppendRecentEntry(menu, aliases[i], specs[i], pathBuffer);
            SetMenuItemRefCon(menu, SInt16(CountMenuItems(menu)), UInt32(i + 1));
        }
        if (CountMenuItems(menu) > 0) {
            constexpr SInt16 kClearMenuText = 736;
            Pvappendmenu(menu, Str255("-"));
            Pvappendmenu(menu, pv::shell::MenuMessage(kClearMenuText));
            SetMenuItemRefCon(menu, SInt16(CountMenuItems(menu)), pv::shell::kRecentClearReference);
        }
    }
    changed = 0;
    return MenuEnablingItemCount(menuID);
}

void ReopenItems() {
    const bool files = G_recentrec.Recentfilelist > 0;
    const bool folders = G_recentrec.Recentfolderlist > 0;
    Meintragstatus(kFileMenuID, 7, files || folders);
    Meintragstatus(kReopenMenuID, 1, files || folders);
    Meintragstatus(kReopenMenuID, 2, files);
    Meintragstatus(kReopenMenuID, 3, folders);
}

// ---- Step 5: New submenu, clipboard and the File menu

void NewSubmenu(const Menuefensterzustand& z) {
    SetKey(kNewSubmenuID, 1, z.browserFront ? CharParameter(' ') : CharParameter('N'));
    const bool picture = ClipboardHolds(FourCC("PICT"));
    Meintragstatus(kNewSubmenuID, 2, picture);
    Meintragstatus(kNewSubmenuID, 3, picture);
    Meintragstatus(kNewSubmenuID, 5, z.imageFront && z.hasSelection);
}

// The New submenu's items of the full menu bar.
void NewSubmenuFullBar() {
    const bool fileListClosed = G_listerec.Listefenster == nullptr;
    Meintragstatus(kNewSubmenuID, 8, fileListClosed);
    Meintragstatus(kNewSubmenuID, 9, fileListClosed);
    Meintragstatus(kNewSubmenuID, 10, PrvSequenceGrabberActive() == 0);
}

void FileMenu(const Menuefensterzustand& z) {
    const Parameterrec* p = MenuEnablingPrefs();
    const bool anyFront = FrontWindow() != nullptr;
    const bool saveAllowed = z.saveShown && (z.imageFront || z.layoutFront || z.storyboardFront || z.listFront);
    const bool slideshowClosed = G_slideshowrec.Showfenster == nullptr;

    bool saveWorthwhile = true;
    if (z.imageFront) {
        const bool unchangedAllowed = p && p->Saveallowsaveofunchangeddocs != 0;
        saveWorthwhile = z.bild->Bildveraendert || unchangedAllowed || !Nooperatorchange(z.bild);
    }
    bool revert = false;
    if (z.imageFront && z.bild->Bildveraendert && z.bild->Dateivorhanden && z.noMovie) {
        SInt16 code = 0;
        revert = Formatholen(z.bild->Dateityp, code);
    }
    bool fileInfo = z.imageFront && z.saveShown;
    bool browserComment = false;
    if (z.browserFront) {
        fileInfo = z.selectedCount >= 1 && !Browservolumegesperrt(z.browser);
        browserComment = fileInfo;
    }

    struct Rule {
        SInt16 item;
        bool enabled;
    };
    const Rule rules[] = {
        {1, z.showAll},
        {3, G_recentitemsmenuanz > 0},
        {4, true},
        {6, G_recentfoldersmenuanz > 0},
        {8, anyFront},
        {9, anyFront},
        {10, Bildfenstercount() > 0},
        {12, saveAllowed && z.noMovie && saveWorthwhile},
        {13, saveAllowed && z.noMovie},
        {14, saveAllowed && z.notCapture},
        {15, saveAllowed && z.noMovie},
        {16, saveAllowed},
        {17, saveAllowed},
        {18, revert},
        {22, fileInfo},
        {23, browserComment},
        {24, true},
        {26, slideshowClosed},
        {27, slideshowClosed},
        {28, G_anfdateiptr != nullptr && slideshowClosed},
        {31, z.saveShown},
        {35, z.imageFront || z.layoutFront || z.listFront || z.browserFront},
    };
    for (const Rule& r : rules) Meintragstatus(kFileMenuID, r.item, r.enabled);

    SetKey(kFileMenuID, 26, z.batchFront ? CharParameter(' ') : CharParameter('D'));
    constexpr SInt16 kPrintSelection = 1111, kPrint = 218;
    SetText(kFileMenuID, 35, z.imageFront && z.hasSelection ? kPrintSelection : kPrint);
}

// The clipboard window item's text (show or hide), and the window's content
// brought up to date when the clipboard changed since it last showed it.
void ClipboardWindowItem(SInt16 menuID, SInt16 item) {
    constexpr SInt16 kShowClipboard = 42, kHideClipboard = 43;
    const bool open = G_clipboardrec.Clipfenster != nullptr;
    SetText(menuID, item, open ? kHideClipboard : kShowClipboard);
    if (open && Prvgetscrapcount() != G_clipboardrec.Clipscrapzaehler) Clipboardfuerfensterholen(true);
}

// ---- Step 6 without show all: the short menu bar's commands menu

void ShortCommandsMenu(const Menuefensterzustand& z) {
    for (SInt16 item : {1, 3, 4, 5, 6}) Meintragstatus(kShortCommandsMenuID, item, false);
    Meintragstatus(kShortCommandsMenuID, 7, z.browserFront && Browserhateintraege(z.browser));
    Meintragstatus(kShortCommandsMenuID, 11, z.imageFront && !z.hasSelection);
    Meintragstatus(kShortCommandsMenuID, 12, z.imageFront && !z.singleImage && !z.hasSelection);
    ClipboardWindowItem(kShortCommandsMenuID, 9);
}

// ---- Step 8: the Window menu and the window list

void WindowMenu(const Menuefensterzustand& z) {
    MenuRef menu = GetMenuHandle(kWindowMenuID);
    if (menu) {
        while (CountMenuItems(menu) > kLastFixedWindowItem) DeleteMenuItem(menu, CountMenuItems(menu));
    }
    for (SInt16 item = 15; item <= 24; ++item) Meintragstatus(kWindowMenuID, item, false);

    struct DefaultText {
        SInt16 item;
        SInt16 n;
    };
    constexpr DefaultText kDefaults[] = {{15, 60},  {16, 1048}, {17, 1049}, {18, 1050}, {19, 492},
                                         {20, 1051}, {21, 1096}, {22, 898}, {23, 900},  {24, 1052}};
    for (const DefaultText& d : kDefaults) SetText(kWindowMenuID, d.item, d.n);

    if (menu) {
        SetMenuItemModifiers(menu, 15, kMenuControlModifier);
        SetMenuItemModifiers(menu, 17, kMenuShiftModifier);
        SetMenuItemModifiers(menu, 18, kMenuShiftModifier | kMenuControlModifier);
        SetMenuItemModifiers(menu, 19, kMenuShiftModifier);
        SetMenuItemModifiers(menu, 20, kMenuShiftModifier);
    }

    if (z.browserFront) {
        SetText(kWindowMenuID, 22, Browservorschauaktiv(z.browser) ? 903 : 902);
        SetText(kWindowMenuID, 23, z.browser->Iptcfenster ? 905 : 904);
        SetText(kWindowMenuID, 24, G_keywordwindowrec.Keywordfenster ? 1042 : 1041);
        for (SInt16 item = 22; item <= 24; ++item) Meintragstatus(kWindowMenuID, item, true);
    } else if (z.imageFront) {
        struct Palette {
            SInt16 item;
            WindowRef window;
            SInt16 hide;
            SInt16 show;
        };
        const Bildrec& b = *z.bild;
        const Palette palettes[] = {
            {15, b.Bildinfofenster, 62, 61},   {16, b.Werkzeugfenster, 65, 64}, {17, b.Koordinatenfenster, 295, 294},
            {18, b.Referenzfenster, 497, 496}, {19, b.Detailfenster, 494, 493}, {20, b.Filmfenster, 511, 510},
            {21, b.Layerfenster, 1098, 1097},
        };
        for (const Palette& pal : palettes) {
            SetText(kWindowMenuID, pal.item, pal.window ? pal.hide : pal.show);
            Meintragstatus(kWindowMenuID, pal.item, true);
        }
    }

    const SInt16 firstWindowItem = SInt16(MenuEnablingItemCount(kWindowMenuID) + 2);

    SInt16 count = 0;
    if (G_utilfensterhdl && *G_utilfensterhdl) {
        Handle h = reinterpret_cast<Handle>(G_utilfensterhdl);
        HLock(h);
        Utilfensterrec& list = **G_utilfensterhdl;
        Fensternamenmenuebasteln(list.windows, list.count, menu, true);
        count = list.count;
        HUnlock(h);
        // A full list says so below the windows it shows (a disabled item
        // after the slots, so no window's item number changes).
        if (menu && count >= kUtilfensterMax) {
            Str255 text;
            PVGetIndString(text, kMessageList, kWindowListFullMessage);
            std::string t = text.str();
            if (const std::size_t at = t.find('#'); at != std::string::npos)
                t.replace(at, 1, std::to_string(kUtilfensterMax));
            Pvappendmenu(menu, Str255(t));
            Prvenabledisablemenu(menu, SInt16(CountMenuItems(menu)), false);
        }
    }

    Meintragstatus(kWindowMenuID, 1, count > 0);
    Meintragstatus(kWindowMenuID, 3, count > 0);
    for (SInt16 item = 5; item <= 11; ++item) Meintragstatus(kWindowMenuID, item, count > 1);
    Meintragstatus(kWindowMenuID, 13, count > 1);

    const Parameterrec* p = MenuEnablingPrefs();
    SetText(kHelpMenuID, kHelpTooltipItem, p && p->Displayshowtooltips != 0 ? 981 : 980);

    const SInt32 frontSlot = Aktuellesfenster();
    if (frontSlot < 0 || !menu || count == 0) return;
    const Utilfensterrec& list = **G_utilfensterhdl;
    for (SInt16 j = 0; j < count; ++j) {
        const MenuItemIndex item = MenuItemIndex(firstWindowItem + j);
        CharParameter mark = noMark;
        if (j == frontSlot)
            mark = checkMark;
        else if (list.windows[j] && IsWindowCollapsed(list.windows[j]))
            mark = diamondMark;
        SetItemMark(menu, item, mark);
    }
}

// ---- Step 9: closing steps

void ClosingSteps(const Menuefensterzustand& z) {
    Refreshscripts();
    Refreshactions();
    Skriptmenuergaenzen(z.optionKey);
    const SInt16 scriptItems = MenuEnablingItemCount(kScriptsMenuID);
    for (SInt16 item = SInt16(std::max<SInt16>(G_actionmenuoffset, 0) + 1); item <= scriptItems; ++item)
        Meintragstatus(kScriptsMenuID, item, z.imageFront);

    const Parameterrec* p = MenuEnablingPrefs();
    SetKey(kAcquireMenuID, 1, p && p->Twaindisableshortcut != 0 ? CharParameter(' ') : CharParameter('T'));

    if (G_filterhdl && IsMenuItemEnabled(G_filterhdl, 0) != z.imageFront) {
        // The Filters menu's title shows its new state at once.
        Prvenabledisablemenu(G_filterhdl, 0, z.imageFront);
        InvalMenuBar();
    }

    const SInt16 editors = SInt16(CountMenuItems(G_externalhdl));
    for (SInt16 item = 1; item <= editors; ++item) Prvenabledisablemenu(G_externalhdl, item, z.imageFront);
}

}  // namespace

namespace pv::shell {
Str255 MenuMessage(SInt16 n) {
    Str255 s;
    Stringholen(n, s);
    if (s.length() > 0) return s;
    for (const BuiltInText& t : kBuiltInTexts)
        if (t.n == n) return Str255(t.text);
    return s;
}
}  // namespace pv::shell

Menuefensterzustand Menuefensterzustandholen(SInt16 modifiers) {
    Menuefensterzustand z;
    z.optionKey = (UInt16(modifiers) & kOptionKeyBit) != 0;
    const Parameterrec* p = MenuEnablingPrefs();
    z.showAll = !p || p->Showallmenuitems != 0;
    z.saveShown = p && p->Showsavecommand != 0;

    if (WindowRef document = FrontNonFloatingWindow()) {
        Bildrec* bild = nullptr;
        if (Bildfenstersuchen(bild, document) && bild) {
            z.bild = bild;
            z.imageFront = true;
        }
    }
    WindowRef front = FrontWindow();
    if (front) {
        Layoutrec* layout = nullptr;
        if (Layoutfenstersuchen(layout, front)) {
            z.layout = layout;
            z.layoutFront = true;
        }
        z.listFront = Listefenstersuchen(front);
        Browserrec* browser = nullptr;
        if (Browsersuchen(browser, front) && browser) {
            z.browser = browser;
            z.browserFront = true;
            Browsergetselectcount(browser, z.selectedCount);
        }
        Storyboardrec* storyboard = nullptr;
        z.storyboardFront = Storyboardsuchen(storyboard, front);
        Mfrec* batch = nullptr;
        if (Mfsuchen(batch, front)) {
            z.batch = batch;
            z.batchFront = true;
        }
    }

    if (z.imageFront) {
        const Bildrec& b = *z.bild;
        z.depth = b.Bildtiefe;
        z.hasSelection = b.Markierungsregion != nullptr;
        z.rectangularSelection = z.hasSelection && b.Markierungrechteckig;
        z.hasAlpha = b.Alphagworld != nullptr;
        z.layers = b.Layeranzahl;
        // A record not yet given its defaults carries no frame kind at all.
        z.singleImage = b.Filmtyp == kNoFrames || b.Filmtyp == 0;
        z.framesLikeGif = Filmworkslikegif(&b);
        z.framesEditable = z.singleImage || z.framesLikeGif;
        z.frameCount = b.Filmframeanzahl;
        z.currentFrame = b.Filmaktuellesframe;
        z.noMovie = b.Bildfilm == nullptr;
        z.notCapture = b.Bildfilm != kVerstecktesbildfilm;
        z.textBoxOpen = b.Werkzeugcode == kTextTool && b.Textboxrect.left != b.Textboxrect.right;
    }
    return z;
}

void Menueflagssetzen(SInt16 modifiers) {
    // 1. The front window's state, and the text font's check mark.
    const Menuefensterzustand z = Menuefensterzustandholen(modifiers);
    CheckTextFont(z);

    // 2. to 4. The recent menus and the reopen items.
    {
        std::array<char, kPosixPathBufferSize> pathBuffer{};
        Folderrec& f = *G_folderptr;
        G_recentitemsmenuanz = RebuildRecentMenu(kRecentItemsMenuID, f.Recentitems, f.Recentitemspecs,
                                                 f.Recentitemschanged, pathBuffer.data());
        Meintragstatus(kFileMenuID, 3, G_recentitemsmenuanz > 0);
        ReopenItems();
        G_recentfoldersmenuanz = RebuildRecentMenu(kRecentFoldersMenuID, f.Recentbrowseritems,
                                                   f.Recentbrowseritemspecs, f.Recentbrowseritemschanged,
                                                   pathBuffer.data());
        Meintragstatus(kFileMenuID, 6, G_recentfoldersmenuanz > 0);
    }

    // 5. New submenu, clipboard and File menu.
    NewSubmenu(z);
    FileMenu(z);

    // 6. The rules of the menu bar in use.
    if (z.showAll) {
        Editmenueflagssetzen(z);
        Navigationsmenueflagssetzen(z);
        Bildmenueflagssetzen(z);
        Bilduntermenueflagssetzen(z);
        Effektfarbmenueflagssetzen(z);
        Alphakanalmenueflagssetzen(z);
        Scannenmenueflagssetzen(z);
        Utilitymenueflagssetzen(z, true);
        NewSubmenuFullBar();
    } else {
        ShortCommandsMenu(z);
    }

    // 7. Utilities items of both bars and the GPS menu.
    Utilitymenueflagssetzen(z, false);
    Gpsmenueflagssetzen(z);

    // 8. Window menu, window list and the Help menu's tooltip item.
    WindowMenu(z);

    // 9. Closing steps.
    ClosingSteps(z);
}
