// Fuzz target: RISC OS sprite files, C64 pictures, Doodle pictures
// (plain and packed), ZX Spectrum and QL screens, each reader on the input.

#include "formats/raster2/Raster2Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

// Sends one input through five readers in six RunReader calls. The results are only handed to
// CheckImage and never steer the flow, so a reader that refuses the bytes does not keep the later
// ones from running.
int PvFuzzHomeScreens(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    using pv::fuzz::CheckImage;
    constexpr SInt32 kBatch = pv::fuzz::kOpenModeBatch;
    pv::fuzz::RunReader(data, size, [](Bildrec* b, Ptr& p, SInt32 n) {
        Str255 name("fuzz,ff9");
        Seitenanforderung seite;
        CheckImage(b, Acornspriteauspacken(b, p, n, name, kBatch, nullptr, &seite));
    });
    pv::fuzz::RunReader(data, size,
                        [](Bildrec* b, Ptr& p, SInt32 n) { CheckImage(b, C64auspacken(b, p, n, 0, kBatch)); });
    // The two runs differ only in the name the reader is given, DDfuzz or JJfuzz. The captured
    // pointer refers to a string literal, so it stays valid throughout the call.
    for (const char* name : {"DDfuzz", "JJfuzz"})
        pv::fuzz::RunReader(data, size, [name](Bildrec* b, Ptr& p, SInt32 n) {
            CheckImage(b, Doodleauspacken(b, p, n, Str255(name), true, kBatch, nullptr));
        });
    pv::fuzz::RunReader(data, size, [](Bildrec* b, Ptr& p, SInt32 n) {
        // This reader takes a file record instead of a bare name; apart from the name its fields
        // stay value-initialized.
        FSSpec datei{};
        datei.name = Str63("fuzz.scr");
        CheckImage(b, Sinclairauspacken(b, p, n, kBatch, nullptr, datei, nullptr));
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* b, Ptr& p, SInt32 n) {
        bool abgebrochen = false;
        CheckImage(b, Qlauspacken(b, p, n, kBatch, nullptr, abgebrochen));
    });
    return 0;
}
