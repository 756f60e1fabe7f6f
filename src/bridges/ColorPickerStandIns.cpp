#include "bridges/ColorPickerStandIns.h"

#include "windows/WindowStandIns.h"

Boolean GetColor(Point, ConstStr255Param, const RGBColor*, RGBColor*) {
    pv::standins::RecordCall({"GetColor", nullptr, nullptr, 0, {}, false});
    return false;
}
