// Fuzz target for curves files: whatever the bytes, the reader takes only
// whole, well-formed curves; those curves write back and read again alike,
// and their lookup tables can be built.

#include <cstdlib>
#include <span>
#include <vector>

#include "effects/Curves.h"
#include "targets/Targets.h"
#include "targets/Check.h"

namespace {
using pv::fuzz::Check;
}  // namespace

// Runs the whole round trip twice, with room for one curve and then for four, so that the reader's
// limit is tested as well as its parsing.
int PvFuzzCurves(const std::uint8_t* data, std::size_t size) {
    for (int hoechstens : {1, 4}) {
        Kurverec kurven[4];
        // Starting at -1 makes a reader that returns without setting the count fail the range
        // check below.
        int gelesen = -1;
        const OSErr status = pv::effects::Kurvendateilesen(std::span<const UInt8>(data, size), kurven, hoechstens, gelesen);
        Check(gelesen >= 0 && gelesen <= hoechstens);
        // A failed read must report no curves at all, not those it had read before the error.
        Check(status == noErr || gelesen == 0);
        for (int i = 0; i < gelesen; ++i) {
            const Kurverec& k = kurven[i];
            Check(k.anzahl >= 2 && k.anzahl <= kKurvenmaxpunkte);
            for (SInt32 j = 0; j < k.anzahl; ++j) {
                Check(k.punkte[j].eingabe >= 0 && k.punkte[j].eingabe <= 255);
                Check(k.punkte[j].ausgabe >= 0 && k.punkte[j].ausgabe <= 255);
                // Inputs must rise strictly: points at 0, 128 and 128 fail, since one input would
                // have two outputs.
                Check(j == 0 || k.punkte[j].eingabe > k.punkte[j - 1].eingabe);
            }
            UInt8 tabelle[256];
            Kurvetabelle(k, tabelle);
        }
        if (gelesen == 0) continue;
        const std::vector<UInt8> datei = pv::effects::Kurvendatei(kurven, gelesen);
        Kurverec wieder[4];
        int nochmal = -1;
        // The limit is 4 here even when the first read was held to 1, so a written file that holds
        // more curves than were passed in shows up as a wrong count.
        Check(pv::effects::Kurvendateilesen(datei, wieder, 4, nochmal) == noErr && nochmal == gelesen);
        for (int i = 0; i < gelesen; ++i) {
            Check(wieder[i].anzahl == kurven[i].anzahl);
            for (SInt32 j = 0; j < kurven[i].anzahl; ++j)
                Check(wieder[i].punkte[j].eingabe == kurven[i].punkte[j].eingabe &&
                      wieder[i].punkte[j].ausgabe == kurven[i].punkte[j].ausgabe);
        }
    }
    return 0;
}
