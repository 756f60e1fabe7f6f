// Catalog texts: page file names and the escaping of names and captions in
// the HTML of web catalogs.
#include <algorithm>
#include <array>
#include <string>

#include "batch/Catalogs.h"
#include "foundation/Messages.h"
#include "foundation/Strings.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"

// Forms page file names and escapes text for web catalogs, and holds the session settings shared
// with the other catalog code. Htmltext decodes its input one character at a time and looks each
// up in a replacement table built once, while the URL functions work byte by byte without that
// table. Seitenname does the naming in UTF-8, and Katalogseitenname wraps it for Mac Roman
// strings, adding the digit count and offset from the settings.
SInt32 G_katalogthumbrahmen = 0;
RGBColor G_katalogthumbrahmenfarbe{0, 0, 0};
SInt32 G_katalogpraefixseiten = 0;
// Einstellungenbegrenzen keeps this within 0 to 255.
SInt32 G_katalogpraefixlaenge = 0;

namespace {

constexpr SInt16 kEntitaetenliste = 8303;
constexpr SInt16 kEntitaetenanzahl = 61;

// The replacements of string list 8303 by their Mac Roman character; the
// five characters HTML needs escaped always have one, also when the list
// lacks them.
const std::array<std::string, 256>& Entitaeten() {
    // Built on the first call and then kept, so later changes to the string list have no effect.
    static const std::array<std::string, 256> tabelle = [] {
        std::array<std::string, 256> t;
        for (SInt16 i = 1; i <= kEntitaetenanzahl; ++i) {
            Str255 s;
            PVGetIndString(s, kEntitaetenliste, i);
            // The first byte of an entry is the character and the rest its replacement. Entries
            // without a replacement are skipped, and of two for the same character the later wins.
            if (s.length() >= 2) t[static_cast<UInt8>(s.view()[0])] = std::string(s.view().substr(1));
        }
        const std::pair<char, const char*> pflicht[] = {
            {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'"', "&quot;"}, {'\'', "&#39;"}};
        for (const auto& [c, e] : pflicht)
            if (t[static_cast<UInt8>(c)].empty()) t[static_cast<UInt8>(c)] = e;
        return t;
    }();
    return tabelle;
}

// The next code point of UTF-8 text; a byte that starts no valid sequence
// stands for its Mac Roman character.
char32_t Naechsteszeichen(std::string_view s, std::size_t& i) {
    // The index must lie inside the text. It moves on by at least one byte, which guarantees that
    // the caller's loop ends.
    const auto b = static_cast<UInt8>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    // The number of continuation bytes, told by the lead byte. C0, C1 and values from F5 up get 0
    // because no valid sequence starts with them.
    const std::size_t n = b >= 0xF0 && b < 0xF5 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
    if (n == 0 || i + n >= s.size()) {
        ++i;
        return pv::text::MacRomanToUnicode(b);
    }
    // The mask keeps the payload bits of the lead byte: 1F, 0F or 07 for one, two or three
    // following bytes. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    char32_t c = b & (0x3F >> n);
    for (std::size_t k = 1; k <= n; ++k) {
        const auto f = static_cast<UInt8>(s[i + k]);
        if ((f & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is decoded
            // afresh.
            ++i;
            return pv::text::MacRomanToUnicode(b);
        }
        c = (c << 6) | (f & 0x3F);
    }
    i += n + 1;
    return c;
}

}  // namespace

namespace pv::catalog {

// Escapes bytes, not characters: an é in UTF-8 becomes %C3%A9. The slash stays, so relative paths
// keep their structure, but a colon or percent sign is escaped; a full address or already escaped
// text must not be passed in.
std::string Urlmaskiert(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string aus;
    aus.reserve(utf8.size());
    for (const char c : utf8) {
        // The unsigned value is needed for the shift below, as a plain char may be negative and
        // would index before the table.
        const auto b = static_cast<UInt8>(c);
        const bool frei = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
                          b == '.' || b == '_' || b == '~' || b == '/';
        if (frei) {
            aus += c;
        } else {
            aus += '%';
            aus += kHex[b >> 4];
            aus += kHex[b & 15];
        }
    }
    return aus;
}

std::string Htmltext(std::string_view utf8) {
    const auto& tabelle = Entitaeten();
    std::string aus;
    aus.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = Naechsteszeichen(utf8, i);
        if (c < 0x80) {
            const std::string& e = tabelle[c];
            if (!e.empty()) aus += e;
            else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') aus += '?';  // no control characters in HTML
            else if (c == 0x7F) aus += '?';
            else aus += char(c);
            continue;
        }
        UInt8 roman = 0;
        // The list's replacement has priority; other characters become a decimal reference, as é
        // does with &#233; when the list has none.
        if (pv::text::UnicodeToMacRoman(c, &roman) && !tabelle[roman].empty()) {
            // Surrogates and values above 10FFFF can come out of the decoder, which checks only
            // the byte pattern, so they are caught in the next branch.
            aus += tabelle[roman];
        } else if (c < 0xA0 || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
            aus += '?';
        } else {
            aus += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
        }
    }
    return aus;
}

// Changes nothing but spaces, so existing escapes survive: "a b%20c" becomes "a%20b%20c".
std::string Leerzeichenmaskiert(std::string_view text) {
    std::string aus;
    for (const char c : text) {
        if (c == ' ') aus += "%20";
        else aus += c;
    }
    return aus;
}

std::string Seitenname(std::string_view basis, SInt32 seite, SInt32 anzahl, SInt16 art, SInt32 stellen,
                       SInt32 versatz) {
    // 1. Only an extension of letters and digits counts.
    std::string name(basis), endung;
    // A leading or final dot starts no extension, so ".html" and "page." stay whole and the number
    // goes at their end.
    const std::size_t punkt = name.rfind('.');
    if (punkt != std::string::npos && punkt > 0 && punkt + 1 < name.size() &&
        std::all_of(name.begin() + std::ptrdiff_t(punkt) + 1, name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        })) {
        endung = name.substr(punkt + 1);
        name.resize(punkt);
    }
    std::string nummer;
    if (art == 1) {
        // 2.
        if (anzahl > 1) {
            // Kind 1 numbers the first page too, unless it is the only one. Page 3 of 12 with
            // three digits and offset 0 turns "index.html" into "index003.html". The sum is formed
            // in 64 bits so that it cannot overflow.
            nummer = std::to_string(SInt64(seite) + versatz);
            const SInt32 breite = std::min<SInt32>(stellen, 10);
            while (SInt32(nummer.size()) < breite) nummer.insert(0, 1, '0');
        }
    } else if (seite > 1) {
        // 3.
        nummer = std::to_string(seite);
        // Here page 1 keeps the bare name and the width follows the page count: page 2 is "index2"
        // of 9, "index02" of 12 and "index002" of 100 pages.
        const std::size_t breite = anzahl > 99 ? 3 : anzahl > 9 ? 2 : 1;
        while (nummer.size() < breite) nummer.insert(0, 1, '0');
    }
    std::string ergebnis = name + nummer;
    // 4.
    if (!endung.empty()) ergebnis += "." + endung;
    // 5.
    if (art == 0) {
        // The number and extension are already joined, so they count towards the 255 bytes that a
        // Str255 holds.
        Str255 s(pv::text::Utf8ToMacRoman(ergebnis).substr(0, 255));
        In7bitasciiwandeln(s, 255, false, false);
        ergebnis = std::string(s.view());
    }
    return ergebnis;
}

}  // namespace pv::catalog

void Katalogseitenname(Str255& result, const Str255& base, SInt32 page, SInt32 count, SInt16 kind) {
    const Parameterrec* p = G_origingParameterPtr;
    const std::string basis = pv::text::MacRomanToUtf8(base.view());
    // Without a settings record digits and offset are 0, which means no padding and no shift; both
    // matter only for kind 1.
    const std::string name = pv::catalog::Seitenname(basis, page, count, kind, p ? p->Catalogindexdigits : 0,
                                                     p ? p->Catalogindexoffset : 0);
    result.assign(pv::text::Utf8ToMacRoman(name).substr(0, 255));
}
