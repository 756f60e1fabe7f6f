// Host input to toolbox events: the key table, the characters of keys that
// type no text, the screen's place in the window, the wheel, and the
// translator that posts the queue's records.
#include "platform/ui/display/DisplayInput.h"

#include <algorithm>
#include <vector>

#include "platform/appleevents/AEInternal.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/Processes.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/CarbonEvents.h"

namespace pv::ui::display {
namespace {

struct KeyEntry {
    UInt8 usage;
    UInt8 code;
};

// USB HID keyboard usage → Mac key code (the positions of the ANSI and ISO
// keyboards; the PC's Print, Scroll Lock and Pause sit where F13 to F15 are,
// Insert where Help is, Num Lock where Clear is).
constexpr KeyEntry kKeys[] = {
    {0x04, 0x00}, {0x05, 0x0B}, {0x06, 0x08}, {0x07, 0x02}, {0x08, 0x0E}, {0x09, 0x03}, {0x0A, 0x05},
    {0x0B, 0x04}, {0x0C, 0x22}, {0x0D, 0x26}, {0x0E, 0x28}, {0x0F, 0x25}, {0x10, 0x2E}, {0x11, 0x2D},
    {0x12, 0x1F}, {0x13, 0x23}, {0x14, 0x0C}, {0x15, 0x0F}, {0x16, 0x01}, {0x17, 0x11}, {0x18, 0x20},
    {0x19, 0x09}, {0x1A, 0x0D}, {0x1B, 0x07}, {0x1C, 0x10}, {0x1D, 0x06},                // a … z
    {0x1E, 0x12}, {0x1F, 0x13}, {0x20, 0x14}, {0x21, 0x15}, {0x22, 0x17}, {0x23, 0x16}, {0x24, 0x1A},
    {0x25, 0x1C}, {0x26, 0x19}, {0x27, 0x1D},                                            // 1 … 0
    {0x28, 0x24}, {0x29, 0x35}, {0x2A, 0x33}, {0x2B, 0x30}, {0x2C, 0x31},                // Return … Space
    {0x2D, 0x1B}, {0x2E, 0x18}, {0x2F, 0x21}, {0x30, 0x1E}, {0x31, 0x2A}, {0x32, 0x2A}, {0x33, 0x29},
    {0x34, 0x27}, {0x35, 0x32}, {0x36, 0x2B}, {0x37, 0x2F}, {0x38, 0x2C},                // punctuation
    {0x39, 0x39},                                                                        // Caps Lock
    {0x3A, 0x7A}, {0x3B, 0x78}, {0x3C, 0x63}, {0x3D, 0x76}, {0x3E, 0x60}, {0x3F, 0x61}, {0x40, 0x62},
    {0x41, 0x64}, {0x42, 0x65}, {0x43, 0x6D}, {0x44, 0x67}, {0x45, 0x6F},                // F1 … F12
    {0x46, 0x69}, {0x47, 0x6B}, {0x48, 0x71},                                            // F13 … F15
    {0x49, 0x72}, {0x4A, 0x73}, {0x4B, 0x74}, {0x4C, 0x75}, {0x4D, 0x77}, {0x4E, 0x79},  // Help … Page Down
    {0x4F, 0x7C}, {0x50, 0x7B}, {0x51, 0x7D}, {0x52, 0x7E},                              // arrows
    {0x53, 0x47}, {0x54, 0x4B}, {0x55, 0x43}, {0x56, 0x4E}, {0x57, 0x45}, {0x58, 0x4C},  // keypad
    {0x59, 0x53}, {0x5A, 0x54}, {0x5B, 0x55}, {0x5C, 0x56}, {0x5D, 0x57}, {0x5E, 0x58}, {0x5F, 0x59},
    {0x60, 0x5B}, {0x61, 0x5C}, {0x62, 0x52}, {0x63, 0x41},
    {0x64, 0x0A},                                                                        // ISO § key
    {0x67, 0x51},                                                                        // keypad =
    {0x68, 0x69}, {0x69, 0x6B}, {0x6A, 0x71}, {0x6B, 0x6A}, {0x6C, 0x40}, {0x6D, 0x4F}, {0x6E, 0x50},
    {0x6F, 0x5A},                                                                        // F13 … F20
    {0x75, 0x72},                                                                        // Help
    {0xE0, 0x37}, {0xE1, 0x38}, {0xE2, 0x3A},                                            // left Ctrl, Shift, Alt
    {0xE4, 0x36}, {0xE5, 0x3C}, {0xE6, 0x3D},                                            // right Ctrl, Shift, Alt
};

struct CharEntry {
    UInt8 usage;
    UInt8 ch;
};

constexpr UInt8 kFunctionKeyChar = 16;

constexpr CharEntry kControlChars[] = {
    {0x28, 13}, {0x29, 27}, {0x2A, 8},  {0x2B, 9},  {0x49, 5},  {0x4A, 1},  {0x4B, 11}, {0x4C, 127},
    {0x4D, 4},  {0x4E, 12}, {0x4F, 29}, {0x50, 28}, {0x51, 31}, {0x52, 30}, {0x53, 27}, {0x58, 3},
    {0x75, 5},
};

// Keypad keys that type a character when no text comes with them.
constexpr CharEntry kKeypadChars[] = {
    {0x54, '/'}, {0x55, '*'}, {0x56, '-'}, {0x57, '+'}, {0x59, '1'}, {0x5A, '2'}, {0x5B, '3'},
    {0x5C, '4'}, {0x5D, '5'}, {0x5E, '6'}, {0x5F, '7'}, {0x60, '8'}, {0x61, '9'}, {0x62, '0'},
    {0x63, '.'}, {0x67, '='},
};

template <typename Entry, std::size_t N>
const Entry* Find(const Entry (&table)[N], int usage) {
    for (const Entry& e : table)
        if (e.usage == usage) return &e;
    return nullptr;
}

using LL = long long;

bool IsFunctionKey(int usage) {
    return (usage >= 0x3A && usage <= 0x45) || (usage >= 0x46 && usage <= 0x48) || (usage >= 0x68 && usage <= 0x73);
}

void Post(EventKind what, Point where, EventModifiers mods, EventMessage message = 0, bool move = false) {
    detail::QueuedInput in;
    in.event.what = what;
    in.event.where = where;
    in.event.message = message;
    in.event.modifiers = mods;
    in.move = move;
    detail::PostInput(in);
}

}  // namespace

UInt8 MacKeyCodeForUsage(int usage) {
    const KeyEntry* e = Find(kKeys, usage);
    return e ? e->code : UInt8(kVKUnknown);
}

bool IsModifierUsage(int usage) { return usage == 0x39 || (usage >= 0xE0 && usage <= 0xE7); }

UInt8 MacControlCharForUsage(int usage) {
    if (IsFunctionKey(usage)) return kFunctionKeyChar;
    const CharEntry* e = Find(kControlChars, usage);
    return e ? e->ch : 0;
}

UInt8 MacCharForKey(int usage, char32_t keyChar, bool shift) {
    if (const UInt8 c = MacControlCharForUsage(usage)) return c;
    if (keyChar == 0) {
        const CharEntry* e = Find(kKeypadChars, usage);
        return e ? e->ch : 0;
    }
    if (keyChar < 0x20 || keyChar == 0x7F) return 0;
    if (keyChar >= 'a' && keyChar <= 'z' && shift) keyChar -= 'a' - 'A';
    UInt8 b = 0;
    return pv::text::UnicodeToMacRoman(keyChar, &b) ? b : 0;
}

Viewport FitScreen(int screenWidth, int screenHeight, int areaWidth, int areaHeight) {
    if (screenWidth <= 0 || screenHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return Viewport{};
    Viewport v;
    // Compare the proportions without rounding: aw/sw <= ah/sh.
    if (LL(areaWidth) * screenHeight <= LL(areaHeight) * screenWidth) {
        v.width = areaWidth;
        v.height = int(std::max<LL>(1, LL(screenHeight) * areaWidth / screenWidth));
    } else {
        v.height = areaHeight;
        v.width = int(std::max<LL>(1, LL(screenWidth) * areaHeight / screenHeight));
    }
    v.x = (areaWidth - v.width) / 2;
    v.y = (areaHeight - v.height) / 2;
    return v;
}

Point AreaToScreen(int x, int y, const Viewport& view, const Rect& screen) {
    const int sw = screen.right - screen.left, sh = screen.bottom - screen.top;
    if (view.width <= 0 || view.height <= 0 || sw <= 0 || sh <= 0) return Point{screen.top, screen.left};
    LL h = (LL(x) - view.x) * sw, v = (LL(y) - view.y) * sh;
    // Floor division, so that the column left of the view maps to -1, not 0.
    h = h >= 0 ? h / view.width : -((-h + view.width - 1) / view.width);
    v = v >= 0 ? v / view.height : -((-v + view.height - 1) / view.height);
    h = std::clamp<LL>(h, 0, sw - 1);
    v = std::clamp<LL>(v, 0, sh - 1);
    return Point{short(screen.top + v), short(screen.left + h)};
}

int WheelTurns(int dx, int dy, bool flipped, WheelTurn out[2]) {
    int n = 0;
    if (flipped) {
        dx = -dx;
        dy = -dy;
    }
    if (dy != 0) out[n++] = WheelTurn{kEventMouseWheelAxisY, dy};
    // Turning right scrolls towards the right, which the toolbox counts negative.
    if (dx != 0) out[n++] = WheelTurn{kEventMouseWheelAxisX, -dx};
    return n;
}

// ---- InputTranslator

void InputTranslator::SetView(const Viewport& view, const Rect& screen) {
    view_ = view;
    screen_ = screen;
}

void InputTranslator::Reset() {
    *this = InputTranslator{};
}

void InputTranslator::SetModifiers(const HostModifiers& mods) {
    HostModifiers keys = mods;
    keys.rightButton = pressed_ == HostButton::right;
    mods_ = ModifiersFromHost(keys);
}

void InputTranslator::FlushMove() {
    if (!movePending_) return;
    movePending_ = false;
    Post(nullEvent, mouse_, mods_, 0, true);
}

void InputTranslator::PostKey(EventKind what, UInt8 code, UInt8 ch, EventModifiers mods) {
    // With the Mac's Control key (the Super key) a letter types its control
    // character, as the Mac keyboard does: Control-H is 8.
    if ((mods & controlKey) && ((ch >= 'a' && ch <= 'z') || (ch >= '@' && ch <= '_'))) ch = UInt8(ch & 0x1F);
    Post(what, mouse_, mods, (EventMessage(code) << 8) | ch);
}

void InputTranslator::FlushKey() {
    if (!key_.active) return;
    key_.active = false;
    const UInt8 ch = MacCharForKey(key_.usage, key_.keyChar, key_.shift);
    if (key_.code == kVKUnknown && ch == 0) return;
    downChar_[std::size_t(key_.usage)] = ch;
    PostKey(key_.what, key_.code, ch, key_.mods);
}

void InputTranslator::MouseMoved(int x, int y, const HostModifiers& mods) {
    mouse_ = AreaToScreen(x, y, view_, screen_);
    SetModifiers(mods);
    movePending_ = true;
}

void InputTranslator::MouseButton(bool down, HostButton button, int x, int y, const HostModifiers& mods) {
    if (button != HostButton::left && button != HostButton::right) return;
    if (down ? pressed_ != HostButton::other : pressed_ != button) return;
    FlushKey();
    // The moves held back in this batch go first: when the application lags,
    // press, moves and release come in one batch, and a tracking loop that
    // ends at the release must have seen where the pointer went.
    FlushMove();
    mouse_ = AreaToScreen(x, y, view_, screen_);
    if (down) pressed_ = button;
    SetModifiers(mods);
    Post(down ? mouseDown : mouseUp, mouse_, mods_);
    if (!down) {
        pressed_ = HostButton::other;
        SetModifiers(mods);
    }
}

void InputTranslator::Wheel(int dx, int dy, bool flipped, const HostModifiers& mods) {
    FlushKey();
    SetModifiers(mods);
    FlushMove();
    WheelTurn turns[2];
    const int n = WheelTurns(dx, dy, flipped, turns);
    for (int i = 0; i < n; ++i) {
        detail::QueuedInput in;
        in.event.where = mouse_;
        in.event.modifiers = mods_;
        in.wheel = true;
        in.wheelAxis = turns[i].axis;
        in.wheelDelta = turns[i].delta;
        detail::PostInput(in);
    }
}

void InputTranslator::Key(bool down, bool repeat, int usage, char32_t keyChar, const HostModifiers& mods) {
    if (usage < 0 || usage >= int(downChar_.size())) return;
    FlushKey();
    const UInt8 code = MacKeyCodeForUsage(usage);
    if (IsModifierUsage(usage)) {
        // No key event, as on the Mac: the key map and the modifiers change,
        // and a move record carries the new modifiers into the queue.
        if (code < 128) {
            UInt8& bits = detail::State().keys[code >> 3];
            bits = down ? UInt8(bits | (1u << (code & 7))) : UInt8(bits & ~(1u << (code & 7)));
        }
        SetModifiers(mods);
        movePending_ = true;
        return;
    }
    SetModifiers(mods);
    FlushMove();
    if (!down) {
        UInt8 ch = downChar_[std::size_t(usage)];
        if (ch == 0) ch = MacCharForKey(usage, keyChar, mods.shift);
        downChar_[std::size_t(usage)] = 0;
        if (code == kVKUnknown && ch == 0) return;
        PostKey(keyUp, code, ch, mods_);
        return;
    }
    const EventKind what = repeat ? autoKey : keyDown;
    if (const UInt8 ch = MacControlCharForUsage(usage)) {
        downChar_[std::size_t(usage)] = ch;
        PostKey(what, code, ch, mods_);
        return;
    }
    key_ = PendingKey{true, what, usage, code, keyChar, mods_, mods.shift, (mods_ & cmdKey) == 0};
}

void InputTranslator::Text(std::string_view utf8) {
    FlushMove();
    const std::u16string units = pv::text::Utf8ToUtf16(utf8);
    for (std::size_t i = 0; i < units.size();) {
        const char16_t unit = units[i];
        const std::size_t n = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
                                      units[i + 1] <= 0xDFFF
                                  ? 2
                                  : 1;
        const std::u16string character = units.substr(i, n);
        i += n;
        if (key_.active && !key_.takesText) {
            // A Command key gives its own character; the host's text for it is dropped.
            continue;
        }
        if (n == 1 && (unit < 0x20 || unit == 0x7F)) continue;
        UInt8 ch = 0;
        if (n == 2 || !pv::text::UnicodeToMacRoman(unit, &ch)) {
            // A character Mac Roman lacks reaches the text-input handlers
            // only, on a key-down with no character of its own.
            detail::QueuedInput in;
            in.event.what = key_.active ? key_.what : keyDown;
            in.event.where = mouse_;
            in.event.modifiers = key_.active ? key_.mods : mods_;
            in.event.message = EventMessage(key_.active ? key_.code : UInt8(kVKUnknown)) << 8;
            in.text = character;
            if (key_.active) {
                key_.active = false;
                downChar_[std::size_t(key_.usage)] = 0;
            }
            detail::PostInput(in);
            continue;
        }
        if (key_.active) {
            key_.active = false;
            downChar_[std::size_t(key_.usage)] = ch;
            PostKey(key_.what, key_.code, ch, key_.mods);
            continue;
        }
        // Text without a key of its own (an input method): typed keys.
        const UInt8 code = KeyCodeForChar(ch);
        PostKey(keyDown, code, ch, mods_);
        PostKey(keyUp, code, ch, mods_);
    }
}

void InputTranslator::Focus(bool focused, const HostModifiers& mods) {
    FlushKey();
    if (!focused) {
        if (pressed_ != HostButton::other) {
            // The release will go elsewhere: let go here.
            movePending_ = false;
            Post(mouseUp, mouse_, mods_);
            pressed_ = HostButton::other;
        }
        SetModifiers(mods);
        movePending_ = true;
        FlushMove();
        if (!suspended_) {
            suspended_ = true;
            PostSuspendResume(false);
        }
        return;
    }
    SetModifiers(mods);
    movePending_ = true;
    FlushMove();
    if (suspended_) {
        suspended_ = false;
        PostSuspendResume(true);
    }
}

void InputTranslator::EndOfBatch() {
    FlushKey();
    FlushMove();
}

// ---- Quit

OSErr PostQuitRequest() {
    const ProcessSerialNumber self{0, kCurrentProcess};
    AEAddressDesc target;
    OSErr err = AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target);
    if (err != noErr) return err;
    AppleEvent event;
    err = AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &target, kAutoGenerateReturnID, kAnyTransactionID,
                             &event);
    AEDisposeDesc(&target);
    if (err != noErr) return err;
    const SInt16 source = kAELocalProcess;  // the system, another process on this machine
    err = AEPutAttributePtr(&event, keyEventSourceAttr, typeSInt16, &source, sizeof source);
    std::vector<UInt8> flat;
    if (err == noErr) err = pv::ae::FlattenDesc(event, flat);
    AEDisposeDesc(&event);
    if (err != noErr) return err;
    PostHighLevelEvent(kCoreEventClass, kAEQuitApplication, pv::ae::detail::MakeEnvelope(0, kAENoReply, flat));
    return noErr;
}

}  // namespace pv::ui::display
