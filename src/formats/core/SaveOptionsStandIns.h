// Stand-ins for the save options dialogs and the movie frame options until
// their own issue builds them. Each records its call (windows/WindowStandIns.h)
// and answers as a cancelled dialog: no settings change, false.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// The options dialog of save code `code` (image or nil; `flag` true for a
// storyboard export; `nurauswahl` when only the selection is saved); false
// when cancelled.
bool Optionendialog(Bildrec* bild, SInt16 code, bool flag, bool nurauswahl);
// The tile settings of splitting an image on saving; false when cancelled.
bool Splittendialog();
// The frame options of a movie export for `frames` video frames; false when
// cancelled.
bool Quicktimeframeoptionen(SInt32 frames, bool flag);
