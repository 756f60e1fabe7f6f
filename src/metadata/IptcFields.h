// The fields of an IPTC record by number (0 to 25), as scripts and the XMP
// bridge reach them:
//   0 caption, 1 caption writer, 2 headline, 3 special instructions,
//   4 by-line, 5 by-line title, 6 credit, 7 source, 8 object name,
//   9 date created (stored CCYYMMDD, given as CCYY-MM-DD), 10 city,
//   11 province or state, 12 country, 13 transmission reference,
//   14 category, 15 supplemental categories (list), 16 urgency,
//   17 keywords (list), 18 copyright, 19 web statement URL, 20 rating,
//   21 colour label, 22 event, 23 people (list), 24 status, 25 location.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// Field `feld` of the record as a zero-terminated text in `ziel`, a buffer of
// `zielgroesse` bytes (the XMP bridge passes 40,000). Lists are joined with
// ";"; a joined list longer than the buffer is cut before the item that
// does not fit. False, with an empty text, for a nil record, an unknown
// number, an empty field, or a text the buffer cannot hold.
bool PasGetIPTCVal(Handle iptc, SInt32 feld, char* ziel, std::size_t zielgroesse);

// Sets field `feld` from `laenge` bytes of `text` (nothing for a length of 0
// or less), creating the record when `iptc` is nil. A filled text field is
// replaced without asking with `ueberschreiben`; otherwise the replace
// question of the IIM codec decides, in the context kind `fragemodus`. Lists
// are split at "," and ";" (at most 2,000 items of 255 bytes) and always
// replaced; dates may be given as CCYY-MM-DD.
void PasSetIPTCVal(Handle& iptc, SInt32 feld, const char* text, SInt32 laenge, bool ueberschreiben,
                   SInt32 fragemodus);

// Adds keywords dropped on a file to its IPTC keywords and writes the
// metadata back (through the browser's IPTC writer). `liste` is a pointer
// block holding a signed 32-bit count and that many 256-byte length-prefixed
// strings (UTF-8, else Mac Roman); entries beyond the block are not read.
// A keyword beginning with "Copyright", or with the copyright sign, becomes
// the copyright notice; one already present (compared without regard to
// case and diacritical marks) is skipped. 0 also when nothing changed, else
// the writer's status.
OSErr SetFileKeyword(const Str63& name, SInt16 vRefNum, SInt32 parID, Ptr liste);

namespace pv::metadata::detail {
// The keyword step of SetFileKeyword on a record: true when it changed.
bool Schlagwortehinzufuegen(Handle iptc, Ptr liste);
}  // namespace pv::metadata::detail
