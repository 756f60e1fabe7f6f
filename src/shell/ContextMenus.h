// Contextual menus: a control-click (a right click on the PC) on a window
// builds a menu for the window and the object under the mouse, shows it
// beside the mouse and runs the chosen item by the kind of the window. The
// menu is built anew for every click; only a few values the commands read
// are remembered until the next build.
//
// Every item of the main menu carries a context command code; its text is
// item `code` of string list 350. Submenus (the browser's) are recognised
// by their menu id and item number.
#pragma once

#include <array>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"

struct Bildrec;

// Menu ids of the contextual menu and its submenus; no other menu of the
// program may use them, since the teardown disposes whatever menu is
// installed under them.
inline constexpr MenuID kKontextmenue = 512;
inline constexpr std::array<MenuID, 13> kKontextmenueids{512, 151, 152, 153, 154, 156, 158,
                                                         159, 170, 175, 176, 177, 178};
inline constexpr SInt16 kKontexttexte = 350;  // string list of the items' texts
inline constexpr SInt16 kKontexthilfe = 185;  // string list whose item 2 is the help item's text

// One entry of an item table, indexed by item number (entry 0 unused).
struct Kontexteintrag {
    SInt16 code = 0;      // context command code of the item
    SInt16 argument = 0;  // storyboard: the row under the mouse for codes 23 and 24
    UInt32 processhigh = 0;  // open-with submenu: the application's process serial number
    UInt32 processlow = 0;
};

// An item table: it grows with the menu, so a long menu never runs past it.
class Kontexttabelle {
public:
    // The entry of an item; item numbers past the end read as empty.
    Kontexteintrag Eintrag(SInt32 item) const {
        return item >= 0 && std::size_t(item) < eintraege_.size() ? eintraege_[std::size_t(item)] : Kontexteintrag{};
    }
    Kontexteintrag& Setzen(SInt32 item) {
        if (std::size_t(item) >= eintraege_.size()) eintraege_.resize(std::size_t(item) + 1);
        return eintraege_[std::size_t(item)];
    }
    void Leeren() { eintraege_.clear(); }

private:
    std::vector<Kontexteintrag> eintraege_;
};

// Remembered by the build for the commands of the same click.
// (G_contextpoint and G_contextpointvalid, the image pixel under the
// pointer, are declared with the georeference copy in shell/SmallDialogs.h.)
extern SInt16 G_sliceindex;           // the slice under the pointer
extern Bildrec* L_combinearr[10];     // the images that can be combined with the clicked one
extern SInt16 L_combineoff;           // item number of the first combine item
extern SInt16 G_contextstart;         // layout: item count before the image-window list
extern Handle G_contextordner;        // browser: the clicked folder row's folder (nil when none)
extern SInt32 G_contexty;             // browser: the clicked favourites row

// The whole interaction: build, show at the global point, tear down, run the
// choice. `vomknopf` is set when the browser tool bar's menu button asks.
void Klickinkontextmenue(const EventRecord& event, Point global, bool vomknopf);

// Builds the menus (all thirteen, inserted as hierarchical menus) for the
// window under the event's point; gives the main menu, the window and, for
// layouts and storyboards, the window-local point.
void Contextmenuhdlerzeugen(MenuRef& menu, Kontexttabelle& tabellea, Kontexttabelle& tabelleb,
                            const EventRecord& event, AEDesc& auswahl, WindowRef& window, bool vomknopf,
                            Point& punkt);
// Runs the chosen item by the kind of the window the build found.
void Contextauswahlauswerten(SInt16 item, SInt16 menuid, const Kontexttabelle& tabellea,
                             const Kontexttabelle& tabelleb, WindowRef window, Point& punkt);
// Removes and disposes every contextual menu and the selection descriptor.
void Contextmenuhdlfreigeben(AEDesc& auswahl);
