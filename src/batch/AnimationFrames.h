// The frames of an animation that the batch converts into files of their
// own: the file is loaded once, and each frame becomes an image record of
// its own that the action list and the save work on.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

namespace pv::batch {

// A new record for frame `k` of the loaded animation: what the animation's
// record says of its file (name, format, resolution, dates, comment, the raw
// XMP packet and EXIF segment), frame k's full picture as its pixels (with
// the frame's palette and transparent colour) and no frame list, so that
// actions such as scaling change this one picture and the animation stays
// as it was loaded. Window, tool and undo state, layers, selections and the
// parsed metadata objects are not carried over. Nil when k is no frame or
// memory runs out. The animation's current frame may change (frames that are
// not full pictures are composed in its pixels); it is not otherwise
// touched. Free the result with Fensterinhaltloeschen.
Bildrec* Animationsframebild(Bildrec* animation, SInt32 k);

}  // namespace pv::batch
