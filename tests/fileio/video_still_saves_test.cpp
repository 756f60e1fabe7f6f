// The save routine writes VPB stills, YUV frames and ElectricImage files
// through their writers: the files read back with their readers, the image
// points to them, and a failed write leaves the old file and no temporary
// one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/raster2/Raster2Readers.h"
#include "platform/files/WriteFailure.h"
#include "save_test_support.h"
#include "support/image_records.h"

namespace {

// Saves pattern images in three formats and decodes the written bytes from memory, then lets a
// write fail over an existing file. The fixture supplies the images and the save without a dialog,
// and its TearDown disposes the images that Bild made. Both tests end by looking for leftover
// temporary files in the work folder.
class VideoStillSaves : public pvtest::SaveFixture {};

TEST_F(VideoStillSaves, WrittenThroughTheSaveRoutineAndReadBack) {
    struct Fall {
        const char* name;
        OSType code;
        SInt32 breite, hoehe;
    };
    // The sizes are those expected on reading back, not those of the image saved: the YUV case
    // starts at 16 x 6 and comes back as 720 x 576.
    for (const Fall& f : {Fall{"still.vpb", FourCC("VPB "), 16, 6}, Fall{"frame.yuv", FourCC(".YUV"), 720, 576},
                          Fall{"pict.eidi", FourCC("EIDI"), 13, 7}}) {
        SCOPED_TRACE(f.name);
        Bildrec* b = Bild(f.code == FourCC("EIDI") ? 13 : 16, f.code == FourCC("EIDI") ? 7 : 6, f.code);
        ASSERT_TRUE(Speichern(b, f.name));
        EXPECT_EQ(b->Formatcode, f.code);
        const std::string inhalt = pvtest::FileSandbox::Read(Pfad(f.name));
        const std::vector<UInt8> datei(inhalt.begin(), inhalt.end());
        pvtest::Dateiblock block(datei);
        Bildrec* r = nullptr;
        Initbildptr(r);
        bool abgebrochen = false;
        bool ok = false;
        if (f.code == FourCC("VPB "))
            ok = Vpbauspacken(r, block.block, block.laenge, Str255(f.name), 1, nullptr, abgebrochen);
        else if (f.code == FourCC(".YUV"))
            ok = Yuvauspacken(r, block.block, block.laenge, 1, Str255(f.name), nullptr, abgebrochen, nullptr);
        else
            ok = Electricimageauspacken(r, block.block, block.laenge, false, 0, 1, nullptr);
        EXPECT_TRUE(ok);
        EXPECT_EQ(r->Bildbreite, f.breite);
        EXPECT_EQ(r->Bildhoehe, f.hoehe);
        // Only here are pixels compared, and exactly; the other two formats are checked by size.
        if (f.code == FourCC("EIDI")) EXPECT_EQ(pvtest::Rgbapixel(r), pvtest::Rgbapixel(b));
        // r did not come from Bild, so TearDown does not know it.
        Fensterinhaltloeschen(r);
    }
    EXPECT_EQ(Reste(), std::vector<std::string>{});
}

TEST_F(VideoStillSaves, AFailedWriteKeepsTheOldFile) {
    pvtest::FileSandbox::Write(Pfad("old.vpb"), "old contents");
    Bildrec* b = Bild(16, 6, FourCC("VPB "));
    // Armed only after old.vpb is written, so the save is what meets the failure.
    pv::files::InjectWriteFailureAfter(100);
    EXPECT_FALSE(Speichern(b, "old.vpb"));
    pv::files::ClearWriteFailureInjection();
    EXPECT_EQ(pvtest::FileSandbox::Read(Pfad("old.vpb")), "old contents");
    EXPECT_EQ(Reste(), std::vector<std::string>{});
}

}  // namespace
