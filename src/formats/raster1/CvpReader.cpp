// The CVP reader: a 512 x 512 colour picture as three planes of bytes, top
// row first (red at 0, green at 262,144, blue at 524,288). Only the
// extension names the format; a short file leaves its missing samples 0.

#include <cstring>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "records/Bildrec.h"

namespace {
constexpr SInt16 kStrcvplesen = 327;  // progress title (shared with SGI)
constexpr SInt16 kStrcvpname = 751;   // "CVP"
constexpr SInt32 kCvpseite = 512;
// 512 x 512 = 262,144 bytes, the distance from one plane to the next.
constexpr SInt32 kCvpebene = kCvpseite * kCvpseite;
}  // namespace

Boolean Cvpauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    // An empty file is let through and gives a black picture.
    if (!bild || !puffer || laenge < 0) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    // The extension is compared in upper case, so "cvp" matches as well. It is tested before bild
    // is changed, leaving the record untouched for other formats.
    if (!(endung == "CVP")) return false;
    Infotitelausgebennr(prozent, kStrcvplesen);
    bild->Bildbreite = kCvpseite;
    bild->Bildhoehe = kCvpseite;
    bild->Bildtiefe = 32;
    const SInt32 err = Prvnewgworldandctab(&bild->Bildgworld, kCvpseite, kCvpseite, 32, bild->Bildpalette,
                                           &bild->Bildfarbtabelle);
    // If the buffer cannot be made, the user gets the system's message, and both buffer and colour
    // table are released before returning.
    if (err != noErr) {
        Systemalrtausfuehren(SInt16(err), Str255(), modus);
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        return false;
    }
    Zaehler_starten(bild);
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    // Reading past the end of the data gives 0, so the loops need no length check of their own.
    auto byte = [&](SInt32 o) -> UInt8 { return o < laenge ? d[o] : 0; };
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        for (SInt32 y = 0; y < kCvpseite; ++y) {
            UInt8* z = Zeilenanfang(bild->Bildgworld, y);
            for (SInt32 x = 0; x < kCvpseite; ++x) {
                // The offset of the pixel within one plane, used for all three. For x = 1, y = 1
                // it is 513, so red is read at 513, green at 262,657 and blue at 524,801.
                const SInt32 o = y * kCvpseite + x;
                // The planes carry no alpha, so byte 0 is set to 0.
                z[4 * x] = 0;
                z[4 * x + 1] = byte(o);
                z[4 * x + 2] = byte(kCvpebene + o);
                z[4 * x + 3] = byte(2 * kCvpebene + o);
            }
        }
    }
    Stringholen(kStrcvpname, bild->Formatname);
    bild->Formatcode = FourCC("CVP ");
    Zaehler_stoppen(bild);
    return true;
}
