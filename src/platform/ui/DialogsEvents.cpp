// Dialog Manager events: the modal loop of ModalDialog and the alerts, the
// modeless calls DialogSelect and IsDialogEvent, the standard filter, and the
// test driver's calls (clicks on items, preset answers, alert captures).

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <thread>

#include "platform/ui/Cursors.h"
#include "platform/ui/DialogsInternal.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"

namespace pv::ui::detail {
namespace {

constexpr unsigned char kReturn = 13;
constexpr unsigned char kEnter = 3;
constexpr unsigned char kEscape = 27;
constexpr unsigned char kTab = 9;
constexpr UInt32 kFlashTicks = 8;

struct ModalState {
    std::deque<DialogItemIndex> answers;
    std::string capturePath;
    bool waitForInput = false;
    std::function<void(DialogRef)> answerObserver;
};
// PIXVANE_HEADLESS_ANSWERS (item numbers separated by commas) gives a
// program run without a screen its first answers, as AnswerNextModal does in
// a test of its own process: the tests that start the program use it to agree
// to a question no one could answer there.
ModalState& M() {
    static ModalState m = [] {
        ModalState s;
        if (const char* list = std::getenv("PIXVANE_HEADLESS_ANSWERS")) {
            for (const char* p = list; *p;) {
                char* end = nullptr;
                const long item = std::strtol(p, &end, 10);
                if (end == p) break;
                if (item > 0 && item < 0x7FFF) s.answers.push_back(DialogItemIndex(item));
                p = *end == ',' ? end + 1 : end;
            }
        }
        return s;
    }();
    return m;
}

DialogItemIndex Kind(const DialogItem& it) { return DialogItemIndex(it.type & ~kItemDisableBit); }

// An item a key or an answer can hit: present, shown, enabled, and its
// control active and enabled.
bool Usable(DialogRef d, DialogItemIndex itemNo) {
    const DialogData* data = DataOf(d);
    if (!data || itemNo < 1 || static_cast<std::size_t>(itemNo) > data->items.size()) return false;
    const DialogItem& it = data->items[itemNo - 1];
    if (it.hidden || (it.type & kItemDisableBit)) return false;
    return !it.control || (IsControlActive(it.control) && IsControlEnabled(it.control));
}

// Shows a button pressed for a moment, as a key press on it does.
void Flash(DialogRef d, DialogItemIndex itemNo) {
    const DialogData* data = DataOf(d);
    if (!data || itemNo < 1 || static_cast<std::size_t>(itemNo) > data->items.size()) return;
    ControlRef c = data->items[itemNo - 1].control;
    if (!c || Kind(data->items[itemNo - 1]) != kButtonDialogItem) return;
    HiliteControl(c, kControlButtonPart);
    if (M().waitForInput) {
        UpdateScreen();
        std::this_thread::sleep_for(std::chrono::milliseconds(kFlashTicks * 1000 / 60));
    }
    HiliteControl(c, kControlNoPart);
}

int ItemOfControl(const DialogData* data, ControlRef c) {
    if (!data || !c) return -1;
    for (std::size_t i = 0; i < data->items.size(); ++i)
        if (data->items[i].control == c) return int(i);
    return -1;
}

// The item Escape presses when the dialog names no cancel item: its button
// titled Cancel, else one titled Done or Close, else, in an alert, its only
// button (an alert with OK alone goes away with Escape, as on every desktop).
DialogItemIndex EscapeItem(DialogRef d) {
    const DialogData* data = DataOf(d);
    if (!data) return 0;
    auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    DialogItemIndex cancel = 0, done = 0, only = 0;
    int buttons = 0;
    for (std::size_t i = 0; i < data->items.size(); ++i) {
        const DialogItem& it = data->items[i];
        if ((it.type & ~kItemDisableBit) != kButtonDialogItem) continue;
        const DialogItemIndex index = DialogItemIndex(i + 1);
        if (!Usable(d, index)) continue;
        ++buttons;
        only = index;
        const std::string text = lower(it.text);
        if (text == "cancel" && !cancel) cancel = index;
        if ((text == "done" || text == "close") && !done) done = index;
    }
    if (cancel) return cancel;
    if (done) return done;
    return data->alert && buttons == 1 ? only : DialogItemIndex(0);
}

// Return/Enter and Escape/Command-period on the default and cancel items.
// With `swallow` these keys are taken (item 0) even when their item cannot
// be hit, so that they never reach an edit text.
bool StandardKeys(DialogRef d, const EventRecord& ev, DialogItemIndex* itemHit, bool swallow) {
    if (ev.what != keyDown && ev.what != autoKey) return false;
    const DialogData* data = DataOf(d);
    if (!data) return false;
    const unsigned char ch = static_cast<unsigned char>(ev.message & charCodeMask);
    DialogItemIndex item = 0;
    if (ch == kReturn || ch == kEnter)
        item = data->defaultItem;
    else if (ch == kEscape || ((ev.modifiers & cmdKey) && ch == '.'))
        item = data->cancelItem != 0 ? data->cancelItem : EscapeItem(d);
    else
        return false;
    if (!Usable(d, item)) {
        *itemHit = 0;
        return swallow;
    }
    Flash(d, item);
    *itemHit = item;
    return true;
}

// I-beam over edit texts while the dialog tracks the cursor.
void TrackCursor(DialogRef d) {
    DialogData* data = DataOf(d);
    if (!data || !data->tracksCursor) return;
    Point mouse = State().mouse;
    mouse.h = short(mouse.h - d->content.left);
    mouse.v = short(mouse.v - d->content.top);
    bool overEdit = false;
    for (const DialogItem& it : data->items)
        if (!it.hidden && Kind(it) == kEditTextDialogItem && PtInRect(mouse, &it.box)) overEdit = true;
    if (overEdit != data->iBeamShown) {
        SetThemeCursor(overEdit ? kThemeIBeamCursor : kThemeArrowCursor);
        data->iBeamShown = overEdit;
    }
}

void DrawUpdate(DialogRef d) {
    BeginUpdate(d);
    DrawDialogContents(d);
    EndUpdate(d);
}

// A click in the dialog's content (local point): tracks the item's control
// and tells whether an enabled item was hit.
bool ClickItem(DialogRef d, Point pt, EventModifiers modifiers, DialogItemIndex* itemHit) {
    const DialogItemIndexZeroBased found = FindDialogItem(d, pt);
    if (found < 0) {
        // Controls the application added beside the items still work.
        ControlRef c = nullptr;
        if (FindControl(pt, d, &c) != kControlNoPart && c) HandleControlClick(c, pt, modifiers, kControlUseOwnActionProc);
        return false;
    }
    const DialogItemIndex itemNo = DialogItemIndex(found + 1);
    DialogData* data = DataOf(d);
    const DialogItem it = data->items[found];
    const bool enabled = !(it.type & kItemDisableBit);
    switch (Kind(it)) {
        case kButtonDialogItem:
        case kCheckBoxDialogItem:
        case kRadioButtonDialogItem:
        case kResourceControlDialogItem: {
            if (!it.control) return false;
            const ControlPartCode part = HandleControlClick(it.control, pt, modifiers, kControlUseOwnActionProc);
            if (!enabled || part == kControlNoPart) return false;
            break;
        }
        case kEditTextDialogItem:
            if (it.control) HandleControlClick(it.control, pt, modifiers, kControlUseOwnActionProc);
            if (!enabled) return false;
            break;
        default:
            // User items, static texts, icons and pictures answer at once;
            // whoever asked for them follows the mouse.
            if (!enabled) return false;
            break;
    }
    *itemHit = itemNo;
    return true;
}

// Keys other than the default and cancel keys: Tab moves the focus, others
// go to the focused control; typing into an enabled edit text hits it.
bool KeyToItems(DialogRef d, const EventRecord& ev, DialogItemIndex* itemHit) {
    const unsigned char ch = static_cast<unsigned char>(ev.message & charCodeMask);
    if (ev.modifiers & cmdKey) {
        // Command-A selects the whole text of the focused field.
        const DialogItemIndex focus = GetDialogKeyboardFocusItem(d);
        if ((ch == 'a' || ch == 'A') && focus > 0) SelectDialogItemText(d, focus, 0, 32767);
        return false;
    }
    if (ch == kTab) {
        if (ev.modifiers & shiftKey)
            ReverseKeyboardFocus(d);
        else
            AdvanceKeyboardFocus(d);
        const DialogItemIndex focus = GetDialogKeyboardFocusItem(d);
        if (focus > 0) SelectDialogItemText(d, focus, 0, 32767);
        return false;
    }
    ControlRef focus = nullptr;
    if (GetKeyboardFocus(d, &focus) != noErr || !focus) return false;
    HandleControlKey(focus, SInt16((ev.message & keyCodeMask) >> 8), SInt16(ch), ev.modifiers);
    const DialogData* data = DataOf(d);
    const int index = ItemOfControl(data, focus);
    if (index < 0 || (data->items[index].type & kItemDisableBit)) return false;
    *itemHit = DialogItemIndex(index + 1);
    return true;
}

// The standard handling of one event of dialog d. Modal use adds the default
// and cancel keys and dragging of movable dialogs.
bool HandleDialogEvent(DialogRef d, const EventRecord& ev, DialogItemIndex* itemHit, bool modal) {
    *itemHit = 0;
    switch (ev.what) {
        case mouseDown: {
            WindowRef w = nullptr;
            const WindowPartCode part = FindWindow(ev.where, &w);
            if (w != d) return false;
            if (part == inDrag) {
                Rect limit = ScreenBounds();
                DragWindow(d, ev.where, &limit);
                return false;
            }
            if (part != inContent) return false;
            if (!modal && w != FrontNonFloatingWindow()) {
                SelectWindow(d);
                return false;
            }
            Point pt = ev.where;
            pt.h = short(pt.h - d->content.left);
            pt.v = short(pt.v - d->content.top);
            return ClickItem(d, pt, ev.modifiers, itemHit);
        }
        case keyDown:
        case autoKey:
            if (modal && StandardKeys(d, ev, itemHit, true)) return true;
            return KeyToItems(d, ev, itemHit);
        case updateEvt:
            if (reinterpret_cast<WindowRef>(ev.message) == d) DrawUpdate(d);
            return false;
        case activateEvt:
            if (reinterpret_cast<WindowRef>(ev.message) == d) {
                ControlRef root = nullptr;
                if (GetRootControl(d, &root) == noErr && root) {
                    if (ev.modifiers & activeFlag)
                        ActivateControl(root);
                    else
                        DeactivateControl(root);
                }
            }
            return false;
        case nullEvent:
            IdleControls(d);
            TrackCursor(d);
            return false;
        default: return false;
    }
}

// The dialog the modal calls work on: the front visible dialog.
DialogRef FrontDialog() {
    for (WindowRef w : WindowOrder())
        if (w->visible && DataOf(w)) return w;
    for (WindowRef w : WindowOrder())
        if (DataOf(w)) return w;
    return nullptr;
}

DialogItemIndex HeadlessAnswer(DialogRef d) {
    if (M().answerObserver) {
        // A copy: the observer may replace itself.
        const std::function<void(DialogRef)> observer = M().answerObserver;
        observer(d);
    }
    const DialogData* data = DataOf(d);
    if (!data) return 0;
    DialogItemIndex item = data->defaultItem > 0 ? data->defaultItem : DialogItemIndex(kStdOkItemIndex);
    if (!M().answers.empty()) {
        item = M().answers.front();
        M().answers.pop_front();
        if (data->alert) WriteErrorLine(data->logLine);
        return item;
    }
    if (data->alert)
        WriteErrorLine(data->logLine);
    else
        WriteErrorLine("[PV] Dialog " + std::to_string(data->resourceID) + ": no input, item " +
                       std::to_string(item));
    return item;
}

}  // namespace

DialogItemIndex RunModal(DialogRef d, ModalFilterUPP filter) {
    bool maskOtherUpdates = false;
    for (;;) {
        // What the pass drew (the filter, an item's handling, a made-up
        // update) reaches the screen when the pass ends, also when the
        // caller goes on working before it asks for the next event.
        struct PassEnd {
            ~PassEnd() { FlushScreen(); }
        } passEnd;
        DialogData* data = DataOf(d);
        if (!data) return 0;  // disposed by the filter
        const bool alert = data->alert;
        EventRecord ev;
        if (maskOtherUpdates && !EmptyRgn(d->updateRgn)) {
            // Other windows' updates are masked (nobody draws them), so the
            // dialog's own update is made here.
            ev.what = updateEvt;
            ev.message = reinterpret_cast<EventMessage>(d);
            ev.when = TickCount();
            ev.where = State().mouse;
        } else {
            const EventMask mask = maskOtherUpdates ? EventMask(everyEvent & ~updateMask) : EventMask(everyEvent);
            WaitNextEvent(mask, &ev, M().waitForInput ? 6 : 0, nullptr);
        }
        DialogItemIndex item = 0;
        const bool filtered = filter && filter(d, &ev, &item);
        // A high-level event the filter did not serve waits for the main loop.
        if (ev.what == kHighLevelEvent) HoldUnservedHighLevelEvent();
        if (filtered) {
            if (!alert || item > 0) return item;
            continue;
        }
        if (!DataOf(d)) return item;
        if (ev.what == updateEvt && reinterpret_cast<WindowRef>(ev.message) != d) {
            // Left for the filter; when it did not draw the window, its
            // update would come back before every null event.
            WindowRef other = reinterpret_cast<WindowRef>(ev.message);
            if (Valid(other) && !EmptyRgn(other->updateRgn)) maskOtherUpdates = true;
            continue;
        }
        if (HandleDialogEvent(d, ev, &item, true) && item > 0) return item;
        if (ev.what == nullEvent && !M().waitForInput && InputQueueEmpty()) return HeadlessAnswer(d);
    }
}

void TakeAlertCapture() {
    if (M().capturePath.empty()) return;
    const std::string path = M().capturePath;
    M().capturePath.clear();
    WriteScreenPPM(path.c_str());
}

void ResetModalState() {
    M().answers.clear();
    M().capturePath.clear();
    M().answerObserver = nullptr;
}

}  // namespace pv::ui::detail

using namespace pv::ui::detail;

Boolean IsDialogEvent(const EventRecord* theEvent) {
    if (!theEvent) return false;
    switch (theEvent->what) {
        case updateEvt:
        case activateEvt: return DataOf(reinterpret_cast<WindowRef>(theEvent->message)) != nullptr;
        case mouseDown: {
            WindowRef w = nullptr;
            return FindWindow(theEvent->where, &w) == inContent && DataOf(w);
        }
        default: return DataOf(FrontNonFloatingWindow()) != nullptr;
    }
}

Boolean DialogSelect(const EventRecord* theEvent, DialogRef* theDialog, DialogItemIndex* itemHit) {
    if (theDialog) *theDialog = nullptr;
    if (itemHit) *itemHit = 0;
    if (!theEvent) return false;
    DialogRef d = nullptr;
    switch (theEvent->what) {
        case updateEvt:
        case activateEvt: d = reinterpret_cast<WindowRef>(theEvent->message); break;
        case mouseDown: FindWindow(theEvent->where, &d); break;
        default: d = FrontNonFloatingWindow(); break;
    }
    if (!DataOf(d)) return false;
    if (theDialog) *theDialog = d;
    DialogItemIndex item = 0;
    const bool hit = HandleDialogEvent(d, *theEvent, &item, false) && item > 0;
    if (itemHit) *itemHit = hit ? item : 0;
    return hit;
}

void ModalDialog(ModalFilterUPP modalFilter, DialogItemIndex* itemHit) {
    DialogItemIndex scratch = 0;
    if (!itemHit) itemHit = &scratch;
    *itemHit = 0;
    DialogRef d = FrontDialog();
    if (!d) return;
    *itemHit = RunModal(d, modalFilter);
}

Boolean StdFilterProc(DialogRef theDialog, EventRecord* event, DialogItemIndex* itemHit) {
    if (!event || !itemHit || !DataOf(theDialog)) return false;
    if (event->what == nullEvent) TrackCursor(theDialog);
    return StandardKeys(theDialog, *event, itemHit, false);
}

OSErr GetStdFilterProc(ModalFilterUPP* theProc) {
    if (!theProc) return paramErr;
    *theProc = StdFilterProc;
    return noErr;
}

namespace pv::ui {

void SetDialogsWaitForInput(bool wait) { M().waitForInput = wait; }
bool DialogsWaitForInput() { return M().waitForInput; }

bool ModalAnswersAtOnce() {
    return !M().waitForInput && InputQueueEmpty() && M().answers.empty() && M().capturePath.empty();
}

}  // namespace pv::ui

namespace pv::ui::driver {

void ClickDialogItem(DialogRef dialog, DialogItemIndex item) {
    const DialogData* data = DataOf(dialog);
    if (!data || item < 1 || static_cast<std::size_t>(item) > data->items.size()) return;
    const Rect& box = data->items[item - 1].box;
    Point p;
    p.h = short(dialog->content.left + (box.left + box.right) / 2);
    p.v = short(dialog->content.top + (box.top + box.bottom) / 2);
    Click(p);
}

void AnswerNextModal(DialogItemIndex item) { M().answers.push_back(item); }

void CaptureNextAlert(const char* ppmPath) { M().capturePath = ppmPath ? ppmPath : ""; }

void SetHeadlessAnswerObserver(std::function<void(DialogRef)> observer) { M().answerObserver = std::move(observer); }

}  // namespace pv::ui::driver
