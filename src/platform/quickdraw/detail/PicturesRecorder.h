// The picture recorder's hook in the bit transfer: while a picture is open on
// a port, CopyBits onto that port's pixel map is recorded too.
#pragma once

#include "platform/quickdraw/QuickDraw.h"

namespace pv::qd::detail {
void RecordCopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect,
                    short mode, RgnHandle maskRgn);
}  // namespace pv::qd::detail
