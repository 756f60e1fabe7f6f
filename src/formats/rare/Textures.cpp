// 3dfx textures, ACE textures and Radiance HDR pictures.
//
// 3DF: "3df" and a version line, "#" comment lines, the format line
// (an optional label up to ":", then channel letters a, r, g, b followed by
// as many bit widths, e.g. argb4444), the mipmap line, the aspect line (14
// characters of label, then A and B), then the pixels as one bit stream,
// most significant bit first, fields in the order alpha, red, green, blue;
// the size is the largest square-ish rectangle of ratio A : B the data
// fills. A field keeps its first 8 bits as the component's high bits.
//
// ACE and Radiance HDR are decoded by the codec modules from the file's
// bytes; the extension decides (ACE, HDR).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "bridges/PrvGWorld.h"
#include "codecs/AceTexture.h"
#include "codecs/Radiance.h"
#include "formats/core/Pixmaputil.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrdf3lesen = 718;
constexpr SInt16 kStrdf3format = 719;
constexpr SInt16 kStrhdrformat = 882;
constexpr OSType kDf3codetyp = FourCC("3df ");
constexpr OSType kAcecodetyp = FourCC(".ace");
constexpr OSType kHdrcodetyp = FourCC(".HDR");
constexpr SInt16 kTexturenzeilenfehlen = 107;
constexpr SInt16 kTexturenunlesbar = 1921;  // list 400: "The file # is a # file, but it is damaged ..."
constexpr SInt32 kTexturenkopffehler = -1;    // the Radiance decoder: no signature or size line
constexpr SInt16 kTexturenbeschaedigt = 122;  // list 400: the file ends before its rows

// One text line from `pos` (ending at CR, LF or CR LF); false at the end.
bool Df3zeile(const UInt8* p, std::size_t n, std::size_t& pos, std::string& zeile) {
    zeile.clear();
    if (pos >= n) return false;
    while (pos < n && p[pos] != '\r' && p[pos] != '\n') {
        if (zeile.size() < 1024) zeile.push_back(char(p[pos]));
        ++pos;
    }
    if (pos < n && p[pos] == '\r') ++pos;
    if (pos < n && p[pos] == '\n') ++pos;
    return true;
}

}  // namespace

Boolean Df3auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 3) return false;
    const auto* p = reinterpret_cast<const UInt8*>(puffer);
    if (std::memcmp(p, "3df", 3) != 0) return false;
    const std::size_t n = std::size_t(laenge);
    std::size_t pos = 0;
    std::string zeile;
    Df3zeile(p, n, pos, zeile);
    do {
        if (!Df3zeile(p, n, pos, zeile)) return false;
    } while (!zeile.empty() && zeile[0] == '#');
    std::string kanaele = zeile;
    const auto doppelpunkt = kanaele.find(':');
    if (doppelpunkt != std::string::npos) {
        kanaele = kanaele.substr(doppelpunkt + 1);
        if (!kanaele.empty() && kanaele[0] == ' ') kanaele.erase(0, 1);
    }
    int breiten[4] = {};  // alpha, red, green, blue
    const std::size_t halb = kanaele.size() / 2;
    for (std::size_t k = 0; k < halb; ++k) {
        const char c = kanaele[k], ziffer = kanaele[halb + k];
        if (ziffer < '0' || ziffer > '9') continue;
        const int w = ziffer - '0';
        if (c == 'a') breiten[0] = w;
        if (c == 'r') breiten[1] = w;
        if (c == 'g') breiten[2] = w;
        if (c == 'b') breiten[3] = w;
    }
    if (!Df3zeile(p, n, pos, zeile)) return false;  // mipmap range
    if (!Df3zeile(p, n, pos, zeile)) return false;  // aspect ratio
    long a = 0, b = 0;
    if (zeile.size() > 14) {
        const char* t = zeile.c_str() + 14;
        char* ende = nullptr;
        a = std::strtol(t, &ende, 10);
        b = std::strtol(ende, nullptr, 10);
    }
    const SInt64 bits = SInt64(breiten[0]) + breiten[1] + breiten[2] + breiten[3];
    if (bits <= 0 || a <= 0 || b <= 0 || pos >= n) return false;
    const SInt64 anzahl = SInt64(n - pos) * 8 / bits;
    const SInt64 breite = std::llround(std::sqrt(double(anzahl) * double(a) / double(b)));
    if (breite <= 0 || breite > 65535) return false;
    const SInt64 hoehe = anzahl / breite;
    if (hoehe <= 0 || hoehe > 65535) return false;
    bild->Bildbreite = SInt32(breite);
    bild->Bildhoehe = SInt32(hoehe);
    bild->Bildtiefe = 32;
    if (!Leerbildpuffermachen(bild, SInt32(breite), SInt32(hoehe), 32, modus)) return false;
    Infotitelausgebennr(prozent, kStrdf3lesen);
    Zaehler_starten(bild);
    GWorldPtr gw = bild->Bildgworld;
    UInt64 bit = UInt64(pos) * 8;
    auto feld = [&](int w) -> UInt8 {
        UInt32 v = 0;
        for (int i = 0; i < w; ++i, ++bit) v = v << 1 | ((p[bit >> 3] >> (7 - (bit & 7))) & 1);
        if (w > 8) v >>= (w - 8);
        return UInt8(w >= 8 ? v : v << (8 - w));
    };
    for (SInt64 y = 0; y < hoehe; ++y) {
        UInt8* z = Zeilenanfang(gw, SInt32(y));
        for (SInt64 x = 0; x < breite; ++x, z += 4)
            for (int k = 0; k < 4; ++k) z[k] = breiten[k] ? feld(breiten[k]) : 0;
        bool stopp = false;
        Prozentzahlsetzenmitabbrechen(prozent, SInt16((y + 1) * 100 / hoehe), true, stopp);
        if (stopp) {
            PrvUnlockGWorld(gw);
            PrvDisposeGWorld(&bild->Bildgworld);
            PrvDisposeCTab(&bild->Bildfarbtabelle);
            Zaehler_stoppen(bild);
            return false;
        }
    }
    PrvUnlockGWorld(gw);
    Zaehler_stoppen(bild);
    Stringholen(kStrdf3format, bild->Formatname);
    bild->Formatcode = kDf3codetyp;
    if (breiten[0])
        Alphakanalausbyte0(gw, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, true);
    return true;
}

Boolean Aceauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec*) {
    if (!bild || !puffer) return false;
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    if (!(endung == "ACE")) return false;
    pv::ace::Acebild ace;
    const SInt32 status = pv::ace::AceDecode(reinterpret_cast<const UInt8*>(puffer), std::size_t(laenge), ace);
    if (status < 0) ALRTOK(kTexturenbeschaedigt, Str255(datei.name), Str255(), modus);
    if (status != 1) return false;
    bild->Bildbreite = ace.breite;
    bild->Bildhoehe = ace.hoehe;
    bild->Bildtiefe = 32;
    if (!Leerbildpuffermachen(bild, ace.breite, ace.hoehe, 32, modus)) return false;
    GWorldPtr gw = bild->Bildgworld;
    for (SInt32 y = 0; y < ace.hoehe; ++y)
        std::memcpy(Zeilenanfang(gw, y), ace.pixel.data() + std::size_t(y) * std::size_t(ace.breite) * 4,
                    std::size_t(ace.breite) * 4);
    PrvUnlockGWorld(gw);
    if (ace.mitalpha)
        Alphakanalausbyte0(gw, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, true);
    bild->Formatcode = kAcecodetyp;
    bild->Formatname.assign("ACE");
    if (ace.unvollstaendig) ALRTOK(kTexturenzeilenfehlen, Str255(datei.name), Str255(), modus);
    return true;
}

Boolean Hdrauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const FSSpec& datei, SInt32 modus,
                     Prozentdialogrec*) {
    if (!bild || !puffer) return false;
    Str255 endung;
    Endunguppercaseholen(Str255(datei.name), endung);
    if (!(endung == "HDR")) return false;
    Zaehler_starten(bild);
    SInt32 breite = 0, hoehe = 0;
    const SInt32 status = RadianceDecodeHDR(reinterpret_cast<const UInt8*>(puffer), std::size_t(laenge), breite,
                                            hoehe, &bild->Bildgworld, &bild->Bildfarbtabelle);
    Zaehler_stoppen(bild);
    const Str255 name(datei.name);
    if ((status == 0 || status == -39) && bild->Bildgworld) {
        bild->Bildbreite = breite;
        bild->Bildhoehe = hoehe;
        bild->Bildtiefe = 32;
        bild->Formatcode = kHdrcodetyp;
        Stringholen(kStrhdrformat, bild->Formatname);
        if (status == -39) ALRTOK(kTexturenzeilenfehlen, name, Str255(), modus);
        return true;
    }
    // A header without the signature or the size line: said in words.
    if (status == kTexturenkopffehler) ALRTOK(kTexturenunlesbar, name, Str255("Radiance"), modus);
    else if (status < 0) Systemalrtausfuehren(SInt16(status), name, modus);
    return false;
}
