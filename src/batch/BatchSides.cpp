// The sides of a batch window: volumes, path popups, reading folders into
// the lists, the rows and their drawing, the Desktop view, and restoring and
// storing the sides' folders.
#include "batch/BatchSides.h"

#include <cstdlib>
#include <mntent.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "batch/BatchLists.h"
#include "batch/BatchWindowClicks.h"
#include "bridges/PrvFiles.h"
#include "browser/BrowserEntries.h"
#include "fileio/FormatCodes.h"
#include "fileio/SaveDialog.h"
#include "foundation/FileNames.h"
#include "foundation/Messages.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Strings.h"
#include "foundation/Utilities.h"
#include "foundation/WindowLookup.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/SaveFormatPopup.h"
#include "records/Globals.h"
#include "windows/PopupControls.h"

namespace pv::batch::seiten {

namespace {

// Text of the bottom item of the path popups; Volumepopupsetzen puts it into the menu under the
// key "desktop".
constexpr SInt16 kDesktopstring = 784;
// Text of the closing row that Schreibtischlesen puts below the volumes and the desktop folder's
// entries.
constexpr SInt16 kLetztezeilestring = 213;
constexpr SInt16 kQuellformattitel = 640;
constexpr SInt16 kZielformattitel = 641;
// The save format popup's title width: its title is short, and the popup's
// text is not clipped, so the room goes to the format's name.
constexpr SInt16 kZielformatbreite = 64;

// There is no nil check here, so G_origingParameterPtr has to be set before a window is built,
// restored or torn down.
Parameterrec& PrmSeiten() { return *G_origingParameterPtr; }

// An unknown id gives an empty string. Callers use that as their "not found": Volumefuerordner
// then matches no volume and Seitewiederherstellen falls back to the home folder.
std::string Pfadvon(SInt32 ordnerid) {
    std::string p;
    if (pv::files::DirIDToPath(ordnerid, p) != noErr) return {};
    return p;
}

// The mount points shown as volumes: the root, then mounted media.
struct Mountpunkt {
    std::string pfad;
    // Empty for the root, whose name Volumelistefuellen takes from PrvGetIndVolumeInfo instead.
    std::string name;
};
// The root is put in before the mount table is opened, so the result has at least one entry even
// when the table cannot be read.
std::vector<Mountpunkt> Mountpunkte() {
    std::vector<Mountpunkt> v{{"/", ""}};
    if (FILE* f = ::setmntent("/proc/self/mounts", "r")) {
        while (mntent* m = ::getmntent(f)) {
            // Copied into a string at once, because getmntent reuses its buffer on the next call.
            const std::string dir = m->mnt_dir;
            // rfind with position 0 tests for a prefix. "/media/STICK" passes; "/home" and
            // "/mediathek" do not, the latter because the slash belongs to the prefix.
            const bool medien = dir.rfind("/media/", 0) == 0 || dir.rfind("/run/media/", 0) == 0 ||
                                dir.rfind("/mnt/", 0) == 0;
            if (!medien) continue;
            // The table lists a directory once per mount, so one mounted over twice would
            // otherwise appear as two volumes.
            if (std::any_of(v.begin(), v.end(), [&](const Mountpunkt& p) { return p.pfad == dir; })) continue;
            v.push_back({dir, dir.substr(dir.find_last_of('/') + 1)});
        }
        ::endmntent(f);
    }
    return v;
}

// Appends one record to the handle. The old size is the new record's offset, and Volumeanzahl goes
// up only after the copy, so a failed resize leaves count and contents in step.
void Volumeanfuegen(Mfrec* mf, const Volumeeintrag& e) {
    const Size alt = mf->Volumeliste ? GetHandleSize(mf->Volumeliste) : 0;
    if (!mf->Volumeliste) mf->Volumeliste = NewHandleClear(0);
    SetHandleSize(mf->Volumeliste, alt + Size(sizeof(Volumeeintrag)));
    if (MemError() != noErr) return;
    // The handle is dereferenced only now, since SetHandleSize may have moved its block.
    std::memcpy(*mf->Volumeliste + alt, &e, sizeof e);
    ++mf->Volumeanzahl;
}

// Builds the list anew in the same handle. Pointers obtained from Volume() are stale afterwards
// and an index may stand for another volume, which is why Volumelisteaktualisieren notes the root
// ids beforehand. The list stays empty if the first volume cannot be queried.
void Volumelistefuellen(Mfrec* mf) {
    if (mf->Volumeliste) SetHandleSize(mf->Volumeliste, 0);
    mf->Volumeanzahl = 0;
    Str255 wurzelname;
    SInt16 vref = 0;
    SInt32 gross = 0, gesperrt = 0;
    if (PrvGetIndVolumeInfo(1, wurzelname.data, vref, gross, gesperrt) != noErr) return;
    for (const Mountpunkt& m : Mountpunkte()) {
        Volumeeintrag e;
        // The mounted media get the same reference number as the root. It therefore cannot tell
        // volumes apart; code that must do so compares Wurzelid, the path or the name.
        e.Vrefnum = vref;
        struct statvfs vfs {};
        if (m.pfad == "/") {
            e.Name = wurzelname;
            e.Wurzelid = 2;
            e.Kleinesvolume = gross ? 0 : 1;
            e.Gesperrt = gesperrt ? 1 : 0;
        } else {
            SInt32 id = 0;
            // A medium that has gone away since the mount table was read fails here and is left
            // out.
            if (pv::files::PathToDirID(m.pfad, id) != noErr || ::statvfs(m.pfad.c_str(), &vfs) != 0) continue;
            std::string mac;
            pv::files::DiskNameToMac(m.name, mac, 255);
            e.Name = Str255(mac);
            e.Wurzelid = id;
            // f_blocks counts in units of f_frsize; f_bsize stands in where that is 0. With
            // 512-byte units, 2880 blocks give 1474560 bytes and count as small, 4096 blocks give
            // exactly 2097152 and still do, 4097 do not.
            const UInt64 einheit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
            e.Kleinesvolume = UInt64(vfs.f_blocks) * einheit <= 2097152 ? 1 : 0;
            e.Gesperrt = (vfs.f_flag & ST_RDONLY) ? 1 : 0;
        }
        Volumeanfuegen(mf, e);
    }
}

// Creates a list of one column and no rows, with a vertical scroll bar only, whose cells are drawn
// by Mfzeilezeichnen. The cells are 16 pixels high, the same number to which Mffensteraufbauen
// rounds the list's height.
ListHandle Neueliste(Mfrec* mf, Rect r, bool einzeln) {
    ListDefSpec def;
    def.defType = kListDefUserProcType;
    def.u.userProc = &Mfzeilezeichnen;
    const ListBounds grenzen{0, 0, 0, 1};
    // Room for the scroll bar, which the List Manager places to the right of the rectangle it is
    // given. An item 200 pixels wide gets cells of 185.
    r.right -= 15;
    ListHandle l = nullptr;
    CreateCustomList(&r, &grenzen, Point{16, short(r.right - r.left)}, &def, GetDialogWindow(mf->Dialog), true,
                     false, false, true, &l);
    if (l && einzeln) (**l).selFlags = lOnlyOne;
    return l;
}

// Marks the item's rectangle for the next update and draws nothing itself.
void Itemneuzeichnen(Mfrec* mf, SInt16 item) {
    if (!mf->Dialog) return;
    Rect r;
    RechteckHolen(mf->Dialog, item, &r);
    InvalWindowRect(GetDialogWindow(mf->Dialog), &r);
}

}  // namespace

// ---- The row drawing of both lists (the list definition).
void Mfzeilezeichnen(short message, Boolean selected, Rect* zelle, Cell cell, short offset, short laenge,
                     ListHandle liste) {
    PrvBatchListCellProc(message, selected, zelle, cell, offset, laenge, liste);
}

// ---- Volumes

Volumeeintrag* Volume(Mfrec* mf, SInt16 index) {
    // Indexes count from 1, and -1 (no volume chosen yet) yields nil like any other value out of
    // range, so callers can pass Volumeindex unchecked. The pointer leads into the handle's block
    // and holds only until the list is resized.
    if (!mf || !mf->Volumeliste || index < 1 || index > mf->Volumeanzahl) return nullptr;
    return reinterpret_cast<Volumeeintrag*>(*mf->Volumeliste) + (index - 1);
}

// Finds the volume whose root is the longest one containing the folder. For "/media/STICK/Fotos"
// the root "/" matches with length 1 and "/media/STICK" with length 12, so the medium wins
// whatever the order of the list. 0 means no volume fits.
SInt16 Volumefuerordner(Mfrec* mf, SInt16 vrefnum, SInt32 ordnerid) {
    const std::string pfad = Pfadvon(ordnerid);
    SInt16 bester = 0;
    std::size_t laenge = 0;
    for (SInt16 i = 1; i <= mf->Volumeanzahl; ++i) {
        const Volumeeintrag* v = Volume(mf, i);
        if (v->Vrefnum != vrefnum) continue;
        const std::string wurzel = Pfadvon(v->Wurzelid);
        // The slash is appended so that "/media/STICK2" does not count as lying in "/media/STICK".
        // The root is tested by itself, as "//" would be the prefix of no ordinary path.
        const bool darin = wurzel == "/" || pfad == wurzel || pfad.rfind(wurzel + "/", 0) == 0;
        if (!pfad.empty() && darin && wurzel.size() >= laenge) {
            bester = i;
            laenge = wurzel.size();
        }
    }
    return bester;
}

// Refreshes the volumes while both sides keep theirs: it notes the old list and each side's root
// id, refills, then looks the root ids up again. The notes must be taken first, because the refill
// overwrites the records they come from.
void Volumelisteaktualisieren(Mfrec* mf) {
    mf->Volumeausnahme = 0;
    std::vector<std::pair<SInt16, SInt32>> alt;
    for (SInt16 i = 1; i <= mf->Volumeanzahl; ++i) alt.emplace_back(Volume(mf, i)->Vrefnum, Volume(mf, i)->Wurzelid);
    // 0 stands for a side without a volume, which the search after the refill leaves alone.
    SInt32 wurzeln[2] = {0, 0};
    Mfseite* seiten[2] = {&mf->Quelle, &mf->Ziel};
    for (int k = 0; k < 2; ++k)
        if (seiten[k]->Volumeindex != -1 && Volume(mf, seiten[k]->Volumeindex)) {
            seiten[k]->Volumerefnum = Volume(mf, seiten[k]->Volumeindex)->Vrefnum;
            wurzeln[k] = Volume(mf, seiten[k]->Volumeindex)->Wurzelid;
        }
    Volumelistefuellen(mf);
    // A side finds its volume again by root id, so its index follows when an earlier entry came or
    // went. Example: a medium at index 3 moves to 2 once the one before it is unmounted.
    for (SInt16 i = 1; i <= mf->Volumeanzahl; ++i)
        for (int k = 0; k < 2; ++k)
            if (wurzeln[k] != 0 && Volume(mf, i)->Wurzelid == wurzeln[k]) seiten[k]->Volumeindex = i;
    // Looks for a new volume only when the list has grown and was not empty before, so the first
    // fill reports none. If several are new, the last one is kept.
    if (!alt.empty() && SInt16(alt.size()) < mf->Volumeanzahl)
        for (SInt16 i = 1; i <= mf->Volumeanzahl; ++i)
            if (std::none_of(alt.begin(), alt.end(), [&](auto& a) { return a.second == Volume(mf, i)->Wurzelid; }))
                mf->Neuesvolume = i;
    // -1 is the value Mffensteraufbauen sets. If either side still has it, both are put on the
    // first volume, the root.
    if (mf->Quelle.Volumeindex == -1 || mf->Ziel.Volumeindex == -1) mf->Quelle.Volumeindex = mf->Ziel.Volumeindex = 1;
}

// Keeps each side's index as a number and only brings it back into range, whereas
// Volumelisteaktualisieren follows the volume itself. -1 results when there are no volumes.
void Volumelisteeinlesen(Mfrec* mf) {
    Volumelistefuellen(mf);
    for (Mfseite* s : {&mf->Quelle, &mf->Ziel})
        if (s->Volumeindex > mf->Volumeanzahl) s->Volumeindex = mf->Volumeanzahl > 0 ? 1 : -1;
}

// ---- Path entries

SInt32 Pfadanzahl(const Mfseite& s) {
    // The count follows from the handle's size. Pfadeintragsetzen only enlarges the handle, so
    // after a move up there can be more entries than Pfadtiefe says; the depth decides which one
    // is current.
    return s.Pfadeintraege ? SInt32(GetHandleSize(s.Pfadeintraege) / Size(sizeof(Mfpfadeintrag))) : 0;
}

// Outside the range the result is a default entry with folder id 0, which Seitelesen takes as
// nothing to read.
Mfpfadeintrag Pfadeintragholen(const Mfseite& s, SInt32 n) {
    Mfpfadeintrag e;
    if (n >= 1 && n <= Pfadanzahl(s))
        std::memcpy(&e, *s.Pfadeintraege + (n - 1) * Size(sizeof e), sizeof e);
    return e;
}

// n counts from 1, and the handle grows as far as needed. If memory runs out, the entries stay as
// they were.
void Pfadeintragsetzen(Mfseite& s, SInt32 n, const Mfpfadeintrag& e) {
    if (n < 1) return;
    if (!s.Pfadeintraege) s.Pfadeintraege = NewHandleClear(0);
    if (Pfadanzahl(s) < n) SetHandleSize(s.Pfadeintraege, n * Size(sizeof e));
    if (MemError() != noErr) return;
    std::memcpy(*s.Pfadeintraege + (n - 1) * Size(sizeof e), &e, sizeof e);
}

// Collects everything in a vector before writing, since moving entries up in place would overwrite
// those not yet read. A new entry X before A, B gives X, A, B.
void Pfadeintrageinfuegenvorn(Mfseite& s, const Mfpfadeintrag& e) {
    const SInt32 n = Pfadanzahl(s);
    std::vector<Mfpfadeintrag> alle{e};
    for (SInt32 i = 1; i <= n; ++i) alle.push_back(Pfadeintragholen(s, i));
    for (SInt32 i = 0; i < SInt32(alle.size()); ++i) Pfadeintragsetzen(s, i + 1, alle[i]);
}

// ---- Menus

void Menuereduzieren(Mfseite& s) {
    // Takes items off the top until the bottom one is left, which is the desktop item. Both menus
    // are cut alike, because item n of Symbolmenue holds the key for item n of Pfadmenue.
    for (MenuRef m : {s.Pfadmenue, s.Symbolmenue})
        while (m && CountMenuItems(m) > 1) DeleteMenuItem(m, 1);
}

namespace {
// Any key other than the three named, such as "desktop" or an empty one, gets the last icon.
SInt16 Symbolfuer(const std::string& k) {
    if (k == "folder") return 24;
    if (k == "harddisk") return 25;
    if (k == "floppy") return 26;
    return 27;
}
}  // namespace

// Adds an item below item `nach` in both menus; 0 puts it at the top. If one menu is missing
// neither is changed, so the two never get out of step here.
void Menueeinfuegen(Mfseite& s, const Str255& text, const char* schluessel, SInt16 nach) {
    if (!s.Pfadmenue || !s.Symbolmenue) return;
    // Items are inserted literally (a name may hold menu metacharacters).
    InsertMenuItemText(s.Pfadmenue, Str255("x").data, MenuItemIndex(nach));
    // The "x" inserted above is a placeholder at position nach + 1. SetMenuItemText replaces it
    // without interpreting the characters of the name.
    SetMenuItemText(s.Pfadmenue, MenuItemIndex(nach + 1), text.data);
    SetItemCmd(s.Pfadmenue, MenuItemIndex(nach + 1), 0x1E);
    SetItemIcon(s.Pfadmenue, MenuItemIndex(nach + 1), Symbolfuer(schluessel));
    InsertMenuItemText(s.Symbolmenue, Str255(schluessel).data, MenuItemIndex(nach));
}

// The key of a popup item, read back from the parallel menu. An item out of range gives an empty
// string, which equals none of the keys, so callers can compare without a range check.
std::string Schluessel(const Mfseite& s, SInt16 item) {
    if (!s.Symbolmenue || item < 1 || item > CountMenuItems(s.Symbolmenue)) return {};
    Str255 t;
    GetMenuItemText(s.Symbolmenue, MenuItemIndex(item), t.data);
    return std::string(t.str());
}

// Replaces the control by a new one set to item 1, the innermost place. Call it after the menus
// have their final contents, as Volumepopupsetzen and Seitewiederherstellen do.
void Popuperzeugen(Mfrec* mf, Mfseite& s) {
    if (!mf->Dialog) return;
    if (s.Pfadpopup) DisposeControl(s.Pfadpopup);
    s.Pfadpopup = nullptr;
    s.Pfadwahl = 1;
    Popupcontrolindialogeinfuegen(mf->Dialog, s.Pfaditem, s.Pfadmenueid, Str255(), 0, 1, s.Pfadpopup);
    if (s.Pfadpopup) Draw1Control(s.Pfadpopup);
}

// Resets the popup to a volume's root: volume on top, desktop below, no folders. The control is
// disposed of before its menu is emptied. Pfadtiefe is not touched, so the caller has to set it to
// match.
void Volumepopupsetzen(Mfrec* mf, Mfseite& s) {
    if (s.Pfadpopup) DisposeControl(s.Pfadpopup);
    s.Pfadpopup = nullptr;
    for (MenuRef m : {s.Pfadmenue, s.Symbolmenue})
        while (m && CountMenuItems(m) > 0) DeleteMenuItem(m, 1);
    Str255 desktop;
    Stringholen(kDesktopstring, desktop);
    // Both items are inserted at the top, so the desktop has to come first to end up at the
    // bottom. Menuereduzieren and Seiteausmenuelesen rely on it being there.
    Menueeinfuegen(s, desktop, "desktop", 0);
    if (const Volumeeintrag* v = Volume(mf, s.Volumeindex))
        Menueeinfuegen(s, v->Name, v->Kleinesvolume ? "floppy" : "harddisk", 0);
    Popuperzeugen(mf, s);
}

// ---- Reading

void Ort(Mfrec* mf, const Mfseite& s, SInt16& vrefnum, SInt32& ordnerid) {
    // Turns the side's state into a folder. Pfadtiefe is negative for the Desktop view, 0 for the
    // volume's root, and n for the folder in path entry n. Folder id 0 means there is no folder to
    // read, as in the Desktop view or without a valid volume.
    vrefnum = 0;
    ordnerid = 0;
    if (s.Pfadtiefe < 0) return;
    if (s.Pfadtiefe == 0) {
        if (const Volumeeintrag* v = Volume(mf, s.Volumeindex)) {
            vrefnum = v->Vrefnum;
            ordnerid = v->Wurzelid;
        }
        return;
    }
    const Mfpfadeintrag e = Pfadeintragholen(s, s.Pfadtiefe);
    vrefnum = e.Vrefnum;
    ordnerid = e.Ordnerid;
}

void Eintraegefreigeben(Mfseite& s) {
    for (Browserdateirec* e = s.Dateiliste; e;) {
        // The successor is fetched first, because the entry is gone after Browsernameptrloeschen.
        Browserdateirec* n = e->Naechster;
        // The list cell holds only a copy of this handle, so the record it points to is freed
        // here, together with its entry.
        if (e->Zellenhandle) DisposeHandle(e->Zellenhandle);
        e->Zellenhandle = nullptr;
        e->Naechster = nullptr;
        Browsernameptrloeschen(e);
        e = n;
    }
    s.Dateiliste = nullptr;
    if (s.Liste) {
        ListBounds b;
        GetListDataBounds(s.Liste, &b);
        // A count of 0 tells LDelRow to delete all rows.
        if (b.bottom > 0) LDelRow(0, 0, s.Liste);
    }
}

// Adds one row per entry, in the order of the chain, so that row n belongs to the nth entry;
// Eintrag and Zeilemitnamenwaehlen depend on that. The list must have no rows yet, which
// Eintraegefreigeben sees to.
void Listenzeilenfuellen(Mfrec* mf, Mfseite& s) {
    if (!s.Liste) return;
    const bool ziel = &s == &mf->Ziel;
    // Without this the List Manager could draw after every added row; the items are marked for one
    // redraw at the end instead.
    LSetDrawingMode(false, s.Liste);
    short zeile = 0;
    for (Browserdateirec* e = s.Dateiliste; e; e = e->Naechster, ++zeile) {
        LAddRow(1, zeile, s.Liste);
        Mfzelle z;
        z.Zeilenart = e->Eintragsart;
        // Rows are grey for the closing line of the Desktop view on both sides, and in the
        // destination also for entries of kinds 0 and 2.
        if (e->Eintragsart == 5 || (ziel && (e->Eintragsart == 0 || e->Eintragsart == 2))) z.Zeilenart += kZeilegrau;
        if (e->Aliasflag) z.Zeilenart += kZeilealias;
        z.Etikett = e->Etikett;
        if (e->Aliasflag && e->Aliasunicodenamegueltig) {
            z.Langname = e->Aliasunicodename;
            z.Langnamegueltig = 1;
        } else if (e->Unicodenamegueltig) {
            z.Langname = e->Unicodename;
            z.Langnamegueltig = 1;
        }
        // An alias row shows the alias's own name; the entry names its target.
        z.Name = Str255(e->Aliasflag && e->Aliasname.length() > 0 ? e->Aliasname : e->Dateiname);
        Handle h = NewHandleClear(sizeof z);
        // The row stays, only without contents, so the rows after it still match their entries.
        if (!h) continue;
        std::memcpy(*h, &z, sizeof z);
        e->Zellenhandle = h;
        // The cell stores the handle itself, not the record. The size is therefore that of a
        // pointer, and the entry must outlive its row's drawing.
        LSetCell(&h, sizeof h, Cell{zeile, 0}, s.Liste);
    }
    LSetDrawingMode(true, s.Liste);
    // Each side has two items to refresh: its list (2 or 5) and the lock symbol of its volume (10
    // or 11).
    Itemneuzeichnen(mf, &s == &mf->Quelle ? 2 : 5);
    Itemneuzeichnen(mf, &s == &mf->Quelle ? 10 : 11);
}

// Replaces the side's entries and rows with a folder's contents. Path depth and popup are left as
// they are; the caller has to bring them in line.
void Lesen(Mfrec* mf, Mfseite& s, SInt16 vrefnum, SInt32 ordnerid) {
    Mausformsetzen(kMausformUhr);
    Eintraegefreigeben(s);
    // Only the source is filtered by the chosen format; the destination is read with the fixed
    // filter 1.
    const SInt16 filter = &s == &mf->Quelle ? s.Formatwahl : 1;
    Verzeichnislesenausfuehren(s.Dateiliste, vrefnum, ordnerid, filter, true);
    Listenzeilenfuellen(mf, s);
    Mausformsetzen(kMausformPfeil);
}

// Builds the Desktop view as one chain of three parts: the volumes, the contents of the desktop
// folder, and a closing line. It does not set Pfadtiefe, which the caller must have made negative
// for later reads to return here.
void Schreibtischlesen(Mfrec* mf, Mfseite& s) {
    Eintraegefreigeben(s);
    // The volumes, in name order.
    for (SInt16 i = 1; i <= mf->Volumeanzahl; ++i) {
        const Volumeeintrag* v = Volume(mf, i);
        auto* e = new Browserdateirec();
        e->Dateiname = Str63(v->Name);
        e->Volumenummer = v->Vrefnum;
        e->Eintragsart = v->Kleinesvolume ? 3 : 4;
        // The root's id goes with the row because the volume number alone would not tell which
        // mount is meant.
        e->Eigeneordnerid = v->Wurzelid;
        e->Dateityp = e->Erzeuger = FourCC("????");
        // Walks along the links rather than the entries, so inserting at the head needs no special
        // case. With A and C in the chain, B stops at the link to C and goes before it; equal
        // names keep the order of the volume list.
        Browserdateirec** p = &s.Dateiliste;
        while (*p && Comparestrab(Str255((*p)->Dateiname), Str255(e->Dateiname), nullptr, nullptr) <= 0)
            p = &(*p)->Naechster;
        e->Naechster = *p;
        *p = e;
    }
    SInt16 v = 0;
    SInt32 id = 0;
    if (FindFolder(kOnSystemDisk, kDesktopFolderType, kDontCreateFolder, &v, &id) == noErr) {
        // Read into a chain of its own and then hung on at the end, so the folder's entries follow
        // the volumes instead of being sorted among them. Without a desktop folder this part is
        // simply missing.
        Browserdateirec* ordner = nullptr;
        Verzeichnislesenausfuehren(ordner, v, id, &s == &mf->Quelle ? s.Formatwahl : 1, true);
        Browserdateirec** p = &s.Dateiliste;
        while (*p) p = &(*p)->Naechster;
        *p = ordner;
    }
    auto* letzte = new Browserdateirec();
    Str255 text;
    Stringholen(kLetztezeilestring, text);
    letzte->Dateiname = Str63(text);
    // Kind 5 marks the closing line, which Listenzeilenfuellen shows in grey.
    letzte->Eintragsart = 5;
    Browserdateirec** p = &s.Dateiliste;
    while (*p) p = &(*p)->Naechster;
    *p = letzte;
    Listenzeilenfuellen(mf, s);
}

// Reads the side again from its stored state. If Ort finds no folder, the rows shown so far stay.
void Seitelesen(Mfrec* mf, Mfseite& s) {
    if (!mf || !mf->Dialog || !s.Liste) return;
    if (s.Pfadtiefe < 0) return Schreibtischlesen(mf, s);
    SInt16 v = 0;
    SInt32 id = 0;
    Ort(mf, s, v, id);
    if (id != 0) Lesen(mf, s, v, id);
}

// Reads what the popup menu describes, for use after its items were changed. The bottom item is
// the desktop, so a menu of one item means the Desktop view, and the item above it tells whether
// the path starts at a volume or at a folder.
void Seiteausmenuelesen(Mfrec* mf, Mfseite& s) {
    if (!mf || !mf->Dialog || !s.Pfadmenue) return;
    const SInt16 n = SInt16(CountMenuItems(s.Pfadmenue));
    if (n <= 1) return Schreibtischlesen(mf, s);
    // In a menu of folder, volume, desktop, n is 3 and item 2 has a volume's key. With just folder
    // and desktop, item 1 is "folder": the path then hangs directly below the desktop, and the
    // volume number comes from the path entry.
    if (Schluessel(s, SInt16(n - 1)) == "folder") {
        const Mfpfadeintrag e = Pfadeintragholen(s, s.Pfadtiefe);
        return Lesen(mf, s, e.Vrefnum, e.Ordnerid);
    }
    const Volumeeintrag* vol = Volume(mf, s.Volumeindex);
    if (!vol) return;
    if (s.Pfadtiefe > 0) return Lesen(mf, s, vol->Vrefnum, Pfadeintragholen(s, s.Pfadtiefe).Ordnerid);
    Lesen(mf, s, vol->Vrefnum, vol->Wurzelid);
}

// Rows count from 0. A negative row, or one past the end, gives nil.
Browserdateirec* Eintrag(const Mfseite& s, SInt32 zeile) {
    Browserdateirec* e = s.Dateiliste;
    for (SInt32 i = 0; e && i < zeile; ++i) e = e->Naechster;
    return zeile < 0 ? nullptr : e;
}

// The rows start at 0, so the lower bound is also their number.
SInt32 Zeilenanzahl(const Mfseite& s) {
    if (!s.Liste) return 0;
    ListBounds b;
    GetListDataBounds(s.Liste, &b);
    return b.bottom;
}

SInt32 Ersteauswahl(const Mfseite& s) {
    if (!s.Liste) return -1;
    Cell c{0, 0};
    // With true, LGetSelect searches from the given cell onwards and puts the hit into c.
    return LGetSelect(true, &c, s.Liste) ? c.v : -1;
}

// Makes one row the only selected one and scrolls to it. A row out of range leaves the selection
// as it was.
void Zeilewaehlen(Mfseite& s, SInt32 zeile) {
    if (!s.Liste || zeile < 0 || zeile >= Zeilenanzahl(s)) return;
    Cell c{0, 0};
    // The source list allows several selected rows, so they are all cleared first. LNextCell moves
    // on to the next row and ends the loop after the last.
    while (LGetSelect(true, &c, s.Liste)) {
        LSetSelect(false, c, s.Liste);
        if (!LNextCell(false, true, &c, s.Liste)) break;
    }
    LSetSelect(true, Cell{short(zeile), 0}, s.Liste);
    LAutoScroll(s.Liste);
}

// The first entry of that name is taken; if there is none, the selection does not change.
void Zeilemitnamenwaehlen(Mfseite& s, const Str255& name) {
    if (name.length() == 0) return;
    SInt32 i = 0;
    for (Browserdateirec* e = s.Dateiliste; e; e = e->Naechster, ++i)
        if (Str255(e->Dateiname) == name) return Zeilewaehlen(s, i);
}

// ---- Focus

ControlRef Itemcontrol(DialogRef d, SInt16 item) {
    ControlRef c = nullptr;
    if (!d || GetDialogItemAsControl(d, item, &c) != noErr) return nullptr;
    return c;
}

// Exactly one side has the focus: the flag and the active state of both lists are set together.
void Fokussetzen(Mfrec* mf, bool quelle) {
    mf->Quellfokus = quelle ? 1 : 0;
    if (mf->Quelle.Liste) LActivate(quelle, mf->Quelle.Liste);
    if (mf->Ziel.Liste) LActivate(!quelle, mf->Ziel.Liste);
    // The ring lies outside the list's item (3 pixels, see
    // Mflistenitemzeichnen): both lists are drawn again with it, so that the
    // old ring goes and the new one shows.
    if (!mf->Dialog) return;
    for (SInt16 item : {SInt16(2), SInt16(5)}) {
        Rect r;
        RechteckHolen(mf->Dialog, item, &r);
        // A negative inset enlarges the rectangle, here by 3 pixels on each side.
        InsetRect(&r, -3, -3);
        InvalWindowRect(GetDialogWindow(mf->Dialog), &r);
    }
}

// ---- Item drawing

void Mflistenitemzeichnen(DialogRef dialog, DialogItemIndex item) {
    // The Dialog Manager passes just the dialog and the item, so the record is looked up by its
    // window. Nothing is drawn if the window has none.
    Mfrec* mf = nullptr;
    if (!Mfsuchen(mf, GetDialogWindow(dialog)) || !mf) return;
    Rect r;
    RechteckHolen(dialog, item, &r);
    if (item == 2 || item == 5) {
        Mfseite& s = item == 2 ? mf->Quelle : mf->Ziel;
        if (!s.Liste) return;
        Rect ansicht;
        GetListViewBounds(s.Liste, &ansicht);
        // The whole view is painted first, since LUpdate draws cells and the area below the last
        // row would keep its old pixels.
        RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&weiss);
        PaintRect(&ansicht);
        RGBColor schwarz{0, 0, 0};
        RGBForeColor(&schwarz);
        LUpdate(nullptr, s.Liste);
        Rect rahmen = r;
        InsetRect(&rahmen, -1, -1);
        RGBColor grau{0x9999, 0x9999, 0x9999};
        RGBForeColor(&grau);
        FrameRect(&rahmen);
        // True when the item's side is the one with the focus. For item 5 and Quellfokus 0 both
        // comparisons are false, hence equal, and the destination gets the ring.
        const bool fokus = (item == 2) == (mf->Quellfokus != 0);
        if (fokus) {
            RGBColor ring{0x3333, 0x6666, 0xCCCC};
            RGBForeColor(&ring);
            Rect aussen = r;
            // Three pixels out with a pen of 2 covers the third and second pixel around the list;
            // the first belongs to the grey frame.
            InsetRect(&aussen, -3, -3);
            PenSize(2, 2);
            FrameRect(&aussen);
            // The pen belongs to the window's port, so a thicker one would carry over into later
            // drawing.
            PenSize(1, 1);
        }
        RGBForeColor(&schwarz);
        return;
    }
    EraseRect(&r);
    if (item == 10 || item == 11) {
        const Mfseite& s = item == 10 ? mf->Quelle : mf->Ziel;
        const Volumeeintrag* v = Volume(mf, s.Volumeindex);
        // In the Desktop view no single volume is shown, so there is no lock symbol even if
        // Volumeindex still names a locked one.
        if (s.Pfadtiefe >= 0 && v && v->Gesperrt) PlotSICN(128, r);
        return;
    }
    if (item == 19) PlotSICN(137, r);
}

// ---- Set-up and clean-up of a window

void Mffensteraufbauen(Mfrec* mf) {
    // The dialog must exist already. The order matters: menus and path handles, then the empty
    // lists, then the volumes, which the path popups need, then the format popups, and last the
    // reading, which uses the source format chosen by then.
    DialogRef d = mf->Dialog;
    const Parameterrec& p = PrmSeiten();
    mf->Listdefproc = mf->Listdefupp = SInt32(0);
    mf->Listdeftyp = 0;
    mf->Ueberwachung = 0;
    mf->Quellfokus = 1;
    static_assert(sizeof(SInt32) <= sizeof(void*));
    Mfseite* seiten[2] = {&mf->Quelle, &mf->Ziel};
    const SInt16 listitems[2] = {2, 5};
    const SInt16 pfaditems[2] = {1, 4};
    const SInt16 pfadmenues[2] = {kQuellpfadmenue, kZielpfadmenue};
    const SInt16 symbolmenues[2] = {kQuellsymbolmenue, kZielsymbolmenue};
    for (int k = 0; k < 2; ++k) {
        Mfseite& s = *seiten[k];
        DialogItemType typ = 0;
        Handle h = nullptr;
        Rect r;
        GetDialogItem(d, listitems[k], &typ, &h, &r);
        // Cuts the height to whole rows of 16 pixels, so no row is shown in part: 250 becomes 240.
        r.bottom = SInt16(r.top + (r.bottom - r.top) / 16 * 16);
        SetDialogItem(d, listitems[k], typ, h, &r);
        s.Listenrechteck = r;
        s.Pfaditem = pfaditems[k];
        s.Pfadmenueid = pfadmenues[k];
        s.Symbolmenueid = symbolmenues[k];
        s.Pfadmenue = NewMenu(pfadmenues[k], Str255().data);
        s.Symbolmenue = NewMenu(symbolmenues[k], Str255().data);
        // Position -1 enters the menu into the menu list without showing it in the menu bar, so
        // that it can be found by its id.
        InsertMenu(s.Pfadmenue, -1);
        InsertMenu(s.Symbolmenue, -1);
        // Not set yet; Volumelisteaktualisieren below recognizes the -1 and chooses the first
        // volume.
        s.Volumeindex = -1;
        s.Pfadtiefe = 0;
        s.Pfadwahl = 1;
        s.Dateiliste = nullptr;
        s.Pfadpopup = nullptr;
        s.Pfadeintraege = NewHandleClear(0);
    }
    mf->Volumeliste = NewHandleClear(0);
    mf->Volumeanzahl = 0;
    // Several files can be selected in the source, but only one row in the destination.
    for (int k = 0; k < 2; ++k) seiten[k]->Liste = Neueliste(mf, seiten[k]->Listenrechteck, k == 1);
    if (mf->Ziel.Liste) LActivate(false, mf->Ziel.Liste);
    const SInt16 zeichenitems[5] = {2, 5, 10, 11, 19};
    for (int i = 0; i < 5; ++i) {
        DialogItemType typ = 0;
        Handle h = nullptr;
        Rect r;
        GetDialogItem(d, zeichenitems[i], &typ, &h, &r);
        mf->Benutzeritemupps[i] = NewUserItemUPP(&Mflistenitemzeichnen);
        // For a user item the Dialog Manager takes the drawing procedure in the place of the
        // item's handle.
        SetDialogItem(d, zeichenitems[i], userItem, reinterpret_cast<Handle>(mf->Benutzeritemupps[i]), &r);
    }
    Volumelisteaktualisieren(mf);
    for (Mfseite* s : seiten) Volumepopupsetzen(mf, *s);
    // The format popups.
    mf->Quelle.Formatmenueid = kLadeformatmenue;
    mf->Quelle.Formatitem = 3;
    mf->Quelle.Formatmenue = GetMenuHandle(kLadeformatmenue);
    mf->Quelle.Formatwahl = std::max<SInt16>(1, p.Batchsourceformat);
    // The stored choice may come from a longer menu; it then falls back to the first item.
    if (mf->Quelle.Formatmenue && mf->Quelle.Formatwahl > CountMenuItems(mf->Quelle.Formatmenue))
        mf->Quelle.Formatwahl = 1;
    if (mf->Quelle.Formatmenue) {
        Str255 t;
        Stringholen(kQuellformattitel, t);
        Popupcontrolindialogeinfuegen(d, 3, kLadeformatmenue, t, 80, mf->Quelle.Formatwahl, mf->Quellformatpopup);
    }
    mf->Ziel.Formatmenueid = kSpeicherformatmenue;
    mf->Ziel.Formatitem = 6;
    MenuHandle m = nullptr;
    Formatmenueerzeugen(kSpeicherformatmenue, m, false, true);
    mf->Ziel.Formatmenue = m;
    // The setting holds a format code, while the popup needs a position in the sorted menu.
    // Anything below 1 becomes the first item. Mffensterabbauen converts back.
    mf->Ziel.Formatwahl = std::max<SInt16>(1, Speicherindexsortiertermitteln(p.Batchdestinationformat));
    Str255 t;
    Stringholen(kZielformattitel, t);
    Popupcontrolindialogeinfuegen(d, 6, kSpeicherformatmenue, t, kZielformatbreite, mf->Ziel.Formatwahl, mf->Zielformatpopup);
    Dospeicheroptionenaktualisieren(d, 7, mf->Ziel.Formatwahl, 0, 0, false);
    for (Mfseite* s : seiten) Seitelesen(mf, *s);
}

// Puts a side back to the folder that Mffensterabbauen stored, using the same string slots and
// number fields. In turn it handles no stored name, the Desktop view, a missing volume, a volume's
// root, and a folder inside a volume.
void Seitewiederherstellen(Mfrec* mf, Mfseite& s, bool quelle) {
    const Parameterrec& p = PrmSeiten();
    const Prefstrrec* strings = G_prefstrptr;
    if (!strings) return;
    const Str255 ordnername = strings->str[quelle ? 22 : 23];
    const Str255 volumename = strings->str[quelle ? 10 : 11];
    const SInt32 refnum = quelle ? p.Batchsourcerefnum : p.Batchdestrefnum;
    const SInt32 parid = quelle ? p.Batchsourceparid : p.Batchdestparid;
    const SInt32 selbst = quelle ? p.Batchsourceselfid : p.Batchdestselfid;
    // Without a folder kept from before (or with one that is gone) the list
    // starts at the user's home folder, not at the volume's root.
    auto heim = [&] {
        const char* home = std::getenv("HOME");
        FSSpec spec{};
        if (home && *home && pv::files::PathToSpec(home, spec) == noErr) Mffoldersetzen(mf, spec, quelle);
    };
    if (ordnername.length() == 0) return heim();
    // The pair -1, -1 is how Mffensterabbauen records the Desktop view.
    if (refnum == -1 && parid == -1) {
        s.Pfadtiefe = -1;
        Volumepopupsetzen(mf, s);
        // Volumepopupsetzen has just added a volume item, which the Desktop view does not show.
        // Since the menus change once more, the popup is created again afterwards.
        Menuereduzieren(s);
        Popuperzeugen(mf, s);
        return Schreibtischlesen(mf, s);
    }
    SInt16 index = 0;
    // Number and name must both agree, as the number is shared by the volumes. The position is not
    // stored, because it shifts with the mounted media.
    for (SInt16 i = 1; i <= mf->Volumeanzahl; ++i)
        if (Volume(mf, i)->Vrefnum == refnum && Volume(mf, i)->Name == volumename) index = i;
    if (index == 0) return heim();
    // Folder id 0 was stored for the volume's root; the actual id comes from the current volume
    // list.
    if (selbst == 0) {
        s.Pfadtiefe = 0;
        s.Volumeindex = index;
        Volumepopupsetzen(mf, s);
        return Lesen(mf, s, SInt16(refnum), Volume(mf, index)->Wurzelid);
    }
    const std::string pfad = Pfadvon(selbst);
    // A folder that no longer has a path, or that now lies in the trash, is not opened again.
    if (pfad.empty() || pfad.find("/Trash") != std::string::npos || pfad.find(":.Tra") != std::string::npos)
        return heim();
    Ordnerpfadaufbauen(mf, s, SInt16(refnum), parid, selbst, ordnername);
}

// Stores both sides first, while menus, path entries and volume list still exist, and only then
// frees them.
void Mffensterabbauen(Mfrec* mf) {
    Parameterrec& p = PrmSeiten();
    Prefstrrec* strings = G_prefstrptr;
    Mfseite* seiten[2] = {&mf->Quelle, &mf->Ziel};
    for (int k = 0; k < 2; ++k) {
        Mfseite& s = *seiten[k];
        const bool quelle = k == 0;
        Str255 erstes;
        // The top item names the innermost place: the folder, else the volume, else the desktop.
        // It is what Seitewiederherstellen later checks for being empty.
        if (s.Pfadmenue && CountMenuItems(s.Pfadmenue) > 0) GetMenuItemText(s.Pfadmenue, 1, erstes.data);
        // The own id starts from the stored value, so closing in the Desktop view keeps the
        // earlier one; refnum and parid alone mark that view.
        SInt32 refnum = 0, parid = 0, selbst = quelle ? p.Batchsourceselfid : p.Batchdestselfid;
        Str255 volname;
        const Volumeeintrag* v = Volume(mf, s.Volumeindex);
        if (s.Pfadtiefe < 0) {
            refnum = -1;
            parid = -1;
        } else if (s.Pfadtiefe == 0) {
            if (v) {
                refnum = v->Vrefnum;
                volname = v->Name;
            }
            parid = 0;
            selbst = 0;
        } else {
            const Mfpfadeintrag e = Pfadeintragholen(s, s.Pfadtiefe);
            refnum = e.Vrefnum;
            if (v) volname = v->Name;
            // The parent is the path entry one level up. At depth 1 there is none, and 0 is
            // stored.
            parid = s.Pfadtiefe > 1 ? Pfadeintragholen(s, s.Pfadtiefe - 1).Ordnerid : 0;
            selbst = e.Ordnerid;
        }
        if (strings) {
            strings->str[quelle ? 22 : 23] = erstes;
            strings->str[quelle ? 10 : 11] = volname;
        }
        (quelle ? p.Batchsourcerefnum : p.Batchdestrefnum) = refnum;
        (quelle ? p.Batchsourceparid : p.Batchdestparid) = parid;
        (quelle ? p.Batchsourceselfid : p.Batchdestselfid) = selbst;
    }
    for (Mfseite* s : seiten) {
        if (s->Pfadpopup) DisposeControl(s->Pfadpopup);
        s->Pfadpopup = nullptr;
        for (MenuRef* m : {&s->Pfadmenue, &s->Symbolmenue}) {
            if (!*m) continue;
            // The menu leaves the menu list before it is disposed of, so that the list does not
            // keep a dead handle.
            DeleteMenu(GetMenuID(*m));
            DisposeMenu(*m);
            *m = nullptr;
        }
        // The list goes first: freeing its rows must not draw a closing window.
        if (s->Liste) LDispose(s->Liste);
        // With the list nil, Eintraegefreigeben frees the entries and skips the rows.
        s->Liste = nullptr;
        Eintraegefreigeben(*s);
        if (s->Pfadeintraege) DisposeHandle(s->Pfadeintraege);
        s->Pfadeintraege = nullptr;
    }
    // Only the destination's format menu was created for this window. The source's was fetched
    // with GetMenuHandle and is not disposed of here.
    if (mf->Ziel.Formatmenue) {
        DeleteMenu(kSpeicherformatmenue);
        DisposeMenu(mf->Ziel.Formatmenue);
        mf->Ziel.Formatmenue = nullptr;
    }
    if (mf->Volumeliste) DisposeHandle(mf->Volumeliste);
    mf->Volumeliste = nullptr;
    mf->Volumeanzahl = 0;
    if (p.Batchsourceformat != mf->Quelle.Formatwahl) p.Batchsourceformat = mf->Quelle.Formatwahl;
    const SInt16 code = Speicherindexnumeriertermitteln(mf->Ziel.Formatwahl);
    // If the menu position has no format code, the setting keeps its previous value.
    if (code > 0 && p.Batchdestinationformat != code) p.Batchdestinationformat = code;
}

}  // namespace pv::batch::seiten

using namespace pv::batch::seiten;

// ---- Entry points

void Seiteneulesen(Mfrec* mf, bool quelle) {
    if (!mf || !mf->Dialog) return;
    // The rows are built anew, so the side's selection is lost.
    Seitelesen(mf, quelle ? mf->Quelle : mf->Ziel);
}

void Mehrfachselectall(Mfrec* mf) {
    if (!mf || !mf->Quelle.Liste) return;
    const SInt32 n = Zeilenanzahl(mf->Quelle);
    for (SInt32 i = 0; i < n; ++i) LSetSelect(true, Cell{short(i), 0}, mf->Quelle.Liste);
    // Selecting by program triggers no click handling, so the controls have to be adjusted here.
    if (mf->Dialog) Adjustcontrolsmehrfach(mf, mf->Dialog, mf->Ueberwachung != 0, 0);
}

// Chooses the side with the focus. A nil record passes through to the full version, which returns
// at once.
void Mffoldersetzen(Mfrec* mf, const FSSpec& ordner) { Mffoldersetzen(mf, ordner, mf && mf->Quellfokus != 0); }

namespace {
// A static inside a function exists from its first use, whatever the order in which other globals
// are set up. Empty means no observer.
std::function<void(Mfrec*, const FSSpec&, bool)>& Ordnerbeobachter() {
    static std::function<void(Mfrec*, const FSSpec&, bool)> b;
    return b;
}
}  // namespace

namespace pv::batch {
void SetFolderSetObserverForTesting(std::function<void(Mfrec*, const FSSpec&, bool quelle)> beobachter) {
    Ordnerbeobachter() = std::move(beobachter);
}
}  // namespace pv::batch

void Mffoldersetzen(Mfrec* mf, const FSSpec& ordner, bool quelle) {
    if (!mf || ordner.name.length() == 0) return;
    // Comes before the dialog check, so the observer is also told about a record without a window.
    if (Ordnerbeobachter()) Ordnerbeobachter()(mf, ordner, quelle);
    if (!mf->Dialog) return;
    Mfseite& s = quelle ? mf->Quelle : mf->Ziel;
    if (!s.Pfadmenue) return;
    FSSpec spec{};
    Browserdateirec e;
    e.Dateiname = Str63(ordner.name);
    e.Volumenummer = ordner.vRefNum;
    e.Elternordnerid = ordner.parID;
    // Parent and own id both start as the parent folder. If the folder cannot be resolved below,
    // the list shows that parent instead.
    e.Eigeneordnerid = ordner.parID;
    std::string pfad;
    if (FSMakeFSSpec(ordner.vRefNum, ordner.parID, ordner.name.data, &spec) == noErr &&
        pv::files::SpecToPath(spec, pfad) == noErr) {
        SInt32 id = 0;
        if (pv::files::PathToDirID(pfad, id) == noErr) e.Eigeneordnerid = id;
        e.Elternordnerid = spec.parID;
    }
    // The popup gets the folder's path first, then the list its contents, so that both show the
    // same place.
    Pfadpopupordnereinsetzen(mf, s, e, true);
    Lesen(mf, s, ordner.vRefNum, e.Eigeneordnerid);
}

// The name is cleared first and set only on success, so a failed lookup leaves an empty string and
// not an old name.
void Prvgetfoldername(SInt16 vrefnum, SInt32 ordnerid, Str255& name) {
    name = Str255();
    SInt32 eltern = 0;
    Str255 n;
    if (Getdirname(ordnerid, vrefnum, n, eltern) == noErr) name = n;
}
