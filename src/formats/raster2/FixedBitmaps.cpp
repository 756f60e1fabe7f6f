// Raw bitmaps whose layout is fixed or follows from the file size: SHP
// clip-art sheets, ART, Vitronic grey images, VBM, Punkt-D screens, voxel
// height maps and the 96 x 144 four-grey T2B picture (read and written).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster2/LegacyRows.h"
#include "formats/raster2/LegacyWriters.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/FileHelpers.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Palettes.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "foundation/WholePicture.h"
#include "records/Bildrec.h"

namespace pvfixed {

using pv::legacy::Quellbytes;
using pv::legacy::Zeilenpuffer;

// Recognises bitmaps with little or no header by length, first bytes or file name and turns them
// into the picture record. Each reader makes its tests first and returns false before it has
// touched the record; then it starts the counter, sets a palette and gets its rows made, in its
// own Zeilenpuffer or through Rohbildmachen, and Lesenabschliessen ends the read with a format
// name and type code. The one writer goes the other way: it scales to 96 x 144, reduces to four
// greys, packs the bytes in memory and opens the file last.
constexpr SInt16 kStrshp = 216, kStrshplesen = 215, kStrt2blesen = 215;
constexpr SInt16 kStrart = 455, kStrartlesen = 454;
constexpr SInt16 kStrvitronic = 517, kStrvitroniclesen = 516;
constexpr SInt16 kStrvbm = 699, kStrpunktd = 686, kStrvoxel = 46;
// A form is 52 rows of 88 / 8 = 11 bytes, 572 in all, but the forms lie 577 bytes apart, so five
// bytes of each step are not picture data.
constexpr SInt32 kShpform = 577, kShpbreite = 88, kShphoehe = 52, kShpzeile = 11;
constexpr SInt32 kT2bbreite = 96, kT2bhoehe = 144, kT2bzeile = 24, kT2bbytes = kT2bzeile * kT2bhoehe;
constexpr SInt32 kVoxelseite = 512;
constexpr SInt32 kPunktdbytes = 8000, kPunktdzeile = 40;

// Mirrors the bit order of a byte: bit 0 is pushed in first and ends as bit 7, so 0xB0 becomes
// 0x0D.
UInt8 Bitsumkehren(UInt8 v) {
    UInt8 r = 0;
    for (int i = 0; i < 8; ++i) r = UInt8(r << 1 | ((v >> i) & 1));
    return r;
}

}  // namespace pvfixed

Boolean Shpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pvfixed;
    // At least one whole form must be there; this keeps n at 1 or more in the layout below.
    if (!bild || !puffer || laenge <= 576) return false;
    const Quellbytes d(puffer, laenge);
    if (d.B(0) != 0x0B || d.B(1) != '4' || d.B(2) != 'X') return false;
    const SInt32 n = laenge / kShpform;
    // Lays the forms out as a near-square sheet, with the columns rounded up so that each form has
    // a cell. Seven forms give 3 rows (root 2.65) and 7 / 3 + 1 = 3 columns; the last two cells
    // get no data.
    const SInt32 reihen = std::max<SInt32>(1, SInt32(std::lround(std::sqrt(double(n)))));
    const SInt32 spalten = n / reihen + (n % reihen ? 1 : 0);
    Infotitelausgebennr(prozent, kStrshplesen);
    Zaehler_starten(bild);
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    Zeilenpuffer z;
    bool ok = z.Anlegen(spalten * kShpbreite, reihen * kShphoehe, spalten * kShpzeile, modus);
    for (SInt32 k = 0; ok && k < n; ++k) {
        // Form k starts at 4 + 577 * k, the second one at 581. With 3 columns, form 4 goes to row
        // 1, column 1: 52 lines down and 11 bytes in. Forms are whole bytes wide, so no bits need
        // shifting.
        const SInt64 quelle = 4 + SInt64(kShpform) * k;
        for (SInt32 y = 0; y < kShphoehe; ++y)
            d.Kopieren(quelle + SInt64(y) * kShpzeile,
                       z.Zeile((k / spalten) * kShphoehe + y) + (k % spalten) * kShpzeile, kShpzeile);
    }
    ok = ok && pv::legacy::Bildmachen(bild, z, 1, modus);
    return pv::legacy::Lesenabschliessen(bild, ok, kStrshp, FourCC("SHPp"));
}

Boolean Artauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    using namespace pvfixed;
    if (!bild || !puffer || !(pv::legacy::Endung(dateiname) == "ART")) return false;
    const Quellbytes d(puffer, laenge);
    const SInt32 breite = SInt32(d.W16le(2)), hoehe = SInt32(d.W16le(6));
    SInt32 zeile = (breite + 7) / 8;
    // Rows are padded to an even number of bytes: 17 pixels need 3 bytes and take 4.
    zeile += zeile & 1;
    // The 8 is the header in front of the rows. Extra bytes at the end are accepted, missing ones
    // are not.
    if (breite <= 0 || hoehe <= 0 || laenge < SInt64(hoehe) * zeile + 8) return false;
    Infotitelausgebennr(prozent, kStrartlesen);
    Zaehler_starten(bild);
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    const bool ok = pv::legacy::Rohbildmachen(bild, d, 8, breite, hoehe, zeile, 1, modus, true);
    return pv::legacy::Lesenabschliessen(bild, ok, kStrart, FourCC("ART "));
}

Boolean Vitronicauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, bool probe, SInt32 modus,
                          Prozentdialogrec* prozent) {
    using namespace pvfixed;
    if (!bild || !puffer || laenge < 2) return false;
    const Quellbytes d(puffer, laenge);
    const SInt32 breite = SInt32(d.W16be(0));
    SInt32 hoehe = 10;
    // The file stores its width but no height, so the height comes from the length, held between
    // 10 and 2000. The exact length test below then refuses whatever the limits or the division
    // changed: width 100 and 50002 bytes give 500 rows and pass, while 5 rows' worth of data is
    // measured against 10 and fails.
    if (breite > 0 && (laenge - 2) / breite > 10) hoehe = std::min<SInt32>((laenge - 2) / breite, 2000);
    // The last three characters of the name, whatever comes before them.
    Str255 gross = dateiname;
    In7bitasciiwandeln(gross, 255, true, false);
    const std::string_view name = gross.view();
    // The name matters just when probing; otherwise the length test decides alone.
    const bool vtp = !probe || (name.size() >= 3 && name.substr(name.size() - 3) == "VTP");
    if (!vtp || breite <= 0 || SInt64(breite) * hoehe + 2 != laenge) return false;
    Infotitelausgebennr(prozent, kStrvitroniclesen);
    Zaehler_starten(bild);
    Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    const bool ok = pv::legacy::Rohbildmachen(bild, d, 2, breite, hoehe, breite, 8, modus);
    return pv::legacy::Lesenabschliessen(bild, ok, kStrvitronic, FourCC("VITR"));
}

Boolean Vbmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    using namespace pvfixed;
    (void)prozent;
    if (!bild || !puffer || laenge < 8) return false;
    const Quellbytes d(puffer, laenge);
    const SInt32 breite = SInt32(d.W16be(4)), hoehe = SInt32(d.W16be(6));
    // The first two bytes are the letters BM, which also begin a Windows bitmap, so all four bytes
    // are compared.
    if (d.W32be(0) != 0x424DCB02 || breite <= 0 || hoehe <= 0) return false;
    // The length formula counts pixels without row padding, so it fits widths that are multiples
    // of 8. A 10 x 10 picture has 2-byte rows and 28 bytes where the formula gives 20; such a file
    // gets in through its VBM ending.
    if (laenge != SInt64(breite) * hoehe / 8 + 8 && !(pv::legacy::Endung(dateiname) == "VBM")) return false;
    Zaehler_starten(bild);
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    const SInt32 zeile = (breite + 7) / 8;
    const bool ok = pv::legacy::Rohbildmachen(bild, d, 8, breite, hoehe, zeile, 1, modus);
    return pv::legacy::Lesenabschliessen(bild, ok, kStrvbm, FourCC("VBM "));
}

Boolean Punktdauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, Str255& dateiname, SInt32 modus,
                        Prozentdialogrec* prozent) {
    using namespace pvfixed;
    (void)prozent;
    if (!bild || !puffer || laenge != kPunktdbytes || !(pv::legacy::Endung(dateiname) == "D")) return false;
    const Quellbytes d(puffer, laenge);
    Zaehler_starten(bild);
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    Zeilenpuffer z;
    bool ok = z.Anlegen(320, 200, kPunktdzeile, modus);
    if (ok) {
        // Fills the buffer in one run, which relies on its rows lying exactly 40 bytes apart.
        for (SInt32 i = 0; i < kPunktdbytes; ++i) z.daten[std::size_t(i)] = Bitsumkehren(d.B(i));
        for (SInt32 y = 0; y < 200; ++y) {
            UInt8* zeile = z.Zeile(y);
            // The swaps overlap and so rotate the odd bytes of a row: byte 3 moves to 1, byte 5 to
            // 3, and so on, while byte 1 is carried along to 39. Even bytes stay where they are.
            // Running the loop backwards would rotate the other way.
            for (SInt32 i = 3; i < kPunktdzeile; i += 2) std::swap(zeile[i - 2], zeile[i]);
        }
        ok = pv::legacy::Bildmachen(bild, z, 1, modus);
    }
    return pv::legacy::Lesenabschliessen(bild, ok, kStrpunktd, FourCC(".D  "));
}

Boolean Voxelauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    using namespace pvfixed;
    (void)prozent;
    // There is no marker to test: 512 * 512 = 262144 bytes is the whole recognition.
    if (!bild || !puffer || laenge != kVoxelseite * kVoxelseite) return false;
    Zaehler_starten(bild);
    Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    const bool ok = pv::legacy::Rohbildmachen(bild, Quellbytes(puffer, laenge), 0, kVoxelseite, kVoxelseite,
                                              kVoxelseite, 8, modus);
    return pv::legacy::Lesenabschliessen(bild, ok, kStrvoxel, FourCC("VOXE"));
}

// Whether the data begins with a line of text (a header such as MATLAB's
// "MATLAB 5.0 MAT-file, ..."): printable characters with words and blanks,
// which no 2-bit picture's first row makes.
namespace {
bool T2bTextkopf(const UInt8* d, SInt32 laenge) {
    const SInt32 n = std::min<SInt32>(laenge, 32);
    SInt32 buchstaben = 0, leer = 0;
    for (SInt32 i = 0; i < n; ++i) {
        const UInt8 c = d[i];
        if (c < 0x20 || c > 0x7E) return false;
        // Setting bit 0x20 folds capitals onto small letters, so one range test covers both.
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ++buchstaben;
        if (c == ' ') ++leer;
    }
    return n == 32 && buchstaben >= 8 && leer >= 2;
}
}  // namespace

Boolean T2bauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     const Str255* dateiname) {
    using namespace pvfixed;
    if (!bild || !puffer || laenge != kT2bbytes) return false;
    // Known by its length alone, unless it is named so: a file that begins
    // with a line of text is another kind of file of that length.
    if (dateiname) {
        Str255 endung;
        Endunguppercaseholen(*dateiname, endung);
        // The ending T2B overrules both content tests; without a file name neither is made.
        if (!(endung == "T2B") && T2bTextkopf(reinterpret_cast<const UInt8*>(puffer), laenge)) return false;
        // Nor is a DICOM file (its marker behind the 128-byte preamble).
        if (!(endung == "T2B") && std::memcmp(puffer + 128, "DICM", 4) == 0) return false;
    }
    const Quellbytes d(puffer, laenge);
    Infotitelausgebennr(prozent, kStrt2blesen);
    Zaehler_starten(bild);
    Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    Zeilenpuffer z;
    bool ok = z.Anlegen(kT2bbreite, kT2bhoehe, kT2bbreite, modus);
    if (ok) {
        // Four pixels share a byte, the leftmost in the top bits, and 85 spreads the values 0 to 3
        // over 0 to 255. The byte 0x1B gives 0, 85, 170, 255.
        for (SInt32 y = 0; y < kT2bhoehe; ++y)
            for (SInt32 x = 0; x < kT2bbreite; ++x)
                z.Zeile(y)[x] = UInt8(85 * ((d.B(SInt64(y) * kT2bzeile + x / 4) >> (6 - 2 * (x & 3))) & 3));
        ok = pv::legacy::Bildmachen(bild, z, 8, modus);
    }
    // Its length is the picture's: every pixel came from the file.
    if (ok) pv::reading::NoteWholePicture();
    return pv::legacy::Lesenabschliessen(bild, ok, Str255("Cybook t2b"), FourCC(".T2B"));
}

bool T2beinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent) {
    using namespace pvfixed;
    (void)bild, (void)breite, (void)hoehe, (void)prozent;
    if (!quelle) return false;
    GWorldPtr temp = nullptr;
    bool unveraendert = false;
    Tempbilderzeugen(quelle, kT2bbreite, kT2bhoehe, 32, temp, unveraendert);
    // No temporary image is a failure unless unveraendert is set; then the source is used as it
    // is.
    if (!temp && !unveraendert) {
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        return false;
    }
    GWorldPtr seite = temp ? temp : quelle;
    std::vector<UInt8> aus(kT2bbytes, 0);
    {
        // The inner block ends the lock before the temporary image is released.
        pv::bridges::GWorldLock sperre(seite);
        for (SInt32 y = 0; y < kT2bhoehe; ++y) {
            const UInt8* q = Zeilenanfang(seite, y);
            for (SInt32 x = 0; x < kT2bbreite; ++x) {
                const UInt8* p = q + 4 * x;
                const SInt32 grau = (30 * p[1] + 59 * p[2] + 11 * p[3]) / 100;
                // Pure green weighs 59 * 255 / 100 = 150, becomes 2 and reads back as 170. The
                // limits belong to the lower step: 64 is still 0, 65 is 1.
                const UInt8 wert = grau <= 64 ? 0 : grau <= 128 ? 1 : grau <= 192 ? 2 : 3;
                // Each pixel is ORed into its byte, so the buffer has to start as zeros.
                aus[std::size_t(y * kT2bzeile + x / 4)] |= UInt8(wert << (6 - 2 * (x & 3)));
            }
        }
    }
    Tempbildfreigeben(temp);
    SInt16 datei = 0;
    // The file is created after the pixels are packed, so running out of memory above leaves no
    // file behind.
    if (!Dateianlegenundoeffnen(ziel, FourCC("PXVN"), FourCC(".T2B"), datei, false, modus)) return false;
    const bool ok = Blockschreiben(datei, kT2bbytes, aus.data(), modus);
    return pv::raster::Dateiabschliessen(datei, ok, ziel, modus);
}
