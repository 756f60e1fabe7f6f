// Raster metafiles ("RM"): 512-byte blocks, some of them image headers
// (00 00 00 E0, width, height, bits per pixel), each followed by its image
// as a stream of little-endian words: a code in the top four bits and a
// count in the low twelve. Several images become frames; each may bring its
// own 256-colour palette.
//
//   0  run of n pixels of the value in the next word's low byte
//   1  one pixel, the word's low byte
//   5  n rows further down, 6 the next row, 7 the end of the image
//  11  a palette: 768 words whose low bytes are 256 reds, greens, blues
//      (the code word's own low byte the first red)
//  13  n pixels skipped (they stay white)
//
// Words with a high byte above 0xDF and other codes are passed over. Only
// codes 5, 6 and 7 move down: a row whose width is reached starts over at
// its left edge. Runs and skips end at the row's edge.
#include <algorithm>
#include <array>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/raster1/FrameListBuild.h"
#include "formats/raster1/ReaderBuffers.h"
#include "formats/vector/VectorReaders.h"
#include "foundation/Alerts.h"
#include "foundation/DecodeTimer.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Strings.h"
#include "foundation/UpperCalls.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt32 kRmblock = 512;
constexpr SInt32 kRmmaxbilder = 200;
constexpr SInt32 kRmmaxseite = 15999;
constexpr SInt32 kRmpalettenbytes = 1536;
constexpr SInt32 kRmverzoegerung = 30;
constexpr SInt16 kStrrmformat = 637;
constexpr SInt16 kStrrmlesen = 638;
constexpr SInt16 kNotestreaming = 37;
constexpr OSType kRmcode = FourCC(".RM ");

using Rmpalette = std::array<RGBColor, 256>;

UInt32 Rmwort(const UInt8* d, SInt64 o) { return UInt32(d[o]) | UInt32(d[o + 1]) << 8; }
UInt32 Rmlang(const UInt8* d, SInt64 o) { return Rmwort(d, o) | Rmwort(d, o + 2) << 16; }

// One image's stream from `start` to the file's end: with `zeilen` nil it
// only follows the palettes; else it draws into the rows (row y at
// zeilen + y x zeilenbytes) and reports each finished row through `zeile`.
// The palette in `palette` is the last one met.
template <typename Zeilenende>
void Rmdekodieren(const UInt8* d, SInt64 laenge, SInt64 start, SInt32 breite, SInt32 hoehe, UInt8* zeilen,
                  SInt32 zeilenbytes, Rmpalette& palette, Zeilenende zeile) {
    SInt32 x = 0, y = 0;
    const auto weiter = [&](SInt32 n) {
        if (n > 0) {
            y += n;
            x = 0;
            if (!zeile()) y = hoehe;
        }
    };
    for (SInt64 p = start; p + 2 <= laenge && y < hoehe;) {
        const UInt32 w = Rmwort(d, p);
        if ((w >> 8) > 0xDF) {
            p += 2;
            continue;
        }
        const SInt32 n = SInt32(w & 0xFFF);
        switch (w >> 12) {
            case 0: {
                if (p + 4 > laenge) return;
                const SInt32 bis = std::min(breite, x + n);
                if (zeilen && bis > x) std::fill(zeilen + SInt64(y) * zeilenbytes + x, zeilen + SInt64(y) * zeilenbytes + bis, d[p + 2]);
                x += n;
                p += 4;
                break;
            }
            case 1:
                if (zeilen) zeilen[SInt64(y) * zeilenbytes + x] = UInt8(w & 0xFF);
                ++x;
                p += 2;
                break;
            case 5: p += 2, weiter(n); continue;
            case 6: p += 2, weiter(1); continue;
            case 7: return;
            case 11: {
                if (p + kRmpalettenbytes > laenge) return;
                for (int i = 0; i < 256; ++i)
                    palette[std::size_t(i)] = RGBColor{UInt16(d[p + 2 * i] * 257), UInt16(d[p + 512 + 2 * i] * 257),
                                                       UInt16(d[p + 1024 + 2 * i] * 257)};
                p += kRmpalettenbytes;
                break;
            }
            case 13: x += n, p += 2; break;
            default: p += 2; break;
        }
        if (x >= breite) x = 0;
    }
}

// The palette index nearest to white: what erasing leaves.
UInt8 Rmweiss(const Rmpalette& palette) {
    UInt8 bester = 0;
    SInt64 abstand = -1;
    for (int i = 0; i < 256; ++i) {
        const RGBColor& c = palette[std::size_t(i)];
        const SInt64 a = SInt64(65535 - c.red) * (65535 - c.red) + SInt64(65535 - c.green) * (65535 - c.green) +
                         SInt64(65535 - c.blue) * (65535 - c.blue);
        if (abstand < 0 || a < abstand) abstand = a, bester = UInt8(i);
    }
    return bester;
}

// Decodes one image into `gw` (8 bits, width x height) with the palette
// found before it; false when the user stopped.
bool Rmbildlesen(const UInt8* d, SInt64 laenge, SInt64 start, SInt32 breite, SInt32 hoehe, GWorldPtr gw,
                 Rmpalette& palette, SInt16 fortschritt, Prozentdialogrec* prozent) {
    pv::bridges::GWorldLock sperre(gw);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 zeilenbytes = PrvGetRowBytes(gw);
    const UInt8 weiss = Rmweiss(palette);
    for (SInt32 y = 0; y < hoehe; ++y) std::fill(basis + SInt64(y) * zeilenbytes, basis + SInt64(y) * zeilenbytes + breite, weiss);
    bool stop = false;
    Rmdekodieren(d, laenge, start, breite, hoehe, basis, zeilenbytes, palette, [&] {
        Prozentzahlsetzenmitabbrechen(prozent, fortschritt, true, stop);
        return !stop;
    });
    return !stop;
}

}  // namespace

Boolean Nasametafileauspacken(Bildrec* bild, Ptr puffer, SInt32 laenge, Str255& dateiname, bool probe, SInt32 modus,
                              Prozentdialogrec* prozent, bool vorschau, bool& abgebrochen) {
    if (!bild || !puffer || laenge <= 0) return false;
    const auto* d = reinterpret_cast<const UInt8*>(puffer);
    Str255 endung;
    Endunguppercaseholen(dateiname, endung);
    const bool rm = endung == "RM";
    std::vector<SInt64> koepfe;
    if ((!probe || rm) && laenge % kRmblock == 0) {
        for (SInt64 o = 0; o + kRmblock <= laenge && SInt32(koepfe.size()) < kRmmaxbilder; o += kRmblock)
            if (Rmlang(d, o) == 0xE0000000u) koepfe.push_back(o);
    }
    if (rm && koepfe.empty() && laenge >= 4 &&
        (std::equal(d, d + 4, "rtsp") || std::equal(d, d + 4, ".RMF"))) {
        if (!vorschau) {
            pv::services::Notealrtausfuehren(kNotestreaming, dateiname, modus);
            abgebrochen = true;
        }
    }
    if ((probe && !rm) || laenge % kRmblock != 0 || koepfe.empty()) return false;

    Zaehler_starten(bild);
    bild->Filmverzoegerung = kRmverzoegerung;
    Stringholen(kStrrmformat, bild->Formatname);
    Infotitelausgebennr(prozent, kStrrmlesen);
    Prozentbalkenzeichnen(prozent, true);

    Rmpalette palette{};
    for (int i = 0; i < 256; ++i) palette[std::size_t(i)] = RGBColor{UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
    bool ok = true;
    SInt32 gelesen = 0;
    // All images together (the first one twice once it is a frame) stay
    // under the pixel ceiling: further images are left out.
    SInt64 pixel = 0;
    const auto anzahl = SInt32(koepfe.size());
    for (SInt32 i = 0; i < anzahl && ok; ++i) {
        const SInt64 kopf = koepfe[std::size_t(i)];
        const auto breite = SInt32(Rmlang(d, kopf + 4)), hoehe = SInt32(Rmlang(d, kopf + 8));
        const UInt32 bits = Rmlang(d, kopf + 28);
        if (breite < 1 || breite > kRmmaxseite || hoehe < 1 || hoehe > kRmmaxseite ||
            (bits != 8 && bits != 16 && bits != 32))
            break;
        pixel += SInt64(breite) * hoehe + (gelesen == 1 ? SInt64(bild->Bildbreite) * bild->Bildhoehe : 0);
        if (gelesen > 0 && pixel > pv::graphics::MaxImagePixels()) break;
        const SInt64 start = kopf + kRmblock;
        // The first pass finds the palette the image is drawn with: the last
        // one met before the image ends, as the drawing pass meets them.
        Rmdekodieren(d, laenge, start, breite, hoehe, nullptr, 0, palette, [] { return true; });
        const auto fortschritt = SInt16((SInt64(i) * 100 + 100) / anzahl);
        GWorldPtr gw = nullptr;
        if (gelesen == 0) {
            std::copy(palette.begin(), palette.end(), bild->Bildpalette);
            ok = Bildpuffermachen(bild, breite, hoehe, 8, modus);
            gw = ok ? bild->Bildgworld : nullptr;
        } else {
            if (gelesen == 1)
                ok = pv::frames::CreateFrameList(bild, kRmcode, modus) &&
                     pv::frames::AddFirstFrame(bild, kRmverzoegerung);
            if (ok) gw = pv::frames::AddFrame(bild, 0, 0, breite, hoehe, 8, palette.data(), kRmverzoegerung, true);
            if (ok && !gw) Systemalrtausfuehren(memFullErr, Str255(), modus);
            ok = ok && gw;
        }
        if (ok) ok = Rmbildlesen(d, laenge, start, breite, hoehe, gw, palette, fortschritt, prozent);
        if (ok) ++gelesen;
    }
    // Frames that all share the first one's palette keep no copies of it.
    if (ok && bild->Filmframeanzahl > 1) {
        Filmframeeintrag* f = pv::frames::FrameRecords(bild);
        const auto gleich = [&](const RGBColor* p) {
            return p && std::equal(p, p + 256, f[0].Framepalette, [](const RGBColor& a, const RGBColor& b) {
                       return a.red == b.red && a.green == b.green && a.blue == b.blue;
                   });
        };
        if (std::all_of(f, f + bild->Filmframeanzahl, [&](const Filmframeeintrag& e) { return gleich(e.Framepalette); }))
            for (SInt32 i = bild->Filmframeanzahl - 1; i >= 0; --i) {
                DisposePtr(reinterpret_cast<Ptr>(f[i].Framepalette));
                f[i].Framepalette = nullptr;
            }
    }
    Zaehler_stoppen(bild);
    if (!ok || gelesen == 0) {
        Bildpufferfreigeben(bild);
        pv::services::Bildfilmhdlloeschen(bild->Filmframes, bild->Filmframeanzahl, bild->Filmtyp);
        return false;
    }
    bild->Formatcode = kRmcode;
    return true;
}
