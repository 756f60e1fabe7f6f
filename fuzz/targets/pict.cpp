// Fuzz target for pictures: the input is played by the QuickDraw picture
// player into small 32-bit and 8-bit worlds and walked for its information,
// then read as a PICT file (F_pictauspacken) in the shared reader frame.

#include <span>

#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"
#include "windows/PictureRendering.h"

int PvFuzzPict(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 18, "/tmp/pv-fuzz-pict-XXXXXX");
    (void)setUp;
    const std::span<const UInt8> bytes(data, size);
    PictInfo info;
    pv::qd::PictureInfo(bytes, info);
    pv::fuzz::Check(info.depth >= 0 && info.depth <= 32);
    for (const short depth : {32, 8}) {
        GWorldPtr world = nullptr;
        const Rect r{0, 0, 24, 40};
        if (NewGWorld(&world, depth, &r, nullptr, nullptr, 0) != noErr) continue;
        CGrafPtr port = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&port, &device);
        SetGWorld(world, nullptr);
        pv::qd::DrawPictureData(bytes, r);
        SetGWorld(port, device);
        DisposeGWorld(world);
    }
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool compressed = false, cancelled = false;
        FSSpec spec{};
        spec.name = Str63("fuzz.pict");
        const bool ok = F_pictauspacken(bild, buffer, length, FourCC("PICT"), compressed, false, spec, 0,
                                        pv::fuzz::kOpenModeBatch, nullptr, false, cancelled, nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    return 0;
}
