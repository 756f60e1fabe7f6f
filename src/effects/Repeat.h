// The Repeat effect: the image tiled a number of times across and down
// (2 to 20 each, asked in DLOG 4051 and kept in "edit repeat x" and
// "edit repeat y"), edge to edge; the image becomes that many times wider
// and higher, keeping its depth, colour table and alpha channel.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

inline constexpr SInt16 kRepeatdialogid = 4051;
inline constexpr SInt16 kRepeatdialogposslot = 211;
inline constexpr SInt16 kUndotextrepeat = 84;

// noErr, also after Cancel; the status of the enlarged buffer when it cannot
// be made (reported in the out-of-memory alert, the image unchanged).
OSErr Funktionrepeat(Bildrec* bild);

namespace pv::effects {
// The tiling itself, without dialog, undo or redraw.
OSErr Kacheln(Bildrec* bild, SInt32 quer, SInt32 hoch);
}  // namespace pv::effects
