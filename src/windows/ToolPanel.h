// The tool panel across the top of an image window. Until they are built
// their routines are stand-ins (BottomBarStandIns.cpp, DrawingStandIns.cpp,
// EditWindowStandIns.cpp, NewImageStandIns.cpp, WindowClickStandIns.cpp):
// each records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/ui/Controls.h"

struct Bildrec;

// Tool panel: draws the panel across the top of the window.
void Werkzeugleistezeichnen(Bildrec* bild);

// The scroll bars and the bottom bar: windows/ScrollBars.h, windows/BottomBar.h.
// The tool panel prints a slider's value again (nothing yet).
void Controlvalueausgeben(Bildrec* bild, ControlRef control);

// Enables or disables the tool panel's controls.
void Werkzeugleistencontrolsaktivieren(Bildrec* bild, bool aktiv);

// Hides the image window's side tool bar.
void Bildhidetools(Bildrec* bild);

// Tools: shows the tool panel across the top of the window.
void Bildshowtools(Bildrec* bild);

// Shows or hides the image window's side tool bar; the bar is not built yet,
// so nothing changes.
void Bildtooleinaus(Bildrec* bild);
