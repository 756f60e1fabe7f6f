// Stand-ins for the keyword palette's routines that its window event and
// wheel handlers call: redrawing, sizing, and its two lists (rectangles
// without their scroll bars, scroll bars, offsets). The keyword palette's own
// issue replaces each with the real routine of the same name; calls are
// recorded in the shared stand-in log (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;

void Redrawkeywords(bool inUpdate);
void Keywordsetwindowsize(SInt32 width, SInt32 height);
// The category list (left) and the keyword list (right); empty until the
// palette lays them out.
void Keywordgetleftlist(Rect& r);
void Keywordgetrightlist(Rect& r);
// Scroll bar and scroll offset of the left or the right list.
ControlRef Keywordlistenschieber(bool rechts);
SInt32& Keywordlistenoffset(bool rechts);
