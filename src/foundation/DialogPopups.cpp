/*
 * Keeps number and font popups in step with the text items beside them, draws colour and palette
 * items, and turns keys into button hits. A popup is reached through its control: the control's
 * menu supplies the entry texts and the control value picks one, counted from 1. Number popups
 * work both ways: a typed number chooses or adds an entry, and a chosen entry is written back as
 * text. The colour and palette draw procedures find their data through the window's reference
 * constant, which must be null or point to the record type that the procedure casts it to.
 */
#include "foundation/DialogPopups.h"

#include <algorithm>

#include "bridges/PrvDialogs.h"
#include "foundation/DialogItems.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Strings.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextEdit.h"
#include "records/Bildrec.h"

namespace {

// Entry counts of the menus without the extra number and its separator; a menu longer than its
// limit is taken to carry that pair at the top.
constexpr SInt16 kResolutionPopupLimit = 6;
constexpr SInt16 kSizePopupLimit = 7;
constexpr SInt16 kCancelTitle = 1224;          // program string: the cancel button's title
constexpr ResID kDeepImageText = 402;          // 'TEXT' shown instead of a palette for deep images
constexpr SInt16 kPaletteCell = 10;            // pixels per palette cell
constexpr SInt16 kPaletteColumns = 32;
constexpr SInt16 kPaletteRows = 8;
constexpr UInt32 kFlashTicks = 8;

ControlRef DialogPopupsControlOf(DialogRef dialog, SInt16 item) { return DialogControlHandleHolen(dialog, item); }

Rect ItemRect(DialogRef dialog, SInt16 item) {
    Rect box;
    GetDialogItem(dialog, item, nullptr, nullptr, &box);
    return box;
}

// Keeps the popup's range in step with its menu, so that every entry can be
// chosen.
void SyncMaximum(ControlRef control, MenuRef menu) {
    // Entries count from 1. An empty menu still gets the range 1 to 1, so the maximum does not
    // fall below the minimum.
    SetControl32BitMinimum(control, 1);
    SetControl32BitMaximum(control, std::max<SInt32>(1, CountMenuItems(menu)));
}

// Reads the number from the text item, so that text must be up to date before the call. For
// example, with limit 6 and a menu of 6 entries, an unlisted 123 makes the menu 8 entries long;
// the next call sees 8 > 6, drops the pair and searches the 6 entries again.
void NumberPopupSetzen(DialogRef dialog, SInt16 popupItem, SInt16 textItem, SInt16 limit) {
    const SInt16 number = static_cast<SInt16>(Integerholen(dialog, textItem));
    ControlRef control = DialogPopupsControlOf(dialog, popupItem);
    MenuRef menu = Popupmenuhandleholen(dialog, popupItem);
    if (!control || !menu) return;
    // An extra number from an earlier call and its separator line.
    if (CountMenuItems(menu) > limit) {
        // Both calls delete entry 1: once the number is gone, its separator has moved up into that
        // place.
        DeleteMenuItem(menu, 1);
        DeleteMenuItem(menu, 1);
    }
    SInt16 entry = 0;
    const UInt16 count = CountMenuItems(menu);
    // The search runs to the end, so of several entries that read as the number the last one is
    // chosen.
    for (UInt16 i = 1; i <= count; ++i) {
        Str255 text;
        GetMenuItemText(menu, i, text);
        if (Longintausstringholen(text) == number) entry = static_cast<SInt16>(i);
    }
    if (entry == 0) {
        // Inserting after entry 0 puts an item at the top, so the separator goes in first and the
        // number is then placed above it. InsertMenuItem reads "-" as a dividing line, while
        // InsertMenuItemText takes its text literally.
        InsertMenuItem(menu, Str255("-"), 0);
        Str255 text;
        NumToString(number, text);
        InsertMenuItemText(menu, text, 0);
        entry = 1;
    }
    // The range has to follow the menu before the value is set, because a control limits its value
    // to its current range.
    SyncMaximum(control, menu);
    SetControl32BitValue(control, entry);
}

// Saves the current port even when there is no dialog, so the caller can restore it whatever the
// result.
bool DialogPortCurrent(DialogRef dialog, GrafPtr* saved) {
    GetPort(saved);
    if (!dialog) return false;
    SetPortDialogPort(dialog);
    return true;
}

}  // namespace

// ---- Popups

SInt16 Popupcontrolwertholen(DialogRef dialog, SInt16 item) {
    // Without a control the answer is 0, which is no valid entry; callers that go on to read the
    // menu reject it with their range check.
    ControlRef control = DialogPopupsControlOf(dialog, item);
    return control ? GetControlValue(control) : 0;
}

void Popcontrolwertsetzen(DialogRef dialog, SInt16 item, SInt16 entry) {
    if (ControlRef control = DialogPopupsControlOf(dialog, item)) SetControlValue(control, entry);
}

MenuRef Popupmenuhandleholen(DialogRef dialog, SInt16 item) {
    ControlRef control = DialogPopupsControlOf(dialog, item);
    if (!control) return nullptr;
    MenuRef menu = nullptr;
    Size actual = 0;
    // The menu reference counts only if the control delivered exactly as many bytes as a reference
    // has; a control without this data yields nil.
    if (GetControlData(control, kControlEntireControl, kControlPopupButtonMenuHandleTag, sizeof menu, &menu,
                       &actual) != noErr ||
        actual != Size(sizeof menu))
        return nullptr;
    return menu;
}

void Aufloesungmenuesetzen(DialogRef dialog, SInt16 popupItem, SInt16 textItem) {
    NumberPopupSetzen(dialog, popupItem, textItem, kResolutionPopupLimit);
}

void Groessemenuesetzen(DialogRef dialog, SInt16 popupItem, SInt16 textItem) {
    NumberPopupSetzen(dialog, popupItem, textItem, kSizePopupLimit);
}

// The opposite direction to NumberPopupSetzen. Only the text item changes; an extra entry at the
// top of the menu stays there until the popup is next set from the text.
void Popupmenuewertsetzen(DialogRef dialog, SInt16 popupItem, SInt16 textItem) {
    MenuRef menu = Popupmenuhandleholen(dialog, popupItem);
    if (!menu) return;
    const SInt16 entry = Popupcontrolwertholen(dialog, popupItem);
    if (entry < 1 || entry > CountMenuItems(menu)) return;
    Str255 text;
    GetMenuItemText(menu, static_cast<MenuItemIndex>(entry), text);
    const SInt32 number = Longintausstringholen(text);
    if (number < 0) return;  // a separator or an entry without a number
    Integersetzen(dialog, textItem, number);
    Itemtextselektieren(dialog, textItem);
}

// Compares names because the menu holds no font numbers. A missing menu also gives 1.
SInt16 Fontmenuindexholen(SInt16 fontNumber, MenuRef menu) {
    if (!menu) return 1;
    Str255 name;
    GetFontName(fontNumber, name);
    const UInt16 count = CountMenuItems(menu);
    for (UInt16 i = 1; i <= count; ++i) {
        Str255 text;
        GetMenuItemText(menu, i, text);
        if (text == name) return static_cast<SInt16>(i);
    }
    return 1;
}

void Popupschriftsetzen(DialogRef dialog, SInt16 fontNumber, SInt16 popupItem) {
    ControlRef control = DialogPopupsControlOf(dialog, popupItem);
    MenuRef menu = Popupmenuhandleholen(dialog, popupItem);
    if (!control || !menu) return;
    // The menu is filled only while it is empty, so repeated calls merely choose another entry.
    // The new maximum must be in place before the value is set below, or the choice would be cut
    // to the old range.
    if (CountMenuItems(menu) == 0) {
        AppendResMenu(menu, FourCC("FONT"));
        SyncMaximum(control, menu);
    }
    SetControl32BitValue(control, Fontmenuindexholen(fontNumber, menu));
}

// The size text must be written before Groessemenuesetzen runs, since that function reads the
// number back from the text item to choose or insert the entry.
void Popupschriftundgroessesetzen(DialogRef dialog, SInt16 fontNumber, SInt16 size, SInt16 fontPopupItem,
                                  SInt16 sizePopupItem, SInt16 sizeTextItem) {
    Popupschriftsetzen(dialog, fontNumber, fontPopupItem);
    Integersetzen(dialog, sizeTextItem, size);
    Itemtextselektieren(dialog, sizeTextItem);
    Groessemenuesetzen(dialog, sizePopupItem, sizeTextItem);
}

// Goes back from the entry's text to a font number, the reverse of the name search in
// Fontmenuindexholen. GetFNum also answers 0 for a name that belongs to no font.
SInt16 Popupzeichensatzholen(DialogRef dialog, SInt16 popupItem) {
    MenuRef menu = Popupmenuhandleholen(dialog, popupItem);
    if (!menu) return 0;
    const SInt16 entry = Popupcontrolwertholen(dialog, popupItem);
    Str255 name;
    if (entry >= 1 && entry <= CountMenuItems(menu)) GetMenuItemText(menu, static_cast<MenuItemIndex>(entry), name);
    SInt16 font = 0;
    GetFNum(name, &font);
    return font;
}

// ---- User items

UserItemUPP Useritemsetzen(DialogRef dialog, SInt16 item, UserItemProcPtr drawProc) {
    // The reference is created before the checks and returned even when nothing was installed, so
    // the caller has one to release in either case. It must outlive the dialog's use of the item,
    // because the dialog calls through it whenever the item is drawn.
    UserItemUPP proc = NewUserItemUPP(drawProc);
    if (!dialog || item < 1 || item > CountDITL(dialog)) return proc;
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box;
    // SetDialogItem replaces type, handle and rectangle together, so the present type and
    // rectangle are read first and passed back unchanged. For a user item the handle slot holds
    // the draw procedure.
    GetDialogItem(dialog, item, &kind, &handle, &box);
    SetDialogItem(dialog, item, kind, reinterpret_cast<Handle>(proc), &box);
    return proc;
}

// Clears the caller's variable through the reference, so a second call with the same variable does
// nothing.
void Useritemfreigeben(UserItemUPP& proc) {
    if (proc) DisposeUserItemUPP(proc);
    proc = nullptr;
}

void Rgbfelditem(DialogRef dialog, DialogItemIndex item) {
    if (!dialog) return;
    const auto* record = static_cast<const Farbfelddialogrec*>(GetWRefCon(GetDialogWindow(dialog)));
    Rect box = ItemRect(dialog, item);
    // An item of 40 by 20 pixels gets a frame of 34 by 14, and the colour fills the 32 by 12
    // inside it.
    InsetRect(&box, 3, 3);
    PenNormal();
    ForeColor(blackColor);
    FrameRect(&box);
    InsetRect(&box, 1, 1);
    // Without a record the field shows only its black frame.
    if (record) {
        RGBForeColor(&record->farbe);
        PaintRect(&box);
    }
    ForeColor(blackColor);
}

void Rgbpaletteitem(DialogRef dialog, DialogItemIndex item) {
    if (!dialog) return;
    const Rect box = ItemRect(dialog, item);
    // Erased before the checks, so an item without an image appears blank and cells beyond the
    // palette show the background.
    EraseRect(&box);
    const auto* record = static_cast<const Palettendialogrec*>(GetWRefCon(GetDialogWindow(dialog)));
    const Bildrec* image = record ? record->bild : nullptr;
    if (!image) return;
    if (image->Bildtiefe > 8) {
        if (Handle text = GetResource(FourCC("TEXT"), kDeepImageText)) {
            Rect inner = box;
            InsetRect(&inner, 5, 5);
            TextFont(kFontIDGeneva);
            TextSize(9);
            // The text is passed as a plain pointer into the handle's block, which must not move
            // while TETextBox works. The earlier state is put back afterwards instead of simply
            // unlocking, in case the handle was already locked.
            const SInt8 state = HGetState(text);
            HLock(text);
            TETextBox(*text, GetHandleSize(text), &inner, teCenter);
            HSetState(text, state);
            // Sets the port's text back to the system font at 12 points, not to whatever was set
            // before the call.
            TextFont(systemFont);
            TextSize(12);
        }
    } else {
        // Depth 4 gives 16 colours, half of the first row; depth 8 gives 256, exactly the 8 rows
        // of 32. A depth of 0 or less paints no cell.
        const SInt32 colours = image->Bildtiefe > 0 ? (SInt32(1) << image->Bildtiefe) : 0;
        for (SInt16 row = 0; row < kPaletteRows; ++row) {
            for (SInt16 column = 0; column < kPaletteColumns; ++column) {
                const SInt32 index = row * kPaletteColumns + column;
                if (index >= colours) continue;
                Rect cell;
                // Cell 37 is row 1, column 5: it spans 50 to 60 pixels from the left edge and 10
                // to 20 from the top. Neighbouring cells share their edges, so there is no gap
                // between them.
                SetRect(&cell, SInt16(box.left + column * kPaletteCell), SInt16(box.top + row * kPaletteCell),
                        SInt16(box.left + (column + 1) * kPaletteCell), SInt16(box.top + (row + 1) * kPaletteCell));
                RGBForeColor(&image->Bildpalette[index]);
                PaintRect(&cell);
            }
        }
    }
    ForeColor(blackColor);
}

// The inverse of the grid in Rgbpaletteitem; both must use the same cell size and column count.
bool Rgbpaletteklickindexholen(DialogRef dialog, SInt16 item, SInt16 depth, SInt16& index) {
    if (!dialog || depth > 8) return false;
    GrafPtr saved = nullptr;
    // GetMouse answers in the coordinates of the current port, so the dialog's port is made
    // current for the reading and the former one restored right after, ahead of the returns below.
    DialogPortCurrent(dialog, &saved);
    Point mouse;
    GetMouse(&mouse);
    SetPort(saved);
    const Rect box = ItemRect(dialog, item);
    if (!PtInRect(mouse, &box)) return false;
    // Whole-number division finds the cell: a click 57 pixels right and 13 down gives 5 + 1 * 32 =
    // 37. This matches the drawn grid as long as the item is at most 320 pixels wide; index is
    // written even if the cell proves to lie past the palette.
    index = static_cast<SInt16>((mouse.h - box.left) / kPaletteCell + (mouse.v - box.top) / kPaletteCell * kPaletteColumns);
    const SInt32 colours = depth > 0 ? (SInt32(1) << depth) : 0;
    return index >= 0 && index < colours;
}

void Strichuseritem(DialogRef dialog, DialogItemIndex item) {
    if (!dialog) return;
    Grauerstrichspezial(ItemRect(dialog, item));
}

// Unlike Rgbfelditem, the frame lies on the item's own edge and the colour comes from the caller,
// so the window needs no record.
void Farbfeldmitrahmen(DialogRef dialog, SInt16 item, const RGBColor& color) {
    if (!dialog) return;
    Rect box = ItemRect(dialog, item);
    PenNormal();
    ForeColor(blackColor);
    FrameRect(&box);
    InsetRect(&box, 1, 1);
    // On the direct screens here a pixel pattern of one colour is that colour.
    RGBForeColor(&color);
    PaintRect(&box);
    ForeColor(blackColor);
}

namespace {
// The grey a device can show between two colours: on a device of more than
// one bit the mean of the two; none on a one-bit device.
bool GreyBetween(GDHandle device, const RGBColor& back, const RGBColor& fore, RGBColor* grey) {
    if (!device || !*device || !(*device)->gdPMap || !*(*device)->gdPMap) return false;
    if ((*(*device)->gdPMap)->pixelSize <= 1) return false;
    // The sum is formed in 32 bits because two 16-bit components can exceed 16 bits: 0xFFFF +
    // 0xFFFF halves back to 0xFFFF, and 0xFFFF + 0 gives 0x7FFF.
    grey->red = static_cast<unsigned short>((UInt32(back.red) + fore.red) / 2);
    grey->green = static_cast<unsigned short>((UInt32(back.green) + fore.green) / 2);
    grey->blue = static_cast<unsigned short>((UInt32(back.blue) + fore.blue) / 2);
    return true;
}
}  // namespace

void Grauesrechteck(const Rect& rect) {
    PenNormal();
    Point topLeft{rect.top, rect.left};
    Point bottomRight{rect.bottom, rect.right};
    // Screen rectangles are in global coordinates, so the corners are converted before the
    // comparison.
    LocalToGlobal(&topLeft);
    LocalToGlobal(&bottomRight);
    const Rect global{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
    GDHandle device = nullptr;
    // The first screen in the list that touches the rectangle decides for the whole frame, even if
    // it spans several. Outside every screen, the main one decides.
    for (GDHandle d = GetDeviceList(); d; d = GetNextDevice(d)) {
        Rect common;
        if (*d && SectRect(&(*d)->gdRect, &global, &common)) {
            device = d;
            break;
        }
    }
    if (!device) device = GetMainDevice();
    RGBColor back, fore, grey;
    GetBackColor(&back);
    GetForeColor(&fore);
    if (GreyBetween(device, back, fore, &grey)) {
        RGBForeColor(&grey);
        FrameRect(&rect);
    } else {
        Pattern pattern;
        PenPat(GetQDGlobalsGray(&pattern));
        FrameRect(&rect);
    }
    ForeColor(blackColor);
    Pattern black;
    PenPat(GetQDGlobalsBlack(&black));
}

void Buttoninvertieren(DialogRef dialog, SInt16 item) {
    ControlRef control = DialogPopupsControlOf(dialog, item);
    if (!control) return;
    // The former state is kept rather than assumed to be normal, so a dimmed button is dimmed
    // again after the flash.
    const UInt16 before = GetControlHilite(control);
    HiliteControl(control, kControlButtonPart);
    pv::ui::UpdateScreen();
    PrvDelay(kFlashTicks, kFlashTicks);
    HiliteControl(control, static_cast<ControlPartCode>(before));
    pv::ui::UpdateScreen();
}

void Themefarbesetzen(SInt16 themeBrush) {
    // White is the starting value: brush -2 and brushes without a case of their own keep it.
    RGBColor colour{0xFFFF, 0xFFFF, 0xFFFF};
    switch (themeBrush) {
        case -1: colour = {0, 0, 0}; break;                        // black
        case -2: break;                                            // white
        case -3: case -4: GetHiliteColor(&colour); break;          // highlight colours
        case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8:
            colour = {0xDDDD, 0xDDDD, 0xDDDD};                     // dialog, alert and utility backgrounds
            break;
        default: break;
    }
    // Erasing paints with the background pattern; a white pattern lets the plain background colour
    // show without pattern dots.
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    RGBBackColor(&colour);
}

bool Graphicdeviceiscolor() { return true; }
SInt16 Getgraphicdevicedepth() { return 8; }

// ---- Keys

bool Entertaste(unsigned char ch) { return ch == 3; }
// Enter (3) passes here as well as Return (13), so only Entertaste tells the two apart.
bool Returntaste(unsigned char ch) { return ch == 13 || ch == 3; }
bool Canceltaste(unsigned char ch, EventModifiers modifiers) {
    return ch == 27 || (ch == '.' && (modifiers & cmdKey) != 0);
}
// A message of 0x240D holds key code 0x24 (36) above character 13.
SInt16 Keycodewert(EventMessage message) { return static_cast<SInt16>((message >> 8) & 0xFF); }

Boolean Rahmenfilter(DialogRef dialog, EventRecord* event, DialogItemIndex* item) {
    if (!dialog || !event || !item || event->what != keyDown) return false;
    const auto ch = static_cast<unsigned char>(event->message & charCodeMask);
    if (Returntaste(ch)) {
        ControlRef control = DialogPopupsControlOf(dialog, 1);
        if (!control) return false;
        // The key has been dealt with here; as a null event it cannot be handled a second time as
        // typing.
        event->what = nullEvent;
        if (Controlflagholen(dialog, 1)) {
            *item = 1;
            Buttoninvertieren(dialog, 1);
        } else {
            *item = 0;  // the default button is dimmed: the key is swallowed
        }
        return true;
    }
    if (Canceltaste(ch, event->modifiers)) {
        Str255 cancel;
        Stringholen(kCancelTitle, cancel);
        // The title decides, not the position: if item 2 is titled otherwise, item 3 is tried. A
        // dimmed match ends the search with false and leaves the event as it was, unlike the
        // dimmed default button above.
        for (SInt16 candidate = 2; candidate <= 3; ++candidate) {
            ControlRef control = DialogPopupsControlOf(dialog, candidate);
            if (!control) continue;
            Str255 title;
            GetControlTitle(control, title);
            if (title != cancel) continue;
            if (!Controlflagholen(dialog, candidate)) return false;
            *item = candidate;
            Buttoninvertieren(dialog, candidate);
            return true;
        }
    }
    return false;
}
