/*
 * Logs each call with the image and its window, accepting a null image.
 */
#include "tools/ToolBufferStandIns.h"

#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

void Gifframekopieren(Bildrec* bild, const PrvLongRect&) {
    pv::standins::RecordCall({"Gifframekopieren", bild ? bild->Bildfenster : nullptr, bild, 0, {}, false});
}
