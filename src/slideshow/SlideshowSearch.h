// Two ways of building a slide show's file list other than a folder or a
// browser selection: the search for files (dialog 408) and the export of a
// folder's images as one movie through the batch conversion.
#pragma once

#include "batch/BatchFiles.h"
#include "platform/MacTypes.h"

// The slide show search: asks for a name text, type, creator, Finder label
// and a volume or folder, searches it and starts a show of what it found.
void Diashowfind();
// Runs the search into the file list and starts the show (folder id 2: the
// whole volume); `start` is the 1-based first position.
void Diashowfindausfuehren(SInt16 volume, SInt32 ordnerid, bool& abgebrochen, SInt32 start);

// Reads a chosen folder into the file list and converts its files into one
// movie; "slideshow export use image" n keeps every n-th file.
void Exportslideshowtomovie();

// Keeps the first entry of the list and every n-th after it; the others are
// freed. The number of entries left.
SInt32 Jedesnteeintragbehalten(Mfdateihdl liste, SInt32 n);
