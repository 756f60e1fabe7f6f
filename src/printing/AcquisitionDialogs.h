// The small dialogs of the acquisition: a group of radio buttons in a modal
// dialog (the scanner's mode, a list of names to choose one from).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"

// Runs the dialog until item 1 or 2; a click on a radio button of first ..
// last chooses it (in `chosen`). The item that ended it.
SInt16 Radiogruppewarten(DialogRef dialog, SInt16 first, SInt16 last, SInt16& chosen);

// Dialog `id` with radio buttons first .. last titled by the names (buttons
// beyond them hidden), `chosen` (an index into the names) marked: true for
// OK with `chosen` the index picked.
bool Namenwaehlen(SInt16 id, SInt16 first, SInt16 last, const std::vector<Str255>& names, std::size_t& chosen);
