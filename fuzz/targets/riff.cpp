// Fuzz target for the RIFF raster reader and the Sketch entry, in batch
// mode, on the whole file in memory followed by 8,192 zero bytes.

#include <cstring>
#include <vector>

#include "formats/core/CoreReaders.h"
#include "platform/graphics/ImageFiles.h"
#include "shell/Globals.h"
#include "targets/Targets.h"
#include "windows/Bildrec.h"
#include "windows/CloseImage.h"

int PvFuzzRiff(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = (pv::graphics::SetMaxImagePixels(SInt64(1) << 20), G_messagenormal = false, true);
    (void)setUp;
    constexpr std::size_t kZeroTail = 8192;
    constexpr SInt32 kOpenModeBatch = 1;
    if (size > 0x7FFFFFFF - kZeroTail) return 0;
    std::vector<char> buffer(size + kZeroTail, 0);
    if (size) std::memcpy(buffer.data(), data, size);
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) return 0;
    Riffauspacken(bild, buffer.data(), SInt32(size), Str255("fuzz.rif"), FourCC("RIFF"), kOpenModeBatch, nullptr);
    Bildinhaltloeschen(bild);
    Sketchauspacken(bild, buffer.data(), SInt32(size), kOpenModeBatch, nullptr);
    Disposebildptr(bild);
    return 0;
}
