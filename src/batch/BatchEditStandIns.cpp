/*
 * Hands Select All to the not-available notice; mf is not dereferenced here.
 */
#include "batch/BatchLists.h"

#include "foundation/NotAvailable.h"

void Mehrfachselectall(Mfrec* mf) { pv::standins::NotBuilt("Mehrfachselectall", "Select All", mf); }
