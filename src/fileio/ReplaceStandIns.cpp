/*
 * Records the request, then frees the source record; the target's content stays unchanged.
 */
#include "fileio/ReplaceStandIns.h"

#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

void Replacebildcontent(Bildrec* target, Bildrec*& source, SInt32 mode) {
    pv::standins::RecordCall({"Replacebildcontent", nullptr, target, mode, {}, false});
    Disposebildptr(source);
}
