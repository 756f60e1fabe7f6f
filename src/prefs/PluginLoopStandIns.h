// The filter plug-ins, the scripts and the external-editor menu as the
// start-up and the main event loop use them. Filter plug-ins cannot be loaded
// on this system yet, and the scripts menu and the external editors are
// built by their own issue: these stand-ins record their call
// (windows/WindowStandIns.h) and find nothing. The preferences issue
// replaces them with the real routines of the same names.
#pragma once

#include "platform/MacTypes.h"

// Reads the filter plug-ins (`flag` 1 at start-up); finds none.
void Extensionseinlesen(SInt32 flag);
// Reads the scripts folder; finds none.
void Scriptseinlesen();
// Frees the list of filter plug-ins.
void Extensionsfreigeben();
// Rebuilds the external-editor menu.
void Updatefiltermenu();
