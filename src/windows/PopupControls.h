// Two small toolkits for modal dialogs: popup-menu controls placed over a
// dialog item (with a click on them run by the program itself), and a text
// style shown as a row of five check boxes with the type sample of the font
// dialogs.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"

// Makes a popup-menu control (definition 1008) of the menu over the dialog
// item's rectangle, titled `titel`; a title width of -1 is measured in the
// port's font plus 10. The width is the control's reference constant; the
// control shows `startpunkt` and does not draw again at the next update.
void Popupcontrolindialogeinfuegen(DialogRef dialog, SInt16 item, SInt16 menuid, const Str255& titel,
                                   SInt16 titelbreite, SInt16 startpunkt, ControlRef& control);
// Runs a click on the popup (the mouse still down over it): the menu pops up
// right of the title with the current item checked and under the mouse.
// True when another item was chosen; `punkt` and the control's value are
// then that item.
bool Popupcontrolausfuehren(DialogRef dialog, ControlRef control, MenuRef menu, SInt16& punkt);

// Text styles as five check boxes from `erstesitem` on: bold, italic,
// underline, outline, shadow (bits 0 to 4 of the style byte).
void Stilsetzen(DialogRef dialog, SInt16 erstesitem, UInt8 stil);
void Stilholen(DialogRef dialog, SInt16 erstesitem, UInt8& stil);
// Draws the type sample (program string 152) framed in the sample item, in
// the font of the font popup, the size of the size item and the style of the
// check boxes; the port's text is plain 12-point font 0 afterwards.
void Usersosiehtesauszeichnen(DialogRef dialog, SInt16 beispielitem, SInt16 fontpopupitem, SInt16 groesseitem,
                              SInt16 erstesstilitem);
