// The DICOM reader: medical images with or without the 128-byte preamble and
// its "DICM" marker, and their ACR-NEMA forerunners.
//
// The data elements are walked in memory; the elements the tag dictionary
// names go into the comment, group 0028 gives the geometry and the grey
// window, and element 7FE0,0010 the pixels. One sample per pixel becomes an
// 8-bit grey image (16-bit samples through a window chosen by the file, by
// the data's statistics, or by the user in dialog 400), three samples a
// 32-bit image; JPEG-coded pixel data goes to the JPEG decoder. Whatever
// this reader cannot make an image of (RLE, JPEG-LS, JPEG 2000, or a file it
// cannot walk) is handed, when it carries a DICOM extension or the marker, to
// the outside converter, whose TIFF output the TIFF reader reads.
//
// Element headers: explicit VR (two letters, then a 16-bit length, or two
// reserved bytes and a 32-bit length for OB, OW, SQ, UN, UT and the other
// long VRs) or implicit VR
// (a 32-bit length). The transfer syntax of the file meta group decides for
// the data set when it names one of the uncompressed syntaxes; otherwise
// each element is taken as explicit when the two bytes after its tag are a
// known VR.

#include "formats/raster2/Dicom.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <zlib.h>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/raster2/Raster2Readers.h"
#include "formats/tiffjpeg/JpegDecodeDetail.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "formats/raster1/ReaderBuffers.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/Offscreen.h"
#include "foundation/Prvgrafik.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RealNumbers.h"
#include "foundation/RunState.h"
#include "foundation/Strings.h"
#include "foundation/TempCopies.h"
#include "metadata/Comments.h"
#include "metadata/OutsideTools.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "records/Globals.h"

namespace {

constexpr SInt16 kStrdicomlesen = 609;   // progress title
constexpr SInt16 kStrdicomformat = 610;  // format name
constexpr OSType kDicomcode = FourCC("DICM");
constexpr SInt16 kMeldungjpegfehler = 20;  // list 400: the JPEG data is damaged
constexpr SInt16 kMeldungdicomnichtlesbar = 1922;  // list 400: "The file # cannot be read: #"
constexpr ResType kTexttyp = FourCC("TEXT");
constexpr SInt16 kWoerterbuch = 200;
constexpr SInt32 kWoerterbuchplaetze = 701;

// Dialog 400: the grey window of 16-bit data.
constexpr SInt16 kFensterdialog = 400;
constexpr DialogItemIndex kDicomok = 1;
constexpr DialogItemIndex kDicomabbrechen = 2;
constexpr DialogItemIndex kAusschnitt = 3;
constexpr DialogItemIndex kGesamtbild = 4;
constexpr DialogItemIndex kDatenmitte = 10;
constexpr DialogItemIndex kDatenbreite = 11;
constexpr DialogItemIndex kMitte = 15;
constexpr DialogItemIndex kBreite = 16;
constexpr DialogItemIndex kEigenesfenster = 17;
constexpr DialogItemIndex kLetztesfenster = 18;
constexpr SInt16 kBox = 130;          // side of the overview and the detail view
constexpr UInt32 kRuhezeit = 180;     // ticks before typed values apply by themselves
constexpr SInt16 kZiehcursor = 128;

// ---- The tag dictionary

struct Tageintrag {
    UInt32 gruppe;
    UInt32 element;
    UInt32 vr;  // '"', the two letters, '"'
    std::string name;
};

std::atomic<bool> g_umwandlererlaubt{true};
std::once_flag g_woerterbucheinmal;
std::vector<Tageintrag>* g_woerterbuch = nullptr;  // built once, kept for the run

constexpr UInt32 Vrcode(char a, char b) { return (UInt32('"') << 24) | (UInt32(UInt8(a)) << 16) | (UInt32(UInt8(b)) << 8) | '"'; }

UInt32 Hexzahl(const UInt8* p, std::size_t n) {
    Str255 s;
    s.assign(std::string_view(reinterpret_cast<const char*>(p), n));
    return UInt32(Hextonum(s));
}

// Entries begin with "{": the group's four hex digits at offsets 4 to 7,
// the element's at 12 to 15, the VR at 19 and 20, the name from 25 to the
// next double quote.
void Dicomtagtabelleladen() {
    static std::vector<Tageintrag> tabelle;
    g_woerterbuch = &tabelle;
    Handle text = GetResource(kTexttyp, kWoerterbuch);
    if (!text || !*text) return;
    const Size laenge = GetHandleSize(text);
    std::vector<UInt8> t(std::size_t(std::max<Size>(laenge, 0)));
    if (!t.empty()) std::memcpy(t.data(), *text, t.size());
    std::size_t p = 0;
    while (p < t.size() && t[p] != '{') ++p;
    while (p + 25 <= t.size() && tabelle.size() < std::size_t(kWoerterbuchplaetze)) {
        Tageintrag e;
        e.gruppe = Hexzahl(&t[p + 4], 4);
        e.element = Hexzahl(&t[p + 12], 4);
        e.vr = Vrcode(char(t[p + 19]), char(t[p + 20]));
        std::size_t q = p + 25;
        while (q < t.size() && t[q] != '"') ++q;
        e.name.assign(reinterpret_cast<const char*>(t.data() + p + 25), std::min<std::size_t>(q - (p + 25), 255));
        tabelle.push_back(std::move(e));
        p = q;
        while (p < t.size() && t[p] != '{') ++p;
    }
}

const std::vector<Tageintrag>& Woerterbuch() {
    std::call_once(g_woerterbucheinmal, Dicomtagtabelleladen);
    return *g_woerterbuch;
}

const Tageintrag* Nachschlagen(UInt32 gruppe, UInt32 element) {
    for (const Tageintrag& e : Woerterbuch())
        if (e.gruppe == gruppe && e.element == element) return &e;
    return nullptr;
}

// ---- The element walk

constexpr UInt32 kUndefiniert = 0xFFFFFFFFu;

struct Kopfwerte {
    SInt64 pixeloffset = 0;
    SInt64 pixellaenge = 0;
    SInt32 bitsallokiert = 0;
    SInt32 bitsgespeichert = 0;
    SInt32 proben = 1;
    SInt32 spalten = 0;
    SInt32 zeilen = 0;
    SInt32 vorzeichen = 0;  // pixel representation: 1 two's complement
    SInt32 planar = 0;      // planar configuration: 1 colour by planes
    double fenstermitte = 0, fensterbreite = 0, achsenabschnitt = 0, steigung = 1;
    double zeilenabstand = 0, spaltenabstand = 0;
    bool invertiert = false;  // MONOCHROME1: the smallest sample is white
    std::string photometrie;  // photometric interpretation, without padding
    std::string syntax;  // transfer syntax UID, without padding
};

// Transfer syntaxes whose pixel data this reader decodes itself.
enum class Syntax { unbekannt, implizit, explizit, jpeg, anderekompression };

Syntax Syntaxart(const std::string& uid) {
    if (uid.empty()) return Syntax::unbekannt;
    if (uid == "1.2.840.10008.1.2") return Syntax::implizit;
    if (uid == "1.2.840.10008.1.2.1") return Syntax::explizit;
    // Deflated and big-endian data sets go to the converter with the encodings.
    if (uid == "1.2.840.10008.1.2.1.99" || uid == "1.2.840.10008.1.2.2") return Syntax::anderekompression;
    if (uid == "1.2.840.10008.1.2.4.50" || uid == "1.2.840.10008.1.2.4.51") return Syntax::jpeg;
    if (uid.rfind("1.2.840.10008.1.2.4.", 0) == 0 || uid == "1.2.840.10008.1.2.5") return Syntax::anderekompression;
    return Syntax::unbekannt;
}

bool Bekanntevr(UInt8 a, UInt8 b) {
    static const char* const kVr[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO", "LT", "OB",
                                      "OD", "OF", "OL", "OW", "OV", "PN", "SH", "SL", "SQ", "SS", "ST", "SV", "TM",
                                      "UC", "UI", "UL", "UN", "UR", "US", "UT", "UV"};
    for (const char* v : kVr)
        if (UInt8(v[0]) == a && UInt8(v[1]) == b) return true;
    return false;
}

class Daten {
public:
    Daten(const UInt8* d, SInt64 n) : d_(d), n_(n) {}
    bool passt(SInt64 p, SInt64 k) const { return p >= 0 && k >= 0 && p <= n_ && k <= n_ - p; }
    UInt32 u16(SInt64 p) const { return passt(p, 2) ? UInt32(d_[p] | (d_[p + 1] << 8)) : 0; }
    UInt32 u32(SInt64 p) const {
        return passt(p, 4) ? UInt32(d_[p]) | (UInt32(d_[p + 1]) << 8) | (UInt32(d_[p + 2]) << 16) | (UInt32(d_[p + 3]) << 24)
                           : 0;
    }
    UInt8 u8(SInt64 p) const { return passt(p, 1) ? d_[p] : 0; }
    const UInt8* at(SInt64 p) const { return d_ + p; }
    SInt64 laenge() const { return n_; }

private:
    const UInt8* d_;
    SInt64 n_;
};

// VR and length of the element whose tag ends at p; the value's start.
struct Elementkopf {
    UInt32 vr = 0;  // 0 without a VR
    UInt32 laenge = 0;
    SInt64 wert = 0;
};

Elementkopf Dicomvrlaengelesen(const Daten& d, SInt64 p, bool explizit) {
    Elementkopf k;
    const UInt8 a = d.u8(p), b = d.u8(p + 1);
    if (explizit && Bekanntevr(a, b)) {
        k.vr = Vrcode(char(a), char(b));
        // VRs with a 32-bit length: OB, OD, OF, OL, OV, OW, SQ, SV, UC, UN, UR, UT, UV.
        const bool lang = (a == 'O' && (b == 'B' || b == 'D' || b == 'F' || b == 'L' || b == 'V' || b == 'W')) ||
                          (a == 'S' && (b == 'Q' || b == 'V')) ||
                          (a == 'U' && (b == 'C' || b == 'N' || b == 'R' || b == 'T' || b == 'V'));
        if (lang) {
            k.laenge = d.u32(p + 4);
            k.wert = p + 8;
        } else {
            k.laenge = d.u16(p + 2);
            k.wert = p + 4;
        }
    } else {
        k.laenge = d.u32(p);
        k.wert = p + 4;
    }
    return k;
}

SInt32 Ganzzahl(const Daten& d, SInt64 p, UInt32 laenge) {
    switch (laenge) {
        case 1: return d.u8(p);
        case 2: return SInt16(d.u16(p));
        case 4: return SInt32(d.u32(p));
        default: return 0;
    }
}

std::string Text(const Daten& d, SInt64 p, UInt32 laenge) {
    const SInt64 n = std::min<SInt64>({SInt64(laenge), 255, std::max<SInt64>(d.laenge() - p, 0)});
    if (n <= 0 || !d.passt(p, n)) return {};
    return std::string(reinterpret_cast<const char*>(d.at(p)), std::size_t(n));
}

// The numbers of a text value: runs of digits, ".", "-", "E" and "e".
std::vector<double> Zahlen(const std::string& s) {
    std::vector<double> z;
    std::size_t i = 0;
    auto teil = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'E' || c == 'e' || c == '+'; };
    while (i < s.size()) {
        while (i < s.size() && !teil(s[i])) ++i;
        std::size_t j = i;
        while (j < s.size() && teil(s[j])) ++j;
        if (j > i) {
            Str255 t;
            t.assign(std::string_view(s.data() + i, j - i));
            z.push_back(Stringinextended(t));
        }
        i = j;
    }
    return z;
}

void Dicomzahlenpaarlesen(const Daten& d, SInt64 p, UInt32 laenge, double& erste, double& zweite) {
    const std::vector<double> z = Zahlen(Text(d, p, laenge));
    erste = z.size() > 0 ? z[0] : 0;
    zweite = z.size() > 1 ? z[1] : 0;
}

double Erstezahl(const Daten& d, SInt64 p, UInt32 laenge) {
    const std::vector<double> z = Zahlen(Text(d, p, laenge));
    return z.empty() ? 0 : z[0];
}

bool Fortsetzungselement(UInt32 element) {
    for (UInt32 e : {0x2112u, 0x1110u, 0x1111u, 0x1140u, 0x0275u, 0x1120u, 0x6011u})
        if (element == e) return true;
    return false;
}

void Kommentarzeile(Bildrec* bild, const Tageintrag& e, const Daten& d, const Elementkopf& k) {
    const std::string kopf = e.name + ": ";
    Kommentarergaenzen(kopf.data(), SInt32(kopf.size()), true, bild->Kommentarhdl, false);
    if (k.laenge != kUndefiniert && k.laenge > 0 && d.passt(k.wert, k.laenge))
        Kommentarohnecrergaenzen(d.at(k.wert), SInt32(k.laenge), bild->Kommentarhdl);
}

constexpr const char* kDeflated = "1.2.840.10008.1.2.1.99";

// Walks the elements from `p` on. A deflated data set ends the walk at the
// end of the meta group (`metaende`): what follows is compressed. The
// elements of sequences of undefined length are walked for the comment, but
// the geometry and the pixels are taken only outside them (an icon's image
// in its sequence is no picture of the file).
void Elementewandern(Bildrec* bild, const Daten& d, SInt64 p, Kopfwerte& w, SInt64* metaende = nullptr) {
    Syntax syntax = Syntaxart(w.syntax);
    SInt32 folgentiefe = 0;  // open sequences of undefined length
    while (p >= 0 && p < d.laenge() && d.passt(p, 8) && w.pixeloffset == 0) {
        const UInt32 gruppe = d.u16(p), element = d.u16(p + 2);
        if (metaende && gruppe != 0x0002 && w.syntax == kDeflated) {
            *metaende = p;
            break;
        }
        // The meta group is always explicit; the data set as its syntax says.
        bool explizit = true;
        if (gruppe != 0x0002 && syntax == Syntax::implizit) explizit = false;
        if (gruppe == 0xFFFE) explizit = false;  // item and delimiter tags carry no VR
        const Elementkopf k = Dicomvrlaengelesen(d, p + 4, explizit);
        SInt64 schritt = k.laenge;
        if (k.laenge == kUndefiniert) schritt = Fortsetzungselement(element) ? 8 : 0;
        const bool aussen = folgentiefe == 0;
        if (gruppe == 0xFFFE && element == 0xE0DD && folgentiefe > 0) --folgentiefe;
        // Undefined lengths belong to sequences (and to encapsulated pixel
        // data, which ends the walk).
        if (k.laenge == kUndefiniert && gruppe != 0xFFFE && !(gruppe == 0x7FE0 && element == 0x0010)) ++folgentiefe;
        if (const Tageintrag* e = Nachschlagen(gruppe, element)) {
            const bool aufnehmen = k.laenge == kUndefiniert || k.laenge <= 254;
            const bool binaer = e->vr == Vrcode('U', 'L') || e->vr == Vrcode('U', 'I') || e->vr == Vrcode('U', 'S') ||
                                e->vr == Vrcode('S', 'Q');
            if (aufnehmen && !binaer) Kommentarzeile(bild, *e, d, k);
        }
        if (gruppe == 0x0002 && element == 0x0010) {
            std::string uid = Text(d, k.wert, k.laenge);
            while (!uid.empty() && (uid.back() == 0 || uid.back() == ' ')) uid.pop_back();
            w.syntax = uid;
            syntax = Syntaxart(uid);
        }
        if (gruppe == 0x0028 && k.laenge != kUndefiniert && aussen) {
            switch (element) {
                case 0x0002: w.proben = Ganzzahl(d, k.wert, k.laenge); break;
                case 0x0004: {
                    std::string t = Text(d, k.wert, k.laenge);
                    while (!t.empty() && (t.back() == ' ' || t.back() == '\0')) t.pop_back();
                    w.photometrie = t;
                    w.invertiert = t.rfind("MONOCHROME1", 0) == 0;
                    break;
                }
                case 0x0006: w.planar = Ganzzahl(d, k.wert, k.laenge); break;
                // Rows and columns are unsigned (US): up to 65,535.
                case 0x0010: w.zeilen = k.laenge == 2 ? SInt32(d.u16(k.wert)) : Ganzzahl(d, k.wert, k.laenge); break;
                case 0x0011: w.spalten = k.laenge == 2 ? SInt32(d.u16(k.wert)) : Ganzzahl(d, k.wert, k.laenge); break;
                case 0x0030: Dicomzahlenpaarlesen(d, k.wert, k.laenge, w.zeilenabstand, w.spaltenabstand); break;
                case 0x0100: w.bitsallokiert = Ganzzahl(d, k.wert, k.laenge); break;
                case 0x0101: w.bitsgespeichert = Ganzzahl(d, k.wert, k.laenge); break;
                case 0x0103: w.vorzeichen = Ganzzahl(d, k.wert, k.laenge); break;
                case 0x1050: w.fenstermitte = Erstezahl(d, k.wert, k.laenge); break;
                case 0x1051: w.fensterbreite = Erstezahl(d, k.wert, k.laenge); break;
                case 0x1052: w.achsenabschnitt = Erstezahl(d, k.wert, k.laenge); break;
                case 0x1053: {
                    const double s = Erstezahl(d, k.wert, k.laenge);
                    if (s != 0 && std::isfinite(s)) w.steigung = s;
                    break;
                }
                default: break;
            }
        }
        if (gruppe == 0x7FE0 && element == 0x0010 && aussen) {
            w.pixeloffset = k.wert;
            w.pixellaenge = k.laenge == kUndefiniert ? 0 : k.laenge;
            if (w.pixellaenge == 0) w.pixellaenge = SInt64(w.zeilen) * w.spalten * w.bitsgespeichert / 8;
            break;
        }
        if (k.wert <= p) break;  // no progress
        p = k.wert + schritt;
    }
}

// The file up to `metaende` followed by the raw deflate stream from there
// inflated; false when the stream does not inflate. The inflated data set
// is limited to 1 GiB.
bool Datensatzentpacken(const Daten& d, SInt64 metaende, std::vector<UInt8>& aus) {
    if (metaende <= 0 || metaende >= d.laenge()) return false;
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    constexpr std::size_t kGrenze = std::size_t(1) << 30;
    aus.assign(d.at(0), d.at(metaende));
    z.next_in = const_cast<Bytef*>(d.at(metaende));
    z.avail_in = uInt(d.laenge() - metaende);
    int r = Z_OK;
    while (r == Z_OK && aus.size() < kGrenze) {
        const std::size_t alt = aus.size();
        const std::size_t schritt = std::min<std::size_t>(std::max<std::size_t>(alt, 1 << 16), kGrenze - alt);
        aus.resize(alt + schritt);
        z.next_out = aus.data() + alt;
        z.avail_out = uInt(schritt);
        r = inflate(&z, Z_NO_FLUSH);
        aus.resize(alt + schritt - z.avail_out);
        if (r == Z_BUF_ERROR && z.avail_in == 0) break;  // cut short: what came out stays
    }
    inflateEnd(&z);
    if (r != Z_STREAM_END && r != Z_OK && r != Z_BUF_ERROR) return false;
    return aus.size() > std::size_t(metaende);
}

// The pixel data tag searched in the raw bytes, for files the walk lost.
void Pixeldatensuchen(const Daten& d, Kopfwerte& w) {
    for (SInt64 p = 0; p + 20 < d.laenge(); ++p) {
        if (d.u8(p) == 0xE0 && d.u8(p + 1) == 0x7F && d.u8(p + 2) == 0x10 && d.u8(p + 3) == 0x00) {
            const Elementkopf k = Dicomvrlaengelesen(d, p + 4, true);
            w.pixeloffset = k.wert;
            w.pixellaenge = SInt64(w.bitsallokiert / 8) * w.spalten * w.zeilen;
            return;
        }
    }
}

// ---- Grey windows of 16-bit data

struct Fenster {
    double tief = 0, hoch = 0;
};

void Abbilden(const std::vector<SInt32>& proben, GWorldPtr gw, SInt32 breite, SInt32 hoehe, const Fenster& f) {
    const double spanne = f.hoch - f.tief;
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* z = Zeilenanfang(gw, y);
        const SInt32* q = proben.data() + std::size_t(y) * std::size_t(breite);
        for (SInt32 x = 0; x < breite; ++x) {
            UInt8 g = 0;
            if (spanne != 0) {
                const double v = std::round((double(q[x]) - f.tief) * 255.0 / spanne);
                g = UInt8(std::clamp(v, 0.0, 255.0));
            }
            z[x] = g;
        }
    }
}

// The automatic window: mean - deviation to mean + 3 deviations, from at
// most about 20,000 samples.
void Statistikfenster(const std::vector<SInt32>& proben, Fenster& f, SInt32& minimum, SInt32& maximum) {
    const SInt64 n = SInt64(proben.size());
    const SInt64 schritt = std::max<SInt64>(n / 20000, 1);
    SInt64 anzahl = 0;
    double summe = 0;
    minimum = 32000;
    maximum = -32000;
    for (SInt64 i = 0; i < n; i += schritt) {
        const SInt32 v = proben[std::size_t(i)];
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
        summe += v;
        ++anzahl;
    }
    const double mittel = anzahl ? summe / double(anzahl) : 0;
    double quadrate = 0;
    for (SInt64 i = 0; i < n; i += schritt) {
        const double a = proben[std::size_t(i)] - mittel;
        quadrate += a * a;
    }
    const double abweichung = anzahl ? std::sqrt(quadrate / double(anzahl)) : 0;
    f.tief = mittel - abweichung;
    f.hoch = mittel + 3 * abweichung;
}

struct Fensterdialogzustand {
    Fenster fenster;
    const std::vector<SInt32>* proben = nullptr;
    GWorldPtr gw = nullptr;
    SInt32 breite = 0, hoehe = 0;
    double mitte = 0, weite = 0;  // applied, without the intercept
    UInt32 zeitstempel = 0;
    Rect ausschnitt{};  // in image coordinates
    double massstab = 1;
    SInt32 achsenabschnitt = 0;
    Ladeoptionen* wahl = nullptr;
};

thread_local Fensterdialogzustand* t_zustand = nullptr;

// The overview's place: the image fitted into the 130 x 130 box (never
// enlarged), centred at the item's top left.
Rect Gesamtrechteck(DialogRef dialog, const Fensterdialogzustand& z) {
    const Rect item = Itemrechteck(dialog, kGesamtbild);
    const SInt32 w = std::max<SInt32>(1, SInt32(std::lround(z.breite * z.massstab)));
    const SInt32 h = std::max<SInt32>(1, SInt32(std::lround(z.hoehe * z.massstab)));
    Rect r;
    r.left = SInt16(item.left + (kBox - w) / 2);
    r.top = SInt16(item.top + (kBox - h) / 2);
    r.right = SInt16(r.left + w);
    r.bottom = SInt16(r.top + h);
    return r;
}

Rect Rahmenrechteck(DialogRef dialog, const Fensterdialogzustand& z) {
    const Rect g = Gesamtrechteck(dialog, z);
    Rect r;
    r.left = SInt16(g.left + std::lround(z.ausschnitt.left * z.massstab));
    r.top = SInt16(g.top + std::lround(z.ausschnitt.top * z.massstab));
    r.right = SInt16(g.left + std::lround(z.ausschnitt.right * z.massstab));
    r.bottom = SInt16(g.top + std::lround(z.ausschnitt.bottom * z.massstab));
    return r;
}

void Rahmenzeichnen(const Rect& r) {
    PenState alt;
    GetPenState(&alt);
    PenSize(2, 2);
    PenMode(patXor);
    FrameRect(&r);
    SetPenState(&alt);
}

void Dicomgesamtbildzeichnen(DialogRef dialog, DialogItemIndex) {
    Fensterdialogzustand* z = t_zustand;
    if (!z || !z->gw) return;
    const Rect item = Itemrechteck(dialog, kGesamtbild);
    Rect box{item.top, item.left, SInt16(item.top + kBox), SInt16(item.left + kBox)};
    EraseRect(&box);
    Rect quelle{0, 0, SInt16(z->hoehe), SInt16(z->breite)};
    Prvcopybitsgworldtowindowptr(z->gw, GetDialogWindow(dialog), quelle, Gesamtrechteck(dialog, *z), ditherCopy,
                                 nullptr);
    Rahmenzeichnen(Rahmenrechteck(dialog, *z));
}

void Dicomausschnittzeichnen(DialogRef dialog, DialogItemIndex) {
    Fensterdialogzustand* z = t_zustand;
    if (!z || !z->gw) return;
    const Rect item = Itemrechteck(dialog, kAusschnitt);
    const SInt16 w = SInt16(z->ausschnitt.right - z->ausschnitt.left);
    const SInt16 h = SInt16(z->ausschnitt.bottom - z->ausschnitt.top);
    Rect ziel;
    ziel.left = SInt16((item.left + item.right - w) / 2);
    ziel.top = SInt16((item.top + item.bottom - h) / 2);
    ziel.right = SInt16(ziel.left + w);
    ziel.bottom = SInt16(ziel.top + h);
    Prvcopybitsgworldtowindowptr(z->gw, GetDialogWindow(dialog), z->ausschnitt, ziel, ditherCopy, nullptr);
}

void Neuzeichnen(DialogRef dialog) {
    Dicomgesamtbildzeichnen(dialog, kGesamtbild);
    Dicomausschnittzeichnen(dialog, kAusschnitt);
}

void Dicomausschnittziehen(DialogRef dialog) {
    Fensterdialogzustand* z = t_zustand;
    if (!z) return;
    if (CursHandle c = GetCursor(kZiehcursor); c && *c) SetCursor(*c);
    const Rect g = Gesamtrechteck(dialog, *z);
    Rect rahmen = Rahmenrechteck(dialog, *z);
    const SInt16 rw = SInt16(rahmen.right - rahmen.left), rh = SInt16(rahmen.bottom - rahmen.top);
    Rahmenzeichnen(rahmen);
    Point maus{};
    GetMouse(&maus);
    do {
        Rahmenzeichnen(rahmen);
        SInt16 links = SInt16(std::clamp<SInt32>(maus.h - rw / 2, g.left, std::max<SInt32>(g.left, g.right - rw)));
        SInt16 oben = SInt16(std::clamp<SInt32>(maus.v - rh / 2, g.top, std::max<SInt32>(g.top, g.bottom - rh)));
        rahmen = Rect{oben, links, SInt16(oben + rh), SInt16(links + rw)};
        Rahmenzeichnen(rahmen);
        const SInt32 w = z->ausschnitt.right - z->ausschnitt.left, h = z->ausschnitt.bottom - z->ausschnitt.top;
        const SInt32 x = SInt32(std::lround((links - g.left) / z->massstab));
        const SInt32 y = SInt32(std::lround((oben - g.top) / z->massstab));
        z->ausschnitt.left = SInt16(std::clamp<SInt32>(x, 0, std::max<SInt32>(0, z->breite - w)));
        z->ausschnitt.top = SInt16(std::clamp<SInt32>(y, 0, std::max<SInt32>(0, z->hoehe - h)));
        z->ausschnitt.right = SInt16(std::min<SInt32>(z->ausschnitt.left + w, z->breite));
        z->ausschnitt.bottom = SInt16(std::min<SInt32>(z->ausschnitt.top + h, z->hoehe));
        Dicomausschnittzeichnen(dialog, kAusschnitt);
        GetMouse(&maus);
    } while (StillDown());
    Rahmenzeichnen(rahmen);
    InitCursor();
}

void Fensteranwenden(DialogRef dialog, Fensterdialogzustand& z, double mitte, double weite) {
    z.mitte = mitte;
    z.weite = weite;
    z.fenster.tief = mitte - weite / 2;
    z.fenster.hoch = mitte + weite / 2;
    if (z.wahl) {
        z.wahl->Grauwertfensterunten = z.fenster.tief;
        z.wahl->Grauwertfensteroben = z.fenster.hoch;
    }
    Abbilden(*z.proben, z.gw, z.breite, z.hoehe, z.fenster);
    Neuzeichnen(dialog);
    z.zeitstempel = TickCount();
}

Boolean Dicomfensterfilter(DialogRef dialog, EventRecord* ereignis, DialogItemIndex* item) {
    Fensterdialogzustand* z = t_zustand;
    if (!z) return false;
    const double mitte = Holeitemtextalsextended(dialog, kMitte) - z->achsenabschnitt;
    const double weite = Holeitemtextalsextended(dialog, kBreite);
    if (mitte == z->mitte && weite == z->weite) {
        z->zeitstempel = TickCount();
        return false;
    }
    DialogItemIndex getroffen = 0;
    if (ereignis && ereignis->what == mouseDown) {
        Point p = ereignis->where;
        SetPortDialogPort(dialog);
        GlobalToLocal(&p);
        getroffen = DialogItemIndex(FindDialogItem(dialog, p) + 1);
    }
    const bool okgedrueckt = (item && *item == kDicomok) || getroffen == kDicomok ||
                             (ereignis && ereignis->what == keyDown &&
                              ((ereignis->message & charCodeMask) == '\r' || (ereignis->message & charCodeMask) == 3));
    const bool ruhe = TickCount() - z->zeitstempel > kRuhezeit && getroffen != kMitte && getroffen != kBreite;
    if (okgedrueckt || ruhe) Fensteranwenden(dialog, *z, mitte, weite);
    return false;
}

void Benutzeritem(DialogRef dialog, DialogItemIndex item, UserItemProcPtr proc) {
    DialogItemType art = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(dialog, item, &art, &h, &r);
    SetDialogItem(dialog, item, art, reinterpret_cast<Handle>(NewUserItemUPP(proc)), &r);
}

// Decides the window and maps the samples into the 8-bit buffer; false when
// the user cancelled dialog 400.
bool Dicomfensterwahl(SInt32 minimum, SInt32 maximum, Fenster f, const std::vector<SInt32>& proben, GWorldPtr gw,
                      SInt32 breite, SInt32 hoehe, SInt32 achsenabschnitt, SInt32 modus, Ladeoptionen* wahl) {
    if (modus == 4 || modus == 2 || G_scriptaktiv) {
        Abbilden(proben, gw, breite, hoehe, f);
        return true;
    }
    if (wahl && wahl->Grauwertfenstereigenes) {
        Abbilden(proben, gw, breite, hoehe, f);
        return true;
    }
    if (wahl && wahl->Grauwertfensterletztes) {
        Abbilden(proben, gw, breite, hoehe, Fenster{wahl->Grauwertfensterunten, wahl->Grauwertfensteroben});
        return true;
    }
    SInt32 position = 0;
    DialogRef dialog = ModalZeichnen(kFensterdialog, position);
    if (!dialog) {
        Abbilden(proben, gw, breite, hoehe, f);
        return true;
    }
    Fensterdialogzustand z;
    z.fenster = f;
    z.proben = &proben;
    z.gw = gw;
    z.breite = breite;
    z.hoehe = hoehe;
    z.achsenabschnitt = achsenabschnitt;
    z.wahl = wahl;
    z.mitte = (f.tief + f.hoch) / 2;
    z.weite = f.hoch - f.tief;
    const SInt32 aw = std::min<SInt32>(breite, kBox), ah = std::min<SInt32>(hoehe, kBox);
    z.ausschnitt.left = SInt16((breite - aw) / 2);
    z.ausschnitt.top = SInt16((hoehe - ah) / 2);
    z.ausschnitt.right = SInt16(z.ausschnitt.left + aw);
    z.ausschnitt.bottom = SInt16(z.ausschnitt.top + ah);
    z.massstab = std::min(1.0, double(kBox) / double(std::max(breite, hoehe)));
    Fensterdialogzustand* vorher = t_zustand;
    t_zustand = &z;
    if (Modusnormal(modus) || !wahl) {
        HideDialogItem(dialog, kEigenesfenster);
        HideDialogItem(dialog, kLetztesfenster);
    }
    SetDialogItemTextUtf8(dialog, kDatenmitte, std::to_string(achsenabschnitt + (SInt64(minimum) + maximum) / 2));
    SetDialogItemTextUtf8(dialog, kDatenbreite, std::to_string(SInt64(maximum) - minimum));
    Setzeitemtextausextended(dialog, kMitte, z.mitte + achsenabschnitt, 1, false);
    Setzeitemtextausextended(dialog, kBreite, z.weite, 1, false);
    SelectDialogItemText(dialog, kMitte, 0, 32767);
    // What the fields show (rounded to a tenth) is what applies.
    z.mitte = Holeitemtextalsextended(dialog, kMitte) - achsenabschnitt;
    z.weite = Holeitemtextalsextended(dialog, kBreite);
    if (wahl) {
        wahl->Grauwertfensterunten = f.tief;
        wahl->Grauwertfensteroben = f.hoch;
    }
    Abbilden(proben, gw, breite, hoehe, f);
    z.zeitstempel = TickCount();
    Benutzeritem(dialog, kGesamtbild, Dicomgesamtbildzeichnen);
    Benutzeritem(dialog, kAusschnitt, Dicomausschnittzeichnen);
    DialogItemIndex item = 0;
    for (;;) {
        Modalwartenauftaste(dialog, item, Dicomfensterfilter, true, true);
        if (item == kDicomok || item == kDicomabbrechen) break;
        if (item == kGesamtbild) Dicomausschnittziehen(dialog);
        if (item == kEigenesfenster || item == kLetztesfenster) Checkbox(dialog, item);
    }
    if (item == kDicomok) {
        // Values typed just before OK apply.
        const double mitte = Holeitemtextalsextended(dialog, kMitte) - achsenabschnitt;
        const double weite = Holeitemtextalsextended(dialog, kBreite);
        if (mitte != z.mitte || weite != z.weite) Fensteranwenden(dialog, z, mitte, weite);
    }
    if (wahl) {
        if (Controlstatusholen(dialog, kEigenesfenster)) wahl->Grauwertfenstereigenes = 1;
        if (Controlstatusholen(dialog, kLetztesfenster)) wahl->Grauwertfensterletztes = 1;
    }
    t_zustand = vorher;
    ModalLoeschen(dialog, position);
    return item == kDicomok;
}

// ---- Pixels

SInt32 Probe16(const Daten& d, SInt64 p, const Kopfwerte& w) {
    UInt32 v = d.u16(p);
    const SInt32 bits = std::clamp(w.bitsgespeichert, 1, 16);
    if (bits < 16) v &= (1u << bits) - 1;
    if (w.vorzeichen == 1) {
        if (v & (1u << (bits - 1))) return SInt32(v) - SInt32(1u << bits);
        return SInt32(v);
    }
    return SInt32(v);
}

// Whether the JPEG stream at p carries a JFIF (APP0) or Adobe (APP14)
// marker before its first scan: the markers that name its colour space.
bool Jpegfarbmarke(const Daten& d, SInt64 p) {
    SInt64 q = p + 2;
    while (d.passt(q, 4) && d.u8(q) == 0xFF) {
        const UInt8 marke = d.u8(q + 1);
        if (marke == 0xFF) {
            ++q;
            continue;
        }
        if (marke == 0xDA || marke == 0xD9) break;
        const SInt64 n = (SInt64(d.u8(q + 2)) << 8) | d.u8(q + 3);
        if (n < 2) break;
        if (marke == 0xE0 && d.passt(q + 4, 5) && std::memcmp(d.at(q + 4), "JFIF", 5) == 0) return true;
        if (marke == 0xEE && d.passt(q + 4, 5) && std::memcmp(d.at(q + 4), "Adobe", 5) == 0) return true;
        q += 2 + n;
    }
    return false;
}

// Whether this reader's own decoding gives the picture: grey samples of 8
// or 16 bits (monochrome), colour samples of 8 or 16 bits as RGB, JPEG of 8
// bits. Everything else (YBR colour without JPEG, samples of 1 or 32 bits,
// JPEG of 12 bits) goes to the outside converter.
bool Selbstlesbar(const Kopfwerte& w, Syntax syntax) {
    const bool grau = w.proben == 1 && (w.photometrie.empty() || w.photometrie.rfind("MONOCHROME", 0) == 0);
    const bool rgb = w.proben == 3 && (w.photometrie.empty() || w.photometrie == "RGB");
    if (syntax == Syntax::jpeg)
        return (w.proben == 1 || w.proben == 3) && w.bitsallokiert == 8 && w.bitsgespeichert <= 8;
    if (grau)
        return (w.bitsallokiert == 8 && w.bitsgespeichert <= 8) ||
               (w.bitsallokiert == 16 && w.bitsgespeichert <= 16);
    if (rgb) return w.bitsallokiert == 8 || w.bitsallokiert == 16;
    return false;
}

// The kind of pixel data in words, for a refusal.
std::string Pixelartbeschreiben(const Kopfwerte& w) {
    std::string art;
    const std::string& uid = w.syntax;
    if (uid.rfind("1.2.840.10008.1.2.4.9", 0) == 0) art = "JPEG 2000";
    else if (uid == "1.2.840.10008.1.2.4.80" || uid == "1.2.840.10008.1.2.4.81") art = "JPEG-LS";
    else if (uid == "1.2.840.10008.1.2.5") art = "RLE";
    else if (uid.rfind("1.2.840.10008.1.2.4.", 0) == 0) art = "JPEG";
    else if (uid == "1.2.840.10008.1.2.2") art = "big-endian";
    else art = "uncompressed";
    art += ", " + std::to_string(w.bitsallokiert) + " bits, " + std::to_string(w.proben) + " sample" +
           (w.proben == 1 ? "" : "s");
    if (!w.photometrie.empty()) art += ", " + w.photometrie;
    return art;
}

bool Dateiendungdicom(const Str255& dateiname) {
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    return endung == "DIC" || endung == "RVG" || endung == "ACR" || endung == "DCM";
}

// The outside converter's TIFF read back; false when it is not there or
// gives nothing.
bool Umwandeln(Bildrec* bild, const Daten& d, bool praeambel, const Str255& dateiname, FSSpec& datei,
               Prozentdialogrec* prozent, bool& abgebrochen, SInt32 modus, const Kopfwerte& w) {
    const bool endung = Dateiendungdicom(dateiname);
    if ((!endung && !praeambel) || !g_umwandlererlaubt) return false;
    // Only a file whose header was read: anything else is no DICOM image.
    const bool bekannt = w.zeilen > 0 && w.spalten > 0 && w.bitsallokiert > 0;
    const auto ablehnen = [&](const std::string& grund) {
        if (!bekannt) return false;
        ALRTOK(kMeldungdicomnichtlesbar, dateiname, Str255(grund.substr(0, 255)), modus);
        abgebrochen = true;
        return false;
    };
    const bool protokoll = pv::prefs::Settings().Miscverboseconsole != 0;
    FSSpec eingabe = datei;
    FSSpec kopie{};
    bool kopiert = false;
    if (!endung) {
        if (Pvcreatetemporarycopy(d.at(0), SInt32(d.laenge()), Str255("dcm"), &kopie, modus) != noErr) return false;
        eingabe = kopie;
        kopiert = true;
    }
    FSSpec tiff{};
    // The grey window as the reader's own decoding takes it: the file's
    // first window (which the converter finds also where this reader cannot
    // read the header, as in a big-endian file), else the data's range.
    // Grey samples of at most 8 bits are shown as stored, as this reader
    // shows them when they are not compressed: no window at all.
    std::vector<std::vector<std::string>> fenster = {{"+Wi", "1"}, {"+Wm"}};
    if (pv::prefs::Settings().Opendicomuseminmax != 0) fenster.erase(fenster.begin());
    if (w.proben == 1 && w.bitsallokiert == 8 && w.bitsgespeichert > 0 && w.bitsgespeichert <= 8)
        fenster = {{"--no-windowing"}};
    OSErr err = fnfErr;
    for (const std::vector<std::string>& wahl : fenster) {
        err = DcmtkConvertToTIFF(eingabe, tiff, protokoll, wahl);
        if (err == noErr || err == fnfErr || err == memFullErr) break;
    }
    if (kopiert) PrvDeleteFile(kopie);
    if (err == fnfErr && !Dcmtkvorhanden())
        return ablehnen("its pixel data (" + Pixelartbeschreiben(w) +
                        ") needs the DICOM converter dcmj2pnm, which is not installed");
    if (err == memFullErr) {
        // The converter met its memory limit.
        const std::string worte = TakeToolMemoryWords();
        if (!worte.empty()) return ablehnen(worte);
    }
    if (err != noErr)
        return ablehnen("its pixel data (" + Pixelartbeschreiben(w) +
                        ") is of a kind that neither this reader nor the DICOM converter dcmj2pnm decodes");
    Ptr bytes = nullptr;
    SInt32 laenge = 0;
    bool ok = false;
    bool tiffgemeldet = false;
    if (PrvReadFileData(tiff, bytes, laenge) == noErr && bytes && laenge > 0) {
        // What the reader says of the converter's picture names the user's file.
        const pv::alerts::ScopedShownFile gezeigt(tiff, datei, dateiname);
        ok = Tiff_auspacken(bild, bytes, laenge, tiff, 1, prozent, false, 0, 0, nullptr, tiffgemeldet, nullptr);
    }
    if (bytes) DisposePtr(bytes);
    PrvDeleteFile(tiff);
    if (!ok) return ablehnen("the DICOM converter's picture of its pixel data (" + Pixelartbeschreiben(w) +
                             ") could not be read");
    Stringholen(kStrdicomformat, bild->Formatname);
    bild->Formatcode = kDicomcode;
    return ok;
}

}  // namespace

void Dicom_init() { (void)Woerterbuch(); }

namespace pv::dicom {
SInt32 DictionaryCount() { return SInt32(Woerterbuch().size()); }
void SetConverterEnabled(bool enabled) { g_umwandlererlaubt = enabled; }
}  // namespace pv::dicom

Boolean Dicomauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, bool probe, const Str255& dateiname, SInt32 modus,
                       Prozentdialogrec*& prozent, FSSpec& datei, bool& abgebrochen, Ladeoptionen* optionen) {
    if (!bild || !puffer || laenge <= 0) return false;
    Daten d(reinterpret_cast<const UInt8*>(puffer), laenge);
    const Daten datei_d = d;
    const bool praeambel = laenge > 132 && std::memcmp(d.at(128), "DICM", 4) == 0;
    // Without the preamble the first two elements must both be in group
    // 0008, read as implicit VR or, when a VR follows the tag, as explicit.
    bool gruppe8 = false;
    if (!praeambel && laenge >= 8 && d.u16(0) == 0x0008) {
        for (bool explizit : {false, true}) {
            const Elementkopf k = Dicomvrlaengelesen(d, 4, explizit);
            const SInt64 naechste = k.wert + SInt64(k.laenge);
            if (naechste > 0 && naechste < laenge && d.passt(naechste, 2) && d.u16(naechste) == 0x0008) gruppe8 = true;
        }
    }
    if (!(gruppe8 || Dateiendungdicom(dateiname) || praeambel || !probe)) return false;

    Dicom_init();
    Infotitelausgebennr(prozent, kStrdicomlesen);
    bild->Bildbreite = bild->Bildhoehe = bild->Bildtiefe = 0;

    Kopfwerte w;
    SInt64 metaende = 0;
    Elementewandern(bild, d, praeambel ? 132 : 0, w, &metaende);
    // A deflated data set is inflated behind its meta group and walked on
    // as explicit VR little endian.
    std::vector<UInt8> entpackt;
    if (metaende > 0 && Datensatzentpacken(d, metaende, entpackt)) {
        d = Daten(entpackt.data(), SInt64(entpackt.size()));
        laenge = SInt32(entpackt.size());
        w.syntax = "1.2.840.10008.1.2.1";
        Elementewandern(bild, d, metaende, w);
    }
    if (w.pixeloffset == 0 && w.proben > 0 && w.bitsgespeichert > 0 && w.zeilen > 0 && w.spalten > 0)
        Pixeldatensuchen(d, w);

    const Syntax syntax = Syntaxart(w.syntax);
    // A header that claims more picture than its pixel data could hold is
    // damaged: refused before any buffer is made or the converter runs.
    // Uncompressed data holds its bytes as they are; the compressed
    // syntaxes (JPEG, JPEG-LS, JPEG 2000, RLE) are given up to 1024 bytes
    // of picture for each byte.
    if (w.zeilen > 0 && w.spalten > 0 && w.bitsallokiert > 0) {
        const SInt64 vorhanden = SInt64(laenge) - (w.pixeloffset > 0 ? w.pixeloffset : 0);
        const bool roh = syntax == Syntax::implizit || syntax == Syntax::explizit || syntax == Syntax::unbekannt ||
                         w.syntax == "1.2.840.10008.1.2.2";
        const SInt64 zeile = SInt64(w.spalten) * std::max(w.proben, 1) * std::max((w.bitsallokiert + 7) / 8, 1);
        if (!pv::raster::Datenreichen(zeile, w.zeilen, roh ? vorhanden : vorhanden * 1024, modus)) {
            abgebrochen = true;
            return false;
        }
    }
    bool gemacht = false;
    const bool bereit = w.pixeloffset > 0 && w.proben > 0 && w.bitsgespeichert > 0 && w.zeilen > 0 && w.spalten > 0 &&
                        syntax != Syntax::anderekompression && Selbstlesbar(w, syntax);
    // Uncompressed pixel data whose stated length reaches past the end of
    // the file: cut short.
    const bool abgeschnitten = (syntax == Syntax::implizit || syntax == Syntax::explizit) && w.pixeloffset > 0 &&
                               w.pixeloffset + w.pixellaenge > SInt64(laenge);
    if (bereit) {
        if (w.pixellaenge > 0) w.pixellaenge = SInt64(w.bitsallokiert / 8) * w.proben * w.spalten * w.zeilen;
        const SInt32 breite = w.spalten, hoehe = w.zeilen;
        if (w.proben == 1) Graustufenpalettesetzen(bild->Bildpalette, 8, w.invertiert);
        if (w.zeilenabstand > 0 && w.spaltenabstand > 0) {
            bild->Aufloesungy = 25.4 / w.zeilenabstand;
            bild->Aufloesungx = 25.4 / w.spaltenabstand;
        }
        gemacht = Bildpuffermachen(bild, breite, hoehe, w.proben == 1 ? 8 : 32, modus);
    }
    if (gemacht) {
        GWorldPtr gw = bild->Bildgworld;
        const SInt32 breite = bild->Bildbreite, hoehe = bild->Bildhoehe;
        Zaehler_starten(bild);
        PrvEraseWhiteGWorld(gw);
        PrvLockGWorld(gw);
        Prozentbalkenzeichnen(prozent, false);
        const SInt64 verfuegbar = SInt64(laenge) - w.pixeloffset;
        bool fensterabgebrochen = false;
        bool beschaedigt = abgeschnitten;  // pixel data cut off, or its JPEG stream missing or damaged
        auto jpegsuchen = [&]() -> SInt64 {
            for (SInt64 p = w.pixeloffset; p + 1 < laenge; ++p)
                if (d.u8(p) == 0xFF && d.u8(p + 1) == 0xD8) return p;
            return -1;
        };
        auto jpegdekodieren = [&](bool farbe) {
            const SInt64 p = jpegsuchen();
            if (p < 0 || laenge - p <= 10) {
                if (syntax == Syntax::jpeg) beschaedigt = true;  // the stream its syntax names is missing
                return;
            }
            // The stream's own size may differ from the header's: rows and
            // pixels beyond the buffer are not written.
            SInt32 gb = 0, gh = 0;
            PrvGetGWorldSize(gw, &gb, &gh);
            // A colour stream without a JFIF or Adobe marker holds the
            // colour space the Photometric Interpretation names: RGB is
            // then stored without transform.
            const SInt32 strommodus = farbe && w.photometrie == "RGB" && !Jpegfarbmarke(d, p)
                                          ? pv::jpeg::detail::kJpegstromrgb
                                          : 0;
            pv::jpeg::detail::Dekodierergebnis ergebnis;
            pv::jpeg::detail::Jpegdekodieren({.daten = d.at(p),
                                              .laenge = SInt32(laenge - p),
                                              .basis = Ptr(Zeilenanfang(gw, 0)),
                                              .zeilenbytes = PrvGetRowBytes(gw),
                                              .maxzeilen = gh,
                                              .prozent = prozent,
                                              .strommodus = strommodus},
                                             &ergebnis);
            bild->Jpegsamplingh = ergebnis.samplingh;
            bild->Jpegsamplingv = ergebnis.samplingv;
            const SInt32 r = ergebnis.status;
            if (farbe && r == 2) ALRTOK(kMeldungjpegfehler, dateiname, Str255(), modus);
            else if (r == 2) beschaedigt = true;
        };
        if (w.proben == 1) {
            bool komprimiert = syntax == Syntax::jpeg || SInt64(hoehe) * breite * (w.bitsgespeichert / 8) > verfuegbar;
            if (komprimiert && syntax != Syntax::jpeg && jpegsuchen() < 0) {
                // Fewer bytes than the picture needs and no JPEG stream in
                // them: the samples there are shown, the picture reported
                // damaged (rather than a blank picture).
                komprimiert = false;
                beschaedigt = true;
            }
            if (komprimiert) {
                jpegdekodieren(false);
            } else if (w.bitsallokiert == 8 && SInt64(breite) * hoehe * 3 / 2 >= w.pixellaenge) {
                // Fewer than 8 bits stored in each byte: the bits above them
                // are dropped and the stored range spread over the grey ramp.
                const SInt32 schieben = std::clamp(8 - w.bitsgespeichert, 0, 7);
                for (SInt32 y = 0; y < hoehe; ++y) {
                    const SInt64 o = w.pixeloffset + SInt64(breite) * y;
                    // A last row cut short keeps the pixels it has.
                    const SInt32 n = SInt32(std::clamp<SInt64>(SInt64(laenge) - o, 0, breite));
                    if (n == 0) continue;
                    UInt8* z = Zeilenanfang(gw, y);
                    std::memcpy(z, d.at(o), std::size_t(n));
                    if (schieben > 0)
                        for (SInt32 x = 0; x < n; ++x) z[x] = UInt8(z[x] << schieben);
                }
            } else {
                std::vector<SInt32> proben(std::size_t(breite) * std::size_t(hoehe), 0);
                for (std::size_t i = 0; i < proben.size(); ++i) {
                    const SInt64 o = w.pixeloffset + SInt64(i) * 2;
                    if (!d.passt(o, 2)) break;
                    proben[i] = Probe16(d, o, w);
                }
                Fenster f;
                SInt32 minimum = 0, maximum = 0;
                const double abschnitt = w.achsenabschnitt, steigung = w.steigung;
                if (w.fensterbreite > 1 && pv::prefs::Settings().Opendicomuseminmax == 0) {
                    f.tief = (w.fenstermitte - w.fensterbreite / 2 - abschnitt) / steigung;
                    f.hoch = (w.fenstermitte + w.fensterbreite / 2 - abschnitt) / steigung;
                    if (f.tief > f.hoch) std::swap(f.tief, f.hoch);
                    minimum = SInt32(std::lround(f.tief));
                    maximum = SInt32(std::lround(f.hoch));
                } else {
                    Statistikfenster(proben, f, minimum, maximum);
                }
                fensterabgebrochen = !Dicomfensterwahl(minimum, maximum, f, proben, gw, breite, hoehe,
                                                       SInt32(std::lround(abschnitt)), modus, optionen);
            }
        } else if (w.proben == 3) {
            bool komprimiert = syntax == Syntax::jpeg || SInt64(w.spalten) * w.zeilen * 3 > verfuegbar;
            if (komprimiert && syntax != Syntax::jpeg && jpegsuchen() < 0) {
                komprimiert = false;  // as with one sample: shown as far as it goes, damaged
                beschaedigt = true;
            }
            if (komprimiert) {
                jpegdekodieren(true);
            } else {
                const bool sechzehn = w.bitsallokiert == 16;
                const SInt32 schieben = std::clamp(w.bitsgespeichert - 8, 0, 8);
                const SInt64 bpp = sechzehn ? 2 : 1;
                const SInt64 ebene = SInt64(breite) * hoehe * bpp;
                UInt8 rgb[3] = {0, 0, 0};
                for (SInt32 y = 0; y < hoehe; ++y) {
                    UInt8* z = Zeilenanfang(gw, y);
                    for (SInt32 x = 0; x < breite; ++x) {
                        const SInt64 index = SInt64(y) * breite + x;
                        for (int k = 0; k < 3; ++k) {
                            const SInt64 o = w.planar == 1 ? w.pixeloffset + k * ebene + index * bpp
                                                           : w.pixeloffset + (index * 3 + k) * bpp;
                            if (!d.passt(o, bpp)) continue;  // keeps the pixel before
                            rgb[k] = sechzehn ? UInt8(d.u16(o) >> schieben) : d.u8(o);
                        }
                        z[x * 4] = 0;
                        z[x * 4 + 1] = rgb[0];
                        z[x * 4 + 2] = rgb[1];
                        z[x * 4 + 3] = rgb[2];
                    }
                }
            }
        }
        PrvUnlockGWorld(gw);
        if (fensterabgebrochen) {
            Bildpufferfreigeben(bild);
            if (bild->Kommentarhdl) {
                DisposeHandle(bild->Kommentarhdl);
                bild->Kommentarhdl = nullptr;
            }
            Zaehler_stoppen(bild);
            abgebrochen = true;
            return false;
        }
        Stringholen(kStrdicomformat, bild->Formatname);
        bild->Formatcode = kDicomcode;
        Zaehler_stoppen(bild);
        pv::raster::Vollstaendigkeitmelden(beschaedigt, modus);
        return true;
    }
    // No image of our own: the converter, when the name or the marker allows
    // it. The comment gathered from the header stays.
    bild->Bildbreite = bild->Bildhoehe = bild->Bildtiefe = 0;
    return Umwandeln(bild, datei_d, praeambel, dateiname, datei, prozent, abgebrochen, modus, w);
}
