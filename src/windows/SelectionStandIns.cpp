/*
 * Logs each call before its null check, then does the minimum. Ending a selection disposes of its
 * outline region, so Makeselectiontransparent copies that region beforehand, and it stops early on
 * palette images because the index search reports -1.
 */
#include "windows/SelectionStandIns.h"

#include "platform/quickdraw/QuickDraw.h"
#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

void Markierungloeschen(Bildrec* bild, bool ablegen, bool neuzeichnen) {
    pv::standins::RecordCall({"Markierungloeschen", bild ? bild->Bildfenster : nullptr, bild, (ablegen ? 1 : 0) + (neuzeichnen ? 2 : 0), {}, false});
    if (!bild) return;
    if (bild->Markierungsregion) {
        DisposeRgn(bild->Markierungsregion);
        bild->Markierungsregion = nullptr;
    }
    bild->Markierungvorhanden = 0;
}

SInt32 Getunusedcolorindex(Bildrec* bild) {
    pv::standins::RecordCall({"Getunusedcolorindex", bild ? bild->Bildfenster : nullptr, bild, 0, {}, false});
    return -1;
}
