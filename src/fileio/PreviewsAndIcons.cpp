// Custom icons of image files: the file is loaded without a window at the
// largest icon size, its icon family is made from the pixels (the alpha
// channel as mask) and set as the file's custom icon (bridges/PrvIconFamily.h:
// the desktop's thumbnails, and the icon resource of files that carry
// resources already). The file itself is not rewritten, so its dates stay.
#include "fileio/PreviewsAndIcons.h"

#include "bridges/PrvGWorld.h"
#include "bridges/PrvIconFamily.h"
#include "fileio/FileIO.h"
#include "foundation/Alerts.h"
#include "foundation/RunState.h"
#include "platform/memory/MacMemory.h"
#include "processing/DepthChange.h"
#include "windows/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

// The largest icon element: the image is loaded no larger than this.
constexpr SInt32 kIconseite = 512;

// The icon mask of an alpha channel (8 bits, black opaque): 255 opaque.
GWorldPtr Maske(GWorldPtr alpha) {
    if (!alpha || PrvGetPixelDepth(alpha) != 8) return nullptr;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(alpha, &breite, &hoehe);
    RGBColor grau[256];
    for (int i = 0; i < 256; ++i) grau[i] = {UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
    CTabHandle tabelle = nullptr;
    if (PrvNewCTab(grau, &tabelle, 8) != noErr) return nullptr;
    GWorldPtr maske = nullptr;
    const SInt32 err = PrvNewGWorld(&maske, breite, hoehe, 8, tabelle);
    PrvDisposeCTab(&tabelle);
    if (err != noErr || !maske) return nullptr;
    pv::bridges::GWorldLock la(alpha), lm(maske);
    const auto* s = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(alpha));
    auto* d = reinterpret_cast<UInt8*>(PrvGetBaseAddr(maske));
    const std::size_t sr = std::size_t(PrvGetRowBytes(alpha)), dr = std::size_t(PrvGetRowBytes(maske));
    for (SInt32 y = 0; y < hoehe; ++y)
        for (SInt32 x = 0; x < breite; ++x)
            d[std::size_t(y) * dr + std::size_t(x)] = UInt8(255 - s[std::size_t(y) * sr + std::size_t(x)]);
    return maske;
}

}  // namespace

bool Bildiconerzeugen(const FSSpec& datei, bool leise) {
    G_abbrechen = false;
    Bildrec* bild = nullptr;
    if (!Bildladen(1, bild, true, datei, false, 1, false, true, kIconseite, kIconseite, false, nullptr, nullptr) ||
        !bild) {
        // Files that cannot be loaded are skipped; the readers have said why.
        return !G_abbrechen;
    }
    OSErr status = memFullErr;
    if (bild->Bildgworld && Pixmapnach32bit(bild, false, 0, 1)) {
        GWorldPtr maske = Maske(bild->Alphagworld);
        Handle familie = nullptr;
        {
            pv::bridges::GWorldLock sperre(bild->Bildgworld);
            familie = PrvMakeIconFamily(bild->Bildgworld, maske, false, false, nullptr);
        }
        PrvDisposeGWorld(&maske);
        if (familie) {
            status = PrvSetCustomIcon(datei, familie);
            DisposeHandle(familie);
        }
    }
    Fensterinhaltloeschen(bild);
    if (status != noErr && !leise) Systemalrtausfuehren(status, Str255(datei.name), 3);
    return status == noErr;
}
