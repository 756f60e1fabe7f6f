// The X3F thumbnail reader on files laid out here: the size floor, the
// header's checks, the choice of the section, the pixels and the turn by the
// file's rotation.
#include <gtest/gtest.h>

#include <vector>

#include "codecs/CameraCodecs.h"
#include "codecs/PVImage.h"

namespace {

using Bytes = std::vector<UInt8>;

// Grows the buffer with zeros but never shrinks it, so bytes between the written fields read as
// zero.
void Le32(Bytes& d, std::size_t at, UInt32 v) {
    if (d.size() < at + 4) d.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i) d[at + std::size_t(i)] = UInt8(v >> (8 * i));
}
void Text(Bytes& d, std::size_t at, const char* t) {
    if (d.size() < at + 4) d.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i) d[at + std::size_t(i)] = UInt8(t[i]);
}

// The defaults describe a section the reader accepts, so a case written as {} is usable and a
// refusal case changes only the field it is about.
struct Abschnitt {
    UInt32 art = 2, format = 3, breite = 3, hoehe = 2;
    UInt8 grundwert = 0;  // the pixels' first byte; each byte counts up from it
};

// A file of `groesse` bytes: header, the sections at 1,000, 2,000, ...,
// the directory right before its last four bytes.
Bytes X3f(std::size_t groesse, SInt32 drehung, const std::vector<Abschnitt>& abschnitte) {
    Bytes d;
    Text(d, 0, "FOVb");
    // These two numbers differ from the sections' own sizes, so a reader that took the image's
    // size from here would fail the width and height checks.
    Le32(d, 28, 3000);
    Le32(d, 32, 2000);
    Le32(d, 36, UInt32(drehung));
    std::vector<std::pair<UInt32, UInt32>> orte;
    for (std::size_t i = 0; i < abschnitte.size(); ++i) {
        const Abschnitt& a = abschnitte[i];
        const std::size_t o = 1000 * (i + 1);
        Text(d, o, "SECi");
        Le32(d, o + 8, a.art);
        Le32(d, o + 12, a.format);
        Le32(d, o + 16, a.breite);
        Le32(d, o + 20, a.hoehe);
        // Two spare bytes end each row, so the reader has to step by the stored row length: 3
        // pixels give 9 + 2 = 11 bytes, and the second row starts at 28 + 11 = 39 within the
        // section.
        const UInt32 zeile = a.breite * 3 + 2;
        Le32(d, o + 24, zeile);
        d.resize(o + 28 + zeile * a.hoehe, 0);
        UInt8 wert = a.grundwert;
        for (UInt32 y = 0; y < a.hoehe; ++y)
            for (UInt32 x = 0; x < a.breite * 3; ++x) d[o + 28 + y * zeile + x] = wert++;
        orte.push_back({UInt32(o), 28 + zeile * a.hoehe});
    }
    // For one section in 102,400 bytes this is 102400 - 4 - 12 - 12 = 102372; the 12-byte head and
    // the single 12-byte entry then end at 102396, where the directory's offset is stored.
    const std::size_t verzeichnis = groesse - 4 - 12 - 12 * abschnitte.size();
    d.resize(groesse, 0);
    Text(d, verzeichnis, "SECd");
    Le32(d, verzeichnis + 8, UInt32(abschnitte.size()));
    for (std::size_t i = 0; i < orte.size(); ++i) {
        Le32(d, verzeichnis + 12 + 12 * i, orte[i].first);
        Le32(d, verzeichnis + 16 + 12 * i, orte[i].second);
        Text(d, verzeichnis + 20 + 12 * i, i % 2 ? "IMA2" : "IMAG");
    }
    Le32(d, groesse - 4, UInt32(verzeichnis));
    return d;
}

// The red, green and blue of the image's pixel.
UInt32 Farbe(PVImage* bild, SInt32 x, SInt32 y) {
    ImageGWorld* w = PVImageGetGWorld(bild);
    ImageGWorldLock(w);
    const auto* p = reinterpret_cast<const UInt8*>(ImageGWorldBaseAddr(w)) + std::ptrdiff_t(ImageGWorldRowBytes(w)) * y +
                    4 * x;
    const UInt32 r = UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
    ImageGWorldUnlock(w);
    return r;
}

TEST(X3fThumbnail, ReadsTheFirstPreviewSectionUpright) {
    struct Fall {
        SInt32 drehung;
        SInt32 breite, hoehe;
        SInt32 x, y;  // where the file's first pixel (0x000102) lands
    };
    // The turn is clockwise: at 90 the 3 by 2 image becomes 2 by 3 and its top left pixel moves to
    // the top right, (1, 0); at 270 it lands at the bottom left, (0, 2).
    for (const Fall& f : {Fall{0, 3, 2, 0, 0}, Fall{90, 2, 3, 1, 0}, Fall{180, 3, 2, 2, 1}, Fall{270, 2, 3, 0, 2}}) {
        SCOPED_TRACE(f.drehung);
        // The second section has the same type and format but is 5 by 5 and counts from 100, so
        // choosing it would show in both size and colour.
        const Bytes d = X3f(102400, f.drehung, {{2, 3, 3, 2, 0}, {2, 3, 5, 5, 100}});
        PVImage* bild = nullptr;
        ASSERT_EQ(X3FReadThumbnail(d.data(), SInt32(d.size()), bild), 0);
        ASSERT_NE(bild, nullptr);
        EXPECT_EQ(PVImageGetWidth(bild), f.breite);
        EXPECT_EQ(PVImageGetHeight(bild), f.hoehe);
        EXPECT_STREQ(PVImageGetFormatName(bild), "X3F thumbnail");
        EXPECT_EQ(Farbe(bild, f.x, f.y), 0x000102u);
        PVImageDispose(&bild);
    }
}

TEST(X3fThumbnail, RefusesWhatItCannotUse) {
    struct Fall {
        const char* name;
        Bytes daten;
    };
    Bytes falsch = X3f(102400, 0, {{}});
    Text(falsch, 0, "FOVc");
    Bytes ueberdasende = X3f(102400, 0, {{}});
    // Only the height changes: 60,000 rows of 11 bytes need 660,000 bytes, while the file has
    // 102,400.
    Le32(ueberdasende, 1000 + 20, 60000);  // rows beyond the file
    const Fall faelle[] = {
        {"one byte short", X3f(102399, 0, {{}})},
        {"rotation 45", X3f(102400, 45, {{}})},
        {"format 2", X3f(102400, 0, {{2, 2}})},
        {"no preview", X3f(102400, 0, {{1, 3}})},
        {"tag", falsch},
        {"rows past the end", ueberdasende},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Starts non-null so that the null check below proves the reader clears the result when it
        // fails.
        PVImage* bild = reinterpret_cast<PVImage*>(1);
        EXPECT_EQ(X3FReadThumbnail(f.daten.data(), SInt32(f.daten.size()), bild), -1);
        EXPECT_EQ(bild, nullptr);
    }
}

}  // namespace
