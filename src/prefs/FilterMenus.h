// The filter, matrix and acquire menus: the named matrices of the filter
// matrix menu (142), the filter menu of plug-ins and built-in filters
// (G_filterhdl, one submenu per category; item reference values from 11000
// on in list order) and the acquire menu (190), ending with the acquire
// plug-ins.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// The reference value of the first entry of the filter list.
inline constexpr UInt32 kFirstFilterReference = 11000;
// The first acquire plug-in's item of the acquire menu.
inline constexpr SInt16 kFirstAcquirePluginItem = 11;

// With `flag` not 0 (once, at start-up) reads the matrices, the built-in
// filters and the plug-ins first; then builds the menus from the lists (also
// after the menu bar was rebuilt).
void Extensionseinlesen(SInt32 flag);
// Reads one matrix text file of a Plug-ins folder into the matrix list
// ("PkgInfo" is skipped).
void Matrixdateilesen(const Str255& name, SInt16 vRefNum, SInt32 dirID);
