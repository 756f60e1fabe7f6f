// The first stage of opening a file: choosing it, screening it and reading
// it into memory, before a reader is chosen.
#pragma once

#include <vector>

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
extern thread_local bool Resourcepruefen;  // images in the resource fork are looked for

// Settles the file to open and reads its data fork into `puffer` (nil when
// nothing was read: movies, Photo CD, layouts, resource images, or when
// memory was short). False: nothing is to be opened (cancelled, refused or
// an error already reported).
Boolean Dateizumladenvorbereiten(Ptr& puffer, SInt32& laenge, Dateiauswahlrec& datei, FInfo& finderinfo,
                                 bool& photocd, SInt32 modus, bool zuletztmerken, Prozentdialogrec*& prozent);

// Reads the first `laenge` bytes of the data fork into a new block of
// laenge + 8,192 zero-filled bytes (nil in `puffer` when memory is short,
// with the result 0). Returns the file-system status; the block belongs to
// the caller also after an error. A file that cannot be opened leaves
// `puffer` as it was; a negative length gives paramErr before anything is
// allocated. With `fortschritt` a progress record is made into `prozent`
// (the caller closes it).
OSErr Dateieinlesen(const FSSpec& datei, Ptr& puffer, SInt32 laenge, SInt32 modus, bool fortschritt,
                    Prozentdialogrec*& prozent);

// Refusal of file kinds that are no images: by type and name, and by
// content (archives, CAD drawings …). Both show their message and return
// true when the file is refused.
Boolean Dateiablehnen(OSType dateityp, const Str255& dateiname, SInt32 modus);
Boolean Archivablehnen(Ptr& puffer, const FSSpec& datei, OSType dateityp, SInt32 modus);

// Zero bytes behind the data of every input buffer, so that a reader that
// reads a little past the end of damaged data meets zeros.
inline constexpr SInt32 kPufferreserve = 8192;
// Reads above this length go in chunks of kLeseabschnitt bytes.
inline constexpr SInt32 kEinzellesemaximum = 2097151;
inline constexpr SInt32 kLeseabschnitt = 2097152;

namespace pv::fileio::detail {
// One read of Dateieinlesen: its byte count and the percentage shown after
// it (-1: a single read without percentages).
struct Leseschritt {
    SInt32 bytes;
    SInt32 prozent;
};
// The reads that bring in `laenge` bytes, in order.
std::vector<Leseschritt> Leseplan(SInt32 laenge);
}  // namespace pv::fileio::detail
