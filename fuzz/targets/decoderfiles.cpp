// Fuzz target: the readers that hand the file itself to a decoder by its
// path (BodyPaint 3D textures, HD Photo files, ECW images). The first byte
// chooses the reader; the rest is written as the file it opens.
#include <cstdint>

#include "formats/raster2/Raster2Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzDecoderfiles(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-decoderfiles-XXXXXX");
    (void)setUp;
    if (size < 1) return 0;
    static const char* const kNamen[] = {"texture.b3d", "photo.wdp", "image.ecw"};
    const int art = data[0] % 3;
    FSSpec datei{};
    if (!pv::fuzz::WriteInputFile(data + 1, size - 1, kNamen[art], datei)) return 0;
    pv::fuzz::RunReader(data + 1, size - 1, [&](Bildrec* bild, Ptr& puffer, SInt32 laenge) {
        bool abgebrochen = false;
        bool ok = false;
        switch (art) {
            case 0: ok = B3dauspacken(bild, datei, puffer, laenge, pv::fuzz::kOpenModeBatch, nullptr); break;
            case 1: ok = Wmpauspacken(bild, puffer, laenge, datei, pv::fuzz::kOpenModeBatch, nullptr); break;
            default:
                ok = Ecwauspacken(bild, datei, puffer, laenge, pv::fuzz::kOpenModeBatch, nullptr, abgebrochen);
                break;
        }
        pv::fuzz::CheckImage(bild, ok);
    });
    return 0;
}
