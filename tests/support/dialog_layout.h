// The layout check of a dialog as it stands on the screen: every shown item
// (and every control the dialog's set-up made in it) lies inside the
// dialog's content, no two lie on each other, and every text fits its item
// in the font the item draws with, measured by our QuickDraw and TextEdit.
// A default button counts with the outline it paints 4 pixels around it.
//
// Items that are meant to lie on others (every other pair is a fault):
// - a group box or placard drawn around items that lie wholly inside it;
// - a user item that holds a control the dialog made at run time in its
//   place (the sliders, the zoom slider, popups built into user items),
//   when the control lies wholly inside it or inside the one-pixel frame
//   drawn around it (a list built in a user item: its frame lies a pixel
//   outside the item, and the List Manager puts the scroll bars over it);
// - an empty placeholder (a static text of one pixel without text), which
//   draws nothing;
// - a control and the controls embedded in it (a list box's scroll bars).
#pragma once

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ControlsInternal.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TextEdit.h"

namespace pvtest {

// Which items lying wholly outside the dialog's content are out of view
// rather than faults. Partly clipped items are faults either way, and so is
// a push button out of view: the person must reach every button shown.
enum class LayoutOutOfView {
    none,   // every shown item lies inside the content
    above,  // wholly above it: a dialog that moves an area up and shortens
            // its window to leave it out (the adjustment dialogs' previews)
    beyond, // wholly outside any edge: a dialog whose window is made smaller
            // or larger to hide or show a part (compact and full sizes)
};

// One line per fault, naming the dialog's id and the items.
std::vector<std::string> DialogLayoutFaults(DialogRef dialog, LayoutOutOfView outOfView = LayoutOutOfView::none);

}  // namespace pvtest

namespace pvtest {
namespace layoutdetail {

using ControlType = pv::ui::detail::ControlType;

inline const char* LayoutKindName(ControlType t) {
    switch (t) {
        case ControlType::PushButton: return "button";
        case ControlType::CheckBox: return "checkbox";
        case ControlType::RadioButton: return "radio button";
        case ControlType::ScrollBar: return "scroll bar";
        case ControlType::PopupButton: return "popup";
        case ControlType::Slider: return "slider";
        case ControlType::ProgressBar: return "progress bar";
        case ControlType::LittleArrows: return "little arrows";
        case ControlType::EditText: return "edit text";
        case ControlType::StaticText: return "static text";
        case ControlType::UserPane: return "user item";
        case ControlType::ListBox: return "list box";
        case ControlType::GroupBox: return "group box";
        case ControlType::Separator: return "separator";
        case ControlType::Placard: return "placard";
        case ControlType::Icon: return "icon";
        default: return "control";
    }
}

inline std::string LayoutRectText(const Rect& r) {
    std::ostringstream s;
    s << "(" << r.top << "," << r.left << ")-(" << r.bottom << "," << r.right << ")";
    return s.str();
}

inline bool LayoutInside(const Rect& inner, const Rect& outer) {
    return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
           inner.right <= outer.right;
}

inline bool LayoutMeets(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

inline bool LayoutEmbeds(ControlRef outer, ControlRef inner) {
    for (ControlRef p = inner->parent; p; p = p->parent)
        if (p == outer) return true;
    return false;
}

struct LayoutShown {
    ControlRef control;
    int item;  // 0: made by the dialog's set-up, no item of its list
    std::string name;
};

// The width the text needs on one line in the current port's font.
inline short LayoutWidth(const std::string& text) {
    return TextWidth(text.data(), 0, short(std::min<size_t>(text.size(), 255)));
}

inline void LayoutTextFaults(const LayoutShown& s, std::vector<std::string>& faults) {
    ControlRef c = s.control;
    if (c->title.empty() && c->type != ControlType::PopupButton) return;
    pv::ui::detail::ControlPort port(c);
    if (!port.ok()) return;
    pv::ui::detail::ApplyFont(c);
    FontInfo fi;
    GetFontInfo(&fi);
    const short lineHeight = short(fi.ascent + fi.descent);
    const Rect& r = c->bounds;
    const short w = short(r.right - r.left), h = short(r.bottom - r.top);
    auto fault = [&](const std::string& what) { faults.push_back(s.name + ": " + what); };
    switch (c->type) {
        case ControlType::PushButton: {
            const short need = short(LayoutWidth(c->title) + 8);
            if (need > w) fault("its text needs " + std::to_string(need) + " pixels, it has " + std::to_string(w));
            if (lineHeight > h) fault("its text is taller than the button");
            break;
        }
        case ControlType::CheckBox:
        case ControlType::RadioButton: {
            // Box (1 + 12), a gap of 5, the text.
            const short need = short(18 + LayoutWidth(c->title));
            if (need > w) fault("its text needs " + std::to_string(need) + " pixels, it has " + std::to_string(w));
            if (std::max<short>(12, lineHeight) > h) fault("its text is taller than the item");
            break;
        }
        case ControlType::StaticText: {
            if (c->title.find('^') != std::string::npos) break;  // filled in later by ParamText
            TEHandle te = TENew(&r, &r);
            if (!te) break;
            TESetText(c->title.data(), long(c->title.size()), te);
            const TERec& t = **te;
            const short need = short(t.nLines * t.lineHeight);
            // A line wider than the item is a word that does not fit.
            const auto* bytes = reinterpret_cast<const unsigned char*>(*t.hText);
            for (short i = 0; i < t.nLines; ++i) {
                long a = t.lineStarts[size_t(i)], e = t.lineStarts[size_t(i) + 1];
                while (e > a && (bytes[e - 1] == ' ' || bytes[e - 1] == 13)) --e;
                const short lw = TextWidth(bytes, short(a), short(e - a));
                if (lw > w)
                    fault("its line \"" + std::string(reinterpret_cast<const char*>(bytes) + a, size_t(e - a)) +
                          "\" needs " + std::to_string(lw) + " pixels, it has " + std::to_string(w));
            }
            if (need > h)
                fault("its text needs " + std::to_string(t.nLines) + " lines (" + std::to_string(need) +
                      " pixels), it is " + std::to_string(h) + " high");
            TEDispose(te);
            break;
        }
        case ControlType::PopupButton: {
            short box = w;
            if (c->titleWidth > 0 && !c->title.empty()) {
                TextFace(c->titleStyle);
                const short need = short(LayoutWidth(c->title) + 4);
                TextFace(normal);
                if (need > c->titleWidth)
                    fault("its title needs " + std::to_string(need) + " pixels, it has " +
                          std::to_string(c->titleWidth));
                box = short(w - c->titleWidth);
            }
            if (c->menu && !c->variableWidth) {
                short widest = 0;
                Str255 item;
                for (UInt16 i = 1; i <= CountMenuItems(c->menu); ++i) {
                    GetMenuItemText(c->menu, i, item);
                    widest = std::max(widest, StringWidth(item));
                }
                // The text starts 8 pixels in and ends at the arrow (16 + 2).
                const short need = short(widest + 8 + 18 + 2);
                if (need > box)
                    fault("its widest choice needs " + std::to_string(need) + " pixels, the menu box has " +
                          std::to_string(box));
            }
            if (lineHeight > h) fault("its text is taller than the popup");
            break;
        }
        case ControlType::EditText:
            if (lineHeight > h) fault("a line of text is taller than the field");
            break;
        default: break;
    }
}

}  // namespace layoutdetail

inline std::vector<std::string> DialogLayoutFaults(DialogRef dialog, LayoutOutOfView outOfView) {
    using namespace layoutdetail;
    std::vector<std::string> faults;
    WindowRef window = GetDialogWindow(dialog);
    if (!window) return {"no dialog"};
    Str255 title;
    GetWTitle(window, title);
    const std::string who = "dialog " + std::to_string(GetDialogID(dialog)) + " \"" + title.str() + "\"";
    Rect content;
    GetPortBounds(GetWindowPort(window), &content);

    std::map<ControlRef, int> items;
    const DialogItemIndex n = CountDITL(dialog);
    for (DialogItemIndex i = 1; i <= n; ++i) {
        ControlRef c = nullptr;
        if (GetDialogItemAsControl(dialog, i, &c) == noErr && c) items[c] = i;
    }
    std::vector<ControlRef> all;
    pv::ui::detail::CollectControls(pv::ui::detail::EnsureRoot(window), &all);
    std::vector<LayoutShown> shown;
    for (ControlRef c : all) {
        if (!pv::ui::detail::EffectivelyVisible(c) || EmptyRect(&c->bounds)) continue;
        if (c->type != ControlType::PushButton) {
            const Rect& r = c->bounds;
            if (outOfView == LayoutOutOfView::above && r.bottom <= content.top) continue;
            if (outOfView == LayoutOutOfView::beyond && (r.bottom <= content.top || r.top >= content.bottom ||
                                                         r.right <= content.left || r.left >= content.right))
                continue;
        }
        if (c->type == ControlType::StaticText && c->title.empty() && c->bounds.right - c->bounds.left <= 1 &&
            c->bounds.bottom - c->bounds.top <= 1)
            continue;
        const auto found = items.find(c);
        LayoutShown s{c, found == items.end() ? 0 : found->second, ""};
        std::ostringstream name;
        name << who << ": ";
        if (s.item) name << "item " << s.item << " ";
        name << "(" << LayoutKindName(c->type);
        if (!c->title.empty()) name << " \"" << c->title << "\"";
        name << " " << LayoutRectText(c->bounds) << ")";
        s.name = name.str();
        shown.push_back(s);
    }

    // The area an item paints: a default button's outline lies 4 pixels
    // around it.
    auto painted = [](const LayoutShown& s) {
        Rect r = s.control->bounds;
        if (s.control->type == ControlType::PushButton && s.control->isDefault) InsetRect(&r, -4, -4);
        return r;
    };
    for (const LayoutShown& s : shown) {
        if (!LayoutInside(painted(s), content))
            faults.push_back(s.name + ": leaves the dialog's content " + LayoutRectText(content));
        LayoutTextFaults(s, faults);
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const LayoutShown& a = shown[i];
            const LayoutShown& b = shown[j];
            const Rect pa = painted(a), pb = painted(b);
            if (!LayoutMeets(pa, pb)) continue;
            if (LayoutEmbeds(a.control, b.control) || LayoutEmbeds(b.control, a.control)) continue;
            auto around = [](const LayoutShown& outer, const LayoutShown& inner) {
                const ControlType t = outer.control->type;
                const Rect& in = inner.control->bounds;
                if (t == ControlType::UserPane && outer.item != 0 && inner.item == 0) {
                    Rect framed = outer.control->bounds;
                    InsetRect(&framed, -1, -1);
                    return LayoutInside(in, framed);
                }
                if (!LayoutInside(in, outer.control->bounds)) return false;
                return t == ControlType::GroupBox || t == ControlType::Placard;
            };
            if (around(a, b) || around(b, a)) continue;
            faults.push_back(a.name + " overlaps " + b.name.substr(who.size() + 2));
        }
    }
    return faults;
}

}  // namespace pvtest
