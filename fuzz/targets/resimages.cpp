// Fuzz target for images from resource forks: the input is a resource fork;
// every resource of an image type it holds is decoded from an exact-size copy
// of its bytes (an 'icl8' with the 'ICN#' of its id as mask), and the result
// must be as large as it says.

#include <cstdlib>
#include <span>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "fileio/ResourceImages.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/resources/detail/ForkFormat.h"
#include "targets/Targets.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "targets/Check.h"

namespace {

using pv::fuzz::Check;

std::vector<UInt8> Copy(std::span<const UInt8> fork, const pv::res::detail::ParsedResource& r) {
    return {fork.begin() + std::ptrdiff_t(r.dataOffset), fork.begin() + std::ptrdiff_t(r.dataOffset + r.dataLength)};
}

}  // namespace

int PvFuzzResImages(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = [] {
        pv::graphics::SetMaxImagePixels(SInt64(1) << 20);
        return true;
    }();
    (void)setUp;
    const std::span<const UInt8> fork(data, size);
    pv::res::detail::ParsedFork parsed;
    if (pv::res::detail::ParseFork(fork, parsed) != noErr) return 0;
    std::vector<UInt8> maske;
    for (const auto& t : parsed.types)
        if (t.type == FourCC("ICN#") && !t.resources.empty()) maske = Copy(fork, t.resources.front());
    std::size_t decoded = 0;
    for (const auto& t : parsed.types)
        for (const auto& r : t.resources) {
            if (decoded++ >= 64) return 0;
            const std::vector<UInt8> bytes = Copy(fork, r);
            Bildrec* bild = nullptr;
            Initbildptr(bild);
            if (!bild) return 0;
            if (pv::resimages::Iconresourcedekodieren(bild, t.type, bytes, maske) == noErr) {
                SInt32 w = 0, h = 0;
                PrvGetGWorldSize(bild->Bildgworld, &w, &h);
                Check(w == bild->Bildbreite && h == bild->Bildhoehe && w > 0 && h > 0);
            }
            Fensterinhaltloeschen(bild);
        }
    return 0;
}
