#include "browser/BrowserKeys.h"
#include "browser/BrowserOpening.h"
#include "browser/FolderSorting.h"

#include "records/BrowserRecords.h"
#include "windows/WindowStandIns.h"


