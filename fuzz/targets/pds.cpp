// Fuzz target: PDS images (labelled, plain or MOC fragments) through the PDS reader.

#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzPds(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::RunNamedReader(data, size, "fuzz.img",
                             [](Bildrec* bild, Ptr& puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, void*) {
                                 return Pdsauspacken(bild, puffer, laenge, Str255(datei.name), modus, nullptr);
                             });
    return 0;
}
