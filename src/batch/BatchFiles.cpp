#include "batch/BatchFiles.h"

#include <algorithm>
#include <map>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/BatchRecords.h"
#include "bridges/PrvFiles.h"
#include "fileio/FolderLists.h"
#include "foundation/Aliases.h"
#include "foundation/FileNames.h"
#include "foundation/Strings.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"

SInt32 G_ordnerzaehler = 0;

namespace {

// Folder levels read below the chosen folder at most: a tree deeper than
// this (or a link that leads back up once the visited table is full) is not
// followed further.
constexpr SInt16 kMaxebene = 99;

// Passes over a list while 8.3 names are made unique. Every pass settles one
// group of equal names; the bound only stops pathological lists from
// renumbering forever.
constexpr std::size_t kMindosdurchgaenge = 64;

Mfdateihdl Eintragneu() {
    Handle h = NewHandleClear(Size(sizeof(Mfdateirec)));
    if (!h) return nullptr;
    new (*h) Mfdateirec{};
    return reinterpret_cast<Mfdateihdl>(h);
}

HFSUniStr255 Unicodebegrenzt(const HFSUniStr255& name) {
    HFSUniStr255 n = name;
    if (n.length > 255) n.length = 255;
    return n;
}

// UTF-8 text cut to at most 255 bytes without splitting a character.
Str255 Utf8gekuerzt(const std::string& utf8) {
    std::size_t n = std::min<std::size_t>(utf8.size(), 255);
    if (n < utf8.size())
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    return Str255(std::string_view(utf8).substr(0, n));
}

// The sort order of sorted lists: folder number, then the name.
SInt32 Vergleichen(const Mfdateirec& a, const Mfdateirec& b) {
    return Comparestrundindexab(a.Ordnernummer, b.Ordnernummer, a.Name, b.Name);
}

// Links a new entry into the list as the appending rules say. `ende`, when
// given, is a hint that names the list's last entry (it is checked and kept
// up to date); sorted insertion of an entry that sorts after the last one
// then needs no walk, with the same result as the walk.
void Einketten(Mfdateihdl neu, Mfdateihdl& liste, bool sortiert, Mfdateihdl& zuletzt, Mfdateihdl* ende) {
    (*neu)->Naechstes = nullptr;
    if (ende && *ende && (**ende)->Naechstes) *ende = nullptr;
    if (!liste) {
        liste = neu;
        if (!sortiert) zuletzt = neu;
        if (ende) *ende = neu;
        return;
    }
    if (sortiert) {
        if (Vergleichen(**neu, **liste) < 0) {
            (*neu)->Naechstes = liste;
            liste = neu;
            return;
        }
        if (ende && *ende && Vergleichen(**neu, ***ende) > 0) {
            (**ende)->Naechstes = neu;
            *ende = neu;
            return;
        }
        Mfdateihdl vorher = liste;
        for (Mfdateihdl e = (*liste)->Naechstes; e; e = (*e)->Naechstes) {
            if (Vergleichen(**neu, **e) <= 0) {
                (*neu)->Naechstes = e;
                (*vorher)->Naechstes = neu;
                return;
            }
            vorher = e;
        }
        (*vorher)->Naechstes = neu;
        if (ende) *ende = neu;
        return;
    }
    Mfdateihdl nach = zuletzt;
    if (!nach) {
        nach = (ende && *ende) ? *ende : liste;
        while ((*nach)->Naechstes) nach = (*nach)->Naechstes;
    }
    (*neu)->Naechstes = (*nach)->Naechstes;
    (*nach)->Naechstes = neu;
    zuletzt = neu;
    if (ende && !(*neu)->Naechstes) *ende = neu;
}

void Zaehlen(Mfrec* mf, SInt16 art, bool& hinzugefuegt) {
    if (art == 1) {
        if (mf) ++mf->Ordnerzaehler;
        return;
    }
    if (mf) ++mf->Dateizaehler;
    hinzugefuegt = true;
}

// What one entry is made from.
struct Eintragdaten {
    SInt16 art = 0;
    Str255 name;
    SInt16 vrefnum = 0;
    SInt32 parid = 0;
    SInt32 ordnerid = 0;
    SInt32 unicodeflag = 0;
    HFSUniStr255 unicodename;
    SInt16 ebene = 0;
    SInt16 quellzeile = -1;
    SInt32 datengroesse = 0;
    SInt32 resourcegroesse = 0;
    OSType creator = 0;
    OSType dateityp = 0;
    UInt32 erstellungsdatum = 0;
    SInt32 ordnernummer = 0;
};

void Anfuegen(Mfrec* mf, const Eintragdaten& d, Mfdateihdl& liste, bool& hinzugefuegt, bool sortiert,
              Mfdateihdl& zuletzt, Mfdateihdl* ende) {
    Mfdateihdl h = Eintragneu();
    if (!h) return;  // out of memory: the item is left out
    Mfdateirec& e = **h;
    e.Art = d.art;
    e.Name = d.name;
    e.Anzeigename = d.name;
    e.Vrefnum = d.vrefnum;
    e.Parid = d.parid;
    e.Ordnerid = d.ordnerid;
    e.Unicodeflag = d.unicodeflag;
    e.Unicodename = Unicodebegrenzt(d.unicodename);
    e.Ebene = d.ebene;
    e.Quellzeile = d.quellzeile;
    e.Datengroesse = d.datengroesse;
    e.Resourcegroesse = d.resourcegroesse;
    e.Creator = d.creator;
    e.Dateityp = d.dateityp;
    e.Erstellungsdatum = d.erstellungsdatum;
    e.Ordnernummer = d.ordnernummer;
    if (e.Unicodeflag != 0) e.Anzeigename = Utf8gekuerzt(pv::files::UnicodeNameToText(pv::files::UniView(e.Unicodename)));
    Einketten(h, liste, sortiert, zuletzt, ende);
    Zaehlen(mf, d.art, hinzugefuegt);
}

// ---- Folder reading

struct Lesen {
    Mfrec* mf = nullptr;
    Mfdateihdl* liste = nullptr;
    bool* hinzugefuegt = nullptr;
    bool sortiert = false;
    Besuchteordner* besucht = nullptr;
    Mfdateihdl zuletzt = nullptr;
    Mfdateihdl ende = nullptr;
    bool unterordner = true;  // subfolders are read too
};

UInt32 Lokalesdatum(const UTCDateTime& d) {
    if (d.highSeconds == 0 && d.lowSeconds == 0) return 0;
    return pv::files::UnixToMacLocalSeconds(pv::files::UTCDateTimeToUnix(d));
}

SInt32 Niedrig32(UInt64 groesse) { return SInt32(UInt32(groesse & 0xFFFFFFFFu)); }

void Merken(Besuchteordner& besucht, SInt16 vrefnum, SInt32 ordnerid) {
    if (besucht.Anzahl < 0) besucht.Anzahl = 0;
    if (besucht.Anzahl >= kBesuchteordnermax) return;
    besucht.Eintraege[besucht.Anzahl] = Besuchterordner{vrefnum, ordnerid};
    ++besucht.Anzahl;
}

// The item's single-byte name: its FSSpec's, else (a name with
// no such form) the Unicode name in Mac Roman with ':' for what Mac Roman
// lacks, so that no other file can be opened under it by mistake.
Str255 Einzelbytename(const FSSpec& spec, const HFSUniStr255& unicodename) {
    if (spec.vRefNum != 0) return Str255(spec.name);
    return Str255(pv::text::Utf16ToMacRoman(pv::files::UniView(unicodename), ':'));
}

void Ordnerlesen(Lesen& k, SInt16 vrefnum, SInt32 ordnerid, SInt16 ebene, OSErr& status, SInt32 ordnernummer) {
    if (status != noErr) return;
    if (!Foldernotread(*k.besucht, k.besucht->Anzahl, vrefnum, ordnerid)) return;
    Merken(*k.besucht, vrefnum, ordnerid);

    FSSpec ordner;
    FSRef ordnerref;
    status = FSMakeFSSpec(vrefnum, ordnerid, Str255(), &ordner);
    if (status == noErr) status = FSpMakeFSRef(&ordner, &ordnerref);
    FSIterator iterator = nullptr;
    if (status == noErr) status = FSOpenIterator(&ordnerref, kFSIterateFlat, &iterator);
    if (status != noErr) return;

    constexpr FSCatalogInfoBitmap kFelder = kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoCreateDate |
                                            kFSCatInfoContentMod | kFSCatInfoFinderInfo | kFSCatInfoDataSizes |
                                            kFSCatInfoRsrcSizes;
    // The iterator's own status: an error (the end included) ends the loop,
    // also when it comes with the last item.
    OSErr lauf = noErr;
    while (lauf == noErr) {
        ItemCount n = 0;
        FSCatalogInfo info;
        FSRef ref;
        FSSpec spec;
        HFSUniStr255 uname;
        lauf = FSGetCatalogInfoBulk(iterator, 1, &n, nullptr, kFelder, &info, &ref, &spec, &uname);
        if (n != 1) continue;
        uname = Unicodebegrenzt(uname);

        const bool istordner = (info.nodeFlags & kFSNodeIsDirectoryMask) != 0;
        const UInt16 flags = istordner ? GetCatalogFolderInfo(info).finderFlags : GetCatalogFileInfo(info).finderFlags;
        if (flags & kIsInvisible) continue;
        if (uname.length > 0 && (uname.unicode[0] == u'.' || uname.unicode[0] == u'%')) continue;

        Eintragdaten d;
        d.name = Einzelbytename(spec, uname);
        d.vrefnum = vrefnum;
        d.parid = ordnerid;
        d.unicodeflag = 1;
        d.unicodename = uname;
        d.ebene = ebene;
        d.quellzeile = -1;
        d.ordnernummer = ordnernummer;
        d.erstellungsdatum = Lokalesdatum(info.createDate);

        bool alsordner = istordner;
        SInt32 zielordnerid = SInt32(info.nodeID);
        FSRef zielref = ref;
        OSType creator = istordner ? 0 : GetCatalogFileInfo(info).fileCreator;
        OSType typ = istordner ? 0 : GetCatalogFileInfo(info).fileType;
        if (flags & kIsAlias) {
            // The entry keeps naming the alias file; what it stands for
            // decides whether it is a folder and gives a file its codes.
            FSSpec ziel;
            SInt32 zielistordner = 0;
            if (spec.vRefNum == 0 || PrvResolveAliasFile(spec, ziel, zielistordner, 1) != noErr) continue;
            if (zielistordner) {
                alsordner = true;
                if (GetSpecRecDirID(ziel, zielordnerid) != noErr || FSpMakeFSRef(&ziel, &zielref) != noErr)
                    continue;
            } else {
                alsordner = false;
                FInfo zielinfo;
                if (FSpGetFInfo(&ziel, &zielinfo) == noErr) {
                    creator = zielinfo.fdCreator;
                    typ = zielinfo.fdType;
                }
            }
        }

        if (alsordner && !k.unterordner) continue;
        if (alsordner) {
            SInt32 programm = 0, paket = 0;
            OSType pakettyp = 0, paketcreator = 0;
            PrvGetItemTypeCreator(zielref, programm, paket, pakettyp, paketcreator);
            if (paket) {
                d.art = 2;
                d.ordnerid = 0;
                d.datengroesse = Niedrig32(info.dataLogicalSize);
                d.resourcegroesse = Niedrig32(info.rsrcLogicalSize);
                d.creator = paketcreator;
                d.dateityp = pakettyp;
                Anfuegen(k.mf, d, *k.liste, *k.hinzugefuegt, k.sortiert, k.zuletzt, &k.ende);
                continue;
            }
            if (!Foldernotread(*k.besucht, k.besucht->Anzahl, vrefnum, zielordnerid)) continue;
            if (ebene >= kMaxebene) continue;
            d.art = 1;
            d.ordnerid = zielordnerid;
            Anfuegen(k.mf, d, *k.liste, *k.hinzugefuegt, k.sortiert, k.zuletzt, &k.ende);
            ++G_ordnerzaehler;
            OSErr unter = noErr;
            Ordnerlesen(k, vrefnum, zielordnerid, SInt16(ebene + 1), unter, G_ordnerzaehler);
            // A subfolder that cannot be read is left out; its siblings are
            // still read. Only a shortage of memory ends this folder too.
            if (unter == memFullErr) lauf = memFullErr;
            continue;
        }

        if (k.mf && k.mf->Quelle.Formatwahl != 1 && !Dateinehmen(k.mf->Quelle.Formatwahl, typ, d.name)) continue;
        d.art = 0;
        d.datengroesse = Niedrig32(info.dataLogicalSize);
        d.resourcegroesse = Niedrig32(info.rsrcLogicalSize);
        d.creator = creator;
        d.dateityp = typ;
        Anfuegen(k.mf, d, *k.liste, *k.hinzugefuegt, k.sortiert, k.zuletzt, &k.ende);
    }
    const OSErr schliessen = FSCloseIterator(iterator);
    status = schliessen == memFullErr ? OSErr(memFullErr) : OSErr(noErr);
}

// ---- 8.3 names

Str255 Verbinden(const Str255& basis, const Str255& endung) {
    Str255 s(basis);
    s.append('.');
    s.append(endung);
    return s;
}

Str255 Nummer(SInt32 zahl, SInt32 stellen) {
    std::string s = std::to_string(zahl);
    if (SInt32(s.size()) < stellen) s.insert(0, std::size_t(stellen) - s.size(), '0');
    return Str255(s);
}

// Settles the first group of equal names (same level, same name) in list
// order; false when every name is unique.
bool Gruppenummerieren(const std::vector<Mfdateirec*>& e) {
    std::map<std::pair<SInt16, std::string>, std::size_t> anzahl;
    for (const Mfdateirec* r : e) ++anzahl[{r->Ebene, r->Anzeigename.str()}];
    for (std::size_t i = 0; i < e.size(); ++i) {
        // The first entry of its name in list order sees all its equals after it.
        const std::size_t zahl = anzahl[{e[i]->Ebene, e[i]->Anzeigename.str()}];
        if (zahl < 2) continue;
        const SInt32 stellen = zahl >= 1000 ? 4 : (zahl >= 100 ? 3 : 2);
        Str255 basis(e[i]->Anzeigename), endung;
        Nameextensionsplitten(basis, endung);
        basis.setLength(std::min(basis.length(), std::max(0, 8 - stellen)));
        const std::string_view gemeinsam = basis.view();
        SInt32 nummer = 1;
        for (std::size_t j = i; j < e.size(); ++j) {
            if (e[j]->Ebene != e[i]->Ebene) continue;
            Str255 b(e[j]->Anzeigename), x;
            Nameextensionsplitten(b, x);
            if (b.view().substr(0, gemeinsam.size()) != gemeinsam) continue;
            Str255 neu(basis);
            neu.append(Nummer(nummer++, stellen));
            e[j]->Anzeigename = Verbinden(neu, x);
        }
        return true;
    }
    return false;
}

}  // namespace

void Dateianfuegen(Mfrec* mf, SInt16 art, const Str255& name, SInt16 vrefnum, SInt32 parid, SInt32 ordnerid,
                   SInt32 unicodeflag, const HFSUniStr255& unicodename, SInt16 ebene, SInt16 quellzeile,
                   SInt32 datengroesse, SInt32 resourcegroesse, OSType creator, OSType dateityp,
                   UInt32 erstellungsdatum, Mfdateihdl& liste, bool& hinzugefuegt, bool sortiert,
                   Mfdateihdl& zuletzt, SInt32 ordnernummer) {
    Eintragdaten d;
    d.art = art;
    d.name = name;
    d.vrefnum = vrefnum;
    d.parid = parid;
    d.ordnerid = ordnerid;
    d.unicodeflag = unicodeflag;
    d.unicodename = unicodename;
    d.ebene = ebene;
    d.quellzeile = quellzeile;
    d.datengroesse = datengroesse;
    d.resourcegroesse = resourcegroesse;
    d.creator = creator;
    d.dateityp = dateityp;
    d.erstellungsdatum = erstellungsdatum;
    d.ordnernummer = ordnernummer;
    Anfuegen(mf, d, liste, hinzugefuegt, sortiert, zuletzt, nullptr);
}

void Unterordnerlesen(Mfrec* mf, SInt16 vrefnum, SInt32 ordnerid, SInt16 ebene, Mfdateihdl& liste,
                      bool& hinzugefuegt, Str255& arbeitsname, OSErr& status, bool sortiert, SInt32 ordnernummer,
                      Besuchteordner& besucht, bool unterordner) {
    (void)arbeitsname;
    if (status != noErr) return;
    Lesen k;
    k.mf = mf;
    k.liste = &liste;
    k.hinzugefuegt = &hinzugefuegt;
    k.sortiert = sortiert;
    k.besucht = &besucht;
    k.unterordner = unterordner;
    if (liste) {
        k.ende = liste;
        while ((*k.ende)->Naechstes) k.ende = (*k.ende)->Naechstes;
    }
    Ordnerlesen(k, vrefnum, ordnerid, ebene, status, ordnernummer);
}

bool Foldernotread(const Besuchteordner& besucht, SInt32 anzahl, SInt16 vrefnum, SInt32 ordnerid) {
    anzahl = std::clamp<SInt32>(anzahl, 0, kBesuchteordnermax);
    for (SInt32 i = 0; i < anzahl; ++i)
        if (besucht.Eintraege[i].Vrefnum == vrefnum && besucht.Eintraege[i].Ordnerid == ordnerid) return false;
    return true;
}

void Aufdosnamenstutzen(Mfdateihdl liste) {
    std::vector<Mfdateirec*> e;
    for (Mfdateihdl h = liste; h; h = (*h)->Naechstes) e.push_back(*h);
    for (Mfdateirec* r : e) {
        Str255 basis(r->Anzeigename), endung;
        Nameextensionsplitten(basis, endung);
        In7bitasciiwandeln(basis, 8, true, true);
        In7bitasciiwandeln(endung, 3, true, true);
        r->Anzeigename = Verbinden(basis, endung);
    }
    const std::size_t durchgaenge = std::max(kMindosdurchgaenge, 2 * e.size());
    for (std::size_t i = 0; i < durchgaenge && Gruppenummerieren(e); ++i) {
    }
}

void Changeextensonofhfsunistr255(HFSUniStr255& name, const Str15& endung) {
    const SInt32 laenge = std::min<SInt32>(name.length, 255);
    SInt32 punkt = -1;
    for (SInt32 i = laenge - 1; i >= 0; --i)
        if (name.unicode[i] == u'.') {
            punkt = i;
            break;
        }
    if (punkt <= 0) punkt = laenge;
    // The full stop and three characters must fit in 255.
    const SInt32 zeichen = std::min(endung.length(), 3);
    punkt = std::min<SInt32>(punkt, 255 - 1 - zeichen);
    name.unicode[punkt] = u'.';
    for (SInt32 i = 0; i < zeichen; ++i) name.unicode[punkt + 1 + i] = pv::text::MacRomanToUnicode(endung[i + 1]);
    name.length = UInt16(punkt + 1 + zeichen);
}

SInt32 Listeohneordner(Mfdateihdl& liste, SInt32 ordnerid) {
    std::string ordner;
    if (ordnerid == 0 || pv::files::DirIDToPath(ordnerid, ordner) != noErr || ordner.empty()) return 0;
    while (ordner.size() > 1 && ordner.back() == '/') ordner.pop_back();
    const auto darin = [&](const std::string& pfad) {
        return pfad == ordner || (pfad.size() > ordner.size() && pfad.compare(0, ordner.size(), ordner) == 0 &&
                                  (ordner == "/" || pfad[ordner.size()] == '/'));
    };
    // Only when the target is one of the folders read or lies in one: a
    // target that holds the sources (converting beside the originals) takes
    // them as they are.
    bool ineinerquelle = false;
    for (Mfdateihdl e = liste; e && !ineinerquelle; e = (**e).Naechstes) {
        std::string quelle;
        if ((**e).Art != 1 || (**e).Ordnerid == 0 || pv::files::DirIDToPath((**e).Ordnerid, quelle) != noErr) continue;
        while (quelle.size() > 1 && quelle.back() == '/') quelle.pop_back();
        ineinerquelle = ordner == quelle || (ordner.size() > quelle.size() && ordner.compare(0, quelle.size(), quelle) == 0 &&
                                             (quelle == "/" || ordner[quelle.size()] == '/'));
    }
    if (!ineinerquelle) return 0;
    SInt32 entfernt = 0;
    Mfdateihdl* stelle = &liste;
    while (*stelle) {
        Mfdateihdl e = *stelle;
        const Mfdateirec& r = **e;
        std::string pfad;
        const bool weg = (r.Art == 1 && r.Ordnerid == ordnerid) || r.Parid == ordnerid ||
                         (pv::files::DirIDToPath(r.Art == 1 && r.Ordnerid != 0 ? r.Ordnerid : r.Parid, pfad) == noErr &&
                          darin(pfad));
        if (!weg) {
            stelle = &(**e).Naechstes;
            continue;
        }
        *stelle = (**e).Naechstes;
        (*e)->~Mfdateirec();
        DisposeHandle(reinterpret_cast<Handle>(e));
        ++entfernt;
    }
    return entfernt;
}

void Listeloeschen(Mfdateihdl& liste) {
    Mfdateihdl e = liste;
    while (e) {
        Mfdateihdl naechstes = (*e)->Naechstes;
        (*e)->~Mfdateirec();
        DisposeHandle(reinterpret_cast<Handle>(e));
        e = naechstes;
    }
    liste = nullptr;
}
