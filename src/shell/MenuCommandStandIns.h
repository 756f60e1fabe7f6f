// The routine of each menu that the menu dispatch (shell/MenuDispatch.h)
// hands a command to, one per menu, named after the menu. Each gets the
// front-window context, the item and the choosing event's modifiers.
//
// The routines here do nothing yet: each menu's own issue fills its routine
// in (the File, New, recent, reopen, Window, short-bar, zoom and navigation
// menus live in FileMenuCommands.h and WindowMenuCommands.h). Each routine records
// its call in the stand-ins' log (windows/WindowStandIns.h; routine name,
// item number) so that tests can follow the dispatch.
#pragma once

#include "platform/MacTypes.h"

struct Menuekontext;

void Apfelmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 128: application menu: About
void Bildverschiebenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 131: image shift (arrow-key items)
void Effektemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 132: Effects menu
void Hilfsprogrammemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 133: utilities submenu
void Invertierenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 138: invert submenu
void Spiegelnmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 139: mirror submenu
void Rastermenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 140: dither submenu
void Filtermatrixmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 142: filter-matrix submenu
void Farbraummenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 144: colour-space submenu
void Kanalmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 148: channels and frames submenu
void Scriptmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 157: Scripts menu
void Bearbeitenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 161: Edit menu
void Bildmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 162: Image menu
void Farbenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 164: Colors menu
void Drehenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 165: rotate submenu
void Groessemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 166: size submenu
void Kopierenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 167: Copy submenu
void Einsetzenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 168: Paste submenu
void Farbenblindheitmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 169: colour-blindness simulation submenu
void Loeschenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 171: Clear submenu
void Hilfemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 172: the application's Help menu
void Farbtiefemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 173: colour-depth submenu of deep images
void Einstellungenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 174: preferences submenu
void Erfassenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 190: acquisition submenu
void Suchenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 197: Find submenu
void Alphakanalmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 198: alpha-channel submenu
void Farbmodusmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 199: colour-mode submenu
void Katalogmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 201: catalog submenu
void Umgebungenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 202: environments submenu
void Gpsmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 499: GPS menu
void Externeeditorenmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // 704: external editors submenu
void Systemhilfemenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);  // -16490: the system's Help menu
