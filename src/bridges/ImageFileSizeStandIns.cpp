/*
 * Logs each size query, sets both dimensions to zero and fails with unimpErr.
 */
#include "bridges/PrvImageFileSize.h"

#include "foundation/StandInCallLog.h"

OSErr PrvGetImageFileSize(const FSSpec& datei, SInt32& breite, SInt32& hoehe) {
    breite = hoehe = 0;
    pv::standins::RecordCall("PrvGetImageFileSize", nullptr, &datei, 0);
    return unimpErr;
}
