// Fuzz target for the GIF reader: the input goes through Gifauspacken in
// batch mode as the open routine hands a file over (a pointer block of the
// file followed by 8,192 zero bytes; the reader may rewrite it). The input's
// size picks the settings "open gif enlarge frames" (bit 0) and "open gif
// check for gifisagif" (bit 1), so both paths are reached. A read that
// succeeds must leave a pixel buffer of the size and depth it reports and,
// for an animation, full-size frames of that depth; the record (frames and
// comment included) is freed afterwards.

#include <cstdlib>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "formats/core/LaterCoreReaders.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "shell/Globals.h"
#include "slideshow/FilmFrames.h"
#include "targets/Targets.h"
#include "windows/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/WindowStandIns.h"

namespace {

constexpr SInt32 kOpenModeBatch = 1;
constexpr std::size_t kZeroTail = 8192;

void Check(bool condition) {
    if (!condition) std::abort();
}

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
    // Small pictures only, so that each run stays short; messages are kept
    // instead of being shown.
    static const bool setUp = (pv::graphics::SetMaxImagePixels(SInt64(1) << 20), G_messagenormal = false, true);
    (void)setUp;
    if (size > 0x7FFFFFFF - kZeroTail) return 0;
    G_origingParameterPtr->Miscverboseconsole = 0;
    G_origingParameterPtr->Opengifenlargeframes = SInt32(size & 1);
    G_origingParameterPtr->Opengifcheckforgifisagif = SInt32((size >> 1) & 1);
    Ptr buffer = NewPtrClear(Size(size + kZeroTail));
    if (!buffer) return 0;
    if (size) std::memcpy(buffer, data, size);
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) {
        DisposePtr(buffer);
        return 0;
    }
    if (Gifauspacken(bild, buffer, SInt32(size), Str255("fuzz.gif"), kOpenModeBatch, nullptr, false, 0, 0)) {
        Check(bild->Bildgworld != nullptr);
        SInt32 width = 0, height = 0;
        PrvGetGWorldSize(bild->Bildgworld, &width, &height);
        Check(width == bild->Bildbreite && height == bild->Bildhoehe);
        Check(PrvGetPixelDepth(bild->Bildgworld) == bild->Bildtiefe);
        CheckFrames(bild);
    } else {
        Check(bild->Bildgworld == nullptr && bild->Filmframes == nullptr);
    }
    Fensterinhaltloeschen(bild);
    DisposePtr(buffer);
    return 0;
}
