// The writers and helpers of the video still formats beside their readers in
// Raster2Readers.h: VPB (Y'CbCr 4:2:2 stills with tagged header records and
// an optional key image) and raw YUV frames.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// Writes the image as a VPB file (save code 39): width padded to a multiple
// of 8 with black, a key image from the alpha channel when there is one,
// the comment's TITLE, OWNER, CATEGORY, DESCRIPTION, DATE and TIME lines as
// header texts (asked for in dialog 195 when "open vpb ask" is above 1).
bool Vpbeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent);
// Dialog 195 over the header texts; false for Cancel.
bool Vpbangabendialog(Bildrec* bild, SInt32 modus);
// Adds a text to a ten-entry history list of 256-byte texts (made when nil).
void Vpbhistorieergaenzen(Handle& liste, const Str255& text);

// Writes the image as one 720-pixel-wide 8-bit 4:2:2 frame in field order
// (save code 65): 720 x 486 when "open yuv format" is 1, else 720 x 576,
// the image shrunk to fit and centred on white.
bool Yuveinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                  Prozentdialogrec* prozent);
