/*
 * Logs the call with its window and image, then copies the neutral adjustment values over the
 * image's own; a null image does neither.
 */
#include "tools/ReplaceContentStandIns.h"

#include <algorithm>
#include <iterator>

#include "bridges/PrvGWorld.h"
#include "windows/Bildrec.h"
#include "windows/ImageDrawing.h"
#include "windows/WindowStandIns.h"

void Operatorzuruecksetzen(Bildrec* bild) {
    if (!bild) return;
    pv::standins::RecordCall(pv::standins::Call{"Operatorzuruecksetzen", bild->Bildfenster, bild, 0, {}, false});
    std::copy(std::begin(kKorrekturneutral), std::end(kKorrekturneutral), bild->Korrekturwerte);
}
