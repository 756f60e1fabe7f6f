/*
 * Logs the requested mode with the image and its window, null for a null image.
 */
#include "processing/SaveProcessingStandIns.h"

#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

bool Moduswechselausfuehren(Bildrec* bild, SInt32 modus, SInt32) {
    pv::standins::RecordCall({"Moduswechselausfuehren", bild ? bild->Bildfenster : nullptr, bild, modus, {}, false});
    return false;
}
