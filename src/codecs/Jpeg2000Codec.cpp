// The JPEG 2000 codec module over OpenJPEG: OpenJPEG decodes and encodes the
// code stream (and, when reading, interprets the image header, colour,
// palette and channel-definition boxes); the boxes this program keeps beyond
// the pixels (resolution, XMP, IPTC, XML) are read here through the bounded
// byte reader, and every JP2 file is assembled here around a code stream.
#include "codecs/Jpeg2000Codec.h"

#include <lcms2.h>
#include <openjpeg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvMemory.h"
#include "foundation/ProgressDialog.h"
#include "codecs/Iptc.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"

namespace {

using pv::bytes::ByteReader;
using Bytes = std::vector<UInt8>;

constexpr OSType kKastenSignatur = FourCC("jP  ");
constexpr OSType kKastenTyp = FourCC("ftyp");
constexpr OSType kKastenKopf = FourCC("jp2h");
constexpr OSType kKastenBildkopf = FourCC("ihdr");
constexpr OSType kKastenFarbe = FourCC("colr");
constexpr OSType kKastenKanaele = FourCC("cdef");
constexpr OSType kKastenAufloesung = FourCC("res ");
constexpr OSType kKastenErfassung = FourCC("resc");
constexpr OSType kKastenAnzeige = FourCC("resd");
constexpr OSType kKastenUuid = FourCC("uuid");
constexpr OSType kKastenXml = FourCC("xml ");
constexpr OSType kKastenStrom = FourCC("jp2c");
constexpr OSType kMarkeJp2 = FourCC("jp2 ");
constexpr UInt32 kSignatur = 0x0D0A870A;

constexpr std::array<UInt8, 16> kUuidXmp = {0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8,
                                            0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3, 0xAF, 0xAC};
constexpr std::array<UInt8, 16> kUuidIptc = {0x33, 0xC7, 0xA4, 0xD2, 0xB8, 0x1D, 0x47, 0x23,
                                             0xA0, 0xBA, 0xF1, 0xA3, 0xE0, 0x97, 0xAD, 0x38};

// Enumerated colour spaces of the 'colr' box.
constexpr UInt32 kEnumSrgb = 16;
constexpr UInt32 kEnumGrau = 17;
constexpr UInt32 kEnumCmyk = 12;

constexpr SInt32 kGroesteSeite = 64000;         // a larger side is decoded reduced
constexpr SInt64 kProbenProByte = 4096;         // the most samples a byte of a code stream is taken to code
constexpr UInt64 kMetadatenGrenze = 64u << 20;  // larger metadata boxes are skipped
constexpr UInt32 kHoechstKomponenten = 16384;  // the code stream's own limit
constexpr UInt64 kHoechstKachelnMalKomponenten = 65536;
constexpr int kGroessenversuche = 8;
constexpr SInt64 kKachelnAb = SInt64(4) << 20;  // pixels; larger images are written in tiles
constexpr int kKachelseite = 1024;
constexpr double kZollProMeter = 0.0254;

void Still(const char*, void*) {}

// The decoder's warnings that say the code stream ends before its data is
// complete (it then decodes what it has): `zustand` is a bool set to true.
void Kurzvermerken(const char* text, void* zustand) {
    if (!text || !zustand) return;
    const std::string_view t(text);
    if (t.find("Stream too short") != std::string_view::npos ||
        t.find("Stream does not end with EOC") != std::string_view::npos ||
        t.find("EOC is also missing") != std::string_view::npos ||
        t.find("runcated") != std::string_view::npos)
        *static_cast<bool*>(zustand) = true;
}

void Fortschritt(Prozentdialogrec* prozent, SInt32 wert) {
    if (prozent) ProzentZahlSetzen(prozent, std::clamp<SInt32>(wert, 0, 100));
}

// ---- Where the bytes come from: the file in memory, or the file itself.

class Quelle {
public:
    virtual ~Quelle() = default;
    // Copies up to n bytes at `position`; the number delivered.
    virtual std::size_t Lesen(UInt64 position, void* ziel, std::size_t n) = 0;
    UInt64 laenge = 0;

    // n bytes at `position` as a new block; empty when they are not all there.
    Bytes Block(UInt64 position, UInt64 n) {
        Bytes b;
        if (position > laenge || n > laenge - position) return b;
        b.resize(std::size_t(n));
        if (n && Lesen(position, b.data(), b.size()) != b.size()) b.clear();
        return b;
    }
};

class Speicherquelle final : public Quelle {
public:
    explicit Speicherquelle(std::span<const UInt8> d) : daten_(d) { laenge = d.size(); }
    std::size_t Lesen(UInt64 position, void* ziel, std::size_t n) override {
        if (position >= daten_.size()) return 0;
        n = std::min<std::size_t>(n, daten_.size() - std::size_t(position));
        std::memcpy(ziel, daten_.data() + position, n);
        return n;
    }

private:
    std::span<const UInt8> daten_;
};

class Dateiquelle final : public Quelle {
public:
    explicit Dateiquelle(SInt16 refnum) : refnum_(refnum) {
        SInt32 eof = 0;
        if (GetEOF(refnum, &eof) == noErr && eof > 0) laenge = UInt64(eof);
    }
    std::size_t Lesen(UInt64 position, void* ziel, std::size_t n) override {
        if (position >= laenge) return 0;
        n = std::min<std::size_t>(n, std::size_t(laenge - position));
        if (SetFPos(refnum_, fsFromStart, SInt32(position)) != noErr) return 0;
        std::size_t gelesen = 0;
        while (gelesen < n) {
            SInt32 stueck = SInt32(std::min<std::size_t>(n - gelesen, 1u << 20));
            const SInt32 verlangt = stueck;
            const OSErr err = FSRead(refnum_, &stueck, static_cast<UInt8*>(ziel) + gelesen);
            if (stueck > 0) gelesen += std::size_t(stueck);
            if (err != noErr || stueck < verlangt) break;
        }
        return gelesen;
    }

private:
    SInt16 refnum_;
};

// OpenJPEG's input stream over a source.
struct Stromzustand {
    Quelle* quelle;
    UInt64 position = 0;
};
OPJ_SIZE_T StromLesen(void* ziel, OPJ_SIZE_T n, void* benutzer) {
    auto* s = static_cast<Stromzustand*>(benutzer);
    const std::size_t gelesen = s->quelle->Lesen(s->position, ziel, n);
    if (gelesen == 0) return OPJ_SIZE_T(-1);
    s->position += gelesen;
    return gelesen;
}
OPJ_OFF_T StromUeberspringen(OPJ_OFF_T n, void* benutzer) {
    auto* s = static_cast<Stromzustand*>(benutzer);
    if (n < 0) {
        const UInt64 zurueck = std::min<UInt64>(UInt64(-n), s->position);
        s->position -= zurueck;
        return -OPJ_OFF_T(zurueck);
    }
    const UInt64 vor = std::min<UInt64>(UInt64(n), s->quelle->laenge - std::min(s->position, s->quelle->laenge));
    s->position += vor;
    return OPJ_OFF_T(vor);
}
OPJ_BOOL StromSuchen(OPJ_OFF_T nach, void* benutzer) {
    auto* s = static_cast<Stromzustand*>(benutzer);
    if (nach < 0 || UInt64(nach) > s->quelle->laenge) return OPJ_FALSE;
    s->position = UInt64(nach);
    return OPJ_TRUE;
}

// ---- Boxes

// Calls f(type, contents) for each whole box of the reader; a box that
// claims more than is left ends the walk.
template <typename F>
void Kaestendurchgehen(ByteReader r, F f) {
    while (r.remaining() >= 8) {
        UInt64 laenge = r.u32be();
        const OSType typ = r.fourcc();
        UInt64 kopf = 8;
        if (laenge == 1) {
            laenge = r.u64be();
            kopf = 16;
        } else if (laenge == 0) {
            laenge = kopf + r.remaining();
        }
        if (!r.ok() || laenge < kopf || laenge - kopf > r.remaining()) return;
        f(typ, r.sub(std::size_t(laenge - kopf)));
    }
}

// What the boxes around the code stream say.
struct Kastenwissen {
    bool jp2 = false;
    UInt64 strom = 0;        // offset of the code stream
    double aufloesungh = 0;  // pixels per inch, 0 when not stated
    double aufloesungv = 0;
    Bytes xmp;               // the XMP box's packet
    Bytes xml;               // the first XML box
    std::vector<Bytes> iptc;
};

// One 'resc' or 'resd' box: true with both resolutions when they are sound.
bool Aufloesunglesen(ByteReader r, double& h, double& v) {
    const UInt16 vn = r.u16be(), vd = r.u16be(), hn = r.u16be(), hd = r.u16be();
    const SInt8 ve = r.s8(), he = r.s8();
    if (!r.ok() || vn == 0 || vd == 0 || hn == 0 || hd == 0) return false;
    v = double(vn) / vd * std::pow(10.0, ve) * kZollProMeter;
    h = double(hn) / hd * std::pow(10.0, he) * kZollProMeter;
    return std::isfinite(h) && std::isfinite(v) && h > 0 && v > 0;
}

void Kopflesen(ByteReader kopf, Kastenwissen& w) {
    Kaestendurchgehen(kopf, [&](OSType typ, ByteReader inhalt) {
        if (typ != kKastenAufloesung) return;
        bool anzeige = false, erfassung = false;
        double ah = 0, av = 0, eh = 0, ev = 0;
        Kaestendurchgehen(inhalt, [&](OSType t, ByteReader r) {
            if (t == kKastenAnzeige && !anzeige) anzeige = Aufloesunglesen(r, ah, av);
            if (t == kKastenErfassung && !erfassung) erfassung = Aufloesunglesen(r, eh, ev);
        });
        // The display resolution is the one meant for showing and printing.
        if (anzeige) {
            w.aufloesungh = ah, w.aufloesungv = av;
        } else if (erfassung) {
            w.aufloesungh = eh, w.aufloesungv = ev;
        }
    });
}

// Walks the top-level boxes of a JP2 file, reading only the small ones this
// program keeps. False when the data is neither JP2 nor a code stream.
bool Kastenlesen(Quelle& q, Kastenwissen& w) {
    std::array<UInt8, 16> kopf{};
    const std::size_t n = q.Lesen(0, kopf.data(), kopf.size());
    ByteReader anfang(kopf.data(), n);
    if (anfang.at(0).u32be() == 0xFF4FFF51) {
        w.strom = 0;
        return true;
    }
    if (anfang.at(0).u32be() != 12 || anfang.at(4).fourcc() != kKastenSignatur || anfang.at(8).u32be() != kSignatur)
        return false;
    w.jp2 = true;
    bool strom = false;
    UInt64 position = 0;
    for (int kaesten = 0; position + 8 <= q.laenge && kaesten < 100000; ++kaesten) {
        const std::size_t da = q.Lesen(position, kopf.data(), kopf.size());
        ByteReader r(kopf.data(), da);
        UInt64 laenge = r.u32be();
        const OSType typ = r.fourcc();
        UInt64 kopflaenge = 8;
        if (laenge == 1) {
            laenge = r.u64be();
            kopflaenge = 16;
        } else if (laenge == 0) {
            laenge = q.laenge - position;
        }
        if (!r.ok() || laenge < kopflaenge) break;
        const UInt64 inhalt = position + kopflaenge;
        if (typ == kKastenStrom && !strom) {
            // A code stream cut short is the decoder's to judge: it shows
            // what arrived where it can.
            w.strom = inhalt;
            strom = true;
        }
        if (laenge > q.laenge - position) break;
        const UInt64 inhaltlaenge = laenge - kopflaenge;
        if ((typ == kKastenKopf || typ == kKastenUuid || typ == kKastenXml) && inhaltlaenge <= kMetadatenGrenze) {
            const Bytes b = q.Block(inhalt, inhaltlaenge);
            ByteReader k(b.data(), b.size());
            if (b.size() != inhaltlaenge) {
                // not all there: skipped
            } else if (typ == kKastenKopf) {
                Kopflesen(k, w);
            } else if (typ == kKastenXml) {
                if (w.xml.empty()) w.xml = b;
            } else {
                const auto id = k.view(16);
                if (k.ok() && std::equal(id.begin(), id.end(), kUuidXmp.begin()) && w.xmp.empty())
                    w.xmp.assign(b.begin() + 16, b.end());
                else if (k.ok() && std::equal(id.begin(), id.end(), kUuidIptc.begin()) && b.size() > 16)
                    w.iptc.emplace_back(b.begin() + 16, b.end());
            }
        }
        position += laenge;
    }
    return strom;
}

// The code stream's image and tile size (SIZ marker), checked before the
// decoder sees it, so that a few bytes cannot make it allocate gigabytes.
bool Stromkopfpruefen(Quelle& q, UInt64 strom) {
    std::array<UInt8, 42> b{};
    if (q.Lesen(strom, b.data(), b.size()) != b.size()) return false;
    ByteReader r(b.data(), b.size());
    if (r.u16be() != 0xFF4F || r.u16be() != 0xFF51) return false;
    r.skip(4);  // Lsiz, Rsiz
    const UInt64 xs = r.u32be(), ys = r.u32be(), xo = r.u32be(), yo = r.u32be();
    const UInt64 tx = r.u32be(), ty = r.u32be(), txo = r.u32be(), tyo = r.u32be();
    const UInt32 komponenten = r.u16be();
    if (!r.ok() || xs <= xo || ys <= yo || tx == 0 || ty == 0 || txo > xo || tyo > yo) return false;
    if (komponenten < 1 || komponenten > kHoechstKomponenten) return false;
    const UInt64 kachelnx = (xs - txo + tx - 1) / tx, kachelny = (ys - tyo + ty - 1) / ty;
    return kachelnx * kachelny * komponenten <= kHoechstKachelnMalKomponenten;
}

// A sample of `prec` bits as 8 bits: wider samples keep their high bits,
// narrower ones are stretched over the whole range; signed samples are
// moved up by half the range first.
inline UInt8 Achtbit(OPJ_INT32 wert, UInt32 prec, bool vorzeichen) {
    SInt64 v = wert;
    if (vorzeichen) v += SInt64(1) << (prec - 1);
    const SInt64 oben = (SInt64(1) << prec) - 1;
    v = std::clamp<SInt64>(v, 0, oben);
    if (prec == 8) return UInt8(v);
    if (prec > 8) return UInt8(v >> (prec - 8));
    return UInt8((v * 255 + oben / 2) / oben);
}

struct Bildfrei {
    void operator()(opj_image_t* b) const { opj_image_destroy(b); }
};
struct Codecfrei {
    void operator()(opj_codec_t* c) const { opj_destroy_codec(c); }
};
struct Stromfrei {
    void operator()(opj_stream_t* s) const { opj_stream_destroy(s); }
};
using Bildzeiger = std::unique_ptr<opj_image_t, Bildfrei>;
using Codeczeiger = std::unique_ptr<opj_codec_t, Codecfrei>;
using Stromzeiger = std::unique_ptr<opj_stream_t, Stromfrei>;

SInt64 Aufgerundet(SInt64 a, SInt64 b) { return (a + b - 1) / b; }

// The picture lies on the grid of its components where all are subsampled
// alike, else on the reference grid: a component of subsampling d decoded
// `reduktion` levels down spans ceil(ceil(x1 / d) / 2^reduktion) -
// ceil(ceil(x0 / d) / 2^reduktion) samples, as the decoder makes them.
SInt64 Komponentenanfang(SInt64 ursprung, SInt64 d, UInt32 reduktion) {
    return Aufgerundet(Aufgerundet(ursprung, d), SInt64(1) << reduktion);
}
SInt64 Komponentenlaenge(SInt64 anfang, SInt64 ende, SInt64 d, UInt32 reduktion) {
    return Komponentenanfang(ende, d, reduktion) - Komponentenanfang(anfang, d, reduktion);
}

// For each pixel of the picture's grid (origin `ursprung`, full-resolution
// subsampling `voll`), the sample of a component of subsampling `d` that
// covers the same place on the reference grid, within its `anzahl` samples.
std::vector<UInt32> Abtastpunkte(SInt64 pixel, SInt64 ursprung, SInt64 voll, SInt64 d, UInt32 reduktion,
                                 UInt32 anzahl) {
    std::vector<UInt32> punkte(static_cast<std::size_t>(pixel));
    const SInt64 bildanfang = Komponentenanfang(ursprung, voll, reduktion);
    const SInt64 eigenanfang = Komponentenanfang(ursprung, d, reduktion);
    for (SInt64 i = 0; i < pixel; ++i) {
        const SInt64 k = (i + bildanfang) * voll / d - eigenanfang;
        punkte[std::size_t(i)] = UInt32(std::clamp<SInt64>(k, 0, SInt64(anzahl) - 1));
    }
    return punkte;
}

// The parameters of a CIELab colour box as the decoder hands them over:
// nine 32-bit words (colour space 14, "DEF" for the default ranges, then
// range and offset of L, a and b, and the illuminant).
UInt32 Jp2Labwerte(const OPJ_BYTE* puffer, int i) {
    UInt32 w = 0;
    std::memcpy(&w, puffer + 4 * i, 4);
    return w;
}

// Lab samples (already as bytes in red, green and blue) converted to sRGB:
// a sample v of precision p stands for min + v / (2^p - 1) x range, min =
// -range x offset / (2^p - 1); the default ranges are 100, 170 and 200 with
// offsets 0, 2^(p-1) and 2^(p-2) + 2^(p-3), the illuminant D50.
bool Jp2Labnachrgb(const opj_image_t& bild, UInt8* basis, std::size_t zeilenbytes, SInt64 breite, SInt64 hoehe) {
    const OPJ_BYTE* b = bild.icc_profile_buf;
    const bool standard = Jp2Labwerte(b, 1) == 0x44454600;
    double bereich[3], versatz[3];
    for (int c = 0; c < 3; ++c) {
        const double p = double(bild.comps[c].prec), stufen = std::pow(2.0, p) - 1;
        if (standard) {
            bereich[c] = c == 0 ? 100 : c == 1 ? 170 : 200;
            versatz[c] = c == 0 ? 0 : c == 1 ? std::pow(2.0, p - 1) : std::pow(2.0, p - 2) + std::pow(2.0, p - 3);
        } else {
            bereich[c] = double(Jp2Labwerte(b, 2 + 2 * c));
            versatz[c] = double(Jp2Labwerte(b, 3 + 2 * c));
        }
        versatz[c] = -bereich[c] * versatz[c] / stufen;  // the minimum
    }
    cmsHPROFILE ein = cmsCreateLab4Profile(nullptr), aus = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = ein && aus ? cmsCreateTransform(ein, TYPE_Lab_DBL, aus, TYPE_RGB_8, INTENT_PERCEPTUAL, 0)
                                 : nullptr;
    if (ein) cmsCloseProfile(ein);
    if (aus) cmsCloseProfile(aus);
    if (!t) return false;
    std::vector<cmsCIELab> zeile(static_cast<std::size_t>(breite));
    std::vector<UInt8> rgb(static_cast<std::size_t>(breite) * 3);
    for (SInt64 y = 0; y < hoehe; ++y) {
        UInt8* z = basis + std::size_t(y) * zeilenbytes;
        for (SInt64 x = 0; x < breite; ++x) {
            const UInt8* p = z + 4 * x;
            cmsCIELab& l = zeile[std::size_t(x)];
            l.L = versatz[0] + p[1] / 255.0 * bereich[0];
            l.a = versatz[1] + p[2] / 255.0 * bereich[1];
            l.b = versatz[2] + p[3] / 255.0 * bereich[2];
        }
        cmsDoTransform(t, zeile.data(), rgb.data(), cmsUInt32Number(breite));
        for (SInt64 x = 0; x < breite; ++x) std::memcpy(z + 4 * x + 1, &rgb[std::size_t(3 * x)], 3);
    }
    cmsDeleteTransform(t);
    return true;
}

struct Leseausgabe {
    GWorldPtr& gw;
    CTabHandle& farbtabelle;
    const RGBColor* palette;
    bool& cmyk;
    SInt32& breite;
    SInt32& hoehe;
    SInt32& tiefe;
    SInt32& farbart;
    Ptr& icc;
    SInt32& icclaenge;
    Ptr& xml;
    SInt32& xmllaenge;
    double& aufloesungh;
    double& aufloesungv;
    Handle& iptc;
    Prozentdialogrec* prozent;
    SInt32& komponenten;
    bool unvollstaendig = false;  // the stream ended before its data was complete
};

Ptr Blockkopie(const void* daten, std::size_t n) {
    if (n == 0 || n > 0x7FFFFFFF) return nullptr;
    Ptr p = NewPtr(Size(n));
    if (p) std::memcpy(p, daten, n);
    return p;
}

SInt16 Dekodieren(Quelle& q, Leseausgabe& a) {
    Kastenwissen w;
    if (!Kastenlesen(q, w) || !Stromkopfpruefen(q, w.strom)) return kJp2DatenFehler;

    Codeczeiger codec(opj_create_decompress(w.jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    Stromzeiger strom(opj_stream_create(64 * 1024, OPJ_TRUE));
    if (!codec || !strom) return memFullErr;
    opj_set_error_handler(codec.get(), Still, nullptr);
    opj_set_warning_handler(codec.get(), Kurzvermerken, &a.unvollstaendig);
    opj_set_info_handler(codec.get(), Still, nullptr);
    Stromzustand zustand{&q, 0};
    opj_stream_set_user_data(strom.get(), &zustand, nullptr);
    opj_stream_set_user_data_length(strom.get(), q.laenge);
    opj_stream_set_read_function(strom.get(), StromLesen);
    opj_stream_set_skip_function(strom.get(), StromUeberspringen);
    opj_stream_set_seek_function(strom.get(), StromSuchen);
    opj_dparameters_t parameter;
    opj_set_default_decoder_parameters(&parameter);
    opj_image_t* roh = nullptr;
    if (!opj_setup_decoder(codec.get(), &parameter) || !opj_read_header(strom.get(), codec.get(), &roh) || !roh)
        return kJp2DatenFehler;
    Bildzeiger bild(roh);

    if (bild->numcomps < 1 || bild->numcomps > kHoechstKomponenten || bild->x1 <= bild->x0 || bild->y1 <= bild->y0)
        return kJp2DatenFehler;
    for (UInt32 c = 0; c < bild->numcomps; ++c) {
        const opj_image_comp_t& k = bild->comps[c];
        if (k.prec < 1 || k.prec > 31 || k.dx < 1 || k.dy < 1) return kJp2DatenFehler;
    }

    // The size: halved until a pixel buffer of it can be made, as far as
    // the code stream has resolution levels for. The buffer is 8 bits deep
    // for one component, but a palette may still make it colour.
    SInt16 tiefe = bild->numcomps == 1 ? 8 : 32;
    SInt32 fehler = PrvNewCTab(a.palette, &a.farbtabelle, tiefe);
    if (fehler != noErr) return SInt16(fehler);
    UInt32 stufen = 33;
    if (opj_codestream_info_v2_t* info = opj_get_cstr_info(codec.get())) {
        if (info->m_default_tile_info.tccp_info) {
            for (UInt32 c = 0; c < bild->numcomps && c < info->nbcomps; ++c)
                stufen = std::min(stufen, info->m_default_tile_info.tccp_info[c].numresolutions);
        }
        opj_destroy_cstr_info(&info);
    }
    // Components all subsampled alike give the picture their grid; where
    // their subsampling differs, the picture has the image's size on the
    // reference grid, and each component is spread over it.
    SInt64 vollx = bild->comps[0].dx, volly = bild->comps[0].dy;
    for (UInt32 c = 1; c < bild->numcomps; ++c)
        if (bild->comps[c].dx != bild->comps[0].dx || bild->comps[c].dy != bild->comps[0].dy) vollx = volly = 1;
    UInt32 reduktion = 0;
    SInt64 breite = 0, hoehe = 0;
    // A picture opened only at a lower resolution that then cannot be
    // decoded (or has no level small enough) is refused with the size its
    // file claims: a damaged header most likely, or a picture too large.
    const SInt64 vollbreite = Komponentenlaenge(bild->x0, bild->x1, vollx, 0);
    const SInt64 vollhoehe = Komponentenlaenge(bild->y0, bild->y1, volly, 0);
    const auto zugross = [&] {
        pv::graphics::PictureTooLarge(vollbreite, vollhoehe);
        return SInt16(memFullErr);
    };
    // The decoder makes its code-block structures for the whole picture at
    // full resolution before it reads their data, whatever resolution is
    // decoded (about 1 GB for 60,000 x 60,000 pixels). A code stream that
    // could not fill its picture at 4096 samples a byte, by more than half
    // and 64 MiB, is damaged (or a picture no file of its size holds): it
    // is refused before the decoder goes on.
    {
        __int128 proben = 0;
        for (UInt32 c = 0; c < bild->numcomps; ++c)
            proben += __int128(Komponentenlaenge(bild->x0, bild->x1, bild->comps[c].dx, 0)) *
                      Komponentenlaenge(bild->y0, bild->y1, bild->comps[c].dy, 0);
        const __int128 strombytes = q.laenge - std::min(q.laenge, w.strom);
        if (proben > 2 * kProbenProByte * strombytes + (__int128(64) << 20)) {
            // More than any picture opened here: said with the size it claims.
            if (__int128(vollbreite) * vollhoehe > __int128(pv::graphics::kMaxImageSide) * pv::graphics::kMaxImageSide)
                return zugross();
            return kJp2UebergrossFehler;
        }
    }

    for (;;) {
        if (reduktion >= std::max<UInt32>(stufen, 1) || reduktion > 30) return zugross();
        breite = Komponentenlaenge(bild->x0, bild->x1, vollx, reduktion);
        hoehe = Komponentenlaenge(bild->y0, bild->y1, volly, reduktion);
        if (breite <= 0 || hoehe <= 0) return paramErr;
        a.breite = SInt32(breite);
        a.hoehe = SInt32(hoehe);
        // The decoder holds every component at 32 bits a sample: beyond four
        // components the samples of all of them count.
        const SInt64 proben = breite * hoehe * std::max<SInt64>(bild->numcomps, 4) / 4;
        if (breite > kGroesteSeite || hoehe > kGroesteSeite || proben > pv::graphics::MaxImagePixels()) {
            ++reduktion;
            continue;
        }
        fehler = PrvNewGWorld(&a.gw, SInt32(breite), SInt32(hoehe), tiefe, a.farbtabelle);
        if (fehler == memFullErr || fehler == -116 || fehler == paramErr) {
            ++reduktion;
            continue;
        }
        if (fehler != noErr) return SInt16(fehler);
        break;
    }
    if (reduktion > 0 && !opj_set_decoded_resolution_factor(codec.get(), reduktion)) return kJp2DatenFehler;

    Fortschritt(a.prozent, 10);
    if (!opj_decode(codec.get(), strom.get(), bild.get()) || !opj_end_decompress(codec.get(), strom.get()))
        return reduktion > 0 && vollbreite * vollhoehe > pv::graphics::MaxImagePixels() ? zugross() : kJp2DatenFehler;
    Fortschritt(a.prozent, 70);

    // The decoder has applied the file's palette and channel definitions:
    // the components, their count and the colour space are final now.
    const UInt32 n = bild->numcomps;
    if (n < 1 || n > kHoechstKomponenten) return kJp2DatenFehler;
    for (UInt32 c = 0; c < n; ++c) {
        const opj_image_comp_t& k = bild->comps[c];
        if (!k.data || k.w < 1 || k.h < 1 || k.prec < 1 || k.prec > 31) return kJp2DatenFehler;
    }
    SInt32 art = kJp2Rgb;
    switch (bild->color_space) {
        case OPJ_CLRSPC_GRAY: art = kJp2Grau; break;
        case OPJ_CLRSPC_SRGB: art = kJp2Rgb; break;
        case OPJ_CLRSPC_SYCC:
        case OPJ_CLRSPC_EYCC: art = kJp2Ycc; break;
        case OPJ_CLRSPC_CMYK: art = kJp2Cmyk; break;
        default:
            // Without a stated colour space: three components of which the
            // second is subsampled against the first are YCbCr, as other
            // decoders take them; components all subsampled alike are not.
            if (n == 3 && bild->comps[0].dx == bild->comps[0].dy && bild->comps[1].dx > bild->comps[0].dx)
                art = kJp2Ycc;
            else
                art = n <= 2 ? kJp2Grau : kJp2Rgb;
            break;
    }
    // A CIELab colour box: the decoder hands its parameters over in place
    // of a profile (no length, the enumerated colour space 14 first).
    const bool lab = bild->color_space == OPJ_CLRSPC_UNKNOWN && n >= 3 && bild->icc_profile_buf &&
                     bild->icc_profile_len == 0 && Jp2Labwerte(bild->icc_profile_buf, 0) == 14;
    if (lab) art = kJp2Rgb;
    if (n <= 2 && art != kJp2Cmyk) art = kJp2Grau;
    if (art == kJp2Grau && n >= 3) art = kJp2Rgb;
    if (art == kJp2Cmyk && n < 4) art = n <= 2 ? kJp2Grau : kJp2Rgb;
    const SInt16 endtiefe = art == kJp2Grau && n == 1 ? 8 : 32;
    if (endtiefe != tiefe) {
        PrvDisposeGWorld(&a.gw);
        PrvDisposeCTab(&a.farbtabelle);
        tiefe = endtiefe;
        fehler = PrvNewCTab(a.palette, &a.farbtabelle, tiefe);
        if (fehler == noErr) fehler = PrvNewGWorld(&a.gw, SInt32(breite), SInt32(hoehe), tiefe, a.farbtabelle);
        if (fehler != noErr) return SInt16(fehler);
    }
    // Opacity: grey with a second component, four components, or a
    // component the channel definitions call opacity (of the whole image or
    // of one colour) beside more colours than the picture shows. Four
    // components here mean an alpha channel.
    bool deckung = false;
    for (UInt32 c = 0; c < n; ++c) deckung = deckung || bild->comps[c].alpha != 0;
    a.komponenten = (art == kJp2Grau && n == 2) || (deckung && art != kJp2Cmyk && tiefe == 32) ? 4 : SInt32(n);
    a.tiefe = tiefe;
    a.cmyk = art == kJp2Cmyk;
    a.farbart = art;

    // The samples into the pixel buffer; a component subsampled against the
    // picture's grid is repeated over the pixels it covers.
    pv::bridges::GWorldLock sperre(a.gw);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(a.gw));
    const std::size_t zeilenbytes = std::size_t(PrvGetRowBytes(a.gw));
    if (!basis) return memFullErr;
    for (SInt64 y = 0; y < hoehe; ++y)
        std::memset(basis + std::size_t(y) * zeilenbytes, 0, std::size_t(breite) * std::size_t(tiefe / 8));
    // Colour components first, in their order, then those the channel
    // definitions mark as opacity, wherever the file put them.
    std::vector<UInt32> reihe;
    for (int deckend = 0; deckend < 2; ++deckend)
        for (UInt32 i = 0; i < n; ++i)
            if ((bild->comps[i].alpha != 0) == (deckend != 0)) reihe.push_back(i);
    for (UInt32 c = 0; c < n; ++c) {
        const opj_image_comp_t& k = bild->comps[reihe[c]];
        int byte = 0;
        if (tiefe == 8)
            byte = -1;
        else if (art == kJp2Cmyk)
            byte = c < 4 ? int(c) : -2;
        else if (art == kJp2Grau)
            byte = c == 0 ? 1 : c == 1 ? 0 : -2;
        else
            byte = c < 3 ? int(c) + 1 : c == 3 ? 0 : -2;  // the first component after the colours is the opacity
        if (byte == -2) continue;
        const std::vector<UInt32> spalten = Abtastpunkte(breite, bild->x0, vollx, k.dx, reduktion, k.w);
        const std::vector<UInt32> zeilen = Abtastpunkte(hoehe, bild->y0, volly, k.dy, reduktion, k.h);
        for (SInt64 y = 0; y < hoehe; ++y) {
            const OPJ_INT32* zeile = k.data + std::size_t(zeilen[std::size_t(y)]) * k.w;
            UInt8* ziel = basis + std::size_t(y) * zeilenbytes;
            for (SInt64 x = 0; x < breite; ++x) {
                const UInt8 v = Achtbit(zeile[spalten[std::size_t(x)]], k.prec, k.sgnd != 0);
                if (byte == -1) {
                    ziel[x] = v;
                } else if (art == kJp2Grau && c == 0) {
                    ziel[4 * x + 1] = ziel[4 * x + 2] = ziel[4 * x + 3] = v;
                } else {
                    ziel[4 * x + byte] = v;
                }
            }
        }
        Fortschritt(a.prozent, 70 + SInt32(25 * (c + 1) / n));
    }
    if (art == kJp2Ycc) {
        for (SInt64 y = 0; y < hoehe; ++y) {
            UInt8* z = basis + std::size_t(y) * zeilenbytes;
            for (SInt64 x = 0; x < breite; ++x) {
                UInt8* p = z + 4 * x;
                const double yy = p[1], cb = double(p[2]) - 128, cr = double(p[3]) - 128;
                auto runden = [](double v) { return UInt8(std::clamp(std::lround(v), 0L, 255L)); };
                p[1] = runden(yy + 1.402 * cr);
                p[2] = runden(yy - 0.34414 * cb - 0.71414 * cr);
                p[3] = runden(yy + 1.772 * cb);
            }
        }
    }

    if (lab && !Jp2Labnachrgb(*bild, basis, zeilenbytes, breite, hoehe)) return memFullErr;

    // Metadata.
    if (bild->icc_profile_buf && bild->icc_profile_len > 0) {
        a.icc = Blockkopie(bild->icc_profile_buf, bild->icc_profile_len);
        a.icclaenge = a.icc ? SInt32(bild->icc_profile_len) : 0;
    }
    const Bytes& paket = !w.xmp.empty() ? w.xmp : w.xml;
    if (!paket.empty()) {
        a.xml = Blockkopie(paket.data(), paket.size());
        a.xmllaenge = a.xml ? SInt32(paket.size()) : 0;
    }
    for (const Bytes& block : w.iptc) PVANPAAuswerten(block.data(), SInt32(block.size()), a.iptc);
    a.aufloesungh = w.aufloesungh;
    a.aufloesungv = w.aufloesungv;
    Fortschritt(a.prozent, 100);
    return noErr;
}

// ---- Writing

class Jpeg2000CodecSchreiber {
public:
    void U8(UInt8 v) { b.push_back(v); }
    void U16(UInt16 v) { U8(UInt8(v >> 8)), U8(UInt8(v)); }
    void U32(UInt32 v) { U16(UInt16(v >> 16)), U16(UInt16(v)); }
    void Daten(const void* d, std::size_t n) {
        const auto* p = static_cast<const UInt8*>(d);
        b.insert(b.end(), p, p + n);
    }
    // A box around what `inhalt` writes; boxes over 4 GiB are not made here.
    template <typename F>
    void Kasten(OSType typ, F inhalt) {
        const std::size_t anfang = b.size();
        U32(0);
        U32(typ);
        inhalt();
        const UInt32 laenge = UInt32(b.size() - anfang);
        for (int i = 0; i < 4; ++i) b[anfang + std::size_t(i)] = UInt8(laenge >> (24 - 8 * i));
    }
    Bytes b;
};

// A resolution in pixels per inch as numerator, denominator and exponent of
// grid points per metre: exact where the 16-bit fields allow.
void Aufloesungkodieren(SInt32 dpi, UInt16& zaehler, UInt16& nenner, SInt8& exponent) {
    // dpi / 0.0254 = dpi * 5000 / 127
    const SInt64 mal = SInt64(dpi) * 5000;
    SInt64 zehn = 100;
    for (int e = 2; e <= 6; ++e, zehn *= 10) {
        if (mal % zehn == 0 && mal / zehn <= 65535) {
            zaehler = UInt16(mal / zehn);
            nenner = 127;
            exponent = SInt8(e);
            return;
        }
    }
    double ppm = dpi / kZollProMeter;
    exponent = 0;
    while (ppm > 65535) ppm /= 10, ++exponent;
    zaehler = UInt16(std::max(1L, std::lround(ppm)));
    nenner = 1;
}

bool IstXmp(const void* d, SInt32 n) {
    const std::string_view t(static_cast<const char*>(d), std::size_t(n));
    return t.find("<x:xmpmeta") != std::string_view::npos || t.find("<?xpacket") != std::string_view::npos ||
           t.find("<x:xapmeta") != std::string_view::npos;
}

struct Ausgabestrom {
    Bytes* b;
    UInt64 position = 0;
};
OPJ_SIZE_T AusgabeSchreiben(void* daten, OPJ_SIZE_T n, void* benutzer) {
    auto* s = static_cast<Ausgabestrom*>(benutzer);
    if (s->position + n > s->b->size()) s->b->resize(std::size_t(s->position + n));
    std::memcpy(s->b->data() + s->position, daten, n);
    s->position += n;
    return n;
}
OPJ_OFF_T AusgabeUeberspringen(OPJ_OFF_T n, void* benutzer) {
    auto* s = static_cast<Ausgabestrom*>(benutzer);
    if (n < 0 && UInt64(-n) > s->position) return -1;
    s->position = UInt64(SInt64(s->position) + n);
    if (s->position > s->b->size()) s->b->resize(std::size_t(s->position));
    return n;
}
OPJ_BOOL AusgabeSuchen(OPJ_OFF_T nach, void* benutzer) {
    auto* s = static_cast<Ausgabestrom*>(benutzer);
    if (nach < 0) return OPJ_FALSE;
    s->position = UInt64(nach);
    if (s->position > s->b->size()) s->b->resize(std::size_t(s->position));
    return OPJ_TRUE;
}

struct Schreibauftrag {
    Ptr basis;
    SInt32 zeilenbytes, breite, hoehe, layout;
    const void* icc;
    SInt32 icclaenge;
    const void* iptc;
    SInt32 iptclaenge;
    const void* xml;
    SInt32 xmllaenge;
    SInt32 aufloesungh, aufloesungv;
    bool verlustbehaftet;
    SInt32 zielgroesse, qualitaet;
    Prozentdialogrec* prozent;
    bool alpha;
};

// The rate settings as OpenJPEG quality layers. Rates are compression
// ratios against the uncompressed 8-bit samples; the last layer holds the
// whole stream, the earlier ones are its coarser previews.
//   lossless:            one layer, reversible 5/3 wavelet, every bit kept;
//   quality 100:         one layer, irreversible 9/7 wavelet, every bit kept;
//   quality q (1 to 99): three layers at ratios 4R, 2R and R with
//                        R = 1 + (100 - q)^2 / 40: 95 gives 1.6:1, 90 3.5:1,
//                        80 11:1, 50 64:1, 20 161:1, 1 246:1 (gentle near
//                        the top, where the eye still sees each step);
//   a target size:       three layers at 4R, 2R and R with R = the raw
//                        sample bytes / the bytes left for the code stream
//                        (the size is then checked and the budget lowered
//                        by what was too much, a few times at most).
double Jp2Qualitaetsrate(SInt32 qualitaet) {
    const double abstand = 100 - std::clamp<SInt32>(qualitaet, 1, 99);
    return 1 + abstand * abstand / 40;
}

void Jp2Raten(opj_cparameters_t& p, double r) {
    p.tcp_numlayers = 3;
    p.cp_disto_alloc = 1;
    p.tcp_rates[0] = float(4 * r);
    p.tcp_rates[1] = float(2 * r);
    p.tcp_rates[2] = float(r);
}

// The image as OpenJPEG's description without samples: the samples go to
// the encoder tile by tile, straight from the pixel buffer.
Bildzeiger Bildbeschreibung(const Schreibauftrag& a, UInt32 komponenten) {
    std::array<opj_image_cmptparm_t, 4> teile{};
    for (UInt32 c = 0; c < komponenten; ++c) {
        teile[c].dx = teile[c].dy = 1;
        teile[c].w = OPJ_UINT32(a.breite);
        teile[c].h = OPJ_UINT32(a.hoehe);
        teile[c].prec = 8;
        teile[c].sgnd = 0;
    }
    const OPJ_COLOR_SPACE raum =
        a.layout == kJp2LayoutGrau ? OPJ_CLRSPC_GRAY : a.layout == kJp2LayoutCmyk ? OPJ_CLRSPC_CMYK : OPJ_CLRSPC_SRGB;
    Bildzeiger bild(opj_image_tile_create(komponenten, teile.data(), raum));
    if (!bild) return bild;
    bild->x0 = bild->y0 = 0;
    bild->x1 = OPJ_UINT32(a.breite);
    bild->y1 = OPJ_UINT32(a.hoehe);
    if (a.alpha && komponenten == 4 && a.layout == kJp2LayoutRgb) bild->comps[3].alpha = 1;
    return bild;
}

// The samples of one tile, component after component, one byte each.
void Kachelfuellen(const Schreibauftrag& a, UInt32 komponenten, SInt32 x0, SInt32 y0, SInt32 w, SInt32 h,
                   Bytes& kachel) {
    const std::size_t flaeche = std::size_t(w) * std::size_t(h);
    kachel.resize(flaeche * komponenten);
    const auto* basis = reinterpret_cast<const UInt8*>(a.basis);
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* z = basis + std::size_t(y0 + y) * std::size_t(a.zeilenbytes);
        const std::size_t i = std::size_t(y) * std::size_t(w);
        if (a.layout == kJp2LayoutGrau) {
            std::memcpy(kachel.data() + i, z + x0, std::size_t(w));
            continue;
        }
        // 32-bit pixels: RGB takes bytes 1 to 3 (and 0 as alpha), CMYK 0 to 3.
        const int versatz = a.layout == kJp2LayoutCmyk ? 0 : 1;
        for (UInt32 c = 0; c < komponenten; ++c) {
            const int byte = c < 3 ? int(c) + versatz : (a.layout == kJp2LayoutCmyk ? 3 : 0);
            UInt8* ziel = kachel.data() + c * flaeche + i;
            const UInt8* q = z + 4 * std::size_t(x0) + std::size_t(byte);
            for (SInt32 x = 0; x < w; ++x) ziel[x] = q[4 * std::size_t(x)];
        }
    }
}

// The code stream of the image with the rate settings; false on a codec
// failure.
bool Stromkodieren(const Schreibauftrag& a, UInt32 komponenten, SInt64 strombudget, Bytes& strom) {
    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    p.tcp_numlayers = 1;
    p.cp_disto_alloc = 1;
    p.tcp_rates[0] = 0;
    const SInt32 kleinste = std::min(a.breite, a.hoehe);
    int stufen = 1;
    while (stufen < 6 && (SInt32(1) << stufen) <= kleinste) ++stufen;
    p.numresolution = stufen;
    p.tcp_mct = a.layout == kJp2LayoutRgb && komponenten >= 3 ? 1 : 0;
    // The encoder is given one tile at a time: one tile of the whole image
    // for small images, tiles of 1,024 pixels square for large ones, so
    // that neither side holds a second copy of a large image.
    const bool gekachelt = SInt64(a.breite) * a.hoehe > kKachelnAb;
    p.tile_size_on = OPJ_TRUE;
    p.cp_tx0 = p.cp_ty0 = 0;
    p.cp_tdx = gekachelt ? kKachelseite : a.breite;
    p.cp_tdy = gekachelt ? kKachelseite : a.hoehe;
    if (a.verlustbehaftet) {
        p.irreversible = 1;
        const double roh = double(a.breite) * a.hoehe * komponenten;
        if (strombudget > 0) {
            Jp2Raten(p, std::max(1.0, roh / double(strombudget)));
            p.max_cs_size = int(std::min<SInt64>(strombudget, 0x7FFFFFFF));
        } else if (a.qualitaet < 100) {
            Jp2Raten(p, Jp2Qualitaetsrate(a.qualitaet));
        }
    }
    Bildzeiger bild = Bildbeschreibung(a, komponenten);
    Codeczeiger codec(opj_create_compress(OPJ_CODEC_J2K));
    Stromzeiger s(opj_stream_create(1 << 20, OPJ_FALSE));
    if (!bild || !codec || !s) return false;
    opj_set_error_handler(codec.get(), Still, nullptr);
    opj_set_warning_handler(codec.get(), Still, nullptr);
    opj_set_info_handler(codec.get(), Still, nullptr);
    strom.clear();
    Ausgabestrom ziel{&strom, 0};
    opj_stream_set_user_data(s.get(), &ziel, nullptr);
    opj_stream_set_write_function(s.get(), AusgabeSchreiben);
    opj_stream_set_skip_function(s.get(), AusgabeUeberspringen);
    opj_stream_set_seek_function(s.get(), AusgabeSuchen);
    if (!opj_setup_encoder(codec.get(), &p, bild.get()) || !opj_start_compress(codec.get(), bild.get(), s.get()))
        return false;
    const SInt32 spalten = SInt32(Aufgerundet(a.breite, p.cp_tdx)), reihen = SInt32(Aufgerundet(a.hoehe, p.cp_tdy));
    Bytes kachel;
    for (SInt32 r = 0; r < reihen; ++r) {
        for (SInt32 c = 0; c < spalten; ++c) {
            const SInt32 x0 = c * p.cp_tdx, y0 = r * p.cp_tdy;
            const SInt32 w = std::min(p.cp_tdx, a.breite - x0), h = std::min(p.cp_tdy, a.hoehe - y0);
            Kachelfuellen(a, komponenten, x0, y0, w, h, kachel);
            if (!opj_write_tile(codec.get(), OPJ_UINT32(r * spalten + c), kachel.data(), OPJ_UINT32(kachel.size()),
                                s.get()))
                return false;
        }
        Fortschritt(a.prozent, 5 + SInt32(SInt64(r + 1) * 85 / reihen));
    }
    return opj_end_compress(codec.get(), s.get()) && !strom.empty();
}

// The JP2 boxes before the code stream.
Bytes Kaestenvorher(const Schreibauftrag& a, UInt32 komponenten) {
    Jpeg2000CodecSchreiber s;
    s.Kasten(kKastenSignatur, [&] { s.U32(kSignatur); });
    s.Kasten(kKastenTyp, [&] {
        s.U32(kMarkeJp2);
        s.U32(0);
        s.U32(kMarkeJp2);
    });
    s.Kasten(kKastenKopf, [&] {
        s.Kasten(kKastenBildkopf, [&] {
            s.U32(UInt32(a.hoehe));
            s.U32(UInt32(a.breite));
            s.U16(UInt16(komponenten));
            s.U8(7);  // 8 bits, unsigned
            s.U8(7);  // wavelet compression
            s.U8(0);  // colour space known
            s.U8(0);  // no intellectual-property box
        });
        s.Kasten(kKastenFarbe, [&] {
            if (a.icc && a.icclaenge > 0 && a.layout != kJp2LayoutCmyk) {
                s.U8(2);
                s.U8(0);
                s.U8(0);
                s.Daten(a.icc, std::size_t(a.icclaenge));
            } else {
                s.U8(1);
                s.U8(0);
                s.U8(0);
                s.U32(a.layout == kJp2LayoutGrau ? kEnumGrau : a.layout == kJp2LayoutCmyk ? kEnumCmyk : kEnumSrgb);
            }
        });
        if (a.layout == kJp2LayoutRgb && komponenten == 4) {
            s.Kasten(kKastenKanaele, [&] {
                s.U16(4);
                for (UInt16 c = 0; c < 4; ++c) {
                    s.U16(c);
                    s.U16(c == 3 ? 1 : 0);       // colour, or opacity
                    s.U16(c == 3 ? 0 : c + 1);  // its colour, or the whole image
                }
            });
        }
        if (a.aufloesungh > 0 && a.aufloesungv > 0) {
            UInt16 hn = 0, hd = 0, vn = 0, vd = 0;
            SInt8 he = 0, ve = 0;
            Aufloesungkodieren(a.aufloesungh, hn, hd, he);
            Aufloesungkodieren(a.aufloesungv, vn, vd, ve);
            s.Kasten(kKastenAufloesung, [&] {
                for (OSType typ : {kKastenErfassung, kKastenAnzeige}) {
                    s.Kasten(typ, [&] {
                        s.U16(vn), s.U16(vd), s.U16(hn), s.U16(hd);
                        s.U8(UInt8(ve)), s.U8(UInt8(he));
                    });
                }
            });
        }
    });
    if (a.iptc && a.iptclaenge > 0) {
        s.Kasten(kKastenUuid, [&] {
            s.Daten(kUuidIptc.data(), kUuidIptc.size());
            s.Daten(a.iptc, std::size_t(a.iptclaenge));
        });
    }
    if (a.xml && a.xmllaenge > 0) {
        if (IstXmp(a.xml, a.xmllaenge)) {
            s.Kasten(kKastenUuid, [&] {
                s.Daten(kUuidXmp.data(), kUuidXmp.size());
                s.Daten(a.xml, std::size_t(a.xmllaenge));
            });
        } else {
            s.Kasten(kKastenXml, [&] { s.Daten(a.xml, std::size_t(a.xmllaenge)); });
        }
    }
    return s.b;
}

// The boxes before the code stream (ending with the code stream box's
// header) and the code stream.
SInt16 Kodieren(const Schreibauftrag& a, Bytes& vorher, Bytes& strom) {
    if (!a.basis || a.breite < 1 || a.hoehe < 1 || a.layout < kJp2LayoutGrau || a.layout > kJp2LayoutCmyk)
        return paramErr;
    const SInt32 pixelbytes = a.layout == kJp2LayoutGrau ? 1 : 4;
    if (a.zeilenbytes < SInt64(a.breite) * pixelbytes) return paramErr;
    if (a.icclaenge < 0 || a.iptclaenge < 0 || a.xmllaenge < 0) return paramErr;
    const UInt32 komponenten = a.layout == kJp2LayoutGrau ? 1 : a.layout == kJp2LayoutCmyk ? 4 : a.alpha ? 4 : 3;

    vorher = Kaestenvorher(a, komponenten);
    constexpr SInt64 kStromkopf = 8;  // the 'jp2c' box header
    const SInt64 grenze = a.verlustbehaftet ? a.zielgroesse : 0;
    SInt64 budget = 0;
    if (grenze > 0) {
        budget = grenze - SInt64(vorher.size()) - kStromkopf;
        if (budget < 64) return kJp2GrenzeFehler;
    }
    for (int versuch = 0;; ++versuch) {
        if (!Stromkodieren(a, komponenten, budget, strom)) return memFullErr;
        const SInt64 gesamt = SInt64(vorher.size()) + kStromkopf + SInt64(strom.size());
        if (grenze <= 0 || gesamt <= grenze) break;
        // Over the limit: a smaller budget by the part that was too much.
        if (versuch + 1 >= kGroessenversuche) return kJp2GrenzeFehler;
        budget -= (gesamt - grenze) + budget / 50 + 16;
        if (budget < 64) return kJp2GrenzeFehler;
    }
    const UInt64 laenge = UInt64(kStromkopf) + strom.size();
    if (vorher.size() + laenge > 0x7FFFFFFF) return paramErr;
    Jpeg2000CodecSchreiber s;
    s.U32(UInt32(laenge));
    s.U32(kKastenStrom);
    vorher.insert(vorher.end(), s.b.begin(), s.b.end());
    Fortschritt(a.prozent, 95);
    return noErr;
}

SInt16 Dateischreiben(SInt16 refnum, const Bytes& datei) {
    std::size_t geschrieben = 0;
    while (geschrieben < datei.size()) {
        SInt32 stueck = SInt32(std::min<std::size_t>(datei.size() - geschrieben, 1u << 20));
        const SInt32 verlangt = stueck;
        const OSErr err = FSWrite(refnum, &stueck, datei.data() + geschrieben);
        if (err != noErr) return err;
        if (stueck != verlangt) return ioErr;
        geschrieben += std::size_t(stueck);
    }
    return noErr;
}

}  // namespace

namespace pv::jp2 {

bool IstJpeg2000(std::span<const UInt8> daten) {
    ByteReader r(daten.data(), daten.size());
    const UInt32 erstes = r.at(0).u32be();
    return erstes == 0xFF4FFF51 ||
           (erstes == 12 && r.at(4).fourcc() == kKastenSignatur && r.at(8).u32be() == kSignatur);
}

}  // namespace pv::jp2

SInt16 Jpeg2000Read(const void* daten, SInt32 laenge, const FSSpec& datei, GWorldPtr& gw, CTabHandle& farbtabelle,
                    const RGBColor* palette, bool& cmyk, SInt32& breite, SInt32& hoehe, SInt32& tiefe,
                    SInt32& farbart, Ptr& icc, SInt32& icclaenge, Ptr& xml, SInt32& xmllaenge, double& aufloesungh,
                    double& aufloesungv, Handle& iptc, Prozentdialogrec* prozent, SInt32& komponenten,
                    bool* unvollstaendig) {
    gw = nullptr;
    if (unvollstaendig) *unvollstaendig = false;
    farbtabelle = nullptr;
    cmyk = false;
    breite = hoehe = tiefe = farbart = komponenten = 0;
    icc = xml = nullptr;
    icclaenge = xmllaenge = 0;
    aufloesungh = aufloesungv = 0;
    Leseausgabe a{gw,  farbtabelle, palette, cmyk, breite,      hoehe,       tiefe,   farbart,    icc,
                  icclaenge, xml, xmllaenge, aufloesungh, aufloesungv, iptc, prozent, komponenten};
    if (daten && laenge > 0) {
        Speicherquelle q({static_cast<const UInt8*>(daten), std::size_t(laenge)});
        const SInt16 ergebnis = Dekodieren(q, a);
        if (unvollstaendig) *unvollstaendig = ergebnis == noErr && a.unvollstaendig;
        return ergebnis;
    }
    SInt16 refnum = 0;
    const OSErr err = FSpOpenDF(&datei, fsRdPerm, &refnum);
    if (err != noErr) return err;
    Dateiquelle q(refnum);
    const SInt16 ergebnis = Dekodieren(q, a);
    FSClose(refnum);
    if (unvollstaendig) *unvollstaendig = ergebnis == noErr && a.unvollstaendig;
    return ergebnis;
}

SInt16 Jpeg2000WriteOpen(SInt16 refnum, Ptr basis, SInt32 zeilenbytes, SInt32 breite, SInt32 hoehe, SInt32 layout,
                         const void* icc, SInt32 icclaenge, const void* iptc, SInt32 iptclaenge, const void* xml,
                         SInt32 xmllaenge, SInt32 aufloesungh, SInt32 aufloesungv, bool verlustbehaftet,
                         SInt32 zielgroesse, SInt32 qualitaet, Prozentdialogrec* prozent, bool alpha) {
    const Schreibauftrag a{basis,      zeilenbytes, breite,     hoehe,       layout,          icc,
                           icclaenge,  iptc,        iptclaenge, xml,         xmllaenge,       aufloesungh,
                           aufloesungv, verlustbehaftet, zielgroesse, qualitaet, prozent, alpha};
    Bytes vorher, strom;
    const SInt16 err = Kodieren(a, vorher, strom);
    if (err != noErr) return err;
    SInt16 geschrieben = Dateischreiben(refnum, vorher);
    if (geschrieben == noErr) geschrieben = Dateischreiben(refnum, strom);
    if (geschrieben == noErr) Fortschritt(prozent, 100);
    return geschrieben;
}

SInt16 Jpeg2000Write(const FSSpec& datei, Ptr basis, SInt32 zeilenbytes, SInt32 breite, SInt32 hoehe, SInt32 layout,
                     const void* icc, SInt32 icclaenge, const void* iptc, SInt32 iptclaenge, const void* xml,
                     SInt32 xmllaenge, SInt32 aufloesungh, SInt32 aufloesungv, bool verlustbehaftet,
                     SInt32 zielgroesse, SInt32 qualitaet, Prozentdialogrec* prozent, bool alpha) {
    SInt16 refnum = 0;
    OSErr err = FSpOpenDF(&datei, fsRdWrPerm, &refnum);
    if (err != noErr) return err;
    err = SetEOF(refnum, 0);
    if (err == noErr) err = SetFPos(refnum, fsFromStart, 0);
    if (err == noErr)
        err = Jpeg2000WriteOpen(refnum, basis, zeilenbytes, breite, hoehe, layout, icc, icclaenge, iptc, iptclaenge,
                                xml, xmllaenge, aufloesungh, aufloesungv, verlustbehaftet, zielgroesse, qualitaet,
                                prozent, alpha);
    const OSErr zu = FSClose(refnum);
    return err != noErr ? err : zu;
}
