/*
 * Accepts the starting range as the chosen one, without asking or ever reporting a cancel.
 */
#include "bridges/RawScaleDialog.h"

SInt32 PasPVDoGetScaleValuesForRaw(void*, SInt32, SInt32, SInt32, double& tief, double& hoch, double anfangtief,
                                   double anfanghoch, SInt32, bool ohnedialog, SInt32, void*) {
    if (ohnedialog) return 0;
    // The range passed in is overwritten unread, and the samples are not consulted.
    tief = anfangtief;
    hoch = anfanghoch;
    return 0;
}
