// Stand-in of the batch window's folder listing until the listing with its
// hiding rules and sort names is built: lists every item of the folder that
// does not begin with "." (folders always, files by the source-format
// filter), in name order. A folder alias (symbolic link) is listed by its
// target; a link that cannot be resolved, or that loops, is left out.
#include <cstdlib>
#include <string>
#include <vector>

#include "batch/BatchSides.h"
#include "browser/BrowserEntries.h"
#include "fileio/FolderLists.h"
#include "foundation/Strings.h"
#include "platform/files/Files.h"

#include <dirent.h>

namespace {

bool Listingvorher(const Browserdateirec& a, const Browserdateirec& b) {
    return Comparestrab(Str255(a.Dateiname), Str255(b.Dateiname), a.Namecfstring, b.Namecfstring) < 0;
}

}  // namespace

void Verzeichnislesenausfuehren(Browserdateirec*& liste, SInt16, SInt32 ordnerid, SInt16 filter, bool sortiert) {
    std::string ordner;
    if (pv::files::DirIDToPath(ordnerid, ordner) != noErr) return;
    DIR* d = ::opendir(ordner.c_str());
    if (!d) return;
    std::vector<std::string> namen;
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        namen.emplace_back(e->d_name);
    }
    ::closedir(d);
    Browserdateirec* letzter = liste;
    while (letzter && letzter->Naechster) letzter = letzter->Naechster;
    for (const std::string& name : namen) {
        const std::string pfad = ordner == "/" ? "/" + name : ordner + "/" + name;
        Browserdateirec* e = pv::browser::Eintragerzeugen(pfad);
        if (!e) continue;
        if (e->Eintragsart == 1 && e->Aliasflag) {
            // A folder alias stands for its target folder.
            char* ziel = ::realpath(pfad.c_str(), nullptr);
            SInt32 id = 0;
            FSSpec zielspec{};
            const bool ok = ziel && pv::files::PathToDirID(ziel, id) == noErr &&
                            pv::files::PathToSpec(ziel, zielspec) == noErr;
            std::free(ziel);
            if (!ok) {
                Browsernameptrloeschen(e);
                continue;
            }
            e->Eigeneordnerid = id;
            e->Aliaszielordner = zielspec.parID;
            e->Aliaszielvolume = zielspec.vRefNum;
            e->Aliasname = zielspec.name;
        }
        if (e->Eintragsart != 1 && filter != 1 && !Dateinehmen(filter, e->Dateityp, Str255(e->Dateiname))) {
            Browsernameptrloeschen(e);
            continue;
        }
        if (!sortiert) {
            if (letzter) letzter->Naechster = e;
            else liste = e;
            letzter = e;
            continue;
        }
        if (!liste || Listingvorher(*e, *liste)) {
            e->Naechster = liste;
            liste = e;
            continue;
        }
        Browserdateirec* p = liste;
        while (p->Naechster && !Listingvorher(*e, *p->Naechster)) p = p->Naechster;
        e->Naechster = p->Naechster;
        p->Naechster = e;
    }
}
