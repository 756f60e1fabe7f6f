// Fuzz target: PIC 411 files ("BM" at 0, "JPEG" at 30) through their reader,
// which rebuilds the JPEG stream and hands it to the JPEG reader.

#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzPic411(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::RunNamedReader(data, size, "fuzz.411",
                             [](Bildrec* bild, Ptr& puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, void*) {
                                 return Pic_411_auspacken(bild, puffer, laenge, datei, modus, nullptr);
                             });
    return 0;
}
