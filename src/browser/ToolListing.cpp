// The metadata tool's tag listing cut into label and value lines (see
// ToolListing.h).
#include "browser/ToolListing.h"

#include <string_view>

namespace {

// At most 255 bytes of the text, not ending inside a UTF-8 character.
std::string_view Teil(std::string_view s) {
    if (s.size() > 255) {
        std::size_t n = 255;
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
        s = s.substr(0, n);
    }
    return s;
}

std::string_view Ohneblanks(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

namespace pv::browser {

std::vector<Werkzeugzeile> Werkzeuglistezerlegen(const char* daten, std::size_t laenge) {
    std::vector<Werkzeugzeile> zeilen;
    if (!daten) return zeilen;
    const std::string_view text(daten, laenge);
    std::size_t start = 0;
    while (start < text.size() && zeilen.size() < kWerkzeugzeilenmax) {
        std::size_t ende = text.find_first_of("\r\n", start);
        if (ende == std::string_view::npos) ende = text.size();
        const std::string_view zeile = text.substr(start, ende - start);
        start = ende + 1;
        if (zeile.empty()) continue;
        Werkzeugzeile z;
        const std::size_t doppelpunkt = zeile.find(':');
        // Cut first, then the blanks go: a cut may end in one.
        z.label = Str255(Ohneblanks(Teil(Ohneblanks(zeile.substr(0, doppelpunkt)))));
        if (doppelpunkt != std::string_view::npos) {
            z.wert = Str255(Teil(zeile.substr(doppelpunkt + 1)));
            z.hatwert = true;
        }
        zeilen.push_back(z);
    }
    return zeilen;
}

}  // namespace pv::browser
