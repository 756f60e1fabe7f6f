/*
 * Logs the frame-number call with its image and window, and the flag as 1 or 0, and draws nothing;
 * a null image gives a null window.
 */
#include "windows/FilmFrameCommands.h"

#include "platform/quickdraw/QuickDraw.h"
#include "records/Bildrec.h"
#include "windows/WindowStandIns.h"

using pv::standins::Call;
using pv::standins::RecordCall;

namespace {
void Record(const char* routine, const Bildrec* bild = nullptr, SInt32 number = 0) {
    RecordCall(Call{routine, bild ? bild->Bildfenster : nullptr, bild, number, {}, false});
}
}  // namespace

void Bildnummerausgeben(Bildrec* bild, bool aktiv) { Record("Bildnummerausgeben", bild, aktiv ? 1 : 0); }

