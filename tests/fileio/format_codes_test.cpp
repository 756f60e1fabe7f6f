// The format code tables: save code <-> file type in both directions, the
// popup-position lookups, the switched-off fallback and the extension rule
// of converted files.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "fileio/FormatCodes.h"
#include "prefs/SaveCodes.h"
#include "platform/memory/MacMemory.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"

namespace {

// Takes the high byte first, so a code made with FourCC("JPEG") prints as JPEG in a failure
// message. The result has four characters in every case: type 0 gives four NULs, not an empty
// string.
std::string Type(OSType t) {
    return {char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
}

// The lookups work on process-wide tables that the tests overwrite. Each test therefore starts
// from a saved copy, and TearDown puts it back even after a failed expectation.
class FormatCodes : public ::testing::Test {
protected:
    void SetUp() override {
        std::copy(std::begin(G_savefiltertransferarr), std::end(G_savefiltertransferarr), std::begin(transfer_));
        std::copy(std::begin(G_savefilteraktivarr), std::end(G_savefilteraktivarr), std::begin(aktiv_));
        // With every position zeroed, a lookup can find only what the test itself enters. The
        // table of switched-on codes is saved but not cleared, so a test that depends on it must
        // fill it first.
        std::fill(std::begin(G_savefiltertransferarr), std::end(G_savefiltertransferarr), SInt16(0));
        jpg_ = G_sicherneigeneendungarr[kJpegcode];
        G_sicherneigeneendungarr[kJpegcode] = pv::prefs::NewStringHandle(Str255("jpg"));
        none_ = G_sicherneigeneendungarr[kOrdnersymbolcode];
        // A null handle stands for a format without an extension of its own. The previous handle
        // stays in none_ and must not be disposed here.
        G_sicherneigeneendungarr[kOrdnersymbolcode] = nullptr;
    }
    void TearDown() override {
        // Only the handle made in SetUp is released, and before the slot is overwritten, as
        // nothing else refers to it. The other slot held null and needs no release.
        DisposeHandle(G_sicherneigeneendungarr[kJpegcode]);
        G_sicherneigeneendungarr[kJpegcode] = jpg_;
        G_sicherneigeneendungarr[kOrdnersymbolcode] = none_;
        std::copy(std::begin(transfer_), std::end(transfer_), std::begin(G_savefiltertransferarr));
        std::copy(std::begin(aktiv_), std::end(aktiv_), std::begin(G_savefilteraktivarr));
    }
    // Saving copies by the length of the global table and restoring by the length of this array,
    // so both lengths must be equal or a copy runs out of bounds.
    SInt16 transfer_[kSaveformatCount + 1] = {};
    SInt32 aktiv_[kSaveformatCount + 1] = {};
    Handle jpg_ = nullptr;
    Handle none_ = nullptr;
};

TEST_F(FormatCodes, FileTypesMapToTheirSaveCodes) {
    struct Case {
        OSType type;
        SInt16 code;  // 0: no save code
    };
    const Case cases[] = {
        {FourCC("JFIF"), kJpegcode},
        {FourCC("JPEG"), kJpegcode},
        {FourCC("icl8"), kOrdnersymbolcode},
        {FourCC("fool"), kOrdnersymbolcode},
        {FourCC("8BIM"), kPhotoshopcode},
        {FourCC("8BPS"), kPhotoshopcode},
        {FourCC("TEXT"), kAsciicode},
        {FourCC("XFAC"), kXfacecode},
        {FourCC("Foto"), kPalmcode},
        {FourCC("PDB "), kPalmcode},
        {FourCC(".T2B"), kT2bcode},
        {FourCC(".IBL"), kIblcode},
        {FourCC(".h  "), kBytearraycode},
        {FourCC("PNGf"), kPngcode},
        {FourCC("WAND"), kOhneformatcode},
        {FourCC("PCDI"), kOhneformatcode},
        {FourCC("ipho"), kOhneformatcode},
        {FourCC("png "), kOhneformatcode},
        {0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Type(c.type));
        // -7 is a value no row expects, so a code that was left alone can be told from one that
        // was set to 0.
        SInt16 code = -7;
        const bool known = Formatholen(c.type, code);
        EXPECT_EQ(known, c.code != 0);
        EXPECT_EQ(code, c.code != 0 ? c.code : SInt16(-7)) << "an unknown type leaves the code alone";
    }
}

TEST_F(FormatCodes, EverySetTypeReadsBackAsItsCode) {
    // The type a save code writes is mapped back to that code, except the
    // text formats that share "TEXT" (35 owns it) and the two codes whose
    // type has no way back.
    auto bild = std::make_unique<Bildrec>();
    // Depth 8 lets the palette code in the loop succeed; at 16 or 32 it would return false and
    // break the expectation that each code is accepted.
    bild->Bildtiefe = 8;
    // Runs one past kSaveformatCount on purpose: a code beyond the last must still return true.
    for (SInt16 code = 0; code <= kSaveformatCount + 1; ++code) {
        SCOPED_TRACE(code);
        OSType type = FourCC("keep");
        EXPECT_TRUE(Speicherformatsetzen(bild.get(), code, type));
        // These codes return true but write no type. For the folder icon code the mapping is
        // one-way: "icl8" reads as that code, yet setting the code leaves the type as it was.
        const bool ohneTyp =
            code == kOhneformatcode || code == kOrdnersymbolcode || code == kFaviconcode || code >= kIblcode;
        if (ohneTyp) {
            EXPECT_EQ(Type(type), "keep");
            continue;
        }
        SInt16 back = -1;
        const bool known = Formatholen(type, back);
        if (code == kIconwandcode || code == kPcdcode) {
            EXPECT_FALSE(known) << Type(type);
        } else if (code == kXfacecode || code == kCsourcecode || code == kCiscocode) {
            // Saving writes "TEXT" for these three, so the way back cannot tell them apart. "XFAC"
            // does read as kXfacecode, but saving never produces it.
            EXPECT_EQ(back, kAsciicode) << Type(type);
        } else {
            EXPECT_EQ(back, code) << Type(type);
        }
    }
}

TEST_F(FormatCodes, APaletteFileNeedsAnIndexedImage) {
    auto bild = std::make_unique<Bildrec>();
    struct Case {
        SInt32 tiefe;
        bool ok;
    };
    for (const auto& [tiefe, ok] : {Case{32, false}, Case{16, false}, Case{8, true}, Case{1, true}}) {
        SCOPED_TRACE(tiefe);
        bild->Bildtiefe = tiefe;
        OSType type = 0;
        EXPECT_EQ(Speicherformatsetzen(bild.get(), kPalettencode, type), ok);
        EXPECT_EQ(Type(type), "PALl") << "the type is set before the depth is judged";
    }
    OSType type = 0;
    // Without an image there is no depth to judge, so the palette code is refused instead of
    // reading through the null pointer.
    EXPECT_FALSE(Speicherformatsetzen(nullptr, kPalettencode, type));
}

TEST_F(FormatCodes, PositionsAndCodes) {
    // The index is the popup position and the value is the save code. kJpegcode is entered twice,
    // at 2 and 5, to show which position wins.
    G_savefiltertransferarr[1] = kPngcode;
    G_savefiltertransferarr[2] = kJpegcode;
    G_savefiltertransferarr[5] = kJpegcode;
    EXPECT_EQ(Speicherindexsortiertermitteln(kPngcode), 1);
    EXPECT_EQ(Speicherindexsortiertermitteln(kJpegcode), 5) << "the highest matching position";
    EXPECT_EQ(Speicherindexsortiertermitteln(kSlicecode), kSlicecode) << "a code not in the popup stands for itself";
    EXPECT_EQ(Speicherindexnumeriertermitteln(2), kJpegcode);
    EXPECT_EQ(Speicherindexnumeriertohneplug(5), kJpegcode);
    EXPECT_EQ(Speicherindexnumeriertermitteln(3), kOhneformatcode) << "a position without a code";
    // Valid positions run from 0 to kSaveformatCount. The values just outside both ends and one
    // far beyond must give 0 without indexing the table.
    for (SInt16 outside : {SInt16(-1), SInt16(kSaveformatCount + 1), SInt16(32000)})
        EXPECT_EQ(Speicherindexnumeriertermitteln(outside), 0) << outside;

    auto bild = std::make_unique<Bildrec>();
    bild->Formatcode = FourCC("    ");
    // The argument is a position, not a code: 2 leads to kJpegcode, and that to the type "JPEG",
    // which replaces the blanks.
    EXPECT_TRUE(Speicherformatinaktbildsetzen(bild.get(), 2));
    EXPECT_EQ(Type(bild->Formatcode), "JPEG");
}

TEST_F(FormatCodes, ASwitchedOffCodeFallsBackToTheLowestSwitchedOn) {
    std::fill(std::begin(G_savefilteraktivarr), std::end(G_savefilteraktivarr), 0);
    G_savefilteraktivarr[kPdfcode] = 1;
    SInt16 code = kJpegcode;
    Checkformat(code);
    EXPECT_EQ(code, kPdfcode);
    G_savefilteraktivarr[kGifcode] = 1;
    // Checkformat changes its argument in place, so the code left by the previous call has to be
    // reset first.
    code = kJpegcode;
    Checkformat(code);
    EXPECT_EQ(code, kGifcode);
    code = kPdfcode;
    Checkformat(code);
    EXPECT_EQ(code, kPdfcode) << "a switched-on code stays";
    std::fill(std::begin(G_savefilteraktivarr), std::end(G_savefilteraktivarr), 0);
    code = kJpegcode;
    Checkformat(code);
    EXPECT_EQ(code, kJpegcode) << "nothing switched on: unchanged";
}

TEST_F(FormatCodes, ConvertedNamesGetTheFormatsExtension) {
    G_savefiltertransferarr[1] = kJpegcode;          // own extension "jpg"
    G_savefiltertransferarr[2] = kOrdnersymbolcode;  // no own extension
    struct Case {
        std::string name;
        SInt16 position;
        std::string want;
    };
    const std::string five = std::string(26, 'n') + ".tifxx";    // a five-character extension is found
    const std::string six = std::string(26, 'n') + ".tifxxx";    // a longer one is none
    // The name has 36 characters with its dot as the 28th. Eight characters follow, more than the
    // five otherwise allowed, yet the cut is made at the dot: 27 letters plus ".jpg" make 31.
    const std::string dot28 = std::string(27, 'b') + ".tiffzzzz";  // past 31: only a dot at 31 - 3 counts
    const std::string plain = std::string(40, 'p');
    // Only the last extension is replaced, and one that is too long counts as part of the name, so
    // ".jpg" is appended. Position 9 still holds 0 from SetUp, so the old extension goes and none
    // is added, as with the null handle at position 2.
    const Case cases[] = {
        {"photo.jpeg", 1, "photo.jpg"},
        {"archive.tar.gz", 1, "archive.tar.jpg"},
        {"a.verylongext", 1, "a.verylongext.jpg"},
        {"readme", 1, "readme.jpg"},
        {"x.tif", 1, "x.jpg"},
        {"", 1, ".jpg"},
        {"photo.jpeg", 2, "photo"},
        {"readme", 2, "readme"},
        {"photo.jpeg", 9, "photo"},  // a position without a code
        {five, 1, std::string(26, 'n') + ".jpg"},
        {six, 1, six + ".jpg"},
        {dot28, 1, std::string(27, 'b') + ".jpg"},
        {plain, 1, plain + ".jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Str255 name(c.name);
        Endungfuerformataendern(name, c.position);
        EXPECT_EQ(name.str(), c.want);
    }
    // There is no dot to cut at, so appending ".jpg" would need 259 characters, more than the
    // length byte of a Str255 can express.
    Str255 full(std::string(255, 'f'));
    Endungfuerformataendern(full, 1);
    EXPECT_EQ(full.length(), 255) << "cut at 255 characters";
}

}  // namespace
