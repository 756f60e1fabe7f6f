/*
 * Logs each request to close an alpha window, passing a nil window for a nil image.
 */
#include "processing/AlphaWindow.h"

#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

void Closeassociatedalphawindow(Bildrec* bild) {
    pv::standins::RecordCall(
        pv::standins::Call{"Closeassociatedalphawindow", bild ? bild->Bildfenster : nullptr, bild, 0, {}, false});
}
