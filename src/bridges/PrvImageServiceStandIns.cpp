/*
 * Reports no touched edge and an empty extent, logs the buffer and length, then fails with
 * unimpErr; the buffer's pixels are not touched here.
 */
#include "bridges/PrvClippingPath.h"

#include "windows/WindowStandIns.h"

SInt32 PrvRenderClippingPath(GWorldPtr gw, Handle, SInt32 length, bool& top, bool& left, bool& bottom, bool& right,
                             SInt32& minColumn, SInt32& minRow, SInt32& maxColumn, SInt32& maxRow) {
    top = left = bottom = right = false;
    minColumn = minRow = maxColumn = maxRow = 0;
    pv::standins::RecordCall(pv::standins::Call{"PrvRenderClippingPath", nullptr, gw, length, {}, false});
    return unimpErr;
}
