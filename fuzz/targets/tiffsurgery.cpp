// Fuzz target for the TIFF file surgery on bytes: the input is a whole file.
// A block is put into its first directory as a new tag, over an existing tag
// and at the end (the profile rule), a tag is taken out, the input is split
// into its JPEG streams, repaired from its own second half and walked as an
// image resource block. Every change that succeeds must leave a first
// directory that reads back whole and holds the data put in.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/core/IfdWalker.h"
#include "formats/tiffjpeg/TiffSurgery.h"
#include "targets/Targets.h"
#include "targets/Check.h"

namespace {

namespace ifd = pv::formats::ifd;

using pv::fuzz::Check;

// The values of the tag's last entry in IFD0 equal the data.
void TiffsurgeryPruefen(const std::vector<UInt8>& d, UInt16 tag, const std::vector<UInt8>& daten) {
    pv::bytes::ByteReader r(d.data(), d.size(), d.size() > 0 && d[0] == 'I');
    r.skip(4);
    ifd::Directory dir;
    Check(ifd::ReadDirectory(r, r.u32(), dir));
    ifd::Entry gefunden;
    bool da = false;
    Check(ifd::ForEachEntry(r, dir, [&](const ifd::Entry& e) {
        if (e.tag == tag) {
            gefunden = e;
            da = true;
        }
        return true;
    }));
    UInt32 naechstes = 0;
    Check(ifd::NextOffset(r, dir, naechstes));
    Check(da && gefunden.Size() >= daten.size());
    pv::bytes::ByteReader werte = ifd::Values(r, gefunden);
    Check(werte.ok());
    const auto bytes = werte.view(daten.size());
    Check(werte.ok() && std::equal(bytes.begin(), bytes.end(), daten.begin()));
}

}  // namespace

int PvFuzzTiffSurgery(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const std::vector<UInt8> eingabe(data, data + size);
    const std::vector<UInt8> kurz = {'a', 'b', 'c'};
    std::vector<UInt8> lang(200 + size % 300);
    for (std::size_t i = 0; i < lang.size(); ++i) lang[i] = UInt8(i * 7);

    struct Fall {
        UInt16 tag, typ;
        const std::vector<UInt8>* daten;
        bool anhaengen;
    };
    const Fall faelle[] = {
        {33723, 1, &lang, false}, {700, 1, &kurz, false}, {34675, 7, &lang, true}, {256, 4, &kurz, false},
        {34377, 7, &lang, false},
    };
    for (const Fall& f : faelle) {
        std::vector<UInt8> d = eingabe;
        if (pv::tiff::surgery::Eintrageinfuegen(d, *f.daten, f.tag, f.typ, f.anhaengen) == noErr)
            TiffsurgeryPruefen(d, f.tag, *f.daten);
        else
            Check(d == eingabe);
    }
    {
        std::vector<UInt8> d = eingabe;
        bool gefunden = false;
        if (pv::tiff::surgery::Eintragentfernen(d, 273, gefunden) == noErr) Check(d.size() == eingabe.size());
        if (!gefunden) Check(d == eingabe);
    }
    for (const auto& [start, laenge] : pv::tiff::surgery::Jpegstroeme(eingabe))
        Check(start < size && laenge <= size - start && laenge >= 2);
    {
        std::vector<UInt8> ergebnis;
        const std::span<const UInt8> alles(eingabe);
        if (pv::tiff::surgery::Reparieren(alles, alles.subspan(size / 2), ergebnis) == noErr)
            Check(ergebnis.size() == size - size / 2);
    }
    {
        std::vector<UInt8> block = eingabe;
        SInt32 laenge = SInt32(block.size());
        Tiffressourceentfernen(block.data(), laenge, 1028);
        Check(laenge >= 0 && std::size_t(laenge) <= size);
    }
    return 0;
}
