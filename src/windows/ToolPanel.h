// The tool panel across the top of an image window: seven sliders that
// adjust the displayed image live (brightness, sharpness, contrast, midtone,
// saturation, rotation, gamma), the live-redraw check box, six push buttons,
// the Finder label squares of the image's file and the previous and next
// icons. Clicks on it are the review bar's (tools/ReviewBar.h), which tells
// the controls apart by their references.
#pragma once

#include <string>

#include "platform/ui/Controls.h"

struct Bildrec;

// Draws the panel (the last step of the bottom bar's drawing).
void Werkzeugleistezeichnen(Bildrec* bild);

// Prints a slider's value in a box above its right end.
void Controlvalueausgeben(Bildrec* bild, ControlRef control);

// Enables or disables the tool panel's controls.
void Werkzeugleistencontrolsaktivieren(Bildrec* bild, bool aktiv);

// Hides the panel: the values go to the settings, the controls and the
// screen copies are dropped and the image area gets the room back (the
// window shrinks with "operator autoresize").
void Bildhidetools(Bildrec* bild);

// Shows the panel (not for an image with layers: an alert says so), makes its
// controls from the record's values and starts the background loading of the
// folder's next image.
void Bildshowtools(Bildrec* bild);

// Hides the panel when it is shown, else shows it.
void Bildtooleinaus(Bildrec* bild);

// The sliders' live action: stores and prints a changed value, redraws the
// image with "edit fullscreen preview", and keeps the values in the settings.
void Werkzeugleistenregleraktion(ControlRef control, ControlPartCode part);

namespace pv::windows {
inline constexpr SInt32 kWerkzeugleistenhoehe = 100;
// Places in Werkzeugleistencontrols: the sliders 0 to 6 (reference 1000 +
// place), then the buttons and the check box in the order they are made.
inline constexpr SInt32 kPanelApply = 7;
inline constexpr SInt32 kPanelPreview = 8;
inline constexpr SInt32 kPanelOptions = 9;
inline constexpr SInt32 kPanelRecall = 10;
inline constexpr SInt32 kPanelNeutral = 11;
inline constexpr SInt32 kPanelSaveNext = 12;
inline constexpr SInt32 kPanelTrash = 13;
// The panel's column width: 153 on a main screen narrower than 1025 pixels,
// else 203, or less (not below 153) where the main screen takes no window
// wide enough for the panel's rows at 203.
SInt32 Werkzeugleistenspalte();
// The window width the panel's rows need: its rightmost item (the Trash
// button) and a margin of 10.
SInt32 Werkzeugleistenbreite();
// The previous (0) and next (1) icon's rectangle: at 785 and 855, moved
// right with the column width (210 further at 203).
Rect Werkzeugleistenicon(SInt32 i);
// The text printed for slider `ref` (1000 to 1006) at value v, Mac Roman.
std::string Reglertext(SInt32 ref, SInt32 v);
}  // namespace pv::windows
