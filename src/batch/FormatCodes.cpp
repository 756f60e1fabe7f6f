/*
 * Translates between three ways of naming a picture format: the four-character file type, the save
 * code 0 to 84, and the position in the save format popup. kFormatcodes links types and codes in
 * both directions, while G_savefiltertransferarr links positions to codes and starts out zeroed,
 * so position lookups give 0 until it has been filled. Saving goes from position to code to file
 * type through Speicherformatinaktbildsetzen, and Formatholen goes from a file type back to a
 * code. Checkformat moves a code to an active format, and Endungfuerformataendern fits a file name
 * to the format at a position.
 */
#include "batch/FormatCodes.h"

#include <algorithm>
#include <array>

#include "fileio/SaveDialog.h"
#include "windows/Bildrec.h"

// Indexed by popup position, with the save code as the value. Since 0 is also the code for no
// format, an unfilled slot reads as no format.
SInt16 G_savefiltertransferarr[kSaveformatCount + 1] = {0};
Endungenrec G_savefilterendungarr[kSaveformatCount + 1];

namespace {

// One save code: the file type written for it (0: none, the type is left as
// it is) and the file types that map back to it.
struct Formatcodezeile {
    OSType schreibtyp;
    // Unused slots are filled with 0 by the initialiser, so 0 can't serve as a real file type
    // here.
    std::array<OSType, 6> lesetypen;
};

// The parameter type accepts only literals of exactly four characters plus the closing zero. A
// short type must therefore be padded with blanks, as in "BMP ", or the table doesn't compile.
constexpr OSType T(const char (&s)[5]) { return FourCC(s); }

// Indexed by save code 0 to 84. Each file type of the second column belongs
// to one code only, so the order of the search does not matter.
constexpr Formatcodezeile kFormatcodes[kSaveformatCount + 1] = {
    {0, {}},                                                       // 0  no format
    {T("PICT"), {T("PICT")}},                                      // 1
    {T("PNTG"), {T("PNTG")}},                                      // 2
    {T("TIFF"), {T("TIFF")}},                                      // 3
    {T("GIFf"), {T("GIFf")}},                                      // 4
    {T("ILBM"), {T("ILBM")}},                                      // 5
    {T("PCXx"), {T("PCXx")}},                                      // 6
    {T("IMGg"), {T("IMGg")}},                                      // 7
    {T("SCRN"), {T("SCRN")}},                                      // 8
    {T("BMP "), {T("BMP ")}},                                      // 9
    {T("TPIC"), {T("TPIC")}},                                      // 10
    {T("JPEG"), {T("JFIF"), T("JPEG")}},                           // 11
    {T("8BPS"), {T("8BIM"), T("8BPS")}},                           // 12
    {T("HPGL"), {T("HPGL")}},                                      // 13
    {T("EPSF"), {T("EPSF")}},                                      // 14
    {T("MooV"), {T("MooV")}},                                      // 15
    {T("SUNn"), {T("SUNn")}},                                      // 16
    {T("PICS"), {T("PICS")}},                                      // 17
    {T("rsrc"), {T("rsrc")}},                                      // 18
    {T(".PBM"), {T(".PBM")}},                                      // 19
    {T(".PNM"), {T(".PNM")}},                                      // 20
    {T(".PPM"), {T(".PPM")}},                                      // 21
    {T("SGI "), {T("SGI ")}},                                      // 22
    {T("TR80"), {T("TR80")}},                                      // 23
    {T("ppat"), {T("ppat")}},                                      // 24
    {T("SOFT"), {T("SOFT")}},                                      // 25
    {T("PNGf"), {T("PNGf")}},                                      // 26
    {T("PALl"), {T("PALl")}},                                      // 27
    {T("RAW "), {T("RAW ")}},                                      // 28
    {T("PSIO"), {T("PSIO")}},                                      // 29
    {T("WMF "), {T("WMF ")}},                                      // 30
    {T("XWDd"), {T("XWDd")}},                                      // 31
    {T("XBM "), {T("XBM ")}},                                      // 32
    {T("XPM "), {T("XPM ")}},                                      // 33
    {T("clpp"), {T("clpp")}},                                      // 34
    {T("TEXT"), {T("TEXT")}},                                      // 35
    {T("STAD"), {T("STAD")}},                                      // 36
    {T("ICO "), {T("ICO ")}},                                      // 37
    {T("RTF "), {T("RTF ")}},                                      // 38
    {T("VPB "), {T("VPB ")}},                                      // 39
    {T("WAND"), {}},                                               // 40
    {T("MBM "), {T("MBM ")}},                                      // 41
    {T("TEXT"), {T("XFAC")}},                                      // 42
    {T("PDB "), {T("PDB "), T("KSic"), T("TlPt"), T("MkLG"), T("MkCF"), T("Foto")}},  // 43
    {T("SLIC"), {T("SLIC")}},                                      // 44
    {T("ISS "), {T("ISS ")}},                                      // 45
    {T("CEL "), {T("CEL ")}},                                      // 46
    {T("WBMP"), {T("WBMP")}},                                      // 47
    {T("PGCF"), {T("PGCF")}},                                      // 48
    {T("NGGC"), {T("NGGC")}},                                      // 49
    {T("NOL "), {T("NOL ")}},                                      // 50
    {T("JIFf"), {T("JIFf")}},                                      // 51
    {T("BLD "), {T("BLD ")}},                                      // 52
    {T("TCLl"), {T("TCLl")}},                                      // 53
    {T("RSRC"), {T("RSRC")}},                                      // 54
    {T(".bMp"), {T(".bMp")}},                                      // 55
    {T("EIDI"), {T("EIDI")}},                                      // 56
    {T("lwfF"), {T("lwfF")}},                                      // 57
    {0, {T("fool"), T("icl8")}},                                   // 58
    {T("CUR "), {T("CUR ")}},                                      // 59
    {T("WBIN"), {T("WBIN")}},                                      // 60
    {T("SWFL"), {T("SWFL")}},                                      // 61
    {T("TEXT"), {}},                                               // 62
    {T("logo"), {T("logo")}},                                      // 63
    {T("cicn"), {T("cicn")}},                                      // 64
    {T(".YUV"), {T(".YUV")}},                                      // 65
    {T("PCDI"), {}},                                               // 66
    {T("IMVS"), {T("IMVS")}},                                      // 67
    {T(".IM "), {T(".IM ")}},                                      // 68
    {T("jp2 "), {T("jp2 ")}},                                      // 69
    {T("TEXT"), {}},                                               // 70
    {T(".OTA"), {T(".OTA")}},                                      // 71
    {T("svg "), {T("svg ")}},                                      // 72
    {T("PDF "), {T("PDF ")}},                                      // 73
    {T(".ECW"), {T(".ECW")}},                                      // 74
    {T(".RSB"), {T(".RSB")}},                                      // 75
    {T("FITS"), {T("FITS")}},                                      // 76
    {T(".dds"), {T(".dds")}},                                      // 77
    {0, {}},                                                       // 78
    {T(".h  "), {T(".h  ")}},                                      // 79
    {T("icns"), {T("icns")}},                                      // 80
    {0, {T(".IBL")}},                                              // 81
    {0, {T(".QTL")}},                                              // 82
    {0, {}},                                                       // 83
    {0, {T(".T2B")}},                                              // 84
};

// The row that writes "PALl", and the one code for which Speicherformatsetzen looks at the depth
// of the picture.
constexpr SInt16 kPalettencode = 27;

}  // namespace

// Finds the save code whose row lists the file type; `code` keeps its old value when the result is
// false. Several types can share a code: "JFIF" and "JPEG" both give 11. The way back is not
// always the inverse of writing: code 42 writes "TEXT", but "TEXT" is listed in row 35 and gives
// 35. Codes with an empty second column, such as 40, are never returned.
bool Formatholen(OSType dateityp, SInt16& code) {
    // Without this test type 0 would match the zero padding of row 1 and be reported as code 1.
    if (dateityp == 0) return false;
    for (SInt16 n = 1; n <= kSaveformatCount; ++n) {
        const auto& typen = kFormatcodes[n].lesetypen;
        if (std::find(typen.begin(), typen.end(), dateityp) != typen.end()) {
            code = n;
            return true;
        }
    }
    return false;
}

// Searches for the position that holds a save code. The loop runs on after a hit, so with
// duplicates the highest position wins. A code found nowhere is returned unchanged as its own
// position.
SInt16 Speicherindexsortiertermitteln(SInt16 code) {
    SInt16 position = code;
    for (SInt16 p = 1; p <= kSaveformatCount; ++p)
        if (G_savefiltertransferarr[p] == code) position = p;
    return position;
}

// The reverse step, from position to save code. A position outside 0 to kSaveformatCount gives 0,
// which callers can pass on because code 0 leaves the file type alone.
SInt16 Speicherindexnumeriertermitteln(SInt16 position) {
    if (position < 0 || position > kSaveformatCount) return 0;
    return G_savefiltertransferarr[position];
}

SInt16 Speicherindexnumeriertohneplug(SInt16 position) { return Speicherindexnumeriertermitteln(position); }

// Keeps the code when its format is active; otherwise takes the lowest active code from 1 upwards.
// With codes 3 and 11 active, 7 becomes 3 and 11 stays 11. When no format is active, the code
// stays as it came in, even if it is out of range.
void Checkformat(SInt16& code) {
    // The range is tested first because the code is used as an index straight after.
    if (code >= 0 && code <= kSaveformatCount && G_savefilteraktivarr[code] != 0) return;
    for (SInt16 n = 1; n <= kSaveformatCount; ++n) {
        if (G_savefilteraktivarr[n] != 0) {
            code = n;
            return;
        }
    }
}

void Ladeconst_init() {
    static bool fertig = false;
    if (fertig) return;
    fertig = true;
    // The shared globals and the platform glue need no initialising of their
    // own; the tables start zeroed and are filled by the popup builders.
}

// Sets the file type for a save code and tells whether the picture can be saved in it. Codes out
// of range and rows with type 0, such as 58, leave `dateityp` alone and still return true.
bool Speicherformatsetzen(Bildrec* bild, SInt16 code, OSType& dateityp) {
    if (code >= 1 && code <= kSaveformatCount && kFormatcodes[code].schreibtyp != 0)
        dateityp = kFormatcodes[code].schreibtyp;
    // The type has already been set at this point, so a false result doesn't mean that `dateityp`
    // is unchanged. A picture of 8 bits passes, one of 32 bits or a nil picture does not.
    if (code == kPalettencode) return bild && bild->Bildtiefe <= 8;
    return true;
}

// Writes the type directly into the Formatcode of the picture. A position that yields code 0
// changes nothing and counts as success.
bool Speicherformatinaktbildsetzen(Bildrec* bild, SInt16 position) {
    if (!bild) return false;
    return Speicherformatsetzen(bild, Speicherindexnumeriertermitteln(position), bild->Formatcode);
}

void Endungfuerformataendern(Str255& name, SInt16 position) {
    Str255 endung;
    Endungfuerformatholen(position, endung);
    const int laenge = name.length();
    const int e = endung.length();
    // The old extension's dot, looked for among the last five characters.
    int i = laenge;
    while (i > laenge - 5 && i > 1 && name[i] != '.') --i;
    // A long name keeps room for the new extension within 31 characters.
    if (i + e > 31) i = 31 - e;
    // Characters count from 1, so setLength(i - 1) drops the dot together with the old extension.
    // In "photo.tif" the search stops at i = 6 and the name is cut to the 5 characters of "photo";
    // with "jpg" as the new extension the result is "photo.jpg". A name in which i doesn't rest on
    // a dot isn't cut.
    if (i >= 1 && i <= laenge && name[i] == '.') name.setLength(i - 1);
    // With an empty extension no dot is added either.
    if (e > 0) {
        name.append('.');
        name.append(endung);
    }
}
