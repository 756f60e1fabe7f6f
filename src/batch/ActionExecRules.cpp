// The pure rules of the action execution: halves of an excess, the factors
// of the scaling kinds, the target-name changes and the condition test.
#include <algorithm>
#include <cmath>

#include "batch/ActionExecution.h"
#include "foundation/Aliases.h"
#include "foundation/FileNames.h"

namespace pv::batch::detail {

namespace {

// A side scaled by a factor, rounded to the nearest pixel, halves away from
// zero (as the scaling does).
double Seite(SInt32 seite, double faktor) { return std::round(double(seite) * faktor); }

bool Endlichpositiv(double v) { return std::isfinite(v) && v > 0.0; }

// Keeping proportions: both factors become that of the width or the height.
void Gleichsetzen(bool proportional, bool nachbreite, double& fx, double& fy) {
    if (!proportional) return;
    if (nachbreite)
        fy = fx;
    else
        fx = fy;
}

// Cuts the name to at most `platz` bytes, never inside a character of a
// name held as UTF-8 (a long name that Mac Roman cannot hold): a character
// whose bytes would be cut goes whole. (A Mac Roman name may lose a few
// characters more than it must.)
void Kuerzen(Str255& name, int platz) {
    if (name.length() <= platz) return;
    while (platz > 0 && (name[platz + 1] & 0xC0) == 0x80) --platz;
    name.setLength(platz);
}

}  // namespace

void Haelften(SInt32 menge, SInt32& erste, SInt32& zweite) {
    erste = menge / 2;
    zweite = menge - erste;
}

bool Boxfaktoren(SInt32 breite, SInt32 hoehe, SInt32 boxbreite, SInt32 boxhoehe, bool proportional,
                 bool vergroessern, bool ausrichten, double& fx, double& fy, bool& skalieren) {
    fx = fy = 1.0;
    skalieren = false;
    if (breite < 1 || hoehe < 1 || boxbreite < 1 || boxhoehe < 1) return false;
    // The box turned to the image's orientation: an upright image gets an
    // upright box.
    if (ausrichten && hoehe > breite && boxbreite > boxhoehe) std::swap(boxbreite, boxhoehe);
    const double rx = double(boxbreite) / double(breite);
    const double ry = double(boxhoehe) / double(hoehe);
    if (!vergroessern) {
        if (breite <= boxbreite && hoehe <= boxhoehe) return true;  // fits: left alone
        if (proportional) {
            fx = fy = std::min(rx, ry);
        } else {
            fx = double(std::min(boxbreite, breite)) / double(breite);
            fy = double(std::min(boxhoehe, hoehe)) / double(hoehe);
        }
    } else if (proportional) {
        // The image fills the box as far as its proportions allow: the
        // smaller ratio keeps both sides inside the box.
        fx = fy = std::min(rx, ry);
    } else {
        fx = rx;
        fy = ry;
    }
    skalieren = true;
    return true;
}

bool Skalierfaktoren(const Aktionrec* aktion, SInt32 breite, SInt32 hoehe, double aufloesung, double& fx, double& fy) {
    fx = fy = 1.0;
    if (breite < 1 || hoehe < 1) return false;
    if (!Endlichpositiv(aufloesung)) aufloesung = 72.0;
    const SInt16 einheit = aktion->Zahl[5];
    const double x = Fixalsreal(aktion->Reell[0]);
    const double y = Fixalsreal(aktion->Reell[1]);
    const bool proportional = aktion->Ganz[16] == 1;
    const bool nachbreite = aktion->Ganz[17] == 1;
    if (einheit == 0) {
        fx = x;
        fy = y;
        Gleichsetzen(proportional, nachbreite, fx, fy);
    } else {
        double proeinheit = 1.0;  // pixels per unit
        switch (einheit) {
            case 1: proeinheit = 1.0; break;
            case 2: proeinheit = aufloesung; break;
            case 3: proeinheit = aufloesung / 2.54; break;
            default: return false;
        }
        fx = x * proeinheit / double(breite);
        fy = y * proeinheit / double(hoehe);
        Gleichsetzen(proportional, nachbreite, fx, fy);
    }
    return Endlichpositiv(fx) && Endlichpositiv(fy);
}

bool Skaliertegroessegueltig(SInt32 breite, SInt32 hoehe, double fx, double fy) {
    if (!Endlichpositiv(fx) || !Endlichpositiv(fy)) return false;
    const double b = Seite(breite, fx), h = Seite(hoehe, fy);
    return b >= 1.0 && h >= 1.0 && b <= kAktionmaxseite && h <= kAktionmaxseite;
}

void Zielnametextergaenzen(Str255& name, const Str255& text, bool davor) {
    if (text.empty()) return;
    Str255 stamm = name, endung;
    Nameextensionsplitten(stamm, endung);
    Str255 neu;
    if (davor) {
        neu = text;
        neu.append(stamm);
    } else {
        neu = stamm;
        neu.append(text);
    }
    if (!endung.empty()) {
        // The extension stays last, even when the name must be shortened
        // for it.
        Kuerzen(neu, 255 - 1 - endung.length());
        neu.append('.');
        neu.append(endung);
    }
    name = neu;
}

void Zielnameendungsetzen(Str255& name, const Str255& endung) {
    const int laenge = name.length();
    for (int i = laenge; i > laenge - 5 && i > 1; --i) {
        if (name[i] == '.') {
            name.setLength(i - 1);
            break;
        }
    }
    if (!endung.empty()) {
        Kuerzen(name, 255 - 1 - endung.length());
        name.append('.');
        name.append(endung);
    }
}

bool Bedingungerfuellt(const Aktionrec* aktion, SInt32 breite, SInt32 hoehe, SInt32 tiefe, const FSSpec& quelle) {
    const auto zwischen = [](SInt32 v, SInt32 unten, SInt32 oben) { return v >= unten && v <= oben; };
    if (aktion->Zahl[4] != 0 && !zwischen(tiefe, aktion->Ganz[40], aktion->Ganz[41]))
        return false;
    if (aktion->Wahl[2] != 0 && !zwischen(breite, aktion->Ganz[42], aktion->Ganz[43]))
        return false;
    if (aktion->Ganz[15] != 0 && !zwischen(hoehe, aktion->Ganz[44], aktion->Ganz[45]))
        return false;
    if (aktion->Ganz[46] != 0) {
        const bool hochformat = aktion->Ganz[47] != 0;
        if (hochformat ? hoehe < breite : breite < hoehe) return false;
    }
    if (aktion->Merkbyte() != 0) {
        SInt32 daten = 0, resourcen = 0;
        if (Getfilesizes(quelle, daten, resourcen) == noErr) {
            const SInt64 kilobytes = (SInt64(daten) + SInt64(resourcen)) / 1024;
            const SInt64 grenze = aktion->Ganz[49];
            if (aktion->Ganz[48] == 0 ? kilobytes < grenze : kilobytes > grenze) return false;
        }
    }
    return true;
}

}  // namespace pv::batch::detail
