// Byte-order helpers over plain buffers, and the string and memory glue of
// the EXIF code.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/Messages.h"
#include "metadata/Exif.h"

// A nonzero intel takes the low byte first: the bytes 2A 00 give 42 with it and 10752 without. A
// null buffer gives 0 and leaves position alone. Nothing here knows the buffer's length, so the
// caller must make sure that two bytes remain.
UInt16 BufGetWord(SInt32 intel, const UInt8* buffer, SInt32& position) {
    if (!buffer) return 0;
    const UInt8* p = buffer + position;
    position += 2;
    return intel ? UInt16(p[0] | p[1] << 8) : UInt16(p[0] << 8 | p[1]);
}

UInt32 BufGetLong(SInt32 intel, const UInt8* buffer, SInt32& position) {
    if (!buffer) return 0;
    const UInt8* p = buffer + position;
    position += 4;
    // Each byte is widened to UInt32 before its shift, because a byte of 0x80 or more moved up 24
    // bits would not fit a signed int.
    return intel ? UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24
                 : UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | UInt32(p[3]);
}

UInt16 BufReadWord(SInt32 intel, const UInt8* buffer, SInt32& position) { return BufGetWord(intel, buffer, position); }

UInt32 BufReadLong(SInt32 intel, const UInt8* buffer, SInt32& position) { return BufGetLong(intel, buffer, position); }

float BufGetFloat(SInt32 intel, const UInt8* buffer, SInt32& position) {
    if (!buffer) return 0;
    const UInt32 bits = BufGetLong(intel, buffer, position);
    float f;
    // Copying the bits reinterprets them as a float without breaking the aliasing rules.
    std::memcpy(&f, &bits, 4);
    return f;
}

UInt8 BufGetByte(const UInt8* buffer, SInt32& position) { return buffer[position++]; }

// The text may be cut to fit, but position still moves by the whole field, so the next field is
// read from its right place: length 10 into a 4-byte destination copies 3 characters, adds the
// zero and advances 10.
void BufGetCString(const UInt8* buffer, SInt32& position, SInt32 length, char* destination,
                   std::size_t destinationSize) {
    if (!destination || destinationSize == 0) {
        if (length > 0) position += length;
        return;
    }
    if (length > 0) {
        const std::size_t n = std::min(std::size_t(length), destinationSize - 1);
        std::memcpy(destination, buffer + position, n);
        destination[n] = 0;
        position += length;
    } else {
        destination[0] = 0;
    }
}

void BufPutWord(SInt32 intel, UInt8* buffer, SInt32& position, UInt16 value) {
    UInt8* p = buffer + position;
    if (intel) {
        p[0] = UInt8(value);
        p[1] = UInt8(value >> 8);
    } else {
        p[0] = UInt8(value >> 8);
        p[1] = UInt8(value);
    }
    position += 2;
}

void BufPutLong(SInt32 intel, UInt8* buffer, SInt32& position, UInt32 value) {
    UInt8* p = buffer + position;
    // Intel order shifts by 0, 8, 16, 24, the other order by 24, 16, 8, 0.
    for (int k = 0; k < 4; ++k) p[k] = UInt8(value >> (intel ? 8 * k : 24 - 8 * k));
    position += 4;
}

void BufPutByte(UInt8* buffer, SInt32& position, UInt8 value) { buffer[position++] = value; }

// Writes the characters alone, with neither the length byte nor a closing zero.
void BufPutPString(UInt8* buffer, SInt32& position, const Str255& text) {
    const SInt32 n = text.length();
    if (n) std::memcpy(buffer + position, text.data + 1, std::size_t(n));
    position += n;
}

// Skips to the next digit run and stops behind it, so repeated calls walk a list: "ab12,7" gives
// 12 with position 4, then 7. At the end of the buffer number keeps its old value; without any
// digit it becomes 0.
void BufParseDecimal(const UInt8* buffer, SInt32 length, SInt32& position, UInt32& number) {
    if (!buffer || position >= length) return;
    number = 0;
    while (position < length && !(buffer[position] >= '0' && buffer[position] <= '9')) ++position;
    while (position < length && buffer[position] >= '0' && buffer[position] <= '9')
        number = number * 10 + UInt32(buffer[position++] - '0');
}

// A RATIONAL is swapped as two separate longs. Up to three leftover bytes at the end stay as they
// are.
void SwapLongsInPlace(void* buffer, SInt32 length) {
    auto* p = static_cast<UInt8*>(buffer);
    for (SInt32 i = 0; p && i + 4 <= length; i += 4) {
        std::swap(p[i], p[i + 3]);
        std::swap(p[i + 1], p[i + 2]);
    }
}

void SwapWordsInPlace(void* buffer, SInt32 length) {
    auto* p = static_cast<UInt8*>(buffer);
    for (SInt32 i = 0; p && i + 2 <= length; i += 2) std::swap(p[i], p[i + 1]);
}

void ReduceFraction(UInt32& numerator, UInt32& denominator) {
    // With both values 0 the first loop below would never end.
    if (numerator == 0 || denominator == 0) return;
    while (numerator % 2 == 0 && denominator % 2 == 0) {
        numerator /= 2;
        denominator /= 2;
    }
    while (numerator % 5 == 0 && denominator % 5 == 0) {
        numerator /= 5;
        denominator /= 5;
    }
}

// Two bytes of entry count, 12 per entry and a 4-byte link: 6 entries take 78 bytes. An empty
// directory takes no room at all.
SInt32 ExifIFDSize(SInt32 entries) { return entries == 0 ? 0 : 12 * entries + 6; }

void FormatHex4(UInt16 value, char* buffer) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int k = 0; k < 4; ++k) buffer[k] = kDigits[(value >> (12 - 4 * k)) & 15];
    buffer[4] = 0;
}

void CToPStrNoLimit(const char* text, Str255& out) { out.assign(text ? std::string_view(text) : std::string_view()); }

void PToCStrCopy(const Str255& text, char* out, std::size_t outSize) {
    if (!out || outSize == 0) return;
    const std::size_t n = std::min(std::size_t(text.length()), outSize - 1);
    if (n) std::memcpy(out, text.data + 1, n);
    out[n] = 0;
}

void GetIndCString(char* destination, std::size_t destinationSize, SInt16 list, SInt16 index) {
    Str255 s;
    PVGetIndString(s, list, index);
    PToCStrCopy(s, destination, destinationSize);
}

// A size of 0 still asks for one byte, so a null result means that the allocation failed.
void* ClearedMalloc(std::size_t size) { return std::calloc(1, size ? size : 1); }

void FreeAndNilBlock(void*& block) {
    std::free(block);
    block = nullptr;
}

// On failure the old block stays allocated, so the caller must not lose its pointer. Added bytes
// are not cleared.
void* ReallocBlock(void* block, std::size_t size) { return std::realloc(block, size); }

void CopyBytes(const void* source, void* destination, SInt32 length) {
    if (length > 0 && source && destination) std::memmove(destination, source, std::size_t(length));
}
