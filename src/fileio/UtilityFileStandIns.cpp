/*
 * Routes three utility commands to NotBuilt, passing each one's routine name and readable title,
 * and does no file work.
 */
#include "fileio/OpenMenuUtilities.h"

#include "foundation/NotAvailable.h"

void Gifinvertierenauswahlbox() { pv::standins::NotBuilt("Gifinvertierenauswahlbox", "Invert GIF Headers", nullptr); }
void Dateiinresourcekopieren() { pv::standins::NotBuilt("Dateiinresourcekopieren", "Copy File into Resource", nullptr); }
void Extractstr() { pv::standins::NotBuilt("Extractstr", "Extract String Lists", nullptr); }
