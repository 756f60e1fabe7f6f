/*
 * Logs the call with the image's window, or nil without an image.
 */
#include "windows/MasterBitmapStandIns.h"

#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

void Pvdeleteselectioninmasterbitmap(Bildrec* bild) {
    pv::standins::RecordCall(
        {"Pvdeleteselectioninmasterbitmap", bild ? bild->Bildfenster : nullptr, bild, 0, {}, false});
}
