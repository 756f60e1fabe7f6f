/*
 * Lists the registered image filters by category, describes one as dictionary text and runs one on
 * a CGImage. Filters are found through the registry by their id, and the keys given out by
 * Builtinfilterdescription are the ones Builtinfilterapply matches its values against. Applying
 * turns the text values into Filterwert records, copies the pixels into a 32-bit GWorld, lets
 * PVApplyFilter change them in place and wraps the result in a new image. No state is kept here
 * between calls.
 */
#include "processing/filters/BuiltinFilterServices.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "processing/filters/BuiltinFilters.h"

namespace {

struct Filterkategorie {
    const char* kennung;
    SInt32 kategorie;
};

// A registered filter missing from this table gets category -1, so Builtinfilterlist does not show
// it under a regular category.
constexpr Filterkategorie kFilterkategorien[] = {
    {"PVColorInvert", 3},    {"PVSepiaTone", 3}, {"PVColorMonochrome", 3}, {"PVColorPosterize", 3},
    {"PVGaussianBlur", 1},   {"PVPixellate", 11}, {"PVVignetteEffect", 3},
};

// A number for the dictionary text: "1", "0.5", "2000".
std::string Dictzahl(double wert) {
    char puffer[64];
    std::snprintf(puffer, sizeof puffer, "%.10g", wert);
    return puffer;
}

// The text of a dictionary value: quoted when it holds anything but letters,
// digits, '.' and '-'.
std::string Dictwert(const std::string& wert) {
    // isalnum is undefined for negative char values, hence the cast for bytes beyond ASCII.
    for (char c : wert)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) return "\"" + wert + "\"";
    return wert;
}

}  // namespace

namespace pv::filters {

SInt32 Eingebautesfilterkategorie(const std::string& kennung) {
    for (const auto& k : kFilterkategorien)
        if (kennung == k.kennung) return k.kategorie;
    return -1;
}

// namen and lokal run in parallel: the id and the display name of one filter share an index.
void Builtinfilterlist(SInt32 kategorie, std::vector<std::string>& namen, std::vector<std::string>& lokal) {
    namen.clear();
    lokal.clear();
    for (const Eingebautesfilter& f : Eingebautefilter()) {
        if (Eingebautesfilterkategorie(f.kennung) != kategorie) continue;
        namen.emplace_back(f.kennung);
        lokal.emplace_back(f.name);
    }
}

bool Builtinfilterdescription(const std::string& kennung, std::vector<std::string>& schluessel,
                              std::string& beschreibung) {
    // Cleared before the lookup, so an unknown filter returns false with empty results.
    schluessel.clear();
    beschreibung.clear();
    const Eingebautesfilter* f = Eingebautesfiltersuchen(kennung.c_str());
    if (!f) return false;
    beschreibung = "{\n    CIAttributeFilterName = " + kennung + ";\n";
    beschreibung += "    CIAttributeFilterDisplayName = " + Dictwert(f->name) + ";\n";
    // The input image is added by hand as the first key; the filter's own parameters follow in
    // their registered order.
    schluessel.emplace_back("inputImage");
    beschreibung += "    inputImage = {CIAttributeClass = CIImage; };\n";
    for (const Filterparameterdef& p : f->parameter) {
        schluessel.emplace_back(p.schluessel);
        beschreibung += std::string("    ") + p.schluessel + " = {\n";
        switch (p.klasse) {
            case Filterklasse::zahl:
                beschreibung += "        CIAttributeClass = NSNumber;\n";
                beschreibung += "        CIAttributeDefault = " + Dictzahl(p.standard) + ";\n";
                break;
            case Filterklasse::vektor:
                beschreibung += "        CIAttributeClass = CIVector;\n";
                beschreibung += std::string("        CIAttributeDefault = \"") + (p.standardtext ? p.standardtext : "") +
                                "\";\n        CIAttributeType = CIAttributeTypePosition;\n";
                break;
            case Filterklasse::farbe:
                beschreibung += "        CIAttributeClass = CIColor;\n";
                beschreibung += std::string("        CIAttributeDefault = \"") + (p.standardtext ? p.standardtext : "") +
                                "\";\n";
                break;
        }
        beschreibung += "        CIAttributeDisplayName = " + Dictwert(p.anzeigename) + ";\n";
        // Slider limits are written only for a number with a real range; equal limits, such as 0
        // and 0, leave both lines out.
        if (p.klasse == Filterklasse::zahl && p.minimum < p.maximum) {
            beschreibung += "        CIAttributeSliderMax = " + Dictzahl(p.maximum) + ";\n";
            beschreibung += "        CIAttributeSliderMin = " + Dictzahl(p.minimum) + ";\n";
        }
        beschreibung += "    };\n";
    }
    beschreibung += "}";
    return true;
}

CGImageRef Builtinfilterapply(const std::string& kennung, CGImageRef eingabe,
                              const std::vector<std::pair<std::string, std::string>>& werte,
                              const std::vector<std::pair<std::string, CGImageRef>>& /*bilder*/) {
    const Eingebautesfilter* f = Eingebautesfiltersuchen(kennung.c_str());
    if (!f || !eingabe) return nullptr;
    const std::size_t breite = CGImageGetWidth(eingabe), hoehe = CGImageGetHeight(eingabe);
    // The Rect of the GWorld below holds 16-bit coordinates, so a width of 40000 would not fit.
    if (breite == 0 || hoehe == 0 || breite > 32767 || hoehe > 32767) return nullptr;

    std::vector<Filterwert> filterwerte;
    for (const auto& [schluessel, text] : werte) {
        Filterwert w;
        w.schluessel = schluessel;
        w.text = text;
        // A key the filter does not define stays a number and is passed on if its text parses as
        // one.
        Filterklasse klasse = Filterklasse::zahl;
        for (const Filterparameterdef& p : f->parameter)
            if (schluessel == p.schluessel) klasse = p.klasse;
        if (klasse == Filterklasse::zahl) {
            char* ende = nullptr;
            const double zahl = std::strtod(text.c_str(), &ende);
            // Text without a leading number, infinities and NaN are dropped, so the filter gets no
            // entry for that key; "12px" passes as 12.
            if (ende == text.c_str() || !std::isfinite(zahl)) continue;
            w.art = 0;
            // Numbers are handed over in hundredths: "0.5" becomes 50.
            w.zahl = zahl * 100.0;
        } else {
            // Vectors and colours keep their value in the text; art tells the two apart.
            w.art = klasse == Filterklasse::vektor ? 1 : 2;
        }
        filterwerte.push_back(std::move(w));
    }

    // The input's pixels, first byte skipped, then red, green and blue.
    const std::size_t zeile = breite * 4;
    std::vector<UInt8> pixel(zeile * hoehe, 0);
    // The colour space is needed again for the second context, so the early returns from here on
    // must release it.
    CGColorSpaceRef raum = CGColorSpaceCreateDeviceRGB();
    CGContextRef kontext =
        CGBitmapContextCreate(pixel.data(), breite, hoehe, 8, zeile, raum, kCGImageAlphaNoneSkipFirst);
    if (!kontext) {
        CGColorSpaceRelease(raum);
        return nullptr;
    }
    CGContextDrawImage(kontext, CGRectMake(0, 0, double(breite), double(hoehe)), eingabe);
    CGContextRelease(kontext);  // the drawing goes back into the pixels

    GWorldPtr welt = nullptr;
    const Rect rahmen{0, 0, SInt16(hoehe), SInt16(breite)};
    if (NewGWorld(&welt, 32, &rahmen, nullptr, nullptr, 0) != noErr || !welt) {
        CGColorSpaceRelease(raum);
        return nullptr;
    }
    // The base address holds while the pixels are locked, so both copies and the filter run before
    // UnlockPixels.
    PixMapHandle karte = GetGWorldPixMap(welt);
    LockPixels(karte);
    auto* basis = reinterpret_cast<UInt8*>(GetPixBaseAddr(karte));
    const std::size_t weltzeile = std::size_t(GetPixRowBytes(karte));
    // Copied row by row because a GWorld may pad its rows: a width of 3 needs 12 bytes, but
    // weltzeile can be larger.
    for (std::size_t y = 0; y < hoehe; ++y) std::memcpy(basis + y * weltzeile, pixel.data() + y * zeile, zeile);
    const OSErr status = PVApplyFilter(*f, welt, filterwerte, nullptr);
    if (status == noErr)
        for (std::size_t y = 0; y < hoehe; ++y) std::memcpy(pixel.data() + y * zeile, basis + y * weltzeile, zeile);
    // Released before the status is looked at, so a failing filter leaves no GWorld behind.
    UnlockPixels(karte);
    DisposeGWorld(welt);
    if (status != noErr) {
        CGColorSpaceRelease(raum);
        return nullptr;
    }
    // The first context is gone, so a new one is laid over the filtered pixels. It skips the first
    // byte as well, so the result carries no alpha.
    kontext = CGBitmapContextCreate(pixel.data(), breite, hoehe, 8, zeile, raum, kCGImageAlphaNoneSkipFirst);
    CGColorSpaceRelease(raum);
    if (!kontext) return nullptr;
    // The image is a snapshot of the context and outlives the pixel vector; the caller has to
    // release it.
    CGImageRef ausgabe = CGBitmapContextCreateImage(kontext);
    CGContextRelease(kontext);
    return ausgabe;
}

}  // namespace pv::filters
