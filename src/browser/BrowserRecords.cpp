#include "records/BrowserRecords.h"

namespace {
// Present from the start of the program, so that list walks never meet nil.
Browserrec g_browserlistenkopf;
}  // namespace

Browserrec* G_anfbrowserptr = &g_browserlistenkopf;
Keywordfensterrec G_keywordwindowrec;
