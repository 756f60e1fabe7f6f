/*
 * Logs batch window clicks and resizes without reading mf or the mouse point.
 */
#include "batch/BatchWindow.h"
#include "batch/BatchWindowClicks.h"

#include "windows/WindowStandIns.h"

void Klickinmehrfach(Mfrec* mf, Point, WindowRef window, const EventRecord&) {
    pv::standins::RecordCall(pv::standins::Call{"Klickinmehrfach", window, mf, 0, {}, false});
}
// No window is passed in here, so the log entry gets nullptr.
void Mehrfachgroesseaendern(Mfrec* mf, Point) {
    pv::standins::RecordCall(pv::standins::Call{"Mehrfachgroesseaendern", nullptr, mf, 0, {}, false});
}
