// Building the frame list of a multi-frame image while reading it: the list
// handle, record 0 made from the image's own picture, and one record per
// further frame with its own pixel buffer, colour table and palette.
#pragma once

#include "platform/MacTypes.h"
#include "records/FilmFrameRecords.h"

struct Bildrec;

namespace pv::frames {

// Slots of a frame list (the editing of frames works within them).
inline constexpr SInt32 kFrameSlots = 4097;

// Makes the empty list of kFrameSlots records, film type `kind` and count
// 0; false (after the out-of-memory alert in `mode`) when it cannot be made.
bool CreateFrameList(Bildrec* bild, OSType kind, SInt32 mode);
// The list's records (nil without a list).
Filmframeeintrag* FrameRecords(Bildrec* bild);
// Record `count` from the image's own picture: bounds 0, 0, width, height,
// its depth, a copy of its pixels and palette with a colour table, the
// new-frame flag, the image's transparency, `delay` ms; false when the copy
// cannot be made (nothing is added).
bool AddFirstFrame(Bildrec* bild, SInt32 delay);
// A new record after the others with bounds, depth, a new pixel buffer and
// colour table made from `palette` (256 entries, copied) and `delay`; the
// record's pixel buffer or nil (nothing added) when it cannot be made.
GWorldPtr AddFrame(Bildrec* bild, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, SInt32 depth,
                   const RGBColor* palette, SInt32 delay, bool newFrameFlag);

}  // namespace pv::frames
