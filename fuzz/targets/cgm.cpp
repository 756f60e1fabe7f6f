// Fuzz target: binary CGM (both passes: measuring and drawing through a
// Core Graphics context).

#include "formats/vector/VectorReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzCgm(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::RunNamedReader(data, size, "fuzz.cgm",
                             [](Bildrec* bild, Ptr buffer, SInt32 length, const FSSpec& datei, SInt32 modus,
                                Prozentdialogrec* prozent) {
                                 return Cgmauspacken(bild, buffer, length, Str255(datei.name), false, modus, prozent);
                             });
    return 0;
}
