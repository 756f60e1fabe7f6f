// Composing GIF-like frames: disposal 2 with the frame rectangle or the
// restore area, disposal 3, transparency, continuing from the current frame or starting
// again, frame palettes, buffers smaller than their rectangle, and the
// slideshow's step from one frame to the next. Showing frame n of a frame
// list (the changed frame stored first) and deleting the current frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/Offscreen.h"
#include "platform/memory/MacMemory.h"
#include "slideshow/FilmFrames.h"
#include "tools/ToolHelpers.h"
#include "windows/FilmFrameCommands.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;

RGBColor Grau(int i) { return RGBColor{UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)}; }

// A buffer of the depth holding the indexes (rows top first).
GWorldPtr Puffer(SInt32 w, SInt32 h, SInt32 tiefe, const Bytes& indizes) {
    RGBColor palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = Grau(i);
    GWorldPtr gw = nullptr;
    CTabHandle tabelle = nullptr;
    EXPECT_EQ(Prvnewgworldandctab(&gw, w, h, SInt16(tiefe), palette, &tabelle), noErr);
    PrvDisposeCTab(&tabelle);
    pv::bridges::GWorldLock sperre(gw);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 zeile = PrvGetRowBytes(gw);
    std::memset(basis, 0, std::size_t(PrvGetGWorldByteCount(gw)));
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            const SInt32 bit = x * tiefe;
            basis[Size(y) * zeile + bit / 8] |= UInt8(indizes[std::size_t(y * w + x)] << (8 - tiefe - bit % 8));
        }
    return gw;
}

// The indexes of a buffer as text, one digit (or letter) per pixel, rows
// separated by '|'.
std::string Text(GWorldPtr gw) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    const SInt32 tiefe = PrvGetPixelDepth(gw);
    pv::bridges::GWorldLock sperre(gw);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 zeile = PrvGetRowBytes(gw);
    std::string s;
    for (SInt32 y = 0; y < h; ++y) {
        if (y) s += '|';
        for (SInt32 x = 0; x < w; ++x) {
            const SInt32 bit = x * tiefe;
            const int i = (basis[Size(y) * zeile + bit / 8] >> (8 - tiefe - bit % 8)) & ((1 << tiefe) - 1);
            s += "0123456789abcdef"[i];
        }
    }
    return s;
}

Bytes Von(const std::string& text) {
    Bytes b;
    for (char c : text)
        if (c != '|') b.push_back(UInt8(c <= '9' ? c - '0' : c - 'a' + 10));
    return b;
}

struct Frame {
    PrvLongRect rect;
    SInt32 w, h;  // its buffer
    std::string pixel;
    bool transparenz = false;
    SInt32 index = 0;
    SInt32 entsorgung = 0;
    PrvLongRect wiederherstellen{};
};

class FilmFrames : public testing::Test {
protected:
    void Machen(SInt32 tiefe, const std::vector<Frame>& frames, SInt32 hintergrund = 7) {
        Initbildptr(bild);
        ASSERT_NE(bild, nullptr);
        bild->Bildbreite = 6;
        bild->Bildhoehe = 4;
        bild->Bildtiefe = tiefe;
        bild->Hintergrundindex = SInt16(hintergrund);
        for (int i = 0; i < 256; ++i) bild->Bildpalette[i] = Grau(i);
        bild->Bildgworld = Puffer(6, 4, tiefe, Von(frames[0].pixel));
        ASSERT_EQ(PrvNewCTab(bild->Bildpalette, &bild->Bildfarbtabelle, SInt16(tiefe)), noErr);
        bild->Filmframes = NewHandleClear(Size(sizeof(Filmframeeintrag) * frames.size()));
        bild->Filmframeanzahl = SInt32(frames.size());
        bild->Filmtyp = FourCC("GIFf");
        auto* f = reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            f[i].Framerect = frames[i].rect;
            f[i].Frametiefe = tiefe;
            f[i].Framegworld = Puffer(frames[i].w, frames[i].h, tiefe, Von(frames[i].pixel));
            f[i].Frametransparenz = frames[i].transparenz;
            f[i].Frametransparenzindex = frames[i].index;
            f[i].Frameentsorgung = frames[i].entsorgung;
            f[i].Framewiederherstellbereich = frames[i].wiederherstellen;
        }
    }
    void TearDown() override {
        if (bild) Fensterinhaltloeschen(bild);
    }
    Filmframeeintrag& F(SInt32 i) { return reinterpret_cast<Filmframeeintrag*>(*bild->Filmframes)[i]; }

    Bildrec* bild = nullptr;
};

// Frame 0 fills the image; frame 1 (disposal 2, transparent 5) sits at
// (1, 1); frame 2 at (0, 0) brings transparency 9 or none.
std::vector<Frame> Drei(bool transparenz2, PrvLongRect wiederherstellen = {}) {
    return {
        {{0, 0, 6, 4}, 6, 4, "111111|111111|111111|111111"},
        {{1, 1, 4, 3}, 3, 2, "252|522", true, 5, 2, wiederherstellen},
        {{0, 0, 2, 2}, 2, 2, "39|93", transparenz2, 9, 0},
    };
}

std::vector<Frame> Mitentsorgung(std::vector<Frame> frames, std::size_t i, SInt32 entsorgung) {
    frames[i].entsorgung = entsorgung;
    return frames;
}

TEST_F(FilmFrames, ComposesByDisposalAndTransparency) {
    struct Fall {
        const char* name;
        SInt32 tiefe;
        std::vector<Frame> frames;
        std::vector<std::pair<SInt32, std::string>> schritte;  // frame, expected picture
    };
    const std::vector<Fall> faelle = {
        {"continue, transparent clear colour",
         8,
         Drei(true),
         {{1, "111111|121211|112211|111111"}, {2, "311111|139911|199911|111111"}}},
        {"clear colour is the background without transparency",
         8,
         Drei(false),
         {{2, "391111|937711|177711|111111"}}},
        {"restore area instead of the rectangle",
         8,
         Drei(false, {4, 0, 6, 4}),
         {{1, "111111|121211|112211|111111"}, {2, "391177|931277|112277|111177"}}},
        {"stepping back starts again",
         8,
         Drei(true),
         {{2, "311111|139911|199911|111111"}, {1, "111111|121211|112211|111111"}, {0, "111111|111111|111111|111111"}}},
        {"disposal 3 restores the picture before the frame",
         8,
         Mitentsorgung(Drei(true), 1, 3),
         {{2, "311111|131111|111111|111111"}, {1, "111111|121211|112211|111111"}}},
        {"continuing right behind a frame of disposal 3",
         8,
         Mitentsorgung(Drei(false), 1, 3),
         {{1, "111111|121211|112211|111111"}, {2, "391111|931111|111111|111111"}}},
        {"disposal 3 after disposal 2",
         8,
         Mitentsorgung(Mitentsorgung(Drei(true), 0, 2), 1, 3),
         {{2, "355555|535555|555555|555555"}}},
        {"four bits per pixel",
         4,
         Drei(false),
         {{1, "111111|121211|112211|111111"}, {2, "391111|937711|177711|111111"}}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Machen(f.tiefe, f.frames);
        for (const auto& [n, erwartet] : f.schritte) {
            Gifbildrendern(bild, n);
            EXPECT_EQ(bild->Filmaktuellesframe, n);
            EXPECT_EQ(Text(bild->Bildgworld), erwartet) << "frame " << n;
        }
        Fensterinhaltloeschen(bild);
    }
}

// Frame 0 with transparency, shown again after a later frame: nothing of
// the later frame shows through its transparent pixels.
TEST_F(FilmFrames, FrameZeroStartsFromAClearImage) {
    Machen(8, {{{0, 0, 6, 4}, 6, 4, "115511|111111|111111|111111", true, 5},
               {{0, 0, 6, 4}, 6, 4, "222222|222222|222222|222222"}});
    Gifbildrendern(bild, 1);
    Gifbildrendern(bild, 0);
    EXPECT_EQ(Text(bild->Bildgworld), "115511|111111|111111|111111");
}

// A frame whose buffer is smaller than its rectangle, and rectangles partly
// outside the image: only what both buffers hold is touched.
TEST_F(FilmFrames, NeverReadsPastASmallFrameBuffer) {
    Machen(8, {{{0, 0, 6, 4}, 6, 4, "111111|111111|111111|111111"},
               {{-1, 2, 9, 9}, 3, 2, "234|567"},
               {{4, -1, 20, 20}, 1, 1, "8"}});
    Gifbildrendern(bild, 1);
    EXPECT_EQ(Text(bild->Bildgworld), "111111|111111|341111|671111");
    Gifbildrendern(bild, 2);
    EXPECT_EQ(Text(bild->Bildgworld), "111111|111111|341111|671111");
    Gifbildrendern(bild, 3);  // no such frame: nothing happens
    Gifbildrendern(bild, -1);
    EXPECT_EQ(bild->Filmaktuellesframe, 2);
}

// Storing the image into the current frame (before a save, a frame change):
// the rectangle's pixels become that frame's buffer, of the rectangle's size
// and the image's depth, and the rectangle its rectangle; the other frames
// stay. A document whose frames do not work like GIF frames keeps its frame.
TEST_F(FilmFrames, StoringTheImageReplacesTheCurrentFramesPicture) {
    for (const SInt32 tiefe : {4, 8}) {
        SCOPED_TRACE(tiefe);
        Machen(tiefe, Drei(false));
        PrvDisposeGWorld(&bild->Bildgworld);
        bild->Bildgworld = Puffer(6, 4, tiefe, Von("012345|6789ab|cdef01|234567"));
        bild->Filmaktuellesframe = 1;
        Gifframekopieren(bild, PrvLongRect{1, 1, 5, 3});
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(F(1).Framegworld, &w, &h);
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 2);
        EXPECT_EQ(PrvGetPixelDepth(F(1).Framegworld), tiefe);
        EXPECT_EQ(Text(F(1).Framegworld), "789a|def0");
        EXPECT_EQ(F(1).Framerect.left, 1);
        EXPECT_EQ(F(1).Framerect.right, 5);
        EXPECT_EQ(F(1).Framerect.bottom, 3);
        EXPECT_EQ(Text(F(0).Framegworld), "111111|111111|111111|111111");
        EXPECT_EQ(Text(F(2).Framegworld), "39|93");
        EXPECT_TRUE(bild->Bildveraendert);
        EXPECT_FALSE(bild->Framegeaendert);

        bild->Filmtyp = FourCC("MooV");
        bild->Filmaktuellesframe = 2;
        Gifframekopieren(bild, PrvLongRect{0, 0, 2, 2});
        EXPECT_EQ(Text(F(2).Framegworld), "39|93");
        bild->Filmtyp = FourCC("GIFf");
        Fensterinhaltloeschen(bild);
        bild = nullptr;
    }
}

// When frames bring their own tables, frame n's palette becomes the image's
// (and its colour table's).
TEST_F(FilmFrames, FramePaletteBecomesTheImages) {
    Machen(8, Drei(false));
    RGBColor* eigene = reinterpret_cast<RGBColor*>(NewPtrClear(sizeof(RGBColor) * 256));
    for (int i = 0; i < 256; ++i) eigene[i] = RGBColor{UInt16(i * 100), 0, 0};
    F(1).Framepalette = eigene;
    Gifbildrendern(bild, 1);
    EXPECT_EQ(bild->Bildpalette[3].red, 3 * 257) << "no frame has its own table yet";
    F(1).Frameeigenefarbtabelle = true;
    Gifbildrendern(bild, 0);
    Gifbildrendern(bild, 1);
    EXPECT_EQ(bild->Bildpalette[3].red, 300);
    EXPECT_EQ(bild->Bildpalette[255].red, UInt16(25500));
    ASSERT_NE(bild->Bildfarbtabelle, nullptr);
    EXPECT_EQ((*bild->Bildfarbtabelle)->ctTable[3].rgb.red, 300);
}

// Frame n over frame n - 1 in a given buffer: frame n - 1's rectangle is
// filled first when its disposal is 2 (with frame n's transparent index, or
// 0), then frame n is drawn without its transparent pixels.
TEST_F(FilmFrames, SlideshowStepComposesOverThePreviousFrame) {
    Machen(8, Drei(true));
    struct Fall {
        SInt32 n;
        SInt32 entsorgung1;
        bool transparenz2;
        std::string erwartet;
    };
    const std::vector<Fall> faelle = {
        {2, 2, true, "300000|039900|099900|000000"},
        {2, 2, false, "390000|930000|000000|000000"},
        {2, 0, true, "300000|030000|000000|000000"},
        {1, 2, true, "000000|020200|002200|000000"},
        {0, 2, true, "000000|000000|000000|000000"},  // n must be at least 1
        {3, 2, true, "000000|000000|000000|000000"},  // no such frame
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.n << " " << f.entsorgung1 << " " << f.transparenz2);
        F(1).Frameentsorgung = f.entsorgung1;
        F(2).Frametransparenz = f.transparenz2;
        GWorldPtr ziel = Puffer(6, 4, 8, Bytes(24, 0));
        Gifbildanspringen2(f.n, bild->Filmframes, ziel);
        EXPECT_EQ(Text(ziel), f.erwartet);
        PrvDisposeGWorld(&ziel);
    }
}

// Whole-picture frames 0 "1…", 1 "2…", 2 "3…" (as the GIF reader leaves
// them): showing a frame puts its pixels into the image; -1 is the last
// frame, the count the first; a changed frame goes into its record before
// another is shown; indexed pixels keep their indexes.
TEST_F(FilmFrames, ShowsFrameNAndStoresTheChangedOne) {
    Machen(4, {{{0, 0, 6, 4}, 6, 4, "111111|111111|111111|111111"},
               {{0, 0, 6, 4}, 6, 4, "222222|222222|222222|222222"},
               {{0, 0, 6, 4}, 6, 4, "333333|333333|333333|333333"}});
    struct Schritt {
        SInt32 n;
        SInt32 gezeigt;
        char farbe;
    };
    for (const Schritt& s : {Schritt{1, 1, '2'}, Schritt{-1, 2, '3'}, Schritt{3, 0, '1'}, Schritt{2, 2, '3'},
                             Schritt{0, 0, '1'}}) {
        SCOPED_TRACE(s.n);
        Bildnranspringen(bild, s.n, false, 0, 0);
        EXPECT_EQ(bild->Filmaktuellesframe, s.gezeigt);
        EXPECT_EQ(Text(bild->Bildgworld), std::string(6, s.farbe) + "|" + std::string(6, s.farbe) + "|" +
                                               std::string(6, s.farbe) + "|" + std::string(6, s.farbe));
    }
    // Frame 0 changed in the image: it is stored when frame 1 is shown and
    // comes back when frame 0 is shown again.
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        reinterpret_cast<UInt8*>(PrvGetBaseAddr(bild->Bildgworld))[0] = 0x9A;  // pixels 0 and 1: 9 and a
    }
    bild->Framegeaendert = true;
    Bildnranspringen(bild, 1, false, 0, 0);
    EXPECT_FALSE(bild->Framegeaendert);
    EXPECT_EQ(Text(F(0).Framegworld), "9a1111|111111|111111|111111");
    Bildnranspringen(bild, 0, false, 0, 0);
    EXPECT_EQ(Text(bild->Bildgworld), "9a1111|111111|111111|111111");
    // An image without a frame list keeps its frame number and pixels.
    Handle liste = bild->Filmframes;
    bild->Filmframes = nullptr;
    Bildnranspringen(bild, 2, false, 0, 0);
    EXPECT_EQ(bild->Filmaktuellesframe, 0);
    bild->Filmframes = liste;
}

// Deleting the current frame: the later ones move down and the frame count
// falls; deleting the last frame shows the new last one; deleting frame 0
// makes the former frame 1 a whole-image frame 0. The only frame stays.
TEST_F(FilmFrames, DeletesTheCurrentFrame) {
    const std::vector<Frame> vier = {{{0, 0, 6, 4}, 6, 4, "111111|111111|111111|111111"},
                                     {{0, 0, 6, 4}, 6, 4, "222222|222222|222222|222222"},
                                     {{1, 1, 4, 3}, 3, 2, "333|333"},
                                     {{0, 0, 6, 4}, 6, 4, "444444|444444|444444|444444"}};
    auto erstes = [this](SInt32 i) { return Text(F(i).Framegworld).front(); };
    Machen(4, vier);
    Bildnranspringen(bild, 1, false, 0, 0);
    Frameloeschen(bild);
    ASSERT_EQ(bild->Filmframeanzahl, 3);
    EXPECT_EQ(erstes(0), '1');
    EXPECT_EQ(erstes(1), '3');
    EXPECT_EQ(erstes(2), '4');
    EXPECT_EQ(F(1).Framerect.left, 1);
    EXPECT_EQ(F(3).Framegworld, nullptr) << "the freed slot is empty";
    EXPECT_EQ(bild->Filmaktuellesframe, 1);

    Bildnranspringen(bild, 2, false, 0, 0);
    Frameloeschen(bild);
    ASSERT_EQ(bild->Filmframeanzahl, 2);
    EXPECT_EQ(bild->Filmaktuellesframe, 1) << "the new last frame";

    // Frame 0: the frame after it becomes frame 0 over the whole image.
    Bildnranspringen(bild, 0, false, 0, 0);
    Frameloeschen(bild);
    ASSERT_EQ(bild->Filmframeanzahl, 1);
    EXPECT_EQ(bild->Filmaktuellesframe, 0);
    EXPECT_EQ(F(0).Framerect.left, 0);
    EXPECT_EQ(F(0).Framerect.right, 6);
    EXPECT_EQ(F(0).Framerect.bottom, 4);
    EXPECT_EQ(Text(F(0).Framegworld), "111111|133311|133311|111111");
    EXPECT_EQ(Text(bild->Bildgworld), Text(F(0).Framegworld));

    Frameloeschen(bild);
    EXPECT_EQ(bild->Filmframeanzahl, 1);
    EXPECT_NE(F(0).Framegworld, nullptr);
}

}  // namespace
