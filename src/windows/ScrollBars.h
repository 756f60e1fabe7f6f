// Scroll bars of the document windows and the enabling of the image window's
// bottom-bar buttons.
//
// Two kinds of scroll bar are driven here. Pixel scroll bars (image window,
// browser) have the content's extent in pixels or rows as their range and
// the scroll position as their value. Per-mille scroll bars (layout and file
// list) always run from 0 to 1000; their window converts between the value
// and its pixel offset.
//
// Show, hide, activate and deactivate leave a control that is already in the
// wanted state alone, and a nil control is ignored.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"
#include "platform/quickdraw/QuickDraw.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;
struct Bildrec;

// ---- Single controls
void Controlsichtbar(WindowRef window, ControlRef control);
void Controlunsichtbar(WindowRef window, ControlRef control);
void Controlaktiv(WindowRef window, ControlRef control);
// Deactivates the control; with zuruecksetzen its minimum, maximum and value
// become 0 first.
void Controlinaktiv(WindowRef window, ControlRef control, bool zuruecksetzen);

// One pixel scroll bar for content of length `inhalt`, a view of `sichtbar`
// and the scroll position `offset`. Hidden when not aktiv; otherwise shown,
// and scrollable (active, range 0 to inhalt - sichtbar, value offset, view
// size sichtbar) when the view is shorter than the content, unless the
// surplus is only one or two pixels while the view is at the start; else
// range and value 0 and deactivated.
void Bildschieberwertsetzen(WindowRef window, ControlRef bar, SInt32 offset, SInt32 inhalt, SInt32 sichtbar,
                            bool aktiv);

// One per-mille scroll bar: hidden when not aktiv; otherwise shown, and when
// the view is shorter than the content active with maximum 1000, value
// offset x 1000 / (inhalt - sichtbar) and view size sichtbar x 1000 / inhalt;
// else range and value 0 and deactivated.
void Schieberwertsetzen(WindowRef window, ControlRef bar, SInt32 offset, SInt32 inhalt, SInt32 sichtbar,
                        bool aktiv);

// The image window's routine (below, in pv::windows) under its global name,
// as the window code calls it.
void Bildcontrolszeichnen(Bildrec* bild, bool aktiv);

namespace pv::windows {

// The scroll bars and bottom-bar buttons of an image window, then all of the
// window's controls drawn. Horizontally the bar covers Bildbreite from
// Srcoffsetx; vertically Bildhoehe from Srcoffsety (a movie document's
// vertical bar is always unusable). The view is the window less rulers, tool
// panel, footer and scroll bars, in image pixels. In an active window the
// buttons are activated (the colour-matching button only when the image has
// a profile), in an inactive one deactivated; then, in either, zoom out is
// usable above 5 % and zoom in below 5000 %.
void Bildcontrolszeichnen(Bildrec* bild, bool aktiv);

// The image pixels a view of `fensterpixel` window pixels shows at the zoom:
// the pixels themselves at zoom 1, else round(fensterpixel / zoom - 0.5).
SInt32 Sichtbarebildpixel(SInt32 fensterpixel, double zoom);

// ---- Browser scroll bars, given the values of the browser's panes.

// The thumbnail grid as the thumbnail scroll bar sees it.
struct Thumbnailgitter {
    SInt32 eintraege = 0;        // number of entries
    SInt32 proZeile = 1;         // thumbnails per row (at least 1)
    SInt32 sichtbareZeilen = 0;  // rows that fit the area
    SInt32 zellenhoehe = 0;      // height of one cell
    SInt32 fensterhoehe = 0;     // height of the browser window
    SInt32 abzug1 = 0;           // the two heights taken off the window height
    SInt32 abzug2 = 0;
    SInt32 streifen = 0;         // number of 15-pixel strips taken off as well
};

// The maximum of the thumbnail scroll bar: the rows beyond the visible ones,
// plus one step when the last visible row is cut by more than one pixel. A
// first visible row beyond it is clamped to it.
SInt32 Thumbscrollmaximum(const Thumbnailgitter& gitter, SInt32& ersteZeile);

// The thumbnail bar: usable with range 0 to maximum, value ersteZeile and
// view size sichtbareZeilen when maximum > 0; else made unusable.
void Thumbschiebersetzen(ControlRef bar, SInt32 maximum, SInt32 ersteZeile, SInt32 sichtbareZeilen);

// A list bar in rows (folder tree, favourites): `sichtbar` rows of `zeilen`
// fit. Returns true when ersteZeile had to be clamped and the window needs
// redrawing.
bool Zeilenschiebersetzen(ControlRef bar, SInt32 sichtbar, SInt32 zeilen, SInt32& ersteZeile);

// The folder tree's horizontal bar for a visible width and its widest row.
// Returns true when the pixel offset had to be clamped and the list needs
// redrawing.
bool Breitenschiebersetzen(ControlRef bar, SInt32 sichtbar, SInt32 breiteste, SInt32& offset);

}  // namespace pv::windows

struct Layoutrec;

void Layoutcontrolszeichnen(Layoutrec* layout, bool aktiv);

void Listecontrolszeichnen(bool aktiv);

void Clipboardcontrolszeichnen(bool aktiv);

struct Browserrec;

void Browsercontrolszeichnen(Browserrec* browser, bool aktiv, Rect liste, Rect items, Rect favoriten);
