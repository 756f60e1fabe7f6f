// The Photoshop writer (save code 12): one flattened image without layers,
// as bitmap, indexed, greyscale, RGB (with the alpha channel as a fourth
// channel) or CMYK, 1 or 8 bits per channel, raw or PackBits, with the image
// resources resolution, URL, IPTC, ICC profile and XMP.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;
struct Speichereinstellungen;

// The writer contract of the save routine (CoreWriters.h), then the save
// settings the save routine passes on: their first four words are the
// compression (low 16 bits; 1 PackBits, 0 raw), embed profile, IPTC and XMP.
bool _8bpseinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                    Prozentdialogrec* prozent, const Speichereinstellungen& einstellungen);
