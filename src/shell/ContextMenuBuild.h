// The building blocks the contextual menus of every window kind share: the
// item adder, the separator rule and the submenus (shell/ContextMenus.cpp);
// the browser's menu (shell/BrowserContextMenu.cpp) builds on them.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Menus.h"
#include "shell/ContextMenus.h"

struct Browserrec;

namespace pv::shell::context {

// One build: the main menu and its item table.
struct Bau {
    MenuRef menu = nullptr;
    Kontexttabelle* tabellea = nullptr;
    Kontexttabelle* tabelleb = nullptr;

    // Appends the item of the code (its text from string list 350, taken
    // literally) and records the code; code 50 names the open-with
    // application and is left out when its alias does not resolve. False
    // when nothing was appended.
    bool Add(SInt16 code);
    // Appends an item with the text and the code.
    void AddText(const Str255& text, SInt16 code);
    // Appends an item whose text is `prefix` followed by a name in UTF-8 (a
    // file's name in any script), with the code.
    void AddNamed(const Str255& prefix, const std::string& name, SInt16 code);
    // A separator line, unless the menu is empty or already ends in one.
    void Separator();
    // A separator line in any case.
    void Trennlinie();
    SInt16 Count() const { return SInt16(CountMenuItems(menu)); }
    // Gives the last item the submenu.
    void Submenu(MenuID id);
};

// The submenu of the id among the contextual menus of this build.
MenuRef Untermenue(MenuID id);

// The browser's part of the build (the window belongs to the browser) and
// of running the choice.
void Browsermenueerzeugen(Bau& bau, Browserrec* browser, WindowRef window, const EventRecord& event, bool vomknopf,
                          AEDesc& auswahl);
void Browserauswahlauswerten(Browserrec* browser, SInt16 item, SInt16 menuid, const Kontexttabelle& tabellea,
                             const Kontexttabelle& tabelleb);

}  // namespace pv::shell::context
