#include "browser/BrowserOpening.h"
#include "browser/BrowserRefresh.h"
#include "browser/DuplicateSearch.h"
#include "browser/ExportsRenaming.h"
#include "browser/FileCommands.h"
#include "browser/FindFiles.h"
#include "browser/Geotagging.h"
#include "browser/GpxImport.h"
#include "browser/KmlExport.h"
#include "browser/PhotoLibrary.h"

#include "foundation/NotAvailable.h"

using pv::standins::NotBuilt;

void Browserfilessuchen(Browserrec* b) { NotBuilt("Browserfilessuchen", "Find Files", b); }
void Browsersearchdouble(Browserrec* b) { NotBuilt("Browsersearchdouble", "Find Duplicates", b); }

void Accessiphotolib(bool flag) { NotBuilt("Accessiphotolib", "Photo Library Export", nullptr, {flag ? 1 : 0}); }
