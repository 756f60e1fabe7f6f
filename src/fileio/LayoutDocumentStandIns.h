// Stand-in for opening a layout document (type 'Layo'), which the open
// routine calls in interactive opens. The layout documents' issue replaces it
// with the routine of the same name.
#pragma once

#include "platform/files/Files.h"

// Opens a layout document in a new layout window. Not written yet: records
// the call (windows/WindowStandIns.h) and opens nothing.
void Layoutladen(const FSSpec& datei);
