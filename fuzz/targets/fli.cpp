// Fuzz target: FLI and FLC animations. The reader decodes the first frame;
// then every further frame of the file it kept is decoded onto the image as
// the animation player does, with each 16-bit pixel encoding in turn.

#include "formats/raster1/FliChunks.h"
#include "formats/raster1/Raster1Readers.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzFli(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok = F_fliauspacken(bild, buffer, length, Str255("x.flc"), pv::fuzz::kOpenModeBatch, nullptr);
        pv::fuzz::CheckImage(bild, ok);
        if (!ok) return;
        pv::fuzz::Check(buffer == nullptr && bild->Filmzusatzhandle != nullptr);
        pv::fuzz::Check(GetHandleSize(bild->Filmzusatzhandle) == length);
        pv::fuzz::Check(bild->Filmverzoegerung > 0);
        const SInt32 kodierung = length % 4;
        pv::prefs::SettingsOverride ueber([kodierung](Parameterrec& p) { p.Openflhencoding = kodierung; });
        HLock(bild->Filmzusatzhandle);
        const UInt8* film = reinterpret_cast<const UInt8*>(*bild->Filmzusatzhandle);
        pv::fli::Flikopf kopf;
        pv::fuzz::Check(pv::fli::Kopflesen(film, length, kopf));
        SInt32 pos = kopf.erstesframe;
        for (int frame = 0; frame < 64 && pos < length; ++frame) {
            const SInt32 vorher = pos;
            pv::fli::Framedekodieren(film, length, pos, bild->Bildgworld, bild->Bildpalette, bild->Bildfarbtabelle);
            if (pos <= vorher) break;
        }
        HUnlock(bild->Filmzusatzhandle);
    });
    return 0;
}
