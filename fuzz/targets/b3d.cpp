// Fuzz target: BodyPaint 3D textures through the chunk reader (deep nesting,
// rows outside the texture, PackBits blocks of any length).

#include "bridges/PrvGWorld.h"
#include "codecs/B3D.h"
#include "platform/graphics/ImageFiles.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzB3d(const std::uint8_t* data, std::size_t size) {
    static const SInt64 ceiling = (pv::graphics::SetMaxImagePixels(SInt64(1) << 20), 0);
    (void)ceiling;
    GWorldPtr gw = nullptr;
    CTabHandle ctab = nullptr;
    SInt32 alpha = 0;
    const SInt32 ok = pv::b3d::B3DReadMemory({data, size}, &gw, &ctab, &alpha);
    pv::fuzz::Check(ok == (gw != nullptr));
    pv::fuzz::Check(ok || (ctab == nullptr && alpha == 0));
    if (gw) {
        PrvUnlockGWorld(gw);
        PrvDisposeGWorld(&gw);
    }
    PrvDisposeCTab(&ctab);
    return 0;
}
