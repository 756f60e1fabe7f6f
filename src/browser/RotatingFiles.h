// Rotating files and their thumbnails. Until they are built their routines
// are stand-ins (BrowserContextCommandStandIns.cpp, BrowserEditStandIns.cpp):
// each records its call in the stand-ins' call log and does the least that is
// sound; a command of its own says in an alert that it is not available.
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;

void Browserrotatejpeg(Browserrec* browser);

void Browserrotatethumbnail(Browserrec* browser, SInt16 art);

// Rotates the selected files (0 left, 1 half turn, 2 right).
void Browserrotate(Browserrec* browser, SInt32 art);
