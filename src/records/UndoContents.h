// What an undo level holds (records/UndoLevel.h): the content flags that the
// routines saving a level pass to Bildretten (effects/Undo.h).
#pragma once

#include "platform/MacTypes.h"

// Content flags of a level (the inhalt argument of Bildretten).
inline constexpr SInt32 kUndoinhaltpalette = 1;          // the palette
inline constexpr SInt32 kUndoinhaltpixel = 2;            // pixels (image, selection, alpha)
inline constexpr SInt32 kUndoinhaltpixelgeometrie = 4;   // pixels, then zoom, size and depth on restore
inline constexpr SInt32 kUndoinhaltallesgeometrie = 8;   // palette and pixels, geometry, default tool colours
inline constexpr SInt32 kUndoinhaltlayer = 16;           // the layer list only
