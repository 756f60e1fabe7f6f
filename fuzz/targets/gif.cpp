// Fuzz target for the GIF reader: the input goes through Gifauspacken in
// batch mode as the open routine hands a file over (a pointer block of the
// file followed by 8,192 zero bytes; the reader may rewrite it). The input's
// size picks the settings "open gif enlarge frames" (bit 0) and "open gif
// check for gifisagif" (bit 1), so both paths are reached. A read that
// succeeds must leave a pixel buffer of the size and depth it reports and,
// for an animation, full-size frames of that depth; the record (frames and
// comment included) is freed afterwards.

#include "formats/core/LaterCoreReaders.h"
#include "prefs/Parameterrec.h"
#include "slideshow/FilmFrames.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

namespace {

using pv::fuzz::Check;

void CheckFrames(Bildrec* bild) {
    if (!bild->Filmframes) return;
    const Size slots = GetHandleSize(bild->Filmframes) / Size(sizeof(Filmframeeintrag));
    Check(bild->Filmframeanzahl >= 2 && bild->Filmframeanzahl <= 4095 && bild->Filmframeanzahl <= slots);
    const auto* frames = reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes);
    for (SInt32 i = 0; i < bild->Filmframeanzahl; ++i) {
        const Filmframeeintrag& f = frames[i];
        Check(f.Framegworld != nullptr && f.Framepalette != nullptr);
        SInt32 width = 0, height = 0;
        PrvGetGWorldSize(f.Framegworld, &width, &height);
        Check(width == bild->Bildbreite && height == bild->Bildhoehe);
        Check(PrvGetPixelDepth(f.Framegworld) == bild->Bildtiefe && f.Frametiefe == bild->Bildtiefe);
    }
    // Stepping backwards through the composed frames.
    Gifbildrendern(bild, bild->Filmframeanzahl - 1);
    Gifbildrendern(bild, 1);
    Gifbildanspringen2(1, bild->Filmframes, bild->Bildgworld);
}

}  // namespace

int PvFuzzGif(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    G_origingParameterPtr->Miscverboseconsole = 0;
    G_origingParameterPtr->Opengifenlargeframes = SInt32(size & 1);
    G_origingParameterPtr->Opengifcheckforgifisagif = SInt32((size >> 1) & 1);
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok = Gifauspacken(bild, buffer, length, Str255("fuzz.gif"), pv::fuzz::kOpenModeBatch, nullptr,
                                     false, 0, 0);
        pv::fuzz::CheckImage(bild, ok);
        if (ok)
            CheckFrames(bild);
        else
            Check(bild->Filmframes == nullptr);
    });
    return 0;
}
