// The HP-GL command stream: two-letter commands with their parameter bytes,
// numbers, encoded polyline numbers, and the wrapping a plot may come in
// (PCL escape sequences with raster rows, PJL lines, a clear-text metafile
// header). Nothing here fails on bad syntax: what is not understood is
// skipped, and every step moves forward, so that any input ends.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "formats/vector/HpglReader.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "bridges/PrvGWorld.h"

namespace pv::hpgl {

namespace {

constexpr UInt8 kEsc = 27;

bool HgZahlzeichen(UInt8 c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }
bool HgBuchstabe(UInt8 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
UInt8 HgGross(UInt8 c) { return c >= 'a' && c <= 'z' ? UInt8(c - 32) : c; }

// A number text (at most kHpglzahltext characters kept) as a real and as a
// 32-bit integer; a text that is no number gives 0.
struct HgWert {
    double real = 0;
    SInt32 ganz = 0;
};

HgWert HgZahlauswerten(const char* text, std::size_t n) {
    HgWert w;
    const char* anfang = text;
    const char* ende = text + n;
    if (anfang < ende && *anfang == '+') ++anfang;
    double r = 0;
    if (std::from_chars(anfang, ende, r).ec == std::errc() && std::isfinite(r)) w.real = r;
    // The integer reading stops at a point; values beyond 32 bits are held
    // at the nearest end.
    long long g = 0;
    const auto [p, ec] = std::from_chars(anfang, ende, g);
    if (ec == std::errc())
        w.ganz = SInt32(std::clamp<long long>(g, INT32_MIN, INT32_MAX));
    else if (ec == std::errc::result_out_of_range)
        w.ganz = (anfang < ende && *anfang == '-') ? INT32_MIN : INT32_MAX;
    (void)p;
    return w;
}

// Progress inside the command reader: the percentage of the data read,
// counted from the pass's base; in the drawing pass the saved port is made
// current for the display and the pixel buffer again afterwards.
void HgFortschritt(Hpglzustandrec& z, SInt32 pos, bool& abgebrochen) {
    if (pos <= z.fortschrittsschwelle || z.datenlaenge <= 0) return;
    const SInt64 laenge = z.datenlaenge;
    if (z.prozent) {
        if (z.fortschrittsbasis != 0) GWorldRestaurieren();
        Prozentzahlsetzenmitabbrechen(z.prozent, SInt16(z.fortschrittsbasis + SInt64(pos) * 50 / laenge), true,
                                      abgebrochen);
        if (z.fortschrittsbasis != 0) {
            GWorldRetten();
            PrvSetGWorld(z.ziel);
        }
    }
    z.fortschrittsschwelle = SInt32((SInt64(pos) * 100 / laenge + 1) * laenge / 100);
}

void HgEscapeAusfuehren(Hpglzustandrec& z, const UInt8* d, SInt32& pos, UInt8 c1, UInt8 c2, UInt8 f,
                        const HgWert& w) {
    const SInt32 laenge = z.datenlaenge;
    const double ppi = Hpglpixelproinch(z);
    if (c1 == '&' && c2 == 'A' && f == 'H') {
        z.rasterx = SInt32(std::clamp(std::round(w.real / 720.0 * ppi), -1e9, 1e9));
    } else if (c1 == '*' && c2 == 'B') {
        switch (f) {
            case 'M': z.kompression = w.ganz; break;
            case 'V': pos = SInt32(std::min<SInt64>(laenge, SInt64(pos) + std::max(w.ganz, 0))); break;
            case 'W': {
                const SInt32 n = SInt32(std::min<SInt64>(std::max(w.ganz, 0), laenge - pos));
                Hpglrasterzeile(z, d, pos, n);
                pos += n;
                break;
            }
            case 'Y':
                if (z.rasteraufloesung >= 1)
                    z.rastery = SInt32(std::clamp(std::round(w.real * ppi / z.rasteraufloesung), -1e9, 1e9));
                break;
            default: break;
        }
    } else if (c1 == '*' && c2 == 'R') {
        if (f == 'C') Hpglrasterende(z);
        if (f == 'S') z.rasterbreite = w.ganz;
    } else if (c1 == '*' && c2 == 'T' && f == 'R') {
        z.rasteraufloesung = w.ganz;
    } else if (c1 == '*' && c2 == 'V' && f == 'W') {
        // Configure image data: colour space, encoding, bits per index,
        // then the bits of the three primaries.
        const SInt32 anfang = pos;
        if (SInt64(pos) + 6 <= laenge)
            for (int i = 0; i < 3; ++i) z.primaerbits[i] = d[pos + 3 + i];
        pos = SInt32(std::clamp<SInt64>(SInt64(anfang) + std::max(w.ganz, 0), pos, laenge));
    }
}

// One escape sequence; the position is behind the ESC.
void HgEscapelesen(Hpglzustandrec& z, const UInt8* d, SInt32& pos) {
    const SInt32 laenge = z.datenlaenge;
    if (pos >= laenge) return;
    const UInt8 c1 = d[pos++];
    if (c1 >= '!' && c1 <= '/') {
        if (pos >= laenge) return;
        const UInt8 c2 = HgGross(d[pos++]);
        while (pos < laenge) {
            char text[kHpglzahltext];
            std::size_t n = 0;
            while (pos < laenge && HgZahlzeichen(d[pos])) {
                if (n < sizeof text) text[n++] = char(d[pos]);
                ++pos;
            }
            if (c1 == '.') {
                // Device control: passed over up to an ESC, a ':' (consumed)
                // or the command IN.
                while (pos < laenge && d[pos] != kEsc && d[pos] != ':' &&
                       !(d[pos] == 'I' && pos + 1 < laenge && d[pos + 1] == 'N'))
                    ++pos;
                if (pos < laenge && d[pos] == ':') ++pos;
                return;
            }
            if (pos >= laenge) return;
            const UInt8 f = d[pos++];
            HgEscapeAusfuehren(z, d, pos, c1, c2, HgGross(f), HgZahlauswerten(text, n));
            if (f >= '@' && f <= '^') return;
        }
        return;
    }
    if (std::strchr("HIMNPST", c1) && c1 != 0) {
        while (pos < laenge && d[pos] != ':') ++pos;
        if (pos < laenge) ++pos;
    }
}

// Inside PA only the embedded PU and PD stay: any other letter starts the
// next command, also in plots written without separators.
bool HgEingebettet(const UInt8* d, SInt32 laenge, SInt32 i) {
    const UInt8 c = d[i];
    if (c == 'P') return i + 1 < laenge && (d[i + 1] == 'U' || d[i + 1] == 'D');
    return (c == 'U' || c == 'D') && i > 0 && d[i - 1] == 'P';
}

bool HgTrenner(UInt8 c) { return c == ' ' || c == '\n' || c == '\r' || c == '-' || c == '"'; }

// PJL lines (and "@SET" lines) up to their line end, then the separators.
void HgPjlzeilenueberspringen(const UInt8* d, SInt32 laenge, SInt32& pos, UInt8& c) {
    while (c == '@' && pos + 3 <= laenge &&
           (std::memcmp(d + pos, "PJL", 3) == 0 || std::memcmp(d + pos, "SET", 3) == 0)) {
        while (pos < laenge && d[pos] != '\r' && d[pos] != '\n') ++pos;
        while (pos < laenge && (HgTrenner(d[pos]) || d[pos] == ';')) ++pos;
        if (pos >= laenge) {
            c = ' ';
            return;
        }
        c = d[pos++];
    }
}

constexpr UInt16 kHgBekannt[] = {
    Hpglcode('A', 'A'), Hpglcode('A', 'R'), Hpglcode('B', 'P'), Hpglcode('C', 'I'), Hpglcode('C', 'O'),
    Hpglcode('C', 'P'), Hpglcode('C', 'S'),
    Hpglcode('D', 'F'), Hpglcode('D', 'I'), Hpglcode('D', 'T'), Hpglcode('E', 'A'), Hpglcode('E', 'R'),
    Hpglcode('G', 'M'), Hpglcode('I', 'N'), Hpglcode('I', 'P'), Hpglcode('L', 'B'), Hpglcode('L', 'O'),
    Hpglcode('L', 'T'), Hpglcode('M', 'G'), Hpglcode('N', 'P'), Hpglcode('P', 'A'), Hpglcode('P', 'C'),
    Hpglcode('P', 'D'), Hpglcode('P', 'E'), Hpglcode('P', 'G'), Hpglcode('P', 'R'), Hpglcode('P', 'S'),
    Hpglcode('P', 'U'), Hpglcode('P', 'W'), Hpglcode('R', 'A'), Hpglcode('R', 'O'), Hpglcode('R', 'R'),
    Hpglcode('S', 'C'), Hpglcode('S', 'D'), Hpglcode('S', 'I'), Hpglcode('S', 'P'), Hpglcode('S', 'R'),
    Hpglcode('S', 'S'), Hpglcode('V', 'S'),
};

}  // namespace

double Hpglpixelproinch(const Hpglzustandrec& z) {
    const double groesse = z.einstellungen.scale > 0 ? z.einstellungen.scale : 0.25;
    return 1.0 / (groesse * 0.039370078);
}

bool Hpglbefehlbekannt(UInt16 code, bool vermessen) {
    if (std::find(std::begin(kHgBekannt), std::end(kHgBekannt), code) != std::end(kHgBekannt)) return true;
    // Polygon filling, edging and windows only draw.
    return !vermessen && (code == Hpglcode('F', 'P') || code == Hpglcode('P', 'M') || code == Hpglcode('I', 'W') ||
                          code == Hpglcode('E', 'P'));
}

void Hpglbefehllesen(Hpglzustandrec& z, const UInt8* d, SInt32& pos, bool fortschritt, bool& abgebrochen) {
    const SInt32 laenge = z.datenlaenge;
    z.befehl = 0;
    z.parameteranfang = z.parameterende = 0;
    int gezaehlt = 0;
    if (pos == 0 && laenge > 0) {
        if (d[0] == ' ' || d[0] == '-' || d[0] == 3) {
            pos = 1;
        } else if (laenge >= 5 && std::memcmp(d, "BEGMF", 5) == 0) {
            // A clear-text metafile header: the plot follows its end.
            static constexpr UInt8 kEnde[] = {'E', 'N', 'D', 'M', 'F'};
            const UInt8* e = std::search(d + 5, d + laenge, std::begin(kEnde), std::end(kEnde));
            pos = e == d + laenge ? laenge : SInt32(e - d) + 5;
        }
    }
    const UInt16 kLB = Hpglcode('L', 'B'), kDT = Hpglcode('D', 'T'), kMG = Hpglcode('M', 'G'),
                 kPE = Hpglcode('P', 'E'), kPA = Hpglcode('P', 'A'), kCO = Hpglcode('C', 'O');
    while (pos < laenge) {
        UInt8 c = d[pos++];
        while (HgTrenner(c) && pos < laenge) c = d[pos++];
        while (c == kEsc && pos < laenge) {
            HgEscapelesen(z, d, pos);
            if (pos >= laenge) {
                c = ' ';
                break;
            }
            c = d[pos++];
            while ((HgTrenner(c) || c == ';') && pos < laenge) c = d[pos++];
            HgPjlzeilenueberspringen(d, laenge, pos, c);
            if (c < kEsc && pos < laenge && d[pos] == kEsc) c = d[pos++];
        }
        if ((c == ';' && gezaehlt == 0) || c == 0 || c == kEsc) {
            // a separator only
        } else if (gezaehlt == 2 && z.befehl == kDT) {
            if (c != ';') {
                z.parameteranfang = pos - 1;
                z.parameterende = pos;
            }
            break;
        } else if (gezaehlt == 2 && z.befehl == kMG) {
            z.parameteranfang = pos - 1;
            SInt32 e = pos - 1;
            while (e < laenge && d[e] != ';') ++e;
            z.parameterende = e;
            pos = e < laenge ? e + 1 : laenge;
            break;
        } else if (gezaehlt == 2 && z.befehl == kCO) {
            // A comment: a quoted text (which may hold ';'), up to the ';'
            // or the next command behind it.
            SInt32 e = pos - 1;
            while (e < laenge && (d[e] == ' ' || d[e] == '\r' || d[e] == '\n')) ++e;
            if (e < laenge && d[e] == '"') {
                ++e;
                while (e < laenge && d[e] != '"') ++e;
                if (e < laenge) ++e;
            }
            while (e < laenge && (d[e] == ' ' || d[e] == '\r' || d[e] == '\n')) ++e;
            z.parameteranfang = z.parameterende = e;
            pos = e < laenge && d[e] == ';' ? e + 1 : e;
            break;
        } else if (gezaehlt == 2 && z.befehl == kLB) {
            z.parameteranfang = pos - 1;
            SInt32 e = pos - 1;
            while (e < laenge && d[e] != z.labelende) ++e;
            z.parameterende = e;
            pos = e < laenge ? e + 1 : laenge;
            if (pos < laenge && d[pos] == ';') ++pos;
            break;
        } else if (c == ';' || c == '\r' || c == '\n' || (c == ' ' && gezaehlt == 0)) {
            // not counted
        } else if (gezaehlt >= 2 && HgBuchstabe(c) && !(z.befehl == kPA && HgEingebettet(d, laenge, pos - 1))) {
            --pos;  // the next command's first letter
            break;
        } else {
            if (gezaehlt < 2) c = HgGross(c);
            ++gezaehlt;
            if (gezaehlt == 1) {
                z.befehl = UInt16(c << 8);
                if (c == '-') {
                    gezaehlt = 0;
                    z.befehl = 0;
                }
            } else if (gezaehlt == 2) {
                z.befehl = UInt16(z.befehl + c);
                z.parameteranfang = pos;
            }
            z.parameterende = pos;
        }
        if (fortschritt) HgFortschritt(z, pos, abgebrochen);
        if (c == ';' || pos >= laenge || (pos < laenge && (d[pos] == '\r' || d[pos] == '\n')) ||
            (z.befehl == kPE && gezaehlt == 2))
            break;
    }
    if (z.parameteranfang < z.parameterende && gezaehlt < 2) z.parameteranfang = z.parameterende = 0;
    if (z.befehl != kPE && pos + 1 < laenge && d[pos] == '\r' && d[pos + 1] == '\n') pos += 2;
}

double Hpglzahllesen(Hpglzustandrec& z, const UInt8* d, bool& gefunden) {
    gefunden = false;
    SInt32& p = z.parameteranfang;
    const SInt32 ende = std::min(z.parameterende, z.datenlaenge);
    // Separators and stray letters before the number.
    while (p < ende && !HgZahlzeichen(d[p])) ++p;
    if (p >= ende) return 0;
    char text[kHpglzahltext];
    std::size_t n = 0;
    while (p < ende && HgZahlzeichen(d[p])) {
        if (n < sizeof text) text[n++] = char(d[p]);
        ++p;
    }
    // What follows up to the next number, but an embedded PU or PD stays.
    while (p < ende && !HgZahlzeichen(d[p]) &&
           !(d[p] == 'P' && p + 1 < ende && (d[p + 1] == 'U' || d[p + 1] == 'D')))
        ++p;
    const HgWert w = HgZahlauswerten(text, n);
    gefunden = true;
    return std::memchr(text, '.', n) ? w.real : double(w.ganz);
}

bool Hpgleingebettet(Hpglzustandrec& z, const UInt8* d, bool& unten) {
    SInt32& p = z.parameteranfang;
    const SInt32 ende = std::min(z.parameterende, z.datenlaenge);
    while (p < ende && (d[p] == ',' || d[p] == ' ' || d[p] == '\r' || d[p] == '\n' || d[p] == ';')) ++p;
    if (p + 1 < ende && d[p] == 'P' && (d[p + 1] == 'U' || d[p + 1] == 'D')) {
        unten = d[p + 1] == 'D';
        p += 2;
        return true;
    }
    return false;
}

SInt32 Pezahllesen(const UInt8* d, SInt32 laenge, SInt32& pos, bool basis64) {
    UInt32 wert = 0;
    int verschiebung = 0;
    const int bits = basis64 ? 6 : 5;
    while (pos < laenge) {
        // A number cut short ends at the end of the encoded data.
        if (d[pos] == ';') break;
        const UInt8 c = d[pos++];
        UInt32 ziffer = 0;
        bool letzte = false;
        if (basis64 && c >= 63 && c <= 126) {
            ziffer = c - 63;
        } else if (basis64 && c >= 191 && c <= 254) {
            ziffer = c - 191;
            letzte = true;
        } else if (!basis64 && c >= 63 && c <= 94) {
            ziffer = c - 63;
        } else if (!basis64 && c >= 95 && c <= 126) {
            ziffer = c - 95;
            letzte = true;
        } else {
            continue;
        }
        // Digits beyond 32 bits add nothing.
        if (verschiebung < 32) wert |= ziffer << verschiebung;
        verschiebung += bits;
        if (letzte) break;
    }
    return (wert & 1) ? -SInt32(wert >> 1) : SInt32(wert >> 1);
}

}  // namespace pv::hpgl
