// Fuzz target: MDC camera images through the MDC reader (a file of the
// fixed layout, or shorter, with the extension that the reader asks for).

#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzMdc(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::RunNamedReader(data, size, "fuzz.mdc",
                             [](Bildrec* bild, Ptr& puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, void*) {
                                 return Mdcauspacken(bild, puffer, laenge, Str255(datei.name), modus, nullptr);
                             });
    return 0;
}
