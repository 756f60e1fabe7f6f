// Conversions between Mac Roman, UTF-8 and UTF-16. Mac Roman is the encoding
// of every length-prefixed string inside the application; UTF-8 is used at
// every POSIX boundary (file names, paths, standard output).
#pragma once

#include <string>
#include <string_view>
#include <vector>


#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

namespace pv::text {

// The Unicode character of a Mac Roman byte (bytes below 128 are ASCII).
char16_t MacRomanToUnicode(UInt8 byte);
// The Mac Roman byte of a Unicode character; false when Mac Roman lacks it.
bool UnicodeToMacRoman(char32_t ch, UInt8* byte);

std::string MacRomanToUtf8(std::string_view macRoman);
std::u16string MacRomanToUtf16(std::string_view macRoman);
// Characters Mac Roman lacks become `replacement` (and *lossless is false).
std::string Utf8ToMacRoman(std::string_view utf8, char replacement = '?', bool* lossless = nullptr);
std::string Utf16ToMacRoman(std::u16string_view utf16, char replacement = '?', bool* lossless = nullptr);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Malformed UTF-8 sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

// The text (UTF-8) a user means by `macRoman`, typed into a field that was
// given `givenUtf8`: the field shows each character Mac Roman lacks as '?';
// where the typed text keeps the given text's beginning and end, those parts
// come from the given text, so such characters survive an edit of the rest.
std::string Utf8KeepingUnshown(std::string_view givenUtf8, std::string_view macRoman);
// The same character by character: for each byte of `macRoman` the UTF-8
// character it stands for (Utf8KeepingUnshown is their concatenation), so
// that a field can show what it keeps in place of its '?'.
std::vector<std::string> Utf8KeptCharacters(std::string_view givenUtf8, std::string_view macRoman);

}  // namespace pv::text
