// Control Manager: hit testing, mouse tracking, keys, the keyboard focus,
// idle time, and the test driver's clicks on controls.
#include <algorithm>
#include <cstdint>

#include "platform/ui/ControlsInternal.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/detail/MenuRecords.h"

using namespace pv::ui::detail;

namespace {

bool ControlTrackingDimmed(ControlRef c) { return !EffectivelyActive(c) || !EffectivelyEnabled(c); }

Point ToLocal(ControlRef c, Point global) {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(c->owner->port);
    GlobalToLocal(&global);
    SetPort(saved);
    return global;
}

Point ToGlobal(ControlRef c, Point local) {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(c->owner->port);
    LocalToGlobal(&local);
    SetPort(saved);
    return local;
}

void SetHilite(ControlRef c, ControlPartCode part) {
    if (c->hilitePart == part) return;
    c->hilitePart = part;
    Redraw(c);
}

// The control under the point whose part there is not 0, front to back and
// innermost first. A list box answers for its own scroll bars.
ControlRef FindWithPart(ControlRef container, Point pt, bool needPart) {
    for (auto it = container->children.rbegin(); it != container->children.rend(); ++it) {
        ControlRef c = *it;
        if (!c->visible) continue;
        if (c->type != ControlType::ListBox)
            if (ControlRef inner = FindWithPart(c, pt, needPart)) return inner;
        if (!PtInRect(pt, &c->bounds)) continue;
        if (!needPart || HitPart(c, pt) != kControlNoPart) return c;
    }
    return nullptr;
}

// Buttons, checkboxes, radio buttons, icons, arrows and page parts: the part
// stays highlighted while the mouse is over it; the action procedure is called
// at the press and with every move over the part.
ControlPartCode TrackPart(ControlRef c, Point start, ControlPartCode part, ControlActionUPP action) {
    SetHilite(c, part);
    if (action) {
        action(c, part);
        if (!ValidControl(c)) return kControlNoPart;
    }
    bool inside = true, up = false;
    while (TakeTrackingInput(&up)) {
        const Point p = ToLocal(c, State().mouse);
        inside = HitPart(c, p) == part;
        SetHilite(c, inside ? part : ControlPartCode(kControlNoPart));
        if (!up && inside && action) {
            action(c, part);
            if (!ValidControl(c)) return kControlNoPart;
        }
        if (up) break;
    }
    (void)start;
    SetHilite(c, kControlNoPart);
    if (!inside) return kControlNoPart;
    if (c->autoToggle) {
        if (c->type == ControlType::CheckBox) SetValueInternal(c, c->value == kControlCheckBoxCheckedValue ? 0 : 1, true);
        else if (c->type == ControlType::RadioButton) SetValueInternal(c, kControlRadioButtonCheckedValue, true);
    }
    return part;
}

int Along(ControlRef c, Point p) { return IsVertical(c) ? p.v : p.h; }

// The thumb of scroll bars and sliders follows the mouse: live, the value
// changes (and the action procedure runs) with every move; otherwise the
// value is set when the mouse goes up.
ControlPartCode TrackThumb(ControlRef c, Point start, ControlActionUPP action) {
    int travelStart, length, thumb;
    ThumbTravel(c, &travelStart, &length, &thumb);
    const Rect t = PartRect(c, kControlIndicatorPart);
    if (EmptyRect(&t)) return kControlNoPart;
    const int thumbOffset = Along(c, Point{t.top, t.left}) - travelStart;
    SetHilite(c, kControlIndicatorPart);
    SInt32 pending = c->value;
    bool up = false;
    while (TakeTrackingInput(&up)) {
        const Point p = ToLocal(c, State().mouse);
        pending = ValueForThumbOffset(c, thumbOffset + Along(c, p) - Along(c, start));
        if (c->liveTracking) {
            const bool changed = SetValueInternal(c, pending, true);
            if (changed && action) {
                action(c, kControlIndicatorPart);
                if (!ValidControl(c)) return kControlNoPart;
            }
        }
        if (up) break;
    }
    if (!c->liveTracking) SetValueInternal(c, pending, false);
    c->hilitePart = kControlNoPart;
    Redraw(c);
    return kControlIndicatorPart;
}

// A press on a slider's track moves the thumb there and then tracks it.
ControlPartCode TrackSliderTrack(ControlRef c, Point start, ControlActionUPP action) {
    int travelStart, length, thumb;
    ThumbTravel(c, &travelStart, &length, &thumb);
    const SInt32 v = ValueForThumbOffset(c, Along(c, start) - travelStart - thumb / 2);
    if (SetValueInternal(c, v, true) && action && c->liveTracking) {
        action(c, kControlIndicatorPart);
        if (!ValidControl(c)) return kControlNoPart;
    }
    return TrackThumb(c, start, action);
}

ControlPartCode TrackPopup(ControlRef c) {
    if (!c->menu) return kControlNoPart;
    const UInt16 count = CountMenuItems(c->menu);
    if (c->checkCurrent)
        for (UInt16 i = 1; i <= count; ++i) CheckMenuItem(c->menu, i, SInt32(i) == c->value);
    SetHilite(c, kControlMenuPart);
    Rect box = c->bounds;
    box.left = short(std::min<int>(box.right, box.left + std::max<SInt16>(0, c->titleWidth)));
    const Point at = ToGlobal(c, Point{box.top, box.left});
    const long chosen = PopUpMenuSelect(c->menu, at.v, at.h, short(std::max<SInt32>(1, c->value)));
    if (!ValidControl(c)) return kControlNoPart;
    const SInt16 item = SInt16(chosen & 0xFFFF);
    c->hilitePart = kControlNoPart;
    if (item > 0) {
        c->value = item;
        if (c->checkCurrent)
            for (UInt16 i = 1; i <= count; ++i) CheckMenuItem(c->menu, i, i == item);
    }
    Redraw(c);
    return item > 0 ? kControlMenuPart : kControlNoPart;
}

ControlPartCode ClickEditText(ControlRef c, Point pt, EventModifiers modifiers) {
    WindowControls* wc = ControlsOf(c->owner, false);
    if (wc && wc->focus != c) MoveFocus(c->owner, c, kControlEditTextPart, false);
    if (!ValidControl(c) || !c->te) return kControlNoPart;
    {
        ControlPort port(c);
        ApplyFont(c);
        TEClick(pt, (modifiers & shiftKey) != 0, c->te);
    }
    Redraw(c);
    return kControlEditTextPart;
}

ControlPartCode ClickListBox(ControlRef c, Point pt, EventModifiers modifiers) {
    WindowControls* wc = ControlsOf(c->owner, false);
    if (wc && wc->focus != c) MoveFocus(c->owner, c, kControlListBoxPart, false);
    if (!ValidControl(c) || !c->list) return kControlNoPart;
    bool dbl;
    {
        ControlPort port(c);
        ApplyFont(c);
        dbl = LClick(pt, modifiers, c->list);
    }
    if (!ValidControl(c)) return kControlNoPart;
    c->doubleClicked = dbl;
    Redraw(c);
    return dbl ? kControlListBoxDoubleClickPart : kControlListBoxPart;
}

ControlPartCode Track(ControlRef c, Point pt, EventModifiers modifiers, ControlActionUPP action) {
    if (!ValidControl(c) || !EffectivelyVisible(c) || ControlTrackingDimmed(c)) return kControlNoPart;
    if (action == kControlUseOwnActionProc) action = c->action;
    if (c->type == ControlType::UserPane && c->trackingProc) return c->trackingProc(c, pt, action);
    const ControlPartCode part = HitPart(c, pt);
    if (part == kControlNoPart) return kControlNoPart;
    switch (c->type) {
    case ControlType::PopupButton: return TrackPopup(c);
    case ControlType::EditText: return ClickEditText(c, pt, modifiers);
    case ControlType::ListBox: return ClickListBox(c, pt, modifiers);
    case ControlType::ScrollBar:
        if (part == kControlIndicatorPart) return TrackThumb(c, pt, action);
        return TrackPart(c, pt, part, action);
    case ControlType::Slider:
        if (part == kControlIndicatorPart) return TrackThumb(c, pt, action);
        return TrackSliderTrack(c, pt, action);
    case ControlType::Icon:
        if (c->dontTrack) return part;
        return TrackPart(c, pt, part, action);
    default:
        return TrackPart(c, pt, part, action);
    }
}

std::vector<ControlRef> FocusOrder(WindowRef w) {
    std::vector<ControlRef> all, out;
    WindowControls* wc = ControlsOf(w, false);
    if (!wc || !wc->root) return out;
    CollectControls(wc->root, &all);
    for (ControlRef c : all)
        if (Focusable(c)) out.push_back(c);
    return out;
}

OSErr StepFocus(WindowRef w, int direction) {
    if (!Valid(w)) return errInvalidWindowRef;
    WindowControls* wc = ControlsOf(w, false);
    if (!wc || !wc->root) return errNoRootControl;
    const std::vector<ControlRef> order = FocusOrder(w);
    if (order.empty()) return noErr;
    const auto it = std::find(order.begin(), order.end(), wc->focus);
    size_t next;
    if (it == order.end()) next = direction > 0 ? 0 : order.size() - 1;
    else next = (size_t(it - order.begin()) + order.size() + size_t(direction > 0 ? 1 : -1)) % order.size();
    ControlRef to = order[next];
    const ControlFocusPart part = direction > 0 ? kControlFocusNextPart : kControlFocusPrevPart;
    return MoveFocus(w, to, to->type == ControlType::UserPane ? part : ControlFocusPart(kControlEditTextPart), true);
}

// ---- Keys

ControlPartCode PasswordKey(ControlRef c, SInt16 charCode) {
    TEPtr te = *c->te;
    const size_t a = size_t(std::clamp<int>(te->selStart, 0, int(c->clearText.size())));
    const size_t b = size_t(std::clamp<int>(te->selEnd, int(a), int(c->clearText.size())));
    const unsigned char ch = UInt8(charCode);
    if (ch == 8) {
        if (a != b) c->clearText.erase(a, b - a);
        else if (a > 0) c->clearText.erase(a - 1, 1);
        TEKey(8, c->te);
    } else if (ch == 0x7F) {
        if (a != b) c->clearText.erase(a, b - a);
        else if (a < c->clearText.size()) c->clearText.erase(a, 1);
        TEKey(0x7F, c->te);
    } else if (ch >= 28 && ch <= 31) {
        TEKey(ch, c->te);
    } else if (ch >= 32) {
        c->clearText.replace(a, b - a, 1, char(ch));
        TEKey(SInt16(0xA5), c->te);
    }
    return kControlEditTextPart;
}

ControlPartCode EditTextKey(ControlRef c, SInt16 keyCode, SInt16 charCode, EventModifiers modifiers) {
    if (!c->te) return kControlNoPart;
    if (c->keyFilter && c->keyFilter(c, &keyCode, &charCode, &modifiers) == kControlKeyFilterBlockKey)
        return kControlNoPart;
    if (!ValidControl(c)) return kControlNoPart;
    ControlPort port(c);
    ApplyFont(c);
    const unsigned char ch = UInt8(charCode);
    const bool arrow = ch >= 28 && ch <= 31;
    if (modifiers & cmdKey) {
        switch (ch | 0x20) {
        case 'a': TESetSelect(0, 32767, c->te); break;
        case 'c': if (!c->password) TECopy(c->te); break;
        case 'x': if (!c->password && !c->locked) TECut(c->te); break;
        case 'v': if (!c->password && !c->locked) TEPaste(c->te); break;
        default: return kControlNoPart;
        }
    } else if (c->locked && !arrow) {
        return kControlNoPart;
    } else if (ch == '\t') {
        return kControlNoPart;  // focus moves are the caller's
    } else if (c->password) {
        PasswordKey(c, charCode);
    } else {
        // TextEdit holds at most 32767 bytes.
        TEPtr te = *c->te;
        const bool grows = ch >= 32 && ch != 0x7F;
        if (!grows || te->teLength - (te->selEnd - te->selStart) < 32767) TEKey(charCode, c->te);
    }
    return kControlEditTextPart;
}

ControlPartCode ListBoxKey(ControlRef c, SInt16 keyCode, SInt16 charCode, EventModifiers modifiers) {
    if (!c->list) return kControlNoPart;
    if (c->keyFilter && c->keyFilter(c, &keyCode, &charCode, &modifiers) == kControlKeyFilterBlockKey)
        return kControlNoPart;
    if (!ValidControl(c)) return kControlNoPart;
    const unsigned char ch = UInt8(charCode);
    if (ch != 30 && ch != 31) return kControlNoPart;
    ListBounds data;
    GetListDataBounds(c->list, &data);
    if (data.bottom <= 0) return kControlListBoxPart;
    Cell cell{0, 0};
    const bool any = LGetSelect(true, &cell, c->list);
    short row = any ? cell.v : short(ch == 30 ? data.bottom : -1);
    row = short(std::clamp<int>(row + (ch == 30 ? -1 : 1), 0, data.bottom - 1));
    ControlPort port(c);
    ApplyFont(c);
    for (Cell k{0, 0}; LGetSelect(true, &k, c->list);) {
        LSetSelect(false, k, c->list);
        if (!LNextCell(true, true, &k, c->list)) break;
    }
    const Cell target{row, short(any ? cell.h : 0)};
    LSetSelect(true, target, c->list);
    LAutoScroll(c->list);
    return kControlListBoxPart;
}

}  // namespace

namespace pv::ui::detail {

bool Focusable(ControlRef c) {
    if (!ValidControl(c) || !EffectivelyVisible(c) || ControlTrackingDimmed(c)) return false;
    switch (c->type) {
    case ControlType::EditText: case ControlType::ListBox: return true;
    case ControlType::UserPane: return (c->features & kControlSupportsFocus) || c->focusProc;
    default: return false;
    }
}

OSErr MoveFocus(WindowRef w, ControlRef to, ControlFocusPart part, bool selectAll) {
    WindowControls* wc = ControlsOf(w, to != nullptr);
    if (!wc) return errInvalidWindowRef;
    ControlRef old = wc->focus;
    if (old == to) {
        if (to && selectAll && to->te) {
            ControlPort port(to);
            TESetSelect(0, 32767, to->te);
            Redraw(to);
        }
        return noErr;
    }
    wc->focus = nullptr;
    if (ValidControl(old)) {
        if (old->te) {
            ControlPort port(old);
            TEDeactivate(old->te);
        }
        if (old->focusProc) old->focusProc(old, kControlFocusNoPart);
        Redraw(old);
    }
    if (!to || !ValidControl(to)) return noErr;
    if (to->type == ControlType::UserPane && to->focusProc && to->focusProc(to, part) == kControlFocusNoPart)
        return noErr;  // the pane refused the focus
    if (!ValidControl(to)) return noErr;
    wc->focus = to;
    if (to->te) {
        ControlPort port(to);
        TEActivate(to->te);
        if (selectAll) TESetSelect(0, 32767, to->te);
    }
    Redraw(to);
    return noErr;
}

}  // namespace pv::ui::detail

// ---- Hit testing

ControlPartCode FindControl(Point pt, WindowRef w, ControlRef* out) {
    if (out) *out = nullptr;
    WindowControls* wc = ControlsOf(w, false);
    if (!wc || !wc->root || !w->visible) return kControlNoPart;
    ControlRef c = FindWithPart(wc->root, pt, true);
    if (!c || ControlTrackingDimmed(c)) return kControlNoPart;
    if (out) *out = c;
    return HitPart(c, pt);
}

ControlRef FindControlUnderMouse(Point pt, WindowRef w, ControlPartCode* outPart) {
    if (outPart) *outPart = kControlNoPart;
    WindowControls* wc = ControlsOf(w, false);
    if (!wc || !wc->root) return nullptr;
    ControlRef c = FindWithPart(wc->root, pt, false);
    if (c && outPart && !ControlTrackingDimmed(c)) *outPart = HitPart(c, pt);
    return c;
}

ControlPartCode TestControl(ControlRef c, Point pt) {
    if (!ValidControl(c) || !EffectivelyVisible(c) || ControlTrackingDimmed(c)) return kControlNoPart;
    return HitPart(c, pt);
}

// ---- Tracking

ControlPartCode TrackControl(ControlRef c, Point start, ControlActionUPP action) {
    return Track(c, start, ValidControl(c) ? State().modifiers : 0, action);
}

ControlPartCode HandleControlClick(ControlRef c, Point where, EventModifiers modifiers, ControlActionUPP action) {
    return Track(c, where, modifiers, action);
}

ControlPartCode HandleControlKey(ControlRef c, SInt16 keyCode, SInt16 charCode, EventModifiers modifiers) {
    if (!ValidControl(c) || !EffectivelyVisible(c) || ControlTrackingDimmed(c)) return kControlNoPart;
    ControlPartCode part = kControlNoPart;
    switch (c->type) {
    case ControlType::EditText: part = EditTextKey(c, keyCode, charCode, modifiers); break;
    case ControlType::ListBox: part = ListBoxKey(c, keyCode, charCode, modifiers); break;
    case ControlType::UserPane:
        if (c->keyDownProc) part = c->keyDownProc(c, keyCode, charCode, SInt16(modifiers));
        break;
    default: break;
    }
    if (ValidControl(c) && part != kControlNoPart) Redraw(c);
    return part;
}

void IdleControls(WindowRef w) {
    WindowControls* wc = ControlsOf(w, false);
    if (!wc || !wc->root) return;
    std::vector<ControlRef> all;
    CollectControls(wc->root, &all);
    for (ControlRef c : all) {
        if (!ValidControl(c) || !EffectivelyVisible(c)) continue;
        if (c->te && wc->focus == c && !ControlTrackingDimmed(c)) {
            ControlPort port(c);
            ApplyFont(c);
            TEIdle(c->te);
            if (RgnHandle rgn = NewRgn()) {
                RectRgn(rgn, &c->bounds);
                QDFlushPortBuffer(GetWindowPort(w), rgn);
                DisposeRgn(rgn);
            }
        } else if (c->type == ControlType::ProgressBar && c->indeterminate && c->animating) {
            pv::ui::StepProgressAnimation(c);
        } else if (c->type == ControlType::UserPane && c->idleProc) {
            c->idleProc(c);
        }
    }
}

// ---- Keyboard focus

OSErr SetKeyboardFocus(WindowRef w, ControlRef c, ControlFocusPart part) {
    if (!Valid(w)) return errInvalidWindowRef;
    if (part == kControlFocusNoPart) return ClearKeyboardFocus(w);
    if (!ValidControl(c) || c->owner != w) return paramErr;
    if (c->type != ControlType::EditText && c->type != ControlType::ListBox &&
        !(c->type == ControlType::UserPane && ((c->features & kControlSupportsFocus) || c->focusProc)))
        return errControlDoesntSupportFocus;
    if (!Focusable(c)) return errControlHiddenOrDisabled;
    return MoveFocus(w, c, part, false);
}

OSErr GetKeyboardFocus(WindowRef w, ControlRef* out) {
    if (out) *out = nullptr;
    if (!Valid(w)) return errInvalidWindowRef;
    WindowControls* wc = ControlsOf(w, false);
    if (out && wc && ValidControl(wc->focus)) *out = wc->focus;
    return noErr;
}

OSErr ClearKeyboardFocus(WindowRef w) {
    if (!Valid(w)) return errInvalidWindowRef;
    if (!ControlsOf(w, false)) return noErr;
    return MoveFocus(w, nullptr, kControlFocusNoPart, false);
}

OSErr AdvanceKeyboardFocus(WindowRef w) { return StepFocus(w, 1); }
OSErr ReverseKeyboardFocus(WindowRef w) { return StepFocus(w, -1); }

// ---- Progress animation

namespace pv::ui {

void StepProgressAnimation(ControlRef c) {
    if (!ValidControl(c) || c->type != ControlType::ProgressBar || !c->indeterminate) return;
    c->phase = (c->phase + 2) % 16;
    Redraw(c);
}

int ProgressAnimationPhase(ControlRef c) {
    if (!ValidControl(c) || c->type != ControlType::ProgressBar || !c->indeterminate) return -1;
    return c->phase;
}

}  // namespace pv::ui

// ---- Driver

namespace pv::ui::driver {

bool ControlPartPoint(ControlRef c, ControlPartCode part, Point* global) {
    if (!ValidControl(c) || !global) return false;
    Rect r = c->bounds;
    if (part != kControlNoPart) {
        r = PartRect(c, part);
        if (EmptyRect(&r)) return false;
    }
    *global = ToGlobal(c, Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)});
    return true;
}

void ClickControl(ControlRef c, ControlPartCode part) {
    Point p;
    if (ControlPartPoint(c, part, &p)) Click(p);
}

OSStatus ChoosePopupItem(ControlRef c, SInt16 item) {
    if (!ValidControl(c) || c->type != ControlType::PopupButton || !c->menu) return paramErr;
    const UInt16 count = CountMenuItems(c->menu);
    if (item < 1 || item > count) return paramErr;
    Point press;
    if (!ControlPartPoint(c, kControlMenuPart, &press)) return paramErr;
    // The menu pops up as PopUpMenuSelect places it: the current item over
    // the menu box's top-left corner (the Menu Manager's own geometry).
    Rect box = c->bounds;
    box.left = short(std::min<int>(box.right, box.left + std::max<SInt16>(0, c->titleWidth)));
    const Point corner = ToGlobal(c, Point{box.top, box.left});
    const int current = pv::ui::detail::ItemOf(c->menu, c->value) ? int(c->value) : 1;
    short offset = 0;
    const std::vector<bool> shown = pv::ui::detail::ShownItems(c->menu);
    for (int i = 1; i < current; ++i) offset = short(offset + pv::ui::detail::ShownItemHeight(c->menu, shown, i));
    const Rect menuBox = PlaceMenu(c->menu, Point{short(corner.v - offset), corner.h});
    const Rect itemRect = ItemRect(c->menu, menuBox, item);
    if (EmptyRect(&itemRect)) return paramErr;
    const Point target{short((itemRect.top + itemRect.bottom) / 2), short((itemRect.left + itemRect.right) / 2)};
    MouseDown(press);
    MoveMouse(target);
    MouseUp(target);
    return noErr;
}

}  // namespace pv::ui::driver
