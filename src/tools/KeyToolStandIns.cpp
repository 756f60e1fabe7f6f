/*
 * Logs a key press for the information palette: the character code is cut from the event message
 * with charCodeMask, and a null image is logged with a null window.
 */
#include "tools/ImageInfoPalette.h"
#include "tools/TextTool.h"

#include <string>

#include "foundation/DialogLifecycle.h"
#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

namespace {
void Record(const char* routine, const Bildrec* bild, SInt32 number = 0, std::string text = {}) {
    pv::standins::RecordCall(
        pv::standins::Call{routine, bild ? bild->Bildfenster : nullptr, bild, number, std::move(text), false});
}
}  // namespace


void Tasteininfofenster(Bildrec* bild, const EventRecord& event) {
    Record("Tasteininfofenster", bild, SInt32(event.message & charCodeMask));
}
