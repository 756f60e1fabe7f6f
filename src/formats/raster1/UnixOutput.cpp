// The buffered output and the helpers the Unix-format writers share.
#include "formats/raster1/UnixWriters.h"

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "records/Bildrec.h"
#include "foundation/FileHelpers.h"

namespace pv::rasterout {

// Sends the gathered bytes out as one block and remembers a failure, after which each further call
// returns false without writing. The remaining functions serve the end of a job or its
// preparation: closing or abandoning a file, releasing the image of a stopped reading, and
// expanding a pixel buffer to 32 bits.
bool Dateiausgabe::Leeren() {
    if (!ok_) return false;
    if (puffer_.empty()) return true;
    ok_ = Blockschreiben(datei_, SInt32(puffer_.size()), puffer_.data(), modus_);
    // Emptied after a failed write too, so those bytes are not tried again.
    puffer_.clear();
    return ok_;
}

bool Dateiabschliessen(SInt16 datei, bool vollstaendig) {
    if (!vollstaendig) {
        pv::io::AbandonFile(datei);
        return false;
    }
    // An error from closing also gives false, even if every write succeeded.
    return Dateischliessen(datei) == noErr;
}

bool Lesengestoppt(Bildrec* bild, bool& abgebrochen) {
    // The lock is tested first because a reading can stop with the buffer locked or not.
    if (bild->Bildgworld && PrvIsGWorldLocked(bild->Bildgworld)) PrvUnlockGWorld(bild->Bildgworld);
    PrvDisposeGWorld(&bild->Bildgworld);
    PrvDisposeCTab(&bild->Bildfarbtabelle);
    abgebrochen = true;
    Zaehler_stoppen(bild);
    return false;
}

GWorldPtr Kopie32bit(GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const RGBColor* palette, SInt32 modus) {
    GWorldPtr ziel = nullptr;
    const SInt32 err = PrvNewGWorld(&ziel, breite, hoehe, 32, nullptr);
    if (err != noErr || !ziel) {
        // A missing buffer without an error code is reported as memFullErr.
        Systemalrtausfuehren(SInt16(err ? err : memFullErr), Str255(), modus);
        return nullptr;
    }
    const SInt32 tiefe = PrvGetPixelDepth(quelle);
    pv::bridges::GWorldLock q(quelle), z(ziel);
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* s = Zeilenanfang(quelle, y);
        UInt8* d = Zeilenanfang(ziel, y);
        for (SInt32 x = 0; x < breite; ++x, d += 4) {
            if (tiefe == 32) {
                // Byte 0 is carried over here, while the other depths set it to 0.
                std::memcpy(d, s + 4 * x, 4);
            } else if (tiefe == 16) {
                const UInt32 w = UInt32(s[2 * x]) << 8 | s[2 * x + 1];
                // Repeating the top bits fills the range: 31 gives 248 | 7 = 255, and 16 gives 128
                // | 4 = 132.
                auto acht = [](UInt32 c) { return UInt8(c << 3 | c >> 2); };
                d[0] = 0, d[1] = acht(w >> 10 & 31), d[2] = acht(w >> 5 & 31), d[3] = acht(w & 31);
            } else {
                // The palette must cover every index in the row, up to 255 at 8 bits.
                const RGBColor& c = palette[Indexholen(s, tiefe, x)];
                d[0] = 0, d[1] = UInt8(c.red >> 8), d[2] = UInt8(c.green >> 8), d[3] = UInt8(c.blue >> 8);
            }
        }
    }
    return ziel;
}

}  // namespace pv::rasterout
