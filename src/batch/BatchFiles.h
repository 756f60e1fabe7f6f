// Batch file lists: the entries of the files a batch run works on, the
// routine that appends one entry, the folder-tree reader that fills a list,
// the DOS 8.3 shortening of a list's names and the extension change of a
// Unicode name.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Mfrec;

// One entry of a batch file list: a relocatable block of its own
// (allocated zeroed), linked through Naechstes; the head is the caller's.
struct Mfdateirec {
    SInt16 Art = 0;                 // 0 file, 1 folder, 2 package
    Str255 Name;                    // the item's name (system single-byte encoding)
    Str255 Anzeigename;             // shown and used for target names (UTF-8 of the Unicode name when set)
    SInt16 Vrefnum = 0;             // volume reference number
    SInt32 Parid = 0;               // id of the folder that holds the item
    SInt32 Ordnerid = 0;            // kind 1: the folder's own id; 0 otherwise
    UInt32 Erstellungsdatum = 0;    // local time, seconds since 1904; 0 when none
    HFSUniStr255 Unicodename;
    SInt32 Unicodeflag = 0;         // non-zero when Unicodename is valid
    SInt32 Datengroesse = 0;        // logical data fork size (low 32 bits); 0 for folders
    SInt32 Resourcegroesse = 0;     // logical resource fork size; 0 for folders
    OSType Creator = 0;
    OSType Dateityp = 0;
    SInt16 Ebene = 0;               // folder depth: 0 chosen directly, n+1 inside a folder of level n
    SInt16 Quellzeile = -1;         // row of the batch window's source list; -1 from folder reading
    SInt32 Ordnernummer = 0;        // ordinal of the folder whose reading made the entry (first sort key)
    UInt8 Doppeltflag = 0;          // renaming met an existing name
    FSSpec Umbenanntspec;           // the file after the renaming's last attempt
    HFSUniStr255 Gewuenschterunicodename;
    Str255 Neuername;               // new name computed by the renaming (UTF-8); empty: left alone
    UInt8 Thmflag = 0;
    UInt8 Andereseitendateiflag = 0;
    FSSpec Seitendateispec;
    UInt8 Xmpflag = 0;
    FSSpec Xmpspec;
    // The TIFF offset function's four values (batch code 45).
    SInt32 Tiffwerte[4]{};
    Mfdateirec** Naechstes{};       // next entry, nil at the end
};
using Mfdateihdl = Mfdateirec**;

// The folders already read during one reading: up to 999 (volume, folder id)
// pairs with a count, owned by the caller.
inline constexpr SInt32 kBesuchteordnermax = 999;
struct Besuchterordner {
    SInt16 Vrefnum = 0;
    SInt32 Ordnerid = 0;
};
struct Besuchteordner {
    Besuchterordner Eintraege[kBesuchteordnermax];
    SInt32 Anzahl = 0;
};

// The application-wide folder counter that supplies folder numbers: reset
// by the batch window before each reading, increased once per subfolder.
extern SInt32 G_ordnerzaehler;

// Appends one entry (see the field list). Nothing is added and nothing
// reported when memory runs out. `zuletzt` carries the entry appended last
// between calls in list order (start it as nil).
void Dateianfuegen(Mfrec* mf, SInt16 art, const Str255& name, SInt16 vrefnum, SInt32 parid, SInt32 ordnerid,
                   SInt32 unicodeflag, const HFSUniStr255& unicodename, SInt16 ebene, SInt16 quellzeile,
                   SInt32 datengroesse, SInt32 resourcegroesse, OSType creator, OSType dateityp,
                   UInt32 erstellungsdatum, Mfdateihdl& liste, bool& hinzugefuegt, bool sortiert,
                   Mfdateihdl& zuletzt, SInt32 ordnernummer);

// Appends the contents of one folder and, recursively, of its subfolders
// (without `unterordner`, only the folder's own files).
// `status` must be 0 on entry (a non-zero value returns at once).
void Unterordnerlesen(Mfrec* mf, SInt16 vrefnum, SInt32 ordnerid, SInt16 ebene, Mfdateihdl& liste,
                      bool& hinzugefuegt, Str255& arbeitsname, OSErr& status, bool sortiert, SInt32 ordnernummer,
                      Besuchteordner& besucht, bool unterordner = true);

// True when (vrefnum, ordnerid) is not among the first `anzahl` pairs.
bool Foldernotread(const Besuchteordner& besucht, SInt32 anzahl, SInt16 vrefnum, SInt32 ordnerid);

// Rewrites every display name of the list into 8.3 form, unique per level.
void Aufdosnamenstutzen(Mfdateihdl liste);

// Replaces the characters after the last "." of the name by the three
// characters of `endung` (appending "." when there is none).
void Changeextensonofhfsunistr255(HFSUniStr255& name, const Str15& endung);

// Frees every entry of a list and sets the head to nil.
void Listeloeschen(Mfdateihdl& liste);

// When the folder `ordnerid` is one of the list's folders or lies inside
// one, removes that folder and every entry inside it, at any depth: a run
// whose target folder is among its sources does not convert the target into
// itself. A target that merely holds the sources keeps them all. The number
// of entries removed.
SInt32 Listeohneordner(Mfdateihdl& liste, SInt32 ordnerid);
