// The CCITT fax codecs (T.4 modified Huffman and modified READ, T.6): the
// code trees, the row decoders of the fax readers and of the TIFF strip and
// tile readers (compressions 2, 3 and 4), and the row encoders of the TIFF
// writer. The code words are ordinary source data (codecs/CcittTables).
//
// Every decoder reads only the `datenlaenge` bytes it is given (and no more
// than `bitgrenze` bits of them where it takes a limit), writes only the
// `zeilen` rows of `breite` pixels it is given, and only sets bits (1 is
// black): the caller hands it white rows. A damaged stream (an invalid code,
// a run past the row, a missing end of line) ends the row it is in; the
// one-dimensional Group 3 decoder goes on at the next end of line, the others
// stop. The rows decoded so far stay. The result is true when every row
// decoded cleanly.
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

// What a Group 3 decode found: the longest row (the sum of its runs, before
// clipping to the width; rows coded two-dimensionally count 0) and the rows
// it decoded (a row that breaks off counts when it has any code).
struct Ccittergebnis {
    SInt32 breitestezeile = 0;
    SInt32 zeilen = 0;
    bool seitenende = false;  // two ends of line in a row ended the page
};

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
// limit bounds the bits read (at most datenlaenge x 8; 0 for all of them).
// Group 3 rows end at their end-of-line code (fill bits before it are
// skipped, so `fuellbits` needs no handling of its own) or when the pixels
// reach the width; two ends of line in a row (the end of a page) end the
// decode. `fillorder` 1: the first bit of a byte is its most significant.
bool Unfaxccittclass3(const Ccittbaeume& baeume, const UInt8* daten, SInt32 datenlaenge, UInt8* ziel, SInt32 zeilen,
                      SInt32 breite, SInt32 bitgrenze, SInt32 erstezeile, SInt32 bildhoehe, SInt32 fillorder,
                      bool fuellbits, UInt8& abbruch, SInt32 zeilenbytes, SInt32 alertKind, Prozentdialogrec* prozent,
                      Ccittergebnis* ergebnis = nullptr);
bool Unfaxccittclass3_2d(const Ccittbaeume& baeume, const UInt8* daten, SInt32 datenlaenge, UInt8* ziel,
                         SInt32 zeilen, SInt32 breite, SInt32 bitgrenze, SInt32 erstezeile, SInt32 bildhoehe,
                         SInt32 fillorder, bool fuellbits, UInt8& abbruch, SInt32 zeilenbytes, SInt32 alertKind,
                         Prozentdialogrec* prozent, Ccittergebnis* ergebnis = nullptr);
bool Unfaxccittclass4(const Ccittbaeume& baeume, const UInt8* daten, SInt32 datenlaenge, UInt8* ziel, SInt32 zeilen,
                      SInt32 breite, SInt32 bitgrenze, SInt32 erstezeile, SInt32 bildhoehe, SInt32 fillorder,
                      UInt8& abbruch, SInt32 zeilenbytes, SInt32 alertKind, Prozentdialogrec* prozent);

// One modified Huffman row that starts at the first bit of `daten`
// (`datenlaenge` bytes): runs from white until the width is reached or an end
// of line follows pixels; ends of line before any pixel are skipped. True
// when the row ended cleanly.
bool Unfaxzeile(const Ccittbaeume& baeume, const UInt8* daten, SInt32 datenlaenge, UInt8* zeile, SInt32 breite,
                SInt32 fillorder);

// Encoders of the TIFF writer: `zeilen` rows of 1-bit pixels (`zeilenbytes`
// apart, `breite` pixels each) are encoded as CCITT Group 3 one-dimensional
// with byte-aligned rows (Doccitt3, compression 2) or Group 4 (Doccitt4,
// closed by the end-of-facsimile-block code) and written to the open file
// `refNum` at its current position; `bytes` receives the number of bytes
// written. The encoders keep their own output buffer; `arbeitspuffer` is not
// used. `fillorder2` puts the first bit of each byte in its least
// significant place. True when the whole strip was written.
bool Doccitt3(const UInt8* zeilen, UInt8* arbeitspuffer, SInt32 zeilenbytes, SInt32 breite, SInt32 zeilenanzahl,
              SInt16 refNum, SInt32& bytes, bool fillorder2, SInt32 alertKind);
bool Doccitt4(const UInt8* zeilen, UInt8* arbeitspuffer, SInt32 zeilenbytes, SInt32 breite, SInt32 zeilenanzahl,
              SInt16 refNum, SInt32& bytes, bool fillorder2, SInt32 alertKind);
// Group 3 with an end of line before every row, as fax files and TIFF
// compression 3 carry them: one-dimensional rows, or with `kfaktor` > 1
// two-dimensional rows with a one-dimensional row every `kfaktor` rows (each
// end of line then carries its tag bit); `rtc` closes the page with six ends
// of line. Arguments and result as Doccitt3.
bool Doccittgruppe3(const UInt8* zeilen, SInt32 zeilenbytes, SInt32 breite, SInt32 zeilenanzahl, SInt32 kfaktor,
                    bool rtc, SInt16 refNum, SInt32& bytes, bool fillorder2, SInt32 alertKind);
