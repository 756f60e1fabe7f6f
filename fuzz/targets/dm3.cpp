// Fuzz target: DM3 files through the DM3 reader and its tag dump. The input
// is padded with zero bytes to the reader's minimum length, so that small
// inputs reach the tag search and the dump (deeply nested tags among them).

#include <cstdlib>
#include <vector>

#include "codecs/DetectorImages.h"
#include "codecs/PVImage.h"
#include "targets/Check.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzDm3(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    if (size > (1u << 22)) return 0;
    std::vector<UInt8> bytes(data, data + size);
    if (char* text = DM3TagText(bytes.data(), SInt32(bytes.size()))) std::free(text);
    if (bytes.size() < 102400) bytes.resize(102400, 0);
    const std::vector<UInt8> before = bytes;
    PVImage* image = nullptr;
    const SInt32 status = DM3ReadImage("fuzz.dm3", bytes.data(), SInt32(bytes.size()), image, true, nullptr);
    if (status == 0) pv::fuzz::Check(image && PVImageGetGWorld(image) && PVImageGetWidth(image) > 0);
    pv::fuzz::Check(bytes == before);
    PVImageDispose(&image);
    return 0;
}
