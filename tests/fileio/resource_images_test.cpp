// Images from resource forks: sidecars built byte by byte from the resource
// layout, opened by the page rules; damaged resources refused; the colour
// icon writer read back by the reader, its fork checked by a map walk of
// the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "fileio/ResourceImages.h"
#include "formats/core/ResourceWriters.h"
#include "foundation/SmallUtilities.h"
#include "foundation/file_sandbox.h"
#include "platform/files/AppleDouble.h"
#include "platform/resources/Resources.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::FileSandbox;

// Appends big-endian, the byte order of resource forks. The casts keep only the low 16 bits, so a
// wider or negative value passed in is cut silently: 0x8000 | 4 becomes the bytes 80 04.
void U16(Bytes& b, UInt32 v) {
    b.push_back(UInt8(v >> 8));
    b.push_back(UInt8(v));
}
void U32(Bytes& b, UInt32 v) {
    U16(b, v >> 16);
    U16(b, v & 0xFFFF);
}
// Overwrites two bytes in place and leaves the size as it was, so both must already exist. It
// fills in offsets known only later and damages single fields of a finished resource.
void Put16(Bytes& b, std::size_t at, UInt32 v) {
    b[at] = UInt8(v >> 8);
    b[at + 1] = UInt8(v);
}
// Reads through at(), so an offset outside the data throws and fails the test instead of picking
// up foreign memory.
UInt32 Get16(const Bytes& b, std::size_t at) { return UInt32(b.at(at)) << 8 | b.at(at + 1); }
UInt32 Get32(const Bytes& b, std::size_t at) { return Get16(b, at) << 16 | Get16(b, at + 2); }
// The parameter is an array of exactly five characters, four plus the terminator, so a type code
// of another length does not compile.
UInt32 Tc(const char (&s)[5]) { return FourCC(s); }

// One resource to be written. `typ` must be a four-character string, because Fork reads exactly
// four characters of it as the type code.
struct Res {
    const char* typ;
    SInt16 id;
    Bytes daten;
};

// A resource fork by the published layout: header, 240 reserved bytes, the
// data area, the map (types in the order given, resources in their order).
Bytes Fork(const std::vector<Res>& resourcen) {
    // Distinct types in order of first appearance. The data area, the type list and the reference
    // lists all follow this order, not the order of the single resources.
    std::vector<std::string> typen;
    for (const Res& r : resourcen)
        if (std::find(typen.begin(), typen.end(), r.typ) == typen.end()) typen.push_back(r.typ);
    Bytes daten;
    std::vector<UInt32> versatz;
    for (const std::string& t : typen)
        for (const Res& r : resourcen)
            if (t == r.typ) {
                // Offsets count from the start of the data area and point at the four length
                // bytes. With a 1024-byte 'icl8' first and a 256-byte 'ICN#' after it, the offsets
                // are 0 and 1028, and the next resource would start at 1288.
                versatz.push_back(UInt32(daten.size()));
                U32(daten, UInt32(r.daten.size()));
                daten.insert(daten.end(), r.daten.begin(), r.daten.end());
            }
    // The map's fixed part: 16 bytes for a copy of the fork header, then fields left at zero, with
    // the two list offsets at 24 and 26 filled in below.
    Bytes map(28, 0);
    const std::size_t typliste = 28;
    // The format stores counts less one, here for the types and below for the resources of each
    // type.
    U16(map, UInt16(typen.size() - 1));
    // Reference list offsets count from the start of the type list, so the first lies behind the
    // 2-byte count and the 8 bytes per type. With two types of one resource each they are 18 and
    // 30.
    std::size_t refs = 2 + 8 * typen.size();
    for (const std::string& t : typen) {
        std::size_t n = 0;
        for (const Res& r : resourcen) n += t == r.typ;
        U32(map, FourCC(*reinterpret_cast<const char(*)[5]>(t.c_str())));
        U16(map, UInt16(n - 1));
        U16(map, UInt16(refs));
        refs += 12 * n;
    }
    // `k` takes the offsets in the order they were stored, so these loops must visit the resources
    // exactly as the loops that filled the data area did. Otherwise an id would point at another
    // resource's data.
    std::size_t k = 0;
    for (const std::string& t : typen)
        for (const Res& r : resourcen)
            if (t == r.typ) {
                U16(map, UInt16(r.id));
                // 0xFFFF in the name field means the resource has no name.
                U16(map, 0xFFFF);
                U32(map, versatz[k++]);  // attributes 0, 24-bit offset
                U32(map, 0);
            }
    Put16(map, 24, UInt32(typliste));
    // No names are written, so the name list offset is simply the end of the map. It can be set
    // only now that all references are in.
    Put16(map, 26, UInt32(map.size()));
    Bytes fork(256, 0);
    const UInt32 datenstart = 256, mapstart = UInt32(256 + daten.size());
    Bytes kopf;
    U32(kopf, datenstart);
    U32(kopf, mapstart);
    U32(kopf, UInt32(daten.size()));
    U32(kopf, UInt32(map.size()));
    std::copy(kopf.begin(), kopf.end(), fork.begin());
    // The map begins with a copy of the fork header. It has to be in place before the map is
    // appended below.
    std::copy(kopf.begin(), kopf.end(), map.begin());
    fork.insert(fork.end(), daten.begin(), daten.end());
    fork.insert(fork.end(), map.begin(), map.end());
    return fork;
}

// An AppleDouble sidecar holding only a resource fork.
std::string Sidecar(const Bytes& fork) {
    Bytes s;
    U32(s, 0x00051607);
    U32(s, 0x00020000);
    const char filler[] = "Mac OS X        ";
    s.insert(s.end(), filler, filler + 16);
    U16(s, 1);
    U32(s, 2);
    // The entry's offset: 26 bytes of file header (4 + 4 + 16 + 2) and one 12-byte descriptor put
    // the fork at byte 38. Entry number 2 above stands for the resource fork.
    U32(s, 26 + 12);
    U32(s, UInt32(fork.size()));
    s.insert(s.end(), fork.begin(), fork.end());
    return std::string(s.begin(), s.end());
}

// 'ICN#': a diagonal line, the mask the left half.
Bytes Icnliste() {
    // Two bit planes of 128 bytes, 32 rows of 4 bytes each: first the icon, then its mask.
    Bytes b(256, 0);
    for (int y = 0; y < 32; ++y) {
        // Sets pixel (y, y). For y = 10 that is byte 41 and bit 0x20, the third pixel of the row's
        // second byte.
        b[std::size_t(4 * y + y / 8)] |= UInt8(0x80 >> (y % 8));
        b[std::size_t(128 + 4 * y)] = 0xFF;
        b[std::size_t(128 + 4 * y + 1)] = 0xFF;
    }
    return b;
}

// A 32 x 32 one-bit icon of 4 bytes a row. Unlike 'ICN#' it has no mask plane.
Bytes Icon() {
    Bytes b(128, 0);
    for (int y = 0; y < 32; ++y) b[std::size_t(4 * y + 3)] = 0x01;  // the right column
    return b;
}

// An 8-bit 'cicn' of 3 x 2 pixels, colour table with the values 0, 1, 2 and
// one entry of value 300 (ignored); the mask leaves pixel (2, 1) clear.
Bytes Cicn8() {
    Bytes b;
    U32(b, 0);
    // The high bit marks a pixel map rather than a plain bitmap. Rows take 4 bytes for 3 pixels,
    // so each row of the pixel data ends with a byte of padding.
    U16(b, 0x8000 | 4);  // row bytes 4
    // Bounds are stored as top, left, bottom, right, so 0, 0, 2, 3 means 2 rows of 3 pixels.
    for (int v : {0, 0, 2, 3}) U16(b, UInt32(v));
    U16(b, 0), U16(b, 0), U32(b, 0), U32(b, 72 << 16), U32(b, 72 << 16);
    U16(b, 0), U16(b, 8), U16(b, 1), U16(b, 8);
    U32(b, 0), U32(b, 0), U32(b, 0);
    U32(b, 0), U16(b, 2);  // mask
    for (int v : {0, 0, 2, 3}) U16(b, UInt32(v));
    U32(b, 0), U16(b, 2);  // icon bitmap
    for (int v : {0, 0, 2, 3}) U16(b, UInt32(v));
    U32(b, 0);
    EXPECT_EQ(b.size(), 82u);
    // 0xE000 sets the first three bits and 0xC000 only two, which leaves pixel (2, 1) outside the
    // mask.
    for (int v : {0xE000, 0xC000}) U16(b, UInt32(v));  // mask rows
    for (int v : {0xE000, 0xE000}) U16(b, UInt32(v));  // icon bitmap rows
    U32(b, 0), U16(b, 0), U16(b, 3);
    // Each entry is a value followed by red, green and blue. The fourth carries the value 300,
    // which no 8-bit pixel can have. A reader that went by position instead of value would put its
    // grey at index 3, where the decoding test expects black.
    const UInt16 farben[4][4] = {{0, 0xFFFF, 0, 0}, {1, 0, 0xFFFF, 0}, {2, 0, 0, 0xFFFF}, {300, 0x1234, 0x1234, 0x1234}};
    for (const auto& f : farben)
        for (UInt16 v : f) U16(b, v);
    for (UInt8 v : {0, 1, 2, 0, 2, 1, 0, 0}) b.push_back(v);
    return b;
}

// Shared set-up for the tests: files with chosen resources in a sandbox, opened without a window.
// Preferences are saved before and restored after each test, so tests may change them freely.
class ResourceImages : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        ASSERT_EQ(pv::res::OpenApplicationResources(), noErr);
        prefs_ = *G_origingParameterPtr;
    }
    void TearDown() override {
        // Records live until the test ends, so a test can hold several at once, as the write and
        // read-back test does with its source and result.
        for (Bildrec*& b : bilder_) Fensterinhaltloeschen(b);
        *G_origingParameterPtr = prefs_;
    }
    // A file with an empty data fork and the resources in its sidecar.
    FSSpec Datei(const std::string& name, const std::vector<Res>& resourcen) {
        FileSandbox::Write(box_.Path("work/" + name), "");
        // The sidecar is found by its name, the file's own name with "._" in front, in the same
        // directory.
        FileSandbox::Write(box_.Path("work/._" + name), Sidecar(Fork(resourcen)));
        return FileSandbox::Spec(box_.Path("work/" + name));
    }
    // Opens the file's resources as the command line would (batch kind 1,
    // no window); nil when nothing opened.
    Bildrec* Oeffnen(const FSSpec& datei, Seitenanforderung* seite = nullptr, SInt32 modus = 1) {
        // On success the record is kept in `bilder_` and freed by TearDown, so callers must not
        // free it. On failure it is freed here if the open call left one. The console output of
        // the latest call stays in `stderr_` for the failure messages.
        Bildrec* b = nullptr;
        Initbildptr(b);
        bool abgebrochen = false;
        testing::internal::CaptureStderr();
        const bool ok = Resourceoeffnen(b, datei, 0, modus, false, seite, abgebrochen);
        stderr_ = testing::internal::GetCapturedStderr();
        if (!ok) {
            if (b) Fensterinhaltloeschen(b);
            return nullptr;
        }
        bilder_.push_back(b);
        return b;
    }
    std::string Label(const Bildrec* b) { return std::string(b->Resourcelabel.view()); }

    FileSandbox box_;
    std::vector<Bildrec*> bilder_;
    Parameterrec prefs_;
    std::string stderr_;
};

// One page per image, counted type by type in the listed order whatever the
// file's own order; the page counter steps through them.
TEST_F(ResourceImages, PagesFollowTheListedTypes) {
    // The resources stand in the file in exactly the reverse of the expected page order, so
    // following the file's order would fail on the first page.
    const FSSpec datei = Datei("icons", {{"icl8", 130, Bytes(1024, 5)},
                                         {"ICN#", 130, Icnliste()},
                                         {"ICON", 129, Icon()},
                                         {"cicn", 128, Cicn8()}});
    G_origingParameterPtr->Opentiffmultipagekind = 0;
    // The same counter goes into all four opens. It carries the position from one call to the
    // next, which is what moves the page on.
    Seitenzaehlerrec zaehler;
    const char* erwartet[] = {"cicn_128", "ICON_129", "ICN#_130", "icl8_130"};
    for (int seite = 0; seite < 4; ++seite) {
        SCOPED_TRACE(seite);
        Bildrec* b = Oeffnen(datei, &zaehler);
        ASSERT_NE(b, nullptr) << stderr_;
        EXPECT_EQ(Label(b), erwartet[seite]);
        EXPECT_EQ(b->Seitenanzahl, 4);
        EXPECT_EQ(b->Seitenindex, seite);
    }

    // Which page each multi-page kind picks without a counter: 1 the first, 2 the second, 3 the
    // last, 4 the page set in the preferences. That page is 3 for all rows and counts from one, so
    // kind 4 gives 'ICN#', the third of four.
    struct Regel {
        SInt32 art, seite;
        const char* label;
    };
    for (const Regel r : {Regel{1, 0, "cicn_128"}, Regel{2, 0, "ICON_129"}, Regel{3, 0, "icl8_130"},
                          Regel{4, 3, "ICN#_130"}}) {
        G_origingParameterPtr->Opentiffmultipagekind = r.art;
        G_origingParameterPtr->Openmultipagepage = 3;
        Bildrec* b = Oeffnen(datei);
        ASSERT_NE(b, nullptr) << r.art;
        EXPECT_EQ(Label(b), r.label) << r.art;
        // A page picked by rule counts as a single image, while the counter above reports all
        // four.
        EXPECT_EQ(b->Seitenanzahl, 1) << r.art;
    }
}

// The pixels, palettes and masks of the icon kinds.
TEST_F(ResourceImages, IconsDecodeWithTheirMasks) {
    G_origingParameterPtr->Opentiffmultipagekind = 1;
    {
        Bildrec* b = Oeffnen(Datei("list", {{"ICN#", 128, Icnliste()}}));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Bildbreite, 32);
        EXPECT_EQ(b->Bildtiefe, 1);
        EXPECT_EQ(b->Formatcode, Tc("ICN#"));
        EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 5, 5), 1u);  // set bits black
        EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 6, 5), 0u);
        EXPECT_EQ(b->Bildpalette[0].red, 0xFFFF);  // white first
        ASSERT_NE(b->Alphagworld, nullptr);
        // The mask's sense is turned round in the alpha channel: a set mask bit becomes 0 and a
        // clear one 255. The mask covers columns 0 to 15, so 15 and 16 lie on either side of its
        // edge.
        EXPECT_EQ(pvtest::Rohwert(b->Alphagworld, 15, 3), 0u);    // opaque
        EXPECT_EQ(pvtest::Rohwert(b->Alphagworld, 16, 3), 255u);  // transparent
    }
    {
        G_origingParameterPtr->Opentiffmultipagekind = 3;  // the last page: the icl8 (listed after the ICN#)
        // 'icl8' is 32 x 32 bytes of colour with no mask. Its mask comes from the 'ICN#' with the
        // same id, 128, so both resources are needed here.
        Bildrec* b = Oeffnen(Datei("eight", {{"icl8", 128, Bytes(1024, 7)}, {"ICN#", 128, Icnliste()}}));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Label(b), "icl8_128");
        EXPECT_EQ(b->Bildtiefe, 8);
        EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 31, 31), 7u);
        ASSERT_NE(b->Alphagworld, nullptr);  // from the icon list of its id
        EXPECT_EQ(pvtest::Rohwert(b->Alphagworld, 20, 0), 255u);
    }
    {
        Bildrec* b = Oeffnen(Datei("colour", {{"cicn", 128, Cicn8()}}));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Label(b), "cicn_128");
        EXPECT_EQ(b->Formatcode, Tc("cicn"));
        EXPECT_EQ(b->Bildbreite, 3);
        EXPECT_EQ(b->Bildhoehe, 2);
        EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 1, 0), 1u);
        EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 0, 1), 2u);
        EXPECT_EQ(b->Bildpalette[2].blue, 0xFFFF);
        EXPECT_EQ(b->Bildpalette[3].red, 0);  // not in the table: black
        ASSERT_NE(b->Alphagworld, nullptr);
        EXPECT_EQ(pvtest::Rohwert(b->Alphagworld, 1, 1), 0u);
        EXPECT_EQ(pvtest::Rohwert(b->Alphagworld, 2, 1), 255u);
    }
}

// "open ico best by default": a last icon family opens directly, unless a
// page counter asks for pages.
TEST_F(ResourceImages, BestIconFamilyByDefault) {
    // An icon family with one element. Both lengths include their own 8-byte headers: 264 for the
    // element and 272 for the whole.
    Bytes icns;
    U32(icns, Tc("icns"));
    U32(icns, 8 + 8 + 256);
    U32(icns, Tc("ICN#"));
    U32(icns, 8 + 256);
    const Bytes liste = Icnliste();
    icns.insert(icns.end(), liste.begin(), liste.end());
    const FSSpec datei = Datei("family", {{"ICON", 128, Icon()}, {"icns", 129, icns}});
    // Kind 1 asks for the first page, so without the icon preference the 'ICON' opens. With it the
    // family wins although it is the last page.
    G_origingParameterPtr->Opentiffmultipagekind = 1;
    G_origingParameterPtr->Openicobestbydefault = 0;
    Bildrec* b = Oeffnen(datei);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Label(b), "ICON_128");
    G_origingParameterPtr->Openicobestbydefault = 1;
    b = Oeffnen(datei);
    ASSERT_NE(b, nullptr) << stderr_;
    EXPECT_EQ(Label(b), "icns_129");
    EXPECT_EQ(b->Formatcode, Tc("icns"));
    EXPECT_EQ(b->Bildbreite, 32);
    // The preference is still on here, yet the counter makes the open start at the first page
    // again.
    Seitenzaehlerrec zaehler;
    b = Oeffnen(datei, &zaehler);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Label(b), "ICON_128");
}

// A 'TIFF' resource is read by the TIFF reader (pixels as ImageMagick wrote
// them).
TEST_F(ResourceImages, TiffResource) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    const std::string tif = box_.Path("work/pixels.tif");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "5x3", "xc:#3060C0", "-type", "TrueColor",
                                    "-compress", "none", tif}));
    const std::string bytes = FileSandbox::Read(tif);
    G_origingParameterPtr->Opentiffmultipagekind = 1;
    Bildrec* b = Oeffnen(Datei("tiffres", {{"TIFF", 300, Bytes(bytes.begin(), bytes.end())}, {"ICON", 1, Icon()}}));
    ASSERT_NE(b, nullptr) << stderr_;
    EXPECT_EQ(Label(b), "TIFF_300");
    EXPECT_EQ(b->Formatcode, Tc("TIFF"));
    EXPECT_EQ(b->Bildbreite, 5);
    EXPECT_EQ(b->Bildhoehe, 3);
    // Only the 24 colour bits are compared; the top byte of a 32-bit pixel is left out.
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 4, 2) & 0xFFFFFF, 0x3060C0u);
}

// Pictures are listed first and drawn by the picture player (a version 1
// picture that paints its frame).
TEST_F(ResourceImages, PictureComesFirst) {
    Bytes pict = {0, 23, 0, 0, 0, 0, 0, 8, 0, 8, 0x11, 0x01, 0x31, 0, 0, 0, 0, 0, 8, 0, 8, 0xFF};
    G_origingParameterPtr->Opentiffmultipagekind = 1;
    // The picture stands last in the file, but kind 1 must still choose it. The width tells them
    // apart: 8 for the picture, 32 for an icon.
    Bildrec* b = Oeffnen(Datei("mixed", {{"ICON", 200, Icon()}, {"ICON", 201, Icon()}, {"PICT", 128, pict}}));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Bildbreite, 8);
    EXPECT_EQ(b->Seitenanzahl, 1);
}

// Through the whole open routine: a file of no particular type whose data
// fork is empty is read from its resources, not handed on to the readers.
TEST_F(ResourceImages, AnEmptyDataForkOfAnyTypeOpensItsResources) {
    G_origingParameterPtr->Opentiffmultipagekind = 1;
    const FSSpec datei = Datei("plain", {{"ICON", 128, Icon()}});
    Bildrec* b = nullptr;
    testing::internal::CaptureStderr();
    const bool ok = Bildladen(1, b, true, datei, false, 1, false, false, 0, 0, false, nullptr, nullptr);
    stderr_ = testing::internal::GetCapturedStderr();
    // Stored before the assertions, so TearDown frees the record even when one of them ends the
    // test.
    if (b) bilder_.push_back(b);
    ASSERT_TRUE(ok) << stderr_;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Label(b), "ICON_128");
    EXPECT_EQ(b->Bildbreite, 32);
    EXPECT_EQ(b->Bildhoehe, 32);
}

// The size is 512 x 342 pixels at one bit each, 64 bytes x 342 rows = 21888. No sidecar is
// written, so the image can come only from the data fork, and one extra byte is enough for it to
// be refused.
TEST_F(ResourceImages, StartupScreenFromTheDataFork) {
    std::string screen(21888, '\0');
    screen[0] = char(0x80);
    FileSandbox::Write(box_.Path("work/screen"), screen);
    Bildrec* b = Oeffnen(FileSandbox::Spec(box_.Path("work/screen")));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Bildbreite, 512);
    EXPECT_EQ(b->Bildhoehe, 342);
    EXPECT_EQ(b->Bildtiefe, 1);
    EXPECT_EQ(std::string(b->Formatname.view()), "Startup Screen");
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 0, 0), 1u);
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 1, 0), 0u);

    FileSandbox::Write(box_.Path("work/longer"), screen + "x");
    EXPECT_EQ(Oeffnen(FileSandbox::Spec(box_.Path("work/longer"))), nullptr);
}

// Damaged resources end cleanly: nothing opens, nothing is read outside them.
TEST_F(ResourceImages, DamagedResourcesAreRefused) {
    G_origingParameterPtr->Opentiffmultipagekind = 1;
    Bytes riesig = Cicn8();
    // Offset 10 is the bottom of the bounds. With the row bytes also set to 0x7000 the pixels
    // would need 28672 x 28672 bytes, while the resource holds 138.
    Put16(riesig, 6 + 4, 0x7000);  // bounds far beyond the data
    Put16(riesig, 4, 0x8000 | 0x7000);
    Bytes tabelle = Cicn8();
    // The colour table starts at 90, behind the 82-byte header and two 4-byte bitmaps, and its
    // count lies 6 bytes in. 0x7FFF announces 32768 entries of 8 bytes.
    Put16(tabelle, 82 + 8 + 6, 0x7FFF);  // colour table larger than the data
    Bytes tiefe = Cicn8();
    const Bytes ganz = Cicn8();
    // The byte cut off is only the padding of the last row, so the length check has to cover whole
    // rows and not just the visible pixels.
    const Bytes gekuerzt(ganz.begin(), ganz.end() - 1);
    // Offset 32 holds the bits per pixel, and 3 is not a depth that pixel maps can have.
    Put16(tiefe, 32, 3);
    struct Fall {
        const char* name;
        Res res;
    };
    // The plain icon kinds have fixed sizes of 256, 1024 and 128 bytes and are given fewer. The
    // last row fills the pattern with 9s, so its type word is neither 0 (black and white) nor 1
    // (colour).
    const Fall faelle[] = {
        {"short list", {"ICN#", 128, Bytes(255, 0)}},
        {"short icl8", {"icl8", 128, Bytes(1023, 0)}},
        {"short icon", {"ICON", 128, Bytes(100, 0)}},
        {"cut cicn", {"cicn", 128, gekuerzt}},
        {"huge cicn", {"cicn", 128, riesig}},
        {"table cicn", {"cicn", 128, tabelle}},
        {"depth cicn", {"cicn", 128, tiefe}},
        {"empty cicn", {"cicn", 128, Bytes()}},
        {"ppat type 9", {"ppat", 128, Bytes(28, 0x09)}},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        // Each resource gets a file of its own, so no intact neighbour can open in its place.
        EXPECT_EQ(Oeffnen(Datei("damaged" + std::to_string(n++), {f.res})), nullptr) << f.name;
    }
    // A fork whose map lies outside it.
    Bytes fork = Fork({{"ICON", 128, Icon()}});
    // Changes the low byte of the map offset. With one 128-byte icon the map starts at 256 + 132 =
    // 388 (0x184) and the fork ends at 438, so the new offset 0x1FF = 511 lies behind the end.
    fork[7] = 0xFF;
    FileSandbox::Write(box_.Path("work/badmap"), "");
    FileSandbox::Write(box_.Path("work/._badmap"), Sidecar(fork));
    EXPECT_EQ(Oeffnen(FileSandbox::Spec(box_.Path("work/badmap"))), nullptr);
}

TEST_F(ResourceImages, PatternIsOneTile) {
    Bytes ppat(28, 0);
    // The 8 x 8 pattern occupies the last 8 bytes, one per row. 0x55 sets the odd columns in even
    // rows and 0xAA the even columns in odd rows, a checkerboard.
    for (int i = 0; i < 8; ++i) ppat[std::size_t(20 + i)] = i % 2 ? 0xAA : 0x55;
    Bildrec* b = Oeffnen(Datei("pattern", {{"ppat", 128, ppat}}));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Bildbreite, 8);
    EXPECT_EQ(b->Bildhoehe, 8);
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 1, 0), 1u);
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 0, 1), 1u);

    // A colour pattern: a 4 x 2 pixel map of 4 bits with its colour table.
    Bytes farbig;
    // A type 1 pattern whose offsets count from the start of the resource: the pixel map at 28 and
    // its data at 78, behind the 50-byte map.
    U16(farbig, 1), U32(farbig, 28), U32(farbig, 78), U32(farbig, 0), U16(farbig, 0xFFFF), U32(farbig, 0);
    farbig.resize(28, 0);
    U32(farbig, 0), U16(farbig, 0x8000 | 2);
    for (int v : {0, 0, 2, 4}) U16(farbig, UInt32(v));
    U16(farbig, 0), U16(farbig, 0), U32(farbig, 0), U32(farbig, 72 << 16), U32(farbig, 72 << 16);
    // 82 in the colour table field is an offset too: 78 plus the 4 bytes of pixel data.
    U16(farbig, 0), U16(farbig, 4), U16(farbig, 1), U16(farbig, 4), U32(farbig, 0), U32(farbig, 82), U32(farbig, 0);
    ASSERT_EQ(farbig.size(), 78u);
    // Two pixels per byte, high half first: the rows are 0 1 1 0 and 1 1 0 0.
    for (UInt8 v : {0x01, 0x10, 0x11, 0x00}) farbig.push_back(v);
    U32(farbig, 0), U16(farbig, 0), U16(farbig, 1);
    for (UInt16 v : {0, 0xFFFF, 0xFFFF, 0xFFFF, 1, 0x8000, 0, 0}) U16(farbig, v);
    b = Oeffnen(Datei("colourpattern", {{"ppat", 129, farbig}}));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Bildbreite, 4);
    EXPECT_EQ(b->Bildhoehe, 2);
    EXPECT_EQ(b->Bildtiefe, 4);
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 1, 0), 1u);
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 2, 0), 1u);
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 3, 1), 0u);
    EXPECT_EQ(b->Bildpalette[1].red, 0x8000);
}

// The map of a written fork, walked by the test: the resources' types, ids
// and data.
struct Gelesen {
    UInt32 typ;
    SInt16 id;
    std::string name;
    Bytes daten;
};
// Reads the fork from its own offsets alone, sharing no code with the reader, so a mistake common
// to writer and reader still shows. The two checks at the start require data area and map to
// follow each other without a gap and the map to end the fork.
std::vector<Gelesen> Mapwalk(const Bytes& fork) {
    std::vector<Gelesen> out;
    const UInt32 daten = Get32(fork, 0), map = Get32(fork, 4);
    EXPECT_EQ(Get32(fork, 8) + daten, map);
    EXPECT_EQ(std::size_t(map + Get32(fork, 12)), fork.size());
    const std::size_t typliste = map + Get16(fork, map + 24), namen = map + Get16(fork, map + 26);
    const int typen = int(Get16(fork, typliste)) + 1;
    for (int t = 0; t < typen; ++t) {
        const std::size_t e = typliste + 2 + 8 * std::size_t(t);
        const int anzahl = int(Get16(fork, e + 4)) + 1;
        for (int r = 0; r < anzahl; ++r) {
            // Reference lists are addressed from the start of the type list, not of the map, with
            // 12 bytes per resource.
            const std::size_t ref = typliste + Get16(fork, e + 6) + 12 * std::size_t(r);
            Gelesen g{Get32(fork, e), SInt16(Get16(fork, ref)), {}, {}};
            if (Get16(fork, ref + 2) != 0xFFFF) {
                const std::size_t n = namen + Get16(fork, ref + 2);
                // Names are stored as a length byte followed by the characters.
                g.name.assign(reinterpret_cast<const char*>(&fork.at(n + 1)), fork.at(n));
            }
            // The top byte of this field holds the attributes and must be masked off before the
            // rest serves as an offset.
            const std::size_t d = daten + (Get32(fork, ref + 4) & 0xFFFFFF);
            g.daten.assign(fork.begin() + std::ptrdiff_t(d + 4), fork.begin() + std::ptrdiff_t(d + 4 + Get32(fork, d)));
            out.push_back(g);
        }
    }
    return out;
}

// Colour icons written and read back: same pixels, palette and mask; the
// fork holds 'cicn' 128 named after the file, with the published fields.
TEST_F(ResourceImages, ColourIconsReadBack) {
    // A source image and the header fields expected for it. `tabellengroesse` is the entry count
    // less one, so 4 bits give 15, and 0xFFFF at 32 bits means an empty table. Direct colour is
    // pixel type 16 with three components of 8 bits.
    struct Fall {
        SInt16 tiefe;
        SInt32 breite, hoehe;
        bool alpha;
        UInt32 tabellengroesse, pixeltyp, komponenten, komponentengroesse;
    };
    const Fall faelle[] = {
        {1, 48, 32, false, 1, 0, 1, 1},
        {4, 16, 16, true, 15, 0, 1, 4},
        {8, 33, 7, true, 255, 0, 1, 8},
        {32, 20, 12, true, 0xFFFF, 16, 3, 8},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.tiefe);
        Bildrec* b = nullptr;
        Initbildptr(b);
        bilder_.push_back(b);
        b->Aufloesungx = b->Aufloesungy = 144;
        // Red differs for every index (255 x 251 = 64005 still fits 16 bits), so a shifted or
        // swapped palette entry shows in the comparison below.
        for (int i = 0; i < 256; ++i) b->Bildpalette[i] = {UInt16(i * 251), UInt16(i * 17), UInt16(65535 - i * 3)};
        ASSERT_EQ(PrvNewCTab(b->Bildpalette, &b->Bildfarbtabelle, std::min<SInt16>(f.tiefe, 8)), noErr);
        ASSERT_EQ(PrvNewGWorld(&b->Bildgworld, f.breite, f.hoehe, f.tiefe, f.tiefe <= 8 ? b->Bildfarbtabelle : nullptr),
                  noErr);
        // 32 bits need their own case: shifting by the full width is undefined, and the top byte
        // is no colour. For 4 bits the mask is 15.
        const UInt32 maske = f.tiefe == 32 ? 0x00FFFFFF : (1u << f.tiefe) - 1;
        // Gives a repeatable value for each position, so the read-back check recomputes it instead
        // of keeping a copy. At 4 bits, x = 2 and y = 1 give 120569 & 15 = 9.
        auto wert = [&](SInt32 x, SInt32 y) { return UInt32(x * 7919 + y * 104729 + x * y) & maske; };
        for (SInt32 y = 0; y < f.hoehe; ++y)
            for (SInt32 x = 0; x < f.breite; ++x) pvtest::Rohwertsetzen(b->Bildgworld, x, y, wert(x, y));
        if (f.alpha) {
            for (int i = 0; i < 256; ++i) b->Alphapalette[i] = {UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
            ASSERT_EQ(PrvNewCTab(b->Alphapalette, &b->Alphafarbtabelle, 8), noErr);
            ASSERT_EQ(PrvNewGWorld(&b->Alphagworld, f.breite, f.hoehe, 8, b->Alphafarbtabelle), noErr);
            // Every pixel whose x + y is divisible by 3 becomes transparent, giving diagonal
            // stripes that show a mask shifted by one row or column.
            for (SInt32 y = 0; y < f.hoehe; ++y)
                for (SInt32 x = 0; x < f.breite; ++x) pvtest::Rohwertsetzen(b->Alphagworld, x, y, (x + y) % 3 ? 0 : 255);
        }
        const std::string pfad = box_.Path("work/icon" + std::to_string(f.tiefe));
        const FSSpec ziel = FileSandbox::Spec(pfad);
        PrvLockGWorld(b->Bildgworld);
        ASSERT_TRUE(Cicnspeichern(b, b->Bildgworld, f.breite, f.hoehe, ziel, 1));
        PrvUnlockGWorld(b->Bildgworld);

        // The fork, walked by the test.
        Bytes fork;
        ASSERT_EQ(pv::files::ReadResourceFork(pfad, fork), noErr);
        const std::vector<Gelesen> res = Mapwalk(fork);
        ASSERT_EQ(res.size(), 1u);
        EXPECT_EQ(res[0].typ, Tc("cicn"));
        EXPECT_EQ(res[0].id, 128);
        EXPECT_EQ(res[0].name, "icon" + std::to_string(f.tiefe));
        const Bytes& c = res[0].daten;
        EXPECT_EQ(Get16(c, 4) & 0x8000, 0x8000u);
        // The top-left corners of the three bounds: pixel map, mask and icon bitmap. All must
        // start at 0, 0 and have the image's size.
        for (std::size_t at : {6, 56, 70}) {
            EXPECT_EQ(Get32(c, at), 0u);
            EXPECT_EQ(Get16(c, at + 4), UInt32(f.hoehe));
            EXPECT_EQ(Get16(c, at + 6), UInt32(f.breite));
        }
        // Resolutions are 16.16 fixed point, so 144 stands in the upper half.
        EXPECT_EQ(Get32(c, 22), 144u << 16);
        EXPECT_EQ(Get16(c, 30), f.pixeltyp);
        EXPECT_EQ(Get16(c, 32), UInt32(f.tiefe));
        EXPECT_EQ(Get16(c, 34), f.komponenten);
        EXPECT_EQ(Get16(c, 36), f.komponentengroesse);
        // Row bytes of the mask. Mask and icon bitmap, taken as equally wide, lie between the
        // 82-byte header and the colour table, whose count is 6 bytes in.
        const std::size_t m = Get16(c, 54);
        EXPECT_EQ(Get16(c, 82 + 2 * m * std::size_t(f.hoehe) + 6), f.tabellengroesse);
        if (!f.alpha) {
            EXPECT_EQ(c[82], 0xFF);  // all opaque
        }

        // Read back by the reader.
        Bildrec* w = Oeffnen(ziel);
        ASSERT_NE(w, nullptr) << stderr_;
        EXPECT_EQ(Label(w), "cicn_128");
        ASSERT_EQ(w->Bildbreite, f.breite);
        ASSERT_EQ(w->Bildhoehe, f.hoehe);
        ASSERT_EQ(w->Bildtiefe, f.tiefe);
        // Wrong pixels are counted and reported once, so a broken row does not flood the output
        // with one failure per pixel.
        int falsch = 0;
        for (SInt32 y = 0; y < f.hoehe; ++y)
            for (SInt32 x = 0; x < f.breite; ++x) {
                falsch += (pvtest::Rohwert(w->Bildgworld, x, y) & maske) != wert(x, y);
                if (f.alpha)
                    falsch += pvtest::Rohwert(w->Alphagworld, x, y) != ((x + y) % 3 ? 0u : 255u);
            }
        EXPECT_EQ(falsch, 0);
        if (f.tiefe <= 8) {
            for (int i = 0; i < (1 << f.tiefe); ++i) EXPECT_EQ(w->Bildpalette[i].red, b->Bildpalette[i].red) << i;
        }
        // The row without alpha comes back with an alpha channel as well, because a 'cicn' always
        // carries a mask.
        ASSERT_NE(w->Alphagworld, nullptr);
    }
}

}  // namespace
