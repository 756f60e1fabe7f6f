// Fuzz target for the filters' outside data: matrix texts and bad-pixel
// files. Whatever the bytes, a matrix that is taken is square and odd, and
// it filters a small buffer without touching anything outside it; the runs
// of a bad-pixel file are never more than the file holds and repairing a
// small buffer with them stays inside it.

#include <span>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "processing/ConvolutionFilters.h"
#include "processing/EffectKernels.h"
#include "records/Bildrec.h"
#include "targets/Check.h"
#include "targets/Targets.h"

namespace {
using pv::fuzz::Check;
}  // namespace

int PvFuzzFilterData(const std::uint8_t* data, std::size_t size) {
    const std::span<const UInt8> bytes(data, size);
    Matrixlisteanlegen();
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, 7, 5, 32, nullptr) != 0 || !gw) return 0;
    PrvLockGWorld(gw);
    if (Matrixtextlesen(bytes, Str255("fuzz"))) {
        Check(Matrixliste().size() == 3);
        for (const Matrixeintrag& m : Matrixliste()) {
            Check(m.groesse >= 1 && m.groesse % 2 == 1);
            Check(m.gewichte.size() == std::size_t(m.groesse) * std::size_t(m.groesse));
        }
        Bildrec bild{};
        bild.Bildbreite = 7;
        bild.Bildhoehe = 5;
        bild.Bildtiefe = 32;
        bild.Bildgworld = gw;
        for (const Matrixeintrag& m : Matrixliste())
            if (m.name == Str255("fuzz")) Matrixlisteanwenden24(&bild, m, false, 1, nullptr);
        bild.Bildgworld = nullptr;
    }
    SInt32 anzahl = 0;
    std::vector<pv::processing::Badpixelstrecke> strecken;
    pv::processing::Badpixeldateilesen(bytes, anzahl, strecken);
    Check(strecken.size() <= size / 8);
    pv::processing::Badpixelentfernen(gw, strecken);
    PrvUnlockGWorld(gw);
    PrvDisposeGWorld(&gw);
    Matrixlisteanlegen();
    return 0;
}
