// Fuzz target for the PICT analysis: any picture data is walked to its end
// or to the first opcode that breaks off, and the results stay in range.

#include <cstdlib>
#include <span>

#include "processing/PictAnalysis.h"
#include "targets/Targets.h"
#include "targets/Check.h"

namespace {
using pv::fuzz::Check;
}  // namespace

int PvFuzzPictAnalysis(const std::uint8_t* data, std::size_t size) {
    for (const bool scan : {false, true}) {
        const Pictergebnis e = Pictdatenanalysieren(std::span<const UInt8>(data, size), 0, scan);
        Check(e.tiefe == 0 || e.tiefe == 1 || e.tiefe == 2 || e.tiefe == 4 || e.tiefe == 8 || e.tiefe == 16 ||
              e.tiefe == 32);
        Check(e.farben >= 0 && e.farben <= 256);
        Check(!e.gefunden || e.tiefe > 0);
        Check(e.profil.size() <= size);
    }
    return 0;
}
