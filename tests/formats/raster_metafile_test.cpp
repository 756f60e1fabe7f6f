// Raster metafiles: recognition, the codes of the image stream, several
// images as frames with and without palettes of their own, the note for a
// streaming-media link, and the pixel ceiling over all frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/image_records.h"
#include "bridges/PrvGWorld.h"
#include "formats/raster1/FrameListBuild.h"
#include "formats/vector/VectorReaders.h"
#include "browser/NoteAlertsSeam.h"
#include "platform/graphics/ImageFiles.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;

// A file of 512-byte blocks: per image a header block and its stream,
// padded to whole blocks.
struct Rmdatei {
    Bytes d;
    void Bild(UInt32 breite, UInt32 hoehe, const Bytes& strom, UInt32 bits = 8) {
        Bytes kopf(512, 0);
        kopf[3] = 0xE0;
        for (int i = 0; i < 4; ++i) {
            kopf[4 + i] = UInt8(breite >> (8 * i));
            kopf[8 + i] = UInt8(hoehe >> (8 * i));
            kopf[28 + i] = UInt8(bits >> (8 * i));
        }
        d.insert(d.end(), kopf.begin(), kopf.end());
        d.insert(d.end(), strom.begin(), strom.end());
        d.resize((d.size() + 511) / 512 * 512, 0xFF);
    }
};

// A palette word block: code 11 with red r, green g, blue b for every
// index (index 0 keeps the code word's own low byte as its red).
Bytes Palette(UInt8 r, UInt8 g, UInt8 b) {
    Bytes p;
    for (UInt8 wert : {r, g, b})
        for (int i = 0; i < 256; ++i) p.push_back(wert), p.push_back(0xB0);
    return p;
}

struct Gelesen {
    Bildrec* bild = nullptr;
    bool ok = false, notiz = false;
    ~Gelesen() { Fensterinhaltloeschen(bild); }
    UInt8 Pixel(SInt32 x, SInt32 y) const {
        return reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld))[y * PrvGetRowBytes(bild->Bildgworld) + x];
    }
};

void Lesen(Gelesen& g, Bytes d, const char* name = "bild.rm", bool probe = true, bool vorschau = false) {
    Initbildptr(g.bild);
    Str255 n(name);
    g.ok = Nasametafileauspacken(g.bild, reinterpret_cast<Ptr>(d.data()), SInt32(d.size()), n, probe, 1, nullptr,
                                 vorschau, g.notiz);
}

TEST(RasterMetafile, StreamCodes) {
    {
        Rmdatei f;  // two single pixels, then the end
        f.Bild(2, 1, {0x01, 0x10, 0x02, 0x10, 0x00, 0x70});
        ASSERT_EQ(f.d.size(), 1024u);
        Gelesen g;
        Lesen(g, f.d);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, 2);
        EXPECT_EQ(g.bild->Bildhoehe, 1);
        EXPECT_EQ(g.bild->Formatcode, FourCC(".RM "));
        EXPECT_EQ(g.Pixel(0, 0), 1);
        EXPECT_EQ(g.Pixel(1, 0), 2);
    }
    {
        // White palette entry 9; a run of five 7s on a row of six, a skip
        // of three rows (rows 1 and 2 stay white), a pixel, the next row, a
        // skip of 2 pixels, a pixel; a word above 0xDF is passed over.
        Bytes p = Palette(0, 0, 0);
        p[2 * 9] = p[512 + 2 * 9] = p[1024 + 2 * 9] = 255;
        Bytes s = p;
        for (UInt8 b : {0x05, 0x00, 0x07, 0x00, 0x03, 0x50, 0x04, 0x10, 0xFF, 0xE5, 0x00, 0x60, 0x02, 0xD0,
                        0x06, 0x10, 0x00, 0x70})
            s.push_back(b);
        Rmdatei f;
        f.Bild(6, 5, s);
        Gelesen g;
        Lesen(g, f.d);
        ASSERT_TRUE(g.ok);
        const std::vector<std::vector<UInt8>> erwartet = {
            {7, 7, 7, 7, 7, 9}, {9, 9, 9, 9, 9, 9}, {9, 9, 9, 9, 9, 9}, {4, 9, 9, 9, 9, 9}, {9, 9, 6, 9, 9, 9}};
        for (SInt32 y = 0; y < 5; ++y)
            for (SInt32 x = 0; x < 6; ++x) EXPECT_EQ(g.Pixel(x, y), erwartet[y][x]) << x << "," << y;
        EXPECT_EQ(g.bild->Bildpalette[9].red, 65535);
    }
    {
        // A row's width reached without a row code starts over at its left
        // edge; a run past the edge is cut there.
        Rmdatei f;
        f.Bild(3, 2, {0x05, 0x00, 0x04, 0x00, 0x08, 0x10, 0x00, 0x70});
        Gelesen g;
        Lesen(g, f.d);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.Pixel(0, 0), 8);
        EXPECT_EQ(g.Pixel(1, 0), 4);
    }
}

TEST(RasterMetafile, Recognition) {
    Rmdatei f;
    f.Bild(2, 1, {0x01, 0x10, 0x00, 0x70});
    struct Fall {
        Bytes d;
        const char* name;
        bool probe, ok;
    };
    Bytes kurz = f.d;
    kurz.pop_back();
    const Fall faelle[] = {{f.d, "x.rm", true, true},    {f.d, "x.dat", true, false}, {f.d, "x.dat", false, true},
                           {kurz, "x.rm", true, false},  {Bytes(1024, 0), "x.rm", true, false}};
    for (const Fall& c : faelle) {
        Gelesen g;
        Lesen(g, c.d, c.name, c.probe);
        EXPECT_EQ(g.ok, c.ok) << c.name << " " << c.d.size();
        EXPECT_FALSE(g.notiz);
    }
    // A streaming-media link named .rm gets the note, unless notes are off.
    Bytes link(512, ' ');
    std::copy_n("rtsp://host/clip", 16, link.begin());
    for (bool vorschau : {false, true}) {
        pv::browser::detail::ScopedNoteLog log;
        Gelesen g;
        Lesen(g, link, "clip.rm", true, vorschau);
        EXPECT_FALSE(g.ok);
        EXPECT_EQ(g.notiz, !vorschau);
        EXPECT_EQ(log.Count(37), vorschau ? 0 : 1);
    }
}

TEST(RasterMetafile, ImagesBecomeFrames) {
    for (bool eigene : {false, true}) {
        Rmdatei f;
        Bytes a = Palette(10, 20, 30), b = Palette(eigene ? 40 : 10, 20, 30);
        for (UInt8 x : {0x01, 0x10, 0x00, 0x70}) a.push_back(x);
        for (UInt8 x : {0x02, 0x10, 0x00, 0x70}) b.push_back(x);
        f.Bild(2, 2, a);
        f.Bild(3, 1, b);
        f.Bild(0, 1, {0x00, 0x70});  // invalid: ends the reading, the others stay
        Gelesen g;
        Lesen(g, f.d);
        ASSERT_TRUE(g.ok);
        ASSERT_EQ(g.bild->Filmframeanzahl, 2);
        EXPECT_EQ(g.bild->Filmtyp, FourCC(".RM "));
        const Filmframeeintrag* r = pv::frames::FrameRecords(g.bild);
        EXPECT_EQ(r[1].Framerect.right, 3);
        EXPECT_EQ(r[0].Frameverzoegerung, 30);
        EXPECT_EQ(r[0].Framepalette != nullptr, eigene);
        EXPECT_EQ(r[1].Framepalette != nullptr, eigene);
        if (eigene) EXPECT_EQ(r[1].Framepalette[5].red, 40 * 257);
        const UInt8 zweiter = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(r[1].Framegworld))[0];
        EXPECT_EQ(zweiter, 2);
    }
}

// Images beyond the pixel ceiling, counted over all frames, are left out.
TEST(RasterMetafile, PixelCeilingOverAllFrames) {
    const SInt64 alt = pv::graphics::SetMaxImagePixels(10000);
    Rmdatei f;
    for (int i = 0; i < 7; ++i) f.Bild(40, 40, {0x00, 0x70});
    Gelesen g;
    Lesen(g, f.d);
    pv::graphics::SetMaxImagePixels(alt);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Filmframeanzahl, 5);  // 1,600 pixels each, the first twice: a sixth passes 10,000
}

}  // namespace
