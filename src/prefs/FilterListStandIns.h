// The list of plug-in filters behind the filter menus, as far as the menu
// dispatch reads it. The plug-in folders issue fills it when it reads the
// filter plug-ins; until then the list is empty (G_filterlisthdl nil).
#pragma once

#include "platform/MacTypes.h"

// One filter of the list; entries are chained through handles.
struct Filtereintrag {
    UInt32 Menureferenz = 0;          // the reference value of its item in the filter menus
    SInt32 Coreimage = 0;             // not 0: a Core Image filter, else a plug-in of the classic kind
    Filtereintrag** Naechstes = nullptr;  // the next entry; nil at the end
};

// The first entry of the filter list; nil when no filter was read.
extern Filtereintrag** G_filterlisthdl;
