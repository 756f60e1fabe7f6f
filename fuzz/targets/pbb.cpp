// Fuzz target: PBB files. The input is the resource fork of a file of
// type 'PBB+' in this run's folder; its 'PICT' pages are drawn into a
// record, which must then describe its pixels.

#include <string>
#include <vector>

#include "formats/vector/VectorReaders.h"
#include "platform/files/AppleDouble.h"
#include "records/Bildrec.h"
#include "records/LoadOptions.h"
#include "targets/Check.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzPbb(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-pbb-XXXXXX");
    (void)setUp;
    FSSpec spec{};
    if (!pv::fuzz::WriteInputFile(nullptr, 0, "fuzz.pbb", spec)) return 0;
    const std::string path = pv::fuzz::detail::PrivateFolder() + "/fuzz.pbb";
    if (pv::files::WriteResourceFork(path, std::vector<UInt8>(data, data + size)) != noErr) return 0;
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) return 0;
    Seitenzaehlerrec seite;
    const bool ok = Pbb_pba_auspacken(bild, nullptr, 0, spec, FourCC("PBB+"), pv::fuzz::kOpenModeBatch, nullptr, false, &seite);
    pv::fuzz::CheckImage(bild, ok);
    if (ok) pv::fuzz::Check(bild->Seitenanzahl == 0 || bild->Seitenindex < bild->Seitenanzahl);
    Bildinhaltloeschen(bild);
    Disposebildptr(bild);
    return 0;
}
