// The raw Photoshop file's reading once its resources are at hand (the
// reader `_8bimauspacken` of LaterCoreReaders.h takes them from the file's
// resource fork).
#pragma once

#include <span>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

namespace pv::psd {

// `beschreibung`: resource 1000 (channels, rows, columns, depth, mode);
// `farben`: resource 1003 (empty when missing; indexed images need it);
// `ebenen`: the data fork, the channel planes one after the other. Bitmaps
// get a width rounded up to a multiple of 16. True when the image record
// holds the image; false without a message for missing or short
// descriptions, with message 36 for the modes 5 to 8.
Boolean Rohphotoshoplesen(Bildrec* bild, std::span<const UInt8> beschreibung, std::span<const UInt8> farben,
                          std::span<const UInt8> ebenen, const Str255& dateiname, SInt32 modus,
                          Prozentdialogrec* prozent, bool& abgebrochen);

}  // namespace pv::psd
