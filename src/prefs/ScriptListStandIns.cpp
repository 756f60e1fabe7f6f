#include "prefs/ScriptsMenu.h"

#include "foundation/NotAvailable.h"

bool Scripteintragholen(SInt32 index, FSSpec& file, OSType& type) {
    pv::standins::Record("Scripteintragholen", nullptr, {index});
    file = FSSpec();
    type = 0;
    return false;
}
