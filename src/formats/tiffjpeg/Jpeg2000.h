// JPEG 2000 writing: the writer of save code 69 and the core behind it,
// which the JPEG 2000 options dialog also uses for its preview and its size
// estimate. The reader, Jpeg2000auspacken, is declared with the other
// readers in TiffJpegReaders.h.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// Encodes `quelle` (breite x hoehe) with the JPEG 2000 save settings and
// writes it to `ziel` with the file type `dateityp`. True when the file was
// written; on failure nothing is left under the target's name.
bool Jpeg2000schreiben(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                       OSType dateityp, bool fortschritt, SInt32 modus, Prozentdialogrec* prozent);

// The writer of save code 69 (file type 'jp2 ').
bool Jpeg2000einpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, bool notiz,
                       bool fortschritt, SInt32 modus, Prozentdialogrec* prozent);
