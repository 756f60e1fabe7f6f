/*
 * Parses a block of '8BIM' entries and stores the recognised ones in an image record or an IPTC
 * record. Durchlaufen does the bounds checking and hands each entry to a callback; the two public
 * functions differ in that callback, which picks a handler by resource id. Handlers run in stored
 * order while the walk goes on, so what they stored remains if a later entry ends the walk. They
 * get views into the caller's block and must copy what they keep.
 */
#include "formats/core/PhotoshopResources.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "bridges/PrvProfileFiles.h"
#include "foundation/Alerts.h"
#include "codecs/Iptc.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"

namespace {

constexpr OSType kSignatur = 0x3842494D;  // '8BIM'
constexpr SInt16 kAufloesung = 1005;
constexpr SInt16 kIptc = 1028;
constexpr SInt16 kUrl = 1035;
constexpr SInt16 kIccprofil = 1039;
constexpr SInt16 kXmp = 1060;
// Both ends belong to the range: 2000 and 2999 are stored as paths, 3000 is ignored.
constexpr SInt16 kErsterpfad = 2000;
constexpr SInt16 kLetzterpfad = 2999;
constexpr SInt32 kXmpmindestgroesse = 100;  // smaller XMP resources are ignored

// One resource entry of the block, its data a view into the block.
struct Eintrag {
    SInt16 id = 0;
    Str255 name;
    std::span<const UInt8> daten;
};

// Walks the block and calls `tun` for each well-formed entry. A wrong
// signature, a negative size or data running past the end ends the walk.
template <typename Tun>
void Durchlaufen(const UInt8* daten, SInt32 laenge, Tun tun) {
    if (!daten || laenge <= 0) return;
    pv::bytes::ByteReader r(daten, std::size_t(laenge));
    while (r.ok() && r.remaining() > 0) {
        Eintrag e;
        const OSType signatur = r.fourcc();
        e.id = r.s16be();
        // The name: a length byte and its characters, padded to an even size.
        const std::size_t namenslaenge = r.has(1) ? r.span()[r.position()] : 0;
        // The length byte was only peeked at above, because this call moves past it. The sum below
        // counts that byte, so an empty name takes 2 bytes and a name of 3 characters takes 4.
        e.name = r.pstring255();
        if ((namenslaenge + 1) % 2 != 0) r.skip(1);
        const SInt32 groesse = r.s32be();
        // The sign is tested before the cast, since a negative size would turn into a huge
        // std::size_t.
        if (!r.ok() || signatur != kSignatur || groesse < 0 || std::size_t(groesse) > r.remaining()) return;
        e.daten = r.view(std::size_t(groesse));
        tun(e);
        // Odd data is padded as well, but the pad byte may be missing after the last entry.
        if (groesse % 2 != 0 && r.remaining() > 0) r.skip(1);
    }
}

// 16.16 fixed point: a stored 0x00480000 is 4718592, which divided by 65536 gives 72.0.
double Fixedwert(pv::bytes::ByteReader& r) { return double(r.fixed()) / 65536.0; }

// Needs 14 bytes and changes nothing if the data is shorter. Each axis is judged by its own unit,
// so one can be set while the other keeps its value.
void Aufloesungsetzen(Bildrec* bild, std::span<const UInt8> d) {
    pv::bytes::ByteReader r(d);
    const double x = Fixedwert(r);
    const SInt16 xeinheit = r.s16be();
    r.skip(2);  // width unit
    const double y = Fixedwert(r);
    const SInt16 yeinheit = r.s16be();
    if (!r.ok()) return;
    // Pixels per inch (1) and per centimetre (2) are both taken as stored.
    if (xeinheit == 1 || xeinheit == 2) bild->Aufloesungx = x;
    if (yeinheit == 1 || yeinheit == 2) bild->Aufloesungy = y;
}

void Urlsetzen(Handle& iptc, std::span<const UInt8> d) {
    if (!iptc && !Initiptchdl(iptc)) return;
    Iptcrec* rec = Iptcrecholen(iptc);
    if (!rec || d.empty()) return;
    Ptr neu = nullptr;
    SInt32 position = 0;
    Iptcstringholen(d.data(), position, SInt32(d.size()), neu, false);
    if (!neu) return;
    // The old URL goes only once a new string exists, so unusable data leaves it in place.
    if (rec->Url) DisposePtr(rec->Url);
    rec->Url = neu;
}

void Profilsetzen(Bildrec* bild, std::span<const UInt8> d) {
    // An active profile wins, so the first one saved is kept and later ones are skipped.
    if (bild->Farbprofilaktiv || d.empty()) return;
    // Works on a copy, so a failed save leaves the image's own spec as it was.
    FSSpec spec = bild->Farbprofilspec;
    spec.name.clear();
    if (PrvSaveProfileData(d.data(), SInt32(d.size()), spec) == noErr) {
        bild->Farbprofilspec = spec;
        bild->Farbprofilaktiv = true;
    }
}

void Xmpsetzen(Bildrec* bild, std::span<const UInt8> d) {
    // 100 bytes are still ignored, 101 are taken.
    if (d.size() <= std::size_t(kXmpmindestgroesse)) return;
    Handle h = NewHandle(Size(d.size()));
    if (!h) return;
    std::memcpy(*h, d.data(), d.size());
    // The old packet is released only after the new one is filled, so a failed allocation keeps
    // it. With several packets the last one wins.
    if (bild->Xmphdl) DisposeHandle(bild->Xmphdl);
    bild->Xmphdl = h;
}

void Pfadaufnehmen(Bildrec* bild, const Eintrag& e) {
    if (bild->Pfadanzahl < 0) bild->Pfadanzahl = 0;
    if (bild->Pfadanzahl < kPfademaxanzahl) {
        Pfadeintrag& p = bild->Pfade[bild->Pfadanzahl];
        p = Pfadeintrag{};
        const std::size_t n = std::size_t(e.name.length());
        // One byte more than the characters, for the length byte of the Pascal string: a name of 6
        // takes 7 bytes.
        p.name = NewHandle(Size(n + 1));
        if (p.name) std::memcpy(*p.name, e.name.data, n + 1);
        p.daten = NewHandle(Size(e.daten.size()));
        if (p.daten && !e.daten.empty()) std::memcpy(*p.daten, e.daten.data(), e.daten.size());
        p.groesse = SInt32(e.daten.size());
        p.id = e.id;
        ++bild->Pfadanzahl;
    }
    Diagnosezeileausgeben("[PV] Found PhotoShop path: " + e.name.str() + " total number of pathes " +
                          std::to_string(bild->Pfadanzahl));
}

}  // namespace

void Photoshopresourcedatenauswerten(Bildrec* bild, const UInt8* daten, SInt32 laenge, bool iptc, bool profil,
                                     bool xmp, SInt32 modus, const Str255& dateiname) {
    if (!bild) return;
    Durchlaufen(daten, laenge, [&](const Eintrag& e) {
        if (e.id == kAufloesung) {
            Aufloesungsetzen(bild, e.daten);
        } else if (e.id == kIptc && iptc) {
            const SInt32 zusammenfuehren = pv::prefs::Settings().Savealwaysconfirmoverwrite;
            Anpaauswerten(e.daten.data(), SInt32(e.daten.size()), bild->Iptcdaten, modus, dateiname, true, false,
                          zusammenfuehren);
        } else if (e.id == kUrl) {
            // Not tied to the iptc switch: a URL creates the IPTC record if the image has none
            // yet.
            Urlsetzen(bild->Iptcdaten, e.daten);
        } else if (e.id == kIccprofil && profil) {
            Profilsetzen(bild, e.daten);
        } else if (e.id == kXmp && xmp) {
            Xmpsetzen(bild, e.daten);
        } else if (e.id >= kErsterpfad && e.id <= kLetzterpfad) {
            Pfadaufnehmen(bild, e);
        }
    });
}

void PasPSAuswerten(const UInt8* daten, SInt32 laenge, Handle& iptc) {
    Durchlaufen(daten, laenge, [&](const Eintrag& e) {
        if (e.id == kIptc)
            PasANPAAuswerten(e.daten.data(), SInt32(e.daten.size()), iptc);
        else if (e.id == kUrl)
            Urlsetzen(iptc, e.daten);
    });
}
