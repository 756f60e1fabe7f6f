// Fuzz target for the importer bridge's probes of HEIF and AVIF data: the
// overlay check, the library's size limit and its decoding.
// The size probe and both imports must agree (targets/ImportProbe.h).

#include "targets/ImportProbe.h"
#include "targets/Targets.h"

int PvFuzzHeifProbe(const std::uint8_t* data, std::size_t size) {
    pv::fuzz::RunImportProbe(data, size, PrvImportKind::heif);
    return 0;
}
