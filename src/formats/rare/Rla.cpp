// Wavefront RLA images.
//
// A 740-byte big-endian header: the active window (left, right, bottom, top
// at 8) gives the size, right - left + 1 by bottom... top, both edges
// included; 3 colour channels (20), matte channels (22), text fields (name
// 144, description 272, program 400, user 496, date 528, time 614) and the
// channel kind "rgb" (580). Then one 32-bit file offset per row, the bottom
// row first; at each offset, for every channel, a 16-bit byte count and
// that many bytes of runs: a count byte c of 128 or more gives 256 - c
// literal bytes, a smaller one c + 1 copies of the next byte.
//
// Colour channels fill red, green and blue; matte channels the alpha byte.
// Rows whose offset or runs lie beyond the file stay black, and the user
// is told that the file is damaged; a picture far larger than its runs
// could fill is refused as damaged.
#include <algorithm>
#include <cstring>
#include <string>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster1/RasterFrame.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/Strings.h"
#include "metadata/Comments.h"
#include "platform/bytes/ByteReader.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kStrrlaformat = 690;
constexpr OSType kRlacodetyp = FourCC("RLA ");
constexpr std::size_t kRlakopf = 740;
constexpr SInt16 kRlabeschaedigt = 122;  // list 400: damaged, only what could be read is shown

std::string Rlatext(const UInt8* p, std::size_t laenge) {
    std::string t;
    for (std::size_t i = 0; i < laenge && p[i] != 0 && p[i] != 255; ++i) t.push_back(char(p[i]));
    return t;
}

}  // namespace

Boolean Rlaauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, FSSpec& datei, SInt32 modus, Prozentdialogrec*) {
    if (!bild || !puffer) return false;
    const Str255 name(datei.name);
    Str255 endung;
    Endunguppercaseholen(name, endung);
    if (!(endung == "RLA") || laenge < SInt32(kRlakopf)) return false;
    const auto* p = reinterpret_cast<const UInt8*>(puffer);
    pv::bytes::ByteReader r(puffer, std::size_t(laenge));
    r.seek(8);
    const SInt32 links = r.s16be(), rechts = r.s16be(), unten = r.s16be(), oben = r.s16be();
    r.seek(20);
    const SInt32 farbkanaele = r.s16be(), mattekanaele = std::max<SInt32>(0, r.s16be());
    if (Rlatext(p + 580, 32) != "rgb" || farbkanaele != 3) return false;
    const SInt32 breite = std::abs(rechts - links) + 1, hoehe = std::abs(oben - unten) + 1;
    // A run of two bytes gives at most 128 samples: a picture far larger
    // than the data after the header could fill is refused as damaged
    // before its buffer is made.
    const SInt32 kanaele = farbkanaele + std::min<SInt32>(mattekanaele, 16);
    if (!pv::raster::Datenreichen(SInt64(breite) * kanaele, hoehe, (SInt64(laenge) - SInt64(kRlakopf)) * 64, modus))
        return false;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 32;
    Zaehler_starten(bild);
    if (!Leerbildpuffermachen(bild, breite, hoehe, 32, modus)) {
        Zaehler_stoppen(bild);
        return false;
    }
    GWorldPtr gw = bild->Bildgworld;
    const std::size_t n = std::size_t(laenge);
    bool vollstaendig = true;
    for (SInt32 j = 0; j < hoehe; ++j) {
        r.seek(kRlakopf + 4 * std::size_t(j));
        if (!r.has(4)) {
            vollstaendig = false;
            break;
        }
        std::size_t stelle = r.u32be();
        UInt8* zeile = Zeilenanfang(gw, hoehe - 1 - j);
        for (SInt32 k = 0; k < kanaele; ++k) {
            if (stelle > n || n - stelle < 2) {
                vollstaendig = false;
                break;
            }
            const std::size_t anzahl = std::size_t(p[stelle]) << 8 | p[stelle + 1];
            std::size_t o = stelle + 2;
            const std::size_t ende = std::min(n, o + anzahl);
            if (o + anzahl > n) vollstaendig = false;
            const std::size_t b = k < 3 ? std::size_t(k + 1) : 0;
            SInt32 x = 0;
            while (o < ende && x < breite) {
                const UInt8 c = p[o++];
                if (c >= 128) {
                    for (SInt32 i = 0; i < 256 - c && o < ende; ++i, ++o)
                        if (x < breite) zeile[4 * std::size_t(x++) + b] = p[o];
                } else {
                    if (o >= ende) break;
                    const UInt8 wert = p[o++];
                    for (SInt32 i = 0; i <= c && x < breite; ++i) zeile[4 * std::size_t(x++) + b] = wert;
                }
            }
            if (x < breite) vollstaendig = false;
            stelle = stelle + 2 + anzahl;
        }
    }
    PrvUnlockGWorld(gw);
    Keywordsetzen(bild->Kommentarhdl, "TITLE", Rlatext(p + 144, 128));
    Keywordsetzen(bild->Kommentarhdl, "DESCRIPTION", Rlatext(p + 272, 128));
    Keywordsetzen(bild->Kommentarhdl, "SOFTWARE", Rlatext(p + 400, 64));
    Keywordsetzen(bild->Kommentarhdl, "OWNER", Rlatext(p + 496, 32));
    Keywordsetzen(bild->Kommentarhdl, "DATE", Rlatext(p + 528, 20));
    Keywordsetzen(bild->Kommentarhdl, "TIME", Rlatext(p + 614, 12));
    Stringholen(kStrrlaformat, bild->Formatname);
    bild->Formatcode = kRlacodetyp;
    if (mattekanaele > 0)
        Alphakanalausbyte0(gw, bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, modus, true);
    Zaehler_stoppen(bild);
    if (!vollstaendig) ALRTOK(kRlabeschaedigt, name, Str255(), modus);
    return true;
}
