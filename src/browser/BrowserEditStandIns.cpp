#include "browser/BrowserOpening.h"
#include "browser/BrowserSelection.h"
#include "browser/FileCommands.h"
#include "browser/InPlaceField.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;
using pv::standins::Record;

