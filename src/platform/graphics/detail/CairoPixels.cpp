/*
 * Converts pixels between QuickDraw's layouts (alpha, red, green, blue bytes, or one grey byte)
 * and the 32-bit words of cairo's image surfaces, 0xAARRGGBB with premultiplied colours.
 * NewSurfaceFromPixels builds a surface and fills it row by row; once something has been drawn,
 * CopySurfaceToPixels brings the result back. The alpha mode chooses how byte 0 is treated:
 * straight carries it over, opaque makes it 0xFF on the way back, and skip leaves the
 * destination's byte alone. Rounding makes the way there and back inexact for translucent pixels,
 * so the copy back can be told to leave unchanged pixels untouched.
 */
#include "platform/graphics/detail/CairoPixels.h"

#include <algorithm>
#include <cstring>

namespace pv::graphics::cairopx {

namespace {

// Rounds to the nearest value: c = 200 with a = 128 gives 25727 / 255 = 100.
UInt32 Premultiply(UInt32 c, UInt32 a) { return (c * a + 127) / 255; }
// The alpha must not be 0. Going back can miss by one: 100 with a = 128 gives 25564 / 128 = 199,
// where 200 went in. The cap catches a colour larger than its alpha, as 130 with a = 128 would
// give 259.
UInt8 Unpremultiply(UInt32 c, UInt32 a) { return UInt8(std::min<UInt32>(255, (c * 255 + a / 2) / a)); }

}  // namespace

void RowToCairo(const UInt8* in, UInt32* out, std::size_t n, Alpha alpha) {
    if (alpha == Alpha::straight) {
        for (std::size_t i = 0; i < n; ++i, in += 4) {
            const UInt32 a = in[0];
            out[i] = (a << 24) | (Premultiply(in[1], a) << 16) | (Premultiply(in[2], a) << 8) | Premultiply(in[3], a);
        }
        return;
    }
    // Opaque and skip are alike in this direction: byte 0 of the input is ignored and the pixel
    // counts as solid.
    for (std::size_t i = 0; i < n; ++i, in += 4)
        out[i] = 0xFF000000u | (UInt32(in[1]) << 16) | (UInt32(in[2]) << 8) | UInt32(in[3]);
}

void RowFromCairo(const UInt32* in, UInt8* out, std::size_t n, Alpha alpha) {
    for (std::size_t i = 0; i < n; ++i, out += 4) {
        const UInt32 p = in[i];
        UInt32 r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (alpha == Alpha::straight) {
            const UInt32 a = p >> 24;
            out[0] = UInt8(a);
            // A fully transparent pixel has no colour left to recover, and dividing by its alpha
            // is impossible. At 0xFF the colours are already the original ones.
            if (a == 0) {
                r = g = b = 0;
            } else if (a < 0xFF) {
                r = Unpremultiply(r, a);
                g = Unpremultiply(g, a);
                b = Unpremultiply(b, a);
            }
        } else if (alpha == Alpha::opaque) {
            out[0] = 0xFF;
        }
        out[1] = UInt8(r);
        out[2] = UInt8(g);
        out[3] = UInt8(b);
    }
}

void GreyRowToCairo(const UInt8* in, UInt32* out, std::size_t n) {
    // The multiplication puts the grey value in all three colours: 0x80 becomes 0xFF808080.
    for (std::size_t i = 0; i < n; ++i) out[i] = 0xFF000000u | UInt32(in[i]) * 0x010101u;
}

void GreyRowFromCairo(const UInt32* in, UInt8* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const UInt32 p = in[i];
        // Rec. 601 luminance in integers (weights sum to 1000).
        out[i] = UInt8((((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114 + 500) / 1000);
    }
}

cairo_surface_t* NewSurfaceFromPixels(const UInt8* base, std::size_t rowBytes, int width, int height, Alpha alpha,
                                      bool grey) {
    // Only straight colour pixels need a surface with alpha. Grey ones are solid, whatever mode is
    // passed.
    const cairo_format_t format = alpha == Alpha::straight && !grey ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    cairo_surface_t* s = cairo_image_surface_create(format, width, height);
    // Cairo reports a failed creation through the status of the surface, not with a null pointer.
    // Callers of this function can simply test for null.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const std::size_t stride = std::size_t(cairo_image_surface_get_stride(s));
    // Without a base the surface keeps the zeroed pixels cairo created it with.
    if (base) {
        for (int v = 0; v < height; ++v) {
            auto* out = reinterpret_cast<UInt32*>(data + std::size_t(v) * stride);
            const UInt8* in = base + std::size_t(v) * rowBytes;
            if (grey)
                GreyRowToCairo(in, out, std::size_t(width));
            else
                RowToCairo(in, out, std::size_t(width), alpha);
        }
    }
    // Tells cairo that its pixels were changed from outside, so that it does not go on using
    // anything it had cached.
    cairo_surface_mark_dirty(s);
    return s;
}

void CopySurfaceToPixels(cairo_surface_t* s, UInt8* base, std::size_t rowBytes, Alpha alpha, bool grey,
                         bool keepUnchanged) {
    if (!s || !base) return;
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const std::size_t stride = std::size_t(cairo_image_surface_get_stride(s));
    const int width = cairo_image_surface_get_width(s), height = cairo_image_surface_get_height(s);
    // An RGB24 surface has no alpha to give back.
    if (alpha == Alpha::straight && cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) alpha = Alpha::opaque;
    for (int v = 0; v < height; ++v) {
        const auto* in = reinterpret_cast<const UInt32*>(data + std::size_t(v) * stride);
        UInt8* out = base + std::size_t(v) * rowBytes;
        // These two modes need no multiplication or division, so whole words can be compared and
        // stored. Grey and straight pixels take the slower loop at the end.
        if (keepUnchanged && !grey && alpha != Alpha::straight) {
            // A word at a time, in loops the compiler makes wide. Skip: red,
            // green and blue always (a pixel whose colours did not change
            // gets its own bytes again), byte 0 as it was. Opaque: a pixel
            // whose colours or alpha changed becomes 0xFF and the colours.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            for (int h = 0; h < width; ++h) {
                UInt32 o;  // the bytes X, R, G, B as a word: 0xBBGGRRXX
                std::memcpy(&o, out + std::size_t(h) * 4, 4);
                // The swap turns 0xFF102030 into 0x302010FF, and the mask then clears the low byte
                // to make room for X. Stored in little-endian order this gives the bytes X, 10,
                // 20, 30.
                const UInt32 farben = __builtin_bswap32(in[h]) & 0xFFFFFF00u;
                UInt32 neu;
                if (alpha == Alpha::skip) {
                    neu = (o & 0xFFu) | farben;
                } else {
                    // The old pixel as cairo would have received it, solid whatever its byte 0
                    // was. If it equals the surface's word nothing was drawn there, and the old
                    // bytes stay, including byte 0.
                    const UInt32 war = 0xFF000000u | (__builtin_bswap32(o) & 0x00FFFFFFu);
                    neu = war != in[h] ? (0xFFu | farben) : o;
                }
                std::memcpy(out + std::size_t(h) * 4, &neu, 4);
            }
#else
            for (int h = 0; h < width; ++h) {
                const UInt32 p = in[h];
                UInt8* q = out + std::size_t(h) * 4;
                if (alpha == Alpha::opaque) {
                    const UInt32 war = 0xFF000000u | UInt32(q[1]) << 16 | UInt32(q[2]) << 8 | q[3];
                    if (war == p) continue;
                    q[0] = 0xFF;
                }
                q[1] = UInt8(p >> 16);
                q[2] = UInt8(p >> 8);
                q[3] = UInt8(p);
            }
#endif
            continue;
        }
        if (!keepUnchanged) {
            if (grey)
                GreyRowFromCairo(in, out, std::size_t(width));
            else
                RowFromCairo(in, out, std::size_t(width), alpha);
            continue;
        }
        // Each old pixel is converted as it was for the surface and rewritten only when the
        // surface now differs. A colour of 200 at alpha 128 thus stays 200 instead of returning as
        // 199, and a pixel with alpha 0 keeps the colour bytes that premultiplying drops.
        for (int h = 0; h < width; ++h) {
            UInt32 was = 0;
            if (grey) {
                GreyRowToCairo(out + h, &was, 1);
                if (was != in[h]) GreyRowFromCairo(in + h, out + h, 1);
            } else {
                RowToCairo(out + std::size_t(h) * 4, &was, 1, alpha);
                if (was != in[h]) RowFromCairo(in + h, out + std::size_t(h) * 4, 1, alpha);
            }
        }
    }
}

}  // namespace pv::graphics::cairopx
