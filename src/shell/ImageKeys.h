// Keys in image windows: what a key press does while an image window, or a
// palette of an image, is in front. The rules are tried in a fixed order and
// the first that applies handles the key: the side tool bar's sliders, the
// function keys F1 to F4 (undo, cut, copy, paste), Tab (hide and bring back
// the palettes), the text tool's box, the unskew handles, Delete and Forward
// Delete, Escape, Return (crop, close the polygon, apply the zoom field),
// tool letters, and the arrow and page keys that move the selection or
// scroll the image by half a window.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"

struct Bildrec;

// String list of the tool letters (string 1: one letter per tool, in the
// tools' order).
inline constexpr SInt16 kToolLetterList = 8300;

// A key for the image `bild`: virtual key code, character, command and
// option state and the event (its modifiers go on to menu commands).
void Tasteinbild(Bildrec* bild, SInt16 tastencode, unsigned char zeichen, bool apfel, bool alt,
                 const EventRecord& event);
// Left or right arrow (123, 124) over a slider of the side tool bar: moves it
// by one within its range and stores the slider values in the settings.
// True when the mouse was over a slider (the key is used up).
bool Reglertaste(Bildrec* bild, SInt16 tastencode);
// Tab: hides the image's open palettes, or brings back those it hid. Returns
// the set of palettes this call hid (bit n for palette n; 0 when it brought
// palettes back).
UInt16 Tabkeyinbild(Bildrec* bild);
// Writes a still grabbed from the live video window as a picture file on the
// desktop, named after preference string 35, a blank and the first number
// (with at least "grab to desktop digits" digits) that names no file there;
// key presses still waiting are dropped, so a held space bar grabs once.
void Grabaufdesktopsichern(Handle bild);

namespace pv::shell {
// The zoom field's text as a percentage: digits and points kept (at most 255
// characters), read as a number, held within 5 and 5000.
double Zoomfeldprozent(const unsigned char* text, std::size_t laenge);
}  // namespace pv::shell
