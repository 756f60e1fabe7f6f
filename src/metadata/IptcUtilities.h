// Utilities of the IPTC record (codecs/Iptc.h) that do not touch the IIM
// format: the plain listing, merging chosen fields from one record into
// another, typed dates, making texts valid UTF-8, and two small text helpers.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"

// The record's items as one text, each separated from the one before by
// "; ", in the order the IIM block is written (the urgency as its digit).
// Nil for a nil handle or an empty record. A record with supplemental
// categories and no category gets the category "NON".
Handle Getiptctexthdl(Handle iptc);

// Copies the fields whose "ipct array" flag is 0 from `quelle` into `ziel`,
// or clears them when `quelle` is nil; fields whose flag is set keep their
// values. Rating and label are never merged.
void Mergeiptc(Handle quelle, Handle ziel);

// Replaces `text` by the 8-digit date CCYYMMDD of the date typed in
// `datum`; an empty text leaves it nil. A text that is no date (or has
// characters left over behind it) shows message 69 in the context kind
// `modus` and leaves it nil.
void Iptcdatevonstrsetzen(Ptr& text, const Str255& datum, SInt32 modus);
// Shows the 8-digit date `text` in the dialog's edit-text item in the short
// date form.
void Iptcdatumanzeigen(Ptr text, DialogRef dialog, SInt16 item);

// Makes a text valid UTF-8: valid UTF-8 stays; other bytes are read as Mac
// Roman (the system's encoding, which takes every byte) and written as
// UTF-8. Nil and empty texts stay.
void Verifyutf8ptr(Ptr& text);
void Verifyutf8hdl(Handle& text);
// The same for every text of the record except the date, and every item of
// its three lists.
void VerifyIPTCUTF8Status(Handle iptc);

// Copies `laenge` bytes, each line feed becoming a carriage return.
void Checkxmplinefeedsfordisplay(const char* quelle, SInt32 laenge, char* ziel);
// Writes the string's characters (without the length byte) to the open
// file: the file error, 0 for an empty string.
OSErr Strsichern(SInt16 datei, const Str255& text);
