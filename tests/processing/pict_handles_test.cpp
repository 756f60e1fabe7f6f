// Pictures made from images: frames and resolutions, wide images in strips,
// and the played-back pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/PictHandles.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"
#include "records/Bildrec.h"

namespace {

// Owns an image record together with a 32-bit buffer full of test pixels, and releases both when
// it goes out of scope. Width and height must fit into the 16-bit coordinates of a Rect.
struct Bild {
    Bildrec* b = nullptr;
    Bild(int breite, int hoehe, double aufloesung) {
        Initbildptr(b);
        const Rect r{0, 0, short(hoehe), short(breite)};
        EXPECT_EQ(NewGWorld(&b->Bildgworld, 32, &r, nullptr, nullptr, 0), noErr);
        b->Bildbreite = breite;
        b->Bildhoehe = hoehe;
        b->Bildtiefe = 32;
        b->Aufloesungx = b->Aufloesungy = aufloesung;
        PixMapHandle pm = GetGWorldPixMap(b->Bildgworld);
        for (int y = 0; y < hoehe; ++y)
            for (int x = 0; x < breite; ++x) {
                UInt8* p = reinterpret_cast<UInt8*>((*pm)->baseAddr) + std::size_t((*pm)->rowBytes) * y + 4 * x;
                // Red and blue repeat every 256 columns, so they could not reveal a strip placed
                // 2,048 columns off. Green can: in the top row it is 0 at column 0 and 2048 / 13 =
                // 157 at column 2,048.
                p[0] = 0, p[1] = UInt8(x * 7), p[2] = UInt8(x / 13 + y * 40), p[3] = UInt8(x ^ y);
            }
    }
    ~Bild() {
        DisposeGWorld(b->Bildgworld);
        // The buffer was released just above; clearing the pointer keeps Disposebildptr from
        // meeting a stale one.
        b->Bildgworld = nullptr;
        Disposebildptr(b);
    }
};

// Copies the rows without the padding that rowBytes may include, so buffers with different row
// lengths can be compared directly. It expects 32-bit pixels and bounds that start at 0, 0.
std::vector<UInt8> Pixel(GWorldPtr w) {
    PixMapHandle pm = GetGWorldPixMap(w);
    Rect r;
    GetPixBounds(pm, &r);
    std::vector<UInt8> d;
    for (int y = 0; y < r.bottom; ++y) {
        const UInt8* z = reinterpret_cast<const UInt8*>((*pm)->baseAddr) + std::size_t((*pm)->rowBytes) * y;
        d.insert(d.end(), z, z + 4 * r.right);
    }
    return d;
}

TEST(PictHandles, FrameAndResolution) {
    Bild bild(300, 150, 300);
    struct Fall {
        SInt32 ax, ay;
        // The fields are top, left, bottom, right, so {0, 0, 36, 72} is 72 wide and 36 high. At
        // 300 dpi the 300 x 150 pixels become 300 * 72 / 300 = 72 by 150 * 72 / 300 = 36 points.
        Rect rahmen;
        // A 16.16 fixed-point number, hence the shifts by 16 in the table.
        Fixed hres;
    } const faelle[] = {
        {72, 72, {0, 0, 150, 300}, 300 << 16},  // pixels, the image's resolution in the header
        {300, 300, {0, 0, 36, 72}, 72 << 16},   // points at 300 dpi
    };
    for (const Fall& f : faelle) {
        Handle h = Picthandleerzeugen(bild.b, 0, 0, false, false, f.ax, f.ay, 0, false, false, nullptr, 0, nullptr);
        ASSERT_NE(h, nullptr);
        Rect r;
        QDGetPictureBounds(PicHandle(h), &r);
        EXPECT_TRUE(EqualRect(&r, &f.rahmen)) << r.right << " x " << r.bottom;
        PictInfo info;
        ASSERT_EQ(GetPictInfo(PicHandle(h), &info, 0, 0, 0, 0), noErr);
        EXPECT_EQ(info.hRes, f.hres);
        KillPicture(PicHandle(h));
    }
    // A forced size gives that frame.
    Handle h = Picthandleerzeugen(bild.b, 30, 20, 72, 72);
    ASSERT_NE(h, nullptr);
    Rect r;
    QDGetPictureBounds(PicHandle(h), &r);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 20);
    KillPicture(PicHandle(h));
}

TEST(PictHandles, WideImagesRecordedInStripsPlayBackUnchanged) {
    // At 32 bits a strip has 65,536 / 32 = 2,048 columns, so 3,000 columns need a second strip.
    Bild bild(3000, 3, 72);
    Handle h = Picthandleerzeugen(bild.b, 0, 0, false, false, 72, 72, 0, false, false, nullptr, 0, nullptr);
    ASSERT_NE(h, nullptr);
    PictInfo info;
    ASSERT_EQ(GetPictInfo(PicHandle(h), &info, 0, 0, 0, 0), noErr);
    EXPECT_EQ(info.pixMapCount, 2);  // 2,048 and 952 columns
    GWorldPtr ziel = nullptr;
    const Rect r{0, 0, 3, 3000};
    ASSERT_EQ(NewGWorld(&ziel, 32, &r, nullptr, nullptr, 0), noErr);
    CGrafPtr alt = nullptr;
    GDHandle geraet = nullptr;
    // DrawPicture draws into the current port, so the target buffer is made current for the call.
    // The previous port and device are put back before the buffer is disposed of, as the current
    // port must not point to a released one.
    GetGWorld(&alt, &geraet);
    SetGWorld(ziel, nullptr);
    // The rectangle has the size of the picture's frame, so nothing is scaled and the pixels can
    // be compared exactly. The comparison includes the first byte of each pixel, which is 0 in the
    // source.
    DrawPicture(PicHandle(h), &r);
    SetGWorld(alt, geraet);
    EXPECT_TRUE(Pixel(ziel) == Pixel(bild.b->Bildgworld));
    DisposeGWorld(ziel);
    KillPicture(PicHandle(h));
    // Made from a bare buffer, in one copy.
    Handle p = Picthandleerzeugenpixmap(bild.b->Bildgworld, 0);
    ASSERT_NE(p, nullptr);
    KillPicture(PicHandle(p));
}

}  // namespace

namespace {

// JPEG pictures play back near the pixels here and in ImageMagick.
TEST(PictHandles, JpegPicturesPlayBackHereAndInImageMagick) {
    Bild bild(48, 16, 72);
    // A smooth picture, as JPEG is made for.
    PixMapHandle bpm = GetGWorldPixMap(bild.b->Bildgworld);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x) {
            UInt8* p = reinterpret_cast<UInt8*>((*bpm)->baseAddr) + std::size_t((*bpm)->rowBytes) * y + 4 * x;
            // None of the channels wraps around within 48 x 16 pixels: red ends at 235, green at
            // 225 and blue falls to 106. A wrap from 255 to 0 would be a hard edge, which JPEG
            // reproduces poorly.
            p[1] = UInt8(x * 5), p[2] = UInt8(y * 15), p[3] = UInt8(200 - x * 2);
        }
    Handle h = Picthandlejpegerzeugenpixmap(bild.b->Bildgworld, 95, 0);
    ASSERT_NE(h, nullptr);
    PictInfo info;
    ASSERT_EQ(GetPictInfo(PicHandle(h), &info, 0, 0, 0, 0), noErr);
    EXPECT_TRUE(info.compressed);
    const std::vector<UInt8> original = Pixel(bild.b->Bildgworld);
    // Returns the mean absolute difference per channel value. The index into the original moves on
    // by 4 for each pixel and skips the first byte, while the triples move on by 3. The triples
    // must not be empty, since their count is the divisor.
    auto naehe = [&](const std::vector<UInt8>& rgb) {  // rgb triples against the ARGB original
        double summe = 0;
        for (std::size_t i = 0; i < rgb.size() / 3; ++i)
            for (int k = 0; k < 3; ++k) summe += std::abs(int(rgb[3 * i + k]) - int(original[4 * i + 1 + k]));
        return summe / double(rgb.size());
    };
    GWorldPtr ziel = nullptr;
    const Rect r{0, 0, 16, 48};
    ASSERT_EQ(NewGWorld(&ziel, 32, &r, nullptr, nullptr, 0), noErr);
    CGrafPtr alt = nullptr;
    GDHandle geraet = nullptr;
    GetGWorld(&alt, &geraet);
    SetGWorld(ziel, nullptr);
    DrawPicture(PicHandle(h), &r);
    SetGWorld(alt, geraet);
    std::vector<UInt8> gespielt;
    const std::vector<UInt8> argb = Pixel(ziel);
    // Drops the first byte of each pixel, so that the result has the same layout as the raw RGB
    // output that ImageMagick delivers below.
    for (std::size_t i = 0; i < argb.size(); i += 4) gespielt.insert(gespielt.end(), {argb[i + 1], argb[i + 2], argb[i + 3]});
    DisposeGWorld(ziel);
    // JPEG does not return the exact pixels, so the test allows a mean deviation of less than 2
    // steps out of 255.
    EXPECT_LT(naehe(gespielt), 2.0);

    if (pvtool::Vorhanden("/usr/bin/convert")) {
        pvtest::TempDir tmp;
        // A picture file starts with 512 bytes that the picture in the handle does not have, so
        // zeros are put in front of it.
        std::vector<UInt8> datei(512, 0);
        datei.insert(datei.end(), reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
        pvtool::Schreiben(tmp.Path() / "j.pict", datei);
        std::string rgb;
        ASSERT_TRUE(pvtool::Ausfuehren(
            std::vector<std::string>{"/usr/bin/convert", (tmp.Path() / "j.pict").string(), "-depth", "8", "rgb:-"},
            &rgb));
        // Both must have 48 * 16 * 3 = 2,304 bytes. The check has to come before memcmp, which
        // reads that many from each side.
        ASSERT_EQ(rgb.size(), gespielt.size());
        // The played-back pixels are compared here, not the original ones. Both sides have already
        // lost the same detail, so equality can be demanded to the byte.
        EXPECT_EQ(std::memcmp(rgb.data(), gespielt.data(), rgb.size()), 0) << "one JPEG stream, one decoder";
    }
    KillPicture(PicHandle(h));
}

}  // namespace

namespace {

// The image's colour profile goes into the picture as comments of kind 224:
// chunks of at most 32,000 bytes behind a selector (0 first, 1 further),
// then an end comment (selector 2). A profile of one chunk is read back by
// ImageMagick's reader (which keeps only the last chunk of a longer one);
// the chunks of a longer one are walked here.
std::vector<std::pair<std::size_t, UInt32>> Profilkommentare(Handle h, std::vector<UInt8>& zusammen) {
    const auto* d = reinterpret_cast<const UInt8*>(*h);
    const std::size_t n = std::size_t(GetHandleSize(h));
    std::vector<std::pair<std::size_t, UInt32>> kommentare;
    // A match needs 10 bytes for opcode, kind, length and selector; the condition keeps those
    // reads inside the handle.
    for (std::size_t i = 0; i + 12 <= n;) {
        if (d[i] == 0x00 && d[i + 1] == 0xA1 && d[i + 2] == 0x00 && d[i + 3] == 0xE0) {
            const std::size_t laenge = std::size_t(d[i + 4]) << 8 | d[i + 5];
            // The declared length includes the 4 bytes of the selector, so a smaller one cannot be
            // valid. This also stops the walk when a comment would run past the end, before any
            // data is copied.
            if (i + 6 + laenge > n || laenge < 4) break;
            const UInt32 selektor = UInt32(d[i + 6]) << 24 | UInt32(d[i + 7]) << 16 | d[i + 8] << 8 | d[i + 9];
            kommentare.push_back({laenge, selektor});
            zusammen.insert(zusammen.end(), d + i + 10, d + i + 6 + laenge);
            // Moves past the 6 bytes in front of the data, the data itself and the padding byte
            // after an odd length. A comment of 7 bytes takes 14 in all, and the position stays
            // even.
            i += 6 + laenge + (laenge & 1);
        } else {
            i += 2;
        }
    }
    return kommentare;
}

TEST(PictHandles, AProfileIsEmbeddedInChunksOfAtMost32000Bytes) {
    const char* srgb = "/usr/share/color/icc/ghostscript/srgb.icc";
    const std::vector<UInt8> klein = pvtool::Lesen(srgb);
    // The upper limit makes sure that this profile fits into one chunk, which the third case below
    // expects. A result with fewer than 128 bytes, the size of an ICC header, skips the test.
    if (klein.size() < 128 || klein.size() > 32000) GTEST_SKIP() << srgb << " is not installed";
    std::vector<UInt8> gross = klein;
    gross.resize(70000, 0);  // padded behind its tags, declared whole
    // An ICC profile begins with its total size as a big-endian number. 0x00011170 is 70,000, so
    // the declared size agrees with the enlarged data.
    gross[0] = 0, gross[1] = 0x01, gross[2] = 0x11, gross[3] = 0x70;
    pvtest::TempDir tmp;
    Bild bild(8, 4, 72);
    bild.b->Farbprofilaktiv = true;
    bild.b->Farbprofilart = 5;
    struct Fall {
        const std::vector<UInt8>* profil;
        bool einbetten;
        std::vector<std::pair<std::size_t, UInt32>> kommentare;
    };
    // 70,000 bytes are split into 32,000 + 32,000 + 6,000. Each listed length is 4 higher because
    // it includes the selector, and the end comment consists of the selector alone. With embedding
    // switched off no comment may appear.
    const Fall faelle[] = {
        {&gross, true, {{32004, 0}, {32004, 1}, {6004, 1}, {4, 2}}},
        {&gross, false, {}},
        {&klein, true, {{klein.size() + 4, 0}, {4, 2}}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.profil->size());
        pvtool::Schreiben(tmp.Path() / "p.icc", *f.profil);
        ASSERT_EQ(pv::files::PathToSpec((tmp.Path() / "p.icc").string(), bild.b->Farbprofilspec), noErr);
        // The override is a named object, so it lives until the end of this round and is still
        // there when the picture is made. As a temporary it would be gone after this statement.
        const pv::prefs::SettingsOverride icc([&f](Parameterrec& q) { q.Editcopyicc = f.einbetten ? 1 : 0; });
        Handle h = Picthandleerzeugen(bild.b, 0, 0, false, false, 72, 72, 0, false, false, nullptr, 0, nullptr);
        ASSERT_NE(h, nullptr);
        std::vector<UInt8> zusammen;
        EXPECT_EQ(Profilkommentare(h, zusammen), f.kommentare);
        // The chunks joined together must give the whole profile again, with nothing lost or
        // doubled where they meet. Without embedding there is nothing to compare.
        if (f.einbetten) EXPECT_TRUE(zusammen == *f.profil);
        if (f.profil == &klein && pvtool::Vorhanden("/usr/bin/convert")) {
            std::vector<UInt8> datei(512, 0);
            datei.insert(datei.end(), reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
            pvtool::Schreiben(tmp.Path() / "p.pict", datei);
            ASSERT_TRUE(pvtool::Ausfuehren(std::vector<std::string>{"/usr/bin/convert", (tmp.Path() / "p.pict").string(),
                                                                     (tmp.Path() / "aus.icc").string()}));
            EXPECT_TRUE(pvtool::Lesen(tmp.Path() / "aus.icc") == klein);
        }
        KillPicture(PicHandle(h));
    }
}

}  // namespace

namespace {

// The strip width is 65,536 / depth columns, at most 10,240; a buffer at
// least that wide is recorded in strips, a narrower one in one copy. (The
// recorder itself cuts 16-bit rows into bands of 4,092 columns, so 16-bit
// buffers are left out here.)
TEST(PictHandles, StripsFollowTheDepth) {
    struct Fall {
        short tiefe;
        short breite;
        short pixmaps;
    };
    // At 32 bits 4,097 columns are 2,048 + 2,048 + 1, so three copies. At 4 bits a strip is
    // limited to 10,240 columns, which makes 20,481 three copies instead of two. The limit does
    // not lower the width at which strips begin: 32,767 columns at 2 bits stay below 65,536 / 2 =
    // 32,768 and are recorded in one copy.
    const Fall faelle[] = {
        {32, 2047, 1}, {32, 2048, 1}, {32, 4097, 3}, {8, 8191, 1}, {8, 8193, 2}, {4, 20000, 2}, {4, 20481, 3}, {2, 32767, 1},
        {1, 20000, 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.tiefe) + " bits, " + std::to_string(f.breite) + " wide");
        Bildrec* b = nullptr;
        Initbildptr(b);
        const Rect r{0, 0, 2, f.breite};
        // Buffers of up to 8 bits get a colour table of their depth; at 32 bits there is none. The
        // test owns the table and releases it after the buffer.
        CTabHandle tabelle = f.tiefe <= 8 ? GetCTable(f.tiefe) : nullptr;
        ASSERT_EQ(NewGWorld(&b->Bildgworld, f.tiefe, &r, tabelle, nullptr, 0), noErr);
        b->Bildbreite = f.breite;
        b->Bildhoehe = 2;
        b->Bildtiefe = f.tiefe;
        b->Aufloesungx = b->Aufloesungy = 72;
        Handle h = Picthandleerzeugen(b, 0, 0, false, false, 72, 72, 0, false, false, nullptr, 0, nullptr);
        ASSERT_NE(h, nullptr);
        PictInfo info;
        ASSERT_EQ(GetPictInfo(PicHandle(h), &info, 0, 0, 0, 0), noErr);
        // A 1-bit buffer may be recorded as a bitmap instead of a pixel map, so the two counts are
        // added to get the number of copies at any depth.
        EXPECT_EQ(info.pixMapCount + info.bitMapCount, f.pixmaps);
        KillPicture(PicHandle(h));
        DisposeGWorld(b->Bildgworld);
        b->Bildgworld = nullptr;
        if (tabelle) DisposeCTable(tabelle);
        Disposebildptr(b);
    }
}

}  // namespace
