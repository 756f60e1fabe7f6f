// Menu helpers over the Menu Manager: enabling, checking and titling items by
// menu id and item number; appending and inserting items whose text is taken
// literally; attaching submenus; fetching menus from resources; and menu ids
// for menus made at run time, handed out from a pool (4711 to 5710) that never
// collides with the ids of the resource menus.
//
// Item numbers are 16-bit; a negative item number stands for a missing item
// and makes the item operations do nothing.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Menus.h"

// The font menu's id (G_fontmenuhdl) and the pool of dynamic menu ids.
inline constexpr SInt16 kFontMenuID = 601;
inline constexpr SInt32 kFirstLocalMenuID = 4711;
inline constexpr SInt32 kLocalMenuCount = 1000;

// ---- By menu id (the menu is looked up in the menu list)
void Meintragstatus(SInt16 menuID, SInt16 item, bool enabled);
void Meintraghaekchen(SInt16 menuID, SInt16 item, bool checked);
// Sets the item's text only when it differs from the current one.
void Meintragtext(SInt16 menuID, SInt16 item, const Str255& text);
// The same with program string n.
void Meintragtextnr(SInt16 menuID, SInt16 item, SInt16 n);
void Menueintraguntermenuesetzen(SInt16 menuID, SInt16 item, SInt16 submenuID);

// ---- By menu reference
// Appends an item showing exactly the text ("-" appends a separator line).
void Pvappendmenu(MenuRef menu, const Str255& text);
// Inserts an item after item `after` showing exactly the text.
void Meintrageinfuegen(MenuRef menu, SInt16 after, const Str255& text);
SInt16 Prvgetmenuid(MenuRef menu);
SInt16 Prvgetmenuwidth(MenuRef menu);
// Nil menus and negative items are ignored.
void Prvcheckmenu(MenuRef menu, SInt16 item, bool checked);
void Prvenabledisablemenu(MenuRef menu, SInt16 item, bool enabled);
// Deletes every item.
void Prvallemenueeintraegeloeschen(MenuRef menu);
// Inserts an item after item `after` showing the Unicode name.
void Prvinsertmenuitemfromhfsstr(MenuRef menu, SInt16 after, const HFSUniStr255& name);

// Appends program string n as a new item, its text taken literally.
void Appendstringtomenu(SInt16 n, MenuRef menu);

// ---- Menus from resources
// Fetches menu `menuID` (601: the font menu, built once from the installed
// fonts) and inserts it into the menu list as a submenu. A missing resource
// gives nil and false; for ids of 200 and above message 33 is reported.
bool Hmenuholen(SInt16 menuID, MenuRef& menu);
// Takes the menu out of the menu list and, unless it is the font menu,
// releases it. Nil is ignored.
void Hmenufreigeben(MenuRef menu);

// ---- Dynamic menu ids
void Pvinitlocalmenuarr();
// The lowest free id of the pool, now in use; -1 when all are in use.
SInt32 Pvgetfreemenuid();
// An empty menu with a free id and the title (inserted into the menu list as
// a submenu when insert is true); nil when no id is free.
MenuRef Pvcreatenewmenu(bool insert, const Str255& title);
// Frees the menu's id, takes it out of the menu list, disposes of it and sets
// the variable to nil. Nil is ignored.
void Pvdisposemenu(MenuRef& menu);
