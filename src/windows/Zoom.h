// Zoom of an image window: the table of zoom steps, the zoom menu (menu-bar
// menu 137 and the pop-up menu 1200 of the footer's zoom box) with its check
// marks and commands, and the zoom tool's click, which steps the zoom or
// zooms to a dragged rectangle.
//
// The zoom is the pair Zoomfaktorx, Zoomfaktory (window pixels per image
// pixel). The percentage shown and compared is round(Zoomfaktorx x 100); a
// zoom is proportional when both axes give the same percentage.
#pragma once

#include <array>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Menus.h"

struct Bildrec;

inline constexpr MenuID kZoommenue = 137;       // the zoom menu of the menu bar
inline constexpr MenuID kZoompopupmenue = 1200;  // the zoom box's pop-up menu
inline constexpr SInt32 kZoomstufenanzahl = 19;

// The zoom steps in percent, ascending; step k (from 0) is zoom menu item
// k + 4.
using Prozentarr = std::array<double, kZoomstufenanzahl>;

// Items of the zoom menu.
enum : SInt16 {
    kZoomphysisch = 1,           // physical size: 72 / resolution per axis
    kZoombildschirm = 2,         // fit to screen
    kZoomfenster = 3,            // fit to window
    kZoomersterschritt = 4,      // the first step (5 %)
    kZoomletzterschritt = 22,    // the last step (5000 %)
    kZoomanderesproportional = 23,
    kZoomanderesunproportional = 24,
    kZoomrein = 26,              // one step in, around the window's middle
    kZoomraus = 27,              // one step out, around the window's middle
    kZoomauswahl = 29,           // zoom to the selection
};

// A zoom procedure handed to Menueauswerten: image, centre x, centre y.
using Zoomprozedur = void (*)(Bildrec* bild, SInt32 x, SInt32 y);

// Fills the table of the 19 zoom steps.
void Initprozentarr(Prozentarr& tabelle);

// Whether both axes show the same zoom percentage.
bool Proportional(const Bildrec* bild);

// Checks the zoom menu's item of the current zoom (a step's item, else 23
// for another proportional zoom, 24 for a non-proportional one), unchecks
// items 1 to 24 otherwise, and enables item 29 only when the image has a
// selection. Returns the checked item in checkedItem; a nil menu is only
// computed.
void Menueaktualisieren(const Bildrec* bild, MenuRef menu, SInt16& checkedItem);

// Carries out zoom menu item `item`. applyZoom (Neuegroesseauswerten) follows
// a change of zoom; the two other procedures are the dialogs of items 23 and
// 24; (x, y) is the centre handed to them. Items 0, 25, 28 and above 29 do
// nothing; a nil procedure is skipped.
void Menueauswerten(Bildrec* bild, SInt16 item, Zoomprozedur applyZoom, Zoomprozedur otherProportional,
                    Zoomprozedur otherNonProportional, SInt32 x, SInt32 y);

// One zoom step in or out around the window point `point`, or, when the
// mouse button is held and dragged more than 3 pixels both ways, a zoom to
// the dragged rectangle. Without a further step it beeps and changes nothing.
void Zoomreinraus(Bildrec* bild, Point point, bool zoomOut);

namespace pv::windows {

// The current zoom percentage: round(Zoomfaktorx x 100).
SInt32 Zoomprozent(const Bildrec* bild);

// The step a zoom step from percentage `prozent` goes to (index from 0 into
// the step table); false when there is no further step that way.
bool Naechstezoomstufe(SInt32 prozent, bool zoomOut, SInt32& stufe);

// The room for the image in a window rectangle: its width less the rulers and
// the scroll bar, its height less the tool panel, rulers, footer and scroll
// bar.
void Verfuegbareflaeche(const Bildrec* bild, const Rect& r, SInt32& width, SInt32& height);

// The beep of a zoom step that has nowhere to go. The window server has no
// sound: the beeps are counted so that tests can see them.
SInt32 ZoomBeepCount();
void ResetZoomBeepCount();

}  // namespace pv::windows
