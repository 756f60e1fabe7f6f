// The save codes: every save format's number (0 to 84, as stored in the
// settings, the action files and the format popup's tables) by name, and the
// one table of what the program knows of each code: its writer, call shape,
// file types, format name and format classes. The writer dispatch, the batch
// format codes, the save dialog and its options and the save routine all read
// it.
#pragma once

#include <array>

#include "platform/MacTypes.h"

enum Speichercode : SInt16 {
    kOhneformatcode = 0,
    kPictcode = 1,
    kMacpaintcode = 2,
    kTiffcode = 3,
    kGifcode = 4,
    kIffcode = 5,
    kPcxcode = 6,
    kImgcode = 7,
    kStartscreencode = 8,
    kBmpcode = 9,
    kTgacode = 10,
    kJpegcode = 11,
    kPhotoshopcode = 12,
    kHpglcode = 13,
    kEpsfcode = 14,
    kFilmcode = 15,
    kSuncode = 16,
    kPicscode = 17,
    kPictresourcecode = 18,
    kPbmcode = 19,
    kPnmcode = 20,
    kPpmcode = 21,
    kSgicode = 22,
    kTrs80code = 23,
    kPpatcode = 24,
    kSoftimagecode = 25,
    kPngcode = 26,
    kPalettencode = 27,
    kRawcode = 28,
    kPsioncode = 29,
    kWmfcode = 30,
    kXwdcode = 31,
    kXbmcode = 32,
    kXpmcode = 33,
    kClippingcode = 34,
    kAsciicode = 35,
    kPaccode = 36,
    kIcocode = 37,
    kRtfcode = 38,
    kVpbcode = 39,
    kIconwandcode = 40,
    kMbmcode = 41,
    kXfacecode = 42,
    kPalmcode = 43,
    kSlicecode = 44,
    kIsscode = 45,
    kCelcode = 46,
    kWbmpcode = 47,
    kPgccode = 48,
    kNggcode = 49,
    kNolcode = 50,
    kJifcode = 51,
    kBldcode = 52,
    kTclcode = 53,
    kPictdateiresourcecode = 54,
    kBumcode = 55,
    kElectricimagecode = 56,
    kLwfcode = 57,
    kOrdnersymbolcode = 58,
    kCurcode = 59,
    kWbincode = 60,
    kSwfcode = 61,
    kCsourcecode = 62,
    kLogocode = 63,
    kCicncode = 64,
    kYuvcode = 65,
    kPcdcode = 66,
    kPgpfcode = 67,
    kImcode = 68,
    kJpeg2000code = 69,
    kCiscocode = 70,
    kOtacode = 71,
    kSvgcode = 72,
    kPdfcode = 73,
    kEcwcode = 74,
    kRsbcode = 75,
    kFitscode = 76,
    kDdscode = 77,
    kFaviconcode = 78,
    kBytearraycode = 79,
    kIcnscode = 80,
    kIblcode = 81,
    kQtlcode = 82,
    kWebclipcode = 83,
    kT2bcode = 84,
};

inline constexpr SInt16 kSpeicherformatmax = kT2bcode;

// How a writer takes its arguments (besides the report mode and progress):
// `vorpixel` writers work from the image record itself before any working
// pixels are taken; `standard` take image, source, width, height, target and
// their extras; `ohnebild` source, width, height and target; `nurpuffer`
// source and target; `ohnegroesse` image, source and target; `spezial` have
// an argument list of their own.
enum class Schreiberform : UInt8 { keine, vorpixel, standard, ohnebild, nurpuffer, ohnegroesse, spezial };

// Format classes of a save code.
enum : UInt16 {
    kFormatalpha = 1 << 0,             // keeps an alpha channel
    kFormaticon = 1 << 1,              // icon-like
    kFormatmehrseitig = 1 << 2,        // keeps several pages
    kFormatmehrbild = 1 << 3,          // keeps several frames
    kFormatvorpixel = 1 << 4,          // written from the image record; never cut into tiles
    kFormatxmp = 1 << 5,               // the image's XMP object is completed before the write
    kFormatnameunveraendert = 1 << 6,  // the image keeps its format name and recorded size
    kFormatohneextras = 1 << 7,        // no resource-fork extras after the write
    kFormatoptionen = 1 << 8,          // the save dialog offers the writer's options
    kFormatnichtteilbar = 1 << 9,      // the save dialog offers no cutting into tiles
};

// One save code. It has two file types for two moments, read by two paths:
// `zieltyp` is the type an image records when the code is chosen as a
// conversion's target, before the save (Speicherformatsetzen; the save
// without a dialog then finds its code again through `lesetypen`), and `typ`
// the type it records after a complete write (the writer dispatch). They
// differ for 34, 40, 43, 44 and 54, whose target type is the one the code's
// `lesetypen` hold (40 has none), and for 58, 78 and 81 to 84, which have no
// target type, so that the image keeps its own until it is written.
struct Speicherformateintrag {
    SInt16 code;
    const char* schreiber;  // the writer routine's name; nil for code 0
    Schreiberform form;
    OSType typ;                       // the type recorded after a write; 0: unchanged or from the writer
    OSType zieltyp;                   // the type recorded when chosen as a target; 0: left as it is
    std::array<OSType, 6> lesetypen;  // the file types that map back to the code (each to one code only)
    SInt16 name;                      // program string of the format name; 0: unchanged or from the writer
    UInt16 klassen;
};

// The table entry of a code; codes outside 0 to 84 get code 0's entry.
const Speicherformateintrag& Speicherformateintragholen(SInt16 code);
bool Speicherformathatklasse(SInt16 code, UInt16 klasse);
