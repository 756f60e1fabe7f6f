// Fuzz target for the TIFF reader: the input goes through Tiff_auspacken in
// batch mode (no alerts: messages are collected and dropped) as the open
// routine hands a file over (a pointer block of the file followed by 8,192
// zero bytes). A read that succeeds must leave a pixel buffer of the size and
// depth it reports; whatever the record holds is freed afterwards.

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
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
    // Small pictures only; messages are kept instead of being shown; profile
    // files go to a folder of this run, removed at exit.
    pv::graphics::SetMaxImagePixels(SInt64(1) << 20);
    G_messagenormal = false;
    char folder[] = "/tmp/pv-fuzz-tiff-XXXXXX";
    if (mkdtemp(folder)) {
        Folder() = folder;
        setenv("XDG_DATA_HOME", folder, 1);
        std::atexit(RemoveFolder);
    }
    return true;
}

}  // namespace

int PvFuzzTiff(const std::uint8_t* data, std::size_t size) {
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
    FSSpec datei;
    datei.name = Str63("fuzz.tif");
    bool gemeldet = false;
    Ladeoptionen optionen{};
    if (Tiff_auspacken(bild, buffer, SInt32(size), datei, kOpenModeBatch, nullptr, false, 0, 0, nullptr, gemeldet,
                       &optionen)) {
        if (bild->Bildgworld) {
            SInt32 width = 0, height = 0;
            PrvGetGWorldSize(bild->Bildgworld, &width, &height);
            Check(width == bild->Bildbreite && height == bild->Bildhoehe);
            Check(PrvGetPixelDepth(bild->Bildgworld) == bild->Bildtiefe);
        }
    } else {
        Check(bild->Bildgworld == nullptr);
    }
    G_messagestr.clear();
    Bildinhaltloeschen(bild);
    Disposebildptr(bild);
    if (buffer) DisposePtr(buffer);
    return 0;
}
