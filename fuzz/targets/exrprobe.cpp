// Fuzz target for the importer bridge's probes of OpenEXR data: the header
// walk that checks every size before the library opens the file, the
// library's decoding, and the display transfer.
// The size probe and both imports must agree (targets/ImportProbe.h).

#include "targets/ImportProbe.h"
#include "targets/Targets.h"

int PvFuzzExrProbe(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::RunImportProbe(data, size, PrvImportKind::openexr);
    return 0;
}
