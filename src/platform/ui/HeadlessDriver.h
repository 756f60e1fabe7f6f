// The headless back end's test driver: it queues mouse, key and wheel input as
// a person would give it; the application's own event loop consumes it.
// Points are global. Everything here only queues, so it is safe from any thread.
#pragma once

#include <functional>
#include <initializer_list>
#include <string_view>

#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

namespace pv::ui::driver {

void MoveMouse(Point where, EventModifiers modifiers = 0);
void MouseDown(Point where, EventModifiers modifiers = 0);
void MouseUp(Point where, EventModifiers modifiers = 0);
void Click(Point where, EventModifiers modifiers = 0);
// Press at from, move to to in `steps` moves, release at to.
void Drag(Point from, Point to, EventModifiers modifiers = 0, int steps = 1);
// Press at the path's first point, move through the others, release at the
// last (a drag and drop: start, path, drop point), the modifiers held.
void DragPath(std::initializer_list<Point> path, EventModifiers modifiers = 0);
// A key by its Mac Roman character; the key code is derived from it unless given.
void KeyDown(unsigned char ch, EventModifiers modifiers = 0, UInt8 keyCode = kVKUnknown);
void KeyUp(unsigned char ch, EventModifiers modifiers = 0, UInt8 keyCode = kVKUnknown);
void TypeKey(unsigned char ch, EventModifiers modifiers = 0, UInt8 keyCode = kVKUnknown);
void TypeText(std::string_view macRoman, EventModifiers modifiers = 0);
// Text as a keyboard types it (UTF-8): Mac Roman characters as their keys,
// the others as key-downs that carry their text to the text-input handlers.
void TypeUnicode(std::string_view utf8, EventModifiers modifiers = 0);
// A wheel turn at a point: delta > 0 turns away from the user; axis 1 vertical, 0 horizontal.
void Wheel(Point where, SInt32 delta, UInt16 axis = 1, EventModifiers modifiers = 0);

// Disposes every window, empties the queues and resets the input state.
void Reset();

// Called with the dialog or alert, as its set-up left it, each time one
// answers without input (headless, preset answers included) just before it
// answers; nil turns it off. Reset clears it.
void SetHeadlessAnswerObserver(std::function<void(DialogRef)> observer);

// How many windows were made since the start: a command whose window comes
// and goes again (a full-screen view ended by the next key) shows in it.
unsigned long WindowsMade();

}  // namespace pv::ui::driver
