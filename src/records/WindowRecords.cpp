#include "records/WindowRecords.h"

namespace {
// Present from the start of the program, so that list walks never meet nil.
Layoutrec g_layoutlistenkopf;
}  // namespace

Layoutrec* G_anflayoutptr = &g_layoutlistenkopf;
Listefensterrec G_listerec;
Clipboardfensterrec G_clipboardrec;
