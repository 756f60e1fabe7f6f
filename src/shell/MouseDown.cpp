// The mouse-down dispatch: the part of the screen under the mouse and the
// kind of window there choose what a click does. Window kinds are found with
// the lookup routines (foundation/WindowLookup.h); an image window counts
// together with its palettes, a browser together with its preview and IPTC
// windows and the keyword palette.
#include "shell/MouseDown.h"

#include "records/BatchRecords.h"
#include "batch/BatchWindow.h"
#include "batch/BatchWindowClicks.h"
#include "browser/BigPreview.h"
#include "browser/BrowserClicks.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserWindow.h"
#include "browser/IptcPanel.h"
#include "records/BrowserRecords.h"
#include "fileio/LayoutDocuments.h"
#include "foundation/Alerts.h"
#include "foundation/WindowDragging.h"
#include "shell/ZoomBox.h"
#include "foundation/Utilities.h"
#include "shell/WindowActivation.h"
#include "foundation/WindowLookup.h"
#include "metadata/KeywordPalette.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WindowProxy.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "printing/Acquisition.h"
#include "shell/EntryPoints.h"
#include "records/Globals.h"
#include "shell/MenuDispatch.h"
#include "shell/MenuEnabling.h"
#include "shell/WindowClosing.h"
#include "slideshow/SlideshowDisplay.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/SlideshowSettings.h"
#include "slideshow/SlideshowToolWindow.h"
#include "slideshow/StoryboardEditing.h"
#include "slideshow/StoryboardWindow.h"
#include "tools/DetailPalette.h"
#include "tools/Navigator.h"
#include "tools/FilmPalette.h"
#include "tools/ImageInfoPalette.h"
#include "tools/LayerPalette.h"
#include "tools/ToolBox.h"
#include "tools/WindowClick.h"
#include "records/Bildrec.h"
#include "windows/ClipboardWindow.h"
#include "windows/CloseImage.h"
#include "windows/FileListWindow.h"
#include "windows/LayoutEditing.h"
#include "windows/LayoutWindow.h"
#include "windows/ToolPanel.h"
#include "windows/WindowFrame.h"
#include "records/WindowRecords.h"

namespace {

// These numbers must match the menu resources and the dispatch in Menuebehandlung. kNewMenu has
// the same value, 149, as kNewSubmenuID in shell/MenuEnabling.h, so the two change together.
// kPrintItem and kCloseItem are used only by Twainnachbearbeiten, which issues File commands
// without a menu choice.
constexpr SInt16 kFileMenu = 160;
constexpr SInt16 kEditMenu = 161;
constexpr SInt16 kImageMenu = 162;
constexpr SInt16 kNewMenu = 149;
constexpr SInt16 kCopyMenu = 167;
constexpr SInt16 kPasteMenu = 168;
constexpr SInt16 kClearMenu = 171;
constexpr SInt16 kPrintItem = 35;
constexpr SInt16 kCloseItem = 8;
constexpr SInt16 kNextPageAlert = 545;

// Where a window stands in the browser group.
enum class Browserteil { keiner, fenster, vorschau, iptc, stichwoerter };

// The browser a window belongs to, and as what. The keyword palette serves
// the first browser.
Browserteil Browsergruppe(WindowRef window, Browserrec*& browser) {
    browser = nullptr;
    if (!window) return Browserteil::keiner;
    // The list head is an anchor and not a browser, so the walk starts at its successor. browser
    // is set before the comparisons, so each early return leaves it on the matching record.
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes) {
        browser = b;
        if (window == b->Browserfenster) return Browserteil::fenster;
        // Both windows report the same part, so callers cannot tell them apart by the result and
        // need the window itself for that.
        if (window == b->Subfenster || window == b->Previewfenster) return Browserteil::vorschau;
        if (window == b->Iptcfenster) return Browserteil::iptc;
    }
    // The loop leaves browser on the last record, so it is set back to the first one. With no
    // browser open the palette belongs to no group and the result is keiner.
    browser = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr;
    if (browser && window == G_keywordwindowrec.Keywordfenster) return Browserteil::stichwoerter;
    // The first browser was only a trial value; clearing it keeps the rule that keiner comes with
    // a null browser.
    browser = nullptr;
    return Browserteil::keiner;
}

// Counts the records behind the list head, 0 when there is no list. Schliessen compares the result
// with 1 to recognise the last browser.
SInt32 Browseranzahl() {
    SInt32 n = 0;
    for (Browserrec* b = G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; b; b = b->Naechstes) ++n;
    return n;
}

// The image list has a head record too, so a head without a successor means that no image is open.
bool Bildfensteroffen() { return G_anfbildptr && G_anfbildptr->Naechstes; }

// The first click on a window that is not in front only brings it forward.
void Nuraktivieren(WindowRef vorne, WindowRef window) {
    // vorne is the front window as it was when the click arrived, so the old front window is
    // deactivated before the new one takes over. The click itself is not passed on to any handler.
    Fensterdeaktivieren(vorne);
    Fensteraktivieren(window);
}

// ---- Menu bar

void Menueleiste(const EventRecord& event) {
    // The pass must come before MenuSelect: item states are not stored anywhere, so without it the
    // menus would show what an earlier pass left.
    Menueflagssetzen(SInt16(event.modifiers));
    Mausformsetzen(kMausformPfeil);
    // The menu id is in the high 16 bits and the item in the low 16. Item 8 of menu 160 arrives as
    // 0x00A00008 and splits into 160 and 8; 0 means that no enabled item was chosen.
    const long wahl = MenuSelect(event.where);
    SInt16 menu = SInt16(wahl >> 16);
    SInt16 item = SInt16(wahl & 0xFFFF);
    if (wahl == 0) {
        // Released on a disabled item: the parent items of the Copy, Paste,
        // Clear and New submenus act as their submenu's first item.
        const long losgelassen = MenuChoice();
        // MenuChoice packs its result the same way but also reports disabled items. Releasing on
        // disabled item 5 of menu 161, for example, becomes item 1 of menu 167 below. If no rule
        // matches, menu and item stay 0.
        const SInt16 m = SInt16(losgelassen >> 16), i = SInt16(losgelassen & 0xFFFF);
        Bildrec* bild = nullptr;
        menu = 0;
        item = 0;
        if (m == kEditMenu && i == 5) {
            menu = kCopyMenu;
            item = 1;
        } else if (m == kEditMenu && i == 6) {
            menu = kPasteMenu;
            item = 1;
        } else if (m == kEditMenu && i == 7) {
            menu = kClearMenu;
            item = 1;
        } else if (m == kFileMenu && i == 1) {
            menu = kNewMenu;
            item = 1;
        } else if (m == kImageMenu && i == 2 && FrontWindow() && Bildfenstersuchen(bild, FrontWindow())) {
            // This item is not redirected to a submenu: it is passed on as itself although it is
            // disabled, provided that the front window belongs to an image.
            menu = kImageMenu;
            item = 2;
        }
    }
    // Runs after every menu tracking, also with menu 0 and item 0 when nothing was chosen.
    Menuebehandlung(menu, item, SInt16(event.modifiers), Ctrl_taste);
    Prefssichern();
}

// ---- Content

void Inhalt(const EventRecord& event, WindowRef window, WindowRef vorne) {
    if (!window) return;
    // The click handlers expect window coordinates. GlobalToLocal converts for the current port,
    // so the window's port is set for the conversion and the previous one restored at once. With
    // the content's corner at global h 100, v 50 and a port origin of 0, a click at h 120, v 90
    // becomes h 20, v 40.
    Point lokal = event.where;
    GrafPtr alterport = nullptr;
    GetPort(&alterport);
    SetPortWindowPort(window);
    GlobalToLocal(&lokal);
    SetPort(alterport);

    // The window kinds are tried one after another and each matching branch returns, so at most
    // one handler sees the click. A window that no lookup recognises falls through to the end and
    // nothing happens.
    Layoutrec* layout = nullptr;
    if (Layoutfenstersuchen(layout, window)) {
        if (window == vorne)
            Klick_ins_layoutfenster(lokal, window);
        else
            Nuraktivieren(vorne, window);
        return;
    }
    if (Listefenstersuchen(window)) {
        if (window == vorne)
            Klickinslistefenster(lokal);
        else
            Nuraktivieren(vorne, window);
        return;
    }
    if (Clipboardfenstersuchen(window)) {
        if (window == vorne)
            Klickinclipboard(lokal);
        else
            Nuraktivieren(vorne, window);
        return;
    }
    Browserrec* browser = nullptr;
    if (const Browserteil teil = Browsergruppe(window, browser); teil != Browserteil::keiner) {
        // The front test here compares groups, not windows: a click in a preview acts at once
        // while its own browser's window is in front. FrontNonFloatingWindow is used so that a
        // floating window above the browser does not count as the front. With browser A in front,
        // a click in B's preview finds vornebrowser unequal to browser and only activates.
        Browserrec* vornebrowser = nullptr;
        const Browserteil vorneteil = Browsergruppe(FrontNonFloatingWindow(), vornebrowser);
        if (vorneteil == Browserteil::keiner || vornebrowser != browser) {
            Nuraktivieren(vorne, window);
            return;
        }
        switch (teil) {
        case Browserteil::fenster:
            Klickinbrowser(browser, lokal, window, event);
            break;
        case Browserteil::vorschau:
            Klickinsubbrowser(browser, lokal, window, event);
            break;
        case Browserteil::stichwoerter:
            Klickinkeywordwindow(lokal, window, event);
            break;
        default:  // the IPTC window takes no clicks of its own here
            break;
        }
        return;
    }
    Storyboardrec* storyboard = nullptr;
    if (Storyboardsuchen(storyboard, window)) {
        if (window == vorne)
            Klickinstoryboard(storyboard, lokal, window, event);
        else
            Nuraktivieren(vorne, window);
        return;
    }
    Bildrec* bild = nullptr;
    if (Bildfenstersuchen(bild, window) && bild) {
        // The test is on vorne, not on the clicked window: if any window of this image is in
        // front, a click in another of its windows takes effect immediately.
        if (Isteseinbildfenster(bild, vorne))
            Klick_ins_fenster(lokal, window, event);
        else
            Nuraktivieren(vorne, window);
        return;
    }
    Mfrec* mf = nullptr;
    if (Mfsuchen(mf, window)) {
        if (window == vorne)
            Klickinmehrfach(mf, lokal, window, event);
        else
            Nuraktivieren(vorne, window);
        return;
    }
    if (Slideshowfenstersuchen(window)) {
        // The show and tool windows act as a pair, so either one in front lets clicks through to
        // both. The null test keeps a missing front window from matching a window field that is
        // null.
        if (vorne && (vorne == G_slideshowrec.Showfenster || vorne == G_slideshowrec.Toolfenster)) {
            if (window == G_slideshowrec.Showfenster)
                Klickinslideshow(lokal, event);
            else
                Klickintoolwindow(lokal, event);
        } else {
            // Whichever of the two was clicked, the show window comes forward.
            Nuraktivieren(vorne, G_slideshowrec.Showfenster);
        }
    }
}

// ---- Title bar

void Ziehen(const EventRecord& event, WindowRef window) {
    // The point stays in global coordinates, and there is no front test: a window further back is
    // handed on as well.
    if (!window) return;
    // A command-click on the title offers the path menu.
    Fensterdraggen(window, event.where, Apfel_taste);
}

// ---- Size box

void Groesse(const EventRecord& event, WindowRef window) {
    if (!window) return;
    // The size routines get the global point straight from the event, without the conversion
    // Inhalt makes for clicks.
    const Point where = event.where;
    Bildrec* bild = nullptr;
    if (Bildfenstersuchen(bild, window) && bild) {
        if (window == bild->Bildfenster) {
            // Called before the size changes, and only for the image window itself; resizing a
            // palette skips it.
            Bildtexteditentfernen(bild);
            Bildgroesseaendern(bild, where);
        } else if (window == bild->Detailfenster) {
            Detailfenstergroesseaendern(bild, where);
        } else if (window == bild->Bildinfofenster) {
            Bildinfofenstergroesseaendern(bild, where);
        } else if (window == bild->Filmfenster) {
            Filmfenstergroesseaendern(bild, where);
        }
        // Outside the chain on purpose of control flow: an image window without a size routine
        // above ends here too and is not looked up as another kind.
        return;
    }
    Layoutrec* layout = nullptr;
    if (Layoutfenstersuchen(layout, window)) return Layoutgroesseaendern(where, layout);
    if (Listefenstersuchen(window)) return Listegroesseaendern(where);
    if (Clipboardfenstersuchen(window)) return Clipboardgroesseaendern(where);
    Browserrec* browser = nullptr;
    // Every part is listed without a default, so a new enumerator can draw a compiler warning
    // here. After keiner the search goes on with the remaining window kinds.
    switch (Browsergruppe(window, browser)) {
    case Browserteil::fenster:
        return Browsergroesseaendern(browser, where);
    case Browserteil::stichwoerter:
        return Keywordwindowaendern(where);
    case Browserteil::vorschau:
    case Browserteil::iptc:
        return Browsersubgroesseaendern(browser, where);
    case Browserteil::keiner:
        break;
    }
    Storyboardrec* storyboard = nullptr;
    if (Storyboardsuchen(storyboard, window)) return Storyboardgroesseaendern(storyboard, where);
    Mfrec* mf = nullptr;
    if (Mfsuchen(mf, window)) return Mehrfachgroesseaendern(mf, where);
    // Both slideshow windows lead to the same routine, which is not told which of them was
    // dragged.
    if (Slideshowfenstersuchen(window)) Slideshowgroesseaendern(where);
}

// ---- Close box

void Bildpaletteschliessen(Bildrec* bild, WindowRef window) {
    // window must not be null, since it would match the first palette field that is null;
    // Schliessen has already ruled that out.
    if (window == bild->Referenzfenster) {
        Referenzfenstertoggeln(bild);
    } else if (window == bild->Detailfenster) {
        Detailfenstertoggeln(bild);
    } else if (window == bild->Layerfenster) {
        Layerfenstertoggeln(window);
    } else if (window == bild->Filmfenster) {
        Filmfenstertoggeln(bild);
    } else if (window == bild->Bildinfofenster) {
        Bildinfotoggeln(bild);
    } else if (window == bild->Werkzeugfenster) {
        Werkzeugkistetoggeln(bild);
    } else if (window == bild->Farbenfenster) {
        Ggfschliessen(bild->Farbenfenster);
    } else if (window == bild->Koordinatenfenster) {
        Ggfschliessen(bild->Koordinatenfenster);
    } else if (window == bild->Musterauswahlfenster) {
        Ggfschliessen(bild->Musterauswahlfenster);
    } else if (window == bild->Bildfenster) {
        // The save question comes first, and a false result leaves the window and its record
        // alone. verweigert only receives the output of Fenster_loeschen and is not read here.
        if (Bildwirklichschliessen(bild, false, kSaveAsk)) {
            bool verweigert = false;
            Fenster_loeschen(bild, verweigert);
        }
    }
}

void Schliessen(const EventRecord& event, WindowRef window) {
    // TrackGoAway follows the mouse until the button is released and is true only if that happens
    // inside the box, so sliding off it cancels the close.
    if (!window || !TrackGoAway(window, event.where)) return;
    // Tested before any lookup, so the kind of window clicked does not matter for closing
    // everything.
    if (Alt_taste) {
        Alleschliessen(false, kSaveAsk);
        return;
    }
    Layoutrec* layout = nullptr;
    if (Layoutfenstersuchen(layout, window)) {
        // Asking and closing are separate steps here and for the storyboard: the window goes only
        // after the question routine has returned true.
        if (Aktlayoutwirklichschliessen(false, kSaveAsk, layout)) Layoutloeschen(window);
        return;
    }
    if (Listefenstersuchen(window)) return Listefensterloeschen();
    if (Clipboardfenstersuchen(window)) return Clipboardfensterschliessen();
    Browserrec* browser = nullptr;
    switch (Browsergruppe(window, browser)) {
    // The conditions are evaluated left to right, so the question appears only with an image open
    // and exactly one browser. With two browsers, or without images, the window closes at once.
    case Browserteil::fenster:
        // Closing the last browser while images are open asks first.
        if (Bildfensteroffen() && Browseranzahl() == 1 && !Browserschliessenfragen()) return;
        return Browserfensterschliessen(window);
    case Browserteil::vorschau:
        return Browserpreviewfensterloeschen(browser);
    case Browserteil::stichwoerter:
        return Keywordwindowshowhide();
    case Browserteil::iptc:
        return Browseriptcfensterloeschen(browser);
    case Browserteil::keiner:
        break;
    }
    Storyboardrec* storyboard = nullptr;
    if (Storyboardsuchen(storyboard, window)) {
        if (Aktstoryboardwirklichschliessen(storyboard, false, kSaveAsk)) Storyboardfensterschliessen(window);
        return;
    }
    Bildrec* bild = nullptr;
    if (Bildfenstersuchen(bild, window) && bild) return Bildpaletteschliessen(bild, window);
    Mfrec* mf = nullptr;
    if (Mfsuchen(mf, window)) return Mehrfachschliessen(mf->Dialog);
    if (Slideshowfenstersuchen(window)) {
        if (window == G_slideshowrec.Toolfenster) {
            // Closed by its box it stays closed: the next show starts
            // without it, as after the Tab key.
            Slideshowtoolwindowschliessen();
            Slideshowtoolfenstersetzen(false);
        } else
            Slideshowschliessen();
    }
}

// ---- Proxy icon and tool bar button

void Proxy(const EventRecord& event, WindowRef window) {
    if (!window) return;
    // noErr means the drag of the icon was completed. errUserWantsToDragWindow means the user is
    // moving the window rather than the icon, so the event continues as a title bar drag. Other
    // results change nothing.
    const OSStatus ergebnis = TrackWindowProxyDrag(window, event.where);
    if (ergebnis == noErr) {
        // The document may have moved: the image follows its proxy.
        Bildrec* bild = nullptr;
        // Palettes are left out by the last comparison: only the image window's proxy may
        // overwrite the file specification in the record.
        if (Bildfenstersuchen(bild, window) && bild && window == bild->Bildfenster)
            GetWindowProxyFSSpec(window, &bild->Dateispec);
    } else if (ergebnis == errUserWantsToDragWindow) {
        Fensterdraggen(window, event.where, Apfel_taste);
    }
}

void Werkzeugleiste(const EventRecord& event, SInt16 part, WindowRef window) {
    // TrackBox also waits for the release; letting go outside the button leaves the tool bar as it
    // was.
    if (!window || !TrackBox(window, event.where, part)) return;
    Browserrec* browser = nullptr;
    // Only the browser's main window qualifies. Its other windows go on to the image lookup.
    if (Browsergruppe(window, browser) == Browserteil::fenster) return Browsertoolseinaus(browser);
    Bildrec* bild = nullptr;
    if (Bildfenstersuchen(bild, window) && bild && window == bild->Bildfenster) Bildtooleinaus(bild);
}

}  // namespace

// part is the window part code that chooses the branch. The front window is read once before any
// branch runs, so Inhalt judges the click by the order of windows at that moment.
void Mausklickauswerten(const EventRecord& event, SInt16 part, WindowRef window) {
    const WindowRef vorne = FrontWindow();
    switch (part) {
    case inMenuBar:
        Menueleiste(event);
        break;
    case inContent:
        Inhalt(event, window, vorne);
        break;
    case inDrag:
        Ziehen(event, window);
        break;
    case inGrow:
        Groesse(event, window);
        break;
    case inGoAway:
        Schliessen(event, window);
        break;
    case inZoomIn:
    case inZoomOut:
        // Both zoom directions are tracked alike; part is passed on so that HandleZoom can tell
        // them apart.
        if (window && TrackBox(window, event.where, part)) HandleZoom(window, part);
        break;
    case inProxyIcon:
        Proxy(event, window);
        break;
    case inToolbarButton:
        Werkzeugleiste(event, part, window);
        break;
    default:  // the desk, system windows, the collapse box and unknown parts
        break;
    }
}

void Twainnachbearbeiten() {
    Activatethisapp();
    Fensteraktivieren(FrontWindow());
    Bildrec* bild = nullptr;
    // Read again after the activation, so that the image lookup works on the window that is in
    // front now.
    WindowRef vorne = FrontWindow();
    // If the front window belongs to no image, there is neither printing nor a question, but the
    // print flag is still cleared below.
    if (vorne && Bildfenstersuchen(bild, vorne) && bild) {
        if (G_twainprint) {
            // The acquisition was started to print: print the scan, then close
            // its window with the usual save question.
            Activatethisapp();
            // Modifiers 0 and false for the control key keep keys held down at this moment from
            // altering the commands. Printing must come first because closing can remove the
            // image.
            Menuebehandlung(kFileMenu, kPrintItem, 0, false);
            // The image record may be gone after this command, so bild must not be used any
            // further in this branch.
            Menuebehandlung(kFileMenu, kCloseItem, 0, false);
        } else if (G_origingParameterPtr->Twainaskfornextpage) {
            // Asked only when the scan was not meant for printing. Answer 1 starts the next
            // acquisition with the same image record; any other answer ends the sequence.
            const Str255 leer;
            if (Alrtausfuehrenmitrueckgabe(kNextPageAlert, 0, leer, leer) == 1) Starttwain(bild);
        }
    }
    // Cleared on every path, so the print request holds for one acquisition only and the next scan
    // stays open.
    G_twainprint = false;
}
