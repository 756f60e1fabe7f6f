/*
 * Answers two acquisition queries with fixed values after passing each name to Record.
 */
#include "printing/Acquisition.h"

#include "foundation/NotAvailable.h"

SInt32 TwainSelectSource() {
    pv::standins::Record("TwainSelectSource", nullptr);
    return -1;
}

SInt32 CameraCount() {
    pv::standins::Record("CameraCount", nullptr);
    return 0;
}
