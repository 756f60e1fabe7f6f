/*
 * Opens no dialog: hands the call's name and both arguments to NotBuilt.
 */
#include "prefs/PreferencesDialog.h"

#include "foundation/NotAvailable.h"

void Voreinstellungen(SInt16 seite, SInt16 art) {
    pv::standins::NotBuilt("Voreinstellungen", "Preferences", nullptr, {seite, art});
}
