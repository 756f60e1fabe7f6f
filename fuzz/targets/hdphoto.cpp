// Fuzz target: HD Photo files through the jxrlib decoding glue (which reads
// the file from its path: the input is written to this run's folder first).

#include <string>

#include "bridges/PrvGWorld.h"
#include "codecs/HdPhoto.h"
#include "targets/Check.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzHdPhoto(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-hdphoto-XXXXXX");
    (void)setUp;
    FSSpec spec{};
    if (!pv::fuzz::WriteInputFile(data, size, "fuzz.wdp", spec)) return 0;
    const std::string path = pv::fuzz::detail::PrivateFolder() + "/fuzz.wdp";
    GWorldPtr gw = nullptr;
    SInt32 w = 0, h = 0, d = 0, rx = 0, ry = 0;
    const bool ok = WmpDecodeToGWorld(path.c_str(), &gw, w, h, d, rx, ry);
    pv::fuzz::Check(ok == (gw != nullptr));
    if (ok) pv::fuzz::Check(w > 0 && h > 0 && d == 32 && rx >= 0 && ry >= 0);
    if (gw) PrvDisposeGWorld(&gw);
    return 0;
}
