// The HP-GL reader's inside: the state record of one reading, the command
// stream (commands, numbers, encoded polylines, the PCL and PJL wrapping)
// and the two passes over it, measuring and drawing. Hpglauspacken
// (VectorReaders.h) is the entry.
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"

struct Bildrec;
struct Prozentdialogrec;

namespace pv::hpgl {

inline constexpr SInt32 kHpglseiten = 100;        // page starts kept
inline constexpr SInt32 kHpglzahltext = 255;      // longest number text read
inline constexpr SInt32 kHpglmaxstifte = 32767;   // pens of an NP table
inline constexpr SInt32 kHpglrasterbreite = 65535;  // widest PCL raster row in pixels
inline constexpr double kPlottereinheit = 0.025;  // millimetres

constexpr UInt16 Hpglcode(char a, char b) { return UInt16(UInt8(a) << 8 | UInt8(b)); }

// One pen of an NP table: colour components 0 to 255 and the width of the
// pen one number higher (millimetres).
struct Stifttabelleneintrag {
    SInt16 rot = 0, gruen = 0, blau = 0;
    double breite = 0;
};

// A point of a polygon recorded in polygon mode (pixels).
struct Polygonpunkt {
    short h = 0, v = 0;
};

struct Hpglzustandrec {
    SInt32 datenlaenge = 0;
    SInt32 fortschrittsschwelle = 0;
    SInt32 fortschrittsbasis = 0;  // 0 measuring, 50 drawing
    UInt16 befehl = 0;             // first letter * 256 + second letter
    double stiftx = 0, stifty = 0;
    bool stiftunten = false;
    double minx = 0, maxx = 0, miny = 0, maxy = 0;  // extent, plotter units
    double transminx = 0, transminy = 0;
    double skalax = 0, skalay = 0;  // pixels per plotter unit
    SInt16 stiftversatzx = 0, stiftversatzy = 0;
    double scfaktorx = 1, scfaktory = 1;
    double p1x = 0, p1y = 0, p2x = 0, p2y = 0;
    SInt32 stiftanzahl = 1;
    bool stifttabellevorhanden = false;
    std::vector<Stifttabelleneintrag> stifttabelle;
    SInt16 aktuellerstift = 1;
    double labelrichtung = 0;
    double labelbreite = 0, labelhoehe = 0;  // millimetres
    SInt16 labelursprung = 1;
    bool absolut = true;
    UInt8 labelende = 3;
    SInt16 orientierung = 0;
    double stiftbreiten[8] = {0};
    SInt16 farbanzahl = 0;
    SInt32 parameteranfang = 0, parameterende = 0;
    bool subpolygonstartoffen = false;
    bool polygonmodus = false;
    RgnHandle polygonregion = nullptr;
    bool subpolygonmodus = false;
    RgnHandle subpolygonregion = nullptr;
    short polygonstartx = 0, polygonstarty = 0;
    std::vector<std::vector<Polygonpunkt>> polygonumrisse;  // for EP
    SInt32 zeichensatz = 277;
    SInt16 primaerbits[3] = {0, 0, 0};
    SInt32 rasterbreite = 0;
    SInt32 kompression = -1;
    SInt32 rasteraufloesung = 0;
    SInt32 rasterx = 0, rastery = 0;
    SInt32 rasterzeilen = 0;
    SInt32 rasterzeilenlaenge = 0;  // bytes of the rows collected
    SInt16 rastertiefe = 0;         // depth of the rows collected
    std::vector<UInt8> rasterdaten;
    bool vermessen = false;
    Prozentdialogrec* prozent = nullptr;
    SInt32 seitenanzahl = 0;
    SInt32 seitenanfaenge[kHpglseiten] = {0};
    Bildrec* bild = nullptr;
    // Settings of this reading.
    Hpglsettings einstellungen{};
    bool ipscerlaubt = false;
    bool scgesetzt = false;
    double scursprungx = 0, scursprungy = 0;  // SC's lower left user point (at P1)  // an SC command with parameters was met (the plot sets up its own scaling)
    SInt16 orientierungseinstellung = 0;  // "open hpgl orientation"
    // Drawing pass: the image's frame and the clip rectangle of IW.
    SInt32 bildbreite = 0, bildhoehe = 0;
    GWorldPtr ziel = nullptr;
    GrafPtr messport = nullptr;  // measuring pass: a port without pixels for label widths
};

// Pixels per inch of the settings' pixel size.
double Hpglpixelproinch(const Hpglzustandrec& z);

// The command stream.
void Hpglbefehllesen(Hpglzustandrec& z, const UInt8* d, SInt32& pos, bool fortschritt, bool& abgebrochen);
double Hpglzahllesen(Hpglzustandrec& z, const UInt8* d, bool& gefunden);
SInt32 Pezahllesen(const UInt8* d, SInt32 laenge, SInt32& pos, bool basis64);
// True when the parameters of the current command start (after
// separators) with "PU" or "PD"; the letters are consumed and `unten` says
// which.
bool Hpgleingebettet(Hpglzustandrec& z, const UInt8* d, bool& unten);
// Whether the code is one of the commands of the table.
bool Hpglbefehlbekannt(UInt16 code, bool vermessen);

// Raster rows and the end of a raster (PCL escapes), both passes.
void Hpglrasterzeile(Hpglzustandrec& z, const UInt8* d, SInt32 anfang, SInt32 anzahl);
void Hpglrasterende(Hpglzustandrec& z);

// The passes. False from the measuring pass when the data is not HP-GL.
bool Hpglvermessen(Hpglzustandrec& z, const UInt8* d, SInt32& pos, bool& abgebrochen);
void Hpglzeichnen(Hpglzustandrec& z, const UInt8* d, SInt32& pos, bool& abgebrochen, SInt32 seite);

}  // namespace pv::hpgl
