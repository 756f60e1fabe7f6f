// Small drawing and control services of the service layer: colours from
// 8-bit components, enabling and disabling controls with a redraw of their
// area, 32-bit control values, flushing a window's back buffer, system icons,
// the seven Finder label colours and the label menu, and Unicode text drawn
// in boxes (wrapped, measured, or shortened in the middle with "...").
//
// Text boxes draw in the current port with its font, size and face; the text
// is laid out in that font and drawn through QuickDraw, so characters the
// port's encoding (Mac Roman) lacks show as '?'.
#pragma once

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/graphics/CoreGraphics.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;

// ---- Colours
// Each 8-bit component v becomes (v << 8) | v: 0 stays 0, 255 becomes 65535.
// A nil colour is ignored.
void PrvByteRGBToRGBColor(RGBColor* color, UInt8 red, UInt8 green, UInt8 blue);

// ---- Controls (a nil control is ignored; getters answer 0 for it)
// When the control is not yet in the wanted state: marks its bounds for
// redrawing in its owner window, then enables (disables) it.
void PrvEnableControl(ControlRef control);
void PrvDisableControl(ControlRef control);
SInt32 PrvGetControl32BitValue(ControlRef control);
void PrvSetControl32BitValue(ControlRef control, SInt32 value);
SInt32 PrvGetControl32BitMaximum(ControlRef control);
void PrvSetControl32BitMaximum(ControlRef control, SInt32 value);
void PrvSetControl32BitMinimum(ControlRef control, SInt32 value);
// The view size of a scroll bar (the proportional thumb).
SInt32 PrvGetControlViewSize(ControlRef control);
void PrvSetControlViewSize(ControlRef control, SInt32 value);

// ---- Windows
// Puts what was drawn into the window's port on the screen, over the port's
// visible region. A nil window is ignored.
void PrvFlushWindow(WindowRef window);
// Installs the drawing bottleneck procedures of the port (nil: the standard
// ones); text and lines drawn in it then go through them.
void PrvSetPortGrafProcs(CGrafPtr port, CQDProcs* procs);

// Draws the Mac Roman text in the named font and size into the context,
// the baseline's start at (x, y) of top-down image coordinates (the point
// (x, height - y) of the context), turned counter-clockwise by angle degrees
// about that point. A nil context or an empty text draws nothing.
void Cgdrawtext(double x, double y, double angle, const Str255& text, CGContextRef context, SInt32 height,
                const Str255& fontName, double fontSize);

// ---- Icons
// Draws the icon family resource `iconID` into the rectangle, highlighted
// when `selected` (the generic folder -3999, floppy disk -3998 and hard disk
// -3995 have no system icon set here and are looked up as resources too).
// Returns noErr, paramErr for a nil rectangle, or resNotFound when no icon of
// that id exists.
OSErr PrvPlotSystemIcon(SInt16 iconID, const Rect* rect, Boolean selected);

// ---- Finder labels
// Label menu item (3 to 9: red, orange, yellow, green, blue, purple, grey) to
// the label value (6, 7, 5, 2, 4, 3, 1); every other item gives 0.
SInt16 PrvLabelFromMenuItem(SInt16 menuItem);
// Label value 0 to 7 to its menu item (0 -> 1, 1 -> 9, 2 -> 6, 3 -> 8,
// 4 -> 7, 5 -> 5, 6 -> 3, 7 -> 4); every other value gives 0. The browser
// sorts by label in this order.
SInt16 PrvMenuItemFromLabel(SInt16 label);
// The colour and name of a Finder label 0 to 7. Labels 1 to 7 get the
// program's own colours; label 0 (no label) keeps the system's black. A value
// outside 0 to 7 gives paramErr with black and an empty name.
OSErr PrvGetLabelColor(SInt16 label, RGBColor* color, Str255& name);

// ---- Text boxes. Alignment: 0 left, 1 centre, 2 right (other values: left).
// Lays the string out as one line without drawing: `box` keeps its top-left
// corner and gets the text's width and line height (an empty string gives an
// empty box at the top-left corner).
void PrvMeasureCFString(CFStringRef string, Rect* box);
// Draws the string wrapped at blanks (and broken inside words longer than a
// line) inside the box, clipped to it; CR, LF and CR LF end lines. An empty
// string draws nothing.
void PrvDrawCFStringBox(CFStringRef string, const Rect* box, SInt16 alignment);
// Draws the string on one line in the box. When it is wider than the box,
// characters are taken out of the middle (at index length / 2, one at a time)
// until it fits, and "..." is put where they were. The "..." is not measured,
// so the drawn text can be wider than the box by its width.
void PrvDrawCFStringTruncated(CFStringRef string, const Rect* box, SInt16 alignment);
// The bytes as UTF-8, or as Mac Roman when they are no valid UTF-8, drawn
// with PrvDrawCFStringTruncated.
void PrvDrawUTF8StringTruncated(const Str255& text, const Rect* box, SInt16 alignment);
// The bytes in the text encoding of the language code (1 Japanese,
// 2 simplified Chinese, 3 traditional Chinese, else Mac Roman), drawn
// truncated; nothing is drawn when they cannot be converted (the encodings of
// the codes 1 to 3 are not available here, so those draw nothing).
void PrvDrawPStringTruncated(const Str255& text, const Rect* box, SInt16 alignment, SInt16 language);
void PrvDrawUniStringTruncated(const HFSUniStr255* text, const Rect* box, SInt16 alignment);
// As the two above, but a shortened text ends inside the box with its
// "...": for boxes side by side (the browser's cells), whose texts must not
// run into each other.
void PrvDrawUniStringTruncatedInside(const HFSUniStr255* text, const Rect* box, SInt16 alignment);
void PrvDrawUTF8StringTruncatedInside(const Str255& text, const Rect* box, SInt16 alignment);
