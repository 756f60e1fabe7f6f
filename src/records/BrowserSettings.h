// Browser state that the settings store loads and saves: the remembered
// positions of folder windows and the last search. The browser owns them.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// One remembered folder view (14 bytes stored, packed, little-endian: first
// row 0, thumbnails per row 4, volume 8, folder id 10).
struct Folderposition {
    SInt32 firstRow = 0;   // first visible thumbnail row
    SInt32 perRow = 0;     // thumbnails per row
    SInt16 volume = 0;     // volume of the folder
    SInt32 folderID = 0;   // directory id of the folder
};

inline constexpr SInt32 kFolderpositionStoredSize = 14;
inline constexpr SInt32 kFolderpositionMax = 2000;

// The number of remembered folder views (0 to kFolderpositionMax) and the
// buffer of kFolderpositionMax entries; the buffer is never nil.
extern SInt32 G_folderposanz;
extern Folderposition* G_folderposptr;

// The last search of the find-files dialog: up to 32 criteria rows. Stored
// as kSearchrecSize bytes, little-endian and packed: the count, then 32 rows
// of 272 bytes (kind 0, operator 4, length-prefixed text 8 in 256 bytes,
// size limit 264, date 268).
inline constexpr SInt32 kSearchrecSize = 8708;
inline constexpr SInt32 kSuchkriterienmax = 32;
inline constexpr SInt32 kSuchzeilegespeichert = 272;

struct Suchkriterium {
    SInt32 Kriteriumart = 0;       // kind 1..10 (0 and above 10 test nothing)
    SInt32 Kriteriumoperator = 0;  // operator within the kind, from 1
    Str255 Kriteriumtext;          // the text as typed (UTF-8)
    SInt32 Kriteriumzahl = 0;      // size limit in bytes
    UInt32 Kriteriumdatum = 0;     // seconds since 1904
};

struct Searchrec {
    SInt32 anzahl = 0;  // rows in use, 0..kSuchkriterienmax
    Suchkriterium zeilen[kSuchkriterienmax];
};
extern Searchrec G_searchrec;

// The stored bytes of a record, and a record from stored bytes (a short or
// damaged image gives what it holds: the count is clamped to the rows
// present, at most 32).
void Searchrecpacken(const Searchrec& rec, UInt8 (&bild)[kSearchrecSize]);
Searchrec Searchrecentpacken(const UInt8* bild, std::size_t laenge);
