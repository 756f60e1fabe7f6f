// The picture recorder's hooks in the bit transfer and the line drawing:
// while a picture is open on a port, CopyBits onto that port's pixel map and
// lines drawn in that port (with the foreground colour) are recorded too, and
// so are text and rectangles.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

namespace pv::qd::detail {
void RecordCopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect,
                    short mode, RgnHandle maskRgn);
void RecordLine(GrafPtr port, Point from, Point to, const RGBColor& colour);
// Text drawn at the port's pen with its font, size, face and foreground
// colour: byte text (the system encoding) or UTF-8.
void RecordText(GrafPtr port, const UInt8* text, int count, bool utf8);
// A rectangle framed (verb 0), painted (1), erased (2) or filled (4) with the
// port's colours.
void RecordRect(GrafPtr port, int verb, const Rect& r);
}  // namespace pv::qd::detail
