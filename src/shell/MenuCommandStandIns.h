// The routine of each menu that the menu dispatch (shell/MenuDispatch.h)
// hands a command to, one per menu, named after the menu. Each gets the
// front-window context, the item and the choosing event's modifiers.
//
// The routines here only tell the user that the command is not available
// yet; each menu's own issue fills its routine in (the File, New, recent,
// reopen, Window, short-bar, zoom and navigation menus live in
// FileMenuCommands.h and WindowMenuCommands.h; the Edit, Image, Colors and
// Effects menus in ImageMenuCommands.h). Each routine records
// its call in the stand-ins' log (windows/WindowStandIns.h; routine name,
// item number) so that tests can follow the dispatch.
#pragma once

#include "platform/MacTypes.h"

struct Menuekontext;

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
