// The screen written as a PNG file: the same pixels as WriteScreenPPM, after
// a full repaint, through a cairo image surface.
#include <cairo.h>

#include "platform/graphics/detail/CairoPixels.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Screen.h"

namespace pv::ui {

// Repaints the screen, then hands the chosen part of the main device's pixels to cairo, which
// encodes and writes the file. The path is checked before the repaint and the area after it.
OSErr WriteScreenPNG(const char* path, const Rect* area) {
    if (!path || !*path) return paramErr;
    RedrawScreen();
    GDHandle gd = pv::qd::MainScreenDevice(0, 0);
    if (!gd || !(*gd)->gdPMap || !(**(*gd)->gdPMap).baseAddr) return memFullErr;
    const PixMap& pm = **(*gd)->gdPMap;
    Rect r = pm.bounds;
    if (area && !SectRect(area, &pm.bounds, &r)) return paramErr;
    const int width = r.right - r.left, height = r.bottom - r.top;

    // Address of the first pixel at 4 bytes each: with bounds starting at 0,0, top 2 and left 3
    // give 2 * rowBytes + 12.
    const auto* first = reinterpret_cast<const UInt8*>(pm.baseAddr) + Size(r.top - pm.bounds.top) * pm.rowBytes +
                        Size(r.left - pm.bounds.left) * 4;
    cairo_surface_t* s = pv::graphics::cairopx::NewSurfaceFromPixels(first, std::size_t(pm.rowBytes), width, height,
                                                                     pv::graphics::cairopx::Alpha::skip);
    if (!s) return memFullErr;
    const cairo_status_t written = cairo_surface_write_to_png(s, path);
    cairo_surface_destroy(s);
    // Any failure cairo reports while writing becomes ioErr.
    return written == CAIRO_STATUS_SUCCESS ? noErr : OSErr(ioErr);
}

}  // namespace pv::ui
