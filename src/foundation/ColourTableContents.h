// Rewriting a colour table from an image palette.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// Rebuilds `table` for the depth from the palette: flags 0; for depths 1 to 8
// the handle is sized for 2^depth entries, entry i holding value i and the
// palette's colour i; deeper depths leave only the header (size -1, seed 15
// at 16 bits, else 24). With `changed` false the table gets a fresh seed;
// with `changed` true it is marked changed (CTabChanged). A nil table is made
// first. Returns 0, or memFullErr when the handle cannot be had (the table is
// then left as it was).
OSErr Ctabinhaltsetzen(CTabHandle& table, SInt16 depth, const RGBColor* palette, bool changed);
