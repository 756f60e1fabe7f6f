// The title-bar path menu and window dragging.
#include "foundation/WindowDragging.h"

#include <algorithm>

#include "bridges/PrvFinder.h"
#include "foundation/Alerts.h"
#include "foundation/Geometry.h"
#include "foundation/MenuHelpers.h"
#include "foundation/Messages.h"
#include "foundation/PalettePlacement.h"
#include "foundation/ProcessActivation.h"
#include "foundation/Prvgrafik.h"
#include "foundation/UpperCalls.h"
#include "foundation/Utilities.h"
#include "foundation/WindowLookup.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Events.h"
#include "platform/ui/Menus.h"
#include "records/Bildrec.h"
#include "records/BrowserRecords.h"
#include "records/SlideshowRecords.h"
#include "records/WindowRecords.h"

namespace {

constexpr MenuID kPathMenu = 300;
constexpr SInt16 kDesktopString = 212;
constexpr SInt16 kTitleHeight = 20;
// In the window's local coordinates, where the title lies above 0: two pixels below the top of the
// strip that is tested for the click.
constexpr SInt16 kMenuTop = -18;

// What a window shows: a file (or, in browser mode, a folder).
struct Shown {
    bool any = false;
    bool browser = false;
    FSSpec file;
};

// The first kind that matches decides, so a layout without a file ends the search with any false.
// Browsers and images match only by their main window; their other windows show nothing and get no
// path menu.
Shown WhatItShows(WindowRef window) {
    Shown s;
    Layoutrec* layout = nullptr;
    Browserrec* browser = nullptr;
    Storyboardrec* storyboard = nullptr;
    Bildrec* bild = nullptr;
    if (Layoutfenstersuchen(layout, window) && layout) {
        s.any = layout->Dateivorhanden;
        s.file = layout->Layoutspec;
    } else if (Browsersuchen(browser, window) && browser && window == browser->Browserfenster) {
        s.any = browser->Ordnerid != 0;
        s.browser = true;
        s.file.vRefNum = browser->Ordnervol;
        // For a browser parID holds the shown folder itself, not its parent, so the chain starts
        // with that folder.
        s.file.parID = browser->Ordnerid;
    } else if (Storyboardsuchen(storyboard, window) && storyboard) {
        s.any = storyboard->Dateivorhanden;
        s.file = storyboard->Storyboardspec;
    } else if (Bildfenstersuchen(bild, window) && bild && window == bild->Bildfenster) {
        s.any = bild->Dateivorhanden;
        s.file = bild->Dateispec;
    }
    return s;
}

// The palettes that leave an image window's activation alone.
bool OwnPalette(const Bildrec& b, WindowRef w) {
    return w == b.Werkzeugfenster || w == b.Koordinatenfenster || w == b.Bildinfofenster ||
           w == b.Musterauswahlfenster || w == b.Farbenfenster;
}

bool OtherKind(WindowRef window) {
    Mfrec* mf = nullptr;
    Layoutrec* layout = nullptr;
    Storyboardrec* storyboard = nullptr;
    Browserrec* browser = nullptr;
    return (Mfsuchen(mf, window) && mf) || Slideshowfenstersuchen(window) ||
           (Layoutfenstersuchen(layout, window) && layout) || Listefenstersuchen(window) ||
           (Storyboardsuchen(storyboard, window) && storyboard) || Clipboardfenstersuchen(window) ||
           (Browsersuchen(browser, window) && browser);
}

// The old window goes inactive before the new one becomes active. from may be nil when no window
// is in front, and either shell routine may be unset.
void Switch(WindowRef from, WindowRef to) {
    auto& shell = pv::services::Shell();
    if (from && shell.Fensterdeaktivieren) shell.Fensterdeaktivieren(from);
    if (shell.Fensteraktivieren) shell.Fensteraktivieren(to);
}

}  // namespace

namespace pv::pathmenu {

std::u16string WholeName(const Str255& macName) {
    std::string disk;
    if (pv::files::StandInDiskName(macName.view(), disk) || pv::files::MacNameToDisk(macName.view(), disk) == noErr)
        return pv::files::DiskNameToUnicode(disk);
    return pv::text::MacRomanToUtf16(macName.view());
}

std::vector<Folder> FolderChain(SInt16 vRefNum, SInt32 dirID) {
    std::vector<Folder> chain;
    for (SInt32 id = dirID; id != 0;) {
        Str255 name;
        CInfoPBRec pb;
        pb.dirInfo.ioNamePtr = name;
        pb.dirInfo.ioVRefNum = vRefNum;
        // Index -1 asks for the directory with the id in ioDrDirID itself; its name comes back
        // through ioNamePtr.
        pb.dirInfo.ioFDirIndex = -1;
        pb.dirInfo.ioDrDirID = id;
        if (PBGetCatInfoSync(&pb) != noErr) break;
        chain.push_back(Folder{name, WholeName(name), id});
        // The root is already in the chain when the loop stops here; the parent test below keeps a
        // directory that names itself as parent from looping forever.
        if (id == fsRtDirID) break;
        const SInt32 parent = pb.dirInfo.ioDrParID;
        if (parent == id) break;
        id = parent;
    }
    return chain;
}

std::vector<Folder> PathItems(const Str255& fileName, SInt16 vRefNum, SInt32 dirID, const Str255& desktopName) {
    std::vector<Folder> items;
    // The file has no directory id of its own; 0 will do because the first menu item is never
    // acted on.
    if (!fileName.empty()) items.push_back(Folder{fileName, WholeName(fileName), 0});
    for (Folder& f : FolderChain(vRefNum, dirID)) items.push_back(f);
    // With a, Pictures, Desktop Folder, Disk the volume is dropped and the menu reads a, Pictures,
    // desktopName. Only the names are replaced: the entry keeps its directory id, so choosing it
    // still opens the desktop folder.
    if (items.size() >= 2 && items[items.size() - 2].shown == u"Desktop Folder") {
        items.pop_back();
        items.back().name = desktopName;
        items.back().shown = pv::text::MacRomanToUtf16(desktopName.view());
    }
    return items;
}

}  // namespace pv::pathmenu

bool Pfadmenueausfuehren(WindowRef window, Point where) {
    if (!window || !IsValidWindowPtr(window)) return false;
    const Shown shown = WhatItShows(window);
    if (!shown.any) return false;

    GrafPtr saved = nullptr;
    GetPort(&saved);
    // StringWidth and GlobalToLocal depend on the current port, so every way out from here has to
    // restore the saved one.
    SetPortWindowPort(window);
    Str255 title;
    GetWTitle(window, title);
    Rect port{};
    GetPortBounds(GetWindowPort(window), &port);
    const SInt16 portWidth = SInt16(port.right - port.left);
    const SInt16 w = StringWidth(title);
    Rect titleRect{0, 0, kTitleHeight, w};
    // The title is taken as centred: a width of 100 in a port of 400 gives left 150, right 250,
    // top -20 and bottom 0.
    OffsetRect(&titleRect, SInt16((portWidth - w) / 2), -kTitleHeight);
    Point local = where;
    GlobalToLocal(&local);
    // A click beside the title text is refused, and Fensterdraggen then goes on to drag.
    if (!PtInRect(local, &titleRect)) {
        SetPort(saved);
        return false;
    }

    Str255 desktop;
    Stringholen(kDesktopString, desktop);
    const auto items = pv::pathmenu::PathItems(shown.browser ? Str255() : Str255(shown.file.name), shown.file.vRefNum,
                                               shown.file.parID, desktop);
    MenuRef menu = NewMenu(kPathMenu, Str255());
    if (!menu) {
        SetPort(saved);
        return false;
    }
    // Each item shows its whole name as it is, in any script and length.
    for (const auto& item : items) {
        HFSUniStr255 shown{};
        // HFSUniStr255 has room for 255 units; the copy stops there.
        shown.length = UInt16(std::min<std::size_t>(item.shown.size(), 255));
        std::copy_n(item.shown.begin(), shown.length, shown.unicode);
        // Appended after the last item, so menu item m stays items[m - 1], which the choice below
        // relies on.
        Prvinsertmenuitemfromhfsstr(menu, SInt16(CountMenuItems(menu)), shown);
    }
    // PopUpMenuSelect needs the menu in the menu list; hierMenu puts it there without a title in
    // the menu bar.
    InsertMenu(menu, hierMenu);
    // Has to come before the width is read for centring the menu.
    CalcMenuSize(menu);
    Point corner{kMenuTop, SInt16((portWidth - Prvgetmenuwidth(menu)) / 2)};
    LocalToGlobal(&corner);
    SetPort(saved);
    const long choice = PopUpMenuSelect(menu, corner.v, corner.h, 1);
    // The high word is the menu id and the low word the item, both 0 when nothing was chosen. Item
    // 1 is what the window already shows, so only items from 2 on act.
    const SInt32 m = SInt32(choice & 0xFFFF);
    // Closing the menu without a choice also counts as handled, so no drag follows the click.
    bool result = true;
    if ((choice >> 16) == kPathMenu && m >= 2 && m <= SInt32(items.size())) {
        const auto& chosen = items[std::size_t(m - 1)];
        if (shown.browser) {
            FSSpec folder{};
            folder.vRefNum = shown.file.vRefNum;
            folder.parID = chosen.dirID;
            folder.name = Str63(chosen.name);
            Browserrec* neu = nullptr;
            result = pv::services::Neuerbrowser(neu, folder);
        } else {
            Activatefinder();
            FSSpec folder{};
            // An empty name with a directory id yields the spec of that directory itself. Each
            // following step runs only if the one before succeeded, and the first error is
            // reported with the folder's name.
            OSErr err = FSMakeFSSpec(shown.file.vRefNum, chosen.dirID, Str255(), &folder);
            ProcessSerialNumber finder{};
            if (err == noErr) err = PrvFindFinderProcess(finder);
            if (err == noErr) err = PrvSendOpenDocument(finder, folder);
            if (err != noErr) Systemalrtausfuehren(err, chosen.name, 0);
        }
    }
    // Out of the menu list first, so that the list never holds a disposed menu.
    DeleteMenu(kPathMenu);
    DisposeMenu(menu);
    return result;
}

void Fensterdraggen(WindowRef window, Point where, bool pathWanted) {
    if (!window || !IsValidWindowPtr(window)) return;
    if (pathWanted && Pfadmenueausfuehren(window, where)) return;

    Bildrec* bild = nullptr;
    const bool imageKind = Bildfenstersuchen(bild, window) && bild;
    const bool palette = imageKind && window != bild->Bildfenster;
    WindowRef front = FrontWindow();
    // A command-drag or a window already highlighted changes no activation; a palette is still
    // raised.
    if (pathWanted || Prvwindowhilited(window)) {
        if (palette) BringToFront(window);
    } else if (OtherKind(window)) {
        if (front != window) Switch(front, window);
    } else if (imageKind && !palette) {
        // When one of the image's own palettes is in front, the activation is left as it is.
        if (front != window && !(front && OwnPalette(*bild, front))) Switch(front, window);
    } else if (palette) {
        BringToFront(window);
    }

    // No system drags windows here: the application always does, inside the
    // main screen's area with the menu-bar row, and the palettes follow.
    Rect limits{};
    Screenbitsholen(limits);
    DragWindow(window, where, &limits);
    // DragWindow returns only when the mouse button is up, so the palettes are placed by the
    // window's final position.
    Zusatzfensterpositionieren(window);
}

bool Popupdraggen(WindowRef window) {
    Mausformsetzen(0);
    Point mouse{};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if (window) SetPortWindowPort(window);
    // GetMouse answers in the current port's coordinates; converting back before the port is
    // restored gives the right global point even when window is nil.
    GetMouse(&mouse);
    LocalToGlobal(&mouse);
    SetPort(saved);
    Rect limits{};
    if (RgnHandle desk = GetGrayRgn()) GetRegionBounds(desk, &limits);
    if (window) DragWindow(window, mouse, &limits);
    return true;
}
