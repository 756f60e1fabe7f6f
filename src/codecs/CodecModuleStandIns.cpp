/*
 * Answers three codec calls without touching the file or path: the outputs it handles are cleared
 * where the caller passed a pointer, and the status is a constant or, for TealPaintGetImageInfo,
 * depends on n.
 */
#include "codecs/B3D.h"
#include "codecs/TealPaint.h"

SInt32 TealPaintGetImageInfo(std::FILE*, SInt16* count, SInt16 n, char* title, SInt16*, SInt16*, SInt16*, SInt16*,
                             SInt16*, SInt16*, SInt16*, SInt32*) {
    if (count) *count = 0;
    if (title) *title = 0;
    return n == -1 ? 0 : -1;
}

SInt32 TealPaintDecodeImage(std::FILE*, SInt16, Ptr* rgb, SInt16* width, SInt16* height) {
    if (rgb) *rgb = nullptr;
    if (width) *width = 0;
    if (height) *height = 0;
    return -1;
}

SInt32 B3DReadImage(const char*, GWorldPtr* gw, CTabHandle* ctab, SInt32* alpha) {
    if (gw) *gw = nullptr;
    if (ctab) *ctab = nullptr;
    if (alpha) *alpha = 0;
    return 0;
}
