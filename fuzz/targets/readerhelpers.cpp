// Fuzz target for the small-reader helpers of the service layer: the input
// is searched for an ArtRage preview, turned from a PIC 411 file into JPEG
// data, walked as a Photoshop resource block for its IPTC resource, and (at
// a screen's size or more) decoded as a ZX Spectrum screen.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bridges/PrvReaderHelpers.h"
#include "codecs/Iptc.h"
#include "platform/memory/MacMemory.h"
#include "targets/Targets.h"
#include "targets/Check.h"

namespace {

using pv::fuzz::Check;

}  // namespace

int PvFuzzReaderHelpers(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    // An exact copy on the heap, so that any read past the input shows.
    std::vector<UInt8> bytes(data, data + size);
    const SInt32 length = SInt32(size);

    SInt32 offset = -1;
    const SInt32 preview = PrvFindArtRagePreview(bytes.data(), length, &offset);
    Check(preview == offset && preview >= 0 && preview <= length);

    Ptr jpeg = nullptr;
    SInt32 jpegLength = -1;
    if (PrvExtractPicJPEGData(bytes.data(), length, "fuzz.pic", &jpeg, &jpegLength) == 0) {
        // Every baseline frame (4 bytes at least) gets the two tables (138 bytes).
        Check(jpeg != nullptr && jpegLength >= 0 && SInt64(jpegLength) <= SInt64(length) * 36);
        DisposePtr(jpeg);
    } else {
        Check(jpeg == nullptr && jpegLength == 0);
    }

    Handle iptc = nullptr;
    PrvFindIPTCIn8BIM(bytes.data(), length, &iptc);
    Exitiptchdl(iptc);

    if (size >= std::size_t(kPrvSpectrumScreenBytes)) {
        std::vector<UInt8> pixels(256 * 4 * 192);
        PrvDecodeSpectrumScreen(bytes.data(), reinterpret_cast<Ptr>(pixels.data()), 256 * 4);
    }
    return 0;
}
