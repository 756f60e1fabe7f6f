// Fuzz target: KiSS cells through the CEL reader (the folder of the fuzz
// file name holds no palette file).

#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzCel(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::RunNamedReader(data, size, "fuzz.cel", Celauspacken);
    return 0;
}
