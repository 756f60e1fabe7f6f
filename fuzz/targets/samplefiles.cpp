// Fuzz target for the grey sample files read by header alone or by a header
// whose companion is missing here: WBIN, TCL, Fuji BAS, Analyze, Fuji raw,
// Photoshop raw and ZVI.

#include "formats/raster1/Raster1Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

// Hands the same input to seven readers in turn, each in a frame run of its own, so one reader's
// refusal does not keep the next from running. Readers started through the plain frame pass their
// result to the image check themselves; those started under a file name return it to the frame
// instead.
int PvFuzzSampleFiles(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    // Being a compile-time constant, this can be used inside the lambdas without a capture.
    constexpr SInt32 kBatch = pv::fuzz::kOpenModeBatch;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, Wbinauspacken(bild, buffer, length, FourCC("WBIN"), kBatch, nullptr, true, nullptr));
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool cancelled = false;
        pv::fuzz::CheckImage(bild, Tclauspacken(bild, buffer, length, kBatch, nullptr, true, cancelled));
    });
    // The named frame calls every reader with one fixed parameter list, so this lambda and the
    // next three drop, reorder or add arguments to suit each reader.
    pv::fuzz::RunNamedReader(data, size, "fuzz.bsp", [](Bildrec* bild, Ptr b, SInt32 l, FSSpec& d, SInt32 m, Prozentdialogrec*) {
        return Bspauspacken(bild, b, l, d, m);
    });
    pv::fuzz::RunNamedReader(data, size, "fuzz.hdr", [](Bildrec* bild, Ptr b, SInt32 l, FSSpec& d, SInt32 m, Prozentdialogrec* p) {
        return Analyzeauspacken(bild, b, l, 0, d, m, p, true);
    });
    pv::fuzz::RunNamedReader(data, size, "fuzz.img", [](Bildrec* bild, Ptr b, SInt32 l, FSSpec& d, SInt32 m, Prozentdialogrec* p) {
        return Fujiauspacken_raw(bild, b, l, d, m, p);
    });
    pv::fuzz::RunNamedReader(data, size, "fuzz.raw", [](Bildrec* bild, Ptr b, SInt32 l, FSSpec& d, SInt32 m, Prozentdialogrec* p) {
        return Ps_raw_auspacken(bild, b, l, m, p, d);
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, Zviauspacken(bild, buffer, length, Str255("fuzz.zvi")));
    });
    return 0;
}
