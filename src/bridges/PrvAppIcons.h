// Registered application icons. Until they are built their routines are
// stand-ins (DrawingStandIns.cpp): each records its call in the stand-ins'
// call log and does the least that is sound; a command of its own says in an
// alert that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// Plots tool icon n (the application's colour icon 'cicn' n) centred in the
// rectangle; transform 1 (disabled) draws it through a light veil. A missing
// icon draws nothing.
void PrvPlotToolIcon(SInt16 n, Rect rect, SInt16 transform);
