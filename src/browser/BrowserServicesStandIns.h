// Stand-ins for routines of the browser services that the open road uses
// before that subsystem is built. The browser services' own issue replaces
// them with the routines of the same names.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// True when the name, upper-cased (Mac Roman, diacritical marks kept),
// contains `text`. Does what the real routine does (it is a plain string
// test) and records the call (windows/WindowStandIns.h).
bool Nameenthalten(const Str255& name, const Str255& text);
