// The SWF writer: the byte layout of the rectangles and tags, the length
// field, and the file as an SWF parser lists it, with its JPEG decoded by
// djpeg.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/writer_fixture.h"
#include "codecs/SwfWriter.h"
#include "formats/vector/EpsWriter.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"

namespace {

using Bytes = std::vector<UInt8>;

TEST(SwfWriterBytes, RectanglesTagsAndLength) {
    EXPECT_EQ(pv::swf::Bitzahl(2000, 1000), 12);
    EXPECT_EQ(pv::swf::Bitzahl(20, 20), 6);
    const Bytes jpeg = {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
    const Bytes b = SwfImageBytes(jpeg.data(), SInt32(jpeg.size()), 100, 50);
    ASSERT_GT(b.size(), 40u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 3), "FWS");
    EXPECT_EQ(b[3], 4);
    EXPECT_EQ(UInt32(b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24), b.size());
    // Frame RECT: 5 bits of N = 12, then 0, 2000, 0, 1000 in 12 bits each: 7 bytes.
    EXPECT_EQ(b[8] >> 3, 12);
    const std::size_t nachrect = 8 + 7;
    EXPECT_EQ(b[nachrect] | b[nachrect + 1] << 8, 0x0100);
    EXPECT_EQ(b[nachrect + 2] | b[nachrect + 3] << 8, 2);
    const std::size_t jpegtag = nachrect + 4 + 5;
    EXPECT_EQ(b[jpegtag], 0x7F);
    EXPECT_EQ(b[jpegtag + 2] | b[jpegtag + 3] << 8, int(jpeg.size()) + 6);
    const std::size_t shape = jpegtag + 6 + 2 + 4 + jpeg.size();
    EXPECT_EQ(b[shape], 0xBF);
    EXPECT_EQ(b[shape + 2] | b[shape + 3] << 8, 38);  // RECT 7 + shape records 16 + 15
    EXPECT_EQ(Bytes(b.end() - 6, b.end()), (Bytes{0x40, 0x00, 0x40, 0x00, 0x00, 0x00}));
}

class SwfSave : public pvtest::WriterTest {};

// Saved through the writer: type and creator, the tags in order as an SWF
// parser lists them, and the JPEG, of the real length, decoded by djpeg.
TEST_F(SwfSave, ParserListsTheTagsAndDjpegDecodesThePicture) {
    if (!pvtool::Vorhanden("/usr/bin/swfparser")) GTEST_SKIP() << "swfparser is not installed";
    G_origingParameterPtr->Saveswfquality = 4;
    Bildrec* b = Behalten(pvtest::Testbild(100, 50, 32, [](SInt32 x, SInt32 y) { return UInt32(x * 2) << 16 | UInt32(y * 4); }));
    ASSERT_TRUE(Swfeinpacken(b, b->Bildgworld, 100, 50, Spec("p.swf"), 1, nullptr));
    FSSpec s = Spec("p.swf");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&s, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("SWFL"));
    EXPECT_EQ(info.fdCreator, FourCC("TVOD"));
    std::string liste;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/swfparser", "-t", Pfad("p.swf")}, liste));
    EXPECT_NE(liste.find("Tags count: 6"), std::string::npos);
    std::vector<std::string> namen;
    // The parser ends at the End tag without listing it, and shows the
    // JPEG tag by name only: it wants the stream's own start marker right
    // after the character id, where the layout puts the FF D9 FF D8 prefix
    // that players skip.
    for (const char* tag : {"SetBackgroundColor", "DefineBitsJPEG2", "DefineShape", "PlaceObject2", "ShowFrame",
                            "ShowFrame"}) {
        namen.push_back(tag);
    }
    std::size_t pos = 0;
    for (const std::string& n : namen) {
        pos = liste.find(n, pos);
        ASSERT_NE(pos, std::string::npos) << n << " in\n" << liste.substr(0, 400);
        pos += n.size();
    }
    const Bytes datei = pvtool::Lesen(Pfad("p.swf"));
    EXPECT_EQ(UInt32(datei[4] | datei[5] << 8 | datei[6] << 16 | datei[7] << 24), datei.size());
    // The JPEG: after FF D9 FF D8 of the DefineBitsJPEG2 tag, its length from the tag.
    const std::size_t tag = 8 + 7 + 4 + 5;
    const std::size_t laenge = std::size_t(datei[tag + 2] | datei[tag + 3] << 8 | datei[tag + 4] << 16) - 6;
    pvtool::Schreiben(Pfad("p.jpg"), Bytes(datei.begin() + std::ptrdiff_t(tag + 12),
                                           datei.begin() + std::ptrdiff_t(tag + 12 + laenge)));
    std::string groesse;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/identify", "-format", "%w %h", Pfad("p.jpg")}, groesse));
    EXPECT_EQ(groesse, "100 50");
    EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/djpeg", "-outfile", Pfad("p.ppm"), Pfad("p.jpg")}));

    // The stage and the shape are 100 x 50 pixels (2000 x 1000 twips) as the
    // parser decodes them: the header's frame size, the shape's bounds, its
    // move to the bottom-right corner, its four edges back round, and the
    // bitmap fill's scale of 20 (16.16 fixed point).
    std::string stage;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/python3", "-c",
                                  "import sys\nfrom yaswfp import swfparser\n"
                                  "print(swfparser.parsefile(sys.argv[1]).header.FrameSize)",
                                  Pfad("p.swf")},
                                 stage));
    EXPECT_EQ(stage, "(0, 2000, 0, 1000)\n");
    std::string voll;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/swfparser", "-e", Pfad("p.swf")}, voll));
    pos = 0;
    for (const char* zeile : {"ShapeBounds: (0, 2000, 0, 1000)", "ScaleX: 1310720", "ScaleY: 1310720",
                              "MoveDeltaX: 2000", "MoveDeltaY: 1000", "DeltaX: -2000", "DeltaY: -1000",
                              "DeltaX: 2000", "DeltaY: 1000", "PlaceObject2"}) {
        pos = voll.find(zeile, pos);
        ASSERT_NE(pos, std::string::npos) << zeile;
    }
}

}  // namespace
