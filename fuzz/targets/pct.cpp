// Fuzz target: PCT grey rasters through the PCT reader.

#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzPct(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::RunNamedReader(data, size, "fuzz.pct",
                             [](Bildrec* bild, Ptr& puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, void*) {
                                 // The frame's last argument is dropped and null passed instead;
                                 // the reader's result goes back to RunNamedReader, so there is no
                                 // CheckImage call here.
                                 return Pctauspacken(bild, puffer, laenge, datei, modus, nullptr);
                             });
    return 0;
}
