// Fuzz target for the readers of JPEG streams inside containers of their own
// (SNX, J6I, HPI, CAM, SFW, PWP, PSF and the sub-JPEG search) and of iPod
// thumbnail caches (whose fixed 691,200-byte frame no seed holds), each in the
// shared reader frame with the name its format needs, and for the decoder of
// the thumbnails in an XMP packet, the X3F thumbnail reader and the raw
// previews' EXIF and stream search.

#include "codecs/CameraCodecs.h"
#include "codecs/PVImage.h"
#include "formats/tiffjpeg/EmbeddedThumbnails.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/SmallUtilities.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzJpegContainers(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20, "/tmp/pv-fuzz-jpegcontainers-XXXXXX");
    (void)setUp;
    using pv::fuzz::kOpenModeBatch;
    auto spec = [](const char* name) {
        FSSpec s;
        s.name = Str63(name);
        return s;
    };
    pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok = Snxauspacken(bild, buffer, length, spec("fuzz.snx"), true, true, kOpenModeBatch,
                                     Str255("SNX"), nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok = J6iauspacken(bild, buffer, length, kOpenModeBatch, nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok = Hpiauspacken(bild, buffer, length, Str255("fuzz.hpi"), kOpenModeBatch, nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok = Camauspacken(bild, buffer, length, Str255("fuzz.cam"), kOpenModeBatch, nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const bool ok = Sfwauspacken(bild, buffer, length, Str255("fuzz.sfw"), FourCC("SFWI"), kOpenModeBatch, nullptr);
        pv::fuzz::CheckImage(bild, ok);
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        Seitenanforderung seite;
        const bool ok = Pwpauspacken(bild, buffer, length, Str255("fuzz.pwp"), FourCC("????"), kOpenModeBatch, nullptr,
                                     &seite);
        pv::fuzz::CheckImage(bild, ok);
    });
    pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
        Seitenanforderung seite;
        FSSpec datei = spec("fuzz.psf");
        const bool ok = Psfauspacken(bild, buffer, length, datei, kOpenModeBatch, nullptr, &seite);
        pv::fuzz::CheckImage(bild, ok);
    });
    pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
        bool ohnestrom = true;
        const bool ok = Subjpegauspacken(bild, buffer, length, spec("fuzz.jpg"), kOpenModeBatch, nullptr, ohnestrom);
        pv::fuzz::CheckImage(bild, ok);
    });
    pv::fuzz::RunReader(data, size, [&](Bildrec* bild, Ptr& buffer, SInt32 length) {
        FSSpec datei = spec("fuzz.ithmb");
        const bool ok = Ithmbauspacken(bild, buffer, length, datei);
        pv::fuzz::CheckImage(bild, ok);
    });
    if (size <= 0x7FFFFFFF) {
        PVImage* x3f = nullptr;
        X3FReadThumbnail(data, SInt32(size), x3f);
        PVImageDispose(&x3f);
    }
    const auto bilder = pv::thumbnails::detail::Xmpvorschaubilder(reinterpret_cast<const char*>(data), size);
    (void)bilder;
    // The raw previews' search for an embedded stream and their EXIF
    // reading (TIFF-structured, CIFF heap or behind an "Exif" mark).
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        const auto* bytes = reinterpret_cast<const UInt8*>(buffer);
        for (const char* endung : {"CRW", "CR2", "PEF"}) {
            SInt32 position = 0;
            Rawjpegsuchen(bytes, position, length, Str255(endung));
        }
        bool seitendatei = false;
        Rawexifholen(bild, bytes, length, FSSpec{}, seitendatei, true);
    });
    return 0;
}
