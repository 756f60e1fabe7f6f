#include "foundation/DecodeTimer.h"

#include <cstdint>

#include "platform/ui/Events.h"
#include "records/Bildrec.h"

void Zaehler_starten(Bildrec* bild) {
    if (!bild) return;
    bild->Dekodierzeit = SInt32(TickCount());
}

void Zaehler_stoppen(Bildrec* bild) {
    if (!bild) return;
    // Unsigned difference: right across a wrap of the tick counter. The
    // product is formed in 64 bits and capped, so a stopwatch left running
    // for days does not turn negative.
    const UInt32 ticks = TickCount() - UInt32(bild->Dekodierzeit);
    const std::int64_t ms = std::int64_t(ticks) * 1000 / 60;
    bild->Dekodierzeit = ms > INT32_MAX ? INT32_MAX : SInt32(ms);
}
