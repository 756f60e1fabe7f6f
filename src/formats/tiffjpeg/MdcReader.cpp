// MDC camera images (recognised by the extension "MDC").
//
// After a 512-byte header the file holds one byte per sample in a fixed
// layout: 494 row pairs, each made of a first green row, a red-blue row and
// a second green row of 768 samples at the offsets below; the two output
// rows of a pair are the same. Pixel 2j takes red and blue from the red-blue
// row's pair of samples at the even position k <= j and green from the first
// green row, pixel 2j + 1 the same red and blue and green from the second.
// The image is 1,536 x 988 at 32 bits; the last sample read is at byte
// 1,139,711. A shorter file shows the rows it holds and is reported as
// damaged.
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/Strings.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrmdcformat = 860;
constexpr OSType kMdccode = FourCC(".MDC");
constexpr SInt32 kMdcbreite = 1536, kMdchoehe = 988, kMdcpaare = 494, kMdcproreihe = 768;
constexpr SInt16 kMdcbeschaedigt = 122;  // list 400: damaged, only what could be read is shown

struct Mdcreihen {
    std::size_t g1, rb, g2;
};

Mdcreihen Reihenpaar(SInt32 i) {
    if (i < 492) {
        const std::size_t e = std::size_t(i % 6), q = 768 * std::size_t(i / 6);
        return {512 + 126976 * e + q, 512 + 62976 + 126976 * e + q, 512 + 755712 + 62976 * e + q};
    }
    const std::size_t v = 768 * std::size_t(i);
    return {512 + 755712 + v, 512 + 757248 + v, 512 + 759808 + v};
}

}  // namespace

Boolean Mdcauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec*) {
    if (!bild || !puffer || laenge <= 0) return false;
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    if (!(endung == "MDC")) return false;
    // Not even the first row pair: no MDC image.
    if (std::size_t(laenge) < Reihenpaar(0).g2 + kMdcproreihe) return false;
    Zaehler_starten(bild);
    bild->Bildbreite = kMdcbreite;
    bild->Bildhoehe = kMdchoehe;
    bild->Bildtiefe = 32;
    if (!Leerbildpuffermachen(bild, kMdcbreite, kMdchoehe, 32, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    const std::size_t n = std::size_t(laenge);
    bool vollstaendig = true;
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        for (SInt32 i = 0; i < kMdcpaare; ++i) {
            const Mdcreihen r = Reihenpaar(i);
            if (r.g1 + kMdcproreihe > n || r.rb + kMdcproreihe > n || r.g2 + kMdcproreihe > n) {
                vollstaendig = false;
                continue;
            }
            UInt8* z = Zeilenanfang(bild->Bildgworld, 2 * i);
            for (SInt32 j = 0; j < kMdcproreihe; ++j) {
                const std::size_t k = std::size_t(j) & ~std::size_t(1);
                UInt8* p = z + 8 * std::size_t(j);
                p[1] = d[r.rb + k], p[2] = d[r.g1 + std::size_t(j)], p[3] = d[r.rb + k + 1];
                p[5] = d[r.rb + k], p[6] = d[r.g2 + std::size_t(j)], p[7] = d[r.rb + k + 1];
            }
            std::memcpy(Zeilenanfang(bild->Bildgworld, 2 * i + 1), z, 4 * std::size_t(kMdcbreite));
        }
    }
    Stringholen(kStrmdcformat, bild->Formatname);
    bild->Formatcode = kMdccode;
    Zaehler_stoppen(bild);
    if (!vollstaendig) ALRTOK(kMdcbeschaedigt, dateiname, Str255(), modus);
    return true;
}
