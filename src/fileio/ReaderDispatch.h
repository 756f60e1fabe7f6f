// Handing a file to exactly one reader: the application's own files and the
// special kinds that open themselves (Photo CD, movies, resource-fork images,
// PICT resources, layouts, storyboards), files that could not be read into
// memory, the reader of a load code or the trial by content, the raw-import
// fallback, and the clean-up of buffer and progress display after the reader.
//
// The dispatch is the middle of Bildladen and works on its run state
// (Ladelauf); the finishing of the opened image follows in OpenFinishing.
#pragma once

#include <span>

#include "fileio/FileIO.h"
#include "fileio/FormatDecision.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;

// Everything a reader call may take, as the open routine holds it: the
// reader contract's values. Readers that take a value by reference (the
// buffer, its length, the file, the progress record, the flags) change the
// open's own variables through it.
struct Leserkontext {
    Bildrec*& bild;               // the record to fill (its variable, for openers that replace it)
    Ptr& puffer;                  // the whole file followed by 8,192 zero bytes; nil when not read
    SInt32& laenge;               // the number of file bytes in the buffer
    FSSpec& datei;                // the file read
    Str255 dateiname;             // its name
    OSType dateityp;              // its Finder type (0 or four blanks when it has none)
    SInt32 modus;                 // the open mode
    Prozentdialogrec*& prozent;   // the open's progress record, nil when none is shown
    bool vorschau;                // a reduced image no larger than maxbreite x maxhoehe is enough
    SInt32 maxbreite;
    SInt32 maxhoehe;
    Seitenanforderung* seite;     // the page request, or nil
    bool fenster;                 // the image is to become a window in the window list
    Ladeoptionen* optionen;       // the caller's answer memory, or nil
    bool& abgebrochen;            // set by a reader when the user stopped it or it reported its failure
    bool& merker;                 // a scratch flag a reader may set; nobody reads it
    bool& typbehalten;            // set when the file's type must not be changed afterwards
};

// One reader call with the arguments its reader takes, drawn from the context.
using Leseraufruf = Boolean (*)(Leserkontext& k);

// Load codes are the entries of the open-format list (string list 200): 3 to
// 212; positions 1 and 2 of the format popup hold none.
inline constexpr SInt16 kErsterladecode = 3;
inline constexpr SInt16 kLetzterladecode = 212;

// The reader call of a load code; nil for a code without a reader here
// (outside 3 to 212, and 4, 5, 9, 64, 77, 110, 136 and 210, which are either
// special kinds handled before the readers or no format at all).
Leseraufruf Leserfuerladecode(SInt16 ladecode);

// Which finishing an open that succeeded still needs.
enum class Ladeabschluss {
    keiner,  // a special opener made its own document (or nothing was opened)
    kurz,    // a file that was not in memory was imported: file, savable flag, document
    voll     // a reader filled the record: resource extras, IPTC, document, stamping, title
};

// The run state of one call of Bildladen.
struct Ladelauf {
    // The call's arguments.
    SInt32 formatindex = 1;
    Bildrec*& bild;
    bool rawanbieten = false;
    SInt32 modus = 0;
    bool vorschau = false;
    SInt32 vorschaubreite = 0;
    SInt32 vorschauhoehe = 0;
    bool fenster = false;
    Seitenanforderung* seite = nullptr;
    Ladeoptionen* optionen = nullptr;

    // What the format decision settled: the file actually read, its Finder
    // information, the Photo CD flag, the data (nil when not read) and the
    // progress record it opened.
    Dateiauswahlrec auswahl;
    FInfo finderinfo;
    bool photocd = false;
    Ptr puffer = nullptr;
    SInt32 laenge = 0;
    Prozentdialogrec* prozent = nullptr;

    // Taken from the file: its name, the upper-case extension, its type, the
    // stationery flag and the load code of the format index (0 for none).
    Str255 dateiname;
    Str255 endung;
    OSType dateityp = 0;
    bool formularblock = false;
    SInt16 ladecode = 0;

    // The outcome.
    bool ok = false;
    bool dokumentgemacht = true;
    bool abgebrochen = false;
    bool typbehalten = false;
    bool merker = false;
    Ladeabschluss abschluss = Ladeabschluss::keiner;
};

// Chooses and runs the reader or special opener for the file of `lauf` and
// settles Ladeerror. Afterwards the buffer is freed and the progress record
// closed, whatever happened; lauf.ok and lauf.abschluss say what follows.
void Leserwaehlen(Ladelauf& lauf);

namespace pv::fileio::detail {

// One row of the load-code table.
struct Ladecodeeintrag {
    SInt16 ladecode;
    const char* leser;  // the reader's routine name
    Leseraufruf aufruf;
};
// The load-code table, ordered by code, derived from the reader table
// (ReaderTable.h); tests replace calls through a Leserersatz.
std::span<const Ladecodeeintrag> Ladecodetabelle();

}  // namespace pv::fileio::detail
