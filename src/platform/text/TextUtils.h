// Text Utilities stand-in: comparison, case conversion and number conversion
// of Mac Roman text, as the toolbox offers them (Inside Macintosh: Text,
// chapter "Text Utilities"). Every string here is Mac Roman; the Roman script
// is the only script, so script codes and sort-table handles are accepted and
// ignored.
//
// Sort order of the localised comparison (CompareText, CompareString):
//   1. Primary: the texts compared character by character with case and
//      diacritical marks ignored. Ligatures count as their letters (Æ as AE,
//      œ as OE, ß as SS, ﬁ as FI, ﬂ as FL). Classes sort in this order:
//      control characters and punctuation and symbols (by their code), then
//      the digits 0-9, then the letters A-Z. A text that is a prefix of the
//      other sorts first.
//   2. When equal: the diacritical marks decide, position by position; a
//      plain letter sorts before an accented one, and accents in the order
//      acute, grave, circumflex, diaeresis, tilde, ring, cedilla, stroke,
//      dotless, a ligature last.
//   3. When still equal: case decides, position by position; upper case first.
//   4. When still equal: the bytes decide; 0 only for identical texts.
// RelString uses the same classes without expanding ligatures (a ligature
// sorts right after the plain forms of its first letter), and only the levels
// its flags ask for.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

using ScriptCode = SInt16;
constexpr ScriptCode smSystemScript = -1;
constexpr ScriptCode smCurrentScript = -2;
constexpr ScriptCode smRoman = 0;

// -1 when a sorts before b, 0 when they are equal under the flags, 1 after.
SInt16 RelString(ConstStr255Param a, ConstStr255Param b, Boolean caseSensitive, Boolean diacSensitive);
// true when the strings are equal under the flags.
Boolean EqualString(ConstStr255Param a, ConstStr255Param b, Boolean caseSensitive, Boolean diacSensitive);

// Localised comparison of two byte runs (see the order above): -1, 0 or 1.
// A nil pointer or a negative length counts as an empty run.
SInt16 CompareText(const void* aPtr, const void* bPtr, SInt16 aLen, SInt16 bLen, Handle itl2Handle);
SInt16 CompareString(ConstStr255Param a, ConstStr255Param b, Handle itl2Handle);
// 0 when the strings are identical (equal at every level of the localised
// order), 1 otherwise.
SInt16 IdenticalString(ConstStr255Param a, ConstStr255Param b, Handle itl2Handle);

// In place. UpperString keeps diacritical marks when diacSensitive is true
// and removes them otherwise.
void UpperString(StringPtr theString, Boolean diacSensitive);
void UppercaseText(Ptr textPtr, SInt16 len, ScriptCode script);
void LowercaseText(Ptr textPtr, SInt16 len, ScriptCode script);
void StripDiacritics(Ptr textPtr, SInt16 len, ScriptCode script);
// Upper case without diacritical marks: é becomes E.
void UppercaseStripDiacritics(Ptr textPtr, SInt16 len, ScriptCode script);

// Decimal text of a number, with a leading '-' when negative.
void NumToString(long theNum, StringPtr theString);
// The number of a decimal text: an optional leading '+' or '-', then each
// further character taken as the digit of its low four bits. As in the
// toolbox the characters are not checked, and the value wraps at 32 bits; an
// empty text gives 0.
void StringToNum(ConstStr255Param theString, long* theNum);

// C strings and length-prefixed strings. Copies are cut at 255 characters.
void CopyPascalStringToC(ConstStr255Param src, char* dst);
void CopyCStringToPascal(const char* src, StringPtr dst);
// In-place conversions; they return their argument.
StringPtr c2pstr(char* aStr);
char* p2cstr(StringPtr aStr);

namespace pv::text {

// Single-byte case and diacritic mappings of Mac Roman (bytes without a
// counterpart map to themselves).
UInt8 MacRomanToUpper(UInt8 c);
UInt8 MacRomanToLower(UInt8 c);
UInt8 MacRomanStripDiacritic(UInt8 c);

}  // namespace pv::text

namespace pv::text::detail {
// The localised order (levels as the flags ask) worked out through full lists
// of collation elements, the general way that texts of ligatures take: tests
// compare the direct comparison of other texts with it.
SInt16 CollateByElementListsForTesting(const UInt8* a, int aLen, const UInt8* b, int bLen, bool expandLigatures,
                                       bool diacritics, bool caseLevel, bool bytes);
}  // namespace pv::text::detail
