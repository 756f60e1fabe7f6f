// Stand-in for the batch window's sizing routine that its window event
// handler calls; batch conversion's own issue replaces it with the real
// routine of the same name. The call is recorded in the shared stand-in log
// (windows/WindowStandIns.h).
#pragma once

#include "platform/MacTypes.h"

struct Mfrec;

void Mehrfachfenstergroessesetzen(Mfrec* mf, SInt32 width, SInt32 height, SInt32 flag);
