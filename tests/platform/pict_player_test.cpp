// Pictures: the player against pictures of independent writers, the recorder
// against an independent reader, and damaged pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"

namespace {

// Absolute paths; the tests that run these programs look for them with Vorhanden first and are
// skipped when one is missing.
constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kPpmtopict = "/usr/bin/ppmtopict";

// Three bytes a pixel in red, green, blue order, rows from the top without padding, so pixel (x,
// y) starts at (y * breite + x) * 3. An empty one with width 0 stands for a failed read or a world
// that could not be made.
struct Rgbbild {
    int breite = 0, hoehe = 0;
    std::vector<UInt8> rgb;
};

// Test pixels in cells 3 wide and 2 high, so rows hold both short runs and changes. With farben
// 12, the pixel (7, 5) gives i = (2 + 2) % 12 = 4. In the wide-colour form the products wrap at
// 256, which merely varies the colours.
Rgbbild Muster(int breite, int hoehe, int farben) {
    Rgbbild b{breite, hoehe, std::vector<UInt8>(std::size_t(breite) * hoehe * 3)};
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x) {
            UInt8* p = &b.rgb[(std::size_t(y) * breite + x) * 3];
            const int i = (x / 3 + y / 2) % farben;
            p[0] = UInt8(i * 53 + (x < breite / 2 ? 0 : 7));
            p[1] = UInt8(255 - i * 31);
            p[2] = UInt8(i * 97 + y);
            // Up to 16 colours the bytes depend on i alone, without the shift at half width or the
            // added y above, so the image holds no more than farben colours and suits the indexed
            // and bilevel cases. Here i = 4 gives (64, 191, 32).
            if (farben <= 16) p[0] = UInt8(i * 16), p[1] = UInt8(255 - i * 16), p[2] = UInt8(i * 8);
        }
    return b;
}

// The maximum value 255 in the header means one byte a sample, so the pixels follow as they are
// stored. For 37 x 21 the header takes 13 bytes and the pixels 2331.
void PpmSchreiben(const std::filesystem::path& p, const Rgbbild& b) {
    const std::string kopf = "P6\n" + std::to_string(b.breite) + " " + std::to_string(b.hoehe) + "\n255\n";
    std::vector<UInt8> d(kopf.begin(), kopf.end());
    d.insert(d.end(), b.rgb.begin(), b.rgb.end());
    pvtool::Schreiben(p, d);
}

// A binary PPM as written by ImageMagick (no comments).
Rgbbild PpmLesen(const std::filesystem::path& p) {
    const std::vector<UInt8> d = pvtool::Lesen(p);
    Rgbbild b;
    std::size_t pos = 0;
    // Skips white space, reads a decimal number and leaves pos on the byte after its last digit.
    // Gives 0 when no digit is there, also at the end of the data.
    auto zahl = [&]() {
        while (pos < d.size() && std::isspace(d[pos])) ++pos;
        int n = 0;
        while (pos < d.size() && std::isdigit(d[pos])) n = n * 10 + (d[pos++] - '0');
        return n;
    };
    if (d.size() < 2 || d[0] != 'P' || d[1] != '6') return b;
    pos = 2;
    b.breite = zahl();
    b.hoehe = zahl();
    zahl();
    // Exactly one white-space byte parts the maximum value from the pixels. Skipping more would
    // eat a first sample that happens to be 10 or 32.
    ++pos;
    // A file too short for its declared size gives an empty image, which Abweichungen then reports
    // as a mismatch in size rather than reading past the end.
    if (pos + std::size_t(b.breite) * b.hoehe * 3 > d.size()) return Rgbbild{};
    b.rgb.assign(d.begin() + pos, d.begin() + pos + std::size_t(b.breite) * b.hoehe * 3);
    return b;
}

// Draws picture data into a new 32-bit world of the given size.
Rgbbild Abspielen(std::span<const UInt8> daten, int breite, int hoehe) {
    GWorldPtr welt = nullptr;
    const Rect r{0, 0, short(hoehe), short(breite)};
    EXPECT_EQ(NewGWorld(&welt, 32, &r, nullptr, nullptr, 0), noErr);
    // ASSERT_EQ cannot be used in a function that returns a value, so the failed expectation above
    // is followed by a return of an empty image.
    if (!welt) return {};
    CGrafPtr alt = nullptr;
    GDHandle altgeraet = nullptr;
    // The current port is kept and put back before the world is disposed of, so that no disposed
    // world stays current.
    GetGWorld(&alt, &altgeraet);
    SetGWorld(welt, nullptr);
    // Gives a white ground: the shape test counts on 255 in the channels the picture leaves alone.
    EraseRect(&r);
    pv::qd::DrawPictureData(daten, r);
    SetGWorld(alt, altgeraet);
    PixMapHandle pm = GetGWorldPixMap(welt);
    Rgbbild b{breite, hoehe, std::vector<UInt8>(std::size_t(breite) * hoehe * 3)};
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x) {
            // Rows are rowBytes apart, which may be more than 4 * breite. A 32-bit pixel has its
            // red, green and blue in bytes 1 to 3; byte 0 is left out of the comparison by the
            // copy from p + 1.
            const UInt8* p = reinterpret_cast<const UInt8*>((*pm)->baseAddr) + std::size_t((*pm)->rowBytes) * y + 4 * x;
            std::memcpy(&b.rgb[(std::size_t(y) * breite + x) * 3], p + 1, 3);
        }
    DisposeGWorld(welt);
    return b;
}

// Counts differing channel bytes, not pixels: one pixel can add 3. With toleranz 3, 100 against
// 103 passes and 100 against 104 counts. Images of different size give -1, so a caller that
// expects 0 fails on them too.
int Abweichungen(const Rgbbild& a, const Rgbbild& b, int toleranz) {
    if (a.breite != b.breite || a.hoehe != b.hoehe || a.rgb.size() != b.rgb.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) n += std::abs(int(a.rgb[i]) - int(b.rgb[i])) > toleranz;
    return n;
}

// What comes back starts with the picture's size word, as DrawPictureData and PictureInfo get it.
// A file of 512 bytes or fewer gives empty data.
std::vector<UInt8> Bilddaten(const std::vector<UInt8>& datei) {
    // A PICT file: 512 bytes of header, then the picture.
    return datei.size() > 512 ? std::vector<UInt8>(datei.begin() + 512, datei.end()) : std::vector<UInt8>{};
}

// Each file is decoded twice, by ImageMagick into a PPM and by the player into a 32-bit world, and
// the two results are compared. The original pattern is not the measure, since palette, bilevel
// and JPEG output may already have changed it.
TEST(PictPlayer, PicturesOfOtherWritersShowTheirPixels) {
    if (!pvtool::Vorhanden(kConvert) || !pvtool::Vorhanden(kPpmtopict)) GTEST_SKIP() << "tools missing";
    pvtest::TempDir tmp;
    struct Fall {
        const char* name;
        int breite, hoehe, farben;
        std::vector<std::string> befehl;  // {in} and {out} replaced
    };
    // A command without {out} writes its picture to standard output, which the loop below sends to
    // the file. The width of 300 gives direct pixel rows of more than 250 bytes, where QuickDraw's
    // packed rows take two-byte counts.
    const std::vector<Fall> faelle = {
        {"ppmtopict indexed", 37, 21, 12, {kPpmtopict, "{in}"}},
        {"convert direct", 300, 23, 200, {kConvert, "{in}", "PICT:{out}"}},
        {"convert narrow", 5, 4, 200, {kConvert, "{in}", "PICT:{out}"}},
        // Four component planes (alpha, red, green, blue) in each packed row.
        {"convert alpha", 29, 6, 200,
         {kConvert, "{in}", "-alpha", "set", "-channel", "A", "-evaluate", "set", "60%", "+channel", "PICT:{out}"}},
        {"convert palette", 41, 17, 9, {kConvert, "{in}", "-type", "Palette", "PICT:{out}"}},
        {"convert bilevel", 45, 9, 2, {kConvert, "{in}", "-monochrome", "PICT:{out}"}},
        {"convert jpeg", 40, 24, 200, {kConvert, "{in}", "-compress", "JPEG", "-quality", "95", "PICT:{out}"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const auto ein = tmp.Path() / "in.ppm";
        const auto aus = tmp.Path() / "out.pict";
        PpmSchreiben(ein, Muster(f.breite, f.hoehe, f.farben));
        std::vector<std::string> a;
        bool nachstdout = true;
        // Taken by value, so the placeholders in the table stay as they are. Replacing inside the
        // string keeps a format prefix: "PICT:{out}" becomes "PICT:" and the path. 4 and 5 are the
        // lengths of the two placeholders.
        for (std::string s : f.befehl) {
            if (auto i = s.find("{in}"); i != std::string::npos) s.replace(i, 4, ein.string());
            if (auto i = s.find("{out}"); i != std::string::npos) s.replace(i, 5, aus.string()), nachstdout = false;
            a.push_back(s);
        }
        ASSERT_TRUE(pvtool::Ausfuehren(a, nachstdout ? aus.string() : std::string()));
        // The judge: ImageMagick's reading of the same file.
        const auto ppm = tmp.Path() / "judge.ppm";
        ASSERT_TRUE(pvtool::Ausfuehren(std::vector<std::string>{kConvert, aus.string(), "PPM:" + ppm.string()}));
        const Rgbbild erwartet = PpmLesen(ppm);
        // Stops here when the judge's PPM could not be read, as its width is then 0.
        ASSERT_EQ(erwartet.breite, f.breite);
        const std::vector<UInt8> daten = Bilddaten(pvtool::Lesen(aus));
        PictInfo info;
        ASSERT_TRUE(pv::qd::PictureInfo(daten, info));
        EXPECT_EQ(info.sourceRect.right - info.sourceRect.left, f.breite);
        EXPECT_GT(info.pixMapCount + info.bitMapCount, 0);
        // JPEG data: two decoders of one stream may round apart.
        const bool jpeg = std::string(f.name).find("jpeg") != std::string::npos;
        EXPECT_EQ(info.compressed, jpeg);
        EXPECT_EQ(Abweichungen(Abspielen(daten, f.breite, f.hoehe), erwartet, jpeg ? 3 : 0), 0);
    }
}

// Records a world's pixels the way the application makes picture handles:
// the world copied onto itself while a picture is open on it.
PicHandle Aufnehmen(GWorldPtr welt) {
    CGrafPtr alt = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&alt, &altgeraet);
    SetGWorld(welt, nullptr);
    // The map serves as source and destination below. With srcCopy over equal rectangles its
    // pixels stay as they are, while the open picture records the transfer.
    PixMapHandle pm = GetGWorldPixMap(welt);
    Rect r;
    GetPixBounds(pm, &r);
    OpenCPicParams p;
    p.srcRect = r;
    // Resolutions are 16.16 fixed-point numbers, so this is 300.0 dots an inch; the recorder test
    // looks for the same value in the picture's info.
    p.hRes = p.vRes = 300 << 16;
    PicHandle bild = OpenCPicture(&p);
    CopyBits(*pm, *pm, &r, &r, srcCopy, nullptr);
    // The picture has to be closed while the world it was opened on is still the current port. The
    // handle passes to the caller, who ends it with KillPicture.
    ClosePicture();
    SetGWorld(alt, altgeraet);
    return bild;
}

// Each recorded picture is read back by the player, from the bare data, and by ImageMagick, from a
// file, and both must give exactly the pixels the world held.
TEST(PictRecorder, RecordedPicturesReadBackInImageMagickAndThePlayer) {
    if (!pvtool::Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick missing";
    pvtest::TempDir tmp;
    // A row of 300 pixels takes at least 1200, 300 and 38 bytes at these depths, so the picture
    // data falls on both sides of the 250 bytes at which QuickDraw changes the width of its row
    // counts.
    for (int tiefe : {32, 8, 1}) {
        SCOPED_TRACE(tiefe);
        const int breite = 300, hoehe = 7;  // wide enough for 16-bit row counts
        const Rect r{0, 0, short(hoehe), short(breite)};
        GWorldPtr welt = nullptr;
        ASSERT_EQ(NewGWorld(&welt, short(tiefe), &r, nullptr, nullptr, 0), noErr);
        const Rgbbild m = Muster(breite, hoehe, 256);
        CGrafPtr alt = nullptr;
        GDHandle altgeraet = nullptr;
        GetGWorld(&alt, &altgeraet);
        SetGWorld(welt, nullptr);
        for (int y = 0; y < hoehe; ++y)
            for (int x = 0; x < breite; ++x) {
                const UInt8* p = &m.rgb[(std::size_t(y) * breite + x) * 3];
                // Times 257 repeats the byte in both halves of the 16-bit channel: 0xAB becomes
                // 0xABAB and 255 becomes 65535.
                RGBColor c{UInt16(p[0] * 257), UInt16(p[1] * 257), UInt16(p[2] * 257)};
                // One bit a pixel gets plain black and white: white where x + y is a multiple of
                // 3, black on the two diagonals between.
                if (tiefe == 1) c = ((x + y) % 3) ? RGBColor{} : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
                SetCPixel(short(x), short(y), &c);
            }
        SetGWorld(alt, altgeraet);
        // What the world holds, in RGB.
        const Rgbbild gehalten = [&] {
            // At 8 and 1 bits the world keeps the colours its table offers, not those asked for.
            // The measure is therefore the world itself, copied into 32 bits, and not the pattern
            // m.
            GWorldPtr tief = nullptr;
            NewGWorld(&tief, 32, &r, nullptr, nullptr, 0);
            CopyBits(*GetGWorldPixMap(welt), *GetGWorldPixMap(tief), &r, &r, srcCopy, nullptr);
            Rgbbild b{breite, hoehe, std::vector<UInt8>(std::size_t(breite) * hoehe * 3)};
            PixMapHandle pm = GetGWorldPixMap(tief);
            for (int y = 0; y < hoehe; ++y)
                for (int x = 0; x < breite; ++x)
                    std::memcpy(&b.rgb[(std::size_t(y) * breite + x) * 3],
                                reinterpret_cast<const UInt8*>((*pm)->baseAddr) + std::size_t((*pm)->rowBytes) * y +
                                    4 * x + 1,
                                3);
            DisposeGWorld(tief);
            return b;
        }();
        PicHandle bild = Aufnehmen(welt);
        DisposeGWorld(welt);
        ASSERT_NE(bild, nullptr);
        const Size n = GetHandleSize(Handle(bild));
        // A version 2 picture needs 40 bytes up to the end of its header opcode: 10 for size and
        // frame, 4 for the version, 26 for the header. More than that means something was recorded
        // after it.
        ASSERT_GT(n, 40);
        // A copy, because the data is still played and written to a file after KillPicture has
        // released the handle.
        std::vector<UInt8> daten(reinterpret_cast<UInt8*>(*bild), reinterpret_cast<UInt8*>(*bild) + n);
        PictInfo info;
        ASSERT_EQ(GetPictInfo(bild, &info, 0, 0, 0, 0), noErr);
        EXPECT_EQ(info.version, 2);
        EXPECT_EQ(info.hRes, 300 << 16);
        EXPECT_EQ(info.depth, tiefe);
        KillPicture(bild);
        EXPECT_EQ(Abweichungen(Abspielen(daten, breite, hoehe), gehalten, 0), 0);

        // ImageMagick expects a picture file, so the 512 bytes that Bilddaten takes off are put in
        // front here, as zeros.
        std::vector<UInt8> datei(512, 0);
        datei.insert(datei.end(), daten.begin(), daten.end());
        const auto pict = tmp.Path() / "rec.pict";
        const auto ppm = tmp.Path() / "rec.ppm";
        pvtool::Schreiben(pict, datei);
        ASSERT_TRUE(pvtool::Ausfuehren(std::vector<std::string>{kConvert, pict.string(), "PPM:" + ppm.string()}));
        EXPECT_EQ(Abweichungen(PpmLesen(ppm), gehalten, 0), 0);
    }
}

// Pictures written by hand: shapes in both versions, colours, the origin and
// scaling onto a larger rectangle.
TEST(PictPlayer, ShapesColoursAndScaling) {
    // Appends words with the high byte first, as pictures store them. The cast to UInt16 lets
    // negative values through: -1 becomes FF FF.
    auto w16 = [](std::vector<UInt8>& d, std::initializer_list<int> ws) {
        for (int w : ws) d.push_back(UInt8(UInt16(w) >> 8)), d.push_back(UInt8(w));
    };
    // Version 1: paint the rectangle (2, 2)-(8, 8) of a 10 x 10 frame black.
    std::vector<UInt8> v1;
    // The size word, still 0, then the frame as top, left, bottom, right. Version 1 opcodes are
    // single bytes: 0x11 0x01 gives the version, 0x31 paints a rectangle, 0xFF ends the picture.
    w16(v1, {0, 0, 0, 10, 10});
    v1.insert(v1.end(), {0x11, 0x01, 0x31});
    w16(v1, {2, 2, 8, 8});
    v1.push_back(0xFF);
    // The size can be filled in once the data is complete: 10 + 3 + 8 + 1 = 22 bytes, stored as 00
    // 16. The version 2 picture below leaves its size word 0.
    v1[0] = UInt8(v1.size() >> 8), v1[1] = UInt8(v1.size());
    // Version 2: a red foreground, the origin moved by (-5, 0), the same
    // rectangle given at (7, 2)-(13, 8) painted.
    std::vector<UInt8> v2;
    w16(v2, {0, 0, 0, 10, 10, 0x0011, 0x02FF, 0x0C00, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Version 2 opcodes are whole words. The origin's data puts h before v (5, 0), while the
    // rectangle starts with v (2, 7, 8, 13). Taking 5 from the h values 7 and 13 gives 2 and 8,
    // the rectangle of version 1.
    w16(v2, {0x001A, 0xFFFF, 0, 0, 0x000C, 5, 0, 0x0031, 2, 7, 8, 13, 0x00FF});
    struct Fall {
        const char* name;
        const std::vector<UInt8>& daten;
        UInt8 r, g, b;
    } const faelle[] = {{"version 1", v1, 0, 0, 0}, {"version 2", v2, 255, 0, 0}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Drawn at twice the size: the rectangle covers (4, 4)-(16, 16).
        const Rgbbild b = Abspielen(f.daten, 20, 20);
        ASSERT_EQ(b.breite, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const UInt8* p = &b.rgb[(std::size_t(y) * 20 + x) * 3];
                // Right and bottom edges are outside a QuickDraw rectangle, so 2 to 8 at double
                // size covers the pixels 4 to 15.
                const bool innen = x >= 4 && x < 16 && y >= 4 && y < 16;
                EXPECT_EQ(p[0], innen ? f.r : 255) << x << "," << y;
                EXPECT_EQ(p[1], innen ? f.g : 255) << x << "," << y;
                EXPECT_EQ(p[2], innen ? f.b : 255) << x << "," << y;
            }
    }
}

// The pixels are not looked at: the test asks that playing returns, whatever the data says, for
// cut and for overwritten pictures.
TEST(PictPlayer, DamagedPicturesEndCleanly) {
    // A recorded picture cut at every length and with bytes overwritten.
    const Rect r{0, 0, 12, 40};
    GWorldPtr welt = nullptr;
    ASSERT_EQ(NewGWorld(&welt, 32, &r, nullptr, nullptr, 0), noErr);
    PicHandle bild = Aufnehmen(welt);
    DisposeGWorld(welt);
    ASSERT_NE(bild, nullptr);
    std::vector<UInt8> daten(reinterpret_cast<UInt8*>(*bild),
                             reinterpret_cast<UInt8*>(*bild) + GetHandleSize(Handle(bild)));
    KillPicture(bild);
    // Starts with no data at all and ends one byte short of the whole picture, so cuts fall inside
    // opcodes, counts and packed rows alike.
    for (std::size_t n = 0; n < daten.size(); ++n) {
        std::vector<UInt8> teil(daten.begin(), daten.begin() + n);
        Abspielen(teil, 40, 12);
    }
    // A fixed seed makes the same damage in each run, so a failure can be repeated.
    std::mt19937 zufall(7);
    for (int i = 0; i < 300; ++i) {
        std::vector<UInt8> kaputt = daten;
        // The first 12 bytes stay: size word (2), frame (8) and version opcode (2). Damage thus
        // begins at the version number and reaches the opcodes behind it instead of ending at a
        // picture that is not recognised. The four places may coincide.
        for (int k = 0; k < 4; ++k) kaputt[12 + zufall() % (kaputt.size() - 12)] = UInt8(zufall());
        Abspielen(kaputt, 40, 12);
    }
    // No picture header at all.
    const std::vector<UInt8> leer(20, 0);
    PictInfo info;
    EXPECT_FALSE(pv::qd::PictureInfo(leer, info));
}

}  // namespace

namespace {

// A 32-bit map that declares four components is recorded with its alpha
// bytes, which ImageMagick reads as the picture's alpha.
TEST(PictRecorder, AlphaOfFourComponentMapsIsKept) {
    if (!pvtool::Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick missing";
    pvtest::TempDir tmp;
    const int breite = 20, hoehe = 4;
    const Rect r{0, 0, short(hoehe), short(breite)};
    GWorldPtr welt = nullptr;
    ASSERT_EQ(NewGWorld(&welt, 32, &r, nullptr, nullptr, 0), noErr);
    PixMapHandle pm = GetGWorldPixMap(welt);
    std::vector<UInt8> alpha;
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x) {
            UInt8* p = reinterpret_cast<UInt8*>((*pm)->baseAddr) + std::size_t((*pm)->rowBytes) * y + 4 * x;
            // Alpha is the first byte. It is 255 in the left half and varies in the right, from 90
            // at (10, 0) to 174 at (19, 3), so neither a constant alpha nor swapped rows or
            // columns would pass.
            p[0] = UInt8(x < 10 ? 255 : x * 9 + y), p[1] = UInt8(x * 12), p[2] = 40, p[3] = UInt8(y * 60);
            alpha.push_back(p[0]);
        }
    (*pm)->cmpCount = 4;
    // Recorded while the map declares four components; with the usual three, set again afterwards,
    // the first byte would not be declared as part of the pixel.
    PicHandle bild = Aufnehmen(welt);
    (*pm)->cmpCount = 3;
    DisposeGWorld(welt);
    ASSERT_NE(bild, nullptr);
    std::vector<UInt8> datei(512, 0);
    datei.insert(datei.end(), reinterpret_cast<UInt8*>(*bild),
                 reinterpret_cast<UInt8*>(*bild) + GetHandleSize(Handle(bild)));
    KillPicture(bild);
    const auto pict = tmp.Path() / "alpha.pict";
    pvtool::Schreiben(pict, datei);
    std::string grau;
    // "gray:-" sends bare samples to standard output without a header, one byte a pixel at depth
    // 8, so 20 x 4 pixels must give 80 bytes.
    ASSERT_TRUE(pvtool::Ausfuehren(
        std::vector<std::string>{kConvert, pict.string(), "-alpha", "extract", "-depth", "8", "gray:-"}, &grau));
    // Has to stop the test on a mismatch, because the comparison below reads alpha.size() bytes
    // from grau.
    ASSERT_EQ(grau.size(), alpha.size());
    EXPECT_TRUE(std::equal(alpha.begin(), alpha.end(), reinterpret_cast<const UInt8*>(grau.data())));
}

}  // namespace

namespace {

// Text opcodes draw in the port's fonts where the picture puts them.
TEST(PictPlayer, TextIsDrawnAtItsPlace) {
    std::vector<UInt8> d;
    auto w16 = [&](std::initializer_list<int> ws) {
        for (int w : ws) d.push_back(UInt8(UInt16(w) >> 8)), d.push_back(UInt8(w));
    };
    w16({0, 0, 0, 20, 60, 0x0011, 0x02FF, 0x0C00, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    w16({0x000D, 14, 0x0028, 16, 30});  // size 14, long text at v 16, h 30
    // The count 2, the two characters and a zero byte: version 2 opcodes start at even offsets,
    // and count and text alone take 3 bytes.
    d.insert(d.end(), {2, 'H', 'I', 0});
    w16({0x00FF});
    const Rgbbild b = Abspielen(d, 60, 20);
    // Dark pixels on either side of h 30, where the text starts. None may lie to the left; more
    // than 10 to the right show that glyphs were drawn, without fixing the shapes of a font.
    int links = 0, rechts = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            if (b.rgb[(std::size_t(y) * 60 + x) * 3] < 128) ++(x < 30 ? links : rechts);
    EXPECT_EQ(links, 0);
    EXPECT_GT(rechts, 10);
}

}  // namespace

namespace {

// A picture whose one plain copy fills the port says so, and then leaves
// the same pixels whatever the port held; one that leaves pixels of the port
// showing (part of the frame, a combining mode, a clip) does not.
TEST(PictPlayer, TellsWhetherAPictureCoveredThePort) {
    const int breite = 24, hoehe = 10;
    const Rect r{0, 0, short(hoehe), short(breite)};
    GWorldPtr quelle = nullptr;
    ASSERT_EQ(NewGWorld(&quelle, 32, &r, nullptr, nullptr, 0), noErr);
    PixMapHandle qpm = GetGWorldPixMap(quelle);
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x) {
            UInt8* p = reinterpret_cast<UInt8*>((*qpm)->baseAddr) + std::size_t((*qpm)->rowBytes) * y + 4 * x;
            // Blue is 0x40 throughout, so no source pixel equals the black or the white ground,
            // and a place left uncovered can be told from a copied one.
            p[0] = 0, p[1] = UInt8(x * 10), p[2] = UInt8(y * 20), p[3] = 0x40;
        }
    // Records one transfer of `teil` of the map in `modus` into a picture
    // framed by the whole map.
    auto aufnehmen = [&](const Rect& teil, short modus) {
        CGrafPtr alt = nullptr;
        GDHandle altgeraet = nullptr;
        GetGWorld(&alt, &altgeraet);
        SetGWorld(quelle, nullptr);
        OpenCPicParams kopf;
        // The frame is the whole map even when teil is smaller, so a partial copy leaves part of
        // the frame unpainted.
        kopf.srcRect = r;
        PicHandle bild = OpenCPicture(&kopf);
        CopyBits(*qpm, *qpm, &teil, &teil, modus, nullptr);
        ClosePicture();
        SetGWorld(alt, altgeraet);
        return bild;
    };
    struct Fall {
        const char* name;
        Rect teil;
        short modus;
        bool clip;  // the port's clip leaves out its last column
        bool gedeckt;
    };
    // srcOr and blend work the port's old pixels into the result, so they do not cover it even
    // over the whole frame.
    const Fall faelle[] = {
        {"whole map copied", r, srcCopy, false, true},
        {"left half copied", Rect{0, 0, short(hoehe), short(breite / 2)}, srcCopy, false, false},
        {"whole map or-ed", r, srcOr, false, false},
        {"whole map blended", r, blend, false, false},
        {"whole map copied into a clip", r, srcCopy, true, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        PicHandle bild = aufnehmen(f.teil, f.modus);
        ASSERT_NE(bild, nullptr);
        // Drawn twice, into a port of black and one of white pixels, scaled
        // to twice the size.
        const Rect gross{0, 0, short(2 * hoehe), short(2 * breite)};
        std::vector<UInt8> pixel[2];
        bool gedeckt[2] = {};
        for (int k = 0; k < 2; ++k) {
            GWorldPtr ziel = nullptr;
            ASSERT_EQ(NewGWorld(&ziel, 32, &gross, nullptr, nullptr, 0), noErr);
            PixMapHandle zpm = GetGWorldPixMap(ziel);
            // Fills row by row: 2 * breite pixels of 4 bytes are 8 * breite = 192 bytes, and
            // rowBytes may be larger. Bytes past the pixels stay out of the fill and of the
            // comparison.
            for (int y = 0; y < 2 * hoehe; ++y)
                std::memset(reinterpret_cast<UInt8*>((*zpm)->baseAddr) + std::size_t((*zpm)->rowBytes) * y,
                            k ? 0xFF : 0x00, std::size_t(8 * breite));
            CGrafPtr alt = nullptr;
            GDHandle altgeraet = nullptr;
            GetGWorld(&alt, &altgeraet);
            SetGWorld(ziel, nullptr);
            if (f.clip) {
                // The port is 48 pixels wide; a right edge of 47 leaves out column 47. The clip is
                // set on ziel, which has to be current by now, and goes with that world.
                const Rect schmal{0, 0, short(2 * hoehe), short(2 * breite - 1)};
                ClipRect(&schmal);
            }
            DrawPicture(bild, &gross);
            // Asked directly after DrawPicture, since the answer is about the last picture drawn.
            gedeckt[k] = pv::qd::LastPictureCoveredPort();
            SetGWorld(alt, altgeraet);
            for (int y = 0; y < 2 * hoehe; ++y) {
                // Compares the pixels as stored, with their first byte, so a covering picture has
                // to settle that byte as well as the colours.
                const UInt8* z = reinterpret_cast<UInt8*>((*zpm)->baseAddr) + std::size_t((*zpm)->rowBytes) * y;
                pixel[k].insert(pixel[k].end(), z, z + 8 * breite);
            }
            DisposeGWorld(ziel);
        }
        KillPicture(bild);
        EXPECT_EQ(gedeckt[0], f.gedeckt);
        EXPECT_EQ(gedeckt[1], f.gedeckt);
        // Covered: the same pixels on either ground; otherwise the ground shows.
        EXPECT_EQ(pixel[0] == pixel[1], f.gedeckt);
    }
    DisposeGWorld(quelle);
}

}  // namespace
