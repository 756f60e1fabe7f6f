// The metadata tool's tag listing cut into label and value lines (see
// ToolListing.h).
#include "browser/ToolListing.h"

#include <string_view>

namespace {

// At most 255 bytes of the text, not ending inside a UTF-8 character.
Str255 Teil(std::string_view s) {
    if (s.size() > 255) {
        std::size_t n = 255;
        while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
        s = s.substr(0, n);
    }
    return Str255(s);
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
        std::string_view label = zeile.substr(0, doppelpunkt);
        while (!label.empty() && (label.back() == ' ' || label.back() == '\t')) label.remove_suffix(1);
        z.label = Teil(label);
        if (doppelpunkt != std::string_view::npos) {
            z.wert = Teil(zeile.substr(doppelpunkt + 1));
            z.hatwert = true;
        }
        zeilen.push_back(z);
    }
    return zeilen;
}

}  // namespace pv::browser
