// Menu Manager: the metrics and drawing of pulled-down menus, MenuSelect and
// PopUpMenuSelect following the queued mouse input, the command keys
// (MenuKey, MenuEvent) and the test driver's ChooseMenuItem.
//
// Open menus are drawn by an overlay painter of the screen compositor, above
// all windows. Tracking follows mouse moves up to the mouse-up as the Window
// Manager's tracking calls do; input of another kind (or, headless, an empty
// queue) ends it where the mouse is. A press let go on its menu's title
// leaves the menu open until a click chooses or closes (see Track).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/detail/Fonts.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/detail/MenuRecords.h"
#include "platform/ui/detail/StandardCommands.h"
#include "platform/ui/detail/WindowServer.h"

using namespace pv::ui::detail;

namespace {

constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kGrey{0x8080, 0x8080, 0x8080};
constexpr RGBColor kLine{0xB0B0, 0xB0B0, 0xB0B0};
constexpr RGBColor kShadow{0x4040, 0x4040, 0x4040};
constexpr UInt8 kLozenge = 0xD7;  // Mac Roman lozenge, drawn for the diamond mark
constexpr int kContextSlop = 4;    // pixels a contextual click may move and still be a click

// One open menu: its box (global, without frame) and the highlighted item.
struct Level {
    MenuRef menu = nullptr;
    Rect box{};
    int hilite = 0;
};

struct Tracking {
    bool active = false;
    bool popup = false;
    // A contextual menu: let go near the press that opened it, it stays open.
    bool contextual = false;
    Point anchor{};
    bool movedAway = false;
    std::vector<Level> open;
    long lastDisabledChoice = 0;
    std::function<void()> observer;
};

Tracking& T() {
    static Tracking t;
    return t;
}

// The test driver's answer for the next contextual menu.
struct ContextualAnswer {
    bool set = false;
    MenuID menu = 0;
    SInt16 item = 0;
    std::string text;  // when not empty: the item showing this text (Mac Roman)
};
ContextualAnswer& Answer() {
    static ContextualAnswer a;
    return a;
}
void ForgetContextualAnswer() { Answer() = ContextualAnswer{}; }

// The area a menu box covers on the screen: its frame and its shadow.
Rect Footprint(const Rect& box) {
    return Rect{short(box.top - 1), short(box.left - 1), short(box.bottom + 3), short(box.right + 3)};
}

void DirtyOpen() {
    for (const Level& l : T().open) ScreenDirtyRect(Footprint(l.box));
}

bool Choosable(MenuRef m, int item) {
    const MenuItemRec* it = ItemOf(m, item);
    return it && m->enabled && it->enabled && !IsSeparator(*it) && ShownItems(m)[std::size_t(item - 1)];
}

Point Center(const Rect& r) { return Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)}; }

// ---- Drawing

void DrawCheck(short left, short mid) {
    PenSize(2, 2);
    MoveTo(short(left + 3), short(mid - 1));
    LineTo(short(left + 6), short(mid + 2));
    LineTo(short(left + 11), short(mid - 5));
    PenSize(1, 1);
}

void DrawArrow(short right, short mid) {
    // A small triangle pointing right.
    for (short i = 0; i < 5; ++i) {
        MoveTo(short(right - 10 + i), short(mid - 4 + i));
        LineTo(short(right - 10 + i), short(mid + 4 - i));
    }
}

void DrawItem(MenuRef m, const MenuItemRec& it, const Rect& r, bool hilited) {
    if (IsSeparator(it)) {
        RGBForeColor(&kLine);
        const short mid = short((r.top + r.bottom) / 2);
        MoveTo(r.left, mid);
        LineTo(short(r.right - 1), mid);
        return;
    }
    const bool enabled = m->enabled && it.enabled;
    if (hilited) RGBForeColorFillRect(&r, &kBlack);
    const RGBColor& color = hilited ? kWhite : enabled ? kBlack : kGrey;
    RGBForeColor(&color);
    const short mid = short((r.top + r.bottom) / 2);

    TextFont(systemFont);
    TextSize(kMenuTextSize);
    TextFace(normal);
    FontInfo fi;
    GetFontInfo(&fi);
    const short baseline = short(r.top + (r.bottom - r.top + fi.ascent - fi.descent) / 2);
    if (it.mark == checkMark) {
        DrawCheck(short(r.left + 2), mid);
    } else if (it.mark != 0) {
        MoveTo(short(r.left + 4), baseline);
        DrawChar(char(it.mark == diamondMark ? kLozenge : it.mark));
    }
    if (it.cmd == hMenuCmd) {
        if (it.submenu != 0) DrawArrow(r.right, mid);
    } else if (const std::string key = CommandKeyText(it); !key.empty()) {
        const Str255 k(key);
        MoveTo(short(r.right - kRightPadding - StringWidth(k)), baseline);
        DrawString(k);
    }
    TextFont(it.fontID ? it.fontID : short(systemFont));
    TextFace(it.style);
    GetFontInfo(&fi);
    MoveTo(short(r.left + kMarkColumn), short(r.top + (r.bottom - r.top + fi.ascent - fi.descent) / 2));
    if (const std::string shown = ShownUtf8(it); !shown.empty()) {
        pv::qd::DrawUtf8Text(shown);
    } else {
        const Str255 text(it.text);
        DrawString(text);
    }
    TextFace(normal);
}

void DrawMenu(const Level& l) {
    const Rect frame{short(l.box.top - 1), short(l.box.left - 1), short(l.box.bottom + 1), short(l.box.right + 1)};
    const Rect shadowRight{short(frame.top + 2), frame.right, short(frame.bottom + 2), short(frame.right + 2)};
    const Rect shadowBottom{frame.bottom, short(frame.left + 2), short(frame.bottom + 2), short(frame.right + 2)};
    RGBForeColorFillRect(&shadowRight, &kShadow);
    RGBForeColorFillRect(&shadowBottom, &kShadow);
    RGBForeColorFillRect(&l.box, &kWhite);
    RGBForeColor(&kBlack);
    FrameRect(&frame);
    const std::vector<bool> shown = ShownItems(l.menu);
    for (int i = 1; i <= int(l.menu->items.size()); ++i) {
        if (!shown[std::size_t(i - 1)]) continue;
        DrawItem(l.menu, l.menu->items[std::size_t(i - 1)], ItemRect(l.menu, l.box, i), i == l.hilite);
    }
}

void PaintOpenMenus(GrafPtr screen, const Rect& bounds) {
    (void)screen;
    (void)bounds;
    if (!T().active) return;
    PenNormal();
    TextMode(srcOr);
    for (const Level& l : T().open) {
        if (ValidMenu(l.menu)) DrawMenu(l);
    }
    RGBForeColor(&kBlack);
}

// ---- Tracking

void CloseFrom(std::size_t level) {
    if (T().open.size() > level) T().open.resize(level);
}

void OpenLevel(MenuRef m, const Rect& box) {
    T().open.push_back(Level{m, box, 0});
    RecordMenuLayout(m, box);
}

// Follows the mouse at pt: opens the bar menu under it, highlights the item
// under it and opens that item's submenu.
void Follow(Point pt) {
    Tracking& t = T();
    MenuList& list = Menus();
    if (!t.popup && pt.v >= 0 && pt.v < kMenuBarHeight) {
        for (std::size_t i = 0; i < list.bar.size(); ++i) {
            const Rect title = BarTitleRect(i);
            if (pt.h < title.left || pt.h >= title.right) continue;
            MenuRef m = list.bar[i];
            if (t.open.empty() || t.open[0].menu != m) {
                CloseFrom(0);
                OpenLevel(m, PullDownRect(m, title));
                HiliteMenu(m->id);
            }
            break;
        }
        CloseFrom(1);
        if (!t.open.empty()) t.open[0].hilite = 0;
        return;
    }
    int k = int(t.open.size()) - 1;
    while (k >= 0 && !PtInRect(pt, &t.open[std::size_t(k)].box)) --k;
    if (k < 0) {
        if (!t.open.empty()) t.open.back().hilite = 0;
        return;
    }
    Level& l = t.open[std::size_t(k)];
    int item = ItemAt(l.menu, l.box, pt);
    if (!Choosable(l.menu, item)) item = 0;
    l.hilite = item;
    MenuRef sub = item ? SubmenuOf(l.menu->items[std::size_t(item - 1)]) : nullptr;
    // A submenu already open further up (a cycle of submenus) is not opened again.
    for (int j = 0; sub && j <= k; ++j)
        if (t.open[std::size_t(j)].menu == sub) sub = nullptr;
    if (!sub) {
        CloseFrom(std::size_t(k + 1));
        return;
    }
    if (t.open.size() > std::size_t(k + 1) && t.open[std::size_t(k + 1)].menu == sub) {
        CloseFrom(std::size_t(k + 2));
        t.open[std::size_t(k + 1)].hilite = 0;
        return;
    }
    CloseFrom(std::size_t(k + 1));
    const Rect box = t.open[std::size_t(k)].box;
    OpenLevel(sub, SubmenuRect(sub, box, ItemRect(l.menu, box, item)));
}

void ShowStep() {
    DirtyOpen();
    FlushScreen();
    if (T().observer) {
        const auto observer = T().observer;  // the observer may replace itself
        observer();
    }
}

// The choice at the end of tracking: the highlighted item of the menu under
// the mouse, when it has no submenu.
long ChoiceAt(Point pt) {
    Tracking& t = T();
    t.lastDisabledChoice = 0;
    int k = int(t.open.size()) - 1;
    while (k >= 0 && !PtInRect(pt, &t.open[std::size_t(k)].box)) --k;
    if (k < 0) return 0;
    const Level& l = t.open[std::size_t(k)];
    if (!ValidMenu(l.menu)) return 0;
    const int under = ItemAt(l.menu, l.box, pt);
    if (l.hilite == 0 || l.hilite != under) {
        if (under > 0) t.lastDisabledChoice = (long(l.menu->id) << 16) | long(UInt16(under));
        return 0;
    }
    // The parent item of a submenu is not chosen itself; MenuChoice tells it.
    if (SubmenuOf(l.menu->items[std::size_t(l.hilite - 1)])) {
        t.lastDisabledChoice = (long(l.menu->id) << 16) | long(UInt16(l.hilite));
        return 0;
    }
    return (long(l.menu->id) << 16) | long(UInt16(l.hilite));
}

// The menu-bar title under pt (global): its menu, or nil.
MenuRef TitleAt(Point pt) {
    if (T().popup || pt.v < 0 || pt.v >= kMenuBarHeight) return nullptr;
    MenuList& list = Menus();
    for (std::size_t i = 0; i < list.bar.size(); ++i) {
        const Rect title = BarTitleRect(i);
        if (pt.h >= title.left && pt.h < title.right) return list.bar[i];
    }
    return nullptr;
}

bool InOpenMenu(Point pt) {
    for (const Level& l : T().open)
        if (PtInRect(pt, &l.box)) return true;
    return false;
}

// Follows the moves up to the release of a press that closes the menus.
void SkipToMouseUp() {
    bool up = false;
    while (TakeTrackingInput(&up))
        if (up) break;
}

void FollowAndShow(Point pt) {
    DirtyOpen();
    Follow(pt);
    ShowStep();
}

// Runs the tracking loop from pt; returns the choice. A press dragged to an
// item and let go there chooses it. Let go on the title of the open menu (a
// click on the title), the menu stays open: the mouse highlights without a
// press, a click on an item chooses it, a press on another title opens that
// menu, and a click elsewhere, on the open title again, Escape or
// Command-period close it without a choice.
long Track(Point pt) {
    Tracking& t = T();
    AddOverlayPainter(PaintOpenMenus);
    t.active = true;
    t.lastDisabledChoice = 0;
    FollowAndShow(pt);
    long choice = 0;
    bool pressed = true;
    for (;;) {
        if (pressed) {
            bool up = false;
            if (!TakeTrackingInput(&up)) {
                // A popup opened after the click's release (the button is up
                // and no release waits) stays open for the next click.
                if ((t.contextual || t.popup) && !t.movedAway && !State().button) {
                    t.movedAway = true;
                    pressed = false;
                    continue;
                }
                choice = ChoiceAt(pt);
                break;
            }
            pt = State().mouse;
            FollowAndShow(pt);
            if ((t.contextual || t.popup) &&
                (std::abs(pt.h - t.anchor.h) > kContextSlop || std::abs(pt.v - t.anchor.v) > kContextSlop))
                t.movedAway = true;
            if (!up) continue;
            // A click that opened a contextual or popup menu (released where
            // it was pressed) leaves it open: the next click chooses.
            if ((t.contextual || t.popup) && !t.movedAway) {
                t.movedAway = true;  // only the press that opened the menu
                pressed = false;
                continue;
            }
            if (t.contextual || t.open.empty() || TitleAt(pt) != t.open[0].menu) {
                choice = ChoiceAt(pt);
                break;
            }
            pressed = false;
            continue;
        }
        QueuedInput in;
        if (!TakeMenuInput(&in)) break;
        pt = State().mouse;
        if (in.move) {
            FollowAndShow(pt);
            continue;
        }
        if (in.event.what == mouseDown && !in.wheel) {
            MenuRef title = TitleAt(pt);
            if (InOpenMenu(pt) || (title && (t.open.empty() || title != t.open[0].menu))) {
                pressed = true;
                FollowAndShow(pt);
                continue;
            }
            SkipToMouseUp();
            break;
        }
        if (in.event.what == keyDown || in.event.what == autoKey) {
            const char ch = char(in.event.message & charCodeMask);
            if (ch == 0x1B || (ch == '.' && (in.event.modifiers & cmdKey))) break;
        }
        // Other keys, key releases, wheel turns and stray releases change nothing.
    }
    DirtyOpen();
    t.open.clear();
    t.active = false;
    FlushScreen();
    return choice;
}

// ---- Command keys

UInt8 Lower(UInt8 c) { return c < 0x80 ? UInt8(std::tolower(c)) : c; }

// The first enabled item of a reachable enabled menu whose command key is ch
// and whose modifiers the predicate accepts.
template <typename Accept>
long FindKey(UInt8 ch, Accept accept) {
    if (ch == 0) return 0;
    for (MenuRef m : ReachableEnabledMenus()) {
        for (std::size_t i = 0; i < m->items.size(); ++i) {
            const MenuItemRec& it = m->items[i];
            // 0x1B to 0x1F are no keys: they mark submenus and other specials.
            if (it.cmd == 0 || (it.cmd >= 0x1B && it.cmd <= 0x1F)) continue;
            if (!it.enabled || IsHidden(it) || IsSeparator(it) || Lower(it.cmd) != Lower(ch)) continue;
            if (!accept(it.modifiers)) continue;
            MenuRef root = BarRootOf(m, nullptr);
            if (root) HiliteMenu(root->id);
            return (long(m->id) << 16) | long(i + 1);
        }
    }
    return 0;
}

}  // namespace

namespace pv::ui::detail {

short MenuTextWidth(std::string_view text, short font, Style face) {
    const auto strike = pv::qd::detail::StrikeFor(font, kMenuTextSize, face);
    if (!strike) return short(text.size() * 7);
    int width = 0;
    for (char c : text) width += strike->GlyphFor(UInt8(c)).advance;
    return short(std::min(width, 30000));
}

std::string ShownUtf8(const MenuItemRec& item) {
    if (!item.unicode.empty()) return item.unicode;
    // A file's stand-in name in the text shows as the file's real name.
    if (item.text.find('#') == std::string::npos) return {};
    std::string real = pv::files::RealNamesInText(item.text);
    return real == pv::text::MacRomanToUtf8(item.text) ? std::string() : real;
}

short MenuItemTextWidth(const MenuItemRec& item, short font, Style face) {
    const std::string shown = ShownUtf8(item);
    if (shown.empty()) return MenuTextWidth(item.text, font, face);
    const auto strike = pv::qd::detail::StrikeFor(font, kMenuTextSize, face);
    const std::u16string units = pv::text::Utf8ToUtf16(shown);
    if (!strike) return short(std::min<std::size_t>(units.size() * 7, 30000));
    int width = 0;
    for (std::size_t i = 0; i < units.size() && width < 30000; ++i) {
        char32_t ch = units[i];
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            ch = 0x10000 + ((ch - 0xD800) << 10) + (units[++i] - 0xDC00);
        width += strike->GlyphForChar(ch).advance;
    }
    return short(std::min(width, 30000));
}

short ItemHeightOf(const MenuItemRec& item) {
    if (IsHidden(item)) return 0;
    return IsSeparator(item) ? kSeparatorHeight : kItemHeight;
}

namespace {

constexpr int kMaxShownDepth = 16;

MenuRef ListedSubmenuOf(const MenuItemRec& it) {
    if (it.cmd != hMenuCmd || it.submenu == 0) return nullptr;
    return FindListedMenu(it.submenu);
}

std::vector<bool> ShownItemsAt(MenuRef m, int depth, std::vector<MenuRef>& path);

// A submenu item is worth showing when its submenu shows at least one item
// that is not a separator. Deep chains and cycles of submenus count as
// showing something: they are not looked into further.
bool SubmenuShowsSomething(MenuRef sub, int depth, std::vector<MenuRef>& path) {
    if (!ValidMenu(sub)) return false;
    if (depth >= kMaxShownDepth || std::find(path.begin(), path.end(), sub) != path.end()) return true;
    const std::vector<bool> shown = ShownItemsAt(sub, depth + 1, path);
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i] && !IsSeparator(sub->items[i])) return true;
    return false;
}

std::vector<bool> ShownItemsAt(MenuRef m, int depth, std::vector<MenuRef>& path) {
    std::vector<bool> shown;
    if (!ValidMenu(m)) return shown;
    const auto& items = m->items;
    shown.assign(items.size(), false);
    path.push_back(m);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItemRec& it = items[i];
        if (IsHidden(it) || IsSeparator(it)) continue;
        if (it.cmd == hMenuCmd) {
            shown[i] = SubmenuShowsSomething(ListedSubmenuOf(it), depth, path);
        } else {
            shown[i] = true;
        }
    }
    path.pop_back();
    // A separator stands between two shown items: not first, not last, not
    // right after another one.
    bool itemBefore = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (IsHidden(items[i])) continue;
        if (!IsSeparator(items[i])) {
            if (shown[i]) itemBefore = true;
            continue;
        }
        if (!itemBefore) continue;
        bool itemAfter = false;
        for (std::size_t k = i + 1; k < items.size() && !itemAfter; ++k)
            itemAfter = shown[k] && !IsSeparator(items[k]);
        if (itemAfter) {
            shown[i] = true;
            itemBefore = false;
        }
    }
    return shown;
}

}  // namespace

std::vector<bool> ShownItems(MenuRef m) {
    std::vector<MenuRef> path;
    return ShownItemsAt(m, 0, path);
}

short ShownItemHeight(MenuRef m, const std::vector<bool>& shown, int item) {
    const MenuItemRec* it = ItemOf(m, item);
    if (!it || std::size_t(item - 1) >= shown.size() || !shown[std::size_t(item - 1)]) return 0;
    return ItemHeightOf(*it);
}

namespace {

// The PC keyboard's name of the key a glyph stands for; null for glyphs that
// name no key.
const char* GlyphKeyName(SInt16 glyph) {
    switch (glyph) {
        case kMenuTabRightGlyph: return "Tab";
        case kMenuEnterGlyph: return "Enter";
        case kMenuSpaceGlyph: return "Space";
        case kMenuDeleteRightGlyph: return "Delete";
        case kMenuReturnGlyph: return "Return";
        case kMenuDeleteLeftGlyph: return "Backspace";
        case kMenuEscapeGlyph: return "Esc";
        case kMenuPageUpGlyph: return "Page Up";
        case kMenuLeftArrowGlyph: return "Left";
        case kMenuRightArrowGlyph: return "Right";
        case kMenuUpArrowGlyph: return "Up";
        case kMenuDownArrowGlyph: return "Down";
        case kMenuPageDownGlyph: return "Page Down";
        default: return nullptr;
    }
}

}  // namespace

std::string CommandKeyText(const MenuItemRec& item) {
    if (IsSeparator(item) || item.cmd == hMenuCmd) return {};
    const char* glyphName = GlyphKeyName(item.glyph);
    if (!glyphName && (item.cmd == 0 || (item.cmd >= 0x1B && item.cmd <= 0x1F))) return {};
    // Command is Ctrl on this system, Option is Alt.
    std::string s;
    if (!(item.modifiers & kMenuNoCommandModifier)) s += "Ctrl+";
    if (item.modifiers & kMenuControlModifier) s += "Control+";
    if (item.modifiers & kMenuOptionModifier) s += "Alt+";
    if (item.modifiers & kMenuShiftModifier) s += "Shift+";
    if (glyphName)
        s += glyphName;
    else if (item.cmd == ' ')
        s += "Space";
    else
        s += char(item.cmd < 0x80 ? std::toupper(item.cmd) : item.cmd);
    return s;
}

short MenuContentWidth(MenuRef m) {
    if (m->fixedWidth > 0) return m->fixedWidth;
    int width = 40;
    const std::vector<bool> shown = ShownItems(m);
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItemRec& it = m->items[i];
        if (!shown[i] || IsSeparator(it)) continue;
        int w = kMarkColumn + MenuItemTextWidth(it, it.fontID ? it.fontID : short(systemFont), it.style);
        if (it.cmd == hMenuCmd)
            w += kArrowColumn;
        else if (const std::string key = CommandKeyText(it); !key.empty())
            w += kCommandGap + MenuTextWidth(key, systemFont, normal);
        width = std::max(width, w + kRightPadding);
    }
    return short(std::min(width, 2000));
}

short MenuContentHeight(MenuRef m) {
    int height = 0;
    const std::vector<bool> shown = ShownItems(m);
    for (int i = 1; i <= int(m->items.size()); ++i) height += ShownItemHeight(m, shown, i);
    return short(std::min(height, 30000));
}

Rect PlaceMenu(MenuRef m, Point topLeft) {
    const Rect screen = pv::ui::ScreenBounds();
    const short w = MenuContentWidth(m), h = MenuContentHeight(m);
    int left = std::min<int>(topLeft.h, screen.right - w - 3);
    left = std::max<int>(left, screen.left + 1);
    int top = topLeft.v;
    if (top + h + 3 > screen.bottom) top = screen.bottom - h - 3;
    top = std::max<int>(top, screen.top + 1);
    return Rect{short(top), short(left), short(top + h), short(left + w)};
}

Rect PullDownRect(MenuRef m, const Rect& title) {
    return PlaceMenu(m, Point{short(kMenuBarHeight), title.left});
}

Rect SubmenuRect(MenuRef sub, const Rect& parentBox, const Rect& parentItem) {
    const Rect screen = pv::ui::ScreenBounds();
    const short w = MenuContentWidth(sub);
    short left = short(parentBox.right + 1);
    if (left + w + 3 > screen.right) left = short(parentBox.left - w - 1);
    return PlaceMenu(sub, Point{parentItem.top, left});
}

Rect ItemRect(MenuRef m, const Rect& box, int item) {
    if (!ItemOf(m, item)) return Rect{};
    const std::vector<bool> shown = ShownItems(m);
    short top = box.top;
    for (int i = 1; i < item; ++i) top = short(top + ShownItemHeight(m, shown, i));
    const short h = ShownItemHeight(m, shown, item);
    if (h == 0) return Rect{};
    return Rect{top, box.left, short(top + h), box.right};
}

int ItemAt(MenuRef m, const Rect& box, Point pt) {
    if (!ValidMenu(m) || !PtInRect(pt, &box)) return 0;
    const std::vector<bool> shown = ShownItems(m);
    short top = box.top;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const short bottom = short(top + ShownItemHeight(m, shown, int(i + 1)));
        if (pt.v >= top && pt.v < bottom) return int(i + 1);
        top = bottom;
    }
    return 0;
}

void InvalOpenMenus() {
    if (T().active) DirtyOpen();
}

void ForgetOpenMenu(MenuRef m) {
    Tracking& t = T();
    for (std::size_t i = 0; i < t.open.size(); ++i)
        if (t.open[i].menu == m) {
            DirtyOpen();
            CloseFrom(i);
            return;
        }
}

void ResetTracking() {
    Tracking& t = T();
    DirtyOpen();
    t.open.clear();
    t.active = false;
    t.popup = false;
    t.contextual = false;
    t.movedAway = false;
    t.lastDisabledChoice = 0;
    t.observer = nullptr;
    ForgetContextualAnswer();
}


namespace {

// Appends a layout block to the layout file, unless it is the block last
// written (the bar is painted again and again without changing).
void AppendLayout(const std::string& block) {
    static const char* const path = std::getenv("PIXVANE_MENU_LAYOUT");
    static std::string last;
    if (!path || !*path || block == last) return;
    std::ofstream out(path, std::ios::app);
    out << block;
    out.flush();
    if (out) last = block;
}

// `utf8` (when not empty) stands for `text`: an item's Unicode text.
std::string LayoutLine(const char* kind, const std::string& menu, const std::string& text, const Rect& r,
                       const std::string& utf8 = std::string()) {
    return std::string(kind) + "\t" + pv::text::MacRomanToUtf8(menu) + "\t" +
           (utf8.empty() ? pv::text::MacRomanToUtf8(text) : utf8) + "\t" + std::to_string((r.left + r.right) / 2) +
           "\t" + std::to_string((r.top + r.bottom) / 2) + "\n";
}

}  // namespace

void RecordBarLayout() {
    if (!std::getenv("PIXVANE_MENU_LAYOUT")) return;
    const MenuList& list = Menus();
    std::string block;
    for (std::size_t i = 0; i < list.bar.size(); ++i)
        block += LayoutLine("bar", std::string(), list.bar[i]->title, BarTitleRect(i));
    AppendLayout(block);
}

void RecordMenuLayout(MenuRef m, const Rect& box) {
    if (!std::getenv("PIXVANE_MENU_LAYOUT") || !ValidMenu(m)) return;
    const std::vector<bool> shown = ShownItems(m);
    std::string block;
    for (int i = 1; i <= int(m->items.size()); ++i) {
        const MenuItemRec& it = m->items[std::size_t(i - 1)];
        if (!shown[std::size_t(i - 1)] || IsSeparator(it)) continue;
        block += LayoutLine("menu", m->title, it.text, ItemRect(m, box, i), it.unicode);
    }
    AppendLayout(block);
}

}  // namespace pv::ui::detail

// ---- Choosing

long MenuSelect(Point startPt) {
    if (T().active) return 0;
    T().popup = false;
    T().open.clear();
    const long choice = Track(startPt);
    if (choice == 0) HiliteMenu(0);
    return TakeStandardCommand(choice);
}

long PopUpMenuSelect(MenuRef menu, short top, short left, short popUpItem) {
    if (!ValidMenu(menu) || T().active) return 0;
    Tracking& t = T();
    t.popup = true;
    const int item = ItemOf(menu, popUpItem) ? popUpItem : 1;
    short offset = 0;
    const std::vector<bool> shown = ShownItems(menu);
    for (int i = 1; i < item && i <= int(menu->items.size()); ++i) offset = short(offset + ShownItemHeight(menu, shown, i));
    t.open.clear();
    OpenLevel(menu, PlaceMenu(menu, Point{short(top - offset), left}));
    // A click is a release near the press that opened the popup.
    t.anchor = State().button ? State().pressedAt : State().mouse;
    // Only a popup opened by a press still held may close on its release:
    // one opened after the release (a click handled at mouse-up) stays open.
    t.movedAway = false;
    const long choice = Track(State().mouse);
    t.popup = false;
    return choice;
}

namespace {

// The (menu, item) steps from `from` down to the parent item of `target`
// through the submenus; false when `target` cannot be reached.
bool SubmenuPath(MenuRef from, MenuRef target, std::vector<MenuStep>& path, int depth = 0) {
    if (from == target) return true;
    if (depth > 8 || !ValidMenu(from)) return false;
    const std::vector<bool> shown = ShownItems(from);
    for (int i = 1; i <= int(from->items.size()); ++i) {
        MenuRef sub = SubmenuOf(from->items[std::size_t(i - 1)]);
        if (!sub || !shown[std::size_t(i - 1)]) continue;
        path.push_back(MenuStep{from, i});
        if (SubmenuPath(sub, target, path, depth + 1)) return true;
        path.pop_back();
    }
    return false;
}

// Queues what a person does to choose the answer's item of the open
// contextual menu `root` (placed at `box`).
void QueueContextualAnswer(MenuRef root, const Rect& box, int helpItem) {
    const ContextualAnswer a = Answer();
    ForgetContextualAnswer();
    MenuRef target = a.item == pv::ui::driver::kContextualHelpItem ? root : FindListedMenu(a.menu);
    int item = a.item == pv::ui::driver::kContextualHelpItem ? helpItem : a.item;
    if (!a.text.empty()) {
        target = nullptr;
        item = 0;
        std::vector<MenuRef> todo{root};
        for (std::size_t k = 0; k < todo.size() && !target && k < 64; ++k) {
            MenuRef m = todo[k];
            const std::vector<bool> shown = ShownItems(m);
            for (int i = 1; i <= int(m->items.size()) && !target; ++i) {
                const MenuItemRec& it = m->items[std::size_t(i - 1)];
                if (!shown[std::size_t(i - 1)]) continue;
                if (MenuRef sub = SubmenuOf(it)) {
                    todo.push_back(sub);
                } else if (it.text == a.text) {
                    target = m;
                    item = i;
                }
            }
        }
    }
    std::vector<MenuStep> path;
    const bool reachable = target && item > 0 && ItemOf(target, item) &&
                           ShownItems(target)[std::size_t(item - 1)] && SubmenuPath(root, target, path);
    if (!reachable) {
        const Point beside{short(box.bottom + 20), short(box.right + 20)};
        pv::ui::driver::MouseDown(beside);
        pv::ui::driver::MouseUp(beside);
        return;
    }
    Rect at = box;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Rect parentItem = ItemRect(path[i].menu, at, path[i].item);
        const Point p = Center(parentItem);
        pv::ui::driver::MoveMouse(p);
        MenuRef sub = i + 1 < path.size() ? path[i + 1].menu : target;
        const Rect subBox = SubmenuRect(sub, at, parentItem);
        pv::ui::driver::MoveMouse(Point{p.v, Center(subBox).h});
        at = subBox;
    }
    const Point p = Center(ItemRect(target, at, item));
    pv::ui::driver::MoveMouse(p);
    pv::ui::driver::MouseDown(p);
    pv::ui::driver::MouseUp(p);
}

}  // namespace

Boolean IsShowContextualMenuClick(const EventRecord* inEvent) {
    return inEvent && inEvent->what == mouseDown && (inEvent->modifiers & (controlKey | rightControlKey)) != 0;
}

OSStatus ContextualMenuSelect(MenuRef inMenu, Point inGlobalLocation, Boolean, UInt32 inHelpType,
                              ConstStr255Param inHelpItemString, const AEDesc*, UInt32* outUserSelectionType,
                              MenuID* outMenuID, MenuItemIndex* outMenuItem) {
    if (outUserSelectionType) *outUserSelectionType = kCMNothingSelected;
    if (outMenuID) *outMenuID = 0;
    if (outMenuItem) *outMenuItem = 0;
    if (!ValidMenu(inMenu)) return paramErr;
    if (T().active) return userCanceledErr;
    // The help item goes below the menu's own items while it is open.
    const int ownItems = int(inMenu->items.size());
    int helpItem = 0;
    if (inHelpType == kCMHelpItemOtherHelp) {
        if (ownItems > 0) AppendMenuItemText(inMenu, Str255("-"));
        AppendMenuItemText(inMenu, Str255(inHelpItemString));
        helpItem = int(inMenu->items.size());
    }
    Tracking& t = T();
    t.popup = true;
    t.contextual = true;
    t.anchor = inGlobalLocation;
    t.movedAway = false;
    t.open.clear();
    const Rect box = PlaceMenu(inMenu, Point{short(inGlobalLocation.v + 1), short(inGlobalLocation.h + 1)});
    OpenLevel(inMenu, box);
    if (Answer().set) QueueContextualAnswer(inMenu, box, helpItem);
    const long choice = Track(inGlobalLocation);
    t.popup = false;
    t.contextual = false;
    if (int(inMenu->items.size()) > ownItems) DeleteMenuItems(inMenu, MenuItemIndex(ownItems + 1), ItemCount(int(inMenu->items.size()) - ownItems));
    if (choice == 0) return userCanceledErr;
    const MenuID menu = MenuID(choice >> 16);
    const int item = int(choice & 0xFFFF);
    if (menu == inMenu->id && helpItem > 0 && item == helpItem) {
        if (outUserSelectionType) *outUserSelectionType = kCMShowHelpSelected;
        return noErr;
    }
    if (outUserSelectionType) *outUserSelectionType = kCMMenuItemSelected;
    if (outMenuID) *outMenuID = menu;
    if (outMenuItem) *outMenuItem = MenuItemIndex(item);
    return noErr;
}

long MenuKey(CharParameter ch) {
    const UInt8 c = UInt8(ch);
    return TakeStandardCommand(FindKey(c, [](UInt8 modifiers) { return modifiers == kMenuNoModifiers; }));
}

UInt32 MenuEvent(const EventRecord* inEvent) {
    if (!inEvent || (inEvent->what != keyDown && inEvent->what != autoKey)) return 0;
    UInt8 c = UInt8(inEvent->message & charCodeMask);
    const EventModifiers mods = inEvent->modifiers;
    // A letter typed with Control arrives as its control character (Control-H
    // is 8); the item's key is the letter. A key of its own that types the
    // same character (Delete types 8) keeps it.
    const UInt8 code = UInt8((inEvent->message & keyCodeMask) >> 8);
    if ((mods & (controlKey | rightControlKey)) && c >= 1 && c <= 26 && code == pv::ui::KeyCodeForChar(UInt8('a' + c - 1)))
        c = UInt8('a' + c - 1);
    const bool command = mods & cmdKey;
    const bool shift = mods & (shiftKey | rightShiftKey);
    const bool option = mods & (optionKey | rightOptionKey);
    const bool control = mods & (controlKey | rightControlKey);
    return UInt32(TakeStandardCommand(FindKey(c, [&](UInt8 m) {
        return command == !(m & kMenuNoCommandModifier) && shift == bool(m & kMenuShiftModifier) &&
               option == bool(m & kMenuOptionModifier) && control == bool(m & kMenuControlModifier);
    })));
}

long MenuChoice() { return T().lastDisabledChoice; }

namespace pv::ui::driver {

OSStatus ChooseMenuItem(SInt16 menuID, SInt16 item) {
    MenuRef target = FindListedMenu(menuID);
    if (!target || !ItemOf(target, item) || !ShownItems(target)[std::size_t(item - 1)]) return paramErr;
    std::vector<MenuStep> path;
    MenuRef root = BarRootOf(target, &path);
    if (!root) return paramErr;
    const Rect title = MenuTitleRect(root->id);
    MouseDown(Center(title));
    Rect box = PullDownRect(root, title);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const MenuStep& step = path[i];
        const Rect parentItem = ItemRect(step.menu, box, step.item);
        const Point at = Center(parentItem);
        MoveMouse(at);
        MenuRef sub = i + 1 < path.size() ? path[i + 1].menu : target;
        const Rect subBox = SubmenuRect(sub, box, parentItem);
        MoveMouse(Point{at.v, Center(subBox).h});
        box = subBox;
    }
    const Point at = Center(ItemRect(target, box, item));
    MoveMouse(at);
    MouseUp(at);
    return noErr;
}

void SetMenuTrackingObserver(std::function<void()> observer) { T().observer = std::move(observer); }

void AnswerNextContextualMenu(SInt16 menuID, SInt16 item) { Answer() = ContextualAnswer{true, menuID, item, {}}; }
void AnswerNextContextualMenu(std::string_view macRomanText) {
    Answer() = ContextualAnswer{true, 0, 0, std::string(macRomanText)};
}

}  // namespace pv::ui::driver
