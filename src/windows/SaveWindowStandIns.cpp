/*
 * Both layer calls merely leave a log entry; with a null image, the window in that entry is null
 * too.
 */
#include "windows/TextLayers.h"

#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

void Pvcreateflattenbackground(Bildrec* bild) {
    pv::standins::RecordCall({"Pvcreateflattenbackground", bild ? bild->Bildfenster : nullptr, bild, 0, {}, false});
}

void Pvactivatelayer(Bildrec* bild, SInt32 index) {
    pv::standins::RecordCall({"Pvactivatelayer", bild ? bild->Bildfenster : nullptr, bild, index, {}, false});
}
