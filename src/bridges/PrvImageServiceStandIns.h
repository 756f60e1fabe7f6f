// Stand-ins for two pixel services of the platform bridges: the NeuQuant
// palette and the rendering of a stored clipping path. Their own issue
// replaces them with the real routines of the same names. Each call is
// recorded in the shared stand-in log (windows/WindowStandIns.h) and answers
// unimpErr, so that callers stop with a failure.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

// Trains a 256-colour network on the 32-bit pixels (rows of rowBytes from
// base) and writes its colours as red, green, blue bytes into the 768-byte
// table; the two further results are left nil.
SInt32 PrvNeuQuantPalette(Ptr base, SInt32 width, SInt32 height, SInt32 rowBytes, UInt8* table, Ptr* extra1,
                          Ptr* extra2);

// Paints the stored path (path data handle of `length` bytes) black on white
// into the 32-bit buffer and reports the image edges it touches and the
// extent of its anchor points.
SInt32 PrvRenderClippingPath(GWorldPtr gw, Handle pathData, SInt32 length, bool& top, bool& left, bool& bottom,
                             bool& right, SInt32& minColumn, SInt32& minRow, SInt32& maxColumn, SInt32& maxRow);
