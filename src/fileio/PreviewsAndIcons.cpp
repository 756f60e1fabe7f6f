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
        GWorldPtr maske = PrvIconMaskFromAlpha(bild->Alphagworld);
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
