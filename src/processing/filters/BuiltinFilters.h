// The built-in image filters: a registry of named filters with typed
// parameters (numbers with a slider range, positions, colours), each
// rendering into 32-bit pixels. They stand where a system filter library
// would: the filter dialog (processing/CoreFilters.h) builds its rows from
// the parameters and hands the values to `PVApplyFilter`.
//
// Positions follow the image-library convention of the origin at the
// bottom-left corner; the dialog converts from the image's top-left
// coordinates.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Filtereintrag;

enum class Filterklasse { zahl, vektor, farbe };

// One parameter: its key, class, shown name, default (for numbers), slider
// range (equal ends: no slider and no limit) and default text (vectors and
// colours, in the forms "[x y]" and "(r g b 1)").
struct Filterparameterdef {
    const char* schluessel;
    Filterklasse klasse;
    const char* anzeigename;
    double standard;
    double minimum, maximum;
    const char* standardtext;
};

// A value handed to a filter (`PrvFilterParamValue`): kind 0 a number in
// hundredths, 1 a vector text, 2 a colour text.
struct Filterwert {
    std::string schluessel;
    SInt32 art = 0;
    double zahl = 0;
    std::string text;
};

struct Eingebautesfilter {
    const char* kennung;     // identifier, as kept in a filter-list entry
    const char* name;        // the name shown
    const char* beschreibung;
    std::vector<Filterparameterdef> parameter;
};

// Every built-in filter, in menu order.
const std::vector<Eingebautesfilter>& Eingebautefilter();
// The filter of that identifier; nil when there is none.
const Eingebautesfilter* Eingebautesfiltersuchen(const char* kennung);
// A filter-list entry for the filter (Core Image flag set, the name and the
// identifier filled).
void Eingebautesfiltereintrag(const Eingebautesfilter& filter, Filtereintrag& eintrag);

// Renders the filter with the values into the 32-bit pixels in place; where
// `maske` (one byte per pixel of the buffer, not 0 = inside) is given only
// the pixels inside change. Byte 0 of every pixel (alpha or padding) stays.
// Values missing or of another form take the filter's defaults. paramErr for
// a buffer that is not 32-bit or an unknown filter, memFullErr.
OSErr PVApplyFilter(const Eingebautesfilter& filter, GWorldPtr pixel, const std::vector<Filterwert>& werte,
                    const std::vector<UInt8>* maske);

// The colour texts: "(r g b 1)" with fractions of 1 to three decimals, and
// back: up to three numbers (digits and '.') of the text, each x 255
// rounded; false when the text holds no number.
std::string Corefarbtext(const RGBColor& farbe);
bool Corefarbelesen(const std::string& text, RGBColor& farbe);
