// The screen written as a PNG file: the same pixels as WriteScreenPPM, after
// a full repaint, through a cairo image surface.
#include <cairo.h>

#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Screen.h"

namespace pv::ui {

OSErr WriteScreenPNG(const char* path, const Rect* area) {
    if (!path || !*path) return paramErr;
    RedrawScreen();
    GDHandle gd = pv::qd::MainScreenDevice(0, 0);
    if (!gd || !(*gd)->gdPMap || !(**(*gd)->gdPMap).baseAddr) return memFullErr;
    const PixMap& pm = **(*gd)->gdPMap;
    Rect r = pm.bounds;
    if (area && !SectRect(area, &pm.bounds, &r)) return paramErr;
    const int width = r.right - r.left, height = r.bottom - r.top;

    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return memFullErr;
    }
    cairo_surface_flush(s);
    unsigned char* base = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int v = 0; v < height; ++v) {
        const auto* in = reinterpret_cast<const UInt8*>(pm.baseAddr) + Size(v + r.top - pm.bounds.top) * pm.rowBytes +
                         Size(r.left - pm.bounds.left) * 4;
        auto* out = reinterpret_cast<UInt32*>(base + Size(v) * stride);
        for (int x = 0; x < width; ++x, in += 4)
            out[x] = 0xFF000000u | (UInt32(in[1]) << 16) | (UInt32(in[2]) << 8) | UInt32(in[3]);
    }
    cairo_surface_mark_dirty(s);
    const cairo_status_t written = cairo_surface_write_to_png(s, path);
    cairo_surface_destroy(s);
    return written == CAIRO_STATUS_SUCCESS ? noErr : OSErr(ioErr);
}

}  // namespace pv::ui
