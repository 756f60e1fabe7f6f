// Fuzz target for the BMP relatives: one input goes through the clipboard,
// Z32, LCD5 and PhotoLine readers in batch mode (each refuses the others'
// data at once), as the whole file in memory followed by 8,192 zero bytes.

#include <cstring>
#include <vector>

#include "formats/core/CoreReaders.h"
#include "platform/graphics/ImageFiles.h"
#include "shell/Globals.h"
#include "targets/Targets.h"
#include "windows/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/WindowStandIns.h"

namespace {

constexpr SInt32 kOpenModeBatch = 1;
constexpr std::size_t kZeroTail = 8192;

// Runs one reader on a fresh copy of the input and frees what it made.
template <typename Reader>
void Run(const std::uint8_t* data, std::size_t size, Reader reader) {
    std::vector<char> buffer(size + kZeroTail, 0);
    if (size) std::memcpy(buffer.data(), data, size);
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) return;
    reader(bild, buffer.data(), SInt32(size));
    Bildinhaltloeschen(bild);
    Disposebildptr(bild);
}

}  // namespace

int PvFuzzBmpRelatives(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = (pv::graphics::SetMaxImagePixels(SInt64(1) << 18), G_messagenormal = false, true);
    (void)setUp;
    if (size > 0x7FFFFFFF - kZeroTail) return 0;
    const Str255 name("fuzz.clp");
    Run(data, size, [&](Bildrec* bild, Ptr buffer, SInt32 length) {
        bool cancelled = false;
        Clpauspacken(bild, buffer, length, name, kOpenModeBatch, nullptr, false, 0, 0, cancelled);
    });
    Run(data, size, [&](Bildrec* bild, Ptr buffer, SInt32 length) {
        Z32auspacken(bild, buffer, length, kOpenModeBatch, nullptr);
    });
    Run(data, size, [&](Bildrec* bild, Ptr buffer, SInt32 length) {
        Lcd5auspacken(bild, buffer, length, name, kOpenModeBatch, nullptr);
    });
    Run(data, size, [&](Bildrec* bild, Ptr buffer, SInt32 length) {
        Photolineauspacken(bild, buffer, length, name, true, kOpenModeBatch, nullptr);
    });
    // The metafile reader's stand-in logs its calls; the log must not grow
    // from run to run.
    pv::standins::ClearCalls();
    return 0;
}
