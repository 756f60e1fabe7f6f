// Which files count as images, reading folders (with their subfolders) into
// sorted file lists, and the global file list that the slideshow, the
// next/previous-image commands, folder printing, the batch window and the
// file-list dialogs step through.
//
// A list is a chain of Dateinamenrec entries in sort order. While a folder is
// read the entries live in a pointer array (Dateinamenfeld) into which each
// new entry is inserted at its sorted place, so no final sort is needed; the
// chain is linked from the array when the reading ends.
#pragma once

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Prozentdialogrec;

// The folder-reading switches of the slide-show settings: sort ascending (0:
// descending), enter folders named "Originals", enter folders named "Thumbs".
struct Ordnerleseschalter {
    SInt32 aufsteigend = 1;
    SInt32 originalszulassen = 0;
    SInt32 thumbszulassen = 0;
};

// One entry of a file list. Allocated zero-filled; owns its relative-folder
// handle and its two string objects. The preloaded fields belong to the
// slideshow, which fills and frees them.
struct Dateinamenrec {
    FSSpec Datei;
    UInt32 Erstellungsdatum = 0;   // local seconds since 1904
    UInt32 Aenderungsdatum = 0;    // content modification, local seconds since 1904
    UInt32 Datengroesse = 0;       // low 32 bits of the data fork's length
    UInt32 Resourcegroesse = 0;    // low 32 bits of the resource fork's length
    Handle Relativerordner = nullptr;  // length-prefixed ":sub:subsub", nil for the top folder
    SInt32 Ordnernummer = 0;       // the same for every file of one folder
    SInt32 Langernamegueltig = 0;  // 1: Langername holds the Unicode name
    HFSUniStr255 Langername;
    CFStringRef Namensobjekt = nullptr;  // the long name as a string object, or nil
    Str255 Anzeigename;            // the name in the system's 8-bit encoding
    CFStringRef Ordnerpfad = nullptr;    // POSIX path of the file's folder (folder grouping only)
    GWorldPtr Vorladebild = nullptr;
    CTabHandle Vorladefarbtabelle = nullptr;
    Handle Vorladebeschriftung = nullptr;
    SInt32 Bewertung = 0;
    bool Vorladefilm = false;
    Dateinamenrec* Naechster = nullptr;       // list order = sort order
    Dateinamenrec* Zufallnaechster = nullptr;  // the slideshow's random order
    Dateinamenrec* Zufallvoriger = nullptr;
};

// The global file list: its first entry (nil when empty), the index of its
// last entry (entries - 1; -1 when empty) and of the current entry (-1: none).
extern Dateinamenrec* G_anfdateiptr;
extern SInt32 G_aktdatei;
extern SInt32 G_dateianz;

// The pointer array of a reading: `anzahl` entries in sort order in room for
// `kapazitaet`. It starts with 500,000 slots and grows by 500,000.
inline constexpr SInt32 kDateinamenfeldschritt = 500000;
struct Dateinamenfeld {
    Dateinamenrec** eintraege = nullptr;
    SInt32 anzahl = 0;
    SInt32 kapazitaet = 0;
    bool wachstumgemeldet = false;  // the out-of-memory alert of a failed growth was shown
};
// Makes the array with room for max(500,000, `mindestens`) entries; false
// when the memory cannot be had.
bool Dateinamenfeldanlegen(Dateinamenfeld& feld, SInt32 mindestens);
// Frees the array (not the entries).
void Dateinamenfeldfreigeben(Dateinamenfeld& feld);
// Links the entries in the array's order into a list and returns its first
// entry (nil when the array is empty).
Dateinamenrec* Dateinamenfeldverketten(Dateinamenfeld& feld);

// Sort kinds.
enum : SInt32 {
    kSortiertnachname = 0,
    kSortiertnacherstellung = 1,
    kSortiertnachaenderung = 2,
    kSortiertnachgroesse = 3,  // data plus resource fork
};

// True when a file of this type and name is taken as an image with the
// open-format choice `formatwahl` (the position in the open dialog's format
// popup: 1 all files, 3 and up one format of string list 200).
bool Dateinehmen(SInt16 formatwahl, OSType dateityp, const Str255& name);
// The negation of Dateinehmen with the open-format choice of the settings.
bool Dateinichtnehmen(OSType dateityp, const Str255& name);

// Reads a folder into the global file list. `ordner`: vRefNum and parID are
// the folder's volume and its own directory id (the name is not used).
// ignorierlisteindex < 0 empties the ignore list, otherwise the list is
// built from that preference string. With `leeren` the global list starts
// empty (the caller has freed the old one). False when the user stopped the
// reading; the whole global list is then freed.
bool Direinlesen(const FSSpec& ordner, bool rekursiv, SInt32 sortierart, SInt32 ordnergruppieren, SInt32 maxtiefe,
                 bool mitrelativemordner, SInt32 ignorierlisteindex, bool leeren, SInt32& ordnerzaehler);
// The same reading into the caller's list variables under the caller's
// progress record; nothing is freed when the user stops it.
bool Dirholen(SInt16 volume, SInt32 ordnerid, bool rekursiv, SInt32 sortierart, SInt32 ordnergruppieren,
              SInt32 maxtiefe, bool mitrelativemordner, Prozentdialogrec* prozent, Dateinamenrec*& anfang,
              SInt32& letzterindex, SInt32& aktuell, SInt32& ordnerzaehler);

// What a reading asks for.
struct Ordnerleseoptionen {
    bool rekursiv = false;
    SInt32 sortierart = kSortiertnachname;
    SInt32 ordnergruppieren = 0;  // non-zero: files grouped by folder (folders by path)
    SInt32 maxtiefe = 1;          // the top folder is depth 1
    bool mitrelativemordner = false;
};
// Reads one folder at `tiefe` (and its subfolders as the options allow) into
// the array. Returns the last file-system status (errFSNoMoreItems when the
// folder was read to its end); `abgebrochen` is set when the user stopped.
OSErr Enumeratecatalog(SInt16 volume, SInt32 ordnerid, bool& abgebrochen, const Ordnerleseoptionen& optionen,
                       SInt32 tiefe, const Str255& relativerordner, Prozentdialogrec* prozent,
                       SInt32& letzterindex, SInt32& ordnerzaehler, Dateinamenfeld& feld);

// Makes one entry and inserts it at its sorted place in the array (silently
// nothing when the entry cannot be allocated). `langername` is used when
// `langernamegegeben`; `ordnerpfad` (may be nil) is copied into the entry.
void Nameneinbasteln(const FSSpec& datei, UInt32 erstellungsdatum, UInt32 aenderungsdatum, UInt32 datengroesse,
                     UInt32 resourcegroesse, SInt32 sortierart, SInt32 ordnergruppieren,
                     const Str255& relativerordner, bool fortschrittzeigen, SInt32 ordnernummer,
                     Prozentdialogrec* prozent, SInt32& letzterindex, bool langernamegegeben,
                     const HFSUniStr255& langername, Dateinamenfeld& feld, CFStringRef ordnerpfad);

// The comparison of sorted insertion: < 0 when `a` goes before `b`.
SInt32 Dateinamenvergleichen(const Dateinamenrec& a, const Dateinamenrec& b, SInt32 sortierart,
                             SInt32 ordnergruppieren, bool aufsteigend);

// Frees a whole list (first the slideshow's preloaded images when
// `bufferfreigeben`); afterwards anfang is nil, letzterindex and aktuell -1.
void Dateinamenlistefreigeben(Dateinamenrec*& anfang, SInt32& letzterindex, SInt32& aktuell, bool bufferfreigeben);

// Appends one FSSpec per subfolder, at every depth, to a relocatable block
// of FSSpec records (made when `block` is nil): vRefNum is the volume and
// parID the subfolder's own directory id; the name is left empty. Folder
// aliases are not followed.
void Ordnerlisteeinlesen(SInt16 volume, SInt32 ordnerid, Handle& block);

namespace pv::fileio::detail {
// Whether the format entry (the text of one item of string list 200: type,
// separator, name, ";" and the extensions) takes a file of this type and name.
bool Formateintragnimmt(const Str255& eintrag, OSType dateityp, const Str255& name);
}  // namespace pv::fileio::detail
