// The PNG writer: images of every source depth written to files that
// pngcheck accepts and that ImageMagick decodes to exactly the expected
// pixels; the chunk layout and the option chunks read back byte by byte
// (zlib inflates the compressed parts independently of the writer); the
// filter bytes of each filter mode; interlacing; and a write that fails,
// which must leave an existing file untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/WorkThreads.h"
#include "../foundation/file_sandbox.h"
#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/CoreWriters.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/PngWriterDetail.h"
#include "foundation/ProgressDialog.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

extern char** environ;

namespace {

using Bytes = std::vector<UInt8>;
using PixelFn = std::function<UInt32(SInt32, SInt32)>;

using pvtool::kConvert;
const char* const kPngcheck = "/usr/bin/pngcheck";

using pvtool::Ausfuehren;

Bytes Lesen(const std::string& pfad) {
    const std::string s = pvtest::FileSandbox::Read(pfad);
    return Bytes(s.begin(), s.end());
}

UInt32 Be32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

struct Chunk {
    std::string typ;
    Bytes daten;
};

// The chunks of a PNG file (the signature checked; the CRCs are pngcheck's).
std::vector<Chunk> Chunks(const Bytes& datei) {
    static const UInt8 kSignatur[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    std::vector<Chunk> liste;
    if (datei.size() < 8 || std::memcmp(datei.data(), kSignatur, 8) != 0) {
        ADD_FAILURE() << "no PNG signature";
        return liste;
    }
    std::size_t pos = 8;
    while (pos + 12 <= datei.size()) {
        const UInt32 laenge = Be32(&datei[pos]);
        if (pos + 12 + laenge > datei.size()) {
            ADD_FAILURE() << "chunk past the end";
            break;
        }
        Chunk c;
        c.typ.assign(reinterpret_cast<const char*>(&datei[pos + 4]), 4);
        c.daten.assign(datei.begin() + long(pos + 8), datei.begin() + long(pos + 8 + laenge));
        liste.push_back(std::move(c));
        pos += 12 + laenge;
    }
    EXPECT_EQ(pos, datei.size());
    return liste;
}

std::vector<std::string> Typen(const std::vector<Chunk>& chunks) {
    std::vector<std::string> t;
    for (const Chunk& c : chunks) t.push_back(c.typ);
    return t;
}

const Chunk* Finden(const std::vector<Chunk>& chunks, const std::string& typ) {
    for (const Chunk& c : chunks)
        if (c.typ == typ) return &c;
    return nullptr;
}

Bytes Inflate(const UInt8* daten, std::size_t laenge) {
    z_stream z{};
    EXPECT_EQ(inflateInit(&z), Z_OK);
    Bytes aus;
    UInt8 puffer[65536];
    z.next_in = const_cast<UInt8*>(daten);
    z.avail_in = uInt(laenge);
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = puffer;
        z.avail_out = sizeof puffer;
        status = inflate(&z, Z_NO_FLUSH);
        aus.insert(aus.end(), puffer, puffer + (sizeof puffer - z.avail_out));
    }
    EXPECT_EQ(status, Z_STREAM_END);
    inflateEnd(&z);
    return aus;
}

// All IDAT data of the file inflated.
// The bytes of all IDAT chunks together.
std::size_t Idatbytes(const std::vector<Chunk>& chunks) {
    std::size_t n = 0;
    for (const Chunk& c : chunks) n += c.typ == "IDAT" ? c.daten.size() : 0;
    return n;
}

Bytes Bilddaten(const std::vector<Chunk>& chunks) {
    Bytes z;
    for (const Chunk& c : chunks)
        if (c.typ == "IDAT") z.insert(z.end(), c.daten.begin(), c.daten.end());
    return Inflate(z.data(), z.size());
}

// The filter byte of each row of non-interlaced data.
std::vector<int> Filterbytes(const Bytes& roh, std::size_t zeilenlaenge) {
    std::vector<int> typen;
    for (std::size_t pos = 0; pos < roh.size(); pos += zeilenlaenge + 1) typen.push_back(roh[pos]);
    EXPECT_EQ(roh.size() % (zeilenlaenge + 1), 0u);
    return typen;
}

using pvtest::Rgb8;

struct Rgba {
    UInt8 r, g, b, a;
};

// ---- The fixture: settings held at known values, images made in memory,
// files in a private folder.

class PngWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPrefs_ = *G_origingParameterPtr;
        savedSave_ = *G_saveprefsptr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Savepnginterlace = 0;
        p.Savepngfilter = 0;
        p.Savepngstoreicc = 0;
        p.Savepnggamma = 0;
        p.Savepngstorexmp = 0;
        p.Savepngstoresoftware = 0;
        p.Savecreatorkind = 0;
        Speicherwortsetzen(*G_saveprefsptr, 240, 0);
    }
    void TearDown() override {
        for (GWorldPtr& gw : gworlds_) PrvDisposeGWorld(&gw);
        for (Handle h : handles_) DisposeHandle(h);
        *G_origingParameterPtr = savedPrefs_;
        *G_saveprefsptr = savedSave_;
        pv::png::detail::SetIdatChunkLimit(0);
    }

    static bool Werkzeuge() { return access(kConvert, X_OK) == 0 && access(kPngcheck, X_OK) == 0; }

    // A buffer of the depth whose pixel (x, y) has the raw value fn(x, y)
    // (32-bit values as alpha, red, green, blue from the top byte).
    GWorldPtr Puffer(int tiefe, SInt32 w, SInt32 h, const PixelFn& fn) {
        GWorldPtr gw = nullptr;
        EXPECT_EQ(PrvNewGWorld(&gw, w, h, SInt16(tiefe), nullptr), 0);
        if (!gw) return nullptr;
        gworlds_.push_back(gw);
        PrvLockGWorld(gw);
        for (SInt32 y = 0; y < h; ++y) {
            UInt8* z = pvtest::Zeile(gw, y);
            for (SInt32 x = 0; x < w; ++x) pvtest::Zeilenwertsetzen(z, tiefe, x, fn(x, y));
        }
        PrvUnlockGWorld(gw);
        return gw;
    }

    Bildrec* Bild(int tiefe, SInt32 w, SInt32 h) {
        bilder_.push_back(std::make_unique<Bildrec>());
        Bildrec* b = bilder_.back().get();
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = tiefe;
        b->Aufloesungx = b->Aufloesungy = 72.0;
        return b;
    }

    Handle Text(const std::string& s) {
        Handle h = NewHandle(Size(s.size()));
        std::memcpy(*h, s.data(), s.size());
        handles_.push_back(h);
        return h;
    }

    // An alpha channel buffer: its presence is what the writer asks.
    void MitAlpha(Bildrec* b) {
        b->Alphagworld = Puffer(8, b->Bildbreite, b->Bildhoehe, [](SInt32, SInt32) { return 0u; });
    }

    std::string Pfad(const std::string& name) const { return sandbox_.Path("work/" + name); }
    FSSpec Spec(const std::string& name) const { return pvtest::FileSandbox::Spec(Pfad(name)); }

    bool Schreiben(Bildrec* b, GWorldPtr gw, const std::string& name, Prozentdialogrec* prozent = nullptr) {
        return Pngeinpacken(b, gw, b->Bildbreite, b->Bildhoehe, Spec(name), 1, prozent);
    }

    // pngcheck's verdict on the file.
    static void Pruefen(const std::string& pfad) {
        std::string bericht;
        EXPECT_TRUE(Ausfuehren({kPngcheck, "-v", pfad}, &bericht)) << bericht;
        EXPECT_NE(bericht.find("No errors detected"), std::string::npos) << bericht;
    }

    // ImageMagick's decoding of the file as 8-bit RGBA.
    static std::vector<Rgba> Dekodiert(const std::string& pfad) {
        std::string roh;
        EXPECT_TRUE(Ausfuehren({kConvert, pfad, "-depth", "8", "rgba:-"}, &roh));
        std::vector<Rgba> px(roh.size() / 4);
        std::memcpy(px.data(), roh.data(), px.size() * 4);
        return px;
    }

    // Valid structure and exactly the expected pixels.
    static void Vergleichen(const std::string& pfad, SInt32 w, SInt32 h,
                            const std::function<Rgba(SInt32, SInt32)>& erwartet) {
        Pruefen(pfad);
        const std::vector<Rgba> px = Dekodiert(pfad);
        ASSERT_EQ(px.size(), std::size_t(w) * std::size_t(h));
        int fehler = 0;
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const Rgba g = px[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                const Rgba e = erwartet(x, y);
                if ((g.r != e.r || g.g != e.g || g.b != e.b || g.a != e.a) && ++fehler <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": got " << int(g.r) << "," << int(g.g) << ","
                                  << int(g.b) << "," << int(g.a) << " want " << int(e.r) << "," << int(e.g) << ","
                                  << int(e.b) << "," << int(e.a);
            }
        EXPECT_EQ(fehler, 0);
    }

    // The whole buffer's bytes, to see that writing left it as it was.
    static Bytes Speicherabbild(GWorldPtr gw) {
        PrvLockGWorld(gw);
        const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        Bytes b(p, p + PrvGetGWorldByteCount(gw));
        PrvUnlockGWorld(gw);
        return b;
    }

    pvtest::FileSandbox sandbox_;
    Parameterrec savedPrefs_{};
    Speichereinstellungen savedSave_{};
    std::vector<GWorldPtr> gworlds_;
    std::vector<Handle> handles_;
    std::vector<std::unique_ptr<Bildrec>> bilder_;
};

// Deterministic colourful test content.
UInt32 Muster(SInt32 x, SInt32 y) { return UInt32(x * 7 + y * 13 + ((x * y) ^ (x + 3 * y))); }
UInt32 Rauschen(SInt32 x, SInt32 y) {
    UInt32 v = UInt32(x) * 0x9E3779B1u ^ UInt32(y) * 0x85EBCA77u;
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    return v ^ (v >> 12);
}

// ---- Indexed and grey sources

enum class Palette { Aufsteigend, Absteigend, Farbig };

struct Indexfall {
    const char* name;
    int tiefe;
    Palette palette;
    int hoechsterindex;  // pixels use 0 .. this
    int farbtyp;
    int plteeintraege;   // 0: no PLTE
};

const Indexfall kIndexfaelle[] = {
    {"1-bit black-white", 1, Palette::Aufsteigend, 1, 0, 0},
    {"1-bit white-black", 1, Palette::Absteigend, 1, 0, 0},
    {"1-bit colours", 1, Palette::Farbig, 1, 3, 2},
    {"2-bit palette", 2, Palette::Farbig, 3, 3, 4},
    {"2-bit grey ramp", 2, Palette::Aufsteigend, 3, 3, 4},
    {"4-bit palette", 4, Palette::Farbig, 15, 3, 16},
    {"8-bit palette using 0 to 9", 8, Palette::Farbig, 9, 3, 10},
    {"8-bit palette using all", 8, Palette::Farbig, 255, 3, 256},
    {"8-bit grey ramp", 8, Palette::Aufsteigend, 255, 0, 0},
    {"8-bit inverted grey ramp", 8, Palette::Absteigend, 255, 0, 0},
};

void Palettesetzen(Bildrec* b, int tiefe, Palette art) {
    const int n = 1 << std::min(tiefe, 8);
    for (int i = 0; i < 256; ++i) {
        const int v = i < n ? i * 255 / (n - 1) : 0;
        switch (art) {
            case Palette::Aufsteigend: b->Bildpalette[i] = Rgb8(v, v, v); break;
            case Palette::Absteigend: b->Bildpalette[i] = Rgb8(255 - v, 255 - v, 255 - v); break;
            case Palette::Farbig: b->Bildpalette[i] = Rgb8((i * 37 + 5) & 255, (i * 91 + 20) & 255, (250 - i * 13) & 255);
        }
    }
}

TEST_F(PngWriterTest, IndexedAndGreySourcesKeepTheirPixels) {
    if (!Werkzeuge()) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    for (const Indexfall& f : kIndexfaelle) {
        SCOPED_TRACE(f.name);
        const SInt32 w = 37, h = 21;  // odd: the last byte of a packed row is partly used
        Bildrec* b = Bild(f.tiefe, w, h);
        Palettesetzen(b, f.tiefe, f.palette);
        const auto index = [&](SInt32 x, SInt32 y) { return UInt32(Muster(x, y) % UInt32(f.hoechsterindex + 1)); };
        GWorldPtr gw = Puffer(f.tiefe, w, h, index);
        const Bytes vorher = Speicherabbild(gw);
        ASSERT_TRUE(Schreiben(b, gw, "index.png"));
        EXPECT_EQ(Speicherabbild(gw), vorher);

        const auto chunks = Chunks(Lesen(Pfad("index.png")));
        ASSERT_FALSE(chunks.empty());
        const Bytes& ihdr = chunks[0].daten;
        EXPECT_EQ(ihdr[8], f.tiefe);
        EXPECT_EQ(ihdr[9], f.farbtyp);
        const Chunk* plte = Finden(chunks, "PLTE");
        EXPECT_EQ(plte ? int(plte->daten.size()) : 0, 3 * f.plteeintraege);
        Vergleichen(Pfad("index.png"), w, h, [&](SInt32 x, SInt32 y) {
            const RGBColor& c = b->Bildpalette[index(x, y)];
            return Rgba{UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8), 255};
        });
    }
}

TEST_F(PngWriterTest, WhiteBlackBitsAreInvertedInTheFileOnly) {
    Bildrec* b = Bild(1, 16, 2);
    Palettesetzen(b, 1, Palette::Absteigend);  // index 0 white
    GWorldPtr gw = Puffer(1, 16, 2, [](SInt32 x, SInt32) { return UInt32(x < 4); });
    ASSERT_TRUE(Schreiben(b, gw, "wb.png"));
    const auto chunks = Chunks(Lesen(Pfad("wb.png")));
    const Bytes roh = Bilddaten(chunks);
    // Grey 1 is white: pixels 0..3 (black, index 1) become 0 bits.
    EXPECT_EQ(roh, (Bytes{0, 0x0F, 0xFF, 0, 0x0F, 0xFF}));
}

// ---- Sources deeper than 8 bits

TEST_F(PngWriterTest, DeepSourcesBecomeRgbOrRgba) {
    if (!Werkzeuge()) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    const SInt32 w = 45, h = 23;
    {
        SCOPED_TRACE("32-bit without alpha: byte 0 is ignored");
        Bildrec* b = Bild(32, w, h);
        GWorldPtr gw = Puffer(32, w, h, [](SInt32 x, SInt32 y) { return Rauschen(x, y) | 0x5A000000u; });
        ASSERT_TRUE(Schreiben(b, gw, "rgb.png"));
        const auto chunks = Chunks(Lesen(Pfad("rgb.png")));
        EXPECT_EQ(chunks[0].daten[9], 2);
        EXPECT_EQ(Bilddaten(chunks).size(), std::size_t(h) * (1 + 3 * w));
        Vergleichen(Pfad("rgb.png"), w, h, [](SInt32 x, SInt32 y) {
            const UInt32 v = Rauschen(x, y);
            return Rgba{UInt8(v >> 16), UInt8(v >> 8), UInt8(v), 255};
        });
    }
    {
        SCOPED_TRACE("32-bit with alpha from byte 0");
        Bildrec* b = Bild(32, w, h);
        MitAlpha(b);
        GWorldPtr gw = Puffer(32, w, h, Rauschen);
        ASSERT_TRUE(Schreiben(b, gw, "rgba.png"));
        EXPECT_EQ(Chunks(Lesen(Pfad("rgba.png")))[0].daten[9], 6);
        Vergleichen(Pfad("rgba.png"), w, h, [](SInt32 x, SInt32 y) {
            const UInt32 v = Rauschen(x, y);
            return Rgba{UInt8(v >> 16), UInt8(v >> 8), UInt8(v), UInt8(v >> 24)};
        });
    }
    {
        SCOPED_TRACE("16-bit: five bits per component widened to eight");
        Bildrec* b = Bild(16, w, h);
        GWorldPtr gw = Puffer(16, w, h, [](SInt32 x, SInt32 y) { return Rauschen(x, y) & 0x7FFF; });
        const Bytes vorher = Speicherabbild(gw);
        ASSERT_TRUE(Schreiben(b, gw, "16.png"));
        EXPECT_EQ(Speicherabbild(gw), vorher);
        const auto chunks = Chunks(Lesen(Pfad("16.png")));
        EXPECT_EQ(chunks[0].daten[8], 8);
        EXPECT_EQ(chunks[0].daten[9], 2);
        const auto acht = [](UInt32 c) { return UInt8((c << 3) | (c >> 2)); };
        Vergleichen(Pfad("16.png"), w, h, [&](SInt32 x, SInt32 y) {
            const UInt32 v = Rauschen(x, y);
            return Rgba{acht((v >> 10) & 31), acht((v >> 5) & 31), acht(v & 31), 255};
        });
    }
}

// ---- Filters

TEST_F(PngWriterTest, EachFilterTypeIsUsedOnEveryRow) {
    if (!Werkzeuge()) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    const SInt32 w = 29, h = 17;
    for (int filter = 0; filter <= 4; ++filter) {
        G_origingParameterPtr->Savepngfilter = filter;
        for (int tiefe : {1, 8, 32}) {
            SCOPED_TRACE("filter " + std::to_string(filter) + ", depth " + std::to_string(tiefe));
            Bildrec* b = Bild(tiefe, w, h);
            Palettesetzen(b, tiefe, Palette::Farbig);
            if (tiefe == 32) MitAlpha(b);
            const PixelFn wert = [tiefe](SInt32 x, SInt32 y) {
                return tiefe == 32 ? Rauschen(x, y) : Muster(x, y) % (1u << tiefe);
            };
            GWorldPtr gw = Puffer(tiefe, w, h, wert);
            ASSERT_TRUE(Schreiben(b, gw, "f.png"));
            const std::size_t zeile = tiefe == 32 ? 4 * w : (std::size_t(w) * tiefe + 7) / 8;
            const auto typen = Filterbytes(Bilddaten(Chunks(Lesen(Pfad("f.png")))), zeile);
            EXPECT_EQ(typen, std::vector<int>(std::size_t(h), filter));
            Vergleichen(Pfad("f.png"), w, h, [&](SInt32 x, SInt32 y) {
                const UInt32 v = wert(x, y);
                if (tiefe == 32) return Rgba{UInt8(v >> 16), UInt8(v >> 8), UInt8(v), UInt8(v >> 24)};
                const RGBColor& c = b->Bildpalette[v];
                return Rgba{UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8), 255};
            });
        }
    }
}

TEST_F(PngWriterTest, AdaptiveFilterPicksTheSmallerRows) {
    if (!Werkzeuge()) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    G_origingParameterPtr->Savepngfilter = 5;
    const SInt32 w = 300, h = 40;
    // Rows are random walks: their differences (sub) compress far better
    // than the values themselves.
    std::vector<UInt32> werte(std::size_t(w) * h);
    for (SInt32 y = 0; y < h; ++y) {
        UInt32 r = 128, g = 60, bl = 200;
        for (SInt32 x = 0; x < w; ++x) {
            const UInt32 s = Rauschen(x, y);
            r += (s & 3) - 1, g += ((s >> 2) & 3) - 1, bl += ((s >> 4) & 3) - 1;
            werte[std::size_t(y) * w + x] = ((r & 255) << 16) | ((g & 255) << 8) | (bl & 255);
        }
    }
    Bildrec* b = Bild(32, w, h);
    GWorldPtr gw = Puffer(32, w, h, [&](SInt32 x, SInt32 y) { return werte[std::size_t(y) * w + x]; });
    ASSERT_TRUE(Schreiben(b, gw, "adaptiv.png"));
    const auto typen = Filterbytes(Bilddaten(Chunks(Lesen(Pfad("adaptiv.png")))), 3 * w);
    int gefiltert = 0;
    for (int t : typen) gefiltert += t != 0;
    EXPECT_GT(gefiltert, h / 2);
    Vergleichen(Pfad("adaptiv.png"), w, h, [&](SInt32 x, SInt32 y) {
        const UInt32 v = werte[std::size_t(y) * w + x];
        return Rgba{UInt8(v >> 16), UInt8(v >> 8), UInt8(v), 255};
    });
}

// Adaptive filtering, judged row by row from the file alone: the data is
// unfiltered as a decoder does it, each row is filtered by all five types,
// and the type the file holds must be the one whose bytes, taken as signed
// values, sum to the least (the lower type on a tie). Pictures of every
// kind of row (noise, ramps, flat runs, steps that make ties), with 3 and 4
// bytes a pixel, wide enough for the measure's long sums.
TEST_F(PngWriterTest, AdaptiveFilterTakesTheTypeOfTheLeastSignedSum) {
    if (!Werkzeuge()) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    G_origingParameterPtr->Savepngfilter = 5;
    const SInt32 w = 1500, h = 24;
    const auto paeth = [](int a, int b, int c) {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
    };
    for (const bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "RGBA" : "RGB");
        const PixelFn wert = [](SInt32 x, SInt32 y) -> UInt32 {
            switch (y % 6) {
                case 0: return Rauschen(x, y);                                     // noise
                case 1: return UInt32(x * 3 + y) * 0x010203u;                      // ramps
                case 2: return 0x80406020u;                                        // flat
                case 3: return (x / 7 % 2 ? 0xFF102030u : 0x7F302010u);            // steps
                case 4: return Rauschen(x / 50, y) | 0xFF000000u;                  // blocks
                default: return UInt32(x * y) ^ Rauschen(x, y / 2);               // mixed
            }
        };
        Bildrec* b = Bild(32, w, h);
        if (alpha) MitAlpha(b);
        GWorldPtr gw = Puffer(32, w, h, wert);
        ASSERT_TRUE(Schreiben(b, gw, "gewaehlt.png"));
        const int bpp = alpha ? 4 : 3;
        const std::size_t n = std::size_t(w) * std::size_t(bpp);
        const Bytes roh = Bilddaten(Chunks(Lesen(Pfad("gewaehlt.png"))));
        ASSERT_EQ(roh.size(), std::size_t(h) * (n + 1));
        std::vector<UInt8> prev(n, 0), cur(n);
        int gefiltert = 0;
        for (SInt32 y = 0; y < h; ++y) {
            const UInt8* f = &roh[std::size_t(y) * (n + 1)];
            const int typ = f[0];
            ASSERT_LE(typ, 4) << y;
            for (std::size_t i = 0; i < n; ++i) {
                const int a = i >= std::size_t(bpp) ? cur[i - bpp] : 0, up = prev[i];
                const int c = i >= std::size_t(bpp) ? prev[i - bpp] : 0;
                const int pred = typ == 0 ? 0 : typ == 1 ? a : typ == 2 ? up : typ == 3 ? (a + up) / 2 : paeth(a, up, c);
                cur[i] = UInt8(f[1 + i] + pred);
            }
            std::uint64_t kosten[5] = {};
            for (int t = 0; t <= 4; ++t)
                for (std::size_t i = 0; i < n; ++i) {
                    const int a = i >= std::size_t(bpp) ? cur[i - bpp] : 0, up = prev[i];
                    const int c = i >= std::size_t(bpp) ? prev[i - bpp] : 0;
                    const int pred = t == 0 ? 0 : t == 1 ? a : t == 2 ? up : t == 3 ? (a + up) / 2 : paeth(a, up, c);
                    kosten[t] += std::uint64_t(std::abs(int(SInt8(UInt8(cur[i] - pred)))));
                }
            int best = 0;
            for (int t = 1; t <= 4; ++t)
                if (kosten[t] < kosten[best]) best = t;
            EXPECT_EQ(typ, best) << "row " << y << ": sums " << kosten[0] << " " << kosten[1] << " " << kosten[2]
                                 << " " << kosten[3] << " " << kosten[4];
            gefiltert += typ != 0;
            std::swap(prev, cur);
        }
        EXPECT_GT(gefiltert, 0);
    }
}

// The adaptive files against libpng's own adaptive choice (ImageMagick at
// zlib level 6 with adaptive filtering, "-quality 65") on the same pixels:
// photo-like colour pictures, one small enough for the single stream and
// one written in segments. Palette pictures stay unfiltered.
TEST_F(PngWriterTest, AdaptiveFilesAreNoLargerThanLibpngsAndPalettesStayUnfiltered) {
    if (!Werkzeuge()) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    G_origingParameterPtr->Savepngfilter = 5;
    for (const SInt32 w : {300, 900}) {
        const SInt32 h = w * 2 / 3;
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        // Smooth shading with a little noise, as in a photo.
        const PixelFn wert = [](SInt32 x, SInt32 y) {
            const UInt32 s = Rauschen(x, y);
            const auto kanal = [&](double f, int k) {
                const double v = 128 + 90 * std::sin(x / (31.0 + 7 * k)) * std::cos(y / (23.0 + 5 * k)) + f +
                                 double((s >> (8 * k)) & 7);
                return UInt32(std::clamp(v, 0.0, 255.0));
            };
            return (kanal(0, 0) << 16) | (kanal(-20, 1) << 8) | kanal(20, 2);
        };
        Bildrec* b = Bild(32, w, h);
        GWorldPtr gw = Puffer(32, w, h, wert);
        ASSERT_TRUE(Schreiben(b, gw, "photo.png"));
        Vergleichen(Pfad("photo.png"), w, h, [&](SInt32 x, SInt32 y) {
            const UInt32 v = wert(x, y);
            return Rgba{UInt8(v >> 16), UInt8(v >> 8), UInt8(v), 255};
        });
        ASSERT_TRUE(Ausfuehren({kConvert, Pfad("photo.png"), "-quality", "65", Pfad("libpng.png")}));
        const std::size_t ours = Idatbytes(Chunks(Lesen(Pfad("photo.png"))));
        const std::size_t theirs = Idatbytes(Chunks(Lesen(Pfad("libpng.png"))));
        EXPECT_LE(double(ours), 1.01 * double(theirs)) << "ours " << ours << ", libpng's " << theirs;
        G_origingParameterPtr->Savepngfilter = 0;
        ASSERT_TRUE(Schreiben(b, gw, "none.png"));
        G_origingParameterPtr->Savepngfilter = 5;
        EXPECT_LT(double(ours), 0.9 * double(Idatbytes(Chunks(Lesen(Pfad("none.png"))))));
    }
    const SInt32 w = 64, h = 48;
    Bildrec* b = Bild(8, w, h);
    Palettesetzen(b, 8, Palette::Farbig);
    GWorldPtr gw = Puffer(8, w, h, [](SInt32 x, SInt32 y) { return UInt32(x + y) & 255; });
    ASSERT_TRUE(Schreiben(b, gw, "palette.png"));
    EXPECT_EQ(Filterbytes(Bilddaten(Chunks(Lesen(Pfad("palette.png")))), std::size_t(w)),
              std::vector<int>(std::size_t(h), 0));
}

// Without row filters (the default) a picture of several segments is as
// small as the rows deflated in one stream at zlib level 6:
// each segment's window starts with the bytes before it, on any number of
// threads, and the pixels read back.
TEST_F(PngWriterTest, UnfilteredSegmentsAreAsSmallAsOneStream) {
    if (!Werkzeuge()) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    G_origingParameterPtr->Savepngfilter = 0;
    constexpr SInt32 w = 1200, h = 800;  // 2.9 MB of rows: several segments
    // Grain in runs of eight equal rows, as in a picture enlarged from a
    // smaller one: the matches lie one row above.
    const PixelFn wert = [](SInt32 x, SInt32 y) {
        const UInt32 s = Rauschen(x, y / 8);
        const auto kanal = [&](int k) {
            const double v = 128 + 90 * std::sin(x / (41.0 + 7 * k)) * std::cos(y / 8 / (37.0 + 5 * k)) + double((s >> (8 * k)) & 31);
            return UInt32(std::clamp(v, 0.0, 255.0));
        };
        return (kanal(0) << 16) | (kanal(1) << 8) | kanal(2);
    };
    Bildrec* b = Bild(32, w, h);
    GWorldPtr gw = Puffer(32, w, h, wert);
    std::vector<UInt8> files[2];
    for (const int threads : {1, 4}) {
        pv::threads::Arbeitsthreadssetzen(threads);
        const bool written = Schreiben(b, gw, "none.png");
        pv::threads::Arbeitsthreadssetzen(0);
        ASSERT_TRUE(written);
        files[threads == 4] = Lesen(Pfad("none.png"));
    }
    EXPECT_TRUE(files[0] == files[1]);
    Vergleichen(Pfad("none.png"), w, h, [&](SInt32 x, SInt32 y) {
        const UInt32 v = wert(x, y);
        return Rgba{UInt8(v >> 16), UInt8(v >> 8), UInt8(v), 255};
    });
    // The same rows (filter byte 0, then red, green, blue) deflated by zlib
    // in one call at level 6.
    std::vector<UInt8> zeilen;
    for (SInt32 y = 0; y < h; ++y) {
        zeilen.push_back(0);
        for (SInt32 x = 0; x < w; ++x) {
            const UInt32 v = wert(x, y);
            zeilen.insert(zeilen.end(), {UInt8(v >> 16), UInt8(v >> 8), UInt8(v)});
        }
    }
    std::vector<UInt8> strom(compressBound(uLong(zeilen.size())));
    uLongf laenge = uLongf(strom.size());
    ASSERT_EQ(compress2(strom.data(), &laenge, zeilen.data(), uLong(zeilen.size()), 6), Z_OK);
    const std::size_t ours = Idatbytes(Chunks(files[1]));
    EXPECT_LE(double(ours), 1.01 * double(laenge)) << "ours " << ours << ", one stream " << laenge;
}

// Unfiltered pictures of several segments in forms that test the seams of the
// segments' own deflate streams (RawDeflater): rows of zeros (matches far
// longer than 258 bytes running over every seam), grain (the segments' rest
// coded by Huffman codes alone), and rows so wide (48,001 bytes) that a
// segment has ten and its window is the end of the row above. Each file is
// the same on one and on four threads, every segment is coded by our
// encoder, pngcheck and ImageMagick read the pixels exactly, Python's zlib
// inflates the image data whole with nothing after its end, and the data is
// no larger than zlib's level 6 of the rows in one stream (1 %, and the
// blocks and sync flush that each segment adds).
TEST_F(PngWriterTest, UnfilteredSegmentsOfAwkwardPicturesJoinIntoOneStream) {
    if (!Werkzeuge()) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    if (!pvtool::Vorhanden("/usr/bin/python3")) GTEST_SKIP() << "python3 missing";
    G_origingParameterPtr->Savepngfilter = 0;
    struct Fall {
        const char* name;
        SInt32 w, h;
        PixelFn wert;
        bool codesAlone;  // the segments long enough for the sample coded so
    };
    const Fall faelle[] = {
        {"zero rows", 700, 600, [](SInt32, SInt32) { return 0u; }, false},
        {"grain", 700, 600, [](SInt32 x, SInt32 y) { return Rauschen(x, y) & 0xFFFFFFu; }, true},
        {"wide rows", 16000, 48,
         [](SInt32 x, SInt32 y) { return (x / 5) % 251 * 0x010203u + (x % 997 == y ? 0x40u : 0u); }, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const SInt64 zeile = 3 * SInt64(f.w) + 1;
        const SInt32 proSegment = SInt32(std::clamp<SInt64>(512 * 1024 / zeile, 1, f.h));
        const UInt32 segmente = UInt32((f.h + proSegment - 1) / proSegment);
        Bildrec* b = Bild(32, f.w, f.h);
        GWorldPtr gw = Puffer(32, f.w, f.h, f.wert);
        std::vector<UInt8> files[2];
        for (const int threads : {1, 4}) {
            const UInt32 vorher = pv::png::detail::SegmentsDeflatedRaw();
            const UInt32 allein = pv::png::detail::SegmentsCodedByCodesAlone();
            pv::threads::Arbeitsthreadssetzen(threads);
            const bool written = Schreiben(b, gw, "awkward.png");
            pv::threads::Arbeitsthreadssetzen(0);
            ASSERT_TRUE(written);
            EXPECT_EQ(pv::png::detail::SegmentsDeflatedRaw() - vorher, segmente);
            // Grain: every segment but a short last one (under two samples).
            if (f.codesAlone)
                EXPECT_GE(pv::png::detail::SegmentsCodedByCodesAlone() - allein, segmente - 1);
            else
                EXPECT_EQ(pv::png::detail::SegmentsCodedByCodesAlone() - allein, 0u);
            files[threads == 4] = Lesen(Pfad("awkward.png"));
        }
        EXPECT_TRUE(files[0] == files[1]);
        Vergleichen(Pfad("awkward.png"), f.w, f.h, [&](SInt32 x, SInt32 y) {
            const UInt32 v = f.wert(x, y);
            return Rgba{UInt8(v >> 16), UInt8(v >> 8), UInt8(v), 255};
        });
        std::string bericht;
        EXPECT_TRUE(Ausfuehren({"/usr/bin/python3", "-c",
                                "import sys, zlib, struct\n"
                                "d = open(sys.argv[1], 'rb').read(); i = 8; z = b''\n"
                                "while i < len(d):\n"
                                "    n, = struct.unpack('>I', d[i:i + 4])\n"
                                "    if d[i + 4:i + 8] == b'IDAT': z += d[i + 8:i + 8 + n]\n"
                                "    i += 12 + n\n"
                                "o = zlib.decompressobj(); r = o.decompress(z)\n"
                                "assert o.eof and not o.unused_data, 'stream not ended at its end'\n"
                                "print(len(r))\n",
                                Pfad("awkward.png")},
                               &bericht));
        EXPECT_EQ(bericht, std::to_string(SInt64(f.h) * zeile) + "\n");
        std::vector<UInt8> zeilen;
        for (SInt32 y = 0; y < f.h; ++y) {
            zeilen.push_back(0);
            for (SInt32 x = 0; x < f.w; ++x) {
                const UInt32 v = f.wert(x, y);
                zeilen.insert(zeilen.end(), {UInt8(v >> 16), UInt8(v >> 8), UInt8(v)});
            }
        }
        std::vector<UInt8> strom(compressBound(uLong(zeilen.size())));
        uLongf laenge = uLongf(strom.size());
        ASSERT_EQ(compress2(strom.data(), &laenge, zeilen.data(), uLong(zeilen.size()), 6), Z_OK);
        const std::size_t ours = Idatbytes(Chunks(files[1]));
        EXPECT_LE(double(ours), 1.01 * double(laenge) + 64.0 * segmente) << "ours " << ours << ", one stream " << laenge;
    }
}

// Pictures written in segments: grain leaves deflate's match search next to
// nothing to find, so those segments are coded by Huffman codes alone, and
// the file is smaller than libpng's (zlib level 6 with the strategy for
// filtered data, "-quality 65"); drawings with repeats keep the search. Both
// read back with their pixels.
TEST_F(PngWriterTest, GrainySegmentsAreCodedWithoutTheSearchAndDrawingsKeepIt) {
    if (!Werkzeuge()) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    G_origingParameterPtr->Savepngfilter = 5;
    struct Fall {
        const char* name;
        PixelFn wert;
        bool ohneSuche;  // every segment but a short last one coded by codes alone
    };
    const Fall faelle[] = {
        {"grain on shading",
         [](SInt32 x, SInt32 y) {
             const UInt32 s = Rauschen(x, y);
             const auto kanal = [&](int k) {
                 const double v = 128 + 60 * std::sin(x / (41.0 + 7 * k)) * std::cos(y / (37.0 + 5 * k)) +
                                  double(((s >> (8 * k)) & 7) + ((s >> (8 * k + 4)) & 7)) / 2 - 3.5;
                 return UInt32(std::clamp(v, 0.0, 255.0));
             };
             return (kanal(0) << 16) | (kanal(1) << 8) | kanal(2);
         },
         true},
        {"drawing", [](SInt32 x, SInt32 y) { return ((x / 24 + y / 16) % 5) * 0x302010u + ((x * y) % 97 == 0 ? 0xFFu : 0); },
         false},
    };
    const SInt32 w = 900, h = 600;  // 2,701 bytes a row: three segments and a short one
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bildrec* b = Bild(32, w, h);
        GWorldPtr gw = Puffer(32, w, h, f.wert);
        const UInt32 vorher = pv::png::detail::SegmentsCodedByCodesAlone();
        ASSERT_TRUE(Schreiben(b, gw, "bild.png"));
        EXPECT_EQ(pv::png::detail::SegmentsCodedByCodesAlone() - vorher, f.ohneSuche ? 3u : 0u);
        Vergleichen(Pfad("bild.png"), w, h, [&](SInt32 x, SInt32 y) {
            const UInt32 v = f.wert(x, y);
            return Rgba{UInt8(v >> 16), UInt8(v >> 8), UInt8(v), 255};
        });
        if (!f.ohneSuche) continue;
        ASSERT_TRUE(Ausfuehren({kConvert, Pfad("bild.png"), "-quality", "65", Pfad("libpng.png")}));
        const std::size_t ours = Idatbytes(Chunks(Lesen(Pfad("bild.png"))));
        const std::size_t theirs = Idatbytes(Chunks(Lesen(Pfad("libpng.png"))));
        EXPECT_LT(ours, theirs) << "libpng's " << theirs;
    }
}

// Filtered pictures with repeats (a photograph enlarged from a smaller one:
// each source pixel a block of equal pixels) keep the match search, and the
// rows after each segment's sample are deflated by libdeflate and joined
// into the one zlib stream: pngcheck, ImageMagick and Python's zlib read it
// whole, the bytes are the same on one and on four threads, and the file is
// no larger than libpng's adaptive one (ImageMagick, zlib level 6).
TEST_F(PngWriterTest, FilteredSegmentsDeflatedFastJoinIntoOneStream) {
    if (!Werkzeuge()) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    if (!pvtool::Vorhanden("/usr/bin/python3")) GTEST_SKIP() << "python3 missing";
    G_origingParameterPtr->Savepngfilter = 5;
    constexpr SInt32 w = 1500, h = 1000;  // 4.5 MB of rows: nine segments
    const PixelFn wert = [](SInt32 x, SInt32 y) {
        const SInt32 bx = x / 3, by = y / 3;
        const UInt32 s = Rauschen(bx, by);
        const auto kanal = [&](int k) {
            const double v = 128 + 80 * std::sin(bx / (17.0 + 3 * k)) * std::cos(by / (15.0 + 2 * k)) +
                             double((s >> (8 * k)) & 15);
            return UInt32(std::clamp(v, 0.0, 255.0));
        };
        return (kanal(0) << 16) | (kanal(1) << 8) | kanal(2);
    };
    Bildrec* b = Bild(32, w, h);
    GWorldPtr gw = Puffer(32, w, h, wert);
    std::vector<UInt8> files[2];
    for (const int threads : {1, 4}) {
        const UInt32 vorher = pv::png::detail::SegmentsDeflatedFast();
        pv::threads::Arbeitsthreadssetzen(threads);
        const bool written = Schreiben(b, gw, "joined.png");
        pv::threads::Arbeitsthreadssetzen(0);
        ASSERT_TRUE(written);
        EXPECT_EQ(pv::png::detail::SegmentsDeflatedFast() - vorher, 9u);
        files[threads == 4] = Lesen(Pfad("joined.png"));
    }
    EXPECT_TRUE(files[0] == files[1]);
    Vergleichen(Pfad("joined.png"), w, h, [&](SInt32 x, SInt32 y) {
        const UInt32 v = wert(x, y);
        return Rgba{UInt8(v >> 16), UInt8(v >> 8), UInt8(v), 255};
    });
    std::string bericht;
    EXPECT_TRUE(Ausfuehren({"/usr/bin/python3", "-c",
                            "import sys, zlib, struct\n"
                            "d = open(sys.argv[1], 'rb').read(); i = 8; z = b''\n"
                            "while i < len(d):\n"
                            "    n, = struct.unpack('>I', d[i:i + 4])\n"
                            "    if d[i + 4:i + 8] == b'IDAT': z += d[i + 8:i + 8 + n]\n"
                            "    i += 12 + n\n"
                            "o = zlib.decompressobj(); r = o.decompress(z)\n"
                            "assert o.eof and not o.unused_data, 'stream not ended at its end'\n"
                            "print(len(r))\n",
                            Pfad("joined.png")},
                           &bericht));
    EXPECT_EQ(bericht, std::to_string(h * (3 * w + 1)) + "\n");
    ASSERT_TRUE(Ausfuehren({kConvert, Pfad("joined.png"), "-quality", "65", Pfad("libpng.png")}));
    const std::size_t ours = Idatbytes(Chunks(files[1]));
    const std::size_t theirs = Idatbytes(Chunks(Lesen(Pfad("libpng.png"))));
    EXPECT_LE(double(ours), 1.01 * double(theirs)) << "ours " << ours << ", libpng's " << theirs;
}

// ---- Interlace

TEST_F(PngWriterTest, InterlaceOnlyForDeepSourcesOfMoreThanSevenPixels) {
    if (!Werkzeuge()) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    G_origingParameterPtr->Savepnginterlace = 1;
    struct Fall {
        int tiefe, filter;
        SInt32 w, h;
        int interlace;
    };
    const Fall faelle[] = {
        {32, 0, 33, 17, 1}, {32, 4, 33, 17, 1}, {32, 5, 9, 10, 1}, {16, 2, 12, 31, 1},
        {8, 0, 33, 17, 0},  {32, 4, 7, 100, 0}, {32, 4, 100, 7, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.tiefe) + "-bit " + std::to_string(f.w) + " x " + std::to_string(f.h) +
                     " filter " + std::to_string(f.filter));
        G_origingParameterPtr->Savepngfilter = f.filter;
        Bildrec* b = Bild(f.tiefe, f.w, f.h);
        Palettesetzen(b, 8, Palette::Farbig);
        if (f.tiefe == 32) MitAlpha(b);
        const PixelFn wert = [&](SInt32 x, SInt32 y) {
            return f.tiefe == 32 ? Rauschen(x, y) : f.tiefe == 16 ? Rauschen(x, y) & 0x7FFF : Muster(x, y) & 255;
        };
        GWorldPtr gw = Puffer(f.tiefe, f.w, f.h, wert);
        ASSERT_TRUE(Schreiben(b, gw, "i.png"));
        const auto chunks = Chunks(Lesen(Pfad("i.png")));
        EXPECT_EQ(chunks[0].daten[12], f.interlace);
        if (f.w <= 7 || f.h <= 7) {
            // Too small: neither interlace nor the chosen filter.
            const auto typen = Filterbytes(Bilddaten(chunks), 4 * std::size_t(f.w));
            EXPECT_EQ(typen, std::vector<int>(std::size_t(f.h), 0));
        }
        const auto acht = [](UInt32 c) { return UInt8((c << 3) | (c >> 2)); };
        Vergleichen(Pfad("i.png"), f.w, f.h, [&](SInt32 x, SInt32 y) {
            const UInt32 v = wert(x, y);
            if (f.tiefe == 32) return Rgba{UInt8(v >> 16), UInt8(v >> 8), UInt8(v), UInt8(v >> 24)};
            if (f.tiefe == 16) return Rgba{acht((v >> 10) & 31), acht((v >> 5) & 31), acht(v & 31), 255};
            const RGBColor& c = b->Bildpalette[v];
            return Rgba{UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8), 255};
        });
    }
}

// ---- Option chunks

// A minimal profile as the profile reader accepts it: size, signature.
Bytes Profil() {
    Bytes p(300);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = UInt8(i * 7);
    p[0] = 0, p[1] = 0, p[2] = 300 >> 8, p[3] = 300 & 255;
    std::memcpy(&p[36], "acsp", 4);
    return p;
}

TEST_F(PngWriterTest, OptionChunksInTheirOrderWithTheirContents) {
    if (!Werkzeuge()) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    Parameterrec& p = *G_origingParameterPtr;
    p.Savepngstoreicc = 1;
    p.Savepnggamma = 1;  // suppressed by the profile option
    p.Savepngstorexmp = 1;
    p.Savepngstoresoftware = 1;
    const Bytes profil = Profil();
    pvtest::FileSandbox::Write(Pfad("Wide.icc"), std::string(profil.begin(), profil.end()));

    Bildrec* b = Bild(32, 20, 10);
    b->Farbprofilaktiv = true;
    b->Farbprofilspec = Spec("Wide.icc");
    b->Gamma = 220;
    b->Aufloesungx = 300;
    b->Aufloesungy = 150;
    const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>";
    b->Xmphdl = Text(xmp);
    b->Kommentarhdl = Text("A comment");
    GWorldPtr gw = Puffer(32, 20, 10, Muster);
    ASSERT_TRUE(Schreiben(b, gw, "meta.png"));
    Pruefen(Pfad("meta.png"));

    const auto chunks = Chunks(Lesen(Pfad("meta.png")));
    EXPECT_EQ(Typen(chunks),
              (std::vector<std::string>{"IHDR", "iCCP", "iTXt", "pHYs", "tEXt", "tEXt", "IDAT", "IEND"}));
    const Bytes& iccp = Finden(chunks, "iCCP")->daten;
    ASSERT_GT(iccp.size(), 12u);
    EXPECT_EQ(std::string(iccp.begin(), iccp.begin() + 12), std::string("ICCProfile\0\0", 12));
    EXPECT_EQ(Inflate(&iccp[12], iccp.size() - 12), profil);

    const Bytes& itxt = Finden(chunks, "iTXt")->daten;
    EXPECT_EQ(std::string(itxt.begin(), itxt.end()), std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp);

    const Bytes& phys = Finden(chunks, "pHYs")->daten;
    EXPECT_EQ(phys, (Bytes{0, 0, 0x2E, 0x23, 0, 0, 0x17, 0x12, 1}));  // 11811 and 5906 per metre

    EXPECT_EQ(std::string(chunks[4].daten.begin(), chunks[4].daten.end()), std::string("Comment\0A comment", 17));
    EXPECT_EQ(std::string(chunks[5].daten.begin(), chunks[5].daten.end()),
              std::string("Software\0Pixvane (Intel)", 24));
}

// The comment reaches every decoder as the same characters: Latin-1 text in
// "tEXt", anything else as UTF-8 in "iTXt"; exiftool reads it back, and
// reading and saving again three times changes neither the comment nor the
// chunk.
TEST_F(PngWriterTest, CommentsReadBackAsTheSameCharactersEverywhere) {
    const char* const kExiftool = "/usr/bin/exiftool";
    if (!pvtool::Vorhanden(kExiftool)) GTEST_SKIP() << "exiftool missing";
    struct Fall {
        std::string kommentar;  // as the image keeps it: UTF-8, lines ended by carriage returns
        const char* chunk;
        std::string daten;      // the text in the chunk after its keyword part
        std::string gelesen;    // what exiftool reads
    };
    const Fall faelle[] = {
        {"A comment", "tEXt", "A comment", "A comment"},
        {"caf\xC3\xA9 cr\xC3\xA8me", "tEXt", "caf\xE9 cr\xE8me", "caf\xC3\xA9 cr\xC3\xA8me"},
        {"line one\rline two", "tEXt", "line one\nline two", "line one\nline two"},
        {"caf\xC3\xA9 cr\xC3\xA8me \xE2\x80\x94 \xC3\xBCn\xC3\xAF\x63\xC3\xB8\x64\xC3\xA9 \xE2\x9C\x93", "iTXt",
         "caf\xC3\xA9 cr\xC3\xA8me \xE2\x80\x94 \xC3\xBCn\xC3\xAF\x63\xC3\xB8\x64\xC3\xA9 \xE2\x9C\x93",
         "caf\xC3\xA9 cr\xC3\xA8me \xE2\x80\x94 \xC3\xBCn\xC3\xAF\x63\xC3\xB8\x64\xC3\xA9 \xE2\x9C\x93"},
        {"\xE6\x97\xA5\xE6\x9C\xAC\rzwei", "iTXt", "\xE6\x97\xA5\xE6\x9C\xAC\nzwei", "\xE6\x97\xA5\xE6\x9C\xAC\nzwei"},
    };
    const std::string kopf[] = {std::string("Comment\0", 8), std::string("Comment\0\0\0\0\0", 12)};
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.gelesen);
        std::string kommentar = f.kommentar;
        for (int runde = 0; runde < 4; ++runde) {
            const std::string name = "c" + std::to_string(n++) + ".png";
            Bildrec* b = Bild(32, 3, 2);
            b->Kommentarhdl = Text(kommentar);
            GWorldPtr gw = Puffer(32, 3, 2, Muster);
            ASSERT_TRUE(Schreiben(b, gw, name));
            const auto chunks = Chunks(Lesen(Pfad(name)));
            const Chunk* c = Finden(chunks, f.chunk);
            ASSERT_NE(c, nullptr);
            const std::string erwartet = kopf[std::string(f.chunk) == "iTXt"] + f.daten;
            EXPECT_EQ(std::string(c->daten.begin(), c->daten.end()), erwartet) << "round " << runde;
            std::string exif;
            ASSERT_TRUE(Ausfuehren({kExiftool, "-b", "-Comment", Pfad(name)}, &exif));
            EXPECT_EQ(exif, f.gelesen) << "round " << runde;

            // Our reader gives the comment the image had.
            const Bytes datei = Lesen(Pfad(name));
            Bildrec* gelesen = nullptr;
            Initbildptr(gelesen);
            Ptr puffer = NewPtr(Size(datei.size()));
            std::memcpy(puffer, datei.data(), datei.size());
            ASSERT_TRUE(Pngauspacken(gelesen, puffer, SInt32(datei.size()), Str255("c.png"), 1, nullptr));
            DisposePtr(puffer);
            ASSERT_NE(gelesen->Kommentarhdl, nullptr);
            const std::string zurueck(*gelesen->Kommentarhdl, std::size_t(GetHandleSize(gelesen->Kommentarhdl)));
            Fensterinhaltloeschen(gelesen);
            EXPECT_EQ(zurueck, f.kommentar) << "round " << runde;
            kommentar = zurueck;
        }
    }
}

TEST_F(PngWriterTest, GammaOnlyWithoutTheProfileOption) {
    G_origingParameterPtr->Savepnggamma = 1;
    Bildrec* b = Bild(32, 8, 8);
    b->Gamma = 220;
    b->Kommentarhdl = Text("\r\n");  // a bare line end is no comment
    GWorldPtr gw = Puffer(32, 8, 8, Muster);
    ASSERT_TRUE(Schreiben(b, gw, "g.png"));
    const auto chunks = Chunks(Lesen(Pfad("g.png")));
    EXPECT_EQ(Typen(chunks), (std::vector<std::string>{"IHDR", "gAMA", "IDAT", "IEND"}));
    EXPECT_EQ(Finden(chunks, "gAMA")->daten, (Bytes{0, 0, 0xB1, 0x8F}));  // 45455
}

TEST_F(PngWriterTest, SrgbChunkFromTheProfileNameOrTheSaveOption) {
    struct Fall {
        const char* name;
        bool profiloption, profilaktiv;
        const char* profilname;
        SInt32 srgboption;
        const char* chunk;  // colour chunk expected after IHDR, or nothing
    };
    const Fall faelle[] = {
        {"profile named sRGB.icc", true, true, "sRGB.icc", 0, "sRGB"},
        {"no profile, sRGB option on", true, false, "", 1, "sRGB"},
        {"no profile, sRGB option off", true, false, "", 0, nullptr},
        {"profile option off", false, true, "sRGB.icc", 1, nullptr},
        {"profile that cannot be read", true, true, "missing.icc", 1, nullptr},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        G_origingParameterPtr->Savepngstoreicc = f.profiloption;
        Speicherwortsetzen(*G_saveprefsptr, 240, f.srgboption);
        Bildrec* b = Bild(32, 8, 8);
        b->Farbprofilaktiv = f.profilaktiv;
        if (f.profilaktiv) b->Farbprofilspec = Spec(f.profilname);
        GWorldPtr gw = Puffer(32, 8, 8, Muster);
        ASSERT_TRUE(Schreiben(b, gw, "s.png"));
        const auto chunks = Chunks(Lesen(Pfad("s.png")));
        ASSERT_GE(chunks.size(), 3u);
        if (f.chunk) {
            EXPECT_EQ(chunks[1].typ, f.chunk);
            EXPECT_EQ(chunks[1].daten, Bytes{0});
        } else {
            EXPECT_EQ(chunks[1].typ, "IDAT");
        }
    }
}

TEST_F(PngWriterTest, ProgressRecordGetsItsTitleAndReachesTheEnd) {
    Bildrec* b = Bild(32, 40, 30);
    GWorldPtr gw = Puffer(32, 40, 30, Muster);
    Prozentdialogrec* prozent = Infodialogzeichnen(0, Str255("saving"), Str255("p.png"), kProzentmodusnormal);
    ASSERT_NE(prozent, nullptr);
    EXPECT_TRUE(Schreiben(b, gw, "p.png", prozent));
    EXPECT_EQ(prozent->letzterprozent, 100);
    EXPECT_EQ(prozent->text1, "Saving PNG file");
    Infodialogloeschen(prozent);
}

// ---- Transparency

TEST_F(PngWriterTest, TransparencyChunksAndPaletteLength) {
    if (!Werkzeuge()) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    struct Fall {
        const char* name;
        int tiefe;
        Palette palette;
        int hoechsterindex;
        SInt32 tindex;
        bool alpha;
        int plteeintraege;
        Bytes trns;  // empty: no tRNS
    };
    Bytes trns21(21, 255);
    trns21[20] = 0;
    const Fall faelle[] = {
        {"index above the used ones", 8, Palette::Farbig, 9, 20, false, 21, trns21},
        {"index among the used ones", 8, Palette::Farbig, 9, 3, false, 10, Bytes{255, 255, 255, 0}},
        {"4-bit index outside the palette", 4, Palette::Farbig, 15, 20, false, 16, Bytes{}},
        {"1-bit white-black, index 0", 1, Palette::Absteigend, 1, 0, false, 0, Bytes{0, 1}},
        {"1-bit black-white, index 0", 1, Palette::Aufsteigend, 1, 0, false, 0, Bytes{0, 0}},
        {"8-bit grey ramp", 8, Palette::Aufsteigend, 255, 77, false, 0, Bytes{0, 77}},
        {"8-bit inverted grey ramp", 8, Palette::Absteigend, 255, 77, false, 0, Bytes{0, 178}},
        {"RGB colour", 32, Palette::Farbig, 0, 0, false, 0, Bytes{0, 10, 0, 20, 0, 30}},
        {"RGB with alpha channel", 32, Palette::Farbig, 0, 0, true, 0, Bytes{}},
    };
    const SInt32 w = 23, h = 11;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bildrec* b = Bild(f.tiefe, w, h);
        Palettesetzen(b, f.tiefe == 32 ? 8 : f.tiefe, f.palette);
        b->Transparenzaktiv = true;
        b->Transparenzindex = f.tindex;
        b->Transparenzfarbe = Rgb8(10, 20, 30);
        if (f.alpha) MitAlpha(b);
        const PixelFn wert = [&](SInt32 x, SInt32 y) {
            if (f.tiefe == 32) return (x + y) % 3 == 0 ? 0xFF0A141Eu : 0xFF000000u | Rauschen(x, y) >> 8;
            return Muster(x, y) % UInt32(f.hoechsterindex + 1);
        };
        GWorldPtr gw = Puffer(f.tiefe, w, h, wert);
        ASSERT_TRUE(Schreiben(b, gw, "t.png"));
        const auto chunks = Chunks(Lesen(Pfad("t.png")));
        const Chunk* plte = Finden(chunks, "PLTE");
        EXPECT_EQ(plte ? int(plte->daten.size()) : 0, 3 * f.plteeintraege);
        const Chunk* trns = Finden(chunks, "tRNS");
        EXPECT_EQ(trns ? trns->daten : Bytes{}, f.trns);
        // ImageMagick applies the transparency: the transparent pixels
        // come back with alpha 0.
        Vergleichen(Pfad("t.png"), w, h, [&](SInt32 x, SInt32 y) {
            const UInt32 v = wert(x, y);
            if (f.tiefe == 32) {
                const bool klar = !f.alpha && (v & 0xFFFFFF) == 0x0A141E;
                return Rgba{UInt8(v >> 16), UInt8(v >> 8), UInt8(v), UInt8(f.alpha ? v >> 24 : klar ? 0 : 255)};
            }
            const RGBColor& c = b->Bildpalette[v];
            const bool klar = !f.trns.empty() && SInt32(v) == f.tindex;
            return Rgba{UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8), UInt8(klar ? 0 : 255)};
        });
    }
}

// ---- Large data

TEST_F(PngWriterTest, RowsLargerThanTheOutputAreaAreWrittenWhole) {
    if (!Werkzeuge()) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    // Noise does not compress: each row's flush gives more than 64,000 bytes.
    const SInt32 w = 16000, h = 6;
    Bildrec* b = Bild(32, w, h);
    MitAlpha(b);
    GWorldPtr gw = Puffer(32, w, h, Rauschen);
    ASSERT_TRUE(Schreiben(b, gw, "breit.png"));
    Vergleichen(Pfad("breit.png"), w, h, [](SInt32 x, SInt32 y) {
        const UInt32 v = Rauschen(x, y);
        return Rgba{UInt8(v >> 16), UInt8(v >> 8), UInt8(v), UInt8(v >> 24)};
    });
}

TEST_F(PngWriterTest, ImageDataBeyondTheChunkLimitContinuesInNewChunks) {
    if (!Werkzeuge()) GTEST_SKIP() << "pngcheck or ImageMagick missing";
    pv::png::detail::SetIdatChunkLimit(97);
    const SInt32 w = 50, h = 40;
    Bildrec* b = Bild(32, w, h);
    GWorldPtr gw = Puffer(32, w, h, Rauschen);
    ASSERT_TRUE(Schreiben(b, gw, "geteilt.png"));
    const auto chunks = Chunks(Lesen(Pfad("geteilt.png")));
    std::vector<std::size_t> laengen;
    for (const Chunk& c : chunks)
        if (c.typ == "IDAT") laengen.push_back(c.daten.size());
    ASSERT_GT(laengen.size(), 10u);
    for (std::size_t i = 0; i + 1 < laengen.size(); ++i) EXPECT_EQ(laengen[i], 97u);
    EXPECT_LE(laengen.back(), 97u);
    Vergleichen(Pfad("geteilt.png"), w, h, [](SInt32 x, SInt32 y) {
        const UInt32 v = Rauschen(x, y);
        return Rgba{UInt8(v >> 16), UInt8(v >> 8), UInt8(v), 255};
    });
}

// ---- Failures

TEST_F(PngWriterTest, FailedWriteKeepsTheOldFileAndReportsOnce) {
    const std::string alt(5000, 'x');
    pvtest::FileSandbox::Write(Pfad("alt.png"), alt);
    Bildrec* b = Bild(32, 300, 200);
    GWorldPtr gw = Puffer(32, 300, 200, Rauschen);
    sandbox_.Verbose(true);

    // Writes past 20,000 bytes fail in this process (EFBIG) while the limit holds.
    struct rlimit vorher {};
    getrlimit(RLIMIT_FSIZE, &vorher);
    struct rlimit grenze = vorher;
    grenze.rlim_cur = 20000;
    auto* alterhandler = signal(SIGXFSZ, SIG_IGN);
    testing::internal::CaptureStderr();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &grenze), 0);
    const bool ergebnis = Schreiben(b, gw, "alt.png");
    setrlimit(RLIMIT_FSIZE, &vorher);
    const std::string ausgabe = testing::internal::GetCapturedStderr();
    signal(SIGXFSZ, alterhandler);

    EXPECT_FALSE(ergebnis);
    EXPECT_EQ(pvtest::FileSandbox::Read(Pfad("alt.png")), alt);
    EXPECT_EQ(pvtest::FileSandbox::List(sandbox_.Path("work")), std::vector<std::string>{"alt.png"});
    std::size_t meldungen = 0;
    for (std::size_t pos = 0; (pos = ausgabe.find("[PV] Error:", pos)) != std::string::npos; ++pos) ++meldungen;
    EXPECT_EQ(meldungen, 1u) << ausgabe;
}

TEST_F(PngWriterTest, MissingFolderOrBadSizeFailsWithoutAFile) {
    Bildrec* b = Bild(32, 10, 10);
    GWorldPtr gw = Puffer(32, 10, 10, Muster);
    pvtest::FileSandbox::Mkdir(Pfad("weg"));
    const FSSpec verschwunden = Spec("weg/da.png");
    std::filesystem::remove(Pfad("weg"));
    EXPECT_FALSE(Pngeinpacken(b, gw, 10, 10, verschwunden, 1, nullptr));
    EXPECT_FALSE(Pngeinpacken(b, gw, 11, 10, Spec("gross.png"), 1, nullptr));  // wider than the buffer
    EXPECT_FALSE(Pngeinpacken(b, gw, 0, 10, Spec("leer.png"), 1, nullptr));
    EXPECT_TRUE(pvtest::FileSandbox::List(sandbox_.Path("work")).empty());
}

// ---- Complete deflate streams made to go on

// Raw streams of every kind of last block (stored, fixed and dynamic codes,
// codes alone, one block or many) of inputs of many lengths, so that their
// last codes end at every bit of a byte, each made to go on and joined
// one after another with a final stream last: zlib inflates the join to the
// inputs in order and finds the stream's end at its last byte. A stream cut
// short or of another length is refused and left as it was.
TEST(PngDeflateGoesOn, CompleteStreamsJoinIntoOne) {
    auto roh = [](const Bytes& in, int level, int strategy) {
        z_stream z{};
        EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
        Bytes out(deflateBound(&z, uLong(in.size())) + 16);
        z.next_in = const_cast<Bytef*>(in.data());
        z.avail_in = uInt(in.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        out.resize(z.total_out);
        deflateEnd(&z);
        return out;
    };
    Bytes joined, erwartet;
    int endbits[8] = {};
    UInt32 s = 12345;
    const int levels[][2] = {{0, Z_DEFAULT_STRATEGY}, {1, Z_FIXED}, {6, Z_DEFAULT_STRATEGY}, {6, Z_HUFFMAN_ONLY},
                             {9, Z_FILTERED}, {6, Z_RLE}};
    for (int i = 0; i < 96; ++i) {
        Bytes in(std::size_t(1 + (i * 977) % 3000 + (i % 7 == 0 ? 70000 : 0)));
        for (std::size_t k = 0; k < in.size(); ++k) {
            s = s * 1103515245u + 12345u;
            in[k] = i % 3 == 0 ? UInt8(s >> 24) : UInt8("the rows of a picture "[k % 22] + (s >> 29));
        }
        Bytes teil = roh(in, levels[i % 6][0], levels[i % 6][1]);
        const bool letzter = i == 95;
        if (!letzter) {
            const std::size_t vorher = teil.size();
            ASSERT_TRUE(pv::png::detail::DeflateGoesOn(teil, in.size())) << "stream " << i;
            // Four bytes of the stored block's lengths, and one more when its
            // header did not fit the last byte.
            ASSERT_TRUE(teil.size() == vorher + 4 || teil.size() == vorher + 5) << "stream " << i;
            ++endbits[teil.size() - vorher - 4];
        }
        joined.insert(joined.end(), teil.begin(), teil.end());
        erwartet.insert(erwartet.end(), in.begin(), in.end());
    }
    EXPECT_GT(endbits[0], 0);
    EXPECT_GT(endbits[1], 0);
    z_stream z{};
    ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
    Bytes out(erwartet.size() + 16);
    z.next_in = joined.data();
    z.avail_in = uInt(joined.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u);
    out.resize(z.total_out);
    inflateEnd(&z);
    EXPECT_TRUE(out == erwartet);

    Bytes in(5000, 7);
    const Bytes ganz = roh(in, 6, Z_DEFAULT_STRATEGY);
    Bytes kurz(ganz.begin(), ganz.end() - 1), anders = ganz;
    EXPECT_FALSE(pv::png::detail::DeflateGoesOn(kurz, in.size()));
    EXPECT_TRUE(kurz == Bytes(ganz.begin(), ganz.end() - 1));
    EXPECT_FALSE(pv::png::detail::DeflateGoesOn(anders, in.size() + 1));
    EXPECT_TRUE(anders == ganz);
}

// ---- The one-call deflate

TEST(Zkomprimieren, DeflatesInOneCallAndFailsWhenTheTargetIsTooSmall) {
    Bytes quelle(50000);
    for (std::size_t i = 0; i < quelle.size(); ++i) quelle[i] = UInt8((i * i) >> 7);
    Bytes ziel(60000);
    SInt32 laenge = 0;
    ASSERT_TRUE(Zkomprimieren(quelle.data(), ziel.data(), SInt32(quelle.size()), laenge, SInt32(ziel.size()), 1,
                              nullptr));
    ASSERT_GT(laenge, 0);
    EXPECT_EQ(Inflate(ziel.data(), std::size_t(laenge)), quelle);

    // Too small for the stream: the truncated data is not passed off as a result.
    EXPECT_FALSE(Zkomprimieren(quelle.data(), ziel.data(), SInt32(quelle.size()), laenge, 16, 1, nullptr));
}

}  // namespace
