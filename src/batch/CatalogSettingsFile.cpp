// Catalog settings files (type 'KATI'): a plain row of fields in the order
// of the table below, the numbers in the processor's byte order, the texts
// as whole 256-byte slots and the four HTML blocks each as a length and its
// bytes. Also the folder-by-name service of the catalog module.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "batch/Catalogs.h"
#include "bridges/PrvFiles.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/StandardFileDialogs.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "prefs/SupportFolders.h"
#include "records/Globals.h"

namespace {

// Converts the catalog settings between the global records and one flat byte row, and saves or
// loads that row through the file dialogs. A single ordered field table drives both directions, so
// Einstellungsbytes and Einstellungenlesen agree on the layout as long as both walk it from start
// to end. Four length-prefixed HTML blocks and a closing navigation number follow the table. The
// values live in G_origingParameterPtr, G_prefstrptr and a few globals, and the two records must
// exist before either direction runs. Loading ends by limiting the values to their permitted
// ranges.
constexpr OSType kKatityp = FourCC("KATI");
// Largest size of one HTML block in bytes. The writer cuts to it, the reader refuses more, and the
// load buffer is sized from it, so the three stay in step.
constexpr SInt32 kHandlegrenze = 10240;

enum class Dateifeldart { Zahl, Reserviert4, Text, Reserviert256, Block, Navigation };

// One row of the table. The kind sets the size in the file, and at most one of the targets is
// filled: a number member, a four-character code member or an index into the preference strings. A
// null target means that the row itself names no place in memory.
struct Dateifeld {
    Dateifeldart art;
    SInt32 Parameterrec::* zahl = nullptr;
    OSType Parameterrec::* code = nullptr;
    SInt16 slot = -1;
    Handle* block = nullptr;
};

constexpr Dateifeld Z(SInt32 Parameterrec::* f) { return Dateifeld{Dateifeldart::Zahl, f}; }
constexpr Dateifeld C(OSType Parameterrec::* f) { return Dateifeld{Dateifeldart::Zahl, nullptr, f}; }
constexpr Dateifeld T(SInt16 slot) { return Dateifeld{Dateifeldart::Text, nullptr, nullptr, slot}; }
constexpr Dateifeld R4() { return Dateifeld{Dateifeldart::Reserviert4}; }
constexpr Dateifeld R256() { return Dateifeld{Dateifeldart::Reserviert256}; }

SInt32* Rahmenzahl() { return &G_katalogthumbrahmen; }

// Fields 1 to 59 (the blocks and field 64 follow them).
const Dateifeld* CatalogSettingsFileFelder(std::size_t& anzahl) {
    // The order here is the file format: inserting, removing or moving a row shifts every later
    // offset and makes existing files read wrongly. The 44 four-byte rows and 15 rows of 256 bytes
    // give 176 + 3840 = 4016 bytes before the blocks.
    static const Dateifeld felder[] = {
        Z(&Parameterrec::Cataloghtmlbackgroundimage), Z(&Parameterrec::Displaywysiwygfontmenu),
        Z(&Parameterrec::Catalogfont), Z(&Parameterrec::Catalogsize), Z(&Parameterrec::Catalogdepth),
        Z(&Parameterrec::Catalogcolortable), R4(), Z(&Parameterrec::Catalogwidth), Z(&Parameterrec::Catalogheight),
        Z(&Parameterrec::Catalogxcount), Z(&Parameterrec::Catalogycount), Z(&Parameterrec::Catalogsmall),
        Z(&Parameterrec::Cataloghtmlthumbwidth), Z(&Parameterrec::Cataloghtmlthumbheight),
        Z(&Parameterrec::Catalogshowsize), Z(&Parameterrec::Catalogshowname), Z(&Parameterrec::Catalogshowfilesize),
        Z(&Parameterrec::Catalogwithextension), Z(&Parameterrec::Catalogwithpath),
        Z(&Parameterrec::Catalogmakesquare), Dateifeld{Dateifeldart::Zahl},  // 21: the thumbnail frame (session setting)
        Z(&Parameterrec::Catalogwithiptccaption), Z(&Parameterrec::Catalogsharpen), T(21), R4(),
        C(&Parameterrec::Catalogcreator), Z(&Parameterrec::Cataloghtmlthumbnailformat),
        Z(&Parameterrec::Catalogframe), Z(&Parameterrec::Catalogtabs), Z(&Parameterrec::Catalogoneline),
        Z(&Parameterrec::Cataloghtmlcreateimagesfolder), Z(&Parameterrec::Cataloghtmllowercase),
        Z(&Parameterrec::Cataloghtmllinktoimages), Z(&Parameterrec::Catalogcorrectextension),
        Z(&Parameterrec::Cataloglineends), Z(&Parameterrec::Cataloghtmlimageopenkind), T(30),
        Z(&Parameterrec::Cataloghtmladdalink), Z(&Parameterrec::Cataloghtmladdvlink),
        Z(&Parameterrec::Catalogaddlink), T(14), T(15), R256(), Z(&Parameterrec::Cataloghtmltralign), T(28),
        Z(&Parameterrec::Cataloghtmlborderwitdh), T(36), R256(), R256(), R256(),
        Z(&Parameterrec::Cataloghtmlsetbounds), Z(&Parameterrec::Cataloghtmlallowrobots), T(0), T(1), T(3), T(2),
        Z(&Parameterrec::Catalogshownameonlyonsubpage), Z(&Parameterrec::Catalogshowotheronlyonsubpage), T(58),
    };
    anzahl = std::size(felder);
    return felder;
}

// Finds the memory behind a number row. A null result is allowed: the writer then stores 0 and the
// reader drops the value, while the four bytes still count in the layout.
SInt32* Zahlfeld(const Dateifeld& f, Parameterrec& p, std::size_t index) {
    if (f.zahl) return &(p.*f.zahl);
    // The code is moved as a plain 32-bit number, so its characters lie in the file in the
    // processor's byte order.
    if (f.code) return reinterpret_cast<SInt32*>(&(p.*f.code));
    // The index counts from 0, so 20 is field 21. Its value is a global and no member of
    // Parameterrec, hence the test by position; a row inserted further up would require this
    // number to move too.
    if (index == 20) return Rahmenzahl();
    return nullptr;
}

// Gives the address of the global handle, not the handle, so that the reader can put a new one in
// its place. The order is the order in the file, and i must be 0 to 3.
Handle* Bloecke(std::size_t i) {
    Handle* bloecke[] = {&G_htmlbody, &G_htmlafterbody, &G_htmlbeforebody, &G_htmlhead};
    return bloecke[i];
}

// Copies the bytes as they lie in memory, which is why the numbers keep the processor's order. The
// source must not lie inside the target vector, since growing it can move its storage.
void Anhaengen(std::vector<UInt8>& aus, const void* daten, std::size_t n) {
    const auto* b = static_cast<const UInt8*>(daten);
    aus.insert(aus.end(), b, b + n);
}

// Reads n bytes at the position; false (reported) when the data ends first.
bool CatalogSettingsFileLesen(const UInt8* daten, std::size_t laenge, std::size_t& pos, void* ziel, std::size_t n) {
    // The position is capped first because the subtraction is unsigned and would wrap to a huge
    // remainder if it lay past the end.
    if (laenge - std::min(pos, laenge) < n) {
        // Moving to the end makes the following reads fail as well, so later fields are not filled
        // from leftover bytes of a half-present one.
        pos = laenge;
        return false;
    }
    std::memcpy(ziel, daten + pos, n);
    pos += n;
    return true;
}

// The catalog-settings support folder as the dialogs' first place.
bool Supportort(FSRef& ort) {
    FSSpec ordner;
    // The place is usable only when both steps succeed; on false the callers pass a null pointer
    // to the dialog instead of an unset FSRef.
    return Supportordnerda(kSupportUserDomain, ordner, kSupportHTML, true) && FSpMakeFSRef(&ordner, &ort) == noErr;
}

}  // namespace

namespace pv::catalog {

// Builds the whole file in memory. With four empty blocks the result is 4016 + 4 * 4 + 4 = 4036
// bytes; block contents come on top.
std::vector<UInt8> Einstellungsbytes() {
    std::vector<UInt8> aus;
    Parameterrec& p = *G_origingParameterPtr;
    std::size_t anzahl = 0;
    const Dateifeld* felder = CatalogSettingsFileFelder(anzahl);
    static const UInt8 leer[256] = {0};
    for (std::size_t i = 0; i < anzahl; ++i) {
        const Dateifeld& f = felder[i];
        switch (f.art) {
            case Dateifeldart::Zahl: {
                const SInt32* z = Zahlfeld(f, p, i);
                const SInt32 wert = z ? *z : 0;
                Anhaengen(aus, &wert, 4);
                break;
            }
            case Dateifeldart::Reserviert4: {
                const SInt32 null = 0;
                Anhaengen(aus, &null, 4);
                break;
            }
            case Dateifeldart::Text: Anhaengen(aus, G_prefstrptr->str[f.slot].data, 256); break;
            case Dateifeldart::Reserviert256: Anhaengen(aus, leer, 256); break;
            default: break;
        }
    }
    for (std::size_t b = 0; b < 4; ++b) {
        const Handle h = *Bloecke(b);
        // A missing handle is written as length 0. A block of 12000 bytes is stored as its first
        // 10240 with that number as its length, so that the reader accepts it.
        const SInt32 n = h ? SInt32(std::min<Size>(GetHandleSize(h), kHandlegrenze)) : 0;
        Anhaengen(aus, &n, 4);
        if (n > 0) Anhaengen(aus, *h, std::size_t(n));
    }
    const SInt32 navigation = p.Cataloghtmlnavigationkind;
    Anhaengen(aus, &navigation, 4);
    return aus;
}

// Fills the settings from the bytes and returns how many table fields were missing. Fields read
// before the data ends keep their new values and the later ones their old ones. A stop within the
// blocks or at the navigation number is not counted.
SInt32 Einstellungenlesen(const UInt8* daten, std::size_t laenge) {
    Parameterrec& p = *G_origingParameterPtr;
    std::size_t anzahl = 0, pos = 0;
    const Dateifeld* felder = CatalogSettingsFileFelder(anzahl);
    SInt32 fehler = 0;
    bool letztesda = false;
    for (std::size_t i = 0; i < anzahl; ++i) {
        const Dateifeld& f = felder[i];
        bool ok = true;
        if (f.art == Dateifeldart::Text || f.art == Dateifeldart::Reserviert256) {
            UInt8 slot[256];
            // Reserved slots are read as well, only to move the position to the next field.
            ok = CatalogSettingsFileLesen(daten, laenge, pos, slot, 256);
            if (ok && f.art == Dateifeldart::Text) std::memcpy(G_prefstrptr->str[f.slot].data, slot, 256);
        } else {
            SInt32 wert = 0;
            ok = CatalogSettingsFileLesen(daten, laenge, pos, &wert, 4);
            SInt32* z = f.art == Dateifeldart::Zahl ? Zahlfeld(f, p, i) : nullptr;
            if (ok && z) *z = wert;
        }
        if (!ok) {
            ++fehler;
            Systemalrtausfuehren(eofErr, Str255(), 0);
        }
        // Since a short read leaves the position at the end, success at the last field proves that
        // the fields before it were read too.
        letztesda = ok;
    }
    if (letztesda) {
        bool alle = true;
        for (std::size_t b = 0; b < 4 && alle; ++b) {
            SInt32 n = 0;
            // The sign is tested before the length is turned into an unsigned size. The position
            // never passes the end here, so the last subtraction cannot wrap.
            if (!CatalogSettingsFileLesen(daten, laenge, pos, &n, 4) || n < 0 || n > kHandlegrenze || laenge - pos < std::size_t(n)) {
                alle = false;
                break;
            }
            // The new block is complete before the old one is released, so a failed allocation
            // leaves the old block in use. Length 0 replaces the block with an empty handle.
            Handle neu = NewHandle(n);
            if (!neu) {
                alle = false;
                break;
            }
            if (n > 0) std::memcpy(*neu, daten + pos, std::size_t(n));
            pos += std::size_t(n);
            Handle* ziel = Bloecke(b);
            if (*ziel) DisposeHandle(*ziel);
            *ziel = neu;
        }
        SInt32 navigation = 0;
        // The number has no fixed offset because it follows the variable blocks; after a failed
        // block the position is meaningless for it.
        if (alle && CatalogSettingsFileLesen(daten, laenge, pos, &navigation, 4)) p.Cataloghtmlnavigationkind = navigation;
    }
    // Runs after incomplete data too, because some fields may already have been overwritten with
    // values from the file.
    Einstellungenbegrenzen();
    return fehler;
}

// Works on the current settings whatever their source, so it also covers members that the file
// does not carry, such as the cell spacing and the linked image size. A column count of 0 becomes
// 1, and 200 becomes 150.
void Einstellungenbegrenzen() {
    Parameterrec& p = *G_origingParameterPtr;
    auto b = [](SInt32& v, SInt32 lo, SInt32 hi) { v = std::clamp(v, lo, hi); };
    b(p.Catalogxcount, 1, 150);
    b(p.Catalogycount, 1, 150);
    b(p.Cataloghtmlthumbwidth, 16, 4096);
    b(p.Cataloghtmlthumbheight, 16, 4096);
    b(p.Catalogwidth, 32, 16000);
    b(p.Catalogheight, 32, 16000);
    b(p.Catalogdepth, 1, 6);
    b(p.Catalogcolortable, 1, 2);
    b(p.Catalogsize, 1, 127);
    b(p.Catalogfont, 0, 32767);
    b(p.Cataloglineends, 0, 1);
    b(p.Cataloghtmlimageopenkind, 0, 2);
    b(p.Cataloghtmlthumbnailformat, 0, 2);
    b(p.Cataloghtmltralign, 0, 2);
    b(p.Cataloghtmlborderwitdh, 0, 100);
    b(p.Cataloghtmlcellspacing, 0, 100);
    b(p.Cataloghtmlnavigationkind, 0, 2);
    b(p.Cataloghtmllinkedimagewidth, 128, 8192);
    b(p.Cataloghtmllinkedimageheight, 128, 8192);
    b(p.Cataloghtmlwidthpercent, 50, 100);
    b(p.Catalogborder, 0, 20);
    b(p.Catalogindexdigits, 0, 10);
    b(p.Catalogshowname, 0, 1);
    b(p.Catalogshowsize, 0, 1);
    b(p.Catalogshowfilesize, 0, 1);
    b(p.Catalogwithpath, 0, 1);
    G_katalogpraefixlaenge = std::clamp<SInt32>(G_katalogpraefixlaenge, 0, 255);
}

}  // namespace pv::catalog

void Katalogeinstellungensichern(Mfrec* mf, DialogRef dialog) {
    (void)mf;
    (void)dialog;
    FSSpec datei;
    FSRef ort;
    const bool mitort = Supportort(ort);
    // Leaving here happens before a file is created or opened.
    if (!Pv_standardputfiledialog(datei, Str255(), Str255(), Str255(), kKatityp, mitort ? &ort : nullptr)) return;
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(datei, FourCC("PXVN"), kKatityp, ref, false, 0)) return;
    const std::vector<UInt8> bytes = pv::catalog::Einstellungsbytes();
    Blockschreiben(ref, SInt32(bytes.size()), bytes.data(), 0);
    Dateischliessen(ref);
}

void Katalogeinstellungenladen(Mfrec* mf, DialogRef dialog) {
    (void)mf;
    (void)dialog;
    FSSpec datei;
    FSRef ort;
    const bool mitort = Supportort(ort);
    if (!Pv_standardgetfiledialog(&kKatityp, 1, datei, mitort ? &ort : nullptr)) return;
    std::string pfad;
    if (pv::files::SpecToPath(datei, pfad) != noErr) return;
    std::ifstream ein(pfad, std::ios::binary);
    if (!ein) return;
    // A settings file is a few kilobytes; more than the longest possible one is not read.
    std::vector<UInt8> daten;
    // 4036 fixed bytes plus four full blocks of 10240 make 44996, the longest file
    // Einstellungsbytes can produce.
    daten.resize(4036 + 4 * kHandlegrenze);
    ein.read(reinterpret_cast<char*>(daten.data()), std::streamsize(daten.size()));
    // Reaching the end early is normal, so the stream state is not consulted; the byte count of
    // the read gives the true length.
    daten.resize(std::size_t(ein.gcount()));
    pv::catalog::Einstellungenlesen(daten.data(), daten.size());
}

// Makes or finds the folder inside ort and then turns ort to it: the name is the one used, cut to
// 63 bytes, and parID is the folder's own id, not its parent's. On false ort is unchanged.
bool Verzeichniserzeugen(FSSpec& ort, const Str255& name) {
    Str63 kurz(name.view().substr(0, 63));
    FSSpec ordner = ort;
    ordner.name = kurz;
    SInt32 neu = 0;
    // Every creation error leads to the lookup below, not just a name already taken; if the lookup
    // fails as well, the result is false.
    if (FSpDirCreate(&ordner, 0, &neu) == noErr) {
        ort.name = kurz;
        ort.parID = neu;
        return true;
    }
    // It may exist already: then its own id is taken, but only when it is a folder.
    std::string pfad;
    SInt32 id = 0;
    if (pv::files::SpecToPath(ordner, pfad) != noErr || pv::files::PathToDirID(pfad, id) != noErr) return false;
    ort.name = kurz;
    ort.parID = id;
    return true;
}
