/*
 * Forwards a drag of the selection to the not-available notice and returns.
 */
#include "windows/WindowDrags.h"

#include "foundation/NotAvailable.h"

void Pictdragstarten(WindowRef window, const EventRecord&) {
    pv::standins::NotBuilt("Pictdragstarten", "Drag Selection", window);
}
