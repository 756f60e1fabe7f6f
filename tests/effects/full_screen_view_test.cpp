// The single-image full-screen view: the image drawn by the slideshow
// settings' display kind on their background colour, and the view ending
// at once (told by the slide show's window) while that window is not built.
#include <gtest/gtest.h>

#include <algorithm>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "effects/EffectCommands.h"
#include "foundation/NewImage.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/MacWindows.h"
#include "records/Bildrec.h"
#include "records/SlideshowRecords.h"
#include "records/SlideshowSettings.h"
#include "support/image_records.h"

namespace {

using pvtest::Rohwert;

// Writes one 32-bit field of the global settings record by byte offset; the test below uses 12 for
// the display kind and 16 for the percentage.
void Setze32(SInt32 offset, UInt32 v) { Slideshowsettingswertsetzen(*G_slideshowsettingsptr, offset, SInt32(v)); }

// The tests write into the global settings, so the whole record is copied before each test and put
// back after it.
class FullScreenView : public ::testing::Test {
protected:
    void SetUp() override {
        saved = *G_slideshowsettingsptr;
        bild = pvtest::Testbild(10, 10, 32, [](SInt32, SInt32) { return 0xFFFF0000u; });
    }
    void TearDown() override {
        *G_slideshowsettingsptr = saved;
        // The pixel buffer is reached through the record, so it has to go first.
        PrvDisposeGWorld(&bild->Bildgworld);
        Disposebildptr(bild);
    }
    Slideshowsettingsrec saved;
    Bildrec* bild = nullptr;
};

TEST_F(FullScreenView, DrawsByTheDisplayKindOfTheSettings) {
    GWorldPtr schirm = nullptr;
    ASSERT_EQ(PrvNewGWorld(&schirm, 60, 40, 32, nullptr), 0);
    CGrafPtr altport = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&altport, &altgeraet);
    struct Case {
        SInt32 art, prozent;
        int rotbreite;  // width of the red picture on the 60 × 40 area
    };
    // The picture is 10 pixels square: 100 percent leaves it 10 wide, 200 percent makes it 20, and
    // kind 1 enlarges it to the area's height, 40.
    for (const Case k : {Case{3, 100, 10}, Case{3, 200, 20}, Case{1, 0, 40}}) {
        Setze32(12, UInt32(k.art));
        Setze32(16, UInt32(k.prozent));
        PrvEraseWhiteGWorld(schirm);
        SetGWorld(schirm, nullptr);
        // Rect is given as top, left, bottom, right, so this is 60 wide and 40 high.
        Vollbildinhaltausgeben(bild, Rect{0, 0, 40, 60});
        // The old port comes back before the buffer is disposed of, so drawing never points at a
        // freed one.
        SetGWorld(altport, altgeraet);
        int rot = 0;
        // Row 20 crosses even the smallest picture, which covers rows 15 to 24 when centred.
        for (SInt32 x = 0; x < 60; ++x) rot += (Rohwert(schirm, x, 20) & 0xFFFFFF) == 0xFF0000u;
        EXPECT_EQ(rot, k.rotbreite) << k.art << " " << k.prozent;
    }
    PrvDisposeGWorld(&schirm);
}

TEST_F(FullScreenView, EndsWhenTheShowWindowCannotOpen) {
    // Starts as true so that the check for false below can only pass if the view resets it.
    G_slideshowrec.Pausiert = true;
    pv::memory::InjectAllocationFailureAfter(0);
    Vollbild(bild);
    // Ended at once, so that later allocations work normally again.
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(G_slideshowrec.Showfenster, nullptr);
    EXPECT_EQ(FrontWindow(), nullptr) << "nothing of the show is left open";
    EXPECT_FALSE(G_slideshowrec.Pausiert);  // the record was cleared first
    const RGBColor blau{0, 0, 0xFFFF};
    G_slideshowsettingsptr->Hintergrundfarbe = blau;
    const RGBColor gelesen = Slideshowhintergrundfarbe();
    // Full blue with no red tells the stored colour from both black and white.
    EXPECT_EQ(gelesen.blue, 0xFFFF);
    EXPECT_EQ(gelesen.red, 0);
}

}  // namespace
