// Fuzz target for the byte-level work of the lossless JPEG file operations:
// the orientation reset inside the EXIF segment, the removal of metadata
// segments, and the lossless transformations and crop of the result. The
// first byte chooses the transformation, the crop and the segments removed;
// the rest is the file.

#include <vector>

#include <turbojpeg.h>

#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/JpegLosslessDetail.h"
#include "targets/Targets.h"

int PvFuzzJpegLossless(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    const std::uint8_t wahl = data[0];
    std::vector<UInt8> datei(data + 1, data + size);
    pv::jpeg::detail::ResetExifOrientation(datei);
    pv::jpeg::detail::StripSegments(datei, wahl & 1, wahl & 2, wahl & 4, wahl & 8, wahl & 16);
    if (datei.empty()) return 0;
    // The transformations hold every coefficient of the picture: a header
    // that claims a huge picture would only measure the fuzzer's memory cap.
    if (tjhandle h = tjInitDecompress()) {
        int w = 0, hoehe = 0, sub = 0, farben = 0;
        const bool gross = tjDecompressHeader3(h, datei.data(), static_cast<unsigned long>(datei.size()), &w, &hoehe,
                                               &sub, &farben) == 0 &&
                           static_cast<long long>(w) * hoehe > (1LL << 22);
        tjDestroy(h);
        if (gross) return 0;
    }
    static const SInt32 kCodes[] = {0, 90, 180, 270, -1, -2, -3, -4};
    std::vector<UInt8> aus(datei.size() * 2 + 65536);
    SInt32 laenge = SInt32(aus.size());
    PrvJpegLosslessTransform(datei.data(), SInt32(datei.size()), aus.data(), laenge, kCodes[(wahl >> 5) & 7]);
    laenge = SInt32(aus.size());
    PrvJpegCropMemory(datei.data(), SInt32(datei.size()), aus.data(), laenge, 1 + (wahl & 31), 1 + (wahl >> 3),
                      wahl & 15, wahl >> 4);
    return 0;
}
