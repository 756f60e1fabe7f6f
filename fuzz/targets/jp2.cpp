// Fuzz target for the JPEG 2000 reader: the input goes through
// Jpeg2000auspacken in the shared reader frame (batch mode), so the JP2 boxes
// this program reads (resolution, XMP, IPTC, XML), the code stream's size
// check and OpenJPEG's decoding all see it. The input's size picks a name of
// a JP2 file (even) or of a bare code stream (odd). Pictures are capped at
// 2^20 pixels: larger ones are decoded at a reduced size, or refused. A read
// that succeeds must leave a pixel buffer of the size and depth it reports.
// Embedded profiles are stored in a private folder.

#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzJp2(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-jp2-XXXXXX");
    (void)setUp;
    const bool strom = (size & 1) != 0;
    pv::fuzz::RunReader(data, size, [strom](Bildrec* bild, Ptr& buffer, SInt32 length) {
        FSSpec datei;
        datei.name = Str63(strom ? "fuzz.j2k" : "fuzz.jp2");
        const bool ok = Jpeg2000auspacken(bild, buffer, length, datei, true, true, true, pv::fuzz::kOpenModeBatch,
                                          nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    return 0;
}
