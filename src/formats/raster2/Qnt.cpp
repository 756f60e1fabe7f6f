// QNT video frames: exactly 829,440 bytes of 576 rows, each 240 groups of
// six bytes b0 … b5 for three pixels: luma b0, b2, b4; blue difference b1,
// (b1 + b5) / 2 and b5; red difference b3 for all three.

#include <algorithm>

#include "bridges/PrvGWorld.h"
#include "formats/raster1/ReaderBuffers.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "records/Bildrec.h"

namespace {

// Turns a frame of fixed size into a 32-bit picture, row by row, and lets the user cancel between
// rows. Length and extension are the whole recognition; after them the buffer is made, locked and
// filled. A cancelled frame is given back.
constexpr SInt16 kStrqntlesen = 603;
constexpr SInt16 kStrqntformat = 604;
// 576 rows * 240 groups * 6 bytes.
constexpr SInt32 kQntlaenge = 829440;
constexpr SInt32 kQntbreite = 720, kQnthoehe = 576;

// The colour sums are in thousandths; results outside 0 to 255 are cut off.
UInt8 Qntkanal(SInt32 v) { return UInt8(std::clamp(v / 1000, 0, 255)); }

}  // namespace

Boolean Qntauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen) {
    if (!bild || !puffer || laenge != kQntlaenge) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    if (endung != "QNT") return false;
    if (!Bildpuffermachen(bild, kQntbreite, kQnthoehe, 32, modus)) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    bool stop = false;
    {
        // The inner block ends the lock before Bildpufferfreigeben can run.
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        Zaehler_starten(bild);
        Infotitelausgebennr(prozent, kStrqntlesen);
        Prozentbalkenzeichnen(prozent, false);
        SInt32 pos = 0;
        for (SInt32 y = 0; y < kQnthoehe && pos <= kQntlaenge - 1 && !stop; ++y) {
            UInt8* z = Zeilenanfang(bild->Bildgworld, y);
            for (SInt32 g = 0; g < 240; ++g, pos += 6) {
                const UInt8* b = d + pos;
                const SInt32 luma[3] = {b[0], b[2], b[4]};
                // The middle pixel has no blue difference of its own and takes the mean, rounded
                // down: 90 and 101 give 95.
                const SInt32 blau[3] = {b[1], (b[1] + b[5]) / 2, b[5]};
                const SInt32 rot = b[3];
                for (int k = 0; k < 3; ++k) {
                    UInt8* p = z + 4 * (3 * g + k);
                    const SInt32 ly = luma[k], u = blau[k], v = rot;
                    p[0] = 0;
                    // The constants take out the colour differences' zero point of 128 (1371 * 128
                    // = 175488). With both at 128, luma 100 gives 100 in all three channels.
                    p[1] = Qntkanal(1000 * ly + 1371 * v - 175488);
                    p[2] = Qntkanal(1000 * ly - 698 * v - 336 * u + 132352);
                    p[3] = Qntkanal(1000 * ly + 1732 * u - 221696);
                }
            }
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(SInt64(y) * 100 / kQnthoehe), true, stop);
        }
        Zaehler_stoppen(bild);
    }
    Stringholen(kStrqntformat, bild->Formatname);
    bild->Formatcode = FourCC("QNT ");
    if (stop) {
        Bildpufferfreigeben(bild);
        // Tells a cancelled read from a refused file, as both return false.
        abgebrochen = true;
        return false;
    }
    return true;
}
