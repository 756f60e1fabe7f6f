/*
 * Logs each query with its file type, then answers that none matches.
 */
#include "batch/SaveFormatStandIns.h"

#include "windows/WindowStandIns.h"

bool Formatholen(OSType fileType, SInt32& code) {
    pv::standins::RecordCall(pv::standins::Call{"Formatholen", nullptr, nullptr, SInt32(fileType), {}, false});
    code = 0;
    return false;
}
