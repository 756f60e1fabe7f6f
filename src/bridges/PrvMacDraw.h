// MacDraw documents painted into pixel buffers: white paper, black shapes.
//
// A document is a 512-byte header (the drawing's height and width as
// big-endian 16-bit values at offsets 170 and 172) followed by the top-level
// object list. Every object begins with 8 bytes: its type (byte 0), the
// pen-size code (byte 4), the fill kind (byte 6: 1 no fill, 2 white for
// rounded rectangles and black for the other shapes, any other value black)
// and the corner code of rounded rectangles (byte 7). Coordinates of lines
// and shapes are 16.16 fixed-point values of which the whole part is used;
// all values are big-endian.
//
// | type | kind             | fields after the 8 bytes                         | size     |
// | 0    | end of a list    | -                                                | 8        |
// | 1    | text             | 13 font code, 14 size code, 18 length n (16 bit),| 28 + n   |
// |      |                  | 20 top, 22 left (16 bit), 28 the n bytes         |          |
// | 2, 3 | line             | 8 y1, 12 x1, 16 y2, 20 x2                        | 24       |
// | 4    | rectangle        | 8 top, 12 left, 16 bottom, 20 right              | 24       |
// | 5    | rounded rectangle| as 4                                             | 24       |
// | 6    | oval             | as 4                                             | 24       |
// | 7    | arc (not drawn)  | as 4, then two 16-bit angles                     | 28       |
// | 8    | freehand line    | 8 data size L (32 bit), 12 point count N,        | 12 + L   |
// |      |                  | 32 start y, 36 start x, 40 N - 1 steps of two    |          |
// |      |                  | signed bytes (horizontal, vertical)              |          |
// | 9    | polygon          | 8 data size L, 12 point count N, 32 the points,  | 12 + L   |
// |      |                  | 8 bytes each (y then x)                          |          |
// | 10   | group            | 40 a nested list ended by its own type 0 record  | to its end |
// | 11 + | -                | painting stops (what was drawn stays)            | -        |
//
// The document's bytes are only read, never changed: the same document can
// be painted again.
#pragma once

#include "platform/MacTypes.h"
#include "platform/graphics/CoreGraphics.h"
#include "platform/quickdraw/QDOffscreen.h"

// Paints the document (`length` bytes) into the 32-bit buffer at the scale
// (image pixels per drawing point): the drawing's area white, then the
// objects from offset 512 in black. noErr; paramErr for a missing buffer or
// document, a buffer that is not 32 bits deep or a scale that is not
// positive; memFullErr when no context can be made; eofErr for a damaged
// document: shorter than its header, an object running past the end, or
// groups nested more than 32 deep (what was drawn before stays).
SInt32 PrvRenderMacDraw(GWorldPtr gw, const void* document, SInt32 length, double scale);

// Draws the object list that begins at `start` (the document's first `end`
// bytes are read, nothing beyond) into the context, with toolbox y flipped
// by the height; returns the offset after the list's end record, `end`
// when the list runs to the end or meets a type above 10, or -1 for a
// damaged list (see above).
SInt32 PrvRenderMacDrawObjects(CGContextRef context, const void* document, SInt32 end, SInt32 start, double scale,
                               double height);
