/*
 * Logs each colour request, answers it as cancelled, and reports the picker as unavailable.
 */
#include "bridges/ColorPickerStandIns.h"

#include "foundation/StandInCallLog.h"

Boolean GetColor(Point, ConstStr255Param, const RGBColor*, RGBColor*) {
    pv::standins::RecordCall({"GetColor", nullptr, nullptr, 0, {}, false});
    return false;
}

bool Colorpickerverfuegbar() { return false; }
