// The moves of a batch window's side from folder to folder: into a folder or
// volume, up the path popup, to the parent, to a folder handed in, to the
// other side's folder, into a new folder. The path popup, the key menu, the
// path entries and the depth always move together; the list is read again.
#include <cstdlib>
#include <string>
#include <vector>

#include "batch/BatchSides.h"
#include "foundation/Alerts.h"
#include "foundation/FileNames.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"
#include "windows/PopupControls.h"

namespace pv::batch::seiten {

namespace {

// Takes the part after the last slash, so "/Volumes/Foto/A" gives "A"; a path without a slash is
// taken whole, because npos + 1 is 0. The name is converted for the menus, at most 255 bytes long.
Str255 Anzeigename(const std::string& pfad) {
    const std::string letzter = pfad.substr(pfad.find_last_of('/') + 1);
    std::string mac;
    pv::files::DiskNameToMac(letzter, mac, 255);
    return Str255(mac);
}

// The folders from below the volume's root down to `ordnerid` (outermost
// first); empty when the folder is not inside the volume.
std::vector<Mfpfadeintrag> Pfadkette(Mfrec* mf, SInt16 volumeindex, SInt32 ordnerid) {
    std::vector<Mfpfadeintrag> kette;
    const Volumeeintrag* v = Volume(mf, volumeindex);
    std::string pfad, wurzel;
    if (!v || pv::files::DirIDToPath(ordnerid, pfad) != noErr || pv::files::DirIDToPath(v->Wurzelid, wurzel) != noErr)
        return kette;
    // Resolve links so that a walk up can never loop.
    if (char* echt = ::realpath(pfad.c_str(), nullptr)) {
        // Only the folder's path is replaced by its resolved form; when realpath fails, the path
        // from the catalog is used as it is.
        pfad = echt;
        std::free(echt);
    }
    // The slash after the root matters: with root "/Volumes/Foto" a plain prefix test would also
    // accept "/Volumes/Foto2/A". A folder that is the root itself passes and yields an empty
    // chain, which means depth 0.
    if (wurzel != "/" && pfad != wurzel && pfad.rfind(wurzel + "/", 0) != 0) return kette;
    std::string rest = pfad.substr(wurzel == "/" ? 0 : wurzel.size());
    std::string weg = wurzel == "/" ? "" : wurzel;
    std::size_t pos = 0;
    // Walks the rest one component at a time. For root "/Volumes/Foto" and rest "/A/B", weg
    // becomes "/Volumes/Foto/A" and then "/Volumes/Foto/A/B", and each step adds one entry. A
    // component without an id ends the walk and keeps the entries found so far.
    while (pos < rest.size()) {
        if (rest[pos] == '/') {
            ++pos;
            continue;
        }
        const std::size_t ende = rest.find('/', pos);
        weg += "/" + rest.substr(pos, ende == std::string::npos ? std::string::npos : ende - pos);
        SInt32 id = 0;
        if (pv::files::PathToDirID(weg, id) != noErr) break;
        Mfpfadeintrag e;
        e.Name = Anzeigename(weg);
        e.Vrefnum = v->Vrefnum;
        e.Ordnerid = id;
        kette.push_back(e);
        if (ende == std::string::npos) break;
        pos = ende + 1;
    }
    return kette;
}

// Rebuilds the side's path (menus and entries) for a folder inside a volume.
bool Pfadneuaufbauen(Mfrec* mf, Mfseite& s, SInt16 vrefnum, SInt32 ordnerid) {
    // Looked up before anything is changed: on false the side still has its old popup, menus and
    // depth, so a caller can fall back or give up.
    const SInt16 index = Volumefuerordner(mf, vrefnum, ordnerid);
    if (index == 0) return false;
    const std::vector<Mfpfadeintrag> kette = Pfadkette(mf, index, ordnerid);
    if (s.Pfadpopup) DisposeControl(s.Pfadpopup);
    s.Pfadpopup = nullptr;
    s.Volumeindex = index;
    s.Volumerefnum = vrefnum;
    Menuereduzieren(s);
    const Volumeeintrag* v = Volume(mf, index);
    // The volume goes in first and each folder then goes above it at the top. For the chain A, B
    // the menu reads B, A, volume, so item 1 is the current folder, while path entry 1 is the
    // outermost folder A.
    Menueeinfuegen(s, v->Name, v->Kleinesvolume ? "floppy" : "harddisk", 0);
    s.Pfadtiefe = 0;
    if (s.Pfadeintraege) SetHandleSize(s.Pfadeintraege, 0);
    for (const Mfpfadeintrag& e : kette) {
        Menueeinfuegen(s, e.Name, "folder", 0);
        ++s.Pfadtiefe;
        Pfadeintragsetzen(s, s.Pfadtiefe, e);
    }
    Popuperzeugen(mf, s);
    return true;
}

// Goes up by removing the innermost folders from the top of both menus. With C, B, A above the
// volume, two levels leave A on top and the depth falls from 3 to 1. The depth test stops the loop
// before the volume's item would be removed.
void Hinauf(Mfrec* mf, Mfseite& s, SInt16 ebenen) {
    if (s.Pfadpopup) DisposeControl(s.Pfadpopup);
    s.Pfadpopup = nullptr;
    for (SInt16 i = 0; i < ebenen && s.Pfadtiefe > 0; ++i) {
        DeleteMenuItem(s.Pfadmenue, 1);
        DeleteMenuItem(s.Symbolmenue, 1);
        --s.Pfadtiefe;
    }
    Popuperzeugen(mf, s);
    Seitelesen(mf, s);
}

void Zeigeschreibtisch(Mfrec* mf, Mfseite& s) {
    // Depth -1 marks the Desktop view, 0 a volume's root and 1 or more a folder below it. It is
    // set first so that the popup is made for the new state.
    s.Pfadtiefe = -1;
    if (s.Pfadpopup) DisposeControl(s.Pfadpopup);
    s.Pfadpopup = nullptr;
    Menuereduzieren(s);
    Popuperzeugen(mf, s);
    Schreibtischlesen(mf, s);
}

// The caller must have set Volumeindex already; without a matching volume the popup is set but no
// list is read.
void Zeigevolume(Mfrec* mf, Mfseite& s) {
    s.Pfadtiefe = 0;
    Volumepopupsetzen(mf, s);
    if (const Volumeeintrag* v = Volume(mf, s.Volumeindex)) Lesen(mf, s, v->Vrefnum, v->Wurzelid);
}

}  // namespace

void Pfadpopupordnereinsetzen(Mfrec* mf, Mfseite& s, const Browserdateirec& ordner, bool neuaufbauen) {
    // The short way puts one more folder on top of the existing path, so it needs a path to
    // extend. At depth -1 there is none, and the whole path is built instead.
    if (!neuaufbauen && s.Pfadtiefe >= 0) {
        if (s.Pfadpopup) DisposeControl(s.Pfadpopup);
        s.Pfadpopup = nullptr;
        Str255 name(ordner.Dateiname);
        if (ordner.Unicodenamegueltig) {
            std::string utf8, mac;
            pv::files::UnicodeNameToDisk(pv::files::UniView(ordner.Unicodename), utf8);
            // The name made from the Unicode form replaces Dateiname only when the conversion
            // succeeds.
            if (pv::files::DiskNameToMac(utf8, mac, 255) == noErr) name = Str255(mac);
        }
        Menueeinfuegen(s, name, "folder", 0);
        ++s.Pfadtiefe;
        Mfpfadeintrag e;
        e.Name = name;
        e.Vrefnum = ordner.Volumenummer;
        e.Ordnerid = ordner.Eigeneordnerid;
        Pfadeintragsetzen(s, s.Pfadtiefe, e);
        Popuperzeugen(mf, s);
        return;
    }
    // From the Desktop view, or rebuilt: the whole path from the catalog.
    if (!Pfadneuaufbauen(mf, s, ordner.Volumenummer, ordner.Eigeneordnerid)) {
        // Outside every volume: a folder directly below the Desktop item.
        if (s.Pfadpopup) DisposeControl(s.Pfadpopup);
        // The menu then holds no volume item, just the folder above what Menuereduzieren leaves.
        // That is why other code checks an item's key for "folder" before it treats the next to
        // last item as a volume.
        s.Pfadpopup = nullptr;
        Menuereduzieren(s);
        Menueeinfuegen(s, Str255(ordner.Dateiname), "folder", 0);
        s.Pfadtiefe = 1;
        if (s.Pfadeintraege) SetHandleSize(s.Pfadeintraege, 0);
        Mfpfadeintrag e;
        e.Name = Str255(ordner.Dateiname);
        e.Vrefnum = ordner.Volumenummer;
        e.Ordnerid = ordner.Eigeneordnerid;
        Pfadeintragsetzen(s, 1, e);
        Popuperzeugen(mf, s);
    }
}

bool Ordnerpfadaufbauen(Mfrec* mf, Mfseite& s, SInt16 vrefnum, SInt32, SInt32 eigeneid, const Str255&) {
    std::string pfad;
    // Both checks come before the list is read, so a folder that cannot be found or lies outside
    // the volumes returns false with the side's path and list as they were.
    if (pv::files::DirIDToPath(eigeneid, pfad) != noErr) return false;
    if (!Pfadneuaufbauen(mf, s, vrefnum, eigeneid)) return false;
    Lesen(mf, s, vrefnum, eigeneid);
    return true;
}

void Pfadebenewaehlen(Mfrec* mf, Mfseite& s) {
    // Item 1 is the current folder, so choosing it does nothing; item 3 means two levels up.
    if (s.Pfadwahl > 1) Hinauf(mf, s, SInt16(s.Pfadwahl - 1));
}

void Pfadpopupklick(Mfrec* mf, Mfseite& s) {
    if (!s.Pfadpopup || !s.Pfadmenue) return;
    // The popup works on a copy, so Pfadwahl keeps its value when nothing is chosen.
    SInt16 wahl = s.Pfadwahl;
    if (!Popupcontrolausfuehren(mf->Dialog, s.Pfadpopup, s.Pfadmenue, wahl)) return;
    s.Pfadwahl = wahl;
    Str255 verlassen;
    // The item above the chosen one is the folder on the path that was just left. Its name must be
    // read before the menus change; its row is selected once the parent's list is shown.
    if (wahl > 1) GetMenuItemText(s.Pfadmenue, MenuItemIndex(wahl - 1), verlassen.data);
    const SInt16 n = SInt16(CountMenuItems(s.Pfadmenue));
    if (wahl == n) {
        Zeigeschreibtisch(mf, s);
    } else if (wahl == n - 1) {
        // The last item is the Desktop and the one before it normally the volume. On a path
        // outside every volume that place holds a folder, which is reached like any other level.
        if (Schluessel(s, wahl) == "folder") Pfadebenewaehlen(mf, s);
        else Zeigevolume(mf, s);
    } else {
        Pfadebenewaehlen(mf, s);
    }
    Zeilemitnamenwaehlen(s, verlassen);
}

void Elternordnerwaehlen(Mfrec* mf, Mfseite& s) {
    if (!s.Pfadmenue) return;
    Str255 verlassen;
    GetMenuItemText(s.Pfadmenue, 1, verlassen.data);
    // The item count tells what lies above: 1 is the Desktop itself, with nothing above; 2 is a
    // volume or a lone folder, whose parent is the Desktop; 3 with a volume second is a folder
    // directly in that volume. Otherwise item 2 is the parent folder.
    const SInt16 n = SInt16(CountMenuItems(s.Pfadmenue));
    if (n <= 1) return;
    if (n == 2) {
        Zeigeschreibtisch(mf, s);
    } else if (n == 3 && Schluessel(s, 2) != "folder") {
        Zeigevolume(mf, s);
    } else {
        s.Pfadwahl = 2;
        Pfadebenewaehlen(mf, s);
    }
    Zeilemitnamenwaehlen(s, verlassen);
}

void Eintragoeffnen(Mfrec* mf, Mfseite& s, const Browserdateirec& eintrag) {
    // Works on a copy without the links and handles, because the entry may belong to the very list
    // that is read again below.
    Browserdateirec e = eintrag;
    e.Naechster = nullptr;
    e.Namecfstring = nullptr;
    e.Zellenhandle = nullptr;
    e.Zusatzhandle = nullptr;
    if (e.Eintragsart == 1) {
        if (e.Aliasflag && e.Eigeneordnerid == 0) return;  // could not be resolved
        std::string pfad;
        if (pv::files::DirIDToPath(e.Eigeneordnerid, pfad) != noErr) return;
        // An alias's target can lie anywhere, so its path cannot simply extend the current one and
        // is built from the catalog.
        Pfadpopupordnereinsetzen(mf, s, e, e.Aliasflag != 0 || s.Pfadtiefe < 0);
        Lesen(mf, s, e.Volumenummer, e.Eigeneordnerid);
        return;
    }
    if (e.Eintragsart == 3 || e.Eintragsart == 4) {
        // Volumes are matched by the id of their root folder; an entry that matches none leaves
        // the side unchanged.
        for (SInt16 i = 1; i <= mf->Volumeanzahl; ++i) {
            if (Volume(mf, i)->Wurzelid != e.Eigeneordnerid) continue;
            s.Volumeindex = i;
            Zeigevolume(mf, s);
            return;
        }
    }
}

void Ordneruebernehmen(Mfrec* mf, const Mfseite& von, Mfseite& nach) {
    nach.Volumeindex = von.Volumeindex;
    nach.Pfadtiefe = von.Pfadtiefe;
    if (nach.Pfadeintraege) SetHandleSize(nach.Pfadeintraege, 0);
    // Entries are copied one at a time into the receiving side's own handle, so the two sides
    // share no storage.
    for (SInt32 i = 1; i <= Pfadanzahl(von); ++i) Pfadeintragsetzen(nach, i, Pfadeintragholen(von, i));
    if (nach.Pfadpopup) DisposeControl(nach.Pfadpopup);
    nach.Pfadpopup = nullptr;
    // Both menus are emptied completely, because the items copied below include the volume and the
    // Desktop.
    for (MenuRef m : {nach.Pfadmenue, nach.Symbolmenue})
        while (m && CountMenuItems(m) > 0) DeleteMenuItem(m, 1);
    const SInt16 n = von.Pfadmenue ? SInt16(CountMenuItems(von.Pfadmenue)) : 0;
    for (SInt16 i = 1; i <= n; ++i) {
        Str255 text;
        GetMenuItemText(von.Pfadmenue, MenuItemIndex(i), text.data);
        const std::string k = Schluessel(von, i);
        Menueeinfuegen(nach, text, k.c_str(), SInt16(i - 1));
    }
    Popuperzeugen(mf, nach);
    Seiteausmenuelesen(mf, nach);
}

void Seitentauschen(Mfrec* mf) {
    // Copies of both sides (their entries and menus), then each takes the
    // other's copy.
    Mfseite kopien[2];
    // Both copies are needed before either side is written: taking over the target's folder
    // overwrites the source's entries and menus.
    const Mfseite* seiten[2] = {&mf->Quelle, &mf->Ziel};
    const SInt16 ids[4] = {16000, 16001, 16002, 16003};
    for (int k = 0; k < 2; ++k) {
        kopien[k].Volumeindex = seiten[k]->Volumeindex;
        kopien[k].Pfadtiefe = seiten[k]->Pfadtiefe;
        kopien[k].Pfadeintraege = NewHandleClear(0);
        for (SInt32 i = 1; i <= Pfadanzahl(*seiten[k]); ++i)
            Pfadeintragsetzen(kopien[k], i, Pfadeintragholen(*seiten[k], i));
        kopien[k].Pfadmenue = NewMenu(ids[2 * k], Str255().data);
        kopien[k].Symbolmenue = NewMenu(ids[2 * k + 1], Str255().data);
        const SInt16 n = seiten[k]->Pfadmenue ? SInt16(CountMenuItems(seiten[k]->Pfadmenue)) : 0;
        for (SInt16 i = 1; i <= n; ++i) {
            Str255 text;
            GetMenuItemText(seiten[k]->Pfadmenue, MenuItemIndex(i), text.data);
            Menueeinfuegen(kopien[k], text, Schluessel(*seiten[k], i).c_str(), SInt16(i - 1));
        }
    }
    Ordneruebernehmen(mf, kopien[1], mf->Quelle);
    Ordneruebernehmen(mf, kopien[0], mf->Ziel);
    // The copies never get a popup control, so their two menus and the entry handle are what has
    // to be released.
    for (Mfseite& k : kopien) {
        DisposeMenu(k.Pfadmenue);
        DisposeMenu(k.Symbolmenue);
        DisposeHandle(k.Pfadeintraege);
    }
}

OSErr Neuenordneranlegen(Mfrec* mf, Mfseite& s, Mfseite& andere, const Str255& name) {
    SInt16 v = 0;
    SInt32 eltern = 0;
    if (s.Pfadtiefe < 0) {
        if (OSErr e = FindFolder(kOnSystemDisk, kDesktopFolderType, kCreateFolder, &v, &eltern); e != noErr) {
            Systemalrtausfuehren(e, Str255(), 0);
            return e;
        }
    } else {
        Ort(mf, s, v, eltern);
    }
    FSSpec spec{};
    OSErr e = FSMakeFSSpec(v, eltern, name.data, &spec);
    // Finding the item is the failure here: the name is taken. fnfErr is the result that lets the
    // folder be created.
    if (e == noErr) e = dupFNErr;
    SInt32 neu = 0;
    if (e == fnfErr) e = FSpDirCreate(&spec, 0, &neu);
    if (e != noErr) {
        Systemalrtausfuehren(e, Str255(), 0);
        return e;
    }
    // The new folder is entered like an opened one, through a record with just the fields that the
    // path code and the reading use.
    Browserdateirec ordner;
    ordner.Dateiname = Str63(spec.name);
    ordner.Volumenummer = v;
    ordner.Elternordnerid = eltern;
    ordner.Eigeneordnerid = neu;
    Pfadpopupordnereinsetzen(mf, s, ordner, s.Pfadtiefe < 0);
    Lesen(mf, s, v, neu);
    // The other side may be showing the parent folder and would otherwise miss the new one.
    Seitelesen(mf, andere);
    return noErr;
}

}  // namespace pv::batch::seiten
