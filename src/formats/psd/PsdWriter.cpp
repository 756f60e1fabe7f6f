// The Photoshop writer. File layout (big-endian):
//   header: "8BPS", version 1, six zero bytes, channels (16-bit), height and
//     width (32-bit), depth (16-bit), colour mode (16-bit);
//   colour mode data: 32-bit length (768 for indexed images: the palette's
//     reds, greens and blues), data;
//   image resources: 32-bit length, then "8BIM" entries (id, empty name,
//     32-bit size, data padded to an even size): 1005 resolution, 1035 URL,
//     1028 IPTC, 1039 ICC profile, 1060 XMP;
//   layer and mask section: 32-bit length 0, or for a transparent image
//     one layer holding it (a negative layer count: the merged image's
//     fourth channel is its transparency);
//   image data: compression (16-bit, 0 raw or 1 PackBits), for PackBits the
//     row byte counts (channels x height 16-bit), then the rows of channel 0,
//     of channel 1, ...
#include "formats/psd/PsdWriter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvProfileFiles.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/ProgressDialog.h"
#include "codecs/Iptc.h"
#include "platform/bytes/ByteWriter.h"
#include "platform/memory/MacMemory.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "processing/ColourConversion.h"
#include "processing/ColourMode.h"

namespace {

constexpr OSType kPsdWriterSignatur = FourCC("8BPS");
constexpr OSType kCreator = FourCC("PXVN");
constexpr SInt16 kStrschreiben = 306;  // progress title
constexpr std::size_t kAusgabeblock = 512000;

enum Modus : SInt16 { kPsdWriterBitmap = 0, kPsdWriterGrau = 1, kPsdWriterIndiziert = 2, kPsdWriterRgb = 3, kPsdWriterCmyk = 4 };

// PackBits of one row: runs of three and more equal bytes as a count byte
// 1 - n and the byte, the rest as a count byte n - 1 and n literal bytes, at
// most 128 each. Appends to `aus`; returns the packed length.
std::size_t Packen(const UInt8* z, std::size_t n, std::vector<UInt8>& aus) {
    const std::size_t vorher = aus.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t r = 1;
        while (i + r < n && r < 128 && z[i + r] == z[i]) ++r;
        if (r >= 3) {
            aus.push_back(UInt8(257 - r));
            aus.push_back(z[i]);
            i += r;
            continue;
        }
        std::size_t u = 0;
        while (i + u < n && u < 128) {
            if (i + u + 2 < n && z[i + u] == z[i + u + 1] && z[i + u] == z[i + u + 2]) break;
            ++u;
        }
        aus.push_back(UInt8(u - 1));
        aus.insert(aus.end(), z + i, z + i + u);
        i += u;
    }
    return aus.size() - vorher;
}

void Ressource(pv::bytes::ByteWriter& w, SInt16 id, const void* daten, std::size_t n) {
    w.fourcc(FourCC("8BIM"));
    w.s16be(id);
    w.u16be(0);  // empty name, padded
    w.u32be(UInt32(n));
    w.bytes(daten, n);
    if (n % 2) w.u8(0);
}

bool Grauverlauf(const Bildrec* bild) {
    for (SInt32 i = 0; i < 256; ++i) {
        const RGBColor& c = bild->Bildpalette[i];
        const UInt16 v = UInt16(i * 257);
        if (c.red != v || c.green != v || c.blue != v) return false;
    }
    return true;
}

// The image resources of the file.
void Ressourcenschreiben(pv::bytes::ByteWriter& w, Bildrec* bild, bool cmyk, const Speichereinstellungen& e) {
    const std::size_t laengenort = w.size();
    w.u32be(0);
    pv::bytes::ByteWriter a;
    const auto fest = [](double dpi) { return Fixed(std::clamp(dpi, 1.0, 32767.0) * 65536.0 + 0.5); };
    a.fixed(fest(bild->Aufloesungx));
    a.u16be(1);
    a.u16be(1);
    a.fixed(fest(bild->Aufloesungy));
    a.u16be(1);
    a.u16be(1);
    Ressource(w, 1005, a.buffer().data(), a.size());

    if (Speicherwort(e, 8) != 0 && bild->Iptcdaten) {
        if (const Iptcrec* rec = Iptcrecholen(bild->Iptcdaten)) {
            const std::string url = pv::iptc::Text(rec->Url);
            if (!url.empty()) Ressource(w, 1035, url.data(), url.size());
        }
        if (Handle iim = Iptcrecorderzeugen(bild->Iptcdaten)) {
            const Size n = GetHandleSize(iim);
            if (n > 0) Ressource(w, 1028, *iim, std::size_t(n));
            DisposeHandle(iim);
        }
    }
    if (Speicherwort(e, 4) != 0) {
        const bool vorhanden = cmyk ? bild->Cmykprofilaktiv : bild->Farbprofilaktiv;
        const FSSpec& spec = cmyk ? bild->Cmykprofilspec : bild->Farbprofilspec;
        SInt32 laenge = 0;
        Ptr daten = nullptr;
        if (vorhanden && PrvFlattenProfile(spec, Str255(), laenge, daten) == noErr && daten && laenge > 0)
            Ressource(w, 1039, daten, std::size_t(laenge));
        if (daten) DisposePtr(daten);
    }
    if (Speicherwort(e, 12) != 0 && bild->Xmphdl) {
        const Size n = GetHandleSize(bild->Xmphdl);
        if (n > 0) Ressource(w, 1060, *bild->Xmphdl, std::size_t(n));
    }
    w.patchU32be(laengenort, UInt32(w.size() - laengenort - 4));
}

// Writes the block's bytes; false after a failed write.
bool Ausgeben(SInt16 datei, std::vector<UInt8>& block, SInt32 modus) {
    if (block.empty()) return true;
    const bool ok = Blockschreiben(datei, SInt32(block.size()), block.data(), modus);
    block.clear();
    return ok;
}

}  // namespace

bool _8bpseinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, FSSpec ziel, SInt32 modus,
                    Prozentdialogrec* prozent, const Speichereinstellungen& einstellungen) {
    if (!bild || !quelle || breite <= 0 || hoehe <= 0) return false;
    const SInt16 tiefe = PrvGetPixelDepth(quelle);
    SInt32 gwbreite = 0, gwhoehe = 0;
    PrvGetGWorldSize(quelle, &gwbreite, &gwhoehe);
    if (breite > gwbreite || hoehe > gwhoehe) {
        Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
        return false;
    }

    SInt16 farbmodus = kPsdWriterRgb, kanaele = 3, psdtiefe = 8;
    switch (tiefe) {
        case 1: farbmodus = kPsdWriterBitmap, kanaele = 1, psdtiefe = 1; break;
        case 2:
        case 4: farbmodus = kPsdWriterIndiziert, kanaele = 1; break;
        case 8: farbmodus = Grauverlauf(bild) ? kPsdWriterGrau : kPsdWriterIndiziert, kanaele = 1; break;
        case 16:
        case 32:
            if (bild->Farbmodus == kFarbmoduscmyk) {
                farbmodus = kPsdWriterCmyk, kanaele = 4;
            } else {
                farbmodus = kPsdWriterRgb, kanaele = bild->Alphagworld ? 4 : 3;
            }
            break;
        default:
            Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
            return false;
    }

    GWorldPtr quellpixel = quelle;
    if (farbmodus == kPsdWriterCmyk) {
        // Without a CMYK rendering (no CMYK profile anywhere) the image is
        // written as it is shown, in RGB.
        const SInt32 status = tiefe == 32 ? Convertrgbtocmyk(bild, modus, prozent) : SInt32(paramErr);
        SInt32 cb = 0, ch = 0;
        if (status == noErr && bild->Cmykgworld) PrvGetGWorldSize(bild->Cmykgworld, &cb, &ch);
        if (cb >= breite && ch >= hoehe) {
            quellpixel = bild->Cmykgworld;
        } else {
            farbmodus = kPsdWriterRgb;
            kanaele = bild->Alphagworld ? 4 : 3;
        }
    }
    // A 16-bit image's alpha channel comes from the alpha buffer itself (the
    // save routine puts it into the pixels only at 32 bits).
    GWorldPtr alpha = nullptr;
    if (tiefe == 16 && kanaele == 4) {
        SInt32 ab = 0, ah = 0;
        PrvGetGWorldSize(bild->Alphagworld, &ab, &ah);
        if (PrvGetPixelDepth(bild->Alphagworld) == 8 && ab >= breite && ah >= hoehe) alpha = bild->Alphagworld;
    }

    const bool rle = (Speicherwort(einstellungen, 0) & 0xFFFF) == 1;
    const std::size_t zeilenlaenge = farbmodus == kPsdWriterBitmap ? (std::size_t(breite) + 7) / 8 : std::size_t(breite);
    const std::size_t zeilen = std::size_t(kanaele) * std::size_t(hoehe);

    std::vector<UInt8> block;
    std::vector<UInt16> zaehler;
    std::vector<UInt8> zeile(zeilenlaenge);
    try {
        block.reserve(kAusgabeblock + 2 * zeilenlaenge + 16);
        if (rle) zaehler.resize(zeilen);
    } catch (const std::bad_alloc&) {
        Keinspeicher(SInt32(std::min<std::size_t>(kAusgabeblock + zeilen * 2, 0x7FFFFFFF)), 0, 0, 0,
                     modus == 1 || modus == 2 ? modus : 0);
        return false;
    }

    SInt16 datei = 0;
    if (!Dateianlegenundoeffnen(ziel, kCreator, kPsdWriterSignatur, datei, false, modus)) return false;
    Infotitelausgebennr(prozent, kStrschreiben);

    pv::bytes::ByteWriter kopf;
    kopf.fourcc(kPsdWriterSignatur);
    kopf.u16be(1);
    for (int i = 0; i < 6; ++i) kopf.u8(0);
    kopf.u16be(UInt16(kanaele));
    kopf.u32be(UInt32(hoehe));
    kopf.u32be(UInt32(breite));
    kopf.u16be(UInt16(psdtiefe));
    kopf.u16be(UInt16(farbmodus));
    if (farbmodus == kPsdWriterIndiziert) {
        kopf.u32be(768);
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 256; ++i) {
                const RGBColor& c = bild->Bildpalette[i];
                kopf.u8(UInt8((k == 0 ? c.red : k == 1 ? c.green : c.blue) >> 8));
            }
    } else {
        kopf.u32be(0);
    }
    Ressourcenschreiben(kopf, bild, farbmodus == kPsdWriterCmyk, einstellungen);

    pv::bridges::GWorldLock sperre(quellpixel);
    const UInt8* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(quellpixel));
    const std::size_t zeilenbytes = std::size_t(PrvGetRowBytes(quellpixel));
    pv::bridges::GWorldLock alphasperre(alpha ? alpha : quellpixel);
    const UInt8* alphabasis = alpha ? reinterpret_cast<const UInt8*>(PrvGetBaseAddr(alpha)) : nullptr;
    const std::size_t alphazeilenbytes = alpha ? std::size_t(PrvGetRowBytes(alpha)) : 0;
    const auto hell = [](const RGBColor& c) { return 30 * c.red + 59 * c.green + 11 * c.blue; };
    const bool bitumkehren = tiefe == 1 && hell(bild->Bildpalette[0]) < hell(bild->Bildpalette[1]);

    // Row y of channel c as the file stores it.
    const auto kanalzeile = [&](SInt32 c, SInt32 y, UInt8* z) {
        const UInt8* q = basis + std::size_t(y) * zeilenbytes;
        switch (tiefe) {
            case 1:
                // Set bits are black in the file: a palette whose first entry
                // is the darker one is written inverted.
                if (bitumkehren)
                    for (std::size_t i = 0; i < zeilenlaenge; ++i) z[i] = UInt8(~q[i]);
                else
                    std::memcpy(z, q, zeilenlaenge);
                break;
            case 8: std::memcpy(z, q, zeilenlaenge); break;
            case 2:
            case 4: {
                const int proByte = 8 / tiefe;
                const int maske = (1 << tiefe) - 1;
                for (SInt32 x = 0; x < breite; ++x) {
                    const int verschiebung = 8 - tiefe * (x % proByte + 1);
                    z[x] = UInt8((q[x / proByte] >> verschiebung) & maske);
                }
                break;
            }
            case 16:
                for (SInt32 x = 0; x < breite; ++x) {
                    if (c == 3) {
                        // Opacity: the alpha channel's black is opaque.
                        z[x] = alphabasis ? UInt8(255 - alphabasis[std::size_t(y) * alphazeilenbytes + std::size_t(x)])
                                          : 255;
                        continue;
                    }
                    const UInt16 p = UInt16((q[2 * x] << 8) | q[2 * x + 1]);
                    const int v = (p >> (10 - 5 * c)) & 31;
                    z[x] = UInt8(v * 8 + v / 4);
                }
                break;
            default:  // 32
                for (SInt32 x = 0; x < breite; ++x) {
                    const UInt8* px = q + 4 * std::size_t(x);
                    z[x] = farbmodus == kPsdWriterCmyk ? UInt8(255 - px[c]) : c == 3 ? px[0] : px[1 + c];
                }
                break;
        }
    };

    // An image with transparency also gets one layer holding it with its
    // transparency (the layer count negative: the merged image's fourth
    // channel is its transparency), so that other programs show it
    // transparent, not as an extra channel beside an opaque picture.
    bool ok = true;
    if (farbmodus == kPsdWriterRgb && kanaele == 4) {
        std::vector<UInt8> kanaldaten[4];
        try {
            for (SInt32 k = 0; k < 4 && ok; ++k) {
                const SInt32 c = k == 0 ? 3 : k - 1;
                std::vector<UInt8>& d = kanaldaten[k];
                d = {0, UInt8(rle ? 1 : 0)};
                if (rle) d.resize(2 + 2 * std::size_t(hoehe));
                for (SInt32 y = 0; y < hoehe; ++y) {
                    kanalzeile(c, y, zeile.data());
                    if (rle) {
                        const std::size_t n = Packen(zeile.data(), zeilenlaenge, d);
                        d[2 + 2 * std::size_t(y)] = UInt8(n >> 8);
                        d[3 + 2 * std::size_t(y)] = UInt8(n);
                    } else {
                        d.insert(d.end(), zeile.begin(), zeile.end());
                    }
                }
            }
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (!ok) {
            pv::io::AbandonFile(datei);
            Keinspeicher(SInt32(std::min<SInt64>(SInt64(breite) * hoehe * 4, 0x7FFFFFFF)), breite, hoehe, 32,
                         modus == 1 || modus == 2 ? modus : 0);
            return false;
        }
        pv::bytes::ByteWriter info;
        info.s16be(-1);
        info.u32be(0);
        info.u32be(0);
        info.u32be(UInt32(hoehe));
        info.u32be(UInt32(breite));
        info.u16be(4);
        for (SInt32 k = 0; k < 4; ++k) {
            info.s16be(SInt16(k - 1));
            info.u32be(UInt32(kanaldaten[k].size()));
        }
        info.fourcc(FourCC("8BIM"));
        info.fourcc(FourCC("norm"));
        info.u8(255);  // opacity
        info.u8(0);    // clipping
        info.u8(0);    // flags: visible
        info.u8(0);
        info.u32be(12);  // extra data: no mask, no blending ranges, an empty name padded to 4
        info.u32be(0);
        info.u32be(0);
        info.u32be(0);
        std::size_t summe = info.size();
        for (const auto& d : kanaldaten) summe += d.size();
        const std::size_t infolaenge = summe + (summe & 1);
        if (infolaenge + 8 > 0x7FFFFFF0) {
            pv::io::AbandonFile(datei);
            Systemalrtausfuehren(paramErr, Str255(ziel.name), modus);
            return false;
        }
        kopf.u32be(UInt32(infolaenge + 8));
        kopf.u32be(UInt32(infolaenge));
        kopf.bytes(info.buffer());
        block = kopf.take();
        ok = Ausgeben(datei, block, modus);
        for (auto& d : kanaldaten) {
            if (ok) ok = Ausgeben(datei, d, modus);
            std::vector<UInt8>().swap(d);
        }
        if (summe & 1) block.push_back(0);
        block.insert(block.end(), {0, 0, 0, 0});  // no global layer mask
    } else {
        kopf.u32be(0);  // no layers
        block = kopf.take();
    }
    block.push_back(0);
    block.push_back(rle ? 1 : 0);
    // The position of the row counts, written again at the end.
    const SInt32 tabellenort = ok ? Dateipositionholen(datei) + SInt32(block.size()) : 0;
    if (rle) block.resize(block.size() + zeilen * 2, 0);

    for (std::size_t r = 0; r < zeilen && ok; ++r) {
        const SInt32 c = SInt32(r / std::size_t(hoehe));
        const SInt32 y = SInt32(r % std::size_t(hoehe));
        UInt8* z = zeile.data();
        kanalzeile(c, y, z);
        if (rle)
            zaehler[r] = UInt16(Packen(z, zeilenlaenge, block));
        else
            block.insert(block.end(), z, z + zeilenlaenge);
        if (block.size() + 2 * zeilenlaenge + 16 > kAusgabeblock) ok = Ausgeben(datei, block, modus);
        if (prozent && ok && (r % 64 == 0 || r + 1 == zeilen)) {
            SInt16 abbruch = 0;
            ProzentZahlSetzenInt(prozent, SInt32((r + 1) * 100 / zeilen), 1, &abbruch);
            if (abbruch) ok = false;
        }
    }
    if (ok) ok = Ausgeben(datei, block, modus);
    if (ok && rle) {
        pv::bytes::ByteWriter tabelle;
        for (UInt16 n : zaehler) tabelle.u16be(n);
        const OSErr status = Dateipositionsetzen(datei, tabellenort);
        if (status != noErr) Systemalrtausfuehren(status, Str255(ziel.name), modus);
        ok = status == noErr && Blockschreiben(datei, SInt32(tabelle.size()), tabelle.buffer().data(), modus);
    }
    if (ok)
        ok = Dateischliessen(datei) == noErr;
    else
        pv::io::AbandonFile(datei);
    return ok;
}
