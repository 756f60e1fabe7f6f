// Test driver of the headless back end.
#include "platform/ui/HeadlessDriver.h"

#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/Scrap.h"
#include "platform/ui/TextEdit.h"
#include "platform/ui/detail/WindowServer.h"

namespace pv::ui::driver {
namespace {

// Mouse and key input takes this path, except the text TypeUnicode attaches itself. A mouse move
// has no event kind of its own here: it goes in as a nullEvent with the move flag set.
void Post(EventKind what, Point where, EventModifiers modifiers, EventMessage message = 0, bool move = false) {
    detail::QueuedInput in;
    in.event.what = what;
    in.event.where = where;
    in.event.message = message;
    in.event.modifiers = modifiers;
    in.move = move;
    detail::PostInput(in);
}

EventMessage KeyMessage(unsigned char ch, UInt8 keyCode) {
    // The key code goes in bits 8 to 15 and the character in the low byte: character 0x0D with key
    // code 0x24 gives 0x240D.
    const UInt8 code = keyCode == kVKUnknown ? KeyCodeForChar(ch) : keyCode;
    return (EventMessage(code) << 8) | ch;
}

}  // namespace

void MoveMouse(Point where, EventModifiers modifiers) { Post(nullEvent, where, modifiers, 0, true); }
void MouseDown(Point where, EventModifiers modifiers) { Post(mouseDown, where, modifiers); }
void MouseUp(Point where, EventModifiers modifiers) { Post(mouseUp, where, modifiers); }

void Click(Point where, EventModifiers modifiers) {
    MouseDown(where, modifiers);
    MouseUp(where, modifiers);
}

void Drag(Point from, Point to, EventModifiers modifiers, int steps) {
    MouseDown(from, modifiers);
    // At least one move is posted, so a press and its release never stand alone in a drag.
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the end point: from 0 to
        // 10 in 4 steps gives 2, 5, 7, 10.
        const Point p{short(from.v + (to.v - from.v) * i / steps), short(from.h + (to.h - from.h) * i / steps)};
        MoveMouse(p, modifiers);
    }
    MouseUp(to, modifiers);
}

void DragPath(std::initializer_list<Point> path, EventModifiers modifiers) {
    // An empty path has no first or last point to read. A path of one point becomes a press and a
    // release there.
    if (path.size() == 0) return;
    MouseDown(*path.begin(), modifiers);
    for (auto it = path.begin() + 1; it != path.end(); ++it) MoveMouse(*it, modifiers);
    MouseUp(*(path.end() - 1), modifiers);
}

void KeyDown(unsigned char ch, EventModifiers modifiers, UInt8 keyCode) {
    // The event's place is the mouse position the input state holds at the moment of queueing.
    Post(keyDown, detail::State().mouse, modifiers, KeyMessage(ch, keyCode));
}

void KeyUp(unsigned char ch, EventModifiers modifiers, UInt8 keyCode) {
    Post(keyUp, detail::State().mouse, modifiers, KeyMessage(ch, keyCode));
}

void TypeKey(unsigned char ch, EventModifiers modifiers, UInt8 keyCode) {
    KeyDown(ch, modifiers, keyCode);
    KeyUp(ch, modifiers, keyCode);
}

void TypeText(std::string_view macRoman, EventModifiers modifiers) {
    for (char c : macRoman) TypeKey(static_cast<unsigned char>(c), modifiers);
}

void TypeUnicode(std::string_view utf8, EventModifiers modifiers) {
    const std::u16string units = pv::text::Utf8ToUtf16(utf8);
    for (std::size_t i = 0; i < units.size();) {
        // A surrogate pair must travel as one character: U+1F600 is the units D83D DE00, so n is
        // 2. An unpaired surrogate goes alone.
        const std::size_t n =
            units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF
                ? 2 : 1;
        UInt8 roman = 0;
        if (n == 1 && pv::text::UnicodeToMacRoman(units[i], &roman)) {
            TypeKey(roman, modifiers);
        } else {
            detail::QueuedInput in;
            in.event.what = keyDown;
            in.event.where = detail::State().mouse;
            // The character byte stays 0 and the key unknown, as the character travels in the text
            // field. No key-up is queued for it.
            in.event.message = EventMessage(kVKUnknown) << 8;
            in.event.modifiers = modifiers;
            in.text = units.substr(i, n);
            detail::PostInput(in);
        }
        i += n;
    }
}

void Wheel(Point where, SInt32 delta, UInt16 axis, EventModifiers modifiers) {
    detail::QueuedInput in;
    // The turn itself travels in the wheel fields; the event supplies only the place and the
    // modifiers.
    in.event.where = where;
    in.event.modifiers = modifiers;
    in.wheel = true;
    in.wheelDelta = delta;
    in.wheelAxis = axis;
    detail::PostInput(in);
}

void Reset() {
    // Open menus and modal state first, then the windows (their controls and
    // dialog data go with them), then what outlives windows.
    detail::ResetMenus();
    detail::ResetDialogs();
    detail::ResetWindows();
    detail::ResetControls();
    detail::ResetTextEdit();
    detail::ResetLists();
    detail::ResetScrap();
    detail::ResetNavigation();
    detail::ResetHelpTags();
    detail::ResetCursors();
    detail::ResetEvents();
    detail::ScreenDirtyAll();
}

}  // namespace pv::ui::driver
