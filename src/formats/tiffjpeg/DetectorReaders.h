// The RSB writer of the small formats read through the codec modules' decoders
// (their readers are declared with the others in TiffJpegReaders.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Prozentdialogrec;

// Save code 75: writes the pixels as an RSB file in the kind of the setting
// "save rsb kind" (32-bit pixels; other depths are converted first). Sizes
// the RSB reader refuses (below 100 or above 4,096 pixels a side) are
// refused with a message; a failed write leaves no file behind. True when
// the file was written.
bool Rsbsichern(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus,
                Prozentdialogrec* prozent);
