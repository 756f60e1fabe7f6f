// Menu Manager: menu records and their items, the classic metacharacters of
// AppendMenu and InsertMenuItem, item state, command ids, menus from 'MENU'
// resources and the resource-name menus.
#include <algorithm>
#include <set>
#include <string>
#include <unordered_set>

#include "platform/appleevents/AEInternal.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/Processes.h"
#include "platform/bytes/ByteReader.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/detail/Fonts.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Events.h"
#include "platform/ui/detail/MenuRecords.h"
#include "platform/ui/detail/StandardCommands.h"

using namespace pv::ui::detail;

namespace pv::ui::detail {
namespace {

// Every live menu. Menus usually live as long as the process (the menu bar's
// do), so the registry is never destroyed: at exit they are still reachable.
std::unordered_set<MenuRef>& Registry() {
    static auto* menus = new std::unordered_set<MenuRef>;
    return *menus;
}

}  // namespace

// The registry lookup comes before the read of magic, so a stale or foreign pointer is turned down
// without being dereferenced. Nearly every call below begins with this test, directly or through
// ItemOf or ItemStatus.
bool ValidMenu(MenuRef m) { return m && Registry().count(m) && m->magic == kMenuMagic; }

// Item numbers count from 1, so item 3 is items[2]; 0, negative numbers and numbers past the end
// give nullptr, as does a bad menu. The pointer goes into the menu's vector, so it must not be
// kept across an insertion or deletion.
MenuItemRec* ItemOf(MenuRef m, int item) {
    if (!ValidMenu(m) || item < 1 || item > int(m->items.size())) return nullptr;
    return &m->items[std::size_t(item - 1)];
}

// An item whose text is "-" is a separator line unless its text was set
// literally (the ignore-meta attribute), as for a file named "-".
bool IsSeparator(const MenuItemRec& item) {
    // The attribute wins over the text: an item carrying it is a separator whatever it says, even
    // when the ignore-meta attribute is set too.
    if (item.attributes & kMenuItemAttrSeparator) return true;
    return item.text == "-" && !(item.attributes & kMenuItemAttrIgnoreMeta);
}

bool IsHidden(const MenuItemRec& item) { return (item.attributes & kMenuItemAttrHidden) != 0; }

}  // namespace pv::ui::detail

namespace {

// A Pascal string has one length byte, so 255 characters is the longest text the getters can hand
// back. Cutting here lets them write the size into that byte without overflow.
std::string Cut255(std::string_view s) { return std::string(s.substr(0, 255)); }

std::string TextOf(ConstStr255Param p) { return std::string(PStringView(p)); }

// The UTF-8 of a CF string that Mac Roman cannot hold whole (kept beside
// the Mac Roman text, which the item shows otherwise); empty for one it can.
std::string UnicodeOf(CFStringRef s) {
    // The length counts UTF-16 units, not characters, which is what the buffer below must hold.
    const CFIndex n = CFStringGetLength(s);
    std::u16string units(std::size_t(n), u'\0');
    if (n > 0) CFStringGetCharacters(s, CFRange{0, n}, reinterpret_cast<UniChar*>(units.data()));
    bool lossless = true;
    // The converted text is thrown away; only the lossless flag matters here. MacRomanOf makes the
    // text that is kept.
    pv::text::Utf16ToMacRoman(units, '?', &lossless);
    return lossless ? std::string() : pv::text::Utf16ToUtf8(units);
}

// Mac Roman text of a CF string; characters Mac Roman lacks become '?'.
std::string MacRomanOf(CFStringRef s) {
    const CFIndex n = CFStringGetLength(s);
    std::u16string units(std::size_t(n), u'\0');
    if (n > 0) CFStringGetCharacters(s, CFRange{0, n}, reinterpret_cast<UniChar*>(units.data()));
    return Cut255(pv::text::Utf16ToMacRoman(units));
}

// Called after a change to a menu's items or their look. A change that shows in the bar, such as a
// title or the menu's own enabled state, calls MenuBarChanged as well or instead.
void Changed(MenuRef m) { MenuChanged(m); }

// ---- Metacharacters

Style StyleOfLetter(char c) {
    // A letter outside the five gives normal, which is zero in QuickDraw, so or-ing it into a
    // style changes nothing.
    switch (c) {
        case 'B': return bold;
        case 'I': return italic;
        case 'U': return underline;
        case 'O': return outline;
        case 'S': return shadow;
        default: return normal;
    }
}

// One item of AppendMenu's data, metacharacters applied.
MenuItemRec ParseItem(std::string_view data) {
    // Each metacharacter but '(' takes the character after it as its argument. "Open/O" gives the
    // text "Open" with command key O; "(-" gives a disabled item with the text "-", which
    // IsSeparator takes for a line; "Bold<B<I" collects both styles.
    MenuItemRec item;
    std::string text;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        // A metacharacter that ends the data has no argument: it sets nothing and does not show up
        // in the text either.
        const bool hasNext = i + 1 < data.size();
        switch (c) {
            case '^':
                // The digit becomes its value, so "^1" stores 1. The increment of i skips the
                // argument, which would otherwise be added to the text.
                if (hasNext) item.icon = UInt8(UInt8(data[++i]) - UInt8('0'));
                break;
            case '!':
                if (hasNext) item.mark = UInt8(data[++i]);
                break;
            case '<':
                // Styles add up rather than replace each other, so several '<' pairs may stand in
                // one item.
                if (hasNext) item.style = Style(item.style | StyleOfLetter(data[++i]));
                break;
            case '/':
                if (hasNext) item.cmd = UInt8(data[++i]);
                break;
            case '(':
                item.enabled = false;
                break;
            default:
                text += c;
        }
    }
    // A command character of 0x1B names a submenu: its id is the mark.
    if (item.cmd == hMenuCmd) {
        // Done after the loop because '!' and '/' may come in either order; only here are both
        // values known.
        item.submenu = item.mark;
        item.mark = 0;
    }
    item.text = Cut255(text);
    return item;
}

// Items are divided by ';' or a return. "A;B;" gives two items and "A;;B" three, the middle one
// with empty text. Empty data still gives one item with empty text.
std::vector<MenuItemRec> ParseItems(std::string_view data) {
    std::vector<MenuItemRec> items;
    std::size_t start = 0;
    // The loop runs one step past the last character so that the end of the data closes the last
    // item just as a divider does.
    for (std::size_t i = 0; i <= data.size(); ++i) {
        if (i < data.size() && data[i] != ';' && data[i] != '\r') continue;
        // A separator at the very end does not start another item.
        if (i == data.size() && start == data.size() && !items.empty()) break;
        items.push_back(ParseItem(data.substr(start, i - start)));
        start = i + 1;
    }
    return items;
}

// The single way in for new items, whichever call they come from. A bad menu or an empty list is
// ignored without notice to the caller, so calls that return a status test the menu first.
void InsertItems(MenuRef m, std::vector<MenuItemRec> items, int afterItem) {
    if (!ValidMenu(m) || items.empty()) return;
    const int count = int(m->items.size());
    // Inserting after item 2 means inserting at index 2, so the item number serves as the index
    // unchanged. 0 or less puts the items first; a number past the end appends them. Several items
    // keep their order.
    const int at = std::clamp(afterItem, 0, count);
    m->items.insert(m->items.begin() + at, std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    Changed(m);
}

// The text is taken as it is, without metacharacters: "Save/S" keeps its slash and gets no command
// key.
MenuItemRec LiteralItem(std::string text) {
    MenuItemRec item;
    item.text = Cut255(text);
    return item;
}

// ---- Menus from resources

std::unordered_set<MenuRef>& ResourceMenus() {
    // The menus GetMenu has made, kept so that asking for the same resource again finds the same
    // record. A menu must leave this set before it is deleted, since GetMenu reads each member's
    // resourceID.
    static std::unordered_set<MenuRef> menus;
    return menus;
}

// The classic 'MENU' layout: id, width, height, definition id, a filler word,
// the enable flags (bit 0 the menu, bit n item n), the title, then per item
// its text, icon, command key, mark and style bytes, ended by a zero byte.
MenuRef MenuFromBytes(const UInt8* bytes, std::size_t size) {
    // The menu is created only after the whole list has been read, so damaged data returns nullptr
    // with nothing registered and nothing to undo. Item text is stored as found; metacharacters
    // are not applied to it.
    pv::bytes::ByteReader r(bytes, size);
    const MenuID id = r.s16be();
    r.skip(8);  // width, height, definition procedure, filler
    const UInt32 enableFlags = r.u32be();
    const Str255 title = r.pstring<255>();
    // One test covers all the header reads above, since the reader remembers a read past the end.
    if (!r.ok()) return nullptr;
    std::vector<MenuItemRec> items;
    // Room for the items at once: each is its text and four bytes, the list
    // ends with a zero byte (a damaged list is found below).
    std::size_t count = 0;
    // An item takes its length byte, its text and four more bytes: "Open" takes 1 + 4 + 4 = 9. A
    // length that leads past the end just stops the count, which only sizes the reservation.
    for (std::size_t at = r.position(); at < size && bytes[at] != 0; at += 1 + std::size_t(bytes[at]) + 4) ++count;
    items.reserve(count);
    while (true) {
        const UInt8 length = r.u8();
        if (!r.ok()) return nullptr;  // the list must end with its zero byte
        if (length == 0) break;
        // The length byte was read only to look for the end of the list. pstring reads that byte
        // itself, so the reader steps back over it.
        r.seek(r.position() - 1);
        const Str255 text = r.pstring<255>();
        MenuItemRec item;
        item.text = text.str();
        item.icon = r.u8();
        item.cmd = r.u8();
        item.mark = r.u8();
        item.style = Style(r.u8());
        if (!r.ok()) return nullptr;
        // The same rule as in ParseItem: with this command byte the mark byte holds the submenu's
        // id, and the item has no mark of its own.
        if (item.cmd == hMenuCmd) {
            item.submenu = item.mark;
            item.mark = 0;
        }
        const std::size_t n = items.size() + 1;
        // The flags have bits for items 1 to 31 only; later items are always enabled. The test on
        // n also keeps the shift below 32, where it would be undefined. With flags 0x5 the menu
        // and item 2 are enabled and item 1 is not.
        item.enabled = n > 31 || (enableFlags & (1u << n)) != 0;
        items.push_back(std::move(item));
    }
    MenuRef m = NewMenu(id, title);
    if (!m) return nullptr;
    m->enabled = (enableFlags & 1u) != 0;
    m->items = std::move(items);
    return m;
}

}  // namespace

namespace pv::ui::detail {
// The menus stay alive and registered; they only stop counting as loaded from a resource. The next
// GetMenu with one of their ids therefore reads the resource afresh and makes a new record.
void ForgetResourceMenus() {
    for (MenuRef m : ResourceMenus()) m->fromResource = false;
    ResourceMenus().clear();
}
}  // namespace pv::ui::detail

// ---- Menus

MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle) {
    // The nothrow form lets running out of memory come back as nullptr, which CreateNewMenu turns
    // into memFullErr.
    MenuRef m = new (std::nothrow) OpaqueMenuRef;
    if (!m) return nullptr;
    m->id = menuID;
    m->title = TextOf(menuTitle);
    // Without this entry ValidMenu would refuse the new menu and every call on it would do nothing
    // or fail.
    pv::ui::detail::Registry().insert(m);
    return m;
}

// On memFullErr the caller's variable has been set to nullptr; on paramErr there is none to set.
OSStatus CreateNewMenu(MenuID menuID, MenuAttributes menuAttributes, MenuRef* outMenuRef) {
    if (!outMenuRef) return paramErr;
    *outMenuRef = NewMenu(menuID, nullptr);
    if (!*outMenuRef) return memFullErr;
    (*outMenuRef)->attributes = menuAttributes;
    return noErr;
}

// A second call with the same pointer finds it gone from the registry and returns.
void DisposeMenu(MenuRef theMenu) {
    if (!ValidMenu(theMenu)) return;
    // ForgetMenu gets the menu while its record is still whole and registered, so this has to come
    // before the steps that take it apart.
    ForgetMenu(theMenu);
    // Left in this set, the deleted record would be read by the next GetMenu.
    ResourceMenus().erase(theMenu);
    pv::ui::detail::Registry().erase(theMenu);
    if (theMenu->titleIcon) ReleaseIconRef(theMenu->titleIcon);
    theMenu->magic = 0;
    delete theMenu;
}

// The same as DisposeMenu: no count of users is kept, so the menu is gone after one call.
void ReleaseMenu(MenuRef theMenu) { DisposeMenu(theMenu); }

// Calls with the same id share one record, including any changes made to it since it was loaded.
// After DisposeMenu or ForgetResourceMenus the resource is read again.
MenuRef GetMenu(short resourceID) {
    for (MenuRef m : ResourceMenus())
        if (m->resourceID == resourceID) return m;
    Handle h = GetResource(kMENUResType, resourceID);
    // A handle can exist while its data is not in memory; its master pointer is then nil and there
    // is nothing to parse.
    if (!h || !*h) return nullptr;
    MenuRef m = MenuFromBytes(reinterpret_cast<const UInt8*>(*h), std::size_t(GetHandleSize(h)));
    // The resource can go at once because MenuFromBytes has copied all it needs. It is released
    // whether or not the parsing succeeded.
    ReleaseResource(h);
    if (!m) return nullptr;
    m->fromResource = true;
    m->resourceID = resourceID;
    ResourceMenus().insert(m);
    return m;
}

MenuID GetMenuID(MenuRef menu) { return ValidMenu(menu) ? menu->id : 0; }

void SetMenuID(MenuRef menu, MenuID menuID) {
    if (ValidMenu(menu)) menu->id = menuID;
}

// The buffer must have room for 256 bytes, the length byte and up to 255 characters. A bad menu
// gives an empty string, so the buffer is always set.
StringPtr GetMenuTitle(MenuRef menu, StringPtr title) {
    if (!title) return title;
    const std::string t = ValidMenu(menu) ? menu->title : std::string();
    title[0] = UInt8(t.size());
    std::copy(t.begin(), t.end(), title + 1);
    return title;
}

void SetMenuTitle(MenuRef menu, ConstStr255Param title) {
    if (!ValidMenu(menu)) return;
    menu->title = TextOf(title);
    MenuBarChanged();
}

OSStatus SetMenuTitleIcon(MenuRef menu, UInt32 type, void* icon) {
    // Only two kinds of icon are taken: none, which removes the present one, and an icon
    // reference, which must not be nil.
    if (!ValidMenu(menu) || (type != kMenuNoIcon && type != kMenuIconRefType) || (type == kMenuIconRefType && !icon))
        return paramErr;
    IconRef ref = type == kMenuIconRefType ? static_cast<IconRef>(icon) : nullptr;
    // The new icon is acquired before the old one is released. When both are the same icon, the
    // other order could drop its last reference in between.
    if (ref) AcquireIconRef(ref);
    if (menu->titleIcon) ReleaseIconRef(menu->titleIcon);
    menu->titleIcon = ref;
    MenuBarChanged();
    return noErr;
}

// Either output may be nil. The icon is handed out without being acquired, so the menu still owns
// that reference, and a caller who keeps the icon must acquire it.
OSStatus GetMenuTitleIcon(MenuRef menu, UInt32* type, void** icon) {
    if (!ValidMenu(menu)) return paramErr;
    if (type) *type = menu->titleIcon ? kMenuIconRefType : kMenuNoIcon;
    if (icon) *icon = menu->titleIcon;
    return noErr;
}

OSStatus SetMenuTitleWithCFString(MenuRef menu, CFStringRef inString) {
    if (!ValidMenu(menu) || !inString) return paramErr;
    // A title keeps only its Mac Roman form, unlike an item, which also keeps the UTF-8. A
    // character lost here comes back as '?' from CopyMenuTitleAsCFString.
    menu->title = MacRomanOf(inString);
    MenuBarChanged();
    return noErr;
}

// The new string belongs to the caller, who must release it. The output is nil after every failure
// in which there is an output to set.
OSStatus CopyMenuTitleAsCFString(MenuRef menu, CFStringRef* outString) {
    if (!outString) return paramErr;
    *outString = nullptr;
    if (!ValidMenu(menu)) return paramErr;
    const Str255 t(menu->title);
    *outString = CFStringCreateWithPascalString(nullptr, t, kCFStringEncodingMacRoman);
    return *outString ? OSStatus(noErr) : OSStatus(memFullErr);
}

void CalcMenuSize(MenuRef theMenu) {
    // Sizes are computed whenever they are asked for; nothing is cached.
    (void)theMenu;
}

SInt16 GetMenuWidth(MenuRef menu) { return ValidMenu(menu) ? MenuContentWidth(menu) : 0; }
SInt16 GetMenuHeight(MenuRef menu) { return ValidMenu(menu) ? MenuContentHeight(menu) : 0; }

// A negative width is stored as 0.
void SetMenuWidth(MenuRef menu, SInt16 width) {
    if (ValidMenu(menu)) menu->fixedWidth = std::max<SInt16>(0, width);
}

// ---- Items

void AppendMenu(MenuRef menu, ConstStr255Param data) {
    // Needed here although InsertItems tests the menu too, because the item count is read before
    // that call.
    if (!ValidMenu(menu)) return;
    InsertItems(menu, ParseItems(PStringView(data)), int(menu->items.size()));
}

// Takes the same item syntax as AppendMenu, and a position outside the menu is brought into range
// by InsertItems.
void InsertMenuItem(MenuRef theMenu, ConstStr255Param itemString, short afterItem) {
    InsertItems(theMenu, ParseItems(PStringView(itemString)), afterItem);
}

// Always adds exactly one item, since ';' and the other metacharacters stay in the text.
OSStatus AppendMenuItemText(MenuRef menu, ConstStr255Param inString) {
    if (!ValidMenu(menu)) return paramErr;
    InsertItems(menu, {LiteralItem(TextOf(inString))}, int(menu->items.size()));
    return noErr;
}

OSStatus InsertMenuItemText(MenuRef menu, ConstStr255Param inString, MenuItemIndex afterItem) {
    if (!ValidMenu(menu)) return paramErr;
    InsertItems(menu, {LiteralItem(TextOf(inString))}, afterItem);
    return noErr;
}

// A nil string is allowed and gives an item with empty text. A caller who wants a plain item named
// "-" passes the ignore-meta attribute, or IsSeparator will take it for a line.
OSStatus InsertMenuItemTextWithCFString(MenuRef menu, CFStringRef inString, MenuItemIndex inAfterItem,
                                        MenuItemAttributes inAttributes, MenuCommand inCommandID) {
    if (!ValidMenu(menu)) return paramErr;
    MenuItemRec item = LiteralItem(inString ? MacRomanOf(inString) : std::string());
    if (inString) item.unicode = UnicodeOf(inString);
    // Being disabled is kept in the enabled field alone, so the bit is taken out of the stored
    // attributes. Two copies could come to disagree, and GetMenuItemAttributes adds the bit back
    // from enabled.
    item.attributes = inAttributes & ~kMenuItemAttrDisabled;
    item.enabled = (inAttributes & kMenuItemAttrDisabled) == 0;
    item.command = inCommandID;
    InsertItems(menu, {std::move(item)}, inAfterItem);
    return noErr;
}

OSStatus AppendMenuItemTextWithCFString(MenuRef menu, CFStringRef inString, MenuItemAttributes inAttributes,
                                        MenuCommand inCommandID, MenuItemIndex* outNewItem) {
    if (outNewItem) *outNewItem = 0;
    if (!ValidMenu(menu)) return paramErr;
    const OSStatus err =
        InsertMenuItemTextWithCFString(menu, inString, MenuItemIndex(menu->items.size()), inAttributes, inCommandID);
    // The item was put last, so the new count is its number. On failure the caller keeps the 0 set
    // at the start.
    if (err == noErr && outNewItem) *outNewItem = MenuItemIndex(menu->items.size());
    return err;
}

// The items after it move up, so item 5 becomes item 4. To delete several one at a time, go from
// the last to the first or use DeleteMenuItems.
void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item) {
    if (!ItemOf(theMenu, item)) return;
    theMenu->items.erase(theMenu->items.begin() + (item - 1));
    Changed(theMenu);
}

OSStatus DeleteMenuItems(MenuRef menu, MenuItemIndex firstItem, ItemCount numItems) {
    if (!ValidMenu(menu)) return paramErr;
    if (!ItemOf(menu, firstItem)) return menuItemNotFoundErr;
    // ItemOf has already ruled out item 0, so this cannot wrap around.
    const std::size_t first = firstItem - 1u;
    // A count that is too large stops at the end of the menu: with five items, deleting ten from
    // item 4 gives first = 3 and n = 2, and items 4 and 5 go.
    const std::size_t n = std::min<std::size_t>(numItems, menu->items.size() - first);
    menu->items.erase(menu->items.begin() + std::ptrdiff_t(first), menu->items.begin() + std::ptrdiff_t(first + n));
    Changed(menu);
    return noErr;
}

UInt16 CountMenuItems(MenuRef theMenu) { return ValidMenu(theMenu) ? UInt16(theMenu->items.size()) : 0; }
short CountMItems(MenuRef theMenu) { return short(CountMenuItems(theMenu)); }

// As with GetMenuTitle, the buffer needs 256 bytes, and a missing item gives an empty string. The
// text is the Mac Roman form, with '?' where a character was lost.
void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, StringPtr itemString) {
    if (!itemString) return;
    const MenuItemRec* it = ItemOf(theMenu, item);
    const std::string t = it ? it->text : std::string();
    itemString[0] = UInt8(t.size());
    std::copy(t.begin(), t.end(), itemString + 1);
}

void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString) {
    MenuItemRec* it = ItemOf(theMenu, item);
    if (!it) return;
    it->text = TextOf(itemString);
    // The UTF-8 kept from an earlier CF string must go, or CopyMenuItemTextAsCFString would still
    // return the old text.
    it->unicode.clear();
    Changed(theMenu);
}

OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef inString) {
    MenuItemRec* it = ItemOf(menu, item);
    // A bad menu or a nil string is paramErr; a good menu without such an item is
    // menuItemNotFoundErr.
    if (!it || !inString) return ValidMenu(menu) && inString ? OSStatus(menuItemNotFoundErr) : OSStatus(paramErr);
    it->text = MacRomanOf(inString);
    // When Mac Roman holds the whole string this is empty, which also clears what an earlier text
    // left here.
    it->unicode = UnicodeOf(inString);
    Changed(menu);
    return noErr;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outString) {
    if (!outString) return paramErr;
    *outString = nullptr;
    const MenuItemRec* it = ItemOf(menu, item);
    if (!it) return ValidMenu(menu) ? OSStatus(menuItemNotFoundErr) : OSStatus(paramErr);
    // The UTF-8 is preferred because it is there only when the Mac Roman text has lost characters.
    if (!it->unicode.empty()) {
        *outString = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(it->unicode.data()),
                                             CFIndex(it->unicode.size()), kCFStringEncodingUTF8, false);
        return *outString ? OSStatus(noErr) : OSStatus(memFullErr);
    }
    const Str255 t(it->text);
    *outString = CFStringCreateWithPascalString(nullptr, t, kCFStringEncodingMacRoman);
    return *outString ? OSStatus(noErr) : OSStatus(memFullErr);
}

void InsertResMenu(MenuRef theMenu, ResType theType, short afterItem) {
    if (!ValidMenu(theMenu)) return;
    // The set sorts the names by their bytes and drops duplicates, so a name found under several
    // ids gives one item.
    std::set<std::string> names;
    if (theType == kFONTResType) {
        // The installed font families: every family id that has a name.
        for (int id = 0; id < 4096; ++id) {
            Str255 name;
            GetFontName(short(id), name);
            if (!name.empty()) names.insert(name.str());
        }
    } else {
        const Boolean load = true;
        // With loading off, the loop can walk the resources for their names without reading their
        // data into memory.
        SetResLoad(false);
        const ResourceCount n = CountResources(theType);
        for (ResourceIndex i = 1; i <= n; ++i) {
            Handle h = GetIndResource(theType, i);
            // A resource that cannot be had is passed over rather than ending the loop, so the
            // line that turns loading back on is always reached.
            if (!h) continue;
            Str255 name;
            GetResInfo(h, nullptr, nullptr, name);
            if (!name.empty()) names.insert(name.str());
        }
        // Loading has to be on again before returning, or later GetResource calls could give
        // handles without data, for which GetMenu returns nullptr.
        SetResLoad(load);
    }
    std::vector<MenuItemRec> items;
    for (const std::string& name : names)
        if (name[0] != '.' && name[0] != '%') items.push_back(LiteralItem(name));
    // When no name was left, the list is empty and InsertItems leaves the menu alone.
    InsertItems(theMenu, std::move(items), afterItem);
}

void AppendResMenu(MenuRef theMenu, ResType theType) {
    if (ValidMenu(theMenu)) InsertResMenu(theMenu, theType, short(theMenu->items.size()));
}

// ---- Item state

void EnableMenuItem(MenuRef theMenu, MenuItemIndex item) {
    if (item == 0 && ValidMenu(theMenu)) {
        theMenu->enabled = true;
        MenuBarChanged();
    } else if (MenuItemRec* it = ItemOf(theMenu, item)) {
        it->enabled = true;
    } else {
        return;
    }
    Changed(theMenu);
}

void DisableMenuItem(MenuRef theMenu, MenuItemIndex item) {
    if (item == 0 && ValidMenu(theMenu)) {
        theMenu->enabled = false;
        MenuBarChanged();
    } else if (MenuItemRec* it = ItemOf(theMenu, item)) {
        it->enabled = false;
    } else {
        return;
    }
    Changed(theMenu);
}

// Reports only the bit asked about: an enabled item in a disabled menu still gives true.
// IsMenuCommandEnabled looks at both.
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
    if (item == 0) return ValidMenu(menu) && menu->enabled;
    const MenuItemRec* it = ItemOf(menu, item);
    return it && it->enabled;
}

void EnableAllMenuItems(MenuRef theMenu) {
    if (!ValidMenu(theMenu)) return;
    theMenu->enabled = true;
    for (MenuItemRec& it : theMenu->items) it.enabled = true;
    MenuBarChanged();
    Changed(theMenu);
}

// Unlike EnableAllMenuItems, this leaves the menu's own enabled state as it was, so the menu bar
// has nothing to update.
void DisableAllMenuItems(MenuRef theMenu) {
    if (!ValidMenu(theMenu)) return;
    for (MenuItemRec& it : theMenu->items) it.enabled = false;
    Changed(theMenu);
}

// Works through SetItemMark, so on an item with a submenu it would set the submenu's id instead of
// a check mark.
void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked) {
    SetItemMark(theMenu, item, checked ? checkMark : noMark);
}

// Only the low byte is kept, so a submenu set this way has an id from 0 to 255.
// SetMenuItemHierarchicalID takes a full MenuID.
void SetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter markChar) {
    MenuItemRec* it = ItemOf(theMenu, item);
    if (!it) return;
    // The mark of an item with a submenu is the submenu's id.
    if (it->cmd == hMenuCmd)
        it->submenu = MenuID(UInt8(markChar));
    else
        it->mark = UInt8(markChar);
    Changed(theMenu);
}

void GetItemMark(MenuRef theMenu, MenuItemIndex item, CharParameter* markChar) {
    if (!markChar) return;
    const MenuItemRec* it = ItemOf(theMenu, item);
    *markChar = !it ? 0 : it->cmd == hMenuCmd ? CharParameter(it->submenu) : CharParameter(it->mark);
}

// The mark and submenu fields follow the command character. An item with mark 130 that is given
// hMenuCmd ends up with submenu 130 and no mark; giving it hMenuCmd again changes nothing.
void SetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter cmdChar) {
    MenuItemRec* it = ItemOf(theMenu, item);
    if (!it) return;
    const UInt8 c = UInt8(cmdChar);
    if (c == hMenuCmd && it->cmd != hMenuCmd) {
        it->submenu = it->mark;
        it->mark = 0;
    } else if (c != hMenuCmd && it->cmd == hMenuCmd) {
        it->submenu = 0;  // the item no longer has a submenu
    }
    // Stored last, because the tests above compare the new character with the old one.
    it->cmd = c;
    Changed(theMenu);
}

void GetItemCmd(MenuRef theMenu, MenuItemIndex item, CharParameter* cmdChar) {
    if (!cmdChar) return;
    const MenuItemRec* it = ItemOf(theMenu, item);
    *cmdChar = it ? CharParameter(it->cmd) : 0;
}

void SetItemStyle(MenuRef theMenu, MenuItemIndex item, StyleParameter chStyle) {
    MenuItemRec* it = ItemOf(theMenu, item);
    if (!it) return;
    it->style = Style(chStyle);
    Changed(theMenu);
}

void GetItemStyle(MenuRef theMenu, MenuItemIndex item, Style* chStyle) {
    if (!chStyle) return;
    const MenuItemRec* it = ItemOf(theMenu, item);
    *chStyle = it ? it->style : Style(normal);
}

// The index is kept in one byte, so 0x101 would be stored as 1.
void SetItemIcon(MenuRef theMenu, MenuItemIndex item, short iconIndex) {
    MenuItemRec* it = ItemOf(theMenu, item);
    if (!it) return;
    it->icon = UInt8(iconIndex);
    Changed(theMenu);
}

void GetItemIcon(MenuRef theMenu, MenuItemIndex item, short* iconIndex) {
    if (!iconIndex) return;
    const MenuItemRec* it = ItemOf(theMenu, item);
    *iconIndex = it ? it->icon : 0;
}

namespace {
// The status of a call on an item: paramErr for a bad menu, menuItemNotFoundErr
// for a missing item.
OSErr ItemStatus(MenuRef m, int item) {
    if (!ValidMenu(m)) return paramErr;
    return ItemOf(m, item) ? OSErr(noErr) : OSErr(menuItemNotFoundErr);
}
}  // namespace

// The pattern of the setters that follow: once ItemStatus has returned noErr, ItemOf cannot give
// nullptr, so its result is used without another test. The matching getters set their output to 0
// before that check, so it is defined on failure too.
OSErr SetMenuItemFontID(MenuRef inMenu, SInt16 inItem, SInt16 inFontID) {
    if (OSErr err = ItemStatus(inMenu, inItem)) return err;
    ItemOf(inMenu, inItem)->fontID = inFontID;
    Changed(inMenu);
    return noErr;
}

OSErr GetMenuItemFontID(MenuRef inMenu, SInt16 inItem, SInt16* outFontID) {
    if (!outFontID) return paramErr;
    *outFontID = 0;
    if (OSErr err = ItemStatus(inMenu, inItem)) return err;
    *outFontID = ItemOf(inMenu, inItem)->fontID;
    return noErr;
}

OSErr SetMenuItemHierarchicalID(MenuRef inMenu, SInt16 inItem, MenuID inHierID) {
    if (OSErr err = ItemStatus(inMenu, inItem)) return err;
    MenuItemRec* it = ItemOf(inMenu, inItem);
    // The three fields change together so that an item has a submenu id only while its command
    // character is hMenuCmd, the condition the getters and CommandScope test.
    if (inHierID != 0) {
        it->cmd = hMenuCmd;
        it->mark = 0;
        it->submenu = inHierID;
    } else if (it->cmd == hMenuCmd) {
        it->cmd = 0;
        it->submenu = 0;
    }
    Changed(inMenu);
    return noErr;
}

OSErr GetMenuItemHierarchicalID(MenuRef inMenu, SInt16 inItem, MenuID* outHierID) {
    if (!outHierID) return paramErr;
    *outHierID = 0;
    if (OSErr err = ItemStatus(inMenu, inItem)) return err;
    const MenuItemRec* it = ItemOf(inMenu, inItem);
    *outHierID = it->cmd == hMenuCmd ? it->submenu : 0;
    return noErr;
}

// Only the submenu's id is stored, not the reference. The link is looked up by id each time, so
// the submenu has to be in the menu list to be found.
OSStatus SetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef inHierMenu) {
    if (inHierMenu && !ValidMenu(inHierMenu)) return paramErr;
    return SetMenuItemHierarchicalID(inMenu, SInt16(inItem), inHierMenu ? inHierMenu->id : 0);
}

OSStatus GetMenuItemHierarchicalMenu(MenuRef inMenu, MenuItemIndex inItem, MenuRef* outHierMenu) {
    if (!outHierMenu) return paramErr;
    *outHierMenu = nullptr;
    MenuID id = 0;
    if (OSErr err = GetMenuItemHierarchicalID(inMenu, SInt16(inItem), &id)) return err;
    // An item may name a submenu that is not in the menu list; the result is then whatever
    // FindListedMenu gives for that id, still with noErr.
    if (id != 0) *outHierMenu = FindListedMenu(id);
    return noErr;
}

OSErr SetMenuItemCommandID(MenuRef inMenu, SInt16 inItem, MenuCommand inCommandID) {
    if (OSErr err = ItemStatus(inMenu, inItem)) return err;
    ItemOf(inMenu, inItem)->command = inCommandID;
    return noErr;
}

OSErr GetMenuItemCommandID(MenuRef inMenu, SInt16 inItem, MenuCommand* outCommandID) {
    if (!outCommandID) return paramErr;
    *outCommandID = 0;
    if (OSErr err = ItemStatus(inMenu, inItem)) return err;
    *outCommandID = ItemOf(inMenu, inItem)->command;
    return noErr;
}

OSErr SetMenuItemModifiers(MenuRef inMenu, SInt16 inItem, UInt8 inModifiers) {
    if (OSErr err = ItemStatus(inMenu, inItem)) return err;
    ItemOf(inMenu, inItem)->modifiers = inModifiers;
    Changed(inMenu);
    return noErr;
}

OSErr GetMenuItemModifiers(MenuRef inMenu, SInt16 inItem, UInt8* outModifiers) {
    if (!outModifiers) return paramErr;
    *outModifiers = 0;
    if (OSErr err = ItemStatus(inMenu, inItem)) return err;
    *outModifiers = ItemOf(inMenu, inItem)->modifiers;
    return noErr;
}

OSErr SetMenuItemKeyGlyph(MenuRef inMenu, SInt16 inItem, SInt16 inGlyph) {
    if (OSErr err = ItemStatus(inMenu, inItem)) return err;
    ItemOf(inMenu, inItem)->glyph = inGlyph;
    Changed(inMenu);
    return noErr;
}

OSErr GetMenuItemKeyGlyph(MenuRef inMenu, SInt16 inItem, SInt16* outGlyph) {
    if (!outGlyph) return paramErr;
    *outGlyph = 0;
    if (OSErr err = ItemStatus(inMenu, inItem)) return err;
    *outGlyph = ItemOf(inMenu, inItem)->glyph;
    return noErr;
}

OSErr SetMenuItemRefCon(MenuRef inMenu, SInt16 inItem, UInt32 inRefCon) {
    if (OSErr err = ItemStatus(inMenu, inItem)) return err;
    ItemOf(inMenu, inItem)->refCon = inRefCon;
    return noErr;
}

OSErr GetMenuItemRefCon(MenuRef inMenu, SInt16 inItem, UInt32* outRefCon) {
    if (!outRefCon) return paramErr;
    *outRefCon = 0;
    if (OSErr err = ItemStatus(inMenu, inItem)) return err;
    *outRefCon = ItemOf(inMenu, inItem)->refCon;
    return noErr;
}

// The bytes are copied, so the caller's buffer is free afterwards, and an earlier value under the
// same creator and tag is replaced. A size of 0 stores an empty property, which is still found
// later, unlike one never set.
OSStatus SetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType propertyCreator, OSType propertyTag,
                             UInt32 propertySize, const void* propertyData) {
    if (!propertyData && propertySize > 0) return paramErr;
    if (OSErr err = ItemStatus(menu, item)) return err;
    const auto* p = static_cast<const UInt8*>(propertyData);
    ItemOf(menu, item)->properties[{propertyCreator, propertyTag}].assign(p, p + propertySize);
    return noErr;
}

OSStatus GetMenuItemProperty(MenuRef menu, MenuItemIndex item, OSType propertyCreator, OSType propertyTag,
                             UInt32 bufferSize, UInt32* actualSize, void* propertyBuffer) {
    if (actualSize) *actualSize = 0;
    if (OSErr err = ItemStatus(menu, item)) return err;
    const auto& alle = ItemOf(menu, item)->properties;
    const auto it = alle.find({propertyCreator, propertyTag});
    if (it == alle.end()) return menuPropertyNotFoundErr;
    // The full size is reported even when the buffer is smaller: a 20-byte property read with a
    // bufferSize of 8 copies 8 bytes, reports 20 and returns noErr. A nil buffer asks for the size
    // alone.
    if (actualSize) *actualSize = UInt32(it->second.size());
    if (propertyBuffer)
        std::copy_n(it->second.begin(), std::min<std::size_t>(bufferSize, it->second.size()),
                    static_cast<UInt8*>(propertyBuffer));
    return noErr;
}

OSStatus ChangeMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes setTheseAttributes,
                                  MenuItemAttributes clearTheseAttributes) {
    if (OSErr err = ItemStatus(menu, item)) return err;
    MenuItemRec* it = ItemOf(menu, item);
    // The disabled attribute is the item's enabled bit.
    if (setTheseAttributes & kMenuItemAttrDisabled) it->enabled = false;
    // Tested after the set mask, so an attribute given in both masks ends up cleared. The next
    // line gives the other attributes the same order.
    if (clearTheseAttributes & kMenuItemAttrDisabled) it->enabled = true;
    it->attributes = (it->attributes | setTheseAttributes) & ~clearTheseAttributes & ~kMenuItemAttrDisabled;
    Changed(menu);
    return noErr;
}

OSStatus GetMenuItemAttributes(MenuRef menu, MenuItemIndex item, MenuItemAttributes* outAttributes) {
    if (!outAttributes) return paramErr;
    *outAttributes = 0;
    if (OSErr err = ItemStatus(menu, item)) return err;
    const MenuItemRec* it = ItemOf(menu, item);
    *outAttributes = it->attributes | (it->enabled ? 0u : UInt32(kMenuItemAttrDisabled));
    return noErr;
}

// ---- Command ids

namespace {

// The menus a command search covers: the menu and the submenus reachable from
// it, or with a nil menu every menu in the menu list.
std::vector<MenuRef> CommandScope(MenuRef menu) {
    std::vector<MenuRef> scope;
    if (!menu) {
        for (MenuRef m : Menus().bar) scope.push_back(m);
        for (MenuRef m : Menus().hier) scope.push_back(m);
        return scope;
    }
    // A reference that is not nil but bad gives an empty scope, not the whole menu list.
    if (!ValidMenu(menu)) return scope;
    scope.push_back(menu);
    // The list grows while it is walked, so submenus are found level by level. An index is used
    // because push_back can move the vector's storage. A menu already listed is not added again,
    // which ends the walk when submenus refer back to each other, and no more menus are opened
    // once 256 are listed.
    for (std::size_t i = 0; i < scope.size() && scope.size() < 256; ++i)
        for (const MenuItemRec& it : scope[i]->items) {
            // An item can have hMenuCmd and still no submenu, when its id is 0.
            if (it.cmd != hMenuCmd || it.submenu == 0) continue;
            MenuRef sub = FindListedMenu(it.submenu);
            if (sub && std::find(scope.begin(), scope.end(), sub) == scope.end()) scope.push_back(sub);
        }
    return scope;
}

// Changes every item in scope that carries the command, not just the first, and reports each menu
// at most once however many of its items match.
void ApplyToCommand(MenuRef menu, MenuCommand command, bool enable) {
    // Command 0 is never applied, though GetIndMenuItemWithCommandID does search for it when
    // asked.
    if (command == 0) return;
    for (MenuRef m : CommandScope(menu)) {
        bool changed = false;
        for (MenuItemRec& it : m->items)
            if (it.command == command) {
                it.enabled = enable;
                changed = true;
            }
        if (changed) Changed(m);
    }
}

}  // namespace

OSStatus GetIndMenuItemWithCommandID(MenuRef menu, MenuCommand inCommandID, UInt32 inItemIndex, MenuRef* outMenu,
                                     MenuItemIndex* outIndex) {
    if (outMenu) *outMenu = nullptr;
    if (outIndex) *outIndex = 0;
    if (menu && !ValidMenu(menu)) return paramErr;
    UInt32 seen = 0;
    for (MenuRef m : CommandScope(menu))
        for (std::size_t i = 0; i < m->items.size(); ++i) {
            // Only a match reaches the increment, so seen counts matching items. With inItemIndex
            // 2 the first match makes it 1 and is passed over, and the second makes it 2 and is
            // returned. An index of 0 is treated as 1.
            if (m->items[i].command != inCommandID || ++seen < std::max<UInt32>(1, inItemIndex)) continue;
            if (outMenu) *outMenu = m;
            if (outIndex) *outIndex = MenuItemIndex(i + 1);
            return noErr;
        }
    return menuItemNotFoundErr;
}

void EnableMenuCommand(MenuRef inMenu, MenuCommand inCommandID) { ApplyToCommand(inMenu, inCommandID, true); }
void DisableMenuCommand(MenuRef inMenu, MenuCommand inCommandID) { ApplyToCommand(inMenu, inCommandID, false); }

// Judged by the first matching item alone; a command not found counts as disabled. The item and
// the menu that holds it must both be enabled.
Boolean IsMenuCommandEnabled(MenuRef inMenu, MenuCommand inCommandID) {
    MenuRef m = nullptr;
    MenuItemIndex i = 0;
    if (GetIndMenuItemWithCommandID(inMenu, inCommandID, 1, &m, &i) != noErr) return false;
    return m->enabled && m->items[i - 1u].enabled;
}

// ---- The standard commands

namespace pv::ui::detail {

// Takes a menu choice with the menu id in the high word and the item number in the low word:
// 0x00800003 is item 3 of menu 128. Returns 0 when the command was handled here, otherwise the
// choice unchanged for the caller to act on.
long TakeStandardCommand(long choice) {
    if (choice == 0) return 0;
    MenuRef menu = FindListedMenu(MenuID(choice >> 16));
    const MenuItemRec* item = ItemOf(menu, int(choice & 0xFFFF));
    // Also reached when the menu is not in the menu list, since ItemOf accepts a nil menu.
    if (!item) return choice;
    AEEventID id = 0;
    if (item->command == kHICommandQuit)
        id = kAEQuitApplication;
    else if (item->command == kHICommandPreferences)
        id = kAEShowPreferences;
    else
        return choice;
    // Addressed to this process and queued like any arriving event; the quit
    // event carries no save option, which its handler reads as "ask".
    const ProcessSerialNumber self{0, kCurrentProcess};
    AEAddressDesc target;
    AppleEvent event;
    // Stays empty if any step below fails. The event is posted in either case, so the command is
    // not lost.
    std::vector<UInt8> flat;
    if (AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target) == noErr) {
        if (AECreateAppleEvent(kCoreEventClass, id, &target, kAutoGenerateReturnID, kAnyTransactionID, &event) ==
                noErr &&
            pv::ae::FlattenDesc(event, flat) != noErr)
            flat.clear();
        AEDisposeDesc(&event);
        AEDisposeDesc(&target);
    }
    // Without the flattened event the bare class and id still make the event:
    // the receiving side builds an empty one from them.
    PostHighLevelEvent(kCoreEventClass, id,
                       flat.empty() ? std::vector<UInt8>{} : pv::ae::detail::MakeEnvelope(0, kAENoReply, flat));
    // The caller gets 0, as if nothing had been chosen, and so has no menu to unhighlight; it is
    // done here instead.
    HiliteMenu(0);
    return 0;
}

}  // namespace pv::ui::detail
