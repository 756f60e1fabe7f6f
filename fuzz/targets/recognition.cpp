// Fuzz target for the open road's refusal checks and the readers' trial
// order: the input, followed by 8,192 zero bytes as the read step leaves it,
// goes through recognition by content in batch mode under a throwaway name,
// and whatever a reader made of it is freed again.

#include <cstring>

#include "fileio/ContentRecognition.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "shell/Globals.h"
#include "targets/Targets.h"
#include "windows/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/WindowStandIns.h"

int PvFuzzRecognition(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = (pv::graphics::SetMaxImagePixels(SInt64(1) << 20), G_messagenormal = false, true);
    (void)setUp;
    constexpr std::size_t kZeroTail = 8192;
    constexpr SInt32 kOpenModeBatch = 1;
    if (size > 0x7FFFFFFF - kZeroTail) return 0;
    // A block of the memory manager's, as the read step makes it: readers
    // given the buffer variable may free or replace it.
    Ptr puffer = NewPtrClear(Size(size + kZeroTail));
    if (!puffer) return 0;
    if (size) std::memcpy(puffer, data, size);
    SInt32 laenge = SInt32(size);
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) {
        DisposePtr(puffer);
        return 0;
    }
    FSSpec datei;
    datei.name = Str63("fuzz.bin");
    bool merker = false;
    bool typbehalten = false;
    Prozentdialogrec* prozent = nullptr;
    Formatdurchprobieren(bild, puffer, laenge, datei, 0, merker, kOpenModeBatch, prozent, typbehalten, false, 0, 0,
                         nullptr, false, nullptr);
    Bildinhaltloeschen(bild);
    Disposebildptr(bild);
    if (puffer) DisposePtr(puffer);
    // The readers not written yet log their calls: keep the log from growing.
    pv::standins::ClearCalls();
    return 0;
}
