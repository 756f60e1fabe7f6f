// Fuzz target for the header and footer templates of contact sheets (long
// strings of the settings, which a settings file from elsewhere can hold):
// every placeholder is expanded, with any offset after "&page" and
// "&counter", into at most 255 bytes, and a template without "&" comes out
// as it went in.

#include <algorithm>
#include <string>

#include "printing/CatalogueSheets.h"
#include "targets/Check.h"
#include "targets/Targets.h"

int PvFuzzSheetTemplate(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 255));
    pv::katalog::Katalogzustand z;
    Str255 aus;
    pv::katalog::Platzhalterersetzen(z, Str255(text), aus, 3, -1, 2147483647);
    pv::fuzz::Check(aus.length() <= 255);
    if (text.find('&') == std::string::npos) pv::fuzz::Check(std::string(aus.view()) == text);
    return 0;
}
