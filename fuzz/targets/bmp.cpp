// Fuzz target for the BMP reader: the input goes through Bmpauspacken in
// batch mode as the open routine hands a file over (a pointer block of the
// file followed by 8,192 zero bytes). A read that succeeds must leave a pixel
// buffer of the size and depth it reports; whatever the record holds is
// freed afterwards.

#include <cstdlib>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "formats/core/CoreReaders.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "shell/Globals.h"
#include "targets/Targets.h"
#include "windows/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

constexpr SInt32 kOpenModeBatch = 1;
constexpr std::size_t kZeroTail = 8192;

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

int PvFuzzBmp(const std::uint8_t* data, std::size_t size) {
    // Small pictures only, so that each run stays short; messages are kept
    // instead of being shown.
    static const bool setUp = (pv::graphics::SetMaxImagePixels(SInt64(1) << 20), G_messagenormal = false, true);
    (void)setUp;
    if (size > 0x7FFFFFFF - kZeroTail) return 0;
    Ptr buffer = NewPtrClear(Size(size + kZeroTail));
    if (!buffer) return 0;
    if (size) std::memcpy(buffer, data, size);
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) {
        DisposePtr(buffer);
        return 0;
    }
    if (Bmpauspacken(bild, buffer, SInt32(size), Str255("fuzz.bmp"), true, kOpenModeBatch, nullptr)) {
        Check(bild->Bildgworld != nullptr);
        SInt32 width = 0, height = 0;
        PrvGetGWorldSize(bild->Bildgworld, &width, &height);
        Check(width == bild->Bildbreite && height == bild->Bildhoehe);
        Check(PrvGetPixelDepth(bild->Bildgworld) == bild->Bildtiefe);
    } else {
        Check(bild->Bildgworld == nullptr);
    }
    Fensterinhaltloeschen(bild);
    DisposePtr(buffer);
    return 0;
}
