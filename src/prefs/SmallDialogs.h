// Small value dialogs and window helpers that other parts of the program
// borrow from the preferences: two one-field dialogs (a percentage and a
// length), the colour picker with our defaults, questions about the attached
// screens, and the routines that bring open windows up to date after a
// change of the settings.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// The value dialogs and the slot of G_dialogposptr they share.
inline constexpr SInt16 kProzentwertdialog = 4011;
inline constexpr SInt16 kEinheitwertdialog = 4012;
inline constexpr SInt16 kWertdialogposslot = 179;
inline constexpr SInt16 kWertdialogfeld = 4;

// Dialog 4011: the percentage in item 4, selected. True for OK, which stores
// the integer the field starts with (0 for an empty field); Cancel leaves
// `value` alone.
bool Getpercent(SInt32& value);
// Dialog 4012: the length with 2 decimals and the unit of "metric numbers".
// True for OK, which stores the number read from the field.
bool Getunit(double& value);
// The colour picker at its default place with an empty prompt; on OK the
// colour becomes the chosen one. The picker's answer.
bool Pvgetcolor(RGBColor& colour);

// True when more than one device is both a screen and active.
bool Zweimonitore();
// The global bounds of the screen chosen in "display text monitor" (0-based,
// counting active screens only); (0, 0, 0, 0) when there is no such screen.
void Getsecondscreenrect(Rect& rect);

// Marks the content of every image window for redrawing.
void Invalallwindows();

// Brings every browser's tool bar and preview text in line with the settings.
void Updateallbrowsers();
