// Fuzz target: the small PC, Mac and text picture readers (Dr. Halo CUT,
// GRP, VFF, TRS-80, QDV, ImageLab, Kontron, IPLab, MacDraw, X-Face and the
// numeric text images read as one grey file). The first input byte picks
// the reader; the rest is the file.

#include "formats/raster1/Raster1Readers.h"
#include "prefs/Parameterrec.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

namespace {

constexpr SInt32 kPcmacBatch = pv::fuzz::kOpenModeBatch;

// Picks one reader by the selector's remainder modulo 11 and returns that reader's result. Two
// cases also use the bit of value 16 in the same byte: 1 and 23 both pick the GRP reader, but only
// 23 has that bit set. The reader setup must have run before, as the last case writes through the
// global parameter record without testing the pointer.
bool PcmacRead(std::uint8_t which, Bildrec* bild, Ptr buffer, SInt32 length) {
    FSSpec datei{};
    switch (which % 11) {
        case 0: datei.name = Str63("fuzz.CUT"); return Drhaloauspacken(bild, buffer, length, datei, kPcmacBatch, nullptr);
        case 1: return Grpauspacken(bild, buffer, length, kPcmacBatch, nullptr, Str255("fuzz.grp"), which & 16);
        case 2: return Vffauspacken(bild, buffer, length, kPcmacBatch, nullptr);
        case 3: return Trs80auspacken(bild, buffer, length, kPcmacBatch, nullptr);
        case 4: return Qdvauspacken(bild, buffer, length, kPcmacBatch, nullptr);
        case 5: return Imagelabauspacken(bild, buffer, length, kPcmacBatch, nullptr);
        case 6: return Kontronauspacken(bild, buffer, length, kPcmacBatch, nullptr);
        case 7:
            return Iplabauspacken(bild, buffer, length, FourCC("IPLI"), kPcmacBatch, nullptr, Str255("fuzz.ipl"), true,
                                  nullptr);
        case 8: return Macdrawauspacken(bild, buffer, length, FourCC("DRWG"), kPcmacBatch, nullptr);
        case 9: {
            Str255 name("fuzz.txt");
            return Xfaceauspacken(bild, buffer, length, true, name, kPcmacBatch, nullptr);
        }
        // Only remainder 10 gets here: selector 10 sets Saveasciimethod to 0, selector 21 sets it
        // to 1.
        default: {
            bool stopped = false;
            // The record is global and keeps its values from one input to the next, so these four
            // fields are set again each time, before the reader runs.
            G_origingParameterPtr->Openasciiimportfilekind = 1;
            G_origingParameterPtr->Saveasciimethod = which & 16 ? 1 : 0;
            G_origingParameterPtr->Saveasciiwidth = 7;
            G_origingParameterPtr->Saveasciiheight = 5;
            datei.name = Str63("fuzz.txt");
            return Asciiauspacken(bild, buffer, length, datei, kPcmacBatch, nullptr, stopped, nullptr);
        }
    }
}

}  // namespace

int PvFuzzPcmacPictures(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    // Empty input has no selector byte, and size - 1 would wrap round to a huge value. A single
    // byte passes and leaves a size of 0 for the picture.
    if (size < 1) return 0;
    const std::uint8_t which = data[0];
    pv::fuzz::RunReader(data + 1, size - 1, [which](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, PcmacRead(which, bild, buffer, length));
    });
    return 0;
}
