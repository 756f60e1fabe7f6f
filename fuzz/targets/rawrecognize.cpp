// Fuzz target for the recognition of camera raw files by content: the
// QuickTake signatures and the raw files disguised as TIFF, under the
// extensions that lead to each test.

#include "formats/tiffjpeg/CameraRawRecognition.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzRawRecognize(const std::uint8_t* data, std::size_t size) {
    for (const char* endung : {"TIF", "NEF", "JPG", ""}) {
        const Str255 e(endung);
        const Str255 r = pv::cameraraw::Rawendung(e, data, size);
        const bool erkannt = pv::cameraraw::Rawdateierkannt(e, data, size);
        // Only a TIF can change its extension, and only into a raw one.
        pv::fuzz::Check(r == e || (e.view() == "TIF" && Extensionindicatesadcrawfile(r)));
        pv::fuzz::Check(erkannt == (Extensionindicatesadcrawfile(r) || pv::cameraraw::Quicktakesignatur(data, size)));
    }
    return 0;
}
