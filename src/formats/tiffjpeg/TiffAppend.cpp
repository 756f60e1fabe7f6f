// Appending the single page of one TIFF file to another TIFF file of the
// same byte order: the target gains one page.
//
// Both files are read whole. The joined file is the target's bytes, one pad
// byte when their length is odd, then the source's bytes without its 8-byte
// header; a source offset x becomes (target length rounded up to even) +
// x - 8. The target's last directory is linked to the appended one, and every
// offset of the appended directory is rebased: the values that do not fit the
// value field, the StripOffsets (and TileOffsets) value and the elements of
// their arrays, and so are the directories it points at (EXIF, GPS,
// interoperability) with their values. The joined file is written beside the target, read back and
// then exchanged with it (TiffFileReplace.h), so the target keeps its old
// contents until the new file is complete; any failure leaves it byte for
// byte as it was.
//
// Both files come from outside: every offset, count and directory read is
// checked against the data, and the target's directory chain is followed at
// most kMaxverzeichnisse steps.

#include <algorithm>
#include <cstring>
#include <vector>

#include "bridges/PrvFiles.h"
#include "formats/tiffjpeg/TiffBytes.h"
#include "formats/tiffjpeg/TiffFileReplace.h"
#include "formats/tiffjpeg/TiffWriterDetail.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/MemoryBlocks.h"
#include "platform/memory/MacMemory.h"

using pv::tiff::detail::Setze16;
using pv::tiff::detail::Setze32;

namespace {

// Messages: files of different byte order; a file that is not a TIFF file
// whose page can be appended (the file's name).
constexpr SInt16 kMeldungbytefolge = 174;
constexpr SInt16 kMeldungkeintiff = 361;

constexpr SInt32 kMaxverzeichnisse = 10000;
constexpr SInt64 kHoechstgroesse = 0x7FFF0000;

constexpr UInt16 kTagstripoffsets = 273;
constexpr UInt16 kTagtileoffsets = 324;

constexpr SInt32 kTypgroesse[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
SInt32 Typgroesse(UInt16 typ) { return typ < 13 ? kTypgroesse[typ] : 0; }

UInt32 TiffAppendLies16(const UInt8* p, bool intel) {
    return intel ? UInt32(p[0]) | UInt32(p[1]) << 8 : UInt32(p[0]) << 8 | UInt32(p[1]);
}
UInt32 TiffAppendLies32(const UInt8* p, bool intel) {
    return intel ? UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24
                 : UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | UInt32(p[3]);
}

// A whole file read into memory.
bool Dateilesen(const FSSpec& spec, std::vector<UInt8>& daten, SInt32 modus) {
    SInt16 ref = 0;
    if (!Dateioeffnen(spec, ref, modus)) return false;
    SInt32 laenge = 0;
    OSErr status = GetEOF(ref, &laenge);
    if (status == noErr && (laenge < 0 || laenge > kHoechstgroesse)) status = memFullErr;
    if (status != noErr) {
        FSClose(ref);
        Systemalrtausfuehren(status, Str255(spec.name), modus);
        return false;
    }
    // The allocation goes through the memory layer so that a shortage shows
    // its alert.
    Ptr probe = nullptr;
    if (!Speicherptrholen(probe, std::max<SInt32>(laenge, 1), 0, modus == 1 || modus == 2 ? modus : 0)) {
        FSClose(ref);
        return false;
    }
    DisposePtr(probe);
    daten.assign(std::size_t(laenge), 0);
    const bool ok = laenge == 0 || Blocklesen(ref, laenge, daten.data(), modus);
    FSClose(ref);
    return ok;
}

bool Tiffkopf(const std::vector<UInt8>& d, bool& intel) {
    return pv::tiff::detail::Tiffbytefolge(d, intel) && TiffAppendLies16(d.data() + 2, intel) == 42;
}

// Whether a directory of n entries at `pos` (count, entries, next offset)
// lies inside `laenge` bytes.
bool Verzeichnispasst(SInt64 pos, SInt64 laenge, const UInt8* d, bool intel, SInt32& anzahl) {
    if (pos < 8 || pos + 2 > laenge) return false;
    anzahl = SInt32(TiffAppendLies16(d + pos, intel));
    return pos + 2 + 12 * SInt64(anzahl) + 4 <= laenge;
}

// Rebases the offsets of the appended directory. `basis` is where the
// source's byte 8 now stands; `quelllaenge` the source's length.
// Directories a directory points at (EXIF, GPS, the EXIF directory's
// interoperability directory, a single sub-image): moved with the page,
// their offsets rebased as the page's own. Maker notes, whose offsets are
// the maker's business, move unchanged.
bool Unterverzeichnistag(UInt16 tag) { return tag == 34665 || tag == 34853 || tag == 40965 || tag == 330; }
constexpr SInt32 kUnterverzeichnistiefe = 4;

bool Verzeichnisumsetzen(std::vector<UInt8>& block, SInt64 basis, SInt64 quelllaenge, UInt32 ifd, bool intel,
                         SInt32 tiefe = 0) {
    UInt8* d = block.data();
    const SInt64 gesamt = SInt64(block.size());
    auto Neu = [&](UInt32 x, UInt32& neu) {
        if (x < 8 || SInt64(x) > quelllaenge) return false;
        neu = UInt32(basis + x - 8);
        return true;
    };
    const SInt64 pos = basis + ifd - 8;
    SInt32 anzahl = 0;
    if (!Verzeichnispasst(pos, gesamt, d, intel, anzahl)) return false;
    for (SInt32 i = 0; i < anzahl; ++i) {
        UInt8* e = d + pos + 2 + 12 * SInt64(i);
        const UInt16 tag = UInt16(TiffAppendLies16(e, intel));
        const UInt16 typ = UInt16(TiffAppendLies16(e + 2, intel));
        const UInt32 anz = TiffAppendLies32(e + 4, intel);
        UInt8* feld = e + 8;
        if (Unterverzeichnistag(tag) && anz == 1 && (typ == 4 || typ == 13)) {
            // The directory's offset, and the directory itself.
            const UInt32 alt = TiffAppendLies32(feld, intel);
            UInt32 neu = 0;
            if (!Neu(alt, neu)) return false;
            Setze32(feld, neu, intel);
            if (tiefe >= kUnterverzeichnistiefe ||
                !Verzeichnisumsetzen(block, basis, quelllaenge, alt, intel, tiefe + 1))
                return false;
            continue;
        }
        const SInt32 groesse = Typgroesse(typ);
        if (groesse == 0) continue;  // an unknown type: nothing known to rebase
        const SInt64 laenge = SInt64(anz) * groesse;
        const bool offsets = tag == kTagstripoffsets || tag == kTagtileoffsets;
        if (offsets && (groesse == 2 || groesse == 4)) {
            // The offsets themselves, inline or in their array.
            UInt8* werte = feld;
            if (laenge > 4) {
                UInt32 array = 0;
                if (!Neu(TiffAppendLies32(feld, intel), array) || SInt64(array) + laenge > gesamt) return false;
                Setze32(feld, array, intel);
                werte = d + array;
            }
            for (UInt32 k = 0; k < anz; ++k) {
                UInt8* w = werte + SInt64(k) * groesse;
                UInt32 neu = 0;
                if (!Neu(groesse == 2 ? TiffAppendLies16(w, intel) : TiffAppendLies32(w, intel), neu)) return false;
                if (groesse == 2) {
                    if (neu > 0xFFFF) return false;
                    Setze16(w, neu, intel);
                } else {
                    Setze32(w, neu, intel);
                }
            }
            continue;
        }
        if (laenge > 4) {
            UInt32 neu = 0;
            if (!Neu(TiffAppendLies32(feld, intel), neu)) return false;
            Setze32(feld, neu, intel);
        }
    }
    return true;
}

}  // namespace

namespace pv::tiff::detail {

bool Tiffanfuegenmitergebnis(const FSSpec& quelle, const FSSpec& ziel, SInt32 modus, bool loeschen) {
    std::vector<UInt8> zieldaten, quelldaten;
    if (!Dateilesen(ziel, zieldaten, modus)) return false;
    if (!Dateilesen(quelle, quelldaten, modus)) return false;
    bool zielintel = true, quellintel = true;
    if (!Tiffkopf(zieldaten, zielintel)) {
        ALRTOK(kMeldungkeintiff, Str255(ziel.name), Str255(), modus);
        return false;
    }
    if (!Tiffkopf(quelldaten, quellintel)) {
        ALRTOK(kMeldungkeintiff, Str255(quelle.name), Str255(), modus);
        return false;
    }
    if (zielintel != quellintel) {
        ALRTOK(kMeldungbytefolge, Str255(quelle.name), Str255(ziel.name), modus);
        return false;
    }
    const bool intel = zielintel;
    const SInt64 ziellaenge = SInt64(zieldaten.size());
    const SInt64 quelllaenge = SInt64(quelldaten.size());
    const SInt64 basis = ziellaenge + ziellaenge % 2;
    const SInt64 gesamt = basis + quelllaenge - 8;
    if (gesamt > kHoechstgroesse) {
        Systemalrtausfuehren(memFullErr, Str255(ziel.name), modus);
        return false;
    }
    Ptr probe = nullptr;
    if (!Speicherptrholen(probe, SInt32(gesamt), 0, modus == 1 || modus == 2 ? modus : 0)) return false;
    DisposePtr(probe);

    // The source's first directory must lie inside it.
    const UInt32 quellifd = TiffAppendLies32(quelldaten.data() + 4, intel);
    SInt32 anzahl = 0;
    if (!Verzeichnispasst(quellifd, quelllaenge, quelldaten.data(), intel, anzahl)) {
        ALRTOK(kMeldungkeintiff, Str255(quelle.name), Str255(), modus);
        return false;
    }

    std::vector<UInt8> block(std::size_t(gesamt), 0);
    std::memcpy(block.data(), zieldaten.data(), zieldaten.size());
    std::memcpy(block.data() + basis, quelldaten.data() + 8, std::size_t(quelllaenge - 8));
    zieldaten.clear();
    zieldaten.shrink_to_fit();

    // Link the target's last directory to the appended one.
    bool verbunden = false;
    {
        const UInt8* d = block.data();
        SInt64 pos = TiffAppendLies32(d + 4, intel);
        for (SInt32 schritt = 0; schritt < kMaxverzeichnisse; ++schritt) {
            SInt32 n = 0;
            if (!Verzeichnispasst(pos, ziellaenge, d, intel, n)) break;
            const SInt64 naechstesfeld = pos + 2 + 12 * SInt64(n);
            const UInt32 naechstes = TiffAppendLies32(d + naechstesfeld, intel);
            if (naechstes == 0) {
                Setze32(block.data() + naechstesfeld, UInt32(basis + quellifd - 8), intel);
                verbunden = true;
                break;
            }
            if (naechstes > ziellaenge) break;
            pos = naechstes;
        }
    }
    if (!verbunden || !Verzeichnisumsetzen(block, basis, quelllaenge, quellifd, intel)) {
        ALRTOK(kMeldungkeintiff, Str255(verbunden ? quelle.name : ziel.name), Str255(), modus);
        return false;
    }

    // The joined file is written beside the target, checked and exchanged
    // with it only when complete; the target keeps its name, Finder
    // information and resource fork.
    FInfo info{};
    OSType creator = FourCC("PXVN"), typ = FourCC("TIFF");
    if (FSpGetFInfo(&ziel, &info) == noErr) {
        creator = info.fdCreator;
        typ = info.fdType;
    }
    const OSErr status = Inhaltersetzen(ziel, block, typ, creator);
    if (status != noErr) {
        Systemalrtausfuehren(status, Str255(ziel.name), modus);
        return false;
    }
    if (loeschen) PrvDeleteFile(quelle);
    return true;
}

}  // namespace pv::tiff::detail

void Tiffanfuegen(const FSSpec& quelle, const FSSpec& ziel, SInt32 modus, bool loeschen) {
    pv::tiff::detail::Tiffanfuegenmitergebnis(quelle, ziel, modus, loeschen);
}
