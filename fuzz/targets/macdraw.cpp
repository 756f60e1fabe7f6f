// Fuzz target for MacDraw documents: the input as a whole document, and as
// the object list of a document with a 512-byte header, painted into a
// small buffer. The status is one of the designed ones, only black, white
// and grey are painted, and the document's bytes stay as they were.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMacDraw.h"
#include "targets/Targets.h"
#include "targets/Check.h"

namespace {

using pv::fuzz::Check;

void Paint(const std::vector<std::uint8_t>& document, double scale) {
    constexpr SInt32 W = 48, H = 32;
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, W, H, 32, nullptr) != noErr) return;
    const std::vector<std::uint8_t> before = document;
    const SInt32 status = PrvRenderMacDraw(gw, document.data(), SInt32(document.size()), scale);
    Check(status == noErr || status == eofErr || (document.empty() && status == paramErr));
    Check(document == before);
    {
        pv::bridges::GWorldLock lock(gw);
        for (SInt32 y = 0; y < H; ++y) {
            const std::uint8_t* row =
                reinterpret_cast<const std::uint8_t*>(PrvGetBaseAddr(gw)) + std::size_t(y) * PrvGetRowBytes(gw);
            for (SInt32 x = 0; x < W; ++x) Check(row[x * 4 + 1] == row[x * 4 + 2] && row[x * 4 + 2] == row[x * 4 + 3]);
        }
    }
    PrvDisposeGWorld(&gw);
}

}  // namespace

int PvFuzzMacDraw(const std::uint8_t* data, std::size_t size) {
    Paint(std::vector<std::uint8_t>(data, data + size), 1);
    // A drawing of 24 x 16 points at scale 2 with the input as its objects.
    std::vector<std::uint8_t> document(512, 0);
    std::memcpy(document.data(), "DRWG", 4);
    document[171] = 16;
    document[173] = 24;
    document.insert(document.end(), data, data + size);
    Paint(document, 2);
    return 0;
}
