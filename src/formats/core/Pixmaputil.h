// Pixel-row and working-data helpers shared by the readers, the writers and
// the image operations: row lengths for a depth, rounding to a multiple, the
// depth a number of colours needs, the conversion of any pixel buffer to an
// 8-bit one with an optimal palette, the image's pixel buffer as the current
// port of the paint tools, and the working-data frame.
//
// The working-data frame is a set of values the caller keeps in its own
// variables between Aktdatensetzen and Aktdatenfreigeben: the working pixel
// buffer and its 8-bit alpha buffer (or nil), width and height, the byte
// count (height times row bytes), whether the buffers came from the selection
// and whether they are a copy that must be given back. Between the two calls
// the buffers are locked and the caller works on their pixels directly.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

struct Bildrec;
struct Prozentdialogrec;

// Bytes of a row of `breite` pixels at `tiefe` bits, padded to a multiple of
// 4 bytes (24 bits count as 32). Any depth but 1, 2, 4, 8, 16, 24 and 32 logs
// "Invalid BitsProPixel in BPSBestimmen" and gives breite * tiefe / 8.
SInt32 Bpsbestimmen(SInt32 tiefe, SInt32 breite);
// The same rounded up to whole bytes only.
SInt32 Bpsminimalbestimmen(SInt32 tiefe, SInt32 breite);
// Rounds `wert` up to a multiple of n (n > 0); a multiple is left alone.
void Teilbarmachen(SInt32& wert, SInt32 n);
// The depth that holds `anzahl` colours: 1, 2, 4, 8, or 32 above 256.
SInt16 Bitspropixelausfarbenbestimmen(SInt32 anzahl);

// Converts `quelle` (any depth; `quellpalette` gives the colours of its
// indexes up to 8 bits) into a new 8-bit buffer in `ziel` with a new colour
// table in `farbtabelle` and its colours in `palette` (256 entries). With
// dither 1 the copy is dithered. `farbanzahl` 254 keeps indexes 0 and 255
// unused; an 8-bit `alpha` buffer reserves one more entry (254) for the
// transparent colour, which is recorded in the image. False when memory, the
// palette choice, the colour table or the buffer failed (reported in
// `meldemodus`); `ziel` then holds no usable buffer.
Boolean Pixmaphandlenach8bit(Bildrec* bild, GWorldPtr quelle, const RGBColor* quellpalette, GWorldPtr& ziel,
                             RGBColor* palette, CTabHandle& farbtabelle, SInt16 dither, SInt16 farbanzahl,
                             SInt32 meldemodus, Prozentdialogrec* prozent, GWorldPtr alpha);

// The first byte of row y of a locked pixel buffer.
UInt8* Zeilenanfang(GWorldPtr gw, SInt32 y);
// The image's pixel buffer and colour table (from its palette) for breite x
// hoehe pixels at `tiefe` bits, locked and cleared to zero bytes; false after
// the failure (more pixels than the ceiling, no memory) was reported in
// `modus`, with nothing left allocated.
bool Leerbildpuffermachen(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt16 tiefe, SInt32 modus);

// Makes the image's locked pixel buffer the current port with the image's pen
// size, colours and (with `mitmuster`) pattern; an animation handled like GIF
// frames is clipped to its current frame. Portzuruecksetzen restores the port
// and unlocks the buffer. Each Portsetzen is paired with one Portzuruecksetzen.
void Portsetzen(Bildrec* bild, bool mitmuster);
void Portzuruecksetzen(Bildrec* bild);

// Picks and locks the working buffers: the selection's when `auswahlnutzen`
// is set, the image has a selection and its pixels can be handed out, else
// the image's own buffer and alpha buffer.
void Aktdatensetzen(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, SInt32& breite, SInt32& hoehe,
                    SInt32& byteanzahl, bool auswahlnutzen, bool& ausauswahl, bool& kopie);
// Unlocks the working buffers and gives selection pixels back (a changed copy
// is written back through the selection mask).
void Aktdatenfreigeben(Bildrec* bild, GWorldPtr& puffer, GWorldPtr& alpha, bool ausauswahl, bool kopie, bool geaendert);
