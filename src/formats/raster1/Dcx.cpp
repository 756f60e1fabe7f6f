// The DCX reader: the magic 0x3ADE68B1, then little-endian offsets of PCX
// pages up to an offset of 0 (at most 1,023); every offset must lie inside
// the file and point at a PCX manufacturer byte 10. The page counter picks
// the page, which the PCX reader reads.
#include <algorithm>
#include <vector>

#include "formats/raster1/Raster1Readers.h"
#include "foundation/Messages.h"
#include "foundation/SmallUtilities.h"
#include "platform/bytes/ByteReader.h"
#include "records/Bildrec.h"

namespace {

constexpr UInt32 kDcxmagic = 0x3ADE68B1;
constexpr SInt16 kStrdcx = 358;
constexpr SInt32 kDcxhoechstseiten = 1023;

}  // namespace

Boolean Dcxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     Seitenanforderung* seite, bool& abgebrochen) {
    if (!bild || !puffer || laenge < 8) return false;
    pv::bytes::ByteReader r(puffer, std::size_t(laenge), true);
    if (r.u32() != kDcxmagic) return false;
    std::vector<UInt32> seiten;
    const UInt8* d = reinterpret_cast<const UInt8*>(puffer);
    while (r.has(4) && SInt32(seiten.size()) < kDcxhoechstseiten) {
        const UInt32 o = r.u32();
        if (o == 0) break;
        if (o >= UInt32(laenge) || d[o] != 10) return false;
        seiten.push_back(o);
    }
    if (seiten.empty()) return false;
    const SInt32 anzahl = SInt32(seiten.size());
    const SInt32 nummer = std::clamp(SeitenNummerHolen(anzahl, modus, seite), 0, anzahl - 1);
    const UInt32 o = seiten[std::size_t(nummer)];
    if (!F_pcxauspacken(bild, puffer + o, laenge - SInt32(o), modus, prozent, abgebrochen)) return false;
    Stringholen(kStrdcx, bild->Formatname);
    bild->Formatcode = FourCC("DCXx");
    bild->Seitenanzahl = anzahl;
    bild->Seitenindex = nummer;
    return true;
}
