// Batch file lists made from other windows: the browser's selection (with
// the contents of selected folders), the browser's drop list and the
// slideshow's file list. The caller frees the list with Listeloeschen.
#pragma once

#include "batch/BatchFiles.h"
#include "platform/MacTypes.h"

struct Browserrec;

// True when at least one file entry was added and no folder reading was
// cancelled. Function codes 5, 6, 7, 13, 29 and 41 keep the list in name
// order; the others keep the browser's order.
bool Listeausbrowsergenerieren(Browserrec* browser, Mfdateihdl& liste, SInt16 funktion, SInt32& dateien,
                               SInt32& ordner);
bool Listeausdropgenerieren(Browserrec* browser, Mfdateihdl& liste, SInt16 funktion, SInt32& dateien,
                            SInt32& ordner);
// Appends every file of the slideshow's file list (creator and type "????").
void Listeausslideshiwgenerieren(Mfdateihdl& liste, SInt32& anzahl);
