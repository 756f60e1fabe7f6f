// The HP-GL writer: the plot texts of the run rules at every depth, and a
// failed or stopped save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/writer_fixture.h"
#include "formats/vector/HpglWriter.h"
#include "platform/files/WriteFailure.h"
#include "records/Bildrec.h"

namespace {

using Bytes = std::vector<UInt8>;

class HpglWriter : public pvtest::WriterTest {
protected:
    std::string Plot(Bildrec* b, const std::string& name = "plot.hpgl") {
        EXPECT_TRUE(Hpgleinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, Spec(name), 1, nullptr));
        const Bytes d = pvtool::Lesen(Pfad(name));
        return std::string(d.begin(), d.end());
    }
};

TEST_F(HpglWriter, RunsByDepth) {
    // One black pixel at the top left of a 1 x 10 image at 72 dpi.
    Bildrec* eins = Behalten(pvtest::Testbild(1, 10, 1, [](SInt32 x, SInt32 y) { return UInt32(x == 0 && y == 0); }));
    EXPECT_EQ(Plot(eins), "PC1,0,0,0SP1PA0,457RA46,411PG");

    // Five pixels of index 0: the 256 pen colours of the palette, then one
    // run (5 x 45.72 = 228.6 rounds up).
    Bildrec* acht = Behalten(pvtest::Testbild(5, 1, 8, [](SInt32, SInt32) { return 0u; }));
    std::string erwartet = "NP256";
    for (int i = 0; i < 256; ++i)
        erwartet += "PC" + std::to_string(i + 1) + "," + std::to_string(i) + "," + std::to_string((i * 37) & 255) +
                    "," + std::to_string(255 - i);
    EXPECT_EQ(Plot(acht), erwartet + "SP1PA0,46RA229,0PG");

    // Four 2-bit pixels 1, 1, 3, 0 at 144 dpi: pens by value, background
    // included.
    Bildrec* zwei = Behalten(pvtest::Testbild(4, 1, 2, [](SInt32 x, SInt32) { return UInt32(x < 2 ? 1 : x == 2 ? 3 : 0); }));
    zwei->Aufloesungx = zwei->Aufloesungy = 144;
    const std::string z = Plot(zwei);
    EXPECT_TRUE(z.starts_with("NP4PC1,0,0,255PC2,1,37,254PC3,")) << z;
    EXPECT_TRUE(z.ends_with("PC4,3,111,252SP2PA0,91RA183,0SP4PA183,91RA274,0SP1PA274,91RA366,0PG")) << z;

    // 16 bits: white 0x7FFF widens to 255; 32 bits: one pen colour and one
    // rectangle a row.
    Bildrec* sechzehn = Behalten(pvtest::Testbild(2, 1, 16, [](SInt32, SInt32) { return 0x7FFFu; }));
    EXPECT_EQ(Plot(sechzehn), "PC1,255,255,255PA0,46RA91,0PG");
    Bildrec* zweiunddreissig =
        Behalten(pvtest::Testbild(3, 2, 32, [](SInt32, SInt32) { return 0x00102030u; }));
    EXPECT_EQ(Plot(zweiunddreissig), "PC1,16,32,48PA0,91RA137,46PC1,16,32,48PA0,46RA137,0PG");
}

TEST_F(HpglWriter, FailedWriteKeepsTheOldFile) {
    Bildrec* b = Behalten(pvtest::Testbild(50, 50, 32, [](SInt32 x, SInt32 y) { return UInt32(x * y); }));
    pvtool::Schreiben(Pfad("alt.hpgl"), Bytes{'P', 'G'});
    pv::files::InjectWriteFailureAfter(100);
    EXPECT_FALSE(Hpgleinpacken(b, b->Bildgworld, 50, 50, Spec("alt.hpgl"), 1, nullptr));
    pv::files::ClearWriteFailureInjection();
    EXPECT_EQ(pvtool::Lesen(Pfad("alt.hpgl")), (Bytes{'P', 'G'}));
}

}  // namespace
