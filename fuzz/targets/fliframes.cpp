// Fuzz target: playing FLI and FLC animations. The reader opens the input;
// then frames are shown as the player shows them: forward frame by frame
// (each decoding only the frames after the current one), back to a frame
// before (decoding again from frame 0), the last and past the last.

#include "formats/raster1/Raster1Readers.h"
#include "records/Bildrec.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"
#include "windows/FilmFrameCommands.h"

namespace pv::fuzz {

// Shows frames of an opened animation in the player's orders; the frame
// shown always stays a frame of the animation.
void FramesAbspielen(Bildrec* bild) {
    const SInt32 anzahl = bild->Filmframeanzahl;
    if (anzahl < 1) return;
    const SInt32 vorwaerts = std::min<SInt32>(anzahl, 40);
    for (SInt32 i = 0; i < vorwaerts; ++i) Bildnranspringen(bild, i, false, 0, 0);
    for (const SInt32 n : {vorwaerts / 2, SInt32(-1), anzahl, anzahl + 7, SInt32(1)}) {
        Bildnranspringen(bild, n, false, 0, 0);
        Check(bild->Filmaktuellesframe >= 0 && bild->Filmaktuellesframe < anzahl);
    }
}

}  // namespace pv::fuzz

int PvFuzzFliFrames(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 18);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok = F_fliauspacken(bild, buffer, length, Str255("x.flc"), pv::fuzz::kOpenModeBatch, nullptr);
        pv::fuzz::CheckImage(bild, ok);
        if (ok) pv::fuzz::FramesAbspielen(bild);
    });
    return 0;
}
