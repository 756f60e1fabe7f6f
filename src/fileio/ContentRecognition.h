// Recognising a file's format by its content: after archives and other
// non-image files are refused, the file is offered to 211 readers in a fixed
// order until one reads it. Each reader tests its own signature, extension,
// type or size, so the order breaks the ties between formats whose tests
// overlap: strong signatures come first, the QuickTime importer after the
// common formats, the weak formats without a reliable signature and the
// import of headerless raw data last.
#pragma once

#include <span>

#include "fileio/FileIO.h"
#include "fileio/ReaderDispatch.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;
struct Prozentdialogrec;

// Offers the file in memory to the readers in turn. True as soon as one of
// them filled the record. False when the file was refused (with the refusal's
// message), when no reader took it, or when the user stopped a reader (the
// stop is not handed back: the caller's own cancelled flag stays as it is).
// `merker` is only handed on to the PICT reader; `typbehalten` is set when the
// image was taken from a JPEG stream found inside another file. The buffer is
// neither freed nor replaced here, but readers given its variable may do so.
Boolean Formatdurchprobieren(Bildrec* bild, Ptr& puffer, SInt32& laenge, FSSpec& datei, OSType dateityp, bool& merker,
                             SInt32 modus, Prozentdialogrec*& prozent, bool& typbehalten, bool vorschau,
                             SInt32 maxbreite, SInt32 maxhoehe, Seitenanforderung* seite, bool fenster,
                             Ladeoptionen* optionen);

namespace pv::fileio::detail {

// When a position of the trial order is tried.
enum class Probebedingung {
    immer,               // while no reader was stopped
    nichtbeikdc,         // the same, but not for files of type 'KDC '
    ohnevorschau,        // the same, but not when a reduced preview is asked for
    schwach,             // only with "open only clear formats" off, even after a stop
    schwachohneabbruch,  // only with "open only clear formats" off and while no reader was stopped
    nurladecode,         // never: the reader is called only through a load code
};

// One position of the trial order.
struct Probeeintrag {
    const char* leser;  // the reader's routine name
    Probebedingung bedingung;
    Leseraufruf aufruf;
};

inline constexpr SInt32 kProbeanzahl = 214;

// The trial order, position 1 first, derived from the reader table
// (ReaderTable.h); tests replace calls through a Leserersatz.
std::span<const Probeeintrag> Probetabelle();

}  // namespace pv::fileio::detail
