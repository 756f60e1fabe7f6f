// Black and white from images of 2 to 32 bits (module Dithern): ordered
// (matrix) dithering, two error-diffusion dithers, the threshold, pattern
// dithering into N x N cells, and the comparison of two images (their
// dialogs: effects/DitheringDialogs.h). Also the two row helpers every
// dither and several effects use: a pixel row expanded into grey bytes, and
// the grey table of a palette.
//
// Grey values are (30 r + 59 g + 11 b) / 100 of 8-bit components,
// truncated. Black-and-white results are 1 bit deep with white at entry 0
// and black at entry 1, so a set bit is black; bits fill each byte from its
// most significant bit.
//
// The dithers leave their source untouched and open the result as a new
// document (the batch forms replace the image's pixels instead, without an
// undo level). The threshold changes the working pixels (the selection or
// the image) in place and, when it may, makes the image 1 bit deep.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// Program strings of the progress lines, names and format names.
inline constexpr SInt16 kOrderedfortschritt = 8;
inline constexpr SInt16 kDiffusionfortschritt = 9;
inline constexpr SInt16 kSchwellwertfortschritt = 10;
inline constexpr SInt16 kMusterfortschritt = 11;
inline constexpr SInt16 kMusterformatname = 139;     // follows the cell size in the format name
inline constexpr SInt16 kOrderedformatname = 708;
inline constexpr SInt16 kOrderednamenszusatz = 523;  // " (Ordered Dither)" after the source name
inline constexpr SInt16 kVergleichfortschritt = 625;
inline constexpr SInt16 kVergleichnamenszusatz = 626;
// String list of the cell sizes (item N - 1 for N x N).
inline constexpr SInt16 kMustergroessenliste = 128;

// Undo text and content flags of the threshold.
inline constexpr SInt16 kUndotextschwellwert = 27;
inline constexpr SInt32 kUndoinhaltschwellwert = 11;

// Dialogs: threshold, pattern dithering, comparison (with the pair of radio
// buttons appended for every open image), and their position slots.
inline constexpr SInt16 kSchwellwertdialog = 156;
inline constexpr SInt16 kSchwellwertdialogposslot = 12;
inline constexpr SInt16 kMusterdialog = 157;
inline constexpr SInt16 kMusterdialogposslot = 13;
inline constexpr SInt16 kVergleichdialog = 406;
inline constexpr SInt16 kVergleichdialogposslot = 55;
inline constexpr SInt16 kVergleichknoepfe = 2100;
// Message 78 of list 400: the images differ in size or depth.
inline constexpr SInt16 kVergleichungleich = 78;

// Writes one grey byte per pixel of a row of `letzter` + 1 pixels: depths 2,
// 4 and 8 look their indexes up in the grey table, 16-bit pixels widen their
// 5-bit components (c * 8 + c / 4), 32-bit pixels take the bytes after the
// leading alpha byte. Depth 1 writes nothing.
void Zeileingraustufenzerlegen(const UInt8* quelle, SInt16 letzter, SInt16 tiefe, UInt8* ziel,
                               const UInt8* grautabelle);
// A 256-byte grey table of the image's palette: entry i the grey value of
// palette entry i for i below 2^depth (depths up to 8); for deeper images
// the table is not filled. Nil (with the out-of-memory alert) when memory
// is short. Free it with DisposePtr.
void Rgbnachhelligkeit(Bildrec* bild, SInt16 tiefe, Ptr& tabelle);
// A row buffer of width + 128 bytes (out-of-memory alert in the caller's
// alert kind on failure); true when made. Zeileptrfreigeben frees it and
// clears the variable.
bool Zeileptrallocieren(Ptr& zeile, SInt32 breite, SInt32 meldeart);
void Zeileptrfreigeben(Ptr& zeile);

// Ordered dither with an N x N matrix (N 2, 4 or 6). With `direkt` (batch
// actions) the image's own pixels are replaced, else the result opens as a
// new document. noErr when done, paramErr for another N.
OSErr Ordereddithern(Bildrec* bild, SInt32 matrixgroesse, bool direkt);
// Error diffusion into a new document: variant 0 Atkinson, 1 Floyd-Steinberg.
void Floydsteinberg(Bildrec* bild, SInt32 variante);
// The error diffusion of the source pixels (`quelle`, of `tiefe` bits) into
// the 1-bit buffer `ziel`; false when the grey buffer cannot be made.
bool Floydsteinbergausfuehren(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, SInt32 tiefe,
                              GWorldPtr ziel, SInt32 meldeart, Prozentdialogrec* fortschritt, SInt32 variante);

// Threshold on the buffer `gw` (the image's or its selection's): pixels of a
// grey value below `schwelle` become black (the darkest entry of an indexed
// palette), the others white. `mittempsave` keeps a copy to put back when
// the user stops the progress; `nach1bit` then makes the whole image 1 bit
// deep when it has neither a selection nor an alpha channel. noErr, or
// userCanceledErr when stopped.
OSErr Doschwellwert(SInt32 schwelle, bool mittempsave, bool fortschritt, Bildrec* bild, GWorldPtr gw, bool nach1bit,
                    SInt32 batch);
// The batch action's form: the whole image, no progress, 1 bit afterwards.
OSErr Doschwellwert(SInt32 schwelle, Bildrec* bild, GWorldPtr gw, bool batch);

// Pattern dither: every pixel becomes an N x N cell (N 2 to 8) of the
// pattern of its grey level, kind 1 raster fill, 2 diagonal fill, 3 the
// pattern file of the size. With `batch` the image's pixels are replaced,
// else the result opens as a new document. noErr, paramErr for a size or
// kind outside the ranges or a pattern file that cannot be used.
OSErr Pdithern(Bildrec* bild, SInt32 groesse, bool batch, SInt32 art);

// Compares two images of the same size and depth and opens the scaled
// difference as a new document; `summe` receives the sum of the scaled
// differences. 0 when done (also when stopped), -1 when size or depth
// differ, else the status of the failed buffer.
SInt16 Dovergleichen(Bildrec* erstes, Bildrec* zweites, SInt32& summe);

// Module initialiser (no state of its own).
void Dithern_init();

namespace pv::processing::detail {

// Threshold matrix of an ordered dither (row r, column c at 6 r + c), from
// the file "ordered_NxN.dith" of the resources folder when it holds one,
// else the built-in one. None for N other than 2, 4 and 6.
std::optional<std::array<SInt16, 36>> Dithermatrix(SInt32 n);

// Pattern table of an N x N pattern dither: L patterns of N rows (row r of
// pattern p at p * N + r, the low N bits the pixels, leftmost in the highest
// of them, a set bit black). Kind 3 reads "dither_NxN.dith" of the
// resources folder, else the built-in dispersed patterns. None for a size
// or kind outside the ranges or a file shorter than its table.
std::optional<std::vector<UInt16>> Mustertabelle(SInt32 n, SInt32 art);
// Number of patterns of a size, and the pattern of a grey value.
SInt32 Musteranzahl(SInt32 n);
SInt32 Musterstufe(SInt32 n, UInt8 grau);

// The end of a threshold on the whole image: the image becomes 1 bit deep
// (grey palette) when it has neither a selection nor an alpha channel.
void Schwellwertnacheinbit(Bildrec* bild, bool interaktiv, SInt32 batch);

}  // namespace pv::processing::detail
