/*
 * Keeps three separate stores: the visited folders of a browser window, a global table of scroll
 * positions by folder, and a linked list of files built from the selection. The first two are
 * arrays that drop a block of entries when they get too long. For the third, Simplelisterzeugen
 * passes selected files to HistoryPush and selected folders through Enumeratesimplelist to
 * HistoryWalk, which pushes the files it finds; Simplelistfreigeben ends the list's life.
 */
#include "browser/FolderHistory.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "prefs/Parameterrec.h"
#include "records/BrowserSettings.h"

namespace {

constexpr SInt32 kHistoryLimit = 90;
constexpr SInt32 kHistoryDrop = 10;
constexpr SInt32 kPositionsDrop = 100;

void HistoryPush(Simplelisteintrag*& list, SInt32& count, const FSSpec& spec, SInt32 index, Browserdateirec* entry) {
    // The old head becomes the new node's successor. The entry is merely pointed to, so the
    // pointer must not be used once the browser has dropped that entry.
    auto* node = new (std::nothrow) Simplelisteintrag{spec, index, entry, list};
    if (!node) return;  // left out: the list goes on without it
    list = node;
    ++count;
}

// Walks a folder by its path: files in catalog (name) order, subfolders
// entered as they come; symbolic links to folders are listed neither as
// files nor entered, so a walk never loops.
void HistoryWalk(const std::string& folder, Simplelisteintrag*& list, SInt32& count) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    // Names are collected and the directory closed before a subfolder is entered; otherwise every
    // level of the recursion would hold a directory open.
    std::vector<std::string> names;
    while (dirent* d = ::readdir(dir)) {
        if (d->d_name[0] == '.') continue;  // ".", "..", sidecars and invisible names
        names.emplace_back(d->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder == "/" ? "/" + name : folder + "/" + name;
        struct stat lst {};
        if (::lstat(path.c_str(), &lst) != 0) continue;
        if (S_ISDIR(lst.st_mode)) {
            HistoryWalk(path, list, count);
            continue;
        }
        struct stat st {};
        // stat follows the link: a link to a file is listed, one that leads nowhere or to a folder
        // is skipped.
        if (S_ISLNK(lst.st_mode) && (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))) continue;
        FSSpec spec{};
        if (pv::files::PathToSpec(path, spec) != noErr) continue;
        HistoryPush(list, count, spec, -1, nullptr);
    }
}

}  // namespace

void Verlaufergaenzen(Browserrec* browser, SInt16 volume, SInt32 dirID) {
    if (!browser) return;
    Browserrec& b = *browser;
    if (b.Verlaufanzahl <= 0) {
        b.Verlaufvolumes[0] = volume;
        b.Verlaufordner[0] = dirID;
        b.Verlaufanzahl = 1;
        b.Verlaufindex = 0;
        return;
    }
    // A folder already in the history is not added twice; the current index just moves to it.
    for (SInt32 i = b.Verlaufanzahl - 1; i >= 0; --i) {
        if (b.Verlaufvolumes[i] == volume && b.Verlaufordner[i] == dirID) {
            b.Verlaufindex = i;
            return;
        }
    }
    // Reached with 91 entries. If the index is below 71, the last 10 go and the index stays valid
    // among the 81 left; otherwise the first 10 go and the index moves down with them, for example
    // from 85 to 75.
    if (b.Verlaufanzahl > kHistoryLimit) {
        if (b.Verlaufindex < b.Verlaufanzahl - 20) {
            b.Verlaufanzahl -= kHistoryDrop;  // the newest forward entries go
        } else {
            std::copy(b.Verlaufvolumes + kHistoryDrop, b.Verlaufvolumes + b.Verlaufanzahl, b.Verlaufvolumes);
            std::copy(b.Verlaufordner + kHistoryDrop, b.Verlaufordner + b.Verlaufanzahl, b.Verlaufordner);
            b.Verlaufanzahl -= kHistoryDrop;
            b.Verlaufindex -= kHistoryDrop;
        }
    }
    // The folder goes right after the current one, and the forward entries move up instead of
    // being discarded: at index 2 of 5 entries the new one lands at 3, and the old 3 and 4 become
    // 4 and 5. The ranges overlap, hence copy_backward.
    const SInt32 at = std::clamp<SInt32>(b.Verlaufindex + 1, 0, b.Verlaufanzahl);
    std::copy_backward(b.Verlaufvolumes + at, b.Verlaufvolumes + b.Verlaufanzahl, b.Verlaufvolumes + b.Verlaufanzahl + 1);
    std::copy_backward(b.Verlaufordner + at, b.Verlaufordner + b.Verlaufanzahl, b.Verlaufordner + b.Verlaufanzahl + 1);
    b.Verlaufvolumes[at] = volume;
    b.Verlaufordner[at] = dirID;
    b.Verlaufindex = at;
    ++b.Verlaufanzahl;
}

void Setfolderposition(SInt16 volume, SInt32 dirID, SInt32 firstRow, SInt32 columns) {
    if (!G_folderposptr) return;
    // n is the global count itself, so a count outside the table is corrected there before it
    // serves as a bound.
    SInt32& n = G_folderposanz;
    n = std::clamp<SInt32>(n, 0, kFolderpositionMax);
    for (SInt32 i = 0; i < n; ++i) {
        Folderposition& p = G_folderposptr[i];
        if (p.volume == volume && p.folderID == dirID) {
            p.firstRow = firstRow;
            p.perRow = columns;
            return;
        }
    }
    // A full table loses the 100 entries at its front, those added first. Updating an entry above
    // does not move it back.
    if (n >= kFolderpositionMax) {
        std::copy(G_folderposptr + kPositionsDrop, G_folderposptr + kFolderpositionMax, G_folderposptr);
        n = kFolderpositionMax - kPositionsDrop;
    }
    G_folderposptr[n++] = Folderposition{firstRow, columns, volume, dirID};
}

bool Getfolderposition(SInt16 volume, SInt32 dirID, SInt32& firstRow, SInt32& columns) {
    if (!G_origingParameterPtr || G_origingParameterPtr->Browserrememberfolderposition == 0 || !G_folderposptr)
        return false;
    bool found = false;
    const SInt32 n = std::clamp<SInt32>(G_folderposanz, 0, kFolderpositionMax);
    for (SInt32 i = 0; i < n; ++i) {
        const Folderposition& p = G_folderposptr[i];
        if (p.volume == volume && p.folderID == dirID) {
            firstRow = p.firstRow;
            columns = p.perRow;
            found = true;
        }
    }
    return found;
}

void Enumeratesimplelist(SInt16 volume, SInt32 dirID, Simplelisteintrag*& list, SInt32& count) {
    (void)volume;
    std::string folder;
    if (pv::files::DirIDToPath(dirID, folder) != noErr) return;
    HistoryWalk(folder, list, count);
}

void Simplelisterzeugen(Browserrec* browser, Simplelisteintrag*& list, SInt32& count) {
    if (!browser) return;
    SInt32 index = 0;
    // index counts unselected entries too, since ++index also runs on continue; it is the position
    // in Dateieintraege.
    for (Browserdateirec* e = browser->Dateieintraege; e; e = e->Naechster, ++index) {
        if (!e->Markiert) continue;
        if (e->Eintragsart == 1) {
            // A folder reached through a symbolic link has no folder id of
            // its own and is not walked.
            if (e->Eigeneordnerid != 0) Enumeratesimplelist(e->Volumenummer, e->Eigeneordnerid, list, count);
            continue;
        }
        HistoryPush(list, count, FSSpec{e->Volumenummer, e->Elternordnerid, e->Dateiname}, index, e);
    }
}

void Simplelistfreigeben(Simplelisteintrag*& list) {
    while (list) {
        // The successor is read before its node is deleted. The browser entries the nodes point to
        // are left alone.
        Simplelisteintrag* next = list->Naechsterknoten;
        delete list;
        list = next;
    }
}
