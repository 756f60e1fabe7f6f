// 16-bit TIFF to 10-bit DPX conversion, a function of the batch
// (formats/rare/TiffToDpx.cpp): false when the source is no TIFF it can
// convert or the target cannot be written.
#pragma once

#include "platform/files/Files.h"

struct Mfrec;

bool Tiff16todpx10(Mfrec* mf, const FSSpec& quelle, const FSSpec& ziel);
