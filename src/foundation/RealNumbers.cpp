/*
 * Turns dialog text into numbers and back, and converts lengths between inches and centimetres.
 * The dialog routines wrap one parser and one formatter with fetching or setting the item's text.
 * Centimetres apply only when the parameters exist and Metricnumbers is not 0; otherwise inches
 * do.
 */
#include "foundation/RealNumbers.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "prefs/Parameterrec.h"

namespace {
constexpr SInt16 kUnitCentimetres = 258;
constexpr SInt16 kUnitInches = 259;
bool Metric() { return G_origingParameterPtr && G_origingParameterPtr->Metricnumbers != 0; }
}  // namespace

double Stringinextended(const Str255& s) {
    if (s.empty() || s == "-") return 0.0;
    std::string plain;
    // "12,5 cm" is reduced to "12.5". Since d counts as an exponent mark, "2,5 dm" becomes "2.5e",
    // which strtod still reads as 2.5.
    for (char c : s.view()) {
        if (c == ',' || c == '.')
            plain += '.';
        else if (c == 'd' || c == 'D' || c == 'e' || c == 'E')
            plain += 'e';
        else if (c == '-' || (c >= '0' && c <= '9'))
            plain += c;
    }
    // strtod takes the longest valid prefix, as the decimal conversion does.
    return std::strtod(plain.c_str(), nullptr);
}

void Extendedinstring(double x, SInt16 decimals, Str255& s, bool systemSeparator) {
    const int digits = decimals < 0 ? 0 : (decimals > 60 ? 60 : decimals);
    // The largest double has 309 digits before the point; with sign, point and 60 decimals that
    // makes 371 characters, so the buffer suffices.
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, "%.*f", digits, x);
    std::string text(buffer, n > 0 ? std::min<std::size_t>(std::size_t(n), sizeof buffer - 1) : 0);
    if (systemSeparator) {
        const char separator = Nachkommatrennzeichen();
        for (char& c : text)
            if (c == '.') c = separator;
    }
    // A Str255 holds at most 255 characters, so longer text is cut.
    s.assign(std::string_view(text).substr(0, 255));
}

double Cminzollumrechnen(double x) { return x / 2.54; }
double Zollincmumrechnen(double x) { return x * 2.54; }
double Incmholen(double x) { return Metric() ? x : Zollincmumrechnen(x); }

void Extendedmiteinheit(double x, SInt16 decimals, bool withUnit, Str255& s) {
    Extendedinstring(x, decimals, s, true);
    if (!withUnit) return;
    Str255 unit;
    Stringholen(Metric() ? kUnitCentimetres : kUnitInches, unit);
    s.append(' ');
    s.append(unit);
}

void Setzeitemtextausextended(DialogRef dialog, SInt16 item, double x, SInt16 decimals, bool withUnit) {
    Str255 s;
    Extendedmiteinheit(x, decimals, withUnit, s);
    ItemTextSetzen(dialog, item, s);
}

double Holeitemtextalsextended(DialogRef dialog, SInt16 item) {
    Str255 s;
    Itemtextholen(dialog, item, s);
    return Stringinextended(s);
}
