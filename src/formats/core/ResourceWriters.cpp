/*
 * Builds colour icon, picture and startup screen resources from a document and writes them into
 * resource files. The icon is laid out byte by byte in memory, while pictures arrive as finished
 * handles. The data are made before the target file is touched; then the file is prepared, the
 * resource added, the fork closed and the earlier current resource file restored. A handle belongs
 * to the file once AddResource has succeeded, which the code marks by setting its variable to nil,
 * so that the cleanup frees only what was not handed over. Errors in the file steps are shown in
 * an alert.
 */
#include "formats/core/ResourceWriters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "foundation/Alerts.h"
#include "foundation/SmallUtilities.h"
#include "foundation/UpperCalls.h"
#include "platform/bytes/ByteWriter.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/resources/Resources.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SettingsSnapshot.h"
#include "processing/PictHandles.h"
#include "records/Bildrec.h"

namespace pv::resimages {
namespace {

// 16.16 fixed point: 72 gives 72 * 65536 = 4718592. Zero, negative and NaN resolutions count as
// 72, and the upper bound keeps the product within a signed 32-bit number.
Fixed Festkomma(double wert) {
    const double w = std::clamp(wert > 0 ? wert : 72.0, 1.0, 32767.0);
    return Fixed(std::lround(w * 65536.0));
}

// QuickDraw's order is top, left, bottom, right, so the height goes before the width. The casts
// rely on the caller having refused sizes above 32767.
void Rechteck(pv::bytes::ByteWriter& w, SInt32 breite, SInt32 hoehe) {
    w.s16be(0);
    w.s16be(0);
    w.s16be(SInt16(hoehe));
    w.s16be(SInt16(breite));
}

// Whether pixel (x, y) of the alpha channel is opaque (black is opaque in
// 8-bit channels; set bits in one-bit ones; a 32-bit channel by its red).
bool Deckend(GWorldPtr alpha, SInt32 x, SInt32 y) {
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(alpha));
    const std::size_t zeile = std::size_t(PrvGetRowBytes(alpha)) * std::size_t(y);
    switch (PrvGetPixelDepth(alpha)) {
        // The leftmost pixel is the highest bit: x = 10 tests 0x20 in byte 1.
        case 1: return (basis[zeile + std::size_t(x / 8)] & (0x80 >> (x % 8))) != 0;
        case 8: return basis[zeile + std::size_t(x)] < 128;
        case 32: return basis[zeile + std::size_t(x) * 4 + 1] < 128;
        default: return true;
    }
}

}  // namespace

// Lays out a complete icon resource: an 82-byte header, the mask, the icon bitmap, the colour
// table and the pixels, in this order and without gaps. `out` is cleared first and filled only at
// the end, so it is empty after an error.
OSErr Cicnbauen(const Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, std::vector<UInt8>& out) {
    out.clear();
    if (!bild || !quelle || breite < 1 || hoehe < 1 || breite > 32767 || hoehe > 32767) return paramErr;
    const SInt16 tiefe = PrvGetPixelDepth(quelle);
    if (tiefe != 1 && tiefe != 2 && tiefe != 4 && tiefe != 8 && tiefe != 16 && tiefe != 32) return paramErr;
    SInt32 qb = 0, qh = 0;
    PrvGetGWorldSize(quelle, &qb, &qh);
    // With a smaller source the pixel loop would read past the image.
    if (qb < breite || qh < hoehe) return paramErr;
    const SInt32 zeilenbytes = Bpsminimalbestimmen(tiefe, breite);
    const SInt32 m = Bpsminimalbestimmen(1, breite);
    // The top bit of the row bytes field is the pixel map flag, so the count must fit the 15 bits
    // below it.
    if (zeilenbytes > 0x7FFF) return paramErr;
    const bool indiziert = tiefe <= 8;

    pv::bytes::ByteWriter w;
    // Makes room for the largest colour table, 256 entries of 8 bytes. For 32 by 32 pixels at 8
    // bits, with m = 4 and zeilenbytes = 32, this is 82 + 256 + 8 + 2048 + 1024 = 3418 bytes.
    w.reserve(std::size_t(82) + 2 * std::size_t(hoehe) * std::size_t(m) + 8 + 256 * 8 +
              std::size_t(hoehe) * std::size_t(zeilenbytes));
    w.u32be(0);                                      //  0 base address
    w.u16be(UInt16(zeilenbytes | 0x8000));           //  4 row bytes, pixel map flag
    Rechteck(w, breite, hoehe);                      //  6 bounds
    w.u16be(0);                                      // 14 version
    w.u16be(0);                                      // 16 pack type
    w.u32be(0);                                      // 18 pack size
    w.s32be(Festkomma(bild->Aufloesungx));           // 22 horizontal resolution
    w.s32be(Festkomma(bild->Aufloesungy));           // 26 vertical resolution
    w.u16be(indiziert ? 0 : 16);                     // 30 pixel type
    w.u16be(UInt16(tiefe));                          // 32 pixel size
    w.u16be(indiziert ? 1 : 3);                      // 34 component count
    // Indexed pixels have one component as wide as the pixel. Direct ones have three, with 5 bits
    // each at depth 16 and 8 bits at depth 32.
    w.u16be(UInt16(indiziert ? tiefe : (tiefe == 16 ? 5 : 8)));  // 36 component size
    w.u32be(0);                                      // 38 plane bytes
    w.u32be(0);                                      // 42 colour table handle
    w.u32be(0);                                      // 46 reserved
    w.u32be(0);                                      // 50 mask base address
    w.u16be(UInt16(m));                              // 54 mask row bytes
    Rechteck(w, breite, hoehe);                      // 56 mask bounds
    w.u32be(0);                                      // 64 icon bitmap base address
    w.u16be(UInt16(m));                              // 68 icon bitmap row bytes
    Rechteck(w, breite, hoehe);                      // 70 icon bitmap bounds
    w.u32be(0);                                      // 78 icon data handle

    // 82: the mask, one bit a pixel (all set without an alpha channel).
    GWorldPtr alpha = bild->Alphagworld;
    SInt32 ab = 0, ah = 0;
    if (alpha) PrvGetGWorldSize(alpha, &ab, &ah);
    // An alpha channel smaller than the icon is ignored, as Deckend would read past its edge; the
    // mask is then all set.
    if (alpha && (ab < breite || ah < hoehe)) alpha = nullptr;
    // Only a world found unlocked is locked here and unlocked afterwards, so a lock held by the
    // caller survives.
    const bool gesperrt = alpha && PrvIsGWorldLocked(alpha);
    if (alpha && !gesperrt) PrvLockGWorld(alpha);
    for (SInt32 y = 0; y < hoehe; ++y)
        for (SInt32 b = 0; b < m; ++b) {
            UInt8 byte = 0xFF;
            if (alpha) {
                byte = 0;
                // Stops at the icon's width, so the padding bits of the last byte stay clear: with
                // 20 pixels, byte 2 covers pixels 16 to 19 and uses its four high bits.
                for (SInt32 bit = 0; bit < 8 && b * 8 + bit < breite; ++bit)
                    if (Deckend(alpha, b * 8 + bit, y)) byte |= UInt8(0x80 >> bit);
            }
            w.u8(byte);
        }
    if (alpha && !gesperrt) PrvUnlockGWorld(alpha);
    // The icon bitmap: all set.
    for (SInt32 i = 0; i < hoehe * m; ++i) w.u8(0xFF);
    // The colour table.
    w.u32be(0);
    w.u16be(0);
    // The field holds the entry count less one: 255 at 8 bits, and -1 for the table without
    // entries at 16 and 32 bits.
    w.s16be(indiziert ? SInt16((1 << tiefe) - 1) : SInt16(-1));
    if (indiziert)
        for (int i = 0; i < (1 << tiefe); ++i) {
            w.u16be(UInt16(i));
            w.u16be(bild->Bildpalette[i].red);
            w.u16be(bild->Bildpalette[i].green);
            w.u16be(bild->Bildpalette[i].blue);
        }
    // The pixels, rows of the minimal length.
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quelle));
    const std::size_t quellzeile = std::size_t(PrvGetRowBytes(quelle));
    // Copies only the minimal row length but steps by the source's own, so padding at the end of
    // the source rows stays out.
    for (SInt32 y = 0; y < hoehe; ++y)
        for (SInt32 i = 0; i < zeilenbytes; ++i) w.u8(basis[std::size_t(y) * quellzeile + std::size_t(i)]);
    out = w.take();
    return noErr;
}

}  // namespace pv::resimages

bool Cicnspeichern(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel, SInt32 modus) {
    return pv::resimages::Cicnschreiben(bild, quelle, breite, hoehe, ziel, Str255(ziel.name.view()), modus);
}

namespace {

// The name a resource takes from a file's name. A stand-in name holds only
// while this process runs: the resource gets the whole name instead, in Mac
// Roman where it has that form, else as its UTF-8 (as names read back). The
// name is taken before the old file is deleted, which ends its stand-in.
Str255 Resourcename(const Str255& dateiname) {
    std::string ganz;
    if (!pv::files::StandInDiskName(dateiname.view(), ganz)) return dateiname;
    bool verlustfrei = false;
    const std::string roman = pv::text::Utf8ToMacRoman(ganz, '?', &verlustfrei);
    return Str255(std::string_view(verlustfrei ? roman : ganz).substr(0, 255));
}

}  // namespace

bool pv::resimages::Cicnschreiben(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                                  const Str255& name, SInt32 modus) {
    const Str255 resname = Resourcename(name);  // while the old file is there
    std::vector<UInt8> bytes;
    // Built before anything on disk changes: if this fails, an existing file is still there.
    OSErr fehler = pv::resimages::Cicnbauen(bild, quelle, breite, hoehe, bytes);
    Handle block = nullptr;
    if (fehler == noErr) {
        block = NewHandle(Size(bytes.size()));
        if (!block) fehler = memFullErr;
    }
    if (fehler == noErr) {
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(*block));
        // Opening a resource file makes it the current one, so the earlier choice is noted here
        // and put back at the end, on failure too.
        const ResFileRefNum vorher = CurResFile();
        FSSpec d = ziel;
        FSSpec vorhanden;
        if (FSMakeFSSpec(d.vRefNum, d.parID, d.name, &vorhanden) == noErr) PrvDeleteFile(d);
        FSpCreateResFile(&d, FourCC("PXVN"), FourCC("cicn"), 0);
        fehler = ResError();
        if (fehler == noErr) {
            const ResFileRefNum fork = FSpOpenResFile(&d, fsRdWrPerm);
            fehler = ResError();
            if (fork != kResFileNotOpened) {
                if (fehler == noErr) {
                    AddResource(block, FourCC("cicn"), 128, resname);
                    fehler = ResError();
                }
                if (fehler == noErr) {
                    // From here on closing the file frees the memory; the DisposeHandle below
                    // would otherwise free it a second time.
                    block = nullptr;  // the file's now
                    UpdateResFile(fork);
                    fehler = ResError();
                }
                CloseResFile(fork);
                // A close error counts only if nothing failed before, so the alert names the first
                // cause.
                if (fehler == noErr) fehler = ResError();
            } else if (fehler == noErr) {
                // No fork and no error code would otherwise pass as success.
                fehler = resFNotFound;
            }
        }
        UseResFile(vorher);
    }
    if (block) DisposeHandle(block);
    if (fehler != noErr) {
        Systemalrtausfuehren(fehler, name, modus);
        return false;
    }
    return true;
}

namespace {

// The file's whole name (UTF-8) when its FSSpec carries a stand-in (a long
// name, or one with characters Mac Roman lacks), else its Mac name: the
// digits of a stand-in's id are no part of the name.
Str255 Ganzername(const FSSpec& datei) {
    std::string ganz;
    if (pv::files::StandInDiskName(datei.name.view(), ganz)) return Str255(std::string_view(ganz).substr(0, 255));
    return Str255(datei.name.view());
}

constexpr ResType kPict = FourCC("PICT");

bool Existiert(const FSSpec& datei) {
    FSSpec geprueft;
    return FSMakeFSSpec(datei.vRefNum, datei.parID, datei.name, &geprueft) == noErr;
}

// A resource's handle from the application's resources, copied; nil when
// there is none.
Handle Anwendungsresource(ResType typ, ResID id) {
    // AddResource refuses a handle that already is a resource, so the caller gets a plain copy,
    // which it owns. Nil also comes back when memory for the copy is lacking.
    Handle h = GetResource(typ, id);
    if (!h) return nullptr;
    const Size n = GetHandleSize(h);
    Handle kopie = NewHandle(n);
    if (kopie && n > 0) std::memcpy(*kopie, *h, std::size_t(n));
    ReleaseResource(h);
    return kopie;
}

// Puts `bild_` (and `zusatz` as 'drag' 128, when given) into the resource
// fork of `datei` as 'PICT' `id` named `name`, after removing a 'PICT' of
// that id. The handles added belong to the file afterwards (set to nil).
OSErr Hineinschreiben(const FSSpec& datei, Handle& bild_, ResID id, const Str255& name, Handle& zusatz) {
    const ResFileRefNum vorher = CurResFile();
    FSSpec d = datei;
    const ResFileRefNum fork = FSpOpenResFile(&d, fsRdWrPerm);
    OSErr fehler = ResError();
    if (fork == kResFileNotOpened) {
        UseResFile(vorher);
        return fehler != noErr ? fehler : OSErr(resFNotFound);
    }
    // AddResource puts a resource into the current file, so the fork has to be current before the
    // picture is added.
    UseResFile(fork);
    if (fehler == noErr) fehler = Resourceloeschen(kPict, id);
    if (fehler == noErr) {
        AddResource(bild_, kPict, id, name);
        fehler = ResError();
        // Each handle is set to nil as soon as its own AddResource succeeds, so after a later
        // error the callers free just what the file did not take.
        if (fehler == noErr) bild_ = nullptr;
    }
    if (fehler == noErr && zusatz) {
        Resourceloeschen(FourCC("drag"), 128);
        AddResource(zusatz, FourCC("drag"), 128, Str255());
        fehler = ResError();
        if (fehler == noErr) zusatz = nullptr;
    }
    if (fehler == noErr) {
        UpdateResFile(fork);
        fehler = ResError();
    }
    CloseResFile(fork);
    if (fehler == noErr) fehler = ResError();
    // Comes after the close, because closing the current file changes which one is current.
    UseResFile(vorher);
    return fehler;
}

OSErr Neueresourcedatei(const FSSpec& datei, OSType creator, OSType typ) {
    FSSpec d = datei;
    if (Existiert(d)) {
        const OSErr fehler = PrvDeleteFile(d);
        // If the old file cannot be deleted, no attempt is made to create a new one.
        if (fehler != noErr) return fehler;
    }
    FSpCreateResFile(&d, creator, typ, 0);
    return ResError();
}

// Whether the collecting file holds 'PICT' `id` (its data are not read).
bool Pictvorhanden(const FSSpec& datei, ResID id) {
    const ResFileRefNum vorher = CurResFile();
    FSSpec d = datei;
    const ResFileRefNum fork = FSpOpenResFile(&d, fsRdPerm);
    if (fork == kResFileNotOpened) {
        UseResFile(vorher);
        return false;
    }
    UseResFile(fork);
    // With loading off, Get1Resource finds the resource without reading its data. The switch is
    // global, so it goes back on at once; later resource calls would otherwise return empty
    // handles.
    SetResLoad(false);
    Handle h = Get1Resource(kPict, id);
    SetResLoad(true);
    if (h) ReleaseResource(h);
    CloseResFile(fork);
    UseResFile(vorher);
    return h != nullptr;
}

// The extras a newly written resource file gets (custom icon and previews
// as the save settings ask).
OSErr Extrashinzufuegen(Bildrec* bild, const FSSpec& datei, SInt32 modus, Prozentdialogrec* prozent,
                        Speichereinstellungen& einstellungen) {
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(bild->Bildgworld, &breite, &hoehe);
    return pv::services::Resourceinfosichern(bild, datei, bild->Bildgworld, breite, hoehe, true, FourCC("    "), modus,
                                             prozent, nullptr, einstellungen);
}

}  // namespace

namespace pv::resimages {

// Only `nutzeindex` 2 takes the id from the digits in the name; with another value, or a name
// without digits, the start index is the result.
SInt16 Pictresourceid(SInt32 startindex, SInt32 nutzeindex, const Str255& quellname) {
    SInt16 id = SInt16(startindex);
    if (nutzeindex != 2) return id;
    // Digits are joined wherever they stand, and a minus counts only before the first of them:
    // "Bild-12b3" gives -123, "12-3" gives 123.
    std::string ziffern;
    for (char c : quellname.view()) {
        if (c >= '0' && c <= '9')
            ziffern += c;
        else if (c == '-' && ziffern.empty())
            ziffern += c;
    }
    SInt64 wert = 0;
    bool hat = false;
    for (char c : ziffern)
        if (c != '-') {
            // Capped at 32768, one above the positive limit, so long runs of digits cannot
            // overflow and -32768 stays reachable: "99999" ends as 32767, "-99999" as -32768.
            wert = std::min<SInt64>(wert * 10 + (c - '0'), 32768);
            hat = true;
        }
    if (!hat) return id;
    if (!ziffern.empty() && ziffern[0] == '-') wert = -wert;
    return SInt16(std::clamp<SInt64>(wert, -32768, 32767));
}

// Calls `schreiben` with the source and its companion world unlocked, then locks again just those
// that were locked before. The companion is Alphagworld when the source is the document's own
// image, else Markierungsmaske. Should both be the same world, the second pass finds it unlocked,
// so it is locked again only once.
bool Ohnesperre(Bildrec* bild, GWorldPtr quelle, bool (*schreiben)(Bildrec*, void*), void* daten) {
    GWorldPtr puffer[2] = {quelle, bild ? (quelle == bild->Bildgworld ? bild->Alphagworld : bild->Markierungsmaske)
                                        : nullptr};
    bool gesperrt[2] = {false, false};
    for (int i = 0; i < 2; ++i)
        if (puffer[i] && PrvIsGWorldLocked(puffer[i])) {
            gesperrt[i] = true;
            PrvUnlockGWorld(puffer[i]);
        }
    const bool ok = schreiben(bild, daten);
    for (int i = 0; i < 2; ++i)
        if (gesperrt[i]) PrvLockGWorld(puffer[i]);
    return ok;
}

// A replacing save into another file first copies the whole source file there, so its other
// resources come along, and then exchanges the one picture in the copy. Without `ersetzen` nothing
// is copied, and Pictresourcespeichern sets up the file.
bool Pictresourcezurueckschreiben(Bildrec* bild, const FSSpec& ziel, const FSSpec& schreibziel, bool auswahl,
                                  SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild) return false;
    const bool ersetzen = bild->Ausresource;
    const bool geschwister = !(ziel.vRefNum == schreibziel.vRefNum && ziel.parID == schreibziel.parID &&
                               ziel.name == schreibziel.name);
    if (ersetzen && geschwister) {
        std::string von, nach;
        OSErr fehler = pv::files::SpecToPath(ziel, von);
        if (fehler == noErr) fehler = pv::files::SpecToPath(schreibziel, nach);
        if (fehler == noErr) fehler = pv::files::CopyItem(von, nach);
        if (fehler != noErr) {
            Systemalrtausfuehren(fehler, ziel.name, modus);
            return false;
        }
    }
    return Pictresourcespeichern(bild, schreibziel, auswahl, true, ersetzen, bild->Pictresourceid,
                                 bild->Pictresourcename, modus, prozent);
}

// Without the collecting setting the picture is saved with `schreibziel` as the target. With it,
// the picture goes into the collecting file in the folder of `ziel`, which is then copied to
// `schreibziel` if `ziel` and `schreibziel` differ. `ziel` becomes the collecting file only after
// all of this has succeeded.
bool Pictresourcesichern(Bildrec* bild, FSSpec& ziel, const FSSpec& schreibziel, bool auswahl, const Str255& name,
                         SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild) return false;
    if (pv::prefs::Settings().Savepictresourceaddresource == 0)
        return Pictresourcespeichern(bild, schreibziel, auswahl, true, false, 0, name, modus, prozent);
    const bool geschwister = !(ziel.vRefNum == schreibziel.vRefNum && ziel.parID == schreibziel.parID &&
                               ziel.name == schreibziel.name);
    if (!Pictresourcespeichern(bild, ziel, auswahl, true, false, 0, name, modus, prozent)) return false;
    FSSpec sammel = ziel;
    // Has to be the same name, cut to the same 63 bytes, that Pictresourcespeichern gives the
    // collecting file; the copy would otherwise look for a different file.
    sammel.name = Str63(G_prefstrptr->str[19].view().substr(0, 63));
    if (geschwister) {
        std::string von, nach;
        OSErr fehler = pv::files::SpecToPath(sammel, von);
        if (fehler == noErr) fehler = pv::files::SpecToPath(schreibziel, nach);
        if (fehler == noErr) fehler = pv::files::CopyItem(von, nach);
        if (fehler != noErr) {
            Systemalrtausfuehren(fehler, ziel.name, modus);
            return false;
        }
    }
    ziel = sammel;
    return true;
}

}  // namespace pv::resimages

// Covers three cases. Without `alsresource`, a new file gets the picture as id 256, plus the
// 'drag' resource if there is one. With `alsresource` and `ersetzen`, the picture `resid` is
// exchanged in the file at `ziel`, which must exist. Otherwise the settings choose the id and
// whether a new file or the collecting file in the same folder takes the picture.
bool Pictresourcespeichern(Bildrec* bild, const FSSpec& ziel, bool auswahl, bool alsresource, bool ersetzen,
                           SInt16 resid, const Str255& resname, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild) return false;
    const Parameterrec& p = pv::prefs::Settings();
    Handle pict = Picthandleerzeugen(bild, 0, 0, auswahl, true, 72, 72, p.Savepictresourcemethod, true, false, nullptr,
                                     modus, prozent);
    if (!pict) return false;
    // A copy, since Extrashinzufuegen hands it on by reference; a change made to it there does not
    // reach the global record.
    Speichereinstellungen einstellungen = *G_saveprefsptr;
    const Str255 name = resname.empty() ? Str255(bild->Sicherresname.view()) : resname;
    FSSpec datei = ziel;
    Handle zusatz = nullptr;
    ResID id = resid;
    bool sammeldatei = false;
    OSErr fehler = noErr;
    if (!alsresource) {
        zusatz = Anwendungsresource(FourCC("drag"), 128);
        fehler = Neueresourcedatei(datei, FourCC("drag"), FourCC("clpp"));
        id = 256;
    } else if (!ersetzen) {
        id = pv::resimages::Pictresourceid(p.Savepictresourcestartindex, p.Savepictresourceuseindex,
                                           Ganzername(bild->Quelldateispec));
        if (p.Savepictresourceaddresource != 0) {
            const Str255& sammelname = G_prefstrptr->str[19];
            datei.name = Str63(sammelname.view().substr(0, 63));
            if (!Existiert(datei)) {
                FSpCreateResFile(&datei, p.Savepictresourcecreator, FourCC("rsrc"), 0);
                fehler = ResError();
            } else {
                // Counts up from the start index to the first free id: with 128 and 129 taken, a
                // start of 128 gives 130. The search ends at 32767, and if that id is taken too,
                // Hineinschreiben replaces its picture.
                if (p.Savepictresourceuseindex == 1)
                    while (id < 32767 && Pictvorhanden(datei, id)) ++id;
                // Marks only a collecting file that was there before; one created just now still
                // gets the extras below.
                sammeldatei = true;
            }
            // Overrides the id computed above, but only for the collecting file; a new file of its
            // own keeps the start index.
            if (p.Savepictresourceuseindex == 0) id = bild->Sicherresid;
        } else {
            fehler = Neueresourcedatei(datei, p.Savepictresourcecreator, FourCC("rsrc"));
        }
    }
    if (fehler == noErr) fehler = Hineinschreiben(datei, pict, id, name, zusatz);
    // The extras go to files created here, not to an existing file that only gains or exchanges a
    // picture.
    if (fehler == noErr && !sammeldatei && !(alsresource && ersetzen))
        fehler = Extrashinzufuegen(bild, datei, modus, prozent, einstellungen);
    if (pict) KillPicture(PicHandle(pict));
    if (zusatz) DisposeHandle(zusatz);
    if (fehler != noErr) {
        Systemalrtausfuehren(fehler, datei.name, modus);
        return false;
    }
    return true;
}

bool Startupscreenspeichern(Bildrec* bild, const FSSpec& ziel, bool auswahl, SInt32 modus, Prozentdialogrec* prozent) {
    return pv::resimages::Startupscreenschreiben(bild, ziel, Str255(ziel.name.view()), auswahl, modus, prozent);
}

// Writes the picture as 'PICT' 0 into a new file. The picture is made before the old file is
// deleted, so a failure there leaves the old file in place.
bool pv::resimages::Startupscreenschreiben(Bildrec* bild, const FSSpec& ziel, const Str255& name, bool auswahl,
                                           SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild) return false;
    const Str255 resname = Resourcename(name);  // while the old file is there
    Speichereinstellungen einstellungen = *G_saveprefsptr;
    Handle pict = Startuphandleerzeugen(bild, auswahl, modus);
    if (!pict) return false;
    // Stays nil, which makes Hineinschreiben skip the 'drag' resource.
    Handle zusatz = nullptr;
    OSErr fehler = Neueresourcedatei(ziel, FourCC("PXVN"), FourCC("SCRN"));
    if (fehler == noErr) fehler = Hineinschreiben(ziel, pict, 0, resname, zusatz);
    if (fehler == noErr) fehler = Extrashinzufuegen(bild, ziel, modus, prozent, einstellungen);
    if (pict) KillPicture(PicHandle(pict));
    if (fehler != noErr) {
        Systemalrtausfuehren(fehler, name, modus);
        return false;
    }
    return true;
}
