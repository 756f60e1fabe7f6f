#include "fileio/OpenQuestionStandIns.h"

#include "foundation/Alerts.h"
#include "windows/WindowStandIns.h"

namespace {
constexpr SInt16 kFormatNotRecognised = 30;  // "The file # cannot be opened as an image."
}

Boolean Unbekanntesformat(const Str255& dateiname, Ptr puffer, SInt32 laenge) {
    pv::standins::RecordCall(pv::standins::Call{"Unbekanntesformat", nullptr, puffer, laenge, dateiname.str(), false});
    // Until the question exists the user is told plainly that the format is
    // not known (the question is asked only in interactive opens).
    ALRTOK(kFormatNotRecognised, dateiname, Str255(), 0);
    return false;
}

void Pluginuebernehmen(const Str255& dateiname, const FSSpec& datei) {
    pv::standins::RecordCall(pv::standins::Call{"Pluginuebernehmen", nullptr, &datei, 0, dateiname.str(), false});
}
