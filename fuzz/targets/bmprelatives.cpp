// Fuzz target for the BMP relatives: one input goes through the clipboard,
// Z32, LCD5 and PhotoLine readers (each refuses the others' data at once),
// each in the shared reader frame.

#include "formats/core/CoreReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzBmpRelatives(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 18);
    (void)setUp;
    using pv::fuzz::kOpenModeBatch;
    const Str255 name("fuzz.clp");
    pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        Clpauspacken(bild, buffer, length, name, kOpenModeBatch, nullptr, false, 0, 0, cancelled);
    });
    pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
        Z32auspacken(bild, buffer, length, kOpenModeBatch, nullptr);
    });
    pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
        Lcd5auspacken(bild, buffer, length, name, kOpenModeBatch, nullptr);
    });
    pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
        Photolineauspacken(bild, buffer, length, name, true, kOpenModeBatch, nullptr);
    });
    return 0;
}
