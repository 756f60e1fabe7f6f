// Fuzz target for the PNG and JPEG decoders of the image-file bridge. One
// input goes through both decoders (each refuses the other's data at once);
// a decoded image must have the size its header announces, and is turned
// into an image and drawn scaled into a small port. The same input is then
// written to a file and opened the way every image file is opened (the
// central open routine in batch mode), and the record it gave is freed.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <span>
#include <string>

#include "fileio/FileIO.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

#include "platform/graphics/ImageFiles.h"
#include "targets/Targets.h"
#include "targets/Check.h"
#include "targets/TempFolders.h"

namespace {

using pv::fuzz::Check;

// Images beyond this are refused before decoding, to keep each run short.
constexpr SInt64 kFuzzMaxPixels = SInt64(1) << 20;

void Exercise(GWorldPtr world, GWorldPtr canvas) {
    Rect bounds;
    GetPortBounds(world, &bounds);
    Check(bounds.top == 0 && bounds.left == 0 && bounds.right > 0 && bounds.bottom > 0);
    Check(SInt64(bounds.right) * bounds.bottom <= kFuzzMaxPixels);
    CGImageRef image = pv::graphics::CreateImageFromGWorld(world, true);
    Check(image != nullptr);
    Check(CGImageGetWidth(image) == std::size_t(bounds.right) && CGImageGetHeight(image) == std::size_t(bounds.bottom));
    pv::graphics::DrawImageInPort(image, canvas, Rect{2, 3, 14, 30}, nullptr);
    CGImageRelease(image);
}

// The input file: one per process in the temporary folder, removed again
// after each open, so that nothing is left behind (one that a crash left is
// removed by the next fuzz program to start, TempFolders.h).
const std::string& Eingabepfad() {
    static const std::string pfad = [] {
        const std::string ordner = pv::fuzz::TemporaryFolder();
        pv::fuzz::RemoveLeftovers(ordner);
        return ordner + "/pv-fuzz-open-" + std::to_string(getpid()) + "-input.img";
    }();
    return pfad;
}

void Oeffnen(std::span<const UInt8> bytes) {
    const std::string& pfad = Eingabepfad();
    {
        std::ofstream out(pfad, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    FSSpec datei;
    if (pv::files::PathToSpec(pfad, datei) != noErr) {
        unlink(pfad.c_str());
        return;
    }
    Bildrec* bild = nullptr;
    if (Bildladen(1, bild, true, datei, false, 1, false, false, 0, 0, false, nullptr, nullptr)) {
        Check(bild != nullptr && bild->Bildbreite > 0 && bild->Bildhoehe > 0);
        Fensterinhaltloeschen(bild);
    } else {
        Check(bild == nullptr);
    }
    unlink(pfad.c_str());
}

}  // namespace

int PvFuzzImageFiles(const std::uint8_t* data, std::size_t size) {
    // Messages are kept, not shown; opened files are not stamped with a type.
    static const bool ceiling = (pv::graphics::SetMaxImagePixels(kFuzzMaxPixels), G_messagenormal = false,
                                 G_origingParameterPtr->Openchangefiletype = 0, true);
    (void)ceiling;
    const std::span<const UInt8> bytes(data, size);
    GWorldPtr canvas = nullptr;
    const Rect canvasBounds{0, 0, 16, 32};
    Check(NewGWorld(&canvas, 32, &canvasBounds, nullptr, nullptr, 0) == noErr);

    GWorldPtr world = nullptr;
    if (pv::graphics::DecodePNG(bytes, &world) == noErr) {
        SInt32 width = 0, height = 0;
        Check(pv::graphics::ReadPNGSize(bytes, &width, &height) == noErr);
        Rect bounds;
        GetPortBounds(world, &bounds);
        Check(bounds.right == width && bounds.bottom == height);
        Exercise(world, canvas);
        DisposeGWorld(world);
    } else {
        Check(world == nullptr);
    }
    if (pv::graphics::DecodeJPEG(bytes, &world) == noErr) {
        Exercise(world, canvas);
        DisposeGWorld(world);
    } else {
        Check(world == nullptr);
    }
    DisposeGWorld(canvas);
    Oeffnen(bytes);
    return 0;
}
