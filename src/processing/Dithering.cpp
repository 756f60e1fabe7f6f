/*
 * Turns images into black and white by ordered dither, error diffusion, threshold or pattern
 * dither, and builds a difference image of two documents. The dithers reduce each source row to
 * 8-bit grey and then set bits in a cleared 1-bit buffer, where 0 is white and 1 is black. Their
 * result is a separate record, which either opens as a new document or, in the direct and batch
 * forms, takes the place of the source's pixels. The threshold instead rewrites the given buffer
 * at its own depth and may then ask the depth change for 1 bit. Pixel addresses are used while
 * GWorldLock objects are in scope, and a buffer is replaced or handed on after that scope has
 * ended.
 */
#include "processing/Dithering.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvBundle.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/FileNames.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Utilities.h"
#include "foundation/UpperCalls.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "processing/DepthChange.h"
#include "processing/PixelAccess.h"
#include "records/Bildrec.h"
#include "records/LoadOptions.h"

using pv::bridges::GWorldLock;
using pv::processing::detail::Grauwert;

namespace {

// Cursor shapes for Mausformsetzen: this one while a conversion runs, the next one when it has
// ended.
constexpr SInt16 kDitheringMauswarten = 4;
constexpr SInt16 kDitheringMauspfeil = 0;

// Widens a 5-bit component to 8 bits so that both ends of the range are reached: 0 stays 0, 16
// gives 128 + 4 = 132 and 31 gives 248 + 7 = 255.
inline UInt8 DitheringFuenfnachacht(UInt32 c) { return UInt8(c * 8 + c / 4); }

UInt8* Basis(GWorldPtr gw) { return reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)); }
// A negative row length is taken as 0, since the cast to an unsigned size would otherwise turn it
// into a huge offset.
std::size_t Zeilenbytes(GWorldPtr gw) { return std::size_t(std::max<SInt32>(0, PrvGetRowBytes(gw))); }

// Maps row y to a percentage between anfang and anfang + anteil, so that two passes can share one
// bar. With anteil 50 and anfang 50, row 50 of 101 rows shows 50 + 50 * 50 / 100 = 75. An image of
// one row shows anfang, which avoids a division by zero. A nil record is accepted.
void Zeilenfortschritt(Prozentdialogrec* fortschritt, SInt32 y, SInt32 hoehe, SInt32 anteil = 100,
                       SInt32 anfang = 0) {
    if (!fortschritt) return;
    ProzentZahlSetzen(fortschritt, anfang + (hoehe > 1 ? anteil * y / (hoehe - 1) : 0));
}

// The source's whole name as its window shows it: its Unicode name, the
// name a stand-in FSSpec name stands for, or its Mac Roman name.
std::string Ganzerquellname(const Bildrec* quelle) {
    if (quelle->Unicodenamevorhanden != 0 && quelle->Unicodename.length > 0)
        return pv::text::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(quelle->Unicodename.unicode),
                                                         std::min<std::size_t>(quelle->Unicodename.length, 255)));
    std::string echt;
    if (pv::files::StandInDiskName(quelle->Dateispec.name.view(), echt)) return echt;
    return pv::text::MacRomanToUtf8(quelle->Dateispec.name.view());
}

// The new image is named after the source followed by the text: its FSSpec
// name from the source's FSSpec name, and, when the source is known by a
// longer or other-script name than its FSSpec name holds, its Unicode name
// from that whole name, so the new window's title keeps it.
void Nameplus(Bildrec* neu, const Bildrec* quelle, const Str255& zusatz) {
    Str255 name(quelle->Dateispec.name);
    name.append(zusatz);
    neu->Dateispec.name = Str63(name);
    const std::string ganz = Ganzerquellname(quelle) + pv::text::MacRomanToUtf8(zusatz.view());
    // When the FSSpec name already holds the whole name there is nothing to add, and the record
    // does without a Unicode name.
    if (ganz == pv::text::MacRomanToUtf8(neu->Dateispec.name.view())) return;
    neu->Unicodename = Unicodenameaus(ganz);
    neu->Unicodenamevorhanden = 1;
}

// A new record for a 1-bit result: defaults, white at entry 0 and black at
// entry 1, the size given and its pixel buffer with its colour table. Nil
// after a failure, which is reported.
Bildrec* Einbitbild(SInt32 breite, SInt32 hoehe, double xaufloesung, double yaufloesung, SInt32 meldeart) {
    Bildrec* neu = nullptr;
    Initbildptr(neu);
    if (!neu) {
        Keinspeicher(SInt32(sizeof(Bildrec)), 0, 0, 0, meldeart);
        return nullptr;
    }
    Initfuerneuesbild(neu);
    neu->Bildtiefe = 1;
    neu->Bildbreite = breite;
    neu->Bildhoehe = hoehe;
    // A resolution of 0 or less keeps the value the new record was initialised with; Pdithern
    // relies on this by passing 0 for both.
    if (xaufloesung > 0) neu->Aufloesungx = xaufloesung;
    if (yaufloesung > 0) neu->Aufloesungy = yaufloesung;
    // This order is what the dithers build on: a row filled with zero bytes is white, and they
    // then only set bits for black cells.
    Rgb8bitsetzen(neu->Bildpalette[0], 255, 255, 255);
    Rgb8bitsetzen(neu->Bildpalette[1], 0, 0, 0);
    const SInt32 status =
        Prvnewgworldandctab(&neu->Bildgworld, breite, hoehe, 1, neu->Bildpalette, &neu->Bildfarbtabelle);
    if (status != noErr) {
        // The call makes two things, so after a failure both are disposed of before the record
        // that holds their pointers goes.
        PrvDisposeGWorld(&neu->Bildgworld);
        PrvDisposeCTab(&neu->Bildfarbtabelle);
        Disposebildptr(neu);
        Systemalrtausfuehren(SInt16(status), Str255(), meldeart);
        return nullptr;
    }
    return neu;
}

// Drops an unfinished result with its buffer and colour table. Nil is accepted, so Pdithern can
// call it whether the record or the grey table failed.
void Bildverwerfen(Bildrec*& neu) {
    if (!neu) return;
    PrvDisposeGWorld(&neu->Bildgworld);
    PrvDisposeCTab(&neu->Bildfarbtabelle);
    Disposebildptr(neu);
}

// The result as a new document.
void Alsdokumentoeffnen(Bildrec*& neu) {
    // The product is formed in 64 bits and capped, because the size is passed on as a signed
    // 32-bit number.
    const SInt32 bytes = SInt32(std::min<SInt64>(SInt64(Zeilenbytes(neu->Bildgworld)) * neu->Bildhoehe, 0x7FFFFFFF));
    if (pv::services::Neuesbild(neu, true, bytes, false, false, 0, 0, kOeffnenmodusnormal, false, false))
        pv::services::Bildgeaendert(neu, true, true, false, false);
}

// The result replaces the pixels of the source (batch forms).
void Einsetzen(Bildrec* bild, Bildrec*& neu) {
    // The source's own pixels end here, so the callers convert first and leave the scope of their
    // locks before they call this.
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
    bild->Bildgworld = neu->Bildgworld;
    bild->Bildfarbtabelle = neu->Bildfarbtabelle;
    // Ownership has moved to the source. Clearing the pointers here leaves each buffer with a
    // single owner before the emptied record is disposed of.
    neu->Bildgworld = nullptr;
    neu->Bildfarbtabelle = nullptr;
    std::copy(neu->Bildpalette, neu->Bildpalette + 256, bild->Bildpalette);
    bild->Bildbreite = neu->Bildbreite;
    bild->Bildhoehe = neu->Bildhoehe;
    bild->Bildtiefe = neu->Bildtiefe;
    bild->Formatname = neu->Formatname;
    // The resolution is not carried over: the source keeps its own, also when a pattern dither has
    // multiplied its width and height.
    bild->Bilddateigroesse = 0;
    Disposebildptr(neu);
    // An 8-bit alpha channel does not belong to a 1-bit image: it goes, as
    // with every depth change.
    Alphakanalentfernen(bild);
}

// ---- Matrices and patterns

// The 2 x 2 dispersed order and the dispersed orders built from it.
constexpr int kOrdnung2[2][2] = {{0, 2}, {3, 1}};
// The 3 x 3 order holds the ranks 0 to 8 once each; Ordnung uses it only as the inner part of the
// 6 x 6 order.
constexpr int kOrdnung3[3][3] = {{2, 6, 3}, {5, 0, 8}, {1, 7, 4}};

// Rank of cell (r, c) in the n x n order, from 0 to n^2 - 1, each occurring once. The position
// inside the small block counts four times as much as the block itself, so consecutive ranks land
// in different blocks. For n = 4, cell (3, 0) gives 4 * 3 + 3 = 15; for n = 6, cell (5, 0) gives 4
// * 1 + 3 = 7.
int Ordnung(SInt32 n, int r, int c) {
    switch (n) {
        case 2: return kOrdnung2[r][c];
        case 4: return 4 * kOrdnung2[r % 2][c % 2] + kOrdnung2[r / 2][c / 2];
        case 6: return 4 * kOrdnung3[r % 3][c % 3] + kOrdnung2[r / 3][c / 3];
        default: return 0;
    }
}

// The rank of a cell position in the 8 x 8 dispersed order.
int Ordnung8(int r, int c) {
    int v = 0;
    // The lowest bits of r and c are taken first and so end up with the greatest weight, which
    // puts neighbouring cells far apart in rank: (0, 0) is 0, while (1, 0) is 3 * 16 = 48. Valid
    // for r and c from 0 to 7.
    for (int b = 0; b < 3; ++b) v = v * 4 + kOrdnung2[(r >> b) & 1][(c >> b) & 1];
    return v;
}

// Returns a copy of the file's bytes, so the handle can be disposed of here and callers have
// nothing to free. A file that can't be loaded gives an empty optional, which both callers answer
// with built-in values.
std::optional<std::vector<UInt8>> Resourcedatei(const std::string& name) {
    Handle daten = nullptr;
    if (PrvLoadResourcesFile(Str31(name), daten) != noErr || !daten) return std::nullopt;
    const UInt8* p = reinterpret_cast<const UInt8*>(*daten);
    std::vector<UInt8> bytes(p, p + GetHandleSize(daten));
    DisposeHandle(daten);
    return bytes;
}

// The size as it stands in the names of the matrix and pattern files, for example "4x4".
std::string Groessenname(SInt32 n) { return std::to_string(n) + "x" + std::to_string(n); }

}  // namespace

namespace pv::processing::detail {

// Thresholds for Matrixdithern, from a file if there is a usable one and otherwise computed. The
// rows are six entries apart whatever n is, so cell (r, c) is at 6 * r + c and the unused places
// stay 0. Sizes other than 2, 4 and 6 give an empty optional.
std::optional<std::array<SInt16, 36>> Dithermatrix(SInt32 n) {
    if (n != 2 && n != 4 && n != 6) return std::nullopt;
    std::array<SInt16, 36> matrix{};
    // The file's thresholds are big-endian words in rows of six.
    if (const auto datei = Resourcedatei("ordered_" + Groessenname(n) + ".dith");
        datei && datei->size() >= std::size_t(12 * (n - 1) + 2 * n)) {
        // The size check above covers the last word read: for n = 2 that word ends at byte 12 + 4
        // = 16. A shorter file is passed over in favour of the built-in matrix.
        for (SInt32 r = 0; r < n; ++r)
            for (SInt32 c = 0; c < n; ++c) {
                const std::size_t o = std::size_t(12 * r + 2 * c);
                matrix[std::size_t(6 * r + c)] = SInt16(UInt16(((*datei)[o] << 8) | (*datei)[o + 1]));
            }
        return matrix;
    }
    // Built in: the n^2 levels of the dispersed order spread evenly over
    // 0..255 (level m of n^2 + 1 steps, rounded up).
    const SInt32 stufen = n * n + 1;
    for (SInt32 r = 0; r < n; ++r)
        for (SInt32 c = 0; c < n; ++c) {
            const SInt32 m = Ordnung(n, r, c) + 1;
            // For n = 2 there are 5 steps, and the ranks 0, 2, 3, 1 become the thresholds 51, 153,
            // 204, 102. As they all lie between 1 and 254, grey 0 comes out fully black and grey
            // 255 fully white.
            matrix[std::size_t(6 * r + c)] = SInt16((255 * m + stufen - 1) / stufen);
        }
    return matrix;
}

// Number of grey patterns for cell size n, or 0 for a size that is not supported. It is n^2 + 1,
// one for each possible count of black cells, except at 4 and 8, where it is n^2 and Mustertabelle
// treats the last pattern specially.
SInt32 Musteranzahl(SInt32 n) {
    switch (n) {
        case 2: return 5;
        case 3: return 10;
        case 4: return 16;
        case 5: return 26;
        case 6: return 37;
        case 7: return 50;
        case 8: return 64;
        default: return 0;
    }
}

// Picks the pattern for a grey value. The divisors are matched to Musteranzahl so that 255 gives
// exactly the last pattern: 255 / 52 = 4 of 5, 255 / 7 = 36 of 37, 5 * 255 / 26 = 49 of 50.
// Pdithern indexes its table with the result without a further check, so the two functions must
// change together.
SInt32 Musterstufe(SInt32 n, UInt8 g) {
    switch (n) {
        case 2: return g / 52;
        case 3: return g / 28;
        case 4: return g / 16;
        case 5: return g / 10;
        case 6: return g / 7;
        case 7: return (5 * g) / 26;
        default: return g / 4;
    }
}

// Builds all patterns of a cell size, darkest first. Row r of pattern i is the word at i * n + r,
// with the leftmost cell in bit n - 1 and a set bit for black. Kind 1 fills row by row, kind 2
// along diagonals, and kind 3 comes from a file or from the dispersed order.
std::optional<std::vector<UInt16>> Mustertabelle(SInt32 n, SInt32 art) {
    const SInt32 l = Musteranzahl(n);
    if (l == 0 || art < 1 || art > 3) return std::nullopt;
    std::vector<UInt16> tabelle(std::size_t(l * n), 0);
    if (art == 3) {
        if (const auto datei = Resourcedatei("dither_" + Groessenname(n) + ".dith")) {
            // Rows of 4 x 4 patterns take one byte in the file, those of the other sizes a
            // big-endian word.
            const std::size_t breite = n == 4 ? 1 : 2;
            // A file that is present but too short ends the call with an empty optional; only a
            // file that can't be loaded leads on to the built-in patterns.
            if (datei->size() < tabelle.size() * breite) return std::nullopt;
            for (std::size_t i = 0; i < tabelle.size(); ++i)
                tabelle[i] = breite == 1 ? (*datei)[i] : UInt16(((*datei)[2 * i] << 8) | (*datei)[2 * i + 1]);
            return tabelle;
        }
    }
    // The order in which cells turn black, as a rank per position.
    std::vector<int> rang(std::size_t(n * n));
    if (art == 1) {
        // Ranks in reading order make the white area grow from the top left: in pattern 4 of a 3 x
        // 3 cell, the top row and the first cell of the middle row are white.
        for (int k = 0; k < n * n; ++k) rang[std::size_t(k)] = k;
    } else if (art == 2) {
        // Black from the bottom-right corner, one anti-diagonal after the
        // other, each walked from its upper-right end down to the left.
        std::vector<int> folge;
        for (int s = 2 * n - 2; s >= 0; --s)
            for (int r = std::max(0, s - (n - 1)); r <= std::min(n - 1, s); ++r) folge.push_back(r * n + (s - r));
        // The first cell of the walk gets the highest rank and so stays black the longest, which
        // leaves the bottom-right corner as the last black cell.
        for (int k = 0; k < n * n; ++k) rang[std::size_t(folge[std::size_t(k)])] = n * n - 1 - k;
    } else {
        // Built-in patterns: the dispersed order restricted to the cell.
        std::vector<std::pair<int, int>> schluessel;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) schluessel.emplace_back(Ordnung8(r, c), r * n + c);
        std::sort(schluessel.begin(), schluessel.end());
        // Ordnung8 leaves gaps when only part of its 8 x 8 field is used, so the sorted positions
        // are numbered afresh from 0 to n^2 - 1. In a 2 x 2 cell the values 0, 32, 48, 16 become
        // the ranks 0, 2, 3, 1.
        for (int k = 0; k < n * n; ++k) rang[std::size_t(schluessel[std::size_t(k)].second)] = k;
    }
    // Pattern i has n^2 - i black cells: those of rank i and above.
    for (SInt32 i = 0; i < l; ++i) {
        // With only n^2 patterns the last one would still hold one black cell. It is made empty so
        // that the lightest greys, 240 to 255 at n = 4 and 252 to 255 at n = 8, give pure white.
        const bool weiss = (n == 4 || n == 8) && i == n * n - 1;
        for (int r = 0; r < n; ++r) {
            UInt16 zeile = 0;
            for (int c = 0; c < n; ++c) {
                const bool schwarz = !weiss && rang[std::size_t(r * n + c)] >= i;
                zeile = UInt16((zeile << 1) | (schwarz ? 1 : 0));
            }
            tabelle[std::size_t(i * n + r)] = zeile;
        }
    }
    return tabelle;
}

}  // namespace pv::processing::detail

// ---- Row helpers

void Zeileingraustufenzerlegen(const UInt8* quelle, SInt16 letzter, SInt16 tiefe, UInt8* ziel,
                               const UInt8* grautabelle) {
    // letzter is the index of the last pixel, not a count, so an empty row is passed as -1 and
    // writes nothing. The grey table is read at depths 2, 4 and 8 only and needs 4, 16 or 256
    // entries there. Any depth not listed leaves the target row as it was.
    if (!quelle || !ziel || letzter < 0) return;
    const SInt32 n = SInt32(letzter) + 1;
    switch (tiefe) {
        case 2:
            // Four pixels share a byte, the leftmost in the top bits: pixel 5 is in byte 1 and is
            // shifted down by 6 - 2 * 1 = 4.
            for (SInt32 x = 0; x < n; ++x) ziel[x] = grautabelle[(quelle[x >> 2] >> (6 - 2 * (x & 3))) & 3];
            break;
        case 4:
            for (SInt32 x = 0; x < n; ++x) ziel[x] = grautabelle[(quelle[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
            break;
        case 8:
            for (SInt32 x = 0; x < n; ++x) ziel[x] = grautabelle[quelle[x]];
            break;
        case 16:
            for (SInt32 x = 0; x < n; ++x) {
                const UInt32 v = (UInt32(quelle[2 * x]) << 8) | quelle[2 * x + 1];
                ziel[x] = Grauwert(DitheringFuenfnachacht((v >> 10) & 31), DitheringFuenfnachacht((v >> 5) & 31), DitheringFuenfnachacht(v & 31));
            }
            break;
        case 32:
            for (SInt32 x = 0; x < n; ++x) {
                const UInt8* p = quelle + 4 * std::size_t(x);
                ziel[x] = Grauwert(p[1], p[2], p[3]);
            }
            break;
        default: break;
    }
}

// Makes the table from palette index to grey for the row splitter; the caller disposes of it. The
// 256-byte block is also allocated at 16 and 32 bits, where it is neither filled nor read, so
// callers can take nil as a sign of missing memory at every depth.
void Rgbnachhelligkeit(Bildrec* bild, SInt16 tiefe, Ptr& tabelle) {
    tabelle = nullptr;
    if (!Speicherptrholen(tabelle, 256, 0, 0)) return;
    if (!bild || tiefe < 1 || tiefe > 8) return;
    auto* t = reinterpret_cast<UInt8*>(tabelle);
    for (SInt32 i = 0; i < (SInt32(1) << tiefe); ++i) {
        const RGBColor& c = bild->Bildpalette[i];
        // Palette components have 16 bits, of which the upper byte is used.
        t[i] = Grauwert(UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8));
    }
}

// Row buffer with one grey byte per pixel. The pointer is nil after a refused negative width;
// release it with Zeileptrfreigeben.
bool Zeileptrallocieren(Ptr& zeile, SInt32 breite, SInt32 meldeart) {
    zeile = nullptr;
    return breite >= 0 && Speicherptrholen(zeile, breite, 128, meldeart);
}

void Zeileptrfreigeben(Ptr& zeile) {
    if (zeile) DisposePtr(zeile);
    // The pointer is cleared so that a second call does nothing.
    zeile = nullptr;
}

// ---- Ordered dither

namespace {

// Compares every pixel with the threshold at its place in the repeating matrix and makes it black
// when it is darker. With the built-in 2 x 2 matrix, an even grey of 128 lies below 153 and 204
// but not below 51 and 102, so two pixels of every four turn black. The caller keeps both buffers
// locked and supplies a grey row of at least breite bytes.
void Matrixdithern(GWorldPtr quelle, SInt32 tiefe, GWorldPtr ziel, SInt32 breite, SInt32 hoehe, SInt32 n,
                   const std::array<SInt16, 36>& matrix, const UInt8* grautabelle, UInt8* grau,
                   Prozentdialogrec* fortschritt) {
    const UInt8* qbasis = Basis(quelle);
    UInt8* zbasis = Basis(ziel);
    const std::size_t qzeile = Zeilenbytes(quelle), zzeile = Zeilenbytes(ziel);
    for (SInt32 y = 0; y < hoehe; ++y) {
        Zeilenfortschritt(fortschritt, y, hoehe);
        Zeileingraustufenzerlegen(qbasis + qzeile * std::size_t(y), SInt16(breite - 1), SInt16(tiefe), grau,
                                  grautabelle);
        UInt8* z = zbasis + zzeile * std::size_t(y);
        std::memset(z, 0, zzeile);
        const SInt16* zeile = matrix.data() + 6 * (y % n);
        for (SInt32 x = 0; x < breite; ++x) {
            const SInt16 t = zeile[x % n];
            // Thresholds read from a file are signed words; a negative one never makes a pixel
            // black.
            if (t >= 0 && grau[x] < t) z[x >> 3] = UInt8(z[x >> 3] | (0x80 >> (x & 7)));
        }
    }
}

}  // namespace

// Dithers the image to 1 bit at the same size. With direkt the result replaces the source's
// pixels, otherwise it opens as a new document. An image that is already 1 bit deep, or a matrix
// size other than 2, 4 or 6, gives paramErr before anything has been allocated.
OSErr Ordereddithern(Bildrec* bild, SInt32 matrixgroesse, bool direkt) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe <= 1) return paramErr;
    const auto matrix = pv::processing::detail::Dithermatrix(matrixgroesse);
    if (!matrix) return paramErr;
    const SInt32 meldeart = direkt ? 1 : 0;
    Mausformsetzen(kDitheringMauswarten);
    const SInt32 breite = bild->Bildbreite, hoehe = bild->Bildhoehe;
    Ptr zeile = nullptr;
    if (!Zeileptrallocieren(zeile, breite, meldeart)) return memFullErr;
    Bildrec* neu = Einbitbild(breite, hoehe, bild->Aufloesungx, bild->Aufloesungy, meldeart);
    if (!neu) {
        Zeileptrfreigeben(zeile);
        return memFullErr;
    }
    Stringholen(kOrderedformatname, neu->Formatname);
    Ptr grautabelle = nullptr;
    Rgbnachhelligkeit(bild, SInt16(bild->Bildtiefe), grautabelle);
    if (!grautabelle) {
        Bildverwerfen(neu);
        Zeileptrfreigeben(zeile);
        return memFullErr;
    }
    Str255 text;
    Stringholen(kOrderedfortschritt, text);
    Prozentdialogrec* fortschritt =
        Infodialogzeichnen(0, text, Str255(bild->Dateispec.name), kProzentmodusstill);
    Zaehler_starten(neu);
    {
        GWorldLock a(bild->Bildgworld), b(neu->Bildgworld);
        Matrixdithern(bild->Bildgworld, bild->Bildtiefe, neu->Bildgworld, breite, hoehe, matrixgroesse, *matrix,
                      reinterpret_cast<UInt8*>(grautabelle), reinterpret_cast<UInt8*>(zeile), fortschritt);
    }
    Zaehler_stoppen(neu);
    Infodialogloeschen(fortschritt);
    DisposePtr(grautabelle);
    Zeileptrfreigeben(zeile);
    if (direkt) {
        // Einsetzen disposes of the source's buffer, so this has to stay behind the scope of the
        // two locks.
        Einsetzen(bild, neu);
    } else {
        Str255 zusatz;
        Stringholen(kOrderednamenszusatz, zusatz);
        Nameplus(neu, bild, zusatz);
        Alsdokumentoeffnen(neu);
    }
    Mausformsetzen(kDitheringMauspfeil);
    return noErr;
}

// ---- Error diffusion

bool Floydsteinbergausfuehren(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, SInt32 tiefe,
                              GWorldPtr ziel, SInt32 meldeart, Prozentdialogrec* fortschritt, SInt32 variante) {
    // Works in two passes: the whole source is first turned into a grey buffer, then each pixel is
    // set to black or white and its error is passed on to pixels not yet visited. bild supplies
    // only the palette; the pixels come from quelle, and the caller has to lock both buffers.
    // False means that nothing was written to the target.
    if (!quelle || !ziel || breite < 1 || hoehe < 1) return false;
    Ptr grautabelle = nullptr;
    Rgbnachhelligkeit(bild, SInt16(tiefe), grautabelle);
    if (!grautabelle) return false;
    // Two rows more absorb what spreads below the last row.
    Ptr puffer = nullptr;
    // The size is computed in 64 bits and checked before it is narrowed for the allocation. A size
    // over the limit never reaches the allocator, so the shortage is reported here.
    const SInt64 groesse = SInt64(breite) * (SInt64(hoehe) + 2);
    if (groesse > 0x7FFFFFFF - 256 || !Speicherptrholen(puffer, SInt32(groesse), 0, meldeart)) {
        if (groesse > 0x7FFFFFFF - 256) Keinspeicher(0x7FFFFFFF, breite, hoehe, tiefe, meldeart);
        DisposePtr(grautabelle);
        return false;
    }
    auto* g = reinterpret_cast<UInt8*>(puffer);
    const UInt8* qbasis = Basis(quelle);
    const std::size_t qzeile = Zeilenbytes(quelle);
    for (SInt32 y = 0; y < hoehe; ++y) {
        Zeileingraustufenzerlegen(qbasis + qzeile * std::size_t(y), SInt16(breite - 1), SInt16(tiefe),
                                  g + std::size_t(y) * std::size_t(breite), reinterpret_cast<UInt8*>(grautabelle));
        Zeilenfortschritt(fortschritt, y, hoehe, 50);
    }

    // One walk over the whole buffer: at the end of a row the neighbours to
    // the right are the first pixels of the next row.
    const std::size_t w = std::size_t(breite);
    // The furthest target is two rows below the last pixel, i + 2 * w, which is the last byte of
    // the buffer. What collects in the two extra rows is never turned into pixels.
    const std::size_t ende = w * std::size_t(hoehe + 2);
    // The grey values are bytes, so the sums stop at 0 and 255 instead of wrapping; error beyond
    // these ends is lost.
    auto abziehen = [&](std::size_t i, int d) {
        if (i < ende) g[i] = UInt8(std::max(0, int(g[i]) - d));
    };
    auto addieren = [&](std::size_t i, int d) {
        if (i < ende) g[i] = UInt8(std::min(255, int(g[i]) + d));
    };
    UInt8* zbasis = Basis(ziel);
    const std::size_t zzeile = Zeilenbytes(ziel);
    std::size_t i = 0;
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* z = zbasis + zzeile * std::size_t(y);
        std::memset(z, 0, zzeile);
        for (SInt32 x = 0; x < breite; ++x, ++i) {
            const int e = g[i];
            // A black pixel is darker than its grey by e, so the pixels after it are lightened; a
            // white one is lighter by 255 - e, so they are darkened.
            const bool schwarz = e <= 127;
            if (schwarz) z[x >> 3] = UInt8(z[x >> 3] | (0x80 >> (x & 7)));
            if (variante == 0) {
                // Six neighbours get an eighth each, so a quarter of the error is dropped. Grey
                // 100 turns black and adds 12 to each of them; grey 200 turns white and takes 55 /
                // 8 = 6 from each.
                const int d = schwarz ? e / 8 : (255 - e) / 8;
                for (const std::size_t n : {i + 1, i + 2, i + w - 1, i + w, i + w + 1, i + 2 * w})
                    schwarz ? addieren(n, d) : abziehen(n, d);
            } else if (schwarz) {
                const int d = (3 * e) / 8;
                for (const std::size_t n : {i + 1, i + w, i + w + 1}) addieren(n, d);
            } else {
                const int d = 255 - e;
                // The shares right, below and below right are 3/8, 3/8 and 1/4 of the error: grey
                // 200 turns white with an error of 55, and 20, 20 and 13 are taken away.
                abziehen(i + 1, (3 * d) / 8);
                abziehen(i + w, (3 * d) / 8);
                abziehen(i + w + 1, d / 4);
            }
        }
        Zeilenfortschritt(fortschritt, y, hoehe, 50, 50);
    }
    DisposePtr(puffer);
    DisposePtr(grautabelle);
    return true;
}

// Error diffusion into a new document; the source stays unchanged. Variant 0 spreads to six
// neighbours, any other value to three, and 1 also selects the other name suffix.
void Floydsteinberg(Bildrec* bild, SInt32 variante) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe <= 1) return;
    Mausformsetzen(kDitheringMauswarten);
    Bildrec* neu = Einbitbild(bild->Bildbreite, bild->Bildhoehe, bild->Aufloesungx, bild->Aufloesungy, 0);
    if (!neu) return;
    Str255 text;
    Stringholen(kDiffusionfortschritt, text);
    Prozentdialogrec* fortschritt =
        Infodialogzeichnen(0, text, Str255(bild->Dateispec.name), kProzentmodusstill);
    Zaehler_starten(neu);
    bool ok = false;
    {
        // The locks are held here because Floydsteinbergausfuehren takes the pixel addresses
        // without locking.
        GWorldLock a(bild->Bildgworld), b(neu->Bildgworld);
        ok = Floydsteinbergausfuehren(bild, bild->Bildgworld, bild->Bildbreite, bild->Bildhoehe, bild->Bildtiefe,
                                      neu->Bildgworld, 0, fortschritt, variante);
    }
    Zaehler_stoppen(neu);
    Infodialogloeschen(fortschritt);
    if (!ok) {
        Bildverwerfen(neu);
    } else {
        Nameplus(neu, bild, Str255(variante == 1 ? " (Floyd-Steinberg)" : " (Atkinson)"));
        Alsdokumentoeffnen(neu);
    }
    Mausformsetzen(kDitheringMauspfeil);
}

// ---- Threshold

OSErr Doschwellwert(SInt32 schwelle, bool mittempsave, bool fortschritt, Bildrec* bild, GWorldPtr gw, bool nach1bit,
                    SInt32 batch) {
    if (!bild || !gw) return paramErr;
    FSSpec sicherung{};
    bool gesichert = false;
    // The copy is taken before the first pixel changes, since the threshold overwrites the buffer
    // in place and a cancelled run needs the old pixels back.
    if (mittempsave) gesichert = pv::services::Tempsavenow(sicherung, gw) == noErr;
    bool abgebrochen = false;
    {
        GWorldLock sperre(gw);
        const SInt32 tiefe = PrvGetPixelDepth(gw);
        SInt32 breite = 0, hoehe = 0;
        PrvGetGWorldSize(gw, &breite, &hoehe);
        UInt8* basis = Basis(gw);
        const std::size_t zeilenbytes = Zeilenbytes(gw);
        if (tiefe > 1 && basis && breite > 0 && hoehe > 0) {
            Prozentdialogrec* anzeige = nullptr;
            if (fortschritt) {
                Mausformsetzen(kDitheringMauswarten);
                Str255 text;
                Stringholen(kSchwellwertfortschritt, text);
                anzeige = Infodialogzeichnen(0, text, Str255(bild->Dateispec.name), kProzentmodusstill);
                ProzentZahlSetzen(anzeige, 0);
            }
            Ptr zeile = nullptr, grautabelle = nullptr;
            if (Zeileptrallocieren(zeile, breite, batch)) Rgbnachhelligkeit(bild, SInt16(tiefe), grautabelle);
            if (zeile && grautabelle) {
                // Indexed: the last entries of black and of white in the palette.
                UInt32 dunkel = (UInt32(1) << std::min<SInt32>(tiefe, 8)) - 1, hell = 0;
                if (tiefe <= 8) {
                    for (SInt32 i = 0; i < (SInt32(1) << tiefe); ++i) {
                        const RGBColor& c = bild->Bildpalette[i];
                        const UInt8 r = UInt8(c.red >> 8), g = UInt8(c.green >> 8), b = UInt8(c.blue >> 8);
                        if (r == 0 && g == 0 && b == 0)
                            dunkel = UInt32(i);
                        else if (r == 255 && g == 255 && b == 255)
                            hell = UInt32(i);
                    }
                }
                auto* grau = reinterpret_cast<UInt8*>(zeile);
                for (SInt32 y = 0; y < hoehe && !abgebrochen; ++y) {
                    UInt8* z = basis + zeilenbytes * std::size_t(y);
                    // The whole row is read into the grey buffer before any of it is overwritten,
                    // because source and target are the same memory.
                    Zeileingraustufenzerlegen(z, SInt16(breite - 1), SInt16(tiefe), grau,
                                              reinterpret_cast<UInt8*>(grautabelle));
                    for (SInt32 x = 0; x < breite; ++x) {
                        // The limit itself counts as light: with a threshold of 128, grey 127
                        // turns black and 128 white. A threshold of 0 or below makes everything
                        // white, 256 or more makes everything black.
                        const bool dunkler = schwelle >= 0 && SInt32(grau[x]) < schwelle;
                        switch (tiefe) {
                            case 32: {
                                UInt8* p = z + 4 * std::size_t(x);
                                p[0] = 0;
                                p[1] = p[2] = p[3] = dunkler ? 0 : 255;
                                break;
                            }
                            case 16:
                                // White in 16 bits is 0x7FFF: all three 5-bit components are full
                                // and the unused top bit is clear.
                                z[2 * x] = dunkler ? 0x00 : 0x7F;
                                z[2 * x + 1] = dunkler ? 0x00 : 0xFF;
                                break;
                            default:
                                pv::processing::detail::Indexschreiben(z, tiefe, x, dunkler ? dunkel : hell);
                                break;
                        }
                    }
                    if (anzeige) {
                        Prozentzahlsetzenmitabbrechen(anzeige, SInt16((y + 1) * 100 / hoehe), true, abgebrochen);
                    }
                }
            }
            Zeileptrfreigeben(zeile);
            if (grautabelle) DisposePtr(grautabelle);
            Infodialogloeschen(anzeige);
        }
    }
    if (mittempsave) {
        if (gesichert) {
            // Cancelling stops between rows, so the rows already converted are undone by putting
            // back the saved copy. This comes before Bildgeaendert, so that the change is
            // announced with the final pixels.
            if (abgebrochen) pv::services::Temprestorenow(sicherung, gw);
            pv::services::Tempdeletenow(sicherung);
        }
        pv::services::Bildgeaendert(bild, true, true, true, false);
    }
    if (fortschritt) Mausformsetzen(kDitheringMauspfeil);
    if (abgebrochen) return userCanceledErr;
    // Reached only by a run that was not cancelled and with the lock released, since the depth
    // change replaces the image's buffer. It works on the image's own pixels, so a threshold on
    // any other buffer ends without it.
    if (nach1bit && gw == bild->Bildgworld) pv::processing::detail::Schwellwertnacheinbit(bild, mittempsave, batch);
    return noErr;
}

// Takes the image to 1 bit after a threshold, unless it is 1 bit deep already, has an alpha
// channel, which the depth change would remove, or has a non-empty selection. The change is made
// without an undo level of its own and with the palette settings of the preferences.
void pv::processing::detail::Schwellwertnacheinbit(Bildrec* bild, bool interaktiv, SInt32 batch) {
    if (!bild || !bild->Bildgworld || bild->Bildtiefe <= 1 || bild->Alphagworld) return;
    if (bild->Markierungsregion && !EmptyRgn(bild->Markierungsregion)) return;
    const Parameterrec& p = *G_origingParameterPtr;
    Farbtiefeaendern(bild, 1, true, interaktiv, false, batch, p.Editditherduringcolordepthchange,
                     p.Editcalcualateoptimalcolors, p.Editcolorsatbeginning, p.Colorreductionreserveindex);
}

// Short form without saved copy and progress display, followed by the change to 1 bit where that
// is possible.
OSErr Doschwellwert(SInt32 schwelle, Bildrec* bild, GWorldPtr gw, bool batch) {
    return Doschwellwert(schwelle, false, false, bild, gw, true, batch ? 1 : 0);
}

// ---- Pattern dither

OSErr Pdithern(Bildrec* bild, SInt32 groesse, bool batch, SInt32 art) {
    // Replaces every source pixel with a groesse x groesse cell of black and white dots, so the
    // result is larger by that factor in both directions. In batch form it takes the place of the
    // source, otherwise it becomes a new document.
    if (!bild || !bild->Bildgworld || bild->Bildtiefe <= 1) return paramErr;
    const SInt32 meldeart = batch ? 1 : 0;
    const auto tabelle = pv::processing::detail::Mustertabelle(groesse, art);
    if (!tabelle) {
        if (!batch) {
            Str255 name(("dither_" + std::to_string(groesse) + "x" + std::to_string(groesse) + ".dith").c_str());
            Systemalrtausfuehren(SInt16(fnfErr), name, meldeart);
        }
        return paramErr;
    }
    // The enlarged size is computed in 64 bits and checked before it is narrowed: 30000 pixels at
    // cell size 8 give 240000 and pass, 40000 give 320000 and are refused.
    const SInt64 breite = SInt64(bild->Bildbreite) * groesse, hoehe = SInt64(bild->Bildhoehe) * groesse;
    if (breite > 0x7FFF * 8 || hoehe > 0x7FFF * 8) {
        Keinspeicher(0x7FFFFFFF, SInt32(std::min<SInt64>(breite, 0x7FFFFFFF)),
                     SInt32(std::min<SInt64>(hoehe, 0x7FFFFFFF)), 1, meldeart);
        return memFullErr;
    }
    Mausformsetzen(kDitheringMauswarten);
    Ptr zeile = nullptr;
    if (!Zeileptrallocieren(zeile, bild->Bildbreite, meldeart)) return memFullErr;
    Bildrec* neu = Einbitbild(SInt32(breite), SInt32(hoehe), 0, 0, meldeart);
    Ptr grautabelle = nullptr;
    if (neu) Rgbnachhelligkeit(bild, SInt16(bild->Bildtiefe), grautabelle);
    if (!neu || !grautabelle) {
        Bildverwerfen(neu);
        Zeileptrfreigeben(zeile);
        return memFullErr;
    }
    Str255 text;
    Stringholen(kMusterfortschritt, text);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, text, Str255(bild->Dateispec.name), kProzentmodusstill);
    Zaehler_starten(neu);
    {
        GWorldLock a(bild->Bildgworld), b(neu->Bildgworld);
        const UInt8* qbasis = Basis(bild->Bildgworld);
        UInt8* zbasis = Basis(neu->Bildgworld);
        const std::size_t qzeile = Zeilenbytes(bild->Bildgworld), zzeile = Zeilenbytes(neu->Bildgworld);
        auto* grau = reinterpret_cast<UInt8*>(zeile);
        const SInt32 n = groesse, qbreite = bild->Bildbreite, qhoehe = bild->Bildhoehe;
        for (SInt32 y = 0; y < qhoehe; ++y) {
            Zeilenfortschritt(fortschritt, y, qhoehe);
            Zeileingraustufenzerlegen(qbasis + qzeile * std::size_t(y), SInt16(qbreite - 1),
                                      SInt16(bild->Bildtiefe), grau, reinterpret_cast<UInt8*>(grautabelle));
            // The grey row is computed once and serves n target rows, each of which takes its own
            // row of the chosen patterns.
            for (SInt32 r = 0; r < n; ++r) {
                UInt8* z = zbasis + zzeile * std::size_t(n * y + r);
                std::memset(z, 0, zzeile);
                // The bit position runs on across the whole row, because cells need not end at
                // byte limits: at n = 3 the third pixel covers bits 6, 7 and 8.
                std::size_t bit = 0;
                for (SInt32 x = 0; x < qbreite; ++x) {
                    const SInt32 stufe = pv::processing::detail::Musterstufe(n, grau[x]);
                    // At n = 4, grey 100 selects pattern 100 / 16 = 6, whose rows are the words 24
                    // to 27 and which has 16 - 6 = 10 black cells.
                    const UInt32 muster = (*tabelle)[std::size_t(stufe * n + r)];
                    // Starts at bit n - 1, where Mustertabelle puts the leftmost cell.
                    for (SInt32 k = n - 1; k >= 0; --k, ++bit)
                        if ((muster >> k) & 1) z[bit >> 3] = UInt8(z[bit >> 3] | (0x80 >> (bit & 7)));
                }
            }
        }
    }
    DisposePtr(grautabelle);
    Str255 format;
    PVGetIndString(format, kMustergroessenliste, SInt16(groesse - 1));
    Str255 zusatz;
    Stringholen(kMusterformatname, zusatz);
    format.append(' ');
    format.append(zusatz);
    neu->Formatname = format;
    Zaehler_stoppen(neu);
    Infodialogloeschen(fortschritt);
    if (batch) {
        // Comes after the locks have ended, as the source's buffer is disposed of here.
        Einsetzen(bild, neu);
    } else {
        Str255 teil(" (");
        teil.append(format);
        teil.append(')');
        Nameplus(neu, bild, teil);
        Alsdokumentoeffnen(neu);
    }
    Zeileptrfreigeben(zeile);
    Mausformsetzen(kDitheringMauspfeil);
    return noErr;
}

// ---- Comparison

SInt16 Dovergleichen(Bildrec* erstes, Bildrec* zweites, SInt32& summe) {
    // The sum is cleared before any check, so a refused comparison reports 0 together with its
    // error code.
    summe = 0;
    if (!erstes || !zweites || !erstes->Bildgworld || !zweites->Bildgworld) return -1;
    // Size and depth must agree, and each record's depth must match its real buffer, because one
    // depth steers the reading of both images below.
    if (erstes->Bildbreite != zweites->Bildbreite || erstes->Bildhoehe != zweites->Bildhoehe ||
        erstes->Bildtiefe != zweites->Bildtiefe || PrvGetPixelDepth(erstes->Bildgworld) != erstes->Bildtiefe ||
        PrvGetPixelDepth(zweites->Bildgworld) != zweites->Bildtiefe) {
        ALRTOK(kVergleichungleich, Str255(), Str255(), 0);
        return -1;
    }
    Mausformsetzen(kDitheringMauswarten);
    const SInt32 tiefe = erstes->Bildtiefe, breite = erstes->Bildbreite, hoehe = erstes->Bildhoehe;
    const Parameterrec& p = *G_origingParameterPtr;
    // The setting is a fixed-point number with 16 fraction bits, so 65536 means 1.0. It is limited
    // to 0.1 to 10 and then used as a whole percentage from 10 to 1000.
    const double faktor = std::clamp(double(p.Editcomparefactor) / 65536.0, 0.1, 10.0);
    const SInt32 f = SInt32(std::lround(faktor * 100.0));
    // Scales the distance of two components: at 150 percent, the values 20 and 30 give 10 * 150 /
    // 100 = 15.
    auto skaliert = [f](int a, int b) { return SInt32(std::abs(a - b)) * f / 100; };

    Bildrec* neu = nullptr;
    Initbildptr(neu);
    if (!neu) return memFullErr;
    Initfuerneuesbild(neu);
    neu->Bildbreite = breite;
    neu->Bildhoehe = hoehe;
    neu->Aufloesungx = erstes->Aufloesungx;
    neu->Aufloesungy = erstes->Aufloesungy;
    // Indexed images are compared by brightness, so their result is an 8-bit grey image; direct
    // colour keeps its depth and is compared component by component.
    neu->Bildtiefe = tiefe <= 8 ? 8 : tiefe;
    if (tiefe <= 8) Graustufenpalettesetzen(neu->Bildpalette, 8, true);
    SInt32 status = Prvnewgworldandctab(&neu->Bildgworld, breite, hoehe, SInt16(neu->Bildtiefe), neu->Bildpalette,
                                        &neu->Bildfarbtabelle);
    if (status != noErr) {
        Bildverwerfen(neu);
        Systemalrtausfuehren(SInt16(status), Str255(), 0);
        return SInt16(status);
    }
    Str255 text;
    Stringholen(kVergleichfortschritt, text);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, text, Str255(erstes->Dateispec.name), kProzentmodusstill);
    Zaehler_starten(neu);
    std::array<UInt8, 256> grau1{}, grau2{};
    for (int i = 0; i < 256; ++i) {
        const RGBColor& a = erstes->Bildpalette[i];
        const RGBColor& b = zweites->Bildpalette[i];
        // Each image is translated with its own palette. Differently sorted palettes therefore
        // cause no difference, and two colours of the same grey count as equal.
        grau1[std::size_t(i)] = Grauwert(UInt8(a.red >> 8), UInt8(a.green >> 8), UInt8(a.blue >> 8));
        grau2[std::size_t(i)] = Grauwert(UInt8(b.red >> 8), UInt8(b.green >> 8), UInt8(b.blue >> 8));
    }
    bool abgebrochen = false;
    {
        GWorldLock a(erstes->Bildgworld), b(zweites->Bildgworld), c(neu->Bildgworld);
        const UInt8* basis1 = Basis(erstes->Bildgworld);
        const UInt8* basis2 = Basis(zweites->Bildgworld);
        UInt8* zbasis = Basis(neu->Bildgworld);
        const std::size_t zeile1 = Zeilenbytes(erstes->Bildgworld), zeile2 = Zeilenbytes(zweites->Bildgworld),
                          zzeile = Zeilenbytes(neu->Bildgworld);
        UInt32 gesamt = 0;
        for (SInt32 y = 0; y < hoehe && !abgebrochen; ++y) {
            const UInt8* q1 = basis1 + zeile1 * std::size_t(y);
            const UInt8* q2 = basis2 + zeile2 * std::size_t(y);
            UInt8* z = zbasis + zzeile * std::size_t(y);
            for (SInt32 x = 0; x < breite; ++x) {
                if (tiefe == 16) {
                    const UInt32 a1 = (UInt32(q1[2 * x]) << 8) | q1[2 * x + 1];
                    const UInt32 a2 = (UInt32(q2[2 * x]) << 8) | q2[2 * x + 1];
                    UInt32 wort = 0;
                    for (int sh : {10, 5, 0}) {
                        const SInt32 d = skaliert(int((a1 >> sh) & 31), int((a2 >> sh) & 31));
                        // The sum takes the full scaled distance; only the value stored in the
                        // pixel is limited to the component's range.
                        gesamt += UInt32(d);
                        wort |= UInt32(std::min<SInt32>(d, 31)) << sh;
                    }
                    z[2 * x] = UInt8(wort >> 8);
                    z[2 * x + 1] = UInt8(wort);
                } else if (tiefe == 32) {
                    // Starts at 1 because byte 0 is alpha, which takes no part in the comparison.
                    for (int k = 1; k <= 3; ++k) {
                        const SInt32 d = skaliert(q1[4 * x + k], q2[4 * x + k]);
                        gesamt += UInt32(d);
                        z[4 * x + k] = UInt8(std::min<SInt32>(d, 255));
                    }
                } else {
                    const UInt32 i1 = pv::processing::detail::Indexlesen(q1, tiefe, x);
                    const UInt32 i2 = pv::processing::detail::Indexlesen(q2, tiefe, x);
                    const SInt32 d = skaliert(grau1[i1], grau2[i2]);
                    gesamt += UInt32(d);
                    // Runs the other way from direct colour: equal pixels get index 255, and a
                    // growing difference moves towards 0, where it stops.
                    z[x] = d < 255 ? UInt8(255 - d) : 0;
                }
            }
            if (fortschritt)
                Prozentzahlsetzenmitabbrechen(fortschritt, SInt16(100 * (y + 1) / hoehe), true, abgebrochen);
        }
        // After a cancelled run the sum covers the rows compared up to then.
        summe = SInt32(gesamt);
    }
    Zaehler_stoppen(neu);
    Infodialogloeschen(fortschritt);
    Str255 zusatz;
    Stringholen(kVergleichnamenszusatz, zusatz);
    Nameplus(neu, erstes, zusatz);
    if (abgebrochen)
        Bildverwerfen(neu);
    else
        Alsdokumentoeffnen(neu);
    Mausformsetzen(kDitheringMauspfeil);
    return 0;
}

// Empty, as the module keeps no state between calls.
void Dithern_init() {}
