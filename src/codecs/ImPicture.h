// IM pictures: a directory of records, the picture record (id 33) with the
// picture's size and place on its canvas, and run-length coded 32-bit
// pixels (red, green, blue, alpha), decoded from the file's bytes.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

// Makes a 32-bit pixel buffer of the canvas size (at least the picture's)
// and its colour table, cleared to 0, with the picture placed on it; each
// pixel holds alpha in its first byte and red, green, blue after it.
// 0 on success; -1 when the data is no IM picture (magic, directory, record
// or the value 15), or its fields lie outside the file, or the picture does
// not fit on its canvas; -39 when the pixel data or control bytes end early
// (the buffer, the caller's, holds what was decoded); the status of making
// the buffer otherwise. Width, height and depth (32) are stored before the
// buffer is made. The caller owns buffer and table.
SInt16 ImDecode(const UInt8* data, SInt32 length, GWorldPtr* buffer, CTabHandle* colorTable, SInt32& width,
                SInt32& height, SInt32& depth);
