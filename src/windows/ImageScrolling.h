// Scroll position and drawing position of an image window: keeping them
// consistent with the window's size and zoom, moving the content when the
// window scrolls, tracking clicks in scroll bars, and the rectangles other
// parts of the window need (the area without the footer, an image rectangle
// in the window, the visible-area frame of the navigator palette).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MacWindows.h"

struct Bildrec;

// Acceleration of scroll-bar arrow tracking: the current step factor and the
// tick count at which it last changed. The window's click handler resets them
// to 1 and the current ticks when a scroll-bar click starts.
extern SInt32 Gvscrollaccelerator;
extern UInt32 Gvscrolltrackstartticks;

// Height of the footer bar: 32 when the window has one, else 0.
SInt32 Fussleistewidth(const Bildrec* bild);
// The port rectangle less the footer bar (the window area), and its size.
void Getbildrectohnefusszeile(const Bildrec* bild, Rect* rect);
void Getbildrectohnefusszeilexy(const Bildrec* bild, SInt32* width, SInt32* height);
// The image area: the window area less the scroll bars, the tool panel and
// the rulers.
void Bildfenstercontentrectsetzen(const Bildrec* bild, Rect* rect);
// The window rectangle of an image rectangle, corner by corner.
void Zielrechteckbestimmen(const Bildrec* bild, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, Rect* rect);

// Sets the drawing offsets: right after the rulers, or centred in the image
// area when the zoomed image is smaller.
void Bilddestoffsetsetzen(Bildrec* bild);
// Pulls the scroll offsets back so that the view does not run past the image
// (measured on the port rectangle).
void Bildsrcoffsetsetzen(Bildrec* bild);
// Sets the drawing offsets and clamps the scroll offsets to the image; with
// invalidieren the window is invalidated when an offset had to be pulled back.
void Bildoffsetsueberpruefen(Bildrec* bild, bool invalidieren);

// Scrolls the image window's content by dx, dy window pixels (positive dx:
// the view moves right). With sofort the window is redrawn and flushed now.
void Bildfensterinhaltverschieben(Bildrec* bild, SInt32 dx, SInt32 dy, bool sofort);
// The same for the layout and list windows (content without scroll bars).
void Fensterinhaltverschieben(WindowRef window, SInt32 dx, SInt32 dy, ControlRef hbar, ControlRef vbar);

// A scroll procedure: amount in image pixels (or rows), redraw now, window.
using Scrollprozedur = void (*)(SInt32 amount, bool sofort, WindowRef window);
// Tracks a click in a part of a scroll bar and scrolls through up or down;
// `wert` is the position the procedures change.
void Schieberauswerten(WindowRef window, ControlRef control, ControlPartCode part, SInt32 seitenschritt,
                       SInt32 maximum, SInt32& wert, Scrollprozedur up, Scrollprozedur down, bool hilite,
                       bool beschleunigen);
// Live action routine of an image window's scroll-bar thumb.
void Windowscrollaction(ControlRef control, ControlPartCode part);
// Finds and tracks the control under a click; the part the tracking returned
// (0 when nothing was tracked).
ControlPartCode Controlsuchen(WindowRef window, Point pt, ControlRef* control, ControlPartCode* part,
                              SInt32* inhaltsbreite, SInt32* inhaltshoehe, ControlRef hbar, ControlRef vbar,
                              ControlActionUPP actionProc, Bildrec* bild);

// Navigator palette: the image's rectangle in it, the frame of the visible
// area, and drawing that frame in XOR (twice removes it).
void Referenzdestrectberechnen(const Bildrec* bild, Rect* rect);
void Referenzsichtbarrect(const Bildrec* bild, const Rect& bildrect, Rect* rahmen);
void Referenzrahmen(Bildrec* bild);

namespace pv::windows {
// One round of arrow tracking at tick `jetzt`: updates Gvscrollaccelerator
// and Gvscrolltrackstartticks and returns the amount to scroll (the factor,
// at most 32, with beschleunigen; else 1).
SInt32 Scrollbeschleunigungsschritt(UInt32 jetzt, bool beschleunigen);

// The image pixels the window shows along one axis: the window less the
// rulers, the scroll bar, and vertically the tool panel and the footer, at
// the axis' zoom.
SInt32 Sichtbarebildpixelachse(const Bildrec* bild, bool vertikal);
// Moves the scroll offset of one axis by `delta` image pixels, kept within 0
// and the image size less the visible pixels, and shifts the content by the
// change (redrawn now with sofort). The navigator frame follows. Returns
// false when the offset could not move.
bool Bildscrollen(Bildrec* bild, SInt32 delta, bool vertikal, bool sofort);
}  // namespace pv::windows
