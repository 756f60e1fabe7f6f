// Fuzz target for the TIFF reader: the input goes through Tiff_auspacken in
// the shared reader frame (batch mode: no alerts, messages are collected and
// dropped). A read that succeeds must leave a pixel buffer of the size and
// depth it reports, when it leaves one. Embedded profiles are stored in a
// private folder, never in the user's profiles folder.

#include "fileio/FileIO.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzTiff(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-tiff-XXXXXX");
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        FSSpec datei;
        datei.name = Str63("fuzz.tif");
        bool gemeldet = false;
        Ladeoptionen optionen{};
        const bool ok = Tiff_auspacken(bild, buffer, length, datei, pv::fuzz::kOpenModeBatch, nullptr, false, 0, 0,
                                       nullptr, gemeldet, &optionen);
        pv::fuzz::CheckImage(bild, ok, false);
    });
    return 0;
}
