// TIFF file surgery (see TiffSurgery.h). The file's bytes come from outside:
// the first directory is read through the directory walker, every offset and
// count is checked against the data before it is used, and a file whose
// directory cannot be read whole is refused rather than patched.

#include "formats/tiffjpeg/TiffSurgery.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bridges/PrvFiles.h"
#include "formats/core/IfdWalker.h"
#include "formats/tiffjpeg/CameraRawRecognition.h"
#include "formats/tiffjpeg/TiffBytes.h"
#include "formats/tiffjpeg/TiffFileReplace.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/FileNames.h"
#include "foundation/SmallUtilities.h"
#include "codecs/Iptc.h"
#include "metadata/IptcStorage.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"

namespace ifd = pv::formats::ifd;
using pv::bytes::ByteReader;
using pv::tiff::detail::Setze16;
using pv::tiff::detail::Setze32;

namespace {

constexpr UInt16 kTagbeschreibung = 270;
constexpr UInt16 kTagxmp = 700;
constexpr UInt16 kTagiptc = 33723;
constexpr UInt16 kTagphotoshop = 34377;
constexpr UInt16 kTagicc = 34675;
constexpr UInt16 kIptcressource = 1028;

constexpr OSType kAnpa = FourCC("ANPA");
constexpr SInt16 kAnpaid = 10000;

// Message: the file is not a TIFF file that can be changed (the file's name).
constexpr SInt16 kMeldungkeintiff = 628;


// The first directory of a TIFF file with all its entries.
struct Ifd0 {
    bool intel = true;
    ifd::Directory dir;
    std::vector<ifd::Entry> eintraege;
    UInt32 naechstes = 0;
};

// Reads the header and the whole first directory. BigTIFF (43) has 64-bit
// offsets and is not changed here.
bool Ifd0lesen(const std::vector<UInt8>& d, Ifd0& x) {
    if (!pv::tiff::detail::Tiffbytefolge(d, x.intel)) return false;
    ByteReader r(d.data(), d.size(), x.intel);
    r.skip(2);
    const UInt16 magic = r.u16();
    const UInt32 ifd0 = r.u32();
    if (!r.ok() || magic == 43 || ifd0 < 8) return false;
    if (!ifd::ReadDirectory(r, ifd0, x.dir) || x.dir.count == 0) return false;
    x.eintraege.clear();
    const bool ganz = ifd::ForEachEntry(r, x.dir, [&](const ifd::Entry& e) {
        x.eintraege.push_back(e);
        return true;
    });
    return ganz && ifd::NextOffset(r, x.dir, x.naechstes);
}

// Whether the entry's out-of-line values lie inside the data.
bool Wertepassen(const std::vector<UInt8>& d, const ifd::Entry& e) {
    return !e.Inline() && e.Size() <= d.size() && UInt64(e.field) <= d.size() - e.Size();
}

// Whether out-of-line values may be changed where they stand: they lie in
// the data and clear of the header and of the directory itself (a hostile
// offset could point there).
bool Aenderbar(const std::vector<UInt8>& d, const Ifd0& x, const ifd::Entry& e) {
    if (!Wertepassen(d, e) || e.field < 8) return false;
    const UInt64 anfang = e.field, ende = anfang + e.Size();
    const UInt64 vanfang = x.dir.offset, vende = x.dir.End() + 4;
    return ende <= vanfang || anfang >= vende;
}

// Appends bytes at an even offset and pads the file to even length again;
// the offset, or 0 when the file would grow past what 32-bit offsets and
// memory allow.
UInt32 Anhaengen(std::vector<UInt8>& d, std::span<const UInt8> daten) {
    const UInt64 ort = d.size() + (d.size() & 1);
    const UInt64 ende = ort + daten.size() + (daten.size() & 1);
    if (ende > UInt64(pv::tiff::detail::kGroesstedatei)) return 0;
    d.resize(std::size_t(ort), 0);
    d.insert(d.end(), daten.begin(), daten.end());
    d.resize(std::size_t(ende), 0);
    return UInt32(ort);
}

// Fills a 12-byte entry.
void Eintragsetzen(UInt8* e, UInt16 tag, UInt16 typ, UInt32 anzahl, const UInt8* feld, bool intel) {
    Setze16(e, tag, intel);
    Setze16(e + 2, typ, intel);
    Setze32(e + 4, anzahl, intel);
    std::memcpy(e + 8, feld, 4);
}

// The file's resolved FSSpec (an alias or link leads to its target).
FSSpec Aufloesen(const FSSpec& datei) {
    FSSpec ziel{};
    SInt32 ordner = 0;
    if (PrvResolveAliasFile(datei, ziel, ordner, 0) == noErr) return ziel;
    return datei;
}

// Reads the file, applies the change and replaces the file's contents when
// the change altered anything. Failures to read are reported.
template <typename Aenderung>
OSErr Dateiaendern(const FSSpec& datei, SInt32 modus, OSType typ, OSType creator, Aenderung&& aendern) {
    std::vector<UInt8> d;
    OSErr err = pv::tiff::detail::Dateiganzlesen(datei, d);
    if (err != noErr) {
        Systemalrtausfuehren(err, Str255(datei.name), modus);
        return err;
    }
    bool geaendert = false;
    err = aendern(d, geaendert);
    if (err == kTiffsurgerykeintiff) {
        ALRTOK(kMeldungkeintiff, Str255(datei.name), Str255(), modus);
        return err;
    }
    if (err != noErr) {
        Systemalrtausfuehren(err, Str255(datei.name), modus);
        return err;
    }
    if (!geaendert) return noErr;
    if (typ == 0 || creator == 0) {
        FInfo info{};
        if (FSpGetFInfo(&datei, &info) == noErr) {
            if (typ == 0) typ = info.fdType;
            if (creator == 0) creator = info.fdCreator;
        }
    }
    err = pv::tiff::detail::Inhaltersetzen(datei, d, typ ? typ : FourCC("TIFF"), creator ? creator : FourCC("????"));
    if (err != noErr) Systemalrtausfuehren(err, Str255(datei.name), modus);
    return err;
}

// The last position of the stream that starts at `start` and may reach to
// `ende`: behind its end-of-image marker when the markers can be followed
// there, else `ende`.
std::size_t Stromende(std::span<const UInt8> d, std::size_t start, std::size_t ende) {
    std::size_t p = start + 2;
    while (p + 1 < ende) {
        if (d[p] != 0xFF) return ende;
        while (p + 1 < ende && d[p + 1] == 0xFF) ++p;  // fill bytes
        if (p + 1 >= ende) return ende;
        const UInt8 m = d[p + 1];
        p += 2;
        if (m == 0xD9) return p;
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;  // markers without a length
        if (p + 2 > ende) return ende;
        const std::size_t laenge = std::size_t(d[p]) << 8 | d[p + 1];
        if (laenge < 2 || laenge > ende - p) return ende;
        p += laenge;
        if (m != 0xDA) continue;
        // Entropy-coded data up to the next marker that is neither a stuffed
        // zero nor a restart marker.
        while (p + 1 < ende && !(d[p] == 0xFF && d[p + 1] != 0 && !(d[p + 1] >= 0xD0 && d[p + 1] <= 0xD7))) ++p;
    }
    return ende;
}

// The next "JFIF" at or after `ab` that starts before the last three bytes.
std::size_t Jfifsuchen(std::span<const UInt8> d, std::size_t ab) {
    static constexpr UInt8 kJfif[4] = {'J', 'F', 'I', 'F'};
    if (d.size() < 4 || ab > d.size() - 4) return std::size_t(-1);
    const auto it = std::search(d.begin() + std::ptrdiff_t(ab), d.end(), std::begin(kJfif), std::end(kJfif));
    return it == d.end() ? std::size_t(-1) : std::size_t(it - d.begin());
}

// The nearest start-of-image marker before `vor` and not before `nicht`.
std::size_t Soisuchen(std::span<const UInt8> d, std::size_t vor, std::size_t nicht) {
    for (std::size_t p = vor; p >= nicht + 2 && p >= 2; --p)
        if (d[p - 2] == 0xFF && d[p - 1] == 0xD8) return p - 2;
    return std::size_t(-1);
}

}  // namespace

// ---- In memory

namespace pv::tiff::surgery {

OSErr Eintrageinfuegen(std::vector<UInt8>& datei, std::span<const UInt8> daten, UInt16 tag, UInt16 feldtyp,
                       bool anhaengen) {
    const UInt32 typgroesse = ifd::TypeSize(feldtyp);
    if (typgroesse == 0) return paramErr;
    std::vector<UInt8> d = datei;  // the original stays as it is until all went well
    Ifd0 x;
    if (!Ifd0lesen(d, x)) return kTiffsurgerykeintiff;
    const bool intel = x.intel;

    // Only one IPTC record: the copy among the Photoshop resources goes.
    if (tag == kTagiptc) {
        for (const ifd::Entry& e : x.eintraege) {
            if (e.tag != kTagphotoshop || !Aenderbar(d, x, e) || e.Size() > 0x7FFFFFFF) continue;
            const UInt32 groesse = ifd::TypeSize(e.type);
            SInt32 laenge = SInt32(e.Size());
            Tiffressourceentfernen(d.data() + e.field, laenge, kIptcressource);
            if (UInt64(laenge) == e.Size()) continue;
            const UInt32 anzahl = (UInt32(laenge) + groesse - 1) / groesse;
            std::fill(d.begin() + std::ptrdiff_t(e.field + UInt32(laenge)),
                      d.begin() + std::ptrdiff_t(e.field + e.Size()), UInt8(0));
            Setze32(d.data() + e.position + 4, anzahl, intel);
        }
    }

    // The data, padded to whole values of the field type.
    const UInt64 anzahl64 = (UInt64(daten.size()) + typgroesse - 1) / typgroesse;
    if (anzahl64 > 0xFFFFFFFFull) return memFullErr;
    const UInt32 anzahl = UInt32(anzahl64);
    std::vector<UInt8> werte(daten.begin(), daten.end());
    werte.resize(std::size_t(anzahl64 * typgroesse), 0);

    const ifd::Entry* alt = nullptr;
    for (const ifd::Entry& e : x.eintraege)
        if (e.tag == tag) alt = &e;

    // The value field: the values themselves when they take four bytes or
    // fewer, else their offset.
    UInt8 feld[4] = {0, 0, 0, 0};
    if (werte.size() <= 4) {
        std::copy(werte.begin(), werte.end(), feld);
    } else if (alt && !anhaengen && Aenderbar(d, x, *alt) && alt->Size() >= werte.size()) {
        // Over the old data; the rest of them is cleared.
        std::copy(werte.begin(), werte.end(), d.begin() + std::ptrdiff_t(alt->field));
        std::fill(d.begin() + std::ptrdiff_t(alt->field + werte.size()),
                  d.begin() + std::ptrdiff_t(alt->field + alt->Size()), UInt8(0));
        Setze32(feld, alt->field, intel);
    } else {
        const UInt32 ort = Anhaengen(d, werte);
        if (ort == 0) return memFullErr;
        Setze32(feld, ort, intel);
    }

    if (alt) {
        Eintragsetzen(d.data() + alt->position, tag, feldtyp, anzahl, feld, intel);
    } else {
        // A copy of the directory at the end with the new entry in ascending
        // tag order; it keeps the next-directory offset of the old one.
        if (x.dir.count >= 0xFFFF) return kTiffsurgerykeintiff;
        const std::size_t n = x.eintraege.size();
        std::vector<UInt8> verzeichnis(2 + 12 * (n + 1) + 4, 0);
        Setze16(verzeichnis.data(), UInt32(n + 1), intel);
        std::size_t ziel = 0;
        bool gesetzt = false;
        for (const ifd::Entry& e : x.eintraege) {
            if (!gesetzt && e.tag > tag) {
                Eintragsetzen(verzeichnis.data() + 2 + 12 * ziel++, tag, feldtyp, anzahl, feld, intel);
                gesetzt = true;
            }
            std::memcpy(verzeichnis.data() + 2 + 12 * ziel++, d.data() + e.position, 12);
        }
        if (!gesetzt) Eintragsetzen(verzeichnis.data() + 2 + 12 * ziel, tag, feldtyp, anzahl, feld, intel);
        Setze32(verzeichnis.data() + 2 + 12 * (n + 1), x.naechstes, intel);
        const UInt32 ort = Anhaengen(d, verzeichnis);
        if (ort == 0) return memFullErr;
        Setze32(d.data() + 4, ort, intel);
    }
    datei.swap(d);
    return noErr;
}

OSErr Eintragentfernen(std::vector<UInt8>& datei, UInt16 tag, bool& gefunden) {
    gefunden = false;
    Ifd0 x;
    if (!Ifd0lesen(datei, x)) return kTiffsurgerykeintiff;
    const ifd::Entry* weg = nullptr;
    for (const ifd::Entry& e : x.eintraege)
        if (e.tag == tag) weg = &e;
    if (!weg) return noErr;
    gefunden = true;
    // The entries behind it and the next-directory offset move forward by
    // one entry; the freed last twelve bytes are cleared.
    const std::size_t ende = std::size_t(x.dir.End()) + 4;
    UInt8* d = datei.data();
    std::memmove(d + weg->position, d + weg->position + 12, ende - weg->position - 12);
    std::memset(d + ende - 12, 0, 12);
    Setze16(d + x.dir.offset, x.dir.count - 1, x.intel);
    return noErr;
}

OSErr Reparieren(std::span<const UInt8> beschaedigt, std::span<const UInt8> intakt, std::vector<UInt8>& ergebnis) {
    ergebnis.clear();
    if (intakt.size() < 8 || !((intakt[0] == 'I' && intakt[1] == 'I') || (intakt[0] == 'M' && intakt[1] == 'M')))
        return -1;
    ByteReader r(intakt.data(), intakt.size(), intakt[0] == 'I');
    r.skip(4);
    const UInt32 a = r.u32();
    if (!r.ok() || a < 8 || a <= intakt.size() / 2 || a >= intakt.size()) return -2;
    if (beschaedigt.size() < intakt.size()) return -3;
    ergebnis.assign(intakt.begin(), intakt.end());
    std::copy(beschaedigt.begin() + 8, beschaedigt.begin() + a, ergebnis.begin() + 8);
    return noErr;
}

std::vector<std::pair<std::size_t, std::size_t>> Jpegstroeme(std::span<const UInt8> d) {
    std::vector<std::pair<std::size_t, std::size_t>> stroeme;
    constexpr std::size_t kKeine = std::size_t(-1);
    constexpr std::size_t kAbstand = 200;  // a "JFIF" this close to a start belongs to its stream
    std::size_t ab = 0;
    std::size_t frei = 0;  // where the previous stream ended: no stream starts before it
    while (ab < d.size()) {
        const std::size_t jfif = Jfifsuchen(d, ab);
        if (jfif == kKeine) break;
        const std::size_t start = Soisuchen(d, jfif, frei);
        if (start == kKeine) {
            // No start of image before it: not a stream of its own.
            ab = jfif + 4;
            continue;
        }
        std::size_t ende = d.size();
        if (start + kAbstand < d.size()) {
            const std::size_t weiter = Jfifsuchen(d, start + kAbstand);
            if (weiter != kKeine) {
                const std::size_t naechster = Soisuchen(d, weiter, start + kAbstand);
                if (naechster != kKeine) ende = naechster;
            }
        }
        stroeme.emplace_back(start, Stromende(d, start, ende) - start);
        frei = ende;
        ab = ende + 2;
    }
    return stroeme;
}

}  // namespace pv::tiff::surgery

// ---- Image resource blocks

void Tiffressourceentfernen(UInt8* block, SInt32& laenge, UInt16 id) {
    if (!block || laenge <= 0) return;
    ByteReader r(block, std::size_t(laenge), false);
    while (r.remaining() > 0) {
        const std::size_t anfang = r.position();
        const OSType typ = r.fourcc();
        const UInt16 nummer = r.u16be();
        const UInt8 namenslaenge = r.u8();
        r.skip(namenslaenge + ((namenslaenge + 1) & 1));  // the name with its length byte padded to even
        const UInt32 groesse = r.u32be();
        if (!r.ok() || typ != FourCC("8BIM") || groesse > 0x7FFFFFFF || groesse > r.remaining()) return;
        const std::size_t gepolstert = std::min<std::size_t>(groesse + (groesse & 1), r.remaining());
        r.skip(gepolstert);
        if (nummer == id) {
            const std::size_t ende = r.position();
            std::memmove(block + anfang, block + ende, std::size_t(laenge) - ende);
            laenge -= SInt32(ende - anfang);
            return;
        }
    }
}

// ---- Files

OSErr Tiffeintrageinfuegen(const FSSpec& datei, const void* daten, SInt32 laenge, UInt16 tag, UInt16 feldtyp,
                           SInt32 modus) {
    if (!daten || laenge < 0) return paramErr;
    const std::span<const UInt8> werte(static_cast<const UInt8*>(daten), std::size_t(laenge));
    return Dateiaendern(datei, modus, 0, 0, [&](std::vector<UInt8>& d, bool& geaendert) {
        geaendert = true;
        return pv::tiff::surgery::Eintrageinfuegen(d, werte, tag, feldtyp, false);
    });
}

OSErr Tiffeintragentfernen(const FSSpec& datei, UInt16 tag, SInt32 modus) {
    return Dateiaendern(datei, modus, 0, 0, [&](std::vector<UInt8>& d, bool& geaendert) {
        return pv::tiff::surgery::Eintragentfernen(d, tag, geaendert);
    });
}

OSErr Insertprofilintotif(const FSSpec& datei, const void* profil, SInt32 laenge, SInt32 modus, OSType typ,
                          OSType creator) {
    if (!profil || laenge <= 0) return paramErr;
    const std::span<const UInt8> werte(static_cast<const UInt8*>(profil), std::size_t(laenge));
    return Dateiaendern(Aufloesen(datei), modus, typ, creator, [&](std::vector<UInt8>& d, bool& geaendert) {
        geaendert = true;
        return pv::tiff::surgery::Eintrageinfuegen(d, werte, kTagicc, ifd::kUndefined, true);
    });
}

OSErr Iptcintiffeinfuegen(const FSSpec& quelle, Handle iptc, Handle xmp, bool rawtest) {
    const FSSpec datei = Aufloesen(quelle);
    if (rawtest) {
        Str255 name(datei.name), endung;
        Nameextensionsplitten(name, endung);
        std::string gross = endung.str();
        for (char& c : gross)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (gross != "DNG" && Extensionindicatesadcrawfile(Str255(gross)))
            return Iptcaddanparesource(datei, iptc, false, false, 0);
    }

    // All changes go into one rewrite of the file.
    Handle iim = iptc ? Iptcrecorderzeugen(iptc) : nullptr;
    OSErr err = Dateiaendern(datei, 0, 0, 0, [&](std::vector<UInt8>& d, bool& geaendert) {
        OSErr status = noErr;
        if (iim && GetHandleSize(iim) > 0) {
            HLock(iim);
            status = pv::tiff::surgery::Eintrageinfuegen(
                d, std::span<const UInt8>(reinterpret_cast<const UInt8*>(*iim), std::size_t(GetHandleSize(iim))),
                kTagiptc, ifd::kByte, false);
            HUnlock(iim);
            geaendert = status == noErr;
        }
        if (status == noErr && xmp && GetHandleSize(xmp) > 0) {
            HLock(xmp);
            status = pv::tiff::surgery::Eintrageinfuegen(
                d, std::span<const UInt8>(reinterpret_cast<const UInt8*>(*xmp), std::size_t(GetHandleSize(xmp))),
                kTagxmp, ifd::kByte, false);
            HUnlock(xmp);
            geaendert = geaendert || status == noErr;
        }
        if (status == noErr) {
            bool entfernt = false;
            status = pv::tiff::surgery::Eintragentfernen(d, kTagbeschreibung, entfernt);
            geaendert = geaendert || entfernt;
        }
        return status;
    });
    if (iim) DisposeHandle(iim);

    // The record now lives in the file: its copy in the resource fork goes.
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum ref = FSpOpenResFile(&datei, fsRdWrPerm);
    if (ref != kResFileNotOpened) {
        UseResFile(ref);
        Resourceloeschen(kAnpa, kAnpaid);
        CloseResFile(ref);
    }
    UseResFile(vorher);
    return err;
}

OSErr Repairtiff(const FSSpec& quelle, const FSSpec& ziel, const FSSpec& referenz) {
    std::vector<UInt8> beschaedigt, intakt;
    OSErr err = pv::tiff::detail::Dateiganzlesen(quelle, beschaedigt);
    if (err == noErr) err = pv::tiff::detail::Dateiganzlesen(referenz, intakt);
    if (err != noErr) return err;
    std::vector<UInt8> ergebnis;
    err = pv::tiff::surgery::Reparieren(beschaedigt, intakt, ergebnis);
    if (err != noErr) return err;
    FSSpec datei = ziel;
    if (datei.name.empty()) datei.name = quelle.name;
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(datei, FourCC("????"), FourCC("TIFF"), ref, false, 1)) return ioErr;
    if (!Blockschreiben(ref, SInt32(ergebnis.size()), ergebnis.data(), 1)) {
        pv::io::AbandonFile(ref);
        return ioErr;
    }
    return Dateischliessen(ref);
}

OSErr Splitjpegstream(const FSSpec& quelle, const FSSpec& ziel, std::vector<std::string>* behalten) {
    std::vector<UInt8> d;
    OSErr err = pv::tiff::detail::Dateiganzlesen(quelle, d);
    if (err != noErr) return err;
    // The base of the names: the target's (else the source's) name as it is
    // on the disk (a name Mac Roman cannot hold is known by a stand-in),
    // without its extension, cut to 25 characters; the files go into the
    // target's folder.
    const std::string basis = Namensstamm(Ganzername(ziel.name.empty() ? quelle.name : ziel.name), 25);
    std::string ordner;
    if (pv::files::DirIDToPath(ziel.parID, ordner) != noErr) return dirNFErr;
    const auto stroeme = pv::tiff::surgery::Jpegstroeme(d);
    if (stroeme.empty()) return -1;
    SInt32 zaehler = 0;
    for (const auto& [start, laenge] : stroeme) {
        ++zaehler;
        FSSpec datei{};
        const std::string name = basis + "_" + std::to_string(zaehler) + ".JPG";
        const OSErr s = pv::files::PathToSpec(ordner + "/" + name, datei);
        // Each stream makes a new file: a file of that name (an earlier
        // split, or one of the user's) stays, and the stream is passed over;
        // the caller is told which.
        if (s == noErr) {
            if (behalten) behalten->push_back(name);
            continue;
        }
        if (s != fnfErr) {
            err = s;
            continue;
        }
        SInt16 ref = 0;
        if (!Dateianlegenundoeffnen(datei, FourCC("????"), FourCC("JPEG"), ref, false, 1)) {
            err = ioErr;
            continue;
        }
        if (!Blockschreiben(ref, SInt32(laenge), d.data() + start, 1)) {
            pv::io::AbandonFile(ref);
            err = ioErr;
            continue;
        }
        err = Dateischliessen(ref);
    }
    return err;
}
