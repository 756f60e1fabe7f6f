// Fuzz target: SMV detector images through the SMV reader; the input is
// padded with zero bytes to the reader's minimum length.

#include <vector>

#include "codecs/DetectorImages.h"
#include "codecs/PVImage.h"
#include "targets/Check.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzSmv(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    if (size > (1u << 22)) return 0;
    std::vector<UInt8> bytes(data, data + size);
    if (bytes.size() < 102400) bytes.resize(102400, 0);
    PVImage* image = nullptr;
    const SInt32 status = SMVReadImage("fuzz.smv", bytes.data(), SInt32(bytes.size()), image, true);
    if (status == 0) pv::fuzz::Check(image && PVImageGetGWorld(image) && PVImageGetWidth(image) > 0);
    PVImageDispose(&image);
    return 0;
}
