#include "records/SlideshowRecords.h"

namespace {
// Present from the start of the program, so that list walks never meet nil.
Storyboardrec g_storyboardlistenkopf;
}  // namespace

Storyboardrec* G_anfstoryboardptr = &g_storyboardlistenkopf;
Slideshowrec G_slideshowrec;
FSSpec G_slideshowspec;
