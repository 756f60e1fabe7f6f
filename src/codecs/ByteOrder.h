// Numbers and texts at a running position inside a byte buffer that holds a
// whole file or record: 8, 16 and 32-bit integers, IEEE reals, texts,
// decimal numbers in text and in-place byte swapping.
//
// Two families:
// - The plain routines (buffer, address of position) never check bounds:
//   the caller has proved that every byte lies inside the buffer (a record
//   of known length it allocated itself, a header it checked first).
// - The checked twins take a ByteSpan (the bytes and their length) instead
//   of the bare pointer. A value that does not lie wholly inside the span
//   reads as 0 (writes nothing), leaves the position where it was and sets
//   the span's sticky `failed` flag; a decoder reads a record and then tests
//   the flag once. Every decoder of file bytes uses these (or
//   pv::bytes::ByteReader).
//
// Every routine advances the position by the width it used (1, 2, 4, 8, or
// the text's length). Host order is taken as little-endian.
//
// Flag senses: the InOrder routines read a non-zero flag as little-endian,
// the Ordered routines as big-endian.
#pragma once

#include "platform/MacTypes.h"

// ---- Plain (unchecked) readers and writers

UInt8 GetByteAt(const UInt8* buffer, SInt32* position);
void PutByteAt(UInt8* buffer, SInt32* position, SInt32 value);
UInt16 GetWordBE(const UInt8* buffer, SInt32* position);
void PutWordBE(UInt8* buffer, SInt32* position, SInt32 value);
UInt16 GetWordLE(const UInt8* buffer, SInt32* position);
SInt32 GetSWordLE(const UInt8* buffer, SInt32* position);
void PutWordLE(UInt8* buffer, SInt32* position, SInt32 value);
UInt32 GetLongBE(const UInt8* buffer, SInt32* position);
void PutLongBE(UInt8* buffer, SInt32* position, UInt32 value);
UInt32 GetLongLE(const UInt8* buffer, SInt32* position);
void PutLongLE(UInt8* buffer, SInt32* position, UInt32 value);
double GetDoubleLE(const UInt8* buffer, SInt32* position);

// Non-zero flag: little-endian. A nil buffer reads 0 and leaves the position.
UInt16 GetWordInOrder(SInt32 littleEndian, const UInt8* buffer, SInt32* position);
UInt32 GetLongInOrder(SInt32 littleEndian, const UInt8* buffer, SInt32* position);
double GetFloatInOrder(SInt32 littleEndian, const UInt8* buffer, SInt32* position);
double GetDoubleInOrder(SInt32 littleEndian, const UInt8* buffer, SInt32* position);
void PutWordInOrder(SInt32 littleEndian, UInt8* buffer, SInt32* position, SInt32 value);
void PutLongInOrder(SInt32 littleEndian, UInt8* buffer, SInt32* position, UInt32 value);
// Non-zero flag: big-endian.
UInt16 GetWordOrdered(const UInt8* buffer, SInt32* position, SInt32 bigEndian);
UInt32 GetLongOrdered(const UInt8* buffer, SInt32* position, SInt32 bigEndian);

// Copies count bytes into destination (count + 1 bytes) and terminates it.
void GetCStringAt(const UInt8* buffer, SInt32* position, char* destination, SInt32 count);
void GetCStringAtN(const UInt8* buffer, SInt32* position, SInt32 count, char* destination);
// The characters of the text without its terminator.
void PutCStringAt(UInt8* buffer, SInt32* position, const char* text);

// ---- Text scanning (bounded by the end or length given)

// Skips everything that is neither a digit nor '-', then converts the run of
// digits and minus signs (at most 255) as a decimal; 0 when nothing converts.
SInt32 GetDecimalAt(const char* text, SInt32* position, SInt32 end);
// Past the next line end (CR, LF or CR LF); returns and stores the position.
SInt32 SkipLineAt(const char* text, SInt32* position, SInt32 end);
// The value after the first occurrence of the key (anywhere, also inside a
// longer word): blanks, '=' signs and blanks skipped, then up to CR, LF, ';'
// or the end, at most 255 characters. Empty when the key is missing.
void GetKeyValueAt(const char* text, SInt32 length, const char* key, char* destination);
// The same, but only an occurrence that stands as a whole key counts: not
// preceded by a letter, digit or '_' and followed by a blank or '='. So
// "SIZE" never takes the value of "SIZE1".
void GetWholeKeyValueAt(const char* text, SInt32 length, const char* key, char* destination);
// 1 with the position just past the last non-overlapping match whose last
// byte lies before the buffer's last byte; else 0 with the position 0.
SInt32 FindLastPattern(const UInt8* buffer, SInt32 length, SInt32* position, const UInt8* pattern,
                       SInt32 patternLength);

// ---- Swapping in place (whole groups within the byte count)

void SwapWordsIf(void* data, SInt32 byteCount, SInt32 flag);
void SwapLongsIf(void* data, SInt32 byteCount, SInt32 flag);
void SwapWords(void* data, SInt32 byteCount);
void SwapLongs(void* data, SInt32 byteCount);
UInt32 SwapLong(UInt32 value);

// ---- Checked twins

// Bytes of a known length and a sticky failure flag.
struct ByteSpan {
    const UInt8* data = nullptr;
    SInt32 length = 0;
    bool failed = false;
    // Whether n bytes from the position lie inside the span; sets `failed`
    // when they do not.
    bool Holds(SInt32 position, SInt32 n);
};
// A writable span.
struct MutableByteSpan {
    UInt8* data = nullptr;
    SInt32 length = 0;
    bool failed = false;
    bool Holds(SInt32 position, SInt32 n);
};

UInt8 GetByteAt(ByteSpan& span, SInt32* position);
UInt16 GetWordBE(ByteSpan& span, SInt32* position);
UInt16 GetWordLE(ByteSpan& span, SInt32* position);
SInt32 GetSWordLE(ByteSpan& span, SInt32* position);
UInt32 GetLongBE(ByteSpan& span, SInt32* position);
UInt32 GetLongLE(ByteSpan& span, SInt32* position);
double GetDoubleLE(ByteSpan& span, SInt32* position);
UInt16 GetWordInOrder(SInt32 littleEndian, ByteSpan& span, SInt32* position);
UInt32 GetLongInOrder(SInt32 littleEndian, ByteSpan& span, SInt32* position);
double GetFloatInOrder(SInt32 littleEndian, ByteSpan& span, SInt32* position);
double GetDoubleInOrder(SInt32 littleEndian, ByteSpan& span, SInt32* position);
UInt16 GetWordOrdered(ByteSpan& span, SInt32* position, SInt32 bigEndian);
UInt32 GetLongOrdered(ByteSpan& span, SInt32* position, SInt32 bigEndian);
// A count running past the end gives an empty text (destination holds
// count + 1 bytes; a negative count fails).
void GetCStringAt(ByteSpan& span, SInt32* position, char* destination, SInt32 count);

void PutByteAt(MutableByteSpan& span, SInt32* position, SInt32 value);
void PutWordBE(MutableByteSpan& span, SInt32* position, SInt32 value);
void PutWordLE(MutableByteSpan& span, SInt32* position, SInt32 value);
void PutLongBE(MutableByteSpan& span, SInt32* position, UInt32 value);
void PutLongLE(MutableByteSpan& span, SInt32* position, UInt32 value);
void PutWordInOrder(SInt32 littleEndian, MutableByteSpan& span, SInt32* position, SInt32 value);
void PutLongInOrder(SInt32 littleEndian, MutableByteSpan& span, SInt32* position, UInt32 value);
void PutCStringAt(MutableByteSpan& span, SInt32* position, const char* text);
