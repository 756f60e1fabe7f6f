// Fuzz target: image plate files through both plate readers (the header
// file's sample file and the samples' resource fork do not exist here, so
// what is fuzzed is the reading of the header and the refusals).

#include "formats/raster1/Raster1Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzFujiPlates(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::RunNamedReader(data, size, "fuzz.inf",
                             [](Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus,
                                Prozentdialogrec* prozent) {
                                 bool abgebrochen = false;
                                 return Fujiimgauspacken(bild, puffer, laenge, datei, modus, prozent, abgebrochen);
                             });
    pv::fuzz::RunNamedReader(data, size, "fuzz.bas",
                             [](Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus,
                                Prozentdialogrec* prozent) {
                                 bool abgebrochen = false;
                                 return Fujiauspacken(bild, puffer, laenge, datei, modus, prozent, abgebrochen);
                             });
    return 0;
}
