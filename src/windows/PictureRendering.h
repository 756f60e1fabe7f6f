// Rendering pictures (PICT data from files, resources, the clipboard and
// drops) into image records.
#pragma once

#include "fileio/FileIO.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;
struct Vektorwahlrec;

// Renders the picture in `picture` into `bild` (re-initialised): size, depth
// and resolution from the analysis of its opcodes (overridden by a nonzero
// width or height), asked through the picture size choice when `fragen` is
// set, else depth and palette from `quelle`. With `fertig` the record is
// named and made a document (Neuesbild). The picture stays the caller's.
// False when the picture has nothing drawable, the user cancelled, or the
// buffers cannot be made (reported in an alert routed by `art`).
bool Picthdlauspacken(Bildrec* bild, const Bildrec* quelle, Handle picture, SInt32 datengroesse, bool fertig,
                      const Str255& titel, OSType dateityp, const Str255& endung, bool hatdatei,
                      bool fortschritttexte, bool fragen, bool* komprimiert, const FSSpec& datei, SInt32 breiteneu,
                      SInt32 hoeheneu, SInt32 art, Prozentdialogrec* prozent, bool fenster, bool* gefragt,
                      Vektorwahlrec* optionen);

// Makes the picture the target's floating selection (a picture dropped on
// its window): rendered with the target's depth and palette (at the width
// and height given when not 0), placed with its top-left corner at the
// global point (in image pixels, inside the image), shaped by `region` (in
// the selection's own coordinates; the rectangle when nil), with the
// rectangle tool. A 32-bit target gets an alpha channel when the picture
// has one. The picture and the region stay the caller's. Nothing happens
// when the picture cannot be rendered.
void Picteinfuegenanxy(Bildrec* ziel, Handle picture, RgnHandle region, Point punkt, SInt32 breite, SInt32 hoehe);

// Whether picture data starts at `offset` of data `laenge` bytes long: the
// version word, for version 1 a size word equal to the rest of the data, and
// a frame with positive size and no negative coordinate.
bool Pictpruefen(const UInt8* daten, SInt32 laenge, SInt32 offset, OSType dateityp);

// Reads a PICT file (picture data after a 512-byte header, or without it)
// from memory into `bild`, which the open routine then makes a document.
// False, without an alert, for data that is not a picture.
Boolean F_pictauspacken(Bildrec* bild, Ptr& puffer, SInt32& laenge, OSType dateityp, bool& merker, bool photocdpruefen,
                        const FSSpec& datei, SInt32 art, SInt32 modus, Prozentdialogrec* prozent, bool fenster,
                        bool& abgebrochen, Ladeoptionen* optionen);
