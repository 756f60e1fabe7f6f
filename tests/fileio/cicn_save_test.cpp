// Saving as a colour icon through the save routine: the resource lands in
// the target's sidecar, also when an older file of the name is replaced.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/ResourceImages.h"
#include "platform/files/AppleDouble.h"
#include "save_test_support.h"
#include "windows/CloseImage.h"

namespace {

class CicnSave : public pvtest::SaveFixture {};

TEST_F(CicnSave, TheIconIsInTheFileAndOpensAgain) {
    Bildrec* b = Bild(24, 16, FourCC("cicn"));
    for (int runde = 0; runde < 2; ++runde) {  // the second replaces the first
        SCOPED_TRACE(runde);
        ASSERT_TRUE(Speichern(b, "badge.cicn"));
        std::vector<UInt8> fork;
        ASSERT_EQ(pv::files::ReadResourceFork(Pfad("badge.cicn"), fork), noErr);
        EXPECT_GT(fork.size(), 24u * 16u * 4u);
        FInfo info{};
        FSSpec spec = Spec("badge.cicn");
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        EXPECT_EQ(info.fdType, FourCC("cicn"));

        Bildrec* w = nullptr;
        Initbildptr(w);
        bool abgebrochen = false;
        ASSERT_TRUE(Resourceoeffnen(w, spec, info.fdType, 1, false, nullptr, abgebrochen));
        EXPECT_EQ(w->Bildbreite, 24);
        EXPECT_EQ(w->Bildhoehe, 16);
        EXPECT_EQ(w->Bildtiefe, 32);
        int falsch = 0;
        for (SInt32 y = 0; y < 16; ++y)
            for (SInt32 x = 0; x < 24; ++x)
                falsch += (pvtest::Rohwert(w->Bildgworld, x, y) & 0xFFFFFF) != pvtest::Musterfarbe(x, y);
        EXPECT_EQ(falsch, 0);
        Fensterinhaltloeschen(w);
    }
}

}  // namespace
