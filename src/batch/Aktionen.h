// Action lists and action files. An action record (Aktionrec) is a handle of
// exactly 2,300 bytes whose bytes are, unchanged, one 'AKTI' resource of an
// action file: version int16 at 0, kind int16 at 2, int16 parameters at 4 to
// 14 and 24 to 46, Fixed at 16 and 20, int32 at 48 to 244, the byte area
// from 248 (texts, file specifications, alias data, palette, colours at
// 2148, 2154 and 2168) and the next link at 2296. Numbers are in this
// machine's byte order; a record written on a machine of the other order is
// swapped on reading (its numeric head only).
//
// The application keeps one current action list behind G_anfaktionhdl,
// linked through the records' link slots; the list owns its records.
#pragma once

#include <cstddef>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

using Aktionrec = Handle;  // a 2,300-byte record

inline constexpr SInt32 kAktionrecgroesse = 2300;
inline constexpr SInt32 kAktionversion = 1;
inline constexpr SInt16 kAktionartanzahl = 68;  // kinds 0 to 67
inline constexpr OSType kAktionendateityp = FourCC("AKTI");
inline constexpr OSType kAktionendateicreator = FourCC("<<<<");
inline constexpr SInt16 kAktionerstesid = 128;
inline constexpr SInt32 kAktiontext = 248;      // text, file specification, alias, palette, code
inline constexpr SInt32 kAktiontextgroesse = 256;  // length byte and up to 255 Mac Roman bytes
inline constexpr SInt32 kAktionspecgroesse = 70;   // volume 2, folder id 4, name 64
inline constexpr SInt32 kAktionaliaslaenge = 120;  // int32: length of the alias data at 248
inline constexpr SInt32 kAktionkopfende = 248;     // end of the numeric head
inline constexpr SInt32 kAktionfarbe1 = 2148;
inline constexpr SInt32 kAktionfarbe2 = 2154;
inline constexpr SInt32 kAktionfarbe3 = 2168;
inline constexpr SInt32 kAktionbyte2048 = 2048;
inline constexpr SInt32 kAktionstilblock = 504;
inline constexpr SInt32 kAktionverweis = 2296;

// Head of the current list (nil when empty).
extern Aktionrec G_anfaktionhdl;

// Field access in this machine's order at a byte offset of a record (the
// offsets of the record layout). An access that does not fit inside the
// handle (or a nil handle) reads 0 and writes nothing.
SInt16 Aktioni16(Aktionrec a, SInt32 offset);
SInt32 Aktioni32(Aktionrec a, SInt32 offset);
double Aktionfix(Aktionrec a, SInt32 offset);   // signed 16.16 as a real
UInt8 Aktionbyte(Aktionrec a, SInt32 offset);
RGBColor Aktionfarbe(Aktionrec a, SInt32 offset);
Str255 Aktiontextholen(Aktionrec a);             // the length-prefixed text at 248
FSSpec Aktionspecholen(Aktionrec a);             // the 70-byte file specification at 248
// The four-character code at 248 (kind 41), kept as its four characters in
// reading order so that it reads the same on either byte order.
OSType Aktioncodeholen(Aktionrec a);
void Aktioni16setzen(Aktionrec a, SInt32 offset, SInt16 wert);
void Aktioni32setzen(Aktionrec a, SInt32 offset, SInt32 wert);
void Aktionfixsetzen(Aktionrec a, SInt32 offset, double wert);
void Aktionbytesetzen(Aktionrec a, SInt32 offset, UInt8 wert);
void Aktionfarbesetzen(Aktionrec a, SInt32 offset, const RGBColor& farbe);
void Aktiontextsetzen(Aktionrec a, const Str255& text);
void Aktionspecsetzen(Aktionrec a, const FSSpec& spec);
void Aktioncodesetzen(Aktionrec a, OSType code);
SInt16 Aktionart(Aktionrec a);

// The next record of the list (nil at the end) and its change. The link
// slot at 2296 holds a number that names the next record in memory; it
// means nothing in a file.
Aktionrec Aktionnaechste(Aktionrec a);
void Aktionnaechstesetzen(Aktionrec a, Aktionrec naechste);

// A new record of a kind with the defaults of its kind: version 1, nil link.
// Nil when memory runs out or the kind is outside 0 to 67.
Aktionrec Aktionneu(SInt16 art);
// Appends a record at the end of the current list (the list owns it). A
// record that is already in the list stays where it is.
void Aktionanhaengen(Aktionrec a);
// Disposes of a record that is not (or no longer) linked from the list,
// dropping its link.
void Aktionfreigeben(Aktionrec a);
// Number of records in the current list.
SInt32 Aktionenanzahl();

// Writes the current list to an action file (errors are reported to the
// user through Systemalrtausfuehren).
void Aktionensave(const FSSpec& spec);
// Reads an action file into the current list: with `ersetzen` the list is
// emptied first, else the records are appended.
void Aktionenload(const FSSpec& spec, bool ersetzen);
// Disposes every record of the current list; G_anfaktionhdl becomes nil.
void Aktionenloeschen();
void Aktionenutil_init();
