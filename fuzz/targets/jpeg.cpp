// Fuzz target for the JPEG reader: the input goes through Jfifauspacken in
// the shared reader frame (batch mode: no alerts, messages are collected and
// dropped), with its texts (comments, EXIF, IPTC, XMP) read. The input's size
// picks a full read (even) or a reduced preview of at most 64 x 64 pixels
// (odd), so both decode paths are reached. A read that succeeds must leave a
// pixel buffer of the size and depth it reports. Embedded profiles are stored
// in a private folder, never in the user's profiles folder.

#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzJpeg(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-jpeg-XXXXXX");
    (void)setUp;
    const bool vorschau = (size & 1) != 0;
    pv::fuzz::RunReader(data, size, [vorschau](Bildrec* bild, Ptr& buffer, SInt32 length) {
        FSSpec datei;
        datei.name = Str63("fuzz.jpg");
        const bool ok = Jfifauspacken(bild, buffer, length, datei, FourCC("JPEG"), true, true, 0,
                                      pv::fuzz::kOpenModeBatch, nullptr, vorschau, vorschau ? 64 : 0,
                                      vorschau ? 64 : 0);
        pv::fuzz::CheckImage(bild, ok);
    });
    return 0;
}
