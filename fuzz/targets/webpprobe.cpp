// Fuzz target for the importer bridge's probes of WebP data, still and
// animated: the size probe, the decoder and the animation decoder's first
// frame, and the EXIF orientation.
// The size probe and both imports must agree (targets/ImportProbe.h).

#include "targets/ImportProbe.h"
#include "targets/Targets.h"

int PvFuzzWebpProbe(const std::uint8_t* data, std::size_t size) {
    const int orientation = pv::bridges::detail::WebpExifOrientation(data, size);
    pv::fuzz::Check(orientation >= 1 && orientation <= 8);
    pv::fuzz::RunImportProbe(data, size, PrvImportKind::webp);
    return 0;
}
