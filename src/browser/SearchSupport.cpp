/*
 * Prepares names and extensions for searching and decides which files a search may list. Texts are
 * decoded from UTF-8, folded through Mac Roman to plain capitals and encoded again, and extensions
 * made this way are compared with the ignore lists. Those lists are global and have to be built
 * before the first check.
 */
#include "browser/SearchSupport.h"

#include <sys/stat.h>

#include <algorithm>

#include "foundation/SmallUtilities.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "prefs/SettingsRecords.h"

namespace {

// Preference strings of the three ignore lists.
constexpr SInt16 kSuchignore1 = 27, kSuchignore2 = 59, kSuchignore3 = 62;

// One code point of UTF-8 at `i`; -1 when the bytes there are no UTF-8.
long SuchCodepoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    // The lead byte tells how many bytes follow. 0xC0, 0xC1 and values from 0xF5 up start no valid
    // sequence. On failure `i` stays put, so the caller must step on itself.
    const int n = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    if (n < 0) return -1;
    // For é (C3 A9) this keeps 3, and the loop makes 3 << 6 | 0x29 = 0xE9.
    long c = b & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        if (i + k >= s.size()) return -1;
        const auto f = static_cast<unsigned char>(s[i + k]);
        if ((f & 0xC0) != 0x80) return -1;
        c = c << 6 | (f & 0x3F);
    }
    i += std::size_t(n) + 1;
    return c;
}

void SuchUtf16anhaengen(std::u16string& out, long c) {
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        // U+1F600 becomes the surrogate pair D83D DE00.
        out += char16_t(0xD800 + ((c - 0x10000) >> 10));
        out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
}

}  // namespace

namespace pv::browser::search {

void Ignorelistenbauen() {
    const Prefstrrec* strings = G_prefstrptr;
    Ignorelisteaufbauen(strings ? strings->str[kSuchignore1] : Str255(), G_ignorelistrec);
    Ignorelisteaufbauen(strings ? strings->str[kSuchignore2] : Str255(), G_ignorelist2rec);
    Ignorelisteaufbauen(strings ? strings->str[kSuchignore3] : Str255(), G_ignorelist3rec);
}

bool Inignoreliste(const Ignorelistrec& liste, std::string_view endung) {
    if (endung.empty()) return false;
    // The bound keeps a count beyond the array's size from reading past it.
    for (SInt32 i = 0; i < std::min(liste.anz, kIgnorelistMax); ++i)
        if (liste.wort[i].view() == endung) return true;
    return false;
}

std::string Grossohneakzent(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        long c = SuchCodepoint(utf8, i);
        UInt8 mac = 0;
        if (c < 0) {
            // Consumes exactly one byte, which keeps the loop moving through invalid input.
            mac = static_cast<UInt8>(utf8[i++]);
        } else if (!pv::text::UnicodeToMacRoman(char32_t(c), &mac)) {
            SuchUtf16anhaengen(out, c);
            continue;
        }
        char byte = static_cast<char>(mac);
        UppercaseStripDiacritics(&byte, 1, 0);
        out += pv::text::MacRomanToUnicode(static_cast<UInt8>(byte));
    }
    return pv::text::Utf16ToUtf8(out);
}

std::string Grossendung(std::string_view name) {
    const std::size_t punkt = name.rfind('.');
    if (punkt == std::string_view::npos) return std::string();
    return Grossohneakzent(name.substr(punkt + 1));
}

bool Endungerlaubt(std::string_view grossendung) {
    if (Inignoreliste(G_ignorelistrec, grossendung)) return false;
    // An empty list 3 restricts nothing; a filled one also hides files without an extension.
    if (G_ignorelist3rec.anz > 0 && !Inignoreliste(G_ignorelist3rec, grossendung)) return false;
    return true;
}

bool Ordnerbesuche::Betreten(const std::string& ordner) {
    struct stat st {};
    if (::stat(ordner.c_str(), &st) != 0) return false;
    // `second` is true only if the pair was not yet in the set.
    return besucht_.emplace(static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino))
        .second;
}

}  // namespace pv::browser::search
