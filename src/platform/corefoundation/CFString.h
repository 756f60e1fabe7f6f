// Core Foundation stand-in: immutable Unicode strings. A string holds UTF-16
// units; creating one from bytes decodes them in the given encoding, and
// reading bytes out encodes them again, failing (false) rather than losing a
// character.
#pragma once

#include <string_view>

#include "platform/MacTypes.h"
#include "platform/corefoundation/CFBase.h"

namespace pv::cf::detail {
struct StringObject;
}
using CFStringRef = const pv::cf::detail::StringObject*;

using CFStringEncoding = UInt32;
inline constexpr CFStringEncoding kCFStringEncodingMacRoman = 0;
inline constexpr CFStringEncoding kCFStringEncodingASCII = 0x0600;
inline constexpr CFStringEncoding kCFStringEncodingUTF8 = 0x08000100;
inline constexpr CFStringEncoding kCFStringEncodingUnicode = 0x0100;  // UTF-16 in the host's byte order
inline constexpr CFStringEncoding kCFStringEncodingUTF16 = 0x0100;
inline constexpr CFStringEncoding kCFStringEncodingUTF16BE = 0x10000100;
inline constexpr CFStringEncoding kCFStringEncodingUTF16LE = 0x14000100;
inline constexpr CFStringEncoding kCFStringEncodingInvalidId = 0xFFFFFFFFu;

using CFStringCompareFlags = CFOptionFlags;
inline constexpr CFStringCompareFlags kCFCompareCaseInsensitive = 1;
inline constexpr CFStringCompareFlags kCFCompareBackwards = 4;
inline constexpr CFStringCompareFlags kCFCompareAnchored = 8;
inline constexpr CFStringCompareFlags kCFCompareNonliteral = 16;
inline constexpr CFStringCompareFlags kCFCompareLocalized = 32;
inline constexpr CFStringCompareFlags kCFCompareNumerically = 64;
inline constexpr CFStringCompareFlags kCFCompareDiacriticInsensitive = 128;
inline constexpr CFStringCompareFlags kCFCompareWidthInsensitive = 256;
inline constexpr CFStringCompareFlags kCFCompareForcedOrdering = 512;

CFTypeID CFStringGetTypeID();

// The encoding of length-prefixed strings on this system: Mac Roman.
CFStringEncoding CFStringGetSystemEncoding();

// Creation gives nil when the bytes are not valid in the encoding (malformed
// UTF-8, a byte above 127 in ASCII, an odd UTF-16 byte count) or when the
// encoding is not one of Mac Roman, ASCII, UTF-8 and UTF-16. A nil text
// gives nil. The caller releases the string.
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param pStr, CFStringEncoding encoding);
CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding);
// isExternalRepresentation: UTF-16 bytes may start with a byte-order mark,
// which then selects the byte order and is dropped. Otherwise the bytes are
// taken as they are.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars);

// The number of UTF-16 units (0 for nil).
CFIndex CFStringGetLength(CFStringRef theString);
// Copies the units of `range`; the part of a range outside the string is
// not copied.
void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer);
UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);

// Writes the string into a length-prefixed buffer of bufferSize bytes
// (length byte included; at most 255 characters). A character the encoding
// lacks gives false and an empty buffer. A string that does not fit gives
// false and as many whole characters as fit.
Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize,
                                CFStringEncoding encoding);
// The same into a zero-terminated buffer of bufferSize bytes (the zero
// included).
Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);

// Compares by UTF-16 code units. kCFCompareCaseInsensitive folds case (Latin,
// Greek and Cyrillic letters); kCFCompareDiacriticInsensitive compares Latin
// letters by their base letter and skips combining marks;
// kCFCompareNumerically compares runs of the digits 0-9 by their value
// (leading zeros do not count). Other flags are accepted and have no effect.
// A nil string counts as empty.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options);

// A constant string from a literal (ASCII or UTF-8). It lives for the whole
// run; retaining and releasing it has no effect. The same literal text gives
// the same object.
#define CFSTR(cStr) ::pv::cf::detail::ConstantString("" cStr "")

namespace pv::cf::detail {

CFStringRef ConstantString(const char* utf8);

// The UTF-16 units of a string as it holds them (empty for nil), valid while
// the string lives: for readers within the platform layer that would
// otherwise copy them out unit by unit.
std::u16string_view Characters(CFStringRef s);

}  // namespace pv::cf::detail
