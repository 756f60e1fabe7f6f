// Fuzz target: TIFF containers through the IXV and AFP reader. The input's
// size picks the name: an IXV file (even) or an AFP file (odd), so that both
// the header search and the 24-byte wrapper reach the TIFF reader.

#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzAfp(const std::uint8_t* data, std::size_t size) {
    const char* name = (size & 1) ? "fuzz.afp" : "fuzz.ixv";
    pv::fuzz::RunNamedReader(data, size, name,
                             [](Bildrec* bild, Ptr& puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, void*) {
                                 bool abgebrochen = false;
                                 return Afp_auspacken(bild, puffer, laenge, datei, modus, nullptr, false, 0, 0,
                                                      nullptr, abgebrochen);
                             });
    return 0;
}
