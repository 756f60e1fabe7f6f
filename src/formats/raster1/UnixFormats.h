// The writers and shared routines of the portable maps, Sun raster,
// MacPaint, PCX, the refused formats and the text search (their readers
// are declared in Raster1Readers.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Browserrec;

struct Bildrec;
struct Prozentdialogrec;

// The portable maps' number scanner: skips tabs, line ends, spaces and "#"
// comments (to their line end) from `pos` (a 0-based index below `ende`)
// and returns the next number (a whole number, or one digit when `stellen`
// is 1), or the code of the first character that is not a digit, or -1 at
// the end of the data. A whole number leaves `pos` on the character after
// its digits (on the line end of a "#" comment right after them, on the
// last digit when the digits run to the end); larger numbers than 32 bits
// hold read as the largest.
SInt32 Getinteger(const UInt8* text, SInt32& pos, SInt32 ende, SInt32 stellen);

// One row of `breite` colour pixels of 3 samples (4 with `alpha`, the
// fourth into byte 0) into 32-bit pixels; samples of 1, 2 or 4 bytes by
// `maxval`, each scaled to 0..255. A pixel that starts at or beyond `ende`
// is 0.
void Pnmfarbzeilelesen(const UInt8* daten, SInt32& pos, UInt8* zeile, SInt32 breite, SInt32 ende, SInt32 maxval,
                       bool alpha);

// Save codes 19 to 21: `art` 0 PBM, 1 PGM, 2 PPM, text or binary as the
// save settings' PNM coding choice asks, with the comment as "#" lines when
// its comment switch is on.
Boolean Pbmpgmppmeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                           SInt32 modus, SInt32 art, Prozentdialogrec* prozent);
// Sun raster, save code 16: 1, 8 or 24 bits in the plain form.
Boolean Suneinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                     Prozentdialogrec* prozent);
// MacPaint, save code 2: the image on a 576 x 720 black-and-white page.
Boolean Macpainteinpacken(GWorldPtr quelle, const FSSpec& ziel, SInt32 modus, Prozentdialogrec* prozent);
// PCX, save code 6.
Boolean Pcxeinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                     Prozentdialogrec* prozent);
// LWF, save code 57: never written (a console line when verbose).
Boolean Lwfeinpacken();

// Searches `muster` in `daten` from `pos` (left on the match) while the
// match would end within `laenge` and the position does not pass `grenze`;
// with `binaerstopp` a byte below 9 or above 127 ends the search (position
// = length, false). An empty pattern matches at once.
Boolean Searchstr(const Str255& muster, const UInt8* daten, SInt32 laenge, SInt32& pos, SInt32 grenze,
                  bool binaerstopp);
// The search by name of the browser's contextual menu (dialog 4054): Search
// selects the browser's entries whose names contain the text and lists
// them with their count; Open opens them. Without a browser nothing can be
// searched.
void Locrsearch(Browserrec* browser);
