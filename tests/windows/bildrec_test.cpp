// The image document record: allocation, release and the defaults every
// new image starts from.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/NewImage.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

namespace {

// Any byte of the record that is not zero (a zero-filled record is a valid
// empty one).
bool AllZero(const Bildrec& b) {
    const auto* p = reinterpret_cast<const unsigned char*>(&b);
    for (std::size_t i = 0; i < sizeof(Bildrec); ++i)
        if (p[i]) return false;
    return true;
}

TEST(Bildrec, AllocationIsZeroFilledAndReleaseLeavesNil) {
    Bildrec* b = reinterpret_cast<Bildrec*>(&b);
    Initbildptr(b);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(AllZero(*b));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(Bildrec), 0u);
    Disposebildptr(b);
    EXPECT_EQ(b, nullptr);
    Disposebildptr(b);  // nil is accepted
    EXPECT_EQ(b, nullptr);

    // Short of memory: nil, no alert.
    pv::memory::InjectAllocationFailureAfter(0);
    Initbildptr(b);
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(b, nullptr);
}

// A record that never became a document is freed without touching the list
// of image documents.
TEST(Bildrec, ReleaseLeavesTheListAlone) {
    ASSERT_NE(G_anfbildptr, nullptr);
    Bildrec* listed = nullptr;
    Bildrec* loose = nullptr;
    Initbildptr(listed);
    Initbildptr(loose);
    G_anfbildptr->Naechstes = listed;
    Disposebildptr(loose);
    EXPECT_EQ(G_anfbildptr->Naechstes, listed);
    EXPECT_EQ(listed->Naechstes, nullptr);
    G_anfbildptr->Naechstes = nullptr;
    Disposebildptr(listed);
}

// A record straight from Initfuerneuesbild has the defaults the document
// code relies on, and is otherwise clear (list link and window included).
TEST(Bildrec, DefaultsOfANewImage) {
    Bildrec* b = nullptr;
    Initbildptr(b);
    ASSERT_NE(b, nullptr);
    b->Bildveraendert = true;
    b->Dateivorhanden = true;
    b->Bildbreite = 640;
    b->Naechstes = b;
    b->Formatname.assign("JPEG");
    Initfuerneuesbild(b);

    const OSType blanks = FourCC("    ");
    EXPECT_EQ(b->Filmtyp, blanks);
    EXPECT_EQ(b->Formatcode, blanks);
    EXPECT_EQ(b->Oeffnentyp, blanks);
    EXPECT_EQ(b->Aufloesungx, 72.0);
    EXPECT_EQ(b->Aufloesungy, 72.0);
    EXPECT_EQ(b->Formatname.str(), "-");
    EXPECT_EQ(b->Exiforientierung, 1);
    EXPECT_EQ(b->Hintergrundindex, -1);
    EXPECT_EQ(b->Stempelquellex, -1);
    EXPECT_EQ(b->Stempelquelley, -1);
    EXPECT_TRUE(b->Screenneuberechnen);
    EXPECT_EQ(b->Messmodus, 1);

    EXPECT_FALSE(b->Bildveraendert);
    EXPECT_FALSE(b->Dateivorhanden);
    EXPECT_FALSE(b->Pixelveraendert);
    EXPECT_FALSE(b->Eigenejpegeinstellungen);
    EXPECT_FALSE(b->Eigenefilmkompression);
    EXPECT_EQ(b->Bildbreite, 0);
    EXPECT_EQ(b->Naechstes, nullptr);
    EXPECT_EQ(b->Bildfenster, nullptr);
    EXPECT_EQ(b->Bildgworld, nullptr);
    EXPECT_EQ(b->Transparenzindex, 0);
    EXPECT_FALSE(b->Transparenzaktiv);
    Disposebildptr(b);

    Initfuerneuesbild(nullptr);  // nothing for nil
}

}  // namespace
