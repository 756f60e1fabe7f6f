#include "browser/BigPreview.h"
#include "browser/BrowserCopy.h"
#include "browser/BrowserOpening.h"
#include "browser/BrowserSelection.h"
#include "browser/DropList.h"
#include "browser/EmailFiles.h"
#include "browser/FolderSorting.h"
#include "browser/FolderTree.h"

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/NotAvailable.h"
#include "records/Bildrec.h"

using pv::standins::NotBuilt;
using pv::standins::Record;

