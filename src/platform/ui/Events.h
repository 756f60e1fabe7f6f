// Event Manager stand-in: the event record, event kinds and masks, modifier
// bits, the per-process event queue with WaitNextEvent, and the mouse and key
// state as the application sees it.
//
// Low-level events (mouse, keys) are served in the order they were posted;
// activate events come before them, update events after them (generated
// from the windows' update regions, front to back), then operating-system
// events, then high-level events, then the null event (Inside Macintosh:
// Macintosh Toolbox Essentials, chapter 2).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

using EventKind = UInt16;
using EventMask = UInt16;
using EventModifiers = UInt16;
// Wide enough for a window reference in update and activate events.
using EventMessage = unsigned long;

enum : EventKind {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    diskEvt = 7,
    activateEvt = 8,
    osEvt = 15,
    kHighLevelEvent = 23,
};

enum : EventMask {
    mDownMask = 1 << mouseDown,
    mUpMask = 1 << mouseUp,
    keyDownMask = 1 << keyDown,
    keyUpMask = 1 << keyUp,
    autoKeyMask = 1 << autoKey,
    updateMask = 1 << updateEvt,
    diskMask = 1 << diskEvt,
    activMask = 1 << activateEvt,
    highLevelEventMask = 0x0400,
    osMask = 1 << osEvt,
    everyEvent = 0xFFFF,
};

// Modifier bits of EventRecord.modifiers.
enum : EventModifiers {
    activeFlag = 1 << 0,     // activate (set) or deactivate (clear)
    btnState = 1 << 7,       // set while the mouse button is UP
    cmdKey = 1 << 8,
    shiftKey = 1 << 9,
    alphaLock = 1 << 10,
    optionKey = 1 << 11,
    controlKey = 1 << 12,
    rightShiftKey = 1 << 13,
    rightOptionKey = 1 << 14,
    rightControlKey = 1 << 15,
};

// Parts of the message of key events.
enum : UInt32 { charCodeMask = 0x000000FF, keyCodeMask = 0x0000FF00 };

// Operating-system events: the message's top byte says which.
enum : UInt32 {
    osEvtMessageMask = 0xFF000000,
    suspendResumeMessage = 0x01,
    mouseMovedMessage = 0xFA,
    resumeFlag = 1,
    convertClipboardFlag = 2,
};

struct EventRecord {
    EventKind what = nullEvent;
    EventMessage message = 0;
    UInt32 when = 0;
    Point where;  // global
    EventModifiers modifiers = 0;
};

using KeyMap = UInt32[4];  // bit n of the 128 key codes, as the toolbox numbers them

// ---- Event queue
Boolean WaitNextEvent(EventMask mask, EventRecord* event, UInt32 sleepTicks, RgnHandle mouseRgn);
Boolean GetNextEvent(EventMask mask, EventRecord* event);
Boolean EventAvail(EventMask mask, EventRecord* event);
// Posts a low-level event (mouse, key, disk, application) or an operating-system
// event at the current mouse position. Safe from any thread.
OSErr PostEvent(EventKind eventNum, EventMessage eventMsg);
// Removes the queued low-level and operating-system events of whatMask up to
// the first event of stopMask.
void FlushEvents(EventMask whichMask, EventMask stopMask);

// ---- Time, mouse and keys
UInt32 TickCount();                   // ticks of 1/60 s since the process started
void GetMouse(Point* mouseLoc);       // local to the current port
Boolean Button();
Boolean StillDown();
Boolean WaitMouseUp();
void GetKeys(KeyMap theKeys);
UInt32 GetCurrentKeyModifiers();      // the modifier bits now held
UInt32 GetDblTime();
UInt32 GetCaretTime();

namespace pv::ui {

// Mac key codes of the keys the application names.
enum : UInt8 {
    kVKReturn = 0x24, kVKTab = 0x30, kVKSpace = 0x31, kVKDelete = 0x33, kVKEscape = 0x35,
    kVKCommand = 0x37, kVKShift = 0x38, kVKCapsLock = 0x39, kVKOption = 0x3A, kVKControl = 0x3B,
    kVKEnter = 0x4C, kVKHome = 0x73, kVKPageUp = 0x74, kVKForwardDelete = 0x75, kVKEnd = 0x77,
    kVKPageDown = 0x79, kVKLeftArrow = 0x7B, kVKRightArrow = 0x7C, kVKDownArrow = 0x7D, kVKUpArrow = 0x7E,
    kVKUnknown = 0xFF,
};
// The key code of the key that types the character (letters in either case,
// digits, punctuation, Return, Tab, Enter, Escape, Delete, space and the
// arrow characters 28 to 31); kVKUnknown for others.
UInt8 KeyCodeForChar(unsigned char ch);

// The mapping of a host keyboard and mouse onto the toolbox's modifiers, in
// one place: Command is Ctrl, Option is Alt, Shift is Shift, Caps Lock is
// Caps Lock, the Super (Windows) key is Control, and a click of the right
// (secondary) button is a Control-click.
struct HostModifiers {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool capsLock = false;
    bool rightButton = false;
    bool super = false;  // the Super (Windows) key: the Mac's Control key
};
EventModifiers ModifiersFromHost(const HostModifiers& host);

// High-level events: a class, an id and opaque bytes for the Apple Event
// layer. Safe from any thread. The record WaitNextEvent returns has message =
// event class and where = the id split as (v = high 16 bits, h = low 16 bits).
void PostHighLevelEvent(UInt32 eventClass, UInt32 eventID, std::vector<UInt8> payload);
// The bytes of the high-level event the calling thread received last.
const std::vector<UInt8>& LastHighLevelEventData();
// Events that arrive while a modal loop waits for the user are not lost.
// AEProcessAppleEvent notes that the high-level event taken last was served;
// a modal loop that took one and did not serve it (an alert's filter, the
// file dialogs) holds it with HoldUnservedHighLevelEvent (true when it held
// one). The main loop puts the held events back at the queue's front, in
// their order, with ReleaseHeldHighLevelEvents (their number) before it asks
// for its next event, so they are handled once the dialog has closed.
void NoteHighLevelEventServed();
bool HoldUnservedHighLevelEvent();
std::size_t ReleaseHeldHighLevelEvents();
std::size_t HeldHighLevelEventCount();
// Suspend (resume = false) or resume as an operating-system event.
void PostSuspendResume(bool resume);
// Test mode: WaitNextEvent returns at once instead of sleeping when nothing
// is queued.
void SetSleepDisabled(bool disabled);
bool SleepDisabled();

namespace detail {
// One record of the input queue. Mouse moves only update the mouse position
// when they are consumed; they never reach the application as events.
struct QueuedInput {
    EventRecord event;
    bool move = false;
    bool wheel = false;
    SInt32 wheelDelta = 0;
    UInt16 wheelAxis = 1;
    // A key that typed a character Mac Roman lacks: its text (UTF-16) goes
    // to the text-input handlers, and the record (char code 0) is dropped
    // when none takes it.
    std::u16string text;
};
// Appends to the low-level queue (any thread) and wakes a waiting WaitNextEvent.
void PostInput(const QueuedInput& input);
// The consumed input state: mouse position (global), button, modifiers, keys.
struct InputState {
    Point mouse;
    bool button = false;
    Point pressedAt;  // where the last press was
    EventModifiers modifiers = 0;
    UInt8 keys[16] = {};  // key code k is bit (k & 7) of byte k >> 3, as GetKeys gives it
};
InputState& State();
// Takes the next input record when it is a mouse move or a mouse-up (the
// tracking loops of the Window Manager use it). Returns false when the queue
// starts with something else or is empty; *up tells a mouse-up.
bool TakeTrackingInput(bool* up);
// Takes the next input record of any kind while a menu stays open without a
// press (moves included), applying it to the input state. With a display it
// waits for the hand; false when nothing is queued (headless) or when other
// events wait for the application (a suspend, an Apple event).
bool TakeMenuInput(QueuedInput* out);
// True when the queue has no low-level input left.
bool InputQueueEmpty();
// Empties every queue and resets the input state (tests).
void ResetEvents();
// How many times WaitNextEvent has gone idle (slept) because nothing was queued.
UInt64 IdleWaits();
}  // namespace detail
}  // namespace pv::ui
