// The commands of the File menu (160), the New submenu (149), the recent
// items (146) and recent browser folders (145) submenus and the reopen
// submenu (196), as the menu dispatch hands them over: the front-window
// context, the item and the choosing event's modifiers.
#pragma once

#include "platform/MacTypes.h"

struct Menuekontext;

void Dateimenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);
void Neumenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);
void Letztedateienmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);
void Letzteordnermenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);
void Wiederoeffnenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);
