// iPod photo thumbnail caches (.ithmb): the first 720 x 480 frame.
#include "bridges/PrvGWorld.h"
#include "codecs/CameraCodecs.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Offscreen.h"
#include "foundation/Strings.h"
#include "records/Bildrec.h"

// The bytes are not probed for a signature, so the file name alone selects this format. A false
// return from the first two checks leaves the image record untouched; a failed allocation leaves
// size, depth and format already set.
Boolean Ithmbauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei) {
    if (!bild || !puffer || laenge < kIthmbFrameBytes) return false;
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    // The ending was uppercased, so "F01.ithmb" matches too.
    if (!(endung == "ITHMB")) return false;
    Zaehler_starten(bild);
    bild->Bildbreite = kIthmbWidth;
    bild->Bildhoehe = kIthmbHeight;
    bild->Bildtiefe = 32;
    bild->Formatcode = FourCC("ithm");
    bild->Formatname = Str255("ithmb");
    if (Prvnewgworldandctab(&bild->Bildgworld, kIthmbWidth, kIthmbHeight, 32, bild->Bildpalette,
                            &bild->Bildfarbtabelle) != noErr) {
        // Either the world or its colour table may exist after a failure, so both are released.
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        Zaehler_stoppen(bild);
        return false;
    }
    PrvLockGWorld(bild->Bildgworld);
    // The row stride is passed because rows may be longer than 720 x 4 = 2880 bytes.
    IthmbDecode(reinterpret_cast<const UInt8*>(puffer), laenge, PrvGetBaseAddr(bild->Bildgworld),
                PrvGetRowBytes(bild->Bildgworld));
    PrvUnlockGWorld(bild->Bildgworld);
    Zaehler_stoppen(bild);
    return true;
}
