/*
 * Logs each call under the routine's name with the image and its window, a null image giving a
 * null window, and copies no pixels.
 */
#include "processing/AlphaWindow.h"

#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

void Storeforwardchangesinalphachannel(Bildrec* bild) {
    pv::standins::RecordCall({"Storeforwardchangesinalphachannel", bild ? bild->Bildfenster : nullptr, bild, 0, {}, false});
}

void Storebackchangesinalphachannel(Bildrec* ansicht) {
    pv::standins::RecordCall(
        {"Storebackchangesinalphachannel", ansicht ? ansicht->Bildfenster : nullptr, ansicht, 0, {}, false});
}
