// Fuzz target: PDF documents through the PDF page reader. The renderer reads
// the file itself, so the input is written to a file of a private folder
// first; pages are rendered at a low resolution and capped at 2^20 pixels.

#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzPdf(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-pdf-XXXXXX");
    (void)setUp;
    FSSpec datei{};
    if (!pv::fuzz::WriteInputFile(data, size, "fuzz.pdf", datei)) return 0;
    if (G_origingParameterPtr) {
        G_origingParameterPtr->Openpdfresolution = 36;
        G_origingParameterPtr->Openpdfshowdialog = 0;
    }
    pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool abgebrochen = false;
        pv::fuzz::CheckImage(bild, Pdfauspacken(bild, buffer, length, datei, pv::fuzz::kOpenModeBatch, nullptr,
                                                nullptr, abgebrochen));
    });
    return 0;
}
