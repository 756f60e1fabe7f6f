// Dialog lifecycle, remembered positions and window helpers.
//
// Dialogs are made from their 'DLOG' templates through Dialogzeichnen, which
// registers each one on the stack of open modal dialogs (G_dialogarr,
// G_dialogindex, G_dialoganz in records/Globals.h), and are closed through
// Dialogloeschen, which takes them off again. Window and dialog positions are
// remembered between runs as packed values (global top of the content in the
// low 16 bits, global left in the high 16 bits, 0 for none) and are applied
// only while they still lie on a connected screen.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"

// ---- Dialogs
// Makes dialog `id` from its template in front of all windows, makes its port
// current, gives it the asynchronous-drag attribute and puts it on the stack
// of open dialogs. Dialog 483 is first fitted to the main screen. Nil when
// the template cannot be made into a dialog. With ten dialogs on the stack
// already the dialog is still made, but not registered ("DialogArr full!"
// goes to the diagnostic log).
DialogRef Dialogzeichnen(SInt16 id);
// Disposes the dialog and takes it off the stack (nil does nothing).
void Dialogloeschen(DialogRef dialog);
// Discards pending mouse and key events, waits for a mouse-down or key-down,
// then discards mouse and key events again.
void Aufmausklickodertastewarten();
// Remember the current resource file and make the application's own file
// current; make the remembered file current again.
void Programmresource();
void Originalresource();

// ---- Positions
SInt32 Fensterpositionholen(WindowRef window);
SInt32 Dialogpositionholen(DialogRef dialog);
// Moves the window to `packed` (when not 0) only when its top-left and its
// bottom-right corner lie on the desktop; shows it when `show` is set.
void Fensterpositionsetzen(WindowRef window, SInt32 packed, bool show);
// As Fensterpositionsetzen, but the second point tested is the middle of the
// right edge.
void Dialogpositionsetzen(DialogRef dialog, SInt32 packed, bool show);
// Moves without any test (when not 0); shows when asked.
void Fensterpositionsetzenohnegray(WindowRef window, SInt32 packed, bool show);
// False for 0, else whether the top-left corner lies on the desktop.
bool Fensterpositionvisible(SInt32 packed);

// Packing of a global top-left corner.
constexpr SInt32 Positionpacken(SInt16 top, SInt16 left) {
    return SInt32((UInt32(UInt16(left)) << 16) | UInt32(UInt16(top)));
}
constexpr SInt16 Positionoben(SInt32 packed) { return SInt16(UInt16(UInt32(packed) & 0xFFFF)); }
constexpr SInt16 Positionlinks(SInt32 packed) { return SInt16(UInt16(UInt32(packed) >> 16)); }

// ---- Windows
// An invisible document window (close box, zoom, collapse box, asynchronous
// drag, resize control when resizable) or floating window (close box,
// collapse box, asynchronous drag, resize control when resizable, a side
// title bar when the bounds are less than 20 pixels high) with the title.
// `bounds` is the content in global coordinates. Nil when it cannot be made.
WindowRef Prvfenstererzeugen(const Str255& title, const Rect& bounds, bool document, bool resizable);
// Show and hide; with "display use zoom effect" on and for windows other than
// floating ones through the zoom transition.
void Prvfenstershow(WindowRef window);
void Prvfensterhide(WindowRef window);
// Hides (zoom transition as above) and disposes the window; sets it to nil.
void Prvfensterloeschen(WindowRef& window);
// Invalidates the whole content of the window (nil does nothing).
void Invalfenster(WindowRef window);
// The scroll bar definition: 386 live scrolling, 384 plain.
SInt16 Scrollbarprocholen(bool live);
// The extra title-bar height window placement adds: always 0.
SInt16 Windowaddwert();

// The dialog id whose template is fitted to the main screen by Dialogzeichnen.
inline constexpr SInt16 kVollbilddialog = 483;
