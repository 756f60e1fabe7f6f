// The GIF writer: images of every depth, interlaced, transparent, with
// comments, reduced colour tables and animations saved as GIF and decoded by
// ImageMagick with identical pixels; the file's blocks and the LZW code
// stream checked by an independent reading of the bytes; the compressed
// variant read back by our reader; frames appended to an animation; and
// failed saves, which leave an existing file as it was.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../foundation/dialog_test_support.h"
#include "../foundation/file_sandbox.h"
#include "../platform/graphics/image_test_support.h"
#include "../processing/raw_pixels.h"
#include "../support/image_records.h"
#include "../support/writer_fixture.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/CoreWriters.h"
#include "formats/core/GifWriter.h"
#include "formats/core/LaterCoreReaders.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "platform/files/WriteFailure.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "processing/MirrorInvert.h"
#include "processing/Rotate90.h"
#include "effects/Scaling.h"
#include "effects/Undo.h"
#include "records/UndoContents.h"
#include "reader_messages.h"
#include "slideshow/FilmFrames.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::FileSandbox;

using pvtest::Rgb8;

// ---- An independent reading of a GIF file's blocks

struct Steuerung {
    // Bit 0 says that `index` is transparent; bits 2 to 4 hold the disposal: 0x04 leaves the frame
    // in place, 0x08 clears its area to the background, and 0x09 does the latter with a
    // transparent index.
    UInt8 packed = 0;
    // In hundredths of a second, as the file stores it.
    SInt32 verzoegerung = 0;
    // Read whether or not bit 0 of `packed` is set, but it means something only when it is.
    SInt32 index = 0;
};

// One image descriptor with its local table, its data and the control extension read before it.
// The data stays encoded: Lzwlesen decodes it for a GIF, uncompress for the compressed variant.
struct Gifbild {
    SInt32 links = 0, oben = 0, breite = 0, hoehe = 0;
    bool interlaced = false;
    SInt32 lokalbits = 0;  // 0: no local table
    Bytes lokaletabelle;
    // The byte in front of the data. In a GIF the LZW codes start one bit wider than this, so 2
    // means codes of 3 bits.
    SInt32 codegroesse = 0;
    Bytes daten;  // the data sub-blocks joined
    // Ask this before using `steuerung`: an image without a control extension of its own still
    // gets a copy of the last one read.
    bool mitsteuerung = false;
    Steuerung steuerung;
};

// What Zerlegen finds in a file. Pass it in fresh: images and comments are appended, and the loop
// flag and the counter are not reset.
struct Gifdatei {
    std::string signatur;
    SInt32 breite = 0, hoehe = 0;
    // In `packed`, 0x80 announces a global table and the low three bits give its size as a power
    // of two, less one: 0xF7 is 256 colours, 0xF1 is 4. `hintergrund` is an index into that table.
    UInt8 packed = 0, hintergrund = 0, aspekt = 0;
    Bytes globaletabelle;
    // Set by the presence of the NETSCAPE2.0 extension alone; its repeat count is not looked at.
    bool schleife = false;
    std::vector<Bytes> kommentare;
    std::vector<Gifbild> bilder;
    SInt32 doppeltesteuerung = 0;  // control extensions not followed by an image first
};

// Walks the blocks; false at anything a GIF may not contain or a file that
// does not end with the trailer right at its end.
bool Zerlegen(const Bytes& b, Gifdatei& d) {
    std::size_t p = 0;
    // The readers share the position `p`, check the remaining length before they touch the buffer
    // and answer false when it is too short. The chained conditions below therefore stop at the
    // first missing byte.
    auto u8 = [&](UInt8& v) { return p < b.size() ? (v = b[p++], true) : false; };
    auto u16 = [&](SInt32& v) {
        if (p + 2 > b.size()) return false;
        // The low byte comes first: the bytes 0x40 0x01 give 320.
        v = b[p] | b[p + 1] << 8;
        p += 2;
        return true;
    };
    // Data comes as a length byte followed by that many bytes, at most 255, until a length of 0.
    // The pieces are joined, so the lengths of the single sub-blocks are lost to the caller.
    auto unterbloecke = [&](Bytes* ziel) {
        for (;;) {
            UInt8 n = 0;
            if (!u8(n)) return false;
            if (n == 0) return true;
            if (p + n > b.size()) return false;
            if (ziel) ziel->insert(ziel->end(), b.begin() + std::ptrdiff_t(p), b.begin() + std::ptrdiff_t(p + n));
            p += n;
        }
    };
    auto tabelle = [&](SInt32 bits, Bytes& ziel) {
        // Three bytes for every colour and 2^bits colours: 1 bit gives 6 bytes, 8 bits give 768.
        const std::size_t n = std::size_t(3) << bits;
        if (p + n > b.size()) return false;
        ziel.assign(b.begin() + std::ptrdiff_t(p), b.begin() + std::ptrdiff_t(p + n));
        p += n;
        return true;
    };
    // The signature and the screen descriptor take 6 + 7 bytes. With this checked, the reads up to
    // the aspect byte cannot fail, so their results are not looked at.
    if (b.size() < 13) return false;
    // Only stored, not compared, so that the compressed variant with its signature JIF99a can be
    // walked by the same code.
    d.signatur.assign(b.begin(), b.begin() + 6);
    p = 6;
    u16(d.breite);
    u16(d.hoehe);
    u8(d.packed);
    u8(d.hintergrund);
    u8(d.aspekt);
    if ((d.packed & 0x80) && !tabelle((d.packed & 7) + 1, d.globaletabelle)) return false;
    // True from a control extension until the next image. A comment or an application extension in
    // between leaves it set.
    bool steuerungoffen = false;
    Steuerung steuerung;
    for (;;) {
        UInt8 art = 0;
        if (!u8(art)) return false;
        // Bytes after the trailer make the result false. A frame appended behind an old trailer
        // would thus be noticed.
        if (art == 0x3B) return p == b.size();
        if (art == 0x21) {
            UInt8 label = 0;
            if (!u8(label)) return false;
            if (label == 0xF9) {
                UInt8 groesse = 0, idx = 0, ende = 0;
                // The conditions are evaluated in the order of the bytes in the file: size, flags,
                // delay, index, closing zero. Reordering them would read the fields from the wrong
                // places.
                if (!u8(groesse) || groesse != 4 || !u8(steuerung.packed) || !u16(steuerung.verzoegerung) ||
                    !u8(idx) || !u8(ende) || ende != 0)
                    return false;
                steuerung.index = idx;
                // Two control extensions in a row do not stop the walk. They are counted, so that
                // a test can ask for none and still see the other blocks.
                if (steuerungoffen) ++d.doppeltesteuerung;
                steuerungoffen = true;
            } else if (label == 0xFE) {
                d.kommentare.emplace_back();
                if (!unterbloecke(&d.kommentare.back())) return false;
            } else {
                // Extensions of other kinds are read to their end, which keeps `p` on a block
                // boundary. The 11 bytes of the application's identifier are the first sub-block
                // and so stand at the front of the joined data.
                Bytes inhalt;
                if (!unterbloecke(&inhalt)) return false;
                if (label == 0xFF && inhalt.size() >= 11 && std::string(inhalt.begin(), inhalt.begin() + 11) ==
                                                              "NETSCAPE2.0")
                    d.schleife = true;
            }
        } else if (art == 0x2C) {
            Gifbild g;
            UInt8 packed = 0, cs = 0;
            if (!u16(g.links) || !u16(g.oben) || !u16(g.breite) || !u16(g.hoehe) || !u8(packed)) return false;
            g.interlaced = packed & 0x40;
            if (packed & 0x80) {
                g.lokalbits = (packed & 7) + 1;
                if (!tabelle(g.lokalbits, g.lokaletabelle)) return false;
            }
            if (!u8(cs) || !unterbloecke(&g.daten)) return false;
            g.codegroesse = cs;
            g.mitsteuerung = steuerungoffen;
            g.steuerung = steuerung;
            // A control extension applies to the next image only; the image after that needs one
            // of its own.
            steuerungoffen = false;
            d.bilder.push_back(std::move(g));
        } else {
            return false;
        }
    }
}

// The codes of a GIF LZW stream as a decoder reads them, and the pixels.
struct Lzwspur {
    std::vector<std::pair<SInt32, SInt32>> codes;  // code, width it was read at
    Bytes pixel;
    bool ende = false;  // the end code was read
    // Set when the first code after a clear code is no plain colour, or when a code lies beyond
    // the next free entry.
    bool fehler = false;
};

// Decodes by keeping one table entry for every string: its last pixel and the code of the string
// before it. It stops at the end code, at a wrong code or when the data runs out; only the first
// of these sets `ende`. The codes are recorded with their widths because the tests check when the
// encoder widens them and when it clears the table.
Lzwspur Lzwlesen(const Bytes& daten, SInt32 codegroesse) {
    Lzwspur s;
    // For code size 2 the colours are 0 to 3, clear is 4, end is 5 and the first free entry is 6.
    // For size 8 these are 256, 257 and 258.
    const SInt32 clear = 1 << codegroesse, ende = clear + 1;
    // A prefix of -1 marks the start of a string. The colours keep it for good, since new entries
    // begin above the end code.
    std::vector<SInt32> praefix(4096, -1);
    std::vector<UInt8> suffix(4096, 0);
    for (SInt32 i = 0; i < clear; ++i) suffix[i] = UInt8(i);
    // `vorher` below 0 means that no code has come since the last clear code, so there is no
    // string yet that could be extended.
    SInt32 breite = codegroesse + 1, naechster = ende + 1, vorher = -1;
    std::size_t bit = 0;
    // Follows the prefixes back to a colour, which yields the pixels last to first; hence the
    // reversal. It may be called only for codes already in the table.
    auto zeichenkette = [&](SInt32 code) {
        Bytes z;
        for (SInt32 c = code; c >= 0; c = praefix[c]) z.push_back(suffix[c]);
        std::reverse(z.begin(), z.end());
        return z;
    };
    // Fewer bits left than one code needs are padding or a cut stream; `ende` stays false if the
    // end code was not among the codes read.
    while (bit + std::size_t(breite) <= daten.size() * 8) {
        SInt32 code = 0;
        // Codes are packed from the lowest bit up and may cross byte borders. With 3 bits, the
        // byte 0x44 gives 4 first and then 0.
        for (SInt32 i = 0; i < breite; ++i, ++bit) code |= ((daten[bit / 8] >> (bit % 8)) & 1) << i;
        s.codes.emplace_back(code, breite);
        // The old entries need no wiping: setting `naechster` back makes their codes invalid until
        // they are defined again.
        if (code == clear) {
            breite = codegroesse + 1;
            naechster = ende + 1;
            vorher = -1;
            continue;
        }
        if (code == ende) {
            s.ende = true;
            break;
        }
        Bytes z;
        if (vorher < 0) {
            // Right after a clear code only plain colours are defined. This code adds no entry, as
            // nothing stands before it.
            if (code >= clear) return s.fehler = true, s;
            z = zeichenkette(code);
        } else {
            if (code < naechster) {
                z = zeichenkette(code);
            } else if (code == naechster) {
                // The code names the entry that is only now being made. That entry is the previous
                // string plus one more pixel, which must be its own first one: after the string 0
                // 1, this code means 0 1 0.
                z = zeichenkette(vorher);
                z.push_back(z.front());
            } else {
                return s.fehler = true, s;
            }
            // With 4,096 entries the table is full. Later codes are still decoded but add nothing
            // until a clear code comes.
            if (naechster < 4096) {
                praefix[naechster] = vorher;
                suffix[naechster] = z.front();
                ++naechster;
                // The width grows as soon as the next free entry no longer fits: at 3 bits,
                // filling entry 7 makes `naechster` 8 and the next code is read with 4 bits. It
                // stays at 12 even when the table is full.
                if (naechster == (1 << breite) && breite < 12) ++breite;
            }
        }
        s.pixel.insert(s.pixel.end(), z.begin(), z.end());
        vorher = code;
    }
    return s;
}

// ---- Test images

using Wertfunktion = std::function<UInt32(SInt32 x, SInt32 y)>;

// A palette of distinct colours.
void Testpalette(RGBColor* p) {
    // Red is the index itself, so no two entries can be equal; entry 1 is (1, 48, 252).
    for (int i = 0; i < 256; ++i) p[i] = Rgb8(i, (i * 37 + 11) & 255, 255 - (i * 3 & 255));
}

// Calls `wert` exactly once per pixel, row by row from the top; the noise image of the code stream
// test relies on that order to record its pixels. The values are raw ones: palette indexes up to 8
// bits, packed colours above. The caller owns the buffer, and a failed creation is reported and
// gives nullptr.
GWorldPtr Pixelmachen(SInt32 tiefe, SInt32 breite, SInt32 hoehe, const Wertfunktion& wert) {
    GWorldPtr gw = nullptr;
    EXPECT_EQ(PrvNewGWorld(&gw, breite, hoehe, SInt16(tiefe), nullptr), 0);
    if (!gw) return nullptr;
    PrvLockGWorld(gw);
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* z = pvtest::Zeile(gw, y);
        for (SInt32 x = 0; x < breite; ++x) pvtest::Zeilenwertsetzen(z, tiefe, x, wert(x, y));
    }
    PrvUnlockGWorld(gw);
    return gw;
}

// The colours of the indexes of a buffer as RGBA; `klar` is the transparent
// index (-1 none), shown with alpha 0.
Bytes Farben(GWorldPtr gw, const RGBColor* palette, SInt32 klar = -1) {
    Bytes aus;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            // The raw value serves as an index into the palette, so this works for buffers of up
            // to 8 bits but not for packed colours.
            const UInt32 i = pvtest::Rohwert(gw, x, y);
            const RGBColor& c = palette[i];
            aus.insert(aus.end(), {UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8),
                                   UInt8(SInt32(i) == klar ? 0 : 255)});
        }
    return aus;
}

// ImageMagick's pixels with the colour of transparent pixels cleared, so that
// only their alpha is compared.
Bytes Ohneklarfarbe(Bytes rgba) {
    // Only pixels with alpha 0 are changed: (10, 20, 30, 0) becomes (0, 0, 0, 0). Both sides of a
    // comparison must go through this; a pixel transparent on one side only still differs by its
    // alpha.
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i + 3] == 0) rgba[i] = rgba[i + 1] = rgba[i + 2] = 0;
    return rgba;
}

// Equal pictures, or the first pixel that differs.
::testing::AssertionResult GleichePixel(const Bytes& ist, const Bytes& soll) {
    // The comparison below reads `soll` at the offsets of `ist`, so unequal lengths must end here.
    if (ist.size() != soll.size())
        return ::testing::AssertionFailure() << ist.size() << " bytes, want " << soll.size();
    for (std::size_t i = 0; i + 3 < ist.size(); i += 4) {
        if (std::equal(ist.begin() + std::ptrdiff_t(i), ist.begin() + std::ptrdiff_t(i + 4),
                       soll.begin() + std::ptrdiff_t(i)))
            continue;
        // The pixel number counts on through all frames of an animation: with frames of 16 x 12,
        // or 192 pixels, pixel 200 is the ninth of the second frame.
        return ::testing::AssertionFailure() << "pixel " << i / 4 << " is (" << int(ist[i]) << ", " << int(ist[i + 1])
                                             << ", " << int(ist[i + 2]) << ", " << int(ist[i + 3]) << "), want ("
                                             << int(soll[i]) << ", " << int(soll[i + 1]) << ", " << int(soll[i + 2])
                                             << ", " << int(soll[i + 3]) << ")";
    }
    return ::testing::AssertionSuccess();
}

// The list starts with the program's path and must not be empty. A run that fails is reported
// under the last argument, which the callers here use for the file's path, and the test goes on
// with whatever output there is.
std::string Werkzeugausgabe(const std::vector<std::string>& args) {
    Bytes out;
    EXPECT_TRUE(pvgraf::RunTool(args, out)) << args.back();
    return std::string(out.begin(), out.end());
}

// The text is stored without a terminator, its length being the handle's size. An empty text gives
// a handle of size 0, which is a different case from a nil handle.
Handle Texthandle(const std::string& text) {
    Handle h = NewHandle(Size(text.size()));
    if (h && !text.empty()) std::memcpy(*h, text.data(), text.size());
    return h;
}

// Fixture of the writer tests. It starts every test from the same GIF settings, builds documents
// with Bild and Film, and saves and reads them with Sichern and Gelesen. A test changes only the
// settings it is about.
class GifWriter : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        // The settings live in one global record shared by all tests, so what an earlier test
        // switched on has to be put back here.
        Parameterrec& p = *G_origingParameterPtr;
        p.Savegifversion = 0;
        p.Savegifinterlace = 0;
        p.Savegifminimize = 0;
        p.Savegifdither = 0;
        // With 2 a black-and-white palette that has black first is written as it is; the test of
        // the colour order covers 0 and 1 as well.
        p.Savegifcolororder = 2;
        p.Savegifcreateanimation = 0;
        p.Savegifanimationdelay = 0;
        p.Savegifanimationsettransparent = 0;
        p.Savegifanimationtransparentindex = 0;
        p.Savegifanimationloop = 0;
        p.Savegifcenter = 0;
        p.Savegifoptimizeframes = 0;
    }
    void TearDown() override {
        // Comes before the base class cleans up: a test that left early through a failed ASSERT
        // may still have an allocation failure armed.
        pv::memory::ClearFailureInjection();
        WriterTest::TearDown();
        // One test points this global at an array on its own stack, which is gone by now.
        G_gifpaletteptr = nullptr;
    }

    Parameterrec& P() { return *G_origingParameterPtr; }

    // Makes a document of one picture. The four blanks in Filmtyp mark it as no animation, and -1
    // means no background index. `wert` must stay within the depth: below 2 for 1 bit, below 16
    // for 4 bits.
    Bildrec* Bild(SInt32 tiefe, SInt32 breite, SInt32 hoehe, const Wertfunktion& wert) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        b->Bildbreite = breite;
        b->Bildhoehe = hoehe;
        b->Bildtiefe = tiefe;
        b->Hintergrundindex = -1;
        b->Filmtyp = FourCC("    ");
        Testpalette(b->Bildpalette);
        b->Bildgworld = Pixelmachen(tiefe, breite, hoehe, wert);
        return Behalten(b);
    }

    // A GIF-like document of frames of one size: frame 0 is also the image's picture.
    Bildrec* Film(SInt32 breite, SInt32 hoehe, const std::vector<Wertfunktion>& frames) {
        // At least one frame is needed, since `at(0)` throws on an empty list. Frame 0 gets a
        // second buffer with the same pixels as the picture, so a test that replaces one of the
        // two has to replace the other.
        Bildrec* b = Bild(8, breite, hoehe, frames.at(0));
        b->Filmtyp = FourCC("GIFf");
        b->Filmframes = NewHandleClear(Size(frames.size() * sizeof(Filmframeeintrag)));
        b->Filmframeanzahl = SInt32(frames.size());
        auto* f = reinterpret_cast<Filmframeeintrag*>(*b->Filmframes);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // The handle holds nothing but zeroed bytes, so each entry is constructed in place to
            // get its default values before the fields are filled.
            new (&f[i]) Filmframeeintrag();
            PrvSetLongRect(&f[i].Framerect, 0, 0, breite, hoehe);
            f[i].Frametiefe = 8;
            f[i].Framegworld = Pixelmachen(8, breite, hoehe, frames[i]);
            // The document counts in thousandths of a second and the file in hundredths: the first
            // frame's 100 is read back as 10, the second's 200 as 20.
            f[i].Frameverzoegerung = 100 * SInt32(i + 1);
        }
        return b;
    }
    // The reference points into the handle's block and is good only as long as that block stays
    // where it is. The index is not checked.
    static Filmframeeintrag& Frame(Bildrec* b, SInt32 i) { return reinterpret_cast<Filmframeeintrag*>(*b->Filmframes)[i]; }

    FSSpec Ziel(const std::string& name) const { return Spec(name); }

    // Saves the image's whole buffer; the file's bytes, or nothing when the
    // writer failed.
    Bytes Sichern(Bildrec* b, const std::string& name, bool gif = true, bool einzelbild = false,
                  bool animationsstart = false, SInt32 modus = 1) {
        // Has to exist while the writer runs, to collect its messages; the text is copied out
        // before it goes.
        pvtest::Messages meldungen;
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(b->Bildgworld, &w, &h);
        // Width and height come from the buffer, not from the document's own fields.
        ergebnis_ = Gifeinpacken(b, b->Bildgworld, w, h, Ziel(name), einzelbild, animationsstart, gif, modus, nullptr);
        meldung_ = meldungen.Text();
        return ergebnis_ ? pvgraf::ReadBytes(Pfad(name)) : Bytes{};
    }
    // A file that does not parse is reported without ending the test, and the result may then be
    // half filled. That is why the callers assert the number of images before they index them.
    Gifdatei Gelesen(const Bytes& datei) {
        Gifdatei d;
        EXPECT_TRUE(Zerlegen(datei, d)) << "the file's blocks do not parse";
        return d;
    }

    // Result and messages of the last Sichern; the next call overwrites both.
    bool ergebnis_ = false;
    std::string meldung_;
};

// ---- Still images

TEST_F(GifWriter, PaletteImagesDecodeLikeImageMagick) {
    struct Fall {
        SInt32 tiefe, breite, hoehe;
        bool interlace;
    };
    // Several widths leave the last byte of a row partly unused: 13 pixels of 1 bit fill 2 bytes
    // but for 3 bits. The two cases with 7 rows and 1 row ask for interlacing and must not get it.
    const Fall faelle[] = {
        {1, 13, 9, false}, {1, 40, 17, true}, {2, 7, 5, false}, {4, 31, 12, true},
        {8, 50, 33, false}, {8, 64, 40, true}, {8, 9, 7, true}, {8, 20, 1, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.tiefe) + " bits " + std::to_string(f.breite) + "x" + std::to_string(f.hoehe) +
                     (f.interlace ? " interlace" : ""));
        P().Savegifinterlace = f.interlace;
        const UInt32 n = 1u << f.tiefe;
        // The left part repeats values in runs of three, the right part jumps by 7, so the encoder
        // meets both long and short strings. At 8 bits and a width of 50, row 0 has 8 at x = 24
        // and 175 at x = 25.
        Bildrec* b = Bild(f.tiefe, f.breite, f.hoehe, [&](SInt32 x, SInt32 y) {
            return x < f.breite / 2 ? UInt32(x / 3 + y) % n : UInt32(x * 7 + y * 3) % n;
        });
        const Bytes datei = Sichern(b, "bild.gif");
        ASSERT_TRUE(ergebnis_);
        const Gifdatei d = Gelesen(datei);
        EXPECT_EQ(d.signatur, "GIF89a");
        EXPECT_EQ(d.breite, f.breite);
        // 0x80 is the global table and 0x70 the colour resolution; the low bits are the depth less
        // one, so 1 bit gives 0xF0 and 8 bits give 0xF7.
        EXPECT_EQ(d.packed, 0xF0 | (f.tiefe - 1));
        ASSERT_EQ(d.bilder.size(), 1u);
        // Images of fewer than 8 rows are never interlaced.
        EXPECT_EQ(d.bilder[0].interlaced, f.interlace && f.hoehe >= 8);
        // GIF allows no code size below 2, so an image of 1 bit is coded as if it had 2.
        EXPECT_EQ(d.bilder[0].codegroesse, std::max<SInt32>(f.tiefe, 2));
        EXPECT_TRUE(GleichePixel(pvgraf::ConvertToRGBA(Pfad("bild.gif")), Farben(b->Bildgworld, b->Bildpalette)));
    }
}

TEST_F(GifWriter, BlackAndWhiteColourOrder) {
    // Setting, palette white first; index 0 of the file is then white or black.
    struct Fall {
        SInt32 ordnung;
        bool weisszuerst;
        // True when the writer has to swap both the two table entries and the pixel values.
        // Swapping only one of them would show the negative.
        bool invertiert;
    };
    // Order 0 puts white first in the file and 1 puts black first, each tested with a palette that
    // already has that order and one that does not. Order 2 leaves the palette alone.
    for (const Fall& f : {Fall{0, false, true}, Fall{0, true, false}, Fall{1, true, true}, Fall{1, false, false},
                          Fall{2, false, false}}) {
        SCOPED_TRACE("order " + std::to_string(f.ordnung) + (f.weisszuerst ? " white first" : " black first"));
        P().Savegifcolororder = f.ordnung;
        Bildrec* b = Bild(1, 19, 11, [](SInt32 x, SInt32 y) { return UInt32((x * y + x) % 3 == 0); });
        b->Bildpalette[0] = f.weisszuerst ? Rgb8(255, 255, 255) : Rgb8(0, 0, 0);
        b->Bildpalette[1] = f.weisszuerst ? Rgb8(0, 0, 0) : Rgb8(255, 255, 255);
        const Bytes datei = Sichern(b, "sw.gif");
        const Gifdatei d = Gelesen(datei);
        ASSERT_EQ(d.globaletabelle.size(), 6u);
        // Table entry 0 is white if the palette had white first and was not swapped, or had black
        // first and was.
        EXPECT_EQ(d.globaletabelle[0] == 255, f.weisszuerst != f.invertiert);
        ASSERT_EQ(d.bilder.size(), 1u);
        const Lzwspur s = Lzwlesen(d.bilder[0].daten, d.bilder[0].codegroesse);
        ASSERT_GE(s.pixel.size(), 1u);
        // The pixel follows the swap of the table: value 1 is written as 0 when the colours change
        // places.
        EXPECT_EQ(s.pixel[0], UInt8(1 ^ f.invertiert));  // pixel (0, 0) has value 1
        EXPECT_TRUE(GleichePixel(pvgraf::ConvertToRGBA(Pfad("sw.gif")), Farben(b->Bildgworld, b->Bildpalette)));
        // The image's own pixels are as before.
        EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 0, 0), 1u);
    }
}

TEST_F(GifWriter, CodeStreamOfTheEncoder) {
    // A 1-bit image: code size 2, clear code 4 and end code 5 at width 3.
    Bildrec* bw = Bild(1, 5, 3, [](SInt32 x, SInt32) { return UInt32(x & 1); });
    Gifdatei d = Gelesen(Sichern(bw, "eins.gif"));
    ASSERT_EQ(d.bilder.size(), 1u);
    EXPECT_EQ(d.bilder[0].codegroesse, 2);
    Lzwspur s = Lzwlesen(d.bilder[0].daten, 2);
    ASSERT_FALSE(s.fehler);
    ASSERT_TRUE(s.ende);
    // The stream opens with the clear code, already at the starting width of 3 bits.
    EXPECT_EQ(s.codes.front(), std::make_pair(SInt32(4), SInt32(3)));
    EXPECT_EQ(s.codes.back().first, 5);
    // Three rows of five pixels follow each other directly. The unused bits at the end of a 1-bit
    // row in the buffer must not turn up among them.
    EXPECT_EQ(s.pixel, Bytes({0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0}));

    // Noise fills the table: the 4,096th entry is added, then the clear
    // code follows at 12 bits and coding starts again at 9 bits.
    UInt32 zufall = 12345;
    Bytes pixel;
    // The function stores each value as it hands it out, so `pixel` holds the expected picture in
    // the order in which the encoder reads it.
    Bildrec* b = Bild(8, 300, 200, [&](SInt32, SInt32) {
        zufall = zufall * 1103515245u + 12345u;
        pixel.push_back(UInt8(zufall >> 16));
        return UInt32(UInt8(zufall >> 16));
    });
    d = Gelesen(Sichern(b, "rauschen.gif"));
    ASSERT_EQ(d.bilder.size(), 1u);
    s = Lzwlesen(d.bilder[0].daten, 8);
    ASSERT_FALSE(s.fehler);
    EXPECT_TRUE(s.ende);
    EXPECT_EQ(s.pixel, pixel);
    std::vector<std::size_t> clears;
    for (std::size_t i = 0; i < s.codes.size(); ++i)
        if (s.codes[i].first == 256) clears.push_back(i);
    // Three clear codes enclose two complete fillings of the table, so the distance is measured
    // more than once.
    ASSERT_GE(clears.size(), 3u);
    EXPECT_EQ(clears[0], 0u);
    for (std::size_t k = 1; k < clears.size(); ++k) {
        // Entries 258 to 4095 are free after a clear code, and the encoder adds one with each code
        // it writes. The table is therefore full after 3,838 codes.
        EXPECT_EQ(clears[k] - clears[k - 1] - 1, std::size_t(4096 - 258)) << "codes between clear codes";
        EXPECT_EQ(s.codes[clears[k]].second, 12);
        EXPECT_EQ(s.codes[clears[k] + 1].second, 9);
    }
    EXPECT_TRUE(GleichePixel(pvgraf::ConvertToRGBA(Pfad("rauschen.gif")), Farben(b->Bildgworld, b->Bildpalette)));
}

TEST_F(GifWriter, MinimizedColourTable) {
    // Indexes 7, 100 and 200 of the palette; rows, GIF or JIF, setting.
    struct Fall {
        SInt32 zeilen;
        bool gif;
        SInt32 minimize;
        bool reduziert;
    };
    // The first case meets all conditions for a reduced table; each of the others misses just one:
    // enough rows, the GIF format, the setting.
    for (const Fall& f : {Fall{10, true, 1, true}, Fall{8, true, 1, false}, Fall{10, false, 1, false},
                          Fall{10, true, 0, false}}) {
        SCOPED_TRACE(std::to_string(f.zeilen) + " rows" + (f.gif ? " GIF" : " JIF") + " minimize " +
                     std::to_string(f.minimize));
        P().Savegifminimize = f.minimize;
        const UInt8 werte[] = {7, 100, 200};
        Bildrec* b = Bild(8, 12, f.zeilen, [&](SInt32 x, SInt32 y) { return UInt32(werte[(x + y) % 3]); });
        // The background index has to be renumbered along with the pixels: 200 is the third colour
        // in use and becomes 2.
        b->Hintergrundindex = 200;
        const Gifdatei d = Gelesen(Sichern(b, "klein.gif", f.gif));
        ASSERT_EQ(d.bilder.size(), 1u);
        if (!f.reduziert) {
            EXPECT_EQ(d.packed, 0xF7);
            continue;
        }
        // Three colours need 2 bits, so the table has four entries and the low bits of the byte
        // are 1.
        EXPECT_EQ(d.packed, 0xF1);
        EXPECT_EQ(d.bilder[0].codegroesse, 2);
        EXPECT_EQ(d.hintergrund, 2);
        Bytes erwartet;
        for (UInt8 i : werte)
            erwartet.insert(erwartet.end(), {UInt8(b->Bildpalette[i].red >> 8), UInt8(b->Bildpalette[i].green >> 8),
                                             UInt8(b->Bildpalette[i].blue >> 8)});
        // The fourth entry has no colour of the image and is filled with black.
        erwartet.insert(erwartet.end(), {0, 0, 0});
        EXPECT_EQ(d.globaletabelle, erwartet);
        const Lzwspur s = Lzwlesen(d.bilder[0].daten, 2);
        // The pixels are renumbered as 7 to 0, 100 to 1 and 200 to 2, so nothing above 2 may
        // appear.
        EXPECT_EQ(*std::max_element(s.pixel.begin(), s.pixel.end()), 2);
        EXPECT_TRUE(GleichePixel(pvgraf::ConvertToRGBA(Pfad("klein.gif")), Farben(b->Bildgworld, b->Bildpalette)));
    }
}

TEST_F(GifWriter, DeepImagesGetAnOptimalPalette) {
    for (SInt32 tiefe : {32, 16}) {
        SCOPED_TRACE(std::to_string(tiefe) + " bits");
        const RGBColor farben[] = {Rgb8(255, 0, 0), Rgb8(0, 200, 0), Rgb8(0, 0, 255), Rgb8(250, 250, 40),
                                   Rgb8(120, 60, 200)};
        // Five colours in tiles of 4 x 3 pixels, few enough for a palette to hold them all. At 16
        // bits each channel keeps its top five bits: pure red is 31 << 10, or 0x7C00.
        const auto wert = [&](SInt32 x, SInt32 y) {
            const RGBColor& c = farben[(x / 4 + y / 3) % 5];
            if (tiefe == 32) return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8);
            return UInt32(c.red >> 11) << 10 | UInt32(c.green >> 11) << 5 | UInt32(c.blue >> 11);
        };
        Bildrec* b = Bild(tiefe, 23, 17, wert);
        b->Transparenzaktiv = true;
        // A deep image has no index to name as transparent, only a colour. The writer has to find
        // the matching entry once the palette exists, and the control extension is checked for it
        // below.
        b->Transparenzfarbe = farben[2];
        const Gifdatei d = Gelesen(Sichern(b, "tief.gif"));
        ASSERT_TRUE(ergebnis_);
        EXPECT_EQ(d.packed, 0xF7);
        // The table written is the image's new palette; every decoded pixel
        // is a colour of it close to the source, the blue ones transparent.
        ASSERT_EQ(d.globaletabelle.size(), 768u);
        for (int i = 0; i < 256; ++i) EXPECT_EQ(d.globaletabelle[3 * i], b->Bildpalette[i].red >> 8);
        ASSERT_EQ(d.bilder.size(), 1u);
        ASSERT_TRUE(d.bilder[0].mitsteuerung);
        const RGBColor& klar = b->Bildpalette[d.bilder[0].steuerung.index];
        EXPECT_LE(std::abs((klar.blue >> 8) - 255) + (klar.red >> 8) + (klar.green >> 8), 24);
        const Bytes rgba = pvgraf::ConvertToRGBA(Pfad("tief.gif"));
        ASSERT_EQ(rgba.size(), std::size_t(23 * 17 * 4));
        for (SInt32 y = 0; y < 17; ++y)
            for (SInt32 x = 0; x < 23; ++x) {
                const UInt8* px = &rgba[std::size_t(y * 23 + x) * 4];
                const RGBColor& c = farben[(x / 4 + y / 3) % 5];
                const bool blau = (x / 4 + y / 3) % 5 == 2;
                ASSERT_EQ(px[3], blau ? 0 : 255) << x << "," << y;
                // The colour behind a transparent pixel carries no meaning, so only its alpha is
                // checked.
                if (blau) continue;
                // The bound is for the three channels together. Cutting a channel to five bits can
                // move it by up to 7, or 21 in all, which leaves a little room for the palette.
                EXPECT_LE(std::abs(px[0] - (c.red >> 8)) + std::abs(px[1] - (c.green >> 8)) +
                              std::abs(px[2] - (c.blue >> 8)),
                          24)
                    << x << "," << y;
            }
    }
}

TEST_F(GifWriter, HeadOfVersions89aAnd87a) {
    for (SInt32 version : {0, 1}) {
        SCOPED_TRACE("version " + std::to_string(version));
        P().Savegifversion = version;
        Bildrec* b = Bild(4, 10, 10, [](SInt32 x, SInt32 y) { return UInt32(x + y) % 16; });
        b->Aufloesungy = 72;
        b->Hintergrundindex = 9;
        b->Transparenzaktiv = true;
        b->Transparenzindex = 3;
        // The document ends a line with a carriage return alone; the file is expected to have a
        // carriage return and a line feed.
        b->Kommentarhdl = Texthandle("made\rhere");
        const Gifdatei d = Gelesen(Sichern(b, "kopf.gif"));
        ASSERT_EQ(d.bilder.size(), 1u);
        EXPECT_EQ(d.hintergrund, 9);
        if (version == 0) {
            EXPECT_EQ(d.signatur, "GIF89a");
            // The format defines the pixel ratio as (value + 15) / 64, so 49 stands for square
            // pixels.
            EXPECT_EQ(d.aspekt, 49);
            ASSERT_EQ(d.kommentare.size(), 1u);
            EXPECT_EQ(std::string(d.kommentare[0].begin(), d.kommentare[0].end()), "made\r\nhere");
            ASSERT_TRUE(d.bilder[0].mitsteuerung);
            // Only the transparency bit: a still image asks for no disposal and has no delay to
            // wait for.
            EXPECT_EQ(d.bilder[0].steuerung.packed, 0x01);
            EXPECT_EQ(d.bilder[0].steuerung.index, 3);
            EXPECT_EQ(Werkzeugausgabe({"/usr/bin/identify", "-format", "%c", Pfad("kopf.gif")}), "made\r\nhere");
            EXPECT_TRUE(GleichePixel(Ohneklarfarbe(pvgraf::ConvertToRGBA(Pfad("kopf.gif"))),
                      Ohneklarfarbe(Farben(b->Bildgworld, b->Bildpalette, 3))));
        } else {
            EXPECT_EQ(d.signatur, "GIF87a");
            EXPECT_EQ(d.aspekt, 0);
            EXPECT_TRUE(d.kommentare.empty());
            EXPECT_FALSE(d.bilder[0].mitsteuerung);
            // Version 87a has no extensions and so cannot say that index 3 is transparent. Its
            // pixels are expected with their palette colour and full alpha, hence no third
            // argument here.
            EXPECT_TRUE(GleichePixel(pvgraf::ConvertToRGBA(Pfad("kopf.gif")), Farben(b->Bildgworld, b->Bildpalette)));
        }
    }
}

TEST_F(GifWriter, WidthLimit) {
    // 32,768 is 0x8000, the first width that does not fit a signed 16-bit number.
    Bildrec* b = Bild(8, 32768, 2, [](SInt32 x, SInt32 y) { return UInt32(x / 1000 + y) % 256; });
    const Gifdatei d = Gelesen(Sichern(b, "breit.gif"));
    EXPECT_EQ(d.breite, 32768);
    // ImageMagick's default limits refuse this width: the code stream is
    // decoded here.
    ASSERT_EQ(d.bilder.size(), 1u);
    EXPECT_EQ(d.bilder[0].breite, 32768);
    const Lzwspur s = Lzwlesen(d.bilder[0].daten, 8);
    EXPECT_TRUE(s.ende);
    ASSERT_EQ(s.pixel.size(), 2u * 32768u);
    // Samples the second row, where the value is x / 1000 + 1. A step of 997 is no divisor of the
    // band width of 1,000, so the samples move through the bands: x = 997 gives 1 and x = 1994
    // gives 2.
    for (SInt32 x = 0; x < 32768; x += 997) EXPECT_EQ(s.pixel[std::size_t(32768 + x)], UInt8(x / 1000 + 1));

    // One pixel wider than the limit: the save must be refused with a message and without creating
    // a file.
    Bildrec* zubreit = Bild(8, 32769, 1, [](SInt32, SInt32) { return 0u; });
    EXPECT_TRUE(Sichern(zubreit, "zubreit.gif").empty());
    EXPECT_FALSE(ergebnis_);
    Str255 text;
    PVGetIndString(text, 400, 219);
    std::string erwartet = text.str();
    // The first # stands for the file's name, the second for the format. The second search starts
    // from the front again and finds the right one because the name put in holds no # itself.
    erwartet.replace(erwartet.find('#'), 1, "zubreit.gif");
    erwartet.replace(erwartet.find('#'), 1, "GIF");
    EXPECT_EQ(meldung_, erwartet);
    EXPECT_FALSE(FileSandbox::Exists(Pfad("zubreit.gif")));
}

// ---- The comment extension

TEST_F(GifWriter, CommentExtensionBytes) {
    struct Fall {
        std::string text;
        SInt32 kapazitaet;
        Bytes erwartet;  // empty: compared by structure below
    };
    const std::string lang(600, 'x');
    // The capacity is counted from the start of the buffer, where one byte is already used, and
    // the block needs 4 bytes besides its text. A capacity of 7 thus leaves 2 characters of
    // "abcdef". With 8 there is room for 3 bytes, but the third would be half a character, so 2
    // are written.
    const Fall faelle[] = {
        {"a\rb", 100, {0x21, 0xFE, 0x04, 'a', 0x0D, 0x0A, 'b', 0x00}},
        {"", 100, {}},
        {"abc", 5, {}},                          // no room for any text
        {"abcdef", 7, {0x21, 0xFE, 0x02, 'a', 'b', 0x00}},  // cut to fit
        {"\xC3\xA9\xC3\xA9", 8, {0x21, 0xFE, 0x02, 0xC3, 0xA9, 0x00}},  // cut at a character
        {lang, 1000, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.text.substr(0, 10) + " in " + std::to_string(f.kapazitaet));
        // The buffer is 8 bytes longer than the capacity told to the function and filled with
        // 0xAA, so a write past the end shows up. The byte at 0 stands for output already there.
        Bytes block(SInt32(f.kapazitaet) + 8, 0xAA);
        block[0] = 0x77;
        SInt32 pos = 1;
        Handle h = Texthandle(f.text);
        Gifkommentarsichern(reinterpret_cast<Ptr>(block.data()), pos, f.kapazitaet, h);
        DisposeHandle(h);
        EXPECT_LE(pos, f.kapazitaet);
        EXPECT_TRUE(std::all_of(block.begin() + pos, block.end(), [](UInt8 v) { return v == 0xAA; }));
        const Bytes geschrieben(block.begin() + 1, block.begin() + pos);
        if (f.text == lang) {
            // A sub-block holds at most 255 bytes, so 600 characters are split into 255 + 255 +
            // 90, each part behind its length, and a zero closes the block.
            Bytes erwartet = {0x21, 0xFE, 255};
            erwartet.insert(erwartet.end(), 255, 'x');
            erwartet.push_back(255);
            erwartet.insert(erwartet.end(), 255, 'x');
            erwartet.push_back(90);
            erwartet.insert(erwartet.end(), 90, 'x');
            erwartet.push_back(0);
            EXPECT_EQ(geschrieben, erwartet);
        } else {
            EXPECT_EQ(geschrieben, f.erwartet);
        }
    }
    // A nil handle writes nothing.
    Bytes block(16, 0);
    SInt32 pos = 3;
    Gifkommentarsichern(reinterpret_cast<Ptr>(block.data()), pos, 16, nullptr);
    EXPECT_EQ(pos, 3);
}

// ---- Animations

TEST_F(GifWriter, AnimationOfAGifLikeDocument) {
    // Captures its start value by copy, so every frame gets a function of its own. The values stay
    // below 16, which makes the 40 and 50 used below a real change wherever they appear.
    const auto streifen = [](UInt32 basis) {
        return [basis](SInt32 x, SInt32 y) { return (basis + UInt32(x / 3) + UInt32(y)) % 16; };
    };
    // The first picture with a patch of 4 x 2 pixels at (5, 2).
    const auto geaendert = [&](SInt32 x, SInt32 y) {
        return x >= 5 && x < 9 && y >= 2 && y < 4 ? 40u : streifen(0)(x, y);
    };
    // Keeps that patch and adds one of 2 x 2 in the lower left corner, at (0, 10), so the
    // difference from the frame before is this corner alone.
    const auto nochmal = [&](SInt32 x, SInt32 y) { return x < 2 && y >= 10 ? 50u : geaendert(x, y); };
    for (SInt32 optimieren : {1, 0}) {
        SCOPED_TRACE("optimize " + std::to_string(optimieren));
        P().Savegifoptimizeframes = optimieren;
        P().Savegifminimize = 1;  // never applied to animations
        // Makes the writer print the rectangle of each change to the error output, which is
        // captured around the save.
        P().Miscverboseconsole = 1;
        Bildrec* b = Film(16, 12, {streifen(0), streifen(0), geaendert, nochmal, streifen(5)});
        b->Filmschleife = true;
        Frame(b, 4).Frametransparenz = true;
        Frame(b, 4).Frametransparenzindex = 7;
        testing::internal::CaptureStderr();
        const Bytes datei = Sichern(b, "film.gif");
        const std::string ausgabe = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ergebnis_);
        const Gifdatei d = Gelesen(datei);
        EXPECT_TRUE(d.schleife);
        EXPECT_EQ(d.packed, 0xF7);
        EXPECT_EQ(d.doppeltesteuerung, 0);
        ASSERT_EQ(d.bilder.size(), 5u);
        struct Erwartet {
            SInt32 links, oben, breite, hoehe;
            UInt8 packed;
        };
        // Identical frames give 1 x 1 at (0, 0); a change its rectangle. A
        // frame's disposal serves the frame after it: left in place below a
        // change, cleared below a widened frame (the last one: a transparent
        // pixel in its change), which needs the frame before it whole.
        const std::vector<Erwartet> erwartet =
            optimieren ? std::vector<Erwartet>{{0, 0, 16, 12, 0x04}, {0, 0, 1, 1, 0x04}, {5, 2, 4, 2, 0x04},
                                               {0, 0, 16, 12, 0x08}, {0, 0, 16, 12, 0x09}}
                       : std::vector<Erwartet>{{0, 0, 16, 12, 0x08}, {0, 0, 16, 12, 0x08}, {0, 0, 16, 12, 0x08},
                                               {0, 0, 16, 12, 0x08}, {0, 0, 16, 12, 0x09}};
        for (std::size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            const Gifbild& g = d.bilder[i];
            EXPECT_EQ(g.links, erwartet[i].links);
            EXPECT_EQ(g.oben, erwartet[i].oben);
            EXPECT_EQ(g.breite, erwartet[i].breite);
            EXPECT_EQ(g.hoehe, erwartet[i].hoehe);
            ASSERT_TRUE(g.mitsteuerung);
            EXPECT_EQ(g.steuerung.packed, erwartet[i].packed);
            EXPECT_EQ(g.steuerung.verzoegerung, 10 * SInt32(i + 1));
            // The frames share the image's palette, so the global table serves them all.
            EXPECT_EQ(g.lokalbits, 0);
        }
        EXPECT_EQ(d.bilder[4].steuerung.index, 7);
        if (optimieren) {
            EXPECT_NE(ausgabe.find("Rect with changed: 0,0,1,1\n"), std::string::npos) << ausgabe;
            EXPECT_NE(ausgabe.find("Rect with changed: 5,2,9,4\n"), std::string::npos) << ausgabe;
            // Right and bottom are exclusive, so the change found is 2 x 2. The frame is still
            // written at full size: its disposal clears only its own area, and frame 4, with its
            // transparent pixels, needs everything before it gone.
            EXPECT_NE(ausgabe.find("Rect with changed: 0,10,2,12\n"), std::string::npos) << ausgabe;
        }
        EXPECT_EQ(Werkzeugausgabe({"/usr/bin/identify", "-format", "%T,", Pfad("film.gif")}), "10,20,30,40,50,");
        // ImageMagick's composed frames are the frames' pictures, the
        // transparent pixels of the last one showing the cleared background.
        Bytes alle;
        for (SInt32 i = 0; i < 5; ++i) {
            // After -coalesce every frame is a full picture and can be compared with the frame's
            // own buffer. Index 7 counts as transparent in the last frame only; in the others it
            // is an ordinary colour.
            const Bytes f = Farben(Frame(b, i).Framegworld, b->Bildpalette, i == 4 ? 7 : -1);
            alle.insert(alle.end(), f.begin(), f.end());
        }
        EXPECT_TRUE(GleichePixel(Ohneklarfarbe(pvgraf::ConvertToRGBA(Pfad("film.gif"), {"-coalesce"})),
                                 Ohneklarfarbe(alle)));
        P().Miscverboseconsole = 0;
    }
}

TEST_F(GifWriter, FramesWithOwnPalettesAndTransparencyInTheChange) {
    P().Savegifoptimizeframes = 1;
    // A transparent pixel inside the changed area widens the frame.
    Bildrec* b = Film(8, 6, {[](SInt32 x, SInt32) { return UInt32(x); },
                             [](SInt32 x, SInt32 y) { return x == 2 && y == 2 ? 9u : UInt32(x); }});
    Frame(b, 1).Frametransparenz = true;
    Frame(b, 1).Frametransparenzindex = 9;
    Gifdatei d = Gelesen(Sichern(b, "klar.gif"));
    ASSERT_EQ(d.bilder.size(), 2u);
    EXPECT_EQ(d.bilder[1].breite, 8);
    // The change is the single pixel at (2, 2), but a transparent pixel cannot cover what was
    // there before. The frame is written whole and its area cleared afterwards.
    EXPECT_EQ(d.bilder[1].steuerung.packed, 0x09);

    // A frame with its own palette gets a local table, and no frame is cut.
    Bildrec* c = Film(8, 6, {[](SInt32 x, SInt32) { return UInt32(x); }, [](SInt32 x, SInt32) { return UInt32(x); },
                             [](SInt32 x, SInt32 y) { return UInt32(x + y); }});
    auto* eigene = reinterpret_cast<RGBColor*>(NewPtr(256 * sizeof(RGBColor)));
    // Differs from the test palette from the start, entry 0 being (255, 0, 0) instead of (0, 11,
    // 255), so a frame shown with the wrong table is noticed.
    for (int i = 0; i < 256; ++i) eigene[i] = Rgb8(255 - i, i, (i * 91) & 255);
    Frame(c, 2).Framepalette = eigene;
    Frame(c, 2).Frameeigenefarbtabelle = true;
    d = Gelesen(Sichern(c, "eigen.gif"));
    ASSERT_EQ(d.bilder.size(), 3u);
    // Frame 1 equals frame 0 and would shrink to 1 x 1 in an animation with one palette. Here it
    // keeps its full width because another frame has a palette of its own.
    EXPECT_EQ(d.bilder[1].breite, 8);
    EXPECT_EQ(d.bilder[1].lokalbits, 0);
    EXPECT_EQ(d.bilder[2].lokalbits, 8);
    EXPECT_EQ(d.bilder[2].steuerung.packed, 0x08);
    Bytes alle = Farben(Frame(c, 0).Framegworld, c->Bildpalette);
    Bytes f = Farben(Frame(c, 1).Framegworld, c->Bildpalette);
    alle.insert(alle.end(), f.begin(), f.end());
    f = Farben(Frame(c, 2).Framegworld, eigene);
    alle.insert(alle.end(), f.begin(), f.end());
    EXPECT_TRUE(GleichePixel(pvgraf::ConvertToRGBA(Pfad("eigen.gif"), {"-coalesce"}), alle));
    // The image's palette is its own again.
    RGBColor p[256];
    Testpalette(p);
    EXPECT_EQ(std::memcmp(p, c->Bildpalette, sizeof p), 0);
}

// Turns and mirrors of the whole image take every frame along, the smaller
// frames to their turned place: the saved animation is ImageMagick's turn of
// the one saved before, frame by frame.
TEST_F(GifWriter, TurnsAndMirrorsTakeEveryFrameAlong) {
    struct Fall {
        const char* name;
        std::vector<std::string> imagemagick;
        std::string rahmen;  // identify's sizes and places of the saved frames
        std::function<void(Bildrec*)> tun;
    };
    // Each entry of `rahmen` gives the frame's size, then the canvas with the frame's place. The
    // small frame covers x 3 to 9 and y 2 to 6 of 16 x 12. Turned left it starts at x = 2 and y =
    // 16 - 9 = 7; turned right at x = 12 - 6 = 6 and y = 3.
    const std::vector<Fall> faelle{
        {"left", {"-rotate", "-90"}, "12 16 12x16+0+0,12 16 12x16+0+0,4 6 12x16+2+7,", [](Bildrec* b) { ASSERT_TRUE(Drehenum90grad(b, false, false, 1, false)); }},
        {"right", {"-rotate", "90"}, "12 16 12x16+0+0,12 16 12x16+0+0,4 6 12x16+6+3,",
         [](Bildrec* b) {
             // A turn to the right is made of a turn to the left and both mirrors, which together
             // are a half turn.
             ASSERT_TRUE(Drehenum90grad(b, false, false, 1, false));
             Spiegelnanderxachse(b, false, 1, false);
             Spiegelnanderyachse(b, false, 1, false);
         }},
        {"top to bottom", {"-flip"}, "16 12 16x12+0+0,16 12 16x12+0+0,6 4 16x12+3+6,", [](Bildrec* b) { Spiegelnanderxachse(b, false, 1, false); }},
        {"left to right", {"-flop"}, "16 12 16x12+0+0,16 12 16x12+0+0,6 4 16x12+7+2,", [](Bildrec* b) { Spiegelnanderyachse(b, false, 1, false); }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bildrec* b = Film(16, 12,
                          {[](SInt32 x, SInt32 y) { return UInt32(x + y) % 16; },
                           [](SInt32 x, SInt32) { return x < 4 ? 20u : 21u; },
                           [](SInt32, SInt32 y) { return y < 3 ? 30u : 31u; }});
        // The last frame covers only a 6 x 4 part, 3 from the left and 2 from the top.
        Filmframeeintrag& klein = Frame(b, 2);
        // The frame owns its buffer, so the old one is released before the smaller one takes its
        // place.
        PrvDisposeGWorld(&klein.Framegworld);
        klein.Framegworld = Pixelmachen(8, 6, 4, [](SInt32 x, SInt32 y) { return UInt32(40 + x + 6 * y); });
        // Left, top, right and bottom, the last two exclusive. The rectangle has to fit the new
        // buffer: 9 - 3 = 6 wide and 6 - 2 = 4 high.
        PrvSetLongRect(&klein.Framerect, 3, 2, 9, 6);
        ASSERT_FALSE(Sichern(b, "vorher.gif").empty());
        const auto undomode = G_origingParameterPtr->Undomode;
        G_origingParameterPtr->Undomode = 1;
        // Must come before the turn, since the undo level has to hold the frames as they are now.
        Bildretten(b, 11, kUndoinhaltpixelgeometrie, false);
        f.tun(b);
        ASSERT_FALSE(Sichern(b, "nachher.gif").empty());
        // Undo gives every frame back as it was, Redo the turned ones.
        Aktbildundo(b);
        ASSERT_FALSE(Sichern(b, "zurueck.gif").empty());
        EXPECT_EQ(Werkzeugausgabe({"/usr/bin/identify", "-format", "%w %h %g,", Pfad("zurueck.gif")}),
                  "16 12 16x12+0+0,16 12 16x12+0+0,6 4 16x12+3+2,");
        EXPECT_TRUE(GleichePixel(pvgraf::ConvertToRGBA(Pfad("zurueck.gif"), {"-coalesce"}),
                                 pvgraf::ConvertToRGBA(Pfad("vorher.gif"), {"-coalesce"})));
        // Leads forward again from the state just restored, so it must follow the undo. The result
        // is compared with the file saved right after the turn.
        Aktbildredo(b);
        ASSERT_FALSE(Sichern(b, "wieder.gif").empty());
        EXPECT_EQ(Werkzeugausgabe({"/usr/bin/identify", "-format", "%w %h %g,", Pfad("wieder.gif")}), f.rahmen);
        EXPECT_TRUE(GleichePixel(pvgraf::ConvertToRGBA(Pfad("wieder.gif"), {"-coalesce"}),
                                 pvgraf::ConvertToRGBA(Pfad("nachher.gif"), {"-coalesce"})));
        Undofreecomplete(b);
        G_origingParameterPtr->Undomode = undomode;
        // The order matters: -coalesce first fills every frame up to the whole canvas, and the
        // turn then moves complete pictures. The small frame's place is thus turned along with its
        // pixels.
        std::vector<std::string> gedreht{"-coalesce"};
        gedreht.insert(gedreht.end(), f.imagemagick.begin(), f.imagemagick.end());
        EXPECT_EQ(Werkzeugausgabe({"/usr/bin/identify", "-format", "%w %h %g,", Pfad("nachher.gif")}), f.rahmen);
        EXPECT_TRUE(GleichePixel(pvgraf::ConvertToRGBA(Pfad("nachher.gif"), {"-coalesce"}),
                                 pvgraf::ConvertToRGBA(Pfad("vorher.gif"), gedreht)));
    }
}

// Scaling an animation with "scale all frames" on keeps in its undo level
// the frames as they were: Undo gives back the animation saved before,
// Redo the scaled one.
TEST_F(GifWriter, UndoOfAScaledAnimationGivesItsFramesBack) {
    // Neighbouring frames differ by 1 at every pixel, so mixing up frames after Undo or Redo would
    // show.
    const auto muster = [](UInt32 basis) {
        return [basis](SInt32 x, SInt32 y) { return (basis + UInt32(x) + 3 * UInt32(y)) % 16; };
    };
    Bildrec* b = Film(16, 12, {muster(0), muster(1), muster(2)});
    ASSERT_FALSE(Sichern(b, "vorher.gif").empty());
    const auto undomode = G_origingParameterPtr->Undomode;
    G_origingParameterPtr->Undomode = 1;
    // Both factors are 0.5, so 16 x 12 becomes 8 x 6. Bildretten is not called here: the undo
    // level used below comes from the scaling itself.
    ASSERT_EQ(Doskalemovie(b, 0.5, 0.5, 0, 0, false, true, 1, 0, nullptr), noErr);
    ASSERT_FALSE(Sichern(b, "halb.gif").empty());
    EXPECT_EQ(Werkzeugausgabe({"/usr/bin/identify", "-format", "%w %h %g,", Pfad("halb.gif")}),
              "8 6 8x6+0+0,8 6 8x6+0+0,8 6 8x6+0+0,");
    Aktbildundo(b);
    ASSERT_FALSE(Sichern(b, "zurueck.gif").empty());
    EXPECT_EQ(Werkzeugausgabe({"/usr/bin/identify", "-format", "%w %h %g,", Pfad("zurueck.gif")}),
              "16 12 16x12+0+0,16 12 16x12+0+0,16 12 16x12+0+0,");
    EXPECT_TRUE(GleichePixel(pvgraf::ConvertToRGBA(Pfad("zurueck.gif"), {"-coalesce"}),
                             pvgraf::ConvertToRGBA(Pfad("vorher.gif"), {"-coalesce"})));
    Aktbildredo(b);
    ASSERT_FALSE(Sichern(b, "wieder.gif").empty());
    EXPECT_TRUE(GleichePixel(pvgraf::ConvertToRGBA(Pfad("wieder.gif"), {"-coalesce"}),
                             pvgraf::ConvertToRGBA(Pfad("halb.gif"), {"-coalesce"})));
    Undofreecomplete(b);
    G_origingParameterPtr->Undomode = undomode;
}

// Frames larger than the image (the shown picture scaled to half with
// "scale all frames" off) are written as far as the image goes, so that
// every frame lies inside the logical screen, as other readers expect.
TEST_F(GifWriter, FramesReachingPastTheImageAreCutToIt) {
    for (SInt32 optimieren : {0, 1}) {
        SCOPED_TRACE("optimize " + std::to_string(optimieren));
        P().Savegifoptimizeframes = optimieren;
        const auto muster = [](UInt32 basis) {
            return [basis](SInt32 x, SInt32 y) { return (basis + UInt32(x) + 3 * UInt32(y)) % 16; };
        };
        Bildrec* b = Film(16, 12, {muster(0), muster(1), muster(2)});
        // The picture is 8 x 6 now; the frames after it are still 16 x 12.
        PrvDisposeGWorld(&b->Bildgworld);
        b->Bildgworld = Pixelmachen(8, 8, 6, muster(0));
        b->Bildbreite = 8;
        b->Bildhoehe = 6;
        // Frame 0 has a buffer apart from the picture's, so it has to be replaced too, together
        // with its rectangle.
        PrvDisposeGWorld(&Frame(b, 0).Framegworld);
        Frame(b, 0).Framegworld = Pixelmachen(8, 8, 6, muster(0));
        PrvSetLongRect(&Frame(b, 0).Framerect, 0, 0, 8, 6);
        ASSERT_FALSE(Sichern(b, "halb.gif").empty());
        EXPECT_EQ(Werkzeugausgabe({"/usr/bin/identify", "-format", "%w %h %g,", Pfad("halb.gif")}),
                  "8 6 8x6+0+0,8 6 8x6+0+0,8 6 8x6+0+0,");
        // Each frame shows its own top-left 8 x 6 pixels.
        Bytes alle;
        for (SInt32 i = 0; i < 3; ++i) {
            // Made from the same function as the large frame and therefore equal to its top left
            // part, pixel for pixel. A frame scaled down instead of cut would differ.
            GWorldPtr teil = Pixelmachen(8, 8, 6, muster(UInt32(i)));
            const Bytes f = Farben(teil, b->Bildpalette);
            PrvDisposeGWorld(&teil);
            alle.insert(alle.end(), f.begin(), f.end());
        }
        EXPECT_TRUE(GleichePixel(pvgraf::ConvertToRGBA(Pfad("halb.gif"), {"-coalesce"}), alle));
    }
}

TEST_F(GifWriter, OtherAnimationKindsSaveTheCurrentPicture) {
    // Kind, mode, single-frame flag; whether message 73 comes.
    struct Fall {
        // Four characters and the terminator.
        char art[5];
        SInt32 modus;
        bool einzelbild;
        bool meldung;
    };
    // An animation of another kind is reduced to its current picture, and the message says so only
    // in mode 0 without the single-frame flag. With that flag the caller asked for one picture,
    // and a GIF animation then gives one image too, without a message.
    for (const Fall& f : {Fall{"FLI ", 0, false, true}, Fall{"FLI ", 0, true, false}, Fall{"FLI ", 1, false, false},
                          Fall{"GIFf", 0, true, false}}) {
        SCOPED_TRACE(std::string(f.art) + " mode " + std::to_string(f.modus));
        Bildrec* b = Film(6, 4, {[](SInt32 x, SInt32) { return UInt32(x); }, [](SInt32, SInt32 y) { return UInt32(y); }});
        b->Filmtyp = FourCC(f.art);
        b->Dateispec.name = Str63("anim.fli");
        const Gifdatei d = Gelesen(Sichern(b, "eins.gif", true, f.einzelbild, false, f.modus));
        EXPECT_EQ(d.bilder.size(), 1u);
        EXPECT_EQ(!meldung_.empty(), f.meldung) << meldung_;
        if (f.meldung) {
            // The message names the document's own file, not the one being written.
            EXPECT_EQ(meldung_, pvtest::Message(73, "anim.fli"));
        }
    }
}

TEST_F(GifWriter, AnimationStartAndAppendedFrames) {
    P().Savegifcreateanimation = 1;
    P().Savegifanimationdelay = 250;
    P().Savegifanimationloop = 1;
    P().Savegifanimationsettransparent = 1;
    P().Savegifanimationtransparentindex = 5;
    RGBColor gemeinsam[256] = {};
    // Has to be set before the first save, which stores the start image's palette here. The frames
    // added later are compared with it to decide whether they need a local table.
    G_gifpaletteptr = gemeinsam;

    Bildrec* start = Bild(8, 20, 10, [](SInt32 x, SInt32 y) { return UInt32(x * 10 + y) % 256; });
    start->Transparenzaktiv = true;  // one control extension only: the animation's
    start->Transparenzindex = 1;
    ASSERT_FALSE(Sichern(start, "anim.gif", true, false, true).empty());
    EXPECT_EQ(std::memcmp(gemeinsam, start->Bildpalette, sizeof gemeinsam), 0);

    // The same palette: no local table; another one: a local table; centred.
    Bildrec* gleich = Bild(8, 20, 10, [](SInt32 x, SInt32 y) { return UInt32(x + y * 20) % 256; });
    EXPECT_TRUE(Gifanimationhinzufuegen(gleich, Ziel("anim.gif"), true, 1, 20, 10));
    P().Savegifcenter = 1;
    Bildrec* anders = Bild(4, 6, 4, [](SInt32 x, SInt32 y) { return UInt32(x + y) % 16; });
    for (int i = 0; i < 16; ++i) anders->Bildpalette[i] = Rgb8(i * 16, 255 - i * 16, 128);
    EXPECT_TRUE(Gifanimationhinzufuegen(anders, Ziel("anim.gif"), true, 1, 20, 10));

    // Reading the file as a whole also shows that the trailer moved: an old one left between the
    // frames would end the walk too early and make it fail.
    const Gifdatei d = Gelesen(pvgraf::ReadBytes(Pfad("anim.gif")));
    EXPECT_TRUE(d.schleife);
    EXPECT_EQ(d.doppeltesteuerung, 0);
    ASSERT_EQ(d.bilder.size(), 3u);
    for (const Gifbild& g : d.bilder) {
        ASSERT_TRUE(g.mitsteuerung);
        // Flags, delay and index come from the animation settings for all three frames. The start
        // image's own transparent index 1 must not appear.
        EXPECT_EQ(g.steuerung.packed, 0x09);
        EXPECT_EQ(g.steuerung.verzoegerung, 25);
        EXPECT_EQ(g.steuerung.index, 5);
    }
    EXPECT_EQ(d.bilder[1].lokalbits, 0);
    // An image of 4 bits brings 16 colours that differ from the shared palette, so its local table
    // has 4 bits.
    EXPECT_EQ(d.bilder[2].lokalbits, 4);
    // Centred on the 20 x 10 canvas: (20 - 6) / 2 = 7 from the left and (10 - 4) / 2 = 3 from the
    // top.
    EXPECT_EQ(d.bilder[2].links, 7);
    EXPECT_EQ(d.bilder[2].oben, 3);
    const Bytes erstes = pvgraf::ConvertToRGBA(Pfad("anim.gif[0]"));
    EXPECT_TRUE(GleichePixel(Ohneklarfarbe(erstes), Ohneklarfarbe(Farben(start->Bildgworld, start->Bildpalette, 5))));
    const Bytes zweites = pvgraf::ConvertToRGBA(Pfad("anim.gif[1]"));
    EXPECT_TRUE(GleichePixel(Ohneklarfarbe(zweites), Ohneklarfarbe(Farben(gleich->Bildgworld, gleich->Bildpalette, 5))));
    // The number in brackets picks one frame without composing it, so this one comes as 6 x 4
    // pixels, the size of its own buffer.
    const Bytes drittes = pvgraf::ConvertToRGBA(Pfad("anim.gif[2]"));
    EXPECT_TRUE(GleichePixel(Ohneklarfarbe(drittes), Ohneklarfarbe(Farben(anders->Bildgworld, anders->Bildpalette, 5))));

    // A file that is no finished GIF is left alone.
    FileSandbox::Write(Pfad("kein.gif"), "GIF89a but cut");
    // The text starts with a valid signature but has no trailer, so the signature alone must not
    // be enough to append. A file that is missing is not created either.
    EXPECT_FALSE(Gifanimationhinzufuegen(gleich, Ziel("kein.gif"), true, 1, 20, 10));
    EXPECT_EQ(FileSandbox::Read(Pfad("kein.gif")), "GIF89a but cut");
    EXPECT_FALSE(Gifanimationhinzufuegen(gleich, Ziel("fehlt.gif"), true, 1, 20, 10));
    EXPECT_FALSE(FileSandbox::Exists(Pfad("fehlt.gif")));
}

// ---- The compressed variant

TEST_F(GifWriter, CompressedVariantReadsBack) {
    for (SInt32 tiefe : {1, 4, 8}) {
        SCOPED_TRACE(std::to_string(tiefe) + " bits");
        // Only the 4-bit case is interlaced; the other two cover rows in their natural order.
        P().Savegifinterlace = tiefe == 4;
        const UInt32 n = 1u << tiefe;
        Bildrec* b = Bild(tiefe, 21, 13, [&](SInt32 x, SInt32 y) { return UInt32(x * 3 + y * 5) % n; });
        const Bytes datei = Sichern(b, "bild.jif", false);
        const Gifdatei d = Gelesen(datei);
        EXPECT_EQ(d.signatur, "JIF99a");
        EXPECT_EQ(d.packed, 0xF0 | (tiefe - 1));
        ASSERT_EQ(d.bilder.size(), 1u);
        // The byte is the depth itself here, without the lower limit of 2 that LZW has: 1 bit
        // gives 1.
        EXPECT_EQ(d.bilder[0].codegroesse, tiefe);
        EXPECT_EQ(d.bilder[0].interlaced, tiefe == 4);

        // The data is one zlib stream of the pixels as one bit stream.
        const std::size_t bytes = (21 * 13 * std::size_t(tiefe) + 7) / 8;
        // The spare byte lets a stream that is one byte too long show in `laenge`; a longer one
        // fails with Z_BUF_ERROR.
        Bytes roh(bytes + 1);
        uLongf laenge = uLongf(roh.size());
        ASSERT_EQ(uncompress(roh.data(), &laenge, d.bilder[0].daten.data(), uLong(d.bilder[0].daten.size())), Z_OK);
        ASSERT_EQ(laenge, bytes);
        // Interlaced rows come in the order of the four passes.
        static const SInt32 kVerschraenkt[13] = {0, 8, 4, 12, 2, 6, 10, 1, 3, 5, 7, 9, 11};
        for (SInt32 i = 0; i < 13; ++i) {
            const SInt32 y = tiefe == 4 ? kVerschraenkt[i] : i;
            // The data is read as one long row, so pixel x of the i-th stored row is number i * 21
            // + x.
            for (SInt32 x = 0; x < 21; ++x)
                ASSERT_EQ(pvtest::Zeilenwert(roh.data(), tiefe, i * 21 + x), pvtest::Rohwert(b->Bildgworld, x, y))
                    << x << "," << y;
        }

        // Our reader opens it with the same pixels.
        pvtest::Dateiblock block(datei);
        Bildrec* gelesen = nullptr;
        Initbildptr(gelesen);
        pvtest::Messages meldungen;
        const bool ok = Gifauspacken(gelesen, block.block, block.laenge, Str255("bild.jif"), 1, nullptr, false, 0, 0);
        EXPECT_TRUE(ok) << meldungen.Text();
        if (ok) {
            EXPECT_TRUE(GleichePixel(Farben(gelesen->Bildgworld, gelesen->Bildpalette), Farben(b->Bildgworld, b->Bildpalette)));
        }
        // Releases this document by hand, whether or not the reader succeeded, as it was not made
        // through Bild.
        Fensterinhaltloeschen(gelesen);
    }
}

// ---- Failed saves

TEST_F(GifWriter, AFailedSaveLeavesTheOldFile) {
    Bildrec* b = Bild(8, 120, 90, [](SInt32 x, SInt32 y) { return UInt32(x * y + x) % 256; });
    const std::string alt = "old contents";
    // Writes that fail part way, and every allocation failing in turn.
    for (SInt64 bytes : {SInt64(0), SInt64(10), SInt64(800), SInt64(3000)}) {
        SCOPED_TRACE("write fails after " + std::to_string(bytes));
        FileSandbox::Write(Pfad("keep.gif"), alt);
        pv::files::InjectWriteFailureAfter(bytes);
        EXPECT_TRUE(Sichern(b, "keep.gif").empty());
        pv::files::ClearWriteFailureInjection();
        EXPECT_EQ(FileSandbox::Read(Pfad("keep.gif")), alt);
        // The listing shows that nothing else, such as a half-written file, stays behind in the
        // folder.
        EXPECT_EQ(FileSandbox::List(box_.Path("work")), std::vector<std::string>{"keep.gif"});
    }
    bool geschrieben = false;
    // Lets one more allocation succeed in each round, so the failure moves through the whole save
    // until one gets through. The limit of 40 ends the loop if that never happens, and the check
    // after it then reports it.
    for (int erfolge = 0; erfolge < 40 && !geschrieben; ++erfolge) {
        SCOPED_TRACE("allocation fails after " + std::to_string(erfolge));
        pv::memory::InjectAllocationFailureAfter(erfolge);
        Sichern(b, "keep.gif");
        pv::memory::ClearFailureInjection();
        geschrieben = ergebnis_;
        if (!geschrieben) {
            EXPECT_EQ(FileSandbox::Read(Pfad("keep.gif")), alt);
            EXPECT_EQ(FileSandbox::List(box_.Path("work")), std::vector<std::string>{"keep.gif"});
        }
    }
    EXPECT_TRUE(geschrieben);

    // Appending a frame that cannot be written leaves the animation as it was.
    const Bytes vorher = pvgraf::ReadBytes(Pfad("keep.gif"));
    // Enough for the bytes of the old animation and 20 more, so the failure is aimed at the new
    // frame and not at what was there before. The file from the last, successful round above
    // serves as the animation.
    pv::files::InjectWriteFailureAfter(SInt64(vorher.size()) + 20);
    {
        pvtest::Messages meldungen;
        EXPECT_FALSE(Gifanimationhinzufuegen(b, Ziel("keep.gif"), true, 1, 120, 90));
    }
    pv::files::ClearWriteFailureInjection();
    EXPECT_EQ(pvgraf::ReadBytes(Pfad("keep.gif")), vorher);
    EXPECT_EQ(FileSandbox::List(box_.Path("work")), std::vector<std::string>{"keep.gif"});
}

// Uses the fixture with the dialog engine instead of GifWriter, so the test sets up its folder and
// releases its document itself.
class GifWriterCancel : public pvtest::DialogEngineTest {
protected:
    FileSandbox box_;
};

TEST_F(GifWriterCancel, StopInTheProgressDialogLeavesTheOldFile) {
    const std::string pfad = box_.Path("work/keep.gif");
    FileSandbox::Write(pfad, "old contents");
    Bildrec* b = nullptr;
    Initbildptr(b);
    Testpalette(b->Bildpalette);
    b->Bildgworld = Pixelmachen(8, 64, 200, [](SInt32 x, SInt32 y) { return UInt32(x ^ y); });
    Prozentdialogrec* prozent = Infodialogzeichnen(1, Str255("Saving"), Str255("keep.gif"), kProzentmodusnormal);
    ASSERT_NE(prozent, nullptr);
    // The dialog opens only after a delay. Moving its start back beyond that delay makes the next
    // drawing call open it at once.
    prozent->starttick -= kProzentverzoegerung + 1;
    Prozentbalkenzeichnen(prozent, true);
    ASSERT_TRUE(prozent->dialogoffen);
    bool abgebrochen = false;
    Prozentzahlsetzenmitabbrechen(prozent, 1, true, abgebrochen);
    // The click comes before the save begins, so the writer meets the request to stop while it
    // reports its progress through `prozent`.
    pv::ui::driver::ClickDialogItem(prozent->dialog, kProzentitemstop);

    EXPECT_FALSE(Gifeinpacken(b, b->Bildgworld, 64, 200, FileSandbox::Spec(pfad), false, false, true, 0, prozent));
    // Released only after the writer has returned, since the writer was given this record to work
    // with.
    Infodialogloeschen(prozent);
    Fensterinhaltloeschen(b);
    EXPECT_EQ(FileSandbox::Read(pfad), "old contents");
    EXPECT_EQ(FileSandbox::List(box_.Path("work")), std::vector<std::string>{"keep.gif"});
}

}  // namespace
