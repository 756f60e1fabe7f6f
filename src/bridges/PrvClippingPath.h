// Rendering a stored clipping path of an image into a mask.
//
// The path data are the records of a Photoshop path resource (ids 2000 to
// 2997): 26 bytes each, big-endian, a 16-bit selector and 24 bytes of data.
// Selectors 0 and 3 begin a closed or an open subpath (a 16-bit knot count
// follows, not needed here: the next knots belong to the new subpath);
// 1 and 2 (closed) and 4 and 5 (open) are knots: the preceding control
// point, the anchor and the leaving control point, each vertical then
// horizontal, as signed 8.24 fixed-point fractions of the image's height and
// width. Every other selector (fill rule, clipboard, initial fill) is
// skipped.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

// Paints the stored path (path data handle, `length` bytes of it) black on
// white into the 32-bit buffer, filled with the even-odd rule, and reports
// the image edges its anchor points come near (within 2 pixels of the top or
// left, within 3 of the bottom or right) and their extent in columns and
// rows. Segments are cubic Bézier curves between anchors, through the
// leaving control point of one knot and the preceding control point of the
// next; a closed subpath ends with the segment back to its first knot, an
// open one is closed by the fill with a straight line.
//
// Outputs are cleared first; the extent starts at (width, height, 0, 0), so
// a path without knots leaves the smallest values above the largest.
// noErr; paramErr for a missing buffer or one that is not 32 bits deep;
// memFullErr when no context can be made; eofErr for data that are not
// whole records (nothing is drawn then and the buffer keeps its pixels).
SInt32 PrvRenderClippingPath(GWorldPtr gw, Handle pathData, SInt32 length, bool& top, bool& left, bool& bottom,
                             bool& right, SInt32& minColumn, SInt32& minRow, SInt32& maxColumn, SInt32& maxRow);
