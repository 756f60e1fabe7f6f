#include "foundation/AboutBox.h"
#include "foundation/PageParameterDialogs.h"

#include "foundation/NotAvailable.h"

void Information() { pv::standins::NotBuilt("Information", "About Pixvane", nullptr); }
void Layoutparameter() { pv::standins::NotBuilt("Layoutparameter", "Layout Settings", nullptr); }
void Dateilisteparameter() { pv::standins::NotBuilt("Dateilisteparameter", "File List Settings", nullptr); }
