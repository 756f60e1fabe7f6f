// Fuzz target: the readers that recognise formats this program does not read (AOL ART, LWF, LDF, compound documents).

#include "formats/raster1/Raster1Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzRefused(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const Str255 name(length > 0 && (buffer[0] & 1) ? "fuzz.lwf" : "fuzz.ldf");
        pv::fuzz::CheckImage(bild, Aolartauspacken(bild, buffer, length, name, pv::fuzz::kOpenModeBatch));
        pv::fuzz::CheckImage(bild, Lwfauspacken(bild, buffer, length, name, pv::fuzz::kOpenModeBatch, nullptr));
        pv::fuzz::CheckImage(bild, Ldfauspacken(bild, buffer, length, name, pv::fuzz::kOpenModeBatch, nullptr));
        pv::fuzz::CheckImage(bild, Poi_auspacken(bild, buffer, length));
    });
    return 0;
}
