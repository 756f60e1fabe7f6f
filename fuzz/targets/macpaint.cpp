// Fuzz target: MacPaint pages, by content and by file type.

#include "formats/raster1/Raster1Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

// Runs one reader pass per input and lets the input's first byte choose the file type passed
// along.
int PvFuzzMacpaint(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const OSType typ = length > 0 && (buffer[0] & 1) ? FourCC("PNTG") : FourCC("????");
        pv::fuzz::CheckImage(bild, Macpaintauspacken(bild, buffer, length, typ, pv::fuzz::kOpenModeBatch, nullptr));
    });
    return 0;
}
