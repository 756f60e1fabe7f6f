// Dragging keywords out of the keyword palette and dropping them on its
// category list. A drag that starts on a category row carries the selected
// category or its selected keywords as 'keyW' items (256 bytes each: one
// length-prefixed string). Dropped on a category row it moves the selected
// keywords into that category.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Drag.h"
#include "platform/ui/Events.h"

constexpr SInt32 kKeywordziehmax = 39;   // items drawn into the drag image and read by a drop
constexpr SInt32 kKeywordsprokategorie = 99;

// Called by the palette's click handling after a click on a category row,
// when the button is still down; returns when the drag has ended.
void Keyworddragstarten(const EventRecord& event);
// Adds the items and builds region, bounds and image; `item` becomes the
// reference of the last item drawn.
OSErr Keyworddragdatenerzeugen(DragRef drag, DragItemRef& item, Rect& bounds, RgnHandle region, GWorldPtr& image);
// Draws the 'keyW' string `daten` as row `zeile` (from 1) of the drag image
// into the current port: as UTF-8, or as Mac Roman when it is not UTF-8.
void Keywordbildzeile(const UInt8* daten, SInt32 zeile);

// The palette's handlers (they work on G_keywordwindowrec; refcon nil).
OSErr Keywordtrackingroutine(DragTrackingMessage message, WindowRef window, void* refcon, DragRef drag);
OSErr Keywordreceiveroutine(WindowRef window, void* refcon, DragRef drag);
OSErr Keywordsenddataproc(FlavorType type, void* refcon, DragItemRef item, DragRef drag);
// Installed when the palette is shown, removed before its window goes.
void Keyworddragroutineninstallieren();
void Keyworddragroutinenentfernen();
