// TIFF images inside other files.
//
// IXV files (recognised by their extension) hold one or more complete
// little-endian TIFF files one after another; each starts with the bytes
// 49 49 2A 00 08 00 and counts as one page, and its offsets count from its
// own first byte. Headers are searched below the file's last 512 bytes; after
// a header the search resumes 512 bytes further on, and at most 100 are kept.
//
// AFP files (any other extension) carry one TIFF after a 24-byte header.
//
// The chosen TIFF is handed to the TIFF reader in a block of its own (with
// the zero tail every reader may rely on); the caller's block stays the
// caller's.
#include <cstring>
#include <vector>

#include "bridges/PrvMemory.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Messages.h"
#include "foundation/SmallUtilities.h"
#include "foundation/Strings.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrafpformat = 565;
constexpr SInt16 kStrixvformat = 1194;
constexpr OSType kAfpcode = FourCC("AFP ");
constexpr std::size_t kIxvabstand = 512;
constexpr std::size_t kIxvhoechstens = 100;
constexpr std::size_t kAfpkopf = 24;
constexpr std::size_t kLeserauslauf = 8192;  // the zero tail after every reader's data

constexpr UInt8 kIxvkopf[6] = {0x49, 0x49, 0x2A, 0x00, 0x08, 0x00};

// The embedded TIFF from `von` to the end, read by the TIFF reader.
Boolean Eingebettetlesen(Bildrec* bild, const UInt8* daten, std::size_t von, std::size_t laenge, FSSpec& datei,
                         SInt32 modus, Prozentdialogrec* prozent, bool vorschau, SInt32 maxbreite, SInt32 maxhoehe,
                         Seitenanforderung* seite, bool& abgebrochen) {
    const std::size_t teil = laenge - von;
    Ptr block = NewPtrClear(Size(teil + kLeserauslauf));
    if (!block) return false;
    std::memcpy(block, daten + von, teil);
    const Boolean ok = Tiff_auspacken(bild, block, SInt32(teil), datei, modus, prozent, vorschau, maxbreite, maxhoehe,
                                      seite, abgebrochen, nullptr);
    // The TIFF reader may have replaced the block through the variable.
    if (block) PrvDisposePtr(&block);
    return ok;
}

}  // namespace

namespace pv::containers {

// Positions of the IXV headers in the data (at most 100).
std::vector<std::size_t> Ixvkoepfe(const UInt8* daten, std::size_t laenge) {
    std::vector<std::size_t> koepfe;
    if (laenge <= kIxvabstand) return koepfe;
    const std::size_t grenze = laenge - kIxvabstand;
    for (std::size_t p = 0; p < grenze && koepfe.size() < kIxvhoechstens;) {
        if (std::memcmp(daten + p, kIxvkopf, sizeof kIxvkopf) == 0) {
            koepfe.push_back(p);
            p += kIxvabstand;
        } else {
            ++p;
        }
    }
    return koepfe;
}

}  // namespace pv::containers

Boolean Afp_auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                      bool vorschau, SInt32 maxbreite, SInt32 maxhoehe, Seitenanforderung* seite, bool& abgebrochen) {
    if (!bild || !puffer || laenge <= 0) return false;
    const auto* daten = reinterpret_cast<const UInt8*>(puffer);
    const std::size_t n = std::size_t(laenge);
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    if (endung == "IXV") {
        const std::vector<std::size_t> koepfe = pv::containers::Ixvkoepfe(daten, n);
        if (koepfe.empty()) return false;
        SInt32 index = 0;
        if (koepfe.size() > 1) {
            index = SeitenNummerHolen(SInt32(koepfe.size()), modus, seite);
            if (index < 0) index = 0;
            if (index >= SInt32(koepfe.size())) index = SInt32(koepfe.size()) - 1;
        }
        const Boolean ok = Eingebettetlesen(bild, daten, koepfe[std::size_t(index)], n, datei, modus, prozent, vorschau,
                                            maxbreite, maxhoehe, seite, abgebrochen);
        if (ok && koepfe.size() > 1) {
            bild->Seitenanzahl = SInt32(koepfe.size());
            bild->Seitenindex = index;
        }
        Stringholen(kStrixvformat, bild->Formatname);
        return ok;
    }
    if (n <= kAfpkopf + 8) return false;
    const bool intel = daten[kAfpkopf] == 'I' && daten[kAfpkopf + 1] == 'I';
    const bool motorola = daten[kAfpkopf] == 'M' && daten[kAfpkopf + 1] == 'M';
    if (!intel && !motorola) return false;
    const Boolean ok = Eingebettetlesen(bild, daten, kAfpkopf, n, datei, modus, prozent, vorschau, maxbreite, maxhoehe,
                                        seite, abgebrochen);
    Stringholen(kStrafpformat, bild->Formatname);
    bild->Formatcode = kAfpcode;
    return ok;
}
