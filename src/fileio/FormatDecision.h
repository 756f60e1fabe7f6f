// The first stage of opening a file: choosing it, screening it and reading
// it into memory, before a reader is chosen.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Prozentdialogrec;

// The file to open: filled by the caller or the open dialog.
struct Dateiauswahlrec {
    bool gewaehlt{};     // the record names a file
    OSType dateityp{};   // from the file's Finder information
    FSSpec datei;        // the file actually to be read
};

// Flags of the open unit shared by every running open (no lock):
extern bool Layoutdatei;      // the file is a layout document ('Layo')
extern bool Resourcebild;     // the image is read from the resource fork
extern bool Resourcepruefen;  // images in the resource fork are looked for

// Settles the file to open and reads its data fork into `puffer` (nil when
// nothing was read: movies, Photo CD, layouts, resource images, or when
// memory was short). False: nothing is to be opened (cancelled, refused or
// an error already reported).
Boolean Dateizumladenvorbereiten(Ptr& puffer, SInt32& laenge, Dateiauswahlrec& datei, FInfo& finderinfo,
                                 bool& photocd, SInt32 modus, bool zuletztmerken, Prozentdialogrec*& prozent);

// Reads the first `laenge` bytes of the data fork into a new block of
// laenge + 8,192 zero-filled bytes (nil in `puffer` when memory is short,
// with the result 0). Returns the file-system status; the block belongs to
// the caller also after an error.
OSErr Dateieinlesen(const FSSpec& datei, Ptr& puffer, SInt32 laenge, SInt32 modus, bool fortschritt,
                    Prozentdialogrec*& prozent);

// Refusal of file kinds that are no images: by type and name, and by
// content (archives, CAD drawings …). Both show their message and return
// true when the file is refused.
Boolean Dateiablehnen(OSType dateityp, const Str255& dateiname, SInt32 modus);
Boolean Archivablehnen(Ptr& puffer, const FSSpec& datei, OSType dateityp, SInt32 modus);
