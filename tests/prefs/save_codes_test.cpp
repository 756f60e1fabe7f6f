// The save-code table: the two file types of a code (recorded when it is
// chosen as a conversion's target, and after a write) agree except for the
// codes listed here, and the save dialog's option and tile flags are those of
// the codes listed here.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/Messages.h"
#include "prefs/SaveCodes.h"

namespace {

std::string Typ(OSType t) {
    if (t == 0) return "0";
    return std::string{char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
}

TEST(SaveCodes, TheTwoFileTypesDifferOnlyForTheseCodes) {
    struct Zeile {
        SInt16 code;
        const char* typ;      // after a write
        const char* zieltyp;  // as a conversion's target
    };
    const Zeile abweichend[] = {
        {kClippingcode, "rsrc", "clpp"},          {kIconwandcode, "0", "WAND"},     {kPalmcode, "0", "PDB "},
        {kSlicecode, "0", "SLIC"},                {kOrdnersymbolcode, "fool", "0"}, {kFaviconcode, "ICO ", "0"},
        {kPictdateiresourcecode, "PICT", "RSRC"}, {kIblcode, ".IBL", "0"},         {kQtlcode, ".QTL", "0"},
        {kWebclipcode, "ipho", "0"},              {kT2bcode, ".T2B", "0"},
    };
    std::set<SInt16> codes;
    for (const Zeile& z : abweichend) {
        const Speicherformateintrag& e = Speicherformateintragholen(z.code);
        EXPECT_EQ(Typ(e.typ), z.typ) << "code " << z.code;
        EXPECT_EQ(Typ(e.zieltyp), z.zieltyp) << "code " << z.code;
        codes.insert(z.code);
    }
    for (SInt16 code = 0; code <= kSpeicherformatmax; ++code) {
        const Speicherformateintrag& e = Speicherformateintragholen(code);
        EXPECT_EQ(e.code, code);
        if (!codes.count(code)) EXPECT_EQ(Typ(e.typ), Typ(e.zieltyp)) << "code " << code;
    }
    EXPECT_EQ(Speicherformateintragholen(-1).code, kOhneformatcode);
    EXPECT_EQ(Speicherformateintragholen(kSpeicherformatmax + 1).code, kOhneformatcode);
}

TEST(SaveCodes, OptionsAndTilesOfTheSaveDialog) {
    const std::set<SInt16> mitoptionen = {
        kPictcode, kTiffcode, kGifcode, kIffcode, kImgcode, kStartscreencode, kBmpcode, kTgacode, kJpegcode,
        kPhotoshopcode, kEpsfcode, kFilmcode, kPictresourcecode, kPbmcode, kPnmcode, kPpmcode, kSgicode, kPngcode,
        kRawcode, kWmfcode, kXbmcode, kClippingcode, kAsciicode, kVpbcode, kIconwandcode, kMbmcode, kPalmcode,
        kSlicecode, kCelcode, kNolcode, kJifcode, kBldcode, kElectricimagecode, kLwfcode, kSwfcode, kYuvcode,
        kPgpfcode, kJpeg2000code, kSvgcode, kRsbcode, kDdscode, kBytearraycode, kWebclipcode
    };
    const std::set<SInt16> nichtteilbar = {kPictcode,  kStartscreencode,  kFilmcode,
                                           kPicscode, kPictresourcecode, kSlicecode};
    for (SInt16 code = 0; code <= kSpeicherformatmax; ++code) {
        EXPECT_EQ(Speicherformathatklasse(code, kFormatoptionen), mitoptionen.count(code) == 1) << "code " << code;
        EXPECT_EQ(Speicherformathatklasse(code, kFormatnichtteilbar), nichtteilbar.count(code) == 1) << "code " << code;
    }
}

// After a write the image's format name is the program string of its code:
// a format's name, never a progress line of its reader or writer that lies
// beside it among the program strings.
TEST(SaveCodes, FormatNamesAfterAWriteAreNamesOfTheirFormat) {
    for (SInt16 code = 0; code <= kSpeicherformatmax; ++code) {
        const Speicherformateintrag& e = Speicherformateintragholen(code);
        if (e.name <= 0) continue;
        Str255 name;
        Stringholen(e.name, name);
        const std::string text = name.str();
        EXPECT_FALSE(text.empty()) << "code " << code;
        for (const char* anfang : {"Reading", "Saving", "Writing", "Loading", "Converting"})
            EXPECT_NE(text.rfind(anfang, 0), 0u) << "code " << code << ": " << text;
    }
}

}  // namespace
