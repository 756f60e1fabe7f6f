// Text encodings of IPTC-IIM values: Windows Latin-1 read from older files,
// Mac Roman or Windows Latin-1 written when the export conversion asks.
#include <string>
#include <string_view>

#include "metadata/Iptc.h"
#include "platform/text/TextEncoding.h"

namespace {

// Windows Latin-1 0x80..0x9F; the five unassigned bytes keep their C1 code.
constexpr char16_t kWindows80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void Utf8anhaengen(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

// Decodes strict UTF-8 (no overlong forms, no surrogates); false when the
// bytes are not valid UTF-8.
bool Utf8dekodieren(std::string_view s, std::u32string& out) {
    out.clear();
    for (std::size_t i = 0; i < s.size();) {
        const UInt8 b = UInt8(s[i]);
        SInt32 folge = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            folge = 1, c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            folge = 2, c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            folge = 3, c = b & 0x07;
        } else {
            return false;
        }
        if (folge > 0 && i + std::size_t(folge) >= s.size()) return false;
        for (SInt32 k = 1; k <= folge; ++k) {
            const UInt8 f = UInt8(s[i + std::size_t(k)]);
            if ((f & 0xC0) != 0x80) return false;
            c = (c << 6) | (f & 0x3F);
        }
        if ((folge == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (folge == 3 && (c < 0x10000 || c > 0x10FFFF)))
            return false;
        out += c;
        i += std::size_t(folge) + 1;
    }
    return true;
}

bool Latin1kodieren(char32_t c, char& byte) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        byte = char(c);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (kWindows80[i] == c) {
            byte = char(0x80 + i);
            return true;
        }
    return false;
}

}  // namespace

namespace pv::iptc::detail {

std::string Latin1zuutf8(std::string_view latin1) {
    std::string out;
    for (char ch : latin1) {
        const UInt8 b = UInt8(ch);
        if (b == 0) break;
        Utf8anhaengen(out, b >= 0x80 && b < 0xA0 ? char32_t(kWindows80[b - 0x80]) : char32_t(b));
    }
    return out;
}

std::string Utf8zuziel(std::string_view utf8, bool macroman) {
    std::u32string zeichen;
    if (!Utf8dekodieren(utf8, zeichen)) return std::string(utf8);
    std::string out;
    for (char32_t c : zeichen) {
        char byte = 0;
        if (macroman) {
            UInt8 b = 0;
            if (!pv::text::UnicodeToMacRoman(c, &b)) return {};
            byte = char(b);
        } else if (!Latin1kodieren(c, byte)) {
            return {};
        }
        if (byte == 0) break;  // the written value ends at its first zero byte
        out += byte;
    }
    return out;
}

}  // namespace pv::iptc::detail
