/*
 * Records each undo save request and leaves the image alone.
 */
#include "effects/UndoSaveStandIns.h"

#include "windows/WindowStandIns.h"

void Bildretten(Bildrec* bild, SInt16 undoText, SInt16 contentFlags, bool) {
    // Text 18 with flags 1 packs to 0x00120001.
    pv::standins::RecordCall(
        pv::standins::Call{"Bildretten", nullptr, bild, (SInt32(undoText) << 16) | UInt16(contentFlags), {}, false});
}
