// Test support for the readers over the importer bridge (WebP, HEIF/AVIF,
// JPEG XL, OpenEXR): a file read into a fresh image record that is released
// with the object, the image's pixels as RGBA or drawn over white, and the
// processor time a read costs.
#pragma once

#include <time.h>

#include <array>
#include <cstddef>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/imported/ImportedReaders.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace pvtest {

// The processor time of the whole process (all its threads) in
// milliseconds: what a damaged file costs, whatever else the machine runs.
inline double ImportedCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

enum class ImportedFormat { webp, heif, jxl, exr };

struct ImportedRead {
    Bildrec* bild = nullptr;
    bool ok = false;
    // `seite`: the page counter handed to the WebP reader (nil: none).
    explicit ImportedRead(std::vector<UInt8> file, ImportedFormat format, const char* name = "pic",
                          Seitenzaehlerrec* seite = nullptr) {
        Initbildptr(bild);
        const SInt32 length = SInt32(file.size());
        file.resize(file.size() + 8192, 0);
        auto* p = reinterpret_cast<Ptr>(file.data());
        switch (format) {
            case ImportedFormat::webp: ok = Webpauspacken(bild, p, length, Str255(name), 1, nullptr, seite); break;
            case ImportedFormat::heif: ok = Heifauspacken(bild, p, length, Str255(name), 1, nullptr); break;
            case ImportedFormat::jxl: ok = Jxlauspacken(bild, p, length, Str255(name), 1, nullptr); break;
            case ImportedFormat::exr: {
                FSSpec datei{};
                datei.name = Str255(name);
                ok = Exrauspacken(bild, p, length, datei, 1, nullptr);
                break;
            }
        }
    }
    ~ImportedRead() {
        Bildinhaltloeschen(bild);
        Disposebildptr(bild);
    }
    ImportedRead(const ImportedRead&) = delete;
    ImportedRead& operator=(const ImportedRead&) = delete;

    // Red, green, blue and opacity of every pixel, row after row (opacity
    // 255 without a channel).
    std::vector<UInt8> Rgba() const {
        std::vector<UInt8> v;
        pv::bridges::GWorldLock lock(bild->Bildgworld);
        const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        const std::size_t rowBytes = std::size_t(PrvGetRowBytes(bild->Bildgworld));
        const UInt8* alpha = nullptr;
        std::size_t alphaRow = 0;
        if (bild->Alphagworld) {
            PrvLockGWorld(bild->Alphagworld);
            alpha = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Alphagworld));
            alphaRow = std::size_t(PrvGetRowBytes(bild->Alphagworld));
        }
        for (SInt32 y = 0; y < bild->Bildhoehe; ++y)
            for (SInt32 x = 0; x < bild->Bildbreite; ++x) {
                const UInt8* p = base + std::size_t(y) * rowBytes + std::size_t(x) * 4;
                v.insert(v.end(), {p[1], p[2], p[3]});
                v.push_back(alpha ? UInt8(255 - alpha[std::size_t(y) * alphaRow + std::size_t(x)]) : 255);
            }
        if (bild->Alphagworld) PrvUnlockGWorld(bild->Alphagworld);
        return v;
    }

    // Red, green, blue of every pixel, row after row, drawn over white
    // through the image's alpha channel when it has one.
    std::vector<UInt8> Rgb() const {
        const std::vector<UInt8> rgba = Rgba();
        std::vector<UInt8> v;
        v.reserve(rgba.size() / 4 * 3);
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            const int a = rgba[i + 3];
            for (int c = 0; c < 3; ++c) v.push_back(UInt8((rgba[i + c] * a + 255 * (255 - a) + 127) / 255));
        }
        return v;
    }

    // Red, green, blue of a pixel and its opacity (255 without a channel).
    std::array<int, 4> Pixel(SInt32 x, SInt32 y) const {
        pv::bridges::GWorldLock lock(bild->Bildgworld);
        const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld)) +
                        std::size_t(y) * std::size_t(PrvGetRowBytes(bild->Bildgworld)) + std::size_t(x) * 4;
        int opacity = 255;
        if (bild->Alphagworld) {
            pv::bridges::GWorldLock alpha(bild->Alphagworld);
            opacity = 255 - reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Alphagworld))
                                [std::size_t(y) * std::size_t(PrvGetRowBytes(bild->Alphagworld)) + std::size_t(x)];
        }
        return {p[1], p[2], p[3], opacity};
    }
};

}  // namespace pvtest
