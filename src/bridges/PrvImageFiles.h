// Image files drawn in windows, and cursors made from images.
//
// PNG and JPEG files are decoded by the platform's image decoder and drawn
// scaled into a rectangle of a window's port, composited over what is there
// by the image's alpha. Image cursors wrap the Cursor Manager's image cursor.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/MacWindows.h"

// Decodes the file and draws it scaled into the destination rectangle
// (local to the window's port; the edges may be swapped), cut to clip when
// it is not nil. A file that cannot be read or decoded draws nothing. Always 0.
OSStatus PrvDrawPNGFileInWindow(const FSRef* file, WindowRef window, const Rect* dst, const Rect* clip);
OSStatus PrvDrawJPEGFileInWindow(const FSRef* file, WindowRef window, const Rect* dst, const Rect* clip);

// A new cursor showing the image with the hot spot (image pixels); nil for a
// nil image. The caller releases it with PrvReleaseImageCursor. (The window
// server needs no preparation before the first image cursor.)
using PrvImageCursorRef = pv::ui::ImageCursor*;
PrvImageCursorRef PrvNewImageCursor(CGImageRef image, SInt32 hotx, SInt32 hoty);
void PrvSetImageCursor(PrvImageCursorRef cursor);
void PrvReleaseImageCursor(PrvImageCursorRef cursor);

