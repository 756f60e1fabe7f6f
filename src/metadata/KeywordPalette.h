// The keyword palette: its clicks, sizing, redrawing and its two lists
// (rectangles without their scroll bars, scroll bars, offsets). Until it is
// built its routines are stand-ins (KeywordClickStandIns.cpp,
// KeywordEventStandIns.cpp): each records its call in the stand-ins' call
// log.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Events.h"
#include "platform/ui/MacWindows.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;

// A click into the keyword palette (local point).
void Klickinkeywordwindow(Point where, WindowRef window, const EventRecord& event);
// Resizing the keyword palette (global point).
void Keywordwindowaendern(Point where);
// Shows or hides the keyword palette. It cannot be made yet, so an open
// palette is hidden (its window disposed, the record cleared) and a closed
// one stays closed.
void Keywordwindowshowhide();

void Redrawkeywords(bool inUpdate);
void Keywordsetwindowsize(SInt32 width, SInt32 height);
// The category list (left) and the keyword list (right), as the palette
// record holds them; empty until the
// palette lays them out.
void Keywordgetleftlist(Rect& r);
void Keywordgetrightlist(Rect& r);
// Scroll bar and scroll offset of the left or the right list.
ControlRef Keywordlistenschieber(bool rechts);
SInt32& Keywordlistenoffset(bool rechts);
