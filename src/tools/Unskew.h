// The unskew correction. Until they are built their routines are stand-ins
// (KeyToolStandIns.cpp, ToolBatchStandIns.cpp): each records its call in the
// stand-ins' call log and does the least that is sound; a command of its own
// says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Moves the unskew handle nearest the mouse one pixel for an arrow key.
void Unskewtaste(Bildrec* bild, SInt16 tastencode);

// Perspective correction from the image's four handle points and the
// unskew settings.
OSErr Sonderfunktionunskew(Bildrec* bild, bool mitdialog);
