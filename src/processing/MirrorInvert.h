// Mirroring and inversion of images and bare pixel buffers.
//
// The image commands work on the working buffers of the image (the selection
// when it has one, else the whole image with its alpha channel) and mirror or
// invert those in place. The buffer routines serve the readers, writers and
// the slideshow, which turn pixel buffers that belong to no image.
//
// Pixel layouts: 1, 2 and 4-bit pixels are packed from the most significant
// bit of each byte; 16-bit pixels are big-endian words with red in bits 14 to
// 10, green in 9 to 5 and blue in 4 to 0; 32-bit pixels are the bytes alpha
// (or an ignored byte), red, green, blue.
#pragma once

#include <array>
#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

// Resource type of the negative-film curves; film kind k has id 128 + k.
inline constexpr ResType kNegativkurventyp = 0x2E435256;  // '.CRV'
inline constexpr SInt16 kNegativkurvenbasisid = 128;

// Inverts the image or its selection: an indexed image (1 to 8 bits) gets the
// complements of its palette's colours with its indexes kept (a selection
// of indexed pixels takes, pixel by pixel, the palette's colour nearest to
// the complement), 16-bit pixels keep their top bit, 32-bit pixels keep
// byte 0. The alpha channel is not touched. Without a selection and outside
// the batch an undo level is saved first.
void Bildinvertieren(Bildrec* bild, bool batch);

// Maps red, green and blue of every pixel of a 32-bit image through the
// curves of the film kind (resource '.CRV' 128 + filmart). Nothing happens
// for other depths or when the curves are missing or damaged.
void Negativinvertieren(Bildrec* bild, SInt32 filmart, bool batch);

// Reverses the order of the frames of a multi-frame image and shows frame 0.
void Filmorderinvertieren(Bildrec* bild, bool batch);

// Mirrors the image (or its selection) top to bottom, with its alpha buffer.
// A row buffer that cannot be had leaves that buffer unmirrored after the
// out-of-memory alert of the alert context.
void Spiegelnanderxachse(Bildrec* bild, bool geaendertmarkieren, SInt32 alertkontext, bool neuzeichnen);
// Mirrors the image (or its selection) left to right, with its alpha buffer.
// It allocates nothing, so the alert context is not consulted.
void Spiegelnanderyachse(Bildrec* bild, bool geaendertmarkieren, SInt32 alertkontext, bool neuzeichnen);

// Mirrors a buffer top to bottom in place; false when its row buffer cannot
// be allocated (the pixels then stay as they are).
bool Domirrorxgworld(GWorldPtr gw, SInt32 alertkontext);
// Mirrors a buffer left to right in place, at every depth. At 1, 2 and 4
// bits the unused pixels at the end of the last byte of a row become 0.
void Domirrorygworld(GWorldPtr gw);

// Complements `laenge` bytes in place; nothing for a length of 0 or less.
void Invert8bit(void* daten, SInt32 laenge);

// The unit's initialiser: runs the initialisers of the units it uses once.
void Spiegeln_init();

namespace pv::processing {

// The three 256-entry tables (red, green, blue) built from negative-film
// curves in the '.CRV' layout: big-endian signed 16-bit version, curve
// count, then per curve its point count and the points as (output, input)
// pairs. Curves 1 to 3 make the tables; curve 0 and curves after 3 are
// skipped. Entries that no point reaches keep their own index. False when
// the data ends before the three curves are read.
struct Negativtabellen {
    std::array<std::array<UInt8, 256>, 3> kanal;
};
bool Negativkurvenlesen(const UInt8* daten, std::size_t laenge, Negativtabellen& tabellen);

// Entry b is the byte b with its pixels of the depth (1, 2 or 4 bits) in
// reverse order; any other depth gives b.
UInt8 Pixelumkehr(int tiefe, UInt8 b);

// The slice rectangles of an image mirrored top to bottom inside a height h
// (new top = h - old bottom, new bottom = h - old top).
void Slicesspiegeln(Rect* slices, SInt32 anzahl, SInt32 hoehe);

}  // namespace pv::processing
