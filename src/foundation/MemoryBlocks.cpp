#include "foundation/MemoryBlocks.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bridges/PrvMemory.h"
#include "foundation/Alerts.h"
#include "foundation/Strings.h"
#include "platform/memory/MacMemory.h"
#include "records/Globals.h"

namespace {

void ReportToScript() {
    G_scriptfehler = memFullErr;
    G_ScriptResultStr = "out of memory";
}

// Alerts of the out-of-memory path.
constexpr SInt16 kAlertNoMemory = 506;
constexpr SInt16 kAlertNoMemorySlideshow = 508;
constexpr SInt16 kAlertNoMemoryBatch = 509;
constexpr SInt16 kAlertNoMemoryImage = 512;
constexpr SInt16 kCannotBeReadMessage = 1922;  // list 400: "The file # cannot be read: #"

}  // namespace

bool Speicherhdlholen(Handle& handle, SInt32 size, SInt32 extra, bool moveHigh, SInt32 width, SInt32 height,
                      SInt32 depth, SInt32 kind) {
    handle = NewHandle(Size(size) + Size(extra));
    if (handle && moveHigh) MoveHHi(handle);
    if (handle) return true;
    Keinspeicher(size, width, height, depth, kind);
    ReportToScript();
    return false;
}

bool Speicherhdlholenohnemeldung(Handle& handle, SInt32 size, bool moveHigh) {
    handle = NewHandle(size);
    if (handle && moveHigh) MoveHHi(handle);
    if (handle) return true;
    ReportToScript();
    return false;
}

bool Speicherptrholen(Ptr& pointer, SInt32 size, SInt32 extra, SInt32 kind) {
    pointer = nullptr;
    const Size total = Size(size) + Size(extra);
    if (total >= 0 && total <= 0x7FFFFFFF) pointer = PrvNewPtrClear(SInt32(total));
    if (pointer) return true;
    Keinspeicher(size, 0, 0, 0, kind);
    ReportToScript();
    return false;
}

void Keinspeicher(SInt32 neededBytes, SInt32 width, SInt32 height, SInt32 depth, SInt32 kind) {
    // A block larger than the file being read can code: the file is damaged,
    // whatever memory is left.
    if (const pv::memory::Refusal r = pv::memory::TakeRefusal(); r.limit == pv::memory::MemoryLimit::fileData) {
        if (const Str255* file = pv::alerts::ScopedLoadingFile::Current()) {
            ALRTOK(kCannotBeReadMessage, *file,
                   Str255("it is damaged: its header claims a picture far larger than its data can hold"), kind);
            return;
        }
    } else if (r.limit != pv::memory::MemoryLimit::none) {
        pv::memory::NoteRefusal(r.requested, r.room, r.limit);
    }
    if (G_scriptaktiv) return;
    Str255 needed, available, size, depthText;
    Bytesinstring(neededBytes, needed, true);
    // The largest free block less a reserve; where the memory manager reports
    // more than is needed the alert states a figure just below the need.
    Size grow = 0x7FFFFFF0;
    const Size reduced = MaxMem(&grow) - 102400;
    Size shown = Size(neededBytes) < reduced ? Size(neededBytes) - 1024 : reduced;
    shown = std::clamp<Size>(shown, 0, 0x7FFFFFFF);
    Bytesinstring(SInt32(shown), available, true);
    if (width != 0) {
        size = Str255(std::to_string(width) + "x" + std::to_string(height));
        depthText = Str255(std::to_string(depth));
    }
    pv::alerts::SetParamTexts(needed, available, size, depthText);
    if (kind == 1 || kind == 2) {
        const SInt16 alert = kind == 2 ? kAlertNoMemorySlideshow : kAlertNoMemoryBatch;
        if (Alrtausfuehrenmitrueckgabe(alert, kind, needed, available) == 2) G_abbrechen = true;
    } else {
        Alrtausfuehren(width != 0 ? kAlertNoMemoryImage : kAlertNoMemory, kind);
    }
}

void Disposehdl(Handle& handle) {
    if (!handle) {
        MyDebugStr("Fatal Error (Dispose twice handle)");
        return;
    }
    DisposeHandle(handle);
    handle = nullptr;
}

void SpeicherLoeschen(void* buffer, SInt32 n) {
    if (!buffer || n < 1) return;
    std::memset(buffer, 0, std::size_t(n));
}

void Speichermitwertloeschen(void* buffer, SInt32 n, UInt8 value) {
    if (!buffer || n < 1) return;
    std::memset(buffer, value, std::size_t(n));
}

// Pixels are stored most significant byte first: 0x7FFF is the bytes 7F FF,
// 0x00FFFFFF the bytes 00 FF FF FF (alpha, red, green, blue).
void Speicher16bitloeschen(void* buffer, SInt32 n) {
    if (!buffer) return;
    auto* p = static_cast<UInt8*>(buffer);
    for (SInt32 i = 0; i < n / 2; ++i, p += 2) {
        p[0] = 0x7F;
        p[1] = 0xFF;
    }
}

void Speicher32bitloeschen(void* buffer, SInt32 n) {
    if (!buffer) return;
    auto* p = static_cast<UInt8*>(buffer);
    for (SInt32 i = 0; i < n / 4; ++i, p += 4) {
        p[0] = 0x00;
        p[1] = 0xFF;
        p[2] = 0xFF;
        p[3] = 0xFF;
    }
}
