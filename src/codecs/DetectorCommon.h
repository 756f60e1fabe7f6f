// What the DM3, SMV and RSB readers share: the extension test and the
// stretching of raw samples onto an 8-bit grey image between their minimum
// and maximum (which the raw scale dialog may change).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "bridges/PrvReaderHelpers.h"
#include "bridges/PrvText.h"
#include "codecs/PVImage.h"
#include "platform/MacTypes.h"

namespace pv::detector {

// Whether the file name has the upper-cased extension `upper` (a name
// without a dot in its last part has none).
inline bool HasExtension(const char* path, const char* upper) {
    if (!path) return false;
    const char* punkt = std::strrchr(path, '.');
    const char* strich = std::strrchr(path, '/');
    if (!punkt || (strich && punkt < strich)) return false;
    char endung[6] = {};
    PrvGetUpperExtension(path, endung);
    return std::strcmp(endung, upper) == 0;
}

// The kinds of the scale dialog's copy of the samples.
enum class DialogCopy { none, float32, uint16 };

// Makes an 8-bit grey image of w x h samples: `sample(i, value)` gives
// sample i, or false when it lies past the end of the file (it then counts
// as the minimum). Unless `copy` is none, the scale dialog is shown first
// with a copy of the samples in the machine's order. 0; the dialog's answer
// (-128 cancelled); -108 out of memory; the error of PVImageNew.
template <typename Sample>
SInt32 StretchToGray(PVImage*& image, SInt32 w, SInt32 h, const char* path, const char* format, Sample sample,
                     DialogCopy copy, void* dialogRecord) {
    const SInt64 pixel = SInt64(w) * h;
    double tief = 0, hoch = 0;
    bool erster = true;
    for (SInt64 i = 0; i < pixel; ++i) {
        double s;
        if (!sample(i, s) || !std::isfinite(s)) continue;
        if (erster) tief = hoch = s, erster = false;
        tief = std::min(tief, s);
        hoch = std::max(hoch, s);
    }
    if (copy != DialogCopy::none) {
        const SInt32 groesse = copy == DialogCopy::float32 ? 4 : 2;
        std::vector<UInt8> kopie;
        try {
            kopie.resize(std::size_t(pixel) * std::size_t(groesse));
        } catch (...) {
            return -108;
        }
        for (SInt64 i = 0; i < pixel; ++i) {
            double s = tief;
            sample(i, s);
            if (copy == DialogCopy::float32) {
                const float f = float(s);
                std::memcpy(&kopie[std::size_t(i) * 4], &f, 4);
            } else {
                const UInt16 u = UInt16(std::clamp(s, 0.0, 65535.0));
                std::memcpy(&kopie[std::size_t(i) * 2], &u, 2);
            }
        }
        const SInt32 verfuegbar = SInt32(std::min<SInt64>(pixel * groesse, std::numeric_limits<SInt32>::max()));
        const SInt32 antwort = PrvGetScaleValuesForRaw(kopie.data(), w, h, copy == DialogCopy::float32 ? 3 : 4, &tief,
                                                       &hoch, verfuegbar, false, dialogRecord);
        if (antwort != 0) return antwort;
    }
    RGBColor grau[256];
    for (SInt32 i = 0; i < 256; ++i) PrvBytesToRGBColor(grau[i], UInt8(i), UInt8(i), UInt8(i));
    const SInt32 status = PVImageNew(image, w, h, 8, grau, 0, 0);
    if (status != 0) return status;
    PVImageSetPath(image, path);
    PVImageSetFormatName(image, format);
    ImageGWorld* welt = PVImageGetGWorld(image);
    ImageGWorldLock(welt);
    auto* basis = reinterpret_cast<UInt8*>(ImageGWorldBaseAddr(welt));
    const SInt32 zeilenabstand = ImageGWorldRowBytes(welt);
    const double spanne = hoch - tief;
    for (SInt32 y = 0; y < h; ++y) {
        UInt8* z = basis + std::ptrdiff_t(zeilenabstand) * y;
        for (SInt32 x = 0; x < w; ++x) {
            double s = tief;
            sample(SInt64(y) * w + x, s);
            UInt8 v = 0;
            if (!std::isfinite(s) || s < tief || spanne <= 0) v = 0;
            else if (s > hoch) v = 255;
            else v = UInt8(std::min(255.0, (s - tief) * 255.0 / spanne));
            z[x] = v;
        }
    }
    ImageGWorldUnlock(welt);
    return 0;
}

}  // namespace pv::detector
