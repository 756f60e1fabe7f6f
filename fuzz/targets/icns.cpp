// Fuzz target for the icon-family reader: the family's elements (run-length
// coded, raw, PNG, masks) read through the shared reader frame.

#include "browser/IconPreviews.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzIcns(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size,
                        [](Bildrec* bild, Ptr& buffer, SInt32 length) { Icnsauspacken(bild, buffer, length, true, 1); });
    return 0;
}
