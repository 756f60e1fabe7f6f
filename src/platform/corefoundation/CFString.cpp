/*
 * Keeps strings as UTF-16 text in heap objects and converts them to and from the byte encodings
 * callers name. The creating functions pass their bytes through Decode and Make, so bytes that do
 * not fit the encoding end as a nil string; the functions that copy a string out as bytes go
 * through Encode and then CutLength, which shortens the result to the caller's buffer. Readers
 * reach the text through Chars, which treats nil as an empty string. Constant strings come from
 * one table shared by the threads under a mutex, with one object for each text. Comparison works
 * on the stored units directly, without converting or normalizing them first.
 */
#include "platform/corefoundation/CFString.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/TextEncoding.h"
#include "platform/text/detail/Utf8.h"

namespace pv::cf::detail {

// The text is set at construction and nothing here changes it afterwards. The views handed out by
// Chars and Characters point into `chars`, and constants are shared between callers, so a change
// in place would show through both.
struct StringObject : TypeObject {
    explicit StringObject(std::u16string text) : TypeObject(kPVCFStringTypeID), chars(std::move(text)) {}
    std::u16string chars;
};

namespace {

// Turns a failed decoding into nil, which lets the creating functions return Decode's result
// without a check of their own. Text that is present but empty still makes an object.
CFStringRef Make(std::optional<std::u16string> text) {
    if (!text) return nullptr;
    return new StringObject(std::move(*text));
}

// The view borrows the object's storage and is valid only while the string lives.
std::u16string_view Chars(CFStringRef s) { return s ? std::u16string_view(s->chars) : std::u16string_view(); }

// Decodes bytes in one of the supported encodings; nothing when they are not
// valid in it.
std::optional<std::u16string> Decode(std::string_view bytes, CFStringEncoding encoding, bool external) {
    switch (encoding) {
        case kCFStringEncodingMacRoman:
            return text::MacRomanToUtf16(bytes);
        case kCFStringEncodingASCII: {
            std::u16string out;
            out.reserve(bytes.size());
            for (char c : bytes) {
                // The cast matters where char is signed: a byte such as 0xE9 would then be
                // negative and pass the test.
                if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
                out.push_back(static_cast<char16_t>(c));
            }
            return out;
        }
        case kCFStringEncodingUTF8: {
            std::u16string out;
            out.reserve(bytes.size());
            std::size_t pos = 0;
            while (pos < bytes.size()) {
                char32_t ch = 0;
                if (!text::detail::DecodeUtf8(bytes, pos, ch)) return std::nullopt;
                text::detail::AppendUtf16(out, ch);
            }
            return out;
        }
        case kCFStringEncodingUTF16:
        case kCFStringEncodingUTF16BE:
        case kCFStringEncodingUTF16LE: {
            // An odd length would leave half a unit at the end. Refusing it here also keeps the
            // read of bytes[i + 1] below within the view.
            if (bytes.size() % 2) return std::nullopt;
            const auto unit = [&](std::size_t i, bool big) {
                const auto b0 = static_cast<unsigned char>(bytes[i]);
                const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
                return static_cast<char16_t>(big ? (b0 << 8) | b1 : (b1 << 8) | b0);
            };
            // Plain UTF-16 is read in the machine's own byte order unless a byte order mark below
            // says otherwise.
            bool big = encoding == kCFStringEncodingUTF16BE ||
                       (encoding == kCFStringEncodingUTF16 && std::endian::native == std::endian::big);
            std::size_t start = 0;
            // Only external bytes in plain UTF-16 have their mark taken off: FE FF 00 41 gives
            // big-endian order and the single unit U+0041. In the other cases a leading U+FEFF
            // stays in the text as a character.
            if (external && encoding == kCFStringEncodingUTF16 && bytes.size() >= 2) {
                if (unit(0, true) == 0xFEFF) {
                    big = true;
                    start = 2;
                } else if (unit(0, false) == 0xFEFF) {
                    big = false;
                    start = 2;
                }
            }
            std::u16string out;
            out.reserve(bytes.size() / 2);
            // Units are taken without checking surrogate pairs, so a lone surrogate can enter a
            // string here and is met again only in Encode.
            for (std::size_t i = start; i < bytes.size(); i += 2) out.push_back(unit(i, big));
            return out;
        }
        default:
            return std::nullopt;
    }
}

// Encodes into bytes; nothing when a character has no form in the encoding
// (a lone surrogate has none in any).
std::optional<std::string> Encode(std::u16string_view chars, CFStringEncoding encoding) {
    std::string out;
    out.reserve(chars.size());
    switch (encoding) {
        case kCFStringEncodingMacRoman: {
            bool lossless = true;
            // The '?' never reaches a caller, since a result with any substitution is dropped.
            out = text::Utf16ToMacRoman(chars, '?', &lossless);
            if (!lossless) return std::nullopt;
            return out;
        }
        case kCFStringEncodingASCII:
            for (char16_t u : chars) {
                if (u >= 0x80) return std::nullopt;
                out.push_back(static_cast<char>(u));
            }
            return out;
        case kCFStringEncodingUTF8: {
            std::size_t pos = 0;
            while (pos < chars.size()) {
                // Kept before decoding, which moves `pos`, so that a failed unit can still be
                // examined.
                const char16_t unit = chars[pos];
                char32_t ch = 0;
                if (!text::detail::DecodeUtf16(chars, pos, ch)) {
                    // U+DC80 to U+DCFF stand for the bytes of a file name
                    // that are no UTF-8: shown as the replacement character.
                    if (unit < 0xDC80 || unit > 0xDCFF) return std::nullopt;
                    ch = 0xFFFD;
                }
                text::detail::AppendUtf8(out, ch);
            }
            return out;
        }
        // The UTF-16 encodings end here too: Decode reads them, but the functions that copy bytes
        // out report failure for them.
        default:
            return std::nullopt;
    }
}

// The length of the longest prefix of `bytes` not above `capacity` that ends
// between two characters.
std::size_t CutLength(const std::string& bytes, std::size_t capacity, CFStringEncoding encoding) {
    if (bytes.size() <= capacity) return bytes.size();
    std::size_t n = capacity;
    // Looks at the first byte left out; a continuation byte there means the cut falls inside a
    // character. For 61 C3 A9 and a capacity of 2, bytes[2] is A9, so n steps back to 1, where C3
    // starts a character, and only 61 is kept. The other encodings Encode writes use one byte for
    // each character.
    if (encoding == kCFStringEncodingUTF8) {
        while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
    }
    return n;
}

// Diacritic-free base letters of U+00C0 to U+017F (0: none).
constexpr char kLatinBase[] = {
    'A', 'A', 'A', 'A', 'A', 'A', 0,   'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I',  // 00C0
    0,   'N', 'O', 'O', 'O', 'O', 'O', 0,   'O', 'U', 'U', 'U', 'U', 'Y', 0,   0,    // 00D0
    'a', 'a', 'a', 'a', 'a', 'a', 0,   'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i',  // 00E0
    0,   'n', 'o', 'o', 'o', 'o', 'o', 0,   'o', 'u', 'u', 'u', 'u', 'y', 0,   'y',  // 00F0
    'A', 'a', 'A', 'a', 'A', 'a', 'C', 'c', 'C', 'c', 'C', 'c', 'C', 'c', 'D', 'd',  // 0100
    'D', 'd', 'E', 'e', 'E', 'e', 'E', 'e', 'E', 'e', 'E', 'e', 'G', 'g', 'G', 'g',  // 0110
    'G', 'g', 'G', 'g', 'H', 'h', 'H', 'h', 'I', 'i', 'I', 'i', 'I', 'i', 'I', 'i',  // 0120
    'I', 'i', 0,   0,   'J', 'j', 'K', 'k', 0,   'L', 'l', 'L', 'l', 'L', 'l', 'L',  // 0130
    'l', 'L', 'l', 'N', 'n', 'N', 'n', 'N', 'n', 0,   0,   0,   'O', 'o', 'O', 'o',  // 0140
    'O', 'o', 0,   0,   'R', 'r', 'R', 'r', 'R', 'r', 'S', 's', 'S', 's', 'S', 's',  // 0150
    'S', 's', 'T', 't', 'T', 't', 'T', 't', 'U', 'u', 'U', 'u', 'U', 'u', 'U', 'u',  // 0160
    'U', 'u', 'U', 'u', 'W', 'w', 'Y', 'y', 'Y', 'Z', 'z', 'Z', 'z', 'Z', 'z', 0,    // 0170
};
// The table is indexed by c - 0xC0, so a missing or extra entry would shift the letters after it.
static_assert(sizeof kLatinBase == 0x180 - 0xC0);

// A 0 entry leaves the character as it is: U+00E9 becomes 'e', while U+00C6 stays U+00C6.
char32_t StripDiacritic(char32_t c) {
    if (c >= 0xC0 && c < 0x180 && kLatinBase[c - 0xC0]) return static_cast<char32_t>(kLatinBase[c - 0xC0]);
    return c;
}

// Simple lower-case folding of the Latin, Greek and Cyrillic letters.
char32_t FoldCase(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    // Must come before the next range, whose c | 1 would turn U+0130 into the dotless U+0131.
    if (c == 0x130) return 'i';
    // In these ranges the capitals are even and the small letter follows: 0x100 becomes 0x101, and
    // 0x101 stays.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
    // Here the capitals are odd instead: 0x139 becomes 0x13A.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    if (c == 0x17F) return 's';
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c == 0x3C2) return 0x3C3;  // final sigma
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

bool IsDigit(char16_t u) { return u >= '0' && u <= '9'; }
bool IsCombiningMark(char16_t u) { return u >= 0x0300 && u <= 0x036F; }

std::mutex g_constantsMutex;
// The map is made on first use and never destroyed, so constants can be requested while other
// files' globals are being set up or torn down. The transparent std::less<> lets a lookup use a
// string_view without building a std::string. Callers must hold g_constantsMutex.
std::map<std::string, StringObject*, std::less<>>& Constants() {
    static auto* constants = new std::map<std::string, StringObject*, std::less<>>();
    return *constants;
}

}  // namespace

std::u16string_view Characters(CFStringRef s) { return Chars(s); }

// Equal texts give the same pointer, and a null pointer counts as the empty text. The lock spans
// both search and insertion, otherwise two threads could each make an object for one text.
CFStringRef ConstantString(const char* utf8) {
    const std::string_view key(utf8 ? utf8 : "");
    std::lock_guard<std::mutex> lock(g_constantsMutex);
    auto& constants = Constants();
    if (auto it = constants.find(key); it != constants.end()) return it->second;
    auto* object = new StringObject(text::Utf8ToUtf16(key));
    // The table returns this pointer for the rest of the run, so the object must not go away with
    // a caller's release. ResolveApp in CFPreferences.cpp also tests this flag before it remembers
    // a string by its address.
    object->immortal_ = true;
    constants.emplace(std::string(key), object);
    return object;
}

}  // namespace pv::cf::detail

using namespace pv::cf::detail;

CFTypeID CFStringGetTypeID() { return kPVCFStringTypeID; }

CFStringEncoding CFStringGetSystemEncoding() { return kCFStringEncodingMacRoman; }

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr, CFStringEncoding encoding) {
    if (!pStr) return nullptr;
    return Make(Decode(PStringView(pStr), encoding, false));
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
    if (!cStr) return nullptr;
    return Make(Decode(std::string_view(cStr), encoding, false));
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean isExternalRepresentation) {
    // A null pointer is accepted with a count of 0 and stands for empty bytes.
    if (numBytes < 0 || (!bytes && numBytes > 0)) return nullptr;
    const std::string_view view(reinterpret_cast<const char*>(bytes), bytes ? static_cast<std::size_t>(numBytes) : 0);
    return Make(Decode(view, encoding, isExternalRepresentation));
}

// The units are stored unchecked, lone surrogates included, so only bad arguments give nil.
CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
    if (numChars < 0 || (!chars && numChars > 0)) return nullptr;
    std::u16string text;
    if (chars) text.assign(reinterpret_cast<const char16_t*>(chars), static_cast<std::size_t>(numChars));
    return Make(std::move(text));
}

// Counts UTF-16 units: a character above U+FFFF counts as two.
CFIndex CFStringGetLength(CFStringRef theString) { return static_cast<CFIndex>(Chars(theString).size()); }

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer) {
    const auto chars = Chars(theString);
    if (!buffer || range.location < 0 || range.length <= 0) return;
    const auto size = static_cast<CFIndex>(chars.size());
    if (range.location >= size) return;
    // The range is clipped to the text: {3, 4} on five units copies two. Subtracting from `size`
    // avoids the sum of location and length, which could overflow. The caller is not told how many
    // units were written.
    const CFIndex n = std::min(range.length, size - range.location);
    for (CFIndex i = 0; i < n; ++i) buffer[i] = chars[static_cast<std::size_t>(range.location + i)];
}

UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx) {
    const auto chars = Chars(theString);
    // An index outside the text gives 0, which looks the same as a stored U+0000.
    if (idx < 0 || idx >= static_cast<CFIndex>(chars.size())) return 0;
    return chars[static_cast<std::size_t>(idx)];
}

Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize,
                                CFStringEncoding encoding) {
    if (!buffer || bufferSize < 1) return false;
    // Set first, so that a failed encoding leaves a valid empty string.
    buffer[0] = 0;
    const auto bytes = Encode(Chars(theString), encoding);
    if (!bytes) return false;
    // One byte of the buffer holds the length, and that byte can count no further than 255.
    // "Hello" with a bufferSize of 4 stores the length 3 and "Hel", and the function returns
    // false.
    const auto capacity = static_cast<std::size_t>(std::min<CFIndex>(bufferSize - 1, 255));
    const std::size_t n = CutLength(*bytes, capacity, encoding);
    if (n) std::memcpy(buffer + 1, bytes->data(), n);
    buffer[0] = static_cast<unsigned char>(n);
    return n == bytes->size();
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
    if (!buffer || bufferSize < 1) return false;
    buffer[0] = '\0';
    const auto bytes = Encode(Chars(theString), encoding);
    if (!bytes) return false;
    // One byte is held back for the terminator. False can mean a shortened text or a failed
    // encoding; after a failure the buffer is empty.
    const std::size_t n = CutLength(*bytes, static_cast<std::size_t>(bufferSize - 1), encoding);
    if (n) std::memcpy(buffer, bytes->data(), n);
    buffer[n] = '\0';
    return n == bytes->size();
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFStringCompareFlags options) {
    const auto sa = Chars(a);
    const auto sb = Chars(b);
    const bool caseless = options & kCFCompareCaseInsensitive;
    const bool diacritics = options & kCFCompareDiacriticInsensitive;
    const bool numeric = options & kCFCompareNumerically;
    const auto key = [&](char16_t u) {
        char32_t c = u;
        if (diacritics) c = StripDiacritic(c);
        if (caseless) c = FoldCase(c);
        return c;
    };
    std::size_t i = 0, j = 0;
    for (;;) {
        // Marks are skipped before the end test, so trailing ones do not make a string longer: 'e'
        // followed by U+0301 equals a plain 'e', and also U+00E9, which `key` reduces to 'e'.
        if (diacritics) {
            while (i < sa.size() && IsCombiningMark(sa[i])) ++i;
            while (j < sb.size() && IsCombiningMark(sb[j])) ++j;
        }
        if (i == sa.size() || j == sb.size()) break;
        // Digit runs are compared as text and never turned into an integer, so their length cannot
        // overflow anything. Leading zeros are dropped first, which makes "a01" and "a1" equal.
        if (numeric && IsDigit(sa[i]) && IsDigit(sb[j])) {
            while (i < sa.size() && sa[i] == '0') ++i;
            while (j < sb.size() && sb[j] == '0') ++j;
            std::size_t ea = i, eb = j;
            while (ea < sa.size() && IsDigit(sa[ea])) ++ea;
            while (eb < sb.size() && IsDigit(sb[eb])) ++eb;
            // Without leading zeros the longer run is the larger number: in "file10" and "file9"
            // the runs have 2 and 1 digits, so the first is greater.
            if (ea - i != eb - j) return ea - i < eb - j ? kCFCompareLessThan : kCFCompareGreaterThan;
            for (; i < ea; ++i, ++j) {
                if (sa[i] != sb[j]) return sa[i] < sb[j] ? kCFCompareLessThan : kCFCompareGreaterThan;
            }
            j = eb;
            continue;
        }
        const char32_t ca = key(sa[i]);
        const char32_t cb = key(sb[j]);
        // Unequal units are ordered by code value, not by language: without options 'Z' comes
        // before 'a'.
        if (ca != cb) return ca < cb ? kCFCompareLessThan : kCFCompareGreaterThan;
        ++i;
        ++j;
    }
    // The loop ends with at least one string used up; if the other has units left, the finished
    // one is its prefix and sorts first.
    const bool aDone = i == sa.size();
    const bool bDone = j == sb.size();
    if (aDone && bDone) return kCFCompareEqualTo;
    return aDone ? kCFCompareLessThan : kCFCompareGreaterThan;
}
