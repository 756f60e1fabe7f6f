// 16-bit TIFF to 10-bit DPX conversion, a function of the batch
// (formats/rare/TiffToDpx.cpp): false when the source is no TIFF it can
// convert or the target cannot be written.
#pragma once

#include "platform/files/Files.h"

struct Mfrec;

// The DPX file goes into the folder of `ziel`, named after the source
// (`Tiffdpxziel`) unless `zielname` gives the name.
bool Tiff16todpx10(Mfrec* mf, const FSSpec& quelle, const FSSpec& ziel, const Str255* zielname = nullptr);
// The DPX file of a source in the folder of `zielordner`: the source's whole
// name on the disk without an extension of letters and digits, cut to 59
// characters, with ".dpx"; false when the folder cannot be found.
bool Tiffdpxziel(const FSSpec& quelle, const FSSpec& zielordner, FSSpec& ziel);
