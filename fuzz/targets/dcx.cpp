// Fuzz target: DCX files, every page in turn.

#include "formats/raster1/Raster1Readers.h"
#include "foundation/SmallUtilities.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzDcx(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        // One page record serves all three calls, so whatever the reader keeps in it after one
        // page is there for the next.
        Seitenzaehlerrec seite;
        for (int n = 0; n < 3; ++n) {
            // The first round uses the frame's own image; the later two make a record of their
            // own, which is released at the end of the round.
            Bildrec* eins = n == 0 ? bild : nullptr;
            if (!eins) Initbildptr(eins);
            bool cancelled = false;
            pv::fuzz::CheckImage(eins, Dcxauspacken(eins, buffer, length, pv::fuzz::kOpenModeBatch, nullptr, &seite,
                                                    cancelled));
            if (eins != bild) Fensterinhaltloeschen(eins);
        }
    });
    return 0;
}
