/*
 * Composes and decomposes integers byte by byte with shifts, so no buffer address has to be
 * aligned. The fixed-width plain readers and writers funnel into Take and Give, which choose the
 * byte order and move the position; the checked twins first go through Holds and then reach the
 * same two helpers. Reals are read as integers of their width and then reinterpreted. The key
 * lookups run in two steps, FindKey for the end of the key and ValueAfter for the text behind it.
 * A span's failure flag is the one state that lasts between calls, and it lives in the caller's
 * object.
 */
#include "codecs/ByteOrder.h"

#include <cstdlib>
#include <cstring>

namespace {

// Each step moves the value up one byte and adds the next, so 12 34 (hex) gives 0x1234. The 64-bit
// accumulator holds the widest read used here, 8 bytes; callers narrow the result.
UInt64 ReadBigEndian(const UInt8* p, int n) {
    UInt64 v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// Starts at the highest address, where the most significant byte lies: 34 12 (hex) gives 0x1234.
UInt64 ReadLittleEndian(const UInt8* p, int n) {
    UInt64 v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// Fills from the last byte back, taking the low byte of v each time. Bits above n bytes are
// dropped, so a sign-extended negative value is stored correctly: -2 in two bytes becomes FF FE.
void WriteBigEndian(UInt8* p, int n, UInt64 v) {
    for (int i = n - 1; i >= 0; --i, v >>= 8) p[i] = UInt8(v);
}

void WriteLittleEndian(UInt8* p, int n, UInt64 v) {
    for (int i = 0; i < n; ++i, v >>= 8) p[i] = UInt8(v);
}

// The address is formed before the position moves, so the value is read at the old position.
// Neither pointer is tested here; that is left to the callers.
UInt64 Take(const UInt8* buffer, SInt32* position, int n, bool little) {
    const UInt8* p = buffer + *position;
    *position += n;
    return little ? ReadLittleEndian(p, n) : ReadBigEndian(p, n);
}

void Give(UInt8* buffer, SInt32* position, int n, bool little, UInt64 v) {
    UInt8* p = buffer + *position;
    *position += n;
    if (little)
        WriteLittleEndian(p, n, v);
    else
        WriteBigEndian(p, n, v);
}

// Copying the bits with memcpy reinterprets them without breaking the aliasing rules, as a pointer
// cast would. 0x3F800000 gives 1.0, and widening a float to double loses nothing.
double FloatOf(UInt32 bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

double DoubleOf(UInt64 bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Reads n bytes of the span when they lie inside it.
UInt64 TakeChecked(ByteSpan& span, SInt32* position, int n, bool little) {
    // Holds must run before Take, since Take moves the position unconditionally. A nil position
    // returns before Holds and so leaves the span's flag as it was.
    if (!position || !span.Holds(*position, n)) return 0;
    return Take(span.data, position, n, little);
}

void GiveChecked(MutableByteSpan& span, SInt32* position, int n, bool little, UInt64 v) {
    if (position && span.Holds(*position, n)) Give(span.data, position, n, little, v);
}

// Once failed is set, every later request is refused, even one inside the bounds, so a single test
// after a record covers all its reads. Zero bytes at the very end pass if data is not nil.
bool Fits(const UInt8* data, SInt32 length, bool& failed, SInt32 position, SInt32 n) {
    // Comparing with length - n avoids the sum position + n, which could overflow for a damaged
    // position. Testing n <= length first keeps the difference from going negative. With length 10
    // and n 4, position 6 passes and 7 fails.
    if (!failed && data && position >= 0 && n >= 0 && length >= 0 && n <= length && position <= length - n)
        return true;
    failed = true;
    return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsWordChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The value after a key that ends at `after`.
void ValueAfter(const char* text, SInt32 length, SInt32 after, char* destination) {
    SInt32 i = after;
    while (i < length && IsBlank(text[i])) ++i;
    while (i < length && text[i] == '=') ++i;
    while (i < length && IsBlank(text[i])) ++i;
    SInt32 n = 0;
    // The limit of 255 leaves room for the terminator, so destination needs 256 bytes.
    while (i < length && n < 255 && text[i] != '\r' && text[i] != '\n' && text[i] != ';' && text[i] != 0)
        destination[n++] = text[i++];
    destination[n] = 0;
}

// The key found in the text (whole keys only when asked), its end or -1.
SInt32 FindKey(const char* text, SInt32 length, const char* key, bool whole) {
    const SInt32 k = SInt32(std::strlen(key));
    if (k == 0 || !text || length < k) return -1;
    // The strict bound keeps text[i + k] inside the text for the whole-key test. It also means
    // that a key flush with the end of the text is not found.
    for (SInt32 i = 0; i + k < length; ++i) {
        if (std::memcmp(text + i, key, std::size_t(k)) != 0) continue;
        // A rejected occurrence does not end the search. In "SIZE1=3 SIZE=7" the key SIZE is
        // refused at 0 because '1' follows, then accepted at 8, and 12 is returned.
        if (whole) {
            if (i > 0 && IsWordChar(text[i - 1])) continue;
            const char next = text[i + k];
            if (!IsBlank(next) && next != '=') continue;
        }
        return i + k;
    }
    return -1;
}

// Mirrors each group by exchanging its outer bytes inwards. A remainder shorter than width stays
// untouched: of 7 bytes with width 4, only the first 4 are swapped.
void SwapGroups(void* data, SInt32 byteCount, int width) {
    if (!data || byteCount < width) return;
    auto* p = static_cast<UInt8*>(data);
    for (SInt32 i = 0; i + width <= byteCount; i += width) {
        for (int a = 0, b = width - 1; a < b; ++a, --b) {
            const UInt8 t = p[i + a];
            p[i + a] = p[i + b];
            p[i + b] = t;
        }
    }
}

}  // namespace

// The flag goes to Fits by reference, so a refusal stays recorded in the span. Working on a copy
// of the span would hide it from the caller.
bool ByteSpan::Holds(SInt32 position, SInt32 n) { return Fits(data, length, failed, position, n); }
bool MutableByteSpan::Holds(SInt32 position, SInt32 n) { return Fits(data, length, failed, position, n); }

// ---- Plain readers and writers

UInt8 GetByteAt(const UInt8* buffer, SInt32* position) { return UInt8(Take(buffer, position, 1, false)); }
// The conversion to UInt64 sign-extends a negative value, but only its lowest byte is stored.
void PutByteAt(UInt8* buffer, SInt32* position, SInt32 value) { Give(buffer, position, 1, false, UInt64(value)); }
UInt16 GetWordBE(const UInt8* buffer, SInt32* position) { return UInt16(Take(buffer, position, 2, false)); }
void PutWordBE(UInt8* buffer, SInt32* position, SInt32 value) { Give(buffer, position, 2, false, UInt64(value)); }
UInt16 GetWordLE(const UInt8* buffer, SInt32* position) { return UInt16(Take(buffer, position, 2, true)); }
// The cast through SInt16 gives the sign: bytes FE FF read as 0xFFFE and become -2.
SInt32 GetSWordLE(const UInt8* buffer, SInt32* position) { return SInt16(GetWordLE(buffer, position)); }
void PutWordLE(UInt8* buffer, SInt32* position, SInt32 value) { Give(buffer, position, 2, true, UInt64(value)); }
UInt32 GetLongBE(const UInt8* buffer, SInt32* position) { return UInt32(Take(buffer, position, 4, false)); }
void PutLongBE(UInt8* buffer, SInt32* position, UInt32 value) { Give(buffer, position, 4, false, value); }
UInt32 GetLongLE(const UInt8* buffer, SInt32* position) { return UInt32(Take(buffer, position, 4, true)); }
void PutLongLE(UInt8* buffer, SInt32* position, UInt32 value) { Give(buffer, position, 4, true, value); }
double GetDoubleLE(const UInt8* buffer, SInt32* position) { return DoubleOf(Take(buffer, position, 8, true)); }

// The nil test has to come before Take, which would read through the pointer. The InOrder writers
// below have no such test and need a real buffer.
UInt16 GetWordInOrder(SInt32 littleEndian, const UInt8* buffer, SInt32* position) {
    return buffer ? UInt16(Take(buffer, position, 2, littleEndian != 0)) : 0;
}
UInt32 GetLongInOrder(SInt32 littleEndian, const UInt8* buffer, SInt32* position) {
    return buffer ? UInt32(Take(buffer, position, 4, littleEndian != 0)) : 0;
}
double GetFloatInOrder(SInt32 littleEndian, const UInt8* buffer, SInt32* position) {
    return buffer ? FloatOf(UInt32(Take(buffer, position, 4, littleEndian != 0))) : 0.0;
}
double GetDoubleInOrder(SInt32 littleEndian, const UInt8* buffer, SInt32* position) {
    return buffer ? DoubleOf(Take(buffer, position, 8, littleEndian != 0)) : 0.0;
}
void PutWordInOrder(SInt32 littleEndian, UInt8* buffer, SInt32* position, SInt32 value) {
    Give(buffer, position, 2, littleEndian != 0, UInt64(value));
}
void PutLongInOrder(SInt32 littleEndian, UInt8* buffer, SInt32* position, UInt32 value) {
    Give(buffer, position, 4, littleEndian != 0, value);
}
// The flag is inverted here because Take expects true for little-endian: bigEndian 0 reads
// little-endian.
UInt16 GetWordOrdered(const UInt8* buffer, SInt32* position, SInt32 bigEndian) {
    return UInt16(Take(buffer, position, 2, bigEndian == 0));
}
UInt32 GetLongOrdered(const UInt8* buffer, SInt32* position, SInt32 bigEndian) {
    return UInt32(Take(buffer, position, 4, bigEndian == 0));
}

void GetCStringAt(const UInt8* buffer, SInt32* position, char* destination, SInt32 count) {
    // A negative count is treated as 0, so the terminator lands at destination[0] and the position
    // does not move backwards.
    if (count < 0) count = 0;
    if (count) std::memcpy(destination, buffer + *position, std::size_t(count));
    destination[count] = 0;
    *position += count;
}

void GetCStringAtN(const UInt8* buffer, SInt32* position, SInt32 count, char* destination) {
    GetCStringAt(buffer, position, destination, count);
}

void PutCStringAt(UInt8* buffer, SInt32* position, const char* text) {
    // A nil text counts as empty: nothing is written and the position stays.
    const SInt32 n = text ? SInt32(std::strlen(text)) : 0;
    if (n) std::memcpy(buffer + *position, text, std::size_t(n));
    *position += n;
}

// ---- Text scanning

SInt32 GetDecimalAt(const char* text, SInt32* position, SInt32 end) {
    SInt32 i = *position;
    const auto numeric = [](char c) { return (c >= '0' && c <= '9') || c == '-'; };
    while (i < end && !numeric(text[i])) ++i;
    char run[256];
    SInt32 n = 0;
    while (i < end && numeric(text[i])) {
        // Characters beyond 255 are dropped from the run but still passed over, so the position
        // ends behind the whole run.
        if (n < 255) run[n++] = text[i];
        ++i;
    }
    run[n] = 0;
    *position = i;
    // The conversion stops at a minus sign inside the run: "12-5" gives 12, and a lone "-" gives
    // 0.
    return SInt32(std::strtol(run, nullptr, 10));
}

// Without a line end the position stops at end; a position already at or past end is returned
// unchanged.
SInt32 SkipLineAt(const char* text, SInt32* position, SInt32 end) {
    SInt32 i = *position;
    if (i < end) {
        char c = text[i++];
        while (c != '\r' && c != '\n' && i < end) c = text[i++];
        if (i < end && text[i] == '\n') ++i;
    }
    *position = i;
    return i;
}

void GetKeyValueAt(const char* text, SInt32 length, const char* key, char* destination) {
    // Cleared first, so a nil or missing key leaves an empty text instead of the destination's old
    // contents.
    destination[0] = 0;
    const SInt32 after = key ? FindKey(text, length, key, false) : -1;
    if (after >= 0) ValueAfter(text, length, after, destination);
}

void GetWholeKeyValueAt(const char* text, SInt32 length, const char* key, char* destination) {
    destination[0] = 0;
    const SInt32 after = key ? FindKey(text, length, key, true) : -1;
    if (after >= 0) ValueAfter(text, length, after, destination);
}

SInt32 FindLastPattern(const UInt8* buffer, SInt32 length, SInt32* position, const UInt8* pattern,
                       SInt32 patternLength) {
    // 0 can stand for "no match" because a match stores a position of at least patternLength,
    // which is above 0.
    SInt32 found = 0;
    if (buffer && pattern && patternLength > 0) {
        // A match must end before the buffer's last byte.
        for (SInt32 i = 0; i + patternLength < length;) {
            if (std::memcmp(buffer + i, pattern, std::size_t(patternLength)) == 0) {
                // Jumping over the whole match keeps matches from overlapping. With pattern 1 1 in
                // a buffer of five 1s, matches at 0 and 2 leave the position at 4.
                i += patternLength;
                found = i;
            } else {
                ++i;
            }
        }
    }
    *position = found;
    return found ? 1 : 0;
}

// ---- Swapping

void SwapWordsIf(void* data, SInt32 byteCount, SInt32 flag) {
    if (flag) SwapGroups(data, byteCount, 2);
}
void SwapLongsIf(void* data, SInt32 byteCount, SInt32 flag) {
    if (flag) SwapGroups(data, byteCount, 4);
}
void SwapWords(void* data, SInt32 byteCount) { SwapGroups(data, byteCount, 2); }
void SwapLongs(void* data, SInt32 byteCount) { SwapGroups(data, byteCount, 4); }
// Works on a value rather than memory: 0x11223344 becomes 0x44332211.
UInt32 SwapLong(UInt32 value) {
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// ---- Checked twins

UInt8 GetByteAt(ByteSpan& span, SInt32* position) { return UInt8(TakeChecked(span, position, 1, false)); }
UInt16 GetWordBE(ByteSpan& span, SInt32* position) { return UInt16(TakeChecked(span, position, 2, false)); }
UInt16 GetWordLE(ByteSpan& span, SInt32* position) { return UInt16(TakeChecked(span, position, 2, true)); }
// The span argument selects the checked GetWordLE, so a refused read gives 0 here too.
SInt32 GetSWordLE(ByteSpan& span, SInt32* position) { return SInt16(GetWordLE(span, position)); }
UInt32 GetLongBE(ByteSpan& span, SInt32* position) { return UInt32(TakeChecked(span, position, 4, false)); }
UInt32 GetLongLE(ByteSpan& span, SInt32* position) { return UInt32(TakeChecked(span, position, 4, true)); }
double GetDoubleLE(ByteSpan& span, SInt32* position) { return DoubleOf(TakeChecked(span, position, 8, true)); }
UInt16 GetWordInOrder(SInt32 littleEndian, ByteSpan& span, SInt32* position) {
    return UInt16(TakeChecked(span, position, 2, littleEndian != 0));
}
UInt32 GetLongInOrder(SInt32 littleEndian, ByteSpan& span, SInt32* position) {
    return UInt32(TakeChecked(span, position, 4, littleEndian != 0));
}
double GetFloatInOrder(SInt32 littleEndian, ByteSpan& span, SInt32* position) {
    // A refused read yields zero bits, which are 0.0 as a float, so no separate failure case is
    // needed.
    return FloatOf(UInt32(TakeChecked(span, position, 4, littleEndian != 0)));
}
double GetDoubleInOrder(SInt32 littleEndian, ByteSpan& span, SInt32* position) {
    return DoubleOf(TakeChecked(span, position, 8, littleEndian != 0));
}
UInt16 GetWordOrdered(ByteSpan& span, SInt32* position, SInt32 bigEndian) {
    return UInt16(TakeChecked(span, position, 2, bigEndian == 0));
}
UInt32 GetLongOrdered(ByteSpan& span, SInt32* position, SInt32 bigEndian) {
    return UInt32(TakeChecked(span, position, 4, bigEndian == 0));
}

void GetCStringAt(ByteSpan& span, SInt32* position, char* destination, SInt32 count) {
    if (!destination) return;
    destination[0] = 0;
    // Holds refuses a negative count, so the clamp in the plain routine does not come into play on
    // this path. The destination is already an empty text by then.
    if (!position || !span.Holds(*position, count)) return;
    GetCStringAt(span.data, position, destination, count);
}

void PutByteAt(MutableByteSpan& span, SInt32* position, SInt32 value) {
    GiveChecked(span, position, 1, false, UInt64(value));
}
void PutWordBE(MutableByteSpan& span, SInt32* position, SInt32 value) {
    GiveChecked(span, position, 2, false, UInt64(value));
}
void PutWordLE(MutableByteSpan& span, SInt32* position, SInt32 value) {
    GiveChecked(span, position, 2, true, UInt64(value));
}
void PutLongBE(MutableByteSpan& span, SInt32* position, UInt32 value) {
    GiveChecked(span, position, 4, false, value);
}
void PutLongLE(MutableByteSpan& span, SInt32* position, UInt32 value) { GiveChecked(span, position, 4, true, value); }
void PutWordInOrder(SInt32 littleEndian, MutableByteSpan& span, SInt32* position, SInt32 value) {
    GiveChecked(span, position, 2, littleEndian != 0, UInt64(value));
}
void PutLongInOrder(SInt32 littleEndian, MutableByteSpan& span, SInt32* position, UInt32 value) {
    GiveChecked(span, position, 4, littleEndian != 0, value);
}
void PutCStringAt(MutableByteSpan& span, SInt32* position, const char* text) {
    const SInt32 n = text ? SInt32(std::strlen(text)) : 0;
    // The text is written whole or not at all. A nil text still asks Holds for 0 bytes, so a
    // position outside the span sets the flag even then.
    if (position && span.Holds(*position, n)) PutCStringAt(span.data, position, text);
}
