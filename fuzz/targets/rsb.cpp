// Fuzz target: RSB textures through the RSB reader.

#include "codecs/DetectorImages.h"
#include "codecs/PVImage.h"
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
    return 0;
}
