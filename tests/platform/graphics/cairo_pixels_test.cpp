// Pixels written back from a cairo surface into a buffer of X, R, G, B bytes,
// keeping what did not change: every alpha kind against the per-pixel rule,
// on pixels of every kind (the colours alike or not, any alpha byte).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/graphics/detail/CairoPixels.h"

namespace {

using pv::graphics::cairopx::Alpha;

// Fills a buffer with random bytes and a surface with four kinds of pixel words by column, works
// out the expected buffer with a plain per-pixel loop, and compares it with what
// CopySurfaceToPixels makes of the same input. The expectation is taken from the buffer before the
// call, since the call writes into it. Both alpha kinds run through the same steps.
TEST(CairoPixels, WrittenBackPixelsKeepWhatDidNotChange) {
    const int w = 37, h = 5;  // odd widths: the loops' tails
    // Each row is 148 bytes of pixels and 12 of padding, which is random too and compared, so a
    // write past the row's last pixel shows.
    const std::size_t rowBytes = std::size_t(w) * 4 + 12;
    std::mt19937 rng(5);
    for (const Alpha alpha : {Alpha::skip, Alpha::opaque}) {
        SCOPED_TRACE(alpha == Alpha::skip ? "skip" : "opaque");
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        const std::size_t stride = std::size_t(cairo_image_surface_get_stride(s));
        std::vector<UInt8> ours(rowBytes * h);
        for (UInt8& b : ours) b = UInt8(rng());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const UInt8* o = &ours[std::size_t(y) * rowBytes + std::size_t(x) * 4];
                UInt32 p = UInt32(rng());
                switch (x % 4) {
                    case 0: p = 0xFF000000u | UInt32(o[1]) << 16 | UInt32(o[2]) << 8 | o[3]; break;  // unchanged
                    case 1: p = (p & 0x00FFFFFFu) | 0xFF000000u; break;                              // new colours
                    // The colours match, but the word differs from one with 0xFF on top, so the
                    // pixel counts as changed: opaque sets its X byte to 0xFF, skip leaves all
                    // four bytes as they were.
                    case 2: p = UInt32(o[1]) << 16 | UInt32(o[2]) << 8 | o[3]; break;                // alpha byte 0
                    default: break;                                                                  // any word
                }
                std::memcpy(data + std::size_t(y) * stride + std::size_t(x) * 4, &p, 4);
            }
        cairo_surface_mark_dirty(s);
        std::vector<UInt8> expected = ours;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                UInt32 p;
                std::memcpy(&p, data + std::size_t(y) * stride + std::size_t(x) * 4, 4);
                UInt8* q = &expected[std::size_t(y) * rowBytes + std::size_t(x) * 4];
                // X takes no part in the comparison: bytes 12 34 56 78 (hex) give 0xFF345678, and
                // a surface word equal to that leaves the 12 in place.
                const UInt32 war = 0xFF000000u | UInt32(q[1]) << 16 | UInt32(q[2]) << 8 | q[3];
                if (war == p) continue;
                if (alpha == Alpha::opaque) q[0] = 0xFF;
                q[1] = UInt8(p >> 16);
                q[2] = UInt8(p >> 8);
                q[3] = UInt8(p);
            }
        pv::graphics::cairopx::CopySurfaceToPixels(s, ours.data(), rowBytes, alpha, false, true);
        EXPECT_TRUE(ours == expected);
        for (std::size_t i = 0; i < ours.size(); ++i)
            if (ours[i] != expected[i]) {
                ADD_FAILURE() << "byte " << i << ": " << int(ours[i]) << " instead of " << int(expected[i]);
                break;
            }
        cairo_surface_destroy(s);
    }
}

}  // namespace
