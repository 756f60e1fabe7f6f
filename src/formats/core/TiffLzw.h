// The LZW compression of TIFF (Compression 5): codes of 9 to 12 bits packed
// most significant bit first, 256 Clear, 257 End of Information, new entries
// from 258. The decoder also reads the old style (least significant bit
// first, no early change) that some early writers produced.
#pragma once

#include <memory>
#include <vector>

#include "platform/MacTypes.h"

struct Prozentdialogrec;

// Decodes one strip or tile into output (outputLength bytes at most).
// fillOrder 1 bytes as stored, 2 each byte's bits reversed before use.
// inputLength bounds the bytes read (0: no bound). True when decoding ended at
// End of Information, at the output length or at the input bound; false for
// an invalid code or when the tables cannot be allocated (memory alert routed
// by alertKind). `short_`, when given, is set when decoding ended (at End of
// Information, at the input bound or at an invalid code) before the output
// was filled: the rest of the output is left as it was.
bool Unlzwtiff(const UInt8* compressed, UInt8* output, SInt32 outputLength, SInt32 fillOrder, SInt32 alertKind,
               SInt32 inputLength, bool* short_ = nullptr);

// Encodes exactly `length` bytes as one LZW stream and appends it to the open
// file (refNum) at its current position; byteCount receives the bytes written.
// outputBuffer holds at least kDolzwPuffergroesse bytes (inputs of 1 MiB and
// more are written through a larger block of the encoder's own when memory
// allows, for fewer writes). With a progress record, progress and cancel
// (`cancelled`) are served. True when every write succeeded; false when the
// tables cannot be allocated (count 0) or a write failed (reported through
// Systemalrtausfuehren).
constexpr SInt32 kDolzwPuffergroesse = 10243;
bool Dolzw(const UInt8* data, UInt8* outputBuffer, SInt32 length, SInt16 refNum, SInt32& byteCount, SInt32 alertKind,
           Prozentdialogrec* prozent, bool& cancelled);

// The same LZW stream of exactly `length` bytes into memory (`output`
// replaced), for strips encoded on several threads at once; or one piece of
// a stream cut into pieces that are encoded apart: the first piece starts
// with Clear, every piece but the last ends with its last code and a Clear
// (so the next one starts at 9 bits with a fresh table), the last ends the
// stream as Dolzw does. The pieces' bits (`bits`; the last byte is padded
// with zero bits) joined without gaps make one valid stream. False when
// memory runs out (nothing is reported).
enum class LzwStueck { ganz, erstes, mittleres, letztes };
bool Lzwinspeicher(const UInt8* data, SInt32 length, std::vector<UInt8>& output, LzwStueck art = LzwStueck::ganz,
                   SInt64* bits = nullptr);

// The encoder fed in parts (rows, say), so that nothing holds the whole
// input: the bytes of all Zufuehren calls between Anfangen and Beenden give
// the stream (or piece) that Lzwinspeicher, or Dolzw for a file, gives for
// them at once, bit for bit. One object serves stream after stream; its
// tables are made once.
class LzwStrom {
public:
    LzwStrom();
    ~LzwStrom();
    LzwStrom(const LzwStrom&) = delete;
    LzwStrom& operator=(const LzwStrom&) = delete;
    // A stream (or piece `art`) appended to `output`. False when memory
    // runs out (nothing is reported).
    bool Anfangen(std::vector<UInt8>& output, LzwStueck art = LzwStueck::ganz);
    // A whole stream written to the open file at its position through a
    // block of 256 KiB. False when memory runs out (nothing is reported).
    bool Anfangen(SInt16 refNum);
    void Zufuehren(const UInt8* data, SInt32 length);
    // Ends the stream: `bits` its length in bits (the last byte padded with
    // zero bits); false when a write failed or memory ran out (see Fehler).
    bool Beenden(SInt64* bits = nullptr);
    // Bytes written so far (all of the stream once it is ended).
    SInt32 Geschrieben() const;
    OSErr Fehler() const;

private:
    struct Daten;
    bool Vorbereiten(SInt32 pufferbytes);
    std::unique_ptr<Daten> d_;
};

// Module initialisers of the start-up chain.
void Unlzw_init();
void Lzw_init();
