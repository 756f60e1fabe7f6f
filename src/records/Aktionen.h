// Action lists and action files. An action record (Aktionrec) is one action
// of an action list: its kind and the kind's parameters. In memory it is a
// plain record; its stored form (one 'AKTI' resource of an action file, one
// "batch k" entry of the settings) is 2,300 bytes, written and read only by
// Aktionkodieren and Aktiondekodieren:
//
//   0     int16        record version (1 is the only version written)
//   2     int16        action kind, 0 to 67
//   4     6 x int16    small integer parameters at 4, 6, ... 14
//   16    2 x Fixed    real parameters at 16 and 20 (signed 16.16)
//   24    12 x int16   choice parameters at 24, 26, ... 46
//   48    50 x int32   integer parameters at 48, 52, ... 244 (some kinds keep
//                      Fixed values in them)
//   248   2,048 bytes  byte area: text, FSSpec, alias data,
//                      palette, four-character code, single bytes, the
//                      information-field list, colours (see Aktionrec)
//   2296  4 bytes      link to the next record; 0 when stored
//
// Numbers are stored in this machine's byte order; a record written on a
// machine of the other order is recognised by its version word and its
// numeric head (0 to 247) is read swapped. The byte area is stored as it is.
//
// The application keeps one current action list behind G_anfaktionhdl,
// linked through the records' Naechste; the list owns its records.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

inline constexpr SInt32 kAktionrecgroesse = 2300;  // stored size of a record
inline constexpr SInt32 kAktionversion = 1;
inline constexpr SInt16 kAktionartanzahl = 68;  // kinds 0 to 67
inline constexpr OSType kAktionendateityp = FourCC("AKTI");
inline constexpr OSType kAktionendateicreator = FourCC("<<<<");
inline constexpr SInt16 kAktionerstesid = 128;

// Signed 16.16 to a real and back (rounded to the nearest step, held inside
// its range; not a number gives 0).
double Fixalsreal(Fixed wert);
Fixed Realalsfix(double wert);

// One action. The numeric head's arrays hold the stored words in order:
// Zahl[i] is the int16 at 4 + 2i, Reell[i] the Fixed at 16 + 4i, Wahl[i] the
// int16 at 24 + 2i, Ganz[i] the int32 at 48 + 4i (Ganz[40] is the one at 208).
// What a slot means depends on the kind (AktionDefaults.cpp and the kinds'
// code in ActionExecution.cpp).
struct Aktionrec {
    // The numeric head.
    SInt16 Version = 0;                 // 0
    SInt16 Art = 0;                     // 2: the action kind
    std::array<SInt16, 6> Zahl{};       // 4 .. 14: small integer parameters
    std::array<Fixed, 2> Reell{};       // 16, 20: real parameters
    std::array<SInt16, 12> Wahl{};      // 24 .. 46: choice parameters
    std::array<SInt32, 50> Ganz{};      // 48 .. 244: integer parameters
    // The byte area (248 .. 2295), kept as stored. Its parts overlap (which
    // ones a kind uses is the kind's matter), so they are read and written
    // through the routines below.
    std::array<UInt8, 2048> Bytebereich{};
    Aktionrec* Naechste = nullptr;      // 2296: the next record of the list

    // A length-prefixed text of at most 255 Mac Roman bytes (248, 256 bytes).
    // Setting it clears the whole slot.
    Str255 Text() const;
    void Textsetzen(const Str255& text);
    // An FSSpec (248, 70 bytes): volume 2, folder id 4, name as a
    // length-prefixed text of at most 63 bytes. Setting it clears the slot.
    FSSpec Datei() const;
    void Dateisetzen(const FSSpec& spec);
    // Alias data (248) whose length is the integer parameter at 120; empty
    // when that length is not 1 to 2,048.
    std::span<const UInt8> Aliasdaten() const;
    // A four-character code (248 to 251), kept as its four characters in
    // reading order so that it reads the same on either byte order.
    OSType Code() const;
    void Codesetzen(OSType code);
    // Colour `index` (0 to 255) of the palette at 248 (six bytes each).
    RGBColor Palettenfarbe(int index) const;
    void Palettenfarbesetzen(int index, const RGBColor& farbe);
    // The five single bytes at 248 to 252 (index 0 to 4).
    UInt8 Einzelbyte(int index) const;
    void Einzelbytesetzen(int index, UInt8 wert);
    // The flag byte at 258.
    UInt8 Merkbyte() const;
    void Merkbytesetzen(UInt8 wert);
    // The information-field list (504, 260 bytes): int32 count, then up to
    // 64 int32 field codes.
    const UInt8* Infofeldliste() const;
    SInt32 Infofeldanzahl() const;
    SInt32 Infofeld(int index) const;  // index 0 to 63
    void Infofeldersetzen(std::span<const SInt32> codes);
    // The unsigned byte value at 2048.
    UInt8 Bytewert() const;
    void Bytewertsetzen(UInt8 wert);
    // The colours at 2148, 2154 and 2168 (red, green, blue).
    RGBColor Farbe1() const;
    RGBColor Farbe2() const;
    RGBColor Farbe3() const;
    void Farbe1setzen(const RGBColor& farbe);
    void Farbe2setzen(const RGBColor& farbe);
    void Farbe3setzen(const RGBColor& farbe);
    // The unskew corners of kind 64 (corner 0 to 3; axis 0 horizontal, 1
    // vertical): int32 pairs at 224/228, 232/236, 240/244 and, in the byte
    // area, 248/252.
    SInt32 Unskewecke(int ecke, int achse) const;
    void Unskeweckesetzen(int ecke, int achse, SInt32 wert);
};

// ---- The stored form

using Aktionbytes = std::array<UInt8, kAktionrecgroesse>;

// The stored bytes of a record, in this machine's byte order, the link 0.
Aktionbytes Aktionkodieren(const Aktionrec& a);
// The version word of stored bytes read in this machine's order (0 when
// fewer than two bytes are given).
SInt16 Aktiongespeicherteversion(std::span<const UInt8> daten);
// Reads stored bytes into a record: fewer than 2,300 bytes are lengthened
// with zeros, more are cut. With `andereordnung` the numeric head is read in
// the other byte order. The link is nil.
void Aktiondekodieren(std::span<const UInt8> daten, bool andereordnung, Aktionrec& a);

// ---- The current list

// Head of the current list (nil when empty).
extern Aktionrec* G_anfaktionhdl;

// The next record of the list (nil at the end) and its change.
Aktionrec* Aktionnaechste(const Aktionrec* a);
void Aktionnaechstesetzen(Aktionrec* a, Aktionrec* naechste);

// A new record of a kind with the defaults of its kind: version 1, nil link.
// Nil when memory runs out or the kind is outside 0 to 67.
Aktionrec* Aktionneu(SInt16 art);
// A new record with the stored bytes (see Aktiondekodieren); nil when memory
// runs out.
Aktionrec* Aktionausbytes(std::span<const UInt8> daten, bool andereordnung);
// Appends a record at the end of the current list (the list owns it). A
// record that is already in the list stays where it is.
void Aktionanhaengen(Aktionrec* a);
// Disposes of a record that is not (or no longer) linked from the list.
void Aktionfreigeben(Aktionrec* a);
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
