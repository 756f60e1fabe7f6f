// What a vector reader drew: the image record it filled (freed at the end)
// with its pixels as 0xRRGGBB values, expectations of pixels as a table, and
// the preferences a test changes, restored after it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "support/reader_result.h"
#include "prefs/Parameterrec.h"

namespace pvtest {

struct Pixelfall {
    SInt32 x, y;
    UInt32 rgb;
};

struct Gezeichnet : Gelesen {
    std::vector<UInt8> rgba;
    Gezeichnet(const std::vector<UInt8>& datei, const std::function<bool(Bildrec*, Ptr, SInt32)>& lesen)
        : Gelesen(datei, lesen) {
        if (ok) rgba = Rgbapixel(bild);
    }
    UInt32 Farbe(SInt32 x, SInt32 y) const {
        const std::size_t i = 4 * (std::size_t(y) * std::size_t(bild->Bildbreite) + std::size_t(x));
        return UInt32(rgba[i]) << 16 | UInt32(rgba[i + 1]) << 8 | rgba[i + 2];
    }
    void Erwarten(std::initializer_list<Pixelfall> faelle) const {
        for (const Pixelfall& f : faelle) EXPECT_EQ(Farbe(f.x, f.y), f.rgb) << "pixel " << f.x << ", " << f.y;
    }
};

// The preferences as they were when the test began come back after it.
class Gesichertevorgaben : public ::testing::Test {
protected:
    void TearDown() override { *G_origingParameterPtr = gesichert_; }

private:
    Parameterrec gesichert_ = *G_origingParameterPtr;
};

}  // namespace pvtest
