// Fuzz target: playing DL animations. The reader opens the input; then
// frames are shown as the player shows them (forward, back, past the end),
// also after the image changed its size.

#include "formats/raster2/Raster2Readers.h"
#include "records/Bildrec.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

namespace pv::fuzz {
void FramesAbspielen(Bildrec* bild);
}

int PvFuzzDlFrames(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 18);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok = Dlauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, nullptr);
        pv::fuzz::CheckImage(bild, ok);
        if (!ok) return;
        pv::fuzz::FramesAbspielen(bild);
        // A record whose size no longer matches the animation's screens.
        bild->Bildbreite -= 1;
        pv::fuzz::FramesAbspielen(bild);
    });
    return 0;
}
