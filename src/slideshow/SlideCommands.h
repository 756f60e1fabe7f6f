// The commands of a running slide show: one dispatcher that the keys, the
// tool window's buttons, clicks in the show window and the remote-control
// script command call with a command number; the tool window's buttons;
// the Finder label popup.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Menus.h"

// Command numbers. 15-44 copy, move or alias into folder slot 0-29;
// 45-49 and numbers above 51 do nothing.
enum : SInt32 {
    kSlidezurueck = 0,
    kSlideweiter = 1,
    kSlidespielen = 2,
    kSlidepause = 3,
    kSlideende = 4,
    kSlidepapierkorb = 5,
    kSlidealias = 6,
    kSlideumbenennen = 7,
    kSlideliste = 8,
    kSlidelinksdrehen = 9,
    kSliderechtsdrehen = 10,
    kSlideoeffnen = 11,
    kSlidedrucken = 12,
    kSlideiptc = 13,
    kSlidelabel = 14,
    kSlideordner = 15,
    kSlideordnerletzter = 44,
    kSlideunzurueck = 50,  // previous in the unshuffled order
    kSlideunweiter = 51,   // next in the unshuffled order
};
inline constexpr SInt16 kLabelmenue = 151;
inline constexpr SInt16 kOhnelabelstring = 643;

// Runs one command on the current slide. `option`: the option key of the
// key or click; `wo`: where the label popup opens (global coordinates).
void Slideshowfunktion(SInt32 befehl, SInt32 reserviert, bool option, Point wo);

// The tool window's buttons: 0 without the tool window, 15 or 30.
SInt16 Toolbuttonanzahl();
// Draws button n into the current port, or all of them.
void Toolbuttonzeichnen(SInt16 n, bool gedrueckt);
void Toolbuttonsallezeichnen();

// Builds menu 151, the Finder labels, and inserts it as a popup menu.
MenuRef Labelmenueerzeugen();
