/*
 * Stands in for the metadata removal dialog by reporting the call and returning false.
 */
#include "batch/BatchParameterDialogs.h"

#include "foundation/NotAvailable.h"

bool Removemetadataparameter(Mfrec* mf) {
    pv::standins::NotBuilt("Removemetadataparameter", "Remove Metadata", mf);
    return false;
}
