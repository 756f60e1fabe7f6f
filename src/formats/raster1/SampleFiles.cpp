// Grey-value sample files: the Analyze, Gatan, Fuji raw, WBIN and TCL
// readers, which hand their samples to the shared raw sample reader, the
// Fuji BAS reader, and the WBIN and TCL writers.
//
// Analyze, Fuji raw and Fuji BAS keep their samples in a companion file
// beside the one opened (the same name with another extension, looked for
// in lower and in upper case).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RawSamples.h"
#include "formats/raster1/ScientificFormats.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "foundation/WholePicture.h"
#include "metadata/Comments.h"
#include "platform/files/Files.h"
#include "platform/graphics/ImageFiles.h"
#include "records/Bildrec.h"

namespace {

using namespace pv::raster1;

// The kStr numbers are program strings for progress titles and format names; kMeldunganalyzeart is
// a message number passed to ALRTOK.
constexpr SInt16 kStranalyzeformat = 1117;
constexpr SInt16 kStrrohlesen = 457;
constexpr SInt16 kStrrohformat = 458;
constexpr SInt16 kStrgatanlesen = 440;
constexpr SInt16 kStrgatanformat = 441;
constexpr SInt16 kStrwbinlesen = 769;
constexpr SInt16 kStrwbinformat = 768;
constexpr SInt16 kStrwbinschreiben = 770;
constexpr SInt16 kStrtcllesen = 727;
constexpr SInt16 kStrtclformat = 728;
constexpr SInt16 kStrtclschreiben = 729;
constexpr SInt16 kMeldunganalyzeart = 267;
// Both the type given to written files and the type the WBIN reader insists on, so changing it
// would make earlier files unreadable here.
constexpr OSType kWbintyp = FourCC("WBIN");
constexpr OSType kTcltyp = FourCC("TCLl");
// Companion files larger than this are not read.
constexpr std::uintmax_t kBegleitgrenze = 0x7FFF0000;

// The companion of a file: its path with the last `ersetzen` characters
// replaced by `endung` (tried as given, in lower and in upper case); false
// when none can be read.
bool Begleitdateilesen(const FSSpec& datei, std::size_t ersetzen, const std::string& endung,
                       std::vector<UInt8>& inhalt) {
    // The path is cut by count, without looking for the dot: with ersetzen 3, "scan.hdr" becomes
    // "scan.", then "scan.img" or "scan.IMG". The count has to match the length of the old
    // extension.
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr || pfad.size() < ersetzen) return false;
    const std::string stamm = pfad.substr(0, pfad.size() - ersetzen);
    std::string klein = endung, gross = endung;
    for (char& c : klein) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : gross) c = char(std::toupper(static_cast<unsigned char>(c)));
    // The first spelling that opens decides. If that file is too large or cannot be read in full,
    // the result is false and the remaining spellings are not tried; an empty file counts as read.
    for (const std::string& e : {endung, klein, gross}) {
        // Opening at the end lets tellg give the file's length; seekg then goes back for the read.
        std::ifstream f(stamm + e, std::ios::binary | std::ios::ate);
        if (!f) continue;
        const std::streamoff n = f.tellg();
        if (n < 0 || std::uintmax_t(n) > kBegleitgrenze) return false;
        inhalt.resize(std::size_t(n));
        f.seekg(0);
        if (n > 0 && !f.read(reinterpret_cast<char*>(inhalt.data()), n)) return false;
        return true;
    }
    return false;
}

// The name's extension in upper case, or where it has none, empty.
bool Probenendungist(const Str255& name, const char* endung) {
    // The name's extension arrives in capitals, so endung must be passed in capitals to match.
    Str255 e;
    Endunguppercaseholen(name, e);
    return e == endung;
}

// The text lines of a block (CR, LF or CR LF).
std::vector<std::string> Probentextzeilen(const UInt8* d, std::size_t n, std::size_t hoechstens) {
    // Starting with one empty line means zeilen[0] exists even for an empty block. Splitting stops
    // once hoechstens + 1 lines exist, the last of them just begun and still empty.
    std::vector<std::string> zeilen(1);
    for (std::size_t i = 0; i < n && zeilen.size() <= hoechstens; ++i) {
        const char c = char(d[i]);
        if (c == '\r' || c == '\n') {
            // CR LF has to count as one break; otherwise blank lines would appear between the real
            // ones and shift the fixed line positions the Fuji raw reader relies on.
            if (c == '\r' && i + 1 < n && d[i + 1] == '\n') ++i;
            zeilen.emplace_back();
        } else if (zeilen.back().size() < 1024) {
            // Characters past the 1024th of a line are dropped, which bounds the memory a binary
            // file without line breaks can take.
            zeilen.back() += c;
        }
    }
    return zeilen;
}

// Fills a request for grey samples: farbmodus stays at its default 0 and frames at -1, the user's
// preference, unless the caller changes it afterwards. Only the pointer to the samples is stored,
// so they must stay alive until Rawdatenlesen returns.
Rawleseauftrag Grauauftrag(Bildrec* bild, SInt16 titel, SInt16 name, OSType code, const UInt8* daten, SInt32 laenge,
                           SInt32 breite, SInt32 hoehe, SInt32 art, bool le, SInt32 offset, bool invertiert,
                           SInt32 modus, Prozentdialogrec* prozent, bool ohnedialog, Ladeoptionen* vorgabe) {
    Rawleseauftrag a;
    a.bild = bild;
    a.titel = titel;
    a.formatname = name;
    a.formatcode = code;
    a.daten = daten;
    a.laenge = laenge;
    a.breite = breite;
    a.hoehe = hoehe;
    a.sampleart = art;
    a.byteordnung = le ? 1 : 0;
    a.offset = offset;
    a.invertiert = invertiert ? 1 : 0;
    a.modus = modus;
    a.prozent = prozent;
    a.ohneskalierungsdialog = ohnedialog;
    a.vorgabe = vorgabe;
    return a;
}

// The grey level of a colour: (30 red + 59 green + 11 blue) / 100.
inline UInt8 Probenhelligkeit(UInt32 r, UInt32 g, UInt32 b) { return UInt8((30 * r + 59 * g + 11 * b) / 100); }

// The grey levels of one row of a locked buffer of any depth; `tabelle` the
// grey levels of the palette's entries (indexed depths).
void Probenzeilegrau(const UInt8* q, SInt32 breite, SInt32 tiefe, const UInt8* tabelle, UInt8* ziel) {
    for (SInt32 x = 0; x < breite; ++x) {
        switch (tiefe) {
            // Packed pixels run from the high bits down. At depth 1, x = 10 reads byte 1 shifted
            // by 5; at depth 2, x = 5 reads byte 1 shifted by 4; at depth 4 an even x takes the
            // upper half.
            case 1: ziel[x] = tabelle[(q[x >> 3] >> (7 - (x & 7))) & 1]; break;
            case 2: ziel[x] = tabelle[(q[x >> 2] >> (6 - 2 * (x & 3))) & 3]; break;
            case 4: ziel[x] = tabelle[(q[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
            case 8: ziel[x] = tabelle[q[x]]; break;
            case 16: {
                // The pixel is put together high byte first; its top bit belongs to no channel and
                // is masked away below.
                const UInt32 v = (UInt32(q[2 * x]) << 8) | q[2 * x + 1];
                // Widens 5 bits to 8 by repeating the top three bits at the bottom, so that full
                // intensity stays full: 31 gives 255, 16 gives 132 and 0 stays 0.
                auto acht = [](UInt32 c) { return (c << 3) | (c >> 2); };
                ziel[x] = Probenhelligkeit(acht((v >> 10) & 31), acht((v >> 5) & 31), acht(v & 31));
                break;
            }
            // Four bytes per pixel: the first is skipped, then come red, green and blue.
            default: ziel[x] = Probenhelligkeit(q[4 * x + 1], q[4 * x + 2], q[4 * x + 3]); break;
        }
    }
}

// The grey-level table of a buffer's colours (identity for direct depths).
void Probengrautabelle(GWorldPtr gw, const RGBColor* palette, SInt32 tiefe, UInt8 (&tabelle)[256]) {
    // The identity is set first so that the whole table is defined, including the entries above
    // the last index of a shallow depth.
    for (SInt32 i = 0; i < 256; ++i) tabelle[i] = UInt8(i);
    if (tiefe > 8) return;
    CTabHandle ct = nullptr;
    PixMapHandle pm = GetGWorldPixMap(gw);
    if (pm && *pm) ct = (*pm)->pmTable;
    for (SInt32 i = 0; i < (1 << tiefe); ++i) {
        RGBColor c = palette ? palette[i] : RGBColor{};
        // A palette passed in wins over the buffer's own colour table. ctSize is the index of the
        // last entry, not the count, hence the <=; indexes beyond it stay black.
        if (!palette && ct && *ct && i <= (*ct)->ctSize) c = (*ct)->ctTable[i].rgb;
        // Colour components have 16 bits; the upper 8 are enough for the grey level.
        tabelle[i] = Probenhelligkeit(c.red >> 8, c.green >> 8, c.blue >> 8);
    }
}

}  // namespace

// Takes the layout from the .hdr file and the samples from the .img beside it. A wrong extension,
// a missing companion or an unrecognised header is refused silently, so other readers can try; an
// unsupported type or size shows a message.
Boolean Analyzeauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, OSType dateityp, FSSpec& datei, SInt32 modus,
                         Prozentdialogrec* prozent, bool vorschau) {
    (void)dateityp;
    if (!bild || !puffer || !Probenendungist(Str255(datei.name), "HDR")) return false;
    std::vector<UInt8> bilddaten;
    if (!Begleitdateilesen(datei, 3, "img", bilddaten)) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    // The header size word tells the byte order: 348 little- or big-endian.
    bool le = true;
    SInt32 art = 0, bits = 0, dim1 = 0, dim2 = 0, dim3 = 0;
    SInt32 offset = 0;
    // 112 bytes reach just past the four-byte float at 108, the last header field read.
    if (laenge >= 112) {
        // The size word must equal the length of the opened file in one of the two byte orders;
        // the order that fits is used for all further fields. If neither fits, art stays 0 and the
        // file is refused.
        const bool lepasst = SInt32(RohU32(d, true)) == laenge;
        const bool bepasst = SInt32(RohU32(d, false)) == laenge;
        if (lepasst || bepasst) {
            le = lepasst;
            dim1 = SInt16(RohU16(d + 42, le));
            dim2 = SInt16(RohU16(d + 44, le));
            dim3 = SInt16(RohU16(d + 46, le));
            art = SInt16(RohU16(d + 70, le));
            bits = SInt16(RohU16(d + 72, le));
            // The samples' start in the image file (vox_offset), when sound.
            const float vox = RohF32(d + 108, le);
            // The range is tested before the conversion to an integer, which would be undefined
            // for huge values. A negative, fractional or not-a-number offset, or one at or past
            // the end of the samples, leaves the start at 0.
            if (vox >= 0 && vox < float(bilddaten.size()) && vox == float(SInt32(vox))) offset = SInt32(vox);
        }
    }
    if (art == 0) return false;
    // Data types: 2 unsigned byte, 4 signed 16-bit, 8 signed 32-bit, 16
    // 32-bit float, 64 64-bit float.
    SInt32 kind = -1;
    // The type and the bit count must agree: type 4 with 16 bits gives kind 5, while type 4 with 8
    // bits gives -1 and ends in the message below.
    switch (art) {
        case 2: kind = bits == 8 ? 3 : -1; break;
        case 4: kind = bits == 16 ? 5 : -1; break;
        case 8: kind = bits == 32 ? 7 : -1; break;
        case 16: kind = bits == 32 ? 8 : -1; break;
        case 64: kind = bits == 64 ? 9 : -1; break;
        default: break;
    }
    if (kind < 0 || dim1 <= 0 || dim2 <= 0 || bilddaten.size() > 0x7FFFFFFF) {
        ALRTOK(kMeldunganalyzeart, Str255(datei.name), Str255(), modus);
        return false;
    }
    // The request points into bilddaten, which lives until this function returns, after the
    // samples have been decoded.
    Rawleseauftrag a = Grauauftrag(bild, kStrrohlesen, kStranalyzeformat, FourCC(".hdr"), bilddaten.data(),
                                   SInt32(bilddaten.size()), dim1, dim2, kind, le, offset, false, modus, prozent,
                                   vorschau, nullptr);
    // Overrides the user's raw frames preference: on when the third dimension exceeds 1, off
    // otherwise.
    a.frames = dim3 > 1 ? 1 : 0;
    return Rawdatenlesen(a);
}

// Checks a 14-byte big-endian header, optionally preceded by ten more bytes, and passes on what
// follows as samples. The 26-byte minimum covers the header at either position.
Boolean Gatanauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                       bool& abgebrochen, bool vorschau, Ladeoptionen* optionen) {
    if (!bild || !puffer || laenge < 26) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    SInt32 basis = 0;
    // A zero byte and '=' at the start mean that the header begins ten bytes later.
    if (d[0] == 0 && d[1] == '=') basis = 10;
    if (d[basis] != 255 || d[basis + 1] != 255) return false;
    const UInt32 groesse = RohU32(d + basis + 2, false);
    const SInt32 breite = RohU16(d + basis + 6, false), hoehe = RohU16(d + basis + 8, false);
    const SInt32 bpp = RohU16(d + basis + 10, false), typ = RohU16(d + basis + 12, false);
    SInt32 art = -1;
    // Maps the file's type number to a sample kind: signed 16-bit, 32-bit float, 64-bit float and
    // 8-bit. Other types leave -1 and are refused.
    switch (typ) {
        case 1: art = 5; break;
        case 2: art = 8; break;
        case 3: art = 9; break;
        case 6: art = 3; break;
        default: break;
    }
    // The size word counts the sample bytes plus the 8 header bytes after it: 100 x 50 pixels of 2
    // bytes need 10,008. The product is formed in 64 bits, where three 16-bit factors cannot
    // overflow.
    if (art < 0 || breite <= 0 || hoehe <= 0 || UInt64(groesse) != UInt64(breite) * hoehe * bpp + 8) return false;
    const SInt32 start = basis + 14;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 8;
    Rawleseauftrag a = Grauauftrag(bild, kStrgatanlesen, kStrgatanformat, FourCC("GSHN"), d + start, laenge - start,
                                   breite, hoehe, art, false, 0, false, modus, prozent, vorschau, optionen);
    const bool ok = Rawdatenlesen(a);
    // The caller's flag is only ever raised here, so an earlier stop is kept.
    if (a.abgebrochen) abgebrochen = true;
    return ok;
}

// The opened .img holds the samples, and the .inf text beside it describes them by line position:
// the first line starts with the mark, and the sixth, seventh and eighth give bits, width and
// height.
Boolean Fujiauspacken_raw(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                          Prozentdialogrec* prozent) {
    if (!bild || !puffer || !Probenendungist(Str255(datei.name), "IMG")) return false;
    std::vector<UInt8> inf;
    if (!Begleitdateilesen(datei, 3, "INF", inf) || inf.size() < 200) return false;
    const std::vector<std::string> zeilen = Probentextzeilen(inf.data(), inf.size(), 10);
    if (zeilen.size() < 8 || zeilen[0].rfind("CCD_IMAGE_FILE", 0) != 0) return false;
    // atoi returns 0 for a line without a leading number, which the check below then refuses.
    const SInt32 bits = std::atoi(zeilen[5].c_str());
    const SInt32 breite = std::atoi(zeilen[6].c_str()), hoehe = std::atoi(zeilen[7].c_str());
    if ((bits != 8 && bits != 16) || breite <= 0 || hoehe <= 0) return false;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 8;
    Rawleseauftrag a = Grauauftrag(bild, kStrrohlesen, kStrrohformat, FourCC("RAW "),
                                   reinterpret_cast<const UInt8*>(puffer), laenge, breite, hoehe, 5, false, 0, false,
                                   modus, prozent, false, nullptr);
    return Rawdatenlesen(a);
}

// The header is just two big-endian sizes with no signature, so the file is accepted only if its
// type matches and its length fits exactly. A 3 x 2 picture needs 32 bytes: (32 - 8) / 4 = 6
// samples.
Boolean Wbinauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, OSType dateityp, SInt32 modus,
                      Prozentdialogrec* prozent, bool vorschau, Ladeoptionen* optionen) {
    if (!bild || !puffer || laenge < 8) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    // Held in 64 bits so that the product of width and height below cannot overflow.
    const SInt64 breite = SInt32(RohU32(d, false)), hoehe = SInt32(RohU32(d + 4, false));
    // The exact length: 8 + 4 x width x height (compared without overflow).
    if (breite <= 0 || hoehe <= 0 || (laenge - 8) % 4 != 0 || breite > (laenge - 8) / 4 ||
        breite * hoehe != (laenge - 8) / 4 || dateityp != kWbintyp)
        return false;
    // The samples start after the 8 header bytes and are read as 32-bit floats. White at entry 0
    // matches Wbineinpacken, which gives white the lowest value.
    Rawleseauftrag a = Grauauftrag(bild, kStrwbinlesen, kStrwbinformat, kWbintyp, d, laenge, SInt32(breite),
                                   SInt32(hoehe), 8, false, 8, true, modus, prozent, vorschau, optionen);
    return Rawdatenlesen(a);
}

Boolean Tclauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent, bool vorschau,
                     bool& abgebrochen) {
    if (!bild || !puffer || laenge < 512) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    const SInt32 breite = RohU16(d + 2, false), hoehe = RohU16(d + 4, false);
    // Extra bytes after the pixels are allowed, since Tcleinpacken pads its files; only a file too
    // short for its size is refused.
    if (RohU16(d, false) != 1 || std::memcmp(d + 256, "TCL", 3) != 0 || breite <= 0 || hoehe <= 0 ||
        SInt64(breite) * hoehe + 512 > laenge)
        return false;
    Rawleseauftrag a = Grauauftrag(bild, kStrtcllesen, kStrtclformat, kTcltyp, d, laenge, breite, hoehe, 3, false, 512,
                                   true, modus, prozent, vorschau, nullptr);
    const bool ok = Rawdatenlesen(a);
    if (a.abgebrochen) abgebrochen = true;
    // Files too short for their rows were refused above; pictures wider or
    // higher than the raw reader takes are cut to it, not whole.
    if (ok && breite <= 16384 && hoehe <= 16384) pv::reading::NoteWholePicture();
    return ok;
}

Boolean Bspauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus) {
    if (!bild || !puffer || laenge < 10) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    // The first line decides; the lines of any other file are not split.
    if (std::memcmp(d, "[Raw data]", 10) != 0) return false;
    const std::vector<std::string> zeilen = Probentextzeilen(d, std::size_t(laenge), 4096);
    if (zeilen.empty() || !(zeilen[0] == "[Raw data] " || zeilen[0] == "[Raw data]")) return false;
    SInt32 breite = 0, hoehe = 0, stufen = 0;
    // Stores the number that follows the key and leaves wert alone when the key is absent. If a
    // key occurs on several lines, the last one wins.
    auto zahlnach = [](const std::string& z, const char* schluessel, SInt32& wert) {
        const std::size_t i = z.find(schluessel);
        if (i != std::string::npos) wert = std::atoi(z.c_str() + i + std::strlen(schluessel));
    };
    for (std::size_t i = 1; i < zeilen.size(); ++i) {
        // The height line gives the picture's width and the width line its
        // height: the scanner's axes lie across the picture's.
        zahlnach(zeilen[i], "height = ", breite);
        zahlnach(zeilen[i], "width = ", hoehe);
        zahlnach(zeilen[i], "GradLevels = ", stufen);
    }
    bild->Formatname = "Fuji BAS";
    bild->Formatcode = FourCC(".bsp");
    if (breite <= 0 || hoehe <= 0 || stufen <= 0) return false;
    if (pv::graphics::PictureTooLarge(breite, hoehe)) {
        Systemalrtausfuehren(memFullErr, Str255(datei.name), modus);
        return false;
    }
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 8;
    // The palette must be ready before the next call, which builds the colour table from it.
    Graustufenpalettesetzen(bild->Bildpalette, 8, true);
    const SInt32 err =
        Prvnewgworldandctab(&bild->Bildgworld, breite, hoehe, 8, bild->Bildpalette, &bild->Bildfarbtabelle);
    if (err != noErr) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Systemalrtausfuehren(SInt16(err), Str255(datei.name), modus);
        return false;
    }
    // A missing companion is no failure: the picture is still made, with all its pixels 0.
    std::vector<UInt8> proben;
    const bool begleitung = Begleitdateilesen(datei, 3, "img", proben);
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        for (SInt32 y = 0; y < hoehe; ++y) {
            UInt8* z = Zeilenanfang(bild->Bildgworld, y);
            // Clearing the row first leaves pixels beyond the end of the samples at 0.
            std::memset(z, 0, std::size_t(breite));
            if (!begleitung) continue;
            for (SInt32 x = 0; x < breite; ++x) {
                // Samples are two bytes wide and the first byte becomes the pixel: with width 100,
                // the pixel at x = 3, y = 2 comes from byte 2 * 203 = 406.
                const std::size_t i = 2 * (std::size_t(y) * std::size_t(breite) + std::size_t(x));
                if (i + 2 > proben.size()) break;
                z[x] = proben[i];
            }
        }
    }
    Kommentarergaenzen(puffer, laenge, true, bild->Kommentarhdl, false);
    return true;
}

// Writes the 8-byte size header and then each row as big-endian 32-bit floats, the layout
// Wbinauspacken expects.
bool Wbineinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                   Prozentdialogrec* prozent) {
    if (!quelle || breite <= 0 || hoehe <= 0) return false;
    Infotitelausgebennr(prozent, kStrwbinschreiben);
    std::vector<UInt8> puffer;
    std::vector<UInt8> grau;
    // The row buffers are obtained before the file is created, so a memory shortage leaves no file
    // behind.
    try {
        puffer.resize(std::size_t(breite) * 4);
        grau.resize(std::size_t(breite));
    } catch (...) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), kWbintyp, datei, false, modus)) return false;
    UInt8 kopf[8];
    for (SInt32 i = 0; i < 4; ++i) {
        // Sizes go out high byte first: a width of 300 becomes 00 00 01 2C.
        kopf[i] = UInt8(UInt32(breite) >> (24 - 8 * i));
        kopf[4 + i] = UInt8(UInt32(hoehe) >> (24 - 8 * i));
    }
    bool ok = Blockschreiben(datei, 8, kopf, modus);
    Prozentbalkenzeichnen(prozent, false);
    bool abgebrochen = false;
    {
        pv::bridges::GWorldLock sperre(quelle);
        const SInt32 tiefe = PrvGetPixelDepth(quelle);
        UInt8 tabelle[256];
        Probengrautabelle(quelle, nullptr, tiefe, tabelle);
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle));
        const SInt32 zb = PrvGetRowBytes(quelle);
        for (SInt32 y = 0; y < hoehe && ok && !abgebrochen; ++y) {
            Probenzeilegrau(basis + SInt64(y) * zb, breite, tiefe, tabelle, grau.data());
            for (SInt32 x = 0; x < breite; ++x) {
                // The index in a grey table whose entry 0 is white.
                const float v = float(255 - grau[std::size_t(x)] - 128) / 10.0f;
                // The float's bits are copied to an integer so that the shifts give big-endian
                // bytes on any processor. White (255) is stored as -12.8 and black (0) as 12.7.
                UInt32 u;
                std::memcpy(&u, &v, 4);
                for (SInt32 k = 0; k < 4; ++k) puffer[4 * std::size_t(x) + k] = UInt8(u >> (24 - 8 * k));
            }
            ok = Blockschreiben(datei, SInt32(puffer.size()), puffer.data(), modus);
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, abgebrochen);
        }
    }
    // Closing can fail too and then counts as a failed write. After an error or a stop, even one
    // during the last row, the file is abandoned instead.
    if (ok && !abgebrochen)
        ok = Dateischliessen(datei) == noErr;
    else
        pv::io::AbandonFile(datei);
    return ok && !abgebrochen;
}

// Writes a 512-byte header, one inverted grey byte per pixel and zero padding.
bool Tcleinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    if (!quelle || breite <= 0 || hoehe <= 0) return false;
    Infotitelausgebennr(prozent, kStrtclschreiben);
    std::vector<UInt8> zeile;
    try {
        zeile.resize(std::size_t(breite));
    } catch (...) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), kTcltyp, datei, false, modus)) return false;
    UInt8 kopf[512] = {};
    kopf[1] = 1;
    kopf[2] = UInt8(breite >> 8), kopf[3] = UInt8(breite);
    kopf[4] = UInt8(hoehe >> 8), kopf[5] = UInt8(hoehe);
    // The reader identifies the format by the first three letters at 256. The text is 19 bytes
    // long, so the blanks start at 275 and fill the header.
    std::memcpy(kopf + 256, "TCL-image user file", 19);
    std::memset(kopf + 275, ' ', 512 - 275);
    bool ok = Blockschreiben(datei, 512, kopf, modus);
    Prozentbalkenzeichnen(prozent, false);
    bool abgebrochen = false;
    if (ok) {
        pv::bridges::GWorldLock sperre(quelle);
        const SInt32 tiefe = PrvGetPixelDepth(quelle);
        UInt8 tabelle[256];
        // For indexed depths the image's own palette is preferred to the buffer's colour table;
        // direct depths need neither.
        Probengrautabelle(quelle, bild && tiefe <= 8 ? bild->Bildpalette : nullptr, tiefe, tabelle);
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle));
        const SInt32 zb = PrvGetRowBytes(quelle);
        for (SInt32 y = 0; y < hoehe && ok; ++y) {
            Probenzeilegrau(basis + SInt64(y) * zb, breite, tiefe, tabelle, zeile.data());
            // The file stores white as 0, and Tclauspacken asks for an inverted palette to match.
            for (UInt8& v : zeile) v = UInt8(255 - v);
            ok = Blockschreiben(datei, breite, zeile.data(), modus);
            // Stop ends the write as failed, after the row under way.
            bool stop = false;
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y + 1) * 100 / hoehe), true, stop);
            abgebrochen = abgebrochen || stop;
            if (abgebrochen) break;
        }
    }
    const SInt64 pixel = SInt64(breite) * hoehe;
    // Pads the pixels to a multiple of 128: 300 x 5 = 1500 leaves 92 over, so 36 zeros follow. An
    // exact multiple gets none, and the header is already four such blocks.
    if (ok && !abgebrochen && pixel % 128 != 0) {
        std::vector<UInt8> fuell(std::size_t(128 - pixel % 128), 0);
        ok = Blockschreiben(datei, SInt32(fuell.size()), fuell.data(), modus);
    }
    if (ok && !abgebrochen)
        ok = Dateischliessen(datei) == noErr;
    else
        pv::io::AbandonFile(datei);
    return ok && !abgebrochen;
}
