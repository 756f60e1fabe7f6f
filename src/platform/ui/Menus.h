// Menu Manager stand-in (Inside Macintosh: Macintosh Toolbox Essentials,
// chapter 3 "Menu Manager", with the Carbon additions the application uses).
//
// A menu is a record with an id, a title and items; each item has its text
// (Mac Roman bytes), an icon number, a command key, a mark, a style, a font,
// an enabled bit (item 0 stands for the whole menu), a submenu id, a command
// id and modifier keys. The menu list holds the menus of the menu bar, left to
// right, and the hierarchical ones (submenus and popups). The menu bar is
// drawn by the window server's compositor into its 22-pixel strip; menus that
// are pulled down during MenuSelect and PopUpMenuSelect are drawn above all
// windows. Tracking follows the queued mouse input as the Window Manager's
// tracking calls do; the headless driver's ChooseMenuItem queues what a
// person would do to choose an item.
//
// The menu calls accept a nil or disposed menu and do nothing with it (the
// calls that return a status give paramErr). Item numbers out of range are
// ignored likewise.
#pragma once

#include <functional>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Events.h"

struct OpaqueMenuRef;
using MenuRef = OpaqueMenuRef*;
using MenuHandle = MenuRef;
using MenuID = SInt16;
using MenuItemIndex = UInt16;
using MenuCommand = UInt32;
using MenuAttributes = UInt32;
using MenuItemAttributes = UInt32;
using MenuBarHandle = Handle;
using CharParameter = SInt16;
using StyleParameter = SInt16;

// Marks and special command characters.
enum : CharParameter {
    noMark = 0,
    kMenuNullGlyph = 0,
    commandMark = 0x11,  // the command-key symbol character of the system font
    checkMark = 0x12,
    diamondMark = 0x13,
    appleMark = 0x14,
    hMenuCmd = 0x1B,  // command character of an item that has a submenu (its mark is the submenu id)
    cmdChar17 = 0x11,
};

// Key glyphs (Set/GetMenuItemKeyGlyph).
enum : SInt16 {
    kMenuTabRightGlyph = 0x02,
    kMenuEnterGlyph = 0x04,
    kMenuSpaceGlyph = 0x09,
    kMenuDeleteRightGlyph = 0x0A,
    kMenuReturnGlyph = 0x0B,
    kMenuDeleteLeftGlyph = 0x17,
    kMenuEscapeGlyph = 0x1B,
    kMenuPageUpGlyph = 0x62,
    kMenuLeftArrowGlyph = 0x64,
    kMenuRightArrowGlyph = 0x65,
    kMenuUpArrowGlyph = 0x68,
    kMenuDownArrowGlyph = 0x6A,
    kMenuPageDownGlyph = 0x6B,
};

// InsertMenu's beforeID for hierarchical menus (submenus and popups).
enum : MenuID { hierMenu = -1, kInsertHierarchicalMenu = -1 };

// Modifier keys of an item's command key (Set/GetMenuItemModifiers).
enum : UInt8 {
    kMenuNoModifiers = 0,
    kMenuShiftModifier = 1 << 0,
    kMenuOptionModifier = 1 << 1,
    kMenuControlModifier = 1 << 2,
    kMenuNoCommandModifier = 1 << 3,
};

// Item attributes of the CFString calls.
enum : MenuItemAttributes {
    kMenuItemAttrDisabled = 1u << 0,
    kMenuItemAttrIconDisabled = 1u << 1,
    kMenuItemAttrSubmenuParentChoosable = 1u << 2,
    kMenuItemAttrDynamic = 1u << 3,
    kMenuItemAttrNotPreviousAlternate = 1u << 4,
    kMenuItemAttrHidden = 1u << 5,
    kMenuItemAttrSeparator = 1u << 6,
    kMenuItemAttrSectionHeader = 1u << 7,
    kMenuItemAttrIgnoreMeta = 1u << 8,
};

// Command ids the system itself gives meaning to.
enum : MenuCommand {
    kHICommandOK = FourCC("ok  "),
    kHICommandCancel = FourCC("not!"),
    kHICommandQuit = FourCC("quit"),
    kHICommandPreferences = FourCC("pref"),
    kHICommandAbout = FourCC("abou"),
    kHICommandUndo = FourCC("undo"),
    kHICommandCut = FourCC("cut "),
    kHICommandCopy = FourCC("copy"),
    kHICommandPaste = FourCC("past"),
    kHICommandClear = FourCC("clea"),
    kHICommandSelectAll = FourCC("sall"),
};

// Status codes of the Menu Manager.
enum : OSStatus {
    menuPropertyInvalidErr = -5603,
    menuPropertyNotFoundErr = -5604,
    menuNotFoundErr = -5620,
    menuUsesSystemDefErr = -5621,
    menuItemNotFoundErr = -5622,
    menuInvalidErr = -5623,
};

// Resource types.
enum : ResType {
    kMENUResType = FourCC("MENU"),
    kMBARResType = FourCC("MBAR"),
    kFONTResType = FourCC("FONT"),
};

// ---- Menus (Menus.cpp)
MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle);
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes menuAttributes, MenuRef* outMenuRef);
// Removes the menu from the menu list (when it is there) and frees it.
void DisposeMenu(MenuRef theMenu);
void ReleaseMenu(MenuRef theMenu);  // the same as DisposeMenu
// A menu from the 'MENU' resource with that id (nil when it is missing or
// damaged). Asking again for a resource menu that still exists gives the same
// menu, as the resource handle did.
MenuRef GetMenu(short resourceID);
MenuID GetMenuID(MenuRef menu);
void SetMenuID(MenuRef menu, MenuID menuID);
StringPtr GetMenuTitle(MenuRef menu, StringPtr title);  // title must hold 256 bytes
void SetMenuTitle(MenuRef menu, ConstStr255Param title);
OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef inString);
OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outString);
// An icon shown in the menu bar in place of the title's text (the text
// stays the menu's title): kMenuIconRefType with an IconRef, which the menu
// holds (AcquireIconRef) until another icon, kMenuNoIcon or disposal.
// paramErr for another type or a nil icon of that type.
enum : UInt32 { kMenuNoIcon = 0, kMenuIconRefType = 6 };
OSStatus SetMenuTitleIcon(MenuRef menu, UInt32 type, void* icon);
OSStatus GetMenuTitleIcon(MenuRef menu, UInt32* type, void** icon);
// Computes the menu's width and height from its items (the other calls keep
// them up to date as well).
void CalcMenuSize(MenuRef theMenu);
SInt16 GetMenuWidth(MenuRef menu);
SInt16 GetMenuHeight(MenuRef menu);
void SetMenuWidth(MenuRef menu, SInt16 width);

// ---- Items
// AppendMenu and InsertMenuItem read the classic metacharacters: ';' (or a
// return) separates items, '^' n gives the icon n, '!' c the mark c, '<' B I
// U O S the style, '/' c the command key c, '(' disables the item; a text of
// "-" (or starting with "(-") is a separator line. InsertMenuItem inserts
// after the item afterItem (0: at the top; past the end: at the end).
void AppendMenu(MenuRef menu, ConstStr255Param data);
void InsertMenuItem(MenuRef theMenu, ConstStr255Param itemString, short afterItem);
// The text calls take the text literally.
OSStatus AppendMenuItemText(MenuRef menu, ConstStr255Param inString);
OSStatus InsertMenuItemText(MenuRef menu, ConstStr255Param inString, MenuItemIndex afterItem);
OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef inString, MenuItemAttributes inAttributes,
                                        MenuCommand inCommandID, MenuItemIndex* outNewItem);
OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef inString, MenuItemIndex inAfterItem,
                                        MenuItemAttributes inAttributes, MenuCommand inCommandID);
void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item);
OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, ItemCount numItems);
UInt16 CountMenuItems(MenuRef theMenu);
short CountMItems(MenuRef theMenu);
void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, StringPtr itemString);  // 256 bytes
void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString);
OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef inString);
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outString);

// Adds the names of the resources of the type (their names, sorted, without
// those starting with '.' or '%') as items; for 'FONT' the names of the
// installed font families.
void AppendResMenu(MenuRef theMenu, ResType theType);
void InsertResMenu(MenuRef theMenu, ResType theType, short afterItem);

// ---- Item state. Item 0 of Enable/DisableMenuItem is the menu as a whole.
void EnableMenuItem(MenuRef theMenu, MenuItemIndex item);
void DisableMenuItem(MenuRef theMenu, MenuItemIndex item);
// True when the item (item 0: the menu) is enabled; an item of a disabled menu
// counts as enabled here, as the Menu Manager keeps the two bits apart.
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
void EnableAllMenuItems(MenuRef theMenu);
void DisableAllMenuItems(MenuRef theMenu);
void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked);
void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter markChar);
void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter* markChar);
// A command character of 0x1B gives the item the submenu whose id is the mark.
void SetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter cmdChar);
void GetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter* cmdChar);
void SetItemStyle(MenuRef theMenu, MenuItemIndex item, StyleParameter chStyle);
void GetItemStyle(MenuRef theMenu, MenuItemIndex item, Style* chStyle);
void SetItemIcon(MenuRef theMenu, MenuItemIndex item, short iconIndex);
void GetItemIcon(MenuRef theMenu, MenuItemIndex item, short* iconIndex);
OSErr SetMenuItemFontID(MenuRef inMenu, SInt16 inItem, SInt16 inFontID);
OSErr GetMenuItemFontID(MenuRef inMenu, SInt16 inItem, SInt16* outFontID);
OSErr SetMenuItemHierarchicalID(MenuRef inMenu, SInt16 inItem, MenuID inHierID);  // 0 removes it
OSErr GetMenuItemHierarchicalID(MenuRef inMenu, SInt16 inItem, MenuID* outHierID);
OSStatus SetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef inHierMenu);
OSStatus GetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef* outHierMenu);
OSErr SetMenuItemCommandID(MenuRef inMenu, SInt16 inItem, MenuCommand inCommandID);
OSErr GetMenuItemCommandID(MenuRef inMenu, SInt16 inItem, MenuCommand* outCommandID);
OSErr SetMenuItemModifiers(MenuRef inMenu, SInt16 inItem, UInt8 inModifiers);
OSErr GetMenuItemModifiers(MenuRef inMenu, SInt16 inItem, UInt8* outModifiers);
// The key an item's command key stands for when it is no character (the
// kMenu...Glyph codes); the menu names that key instead of the character.
OSErr SetMenuItemKeyGlyph(MenuRef inMenu, SInt16 inItem, SInt16 inGlyph);
OSErr GetMenuItemKeyGlyph(MenuRef inMenu, SInt16 inItem, SInt16* outGlyph);
OSErr SetMenuItemRefCon(MenuRef inMenu, SInt16 inItem, UInt32 inRefCon);
OSErr GetMenuItemRefCon(MenuRef inMenu, SInt16 inItem, UInt32* outRefCon);
// Data kept with an item under a creator and a tag (copied in and out).
// menuPropertyNotFoundErr when the item has no such property; a buffer
// smaller than the data gets what fits, `actualSize` says the whole size.
OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType propertyCreator, OSType propertyTag,
                             UInt32 propertySize, const void* propertyData);
OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType propertyCreator, OSType propertyTag,
                             UInt32 bufferSize, UInt32* actualSize, void* propertyBuffer);
OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes setTheseAttributes,
                                  MenuItemAttributes clearTheseAttributes);
OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes* outAttributes);

// ---- Command ids. A nil menu stands for every menu in the menu list (and
// their submenus); the enable calls change every item with the command.
OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand inCommandID, UInt32 inItemIndex, MenuRef* outMenu,
                                     MenuItemIndex* outIndex);
void EnableMenuCommand(MenuRef inMenu, MenuCommand inCommandID);
void DisableMenuCommand(MenuRef inMenu, MenuCommand inCommandID);
Boolean IsMenuCommandEnabled(MenuRef inMenu, MenuCommand inCommandID);

// ---- The menu list and the menu bar (MenuBar.cpp)
// beforeID 0 (or an id not in the bar) appends the menu to the bar;
// hierMenu (-1) puts it among the hierarchical menus. A menu whose id is
// already in the list is not inserted again.
void InsertMenu(MenuRef theMenu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
MenuRef GetMenuHandle(MenuID menuID);
MenuRef GetMenuRef(MenuID menuID);
void ClearMenuBar();
// A menu list from the 'MBAR' resource: its menus are read with GetMenu.
// Nil when the resource (or one of its menus) is missing.
MenuBarHandle GetNewMBar(short menuBarID);
MenuBarHandle GetMenuBar();
void SetMenuBar(MenuBarHandle mbar);
OSStatus DisposeMenuBar(MenuBarHandle mbar);
void DrawMenuBar();
void InvalMenuBar();
void HiliteMenu(MenuID menuID);  // 0 unhighlights
void HideMenuBar();
void ShowMenuBar();
Boolean IsMenuBarVisible();
void FlashMenuBar(MenuID menuID);

// ---- Choosing (MenuTracking.cpp). Results are (menu id << 16) | item, 0 when
// nothing was chosen. A chosen item leaves its bar title highlighted until
// HiliteMenu(0).
long MenuSelect(Point startPt);
// The enabled item of an enabled menu (the bar's menus and the submenus
// reachable from them) whose command key is ch, letters in either case.
long MenuKey(CharParameter ch);
// The same for a key-down event with the command key (and the item's modifiers).
UInt32 MenuEvent(const EventRecord* inEvent);
long MenuChoice();
// Pops the menu up with item popUpItem at (top, left), global; tracks until
// the mouse-up.
long PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem);

// ---- Contextual menus (MenuTracking.cpp; Menus.h of the Carbon Menu Manager)
struct AEDesc;
// Help item kinds of ContextualMenuSelect.
enum : UInt32 {
    kCMHelpItemNoHelp = 0,
    kCMHelpItemAppleGuide = 1,
    kCMHelpItemOtherHelp = 2,  // a help item with the text given
    kCMHelpItemRemoveHelp = 3,
};
// What the user did with a contextual menu.
enum : UInt32 {
    kCMNothingSelected = 0,
    kCMMenuItemSelected = 1,
    kCMShowHelpSelected = 3,
};
// True for a mouse-down that asks for a contextual menu: a click with the
// control key (on this system also a right click, which the display back end
// delivers with the control key set).
Boolean IsShowContextualMenuClick(const EventRecord* inEvent);
// Pops the menu up with its top left corner beside the point (global) and
// tracks it. Let go where it was pressed, the menu stays open until a click
// chooses an item or closes it, as a menu bar title does. With
// kCMHelpItemOtherHelp a separator and a help item with inHelpItemString are
// shown at the end for as long as the menu is open. Out: the selection type,
// and for kCMMenuItemSelected the menu (the menu itself or one of its
// submenus) and the item. userCanceledErr when nothing was chosen. The
// selection descriptor is for plug-ins of other systems and is not read.
OSStatus ContextualMenuSelect(MenuRef inMenu, Point inGlobalLocation, Boolean inReserved, UInt32 inHelpType,
                              ConstStr255Param inHelpItemString, const AEDesc* inSelection,
                              UInt32* outUserSelectionType, MenuID* outMenuID, MenuItemIndex* outMenuItem);

namespace pv::ui {
namespace driver {
// The help item of a contextual menu, as the item of AnswerNextContextualMenu.
inline constexpr SInt16 kContextualHelpItem = -1;
// The next ContextualMenuSelect chooses the item of the menu (the contextual
// menu or a submenu reachable from it; kContextualHelpItem the help item) as
// a person would: it queues the moves through the parent items, the press
// and the release on the item once the menu is open. An item that is not
// shown (or menu id 0) queues a click beside the menu, which closes it.
// The click that opens the menu is queued by the caller (a Click with
// controlKey). The answer is used once.
void AnswerNextContextualMenu(SInt16 menuID, SInt16 item);
// The same for the first shown item with that text (Mac Roman), looked for
// in the contextual menu and then in its submenus.
void AnswerNextContextualMenu(std::string_view macRomanText);
// Queues the mouse input that chooses the item: a press on the menu's title,
// moves down to the item (through the parent items of a submenu) and the
// release there, so that the application's MenuSelect returns it. paramErr
// when the menu is not reachable from the menu bar or the item does not exist.
OSStatus ChooseMenuItem(SInt16 menuID, SInt16 item);
// Called at every step of menu tracking, while the menus are drawn open on the
// screen (tests capture the screen from it); nil removes it.
void SetMenuTrackingObserver(std::function<void()> observer);
}  // namespace driver
namespace detail {
// Empties the menu list, ends tracking, shows the bar again and makes GetMenu
// read resources anew (tests). The menus themselves are not disposed.
void ResetMenus();
// The screen rectangle (global) of the bar title of the menu; empty when the
// menu is not in the bar.
Rect MenuTitleRect(MenuID menuID);
}  // namespace detail
}  // namespace pv::ui
