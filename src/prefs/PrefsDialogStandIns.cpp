/*
 * Records the call first and raises the alert second, so the log entry exists by the time the
 * alert is on screen.
 */
#include "prefs/ShortSettingsDialog.h"

#include "foundation/Alerts.h"
#include "platform/text/PascalStrings.h"
#include "foundation/StandInCallLog.h"

namespace {
constexpr SInt16 kSettingsDialogMissing = 322;  // list 400: the settings dialog is not available
}  // namespace

void Standardeinstellungen() {
    pv::standins::RecordCall(pv::standins::Call{"Standardeinstellungen", nullptr, nullptr, 0, {}, false});
    ALRTOK(kSettingsDialogMissing, Str255(), Str255(), 0);
}
