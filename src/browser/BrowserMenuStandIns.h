// Stand-ins for the browser's routines that the menu enabling pass asks. No
// browser lists entries yet: the browser's own issue replaces them with the
// real routines (and record fields) of the same meaning. Each records its
// call (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;

// Counts the selected entries of the browser (none yet: 0).
void Browsergetselectcount(Browserrec* browser, SInt32& count);
// True when the browser shows at least one entry (none yet: false).
bool Browserhateintraege(Browserrec* browser);
// True when the volume of the browser's folder is locked (not known yet:
// false).
bool Browservolumegesperrt(Browserrec* browser);
// True when the browser's big-preview mode is on (none yet: false).
bool Browservorschauaktiv(Browserrec* browser);
