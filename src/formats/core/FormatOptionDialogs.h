// The per-format save options dialogs, the split dialog and the movie frame
// options (FormatOptionDialogs.cpp). Each dialog opens at its remembered
// place (a slot of G_dialogposptr), shows the settings it edits and stores
// them only on OK: in the preference record, the save settings
// (Speichereinstellungen) or the long preference strings (G_prefstrptr).
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// Dialog resources.
inline constexpr SInt16 kTiffoptionendialog = 200;
inline constexpr SInt16 kIconoptionendialog = 202;
inline constexpr SInt16 kEpsoptionendialog = 204;
inline constexpr SInt16 kSgioptionendialog = 205;
inline constexpr SInt16 kStartscreenoptionendialog = 206;
inline constexpr SInt16 kPictoptionendialog = 207;
inline constexpr SInt16 kPictresourceoptionendialog = 208;
inline constexpr SInt16 kGifoptionendialog = 210;
inline constexpr SInt16 kBmpoptionendialog = 211;
inline constexpr SInt16 kPngoptionendialog = 212;
inline constexpr SInt16 kRawoptionendialog = 213;
inline constexpr SInt16 kAsciioptionendialog = 214;
inline constexpr SInt16 kSliceoptionendialog = 215;
inline constexpr SInt16 kHandyoptionendialog = 216;
inline constexpr SInt16 kSvgoptionendialog = 220;
inline constexpr SInt16 kPalmoptionendialog = 224;
inline constexpr SInt16 kSwfoptionendialog = 225;
inline constexpr SInt16 kPgpfoptionendialog = 227;
inline constexpr SInt16 kRsboptionendialog = 228;
inline constexpr SInt16 kBytearrayoptionendialog = 229;
inline constexpr SInt16 kElectricimageoptionendialog = 428;
inline constexpr SInt16 kDdsoptionendialog = 485;
inline constexpr SInt16 kPsdoptionendialog = 4020;
inline constexpr SInt16 kPnmoptionendialog = 4031;
inline constexpr SInt16 kSplitdialog = 183;
inline constexpr SInt16 kFilmbilderdialog = 219;

// Their slots of the remembered dialog positions (the PGPF and SVG dialogs
// share one).
inline constexpr SInt16 kPictoptionenslot = 104;
inline constexpr SInt16 kPictresourceoptionenslot = 105;
inline constexpr SInt16 kTiffoptionenslot = 106;
inline constexpr SInt16 kPsdoptionenslot = 107;
inline constexpr SInt16 kPnmoptionenslot = 108;
inline constexpr SInt16 kEpsoptionenslot = 109;
inline constexpr SInt16 kStartscreenoptionenslot = 110;
inline constexpr SInt16 kSgioptionenslot = 117;
inline constexpr SInt16 kElectricimageoptionenslot = 118;
inline constexpr SInt16 kBmpoptionenslot = 119;
inline constexpr SInt16 kIconoptionenslot = 120;
inline constexpr SInt16 kSwfoptionenslot = 121;
inline constexpr SInt16 kPgpfsvgoptionenslot = 122;
inline constexpr SInt16 kRsboptionenslot = 123;
inline constexpr SInt16 kDdsoptionenslot = 124;
inline constexpr SInt16 kGifoptionenslot = 125;
inline constexpr SInt16 kPngoptionenslot = 139;
inline constexpr SInt16 kRawoptionenslot = 140;
inline constexpr SInt16 kSliceoptionenslot = 141;
inline constexpr SInt16 kHandyoptionenslot = 142;
inline constexpr SInt16 kPalmoptionenslot = 143;
inline constexpr SInt16 kBytearrayoptionenslot = 144;
inline constexpr SInt16 kAsciioptionenslot = 145;
inline constexpr SInt16 kSplitslot = 146;
inline constexpr SInt16 kFilmbilderslot = 147;

// Slots of the long preference strings the dialogs edit.
inline constexpr SInt16 kSliceordnerslot = 4;       // folder of the slice images
inline constexpr SInt16 kSlicepraefixslot = 5;      // file-name prefix of the slices
inline constexpr SInt16 kSlicehintergrundslot = 6;  // page background colour text
inline constexpr SInt16 kPictresourcedateislot = 19;  // file collecting picture resources
inline constexpr SInt16 kSplitnameslot = 29;        // pattern of the tile names
inline constexpr SInt16 kBytearraynameslot = 107;   // name of the byte array

// Items and limits.
inline constexpr SInt16 kPictkompressionknopf = 5;  // PICT dialogs: compression settings
inline constexpr SInt16 kGifverzoegerung = 11;      // GIF: frame delay in seconds
inline constexpr int kAsciiendungmax = 5;           // characters of a channel file's extension
inline constexpr SInt32 kKachelmin = 2;             // byte array tile sides
inline constexpr SInt32 kKachelmax = 32;
inline constexpr SInt32 kSplitgroessemin = 5;       // tile width and height in pixels
inline constexpr SInt32 kSplitgroessemax = 4096;
inline constexpr SInt32 kSplitanzahlmin = 1;        // tiles along a side
inline constexpr SInt32 kSplitanzahlmax = 128;
inline constexpr SInt32 kFilmintervallmin = 1;      // milliseconds between movie frames
inline constexpr SInt32 kFilmintervallmax = 100000;

// Program strings of the split dialog: the labels of its two values by size
// (width, height) and by count (long side, short side), and the unit.
inline constexpr SInt16 kSplithoehetext = 709;
inline constexpr SInt16 kSpliteinheittext = 710;
inline constexpr SInt16 kSplitlangtext = 711;
inline constexpr SInt16 kSplitkurztext = 712;
inline constexpr SInt16 kSplitbreitetext = 714;

// ---- Per-format options dialogs. The PNM, ElectricImage, PGPF, SVG, RSB,
// DDS and byte-array dialogs answer true for OK and false for Cancel; the
// others always answer true (their callers go on either way).
bool Pictoptionen(Bildrec* bild, bool ohnebild);
bool Pictresourceoptionen(Bildrec* bild, bool ohnebild);
bool Tiffoptionen(bool ohnebild);
bool Gifoptionen(bool jif, bool ohnebild);  // jif: the JIF variant
bool Startscreenoptionen();
bool Bmpoptionen();
bool Psdoptionen();
bool Epsoptionen();
bool Pnmoptionen();
bool Sgioptionen();
bool Pngoptionen();
bool Rawoptionen();
bool Asciioptionen();
bool Iconoptionen();
bool Palmoptionen();
bool Sliceoptionen();
bool Handyoptionen(Bildrec* bild, bool ohnebild);
bool Electricimageoptionen();
bool Swfoptionen();
bool Optionenpgpf();
bool Svgoptionen();
bool Rsboptionen();
bool Ddsoptionen();
bool Bytearrayoptionen();

// The tile settings of splitting an image on saving ("save split kind",
// width and height, long and short counts, the tile-name pattern); false
// when cancelled.
bool Splittendialog();
// Which frames of a movie of `frames` video frames are taken ("save
// quicktime kind" 0 the current one, 1 one every "save quicktime interval"
// milliseconds, 2 all); `flag` offers the current frame. False when
// cancelled.
bool Quicktimeframeoptionen(SInt32 frames, bool flag);
