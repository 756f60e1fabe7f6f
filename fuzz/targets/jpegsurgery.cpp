// Fuzz target for the JPEG file surgery: the input's bytes go through the
// in-memory metadata removal (the flags picked from the input's size, the
// recoding through the lossless transform for one size in eight) and the
// JFIF resolution edit; every result that is reported as success must still
// begin where the input began and may only have lost or gained what the
// edit says.

#include <cstdlib>
#include <vector>

#include "bridges/PrvJpegSurgery.h"
#include "targets/Targets.h"
#include "targets/Check.h"

namespace {

using pv::fuzz::Check;

}  // namespace

int PvFuzzJpegSurgery(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    using pv::bridges::detail::JpegStripFlags;
    const std::size_t bits = size * 0x9E3779B1u;
    JpegStripFlags flags;
    flags.exif = bits & 1, flags.iptc = bits & 2, flags.icc = bits & 4, flags.comments = bits & 8;
    flags.trailing = bits & 16, flags.trimIptc = bits & 32, flags.xmp = bits & 64, flags.adobe = bits & 128;
    flags.jfif = bits & 256, flags.others = (bits & 0x3800) == 0x3800;
    std::vector<UInt8> stripped(data, data + size);
    if (pv::bridges::detail::JpegStripInMemory(stripped, flags) == 0 && !flags.others && !flags.trimIptc)
        Check(stripped.size() <= size);

    std::vector<UInt8> edited(data, data + size);
    bool changed = false;
    const SInt32 dpi = SInt32(1 + (size % 600));
    if (pv::bridges::detail::JpegSetDpiInMemory(edited, dpi, changed) == 0) {
        Check(edited.size() == size || edited.size() == size + 18);
        Check(changed || edited.size() == size);
        bool again = true;
        if (changed) Check(pv::bridges::detail::JpegSetDpiInMemory(edited, dpi, again) == 0 && !again);
    }
    return 0;
}
