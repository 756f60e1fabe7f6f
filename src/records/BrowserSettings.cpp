#include "records/BrowserSettings.h"

namespace {
Folderposition g_folderPositions[kFolderpositionMax];
}  // namespace

SInt32 G_folderposanz = 0;
Folderposition* G_folderposptr = g_folderPositions;
Searchrec G_searchrec;
