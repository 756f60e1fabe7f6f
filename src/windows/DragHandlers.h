// Registering the drag handlers of a window. Until they are built their
// routines are stand-ins (CloseImageStandIns.cpp): each records its call in
// the stand-ins' call log and does the least that is sound; a command of its
// own says in an alert that it is not available.
#pragma once

#include "platform/ui/MacWindows.h"

struct Bildrec;

// Drag handlers of the image window.
void Pictdragroutineninstallieren(Bildrec* bild, WindowRef window, Bildrec* userData);

void Pictdragroutinenentfernen(Bildrec* bild, WindowRef window);
