// Dialog popups, drawn items, keys and the standard filter: popups that
// mirror a number typed beside them (resolution and size popups), font popups
// filled from the installed fonts, user items the dialogs draw themselves
// (colour fields, a 256-colour palette grid with hit testing, grey frames and
// lines), the key tests for Return, Enter and Cancel, and `Rahmenfilter`, the
// standard modal filter that turns those keys into button hits with a short
// flash of the button.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/Menus.h"

struct Bildrec;

// What the reference constant of a dialog window points to for the drawn
// items that need data: a colour field shows the colour that follows a
// leading 16-bit field; a palette grid shows the palette of the image whose
// record the first field points to.
struct Farbfelddialogrec {
    SInt16 kopf;
    RGBColor farbe;
};
struct Palettendialogrec {
    Bildrec* bild;
};

// ---- Popups (items whose control value is the chosen entry, 1-based)
SInt16 Popupcontrolwertholen(DialogRef dialog, SInt16 item);
// Chooses the entry when the item is a control; otherwise nothing.
void Popcontrolwertsetzen(DialogRef dialog, SInt16 item, SInt16 entry);
// The popup's menu; nil when the item has none.
MenuRef Popupmenuhandleholen(DialogRef dialog, SInt16 item);
// Makes a popup of numbers show the number of the text item: an entry that
// reads as the number is chosen; when none does, the number is put at the
// top followed by a separator line (such an extra pair from an earlier call
// is removed first once the menu has more entries than the limit: 6 for the
// resolution popup, 7 for the size popup).
void Aufloesungmenuesetzen(DialogRef dialog, SInt16 popupItem, SInt16 textItem);
void Groessemenuesetzen(DialogRef dialog, SInt16 popupItem, SInt16 textItem);
// Puts the number shown by the chosen entry into the text item and selects
// that text.
void Popupmenuewertsetzen(DialogRef dialog, SInt16 popupItem, SInt16 textItem);
// Fills an empty font popup with the installed fonts (the control's maximum
// becomes the entry count), then chooses the entry with the font's name
// (entry 1 when absent).
void Popupschriftsetzen(DialogRef dialog, SInt16 fontNumber, SInt16 popupItem);
// Popupschriftsetzen, then the size in decimal into the size text item
// (selected), and Groessemenuesetzen on the size popup.
void Popupschriftundgroessesetzen(DialogRef dialog, SInt16 fontNumber, SInt16 size, SInt16 fontPopupItem,
                                  SInt16 sizePopupItem, SInt16 sizeTextItem);
// The font number of the font whose name the chosen entry shows; 0 when the
// item has no menu.
SInt16 Popupzeichensatzholen(DialogRef dialog, SInt16 popupItem);
// The first entry showing the font's name; 1 when none does.
SInt16 Fontmenuindexholen(SInt16 fontNumber, MenuRef menu);

// ---- User items and drawing
// Installs a drawing procedure for a user item (its rectangle kept) and
// answers the procedure reference, which the caller keeps and releases.
UserItemUPP Useritemsetzen(DialogRef dialog, SInt16 item, UserItemProcPtr drawProc);
void Useritemfreigeben(UserItemUPP& proc);
// Draw procedures (UserItemUPP) for user items:
// the item's rectangle inset by 3 framed in black, its inside (inset 1 more)
// painted in the colour of the window's Farbfelddialogrec;
void Rgbfelditem(DialogRef dialog, DialogItemIndex item);
// the palette grid of the window's Palettendialogrec image: 8 rows of 32
// cells of 10 x 10 pixels, cell index = row * 32 + column, the cells up to
// 2^depth painted in the palette's colours; for depths above 8 the text
// 'TEXT' 402 centred in the item instead;
void Rgbpaletteitem(DialogRef dialog, DialogItemIndex item);
// the two-tone grey separator line along the item's rectangle.
void Strichuseritem(DialogRef dialog, DialogItemIndex item);
// For depth 8 or less and the mouse inside the item: index = the cell under
// the mouse; true when index < 2^depth. False for depths above 8 or a mouse
// outside the item (index then unchanged).
bool Rgbpaletteklickindexholen(DialogRef dialog, SInt16 item, SInt16 depth, SInt16& index);
// Frames the item's rectangle and paints its inside (inset 1) in the colour,
// then restores black.
void Farbfeldmitrahmen(DialogRef dialog, SInt16 item, const RGBColor& color);
// Frames the rectangle (local to the current port) in a grey between the
// port's background and foreground colours (with the 50 % grey pattern on a
// screen that has no such grey), then restores black colour and pattern.
void Grauesrechteck(const Rect& rect);
// Highlights the item's control for 8 ticks (then restores its former state).
void Buttoninvertieren(DialogRef dialog, SInt16 item);
// Sets the background of the current port to the theme brush's colour.
// Brushes: -1 black, -2 white, -3 and -4 the highlight colours; 1 to 8 the
// dialog, alert, modeless dialog and utility window backgrounds; other
// brushes (list views, documents) white.
void Themefarbesetzen(SInt16 themeBrush);
// A colour display of 8 or more bits is assumed.
bool Graphicdeviceiscolor();
SInt16 Getgraphicdevicedepth();

// ---- Keys (the character is the low byte of the event message)
bool Entertaste(unsigned char ch);
bool Returntaste(unsigned char ch);
// Escape, or "." with the command key.
bool Canceltaste(unsigned char ch, EventModifiers modifiers);
// The virtual key code: bits 8 to 15 of the message.
SInt16 Keycodewert(EventMessage message);

// The standard filter of modal dialogs, for key-down events: Return and
// Enter hit item 1 with a flash when it is an enabled control (when it is a
// disabled one the key is swallowed: item 0); Escape and Command-period hit
// item 2 or 3 when it is an enabled control titled like program string 1224
// (else the event is left to the dialog). Other events: false, unchanged.
Boolean Rahmenfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item);
