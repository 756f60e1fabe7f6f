// Port, window and drawing accessors: a thin, uniform layer between the
// application and the toolbox's opaque window, dialog, control, port,
// region, list and scrap objects. Most routines forward one toolbox call and
// only fix the argument forms (rectangles by value, nil handling, result
// widths); a few carry decisions of their own: the nesting counter for hiding
// the floating palettes, the clipboard reading with its picture fallback,
// rounding, and the decoration images drawn from the application's resources
// folder.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Lists.h"
#include "platform/ui/MacWindows.h"

// ---- Ports, windows and dialogs
void Prvsetportvonwindow(WindowRef window);
void Prvsetportvondialog(DialogRef dialog);
WindowRef Prvgetdialogwindow(DialogRef dialog);
DialogRef Prvgetdialogfromwindow(WindowRef window);
CGrafPtr Prvgetwindowport(WindowRef window);
// The port bounds; the empty rectangle for a nil window.
void Prvgetwindowrect(WindowRef window, Rect* rect);
void Prvgetwindowwidthheight(WindowRef window, SInt32* width, SInt32* height);
void Prvgetwindowtopleft(WindowRef window, Point* topLeft);
void Prvgetdialogrect(DialogRef dialog, Rect* rect);
// A new region holding the port's visible (or clip) region; the caller
// disposes of it. Nil when the region cannot be made.
void Prvgetwindowvisrgn(WindowRef window, RgnHandle* region);
void Prvgetwindowcliprgn(WindowRef window, RgnHandle* region);
void Prvinvalwindowrect(WindowRef window, Rect rect);
void Prvvalidwindowrect(WindowRef window, Rect rect);
void Prvinvalwindowrgn(WindowRef window, RgnHandle region);
void Prvinvaldialogrect(DialogRef dialog, Rect rect);
// The whole port bounds; a nil window is ignored.
void Prvinvalfenster(WindowRef window);
Boolean Prvwindowhilited(WindowRef window);
// Nesting hide and show of the floating palettes (G_toolwindowcounter): the
// palettes are hidden by the first hide and shown again by the show that
// brings the counter from 1 to 0.
void Prvhidefloatingwindows();
void Prvshowfloatingwindows();

// ---- Controls, dialog items and lists
// The control's bounds; the empty rectangle for nil.
void Prvgetcontrolrect(ControlRef control, Rect* rect);
Boolean Prvgetcontrolvis(ControlRef control);
WindowRef Prvgetcontrolowner(ControlRef control);
SInt16 Prvgetcontrolhilite(ControlRef control);
void RechteckHolen(DialogRef dialog, SInt16 item, Rect* rect);
void Prvgetlistviewrect(ListHandle list, Rect* rect);
void Prvsetlistviewrect(ListHandle list, Rect rect);
// Single selection only (selection flag lOnlyOne, 128).
void Prvsetlonlyone(ListHandle list);

// ---- Regions, pen and text state, patterns
void Prvgetrgnbounds(RgnHandle region, Rect* rect);
void Prvgetrgnbox(RgnHandle region, Rect* rect);
UInt8 Prvgetportface(CGrafPtr port);
SInt16 Prvgetporttxsize(CGrafPtr port);
SInt16 Prvgetporttxfont(CGrafPtr port);
void Prvsetpatgray();
void Prvsetpatltgray();
void Prvsetpatblack();
void Prvgetgray(Pattern* pattern);
void Prvgetblack(Pattern* pattern);
// Flips bit 7 of the highlight mode byte, so that the next inverting drawing
// uses the highlight colour.
void Hiliteaktivieren();

// ---- Copying between ports (rectangles by value; the mask region may be nil)
void Prvcopybitsgworldtogworld(GWorldPtr source, GWorldPtr destination, Rect sourceRect, Rect destRect, SInt16 mode,
                               RgnHandle maskRegion);
void Prvcopybitsgworldtowindowptr(GWorldPtr source, WindowRef destination, Rect sourceRect, Rect destRect,
                                  SInt16 mode, RgnHandle maskRegion);
void Prvcopybitsgworldtografptr(GWorldPtr source, CGrafPtr destination, Rect sourceRect, Rect destRect, SInt16 mode,
                                RgnHandle maskRegion);
void Prvcopybitsgrafptrtografptr(CGrafPtr source, CGrafPtr destination, Rect sourceRect, Rect destRect, SInt16 mode,
                                 RgnHandle maskRegion);
void Prvcopydeepmask(CGrafPtr source, CGrafPtr mask, CGrafPtr destination, Rect sourceRect, Rect maskRect,
                     Rect destRect, SInt16 mode, RgnHandle maskRegion);
// The source rectangle also serves as the mask rectangle.
void Prvcopymaskgworldtowindowptr(GWorldPtr source, GWorldPtr mask, WindowRef destination, Rect sourceRect,
                                  Rect destRect, SInt16 mode, RgnHandle maskRegion);

// ---- Clipboard (the current scrap)
// The size in bytes of the flavour on the clipboard, or -102. A picture
// request ('PICT') is answered by a TIFF image or a PDF document as well.
SInt32 Prvgetscraplength(OSType flavour);
// Copies the flavour into the caller's existing handle (resized) and returns
// its size, or -102 when it is not on the clipboard or cannot be read.
SInt32 Prvgetscrap(Handle* handle, OSType flavour);
// Puts the data on the current scrap as that flavour; the Scrap Manager's status.
SInt32 Prvputscrap(SInt32 length, OSType flavour, const void* data);
void Prvzeroscrap();
// Always 0: the scrap change count is not tracked.
SInt32 Prvgetscrapcount();

// ---- Other
UInt16 Prvloword(SInt32 value);
SInt16 Prvhiword(SInt32 value);
// Nearest 32-bit integer, halves away from zero.
SInt32 Prvroundtol(double value);
// The machine owner's name ('STR ' -16096 in the resource chain); empty when missing.
void Prvcurrentuserauslesen(Str255& name);
// Draws the colour icon scaled into the rectangle; nothing when it is missing.
void Prvplotcicn(SInt16 iconID, const Rect& rect);
// Draws "<n>.png" from the application's resources folder scaled into the
// rectangle of the window, cut to clip when it is not nil. 0 or the file
// system's status.
OSErr Shadowimageinrectausgeben(SInt16 n, WindowRef window, Rect rect, const Rect* clip);

namespace pv::foundation::detail {
// The highlight mode byte that Hiliteaktivieren flips (starts at 0xFF).
UInt8 HiliteModeByte();
void ResetGrafik();  // counter 0, nothing hidden, highlight mode 0xFF (tests)
}  // namespace pv::foundation::detail
