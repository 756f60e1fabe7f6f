// The X pixmap reader (XPM 3, and the older line-based "! XPM2").
//
// XPM 3 is a C array of strings: the values "width height colours
// characters-per-pixel", one string per colour ("<code> c <colour>", with
// the keys c, m, g4, g and s; the colour key counts first), and one string
// per row of codes. Colours are "#" with 1 to 4 hex digits a component, a
// name from the colour-name table ('TEXT' 300: lines of red, green, blue
// and a name), or "None" (transparent). XPM2 has the same lines without
// quotes after a first line "! XPM2".
//
// Up to 256 colours give an indexed image (a transparent colour becomes the
// image's transparent index, its palette entry made unique); more give
// 32-bit pixels, transparent pixels then forming the alpha channel. Codes
// that are no colour's give colour 0 (one character) or black.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrxpmlesen = 289;  // progress title
constexpr SInt16 kStrxpmname = 290;   // "XPM"
constexpr ResID kXpmfarbnamen = 300;  // 'TEXT': the colour-name table
constexpr SInt64 kXpmmaxfarben = 1 << 20;
constexpr SInt64 kXpmmaxzeichen = 8;

struct Xpmfarbe {
    UInt16 rot = 0, gruen = 0, blau = 0;
    bool transparent = false;
};

// A name as the table compares it: lower case without blanks.
std::string Xpmnamenorm(std::string_view n) {
    std::string s;
    for (char c : n)
        if (c != ' ' && c != '\t') s.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    return s;
}

// The colour-name table: each line red, green and blue (0-255) and the name.
std::unordered_map<std::string, Xpmfarbe> Xpmfarbnamen() {
    std::unordered_map<std::string, Xpmfarbe> tabelle;
    Handle h = GetResource(FourCC("TEXT"), kXpmfarbnamen);
    if (!h || !*h) return tabelle;
    const std::string_view text(*h, std::size_t(GetHandleSize(h)));
    std::size_t p = 0;
    while (p < text.size()) {
        std::size_t e = text.find_first_of("\r\n", p);
        if (e == std::string_view::npos) e = text.size();
        const std::string_view zeile = text.substr(p, e - p);
        p = e + 1;
        std::size_t q = 0;
        int werte[3] = {0, 0, 0};
        bool gut = true;
        for (int& w : werte) {
            while (q < zeile.size() && (zeile[q] == ' ' || zeile[q] == '\t')) ++q;
            if (q >= zeile.size() || !std::isdigit(static_cast<unsigned char>(zeile[q]))) gut = false;
            while (q < zeile.size() && std::isdigit(static_cast<unsigned char>(zeile[q]))) w = std::min(w * 10 + (zeile[q++] - '0'), 255);
        }
        if (!gut) continue;
        const std::string name = Xpmnamenorm(zeile.substr(q));
        if (name.empty()) continue;
        tabelle[name] = {UInt16(werte[0] * 257), UInt16(werte[1] * 257), UInt16(werte[2] * 257), false};
    }
    return tabelle;
}

// The strings of the file one after another: quoted strings (XPM 3, with
// comments between them skipped) or lines (XPM2).
class Xpmquelle {
public:
    Xpmquelle(std::string_view t, std::size_t p, bool zeilen) : t_(t), p_(p), zeilen_(zeilen) {}
    bool Naechste(std::string_view& s) {
        if (zeilen_) {
            if (p_ >= t_.size()) return false;
            std::size_t e = t_.find_first_of("\r\n", p_);
            if (e == std::string_view::npos) e = t_.size();
            s = t_.substr(p_, e - p_);
            p_ = e;
            if (p_ < t_.size() && t_[p_] == '\r') ++p_;
            if (p_ < t_.size() && t_[p_] == '\n') ++p_;
            return true;
        }
        while (p_ < t_.size() && t_[p_] != '"') {
            if (t_.compare(p_, 2, "/*") == 0) {
                const std::size_t e = t_.find("*/", p_ + 2);
                p_ = e == std::string_view::npos ? t_.size() : e + 2;
            } else {
                ++p_;
            }
        }
        if (p_ >= t_.size()) return false;
        const std::size_t a = ++p_;
        while (p_ < t_.size() && t_[p_] != '"') ++p_;
        s = t_.substr(a, p_ - a);
        if (p_ < t_.size()) ++p_;
        return true;
    }

private:
    std::string_view t_;
    std::size_t p_;
    bool zeilen_;
};

std::vector<std::string_view> Xpmwoerter(std::string_view s) {
    std::vector<std::string_view> w;
    std::size_t p = 0;
    while (p < s.size()) {
        while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
        const std::size_t a = p;
        while (p < s.size() && !std::isspace(static_cast<unsigned char>(s[p]))) ++p;
        if (p > a) w.push_back(s.substr(a, p - a));
    }
    return w;
}

bool Xpmgleich(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A colour value: "#" and hex digits, "None", or a name of the table.
bool Xpmfarbelesen(std::string_view wert, const std::unordered_map<std::string, Xpmfarbe>& namen, Xpmfarbe& f) {
    if (Xpmgleich(wert, "none")) {
        f = {0, 0, 0, true};
        return true;
    }
    if (!wert.empty() && wert[0] == '#') {
        const std::string_view ziffern = wert.substr(1);
        const std::size_t d = ziffern.size() / 3;
        if (d < 1 || d > 4 || ziffern.size() % 3) return false;
        UInt16 k[3];
        for (int i = 0; i < 3; ++i) {
            UInt32 v = 0;
            for (std::size_t j = 0; j < d; ++j) {
                const char c = char(std::toupper(static_cast<unsigned char>(ziffern[i * d + j])));
                if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
                v = v << 4 | UInt32(c <= '9' ? c - '0' : c - 'A' + 10);
            }
            // Widened to 16 bits by repeating the digits.
            k[i] = d == 1 ? UInt16(v * 0x1111) : d == 2 ? UInt16(v * 257) : d == 3 ? UInt16(v << 4 | v >> 8) : UInt16(v);
        }
        f = {k[0], k[1], k[2], false};
        return true;
    }
    const auto it = namen.find(Xpmnamenorm(wert));
    if (it == namen.end()) return false;
    f = it->second;
    return true;
}

// The colour of a colour string after its code: the value of key c, else
// g, g4 or m (a value may be several words, as in "light blue").
bool Xpmfarbzeile(std::string_view rest, const std::unordered_map<std::string, Xpmfarbe>& namen, Xpmfarbe& f) {
    const std::vector<std::string_view> w = Xpmwoerter(rest);
    auto schluessel = [](std::string_view s) { return s == "c" || s == "m" || s == "g4" || s == "g" || s == "s"; };
    for (const char* gesucht : {"c", "g", "g4", "m"}) {
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (w[i] != gesucht || !schluessel(w[i])) continue;
            std::string wert;
            for (std::size_t j = i + 1; j < w.size() && !schluessel(w[j]); ++j) wert += (wert.empty() ? "" : " ") + std::string(w[j]);
            if (!wert.empty() && Xpmfarbelesen(wert, namen, f)) return true;
        }
    }
    // A colour without key (older files): the last word.
    return !w.empty() && !schluessel(w.back()) && Xpmfarbelesen(w.back(), namen, f);
}

UInt64 Xpmcode(std::string_view s, std::size_t p, std::size_t n) {
    UInt64 c = 0;
    for (std::size_t i = 0; i < n; ++i) c = c << 8 | (p + i < s.size() ? UInt8(s[p + i]) : 0);
    return c;
}

Boolean Xpmlesen(Bildrec* bild, std::string_view t, std::size_t anfang, bool xpm2, SInt32 modus,
                 Prozentdialogrec* prozent) {
    Xpmquelle q(t, anfang, xpm2);
    std::string_view s;
    if (!q.Naechste(s)) return false;
    const std::vector<std::string_view> w = Xpmwoerter(s);
    SInt64 v[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < 4 && i < w.size(); ++i) {
        SInt64 z = 0;
        for (char c : w[i]) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            z = std::min<SInt64>(z * 10 + (c - '0'), SInt64(1) << 40);
        }
        v[i] = z;
    }
    const SInt64 breite = v[0], hoehe = v[1], farben = v[2], zeichen = v[3];
    if (w.size() < 3 || breite < 1 || hoehe < 1 || farben < 1 || farben > kXpmmaxfarben || zeichen < 1 ||
        zeichen > kXpmmaxzeichen || breite > 0xFFFF || hoehe > 0xFFFF)
        return false;
    if (breite * hoehe > pv::graphics::MaxImagePixels()) return false;
    const std::unordered_map<std::string, Xpmfarbe> namen = Xpmfarbnamen();
    Zaehler_starten(bild);
    const SInt16 tiefe = farben <= 256 ? 8 : 32;
    std::vector<Xpmfarbe> liste(std::size_t(farben) + 1);
    std::unordered_map<UInt64, UInt32> codes;
    for (int i = 0; i < 256; ++i) bild->Bildpalette[i] = RGBColor{0, 0, 0};
    SInt64 transparent = -1;
    bool kurz = false;  // colours or pixel rows missing, short or unknown: damage
    for (SInt64 i = 0; i < farben; ++i) {
        if (!q.Naechste(s)) {
            kurz = true;
            break;
        }
        const std::size_t n = std::size_t(zeichen);
        const UInt64 code = Xpmcode(s, 0, n);
        codes.emplace(code, UInt32(i));
        Xpmfarbe f;
        const UInt16 grau = UInt16(std::min<SInt64>(i, 255) * 257);
        // A colour this reader does not know is damage: its entry is grey.
        if (!Xpmfarbzeile(s.size() > n ? s.substr(n) : std::string_view(), namen, f)) {
            f = {grau, grau, grau, false};
            kurz = true;
        }
        liste[std::size_t(i)] = f;
        if (f.transparent) transparent = i;
        if (i < 256) bild->Bildpalette[i] = RGBColor{f.rot, f.gruen, f.blau};
    }
    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = SInt32(hoehe);
    bild->Bildtiefe = tiefe;
    if (tiefe == 8 && transparent >= 0) {
        // The transparent entry gets a colour no other entry has.
        RGBColor& t8 = bild->Bildpalette[transparent];
        UInt32 versuch = 0x00FF00FF;
        auto belegt = [&] {
            for (int i = 0; i < 256; ++i)
                if (i != transparent && bild->Bildpalette[i].red == t8.red && bild->Bildpalette[i].green == t8.green &&
                    bild->Bildpalette[i].blue == t8.blue)
                    return true;
            return false;
        };
        while (belegt()) {
            versuch = versuch * 1103515245u + 12345u;
            t8 = RGBColor{UInt16(((versuch >> 16) & 255) * 257), UInt16(((versuch >> 8) & 255) * 257),
                          UInt16((versuch & 255) * 257)};
        }
        bild->Transparenzaktiv = true;
        bild->Transparenzindex = SInt32(transparent);
        bild->Transparenzfarbe = t8;
    }
    Infotitelausgebennr(prozent, kStrxpmlesen);
    if (!Leerbildpuffermachen(bild, SInt32(breite), SInt32(hoehe), tiefe, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    GWorldPtr gw = bild->Bildgworld;
    const std::size_t n = std::size_t(zeichen);
    const UInt32 unbekannt = zeichen == 1 ? 0 : UInt32(farben);
    bool alpha = false;
    for (SInt64 y = 0; y < hoehe; ++y) {
        UInt8* z = Zeilenanfang(gw, SInt32(y));
        const bool da = q.Naechste(s);
        if (!da || s.size() < std::size_t(breite) * n) kurz = true;
        for (SInt64 x = 0; x < breite; ++x) {
            UInt32 index = unbekannt;
            if (da) {
                const auto it = codes.find(Xpmcode(s, std::size_t(x) * n, n));
                if (it != codes.end()) index = it->second;
                else kurz = true;  // a code the colour table does not hold
            }
            if (tiefe == 8) {
                z[x] = UInt8(index);
            } else {
                const Xpmfarbe& f = liste[index];
                z[4 * x] = f.transparent ? 0 : 255;
                z[4 * x + 1] = UInt8(f.rot >> 8), z[4 * x + 2] = UInt8(f.gruen >> 8), z[4 * x + 3] = UInt8(f.blau >> 8);
                alpha = alpha || f.transparent;
            }
        }
    }
    PrvUnlockGWorld(gw);
    if (tiefe == 32) {
        if (alpha) Alphakanalausbyte0(gw, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, true);
        // Byte 0 is 0 in images without alpha.
        pv::bridges::GWorldLock sperre(gw);
        for (SInt64 y = 0; y < hoehe; ++y) {
            UInt8* z = Zeilenanfang(gw, SInt32(y));
            for (SInt64 x = 0; x < breite; ++x) z[4 * x] = 0;
        }
    }
    Stringholen(kStrxpmname, bild->Formatname);
    bild->Formatcode = FourCC("XPM ");
    Zaehler_stoppen(bild);
    pv::raster::Vollstaendigkeitmelden(kurz, modus);
    return true;
}

// The line-based variant, from the line after "! XPM2".
Boolean Xpm2auspacken(Bildrec* bild, std::string_view t, std::size_t position, SInt32 modus, Prozentdialogrec* prozent) {
    while (position < t.size() && t[position] != '\r' && t[position] != '\n') ++position;
    if (position < t.size() && t[position] == '\r') ++position;
    if (position < t.size() && t[position] == '\n') ++position;
    return Xpmlesen(bild, t, position, true, modus, prozent);
}

}  // namespace

Boolean Xpmauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     const Str255& dateiname) {
    if (!bild || !puffer || laenge < 6) return false;
    const std::string_view t(puffer, std::size_t(laenge));
    if (t.starts_with("! XPM2")) return Xpm2auspacken(bild, t, 6, modus, prozent);
    std::size_t marke = 0;
    if (!t.starts_with("/* XPM")) {
        Str255 endung;
        Endunguppercaseholen(dateiname, endung);
        if (!(endung == "XPM")) return false;
        marke = t.substr(0, std::min<std::size_t>(t.size(), 4096 + 6)).find("/* XPM");
        if (marke == std::string_view::npos) return false;
    }
    // The values string is the first string after the array's "{".
    const std::size_t klammer = t.find('{', marke);
    if (klammer == std::string_view::npos) return false;
    return Xpmlesen(bild, t, klammer + 1, false, modus, prozent);
}
