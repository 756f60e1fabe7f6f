// Images from resource forks. Every resource's bytes are read through the
// byte reader: the icon layouts are checked against the resource's size
// before a buffer is made, so a short or damaged resource is refused and
// never read past its end.
#include "fileio/ResourceImages.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMemory.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/NotAvailable.h"
#include "foundation/Offscreen.h"
#include "foundation/Palettes.h"
#include "foundation/SmallUtilities.h"
#include "foundation/UpperCalls.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "windows/NewImage.h"
#include "windows/PictureRendering.h"

namespace pv::resimages {
namespace {

using pv::bytes::ByteReader;

// Values as read, not yet checked: inverted bounds give a negative width or height, so callers
// test both before use.
struct Bitmapkopf {
    SInt32 zeilenbytes = 0;
    SInt32 breite = 0;
    SInt32 hoehe = 0;
};

// Row bytes (15 bits) and bounds of a bitmap or pixel map at the reader's
// position (after its base address).
Bitmapkopf Kopflesen(ByteReader& r) {
    Bitmapkopf k;
    // The top bit marks a pixel map and is not part of the length: 0x8010 gives 16 bytes a row.
    k.zeilenbytes = r.u16be() & 0x7FFF;
    // Stored as top, left, bottom, right. Declarators of one declaration are evaluated in order,
    // so the four reads follow the stream.
    const SInt32 oben = r.s16be(), links = r.s16be(), unten = r.s16be(), rechts = r.s16be();
    k.breite = rechts - links;
    k.hoehe = unten - oben;
    return k;
}

// Passing this test also keeps the later narrowing of the depth to SInt16 lossless.
bool Tiefeerlaubt(SInt32 tiefe) {
    return tiefe == 1 || tiefe == 2 || tiefe == 4 || tiefe == 8 || tiefe == 16 || tiefe == 32;
}

// The pixel buffer with its colour table; rows copied from `daten`
// (`zeilenbytes` apart, each at least as long as a row of the buffer).
OSErr Pixelbauen(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt16 tiefe, std::span<const UInt8> daten,
                 SInt32 zeilenbytes) {
    GWorldPtr gw = nullptr;
    CTabHandle ctab = nullptr;
    // The palette goes in here, so callers must have filled Bildpalette before calling.
    const SInt32 status = Prvnewgworldandctab(&gw, breite, hoehe, tiefe, bild->Bildpalette, &ctab);
    // A zero status without a buffer is reported as memFullErr, so noErr means that the buffer
    // exists.
    if (status != noErr || !gw) {
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&ctab);
        return OSErr(status != noErr ? status : memFullErr);
    }
    // Bytes of pixels in a row without padding, rounded up: 10 pixels of 1 bit give (10 + 7) / 8 =
    // 2.
    const std::size_t zeile = (std::size_t(breite) * std::size_t(tiefe) + 7) / 8;
    PrvLockGWorld(gw);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const std::size_t ziel = std::size_t(PrvGetRowBytes(gw));
    // Copied row by row because the resource and the buffer may pad their rows differently.
    // `daten` must hold `hoehe` rows of `zeilenbytes`; callers take a view of that size first.
    for (SInt32 y = 0; y < hoehe; ++y)
        std::memcpy(basis + std::size_t(y) * ziel, daten.data() + std::size_t(y) * std::size_t(zeilenbytes), zeile);
    PrvUnlockGWorld(gw);
    // The record becomes owner once all rows are in. Earlier values of these fields are
    // overwritten, not freed, so the record should arrive without pixels.
    bild->Bildgworld = gw;
    bild->Bildfarbtabelle = ctab;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = tiefe;
    return noErr;
}

// The alpha channel from a one-bit mask (set bits opaque): the image's
// 8-bit channel, black opaque. A channel that cannot be made is left out.
void Alphaausmaske(Bildrec* bild, std::span<const UInt8> maske, SInt32 zeilenbytes) {
    // A grey ramp over the full 16-bit range: 128 gives 32896 and 255 gives 65535. Index 0 is
    // black, the opaque end.
    for (int i = 0; i < 256; ++i) bild->Alphapalette[i] = {UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
    GWorldPtr gw = nullptr;
    CTabHandle ctab = nullptr;
    // The colour table is made first because the buffer is built with it. The size comes from the
    // record, so Pixelbauen must have run before.
    if (PrvNewCTab(bild->Alphapalette, &ctab, 8) != noErr ||
        PrvNewGWorld(&gw, bild->Bildbreite, bild->Bildhoehe, 8, ctab) != noErr || !gw) {
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&ctab);
        return;
    }
    PrvLockGWorld(gw);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const std::size_t ziel = std::size_t(PrvGetRowBytes(gw));
    for (SInt32 y = 0; y < bild->Bildhoehe; ++y)
        for (SInt32 x = 0; x < bild->Bildbreite; ++x) {
            // The highest bit is the leftmost pixel: x = 10 reads byte 1 with mask 0x20. The mask
            // therefore needs at least the image's width in bits and its height in rows.
            const UInt8 b = maske[std::size_t(y) * std::size_t(zeilenbytes) + std::size_t(x / 8)];
            basis[std::size_t(y) * ziel + std::size_t(x)] = (b & (0x80 >> (x % 8))) ? 0 : 255;
        }
    PrvUnlockGWorld(gw);
    bild->Alphagworld = gw;
    bild->Alphafarbtabelle = ctab;
}

// 'ICON' and 'ICN#': 32 rows of 4 bytes; an 'ICN#' carries its mask after
// them.
OSErr Einbit32(Bildrec* bild, std::span<const UInt8> daten, bool mitmaske) {
    ByteReader r(daten);
    const auto pixel = r.view(128);
    const auto maske = mitmaske ? r.view(128) : std::span<const UInt8>{};
    if (!r.ok()) return paramErr;
    // Set before Pixelbauen, which builds the buffer's colour table from it.
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    if (const OSErr e = Pixelbauen(bild, 32, 32, 1, pixel, 4); e != noErr) return e;
    if (mitmaske) Alphaausmaske(bild, maske, 4);
    return noErr;
}

// 32 x 32 pixels of one byte make the 1024 bytes. An absent or short icon list does not fail the
// icon, it just leaves it without an alpha channel.
OSErr Icl8(Bildrec* bild, std::span<const UInt8> daten, std::span<const UInt8> icn) {
    ByteReader r(daten);
    const auto pixel = r.view(1024);
    if (!r.ok()) return paramErr;
    Standardfarbpalettesetzen(8, bild->Bildpalette);
    if (const OSErr e = Pixelbauen(bild, 32, 32, 8, pixel, 32); e != noErr) return e;
    // The mask of the icon list of the same id, when it is whole.
    ByteReader m(icn);
    // The first 128 bytes of the list are the one-bit icon; its mask follows them.
    if (m.skip(128)) {
        const auto maske = m.view(128);
        if (m.ok()) Alphaausmaske(bild, maske, 4);
    }
    return noErr;
}

// A colour table (seed, flags, size, size + 1 entries of value and colour);
// entries whose value lies in 0 to 255 set that palette entry. False when it
// does not fit.
bool Farbtabellelesen(ByteReader& r, RGBColor* palette) {
    // Entries the table does not name stay black instead of keeping an older palette.
    std::fill(palette, palette + 256, RGBColor{0, 0, 0});
    r.skip(6);
    const SInt16 groesse = r.s16be();
    // The field holds the count less one, so -1 is an empty table and anything lower is refused.
    if (!r.ok() || groesse < -1) return false;
    const std::size_t anzahl = std::size_t(groesse + 1);
    // An entry is four 16-bit words. Testing the whole table here means that the loop cannot run
    // out of data.
    if (!r.has(anzahl * 8)) return false;
    for (std::size_t i = 0; i < anzahl; ++i) {
        const UInt16 wert = r.u16be();
        // Braces evaluate their members from left to right, so red, green and blue are read in
        // stream order; function arguments would not guarantee that.
        const RGBColor c{r.u16be(), r.u16be(), r.u16be()};
        // A table of more than 256 entries sets no colours but is still read through, because in a
        // 'cicn' the pixels start right behind it. Of entries with the same value the last one
        // wins.
        if (groesse <= 255 && wert <= 255) palette[wert] = c;
    }
    return r.ok();
}

// The fixed part is a pixel map of 50 bytes, two bitmaps of 14 (mask and one-bit icon) and a
// 4-byte field, 82 in all. Mask bits, icon bits, colour table and pixels follow without offsets,
// so each part has to be consumed in turn to find the next.
OSErr Cicn(Bildrec* bild, std::span<const UInt8> daten) {
    ByteReader r(daten);
    r.skip(4);
    const Bitmapkopf pixmap = Kopflesen(r);
    r.seek(32);
    const SInt32 tiefe = r.u16be();
    r.seek(54);
    const Bitmapkopf maske = Kopflesen(r);
    r.seek(68);
    const Bitmapkopf icon = Kopflesen(r);
    r.seek(82);
    // A row must hold its pixels: 20 pixels of 4 bits need 80 bits, so at least 10 row bytes. This
    // keeps the copy in Pixelbauen within each source row. The products are 64-bit so that they
    // cannot overflow.
    if (!r.ok() || pixmap.breite <= 0 || pixmap.hoehe <= 0 || !Tiefeerlaubt(tiefe) ||
        SInt64(pixmap.zeilenbytes) * 8 < SInt64(pixmap.breite) * tiefe)
        return paramErr;
    // A negative height counts as no rows; converted to std::size_t directly it would become a
    // huge length.
    const auto maskendaten = r.view(std::size_t(std::max(maske.hoehe, 0)) * std::size_t(maske.zeilenbytes));
    // The one-bit icon is not used, but the colour table lies behind it.
    r.skip(std::size_t(std::max(icon.hoehe, 0)) * std::size_t(icon.zeilenbytes));
    if (!Farbtabellelesen(r, bild->Bildpalette)) return paramErr;
    const auto pixel = r.view(std::size_t(pixmap.hoehe) * std::size_t(pixmap.zeilenbytes));
    if (!r.ok()) return paramErr;
    if (const OSErr e = Pixelbauen(bild, pixmap.breite, pixmap.hoehe, SInt16(tiefe), pixel, pixmap.zeilenbytes);
        e != noErr)
        return e;
    // A mask that covers the icon becomes its alpha channel.
    if (maske.hoehe >= pixmap.hoehe && SInt64(maske.zeilenbytes) * 8 >= pixmap.breite)
        Alphaausmaske(bild, maskendaten, maske.zeilenbytes);
    return noErr;
}

// 'ppat': type 0 is the 8 x 8 one-bit pattern; types 1 and 2 carry a pixel
// map, its pixels and colour table at offsets inside the resource. The image
// is one tile.
OSErr Ppat(Bildrec* bild, std::span<const UInt8> daten) {
    ByteReader r(daten);
    const UInt16 typ = r.u16be();
    const UInt32 mapversatz = r.u32be();
    const UInt32 datenversatz = r.u32be();
    if (!r.ok() || typ > 2) return paramErr;
    if (typ == 0) {
        // The 8 pattern bytes lie behind the 20 bytes of the fixed pattern record.
        const auto muster = r.at(20).view(8);
        if (muster.size() != 8) return paramErr;
        Standardfarbpalettesetzen(1, bild->Bildpalette);
        return Pixelbauen(bild, 8, 8, 1, muster, 1);
    }
    ByteReader m = r.slice(mapversatz, 50);  // the pixel map, its offsets from its start
    m.skip(4);
    const Bitmapkopf pixmap = Kopflesen(m);
    m.seek(32);
    const SInt32 tiefe = m.u16be();
    m.seek(42);
    const UInt32 tabellenversatz = m.u32be();
    // Patterns are accepted with indexed pixels only, up to 8 bits. The depth test still weeds out
    // values such as 3 or 5.
    if (!m.ok() || pixmap.breite <= 0 || pixmap.hoehe <= 0 || !Tiefeerlaubt(tiefe) || tiefe > 8 ||
        SInt64(pixmap.zeilenbytes) * 8 < SInt64(pixmap.breite) * tiefe)
        return paramErr;
    // This offset counts from the start of the resource, not of the pixel map. Eight bytes are the
    // smallest colour table, a header without entries.
    if (!r.fits(tabellenversatz, 8)) return paramErr;
    ByteReader t = r.at(tabellenversatz);
    if (!Farbtabellelesen(t, bild->Bildpalette)) return paramErr;
    ByteReader p = r.at(datenversatz);
    const auto pixel = p.view(std::size_t(pixmap.hoehe) * std::size_t(pixmap.zeilenbytes));
    if (!p.ok()) return paramErr;
    return Pixelbauen(bild, pixmap.breite, pixmap.hoehe, SInt16(tiefe), pixel, pixmap.zeilenbytes);
}

}  // namespace

// `maske` matters for 'icl8' only; 'ICN#' and 'cicn' carry their own. After an error the palette
// may already be overwritten, while pixels and size are set only once the buffer is complete.
OSErr Iconresourcedekodieren(Bildrec* bild, OSType typ, std::span<const UInt8> daten, std::span<const UInt8> maske) {
    if (!bild) return paramErr;
    switch (typ) {
        case FourCC("ICON"): return Einbit32(bild, daten, false);
        case FourCC("ICN#"): return Einbit32(bild, daten, true);
        case FourCC("icl8"): return Icl8(bild, daten, maske);
        case FourCC("cicn"): return Cicn(bild, daten);
        case FourCC("ppat"): return Ppat(bild, daten);
        default: return paramErr;
    }
}

}  // namespace pv::resimages

namespace {

using pv::resimages::kImageResourceTypes;

struct Eintrag {
    OSType typ = 0;
    ResID id = 0;
};

// The span borrows the handle's block and must not be used after the handle is freed. A handle
// without data gives an empty span.
std::span<const UInt8> Handlebytes(Handle h) {
    if (!h || !*h) return {};
    return {reinterpret_cast<const UInt8*>(*h), std::size_t(GetHandleSize(h))};
}

// Every image resource of the current file, at most kMaxListed.
std::vector<Eintrag> Resourcenauflisten() {
    std::vector<Eintrag> liste;
    // With loading off the handles come without their data, so a long list does not read every
    // image. It must be switched on again, or later Get1Resource calls would return empty handles.
    SetResLoad(false);
    for (OSType typ : kImageResourceTypes) {
        const ResourceCount n = Count1Resources(typ);
        // The "1" calls look in the current resource file alone, so the fork to be listed must be
        // current.
        for (ResourceIndex i = 1; i <= n && liste.size() < pv::resimages::kMaxListed; ++i) {
            Handle h = Get1IndResource(typ, i);
            if (!h) continue;
            ResID id = 0;
            ResType t = 0;
            Str255 name;
            GetResInfo(h, &id, &t, name);
            liste.push_back({typ, id});
        }
    }
    SetResLoad(true);
    return liste;
}

// The page opened of a file with `anzahl` images (from 0).
SInt32 Seitewaehlen(SInt32 anzahl, SInt32 modus, Seitenanforderung* seite, SInt32& seiten) {
    // `anzahl` must be at least 1. The fixed choices 1 to 4 report a single page, so the document
    // is not treated as multi-page; the default keeps the full count.
    const Parameterrec& p = pv::prefs::Settings();
    seiten = anzahl;
    switch (p.Opentiffmultipagekind) {
        case 1: seiten = 1; return 0;
        // The middle page: of 6 images index 2, the third. The lower bound catches a single image,
        // where 1 / 2 - 1 is -1.
        case 2: seiten = 1; return std::max(anzahl / 2 - 1, 0);
        case 3: seiten = 1; return anzahl - 1;
        // The setting counts from 1 and is held to the file: page 9 of 4 opens index 3.
        case 4: seiten = 1; return std::clamp(p.Openmultipagepage, SInt32(1), anzahl) - 1;
        default: return std::clamp(SeitenNummerHolen(anzahl, modus, seite), SInt32(0), anzahl - 1);
    }
}

// `bild` is passed on by reference because a failed document step frees it and leaves nil.
bool Dokument(Bildrec*& bild, bool fenster, SInt32 groesse, bool hatdatei, SInt32 modus) {
    return Neuesbild(bild, fenster, groesse, hatdatei, false, 0, 0, modus, true, false);
}

// The start-up screen of a data fork of exactly 21,888 bytes.
bool Startbildschirm(Bildrec*& bild, const FSSpec& datei, SInt32 modus, bool fenster) {
    SInt16 ref = 0;
    if (FSpOpenDF(&datei, fsRdPerm, &ref) != noErr) return false;
    SInt32 laenge = 0;
    Handle daten = nullptr;
    // The length is the sole sign of this format, as the data carries no header; any other length
    // is refused.
    bool ok = GetEOF(ref, &laenge) == noErr && laenge == pv::resimages::kStartscreenbytes;
    if (ok) {
        daten = NewHandle(laenge);
        ok = daten != nullptr;
        if (!ok) Systemalrtausfuehren(memFullErr, datei.name, modus);
    }
    if (ok) {
        SInt32 n = laenge;
        HLock(daten);
        ok = FSRead(ref, &n, *daten) == noErr && n == laenge;
        HUnlock(daten);
    }
    FSClose(ref);
    if (!ok) {
        if (daten) DisposeHandle(daten);
        return false;
    }
    Zaehler_starten(bild);
    bild->Formatname = Str255("Startup Screen");
    Standardfarbpalettesetzen(1, bild->Bildpalette);
    // The handle goes in by address. After success it is not freed here; after a failure whatever
    // is still in `daten` is.
    const SInt32 status =
        Prvnewgworldctabfromdatahdl(&bild->Bildgworld, &bild->Bildfarbtabelle, 512, 342, 1, bild->Bildpalette, &daten, 64);
    Zaehler_stoppen(bild);
    if (status != noErr) {
        if (daten) DisposeHandle(daten);
        return false;
    }
    bild->Bildbreite = 512;
    bild->Bildhoehe = 342;
    bild->Bildtiefe = 1;
    bild->Formatcode = FourCC("PICT");
    bild->Dateispec = datei;
    return Dokument(bild, fenster, laenge, true, modus);
}

// One resource decoded into the record (no document yet).
bool Dekodieren(Bildrec*& bild, const Eintrag& e, Handle daten, const FSSpec& datei, SInt32 modus,
                bool& abgebrochen) {
    const auto bytes = Handlebytes(daten);
    switch (e.typ) {
        case FourCC("PICT"): {
            // Rendered without finishing: the document is made below, as for
            // every other kind.
            bool komprimiert = false, gefragt = false;
            // Locked during the call because allocations made inside it could move the block.
            HLock(daten);
            const bool ok = Picthdlauspacken(bild, nullptr, daten, SInt32(bytes.size()), false, Str255(datei.name),
                                             FourCC("    "), Str255(" "), false, false, true, &komprimiert, datei, 0,
                                             0, modus, nullptr, false, &gefragt, nullptr);
            HUnlock(daten);
            // A failure with `gefragt` set counts as a cancel; a flag that was already set stays
            // set.
            abgebrochen = abgebrochen || (!ok && gefragt);
            if (ok) bild->Formatcode = FourCC("PICT");
            return ok;
        }
        case FourCC("TIFF"): {
            // The reader takes a pointer block it may give back or replace
            // through the variable: a copy of the resource.
            Ptr puffer = NewPtr(Size(bytes.size()));
            if (!puffer) {
                Systemalrtausfuehren(memFullErr, datei.name, modus);
                return false;
            }
            if (!bytes.empty()) std::memcpy(puffer, bytes.data(), bytes.size());
            FSSpec d = datei;
            const bool ok = Tiff_auspacken(bild, puffer, SInt32(bytes.size()), d, modus, nullptr, false, 0, 0,
                                           nullptr, abgebrochen, nullptr);
            PrvDisposePtr(&puffer);
            if (ok) bild->Formatcode = FourCC("TIFF");
            return ok;
        }
        case FourCC("icns"): {
            HLock(daten);
            const bool ok = pv::services::Icnsauspacken(bild, *daten, SInt32(bytes.size()), true, modus);
            HUnlock(daten);
            if (ok) bild->Formatcode = FourCC("icns");
            return ok;
        }
        default: break;
    }
    // The icon list of the same id gives an 8-bit icon its mask.
    Handle maske = nullptr;
    // Looked up in the current resource file, so the caller keeps the fork open until decoding is
    // done.
    if (e.typ == FourCC("icl8")) maske = Get1Resource(FourCC("ICN#"), e.id);
    Zaehler_starten(bild);
    const OSErr status = pv::resimages::Iconresourcedekodieren(bild, e.typ, bytes, Handlebytes(maske));
    Zaehler_stoppen(bild);
    // Released, not disposed: this handle was not detached and still belongs to the resource file.
    if (maske) ReleaseResource(maske);
    if (status != noErr) {
        // Damaged data (paramErr) fails quietly; other errors, such as lack of memory, are shown.
        if (status != paramErr) Systemalrtausfuehren(status, Str255(), modus);
        return false;
    }
    const Str255 name = Restypetostring(e.typ);
    bild->Formatname = name;
    bild->Formatcode = e.typ;
    return true;
}

// A PICS animation (the current resource file): picture 128 is the first
// frame, the pictures 129 onward that follow without a gap the others; a
// 'time' resource 128 gives the delay between them in milliseconds.
bool Picsoeffnen(Bildrec*& bild, const FSSpec& datei, SInt32 modus, bool& abgebrochen) {
    constexpr ResID kErstes = 128;
    Handle daten = Get1Resource(FourCC("PICT"), kErstes);
    if (!daten) return false;
    // Detached, the handle no longer belongs to the resource file and may be disposed with
    // DisposeHandle.
    DetachResource(daten);
    const bool ok = Dekodieren(bild, Eintrag{FourCC("PICT"), kErstes}, daten, datei, modus, abgebrochen);
    DisposeHandle(daten);
    if (!ok) return false;
    SInt32 anzahl = 1;
    // Only the existence of the frames is tested, so their data is not loaded. Pictures 128, 129,
    // 130 and 132 count as 3 frames. The limit is tested before the cast, since resource ids end
    // at 32767.
    SetResLoad(false);
    while (kErstes + anzahl <= 32767 && Get1Resource(FourCC("PICT"), ResID(kErstes + anzahl))) ++anzahl;
    SetResLoad(true);
    SInt32 verzoegerung = 100;
    if (Handle zeit = Get1Resource(FourCC("time"), kErstes)) {
        if (GetHandleSize(zeit) >= 4) {
            const auto* b = reinterpret_cast<const UInt8*>(*zeit);
            // Big-endian, put together by bytes: 00 00 00 FA is 250 ms.
            const UInt32 ms = UInt32(b[0]) << 24 | UInt32(b[1]) << 16 | UInt32(b[2]) << 8 | b[3];
            // Zero and anything above an hour leave the default of 100 ms.
            if (ms >= 1 && ms <= 3600000) verzoegerung = SInt32(ms);
        }
        ReleaseResource(zeit);
    }
    bild->Filmtyp = FourCC("PICS");
    bild->Filmframeanzahl = anzahl;
    bild->Filmaktuellesframe = 0;
    bild->Filmverzoegerung = verzoegerung;
    bild->Picsdatei = datei;
    bild->Formatname = Str255("PICS");
    bild->Formatcode = FourCC("PICS");
    bild->Quelldateispec = datei;
    bild->Dateispec = datei;
    return true;
}

}  // namespace

Boolean Resourceoeffnen(Bildrec*& bild, const FSSpec& datei, OSType dateityp, SInt32 modus, bool fenster,
                        Seitenanforderung* seite, bool& abgebrochen) {
    if (!bild) return false;
    {
        std::string pfad;
        pv::files::SpecToPath(datei, pfad);
        Diagnosezeileausgeben("[PV] Try to get image(s) from resource of file: " + pfad);
    }
    // Opening a fork makes it the current one, so the previous one is noted here and set again by
    // `schliessen`.
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&datei, fsRdPerm);
    if (fork == kResFileNotOpened) {
        // Fetched at once, because the file calls of the start-up screen attempt could replace it.
        const OSErr fehler = ResError();
        if (Startbildschirm(bild, datei, modus, fenster)) return true;
        // A nil record means that the document step already failed and freed it; the resource
        // error is then not shown.
        if (bild) Systemalrtausfuehren(fehler != noErr ? fehler : OSErr(resFNotFound), datei.name, modus);
        return false;
    }
    // Must run once on every way out from here on, and after the last Get1Resource.
    auto schliessen = [&] {
        CloseResFile(fork);
        UseResFile(vorher);
    };
    if (dateityp == FourCC("PICS")) {
        const bool ok = Picsoeffnen(bild, datei, modus, abgebrochen);
        schliessen();
        return ok && Dokument(bild, fenster, 0, true, modus);
    }
    const std::vector<Eintrag> liste = Resourcenauflisten();
    if (liste.empty()) {
        schliessen();
        return false;
    }
    const SInt32 anzahl = SInt32(liste.size());
    SInt32 index = 0, seiten = anzahl;
    if (anzahl >= 2) {
        // 'icns' is the last type listed, so the last entry is an icon family if the list holds
        // one. An explicit page request goes through the page rules instead.
        if (pv::prefs::Settings().Openicobestbydefault != 0 && liste.back().typ == FourCC("icns") && !seite)
            index = anzahl - 1;
        else
            index = Seitewaehlen(anzahl, modus, seite, seiten);
    }
    const Eintrag& e = liste[std::size_t(index)];
    Str255 label = Restypetostring(e.typ);
    label.append('_');
    label.append(Str255(std::to_string(e.id)));
    bild->Resourcelabel = label;

    Handle daten = Get1Resource(e.typ, e.id);
    if (!daten) {
        schliessen();
        return false;
    }
    // Taken out of the fork, so that it can be disposed of here independently of the file.
    DetachResource(daten);
    bool ok = Dekodieren(bild, e, daten, datei, modus, abgebrochen);
    DisposeHandle(daten);
    schliessen();
    if (!ok) return false;
    // 0 means a single resource. Of 5 resources with the rule "last page", index 4 is decoded, but
    // the record gets count 1 and index 0, as there is nothing to turn to.
    bild->Seitenanzahl = anzahl >= 2 ? seiten : 0;
    bild->Seitenindex = anzahl >= 2 && seiten > 1 ? index : 0;
    bild->Quelldateispec = datei;
    bild->Dateispec = datei;
    bool hatdatei = e.typ == FourCC("TIFF");
    if (e.typ == FourCC("PICT") && dateityp == FourCC("SCRN")) {
        // A start-up screen file: its picture is the file's image.
        bild->Formatname = Str255("Startup Screen");
        bild->Formatcode = FourCC("SCRN");
        hatdatei = true;
    }
    return Dokument(bild, fenster, 0, hatdatei, modus);
}

Boolean Pictausresourceoeffnen(Bildrec*& bild, const FSSpec& datei, SInt32 modus, bool fenster, bool& abgebrochen) {
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&datei, fsRdPerm);
    if (fork == kResFileNotOpened) return false;
    Handle bildchen = Count1Resources(FourCC("PICT")) > 0 ? Get1IndResource(FourCC("PICT"), 1) : nullptr;
    // Must come before CloseResFile, which frees the handles that still belong to the fork.
    if (bildchen) DetachResource(bildchen);
    CloseResFile(fork);
    UseResFile(vorher);
    if (!bildchen) return false;
    // A record passed in is used as it is; one is allocated only for nil.
    if (!bild) Initbildptr(bild);
    if (!bild) {
        DisposeHandle(bildchen);
        Systemalrtausfuehren(memFullErr, datei.name, modus);
        return false;
    }
    bool komprimiert = false;
    HLock(bildchen);
    // Unlike in Dekodieren, finishing is requested here, so this call makes the document too and
    // no separate document step follows.
    const bool ok = Picthdlauspacken(bild, nullptr, bildchen, SInt32(GetHandleSize(bildchen)), true,
                                     Str255(datei.name), FourCC("    "), Str255(), false, false, true, &komprimiert,
                                     datei, 0, 0, modus, nullptr, fenster, &abgebrochen, nullptr);
    DisposeHandle(bildchen);
    return ok;
}
