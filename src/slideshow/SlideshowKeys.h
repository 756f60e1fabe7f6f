// The keys of a running slide show: slide commands, zoom, ratings, Finder
// labels and folder slots on the number keys, group jumps, the go-to-slide
// dialog, the tool window, a black screen and movie control.
#pragma once

#include "platform/ui/Events.h"

// Handles one key-down or auto-key event of the show window.
void Slideshowtaste(const EventRecord& event);
// Shows the current slide at 100 % while the A key is held.
void Slideshoworiginalgroesse();
