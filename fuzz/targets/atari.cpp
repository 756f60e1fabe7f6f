// Fuzz target: the Atari pictures. The first byte picks the reader, the
// rest is the file: Degas, Tiny, Spectrum 512, NEOchrome, screen dumps,
// STAD, BLD (named and by content), ESM, GFX and ISS.

#include "formats/raster1/Raster1Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

// The first input byte only selects the reader and the bytes after it are the picture, so a saved
// input keeps its meaning only while the modulus and the case numbers stay as they are.
int PvFuzzAtari(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    // An empty input has no selector byte to read, and size - 1 would wrap round to a huge length.
    if (size < 1) return 0;
    // The remainder runs from 0 to 11: a first byte of 18 gives 6, the BLD reader with the name
    // "x.bld". A further case needs a larger modulus, or it is never reached.
    const int wahl = data[0] % 12;
    pv::fuzz::RunReader(data + 1, size - 1, [wahl](Bildrec* bild, Ptr& buffer, SInt32 length) {
        constexpr SInt32 m = pv::fuzz::kOpenModeBatch;
        bool abgebrochen = false;
        FSSpec datei{};
        datei.name = Str63("x.bld");
        bool ok = false;
        switch (wahl) {
            case 0: ok = F_degasauspacken(bild, buffer, length, m, nullptr); break;
            case 1: ok = Tinyauspacken(bild, buffer, length, m, nullptr); break;
            case 2: ok = F_spectrum512auspacken(bild, buffer, length, m, nullptr); break;
            case 3: ok = F_neochromeauspacken(bild, buffer, length, m, nullptr); break;
            case 4: ok = F_picauspacken(bild, buffer, length, m, nullptr); break;
            case 5: ok = F_pacauspacken(bild, buffer, length, m, nullptr); break;
            case 6: ok = Bldauspacken(bild, buffer, length, Str255("x.bld"), true, m, nullptr); break;
            case 7: ok = Bldauspacken(bild, buffer, length, Str255("x.BlD"), false, m, nullptr); break;
            case 8: ok = Esmauspacken(bild, buffer, length, m, nullptr, abgebrochen); break;
            case 9: ok = Gfxauspacken(bild, buffer, length, m, nullptr, abgebrochen); break;
            case 10: ok = Iss_auspacken(bild, buffer, length, datei, m, nullptr, abgebrochen); break;
            // Only 11 arrives here. The two readers share this number, and the second one runs
            // only on data that the first has refused, with the same image record and buffer.
            default:
                ok = F_animatedneochromeauspacken(bild, buffer, length, datei, m, nullptr) ||
                     F_imagicauspacken(bild, buffer, length, m, nullptr);
                break;
        }
        pv::fuzz::CheckImage(bild, ok);
    });
    return 0;
}
