#include "foundation/PageParameterDialogs.h"

#include "foundation/NotAvailable.h"

void Layoutparameter() { pv::standins::NotBuilt("Layoutparameter", "Layout Settings", nullptr); }
void Dateilisteparameter() { pv::standins::NotBuilt("Dateilisteparameter", "File List Settings", nullptr); }
