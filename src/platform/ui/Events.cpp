// Event Manager: the queues, the order in which events are served, the input
// state the application sees, and the hand-over of window, wheel and text
// events to Carbon event handlers.
#include "platform/ui/Events.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/text/TextEncoding.h"
#include "platform/ui/CarbonEvents.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/detail/DisplayHook.h"
#include "platform/ui/detail/WindowServer.h"

using namespace pv::ui::detail;

namespace {

const auto g_start = std::chrono::steady_clock::now();

struct HighLevel {
    EventRecord event;
    std::vector<UInt8> payload;
};

struct Queues {
    std::mutex mutex;
    std::condition_variable posted;
    UInt64 generation = 0;
    std::deque<QueuedInput> input;
    std::deque<EventRecord> os;
    std::deque<HighLevel> high;
    // High-level events a modal loop took and did not serve: back to the
    // queue's front when the main loop asks (ReleaseHeldHighLevelEvents).
    std::deque<HighLevel> held;
    Point lastMouse;  // for PostEvent from any thread
};

Queues& Q() {
    static Queues q;
    return q;
}

std::atomic<bool> g_noSleep{false};
// How many times WaitNextEvent went idle because nothing was queued.
std::atomic<UInt64> g_idleWaits{0};
thread_local std::vector<UInt8> t_lastHighLevel;
// The record of the high-level event the thread took last, and whether it
// has been handed to the Apple Event Manager since.
thread_local EventRecord t_lastHighLevelRecord;
thread_local bool t_lastHighLevelServed = true;

// The display back end, when one is open, and the thread that pumps it (set
// before the back end is published).
std::atomic<const DisplayBackEnd*> g_display{nullptr};
std::thread::id g_displayThread;

void Notify(Queues& q) {
    ++q.generation;
    q.posted.notify_all();
    if (const DisplayBackEnd* d = g_display.load(std::memory_order_acquire)) d->wake();
}

EventModifiers WithButton(EventModifiers m) {
    m &= EventModifiers(~(btnState | activeFlag));
    return State().button ? m : EventModifiers(m | btnState);
}

// Applies a consumed record to the input state (main thread).
void Consume(const EventRecord& e) {
    InputState& s = State();
    s.mouse = e.where;
    s.modifiers = EventModifiers(e.modifiers & ~(btnState | activeFlag));
    const UInt8 code = UInt8((e.message & keyCodeMask) >> 8);
    const bool known = code < 128;  // the key map holds the 128 key codes; unknown keys leave it alone
    switch (e.what) {
    case mouseDown: s.button = true; s.pressedAt = e.where; break;
    case mouseUp: s.button = false; break;
    case keyDown: case autoKey: if (known) s.keys[code >> 3] = UInt8(s.keys[code >> 3] | (1u << (code & 7))); break;
    case keyUp: if (known) s.keys[code >> 3] = UInt8(s.keys[code >> 3] & ~(1u << (code & 7))); break;
    default: break;
    }
    // A press or a key takes the help tag away, whoever takes the event (a
    // text-input handler included).
    if (e.what == mouseDown || e.what == keyDown || e.what == autoKey) pv::ui::detail::HideHelpTag();
    std::lock_guard lock(Q().mutex);
    Q().lastMouse = s.mouse;
}

void DispatchWheel(const QueuedInput& rec) {
    WindowRef w = nullptr;
    FindWindow(rec.event.where, &w);
    if (!w) w = ActiveNonFloatingWindow();
    EventRef e = nullptr;
    if (CreateEvent(nullptr, kEventClassMouse, kEventMouseWheelMoved, 0, 0, &e) != noErr) return;
    const UInt16 axis = rec.wheelAxis;
    const SInt32 delta = rec.wheelDelta;
    const Point where = rec.event.where;
    const UInt32 mods = rec.event.modifiers & ~(btnState | activeFlag);
    SetEventParameter(e, kEventParamMouseWheelAxis, typeMouseWheelAxis, sizeof axis, &axis);
    SetEventParameter(e, kEventParamMouseWheelDelta, typeSInt32, sizeof delta, &delta);
    SetEventParameter(e, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
    SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof mods, &mods);
    if (w) SetEventParameter(e, kEventParamWindowRef, typeWindowRef, sizeof w, &w);
    SendEventToEventTarget(e, w ? GetWindowEventTarget(w) : GetApplicationEventTarget());
    ReleaseEvent(e);
}

// Offers a key to the text-input handlers of the focus window; true when a
// handler took it.
bool DispatchTextInput(const EventRecord& key, const std::u16string& typed) {
    WindowRef w = ActiveNonFloatingWindow();
    EventTargetRef target = w ? GetWindowEventTarget(w) : GetApplicationEventTarget();
    EventRef e = nullptr, raw = nullptr;
    if (CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, 0, 0, &e) != noErr) return false;
    if (CreateEvent(nullptr, kEventClassKeyboard, key.what == keyDown ? kEventRawKeyDown : kEventRawKeyRepeat, 0, 0,
                    &raw) == noErr) {
        const char ch = char(key.message & charCodeMask);
        const UInt32 code = UInt32((key.message & keyCodeMask) >> 8);
        const UInt32 mods = key.modifiers & ~(btnState | activeFlag);
        SetEventParameter(raw, kEventParamKeyMacCharCodes, typeChar, 1, &ch);
        SetEventParameter(raw, kEventParamKeyCode, typeUInt32, sizeof code, &code);
        SetEventParameter(raw, kEventParamKeyModifiers, typeUInt32, sizeof mods, &mods);
        SetEventParameter(e, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof raw, &raw);
        SetEventParameter(e, kEventParamKeyModifiers, typeUInt32, sizeof mods, &mods);
    }
    const std::u16string text =
        typed.empty() ? std::u16string(1, pv::text::MacRomanToUnicode(UInt8(key.message & charCodeMask))) : typed;
    SetEventParameter(e, kEventParamTextInputSendText, typeUnicodeText, UInt32(text.size() * sizeof(UniChar)),
                      text.data());
    const OSStatus status = SendEventToEventTarget(e, target);
    ReleaseEvent(e);
    if (raw) ReleaseEvent(raw);
    return status == noErr;
}

// Finds the next event of the mask; with remove, takes it and hands window,
// wheel and text events to their handlers first.
bool Take(EventMask mask, EventRecord* out, bool remove) {
    Queues& q = Q();
    for (;;) {
        if (mask & activMask) {
            EventRecord e;
            if (PeekActivate(&e)) {
                const bool activate = (e.modifiers & activeFlag) != 0;
                e.when = TickCount();
                e.where = State().mouse;
                e.modifiers = EventModifiers(WithButton(State().modifiers) | (activate ? activeFlag : 0));
                if (!remove) {
                    *out = e;
                    return true;
                }
                PopActivate();
                const auto w = reinterpret_cast<WindowRef>(e.message);
                if (SendWindowEvent(w, activate ? kEventWindowActivated : kEventWindowDeactivated) == noErr) continue;
                *out = e;
                return true;
            }
        }

        QueuedInput rec;
        bool got = false;
        {
            std::lock_guard lock(q.mutex);
            for (std::size_t i = 0; i < q.input.size(); ++i) {
                const QueuedInput& r = q.input[i];
                if (r.move || r.wheel) {
                    if (remove && i == 0) {
                        rec = r;
                        q.input.pop_front();
                        got = true;
                        break;
                    }
                    continue;
                }
                if (mask & (1u << r.event.what)) {
                    rec = r;
                    if (remove) q.input.erase(q.input.begin() + std::ptrdiff_t(i));
                    got = true;
                    break;
                }
            }
        }
        if (got) {
            if (rec.move) {
                Consume(rec.event);
                continue;
            }
            if (rec.wheel) {
                Consume(rec.event);
                pv::ui::detail::HideHelpTag();  // the content under it moves
                DispatchWheel(rec);
                continue;
            }
            if (remove) Consume(rec.event);
            rec.event.modifiers = remove ? WithButton(rec.event.modifiers) : rec.event.modifiers;
            const bool typing = rec.event.what == keyDown || rec.event.what == autoKey;
            // Command keys are commands (the menus' or the focused control's),
            // never typed text: they skip the text-input handlers.
            const bool command = (rec.event.modifiers & cmdKey) != 0;
            if (remove && typing && !command && DispatchTextInput(rec.event, rec.text)) continue;
            // Text that no handler took has no Mac Roman key to stand for it.
            if (remove && typing && !rec.text.empty()) continue;
            *out = rec.event;
            return true;
        }

        if (mask & updateMask) {
            if (WindowRef w = NextUpdateWindow()) {
                EventRecord e;
                e.what = updateEvt;
                e.message = reinterpret_cast<EventMessage>(w);
                e.when = TickCount();
                e.where = State().mouse;
                e.modifiers = WithButton(State().modifiers);
                if (!remove) {
                    *out = e;
                    return true;
                }
                if (SendWindowEvent(w, kEventWindowUpdate) == noErr) {
                    // A handler that took the update but did not draw through
                    // BeginUpdate would otherwise get the same update forever.
                    if (Valid(w) && !w->inUpdate) SetEmptyRgn(w->updateRgn);
                    continue;
                }
                *out = e;
                return true;
            }
        }

        std::lock_guard lock(q.mutex);
        if ((mask & osMask) && !q.os.empty()) {
            *out = q.os.front();
            out->modifiers = WithButton(State().modifiers);
            if (remove) q.os.pop_front();
            return true;
        }
        if ((mask & highLevelEventMask) && !q.high.empty()) {
            *out = q.high.front().event;
            if (remove) {
                t_lastHighLevel = std::move(q.high.front().payload);
                t_lastHighLevelRecord = q.high.front().event;
                t_lastHighLevelServed = false;
                q.high.pop_front();
            }
            return true;
        }
        return false;
    }
}

void NullEvent(EventRecord* e) {
    e->what = nullEvent;
    e->message = 0;
    e->when = TickCount();
    e->where = State().mouse;
    e->modifiers = WithButton(State().modifiers);
}

}  // namespace

namespace pv::ui::detail {

InputState& State() {
    static InputState state;
    return state;
}

void PostInput(const QueuedInput& input) {
    Queues& q = Q();
    std::lock_guard lock(q.mutex);
    q.input.push_back(input);
    if (q.input.back().event.when == 0) q.input.back().event.when = TickCount();
    Notify(q);
}

void SetDisplayBackEnd(const DisplayBackEnd* backEnd) {
    if (backEnd) g_displayThread = std::this_thread::get_id();
    g_display.store(backEnd, std::memory_order_release);
}

const DisplayBackEnd* DisplayHere() {
    const DisplayBackEnd* d = g_display.load(std::memory_order_acquire);
    return d && std::this_thread::get_id() == g_displayThread ? d : nullptr;
}

bool TakeTrackingInput(bool* up) {
    if (const DisplayBackEnd* d = DisplayHere()) {
        // A real press lasts until the hand lets go: show the screen and wait
        // for the next move or the release.
        d->pump(0);
        while (State().button && InputQueueEmpty() && d->buttonDown()) d->pump(50);
    }
    Queues& q = Q();
    QueuedInput rec;
    {
        std::lock_guard lock(q.mutex);
        if (q.input.empty()) return false;
        const QueuedInput& head = q.input.front();
        if (!head.move && !(head.event.what == mouseUp && !head.wheel)) return false;
        rec = head;
        q.input.pop_front();
    }
    Consume(rec.event);
    if (up) *up = !rec.move;
    return true;
}

bool TakeMenuInput(QueuedInput* out) {
    Queues& q = Q();
    auto othersWaiting = [&] {
        std::lock_guard lock(q.mutex);
        return !q.os.empty() || !q.high.empty();
    };
    if (const DisplayBackEnd* d = DisplayHere()) {
        d->pump(0);
        while (InputQueueEmpty() && !othersWaiting()) d->pump(50);
    }
    QueuedInput rec;
    {
        std::lock_guard lock(q.mutex);
        if (q.input.empty()) return false;
        rec = q.input.front();
        q.input.pop_front();
    }
    Consume(rec.event);
    if (out) *out = rec;
    return true;
}

bool InputQueueEmpty() {
    std::lock_guard lock(Q().mutex);
    return Q().input.empty();
}

void ResetEvents() {
    Queues& q = Q();
    {
        std::lock_guard lock(q.mutex);
        q.input.clear();
        q.os.clear();
        q.high.clear();
        q.held.clear();
        q.lastMouse = Point{};
        Notify(q);
    }
    State() = InputState{};
    t_lastHighLevel.clear();
    t_lastHighLevelServed = true;
}

UInt64 IdleWaits() { return g_idleWaits.load(std::memory_order_relaxed); }

}  // namespace pv::ui::detail

// ---- Queue calls

Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleepTicks, RgnHandle mouseRgn) {
    (void)mouseRgn;  // mouse-moved events are not generated: moves only update the position
    EventRecord scratch;
    if (!event) event = &scratch;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(UInt64(sleepTicks) * 1000000 / 60);
    for (;;) {
        FlushScreen();
        const DisplayBackEnd* display = DisplayHere();
        if (display) display->pump(0);
        UInt64 seen;
        {
            std::lock_guard lock(Q().mutex);
            seen = Q().generation;
        }
        if (Take(mask, event, true)) return true;
        pv::ui::detail::HelpTagIdle();
        FlushScreen();  // a tag that came or went is on the screen at once
        const auto now = std::chrono::steady_clock::now();
        if (g_noSleep || sleepTicks == 0 || now >= deadline) break;
        g_idleWaits.fetch_add(1, std::memory_order_relaxed);
        if (display) {
            // Host input and posts from other threads both end the wait; it
            // is cut into slices so that a lost wake-up costs little.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
            display->pump(int(left < 250 ? left : 250));
            continue;
        }
        std::unique_lock lock(Q().mutex);
        Q().posted.wait_until(lock, deadline, [&] { return Q().generation != seen; });
        if (Q().generation == seen) break;
    }
    NullEvent(event);
    return false;
}

Boolean GetNextEvent(EventMask mask, EventRecord* event) {
    EventRecord scratch;
    if (!event) event = &scratch;
    FlushScreen();
    if (const DisplayBackEnd* display = DisplayHere()) display->pump(0);
    if (Take(mask, event, true)) return true;
    NullEvent(event);
    return false;
}

Boolean EventAvail(EventMask mask, EventRecord* event) {
    EventRecord scratch;
    if (!event) event = &scratch;
    if (const DisplayBackEnd* display = DisplayHere()) display->pump(0);
    if (Take(mask, event, false)) return true;
    NullEvent(event);
    return false;
}

OSErr PostEvent(EventKind eventNum, EventMessage eventMsg) {
    Queues& q = Q();
    EventRecord e;
    e.what = eventNum;
    e.message = eventMsg;
    e.when = TickCount();
    std::lock_guard lock(q.mutex);
    e.where = q.lastMouse;
    switch (eventNum) {
    case mouseDown: case mouseUp: case keyDown: case keyUp: case autoKey: case diskEvt:
        q.input.push_back(QueuedInput{e});
        break;
    case osEvt:
        q.os.push_back(e);
        break;
    default:
        return 1;  // evtNotEnb: this kind cannot be posted
    }
    Notify(q);
    return noErr;
}

void FlushEvents(EventMask whichMask, EventMask stopMask) {
    Queues& q = Q();
    std::lock_guard lock(q.mutex);
    const bool mouse = (whichMask & mDownMask) && (whichMask & mUpMask);
    for (auto it = q.input.begin(); it != q.input.end();) {
        if (!it->move && !it->wheel && (stopMask & (1u << it->event.what))) break;
        const bool drop = (it->move || it->wheel) ? mouse : (whichMask & (1u << it->event.what)) != 0;
        it = drop ? q.input.erase(it) : it + 1;
    }
    if ((whichMask & osMask) && !(stopMask & osMask)) q.os.clear();
}

// ---- Time, mouse and keys

UInt32 TickCount() {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - g_start);
    return UInt32(UInt64(us.count()) * 60 / 1000000);
}

void GetMouse(Point* mouseLoc) {
    if (!mouseLoc) return;
    *mouseLoc = State().mouse;
    GlobalToLocal(mouseLoc);
}

Boolean Button() {
    // With a display the button is the hand's, even while its release still
    // waits in the queue.
    if (const DisplayBackEnd* display = DisplayHere()) {
        display->pump(0);
        return display->buttonDown();
    }
    return State().button;
}

namespace {
// Takes one queued mouse move (the tracking loops of the application see each
// position); a mouse-up is taken only when takeUp. Returns whether the button
// is still held from the original press. Headless, with nothing more queued
// the press counts as over, so a loop never waits for input that cannot come;
// with a display it lasts while the hand holds the button (a loop without
// moves is paced by a short wait for input).
bool TrackStep(bool takeUp) {
    if (!State().button) return false;
    const DisplayBackEnd* display = DisplayHere();
    if (display) {
        display->pump(0);
        if (InputQueueEmpty() && display->buttonDown()) display->pump(16);
    }
    Queues& q = Q();
    QueuedInput rec;
    {
        std::lock_guard lock(q.mutex);
        if (q.input.empty()) return display && display->buttonDown();
        const QueuedInput& head = q.input.front();
        if (head.move) {
            rec = head;
            q.input.pop_front();
        } else if (takeUp && head.event.what == mouseUp && !head.wheel) {
            rec = head;
            q.input.pop_front();
        } else {
            return false;
        }
    }
    Consume(rec.event);
    return rec.move;
}
}  // namespace

Boolean StillDown() { return TrackStep(false); }
Boolean WaitMouseUp() { return TrackStep(true); }

void GetKeys(KeyMap theKeys) {
    if (theKeys) std::memcpy(theKeys, State().keys, sizeof State().keys);
}

UInt32 GetCurrentKeyModifiers() {
    return State().modifiers & (cmdKey | shiftKey | alphaLock | optionKey | controlKey | rightShiftKey |
                                rightOptionKey | rightControlKey);
}

UInt32 GetDblTime() { return 30; }
UInt32 GetCaretTime() { return 32; }

namespace pv::ui {

UInt8 KeyCodeForChar(unsigned char ch) {
    static constexpr char kBase[] = "asdfhgzxcv\x01" "bqweryt123465=97-80]ou[ip\rlj'k;\\,/nm.\t `";
    static constexpr char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    static constexpr char kUnshifted[] = "1234567890-=[]\\;',./`";
    switch (ch) {
    case 3: return kVKEnter;
    case 8: return kVKDelete;
    case 27: return kVKEscape;
    case 127: return kVKForwardDelete;
    case 28: return kVKLeftArrow;
    case 29: return kVKRightArrow;
    case 30: return kVKUpArrow;
    case 31: return kVKDownArrow;
    case 10: return kVKReturn;
    default: break;
    }
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<unsigned char>(ch - 'A' + 'a');
    if (const char* s = std::strchr(kShifted, ch); s && ch) ch = static_cast<unsigned char>(kUnshifted[s - kShifted]);
    if (ch == 0 || ch == 1) return kVKUnknown;
    const char* at = std::strchr(kBase, ch);
    return at ? UInt8(at - kBase) : UInt8(kVKUnknown);
}

EventModifiers ModifiersFromHost(const HostModifiers& host) {
    EventModifiers m = 0;
    if (host.ctrl) m |= cmdKey;
    if (host.alt) m |= optionKey;
    if (host.shift) m |= shiftKey;
    if (host.capsLock) m |= alphaLock;
    if (host.rightButton || host.super) m |= controlKey;
    return m;
}

void PostHighLevelEvent(UInt32 eventClass, UInt32 eventID, std::vector<UInt8> payload) {
    Queues& q = Q();
    HighLevel h;
    h.event.what = kHighLevelEvent;
    h.event.message = eventClass;
    h.event.where = Point{short(eventID >> 16), short(eventID & 0xFFFF)};
    h.event.when = TickCount();
    h.payload = std::move(payload);
    std::lock_guard lock(q.mutex);
    q.high.push_back(std::move(h));
    Notify(q);
}

const std::vector<UInt8>& LastHighLevelEventData() { return t_lastHighLevel; }

void NoteHighLevelEventServed() { t_lastHighLevelServed = true; }

bool HoldUnservedHighLevelEvent() {
    if (t_lastHighLevelServed) return false;
    t_lastHighLevelServed = true;
    Queues& q = Q();
    HighLevel h;
    h.event = t_lastHighLevelRecord;
    h.payload = std::move(t_lastHighLevel);
    t_lastHighLevel.clear();
    std::lock_guard lock(q.mutex);
    q.held.push_back(std::move(h));
    return true;
}

std::size_t ReleaseHeldHighLevelEvents() {
    Queues& q = Q();
    std::lock_guard lock(q.mutex);
    const std::size_t n = q.held.size();
    if (n == 0) return 0;
    // Before what came later, in the order they came.
    q.high.insert(q.high.begin(), std::make_move_iterator(q.held.begin()), std::make_move_iterator(q.held.end()));
    q.held.clear();
    Notify(q);
    return n;
}

std::size_t HeldHighLevelEventCount() {
    std::lock_guard lock(Q().mutex);
    return Q().held.size();
}

void PostSuspendResume(bool resume) {
    PostEvent(osEvt, (EventMessage(suspendResumeMessage) << 24) | (resume ? EventMessage(resumeFlag) : 0ul));
}

void SetSleepDisabled(bool disabled) { g_noSleep = disabled; }
bool SleepDisabled() { return g_noSleep; }

}  // namespace pv::ui
