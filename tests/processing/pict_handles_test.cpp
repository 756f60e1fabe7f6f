// Pictures made from images: frames and resolutions, wide images in strips,
// and the played-back pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "processing/PictHandles.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"
#include "records/Bildrec.h"

namespace {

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
                p[0] = 0, p[1] = UInt8(x * 7), p[2] = UInt8(x / 13 + y * 40), p[3] = UInt8(x ^ y);
            }
    }
    ~Bild() {
        DisposeGWorld(b->Bildgworld);
        b->Bildgworld = nullptr;
        Disposebildptr(b);
    }
};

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
        Rect rahmen;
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
    GetGWorld(&alt, &geraet);
    SetGWorld(ziel, nullptr);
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
            p[1] = UInt8(x * 5), p[2] = UInt8(y * 15), p[3] = UInt8(200 - x * 2);
        }
    Handle h = Picthandlejpegerzeugenpixmap(bild.b->Bildgworld, 95, 0);
    ASSERT_NE(h, nullptr);
    PictInfo info;
    ASSERT_EQ(GetPictInfo(PicHandle(h), &info, 0, 0, 0, 0), noErr);
    EXPECT_TRUE(info.compressed);
    const std::vector<UInt8> original = Pixel(bild.b->Bildgworld);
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
    for (std::size_t i = 0; i < argb.size(); i += 4) gespielt.insert(gespielt.end(), {argb[i + 1], argb[i + 2], argb[i + 3]});
    DisposeGWorld(ziel);
    EXPECT_LT(naehe(gespielt), 2.0);

    if (pvtool::Vorhanden("/usr/bin/convert")) {
        pvtest::TempDir tmp;
        std::vector<UInt8> datei(512, 0);
        datei.insert(datei.end(), reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
        pvtool::Schreiben(tmp.Path() / "j.pict", datei);
        std::string rgb;
        ASSERT_TRUE(pvtool::Ausfuehren(
            std::vector<std::string>{"/usr/bin/convert", (tmp.Path() / "j.pict").string(), "-depth", "8", "rgb:-"},
            &rgb));
        ASSERT_EQ(rgb.size(), gespielt.size());
        EXPECT_EQ(std::memcmp(rgb.data(), gespielt.data(), rgb.size()), 0) << "one JPEG stream, one decoder";
    }
    KillPicture(PicHandle(h));
}

}  // namespace
