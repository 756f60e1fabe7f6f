// Fuzz target: video frames and stills through the VPB, YUV (every kind,
// with a fixed frame size so that no dialog is asked), QNT and ElectricImage
// readers.

#include "formats/raster2/Raster2Readers.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

// Sends the same bytes through seven separate passes of the shared frame: one for VPB, four for
// YUV, one for QNT and one for ElectricImage. Each pass checks the image against the result its
// reader returned, and no reader's outcome decides whether the next one runs.
int PvFuzzVideoFrames(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool abgebrochen = false;
        pv::fuzz::CheckImage(bild, Vpbauspacken(bild, buffer, length, Str255("fuzz.vpb"), pv::fuzz::kOpenModeBatch,
                                                nullptr, abgebrochen));
    });
    // Only the name differs between these four passes; the bytes and the frame size derived from
    // their length stay the same.
    for (const char* name : {"fuzz.yuv", "fuzz.yuvs", "fuzz.2vuy", "fuzz.nv12"}) {
        pv::fuzz::RunReader(data, size, [name](Bildrec* bild, Ptr& buffer, SInt32 length) {
            bool abgebrochen = false;
            Ladeoptionen optionen{};
            optionen.Yuvgroessefest = 1;
            // The size varies with the length but stays small, 17 to 80 wide and 9 to 40 high: a
            // length of 100 gives 17 + 36 = 53 by 9 + 4 = 13.
            optionen.Yuvbreite = 17 + SInt32(length % 64);
            optionen.Yuvhoehe = 9 + SInt32(length % 32);
            pv::fuzz::CheckImage(bild, Yuvauspacken(bild, buffer, length, pv::fuzz::kOpenModeBatch, Str255(name),
                                                    nullptr, abgebrochen, &optionen));
        });
    }
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool abgebrochen = false;
        pv::fuzz::CheckImage(bild, Qntauspacken(bild, buffer, length, Str255("fuzz.qnt"), pv::fuzz::kOpenModeBatch,
                                                nullptr, abgebrochen));
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        pv::fuzz::CheckImage(bild, Electricimageauspacken(bild, buffer, length, true, 0, pv::fuzz::kOpenModeBatch,
                                                          nullptr));
    });
    return 0;
}
