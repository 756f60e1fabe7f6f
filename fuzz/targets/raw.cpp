// Fuzz target for the camera raw reader: the input, named as a DNG, goes
// through Dcrawauspacken in the shared reader frame (batch mode: no dialog,
// no alerts; the system decoder's path is off, it would read a file), then
// through the identification and the thumbnail. Raw images are capped at a
// quarter of a million pixels so that each input decodes in well under a
// second.

#include "formats/tiffjpeg/CameraRaw.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "prefs/SettingsSnapshot.h"
#include "targets/ReaderFrame.h"
#include "targets/Targets.h"

int PvFuzzRaw(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = pv::fuzz::SetUpReaders(SInt64(1) << 20);
    (void)setUp;
    pv::cameraraw::detail::SetRawPixelLimit(SInt64(1) << 18);
    const pv::prefs::SettingsOverride ohnesystem([](Parameterrec& p) {
        p.Openphotorawusetoolbox = 0;
        p.Openphotorawrescaletoexif = 1;
    });
    pv::fuzz::RunReader(data, size, [](Bildrec* bild, Ptr& buffer, SInt32 length) {
        FSSpec datei;
        datei.name = Str63("fuzz.dng");
        bool abgebrochen = false;
        const bool ok = Dcrawauspacken(bild, buffer, length, datei, pv::fuzz::kOpenModeBatch, nullptr, false, 0, 0,
                                       abgebrochen);
        pv::fuzz::CheckImage(bild, ok);
        pv::fuzz::Check(!abgebrochen);
    });
    pv::cameraraw::Rawinfo info;
    pv::cameraraw::Rawidentifizieren(data, size, info);
    pv::cameraraw::Rawminiatur miniatur;
    if (pv::cameraraw::Rawminiaturholen(data, size, miniatur) == noErr)
        pv::fuzz::Check(miniatur.jpeg || miniatur.daten.size() == std::size_t(miniatur.breite) * miniatur.hoehe * 3);
    return 0;
}
