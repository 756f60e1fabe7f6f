// Images that a command derives from others (channels, tiles, the image
// calculator's result): a new record around a ready pixel buffer, opened as
// a window of its own.
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// A new record with the defaults of a new image, the buffer and its colour
// table, depth and size, and the resolutions of `quelle` (72 dpi without
// one). Nil when memory is short; the buffer then stays the caller's.
Bildrec* Abgeleitetesbild(const Bildrec* quelle, GWorldPtr gw, CTabHandle tabelle, SInt32 tiefe, SInt32 breite,
                          SInt32 hoehe);

// Names the derived image `neu` after `quelle`: the source's name, " - " and
// the suffix (Mac Roman). The file record takes that name cut to 63 bytes;
// where the source's whole name (a long name, or one a file record knows
// only by a stand-in) or the cut loses anything, the image's long Unicode
// name carries the whole text, up to 255 characters.
void Abgeleitetbenennen(Bildrec* neu, const Bildrec* quelle, const Str255& zusatz);

// Opens the record as a new window and marks it changed (it has no file).
void Abgeleitetesbildoeffnen(Bildrec*& neu);
