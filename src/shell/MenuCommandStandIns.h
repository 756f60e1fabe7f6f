// The routine of each menu that the menu dispatch (shell/MenuDispatch.h)
// hands a command to, one per menu, named after the menu. Each gets the
// front-window context, the item and the choosing event's modifiers.
//
// Only the commands the application cannot do without are carried out yet:
// File menu items 2 (Open), 4 (Browse), 8 (Close) and 9 (Close All), and the
// Window menu's list of windows (items 26 and above); the Edit, Image,
// Colors and Effects menus have their routines in shell/ImageMenuCommands.h.
// Every other item does nothing: its menu's own issue fills the routine in. Each routine records
// its call in the stand-ins' log (windows/WindowStandIns.h; routine name,
// item number) so that tests can follow the dispatch.
#pragma once

#include "platform/MacTypes.h"

struct Menuekontext;

void Apfelmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 128: application menu: About
void Hilfsprogrammemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 133: utilities submenu
void Zoommenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 137: zoom (display size) submenu
void Kurzmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 141: commands of the short menu bar
void Letzteordnermenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 145: recent browser folders submenu
void Letztedateienmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 146: recent items submenu
void Neumenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 149: New submenu
void Navigationsmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 150: page and image navigation submenu
void Scriptmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 157: Scripts menu
void Dateimenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 160: File menu
void Fenstermenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 163: Window menu
void Hilfemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 172: the application's Help menu
void Einstellungenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 174: preferences submenu
void Erfassenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 190: acquisition submenu
void Wiederoeffnenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 196: open-all-recent submenu
void Suchenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 197: Find submenu
void Katalogmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 201: catalog submenu
void Umgebungenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 202: environments submenu
void Gpsmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 499: GPS menu
void Externeeditorenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 704: external editors submenu
void Systemhilfemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // -16490: the system's Help menu
