// Readers of single-channel scientific grids that become 8-bit grey images
// with their own scaling: MRC volumes of electron microscopy (several
// sections become frames), HGT elevation tiles, and NASA images with a text
// label.
//
// MRC: a 1,024-byte header of 32-bit words in the file's byte order (little
// endian when the first word read big-endian is below 0 or above 10,000):
// nx, ny, nz, mode (0 bytes, 1 signed 16-bit, 2 32-bit float, 3 and 4
// complex, 6 unsigned 16-bit), the extended header's size at 92, the label
// count at 220 and ten 80-character labels from 224. Sections follow the
// extended header, rows from the bottom of the image upwards. Modes 1, 2
// and 6 are scaled from the first section's smallest to largest value;
// complex samples show their first (real) part's bytes as mode 0 does.
//
// HGT: a square of big-endian signed 16-bit heights, top row first, -32,768
// marking a missing value (shown as height 0).
//
// NASA IMG (VICAR): "LBLSIZE=…" and further key=value pairs up to the label
// size, then the lines, each a record of NBB prefix bytes and N1 (NS)
// samples: bytes, 16- or 32-bit integers or IEEE floats in the label's byte
// order, the wider kinds stretched from their smallest to largest value.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/RawScaleDialog.h"
#include "formats/raster1/ReaderBuffers.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/FrameListBuild.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster1/RasterFrame.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RunState.h"
#include "foundation/Strings.h"
#include "metadata/Comments.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrmrcformat = 867;
constexpr SInt16 kStrhgtformat = 1093;
constexpr SInt16 kStrnasalesen = 244;
constexpr OSType kMrccode = FourCC(".MRC");
constexpr OSType kHgtcode = FourCC(".HGT");
constexpr SInt32 kMrckopf = 1024;
constexpr SInt32 kMrcverzoegerung = 500;

// The grey buffer of the image: width x height x 8 bits with the ascending
// ramp; false after the alert when it cannot be made.
bool Graupuffer(Bildrec* bild, SInt32 breite, SInt32 hoehe, SInt32 modus) {
    Graustufenpalettesetzen(bild->Bildpalette, 8, false);
    return Bildpuffermachen(bild, breite, hoehe, 8, modus);
}

// v mapped onto 0 … 255 from low to high (0 for a range without width or a
// value that is not a number).
UInt8 Grau(double v, double tief, double faktor) {
    if (!std::isfinite(v) || faktor == 0) return 0;
    return UInt8(std::clamp(std::round((v - tief) * faktor), 0.0, 255.0));
}

bool Endung(const Str255& name, const char* erwartet) {
    Str255 endung;
    Endunguppercaseholen(name, endung);
    return endung == erwartet;
}

// ---- MRC

struct Mrckopf {
    bool klein = false;
    SInt32 nx = 0, ny = 0, nz = 0, modus = 0;
    SInt64 datenanfang = kMrckopf;
    SInt32 bytes = 1;
};

SInt32 Probenbytes(SInt32 modus) {
    switch (modus) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 4;
        case 3: return 2;
        case 4: return 4;
        case 6: return 2;
        default: return 0;
    }
}

double Mrcprobe(const UInt8* p, const Mrckopf& k) {
    auto u16 = [&]() { return k.klein ? UInt32(p[0] | (p[1] << 8)) : UInt32((p[0] << 8) | p[1]); };
    switch (k.modus) {
        case 1: return SInt16(u16());
        case 6: return u16();
        case 2: {
            const UInt32 b = k.klein ? UInt32(p[0]) | (UInt32(p[1]) << 8) | (UInt32(p[2]) << 16) | (UInt32(p[3]) << 24)
                                     : (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
            float f;
            std::memcpy(&f, &b, 4);
            return f;
        }
        default: return p[0];
    }
}

bool Mrcskaliert(SInt32 modus) { return modus == 1 || modus == 2 || modus == 6; }

// Section `z` into the 8-bit buffer, the file's first row at the bottom.
void Mrcschnitt(GWorldPtr gw, const UInt8* daten, const Mrckopf& k, SInt32 z, double tief, double faktor,
                Prozentdialogrec* prozent, bool& stop) {
    const SInt64 zeilenbytes = SInt64(k.nx) * k.bytes;
    const UInt8* schnitt = daten + k.datenanfang + zeilenbytes * k.ny * z;
    for (SInt32 y = 0; y < k.ny && !stop; ++y) {
        UInt8* ziel = Zeilenanfang(gw, k.ny - 1 - y);
        const UInt8* q = schnitt + zeilenbytes * y;
        for (SInt32 x = 0; x < k.nx; ++x, q += k.bytes)
            ziel[x] = Mrcskaliert(k.modus) ? Grau(Mrcprobe(q, k), tief, faktor) : q[0];
        if (prozent) Prozentzahlsetzenmitabbrechen(prozent, SInt16(100 * SInt64(y + 1) / k.ny), true, stop);
    }
}

}  // namespace

Boolean Mrcauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < kMrckopf || !Endung(dateiname, "MRC")) return false;
    const auto* daten = reinterpret_cast<const UInt8*>(puffer);
    pv::bytes::ByteReader r(daten, std::size_t(laenge));
    Mrckopf k;
    const SInt32 erstes = r.s32be();
    k.klein = erstes < 0 || erstes > 10000;
    r.setLittleEndian(k.klein);
    r.seek(0);
    k.nx = r.s32();
    k.ny = r.s32();
    k.nz = r.s32();
    k.modus = r.s32();
    r.seek(92);
    const SInt32 erweitert = r.s32();
    r.seek(220);
    const SInt32 etiketten = r.s32();
    if (r.failed() || erweitert < 0) return false;
    k.datenanfang = SInt64(kMrckopf) + erweitert;
    k.bytes = Probenbytes(k.modus);
    // A section must fit the data (sizes compared without overflow).
    if (k.nx <= 0 || k.ny <= 0 || k.bytes == 0 || SInt64(k.nx) * k.ny > laenge) return false;
    const SInt64 schnittbytes = SInt64(k.nx) * k.ny * k.bytes;
    auto passt = [&](SInt64 nz) {
        return nz >= 0 && k.datenanfang <= laenge && nz <= (laenge - k.datenanfang) / schnittbytes;
    };
    if (k.nz < 1) k.nz = 1;
    if (!passt(k.nz)) k.nz /= 2;
    if (!passt(k.nz)) k.nz /= 2;
    if (k.nz < 1 || !passt(k.nz)) return false;

    for (SInt32 i = 0; i < std::min(etiketten, 10); ++i) {
        std::string zeile(reinterpret_cast<const char*>(daten + 224 + 80 * i), 80);
        while (!zeile.empty() && (zeile.back() == ' ' || zeile.back() == 0)) zeile.pop_back();
        Kommentarergaenzen(zeile.data(), SInt32(zeile.size()), true, bild->Kommentarhdl, false);
    }

    // The range of the first section.
    double tief = 0, hoch = 0;
    if (Mrcskaliert(k.modus)) {
        tief = std::numeric_limits<double>::max();
        hoch = std::numeric_limits<double>::lowest();
        const UInt8* q = daten + k.datenanfang;
        for (SInt64 i = 0; i < SInt64(k.nx) * k.ny; ++i, q += k.bytes) {
            const double v = Mrcprobe(q, k);
            if (!std::isfinite(v)) continue;
            tief = std::min(tief, v);
            hoch = std::max(hoch, v);
        }
        if (tief > hoch) tief = hoch = 0;
    }
    const double faktor = hoch > tief ? 255.0 / (hoch - tief) : 0;

    Prozentbalkenzeichnen(prozent, false);
    if (!Graupuffer(bild, k.nx, k.ny, modus)) return false;
    bool stop = false;
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        Mrcschnitt(bild->Bildgworld, daten, k, 0, tief, faktor, prozent, stop);
    }
    if (stop) {
        Bildpufferfreigeben(bild);
        return false;
    }
    if (k.nz > 1 && pv::frames::CreateFrameList(bild, kMrccode, modus)) {
        bild->Filmverzoegerung = kMrcverzoegerung;
        const SInt32 anzahl = std::min(k.nz, pv::frames::kFrameSlots);
        for (SInt32 z = 0; z < anzahl && !stop; ++z) {
            GWorldPtr gw = pv::frames::AddFrame(bild, 0, 0, k.nx, k.ny, 8, bild->Bildpalette, kMrcverzoegerung, true);
            if (!gw) break;
            pv::bridges::GWorldLock sperre(gw);
            Mrcschnitt(gw, daten, k, z, tief, faktor, nullptr, stop);
        }
    }
    Stringholen(kStrmrcformat, bild->Formatname);
    bild->Formatcode = kMrccode;
    return true;
}

Boolean Hgtauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Str255& dateiname,
                     Prozentdialogrec* prozent, bool ohnedialog, bool& abgebrochen, Ladeoptionen* optionen) {
    if (!bild || !puffer || laenge < 2 || !Endung(dateiname, "HGT")) return false;
    const SInt32 seite = SInt32(std::lround(std::sqrt(double(laenge) / 2)));
    if (seite < 1 || SInt64(2) * seite * seite != laenge) return false;
    const auto* daten = reinterpret_cast<const UInt8*>(puffer);
    const std::size_t n = std::size_t(seite) * std::size_t(seite);
    Zaehler_starten(bild);
    std::vector<SInt16> hoehen(n);
    double tief = 0, hoch = 0;
    bool gefunden = false;
    for (std::size_t i = 0; i < n; ++i) {
        const SInt16 v = SInt16((daten[2 * i] << 8) | daten[2 * i + 1]);
        hoehen[i] = v;
        if (v == -32768) continue;
        if (!gefunden) tief = hoch = v;
        gefunden = true;
        tief = std::min<double>(tief, v);
        hoch = std::max<double>(hoch, v);
    }
    if (optionen && optionen->Skalierunganwenden) {
        tief = optionen->Skalierungunten;
        hoch = optionen->Skalierungoben;
    } else if (!ohnedialog && Modusnormal(modus)) {
        double t = tief, h = hoch;
        if (PasPVDoGetScaleValuesForRaw(hoehen.data(), seite, seite, 0, t, h, tief, hoch, 0, false, laenge, optionen) != 0) {
            abgebrochen = true;
            Zaehler_stoppen(bild);
            return false;
        }
        tief = t;
        hoch = h;
    }
    Prozentbalkenzeichnen(prozent, false);
    if (!Graupuffer(bild, seite, seite, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    const double faktor = hoch != tief ? 255.0 / (hoch - tief) : 0;
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        for (SInt32 y = 0; y < seite; ++y) {
            UInt8* z = Zeilenanfang(bild->Bildgworld, y);
            const SInt16* q = hoehen.data() + std::size_t(y) * std::size_t(seite);
            for (SInt32 x = 0; x < seite; ++x) z[x] = Grau(q[x] == -32768 ? 0 : q[x], tief, faktor);
        }
    }
    Stringholen(kStrhgtformat, bild->Formatname);
    bild->Formatcode = kHgtcode;
    Zaehler_stoppen(bild);
    return true;
}

Boolean Nasaimgauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                         bool& abgebrochen) {
    if (!bild || !puffer || laenge < 7 || std::memcmp(puffer, "LBLSIZE", 7) != 0) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    SInt64 etikett = 2048, n1 = 0, n2 = 0, ns = 0, nl = 0, nbb = 0, nlb = 0;
    SInt32 eol = 0;
    std::string format = "BYTE", intfmt = "HIGH", realfmt = "IEEE";
    auto zahl = [](const std::string& s) {
        SInt64 v = 0;
        std::size_t i = 0;
        const bool minus = !s.empty() && s[0] == '-';
        if (minus) ++i;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < (SInt64(1) << 40); ++i) v = v * 10 + (s[i] - '0');
        return minus ? -v : v;
    };
    // A quoted value without its quotes, in capitals.
    auto wort = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), '\''), s.end());
        for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    SInt64 p = 0;
    while (p < laenge && p < etikett && d[p] != eol) {
        while (p < laenge && d[p] == ' ') ++p;
        std::string schluessel, wert;
        while (p < laenge && d[p] != '=' && d[p] != eol && schluessel.size() < 255) schluessel.push_back(char(d[p++]));
        if (p >= laenge || d[p] != '=') break;
        ++p;
        while (p < laenge && d[p] != ' ' && d[p] != eol && wert.size() < 255) wert.push_back(char(d[p++]));
        while (p < laenge && d[p] == ' ') ++p;
        if (schluessel == "LBLSIZE") etikett = zahl(wert);
        else if (schluessel == "N1") n1 = zahl(wert);
        else if (schluessel == "N2") n2 = zahl(wert);
        else if (schluessel == "NS") ns = zahl(wert);
        else if (schluessel == "NL") nl = zahl(wert);
        else if (schluessel == "NBB") nbb = zahl(wert);
        else if (schluessel == "NLB") nlb = zahl(wert);
        else if (schluessel == "EOL") eol = SInt32(zahl(wert));
        else if (schluessel == "FORMAT") format = wort(wert);
        else if (schluessel == "INTFMT") intfmt = wort(wert);
        else if (schluessel == "REALFMT") realfmt = wort(wert);
        const std::string zeile = schluessel + " = " + wert;
        Kommentarergaenzen(zeile.data(), SInt32(zeile.size()), true, bild->Kommentarhdl, false);
    }
    // The picture's size: N1 and N2, else the label's samples and lines
    // (NS, NL), which every VICAR label holds.
    if (n1 <= 0) n1 = ns;
    if (n2 <= 0) n2 = nl;
    if (n1 <= 0 || n2 <= 0 || n1 > 0x7FFFFFFF || n2 > 0x7FFFFFFF || etikett < 0 || nbb < 0 || nlb < 0) return false;
    // Samples: bytes, 16- and 32-bit integers (INTFMT "LOW" little-endian,
    // "HIGH" big-endian) or IEEE floats ("RIEEE" little-endian); the wider
    // kinds are stretched from their smallest to their largest value.
    enum class Art { byte, half, full, real, doub };
    Art art;
    SInt32 bytes;
    if (format == "BYTE") art = Art::byte, bytes = 1;
    else if (format == "HALF" || format == "WORD") art = Art::half, bytes = 2;
    else if (format == "FULL" || format == "LONG") art = Art::full, bytes = 4;
    else if (format == "REAL") art = Art::real, bytes = 4;
    else if (format == "DOUB") art = Art::doub, bytes = 8;
    else return false;  // complex samples: no picture of this kind
    const bool klein = art == Art::real || art == Art::doub ? realfmt == "RIEEE" : intfmt == "LOW";
    if ((art == Art::real || art == Art::doub) && realfmt != "RIEEE" && realfmt != "IEEE") return false;
    const SInt64 satz = nbb + n1 * bytes;  // a line's record: its binary prefix, then the samples
    const SInt64 start = etikett + nlb * satz;
    auto probe = [&](SInt64 o) -> double {
        UInt8 b[8];
        for (SInt32 i = 0; i < bytes; ++i) b[i] = d[o + (klein ? i : bytes - 1 - i)];
        switch (art) {
            case Art::byte: return b[0];
            case Art::half: return double(SInt16(UInt16(b[0] | b[1] << 8)));
            case Art::full: return double(SInt32(UInt32(b[0]) | UInt32(b[1]) << 8 | UInt32(b[2]) << 16 | UInt32(b[3]) << 24));
            case Art::real: {
                float f;
                std::memcpy(&f, b, 4);
                return double(f);
            }
            case Art::doub: {
                double v;
                std::memcpy(&v, b, 8);
                return v;
            }
        }
        return 0;
    };
    // A label claiming far more picture than the file holds is refused
    // before its buffer is made.
    if (pv::graphics::PictureTooLarge(n1, n2) || !pv::raster::Datenreichen(satz, n2, laenge - start, modus)) return false;
    double tief = 0, hoch = 255;
    if (art != Art::byte) {
        tief = std::numeric_limits<double>::infinity();
        hoch = -tief;
        for (SInt64 y = 0; y < n2; ++y)
            for (SInt64 x = 0; x < n1; ++x) {
                const SInt64 o = start + y * satz + nbb + x * bytes;
                if (o + bytes > laenge) break;
                const double v = probe(o);
                if (!std::isfinite(v)) continue;
                tief = std::min(tief, v);
                hoch = std::max(hoch, v);
            }
        if (!(hoch > tief)) hoch = tief + 1;  // constant data, or none
    }
    if (!Graupuffer(bild, SInt32(n1), SInt32(n2), modus)) return false;
    Infotitelausgebennr(prozent, kStrnasalesen);
    Prozentbalkenzeichnen(prozent, false);
    Zaehler_starten(bild);
    bool stop = false;
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        for (SInt64 y = 0; y < n2 && !stop; ++y) {
            UInt8* z = Zeilenanfang(bild->Bildgworld, SInt32(y));
            const SInt64 anfang = start + y * satz + nbb;
            if (art == Art::byte) {
                const SInt64 vorhanden = std::clamp<SInt64>(laenge - anfang, 0, n1);
                if (vorhanden > 0) std::memcpy(z, d + anfang, std::size_t(vorhanden));
                std::memset(z + vorhanden, 0, std::size_t(n1 - vorhanden));
            } else {
                for (SInt64 x = 0; x < n1; ++x) {
                    const SInt64 o = anfang + x * bytes;
                    const double v = o + bytes <= laenge ? probe(o) : tief;
                    z[x] = std::isfinite(v) ? UInt8(std::lround(std::clamp((v - tief) * 255.0 / (hoch - tief), 0.0, 255.0))) : 0;
                }
            }
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(100 * (y + 1) / n2), true, stop);
        }
    }
    Zaehler_stoppen(bild);
    if (stop) {
        Bildpufferfreigeben(bild);
        abgebrochen = true;
        return false;
    }
    bild->Formatname = Str255("NASA IMG");
    // The data ends before the last line's last sample.
    pv::raster::Vollstaendigkeitmelden(start + (n2 - 1) * satz + nbb + n1 * bytes > laenge, modus);
    return true;
}
