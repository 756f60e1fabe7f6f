// Grey-scale instrument and satellite pictures (Amber ARR, ST-X, Meteosat 5,
// NIF, Oncor IMAG, VGS8 microscope images) and MSX screen 8 and 12 dumps.
// Every reader keeps its reads inside the file; the scaled formats map
// their smallest sample to black and their largest to white (a uniform
// picture is black).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "metadata/Comments.h"
#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "records/Bildrec.h"

namespace {

// The numbers ending in lesen go to Infotitelausgebennr for the progress dialog, those ending in
// format to Stringholen for the image's Formatname.
constexpr SInt16 kStramberformat = 408, kStramberlesen = 409;
constexpr SInt16 kStrvgs8lesen = 417, kStrvgs8format = 418;
constexpr SInt16 kStrmsxlesen = 448, kStrmsx12format = 449, kStrmsx8format = 452;
constexpr SInt16 kStrstxlesen = 470, kStrstxformat = 471;
constexpr SInt16 kStrmeteosatlesen = 526, kStrmeteosatformat = 527;
constexpr SInt16 kStrnifformat = 562;
constexpr SInt16 kStroncorformat = 673;
constexpr SInt16 kStxzeilenfehlen = 107;  // list 400: the file ends before its rows
constexpr SInt16 kInstrumentzukurz = 122;  // list 400: damaged

// Makes the image from 8-bit grey rows of `breite` bytes (`grau`: row-major);
// `invertiert` with the inverted ramp. False after the buffer's failure was
// reported.
bool Instrumentbild(Bildrec* bild, SInt32 breite, SInt32 hoehe, const std::vector<UInt8>& grau, bool invertiert,
                    SInt16 format, OSType code, SInt32 modus) {
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = 8;
    Graustufenpalettesetzen(bild->Bildpalette, 8, invertiert);
    // A failure here leaves the size and depth already set, while Formatname and Formatcode are
    // only written once the pixels are in place.
    if (!Leerbildpuffermachen(bild, breite, hoehe, 8, modus)) return false;
    GWorldPtr gw = bild->Bildgworld;
    // The grey bytes are packed without gaps, but the rows of the buffer need not be, so each row
    // is copied to its own start. The vector must hold at least breite x hoehe bytes.
    for (SInt32 y = 0; y < hoehe; ++y)
        std::memcpy(Zeilenanfang(gw, y), grau.data() + std::size_t(y) * std::size_t(breite), std::size_t(breite));
    PrvUnlockGWorld(gw);
    Stringholen(format, bild->Formatname);
    bild->Formatcode = code;
    return true;
}

// Parameters of 64 bits let the readers pass unsigned 32-bit header fields without a large one
// turning negative. The limit also lets both sides be cast to SInt32 later and keeps their product
// below 2^32.
bool Instrumentgroesse(SInt64 breite, SInt64 hoehe) {
    return breite > 0 && hoehe > 0 && breite <= 65535 && hoehe <= 65535;
}

// Grey levels of samples between their smallest and largest value.
template <typename T>
void Instrumentskalieren(const std::vector<T>& werte, std::vector<UInt8>& grau, double kleinster, double groesster) {
    grau.resize(werte.size());
    const double spanne = groesster - kleinster;
    // The result is cut, not rounded: with samples from 10 to 20, a 15 gives 127.5 and so 127. The
    // test of the range avoids a division by zero for a uniform picture.
    for (std::size_t i = 0; i < werte.size(); ++i)
        grau[i] = spanne > 0 ? UInt8(std::clamp((double(werte[i]) - kleinster) * 255.0 / spanne, 0.0, 255.0)) : 0;
}

// One whitespace-separated word of the Amber header (separators: space,
// tab, 6, 8, 11); empty at the end or for a word over 254 bytes.
std::string Amberwort(const UInt8* p, std::size_t n, std::size_t& pos) {
    auto trenner = [](UInt8 c) { return c == ' ' || c == '\t' || c == 6 || c == 8 || c == 11; };
    while (pos < n && trenner(p[pos])) ++pos;
    std::string wort;
    while (pos < n && !trenner(p[pos])) {
        // The position then stays inside the long word, so a caller must take the empty result as
        // a refusal and not read on.
        if (wort.size() >= 254) return {};
        wort.push_back(char(p[pos++]));
    }
    // A word that runs up to the end of the data counts as missing too; a valid header word has a
    // separator after it.
    if (pos >= n) return {};
    return wort;
}

// Takes the number behind the first equals sign, or the whole word when there is none: "X=320"
// gives 320. Text without leading digits gives 0, which Instrumentgroesse then refuses.
long Amberzahl(const std::string& wort) {
    const auto gleich = wort.find('=');
    const std::string t = gleich == std::string::npos ? wort : wort.substr(gleich + 1);
    return std::strtol(t.c_str(), nullptr, 10);
}

// Returns the first run of digits in the line, or 0 when it has none. Digits are taken only while
// the value is below 1,000,000, so the result is at most 9,999,999 and fits 32 bits.
SInt32 Stxzahlholen(const std::string& zeile) {
    std::size_t i = 0;
    while (i < zeile.size() && !std::isdigit(static_cast<unsigned char>(zeile[i]))) ++i;
    SInt64 wert = 0;
    while (i < zeile.size() && std::isdigit(static_cast<unsigned char>(zeile[i])) && wert < 1000000)
        wert = wert * 10 + (zeile[i++] - '0');
    return SInt32(wert);
}

std::string Instrumentgross(std::string t) {
    // The cast matters because toupper is undefined for negative values, which a signed char above
    // 127 would give.
    for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
    return t;
}

}  // namespace

// The header gives the height before the width, and the samples are little-endian 32-bit floats.
// One pass decodes them and finds the range, a second turns them into grey levels; each pass
// accounts for half of the progress. abgebrochen is only ever set to true here, so the caller has
// to clear it first.
Boolean Amberauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                       bool& abgebrochen) {
    if (!bild || !puffer || laenge < 2) return false;
    const auto* p = reinterpret_cast<const UInt8*>(puffer);
    const std::size_t n = std::size_t(laenge);
    // The first two bytes, low byte first, say where the samples start: 00 02 means byte 512.
    const std::size_t anfang = std::size_t(p[0]) | std::size_t(p[1]) << 8;
    std::size_t pos = 2;
    if (Amberwort(p, n, pos) != "HEADERV=1") return false;
    const std::string w2 = Amberwort(p, n, pos), w3 = Amberwort(p, n, pos);
    const long hoehe = Amberzahl(w2), breite = Amberzahl(w3);
    if (w2.empty() || w3.empty() || !Instrumentgroesse(breite, hoehe)) return false;
    const UInt64 anzahl = UInt64(breite) * UInt64(hoehe);
    // This sum in 64 bits covers every later sample read. A picture of 320 x 256 needs 81,920
    // samples, which is 327,680 bytes after the start offset.
    if (UInt64(anfang) + 4 * anzahl > n) {
        ALRTOK(kInstrumentzukurz, Str255(), Str255(), modus);
        return false;
    }
    Infotitelausgebennr(prozent, kStramberlesen);
    Zaehler_starten(bild);
    std::vector<float> werte(anzahl);
    double kleinster = 1e300, groesster = -1e300;
    bool stopp = false;
    for (UInt64 i = 0; i < anzahl; ++i) {
        const std::size_t o = anfang + 4 * std::size_t(i);
        const UInt32 bits = UInt32(p[o]) | UInt32(p[o + 1]) << 8 | UInt32(p[o + 2]) << 16 | UInt32(p[o + 3]) << 24;
        float f = 0;
        std::memcpy(&f, &bits, 4);
        // An infinity or NaN would spoil the range and with it the scale of the whole picture, so
        // such a sample counts as 0.
        if (!std::isfinite(f)) f = 0;
        werte[i] = f;
        kleinster = std::min(kleinster, double(f));
        groesster = std::max(groesster, double(f));
        // Progress and the cancel request are handled once a row, at its last sample.
        if ((i + 1) % UInt64(breite) == 0)
            Prozentzahlsetzenmitabbrechen(prozent, SInt16((i + 1) * 50 / anzahl), true, stopp);
        if (stopp) break;
    }
    std::vector<UInt8> grau(anzahl);
    const double spanne = groesster - kleinster;
    for (UInt64 i = 0; i < anzahl && !stopp; ++i) {
        // The scale of the format: 400 over the range, so the top of the
        // range is saturated.
        const double g = spanne > 0 ? std::lround(400.0 * werte[i] / spanne - 255.0 * kleinster / spanne) : 0;
        // The level is stored reversed and the image gets the inverted ramp below, so the two must
        // be changed together. With samples from 0 to 100, a 50 gives level 200 and is stored as
        // 55; a 64 gives 256, is limited to 255 and is stored as 0.
        grau[i] = UInt8(255 - std::clamp(g, 0.0, 255.0));
        if ((i + 1) % UInt64(breite) == 0)
            Prozentzahlsetzenmitabbrechen(prozent, SInt16(50 + (i + 1) * 50 / anzahl), true, stopp);
    }
    Zaehler_stoppen(bild);
    // No pixel buffer exists yet at this point, so a cancelled read has nothing to dispose of.
    if (stopp) {
        abgebrochen = true;
        return false;
    }
    return Instrumentbild(bild, SInt32(breite), SInt32(hoehe), grau, true, kStramberformat, FourCC("ARR "), modus);
}

// Reads two layouts. A file that does not start with "ST-" must have exactly 31,872 bytes and
// holds 8-bit pixels; the other has a text header and signed 16-bit samples from byte 2048, plain
// or compressed by rows.
Boolean Stxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                     bool& abgebrochen) {
    if (!bild || !puffer || laenge < 3) return false;
    const auto* p = reinterpret_cast<const UInt8*>(puffer);
    const std::size_t n = std::size_t(laenge);
    const bool text = std::memcmp(p, "ST-", 3) == 0;
    if (!text && laenge != 31872) return false;
    if (!text) {
        std::vector<UInt8> grau(p, p + 192 * 165);
        // The 192 x 165 pixels take 31,680 bytes; the next byte is the length of a comment text.
        // That length can be up to 255, but only 191 bytes follow it, hence the limit.
        const std::size_t textlaenge = std::min<std::size_t>(p[31680], n - 31681);
        if (textlaenge) Kommentarergaenzen(p + 31681, SInt32(textlaenge), true, bild->Kommentarhdl, false);
        return Instrumentbild(bild, 192, 165, grau, false, kStrstxformat, FourCC("ST-X"), modus);
    }
    // The text header: lines ending at a line feed (the byte after it is
    // skipped too).
    std::size_t pos = 0;
    // Gives false only when the data ends with nothing collected, so a last line without a line
    // feed is still delivered once.
    auto zeilelesen = [&](std::string& z) {
        z.clear();
        while (pos < n && p[pos] != '\n') {
            if (z.size() >= 255) {
                pos += 2;
                return true;
            }
            z.push_back(char(p[pos++]));
        }
        if (pos >= n) return !z.empty();
        pos += 2;
        return true;
    };
    std::string zeile;
    zeilelesen(zeile);
    // Only the first line decides about compression; it is not searched for the size and does not
    // become a comment line.
    const bool komprimiert = Instrumentgross(zeile).find("COMPRESSED") != std::string::npos;
    SInt32 breite = 0, hoehe = 0;
    // The samples start at byte 2048 whatever the length of the header, so no new line is begun
    // from there on. A line containing END closes the header earlier and is not kept as a comment.
    while (pos < n && pos < 2048 && zeilelesen(zeile)) {
        const std::string gross = Instrumentgross(zeile);
        if (gross.find("END") != std::string::npos) break;
        if (gross.find("HEIGHT") != std::string::npos) hoehe = Stxzahlholen(zeile);
        else if (gross.find("WIDTH") != std::string::npos) breite = Stxzahlholen(zeile);
        Kommentarergaenzen(zeile.data(), SInt32(zeile.size()), true, bild->Kommentarhdl, false);
    }
    if (!Instrumentgroesse(breite, hoehe)) return false;
    const std::size_t anzahl = std::size_t(breite) * std::size_t(hoehe);
    // The size check alone would allow 65535 x 65535 samples, over 8 GB at two bytes each, so the
    // limit is tested before anything is allocated.
    if (SInt64(anzahl) > pv::graphics::MaxImagePixels()) {
        Systemalrtausfuehren(memFullErr, Str255(), modus);
        return false;
    }
    // Samples the file does not supply stay 0, and they take part in the range search below.
    std::vector<SInt16> werte(anzahl, 0);
    pos = 2048;
    // Little-endian and signed: the bytes FE FF give -2. A sample not wholly inside the file reads
    // as 0.
    auto s16 = [&](std::size_t o) -> SInt16 { return o + 2 <= n ? SInt16(p[o] | p[o + 1] << 8) : 0; };
    bool vollstaendig = true;
    for (SInt32 y = 0; y < hoehe; ++y) {
        SInt16* z = werte.data() + std::size_t(y) * std::size_t(breite);
        if (!komprimiert) {
            for (SInt32 x = 0; x < breite; ++x) z[x] = s16(pos + 2 * std::size_t(x));
            if (pos + 2 * std::size_t(breite) > n) vollstaendig = false;
            pos += 2 * std::size_t(breite);
            continue;
        }
        if (pos + 2 > n) {
            vollstaendig = false;
            break;
        }
        // Each compressed row starts with the number of bytes that follow this length field.
        const std::size_t l = std::size_t(p[pos]) | std::size_t(p[pos + 1]) << 8;
        std::size_t o = pos + 2;
        const std::size_t ende = std::min(n, o + l);
        // A record of exactly two bytes a pixel, such as 384 for a width of 192, holds plain
        // samples; any other length means differences.
        if (l == 2 * std::size_t(breite)) {
            for (SInt32 x = 0; x < breite; ++x) z[x] = o + 2 * std::size_t(x) + 2 <= ende ? s16(o + 2 * std::size_t(x)) : 0;
        } else {
            // The row starts with a full sample, then each byte is a signed difference, except
            // 128, which announces another full sample. The bytes 64 00 05 FE 80 2C 01 give 100,
            // 105, 103 and 300.
            SInt32 wert = o + 2 <= ende ? s16(o) : 0;
            o += 2;
            z[0] = SInt16(wert);
            for (SInt32 x = 1; x < breite && o < ende; ++x) {
                const UInt8 b = p[o++];
                if (b == 128) {
                    // When the record ends before the full sample does, the previous value is
                    // repeated.
                    wert = o + 2 <= ende ? s16(o) : wert;
                    o += 2;
                } else {
                    wert += b > 128 ? SInt32(b) - 256 : SInt32(b);
                }
                z[x] = SInt16(wert);
            }
        }
        if (pos + 2 + l > n) vollstaendig = false;
        // The step follows the stored length, not the bytes used, so a row that decodes short does
        // not shift the rows after it.
        pos += 2 + l;
    }
    if (!vollstaendig) ALRTOK(kStxzeilenfehlen, Str255(), Str255(), modus);
    SInt32 kleinster = 32000, groesster = -32000;
    for (SInt16 w : werte) kleinster = std::min<SInt32>(kleinster, w), groesster = std::max<SInt32>(groesster, w);
    Infotitelausgebennr(prozent, kStrstxlesen);
    std::vector<UInt8> grau;
    Instrumentskalieren(werte, grau, kleinster, groesster);
    bool stopp = false;
    // This is the only point where the user can cancel this layout, just before the image is made.
    Prozentzahlsetzenmitabbrechen(prozent, 100, true, stopp);
    if (stopp) {
        abgebrochen = true;
        return false;
    }
    return Instrumentbild(bild, breite, hoehe, grau, false, kStrstxformat, FourCC("ST-X"), modus);
}

// The fixed fields are one byte, a 16-bit number and two 32-bit numbers, 11 bytes in all, with the
// height ahead of the width.
Boolean Metosat5auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent) {
    if (!bild || !puffer || laenge < 11) return false;
    const auto* p = reinterpret_cast<const UInt8*>(puffer);
    pv::bytes::ByteReader r(puffer, std::size_t(laenge), true);
    const UInt8 art = r.u8();
    const UInt16 wert = r.u16le();
    const UInt32 hoehe = r.u32le(), breite = r.u32le();
    if (art > 3 || wert < 1 || wert > 1024 || !Instrumentgroesse(breite, hoehe)) return false;
    const UInt64 anzahl = UInt64(breite) * hoehe;
    // The pixels start at byte 256, and the file may have another 256 bytes after them. Since the
    // size has to match exactly, the copy below cannot run past the end.
    if (UInt64(laenge) != anzahl + 256 && UInt64(laenge) != anzahl + 512) return false;
    Infotitelausgebennr(prozent, kStrmeteosatlesen);
    std::vector<UInt8> grau(p + 256, p + 256 + anzahl);
    return Instrumentbild(bild, SInt32(breite), SInt32(hoehe), grau, false, kStrmeteosatformat, FourCC("METO"), modus);
}

Boolean Nifauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec*) {
    if (!bild || !puffer) return false;
    const auto* p = reinterpret_cast<const UInt8*>(puffer);
    SInt32 breite = 0, hoehe = 0;
    // Each variant is known by its exact size together with its first byte, and the size is tested
    // first so that an empty file is never read.
    if (laenge == 239581 && p[0] == '<') breite = 484, hoehe = 466;
    else if (laenge == 276081 && p[0] == '2') breite = 476, hoehe = 546;
    else return false;
    // The pixels follow the marker byte directly. They take 225,544 or 259,896 bytes, less than
    // the file has in either variant; the rest is not used.
    std::vector<UInt8> grau(p + 1, p + 1 + std::size_t(breite) * std::size_t(hoehe));
    return Instrumentbild(bild, breite, hoehe, grau, false, kStrnifformat, FourCC("NIF "), modus);
}

Boolean Oncorauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec*) {
    if (!bild || !puffer || laenge < 512) return false;
    const auto* p = reinterpret_cast<const UInt8*>(puffer);
    // All three header fields are big-endian. Kind 1 has 8-bit samples, kind 0 has 16-bit ones.
    const UInt32 art = UInt32(p[0]) << 8 | p[1], breite = UInt32(p[2]) << 8 | p[3], hoehe = UInt32(p[4]) << 8 | p[5];
    if ((art != 0 && art != 1) || breite < 128 || hoehe < 128) return false;
    const UInt64 anzahl = UInt64(breite) * hoehe;
    // At 256 x 256, kind 1 must have 66,048 bytes and kind 0 131,584, header included.
    if (UInt64(laenge) != (art == 1 ? anzahl : 2 * anzahl) + 512) return false;
    std::vector<UInt8> grau;
    if (art == 1) {
        std::vector<UInt8> werte(p + 512, p + 512 + anzahl);
        // The minimum of 128 for both sides guarantees samples, so the iterators can be
        // dereferenced.
        const auto [mi, ma] = std::minmax_element(werte.begin(), werte.end());
        Instrumentskalieren(werte, grau, *mi, *ma);
    } else {
        std::vector<UInt16> werte(anzahl);
        for (UInt64 i = 0; i < anzahl; ++i) werte[i] = UInt16(p[512 + 2 * i] << 8 | p[513 + 2 * i]);
        const auto [mi, ma] = std::minmax_element(werte.begin(), werte.end());
        Instrumentskalieren(werte, grau, *mi, *ma);
    }
    return Instrumentbild(bild, SInt32(breite), SInt32(hoehe), grau, false, kStroncorformat, FourCC("IMAG"), modus);
}

// After the signature and the stored length comes a directory of 12-byte entries, each a tag and a
// file offset. Tag 2 leads to the size and tag 1 to the pixels, both required; tag 8192 leads to
// an optional block of instrument settings that become comment lines.
Boolean Vgs8auspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, SInt32 modus, Prozentdialogrec* prozent,
                      bool& abgebrochen) {
    if (!bild || !puffer || laenge < 26) return false;
    pv::bytes::ByteReader r(puffer, std::size_t(laenge), true);
    if (r.u32be() != 0x56475338) return false;
    r.seek(8);
    const UInt32 gespeichert = r.u32le();
    if (gespeichert != UInt32(laenge)) {
        // A file cut short: its stored length is larger.
        if (gespeichert > UInt32(laenge)) ALRTOK(kInstrumentzukurz, Str255(), Str255(), modus);
        return false;
    }
    r.seek(24);
    const UInt16 eintraege = r.u16le();
    // A value of -1 means the tag was not found. 64 bits keep that apart from every unsigned
    // 32-bit offset. If a tag occurs twice, the later entry counts.
    SInt64 groesse = -1, pixel = -1, geraet = -1;
    for (UInt32 i = 0; i < eintraege && r.has(12); ++i) {
        const UInt16 tag = r.u16le();
        r.skip(6);
        const UInt32 stelle = r.u32le();
        if (tag == 2) groesse = stelle;
        if (tag == 1) pixel = stelle;
        if (tag == 8192) geraet = stelle;
    }
    if (groesse < 0 || pixel < 0) return false;
    // Width and height lie 8 bytes into the block. The position is limited to the file's length,
    // and the reader's failure state is checked after both reads.
    r.seek(std::size_t(std::min<SInt64>(groesse + 8, laenge)));
    const UInt32 breite = r.u32le(), hoehe = r.u32le();
    if (r.failed() || !Instrumentgroesse(breite, hoehe)) return false;
    const UInt64 anzahl = UInt64(breite) * hoehe;
    if (UInt64(pixel) + 2 * anzahl > UInt64(laenge)) return false;
    const auto* p = reinterpret_cast<const UInt8*>(puffer);
    Infotitelausgebennr(prozent, kStrvgs8lesen);
    std::vector<UInt8> grau(anzahl);
    bool stopp = false;
    for (UInt32 y = 0; y < hoehe && !stopp; ++y) {
        for (UInt32 x = 0; x < breite; ++x) {
            const std::size_t o = std::size_t(pixel) + 2 * (std::size_t(y) * breite + x);
            // Division by 16 brings samples from 0 to 4095 to 0 to 255 with a fixed scale, not the
            // picture's own range: 2048 becomes 128 and is stored as 127. The inverted ramp given
            // to Instrumentbild belongs to this reversal.
            const UInt32 wert = (UInt32(p[o]) | UInt32(p[o + 1]) << 8) / 16;
            grau[std::size_t(y) * breite + x] = UInt8(255 - UInt8(wert));
        }
        Prozentzahlsetzenmitabbrechen(prozent, SInt16(UInt64(y + 1) * 100 / hoehe), true, stopp);
    }
    if (stopp) {
        abgebrochen = true;
        return false;
    }
    // The comment lines are added only after the cancel check, so a cancelled read adds none.
    if (geraet >= 0 && geraet < laenge) {
        // The block's fields beyond the end of the file read as zeros.
        std::vector<UInt8> block(797, 0);
        std::memcpy(block.data(), p + geraet, std::min<std::size_t>(797, std::size_t(laenge - geraet)));
        const UInt8* g = block.data();
        // A text ends at its first zero byte or after l bytes, so a field that is completely
        // filled needs no terminator.
        auto text = [&](std::size_t o, std::size_t l) {
            std::string t;
            for (std::size_t i = 0; i < l && g[o + i]; ++i) t.push_back(char(g[o + i]));
            return t;
        };
        auto zahl16 = [&](std::size_t o) { return std::to_string(SInt16(g[o] | g[o + 1] << 8)); };
        auto zeile = [&](const std::string& z) {
            Kommentarergaenzen(z.data(), SInt32(z.size()), true, bild->Kommentarhdl, false);
        };
        zeile("InstrumentType: " + text(4, 10));
        zeile("Operator: " + text(17, 10));
        zeile("OpMode (0=STEM or 1=TEM): " + zahl16(37));
        zeile("Mode Name: " + text(39, 8));
        zeile("Illumination: " + text(48, 8));
        zeile("Camera Str255Length name: " + text(56, 8));
        zeile("Magnication factor: " +
              std::to_string(SInt32(UInt32(g[64]) | UInt32(g[65]) << 8 | UInt32(g[66]) << 16 | UInt32(g[67]) << 24)));
        static const char* const kVgs8zahlen[] = {
            "Number pixels in scale: ",
            "Str255Length of scale marker: ",
            "Microns, nm, degrees, mrads, pm: ",
            "Rotation (tenths of degrees): ",
            "Zoom factor 0 to 100 = 1.0 to 3.0: ",
            "ScanSource: 0=off, 1=scan generator, 2=ext 1, 3=ext 2: ",
            "Post specimem scan coarse DAC 0 to 7: ",
            "Post specimem scan fine DAC 0 to 4095: ",
            "Post specimem scan rotation tenth of a degree: ",
            "PsScanSource: 0=off, 1=scan generator, 2=ext 1, 3=ext 2: ",
            "EelsScanSource: 0=off, 1=scan generator, 2=ext 1, 3=ext 2: ",
            "Scan Speed 0=TV, 1=NRTV, 2=FAST, 3=SLOW: ",
            "Scan Format: 0=FULL, 1=REDUCED, 2=LINE, 3=SPOT, 4=USER: ",
            "Time per pixel: ",
            "NRTV time constants: ",
            "Pixels per line: ",
            "Number of lines: "};
        // The order of the labels is the order of the fields: 17 numbers of two bytes from byte 68
        // up to 101. A label added or removed in the middle would shift the meaning of all that
        // follow.
        for (std::size_t i = 0; i < std::size(kVgs8zahlen); ++i) zeile(kVgs8zahlen[i] + zahl16(68 + 2 * i));
        // The 31 text slots of 21 bytes fill bytes 102 to 752, right up to the detector name;
        // empty slots give no line.
        for (std::size_t i = 0; i < 31; ++i) {
            const std::string t = text(102 + 21 * i, 21);
            if (!t.empty()) zeile(t);
        }
        zeile("Detector name: " + text(753, 16));
        static const char* const kVgs8rest[] = {"PM gain: ", "PM offset: ", "PM count: ",
                                                "Secondary electron detector: ", "X shift: ", "Y shift: ",
                                                "Z shift: ", "X tilt: ", "T tilt: ", "Screen: "};
        // These ten numbers end at byte 788. The beam tilts are read separately because they do
        // not follow directly but start at 793.
        for (std::size_t i = 0; i < std::size(kVgs8rest); ++i) zeile(kVgs8rest[i] + zahl16(769 + 2 * i));
        zeile("X beam tilt: " + zahl16(793));
        zeile("Y beam tilt: " + zahl16(795));
    }
    return Instrumentbild(bild, SInt32(breite), SInt32(hoehe), grau, true, kStrvgs8format, FourCC("VGS8"), modus);
}

Boolean Msxauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, const Str255& dateiname, SInt32 modus,
                     Prozentdialogrec* prozent, bool& abgebrochen) {
    if (!bild || !puffer || laenge < 1) return false;
    const auto* p = reinterpret_cast<const UInt8*>(puffer);
    // Seven header bytes and 256 x 212 pixel bytes make 54,279; the larger size has eight more
    // bytes at the end, which are not read.
    if (p[0] != 0xFE || (laenge != 54279 && laenge != 54287)) return false;
    const std::string name = dateiname.str();
    // The extension after the last dot (a name may hold more dots before it).
    const auto punkt = name.rfind('.');
    const std::string endung = punkt == std::string::npos ? "" : Instrumentgross(name.substr(punkt));
    // The contents do not tell the two screens apart, so the extension decides; any other name, or
    // one without an extension, is read as screen 8.
    const bool screen12 = endung == ".SCC" || endung == ".S12";
    const SInt32 breite = 256, hoehe = 212;
    bild->Bildbreite = breite;
    bild->Bildhoehe = hoehe;
    bild->Bildtiefe = screen12 ? 16 : 8;
    if (!screen12)
        for (int b = 0; b < 256; ++b) {
            // A screen 8 byte holds green in bits 7-5, red in 4-2 and blue in 1-0. The fields are
            // spread so that their maximum gives 255, and 257 widens that to 65535: byte 1C is
            // pure red.
            const int r = (b >> 2) & 7, g = (b >> 5) & 7, bl = b & 3;
            const int rot = (r * 36) | (r / 2), gruen = (g * 32) | (g * 4) | (g / 2), blau = bl * 85;
            bild->Bildpalette[b] = RGBColor{UInt16(rot * 257), UInt16(gruen * 257), UInt16(blau * 257)};
        }
    if (!Leerbildpuffermachen(bild, breite, hoehe, SInt16(bild->Bildtiefe), modus)) return false;
    Infotitelausgebennr(prozent, kStrmsxlesen);
    GWorldPtr gw = bild->Bildgworld;
    bool stopp = false;
    for (SInt32 y = 0; y < hoehe && !stopp; ++y) {
        const UInt8* q = p + 7 + 256 * std::size_t(y);
        UInt8* z = Zeilenanfang(gw, y);
        if (!screen12) {
            std::memcpy(z, q, 256);
        } else {
            // Four neighbouring pixels share two colour differences, built from the low three bits
            // of their bytes: the first pair gives k, the second j. Both are signed 6-bit numbers,
            // so 31 stays 31, 32 becomes -32 and 63 becomes -1.
            for (SInt32 x = 0; x < breite; x += 4) {
                const UInt8* g = q + x;
                auto vorzeichen = [](int v) { return v >= 32 ? v - 64 : v; };
                const int k = vorzeichen(((g[1] & 7) << 3) | (g[0] & 7));
                const int j = vorzeichen(((g[3] & 7) << 3) | (g[2] & 7));
                for (int i = 0; i < 4; ++i) {
                    // The upper five bits are the pixel's own brightness. With yy 16, j 4 and k
                    // -4, red is 20, green 12 and blue (80 - 8 + 4) / 4 = 19, which packs to 5193
                    // in hexadecimal. The limits to 0 and 31 keep each colour from spilling into
                    // its neighbour's bits.
                    const int yy = g[i] >> 3;
                    const int r = std::clamp(yy + j, 0, 31), gr = std::clamp(yy + k, 0, 31);
                    const int summe = 5 * yy - 2 * j - k;
                    const int b = summe < 0 ? 0 : (summe >= 125 ? 31 : std::min(summe / 4, 31));
                    const UInt16 w = UInt16(r << 10 | gr << 5 | b);
                    // The 16-bit pixel is stored high byte first.
                    z[2 * (x + i)] = UInt8(w >> 8);
                    z[2 * (x + i) + 1] = UInt8(w);
                }
            }
        }
        Prozentzahlsetzenmitabbrechen(prozent, SInt16((y + 1) * 100 / hoehe), true, stopp);
    }
    PrvUnlockGWorld(gw);
    Stringholen(screen12 ? kStrmsx12format : kStrmsx8format, bild->Formatname);
    bild->Formatcode = FourCC("MSX ");
    // Here the buffer was made before decoding, so cancelling has to dispose of it and its colour
    // table, after the unlock above.
    if (stopp) {
        PrvDisposeGWorld(&bild->Bildgworld);
        PrvDisposeCTab(&bild->Bildfarbtabelle);
        abgebrochen = true;
        return false;
    }
    return true;
}
