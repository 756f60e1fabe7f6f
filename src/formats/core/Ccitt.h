// The CCITT fax codecs of TIFF (compressions 2, 3 and 4): building and
// freeing the T.4/T.6 code trees, the row decoders of the strip and tile
// readers and the row encoders of the TIFF writer.
//
// The fax codecs are not part of this build yet. Until they are, every
// routine here is a stand-in (CcittStandIns.cpp) that records its call in
// the stand-ins' call log and fails: Initccitt builds no trees and returns
// false, the decoders decode nothing and return false, the encoders write
// nothing (byte count 0) and return false. Callers treat that like a damaged
// strip or a failed write and report it with their own message.
#pragma once

#include "platform/MacTypes.h"

struct Prozentdialogrec;

// One decoding tree (opaque: built by Initccitt, freed by Deinitccitt).
struct Ccittbaum;

// The four trees a decoder needs: white runs, black runs, the
// two-dimensional modes and the extension codes.
struct Ccittbaeume {
    Ccittbaum* weiss = nullptr;
    Ccittbaum* schwarz = nullptr;
    Ccittbaum* modi = nullptr;
    Ccittbaum* erweiterungen = nullptr;
};

// Decoding modes of Initccitt.
constexpr SInt32 kCcittModifiedHuffman = 0;  // compression 2
constexpr SInt32 kCcittGruppe3 = 1;          // compression 3, one-dimensional
constexpr SInt32 kCcittGruppe3zweidim = 2;   // compression 3, two-dimensional (modified READ)
constexpr SInt32 kCcittGruppe4 = 3;          // compression 4 (T.6)

// Builds the code trees of a mode into the four variables; true when all
// were made. On false the variables are nil.
bool Initccitt(SInt32 modus, Ccittbaum*& weiss, Ccittbaum*& schwarz, Ccittbaum*& modi, Ccittbaum*& erweiterungen);
// Frees one tree and clears the variable; nil is accepted.
void Deinitccitt(Ccittbaum*& baum);
// Frees all four.
void Deinitccitt(Ccittbaeume& baeume);

// Modified Huffman rows (compression 2: each row byte-aligned, no EOL).
// `daten`/`datenlaenge`: the strip's bytes (never read beyond them); `ziel`:
// the first destination row of the image buffer (1 bit per pixel,
// `zeilenbytes` apart); `zeilen` rows of `breite` pixels starting at image
// row `erstezeile` of `bildhoehe`. `abbruch` is set by the progress dialog's
// cancel. True when every row was decoded.
bool Unccittclass3(const Ccittbaeume& baeume, const UInt8* daten, SInt32 datenlaenge, UInt8* ziel, SInt32 zeilen,
                   SInt32 breite, SInt32 erstezeile, SInt32 bildhoehe, SInt32 fillorder, UInt8& abbruch,
                   SInt32 zeilenbytes, SInt32 alertKind, Prozentdialogrec* prozent);
// Group 3 one-dimensional, Group 3 two-dimensional and Group 4 rows. The bit
// limit bounds the bits read (at most datenlaenge x 8); `fuellbits`: rows of
// Group 3 data are padded so that each EOL ends on a byte boundary.
bool Unfaxccittclass3(const Ccittbaeume& baeume, const UInt8* daten, SInt32 datenlaenge, UInt8* ziel, SInt32 zeilen,
                      SInt32 breite, SInt32 bitgrenze, SInt32 erstezeile, SInt32 bildhoehe, SInt32 fillorder,
                      bool fuellbits, UInt8& abbruch, SInt32 zeilenbytes, SInt32 alertKind, Prozentdialogrec* prozent);
bool Unfaxccittclass3_2d(const Ccittbaeume& baeume, const UInt8* daten, SInt32 datenlaenge, UInt8* ziel,
                         SInt32 zeilen, SInt32 breite, SInt32 bitgrenze, SInt32 erstezeile, SInt32 bildhoehe,
                         SInt32 fillorder, bool fuellbits, UInt8& abbruch, SInt32 zeilenbytes, SInt32 alertKind,
                         Prozentdialogrec* prozent);
bool Unfaxccittclass4(const Ccittbaeume& baeume, const UInt8* daten, SInt32 datenlaenge, UInt8* ziel, SInt32 zeilen,
                      SInt32 breite, SInt32 bitgrenze, SInt32 erstezeile, SInt32 bildhoehe, SInt32 fillorder,
                      UInt8& abbruch, SInt32 zeilenbytes, SInt32 alertKind, Prozentdialogrec* prozent);

// Encoders of the TIFF writer: `zeilen` rows of 1-bit pixels (`zeilenbytes`
// apart, `breite` pixels each) are encoded as CCITT Group 3 one-dimensional
// with byte-aligned rows (Doccitt3, compression 2) or Group 4 (Doccitt4)
// and written to the open file `refNum` at its current position;
// `bytes` receives the number of bytes written. `arbeitspuffer` holds at
// least 2 x zeilenbytes + 64 bytes. `fillorder2` writes each byte's bits in
// reversed order. True when the whole strip was written.
bool Doccitt3(const UInt8* zeilen, UInt8* arbeitspuffer, SInt32 zeilenbytes, SInt32 breite, SInt32 zeilenanzahl,
              SInt16 refNum, SInt32& bytes, bool fillorder2, SInt32 alertKind);
bool Doccitt4(const UInt8* zeilen, UInt8* arbeitspuffer, SInt32 zeilenbytes, SInt32 breite, SInt32 zeilenanzahl,
              SInt16 refNum, SInt32& bytes, bool fillorder2, SInt32 alertKind);
