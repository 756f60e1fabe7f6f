// Fuzz target: IM pictures through the codec modules' decoder.

#include "bridges/PrvGWorld.h"
#include "codecs/ImPicture.h"
#include "targets/Check.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

// Calls ImDecode directly on the input, without a Bildrec, and frees the world and colour table it
// returns.
int PvFuzzImPicture(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    // Larger inputs than 16,777,216 bytes are skipped, so the cast to SInt32 below cannot
    // overflow.
    if (size > (1u << 24)) return 0;
    GWorldPtr gw = nullptr;
    CTabHandle ct = nullptr;
    SInt32 w = 0, h = 0, d = 0;
    const SInt16 status = ImDecode(data, SInt32(size), &gw, &ct, w, h, d);
    // Status 0 and -39 must both come with a world; any other status must leave gw null.
    pv::fuzz::Check((status == 0 || status == -39) == (gw != nullptr));
    if (gw) PrvDisposeGWorld(&gw);
    if (ct) PrvDisposeCTab(&ct);
    return 0;
}
