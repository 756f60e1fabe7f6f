// Fuzz target: Windows metafiles (placeable and plain, the bounds scan and
// the replay of every record kind, bitmaps included) and enhanced metafiles
// (the seeds *.emf). The input is named
// .wmf so that plain metafiles are taken too; images stay within 400 x 400
// pixels so that each run is quick.

#include "formats/vector/VectorReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzWmf(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::RunNamedReader(data, size, "fuzz.wmf",
                             [](Bildrec* bild, Ptr buffer, SInt32 length, const FSSpec& datei, SInt32 modus,
                                Prozentdialogrec* prozent) {
                                 bool gemeldet = false;
                                 return Wmfauspacken(bild, buffer, length, Str255(datei.name), modus, prozent, true,
                                                     400, 400, gemeldet);
                             });
    return 0;
}
