#include "platform/text/TextEncoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "platform/text/detail/Utf8.h"

namespace pv::text {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The Unicode characters of the Mac OS Roman bytes 0x80 to 0xFF, in byte
// order. 0xDB is the euro sign (the mapping in use since Mac OS 8.5); 0xF0,
// the maker's logo, sits in the private use area at U+F8FF.
constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,  // 80
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 88
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,  // 90
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 98
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,  // A0
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // A8
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,  // B0
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // B8
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,  // C0
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // C8
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,  // D0
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // D8
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,  // E0
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // E8
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,  // F0
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // F8
};

// Characters that other systems use for the same symbol: they are written
// as the Mac Roman byte of their twin.
struct Alias {
    char32_t ch;
    UInt8 byte;
};
constexpr Alias kAliases[] = {
    {0x2126, 0xBD},  // OHM SIGN -> GREEK CAPITAL LETTER OMEGA
    {0x0394, 0xC6},  // GREEK CAPITAL LETTER DELTA -> INCREMENT
    {0x03BC, 0xB5},  // GREEK SMALL LETTER MU -> MICRO SIGN
};

// Base letter and combining mark of each precomposed Mac Roman character, so
// that decomposed names (as the Mac file systems store them) map to the same
// byte as their composed form.
struct Composition {
    char16_t base;
    char16_t mark;
    UInt8 byte;
};
constexpr Composition kCompositions[] = {
    {0x0041, 0x0308, 0x80}, {0x0041, 0x030A, 0x81}, {0x0043, 0x0327, 0x82}, {0x0045, 0x0301, 0x83},
    {0x004E, 0x0303, 0x84}, {0x004F, 0x0308, 0x85}, {0x0055, 0x0308, 0x86}, {0x0061, 0x0301, 0x87},
    {0x0061, 0x0300, 0x88}, {0x0061, 0x0302, 0x89}, {0x0061, 0x0308, 0x8A}, {0x0061, 0x0303, 0x8B},
    {0x0061, 0x030A, 0x8C}, {0x0063, 0x0327, 0x8D}, {0x0065, 0x0301, 0x8E}, {0x0065, 0x0300, 0x8F},
    {0x0065, 0x0302, 0x90}, {0x0065, 0x0308, 0x91}, {0x0069, 0x0301, 0x92}, {0x0069, 0x0300, 0x93},
    {0x0069, 0x0302, 0x94}, {0x0069, 0x0308, 0x95}, {0x006E, 0x0303, 0x96}, {0x006F, 0x0301, 0x97},
    {0x006F, 0x0300, 0x98}, {0x006F, 0x0302, 0x99}, {0x006F, 0x0308, 0x9A}, {0x006F, 0x0303, 0x9B},
    {0x0075, 0x0301, 0x9C}, {0x0075, 0x0300, 0x9D}, {0x0075, 0x0302, 0x9E}, {0x0075, 0x0308, 0x9F},
    {0x003D, 0x0338, 0xAD}, {0x0041, 0x0300, 0xCB}, {0x0041, 0x0303, 0xCC}, {0x004F, 0x0303, 0xCD},
    {0x0079, 0x0308, 0xD8}, {0x0059, 0x0308, 0xD9}, {0x0041, 0x0302, 0xE5}, {0x0045, 0x0302, 0xE6},
    {0x0041, 0x0301, 0xE7}, {0x0045, 0x0308, 0xE8}, {0x0045, 0x0300, 0xE9}, {0x0049, 0x0301, 0xEA},
    {0x0049, 0x0302, 0xEB}, {0x0049, 0x0308, 0xEC}, {0x0049, 0x0300, 0xED}, {0x004F, 0x0301, 0xEE},
    {0x004F, 0x0302, 0xEF}, {0x004F, 0x0300, 0xF1}, {0x0055, 0x0301, 0xF2}, {0x0055, 0x0302, 0xF3},
    {0x0055, 0x0300, 0xF4},
};

bool IsCombiningMark(char32_t ch) { return ch >= 0x0300 && ch <= 0x036F; }

bool ComposeToMacRoman(char32_t base, char32_t mark, UInt8* byte) {
    for (const Composition& c : kCompositions) {
        if (c.base == base && c.mark == mark) {
            *byte = c.byte;
            return true;
        }
    }
    return false;
}

// Reverse table: the Unicode characters of the high half, sorted, with their
// bytes.
struct ReverseEntry {
    char16_t ch;
    UInt8 byte;
};
const std::array<ReverseEntry, 128>& ReverseTable() {
    static const std::array<ReverseEntry, 128> table = [] {
        std::array<ReverseEntry, 128> t{};
        for (int i = 0; i < 128; ++i) t[i] = {kMacRomanHigh[i], static_cast<UInt8>(0x80 + i)};
        std::sort(t.begin(), t.end(), [](const ReverseEntry& a, const ReverseEntry& b) { return a.ch < b.ch; });
        return t;
    }();
    return table;
}

// Converts a sequence of characters to Mac Roman; a decoding failure is
// passed in as kReplacementCharacter together with `malformed`.
class MacRomanWriter {
public:
    explicit MacRomanWriter(char replacement) : replacement_(replacement) {}

    void put(char32_t ch, bool malformed) {
        if (malformed) {
            flush();
            out_.push_back(replacement_);
            lossless_ = false;
            return;
        }
        if (IsCombiningMark(ch) && pending_) {
            UInt8 composed = 0;
            if (ComposeToMacRoman(pendingChar_, ch, &composed)) {
                out_.push_back(static_cast<char>(composed));
                pending_ = false;
                return;
            }
        }
        flush();
        pending_ = true;
        pendingChar_ = ch;
    }

    std::string finish(bool* lossless) {
        flush();
        if (lossless) *lossless = lossless_;
        return std::move(out_);
    }

private:
    void flush() {
        if (!pending_) return;
        pending_ = false;
        UInt8 byte = 0;
        if (UnicodeToMacRoman(pendingChar_, &byte)) {
            out_.push_back(static_cast<char>(byte));
        } else {
            out_.push_back(replacement_);
            lossless_ = false;
        }
    }

    std::string out_;
    char replacement_;
    bool lossless_ = true;
    bool pending_ = false;
    char32_t pendingChar_ = 0;
};

}  // namespace

char16_t MacRomanToUnicode(UInt8 byte) { return byte < 0x80 ? char16_t(byte) : kMacRomanHigh[byte - 0x80]; }

bool UnicodeToMacRoman(char32_t ch, UInt8* byte) {
    UInt8 found = 0;
    bool ok = false;
    if (ch < 0x80) {
        found = static_cast<UInt8>(ch);
        ok = true;
    } else if (ch <= 0xFFFF) {
        const auto& table = ReverseTable();
        const auto it = std::lower_bound(table.begin(), table.end(), ch,
                                         [](const ReverseEntry& e, char32_t c) { return e.ch < c; });
        if (it != table.end() && it->ch == ch) {
            found = it->byte;
            ok = true;
        } else {
            for (const Alias& a : kAliases) {
                if (a.ch == ch) {
                    found = a.byte;
                    ok = true;
                    break;
                }
            }
        }
    }
    if (ok && byte) *byte = found;
    return ok;
}

std::string MacRomanToUtf8(std::string_view macRoman) {
    std::string out;
    out.reserve(macRoman.size());
    for (char c : macRoman) detail::AppendUtf8(out, MacRomanToUnicode(static_cast<UInt8>(c)));
    return out;
}

std::u16string MacRomanToUtf16(std::string_view macRoman) {
    std::u16string out;
    out.reserve(macRoman.size());
    for (char c : macRoman) out.push_back(MacRomanToUnicode(static_cast<UInt8>(c)));
    return out;
}

std::string Utf8ToMacRoman(std::string_view utf8, char replacement, bool* lossless) {
    MacRomanWriter writer(replacement);
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t ch = 0;
        const bool ok = detail::DecodeUtf8(utf8, pos, ch);
        writer.put(ok ? ch : kReplacementCharacter, !ok);
    }
    return writer.finish(lossless);
}

std::string Utf16ToMacRoman(std::u16string_view utf16, char replacement, bool* lossless) {
    MacRomanWriter writer(replacement);
    std::size_t pos = 0;
    while (pos < utf16.size()) {
        char32_t ch = 0;
        const bool ok = detail::DecodeUtf16(utf16, pos, ch);
        writer.put(ok ? ch : kReplacementCharacter, !ok);
    }
    return writer.finish(lossless);
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    std::size_t pos = 0;
    while (pos < utf16.size()) {
        if (utf16[pos] < 0x80) {  // ASCII stays one byte
            out.push_back(char(utf16[pos++]));
            continue;
        }
        char32_t ch = 0;
        if (!detail::DecodeUtf16(utf16, pos, ch)) ch = kReplacementCharacter;
        detail::AppendUtf8(out, ch);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (static_cast<unsigned char>(utf8[pos]) < 0x80) {
            out.push_back(char16_t(static_cast<unsigned char>(utf8[pos++])));
            continue;
        }
        char32_t ch = 0;
        if (!detail::DecodeUtf8(utf8, pos, ch)) ch = kReplacementCharacter;
        detail::AppendUtf16(out, ch);
    }
    return out;
}

}  // namespace pv::text

namespace pv::text {

std::vector<std::string> Utf8KeptCharacters(std::string_view givenUtf8, std::string_view macRoman) {
    std::vector<std::string> zeichen;  // the given text's characters, UTF-8 each
    for (std::size_t i = 0; i < givenUtf8.size();) {
        std::size_t n = 1;
        while (i + n < givenUtf8.size() && (UInt8(givenUtf8[i + n]) & 0xC0) == 0x80) ++n;
        zeichen.emplace_back(givenUtf8.substr(i, n));
        i += n;
    }
    std::string altroman;
    for (const std::string& z : zeichen) {
        const std::string r = Utf8ToMacRoman(z);
        altroman += r.size() == 1 ? r : std::string("?");
    }
    auto gleich = [](char a, char b) { return std::tolower(UInt8(a)) == std::tolower(UInt8(b)); };
    std::size_t vorn = 0, hinten = 0;
    while (vorn < altroman.size() && vorn < macRoman.size() && gleich(altroman[vorn], macRoman[vorn])) ++vorn;
    while (hinten < altroman.size() - vorn && hinten < macRoman.size() - vorn &&
           gleich(altroman[altroman.size() - 1 - hinten], macRoman[macRoman.size() - 1 - hinten]))
        ++hinten;
    // A kept character: the given one where the field could not show it,
    // else the one typed (the user may have changed its case).
    auto behalten = [&](std::size_t alt, std::size_t neu) {
        return altroman[alt] == '?' && zeichen[alt] != "?" ? zeichen[alt] : MacRomanToUtf8(macRoman.substr(neu, 1));
    };
    std::vector<std::string> aus;
    aus.reserve(macRoman.size());
    for (std::size_t i = 0; i < vorn; ++i) aus.push_back(behalten(i, i));
    for (std::size_t i = vorn; i < macRoman.size() - hinten; ++i) aus.push_back(MacRomanToUtf8(macRoman.substr(i, 1)));
    for (std::size_t i = hinten; i > 0; --i) aus.push_back(behalten(altroman.size() - i, macRoman.size() - i));
    return aus;
}

std::string Utf8KeepingUnshown(std::string_view givenUtf8, std::string_view macRoman) {
    std::string aus;
    for (const std::string& z : Utf8KeptCharacters(givenUtf8, macRoman)) aus += z;
    return aus;
}

}  // namespace pv::text
