// Properties of windows for scripts: the property table (size, depth,
// resolution, display, colours, palette, colour space, gamma, pages, save
// settings, alpha, transparency, file, ...) and the comment, IPTC,
// selection, item-list and drop-list properties.
#pragma once

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"

// A property of a window into `result`; codes not in the table answer -1708.
OSErr GetWindowProperty(DescType property, WindowRef window, AEDesc* result);
// Sets a property from `value`; `resample` is true from set data, false from
// make. Codes not in the table and those that cannot be set answer -10003.
OSErr SetWindowProperty(DescType property, WindowRef window, const AEDesc* value, bool resample);

// The resolution of the window's image: with `calc` resampled keeping the
// printed size, else only stored. Also the own-suite 'reso' command.
SInt16 PasSetWindowResolution(WindowRef window, SInt32 horizontal, SInt32 vertical, bool calc);
// Scales the window's image to a width and height.
SInt16 AScaleToSize(WindowRef window, SInt32 width, SInt32 height);

// Comment, IPTC, selection, item list and drop list.
OSErr PasGetComment(WindowRef window, AEDesc* result);
OSErr PasSetComment(WindowRef window, const AEDesc* value);
OSErr PasGetIPTC(WindowRef window, DescType property, AEDesc* result);
OSErr PasSetIPTC(WindowRef window, DescType property, const AEDesc* value);
OSErr PasGetSelection(WindowRef window, AEDesc* result);
OSErr PasSetSelection(WindowRef window, const Rect& rect);
OSErr PasSetBrowserSelection(WindowRef window, const AEDesc* name);
OSErr PasGetItemlist(WindowRef window, AEDesc* result);
OSErr PasGetDroplist(WindowRef window, AEDesc* result);
