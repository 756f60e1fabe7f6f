// Fuzz target: the legacy PC paint readers (Microsoft Paint, PC Paint,
// ColoRIX, Alias PIX, BUF, DL with its frame walk), each on the input.

#include <vector>

#include "formats/raster2/DlAnimation.h"
#include "formats/raster2/Raster2Readers.h"
#include "records/Bildrec.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

// Hands the same bytes to one reader after another and passes each verdict, with its image record,
// to CheckImage. The BUF pass depends on the first input byte. Only the DL pass goes on to use
// what its reader left in the record.
int PvFuzzLegacyPaint(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    using pv::fuzz::CheckImage;
    constexpr SInt32 kBatch = pv::fuzz::kOpenModeBatch;
    pv::fuzz::RunReader(data, size,
                        [](Bildrec* b, Ptr& p, SInt32 n) { CheckImage(b, Mspauspacken(b, p, n, kBatch, nullptr)); });
    pv::fuzz::RunReader(
        data, size, [](Bildrec* b, Ptr& p, SInt32 n) { CheckImage(b, Pcpaintauspacken(b, p, n, kBatch, nullptr)); });
    pv::fuzz::RunReader(
        data, size, [](Bildrec* b, Ptr& p, SInt32 n) { CheckImage(b, Colorixauspacken(b, p, n, kBatch, nullptr)); });
    pv::fuzz::RunReader(data, size, [](Bildrec* b, Ptr& p, SInt32 n) {
        CheckImage(b, Pixauspacken(b, p, n, Str255("fuzz.pix"), true, 0, kBatch, nullptr));
    });
    // The size is tested first, so data[0] is not read for an empty input.
    if (size > 0 && data[0] == 'B')
        pv::fuzz::RunReader(data, size, [](Bildrec* b, Ptr& p, SInt32 n) {
            CheckImage(b, Bufauspacken(b, p, n, Str255("fuzz.buf"), true, kBatch, nullptr));
        });
    pv::fuzz::RunReader(data, size, [](Bildrec* b, Ptr& p, SInt32 n) {
        const bool ok = Dlauspacken(b, p, n, kBatch, nullptr);
        CheckImage(b, ok);
        Dlanimation a;
        if (!ok || !Dlanimationlesen(b->Filmzusatzhandle, a)) return;
        // One byte per pixel; both factors are widened before multiplying, so the product is not
        // formed in 32 bits.
        std::vector<UInt8> bild(std::size_t(a.bildbreite) * std::size_t(a.bildhoehe));
        // Runs past both ends on purpose: with frames at 3 it asks for -1, 0, 1, 2 and 3.
        for (SInt32 f = -1; f <= a.frames; ++f) Dlframekopieren(b->Filmzusatzhandle, f, bild.data(), a.bildbreite);
    });
    return 0;
}
