// Fuzz target: PICS animations. The input is the resource fork of a file of
// type 'PICS'; the PICS reader opens it (picture 128 and the pictures after
// it), then every frame is drawn from its picture as the player does.

#include <string>
#include <vector>

#include "fileio/ResourceImages.h"
#include "platform/files/AppleDouble.h"
#include "platform/files/Files.h"
#include "records/Bildrec.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"
#include "windows/CloseImage.h"

namespace pv::fuzz {
void FramesAbspielen(Bildrec* bild);
}

int PvFuzzPicsFrames(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 18, "/tmp/pv-fuzz-pics-XXXXXX");
    (void)setUp;
    FSSpec datei{};
    if (!pv::fuzz::WriteInputFile(nullptr, 0, "anim.pics", datei)) return 0;
    const std::string pfad = pv::fuzz::detail::PrivateFolder() + "/anim.pics";
    if (pv::files::WriteResourceFork(pfad, std::vector<UInt8>(data, data + size)) != noErr) return 0;
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) return 0;
    bool abgebrochen = false;
    if (Resourceoeffnen(bild, datei, FourCC("PICS"), pv::fuzz::kOpenModeBatch, false, nullptr, abgebrochen) && bild) {
        pv::fuzz::Check(bild->Filmtyp == FourCC("PICS") && bild->Filmframeanzahl >= 1);
        pv::fuzz::FramesAbspielen(bild);
    }
    G_messagestr.clear();
    if (bild) Fensterinhaltloeschen(bild);
    return 0;
}
