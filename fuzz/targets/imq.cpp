// Fuzz target: compressed IMQ images through the IMQ reader.

#include "formats/raster2/Raster2Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

// Runs Imqauspacken through a lambda that fits it to RunNamedReader: the name is taken out of the
// FSSpec, and null is passed where the unnamed last argument is dropped.
int PvFuzzImq(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::RunNamedReader(data, size, "fuzz.imq",
                             [](Bildrec* bild, Ptr& puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, void*) {
                                 return Imqauspacken(bild, puffer, laenge, Str255(datei.name), modus, nullptr);
                             });
    return 0;
}
