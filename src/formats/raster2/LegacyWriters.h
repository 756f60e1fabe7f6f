// The writers of the phone, WAP, Portfolio and e-book formats beside their
// readers in Raster2Readers.h.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// Phone logos (save codes 49 "NGG" and 50 "NOL"): one character "0" or "1"
// a pixel; an operator logo carries the record's country and network code.
// A picture of more than one bit is dithered to black and white first.
bool Handyeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt16 code,
                    SInt32 modus, Prozentdialogrec* prozent);
// Over-the-air bitmaps (save code 71): the pixels as one bit stream.
bool Otaeinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent);
// Logo texts (save code 63): "00", width, height and depth 1 as hexadecimal
// digit pairs, then the 1-bit rows. A side above 255 pixels is shrunk to fit.
bool Logoeinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                   Prozentdialogrec* prozent);
// WAP bitmaps (save code 47).
bool Wbmpeinpacken(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus);
// Portfolio screens, packed (save code 48): 240 x 64, 1 bit.
bool Pgceinpacken(GWorldPtr quelle, const FSSpec& ziel, SInt32 modus);
// The packing of a Portfolio screen's bytes (after the "PG", 1 header).
std::vector<UInt8> Pgcpacken(const UInt8* q, SInt32 n);
// The 96 x 144 four-grey e-book picture (save code 84).
bool T2beinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent);
