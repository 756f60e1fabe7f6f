// Fuzz target for the raw file reader and the shared raw sample reader: the
// first 12 bytes choose the layout (width, height, offset, colour mode,
// sample kind, channel order, byte order, interleaving, frames), the rest
// are the samples.

#include "formats/raster1/Raster1Readers.h"
#include "prefs/Parameterrec.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzRawSamples(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    if (size < 12 || !G_origingParameterPtr) return 0;
    Parameterrec& p = *G_origingParameterPtr;
    const Parameterrec saved = p;
    p.Openrawwidth = (data[0] | (data[1] << 8)) % 1200;
    p.Openrawheight = (data[2] | (data[3] << 8)) % 1200;
    p.Openrawoffset = data[4] % 64;
    p.Openrawcolormode = data[5] & 1;
    p.Openrawgrayscalemode = data[6] % 10;
    p.Openrawdirectmode = data[6] & 1;
    p.Openrawdirectsubmode = data[7] % 5;
    p.Openrawnumberformat = data[8] & 1;
    p.Openrawdirectinterlaced = data[9] & 1;
    p.Openrawframes = data[10] & 1;
    p.Openrawblackiszero = data[11] & 1;
    p.Openfitsusesstatistic = data[11] & 2;
    pv::fuzz::RunReader(data + 12, size - 12, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        pv::fuzz::CheckImage(bild, Rawauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, false,
                                                Str255("fuzz.raw"), nullptr, true, cancelled, nullptr));
    });
    p = saved;
    return 0;
}
