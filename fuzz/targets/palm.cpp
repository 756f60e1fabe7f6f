// Fuzz target: Palm databases and bitmaps through every Palm picture reader
// (each refuses what is not its kind, so all of them see every input), in
// the shared reader frame.

#include "formats/raster2/Raster2Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

// Each reader gets its own RunReader call on the same bytes, and its result goes to CheckImage
// together with the record. No input byte is spent on choosing a reader.
int PvFuzzPalm(const std::uint8_t* data, std::size_t size) {
    // The static initialiser runs on the first call alone, before any reader does.
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    using pv::fuzz::CheckImage;
    using pv::fuzz::kOpenModeBatch;
    // The generic parameter lets readers with different argument lists share one frame: each
    // lambda below reduces its reader to record, pointer and length. The pointer is passed on by
    // value, so a reader cannot replace the frame's own buffer pointer.
    auto run = [&](auto read) {
        pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
            CheckImage(bild, read(bild, buffer, length));
        });
    };
    // Only the name is filled in; no file is written here, and the readers get the bytes through
    // the buffer.
    FSSpec file{};
    file.name = Str63("fuzz.pdb");
    Seitenanforderung page{};
    run([&](Bildrec* b, Ptr p, SInt32 n) { return Tealpaintpdbauspacken(b, p, n, kOpenModeBatch, nullptr, file, &page); });
    run([&](Bildrec* b, Ptr p, SInt32 n) { return Graypaintpdbauspacken(b, p, n, kOpenModeBatch, nullptr, &page); });
    run([&](Bildrec* b, Ptr p, SInt32 n) { return Drawitpdbauspacken(b, p, n, file, kOpenModeBatch, nullptr, &page); });
    run([&](Bildrec* b, Ptr p, SInt32 n) { return Fireviewerpdbauspacken(b, p, n, kOpenModeBatch, nullptr); });
    run([&](Bildrec* b, Ptr p, SInt32 n) { return Monkeylogocardpdbauspacken(b, p, n, kOpenModeBatch, nullptr); });
    run([&](Bildrec* b, Ptr p, SInt32 n) { return Screenshothackpdbauspacken(b, p, n, kOpenModeBatch, nullptr, &page); });
    run([&](Bildrec* b, Ptr p, SInt32 n) {
        return Palmnativeimageauspacken(b, p, n, Str255("fuzz.stream"), kOpenModeBatch, nullptr);
    });
    run([&](Bildrec* b, Ptr p, SInt32 n) { return Jpegpdbauspacken(b, p, n, kOpenModeBatch, nullptr); });
    run([&](Bildrec* b, Ptr p, SInt32 n) { return Pgpfauspacken(b, p, n, kOpenModeBatch, nullptr, &page); });
    return 0;
}
