// Shapes drawn into a bitmap context: an ellipse fills its rectangle's
// inside, and an ellipse of no height or width draws nothing and leaves the
// context drawing what follows (a shape tool's drag along one axis, a
// metafile's flat ellipse record).
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/CoreGraphics.h"

namespace {

constexpr std::size_t kW = 20, kH = 10;

// The X, R, G, B bytes of pixel (x, y) as one number 0xRRGGBB.
UInt32 PixelAt(const std::vector<UInt8>& px, std::size_t x, std::size_t y) {
    const std::size_t at = (y * kW + x) * 4;
    return (UInt32(px[at + 1]) << 16) | (UInt32(px[at + 2]) << 8) | UInt32(px[at + 3]);
}

TEST(CgShapes, FlatEllipsesDrawNothingAndLeaveTheContextDrawing) {
    std::vector<UInt8> px(kW * kH * 4, 0);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(px.data(), kW, kH, 8, kW * 4, space, kCGImageAlphaNoneSkipFirst);
    ASSERT_NE(c, nullptr);
    CGContextSetShouldAntialias(c, false);
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, kW, kH));
    CGContextSetRGBFillColor(c, 0, 0, 0, 1);
    CGContextFillEllipseInRect(c, CGRectMake(2, 2, 16, 6));
    // Flat ellipses, filled and stroked, then a red column at the left.
    CGContextSetRGBStrokeColor(c, 0, 0, 1, 1);
    CGContextFillEllipseInRect(c, CGRectMake(2, 5, 16, 0));
    CGContextStrokeEllipseInRect(c, CGRectMake(2, 5, 16, 0));
    CGContextFillEllipseInRect(c, CGRectMake(10, 1, 0, 8));
    CGContextStrokeEllipseInRect(c, CGRectMake(10, 1, 0, 8));
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 2, kH));
    CGContextRelease(c);
    CGColorSpaceRelease(space);

    EXPECT_EQ(PixelAt(px, 10, 4), 0x000000u);  // the ellipse's middle
    EXPECT_EQ(PixelAt(px, 4, 4), 0x000000u);
    EXPECT_EQ(PixelAt(px, 2, 2), 0xFFFFFFu);  // its rectangle's corners stay white
    EXPECT_EQ(PixelAt(px, 17, 7), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(px, 19, 5), 0xFFFFFFu);
    for (std::size_t y = 0; y < kH; ++y) {
        EXPECT_EQ(PixelAt(px, 0, y), 0xFF0000u) << y;
        EXPECT_EQ(PixelAt(px, 1, y), 0xFF0000u) << y;
    }
}

}  // namespace
