// Finding entries of a browser by a part of their names.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Browserrec;

// Selects the entries (files and folders) whose names contain the text,
// compared without regard to case, deselecting the others, and scrolls the
// first into view. Their names in list order go to `namen`; the number
// found. An empty text finds nothing and leaves the selection.
SInt32 Browsernamensuchen(Browserrec* browser, const Str255& text, std::vector<std::string>& namen);
