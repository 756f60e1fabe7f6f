// Keeping browser windows in step with the disk: re-reading a folder (from
// scratch, by merging, or after checking for changes), switching a window to
// another folder, and renewing the entry of one changed file.
#include "browser/BrowserRefresh.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "bridges/PrvFiles.h"
#include "browser/BigPreview.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserSelection.h"
#include "browser/BrowserWindow.h"
#include "browser/EntrySorting.h"
#include "browser/Favourites.h"
#include "browser/FolderHistory.h"
#include "browser/InPlaceField.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/FileNames.h"
#include "foundation/Strings.h"
#include "platform/corefoundation/CFString.h"
#include "platform/ui/WindowTitling.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "windows/WindowTitles.h"

namespace {

// Message of list 400: the folder a browser showed is gone.
constexpr SInt16 kOrdnerverschwunden = 244;

Browserrec* RefreshFirst() { return G_anfbrowserptr ? G_anfbrowserptr->Naechstes : nullptr; }

// Reads the browser's folder into a list of its own, leaving the browser's
// list as it was.
Browserdateirec* RefreshReadAside(Browserrec* b, SInt32& count) {
    Browserdateirec* own = b->Dateieintraege;
    const SInt32 ownCount = b->Eintraganzahl;
    b->Dateieintraege = nullptr;
    b->Eintraganzahl = 0;
    Browsercatalog(b->Ordnervol, b->Ordnerid, b, false);
    Browserdateirec* fresh = b->Dateieintraege;
    count = b->Eintraganzahl;
    b->Dateieintraege = own;
    b->Eintraganzahl = ownCount;
    return fresh;
}

bool RefreshDiffers(const Browserdateirec* a, const Browserdateirec* b) {
    return Comparestrab(Str255(a->Dateiname), Str255(b->Dateiname), a->Namecfstring, b->Namecfstring) != 0 ||
           a->Etikett != b->Etikett || a->Aenderungsdatum != b->Aenderungsdatum || a->Datengroesse != b->Datengroesse;
}

bool RefreshSameFile(const Browserdateirec* a, const Browserdateirec* b) {
    return a->Dateiname == b->Dateiname && a->Eintragsart == b->Eintragsart && a->Etikett == b->Etikett &&
           a->Gesperrt == b->Gesperrt && a->Aenderungsdatum == b->Aenderungsdatum;
}

void RefreshFull(Browserrec* b) {
    Browserremoveeditfield(b, false);
    // The preview tasks stop before the entries they read go away.
    Killthread(b);
    Browserlisteloeschen(b->Dateieintraege, b->Eintraganzahl);
    Browsercatalog(b->Ordnervol, b->Ordnerid, b, true);
}

// Keeps the entries of unchanged files, drops the others and sorts in the
// new ones; true when anything changed.
bool RefreshMerge(Browserrec* b) {
    SInt32 freshCount = 0;
    Browserdateirec* fresh = RefreshReadAside(b, freshCount);
    bool changed = false;
    Browserdateirec** link = &b->Dateieintraege;
    while (Browserdateirec* old = *link) {
        Browserdateirec** match = &fresh;
        while (*match && !RefreshSameFile(old, *match)) match = &(*match)->Naechster;
        if (*match) {
            Browserdateirec* twin = *match;
            *match = twin->Naechster;
            Browsernameptrloeschen(twin);
            link = &old->Naechster;
            continue;
        }
        if (!changed) {
            Browserremoveeditfield(b, false);
            Killthread(b);
        }
        changed = true;
        *link = old->Naechster;
        Browsernameptrloeschen(old);
        --b->Eintraganzahl;
    }
    if (fresh && !changed) {
        Browserremoveeditfield(b, false);
        Killthread(b);
    }
    while (Browserdateirec* e = fresh) {
        fresh = e->Naechster;
        Einsortieren(b, e, false);
        changed = true;
    }
    return changed;
}

void RefreshShowChanges(Browserrec* b) {
    if (G_origingParameterPtr && G_origingParameterPtr->Browserrememberfolderposition) {
        SInt32 first = 0, columns = 0;
        if (Getfolderposition(b->Ordnervol, b->Ordnerid, first, columns)) b->Erstezeile = first;
    }
    b->Erstezeile = std::clamp<SInt32>(b->Erstezeile, 0, Browserletzteerstezeile(b));
    if (b->Browserfenster) {
        Rect area{};
        Itemrectholen(b, area);
        InvalWindowRect(b->Browserfenster, &area);
    }
    Refreshbrowsercontent(b);
    Browserbigpreviewverwerfen(b);
    Redrawfavorites(b);
    Killthread(b);
}

}  // namespace

void Browsertitelsetzen(Browserrec* b, const FSSpec& folder, CFStringRef name) {
    if (!b || !b->Browserfenster) return;
    SInt32 dirID = 0;
    CFStringRef path = nullptr;
    Str255 text;
    const bool pfadmodus = G_origingParameterPtr && G_origingParameterPtr->Browserpathinwindow;
    if ((pfadmodus || !name) && Getspecdirid(Str255(folder.name), folder.parID, folder.vRefNum, dirID) == noErr)
        path = pfadmodus ? pv::browser::Pfadtitel(dirID, text) : pv::browser::Ordnertitel(dirID, text);
    if (path) {
        SetWindowTitleWithCFString(b->Browserfenster, path);
        CFRelease(path);
    } else if (name) {
        SetWindowTitleWithCFString(b->Browserfenster, name);
    } else {
        SetWTitle(b->Browserfenster, Str255(folder.name));
    }
}

bool Browseravailable(SInt16 volume, SInt32 dirID, Browserrec*) {
    FSSpec folder{};
    return dirID != 0 && FSMakeFSSpec(volume, dirID, Str255(), &folder) == noErr;
}

void Refreshbrowser(Browserrec* b, bool behalten, bool pruefen, bool& geschlossen) {
    geschlossen = false;
    if (!b || b->Suchergebnisanzeige || b->Albumanzeige) return;
    if (!Browseravailable(b->Ordnervol, b->Ordnerid, b)) {
        Browserremoveeditfield(b, false);
        Killthread(b);
        Browserfensterschliessen(b->Browserfenster);
        ALRTOK(kOrdnerverschwunden, Str255(), Str255(), 0);
        geschlossen = true;
        return;
    }
    const Browserdateirec* head = b->Dateieintraege;
    const bool ownList = head && head->Volumenummer == b->Ordnervol && head->Elternordnerid == b->Ordnerid;
    bool changed = false;
    if (!ownList || !behalten) {
        RefreshFull(b);
        changed = true;
    } else if (pruefen) {
        SInt32 freshCount = 0;
        Browserdateirec* fresh = RefreshReadAside(b, freshCount);
        changed = freshCount != b->Eintraganzahl;
        for (const Browserdateirec *x = b->Dateieintraege, *y = fresh; !changed && x && y; x = x->Naechster, y = y->Naechster)
            changed = RefreshDiffers(x, y);
        Browserlisteloeschen(fresh, freshCount);
        if (changed) RefreshFull(b);
    } else {
        changed = RefreshMerge(b);
    }
    if (changed) RefreshShowChanges(b);
    Browserzeileausgeben(b);
}

void Refreshbrowser(Browserrec* b, SInt16 neu, SInt16 art) {
    bool geschlossen = false;
    Refreshbrowser(b, neu != 0, art != 0, geschlossen);
}

void Browserneuladen(Browserrec* b, const Str255& name, SInt16 volume, SInt32 dirID, bool& geschlossen) {
    geschlossen = false;
    if (!b) return;
    Str255 folderName = name;
    SInt32 parent = 0;
    const OSErr err = Getdirname(dirID, volume, folderName, parent);
    if (err != noErr) {
        if (name.empty()) {
            Systemalrtausfuehren(err, Str255(), 0);
            return;
        }
        folderName = name;
    }
    for (Browserrec* other = RefreshFirst(); other; other = other->Naechstes) {
        if (other->Ordnervol != volume || other->Ordnerid != dirID) continue;
        if (other->Browserfenster) SelectWindow(other->Browserfenster);
        return;
    }
    FSSpec folder{};
    folder.vRefNum = volume;
    folder.parID = parent;
    folder.name = Str63(folderName);
    Browsertitelsetzen(b, folder, nullptr);
    b->Ordnervol = volume;
    b->Ordnerid = dirID;
    Refreshbrowser(b, true, false, geschlossen);
    if (!geschlossen) Toolsymbolezeichnen(b);
}

void Refreshdatei(const FSSpec& datei) {
    if (!RefreshFirst()) return;
    HFSUniStr255 longName;
    SInt32 exists = 0;
    PrvGetLongName(datei, longName, exists, nullptr);
    CFStringRef string =
        exists ? CFStringCreateWithCharacters(kCFAllocatorDefault, longName.unicode, longName.length) : nullptr;
    bool found = false;
    for (Browserrec* b = RefreshFirst(); b; b = b->Naechstes) {
        SInt32 index = 0;
        for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++index) {
            if (e->Volumenummer != datei.vRefNum || e->Elternordnerid != datei.parID) continue;
            if (!Equalstrabstr63(e->Dateiname, datei.name, e->Namecfstring, string)) continue;
            found = true;
            e->Dateiname = datei.name;
            if (e->Namecfstring) CFRelease(e->Namecfstring);
            e->Namecfstring = nullptr;
            e->Unicodenamegueltig = exists ? 1 : 0;
            if (exists) {
                e->Unicodename = longName;
                e->Namecfstring = CFStringCreateWithCharacters(kCFAllocatorDefault, longName.unicode, longName.length);
            }
            // The thumbnail is made anew, the details read again.
            e->Vorschauoffset = 0;
            e->Vorschaulaenge = 0;
            e->Tiffgescannt = 0;
            const std::string folder = pv::browser::Eintragspfad(*e);
            std::string diskName;
            if (!folder.empty() && pv::files::UnicodeNameToDisk(
                                       std::u16string_view(reinterpret_cast<const char16_t*>(e->Unicodename.unicode),
                                                           e->Unicodename.length),
                                       diskName) == noErr) {
                if (Browserdateirec* now = pv::browser::Eintragerzeugen(folder + "/" + diskName)) {
                    if (now->Eintragsart != 1) {
                        e->Dateityp = now->Dateityp;
                        e->Erzeuger = now->Erzeuger;
                        e->Datengroesse = now->Datengroesse;
                        e->Ressourcengroesse = now->Ressourcengroesse;
                        e->Erstelldatum = now->Erstelldatum;
                        e->Aenderungsdatum = now->Aenderungsdatum;
                        e->Etikett = now->Etikett;
                    }
                    Browsernameptrloeschen(now);
                }
            }
            Browserdateimitindexausgeben(b, e, index);
            Browserbigpreviewverwerfen(b);
        }
    }
    if (string) CFRelease(string);
    if (found) return;
    // A new file: the browsers showing its folder read it in.
    for (Browserrec* b = RefreshFirst(); b;) {
        Browserrec* next = b->Naechstes;
        if (b->Ordnervol == datei.vRefNum && b->Ordnerid == datei.parID) {
            bool geschlossen = false;
            Refreshbrowser(b, true, false, geschlossen);
            if (geschlossen) return;
        }
        b = next;
    }
}

void Refreshallbrowsers() {
    for (Browserrec* b = RefreshFirst(); b;) {
        Browserrec* next = b->Naechstes;
        bool geschlossen = false;
        Refreshbrowser(b, true, false, geschlossen);
        if (geschlossen) return;
        b = next;
    }
}

void Browsersortieren(Browserrec* b) {
    if (!b) return;
    Browserdateirec* list = b->Dateieintraege;
    b->Dateieintraege = nullptr;
    b->Eintraganzahl = 0;
    while (Browserdateirec* e = list) {
        list = e->Naechster;
        Einsortieren(b, e, true);
    }
    if (b->Browserfenster) {
        Rect port{};
        GetWindowPortBounds(b->Browserfenster, &port);
        port.right = SInt16(port.right - 15);
        port.bottom = SInt16(port.bottom - b->Statuszeilen * 15);
        InvalWindowRect(b->Browserfenster, &port);
    }
    Browserzeileausgeben(b);
}

void Browserresettiffgescannt(Browserrec* b) {
    if (!b) return;
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) e->Tiffgescannt = 0;
}

void Allbrowserresettiffgescannt() {
    for (Browserrec* b = RefreshFirst(); b; b = b->Naechstes) Browserresettiffgescannt(b);
}

void Browserjump(Browserrec* b, const FSSpec& file) {
    for (Browserrec* x = RefreshFirst(); !b && x; x = x->Naechstes)
        if (x->Ordnervol == file.vRefNum && x->Ordnerid == file.parID) b = x;
    if (!b) return;
    SInt32 index = 0;
    for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster, ++index) {
        if (e->Dateiname != file.name) continue;
        Browsermarkierenundanspringen(b, index, true, true);
        return;
    }
}

void Counttotalfiles(Browserrec* b, SInt32& count) {
    count = 0;
    if (!b) return;
    for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) {
        if (!e->Markiert) continue;
        if (e->Eintragsart != 1) {
            ++count;
            continue;
        }
        std::string path;
        if (pv::files::DirIDToPath(e->Eigeneordnerid, path) != noErr) continue;
        std::error_code ec;
        for (std::filesystem::recursive_directory_iterator it(
                 path, std::filesystem::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            if (!it->is_directory(ec)) ++count;
        }
    }
}
