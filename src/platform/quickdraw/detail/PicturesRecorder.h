// The picture recorder's hooks in the bit transfer and the line drawing:
// while a picture is open on a port, CopyBits onto that port's pixel map and
// lines drawn in that port (with the foreground colour) are recorded too.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

namespace pv::qd::detail {
void RecordCopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect,
                    short mode, RgnHandle maskRgn);
void RecordLine(GrafPtr port, Point from, Point to, const RGBColor& colour);
}  // namespace pv::qd::detail
