/*
 * Answers the four video commands for settings, sound, size and recording by passing each one's
 * name, label, window and any numeric argument to NotBuilt; the functions keep no state and touch
 * no video themselves.
 */
#include "printing/Acquisition.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

void SeqGrabVideoSettingsDialog(WindowRef window) { NotBuilt("SeqGrabVideoSettingsDialog", "Video Settings", window); }
void SeqGrabSoundSettingsDialog(WindowRef window) { NotBuilt("SeqGrabSoundSettingsDialog", "Sound Settings", window); }
void SeqGrabSetVideoSize(WindowRef window, SInt16 teiler) {
    NotBuilt("SeqGrabSetVideoSize", "Video Size", window, {teiler});
}
void SeqGrabRecordMovie(WindowRef window, bool abspielen) {
    NotBuilt("SeqGrabRecordMovie", "Record Movie", window, {abspielen ? 1 : 0});
}
