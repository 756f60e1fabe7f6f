// The writer dispatch of the save routine: the writers of the save codes
// (whose table is in SaveCodes.h) and the frame around one write: progress,
// the choice of the file actually written, the writer call, replacing an
// existing file and the bookkeeping after success or failure.
//
// Saving over an existing file never writes into that file: the writer
// writes a sibling "<ticks>.tmp" in the same folder, which only takes the
// old file's place (Zieldateiersetzen) after the whole write succeeded. A
// failed, cancelled or interrupted write leaves the old file exactly as it
// was and removes the sibling.
#pragma once

#include <string>

#include "prefs/SaveCodes.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/text/PascalStrings.h"
#include "prefs/SettingsRecords.h"

struct Bildrec;
struct Prozentdialogrec;

// Whether this program has the writer of a code.
bool Schreibervorhanden(SInt16 code);
// The format's name for messages: its program string, else "code <n>".
Str255 Speicherformatname(SInt16 code);

// What refuses a code before anything is written, each reported through
// the report mode: a palette file of an image deeper than 8 bits (alert 503
// in batch and browser use, 524 otherwise), the slice format without slices
// (message 125), a code without writer (message 341 naming the format).
// True when the write may go ahead.
bool Speicherformatpruefen(Bildrec* bild, SInt16 code, const FSSpec& ziel, SInt32 modus);

// Messages and alerts of the dispatch.
inline constexpr SInt16 kMeldungkeineslices = 125;
inline constexpr SInt16 kMeldungformatnichtschreibbar = 341;
inline constexpr SInt16 kAlertpalettezutiefbatch = 503;
inline constexpr SInt16 kAlertpalettezutief = 524;

// One dispatch of the central save routine: the settled target and code and
// what the save knows about them.
struct Speicherauftrag {
    Bildrec* bild = nullptr;
    SInt16 code = 0;
    FSSpec ziel;                         // where the result must end up
    bool nurauswahl = false;
    bool unbeaufsichtigt = false;
    bool kopie = false;
    bool dialoggezeigt = false;
    bool splitten = false;               // cut the working pixels into tiles
    SInt32 modus = 0;
    Speichereinstellungen* einstellungen = nullptr;
    Str255 langername;                   // the target's full name (255 bytes), for the writers that take it
    std::string ganzername;              // the target's whole name as on disk (UTF-8); empty: its FSSpec's
    bool datumgeholt = false;            // the dates of the image's own file, to give the new file
    UInt32 erstellungsdatum = 0;
    UInt32 aenderungsdatum = 0;
    // Results.
    SInt32 geschrieben = 0;              // files written
    bool kacheln = false;                // the output was cut into tiles
    FSSpec letztesziel;                  // the last file written
};

// Writes one output (all tiles of it when splitting). On success the image
// is re-pointed to the target unless only the selection was saved, the save
// makes a copy or tiles were written.
bool Speicherdispatch(Speicherauftrag& auftrag);

// One file: `quelle` (width x height) to `ziel`. `kachel`: a tile, written
// under its own name without a sibling (the writer's own temporary file
// still protects a file of that name).
bool Einzelschreiben(Speicherauftrag& auftrag, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                     bool kachel);

namespace pv::save::detail {
// The sibling name a write over an existing file goes to: the tick count in
// decimal and ".tmp"; the next free number when that name is taken.
OSErr Geschwisterholen(const FSSpec& ziel, FSSpec& geschwister);
// Whether a file of the FSSpec's name exists (its data fork opens).
bool Dateiexistiert(const FSSpec& datei);
// While one lives, the save code's writer counts as not built: the path a
// format without a writer takes stays testable when every format has one.
class ScopedWriterGap {
public:
    explicit ScopedWriterGap(SInt16 code);
    ~ScopedWriterGap();
    ScopedWriterGap(const ScopedWriterGap&) = delete;
    ScopedWriterGap& operator=(const ScopedWriterGap&) = delete;

private:
    SInt16 outer_;
};
}  // namespace pv::save::detail
