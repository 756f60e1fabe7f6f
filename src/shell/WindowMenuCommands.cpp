// The Window menu (163), the commands of the short menu bar (menu 141), the
// zoom submenu (137) and the page and image navigation submenu (150).
#include "shell/WindowMenuCommands.h"

#include "fileio/ReplaceContent.h"
#include "foundation/Alerts.h"
#include "foundation/MenuBarModes.h"
#include "foundation/Prvgrafik.h"
#include "shell/WindowActivation.h"
#include "metadata/KeywordPalette.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/PreferencesDialog.h"
#include "shell/FolderNavigation.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"
#include "shell/MenuDispatch.h"
#include "shell/SmallDialogs.h"
#include "browser/BrowserLayout.h"
#include "browser/IptcPanel.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/Favourites.h"
#include "browser/FolderTree.h"
#include "effects/EffectCommands.h"
#include "records/BrowserRecords.h"
#include "slideshow/FramePlayback.h"
#include "platform/ui/SysBeep.h"
#include "shell/WindowClosing.h"
#include "tools/DetailPalette.h"
#include "tools/Navigator.h"
#include "tools/FilmPalette.h"
#include "tools/ImageInfoPalette.h"
#include "tools/LayerPalette.h"
#include "tools/WindowClick.h"
#include "tools/ToolBox.h"
#include "records/Bildrec.h"
#include "windows/WindowArrangement.h"
#include "tools/CoordinatesPalette.h"
#include "windows/WindowFrame.h"
#include "records/WindowRecords.h"
#include "windows/Zoom.h"
#include "windows/ClipboardWindow.h"

namespace {

constexpr SInt16 kWindowMenu = 163;
// Slot 0 of the window list is menu item 26, so item 28 stands for slot 2; numbers below 26 belong
// to the fixed commands.
constexpr SInt16 kFirstWindowItem = 26;

// The window list keeps plain window pointers, so a nil test is not enough: the Window Manager is
// asked whether the pointer still names a window.
bool Gueltig(WindowRef w) { return w && IsValidWindowPtr(w); }

// The window of list slot `index`, nil for a separator or a window gone since.
WindowRef Listenfenster(SInt32 index) {
    if (!G_utilfensterhdl || !*G_utilfensterhdl) return nullptr;
    const Utilfensterrec& liste = **G_utilfensterhdl;
    // The slot has to lie below both the list's own count and the array's capacity; the second
    // test keeps the read inside the array even if count is larger.
    if (index < 0 || index >= liste.count || index >= kUtilfensterMax) return nullptr;
    WindowRef w = liste.windows[index];
    return Gueltig(w) ? w : nullptr;
}

// Gives 0 while the list handle is missing or empty, so loops over the list do not run and
// Naechstesfenster stops early.
SInt32 Listenanzahl() { return G_utilfensterhdl && *G_utilfensterhdl ? (**G_utilfensterhdl).count : 0; }

// The old front window is deactivated first, while FrontWindow still names it; activating the
// chosen one earlier could make FrontWindow answer with the new window. The caller passes a window
// that Listenfenster has already checked.
void Nachvorne(WindowRef gewaehlt) {
    Fensterdeaktivieren(FrontWindow());
    Fensteraktivieren(gewaehlt);
    Fenstersichtbarmachen(gewaehlt);
}

// Steps through the list in slot order and wraps at its end: with five slots and slot 4 current,
// slot 0 comes next. Without a current window or with an empty list nothing happens.
void Naechstesfenster() {
    const SInt32 aktuell = Aktuellesfenster();
    const SInt32 anzahl = Listenanzahl();
    if (aktuell < 0 || anzahl <= 0) return;
    SInt32 index = aktuell + 1 < anzahl ? aktuell + 1 : 0;
    WindowRef gewaehlt = Listenfenster(index);
    if (!gewaehlt) {
        // An empty slot (a separator) after the current window is passed once.
        index = index + 1 < anzahl ? index + 1 : 0;
        gewaehlt = Listenfenster(index);
    }
    // Two empty slots in a row leave the current window in front. With four slots, slot 1 current
    // and slot 2 empty, slot 3 is taken.
    if (gewaehlt) Nachvorne(gewaehlt);
}

// Gathers the listed windows behind the front document window, which keeps its place. Each is put
// directly behind it, so later slots end up nearer the front: slots A, B, C with A in front give
// the order A, C, B.
void Allenachvorne() {
    WindowRef vorne = FrontNonFloatingWindow();
    if (!vorne) return;
    for (SInt32 i = 0; i < Listenanzahl(); ++i) {
        WindowRef w = Listenfenster(i);
        if (w && w != vorne) SendBehind(w, vorne);
    }
}

// Handles the items that name a window. The slot is looked up again through Listenfenster, so an
// item whose window is gone does nothing.
void Listenfensterwaehlen(SInt16 item) {
    const SInt32 aktuell = Aktuellesfenster();
    if (aktuell == -1) return;
    const SInt32 index = item - kFirstWindowItem;
    WindowRef gewaehlt = Listenfenster(index);
    if (!gewaehlt) return;
    // The current window needs no change of activation and is only made visible.
    if (index == aktuell) {
        Fenstersichtbarmachen(gewaehlt);
        return;
    }
    Nachvorne(gewaehlt);
}

}  // namespace

// The image is taken from the context only when istbild is set; otherwise `bild` is nil and the
// palette items 15 to 20 do nothing.
void Fenstermenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = k.istbild ? k.bild : nullptr;
    switch (item) {
        case 1: {
            const SInt32 aktuell = Aktuellesfenster();
            if (WindowRef w = aktuell >= 0 ? Listenfenster(aktuell) : nullptr) CollapseWindow(w, true);
            break;
        }
        case 3: Allenachvorne(); break;
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
            // Items 5 to 11 become the arrangement numbers 0 to 6, so the order of these items in
            // the menu must match the numbers Panordnen takes.
            Panordnen(item - 5);
            break;
        case 13: Naechstesfenster(); break;
        case 15: if (bild) Bildinfotoggeln(bild); break;
        case 16: if (bild) Werkzeugkistetoggeln(bild); break;
        case 17: if (bild) Koordinatentoggeln(bild); break;
        case 18: if (bild) Referenzfenstertoggeln(bild); break;
        case 19: if (bild) Detailfenstertoggeln(bild); break;
        case 20: if (bild) Filmfenstertoggeln(bild); break;
        case 21:
            // Unlike the other palette items, this one goes by the front non-floating window and
            // not by the image in the context, so it also works when no image is active.
            if (WindowRef vorne = FrontNonFloatingWindow()) Layerfenstertoggeln(vorne);
            break;
        case 22:
            // The big preview in its own window, or none.
            if (k.istbrowser && k.browser) Browserpreviewmode(k.browser, k.browser->Previewfenster ? 0 : 2);
            break;
        case 23:
            if (k.istbrowser && k.browser) {
                if (k.browser->Iptcfenster) Browseriptcfensterloeschen(k.browser);
                else Browseriptcfensteroeffnen(k.browser);
            }
            break;
        case 24: Keywordwindowshowhide(); break;
        default:
            // Item numbers without a case of their own below 26, such as 25, fall through here
            // without effect.
            if (item >= kFirstWindowItem) Listenfensterwaehlen(item);
            break;
    }
}

void Kurzmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    switch (item) {
        case 7:
            if (k.istbrowser && k.browser) Browserallemarkieren(k.browser);
            break;
        case 9:
            if (G_clipboardrec.Clipfenster) Clipboardfensterschliessen();
            else Clipboardfensteroeffnen();
            break;
        case 11:
            if (k.istbild && k.bild) Vollbild(k.bild);
            break;
        case 12:
            if (k.istbild && k.bild) Abspielen(k.bild, true);
            break;
        case 14: {
            // Copied before the dialog runs, because the setting is read from the same global
            // record afterwards to see whether it changed.
            const UInt8 vorher = G_origingParameterPtr->Showallmenuitems;
            Voreinstellungen(-1, 0);
            // The menus are rebuilt only when this one setting differs. The bar is emptied before
            // Menueaufbauen fills it, and MenuebalkenAktivieren comes last because it needs the
            // finished menus.
            if (G_origingParameterPtr->Showallmenuitems != vorher) {
                ClearMenuBar();
                Menueaufbauen(false);
                MenuebalkenAktivieren();
            }
            break;
        }
        default: break;
    }
}

// Works out the fixed point and leaves the meaning of the item to Menueauswerten, which gets the
// three resizing routines as arguments. An image record without a window is ignored, since the
// point comes from the window's rectangle.
void Zoommenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    if (!k.istbild || !k.bild || !k.bild->Bildfenster) return;
    Rect r{};
    Prvgetwindowrect(k.bild->Bildfenster, &r);
    // The window's centre is the fixed point of the zoom (truncated halves).
    const SInt32 x = SInt32(r.right - r.left) / 2;
    // Both values are distances from the window's top left corner, not screen positions: a window
    // 641 by 480 gives 320 and 240.
    const SInt32 y = SInt32(r.bottom - r.top) / 2;
    Menueauswerten(k.bild, item, Neuegroesseauswerten, Proportionalgroesseaendern, Unproportionalgroesseaendern, x, y);
}

void Navigationsmenuebehandlung(Menuekontext& k, SInt16 item, SInt16) {
    Bildrec* bild = k.istbild ? k.bild : nullptr;
    switch (item) {
        case 1:
            // The page wanted is handed on as a plain index without a range check here; kSaveAsk
            // goes along for the page being left.
            if (bild) Seitenwechselausfuehren(bild, kSaveAsk, bild->Seitenindex + 1);
            break;
        case 2:
            if (bild) Seitenwechselausfuehren(bild, kSaveAsk, bild->Seitenindex - 1);
            break;
        case 3:
            if (bild) Seitewaehlen(bild);
            break;
        case 5:
        case 6:
            // The side tool bar's own stepping is not part of this version:
            // the window steps through its folder either way.
            if (bild) Bildimordner(bild, item == 5 ? 1 : -1);
            break;
        case 8:
        case 9:
            // Forward and back through the browser's folder history.
            if (k.istbrowser && k.browser) {
                Browserrec* b = k.browser;
                // Item 8 goes one place forward, item 9 one back: from Verlaufindex 2 they aim at
                // 3 and 1.
                const SInt32 ziel = b->Verlaufindex + (item == 8 ? 1 : -1);
                // A target before the first entry, past the entries in use or past the arrays'
                // capacity only beeps, and the browser stays in its folder.
                if (ziel < 0 || ziel >= b->Verlaufanzahl || ziel >= kVerlaufplaetze) {
                    SysBeep(1);
                    break;
                }
                bool geschlossen = false;
                Browserneuladen(b, Str255(), b->Verlaufvolumes[ziel], b->Verlaufordner[ziel], geschlossen);
                // Browserneuladen reports through `geschlossen` whether the browser was closed
                // meanwhile. Its record must not be touched after that, so the list and the
                // favourites are redrawn only when it is still open.
                if (!geschlossen) {
                    Redrawbliste(b);
                    Redrawfavorites(b);
                }
            }
            break;
        default: break;
    }
}
