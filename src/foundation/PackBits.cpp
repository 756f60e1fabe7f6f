/*
 * Decodes PackBits runs into a destination of fixed size. Both positions belong to the caller and
 * are updated in place, so a call can go on from where an earlier one stopped.
 */
#include "foundation/PackBits.h"

#include <algorithm>
#include <cstring>

bool Pv_unpackbits(const UInt8* quelle, UInt8* ziel, SInt32 anzahl, SInt32& quellposition, SInt32& ausgabeindex,
                   SInt32 quelllaenge) {
    if (!quelle || !ziel || anzahl <= 0 || quelllaenge <= 0) return ausgabeindex >= anzahl;
    // A negative source position counts as the end of the source, so the loop does not run.
    if (quellposition < 0) quellposition = quelllaenge;
    if (ausgabeindex < 0) ausgabeindex = 0;
    while (ausgabeindex < anzahl && quellposition < quelllaenge) {
        const UInt8 kopf = quelle[quellposition++];
        if (kopf < 128) {
            const SInt32 n = SInt32(kopf) + 1;
            const SInt32 vorhanden = std::min(n, quelllaenge - quellposition);
            const SInt32 platz = std::min(vorhanden, anzahl - ausgabeindex);
            std::memcpy(ziel + ausgabeindex, quelle + quellposition, std::size_t(platz));
            ausgabeindex += platz;
            // Skips literal bytes that did not fit as well, keeping the position on a header: with
            // n 10 and 4 places free, 4 are copied and 10 passed.
            quellposition += vorhanden;
        } else if (kopf > 128) {
            if (quellposition >= quelllaenge) break;
            const UInt8 wert = quelle[quellposition++];
            const SInt32 n = 257 - SInt32(kopf);
            const SInt32 platz = std::min(n, anzahl - ausgabeindex);
            std::memset(ziel + ausgabeindex, wert, std::size_t(platz));
            ausgabeindex += platz;
        }
        // 128: no operation (writers use it as padding).
    }
    return ausgabeindex >= anzahl;
}
