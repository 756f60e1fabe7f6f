// The IPTC record of an image (`Iptcrec`, held in the image's Iptcdaten
// handle) and its IPTC-IIM codec: reading record-2 datasets into the record
// and writing the record back as an IIM block.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// Creates an empty record when the handle is nil.
void Initiptchdl(Handle& iptc);
// Frees the record and everything it holds; the handle becomes nil.
void Exitiptchdl(Handle& iptc);

// Parses an IPTC-IIM block into the record (created when nil). merge keeps
// fields already filled; ask asks before replacing a filled field.
void Anpaauswerten(const UInt8* daten, SInt32 laenge, Handle& iptc, SInt32 modus, const Str255& dateiname,
                   bool zusammenfuehren, bool zweites, bool nachfragen);

// The record as a new IPTC-IIM block, nil when the record is empty.
Handle Iptcrecorderzeugen(Handle iptc);
