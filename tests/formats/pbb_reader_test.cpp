// PBB files: one 'PICT' resource per page in the resource fork of a file of
// type 'PBB+'. The first page opens (in a run, the page the page setting
// chooses) and the page count is the number of pictures.
#include <gtest/gtest.h>

#include <vector>

#include "support/image_records.h"
#include "support/writer_fixture.h"
#include "bridges/PrvGWorld.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/SmallUtilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "processing/PictHandles.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

class PbbReader : public pvtest::WriterTest {
protected:
    // A file whose resource fork holds one 8 x 6 picture per colour.
    FSSpec Machen(const char* name, const std::vector<UInt32>& farben) {
        FSSpec d = Spec(name);
        FSpCreateResFile(&d, FourCC("PXVN"), FourCC("PBB+"), 0);
        const ResFileRefNum vorher = CurResFile();
        const ResFileRefNum fork = FSpOpenResFile(&d, fsRdWrPerm);
        EXPECT_NE(fork, -1);
        UseResFile(fork);
        SInt16 id = 128;
        for (UInt32 f : farben) {
            Bildrec* b = Behalten(pvtest::Testbild(8, 6, 32, [f](SInt32, SInt32) { return f; }));
            Handle pict = Picthandleerzeugenpixmap(b->Bildgworld, 1);
            EXPECT_NE(pict, nullptr);
            AddResource(pict, FourCC("PICT"), id++, Str255());
        }
        UpdateResFile(fork);
        CloseResFile(fork);
        UseResFile(vorher);
        return d;
    }
    // The red byte of the top-left pixel of what was read.
    static int Rot(Bildrec* b) {
        pv::bridges::GWorldLock sperre(b->Bildgworld);
        return reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld))[1];
    }
    Bildrec* Lesen(FSSpec d, OSType typ, bool vorschau, Seitenzaehlerrec* seite, bool& ok) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        ok = Pbb_pba_auspacken(b, nullptr, 0, d, typ, 1, nullptr, vorschau, seite);
        return Behalten(b);
    }
};

TEST_F(PbbReader, PagesTypeAndCount) {
    const FSSpec fuenf = Machen("five.pbb", {0x00100000, 0x00200000, 0x00300000, 0x00400000, 0x00500000});
    bool ok = false;
    Bildrec* b = Lesen(fuenf, FourCC("PBB+"), false, nullptr, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(b->Bildbreite, 8);
    EXPECT_EQ(Rot(b), 0x10);
    EXPECT_EQ(b->Seitenanzahl, 5);
    EXPECT_EQ(b->Formatcode, FourCC("PBB+"));
    // In a run the page setting chooses (3: the last); a preview shows the first.
    G_origingParameterPtr->Opentiffmultipagekind = 3;
    Seitenzaehlerrec seite;
    b = Lesen(fuenf, FourCC("PBB+"), false, &seite, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Rot(b), 0x50);
    EXPECT_EQ(b->Seitenanzahl, 5);
    EXPECT_EQ(b->Seitenindex, 4);
    b = Lesen(fuenf, FourCC("PBB+"), true, &seite, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Rot(b), 0x10);
    // Another type is not taken; a single picture has no page count.
    Lesen(fuenf, FourCC("PICT"), false, nullptr, ok);
    EXPECT_FALSE(ok);
    b = Lesen(Machen("one.pbb", {0x00700000}), FourCC("PBB+"), false, &seite, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(b->Seitenanzahl, 0);
    // No resource fork: not taken.
    pvtool::Schreiben(Pfad("plain.pbb"), {1, 2, 3});
    Lesen(Spec("plain.pbb"), FourCC("PBB+"), false, nullptr, ok);
    EXPECT_FALSE(ok);
}

}  // namespace
