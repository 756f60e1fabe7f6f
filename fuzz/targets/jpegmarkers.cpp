// Fuzz target for the JPEG marker walk: the input goes through Isteseinjfif
// on a scratch image record (texts, EXIF and XMP on; the context kind and the
// name's extension picked by the input's size, so that the camera text, the
// browser's and slideshow's rules and the library's header check are all
// reached), then through Jpegkopflesen and the library's header reader. The
// ICC switch stays off: a profile found would be stored as a file. The
// record is freed afterwards.

#include <cstdlib>
#include <cstring>

#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/JpegMarkers.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "targets/Targets.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "targets/Check.h"

namespace {

using pv::fuzz::Check;

}  // namespace

int PvFuzzJpegMarkers(const std::uint8_t* data, std::size_t size) {
    static const bool setUp = (G_messagenormal = false, true);
    (void)setUp;
    if (size > 0x7FFFFFFF) return 0;
    G_origingParameterPtr->Miscverboseconsole = 0;
    G_origingParameterPtr->Openjpegunknownunit = SInt32(size & 1);
    G_origingParameterPtr->Openrotateuponexif = SInt32((size >> 1) & 1);
    // An exact copy on the heap, so that any read past the input shows.
    Ptr kopie = NewPtr(Size(size ? size : 1));
    if (!kopie) return 0;
    if (size) std::memcpy(kopie, data, size);
    const auto* bytes = reinterpret_cast<const UInt8*>(kopie);
    const SInt32 laenge = SInt32(size);

    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) {
        DisposePtr(kopie);
        return 0;
    }
    static const SInt32 kModi[4] = {0, 1, 2, 4};
    const SInt32 modus = kModi[(size >> 2) & 3];
    const Str255 name((size >> 4) & 1 ? "fuzz.jpg" : "fuzz.dat");
    SInt32 komponenten = 0, breite = 0, hoehe = 0;
    bool progressiv = false, vier = false;
    const bool ja = Isteseinjfif(bild, bytes, laenge, name, komponenten, FSSpec{}, progressiv, vier, true, true, false,
                                 bild->Farbprofilaktiv, bild->Farbprofilspec, modus, nullptr, breite, hoehe, 0);
    if (ja) Check(breite > 0 && hoehe > 0 && komponenten >= 1);
    Bildinhaltloeschen(bild);
    Disposebildptr(bild);

    SInt32 h = 0, w = 0, k = 0, hdpi = 0, vdpi = 0;
    Jpegkopflesen(bytes, laenge, h, w, k, hdpi, vdpi);
    Check(hdpi >= 10 && hdpi <= 2400 && vdpi >= 10 && vdpi <= 2400);
    SInt32 reserviert = 0;
    if (PrvGetJpegInfo(bytes, laenge, w, h, k, reserviert)) Check(reserviert == 0);
    DisposePtr(kopie);
    return 0;
}
