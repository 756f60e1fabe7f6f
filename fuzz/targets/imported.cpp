// Fuzz target for the readers over the importer bridge (WebP, HEIF/AVIF,
// JPEG XL, OpenEXR), in the shared reader frame. Each reader takes only its own
// signature, so every input reaches the library it names.

#include "bridges/PrvImageIO.h"
#include "formats/imported/ImportedReaders.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzImported(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    // The orientation a thumbnail import reads from a WebP file's EXIF chunk.
    const int orientation = pv::bridges::detail::WebpExifOrientation(data, size);
    if (orientation < 1 || orientation > 8) __builtin_trap();
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        if (Webpauspacken(bild, buffer, length, Str255("fuzz.webp"), pv::fuzz::kOpenModeBatch, nullptr)) return;
        if (Heifauspacken(bild, buffer, length, Str255("fuzz.heic"), pv::fuzz::kOpenModeBatch, nullptr)) return;
        if (Jxlauspacken(bild, buffer, length, Str255("fuzz.jxl"), pv::fuzz::kOpenModeBatch, nullptr)) return;
        FSSpec datei{};
        datei.name = Str255("fuzz.exr");
        Exrauspacken(bild, buffer, length, datei, pv::fuzz::kOpenModeBatch, nullptr);
    });
    return 0;
}
