// Fuzz target for the walk of a resource fork for its stored preview: the
// 'PICT' or 'icns' it offers and the 'TEXT' its 'pnot' note names.
#include "browser/FilePreviews.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzPreviewFork(const std::uint8_t* data, std::size_t size) {
    Resourcevorschau v;
    const bool etwas = Resourcevorschauwaehlen(std::span<const UInt8>(data, size), v);
    pv::fuzz::Check(etwas == (v.typ != 0 || v.hattext));
    pv::fuzz::Check(v.typ == 0 || v.typ == FourCC("PICT") || v.typ == FourCC("icns"));
    pv::fuzz::Check(v.daten.size() <= size && v.text.size() <= size);
    return 0;
}
