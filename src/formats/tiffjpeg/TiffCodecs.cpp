// The library-decoded TIFF compressions (see TiffCodecs.h).
#include "formats/tiffjpeg/TiffCodecs.h"

#include <Lerc_c_api.h>
// jbig.h declares its functions without C linkage of its own.
extern "C" {
#include <jbig.h>
}
#include <lzma.h>
// libtiff only for SGI LogLuv 24-bit chunks (the table of u'v' cells).
#define TIFF_DISABLE_DEPRECATED
#include <tiffio.h>
#include <webp/decode.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "formats/tiffjpeg/TiffDirectory.h"

namespace {

constexpr SInt32 kZstd = 50000, kZstdalt = 34926, kLzma = 34925, kWebp = 50001, kWebpalt = 34927, kJbig = 34661,
                 kLerc = 34887, kPixarlog = 32909, kSgilog = 34676, kSgilog24 = 34677;
// Photometric interpretations of SGI log data: luminance, luminance and colour.
constexpr SInt32 kLogl = 32844, kLogluv = 32845;
// What a decoder may hold besides the rows (LZMA dictionaries of the
// strongest presets take 64 MiB).
constexpr uint64_t kLzmaspeicher = uint64_t(256) << 20;

Tiffentpackt Zstdentpacken(const UInt8* daten, SInt64 laenge, UInt8* ziel, SInt64 groesse) {
    ZSTD_DCtx* ctx = ZSTD_createDCtx();
    if (!ctx) return Tiffentpackt::beschaedigt;
    ZSTD_inBuffer ein{daten, std::size_t(laenge), 0};
    ZSTD_outBuffer aus{ziel, std::size_t(groesse), 0};
    Tiffentpackt ergebnis = Tiffentpackt::ganz;
    while (aus.pos < aus.size) {
        const std::size_t r = ZSTD_decompressStream(ctx, &aus, &ein);
        if (ZSTD_isError(r)) {
            ergebnis = Tiffentpackt::beschaedigt;
            break;
        }
        // A frame ended with the input: the rows stop here.
        if (ein.pos >= ein.size && aus.pos < aus.size) {
            ergebnis = Tiffentpackt::kurz;
            break;
        }
    }
    ZSTD_freeDCtx(ctx);
    return ergebnis;
}

Tiffentpackt Lzmaentpacken(const UInt8* daten, SInt64 laenge, UInt8* ziel, SInt64 groesse) {
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_stream_decoder(&s, kLzmaspeicher, 0) != LZMA_OK) return Tiffentpackt::beschaedigt;
    s.next_in = daten;
    s.avail_in = std::size_t(laenge);
    s.next_out = ziel;
    s.avail_out = std::size_t(groesse);
    Tiffentpackt ergebnis = Tiffentpackt::ganz;
    while (s.avail_out > 0) {
        const lzma_ret r = lzma_code(&s, LZMA_FINISH);
        if (r == LZMA_OK) continue;
        if (r == LZMA_STREAM_END) {
            if (s.avail_out > 0) ergebnis = Tiffentpackt::kurz;
        } else {
            // A stream cut short reports a buffer error; other codes are damage.
            ergebnis = r == LZMA_BUF_ERROR ? Tiffentpackt::kurz : Tiffentpackt::beschaedigt;
        }
        break;
    }
    lzma_end(&s);
    return ergebnis;
}

// WebP holds 8-bit RGB or RGBA; a strip is `zeilen` rows or, the last one,
// fewer; a tile is whole.
Tiffentpackt Webpentpacken(const UInt8* daten, SInt64 laenge, UInt8* ziel, SInt64 groesse, SInt32 zeilenlaenge,
                           SInt32 spalten, SInt32 zeilen, SInt32 samples, SInt32 bits) {
    if (bits != 8 || (samples != 3 && samples != 4)) return Tiffentpackt::beschaedigt;
    int w = 0, h = 0;
    if (!WebPGetInfo(daten, std::size_t(laenge), &w, &h)) return Tiffentpackt::beschaedigt;
    if (w != spalten || h < 1 || h > zeilen || SInt64(h) * zeilenlaenge > groesse) return Tiffentpackt::beschaedigt;
    const bool ok = samples == 4 ? WebPDecodeRGBAInto(daten, std::size_t(laenge), ziel, std::size_t(groesse),
                                                      zeilenlaenge) != nullptr
                                 : WebPDecodeRGBInto(daten, std::size_t(laenge), ziel, std::size_t(groesse),
                                                     zeilenlaenge) != nullptr;
    if (!ok) return Tiffentpackt::beschaedigt;
    return h < zeilen ? Tiffentpackt::kurz : Tiffentpackt::ganz;
}

// JBIG: one bilevel plane coded as a whole; its rows are bytes as TIFF's.
// libtiff, the writer of such files, stores the coded bytes with their bits
// reversed under FillOrder 1 (the default) and as they are under FillOrder
// 2; every reader through it takes them so.
Tiffentpackt Jbigentpacken(const UInt8* daten, SInt64 laenge, UInt8* ziel, SInt64 groesse, SInt32 zeilenlaenge,
                           SInt32 spalten, SInt32 zeilen, SInt32 samples, SInt32 bits, SInt32 fillorder) {
    if (bits != 1 || samples != 1) return Tiffentpackt::beschaedigt;
    std::vector<UInt8> kopie(daten, daten + laenge);
    if (fillorder != 2)
        for (UInt8& b : kopie) {
            UInt8 r = 0;
            for (int i = 0; i < 8; ++i) r = UInt8((r << 1) | ((b >> i) & 1));
            b = r;
        }
    daten = kopie.data();
    // The decoding library sizes its planes by the header's width and height
    // and ends the process when it cannot have the memory: a header that
    // does not describe this chunk (the image's width, no more rows than
    // the chunk's, the first layer) is refused before it is read.
    if (laenge >= 20) {
        const auto wort = [&](int at) {
            return (std::uint32_t(daten[at]) << 24) | (std::uint32_t(daten[at + 1]) << 16) |
                   (std::uint32_t(daten[at + 2]) << 8) | std::uint32_t(daten[at + 3]);
        };
        const std::uint32_t breite = wort(4), hoehe = wort(8);
        if (daten[0] != 0 || breite != std::uint32_t(spalten) || hoehe == 0 ||
            hoehe > std::uint32_t(zeilen))
            return Tiffentpackt::beschaedigt;
    }
    jbg_dec_state s;
    jbg_dec_init(&s);
    // No plane larger than the chunk is decoded.
    jbg_dec_maxsize(&s, static_cast<unsigned long>(spalten), static_cast<unsigned long>(zeilen));
    std::size_t gelesen = 0;
    const int r = jbg_dec_in(&s, const_cast<unsigned char*>(daten), std::size_t(laenge), &gelesen);
    Tiffentpackt ergebnis = Tiffentpackt::ganz;
    if (r != JBG_EOK && r != JBG_EOK_INTR && r != JBG_EAGAIN) {
        ergebnis = Tiffentpackt::beschaedigt;
    } else if (jbg_dec_getwidth(&s) != static_cast<unsigned long>(spalten) ||
               jbg_dec_getheight(&s) > static_cast<unsigned long>(zeilen) ||
               jbg_dec_getheight(&s) == 0) {
        ergebnis = Tiffentpackt::beschaedigt;
    } else {
        const unsigned char* bild = jbg_dec_getimage(&s, 0);
        const SInt64 quelle = (SInt64(spalten) + 7) / 8;
        const SInt64 hoehe = SInt64(jbg_dec_getheight(&s));
        if (!bild) {
            ergebnis = Tiffentpackt::beschaedigt;
        } else {
            for (SInt64 y = 0; y < hoehe && (y + 1) * zeilenlaenge <= groesse; ++y)
                std::memcpy(ziel + y * zeilenlaenge, bild + y * quelle, std::size_t(std::min<SInt64>(quelle, zeilenlaenge)));
            // The data ended before the plane's last row.
            if (r == JBG_EAGAIN || hoehe < zeilen) ergebnis = Tiffentpackt::kurz;
        }
    }
    jbg_dec_free(&s);
    return ergebnis;
}

// LERC blob data types by the samples' format and width.
int Lerctyp(const Tiffinforec& info, SInt32 bits) {
    const SInt32 format = info.Sampleformate[0];
    if (format == 3) return bits == 32 ? 6 : bits == 64 ? 7 : -1;
    const bool vorzeichen = format == 2;
    switch (bits) {
        case 8: return vorzeichen ? 0 : 1;
        case 16: return vorzeichen ? 2 : 3;
        case 32: return vorzeichen ? 4 : 5;
        default: return -1;
    }
}

// LERC: a blob per chunk, optionally deflated or Zstandard-coded again.
// The values' bytes are those of the file's byte order (libtiff swaps the
// samples of the other order before it codes them, as it does for every
// codec), so they are taken as they come. Eight-bit data with unassociated alpha may keep the alpha as the
// blob's mask (0 or 255); floating-point pixels outside the mask are 0.
Tiffentpackt Lercentpacken(const Tiffinforec& info, const UInt8* daten, SInt64 laenge,
                           UInt8* ziel, SInt64 groesse, SInt32 zeilenlaenge, SInt32 spalten, SInt32 zeilen,
                           SInt32 samples, SInt32 bits) {
    const int typ = Lerctyp(info, bits);
    if (typ < 0 || bits % 8 != 0) return Tiffentpackt::beschaedigt;
    const SInt64 bytes = bits / 8;
    const SInt64 pixel = SInt64(spalten) * zeilen;
    if (pixel * samples * bytes > groesse || SInt64(spalten) * samples * bytes > zeilenlaenge)
        return Tiffentpackt::beschaedigt;
    std::vector<UInt8> innen;
    const UInt8* blob = daten;
    SInt64 blobgroesse = laenge;
    if (info.Lercnachkompression == 1 || info.Lercnachkompression == 2) {
        // The blob is no larger than its samples and a margin (as its writers allocate).
        innen.resize(std::size_t(256 + groesse + groesse / 3 + ZSTD_compressBound(std::size_t(groesse))));
        if (info.Lercnachkompression == 1) {
            uLongf n = uLongf(innen.size());
            const int r = uncompress(innen.data(), &n, daten, uLong(laenge));
            if (r != Z_OK && r != Z_BUF_ERROR) return Tiffentpackt::beschaedigt;
            blobgroesse = SInt64(n);
        } else {
            const std::size_t n = ZSTD_decompress(innen.data(), innen.size(), daten, std::size_t(laenge));
            if (ZSTD_isError(n)) return Tiffentpackt::beschaedigt;
            blobgroesse = SInt64(n);
        }
        blob = innen.data();
    } else if (info.Lercnachkompression != 0) {
        return Tiffentpackt::beschaedigt;
    }
    if (blobgroesse <= 0 || blobgroesse > 0x7FFFFFFF) return Tiffentpackt::beschaedigt;
    unsigned int feld[10]{};
    if (lerc_getBlobInfo(blob, unsigned(blobgroesse), feld, nullptr, 10, 0) != 0) return Tiffentpackt::beschaedigt;
    // { version, data type, values a pixel, columns, rows, bands, valid pixels, blob size, masks, ... }
    const unsigned tiefe = feld[2], spaltenblob = feld[3], zeilenblob = feld[4], baender = feld[5];
    const bool alphamaske = typ == 1 && samples >= 2 && info.Extrasamples == 2 && tiefe == unsigned(samples - 1);
    // Floating-point samples whose masks differ between samples are coded
    // as a band each, one value a pixel, with a mask a band.
    const bool baenderweise = typ >= 6 && samples > 1 && baender == unsigned(samples) && tiefe == 1;
    if (feld[1] != unsigned(typ) || spaltenblob != unsigned(spalten) || zeilenblob < 1 ||
        zeilenblob > unsigned(zeilen) || (tiefe != unsigned(samples) && !alphamaske && !baenderweise) ||
        (baender != 1 && !baenderweise) || (feld[8] > 1 && feld[8] != baender))
        return Tiffentpackt::beschaedigt;
    const SInt64 hoehe = zeilenblob;
    const SInt64 werte = SInt64(spalten) * hoehe * tiefe * baender;
    std::vector<UInt8> werteblock(std::size_t(werte * bytes));
    const int masken = feld[8] > 1 ? int(feld[8]) : (feld[8] == 1 || alphamaske) ? 1 : 0;
    std::vector<UInt8> maske(std::size_t(SInt64(spalten) * hoehe * std::max(masken, 1)), 1);
    if (lerc_decode(blob, unsigned(blobgroesse), masken, masken ? maske.data() : nullptr, int(tiefe), spalten,
                    int(hoehe), int(baender), unsigned(typ), werteblock.data()) != 0)
        return Tiffentpackt::beschaedigt;
    // Values in the file's layout: pixel by pixel, its samples together.
    const SInt64 proband = SInt64(spalten) * hoehe;
    for (SInt64 y = 0; y < hoehe; ++y) {
        UInt8* zeile = ziel + y * zeilenlaenge;
        for (SInt64 x = 0; x < spalten; ++x) {
            const SInt64 i = y * spalten + x;
            for (SInt64 s = 0; s < samples; ++s) {
                UInt8* d = zeile + (x * samples + s) * bytes;
                if (alphamaske && s == samples - 1) {
                    *d = maske[std::size_t(i)] ? 255 : 0;
                    continue;
                }
                const SInt64 quelle = baender > 1 ? s * proband + i : i * tiefe + s;
                const SInt64 m = masken > 1 ? s * proband + i : i;
                if (typ >= 6 && masken && !maske[std::size_t(m)]) {
                    std::memset(d, 0, std::size_t(bytes));
                    continue;
                }
                std::memcpy(d, werteblock.data() + quelle * bytes, std::size_t(bytes));
            }
        }
    }
    return hoehe < zeilen ? Tiffentpackt::kurz : Tiffentpackt::ganz;
}

// PixarLog: 11-bit tokens (the file's byte order) deflated, each the
// difference to the pixel before of the same sample. A token stands for a
// linear value: a straight run from 0 for the first 250, then steps of a
// constant ratio up to about 25 (1.0 is token 1250). Shown as 8-bit values
// of 0..1, as libtiff's 8-bit output gives them.
const std::array<UInt8, 2048>& Pixarlogtabelle() {
    static const std::array<UInt8, 2048> tabelle = [] {
        std::array<UInt8, 2048> t{};
        const int linear = int(1.0 / std::log(1.004));
        const double c = 1.0 / linear, b = std::exp(-c * 1250), schritt = b * c * std::exp(1.0);
        for (int i = 0; i < 2048; ++i) {
            const double v = (i < linear ? i * schritt : b * std::exp(c * i)) * 255.0 + 0.5;
            t[std::size_t(i)] = v > 255.0 ? 255 : UInt8(v);
        }
        return t;
    }();
    return tabelle;
}

Tiffentpackt Pixarlogentpacken(const Tiffinforec& info, const UInt8* daten, SInt64 laenge, UInt8* ziel,
                               SInt64 groesse, SInt32 zeilenlaenge, SInt32 spalten, SInt32 zeilen, SInt32 samples,
                               SInt32 bits) {
    if (bits != 8 || samples < 1 || SInt64(spalten) * samples > zeilenlaenge) return Tiffentpackt::beschaedigt;
    const SInt64 proZeile = SInt64(spalten) * samples;
    std::vector<UInt8> marken(std::size_t(proZeile * zeilen * 2));
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return Tiffentpackt::beschaedigt;
    z.next_in = const_cast<Bytef*>(daten);
    z.avail_in = uInt(std::min<SInt64>(laenge, 0x7FFFFFFF));
    z.next_out = marken.data();
    z.avail_out = uInt(marken.size());
    int r = Z_OK;
    while (z.avail_out > 0 && r == Z_OK) r = inflate(&z, Z_NO_FLUSH);
    const SInt64 erhalten = SInt64(marken.size() - z.avail_out);
    inflateEnd(&z);
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) return Tiffentpackt::beschaedigt;
    const SInt64 ganzezeilen = std::min<SInt64>(erhalten / (proZeile * 2), groesse / zeilenlaenge);
    const auto& tabelle = Pixarlogtabelle();
    std::vector<UInt32> summe(static_cast<std::size_t>(samples));
    for (SInt64 y = 0; y < ganzezeilen; ++y) {
        const UInt8* q = marken.data() + y * proZeile * 2;
        UInt8* d = ziel + y * zeilenlaenge;
        for (SInt64 i = 0; i < proZeile; ++i) {
            const UInt32 marke = info.Kleinesende ? UInt32(q[2 * i] | q[2 * i + 1] << 8) : UInt32(q[2 * i] << 8 | q[2 * i + 1]);
            UInt32& s = summe[std::size_t(i % samples)];
            s = i < samples ? marke : s + marke;
            d[i] = tabelle[s & 0x7FF];
        }
    }
    return ganzezeilen < zeilen ? Tiffentpackt::kurz : Tiffentpackt::ganz;
}

// SGI LogLuv: per row, the bytes of each pixel's value one place after the
// other (most significant first), each run-length coded: a byte of 128 or
// more repeats the next byte (the byte - 126) times, a smaller one is
// followed by that many bytes as they are. Luminance (LogL) has 16-bit
// values: a sign and the log2 of Y in 1/256 steps from 2^-64; LogLuv 32
// bits: that and 8-bit u' and v'. Shown as 8-bit display values (CCIR-709
// primaries, gamma 2), as libtiff's 8-bit output gives them.
UInt8 Logluvanzeige(double wert) { return wert <= 0.0 ? 0 : wert >= 1.0 ? 255 : UInt8(int(256.0 * std::sqrt(wert))); }

double Logluvhelligkeit(UInt32 l16) {
    const UInt32 e = l16 & 0x7FFF;
    if (e == 0) return 0.0;
    const double y = std::exp(std::log(2.0) / 256.0 * (e + 0.5) - std::log(2.0) * 64.0);
    return (l16 & 0x8000) ? -y : y;
}

// SGI LogLuv 24-bit: three bytes a pixel, 10 bits of log luminance and a
// 14-bit index into the coding's table of u'v' cells. libtiff decodes the
// chunk (its table is not exported on its own): the chunk alone, as the one
// strip of a small TIFF in memory, read as 8-bit display values.
struct Speicherdatei {
    const std::vector<UInt8>* daten;
    toff_t pos;
};

tmsize_t Speicherlesen(thandle_t h, void* ziel, tmsize_t n) {
    auto* d = static_cast<Speicherdatei*>(h);
    const toff_t groesse = d->daten->size();
    if (n <= 0 || d->pos >= groesse) return 0;
    const tmsize_t k = tmsize_t(std::min<toff_t>(toff_t(n), groesse - d->pos));
    std::memcpy(ziel, d->daten->data() + d->pos, std::size_t(k));
    d->pos += toff_t(k);
    return k;
}
tmsize_t Speicherschreiben(thandle_t, void*, tmsize_t) { return 0; }
toff_t Speichersuchen(thandle_t h, toff_t ort, int woher) {
    auto* d = static_cast<Speicherdatei*>(h);
    const toff_t basis = woher == SEEK_CUR ? d->pos : woher == SEEK_END ? toff_t(d->daten->size()) : 0;
    d->pos = basis + ort;
    return d->pos;
}
int Speicherschliessen(thandle_t) { return 0; }
toff_t Speichergroesse(thandle_t h) { return static_cast<Speicherdatei*>(h)->daten->size(); }
int Speicherabbilden(thandle_t, void**, toff_t*) { return 0; }
void Speicherfreigeben(thandle_t, void*, toff_t) {}
// libtiff's messages about a damaged chunk: the caller reports it.
int Stillmelden(TIFF*, void*, const char*, const char*, va_list) { return 1; }

Tiffentpackt Logluv24entpacken(const UInt8* daten, SInt64 laenge, UInt8* ziel, SInt64 groesse, SInt32 zeilenlaenge,
                               SInt32 spalten, SInt32 zeilen, SInt32 samples, SInt32 bits) {
    if (bits != 8 || samples != 3 || SInt64(spalten) * 3 > zeilenlaenge || laenge > 0x7FFFFFFF)
        return Tiffentpackt::beschaedigt;
    // Header, then one directory of eleven entries, then the chunk.
    std::vector<UInt8> datei = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto w16 = [&](UInt32 v) { datei.push_back(UInt8(v)), datei.push_back(UInt8(v >> 8)); };
    auto w32 = [&](UInt32 v) { w16(v & 0xFFFF), w16(v >> 16); };
    const UInt32 eintraege = 11, ort = 8 + 2 + 12 * eintraege + 4;
    const UInt32 felder[eintraege][3] = {{256, 4, UInt32(spalten)}, {257, 4, UInt32(zeilen)}, {258, 3, 16},
                                         {259, 3, 34677}, {262, 3, 32845}, {273, 4, ort}, {277, 3, 3},
                                         {278, 4, UInt32(zeilen)}, {279, 4, UInt32(laenge)}, {284, 3, 1},
                                         {339, 3, 2}};
    w16(eintraege);
    for (const auto& f : felder) {
        w16(f[0]), w16(f[1]), w32(1);
        if (f[1] == 3) w16(f[2]), w16(0);
        else w32(f[2]);
    }
    w32(0);
    datei.insert(datei.end(), daten, daten + laenge);
    Speicherdatei h{&datei, 0};
    TIFFOpenOptions* optionen = TIFFOpenOptionsAlloc();
    if (!optionen) return Tiffentpackt::beschaedigt;
    TIFFOpenOptionsSetErrorHandlerExtR(optionen, Stillmelden, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(optionen, Stillmelden, nullptr);
    TIFF* tif = TIFFClientOpenExt("chunk", "rm", &h, Speicherlesen, Speicherschreiben, Speichersuchen,
                                  Speicherschliessen, Speichergroesse, Speicherabbilden, Speicherfreigeben, optionen);
    TIFFOpenOptionsFree(optionen);
    if (!tif) return Tiffentpackt::beschaedigt;
    Tiffentpackt ergebnis = Tiffentpackt::ganz;
    std::vector<UInt8> rgb(std::size_t(spalten) * zeilen * 3);
    if (TIFFSetField(tif, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_8BIT) != 1 ||
        TIFFReadEncodedStrip(tif, 0, rgb.data(), tmsize_t(rgb.size())) != tmsize_t(rgb.size()))
        ergebnis = Tiffentpackt::kurz;
    TIFFClose(tif);
    // A chunk cut short fails to read whole but keeps the pixels decoded
    // before the cut (libtiff clears the rest).
    for (SInt64 y = 0; y < zeilen && (y + 1) * zeilenlaenge <= groesse; ++y)
        std::memcpy(ziel + y * zeilenlaenge, rgb.data() + y * spalten * 3, std::size_t(spalten) * 3);
    return ergebnis;
}

Tiffentpackt Logluventpacken(const UInt8* daten, SInt64 laenge, UInt8* ziel, SInt64 groesse, SInt32 zeilenlaenge,
                             SInt32 spalten, SInt32 zeilen, SInt32 samples, SInt32 bits) {
    if (bits != 8 || (samples != 1 && samples != 3) || SInt64(spalten) * samples > zeilenlaenge)
        return Tiffentpackt::beschaedigt;
    const int stellen = samples == 1 ? 2 : 4;
    std::vector<UInt32> werte(static_cast<std::size_t>(spalten));
    SInt64 pos = 0;
    for (SInt64 y = 0; y < zeilen; ++y) {
        if ((y + 1) * zeilenlaenge > groesse) return Tiffentpackt::kurz;
        std::fill(werte.begin(), werte.end(), 0);
        for (int stelle = stellen - 1; stelle >= 0; --stelle) {
            const int schiebe = 8 * stelle;
            SInt64 x = 0;
            while (x < spalten) {
                if (pos >= laenge) return Tiffentpackt::kurz;
                const UInt8 b = daten[pos++];
                if (b >= 128) {
                    if (pos >= laenge) return Tiffentpackt::kurz;
                    const UInt32 wert = UInt32(daten[pos++]) << schiebe;
                    for (int n = b - 126; n > 0 && x < spalten; --n) werte[std::size_t(x++)] |= wert;
                } else {
                    for (int n = b; n > 0 && x < spalten; --n) {
                        if (pos >= laenge) return Tiffentpackt::kurz;
                        werte[std::size_t(x++)] |= UInt32(daten[pos++]) << schiebe;
                    }
                }
            }
        }
        UInt8* d = ziel + y * zeilenlaenge;
        for (SInt64 x = 0; x < spalten; ++x) {
            const UInt32 p = werte[std::size_t(x)];
            if (samples == 1) {
                d[x] = Logluvanzeige(Logluvhelligkeit(p));
                continue;
            }
            const double l = Logluvhelligkeit(p >> 16);
            double xyz[3] = {0, 0, 0};
            if (l > 0.0) {
                const double u = (((p >> 8) & 0xFF) + 0.5) / 410.0, v = ((p & 0xFF) + 0.5) / 410.0;
                const double s = 1.0 / (6.0 * u - 16.0 * v + 12.0), cx = 9.0 * u * s, cy = 4.0 * v * s;
                xyz[0] = cx / cy * l, xyz[1] = l, xyz[2] = (1.0 - cx - cy) / cy * l;
            }
            // Values of single precision, as the XYZ values libtiff hands on.
            const float fx = float(xyz[0]), fy = float(xyz[1]), fz = float(xyz[2]);
            d[3 * x] = Logluvanzeige(2.690 * fx - 1.276 * fy - 0.414 * fz);
            d[3 * x + 1] = Logluvanzeige(-1.022 * fx + 1.978 * fy + 0.044 * fz);
            d[3 * x + 2] = Logluvanzeige(0.061 * fx - 0.224 * fy + 1.163 * fz);
        }
    }
    return Tiffentpackt::ganz;
}

}  // namespace

bool Tiffbibliothekskompression(SInt32 kompression) {
    return kompression == kZstd || kompression == kZstdalt || kompression == kLzma || kompression == kWebp ||
           kompression == kWebpalt || kompression == kJbig || kompression == kLerc || kompression == kPixarlog ||
           kompression == kSgilog || kompression == kSgilog24;
}

bool Tiffanzeigewertesetzen(Tiffinforec& info) {
    const bool pixarlog = info.Kompression == kPixarlog;
    const bool logluv = (info.Kompression == kSgilog && (info.Photometrisch == kLogl || info.Photometrisch == kLogluv)) ||
                        (info.Kompression == kSgilog24 && info.Photometrisch == kLogluv);
    if (!pixarlog && !logluv) return false;
    const SInt32 samples = logluv ? (info.Photometrisch == kLogl ? 1 : 3) : std::max(info.Samplespropixel, 1);
    if (logluv) {
        info.Farbart = samples == 1 ? kTiffartgrau : kTiffartrgb;
        info.Photometrisch = samples == 1 ? 1 : 2;
        if (info.Samplespropixel != samples) info.Samplespropixel = samples;
    }
    const SInt32 n = std::min(samples, kTiffbitsprosamplemax);
    for (SInt32 i = 0; i < kTiffbitsprosamplemax; ++i) info.Bitsprosample[i] = i < n ? 8 : 0;
    for (SInt32 i = 0; i < kTiffsampleformatmax; ++i) info.Sampleformate[i] = 1;
    info.Sampleformat = 1;
    info.Bitsprosampleanzahl = n;
    info.Bitspropixel = 8 * samples;
    info.Predictor = 1;
    return true;
}

bool Tiffbibliothekbytetreu(SInt32 kompression) {
    return kompression == kZstd || kompression == kZstdalt || kompression == kLzma || kompression == kLerc;
}

SInt64 Tiffbibliotheksverdichtung(SInt32 kompression) {
    if (kompression == kZstd || kompression == kZstdalt) return 33000;
    if (kompression == kLzma) return 10000;
    // Deflated tokens of two bytes a sample; run-length coded bytes.
    if (kompression == kPixarlog) return 1100;
    if (kompression == kSgilog) return 64;
    if (kompression == kSgilog24) return 1;
    return 0;
}

bool Tiffbibliothekkopfpasst(const Tiffinforec& info, const UInt8* daten, SInt64 laenge, SInt32 spalten,
                             SInt32 zeilen) {
    if (!daten || laenge <= 0 || spalten < 1 || zeilen < 1) return false;
    switch (info.Kompression) {
        case kWebp:
        case kWebpalt: {
            int w = 0, h = 0;
            return WebPGetInfo(daten, std::size_t(laenge), &w, &h) && w == spalten && h >= 1 && h <= zeilen;
        }
        case kJbig: {
            // The BIE header: DL, D, P, a reserved byte, then XD and YD
            // (32 bits each, most significant first), bits reversed as
            // libtiff stores them under FillOrder 1.
            if (laenge < 20) return false;
            auto byte = [&](SInt64 i) {
                UInt8 b = daten[i];
                if (info.Fillorder == 2) return b;
                UInt8 r = 0;
                for (int k = 0; k < 8; ++k) r = UInt8((r << 1) | ((b >> k) & 1));
                return r;
            };
            auto wert = [&](SInt64 i) {
                return UInt32(byte(i)) << 24 | UInt32(byte(i + 1)) << 16 | UInt32(byte(i + 2)) << 8 | byte(i + 3);
            };
            // YD may be given as a large value that a later marker corrects.
            return wert(4) == UInt32(spalten) && wert(8) >= 1;
        }
        case kLerc: {
            if (info.Lercnachkompression != 0) return true;
            unsigned int feld[10]{};
            if (laenge > 0x7FFFFFFF ||
                lerc_getBlobInfo(daten, unsigned(laenge), feld, nullptr, 10, 0) != 0)
                return false;
            return feld[3] == unsigned(spalten) && feld[4] >= 1 && feld[4] <= unsigned(zeilen);
        }
        default: return true;
    }
}

Tiffentpackt Tiffbibliothekentpacken(const Tiffinforec& info, const UInt8* daten, SInt64 laenge,
                                     UInt8* ziel, SInt64 groesse, SInt32 zeilenlaenge, SInt32 spalten, SInt32 zeilen,
                                     SInt32 samples, SInt32 bits) {
    if (!daten || laenge <= 0 || !ziel || groesse <= 0 || zeilenlaenge <= 0 || spalten < 1 || zeilen < 1)
        return Tiffentpackt::beschaedigt;
    groesse = std::min(groesse, SInt64(zeilenlaenge) * zeilen);
    switch (info.Kompression) {
        case kZstd:
        case kZstdalt: return Zstdentpacken(daten, laenge, ziel, groesse);
        case kLzma: return Lzmaentpacken(daten, laenge, ziel, groesse);
        case kWebp:
        case kWebpalt: return Webpentpacken(daten, laenge, ziel, groesse, zeilenlaenge, spalten, zeilen, samples, bits);
        case kJbig:
            return Jbigentpacken(daten, laenge, ziel, groesse, zeilenlaenge, spalten, zeilen, samples, bits,
                                 info.Fillorder);
        case kLerc:
            return Lercentpacken(info, daten, laenge, ziel, groesse, zeilenlaenge, spalten, zeilen,
                                 samples, bits);
        case kPixarlog:
            return Pixarlogentpacken(info, daten, laenge, ziel, groesse, zeilenlaenge, spalten, zeilen, samples, bits);
        case kSgilog:
            if (!info.Chunky) return Tiffentpackt::beschaedigt;
            return Logluventpacken(daten, laenge, ziel, groesse, zeilenlaenge, spalten, zeilen, samples, bits);
        case kSgilog24:
            if (!info.Chunky) return Tiffentpackt::beschaedigt;
            return Logluv24entpacken(daten, laenge, ziel, groesse, zeilenlaenge, spalten, zeilen, samples, bits);
        default: return Tiffentpackt::beschaedigt;
    }
}
