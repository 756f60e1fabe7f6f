// The display back end's input side without the host library: how the
// host's keys, buttons, wheel and window area map onto the toolbox's key
// codes, characters, modifiers and screen points, and a translator that turns
// host input into records of the event queue.
//
// Keys are named by their USB HID keyboard usage ids (page 7), which is what
// the host library's scancodes are.
#pragma once

#include <array>
#include <string_view>

#include "platform/MacTypes.h"
#include "platform/ui/Events.h"

namespace pv::ui::display {

// ---- Keys

// The Mac key code of a host key; kVKUnknown for keys the toolbox has none for.
// Ctrl is Command and Alt is Option, left and right.
UInt8 MacKeyCodeForUsage(int usage);
// True for Shift, Ctrl, Alt, Caps Lock and the system keys: they change the
// modifiers and make no key events.
bool IsModifierUsage(int usage);
// The character code of keys that type no text: Return 13, Enter 3, Tab 9,
// Backspace 8, Escape 27, Clear 27, the arrows 28 to 31, forward delete 127,
// Home 1, End 4, Page Up 11, Page Down 12, Help 5 and the function keys 16;
// 0 for keys that type text.
UInt8 MacControlCharForUsage(int usage);
// The character a key gives when no text comes with it (Command held, or a
// layout that types nothing): the control character above, else keyChar (the
// key's character without Shift in the current layout) in Mac Roman, a
// letter made capital by Shift; 0 when there is none.
UInt8 MacCharForKey(int usage, char32_t keyChar, bool shift);

// ---- Screen and window

// Where the screen is shown in an area of the given size: as large as fits,
// keeping its proportions, centred.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
};
Viewport FitScreen(int screenWidth, int screenHeight, int areaWidth, int areaHeight);
// The screen point (global) shown at a point of the area; points outside the
// shown screen go to its nearest edge, as the pointer cannot leave a screen.
Point AreaToScreen(int x, int y, const Viewport& view, const Rect& screen);

// ---- Wheel

// One turn of the wheel as the toolbox gives it: delta > 0 turns up or left.
struct WheelTurn {
    UInt16 axis = 1;  // 1 vertical, 0 horizontal
    SInt32 delta = 0;
};
// The turns of a host wheel movement (dx > 0 right, dy > 0 away from the user;
// flipped when the host reports natural scrolling): vertical first, only
// axes that moved. Returns how many of out it filled.
int WheelTurns(int dx, int dy, bool flipped, WheelTurn out[2]);

// ---- Posting

enum class HostButton { left, middle, right, other };

// Turns host input, in the order it came, into records of the event queue.
// Mouse moves within one batch are folded into the last one; a key that
// types text waits for the text that follows it in the same batch, so that
// it carries the layout's character. Main thread.
class InputTranslator {
public:
    // The window area's view of the screen (global bounds).
    void SetView(const Viewport& view, const Rect& screen);
    void MouseMoved(int x, int y, const HostModifiers& mods);
    // A press or release of a button. The left button clicks, the right one
    // control-clicks; while one is held, the others are ignored.
    void MouseButton(bool down, HostButton button, int x, int y, const HostModifiers& mods);
    void Wheel(int dx, int dy, bool flipped, const HostModifiers& mods);
    void Key(bool down, bool repeat, int usage, char32_t keyChar, const HostModifiers& mods);
    void Text(std::string_view utf8);
    // Window focus: a held button is let go at focus loss, and the
    // application is suspended until the focus comes back.
    void Focus(bool focused, const HostModifiers& mods);
    // The end of a batch of host input: posts what is still held back.
    void EndOfBatch();
    // The host button as it is now.
    bool ButtonDown() const { return pressed_ != HostButton::other; }
    Point Mouse() const { return mouse_; }
    // Forgets every held state (a new window).
    void Reset();

private:
    struct PendingKey {
        bool active = false;
        EventKind what = keyDown;
        int usage = 0;
        UInt8 code = kVKUnknown;
        char32_t keyChar = 0;
        EventModifiers mods = 0;
        bool shift = false;
        bool takesText = true;
    };
    void FlushMove();
    void FlushKey();
    void PostKey(EventKind what, UInt8 code, UInt8 ch, EventModifiers mods);
    void SetModifiers(const HostModifiers& mods);

    Viewport view_;
    Rect screen_{0, 0, 900, 1440};
    Point mouse_;
    EventModifiers mods_ = 0;
    bool movePending_ = false;
    HostButton pressed_ = HostButton::other;
    bool suspended_ = false;
    PendingKey key_;
    std::array<UInt8, 512> downChar_{};  // the character each held key went down with
};

// Asks the application to quit as the system does when the user closes it:
// an Apple event (core class, quit) from outside, queued as a high-level
// event for the application's own event loop.
OSErr PostQuitRequest();

}  // namespace pv::ui::display
