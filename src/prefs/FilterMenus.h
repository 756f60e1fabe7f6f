// The filter, matrix and acquire menus. Filter plug-ins cannot be loaded on
// this system yet: until this is built the routine is a stand-in
// (PluginLoopStandIns.cpp) that records its call and finds nothing.
#pragma once

#include "platform/MacTypes.h"

// Reads the filter plug-ins (`flag` 1 at start-up); finds none.
void Extensionseinlesen(SInt32 flag);
