// The commands of the Window menu (163), the short menu bar's menu 141, the
// zoom submenu (137) and the page and image navigation submenu (150), as the
// menu dispatch hands them over.
#pragma once

#include "platform/MacTypes.h"

struct Menuekontext;

void Fenstermenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);
void Kurzmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);
void Zoommenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);
void Navigationsmenuebehandlung(Menuekontext& k, SInt16 item, SInt16 modifiers);
