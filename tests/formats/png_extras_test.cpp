// The PNG module's companions: an XMP packet put into an existing PNG file
// (behind the header, or in place of an earlier packet, other chunks kept;
// pngcheck and ImageMagick still read the file), web clip icons (the centred
// square at 57 pixels and 72 pixels per inch, the image's resolution kept),
// and the PNG preview inside SketchUp models (found in the first 4,096
// bytes only, of files named .skp, the input left as it was).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/core/LaterCoreReaders.h"
#include "formats/core/PngExtras.h"
#include "foundation/NewImage.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/writer_fixture.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;
const char* const kPngcheck = "/usr/bin/pngcheck";
const char* const kIdentify = "/usr/bin/identify";

// The chunk types in order, with the first 17 data bytes of text chunks.
std::vector<std::string> Chunks(const Bytes& d) {
    std::vector<std::string> aus;
    pv::bytes::ByteReader r(d.data(), d.size());
    // The eight signature bytes come before the first chunk.
    r.skip(8);
    // A chunk takes at least 12 bytes: length, type and checksum of 4 each, with no data.
    while (r.ok() && r.remaining() >= 12) {
        const UInt32 n = r.u32be();
        const OSType typ = r.fourcc();
        std::string name = {char(typ >> 24), char(typ >> 16), char(typ >> 8), char(typ)};
        // The keyword XML:com.adobe.xmp is exactly 17 characters long, so the name tells an XMP
        // packet from other iTXt chunks. The reader's position does not move here.
        if (name == "iTXt" && n >= 17) name += ":" + std::string(reinterpret_cast<const char*>(d.data() + r.position()), 17);
        aus.push_back(name);
        // Steps over the data and the checksum. Widening to size_t first keeps a length near the
        // 32-bit limit from wrapping to a small step.
        r.skip(std::size_t(n) + 4);
    }
    return aus;
}

// Copies the text without a terminating zero, so the handle's size is the packet's length. The
// caller disposes of it, also after passing it to Iptcinpngeinfuegen.
Handle Paket(const std::string& text) {
    Handle h = NewHandle(Size(text.size()));
    std::memcpy(*h, text.data(), text.size());
    return h;
}

class PngExtras : public pvtest::WriterTest {
protected:
    void SetUp() override {
        pvtest::WriterTest::SetUp();
        // A skip during set-up keeps the test body from running, so the tests can rely on the tool
        // being there.
        if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    }
};

TEST_F(PngExtras, XmpGoesBehindTheHeaderOrReplacesTheOldPacket) {
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "5x4", "gradient:red-blue", "-depth", "8", "-set",
                                    "comment", "kept", "PNG24:" + Pfad("a.png")}));
    const Bytes vorher = pvtool::Lesen(Pfad("a.png"));
    const std::string xmp1 = "<x:xmpmeta xmlns:x='adobe:ns:meta/'>one</x:xmpmeta>";
    Handle h = Paket(xmp1);
    ASSERT_EQ(Iptcinpngeinfuegen(Spec("a.png"), h), noErr);
    DisposeHandle(h);
    Bytes d = pvtool::Lesen(Pfad("a.png"));
    std::vector<std::string> c = Chunks(d);
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c[0], "IHDR");
    EXPECT_EQ(c[1], "iTXt:XML:com.adobe.xmp");
    // The new chunk adds 12 bytes of framing and 22 in front of the text: the 17-character
    // keyword, its zero, two compression bytes and the zeros of the empty language and translated
    // keyword.
    EXPECT_EQ(d.size(), vorher.size() + 12 + 22 + xmp1.size());
    const std::size_t andere = c.size();

    // A shorter packet replaces it at the same place; the file is cut.
    const std::string xmp2 = "<x:xmpmeta xmlns:x='adobe:ns:meta/'>2</x:xmpmeta>";
    h = Paket(xmp2);
    ASSERT_EQ(Iptcinpngeinfuegen(Spec("a.png"), h), noErr);
    DisposeHandle(h);
    d = pvtool::Lesen(Pfad("a.png"));
    c = Chunks(d);
    EXPECT_EQ(c.size(), andere);
    EXPECT_EQ(c[1], "iTXt:XML:com.adobe.xmp");
    // Measured against the file before the first packet, so nothing of the old packet may remain.
    // The second text is two characters shorter, and so is the file.
    EXPECT_EQ(d.size(), vorher.size() + 12 + 22 + xmp2.size());
    EXPECT_NE(std::string(d.begin(), d.end()).find(xmp2), std::string::npos);
    if (pvtool::Vorhanden(kPngcheck)) EXPECT_TRUE(pvtool::Ausfuehren({kPngcheck, "-q", Pfad("a.png")}));
    std::string text;
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, Pfad("a.png"), "-format", "%c", "info:"}, &text));
    // Only the first four characters count, which allows for output behind the comment.
    EXPECT_EQ(text.substr(0, 4), "kept");

    // No packet: nothing happens; not a PNG: refused, untouched.
    EXPECT_EQ(Iptcinpngeinfuegen(Spec("a.png"), nullptr), noErr);
    EXPECT_EQ(pvtool::Lesen(Pfad("a.png")), d);
    pvtest::FileSandbox::Write(Pfad("b.txt"), "not a picture at all");
    h = Paket(xmp1);
    EXPECT_EQ(Iptcinpngeinfuegen(Spec("b.txt"), h), paramErr);
    DisposeHandle(h);
    EXPECT_EQ(pvtool::Lesen(Pfad("b.txt")), (Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e',
                                                   ' ', 'a', 't', ' ', 'a', 'l', 'l'}));
}

TEST_F(PngExtras, WebClipIsTheMiddleSquare) {
    // 200 x 100: red left quarter, green middle half, blue right quarter.
    Bildrec* b = Behalten(pvtest::Testbild(200, 100, 32, [](SInt32 x, SInt32) -> UInt32 {
        return x < 50 ? 0xFF0000 : x < 150 ? 0x00FF00 : 0x0000FF;
    }));
    b->Aufloesungx = b->Aufloesungy = 300;
    ASSERT_TRUE(Webclipeinpacken(b, b->Bildgworld, 200, 100, Spec("clip.png"), 1, nullptr));
    // The file is written at 72 pixels per inch, but the record must still hold its own 300
    // afterwards.
    EXPECT_DOUBLE_EQ(b->Aufloesungx, 300.0);
    std::string info;
    ASSERT_TRUE(pvtool::Ausfuehren(
        {kIdentify, "-units", "PixelsPerInch", "-format", "%w %h %x", Pfad("clip.png")}, &info));
    EXPECT_EQ(info.substr(0, 8), "57 57 72") << info;
    // The resolution may be printed with decimals or followed by a unit. PNG stores whole pixels
    // per metre, and 2835 of them are 72.009 per inch, so a point after 72 is accepted.
    EXPECT_TRUE(info.size() == 8 || info[8] == '.' || info[8] == ' ') << info;
    const pvtest::Rgbabild im = pvtest::ImageMagickRgba(Pfad("clip.png"), box_.Path("work"));
    ASSERT_EQ(im.rgba.size(), 57u * 57 * 4);
    for (std::size_t i = 0; i < im.rgba.size(); i += 4)
        ASSERT_EQ((Bytes{im.rgba[i], im.rgba[i + 1], im.rgba[i + 2]}), (Bytes{0, 255, 0})) << "pixel " << i / 4;
    // With this setting on, the same call makes an icon of 129 x 129 pixels instead of 57 x 57.
    G_origingParameterPtr->Openwebclip = 1;
    ASSERT_TRUE(Webclipeinpacken(b, b->Bildgworld, 200, 100, Spec("clip2.png"), 1, nullptr));
    ASSERT_TRUE(pvtool::Ausfuehren({kIdentify, "-format", "%w %h", Pfad("clip2.png")}, &info));
    EXPECT_EQ(info, "129 129");
}

TEST_F(PngExtras, SketchUpPreview) {
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "6x4", "xc:rgb(10,200,30)", "-depth", "8",
                                    "PNG24:" + Pfad("p.png")}));
    const Bytes png = pvtool::Lesen(Pfad("p.png"));
    // Puts ort filler bytes in front of the PNG, so ort is the offset at which the preview has to
    // be found.
    auto modell = [&](std::size_t ort) {
        Bytes b(ort, 0x11);
        b.insert(b.end(), png.begin(), png.end());
        return b;
    };
    struct Fall {
        std::size_t ort;
        const char* name;
        bool ok;
    };
    // Offsets 0 and 3000 lie within the searched 4,096 bytes and 5000 lies beyond them. The ending
    // counts in either case, so Model.SKP is accepted, while model.dat is refused although its
    // bytes match the first case.
    for (const Fall& f : {Fall{3000, "model.skp", true}, Fall{0, "Model.SKP", true}, Fall{5000, "model.skp", false},
                          Fall{3000, "model.dat", false}}) {
        const Bytes datei = modell(f.ort);
        pvtest::Dateiblock block(datei);
        Bildrec* bild = nullptr;
        Initbildptr(bild);
        Behalten(bild);
        Initfuerneuesbild(bild);
        EXPECT_EQ(Skpauspacken(bild, block.block, block.laenge, Str255(f.name), 1, nullptr), f.ok)
            << f.ort << " " << f.name;
        // Stands before the early continue, so it also covers the refused files.
        EXPECT_EQ(std::memcmp(block.block, datei.data(), datei.size()), 0) << "the input stays as it was";
        if (!f.ok) continue;
        EXPECT_EQ(bild->Bildbreite, 6);
        EXPECT_EQ(bild->Bildhoehe, 4);
        EXPECT_EQ(bild->Formatname.str(), "SketchUp preview");
        // Element 1 is the green sample of rgb(10,200,30), whose three values differ, so swapped
        // channels would be noticed.
        EXPECT_EQ(pvtest::Rgbapixel(bild)[1], 200);
    }
}

}  // namespace
