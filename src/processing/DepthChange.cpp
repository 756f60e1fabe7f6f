#include "processing/DepthChange.h"
#include "processing/PixelAccess.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "bridges/PrvBundle.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Geometry.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/OptimalPalette.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Prvgrafik.h"
#include "foundation/Utilities.h"
#include "foundation/UpperCalls.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/ui/Controls.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/AlphaChannel.h"
#include "processing/NeuQuant.h"
#include "processing/Octree.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "processing/ColourMode.h"

using pv::bridges::GWorldLock;
using pv::processing::detail::Grauwert;

namespace {

using pv::processing::detail::Indexlesen;
using pv::processing::detail::Indexschreiben;
using pv::processing::detail::Pixel;

constexpr SInt32 kHistogrammbits = 6;                          // bits per component of the colour histogram
constexpr SInt32 kHistogrammbytes = 4 << (3 * kHistogrammbits); // 262,144 counters of 32 bits
constexpr SInt16 kDepthChangeMauswarten = 4;                              // the busy cursor
constexpr SInt32 kNeuquantabtastung = 10;                      // sampling factor of the NeuQuant palette

bool Indextiefe(SInt32 tiefe) { return tiefe == 1 || tiefe == 2 || tiefe == 4 || tiefe == 8; }

// ---- Pixel access of a locked buffer

inline UInt32 Rgbwort(UInt32 r, UInt32 g, UInt32 b) { return (r << 16) | (g << 8) | b; }
inline UInt32 Rgbwort(const RGBColor& c) { return Rgbwort(c.red >> 8, c.green >> 8, c.blue >> 8); }
inline int Rot(UInt32 c) { return int((c >> 16) & 0xFF); }
inline int Gruen(UInt32 c) { return int((c >> 8) & 0xFF); }
inline int Blau(UInt32 c) { return int(c & 0xFF); }

// A 5-bit component widened to 8 bits.
inline UInt32 Fuenfnachacht(UInt32 v) { return (v << 3) | (v >> 2); }

// The colours (0x00RRGGBB) of the entries of an indexed buffer's own colour
// table; entries the table does not have are black.
std::array<UInt32, 256> Tabellenfarben(GWorldPtr gw) {
    std::array<UInt32, 256> farben{};
    PixMapHandle pm = GetGWorldPixMap(gw);
    CTabHandle tab = (pm && *pm) ? (*pm)->pmTable : nullptr;
    if (!tab || !*tab) return farben;
    const Size bytes = GetHandleSize(reinterpret_cast<Handle>(tab));
    const SInt32 platz = bytes >= 8 ? SInt32((bytes - 8) / 8) : 0;
    const SInt32 anzahl = std::min<SInt32>({SInt32((*tab)->ctSize) + 1, platz, 256});
    for (SInt32 i = 0; i < anzahl; ++i) farben[std::size_t(i)] = Rgbwort((*tab)->ctTable[i].rgb);
    return farben;
}

// The colours of row y as 0x00RRGGBB words.
void Zeilenfarben(const Pixel& p, SInt32 y, const std::array<UInt32, 256>& tabelle, UInt32* aus) {
    const UInt8* z = p.Zeile(y);
    switch (p.tiefe) {
        case 32:
            for (SInt32 x = 0; x < p.breite; ++x) {
                const UInt8* q = z + 4 * std::size_t(x);
                aus[x] = Rgbwort(q[1], q[2], q[3]);
            }
            break;
        case 16:
            for (SInt32 x = 0; x < p.breite; ++x) {
                const UInt32 v = (UInt32(z[2 * x]) << 8) | z[2 * x + 1];
                aus[x] = Rgbwort(Fuenfnachacht((v >> 10) & 31), Fuenfnachacht((v >> 5) & 31), Fuenfnachacht(v & 31));
            }
            break;
        default:
            for (SInt32 x = 0; x < p.breite; ++x) aus[x] = tabelle[Indexlesen(z, p.tiefe, x)];
            break;
    }
}

void Fortschrittzeile(Prozentdialogrec* fortschritt, SInt32 y, SInt32 hoehe) {
    if (fortschritt && hoehe > 1 && (y & 15) == 0) ProzentZahlSetzen(fortschritt, 100 * y / (hoehe - 1));
}

// ---- Nearest colours

// True when the first `anzahl` entries are all grey (equal high bytes).
bool Grauepalette(const RGBColor* palette, SInt32 anzahl) {
    for (SInt32 i = 0; i < anzahl; ++i) {
        const RGBColor& c = palette[i];
        if ((c.red >> 8) != (c.green >> 8) || (c.red >> 8) != (c.blue >> 8)) return false;
    }
    return true;
}

// Nearest entry of a palette by the squared distance of the 8-bit
// components; of equally near entries the first. Colours of the palette
// itself always find their own (first) entry. For the error diffusion the
// search is cached per cell of 5 bits per component (nearest to the cell's
// centre), which is exact enough once the error is carried on.
class Farbsuche {
public:
    Farbsuche(const RGBColor* palette, SInt32 anzahl) : anzahl_(std::max<SInt32>(1, anzahl)) {
        for (SInt32 i = 0; i < anzahl_; ++i) {
            farben_[std::size_t(i)] = Rgbwort(palette[i]);
            exakt_.emplace(farben_[std::size_t(i)], UInt8(i));  // the first entry of a colour wins
        }
        zellen_.assign(std::size_t(1) << 15, -1);
    }
    UInt32 Farbe(UInt32 index) const { return farben_[index & 0xFF]; }
    UInt8 Gerastert(UInt32 c) {
        const auto it = exakt_.find(c);
        if (it != exakt_.end()) return it->second;
        const std::size_t zelle = ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x1F);
        SInt16& z = zellen_[zelle];
        if (z < 0) z = SInt16(Naechster((Rot(c) & 0xF8) | 4, (Gruen(c) & 0xF8) | 4, (Blau(c) & 0xF8) | 4));
        return UInt8(z);
    }

private:
    int Naechster(int r, int g, int b) const {
        long bester = -1;
        int index = 0;
        for (SInt32 i = 0; i < anzahl_; ++i) {
            const UInt32 f = farben_[std::size_t(i)];
            const long dr = Rot(f) - r, dg = Gruen(f) - g, db = Blau(f) - b;
            const long d = dr * dr + dg * dg + db * db;
            if (bester < 0 || d < bester) {
                bester = d;
                index = int(i);
            }
        }
        return index;
    }

    SInt32 anzahl_;
    std::array<UInt32, 256> farben_{};
    std::unordered_map<UInt32, UInt8> exakt_;
    std::vector<SInt16> zellen_;
};

// Nearest entry of a grey palette to each grey level (of equally near
// entries the first).
std::array<UInt8, 256> Grautabelle(const RGBColor* palette, SInt32 anzahl) {
    std::array<UInt8, 256> tabelle{};
    for (int g = 0; g < 256; ++g) {
        int bester = 1 << 20, index = 0;
        for (SInt32 i = 0; i < anzahl; ++i) {
            const int d = std::abs(int(palette[i].red >> 8) - g);
            if (d < bester) {
                bester = d;
                index = int(i);
            }
        }
        tabelle[std::size_t(g)] = UInt8(index);
    }
    return tabelle;
}

inline int Begrenzt(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Floyd-Steinberg weights, in sixteenths: right, below left, below, below right.
struct Fehlerzeilen {
    std::vector<int> jetzt, naechste;  // one slot before and after the row
    int kanaele;
    Fehlerzeilen(SInt32 breite, int k) : jetzt(std::size_t(breite + 2) * k), naechste(jetzt.size()), kanaele(k) {}
    int Fehler(SInt32 x, int k) const { return jetzt[std::size_t(x + 1) * kanaele + k] / 16; }
    void Verteilen(SInt32 x, int k, int e) {
        jetzt[std::size_t(x + 2) * kanaele + k] += 7 * e;
        naechste[std::size_t(x) * kanaele + k] += 3 * e;
        naechste[std::size_t(x + 1) * kanaele + k] += 5 * e;
        naechste[std::size_t(x + 2) * kanaele + k] += e;
    }
    void Zeilenwechsel() {
        jetzt.swap(naechste);
        std::fill(naechste.begin(), naechste.end(), 0);
    }
};

// ---- Pixel conversion into a new buffer of the same size

// Plain copy through the colour tables: the nearest colour of the target's
// table (exact colours keep their colour), 5-bit components cut at 16 bits,
// indexed and 16-bit colours widened at 32 bits.
void Einfachkopieren(GWorldPtr quelle, GWorldPtr ziel) {
    GWorldLock a(quelle), b(ziel);
    Rect qr{}, zr{};
    PrvGetGWorldBounds(quelle, &qr);
    PrvGetGWorldBounds(ziel, &zr);
    Prvcopybitsgworldtogworld(quelle, ziel, qr, zr, srcCopy, nullptr);
}

// The frame of the conversions below: both buffers locked, the source's
// colours row by row, `pixel(zielzeile, x, farbe, fehler)` for each pixel
// of the common size, the error rows (`kanaele` components) moved on and the
// progress shown after each row.
template <typename Pixelfn>
void Zeilenweisekopieren(GWorldPtr quelle, GWorldPtr ziel, int kanaele, Prozentdialogrec* fortschritt,
                         Pixelfn&& pixel) {
    GWorldLock a(quelle), b(ziel);
    const Pixel q(quelle), z(ziel);
    const std::array<UInt32, 256> quelltabelle = Tabellenfarben(quelle);
    const SInt32 breite = std::min(q.breite, z.breite), hoehe = std::min(q.hoehe, z.hoehe);
    std::vector<UInt32> farben(std::size_t(std::max<SInt32>(q.breite, 1)));
    Fehlerzeilen fehler(breite, kanaele);
    for (SInt32 y = 0; y < hoehe; ++y) {
        Zeilenfarben(q, y, quelltabelle, farben.data());
        UInt8* zz = z.Zeile(y);
        for (SInt32 x = 0; x < breite; ++x) pixel(zz, x, farben[std::size_t(x)], fehler);
        fehler.Zeilenwechsel();
        Fortschrittzeile(fortschritt, y, hoehe);
    }
}

// Any source into a grey palette: each pixel takes the entry nearest to its
// grey value, the remaining error diffused when asked.
void Graukopieren(GWorldPtr quelle, GWorldPtr ziel, const RGBColor* palette, bool dithern,
                  Prozentdialogrec* fortschritt) {
    const int tiefe = PrvGetPixelDepth(ziel);
    const std::array<UInt8, 256> naechster = Grautabelle(palette, SInt32(1) << tiefe);
    Zeilenweisekopieren(quelle, ziel, 1, fortschritt, [&](UInt8* zz, SInt32 x, UInt32 c, Fehlerzeilen& fehler) {
        int v = Grauwert(UInt8(Rot(c)), UInt8(Gruen(c)), UInt8(Blau(c)));
        if (dithern) v = Begrenzt(v + fehler.Fehler(x, 0));
        const UInt8 index = naechster[std::size_t(v)];
        Indexschreiben(zz, tiefe, x, index);
        if (dithern) fehler.Verteilen(x, 0, v - int(palette[index].red >> 8));
    });
}

// Any source into a colour palette with error diffusion.
void Farbgerastertkopieren(GWorldPtr quelle, GWorldPtr ziel, const RGBColor* palette, Prozentdialogrec* fortschritt) {
    const int tiefe = PrvGetPixelDepth(ziel);
    Farbsuche suche(palette, SInt32(1) << tiefe);
    Zeilenweisekopieren(quelle, ziel, 3, fortschritt, [&](UInt8* zz, SInt32 x, UInt32 c, Fehlerzeilen& fehler) {
        const int r = Begrenzt(Rot(c) + fehler.Fehler(x, 0));
        const int g = Begrenzt(Gruen(c) + fehler.Fehler(x, 1));
        const int bl = Begrenzt(Blau(c) + fehler.Fehler(x, 2));
        const UInt8 index = suche.Gerastert(Rgbwort(UInt32(r), UInt32(g), UInt32(bl)));
        Indexschreiben(zz, tiefe, x, index);
        const UInt32 f = suche.Farbe(index);
        fehler.Verteilen(x, 0, r - Rot(f));
        fehler.Verteilen(x, 1, g - Gruen(f));
        fehler.Verteilen(x, 2, bl - Blau(f));
    });
}

// Any source into 16-bit pixels with error diffusion on the 5-bit components.
void Gerastertnach16(GWorldPtr quelle, GWorldPtr ziel, Prozentdialogrec* fortschritt) {
    Zeilenweisekopieren(quelle, ziel, 3, fortschritt, [](UInt8* zz, SInt32 x, UInt32 c, Fehlerzeilen& fehler) {
        const int komponenten[3] = {Rot(c), Gruen(c), Blau(c)};
        UInt32 wort = 0;
        for (int k = 0; k < 3; ++k) {
            const int v = Begrenzt(komponenten[k] + fehler.Fehler(x, k));
            const UInt32 stufe = UInt32((v * 31 + 127) / 255);
            fehler.Verteilen(x, k, v - int(Fuenfnachacht(stufe)));
            wort = (wort << 5) | stufe;
        }
        zz[2 * x] = UInt8(wort >> 8);
        zz[2 * x + 1] = UInt8(wort);
    });
}

// Converts the pixels of `quelle` into `ziel` (a new buffer of the same size
// whose colour table was made from `palette`).
void Pixelumrechnen(GWorldPtr quelle, GWorldPtr ziel, const RGBColor* palette, SInt32 ditherart,
                    Prozentdialogrec* fortschritt) {
    const int zieltiefe = PrvGetPixelDepth(ziel);
    const bool dithern = ditherart != 0;
    if (Indextiefe(zieltiefe) && Grauepalette(palette, SInt32(1) << zieltiefe)) {
        Graukopieren(quelle, ziel, palette, dithern, fortschritt);
    } else if (Indextiefe(zieltiefe) && dithern) {
        Farbgerastertkopieren(quelle, ziel, palette, fortschritt);
    } else if (zieltiefe == 16 && dithern) {
        Gerastertnach16(quelle, ziel, fortschritt);
    } else {
        Einfachkopieren(quelle, ziel);
    }
}

// Copies the pixel values of an indexed buffer into a deeper indexed one.
void Indizeskopieren(GWorldPtr quelle, GWorldPtr ziel) {
    GWorldLock a(quelle), b(ziel);
    const Pixel q(quelle), z(ziel);
    const SInt32 breite = std::min(q.breite, z.breite), hoehe = std::min(q.hoehe, z.hoehe);
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* qz = q.Zeile(y);
        UInt8* zz = z.Zeile(y);
        for (SInt32 x = 0; x < breite; ++x) Indexschreiben(zz, z.tiefe, x, Indexlesen(qz, q.tiefe, x));
    }
}

// ---- Palettes

void Schwarzsetzen(RGBColor* palette, SInt32 von, SInt32 bis) {
    for (SInt32 i = std::max<SInt32>(von, 0); i < std::min<SInt32>(bis, 256); ++i) palette[i] = RGBColor{};
}

RGBColor Grau(UInt32 g) {
    const auto v = static_cast<unsigned short>(g * 257);
    return RGBColor{v, v, v};
}

// The grey ramp of an indexed depth, white at entry 0 and black at the last.
void Grauleiterbauen(RGBColor* palette, SInt32 tiefe) {
    Schwarzsetzen(palette, 0, 256);
    const SInt32 letzter = (SInt32(1) << tiefe) - 1;
    const SInt32 schritt = 255 / letzter;
    for (SInt32 i = 0; i <= letzter; ++i) palette[i] = Grau(UInt32((letzter - i) * schritt));
}

// The system's standard colour table of the depth (2^depth entries).
void Systempalettesetzen(RGBColor* palette, SInt32 tiefe) {
    CTabHandle tab = GetCTable(short(tiefe));
    if (!tab || !*tab) return;
    const SInt32 anzahl = std::min<SInt32>({SInt32((*tab)->ctSize) + 1, SInt32(1) << tiefe, 256});
    for (SInt32 i = 0; i < anzahl; ++i) palette[i] = (*tab)->ctTable[i].rgb;
    DisposeCTable(tab);
}

// A 768-byte table of red, green, blue bytes into the 256 palette entries.
void Tabelleuebernehmen(const UInt8* tabelle, RGBColor* palette) {
    for (int i = 0; i < 256; ++i) {
        const UInt8* t = tabelle + 3 * i;
        palette[i] = RGBColor{static_cast<unsigned short>(t[0] * 257), static_cast<unsigned short>(t[1] * 257),
                              static_cast<unsigned short>(t[2] * 257)};
    }
}

bool Reserviert(SInt16 reserve) { return reserve == 1 || reserve == 2; }

// The optimal palette of the target depth from the image's pixels. False
// when a quantiser or the histogram is not available (the allocation routine
// has alerted); the palette may then be partly written.
bool Optimalepalettebauen(Bildrec* bild, SInt32 tiefe, SInt32 batch, SInt32 farbenamanfang, SInt16 reserve) {
    SInt32 n = (SInt32(1) << tiefe) - 2;
    if (tiefe == 8 && reserve == 1) n -= 16;
    if (tiefe == 8 && reserve == 2) n -= 32;
    const SInt32 methode = G_origingParameterPtr ? G_origingParameterPtr->Editcolorreductionmethod : 0;
    GWorldPtr gw = bild->Bildgworld;
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(gw, &breite, &hoehe);
    const SInt16 quelltiefe = PrvGetPixelDepth(gw);

    // The quantisers read 32-bit pixels; other depths go to the median cut.
    if (tiefe == 8 && quelltiefe == 32 && methode == kQuantisiererneuquant) {
        std::array<UInt8, 768> tabelle{};
        Ptr leer1 = nullptr, leer2 = nullptr;
        GWorldLock sperre(gw);
        const SInt32 status =
            PrvNeuQuantPalette(PrvGetBaseAddr(gw), breite, hoehe, PrvGetRowBytes(gw), tabelle.data(), &leer1, &leer2);
        if (status == memFullErr)
            Keinspeicher(SInt32(std::min<SInt64>(SInt64(breite) * hoehe * 3, 0x7FFFFFFF)), breite, hoehe, 32, batch);
        if (status != noErr) return false;
        Tabelleuebernehmen(tabelle.data(), bild->Bildpalette);
        return true;
    }
    if (tiefe == 8 && quelltiefe == 32 && methode == kQuantisiereroctree) {
        std::array<UInt8, 768> tabelle{};
        {
            GWorldLock sperre(gw);
            if (!Octreepalette(PrvGetBaseAddr(gw), breite, hoehe, PrvGetRowBytes(gw), tabelle.data(), n, batch))
                return false;
        }
        Tabelleuebernehmen(tabelle.data(), bild->Bildpalette);
        if (farbenamanfang != 0 && Reserviert(reserve))
            pv::processing::detail::Palettenachhintenschieben(bild->Bildpalette, 254 - n);
        return true;
    }

    Handle histogramm = nullptr;
    if (!Speicherhdlholen(histogramm, kHistogrammbytes, 0, false, 0, 0, 0, batch)) return false;
    std::memset(*histogramm, 0, std::size_t(kHistogrammbytes));
    {
        GWorldLock sperre(gw);
        Histogramm3dberechnen(histogramm, quelltiefe, breite, hoehe, PrvGetBaseAddr(gw), bild->Bildpalette, true,
                              PrvGetRowBytes(gw), SInt16(kHistogrammbits));
    }
    const bool gemacht = Optimalepalettebestimmen(bild, histogramm, SInt16(tiefe), n, bild->Bildpalette, false,
                                                  SInt16(kHistogrammbits));
    DisposeHandle(histogramm);
    if (!gemacht) return false;
    const SInt32 m = pv::processing::detail::Doppeltefarbenentfernen(bild->Bildpalette, n + 2);
    if (farbenamanfang != 0 && tiefe == 8 && Reserviert(reserve))
        pv::processing::detail::Palettenachhintenschieben(bild->Bildpalette, 254 - m);
    return true;
}

// The palette of an indexed target. False when it cannot be made.
bool Zielpalettebauen(Bildrec* bild, SInt32 tiefe, bool grau, SInt32 batch, SInt32 palettenart,
                      SInt32 farbenamanfang, SInt16 reserve) {
    RGBColor* palette = bild->Bildpalette;
    if (grau || tiefe == 1) {
        Grauleiterbauen(palette, tiefe);
        return true;
    }
    switch (palettenart) {
        case kPaletteoptimal: return Optimalepalettebauen(bild, tiefe, batch, farbenamanfang, reserve);
        case kPalettesystem: Systempalettesetzen(palette, tiefe); return true;
        case kPaletteeigene: std::copy(G_palettearr, G_palettearr + 256, palette); return true;
        case kPaletteweb:
            if (tiefe != 8) return Optimalepalettebauen(bild, tiefe, batch, farbenamanfang, reserve);
            // A missing file keeps the current palette.
            if (pv::processing::detail::Palettendateilesen("netscape.clut", 216, palette)) Schwarzsetzen(palette, 216, 256);
            return true;
        case kPalettewindows: pv::processing::detail::Palettendateilesen("windows.clut", 256, palette); return true;
        case kPalettepalm: pv::processing::detail::Palettendateilesen("palm", 256, palette); return true;
        default: return true;  // the current palette stays
    }
}

// ---- Steps of the depth change

void Fenstererneuern(Bildrec* bild) {
    if (!bild->Bildfenster) return;
    Farbmodussetzen(bild);
    pv::services::Fensternamesetzen(bild->Dateispec, bild->Dateivorhanden, bild->Bildveraendert, bild->Bildfenster,
                                    bild);
}

// A transparent index of an indexed image is kept as its colour when the
// image gets direct colours.
void Transparenzfarbemerken(Bildrec* bild) {
    if (bild->Transparenzaktiv && bild->Bildtiefe <= 8 && bild->Transparenzindex >= 0 && bild->Transparenzindex < 256)
        bild->Transparenzfarbe = bild->Bildpalette[bild->Transparenzindex];
}

void DepthChangeFehlermelden(SInt32 status, SInt32 batch) { Systemalrtausfuehren(SInt16(status), Str255(), batch); }

// Depth increase within the indexed depths: every pixel keeps its index, and
// the new entries of the palette are black.
bool Indexfarbtiefeerhoehen(Bildrec* bild, SInt32 tiefe, bool interaktiv, SInt32 batch) {
    Schwarzsetzen(bild->Bildpalette, SInt32(1) << bild->Bildtiefe, SInt32(1) << tiefe);
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(bild->Bildgworld, &breite, &hoehe);
    GWorldPtr gw = nullptr;
    CTabHandle tab = nullptr;
    const SInt32 status = Prvnewgworldandctab(&gw, breite, hoehe, SInt16(tiefe), bild->Bildpalette, &tab);
    if (status != noErr) {
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&tab);
        DepthChangeFehlermelden(status, batch);
        return false;
    }
    Indizeskopieren(bild->Bildgworld, gw);
    if (interaktiv) pv::services::Bildgeaendert(bild, true, true, true, true);
    Neusetzen(bild, tiefe, gw, tab);
    if (interaktiv) Invalakt(bild);
    return true;
}

// Targets 1, 2, 4 and 8.
bool Indexfarbtiefesetzen(Bildrec* bild, SInt32 tiefe, bool grau, bool interaktiv, bool mitundo, SInt32 batch,
                          Prozentdialogrec* fortschritt, SInt32 ditherart, SInt32 palettenart, SInt32 farbenamanfang,
                          SInt16 reserve) {
    bool ok = false;
    if (bild->Bildtiefe == tiefe && !grau && tiefe == 1) {
        ok = true;
    } else if (bild->Bildtiefe < tiefe && !grau) {
        if (interaktiv && mitundo) pv::services::Bildretten(bild, kUndotextfarbtiefe, kUndoinhaltfarbtiefe, true);
        ok = Indexfarbtiefeerhoehen(bild, tiefe, interaktiv, batch);
    } else {
        if (interaktiv && mitundo) pv::services::Bildretten(bild, kUndotextfarbtiefe, kUndoinhaltfarbtiefe, true);
        // The palette describes the old pixels until the new ones are in
        // place: a failed conversion puts it back.
        std::array<RGBColor, 256> altepalette;
        std::copy(bild->Bildpalette, bild->Bildpalette + 256, altepalette.begin());
        ok = Zielpalettebauen(bild, tiefe, grau, batch, palettenart, farbenamanfang, reserve) &&
             Farbdithern(bild, tiefe, grau, interaktiv, false, batch, fortschritt, ditherart);
        if (!ok) {
            std::copy(altepalette.begin(), altepalette.end(), bild->Bildpalette);
        } else {
            bild->Formatname = Str255();
            bild->Bilddateigroesse = 0;
            bild->Bildtiefe = tiefe;
            if (interaktiv) {
                pv::services::Bildgeaendert(bild, true, true, true, true);
                Invalakt(bild);
            }
        }
    }
    if (ok) Fenstererneuern(bild);
    return ok;
}

}  // namespace

// ---- Entry points

bool Farbtiefeaendern(Bildrec* bild, SInt16 tiefe, bool grau, bool interaktiv, bool mitundo, SInt32 batch,
                      SInt32 ditherart, SInt32 palettenart, SInt32 farbenamanfang, SInt16 reserve) {
    if (!bild || !bild->Bildgworld) return false;
    if (tiefe != 16 && tiefe != 32 && !Indextiefe(tiefe)) {
        G_ScriptResultStr = Str255("invalid bit depth");
        return false;
    }
    Str255 titel;
    Stringholen(kFarbtiefetitel, titel);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, titel, Str255(bild->Dateispec.name), kProzentmodusstill);
    Mausformsetzen(kDepthChangeMauswarten);

    // The alpha channel goes with every depth change, also when the pixels
    // stay as they are: it must then get an undo level of its own.
    const bool gleichetiefe = bild->Bildtiefe == tiefe && (tiefe == 32 || tiefe == 16 || (tiefe == 1 && !grau));
    if (gleichetiefe && bild->Alphagworld && interaktiv && mitundo)
        pv::services::Bildretten(bild, kUndotextfarbtiefe, kUndoinhaltfarbtiefe, true);

    bool ok = false;
    if (tiefe == 32) {
        Transparenzfarbemerken(bild);
        ok = Pixmapnach32bit(bild, interaktiv, kUndotextfarbtiefe, batch);
    } else if (tiefe == 16) {
        Transparenzfarbemerken(bild);
        ok = Pixmapnach16bit(bild, interaktiv, mitundo, batch, ditherart);
    } else {
        ok = Indexfarbtiefesetzen(bild, tiefe, grau, interaktiv, mitundo, batch, fortschritt, ditherart, palettenart,
                                  farbenamanfang, reserve);
    }

    if (ok) {
        if (bild->Bildtiefe > 8) {
            Rgb8bitsetzen(bild->Vordergrundfarbe, 0, 0, 0);
            Rgb8bitsetzen(bild->Hintergrundfarbe, 255, 255, 255);
        } else {
            const SInt32 letzter = (SInt32(1) << bild->Bildtiefe) - 1;
            bild->Vordergrundindex = SInt16(letzter);
            bild->Vordergrundfarbe = bild->Bildpalette[letzter];
            bild->Hintergrundindex = 0;
            bild->Hintergrundfarbe = bild->Bildpalette[0];
        }
        Alphakanalentfernen(bild);
    }

    Infodialogloeschen(fortschritt);
    if (bild->Bildtiefe <= 8) {
        bild->Farbprofilaktiv = false;
        if (interaktiv && bild->Farbabgleichknopf) {
            SetControlValue(bild->Farbabgleichknopf, 0);
            DeactivateControl(bild->Farbabgleichknopf);
        }
    }
    Farbmoduspruefen(bild);
    return ok;
}

bool Pixmapnach32bit(Bildrec* bild, bool mitundo, SInt16 undotextnr, SInt32 batch) {
    if (!bild || !bild->Bildgworld) return false;
    if (bild->Bildtiefe != 32) {
        Mausformsetzen(kDepthChangeMauswarten);
        SInt32 breite = 0, hoehe = 0;
        PrvGetGWorldSize(bild->Bildgworld, &breite, &hoehe);
        GWorldPtr gw = nullptr;
        CTabHandle tab = nullptr;
        const SInt32 status = Prvnewgworldandctab(&gw, breite, hoehe, 32, bild->Bildpalette, &tab);
        if (status != noErr) {
            PrvDisposeGWorld(&gw);
            PrvDisposeCTab(&tab);
            DepthChangeFehlermelden(status, batch);
            return false;
        }
        Transparenzfarbemerken(bild);
        if (mitundo) pv::services::Bildretten(bild, undotextnr, kUndoinhaltfarbtiefe, true);
        Einfachkopieren(bild->Bildgworld, gw);
        Neusetzen(bild, 32, gw, tab);
        Rgb8bitsetzen(bild->Hintergrundfarbe, 255, 255, 255);
        Rgb8bitsetzen(bild->Vordergrundfarbe, 0, 0, 0);
        if (mitundo) {
            pv::services::Bildgeaendert(bild, true, true, true, true);
            Invalakt(bild);
        }
    }
    Fenstererneuern(bild);
    return true;
}

bool Pixmapnach16bit(Bildrec* bild, bool interaktiv, bool mitundo, SInt32 batch, SInt32 ditherart) {
    if (!bild || !bild->Bildgworld) return false;
    bool ok = true;
    if (bild->Bildtiefe != 16) {
        if (interaktiv && mitundo) pv::services::Bildretten(bild, kUndotextfarbtiefe, kUndoinhaltfarbtiefe, true);
        ok = Farbdithern(bild, 16, false, interaktiv, false, batch, nullptr, ditherart);
        if (ok) {
            bild->Formatname = Str255();
            bild->Bildtiefe = 16;
            bild->Bilddateigroesse = 0;
            if (interaktiv) {
                pv::services::Bildgeaendert(bild, true, true, true, true);
                Invalakt(bild);
            }
        }
    }
    Fenstererneuern(bild);
    return ok;
}

bool Farbdithern(Bildrec* bild, SInt32 tiefe, bool, bool interaktiv, bool mitundo, SInt32 batch,
                 Prozentdialogrec* fortschritt, SInt32 ditherart) {
    if (!bild || !bild->Bildgworld || (tiefe != 16 && tiefe != 32 && !Indextiefe(tiefe))) return false;
    if (tiefe != bild->Bildtiefe) Infotitelausgebennr(fortschritt, kFarbtiefeumrechnen);
    SInt32 breite = 0, hoehe = 0;
    PrvGetGWorldSize(bild->Bildgworld, &breite, &hoehe);
    CTabHandle tab = nullptr;
    SInt32 status = PrvNewCTab(bild->Bildpalette, &tab, SInt16(tiefe));
    GWorldPtr gw = nullptr;
    if (status == noErr) status = PrvNewGWorld(&gw, breite, hoehe, SInt16(tiefe), tab);
    if (status != noErr) {
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&tab);
        DepthChangeFehlermelden(status, batch);
        return false;
    }
    if (interaktiv && mitundo) {
        std::array<RGBColor, 256> palette;
        std::copy(bild->Bildpalette, bild->Bildpalette + 256, palette.begin());
        pv::services::Bildretten(bild, kUndotextfarbtiefe, kUndoinhaltfarbtiefe, true);
        std::copy(palette.begin(), palette.end(), bild->Bildpalette);
    }
    Pixelumrechnen(bild->Bildgworld, gw, bild->Bildpalette, ditherart, fortschritt);
    Neusetzen(bild, tiefe, gw, tab);
    Farbmoduspruefen(bild);
    return true;
}

void Neusetzen(Bildrec* bild, SInt32 tiefe, GWorldPtr neuegworld, CTabHandle neuetabelle) {
    if (!bild) return;
    bild->Formatname = Str255();
    bild->Bildtiefe = tiefe;
    bild->Bilddateigroesse = 0;
    if (neuegworld) {
        PrvDisposeGWorld(&bild->Bildgworld);
        bild->Bildgworld = neuegworld;
        PrvGetGWorldSize(neuegworld, &bild->Bildbreite, &bild->Bildhoehe);
    }
    if (neuetabelle) {
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        bild->Bildfarbtabelle = neuetabelle;
    }
}

void Invalakt(Bildrec* bild) {
    if (!bild) return;
    for (WindowRef w : {bild->Werkzeugfenster, bild->Bildinfofenster, bild->Layerfenster, bild->Musterauswahlfenster,
                        bild->Koordinatenfenster, bild->Detailfenster, bild->Referenzfenster, bild->Filmfenster})
        Invalfenster(w);
    if (bild->Bildtiefe == 1 || bild->Bildtiefe > 15) {
        if (bild->Farbenfenster) {
            bool abgelehnt = false;
            pv::services::Fenster_loeschen(bild->Farbenfenster, abgelehnt);
            // An image outside the document list closes its palette directly.
            if (bild->Farbenfenster) Prvfensterloeschen(bild->Farbenfenster);
        }
    } else {
        Invalfenster(bild->Farbenfenster);
    }
    Invalfenster(bild->Bildfenster);
}

void Pixmapkonvertierung_init() {}

namespace pv::processing::detail {

SInt32 Doppeltefarbenentfernen(RGBColor* palette, SInt32 m) {
    m = std::clamp<SInt32>(m, 0, 256);
    SInt32 k = 0;
    while (k < m - 1) {
        const RGBColor& a = palette[k];
        const RGBColor& b = palette[k + 1];
        if (a.red == b.red && a.green == b.green && a.blue == b.blue) {
            for (SInt32 i = k + 2; i < m; ++i) palette[i - 1] = palette[i];
            --m;
        } else {
            ++k;
        }
    }
    return m;
}

void Palettenachhintenschieben(RGBColor* palette, SInt32 s) {
    s = std::clamp<SInt32>(s, 0, 256);
    for (SInt32 k = 255; k >= s; --k) palette[k] = palette[k - s];
    Schwarzsetzen(palette, 0, s);
}

bool Palettendateilesen(const char* name, SInt32 anzahl, RGBColor* palette) {
    Handle daten = nullptr;
    if (PrvLoadResourcesFile(Str31(name), daten) != noErr || !daten) return false;
    const Size laenge = GetHandleSize(daten);
    const bool vollstaendig = anzahl >= 0 && anzahl <= 256 && laenge >= Size(8) + Size(8) * anzahl;
    if (vollstaendig) {
        const UInt8* p = reinterpret_cast<const UInt8*>(*daten);
        auto wort = [p](Size stelle) {
            return static_cast<unsigned short>((unsigned(p[stelle]) << 8) | p[stelle + 1]);
        };
        for (SInt32 i = 0; i < anzahl; ++i) {
            const Size e = 8 + 8 * Size(i);
            palette[i] = RGBColor{wort(e + 2), wort(e + 4), wort(e + 6)};
        }
    }
    DisposeHandle(daten);
    return vollstaendig;
}

}  // namespace pv::processing::detail
