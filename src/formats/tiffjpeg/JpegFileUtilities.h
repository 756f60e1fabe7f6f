// JPEG file utilities: removing metadata, extracting the JPEG preview of a
// camera raw file.
// Metadatenausjpegdateientfernen is a stand-in in the batch until it is
// built (BatchFunctionStandIns.cpp): it records its call in the stand-ins'
// call log and reports unimpErr.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

OSErr Metadatenausjpegdateientfernen(const FSSpec& quelle, const FSSpec& ziel);
// Writes the thumbnail of a camera raw file as dcraw -e does, beside it as
// "<name>.thumb.jpg"; true with that file in `jpeg`.
bool Extractjpegfromraw(const FSSpec& quelle, FSSpec& jpeg);
