// DPX and Cineon motion-picture frames: the header fields without decoding
// (the reader itself is Dpxauspacken, TiffJpegReaders.h).
#pragma once

#include <span>
#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// The comment lines the DPX reader would attach to the image of a DPX file
// (either byte order) and its SMPTE time code and user bits texts, read from
// the first 1,928 bytes. A Cineon file, a file of another kind or one that
// cannot be read gives a nil comment and empty texts. The caller owns the
// handle.
void Dpxgetmetadata(FSSpec datei, Handle& kommentar, Str255& zeitcode, Str255& userbits);

// The SMPTE time code of a DPX file of either byte order as eight digits
// ("10000001" for 10:00:00:01); false with an empty text for any other file.
bool Dogetfiletimecode(FSSpec datei, Str255& zeitcode);

namespace pv::dpx {

// Four BCD groups joined by `trenner` (each byte: the decimal text of its high
// nibble, then of its low nibble).
std::string Bcdtext(UInt32 wert, const char* trenner);

}  // namespace pv::dpx
