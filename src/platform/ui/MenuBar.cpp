// Menu Manager: the menu list (the menu bar's menus and the hierarchical
// ones), menu bars from 'MBAR' resources, and the menu bar strip the screen
// compositor paints through our painter.
#include <algorithm>
#include <cstring>

#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/detail/MenuRecords.h"
#include "platform/ui/detail/WindowServer.h"

using namespace pv::ui::detail;

namespace {

constexpr RGBColor kBarWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kBarBlack{0, 0, 0};
constexpr RGBColor kBarDisabled{0x8080, 0x8080, 0x8080};

bool& PainterInstalled() {
    static bool installed = false;
    return installed;
}

// Title text width in the bar's font.
// Title width in the bar's font; an icon title is a 16-pixel square.
constexpr short kTitleIconSide = 16;
short TitleWidth(MenuRef m) { return m->titleIcon ? kTitleIconSide : MenuTextWidth(m->title, systemFont, normal); }

void PaintMenuBar(GrafPtr screen, const Rect& bounds) {
    (void)screen;
    const MenuList& list = Menus();
    const Rect strip{bounds.top, bounds.left, short(bounds.top + kMenuBarHeight), bounds.right};
    if (!list.visible) {
        RGBForeColorFillRect(&strip, &kDesktopColour);
        return;
    }
    Rect bar = strip;
    bar.bottom = short(bar.bottom - 1);
    RGBForeColorFillRect(&bar, &kBarWhite);
    RGBForeColor(&kBarBlack);
    PenNormal();
    MoveTo(strip.left, short(strip.bottom - 1));
    LineTo(short(strip.right - 1), short(strip.bottom - 1));

    TextFont(systemFont);
    TextSize(kMenuTextSize);
    TextFace(normal);
    TextMode(srcOr);
    FontInfo fi;
    GetFontInfo(&fi);
    const short baseline = short(bar.top + (bar.bottom - bar.top + fi.ascent - fi.descent) / 2);
    for (std::size_t i = 0; i < list.bar.size(); ++i) {
        MenuRef m = list.bar[i];
        const Rect title = BarTitleRect(i);
        const bool hilited = list.hilited != 0 && m->id == list.hilited;
        if (hilited) RGBForeColorFillRect(&title, &kBarBlack);
        const RGBColor& color = hilited ? kBarWhite : m->enabled ? kBarBlack : kBarDisabled;
        RGBForeColor(&color);
        if (m->titleIcon) {
            const short top = short(title.top + (title.bottom - title.top - kTitleIconSide) / 2);
            const Rect icon{top, short(title.left + kTitlePadding), short(top + kTitleIconSide),
                            short(title.left + kTitlePadding + kTitleIconSide)};
            PlotIconRef(&icon, kAlignNone, m->enabled ? kTransformNone : kTransformDisabled,
                        kIconServicesNormalUsageFlag, m->titleIcon);
            continue;
        }
        MoveTo(short(title.left + kTitlePadding), baseline);
        const Str255 text(m->title);
        DrawString(text);
    }
    RGBForeColor(&kBarBlack);
    RecordBarLayout();
}

void ScreenChanged() {
    const Rect strip{0, -32768, kMenuBarHeight, 32767};
    ScreenDirtyRect(strip);
}

constexpr int kMaxMenuDepth = 16;

}  // namespace

namespace pv::ui::detail {

MenuList& Menus() {
    static MenuList list;
    return list;
}

void MenuBarChanged() {
    if (!PainterInstalled()) {
        PainterInstalled() = true;
        SetMenuBarPainter(PaintMenuBar);
    }
    ScreenChanged();
}

void MenuChanged(MenuRef m) {
    MenuList& list = Menus();
    if (std::find(list.bar.begin(), list.bar.end(), m) != list.bar.end()) MenuBarChanged();
    InvalOpenMenus();
}

void ForgetMenu(MenuRef m) {
    MenuList& list = Menus();
    const bool inBar = std::find(list.bar.begin(), list.bar.end(), m) != list.bar.end();
    std::erase(list.bar, m);
    std::erase(list.hier, m);
    if (inBar) {
        if (list.hilited == m->id) list.hilited = 0;
        MenuBarChanged();
    }
    ForgetOpenMenu(m);
}

MenuRef SubmenuOf(const MenuItemRec& it) {
    if (it.cmd != hMenuCmd || it.submenu == 0) return nullptr;
    return FindListedMenu(it.submenu);
}

MenuRef FindListedMenu(MenuID id) {
    const MenuList& list = Menus();
    for (MenuRef m : list.bar)
        if (m->id == id) return m;
    for (MenuRef m : list.hier)
        if (m->id == id) return m;
    return nullptr;
}

Rect BarTitleRect(std::size_t index) {
    const MenuList& list = Menus();
    if (index >= list.bar.size()) return Rect{};
    short left = kBarStart;
    for (std::size_t i = 0; i < index; ++i) left = short(left + TitleWidth(list.bar[i]) + 2 * kTitlePadding);
    return Rect{0, left, short(kMenuBarHeight - 1), short(left + TitleWidth(list.bar[index]) + 2 * kTitlePadding)};
}

MenuRef BarRootOf(MenuRef target, std::vector<MenuStep>* path) {
    if (path) path->clear();
    if (!ValidMenu(target)) return nullptr;
    const MenuList& list = Menus();
    if (std::find(list.bar.begin(), list.bar.end(), target) != list.bar.end()) return target;
    // Breadth-first from the bar menus, so that the shortest way is found; a
    // menu is visited once, which also ends cycles of submenus.
    struct Node {
        MenuRef menu;
        int parent;  // index into nodes, -1 for bar menus
        int item;    // the parent's item that leads here
    };
    std::vector<Node> nodes;
    for (MenuRef m : list.bar) nodes.push_back({m, -1, 0});
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        int depth = 0;
        for (int p = nodes[i].parent; p >= 0; p = nodes[std::size_t(p)].parent) ++depth;
        if (depth >= kMaxMenuDepth) continue;
        const auto& items = nodes[i].menu->items;
        for (std::size_t k = 0; k < items.size(); ++k) {
            MenuRef sub = SubmenuOf(items[k]);
            if (!sub || std::any_of(nodes.begin(), nodes.end(), [&](const Node& n) { return n.menu == sub; }))
                continue;
            nodes.push_back({sub, int(i), int(k + 1)});
            if (sub != target) continue;
            std::vector<MenuStep> steps;
            int at = int(nodes.size() - 1);
            while (nodes[std::size_t(at)].parent >= 0) {
                const Node& n = nodes[std::size_t(at)];
                steps.push_back({nodes[std::size_t(n.parent)].menu, n.item});
                at = n.parent;
            }
            std::reverse(steps.begin(), steps.end());
            if (path) *path = steps;
            return nodes[std::size_t(at)].menu;
        }
    }
    return nullptr;
}

std::vector<MenuRef> ReachableEnabledMenus() {
    std::vector<MenuRef> found;
    for (MenuRef m : Menus().bar)
        if (m->enabled) found.push_back(m);
    for (std::size_t i = 0; i < found.size() && found.size() < 1024; ++i)
        for (const MenuItemRec& it : found[i]->items) {
            if (!it.enabled || IsHidden(it)) continue;
            MenuRef sub = SubmenuOf(it);
            if (sub && sub->enabled && std::find(found.begin(), found.end(), sub) == found.end())
                found.push_back(sub);
        }
    return found;
}

Rect MenuTitleRect(MenuID menuID) {
    const MenuList& list = Menus();
    for (std::size_t i = 0; i < list.bar.size(); ++i)
        if (list.bar[i]->id == menuID) return BarTitleRect(i);
    return Rect{};
}

void ResetMenus() {
    ResetTracking();
    MenuList& list = Menus();
    list.bar.clear();
    list.hier.clear();
    list.hilited = 0;
    list.visible = true;
    // The menus themselves stay: the application's globals and the tests may
    // still hold them. Only GetMenu forgets them, as their resource files may
    // be gone.
    ForgetResourceMenus();
    MenuBarChanged();
}

}  // namespace pv::ui::detail

// ---- The menu list

void InsertMenu(MenuRef theMenu, MenuID beforeID) {
    if (!ValidMenu(theMenu)) return;
    MenuList& list = Menus();
    if (FindListedMenu(theMenu->id)) return;
    if (beforeID == hierMenu) {
        list.hier.push_back(theMenu);
        return;
    }
    auto at = std::find_if(list.bar.begin(), list.bar.end(), [&](MenuRef m) { return m->id == beforeID; });
    if (beforeID == 0) at = list.bar.end();
    list.bar.insert(at, theMenu);
    MenuBarChanged();
}

void DeleteMenu(MenuID menuID) {
    MenuList& list = Menus();
    const auto same = [&](MenuRef m) { return m->id == menuID; };
    // A menu id appears once in the list; the bar is searched first.
    auto it = std::find_if(list.bar.begin(), list.bar.end(), same);
    if (it != list.bar.end()) {
        list.bar.erase(it);
        if (list.hilited == menuID) list.hilited = 0;
        MenuBarChanged();
        return;
    }
    auto h = std::find_if(list.hier.begin(), list.hier.end(), same);
    if (h != list.hier.end()) list.hier.erase(h);
}

MenuRef GetMenuHandle(MenuID menuID) { return FindListedMenu(menuID); }
MenuRef GetMenuRef(MenuID menuID) { return FindListedMenu(menuID); }

void ClearMenuBar() {
    MenuList& list = Menus();
    list.bar.clear();
    list.hier.clear();
    list.hilited = 0;
    MenuBarChanged();
}

// ---- Menu bars as handles: a count of bar menus and of hierarchical ones
// (two 16-bit words), then the menu references, bar menus first.

namespace {

MenuBarHandle MakeBarHandle(const std::vector<MenuRef>& bar, const std::vector<MenuRef>& hier) {
    const std::size_t n = bar.size() + hier.size();
    Handle h = NewHandle(Size(4 + n * sizeof(MenuRef)));
    if (!h) return nullptr;
    const UInt16 counts[2] = {UInt16(bar.size()), UInt16(hier.size())};
    std::memcpy(*h, counts, sizeof counts);
    char* p = *h + 4;
    for (MenuRef m : bar) {
        std::memcpy(p, &m, sizeof m);
        p += sizeof m;
    }
    for (MenuRef m : hier) {
        std::memcpy(p, &m, sizeof m);
        p += sizeof m;
    }
    return h;
}

bool ReadBarHandle(MenuBarHandle h, std::vector<MenuRef>& bar, std::vector<MenuRef>& hier) {
    if (!h || !*h || GetHandleSize(h) < 4) return false;
    UInt16 counts[2];
    std::memcpy(counts, *h, sizeof counts);
    const std::size_t n = std::size_t(counts[0]) + counts[1];
    if (std::size_t(GetHandleSize(h)) != 4 + n * sizeof(MenuRef)) return false;
    const char* p = *h + 4;
    for (std::size_t i = 0; i < n; ++i, p += sizeof(MenuRef)) {
        MenuRef m;
        std::memcpy(&m, p, sizeof m);
        if (!ValidMenu(m)) continue;  // a menu disposed since the list was made
        (i < counts[0] ? bar : hier).push_back(m);
    }
    return true;
}

}  // namespace

MenuBarHandle GetNewMBar(short menuBarID) {
    Handle res = GetResource(kMBARResType, menuBarID);
    if (!res || !*res) return nullptr;
    pv::bytes::ByteReader r(*res, std::size_t(GetHandleSize(res)));
    const SInt16 count = r.s16be();
    std::vector<MenuID> ids;
    for (SInt16 i = 0; i < count && r.ok(); ++i) ids.push_back(r.s16be());
    ReleaseResource(res);
    if (!r.ok() || count < 0) return nullptr;
    std::vector<MenuRef> bar;
    for (MenuID id : ids) {
        MenuRef m = GetMenu(id);
        if (!m) return nullptr;
        bar.push_back(m);
    }
    return MakeBarHandle(bar, {});
}

MenuBarHandle GetMenuBar() { return MakeBarHandle(Menus().bar, Menus().hier); }

void SetMenuBar(MenuBarHandle mbar) {
    std::vector<MenuRef> bar, hier;
    if (!ReadBarHandle(mbar, bar, hier)) return;
    MenuList& list = Menus();
    list.bar = std::move(bar);
    list.hier = std::move(hier);
    list.hilited = 0;
    MenuBarChanged();
}

OSStatus DisposeMenuBar(MenuBarHandle mbar) {
    if (!mbar) return paramErr;
    DisposeHandle(mbar);
    return MemError();
}

void DrawMenuBar() { MenuBarChanged(); }
void InvalMenuBar() { MenuBarChanged(); }

void HiliteMenu(MenuID menuID) {
    MenuList& list = Menus();
    const MenuID wanted = (menuID != 0 && MenuTitleRect(menuID).right > 0) ? menuID : 0;
    if (list.hilited == wanted) return;
    list.hilited = wanted;
    MenuBarChanged();
}

void HideMenuBar() {
    if (!Menus().visible) return;
    Menus().visible = false;
    MenuBarChanged();
}

void ShowMenuBar() {
    if (Menus().visible) return;
    Menus().visible = true;
    MenuBarChanged();
}

Boolean IsMenuBarVisible() { return Menus().visible; }

void FlashMenuBar(MenuID menuID) {
    // Flashing is a blink of the bar: it ends where it started, so only a
    // repaint remains of it.
    (void)menuID;
    MenuBarChanged();
}
