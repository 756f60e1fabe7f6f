// Entry points that open things on behalf of menus not tied to a window.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

void PasOpen();
void PasBrowser();
// Browse Folder Tree: a chosen folder's whole tree in a new browser.
void PasBrowserFlat();
void PasLastBrowser();
// 1 when a folder for the last browser can be found, else 0.
SInt32 PasLastBrowserValid();
void Bildordnerinbrowseroeffnen(Bildrec* bild);
void Starttwain(Bildrec* target);
