// Commands whose work is not part of this version yet: choosing one tells
// the user so in an alert, never nothing at all.
#pragma once

#include "foundation/NotAvailable.h"
#include "platform/MacTypes.h"

// Befehlnichtverfuegbar (foundation/NotAvailable.h) with the text of the menu
// item, without its trailing ellipsis.
void Menuebefehlnichtverfuegbar(SInt16 menuId, SInt16 item);

struct Menuekontext;

// The menus whose commands are all still to be built (the application menu's
// About, utilities, scripts, help, preferences, acquisition, find (but for
// Compare Images), catalogs,
// environments, GPS and external editors): the menu dispatch hands them the
// choice, and each (UnbuiltMenuStandIns.cpp) records its call in the
// stand-ins' log (foundation/StandInCallLog.h; routine name, item number) and
// tells the user that the item's command is not available yet.
void Apfelmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 128: application menu: About
void Hilfsprogrammemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 133: utilities submenu
void Scriptmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 157: Scripts menu
void Hilfemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 172: the application's Help menu
void Einstellungenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 174: preferences submenu
void Erfassenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 190: acquisition submenu
void Suchenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 197: Find submenu
void Katalogmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 201: catalog submenu
void Umgebungenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 202: environments submenu
void Gpsmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 499: GPS menu
void Externeeditorenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 704: external editors submenu
void Systemhilfemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // -16490: the system's Help menu
