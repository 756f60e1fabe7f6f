// Plug-in discovery and the plug-in lists: the list of plug-in filters behind
// the filter menus, and freeing the lists. Until they are built the list
// stays empty (G_filterlisthdl nil; FilterListStandIns.cpp) and freeing
// records its call (PluginLoopStandIns.cpp).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// One filter of the list; entries are chained through handles.
struct Filtereintrag {
    UInt32 Menureferenz = 0;          // the reference value of its item in the filter menus
    SInt32 Coreimage = 0;             // not 0: a Core Image filter, else a plug-in of the classic kind
    Filtereintrag** Naechstes = nullptr;  // the next entry; nil at the end
    Str255 Name;                      // the menu text: the plug-in's name, else its file name
    SInt32 Paketflag = 0;             // not 0: a plug-in folder (its shared object inside)
    FSSpec Dateispec;                 // the plug-in's shared object (or folder)
    SInt16 Bildmodi = 14;             // modes it accepts: 2 grey, 4 indexed colour, 8 RGB colour
    char Coreimagekennung[64] = {};   // a built-in filter's identifier (Coreimage not 0)
};

// The first entry of the filter list; nil when no filter was read.
extern Filtereintrag** G_filterlisthdl;

// Frees the list of filter plug-ins.
void Extensionsfreigeben();
