/*
 * Answers a request for a lossless crop by recording it, alerting with the target's name and
 * reporting failure, whatever the source or rectangle.
 */
#include "formats/tiffjpeg/JpegLosslessCropStandIn.h"

#include "foundation/Alerts.h"
#include "windows/WindowStandIns.h"

namespace {
constexpr SInt16 kMeldungkeinverlustfreierschnitt = 441;
}  // namespace

bool Jpeglosslesscrop(Bildrec* bild, const FSSpec&, const FSSpec& ziel, SInt32 modus, Prozentdialogrec*, SInt32,
                      SInt32, SInt32, SInt32) {
    // Recorded first, so the call is already noted when the alert runs.
    pv::standins::RecordCall({"Jpeglosslesscrop", nullptr, bild, modus, ziel.name.str(), false});
    ALRTOK(kMeldungkeinverlustfreierschnitt, Str255(ziel.name), Str255(), modus);
    return false;
}
