// Fuzz target for the PNG reader (and JNG and the Apple variant): the input
// goes through Pngauspacken in batch mode as the open routine hands a file
// over (a pointer block of the file followed by 8,192 zero bytes). A read
// that succeeds must leave a pixel buffer of the size and depth it reports,
// and an alpha channel of the same size when there is one; whatever the
// record holds is freed afterwards. Embedded profiles are stored in a private
// folder, never in the user's profiles folder.

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bridges/PrvGWorld.h"
#include "formats/core/LaterCoreReaders.h"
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

std::string& Folder() {
    static std::string folder;
    return folder;
}

void RemoveFolder() {
    std::error_code ec;
    if (!Folder().empty()) std::filesystem::remove_all(Folder(), ec);
}

bool SetUp() {
    // Small pictures only, so that each run stays short; messages are kept
    // instead of being shown; profile files go to a folder of this run,
    // removed at exit.
    pv::graphics::SetMaxImagePixels(SInt64(1) << 20);
    G_messagenormal = false;
    char folder[] = "/tmp/pv-fuzz-png-XXXXXX";
    if (mkdtemp(folder)) {
        Folder() = folder;
        setenv("XDG_DATA_HOME", folder, 1);
        std::atexit(RemoveFolder);
    }
    return true;
}

}  // namespace

int PvFuzzPng(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = SetUp();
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
    if (Pngauspacken(bild, buffer, SInt32(size), Str255("fuzz.png"), kOpenModeBatch, nullptr)) {
        Check(bild->Bildgworld != nullptr);
        SInt32 width = 0, height = 0;
        PrvGetGWorldSize(bild->Bildgworld, &width, &height);
        Check(width == bild->Bildbreite && height == bild->Bildhoehe);
        Check(PrvGetPixelDepth(bild->Bildgworld) == bild->Bildtiefe);
        if (bild->Alphagworld) {
            SInt32 aw = 0, ah = 0;
            PrvGetGWorldSize(bild->Alphagworld, &aw, &ah);
            Check(aw == width && ah == height);
        }
    } else {
        Check(bild->Bildgworld == nullptr);
    }
    G_messagestr.clear();
    Fensterinhaltloeschen(bild);
    DisposePtr(buffer);
    return 0;
}
