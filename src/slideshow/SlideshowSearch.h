// Two ways of building a slide show's file list other than a folder or a
// browser selection: the search for files (dialog 408) and the export of a
// folder's images as one movie through the batch conversion.
#pragma once

#include <string>
#include <vector>

#include "batch/BatchFiles.h"
#include "fileio/FolderLists.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"

struct Prozentdialogrec;

// The slot of the long preference strings that keeps the search text.
inline constexpr SInt16 kPrefstrDiashowsuche = 112;

// The slide show search: asks for a name text, type, creator, Finder label
// and a volume or folder, searches it and starts a show of what it found.
void Diashowfind();
// The drawing routine of the dialog's folder item: the search folder's path.
void Diashowfindpfadzeichnen(DialogRef dialog, DialogItemIndex item);
// Runs the search into the file list and starts the show; `start` is the
// 1-based first position. Folder id 2 (the root folder) searches the whole
// volume: the file system mounted at "/", not the others mounted inside it.
// `abgebrochen` tells whether the user stopped the search; what was found
// until then is shown.
void Diashowfindausfuehren(SInt16 volume, SInt32 ordnerid, bool& abgebrochen, SInt32 start);
// The same for one mounted volume (its folder): with `nureinvolume` the walk
// stays on the file system the folder lies on.
void Diashowfindausfuehren(SInt16 volume, SInt32 ordnerid, bool& abgebrochen, SInt32 start, bool nureinvolume);

// The volumes the search offers: the file systems mounted for files (not the
// system's own, such as /proc), the root first under the volume's name.
struct Diashowvolume {
    std::string name;  // UTF-8
    std::string pfad;  // the mount point
};
std::vector<Diashowvolume> Diashowvolumes();

// The criteria and the state of one search walk.
struct Diashowsuche {
    bool typfilter = false;
    OSType typ = 0;
    bool erzeugerfilter = false;
    OSType erzeuger = 0;
    std::u16string suchtext;    // upper case (Diashowsuchtextgross); empty: every name
    SInt32 labelwahl = 1;       // 1 any label, 3 no label, 4-10 labels 1-7
    bool originals = false;     // enter folders named "Originals"
    bool thumbs = false;        // enter folders named "Thumbs"
    bool nureinvolume = false;  // stay on the file system of the first folder
    SInt32 sortierart = 0;
    SInt32 ordnergruppieren = 0;
    SInt32 grenze = 200000;     // found files at most; reaching it ends the walk
    Prozentdialogrec* prozent = nullptr;
    // What the walk leaves.
    bool abgebrochen = false;      // the user stopped it
    bool grenzeerreicht = false;   // it stopped at `grenze`
    SInt32 gefunden = 0;
};
// The search text in the upper case the walk compares: every letter that has
// an upper-case form gets it (not only those of Mac Roman).
std::u16string Diashowsuchtextgross(std::u16string_view text);
// Whether a name (its Unicode form) matches the upper-cased search text.
bool Diashowsuchtextpasst(std::u16string_view name, const std::u16string& suchtextgross);
// Whether a file's Finder flags match the label choice.
bool Diashowlabelpasst(UInt16 finderflags, SInt32 labelwahl);
// Adds the matching files of the folder tree to the array `feld` (sorted as
// the settings sort). Aliases are skipped, folders named "Originals" and
// "Thumbs" entered only as the criteria allow, hidden items skipped,
// folders that cannot be read skipped, and a folder reached a second time
// (through a link) not searched again. Every 20 items the progress dialog
// turns and Stop, Command-period and Escape are polled.
void Diashowordnerdurchsuchen(SInt16 volume, SInt32 ordnerid, Diashowsuche& suche, Dateinamenfeld& feld);

// Reads a chosen folder into the file list with the show's folder-reading
// settings and converts its files into one movie; "slideshow export use
// image" n keeps every n-th file.
void Exportslideshowtomovie();

// Keeps the first entry of the list and every n-th after it; the others are
// freed. The number of entries left.
SInt32 Jedesnteeintragbehalten(Mfdateihdl liste, SInt32 n);

namespace pv::slideshow {
// The most files a search finds (200,000); tests set a small one, 0 restores it.
void SetSearchLimitForTests(SInt32 grenze);
SInt32 SearchLimit();
}  // namespace pv::slideshow
