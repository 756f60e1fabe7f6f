// The fill tool and the scanline seed fill behind it and the magic wand.
//
// FloodFill and FloodMask find the 4-connected area around (x, y) whose
// pixels count as the target colour and record it in a one-bit mask (one bit
// per pixel, most significant bit first, rows of maskRowBytes, zero at the
// start; a set bit marks a pixel of the area). FloodFill also writes the fill
// value into those pixels. The mask doubles as the visited set, so no pixel
// is taken up twice even when its new colour still matches.
//
// The pending segments live on a stack that grows as the area needs: no
// segment is ever dropped, so the whole area is found however fragmented it
// is. When the stack cannot be allocated or grown, the fill stops and answers
// memFullErr (what was filled until then stays filled).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;
struct Prozentdialogrec;

// depth: 1, 2, 4, 8, 16 or 32 (other depths match nothing). target and
// fillValue: an index for depths up to 8, 0RRRRRGGGGGBBBBB for 16,
// 0x00RRGGBB for 32. tolerance 0 to 255 applies to 16 and 32 bits; for the
// indexed depths matchTable (256 entries, nil for "the index equals target")
// says which indexes count as the target. force non-zero fills even when the
// fill value equals the target (a pattern is laid over the area afterwards).
// progress (nil for none) spins at most every half second and its Stop
// button ends the fill with noErr.
OSErr FloodFill(Ptr base, SInt32 rowBytes, SInt32 width, SInt32 height, SInt32 depth, SInt32 target,
                SInt32 fillValue, SInt32 tolerance, const Boolean* matchTable, SInt32 x, SInt32 y, UInt8* mask,
                SInt32 maskRowBytes, SInt32 force, Prozentdialogrec* progress);
// The same search without writing pixels: only the mask is marked.
OSErr FloodMask(Ptr base, SInt32 rowBytes, SInt32 width, SInt32 height, SInt32 depth, SInt32 target,
                SInt32 tolerance, const Boolean* matchTable, SInt32 x, SInt32 y, UInt8* mask, SInt32 maskRowBytes,
                Prozentdialogrec* progress);

// The magic wand (tool 5): selects the connected pixels around image pixel
// (x, y) that match its colour within the tolerance (an undo level first
// when "edit remove selection" is set). Answers the search's status (shown
// to the user when not noErr); memFullErr without a message when the mask
// cannot be had.
OSErr FloodMask(Bildrec* bild, SInt32 x, SInt32 y, SInt32 toleranz);

// The fill tool (11): replaces the area of similar colour around the window
// point `where` with the foreground colour, or with the current pattern in
// the foreground and background colours. One undo level.
void Werkzeugfuellen(Bildrec* bild, Point where);
