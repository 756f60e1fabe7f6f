// Browser state that the settings store loads and saves: the remembered
// positions of folder windows and the last search. The browser owns them;
// until its records are built, the search is kept as its stored image.
#pragma once

#include "platform/MacTypes.h"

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

inline constexpr SInt32 kSearchrecSize = 8708;

// The settings of the last search, as stored.
struct Searchrec {
    UInt8 image[kSearchrecSize] = {0};
};
extern Searchrec G_searchrec;
