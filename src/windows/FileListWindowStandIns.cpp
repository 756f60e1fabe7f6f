/*
 * Forwards the window's open command to the shared not-built notice.
 */
#include "windows/FileListWindow.h"

#include "foundation/NotAvailable.h"

void Dateilistefensteroeffnen() { pv::standins::NotBuilt("Dateilistefensteroeffnen", "File List Window", nullptr); }
