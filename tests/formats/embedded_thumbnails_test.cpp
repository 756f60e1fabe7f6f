// Embedded thumbnails and file previews: the EXIF thumbnail extracted and
// opened as exiftool gives it, the XMP thumbnails decoded from their base64
// text and opened, and the previews of JPEG (EXIF thumbnail or the whole
// picture), CAM and camera raw files drawn into an offscreen port.
#include "formats/tiffjpeg/EmbeddedThumbnails.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvPackage.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/NewImage.h"
#include "foundation/dialog_test_support.h"
#include "foundation/file_sandbox.h"
#include "metadata/Exif.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "reader_messages.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtool::Ausfuehren;
using pvtool::kConvert;
using pvtool::Lesen;
using pvtool::Vorhanden;

const char* const kExiftool = "/usr/bin/exiftool";
const char* const kDjpeg = "/usr/bin/djpeg";

// Takes the left side by value and appends to that copy, so neither operand changes and longer
// chains of parts can be written as one sum.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Gives one unbroken line; the XMP test cuts it up itself to place its own kinds of line ends.
std::string Base64(const Bytes& d) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    for (std::size_t i = 0; i < d.size(); i += 3) {
        const UInt32 v = UInt32(d[i]) << 16 | (i + 1 < d.size() ? UInt32(d[i + 1]) << 8 : 0) |
                         (i + 2 < d.size() ? UInt32(d[i + 2]) : 0);
        // The value has at most 24 bits, so 18 places down leave 0 to 63 and no mask is needed.
        s += a[v >> 18];
        s += a[(v >> 12) & 63];
        s += i + 1 < d.size() ? a[(v >> 6) & 63] : '=';
        s += i + 2 < d.size() ? a[v & 63] : '=';
    }
    return s;
}

// The red, green and blue of the 32-bit pixel.
UInt32 Farbe(GWorldPtr gw, SInt32 x, SInt32 y) {
    // The pixels stay locked until the function returns, because the address is used for as long.
    pv::bridges::GWorldLock sperre(gw);
    // Rows are stepped by the port's own row bytes, which may be more than 4 times the width. Byte
    // 0 of a pixel is alpha and is left out of the result.
    const auto* z = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::ptrdiff_t(PrvGetRowBytes(gw)) * y + 4 * x;
    return UInt32(z[1]) << 16 | UInt32(z[2]) << 8 | z[3];
}
// Compares channel by channel, since JPEG coding and scaling shift each a little. A difference in
// one channel alone is enough to fail.
bool Nahe(UInt32 a, UInt32 b, int toleranz = 12) {
    for (int s : {16, 8, 0})
        if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > toleranz) return false;
    return true;
}

// Shared setup for tests that open windows and draw previews. It sets the preferences the readers
// look at, empties the picture list for the test, and puts the preferences, the list and the
// current port back afterwards.
class Thumbnails : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        if (!Vorhanden(kConvert) || !Vorhanden(kExiftool) || !Vorhanden(kDjpeg))
            GTEST_SKIP() << "ImageMagick, exiftool or djpeg is not installed";
        // Copied before the settings below are changed; TearDown writes this copy back.
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Miscverboseconsole = 0;
        p.Opendisplaykind = 1;
        p.Showonlyonewindow = 0;
        p.Openaskforuntitled = 0;
        p.Displayusezoomeffect = 0;
        // With this at 0 Jpegexifpreviewausgeben returns false, as the JPEG preview test checks.
        p.Openexifscanthumbnail = 1;
        p.Openphotorawusetoolbox = 0;
        p.Openrotateuponexif = 1;
        // The pictures already in the list are set aside, so whatever hangs there later was opened
        // by the test itself. Several tests count the list or expect it empty.
        kopf_ = G_anfbildptr->Naechstes;
        G_anfbildptr->Naechstes = nullptr;
        ordner_ = box_.Path("work");
    }
    void TearDown() override {
        // Takes the first picture off the list each time round, so the list shrinks even where a
        // record has no window.
        while (Bildrec* b = G_anfbildptr->Naechstes) {
            G_anfbildptr->Naechstes = b->Naechstes;
            b->Naechstes = nullptr;
            if (b->Bildfenster) {
                // Marked as unchanged, so there is nothing to save when the window is closed.
                b->Bildveraendert = false;
                bool abgelehnt = false;
                // Hung back in at the front before its window is closed. The loop can only end if
                // Fenster_loeschen takes it out again.
                b->Naechstes = G_anfbildptr->Naechstes;
                G_anfbildptr->Naechstes = b;
                Fenster_loeschen(b, abgelehnt);
            } else {
                // Without a window the record is already off the list, so its mark is cleared and
                // its contents are released directly.
                b->Inbildliste = false;
                Fensterinhaltloeschen(b);
            }
        }
        G_anfbildptr->Naechstes = kopf_;
        // Records that the tests made themselves are released here. They must not also stand in
        // the list, or they would be released twice.
        for (Bildrec* b : bilder_) Fensterinhaltloeschen(b);
        if (port_) {
            // The earlier port is made current first, so that the port being disposed of is not
            // the one in use.
            SetGWorld(altport_, altgeraet_);
            PrvDisposeGWorld(&port_);
        }
        // A skipped test never filled saved_; writing it back would replace the real settings with
        // an empty record.
        if (!IsSkipped()) *G_origingParameterPtr = saved_;
        DialogEngineTest::TearDown();
    }

    std::string Pfad(const std::string& name) const { return (ordner_ / name).string(); }

    // A JPEG made by ImageMagick with a thumbnail of one colour added by
    // exiftool (as its EXIF thumbnail, or as an XMP thumbnail).
    fs::path Mitvorschau(const std::string& name, const char* farbe, const std::string& tag = "ThumbnailImage",
                         const std::vector<std::string>& mehr = {}) {
        // The picture is 80 x 60 in red and the thumbnail 16 x 12 in the given colour, so both
        // size and colour show which of the two was used.
        const std::string bild = Pfad(name), vorschau = Pfad("vorschau.jpg");
        EXPECT_TRUE(Ausfuehren({kConvert, "-size", "80x60", "xc:#C81E1E", bild}));
        EXPECT_TRUE(Ausfuehren({kConvert, "-size", "16x12", std::string("xc:") + farbe, vorschau}));
        // The <= form makes exiftool read the tag's value from the thumbnail file. Further options
        // go in before the picture's name.
        std::vector<std::string> argv{kExiftool, "-q", "-overwrite_original", "-" + tag + "<=" + vorschau};
        argv.insert(argv.end(), mehr.begin(), mehr.end());
        argv.push_back(bild);
        EXPECT_TRUE(Ausfuehren(argv));
        return bild;
    }
    Bytes Exiftoolbytes(const fs::path& datei, const std::string& tag) {
        // The tag arrives as raw bytes. The string is copied by its iterators, so zero bytes in
        // the JPEG do not cut it short.
        std::string aus;
        EXPECT_TRUE(Ausfuehren({kExiftool, "-b", "-" + tag, datei.string()}, &aus));
        return Bytes(aus.begin(), aus.end());
    }

    // The file read with its metadata, as the open routine reads it.
    Bildrec* Oeffnen(const fs::path& datei) {
        const Bytes daten = Lesen(datei);
        // The block lasts only for this function, while the callers go on to use the record's
        // Exifdaten and Xmphdl.
        pvtest::Dateiblock block(daten);
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        // Registered before the read, so TearDown releases the record even when reading fails.
        bilder_.push_back(b);
        EXPECT_TRUE(Jfifauspacken(b, block.block, block.laenge, pvtest::FileSandbox::Spec(datei.string()),
                                  FourCC("JPEG"), false, true, 0, 1, nullptr, false, 0, 0));
        return b;
    }

    // Matches the beginning of the title only, so anything a window adds after the name does not
    // matter.
    static std::vector<Bildrec*> Fenster(const std::string& name) {
        std::vector<Bildrec*> r;
        for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes)
            if (b->Dateispec.name.str().rfind(name, 0) == 0) r.push_back(b);
        return r;
    }

    // A white 120 x 100 offscreen port made current.
    GWorldPtr Port(SInt16 breite = 120, SInt16 hoehe = 100) {
        // Only the first call remembers the outer port; on a second call the current port is
        // already the test's own.
        if (!port_) GetGWorld(&altport_, &altgeraet_);
        PrvDisposeGWorld(&port_);
        EXPECT_EQ(PrvNewGWorld(&port_, breite, hoehe, 32, nullptr), 0);
        SetGWorld(port_, nullptr);
        // A Rect is top, left, bottom, right, so the height comes before the width. The frequent
        // {10, 10, 90, 110} is 100 wide and 80 high, with its middle at x = 60, y = 50.
        const Rect r{0, 0, hoehe, breite};
        BackColor(whiteColor);
        EraseRect(&r);
        return port_;
    }

    pvtest::FileSandbox box_;
    fs::path ordner_;
    Parameterrec saved_{};
    // The list as it was before the test, put back in TearDown.
    Bildrec* kopf_ = nullptr;
    // Records owned by the fixture and not by a window.
    std::vector<Bildrec*> bilder_;
    GWorldPtr port_ = nullptr;
    // The port and device that were current before the first call of Port.
    CGrafPtr altport_ = nullptr;
    GDHandle altgeraet_ = nullptr;
};

TEST_F(Thumbnails, ExifThumbnailIsExtractedAndOpenedAsExiftoolGivesIt) {
    const fs::path a = Mitvorschau("photo.jpeg", "#1E50DC");
    const Bytes erwartet = Exiftoolbytes(a, "ThumbnailImage");
    // Guards against an empty answer from exiftool, which would make the comparisons below
    // meaningless.
    ASSERT_GT(erwartet.size(), 100u);

    const std::string ziel = Pfad("out");
    pvtest::FileSandbox::Mkdir(ziel);
    // The last part of this path is only a placeholder: the folder counts, and the file name comes
    // from the picture.
    const FSSpec zielordner = pvtest::FileSandbox::Spec(ziel + "/x");
    ASSERT_TRUE(Extractexifjpeg(pvtest::FileSandbox::Spec(a.string()), zielordner));
    // The extension .jpeg is replaced by .jpg, not added to.
    EXPECT_EQ(pvtest::FileSandbox::List(ziel), std::vector<std::string>{"photo.jpg"});
    EXPECT_EQ(Lesen(ziel + "/photo.jpg"), erwartet);

    // An existing file of the name is kept; a file without thumbnail and a
    // long UTF-8 name (with no extension) follow the same rules.
    pvtest::FileSandbox::Write(ziel + "/photo.jpg", "kept");
    // The file in the way now holds other text, so the next line can tell a refusal from a
    // rewrite.
    EXPECT_FALSE(Extractexifjpeg(pvtest::FileSandbox::Spec(a.string()), zielordner));
    EXPECT_EQ(pvtest::FileSandbox::Read(ziel + "/photo.jpg"), "kept");
    // 164 characters, or 169 bytes in UTF-8, are far more than a Str63 name holds, yet with .jpg
    // added the name still fits the usual limit of 255 bytes.
    const std::string lang = "Überlänge " + std::string(150, 'x') + " éèê";
    fs::copy_file(a, Pfad(lang));
    EXPECT_TRUE(Extractexifjpeg(pvtest::FileSandbox::Spec(Pfad(lang)), zielordner));
    EXPECT_EQ(Lesen(ziel + "/" + lang + ".jpg"), erwartet);
    ASSERT_TRUE(Ausfuehren({kConvert, "-size", "8x8", "xc:red", Pfad("plain.png")}));
    EXPECT_FALSE(Extractexifjpeg(pvtest::FileSandbox::Spec(Pfad("plain.png")), zielordner));
    // The two are photo.jpg and the long name; the refused PNG must not leave an empty or partial
    // file behind.
    EXPECT_EQ(pvtest::FileSandbox::List(ziel).size(), 2u) << "no leftovers";

    // Opened as a window: the pixels of djpeg's decode of those bytes.
    Bildrec* b = Oeffnen(a);
    ASSERT_NE(b->Exifdaten, nullptr);
    Showexifthumbail(b);
    const std::vector<Bildrec*> fenster = Fenster("EXIF Thumbnail");
    ASSERT_EQ(fenster.size(), 1u);
    EXPECT_EQ(fenster[0]->Bildbreite, 16);
    EXPECT_EQ(fenster[0]->Bildhoehe, 12);
    // The sample is at the middle of a one-colour thumbnail, so only small JPEG rounding is
    // allowed for.
    EXPECT_TRUE(Nahe(Farbe(fenster[0]->Bildgworld, 8, 6), 0x1E50DC, 4));
}

TEST_F(Thumbnails, XmpThumbnailsAreDecodedAndOpened) {
    const fs::path a = Mitvorschau("x.jpg", "#32B432", "XMP:ThumbnailImage",
                                   {"-XMP:ThumbnailFormat=JPEG", "-XMP:ThumbnailWidth=16", "-XMP:ThumbnailHeight=12"});
    const Bytes erwartet = Exiftoolbytes(a, "XMP:ThumbnailImage");
    ASSERT_GT(erwartet.size(), 100u);
    Bildrec* b = Oeffnen(a);
    ASSERT_NE(b->Xmphdl, nullptr);
    // The handle's text has no closing zero, so its length must come from the handle.
    const std::string packet(*b->Xmphdl, std::size_t(GetHandleSize(b->Xmphdl)));
    const auto bilder = pv::thumbnails::detail::Xmpvorschaubilder(packet.data(), packet.size());
    // One thumbnail element gives one entry, already decoded from base64 to the JPEG's bytes.
    ASSERT_EQ(bilder.size(), 1u);
    EXPECT_EQ(bilder[0], erwartet);
    Showxmpthumbail(b);
    ASSERT_EQ(Fenster("XMP Thumbnail").size(), 1u);
    EXPECT_TRUE(Nahe(Farbe(Fenster("XMP Thumbnail")[0]->Bildgworld, 3, 3), 0x32B432, 4));

    // An older packet with two thumbnails: CR line ends, a character
    // reference as line end, "=" ending the data; the second one a PNG on a
    // single line longer than 255 characters.
    ASSERT_TRUE(Ausfuehren({kConvert, "-size", "40x30", "gradient:#FFC800-#2040FF", Pfad("t.png")}));
    const Bytes png = Lesen(Pfad("t.png"));
    const std::string j = Base64(erwartet), p = Base64(png);
    // Makes sure the PNG's text is long enough to reach the case of a line over 255 characters.
    ASSERT_GT(p.size(), 255u);
    // The first thumbnail is broken after 76 characters by a CR, after 76 more by the reference,
    // and again at its end; the second has no break at all.
    const std::string alt = "<x:xmpmeta><xapGImg:image>" + j.substr(0, 76) + "\r" + j.substr(76, 76) + "&#xA;" +
                            j.substr(152) + "\r</xapGImg:image> <xapGImg:image>" + p + "</xapGImg:image></x:xmpmeta>";
    const auto zwei = pv::thumbnails::detail::Xmpvorschaubilder(alt.data(), alt.size());
    ASSERT_EQ(zwei.size(), 2u);
    EXPECT_EQ(zwei[0], erwartet);
    EXPECT_EQ(zwei[1], png);
    // The old packet is released and the pointer cleared before PtrToHand puts a new handle with a
    // copy of the text there.
    DisposeHandle(b->Xmphdl);
    b->Xmphdl = nullptr;
    PtrToHand(alt.data(), &b->Xmphdl, Size(alt.size()));
    Showxmpthumbail(b);
    // Windows of a title already shown open untitled.
    std::vector<Bildrec*> fenster;
    for (Bildrec* f = G_anfbildptr->Naechstes; f; f = f->Naechstes) fenster.push_back(f);
    // One window is left from the first command and two are new. They are counted over the whole
    // list, because the title no longer finds them.
    ASSERT_EQ(fenster.size(), 3u);
    bool pngfenster = false;
    for (Bildrec* f : fenster) pngfenster |= f->Bildbreite == 40 && f->Bildhoehe == 30;
    EXPECT_TRUE(pngfenster);
}

// Without a thumbnail it can read, each command says so.
TEST_F(Thumbnails, CommandsWithoutAThumbnailSaySo) {
    Bildrec* b = nullptr;
    Initbildptr(b);
    Initfuerneuesbild(b);
    bilder_.push_back(b);
    b->Dateispec.name = Str63("bild.jpg");
    // The element is in place, but its data is no picture that can be opened, and the record has
    // no EXIF data. Each command thus meets its own kind of failure.
    const std::string packet = "<x:xmpmeta><xapGImg:image>bm90IGFuIGltYWdl</xapGImg:image></x:xmpmeta>";
    PtrToHand(packet.data(), &b->Xmphdl, Size(packet.size()));
    for (void (*befehl)(Bildrec*) : {&Showexifthumbail, &Showxmpthumbail}) {
        // A new collector for each command keeps the first one's message from passing for the
        // second's.
        pvtest::Messages meldungen;
        befehl(b);
        EXPECT_NE(meldungen.Text().find(pvtest::Message(56, "bild.jpg")), std::string::npos) << meldungen.Text();
        // Nothing may have been added to the list, so no empty window is left open.
        EXPECT_EQ(G_anfbildptr->Naechstes, nullptr);
    }
}

TEST_F(Thumbnails, JpegPreviewsDrawTheThumbnailOrThePicture) {
    const fs::path a = Mitvorschau("p.jpg", "#1E50DC");
    const FSSpec spec = pvtest::FileSandbox::Spec(a.string());
    const Rect rechteck{10, 10, 90, 110};
    GWorldPtr port = Port();
    // An empty rectangle only asks whether there is a preview: the answer is true, and the port
    // stays white.
    EXPECT_TRUE(Jpegexifpreviewausgeben(spec, Rect{}));
    EXPECT_EQ(Farbe(port, 60, 50), 0xFFFFFFu) << "an empty rectangle draws nothing";
    ASSERT_TRUE(Jpegexifpreviewausgeben(spec, rechteck));
    EXPECT_TRUE(Nahe(Farbe(port, 60, 50), 0x1E50DC));
    // This point lies outside the rectangle, so the drawing must not reach it.
    EXPECT_EQ(Farbe(port, 5, 5), 0xFFFFFFu);
    G_origingParameterPtr->Openexifscanthumbnail = 0;
    EXPECT_FALSE(Jpegexifpreviewausgeben(spec, rechteck));

    // A fresh white port, so the blue thumbnail drawn above cannot be mistaken for the new result.
    port = Port();
    ASSERT_TRUE(Displayjpegpreview(spec, rechteck));
    // This call shows the red picture itself, even though the file has a blue thumbnail.
    EXPECT_TRUE(Nahe(Farbe(port, 60, 50), 0xC81E1E));
    EXPECT_FALSE(Displayjpegpreview(pvtest::FileSandbox::Spec(Pfad("missing.jpg")), rechteck));
}

// Orientation 6 in IFD0 only: the thumbnail is drawn turned upright, at
// every depth.
TEST_F(Thumbnails, ExifPreviewTurnsByTheMainOrientation) {
    struct Fall {
        const char* name;
        const char* oben;   // the thumbnail's top half
        const char* unten;  // and bottom half
        UInt32 links, rechts;
        std::vector<std::string> mehr;
    };
    // Orientation 6 means a quarter turn clockwise for display: the top goes to the right and the
    // bottom to the left. So links is the colour of unten and rechts that of oben.
    const Fall faelle[] = {
        {"colour", "#DC1E1E", "#1E1EDC", 0x1E1EDC, 0xDC1E1E, {}},
        {"grey", "white", "black", 0x000000, 0xFFFFFF, {"-colorspace", "Gray"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string vorschau = Pfad("oben.jpg"), bild = Pfad("o.jpg");
        // Two strips of 16 x 6 set one above the other make the 16 x 12 thumbnail.
        std::vector<std::string> argv{kConvert, "-size", "16x6", std::string("xc:") + f.oben, "-size", "16x6",
                                      std::string("xc:") + f.unten, "-append"};
        argv.insert(argv.end(), f.mehr.begin(), f.mehr.end());
        argv.push_back(vorschau);
        ASSERT_TRUE(Ausfuehren(argv));
        ASSERT_TRUE(Ausfuehren({kConvert, "-size", "80x60", "xc:gray", bild}));
        // The # makes exiftool take 6 as the raw number, and the group name keeps the tag in the
        // main directory, not the thumbnail's.
        ASSERT_TRUE(Ausfuehren({kExiftool, "-q", "-overwrite_original", "-ThumbnailImage<=" + vorschau,
                                "-IFD0:Orientation#=6", bild}));
        // In a port of 100 x 100 the turned thumbnail covers x 44 to 55 and y 42 to 57. The
        // samples at 46 and 54 lie in its two halves, those at 43 and y = 40 just outside.
        GWorldPtr port = Port(100, 100);
        ASSERT_TRUE(Jpegexifpreviewausgeben(pvtest::FileSandbox::Spec(bild), Rect{0, 0, 100, 100}));
        // Thumbnails are never enlarged: the turned 12 x 16 sits in the
        // middle, its top (the first half) on the right.
        EXPECT_TRUE(Nahe(Farbe(port, 46, 50), f.links, 30)) << std::hex << Farbe(port, 46, 50);
        EXPECT_TRUE(Nahe(Farbe(port, 54, 50), f.rechts, 30)) << std::hex << Farbe(port, 54, 50);
        EXPECT_EQ(Farbe(port, 50, 40), 0xFFFFFFu) << "turned, it is 16 pixels high";
        EXPECT_EQ(Farbe(port, 43, 50), 0xFFFFFFu) << "and 12 wide";
    }
}

// IFD1 without JPEG data but with a 160 x 120 uncompressed strip.
TEST_F(Thumbnails, UncompressedExifThumbnailIsShown) {
    const SInt32 w = 160, h = 120, n = w * h * 3;
    // A little-endian TIFF structure: IFD0 with one entry, IFD1 with the
    // strip's tags, then the strip.
    Bytes t = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto u16 = [&](UInt32 v) { t.push_back(UInt8(v)), t.push_back(UInt8(v >> 8)); };
    auto u32 = [&](UInt32 v) { u16(v & 0xFFFF), u16(v >> 16); };
    // An entry takes 12 bytes. Writing the value as 32 bits also serves the 16-bit type 3, because
    // the low bytes come first.
    auto eintrag = [&](UInt16 tag, UInt16 typ, UInt32 wert) { u16(tag), u16(typ), u32(1), u32(wert); };
    u16(1);
    eintrag(274, 3, 1);
    // The second directory follows the 8-byte header, the entry count, one entry and the link to
    // the next directory: 26.
    const UInt32 ifd1 = 8 + 2 + 12 + 4;
    u32(ifd1);
    u16(7);
    // From 26 on, 2 + 7 * 12 + 4 bytes of directory put the strip at 116. This must agree with the
    // seven entries written below.
    const UInt32 strip = ifd1 + 2 + 7 * 12 + 4;
    eintrag(256, 4, w);
    eintrag(257, 4, h);
    // Compression 1 is none and photometric 2 is RGB, so the strip is plain bytes, three to a
    // pixel. The tags go in ascending order, as TIFF requires.
    eintrag(259, 3, 1);
    eintrag(262, 3, 2);
    eintrag(273, 4, strip);
    eintrag(278, 4, h);
    eintrag(279, 4, n);
    u32(0);
    for (SInt32 i = 0; i < w * h; ++i) t.insert(t.end(), {0x28, 0xA0, 0x3C});
    const Bytes payload = Bytes{'E', 'x', 'i', 'f', 0, 0} + t;
    // A segment's length field has 16 bits and counts its own two bytes, so 65533 is the most it
    // can carry. The payload here is 57722 bytes.
    ASSERT_LT(payload.size(), 65533u);
    const std::string bild = Pfad("roh.jpg");
    ASSERT_TRUE(Ausfuehren({kConvert, "-size", "40x30", "xc:white", bild}));
    Bytes jpeg = Lesen(bild);
    const Bytes app1 = Bytes{0xFF, 0xE1, UInt8((payload.size() + 2) >> 8), UInt8(payload.size() + 2)} + payload;
    // Goes in right after the two bytes of the start marker, ahead of the segments ImageMagick
    // wrote.
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    pvtool::Schreiben(bild, jpeg);
    GWorldPtr port = Port();
    ASSERT_TRUE(Jpegexifpreviewausgeben(pvtest::FileSandbox::Spec(bild), Rect{10, 10, 90, 110}));
    // The strip has one colour and no JPEG coding, so the exact value is expected even after
    // scaling.
    EXPECT_EQ(Farbe(port, 60, 50), 0x28A03Cu);
}

// A CR2 file is a TIFF structure: the preview is its IFD1 thumbnail (here
// a 160 x 120 uncompressed strip), read from the file's own start.
TEST_F(Thumbnails, Cr2PreviewIsItsTiffThumbnail) {
    const SInt32 w = 160, h = 120, n = w * h * 3;
    Bytes t = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto u16 = [&](UInt32 v) { t.push_back(UInt8(v)), t.push_back(UInt8(v >> 8)); };
    auto u32 = [&](UInt32 v) { u16(v & 0xFFFF), u16(v >> 16); };
    auto eintrag = [&](UInt16 tag, UInt16 typ, UInt32 wert) { u16(tag), u16(typ), u32(1), u32(wert); };
    u16(1);
    eintrag(274, 3, 1);
    const UInt32 ifd1 = 8 + 2 + 12 + 4;
    u32(ifd1);
    u16(7);
    // Counted from the TIFF header, which is the very first byte of a CR2 file, so offset 116 is
    // also the position in the file.
    const UInt32 strip = ifd1 + 2 + 7 * 12 + 4;
    eintrag(256, 4, w);
    eintrag(257, 4, h);
    eintrag(259, 3, 1);
    eintrag(262, 3, 2);
    eintrag(273, 4, strip);
    eintrag(278, 4, h);
    eintrag(279, 4, n);
    u32(0);
    for (SInt32 i = 0; i < w * h; ++i) t.insert(t.end(), {0x28, 0xA0, 0x3C});
    // Displaydcrawpreview looks into files above 2097152 bytes only. The zeros added at the end
    // bring this one over that limit without touching its structure.
    const std::size_t gross = 2097152 + 100;
    t.resize(gross, 0);
    pvtool::Schreiben(Pfad("g.CR2"), t);
    const FSSpec spec = pvtest::FileSandbox::Spec(Pfad("g.CR2"));
    // The empty rectangle asks for the answer without drawing, before there is a port to draw
    // into.
    EXPECT_TRUE(Displaydcrawpreview(spec, SInt32(gross), Rect{}, false));
    GWorldPtr port = Port();
    ASSERT_TRUE(Displaydcrawpreview(spec, SInt32(gross), Rect{10, 10, 90, 110}, false));
    EXPECT_EQ(Farbe(port, 60, 50), 0x28A03Cu);
}

// A CAM file with four entries and the 52 x 36 thumbnail in the third.
TEST_F(Thumbnails, CamPreviewIsDoubledOnlyWhenThereIsRoom) {
    Bytes d = {0x07, 0x20, 0x4D, 0x4D, 0, 4};
    // The data blocks follow the directory in the order of its entries, so the thumbnail's place
    // is a sum: 6 + 4 * 16 + 100 + 37 = 207.
    const UInt32 laengen[4] = {100, 37, 52 * 36 * 3, 10};
    const UInt16 typen[4] = {1, 5, 2, 4};
    for (int i = 0; i < 4; ++i) {
        // Each entry is 16 bytes: type and length with the high byte first, then ten bytes left at
        // 0.
        d.insert(d.end(), {UInt8(typen[i] >> 8), UInt8(typen[i]), UInt8(laengen[i] >> 24), UInt8(laengen[i] >> 16),
                           UInt8(laengen[i] >> 8), UInt8(laengen[i])});
        d.resize(d.size() + 10, 0);
    }
    d.resize(d.size() + 100 + 37, 0xFF);
    for (int i = 0; i < 52 * 36; ++i) d.insert(d.end(), {0x0A, 0xC8, 0x1E});
    d.resize(d.size() + 10, 0);
    const std::string pfad = Pfad("qv.cam");
    pvtool::Schreiben(pfad, d);
    const FSSpec spec = pvtest::FileSandbox::Spec(pfad);
    // Twice 52 is 104, so a width of 103 is one pixel short of doubling and 104 just fits. The
    // height of 100 leaves room for 72 in both cases.
    for (SInt16 breite : {103, 104}) {
        SCOPED_TRACE(breite);
        GWorldPtr port = Port(120, 100);
        ASSERT_TRUE(Displaycampreview(spec, SInt32(d.size()), Rect{0, 0, 100, breite}));
        SInt32 spalten = 0, zeilen = 0;
        // Counts the thumbnail's pixels along one row and one column through its middle. The match
        // must be exact, since the thumbnail is not JPEG coded.
        for (SInt32 x = 0; x < 120; ++x) spalten += Farbe(port, x, 50) == 0x0AC81Eu;
        for (SInt32 y = 0; y < 100; ++y) zeilen += Farbe(port, 51, y) == 0x0AC81Eu;
        EXPECT_EQ(spalten, breite < 104 ? 52 : 104);
        EXPECT_EQ(zeilen, breite < 104 ? 36 : 72);
    }
    // Changes the low byte of the third entry's type from 2 to 3. The thumbnail's bytes are still
    // there, but no entry points to them as type 2.
    d[6 + 2 * 16 + 1] = 3;  // no entry of type 2 any more
    pvtool::Schreiben(pfad, d);
    EXPECT_FALSE(Displaycampreview(spec, SInt32(d.size()), Rect{0, 0, 100, 104}));
}

// Raw files: the embedded JPEG found by the extension's rule, only in files
// above 2 MiB (smaller ones get a preview through the system import only).
TEST_F(Thumbnails, RawPreviewFindsTheEmbeddedJpeg) {
    // Streams without a JFIF header begin FF D8 FF DB, as cameras write them.
    auto strom = [&](const char* farbe) {
        const std::string p = Pfad("s.jpg");
        EXPECT_TRUE(Ausfuehren({kConvert, "-size", "64x48", std::string("xc:") + farbe, "-strip", p}));
        Bytes j = Lesen(p);
        // The segment's length counts its own two bytes but not the marker's. At the usual length
        // of 16 this removes bytes 2 to 19, and the quantisation table moves up behind the start
        // marker.
        if (j.size() > 6 && j[3] == 0xE0) j.erase(j.begin() + 2, j.begin() + 4 + (j[4] << 8 | j[5]));
        EXPECT_EQ(j[3], 0xDB);
        return j;
    };
    const Bytes rot = strom("#C81E1E"), gruen = strom("#1EC81E");
    auto rohdatei = [&](const std::string& name, const Bytes& inhalt, std::size_t groesse) {
        // The stream starts at byte 300, and the resize pads the file to exactly the size the case
        // asks for.
        Bytes d = Bytes(300, 0x11) + inhalt;
        d.resize(groesse, 0x22);
        pvtool::Schreiben(Pfad(name), d);
        return pvtest::FileSandbox::Spec(Pfad(name));
    };
    const std::size_t gross = 2097152 + 100;
    struct Fall {
        const char* name;
        Bytes inhalt;
        std::size_t groesse;
        bool vorschau;
        UInt32 farbe;
    };
    const Fall faelle[] = {
        {"a.PEF", rot, gross, true, 0xC81E1E},
        {"b.pef", rot, 2097152, false, 0},            // not above 2 MiB
        {"c.ORF", rot + Bytes(400, 0x33) + gruen, gross, true, 0x1EC81E},  // the later stream
        {"d.NEF", rot, gross, true, 0xC81E1E},
        {"e.XYZ", rot, gross, false, 0},              // no rule for the extension
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const FSSpec spec = rohdatei(f.name, f.inhalt, f.groesse);
        // The answer for an empty rectangle must agree with that of the real drawing below.
        EXPECT_EQ(bool(Displaydcrawpreview(spec, SInt32(f.groesse), Rect{}, false)), f.vorschau);
        GWorldPtr port = Port();
        EXPECT_EQ(bool(Displaydcrawpreview(spec, SInt32(f.groesse), Rect{10, 10, 90, 110}, false)), f.vorschau);
        if (f.vorschau) EXPECT_TRUE(Nahe(Farbe(port, 60, 50), f.farbe));
    }
    // In a RAF file the stream is looked for from byte 108 on, where the
    // first one may begin.
    {
        // The stream begins exactly at byte 108, so a search that started a single byte later
        // would miss it.
        Bytes d = Bytes(108, 0x11) + gruen;
        d.resize(gross, 0x22);
        pvtool::Schreiben(Pfad("f.RAF"), d);
        const FSSpec spec = pvtest::FileSandbox::Spec(Pfad("f.RAF"));
        GWorldPtr port = Port();
        EXPECT_TRUE(Displaydcrawpreview(spec, SInt32(gross), Rect{10, 10, 90, 110}, false));
        EXPECT_TRUE(Nahe(Farbe(port, 60, 50), 0x1EC81E));
    }
    std::filesystem::remove(Pfad("s.jpg"));

    SInt32 pos = 0;
    const Bytes daten = Bytes(50, 0) + rot + Bytes(10300, 0);
    // pos is both passed in and given back: it starts at 0 and comes out as the stream's first
    // byte, after the 50 zeros.
    EXPECT_TRUE(Rawjpegsuchen(daten.data(), pos, SInt32(daten.size()), Str255("PEF")));
    EXPECT_EQ(pos, 50);
    // Set back because the call above moved it to 50. The same bytes then give nothing under CRW,
    // so the extension decides and not the data alone.
    pos = 0;
    EXPECT_FALSE(Rawjpegsuchen(daten.data(), pos, SInt32(daten.size()), Str255("CRW")));
}

// A raw file that another program cuts short while its preview is read (the
// browser draws the preview while a copy goes over the file): no crash, and
// nothing read of the cut file is shown: the preview is refused. Drawn in a
// child, so that a crash ends only the child; the file cut right after it
// is mapped, before any of it is read.
TEST_F(Thumbnails, ARawFileCutShortWhileItsPreviewIsReadGivesNoPreviewAndNoCrash) {
    const std::string jpeg = Pfad("s.jpg");
    ASSERT_TRUE(Ausfuehren({kConvert, "-size", "64x48", "xc:#C81E1E", "-strip", jpeg}));
    Bytes strom = Lesen(jpeg);
    if (strom.size() > 6 && strom[3] == 0xE0) strom.erase(strom.begin() + 2, strom.begin() + 4 + (strom[4] << 8 | strom[5]));
    ASSERT_EQ(strom[3], 0xDB);
    // The stream lies near the start and survives the cut to 65536 bytes. The preview must be
    // refused all the same, as the file changed while it was being read.
    Bytes orf = Bytes(300, 0x11) + strom;
    orf.resize(2097152 + 100, 0x22);
    Bytes x3f(2200000, 0);
    auto le32 = [&](std::size_t at, UInt32 v) {
        for (int i = 0; i < 4; ++i) x3f[at + std::size_t(i)] = UInt8(v >> (8 * i));
    };
    std::copy_n("FOVb", 4, x3f.begin());
    le32(28, 4000), le32(32, 3000), le32(36, 0);
    // The last four bytes say where the directory is, 28 bytes before the end. After the cut both
    // are gone.
    le32(x3f.size() - 4, UInt32(x3f.size() - 28));  // the directory, near the end
    struct Fall {
        const char* name;
        const Bytes* inhalt;
    };
    for (const Fall& f : {Fall{"cut.ORF", &orf}, Fall{"cut.X3F", &x3f}}) {
        SCOPED_TRACE(f.name);
        pvtool::Schreiben(Pfad(f.name), *f.inhalt);
        const FSSpec spec = pvtest::FileSandbox::Spec(Pfad(f.name));
        const SInt32 laenge = SInt32(f.inhalt->size());
        // Shows that the uncut ORF does give a preview, so the refusal in the child can only come
        // from the cut.
        if (std::string(f.name) == "cut.ORF")
            ASSERT_TRUE(Displaydcrawpreview(spec, laenge, Rect{10, 10, 90, 110}, false)) << "the whole file has one";
        const pid_t kind = fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            // Should the child hang, the alarm ends it by a signal after 30 seconds, and the
            // parent reports that as a failure instead of waiting for ever.
            alarm(30);
            // The length passed in and the mapping still describe the full file. Touching a mapped
            // page beyond the new end raises SIGBUS, which is the crash this test guards against.
            pv::bridges::SetMappedFileHookForTesting([](const std::string& pfad) { truncate(pfad.c_str(), 65536); });
            // _exit leaves without running destructors or the test framework's own ending, so the
            // child cannot clear away the parent's sandbox. Code 10 is a refusal, 11 a preview.
            _exit(Displaydcrawpreview(spec, laenge, Rect{10, 10, 90, 110}, false) ? 11 : 10);
        }
        int status = 0;
        ASSERT_EQ(waitpid(kind, &status, 0), kind);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        if (WIFEXITED(status)) EXPECT_EQ(WEXITSTATUS(status), 10) << "a preview from a file cut short";
        // Proves that the hook really ran; without the cut the refusal would mean nothing.
        EXPECT_EQ(fs::file_size(Pfad(f.name)), 65536u);
    }
}

// An X3F file above 2 MiB: its RGB thumbnail (8 x 6, one colour) is drawn.
TEST_F(Thumbnails, X3fPreviewDrawsItsThumbnail) {
    Bytes d(2200000, 0);
    auto le32 = [&](std::size_t at, UInt32 v) {
        for (int i = 0; i < 4; ++i) d[at + std::size_t(i)] = UInt8(v >> (8 * i));
    };
    auto text = [&](std::size_t at, const char* t) { std::copy(t, t + 4, d.begin() + std::ptrdiff_t(at)); };
    text(0, "FOVb");
    le32(28, 4000), le32(32, 3000), le32(36, 0);
    text(1000, "SECi");
    // From byte 1016 on: 8 columns, 6 rows and 24 bytes a row, which is 8 times 3. The pixels
    // start 28 bytes into the section.
    le32(1008, 2), le32(1012, 3), le32(1016, 8), le32(1020, 6), le32(1024, 24);
    for (std::size_t i = 0; i < 48; ++i) d[1028 + 3 * i] = 0x3C, d[1029 + 3 * i] = 0x78, d[1030 + 3 * i] = 0xB4;
    // The directory takes 12 bytes for its head and 12 for its single entry, and the last four
    // bytes of the file hold its position.
    const std::size_t verzeichnis = d.size() - 4 - 24;
    text(verzeichnis, "SECd");
    // One entry: the section at 1000, 200 bytes long, of type IMAG. The 200 covers the 28 bytes of
    // head and the 144 bytes of pixels.
    le32(verzeichnis + 8, 1), le32(verzeichnis + 12, 1000), le32(verzeichnis + 16, 200), text(verzeichnis + 20, "IMAG");
    le32(d.size() - 4, UInt32(verzeichnis));
    pvtool::Schreiben(Pfad("raw.X3F"), d);
    const FSSpec spec = pvtest::FileSandbox::Spec(Pfad("raw.X3F"));
    EXPECT_TRUE(Displaydcrawpreview(spec, SInt32(d.size()), Rect{}, false));
    GWorldPtr port = Port();
    ASSERT_TRUE(Displaydcrawpreview(spec, SInt32(d.size()), Rect{10, 10, 90, 110}, false));
    EXPECT_TRUE(Nahe(Farbe(port, 60, 50), 0x3C78B4, 16));
    // Inside the rectangle but away from its middle, where the 8 x 6 picture would only reach if
    // it were stretched.
    EXPECT_EQ(Farbe(port, 20, 20), 0xFFFFFFu) << "never enlarged";
}

// The EXIF of raw data in its three forms: TIFF-structured, a CIFF heap
// (root directory at the last four bytes plus the header's length), and an
// "Exif" mark inside other data; the orientation goes into the record.
TEST_F(Thumbnails, RawExifIsReadInItsThreeForms) {
    auto le16 = [](Bytes& d, UInt32 v) { d.push_back(UInt8(v)), d.push_back(UInt8(v >> 8)); };
    auto le32 = [&](Bytes& d, UInt32 v) { le16(d, v & 0xFFFF), le16(d, v >> 16); };
    Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    le16(tiff, 1);
    // Tag 274 is the orientation, here one 16-bit value of 6.
    le16(tiff, 274), le16(tiff, 3), le32(tiff, 1), le32(tiff, 6);
    le32(tiff, 0);
    tiff.resize(64, 0);
    Bytes ciff = {'I', 'I'};
    // The header length, 26, is where the heap begins; offsets inside the heap count from there.
    le32(ciff, 26);
    ciff = ciff + Bytes{'H', 'E', 'A', 'P', 'C', 'C', 'D', 'R'};
    ciff.resize(26, 0);
    Bytes info(16, 0);
    // The 8 at byte 12 of this block is what must arrive as the orientation.
    info[12] = 8;
    ciff = ciff + info;
    // The directory has two entries of 10 bytes: type, length and offset. The first points to the
    // 16 bytes at the start of the heap; the second is empty.
    le16(ciff, 2);
    le16(ciff, 0x1810), le32(ciff, 16), le32(ciff, 0);
    le16(ciff, 0x0001), le32(ciff, 0), le32(ciff, 0);
    // The directory begins 16 bytes into the heap, after the info block, so it is found at 16 + 26
    // = 42 in the file.
    le32(ciff, 16);
    // Offsets in this form count from the byte after the mark, 46 bytes into the data, not from
    // the start of the file.
    const Bytes markiert = Bytes(40, 0x77) + Bytes{'E', 'x', 'i', 'f', 0, 0} + tiff + Bytes(10300, 0);
    struct Fall {
        const char* name;
        Bytes daten;
        SInt32 orientierung;
    };
    // Without EXIF the record keeps its upright default.
    const Fall faelle[] = {{"a.dng", tiff, 6}, {"b.crw", ciff, 8}, {"c.raw", markiert, 6}, {"d.raw", Bytes(200, 1), 1}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        pvtool::Schreiben(Pfad(f.name), f.daten);
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        bilder_.push_back(b);
        // Starts as true, so the check below shows that the call itself sets it to false.
        bool seitendatei = true;
        Rawexifholen(b, f.daten.data(), SInt32(f.daten.size()), pvtest::FileSandbox::Spec(Pfad(f.name)), seitendatei,
                     true);
        EXPECT_FALSE(seitendatei);
        EXPECT_EQ(b->Exiforientierung, f.orientierung);
        // The one case with orientation 1 is the file without EXIF, where no data may be attached
        // to the record.
        EXPECT_EQ(b->Exifdaten != nullptr, f.orientierung != 1);
    }
}

TEST(GworldSchwarz, OnlyBlackEverywhereCounts) {
    GWorldPtr gw = nullptr;
    ASSERT_EQ(PrvNewGWorld(&gw, 3, 2, 32, nullptr), 0);
    {
        pv::bridges::GWorldLock sperre(gw);
        auto* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
        // Cleared row by row, 12 bytes for 3 pixels, because a row in memory may be longer than
        // its pixels.
        for (SInt32 y = 0; y < 2; ++y) std::memset(z + std::ptrdiff_t(PrvGetRowBytes(gw)) * y, 0, 12);
        z[0] = 0xFF;  // alpha does not count
    }
    EXPECT_TRUE(Gworldschwarz(gw));
    {
        pv::bridges::GWorldLock sperre(gw);
        // Offset 11 in the second row is the blue of the very last pixel. A value of 1 there must
        // already count as not black, so neither the last pixel nor a faint tone may be passed
        // over.
        reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw))[std::ptrdiff_t(PrvGetRowBytes(gw)) + 11] = 1;
    }
    EXPECT_FALSE(Gworldschwarz(gw));
    PrvDisposeGWorld(&gw);
}

}  // namespace
