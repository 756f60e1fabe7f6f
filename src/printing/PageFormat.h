// The page format of the printing service as the list and layout windows
// see it: the paper and printable rectangles at 72 dots per inch.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// Asks for 72 x 72 dots per inch in the current page format (opening and
// closing the print session itself with `sitzungoeffnen`).
void Standardaufloesungsetzen(bool sitzungoeffnen);
// Sets the page format's orientation again with its lock flag off (not for
// landscape).
void PrintUnlockOrientation(Handle seitenformat);
// The adjusted paper rectangle of the page format, relative to the page's
// origin (its left and top at or below 0), and the printable rectangle.
OSStatus PrintGetPaperRect(void* sitzung, Handle seitenformat, Rect& rect);
OSStatus PrintGetPageRect(void* sitzung, Handle seitenformat, Rect& rect);
