// The batch run: one batch function over a batch file list
// (Listekonvertieren), the one-file conversion of the convert function
// (Bildkonvertieren) with its movie-frame companion, and the execution of
// one action of the current action list on an image (Aktionausfuehren).
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"

#include "records/Aktionen.h"
#include "batch/BatchFiles.h"

struct Bildrec;
struct Mfrec;

// Runs batch function `funktion` (-2 to 53) over the list. `dialog` is the
// batch window's dialog or nil (the run then shows its own progress); a nil
// `ziel` means the destination of the record's target side. The record's
// Laufdateienfehlgeschlagen, Laufdateienuebersprungen and Laufabgebrochen
// tell how the run went; when the run stops early, the files it never
// reached count as failed too (and are told to the record's listener).
void Listekonvertieren(Mfrec* mf, Mfdateihdl& liste, SInt16 funktion, DialogRef dialog, Mfrec* mf2,
                       const FSSpec* ziel);

// Counts a file of the run as failed and tells the record's listener.
void Laufdateifehlgeschlagen(Mfrec* mf, const Mfdateirec& eintrag);

// The convert step for one file: load, action list (with `aktionen`), save
// in the format of the target popup position into the destination folder,
// or add to the collecting file. False ends the run after this file.
bool Bildkonvertieren(Mfrec* mf, Mfdateirec* eintrag, FSSpec ziel, UInt8 aktionen, SInt16 zielposition,
                      UInt8& sammeldateibegonnen, FSSpec& sammeldatei, SInt32& sammelbreite,
                      SInt32& sammelhoehe, SInt32 unbenutzt);

// One image as a frame of the batch movie. False when the frame could not
// be written for lack of space.
bool Filmbildschreiben(Mfrec* mf, Bildrec* bild);

// Carries out one action on the image of a batch step (or, without a batch
// record, on an open image). True unless the kind's operation failed.
bool Aktionausfuehren(Bildrec* bild, Mfrec* mf, const Aktionrec* aktion, UInt8& bedingung, const FSSpec& quelle,
                      Str255& zielname, UInt8& weitermachen, UInt8 letztesbild, UInt8& eigenesformat,
                      SInt16& zielposition);

namespace pv::batch {
// The action kinds that end a run of the list: stop (29) and end (30).
inline constexpr SInt16 kAktionartstop = 29, kAktionartende = 30;
// The action that deletes the source file once its last frame is done.
inline constexpr SInt16 kAktionartquelleloeschen = 32;
// The action that follows `aktion` in a run of the current list, given
// whether the condition it tested (kind 18) held: after a condition that did
// not hold, the one after the next "else" (27) or "end if" (28), or the next
// condition; after an "else" reached from a holding condition, the one after
// the next "end if"; otherwise the next. Nil when the run ends.
Aktionrec* Folgeaktion(const Aktionrec* aktion, bool bedingunggilt);
}  // namespace pv::batch

// Codes 50 and 51 for a camera raw file with a JPEG partner: its EXIF date,
// or an EXIF block with its thumbnail, written into the JPEG
// (RawExifTransfer.cpp); false when the raw file has no such data or the
// JPEG cannot be written.
bool Dosetexifdatefromraw(const FSSpec& raw, const FSSpec& jpeg);
bool Exifblockausrawschreiben(const FSSpec& raw, const FSSpec& jpeg);
