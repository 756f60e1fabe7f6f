// Dialog item values and texts: the one way every dialog of the application
// reads and writes its items. Checkboxes and radio groups share one rule for
// on and off (a mixed state is never changed by a setter), numbers and
// four-character codes are read from text fields, and edit texts move in and
// out as length-prefixed strings, handles, pointer blocks and UTF-8.
//
// Items are numbered from 1 (1 is the default button). Every routine accepts
// a nil dialog and then does nothing (getters answer false, 0, nil or empty).
// Text routines act only on static-text and edit-text items (kinds 8 and 16,
// disabled or not); for other kinds they do nothing or answer empty.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

// ---- Checkboxes, radio buttons and enabling
// True when the item's control value is 1 (false without a control).
bool Controlstatusholen(DialogRef dialog, SInt16 item);
// 1 when the value is 1, else 0.
SInt16 Controlstatusintholen(DialogRef dialog, SInt16 item);
// On: sets value 1 only when it is 0; off: sets 0 only when it is 1. Any
// other value (the mixed state 2) stays.
void Controlstatussetzen(DialogRef dialog, SInt16 item, bool on);
void Controlstatusintsetzen(DialogRef dialog, SInt16 item, SInt16 flag);
// Toggles by the rule above: on := (value != 1).
void Checkbox(DialogRef dialog, SInt16 item);
// Items first .. last: the chosen one on, every other one that is on off.
void Radiobuttons(DialogRef dialog, SInt16 first, SInt16 last, SInt16 chosen);
// Activates or deactivates the item's control when its state differs.
void Controlflagsetzen(DialogRef dialog, SInt16 item, bool active);
// True when the control's highlight state is 0 (active, nothing pressed).
bool Controlflagholen(DialogRef dialog, SInt16 item);
// Sets the control's title only when it differs.
void Controltextsetzen(DialogRef dialog, SInt16 item, const Str255& title);
// The control's title; empty when the item is no control.
void Controltextholen(DialogRef dialog, SInt16 item, Str255& title);
// The item's control; nil when it has none.
ControlRef DialogControlHandleHolen(DialogRef dialog, SInt16 item);
// The rectangle of an item, in the dialog's coordinates.
Rect Itemrechteck(DialogRef dialog, SInt16 item);
// Moves the keyboard focus to the next control.
void Controlselektieren(DialogRef dialog);

// ---- Texts and numbers
// Sets the text of a static or edit text item. A control's text is changed
// while the control is inactive, so that an active edit field keeps its
// selection and undo state consistent.
void ItemTextSetzen(DialogRef dialog, SInt16 item, const Str255& text);
void Itemtextholen(DialogRef dialog, SInt16 item, Str255& text);
void Integersetzen(DialogRef dialog, SInt16 item, SInt32 value);
// The number at the start of the text: the longest leading run of the
// characters 0-9 and '-', converted with StringToNum ("12.5 mm" gives 12,
// "-3x" -3, an empty text or another kind of item 0).
SInt32 Integerholen(DialogRef dialog, SInt16 item);
// Selects the whole text of an edit item (characters 0 to 32767).
void Itemtextselektieren(DialogRef dialog, SInt16 item);
// An edit control's text from the handle's bytes, every line feed (10)
// turned into a carriage return (13); nil does nothing. The handle is locked
// while it is read and left in its former state.
void Itemtextvonhdlsetzen(DialogRef dialog, SInt16 item, Handle text);
// Disposes the handle held in the variable and answers a new handle holding
// the edit control's text, exactly its length (nil when the item has no text
// control or memory runs out).
void Itemtextinhdlholen(DialogRef dialog, SInt16 item, Handle& text);
// The block's bytes (its whole size) as the edit control's text, read as
// UTF-8, or as Mac Roman when they are no valid UTF-8; an empty block or nil
// does nothing. Characters Mac Roman lacks become '?'.
void Itemtextutf8setzen(DialogRef dialog, SInt16 item, Ptr utf8);
void Itemtextutf8setzenausstring(DialogRef dialog, SInt16 item, const Str255& utf8);
// Disposes the block held in the variable and answers the control's text as
// UTF-8 in a new block of exactly its length when that is at most 10,239
// bytes; otherwise (or without a text control) the variable stays nil.
inline constexpr SInt32 kItemtextutf8max = 10239;
void Itemtextutf8holen(DialogRef dialog, SInt16 item, Ptr& utf8);
// The control's text as UTF-8 when it fits in 255 bytes; otherwise the
// string is left as it was.
void Itemtextutf8holeninstring(DialogRef dialog, SInt16 item, Str255& utf8);
// Changes only the font of the edit control's font style.
void Edittextfontsetzen(DialogRef dialog, SInt16 item, SInt16 fontNumber);
// Sets a button's title to label + " " + program string 538 + path + program
// string 539, the path shortened in the middle (with "…") to the room left in
// the button; only when it differs from the current title.
void Pfadbuttonsetzen(DialogRef dialog, const Str255& label, const Str255& path, SInt16 item);

// ---- Four-character codes in text fields
// The code's four bytes as the item's text (through the item's handle).
void Restypesetzen(DialogRef dialog, SInt16 item, OSType code);
// The same through ItemTextSetzen.
void Itemrestypesetzen(DialogRef dialog, SInt16 item, OSType code);
// Restypetostring of the code through ItemTextSetzen.
void Dialogrestypesetzen(DialogRef dialog, SInt16 item, OSType code);
// When the text (through the item's handle) has exactly 4 characters, their
// bytes become the code; otherwise the code is unchanged.
void Restypeholen(DialogRef dialog, SInt16 item, OSType& code);
// The text cut to 4 characters, or padded with '#' up to 4, becomes the code.
void Itemrestypelesen(DialogRef dialog, SInt16 item, OSType& code);
// When the text has exactly 4 characters, Stringtorestype of it; otherwise
// the code is unchanged.
void Dialogrestypeholen(DialogRef dialog, SInt16 item, OSType& code);
bool Dialogrestypeok(DialogRef dialog, SInt16 item);

// ---- Item geometry
// Replaces the item's rectangle, keeping its kind and handle.
void Rechtecksetzen(DialogRef dialog, SInt16 item, const Rect& rect);
// Marks the item's rectangle for redrawing in the dialog's window.
void Invalitem(DialogRef dialog, SInt16 item);

namespace pv::dialogitems::detail {
// `text` shortened in the middle with "…" (Mac Roman 0xC9) until it is at
// most `width` pixels wide in the current port's font; unchanged when it
// fits, empty when not even "…" fits.
Str255 TruncateMiddle(const Str255& text, SInt16 width);
}  // namespace pv::dialogitems::detail
