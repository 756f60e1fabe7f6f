// Fuzz target: RSB textures through the RSB reader, and the same bytes
// through the detector-file reader that tries the DM3, SMV and RSB decoders
// in turn (named as an RSB file, which the first two refuse).

#include "codecs/DetectorImages.h"
#include "codecs/PVImage.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "platform/files/Files.h"
#include "targets/Check.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzRsb(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    if (size > (1u << 22)) return 0;
    PVImage* image = nullptr;
    const SInt32 status = RSBReadImage("fuzz.rsb", data, SInt32(size), image);
    if (status == 0) pv::fuzz::Check(image && PVImageGetGWorld(image) && PVImageGetWidth(image) >= kRsbMinSide);
    PVImageDispose(&image);
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        FSSpec datei{};
        pv::files::PathToSpec("/tmp/fuzz.rsb", datei);
        pv::fuzz::CheckImage(bild, Viapvlibauspacken(bild, buffer, length, 3, nullptr, datei, nullptr));
    });
    return 0;
}
