// Pictures (PICT handles) made from images: the image's pixels recorded as a
// version 2 picture by copying the pixel buffer onto its own port while a
// picture is open on it.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

// A picture of the image (its selection with `auswahl` when it has one).
// Both target sizes nonzero force the frame (0, 0, breite, hoehe) and drop
// `maske`; otherwise resolutions other than 72 x 72 give a frame in points at
// that resolution. At 72 x 72 the picture's header carries the image's own
// resolution. `kompression` 2 records JPEG-compressed data instead of bits;
// JPEG quality is the image's remembered codec quality, else the save
// settings' JPEG quality. Nil also when memory runs out or the recording is
// empty (with `alert`, message 1 is shown, routed by `art`).
Handle Picthandleerzeugen(Bildrec* bild, SInt32 breite, SInt32 hoehe, bool auswahl, bool alert, SInt32 aufloesungx,
                          SInt32 aufloesungy, SInt32 kompression, bool fortschritt, bool bildmodus, RgnHandle maske,
                          SInt32 art, void* prozent);
// A picture of the image's selection (width and height of the selection,
// the resolution, the selection mask); nil when it cannot be made.
Handle Picthandleerzeugen(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt32 aufloesungx, SInt32 aufloesungy);
// A picture of the whole buffer as JPEG data of the quality (0 to 100) at the
// buffer's resolution; nil (and message 1) when it cannot be made.
Handle Picthandlejpegerzeugenpixmap(GWorldPtr puffer, SInt32 qualitaet, SInt32 art);
// An uncompressed 72-dpi picture of the whole buffer; nil (and message 1)
// when nothing was recorded.
Handle Picthandleerzeugenpixmap(GWorldPtr puffer, SInt32 art);

// A start-up screen: a 72-dpi picture of the image (its selection, masked
// by its shape, with `auswahl`) on black. With "save startup screen method"
// 2 the screen is at least "save startup screen width" x "height" pixels and
// the image sits in its middle. Nil, with message 1 routed by `art`, when the
// screen cannot be made or nothing was recorded.
Handle Startuphandleerzeugen(Bildrec* bild, bool auswahl, SInt32 art);

// Writes `quelle` (the image's working pixels) as a PICT file: 512 zero
// bytes, then the picture at the image's resolution. False, reported by the
// file layer or as out of memory, when it cannot be written.
bool Pictdateischreiben(Bildrec* bild, GWorldPtr quelle, const FSSpec& ziel, SInt32 art);
