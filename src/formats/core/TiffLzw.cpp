#include "formats/core/TiffLzw.h"

#include <cmath>
#include <cstring>

#include "foundation/Alerts.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/ProgressDialog.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"

namespace pv::formats::detail {
namespace {

constexpr SInt32 kClear = 256;
constexpr SInt32 kEoi = 257;
constexpr SInt32 kErsterCode = 258;
constexpr SInt32 kTabellenende = 4096;

// Bit-reversed byte values for FillOrder 2.
struct Umkehrtabelle {
    UInt8 wert[256];
    constexpr Umkehrtabelle() : wert{} {
        for (int i = 0; i < 256; ++i) {
            int r = 0;
            for (int b = 0; b < 8; ++b)
                if (i & (1 << b)) r |= 0x80 >> b;
            wert[i] = static_cast<UInt8>(r);
        }
    }
};
constexpr Umkehrtabelle kUmkehr;

// ---- Decoder tables: one block of 24,582 bytes.
constexpr SInt32 kDekodereintraege = 4097;
constexpr SInt32 kDekoderblock = kDekodereintraege * 2 + kDekodereintraege * 2 + kDekodereintraege * 2;
static_assert(kDekoderblock == 24582);

// ---- Encoder: tables of 53,248 bytes plus 128 spare, and the state of the
// one encoding running.
constexpr SInt32 kHashgroesse = 5120;
constexpr SInt32 kHashprimzahl = 5021;
constexpr SInt32 kKodiererblock = 4096 * 4 + 4096 * 4 + kHashgroesse * 4;
static_assert(kKodiererblock == 53248);
constexpr SInt32 kPufferschwelle = 81921;  // bits collected before a chunk is written

struct Kodiererzustand {
    UInt8* puffer = nullptr;
    SInt32 bitposition = 0;
    SInt32 breite = 9;
    SInt16 datei = 0;
    OSErr fehler = noErr;
    SInt32 geschrieben = 0;
};
Kodiererzustand g_kodierer;

void Schreiben(SInt32 anzahl) {
    if (anzahl <= 0 || g_kodierer.fehler != noErr) return;
    SInt32 n = anzahl;
    const OSErr err = FSWrite(g_kodierer.datei, &n, g_kodierer.puffer);
    if (err != noErr) {
        g_kodierer.fehler = err;
        if (n > 0 && n <= anzahl) g_kodierer.geschrieben += n;
        return;
    }
    g_kodierer.geschrieben += anzahl;
}

void Codeausgeben(SInt32 code) {
    Kodiererzustand& k = g_kodierer;
    const SInt32 bytepos = k.bitposition >> 3;
    const SInt32 verschiebung = k.bitposition & 7;
    const UInt32 v = static_cast<UInt32>(code) << (24 - k.breite - verschiebung);
    k.puffer[bytepos] |= static_cast<UInt8>(v >> 16);
    k.puffer[bytepos + 1] = static_cast<UInt8>(v >> 8);
    k.puffer[bytepos + 2] = static_cast<UInt8>(v);
    k.bitposition += k.breite;
    if (k.bitposition >= kPufferschwelle) {
        const SInt32 ganz = k.bitposition >> 3;
        Schreiben(ganz);
        k.puffer[0] = k.puffer[ganz];
        k.bitposition &= 7;
    }
}

}  // namespace
}  // namespace pv::formats::detail

using namespace pv::formats::detail;

bool Unlzwtiff(const UInt8* compressed, UInt8* output, SInt32 outputLength, SInt32 fillOrder, SInt32 alertKind,
               SInt32 inputLength) {
    if (compressed == nullptr || output == nullptr || outputLength <= 0) return true;
    if (inputLength < 0) inputLength = 0;

    Ptr block = nullptr;
    if (!Speicherptrholen(block, kDekoderblock, 0, alertKind) || block == nullptr) return false;
    auto* prefix = reinterpret_cast<SInt16*>(block);
    auto* zeichen = reinterpret_cast<UInt8*>(block) + kDekodereintraege * 2;
    auto* stapel = zeichen + kDekodereintraege * 2;

    const bool umkehren = fillOrder == 2;
    // A byte of the input; past a given input bound the bytes count as 0
    // (only the bits of the last code before the bound can reach them).
    auto byteholen = [&](SInt64 i) -> UInt32 {
        if (inputLength > 0 && i >= inputLength) return 0;
        const UInt8 b = compressed[i];
        return umkehren ? kUmkehr.wert[b] : b;
    };

    bool altformat = false;
    if (inputLength == 0 || inputLength >= 2) altformat = byteholen(0) == 0 && (byteholen(1) & 1) != 0;

    SInt32 breite = 9;
    SInt32 maske = 511;
    SInt32 naechster = kErsterCode;
    SInt64 bitposition = 0;
    SInt32 ausgegeben = 0;
    bool ergebnis = true;

    while (ausgegeben < outputLength) {
        // A code that would need bits beyond the input bound ends decoding.
        if (inputLength > 0 && bitposition + breite > SInt64(inputLength) * 8) break;
        const SInt64 bytepos = bitposition >> 3;
        const SInt32 bitversatz = static_cast<SInt32>(bitposition & 7);
        SInt32 code;
        if (!altformat) {
            const UInt32 v = (byteholen(bytepos) << 16) | (byteholen(bytepos + 1) << 8) | byteholen(bytepos + 2);
            code = static_cast<SInt32>(v >> (24 - bitversatz - breite)) & maske;
        } else {
            UInt32 v = byteholen(bytepos) | (byteholen(bytepos + 1) << 8);
            if (bitversatz + breite > 16) v |= byteholen(bytepos + 2) << 16;
            code = static_cast<SInt32>(v >> bitversatz) & maske;
        }
        bitposition += breite;

        if (code >= naechster) {
            ergebnis = false;
            break;
        }
        if (code == kClear) {
            breite = 9;
            maske = 511;
            naechster = kErsterCode;
            continue;
        }
        if (code == kEoi) break;

        // The new entry takes this code as its prefix; the entry begun by the
        // previous code is completed with this code's first character.
        prefix[naechster] = static_cast<SInt16>(code);
        SInt32 erster = code;
        while (erster >= kErsterCode) erster = prefix[erster];
        zeichen[naechster - 1] = static_cast<UInt8>(erster);

        if (code <= 255) {
            output[ausgegeben++] = static_cast<UInt8>(code);
        } else {
            SInt32 tiefe = 0;
            SInt32 c = code;
            while (c > kClear && tiefe < kDekodereintraege - 1) {
                stapel[tiefe++] = zeichen[c];
                c = prefix[c];
            }
            stapel[tiefe++] = static_cast<UInt8>(c);
            while (tiefe > 0 && ausgegeben < outputLength) output[ausgegeben++] = stapel[--tiefe];
        }

        const bool wachsen = altformat ? naechster > maske : naechster >= maske;
        if (wachsen && breite <= 11) {
            ++breite;
            maske = (1 << breite) - 1;
        }
        if (naechster < kTabellenende) ++naechster;
    }

    DisposePtr(block);
    return ergebnis;
}

bool Dolzw(const UInt8* data, UInt8* outputBuffer, SInt32 length, SInt16 refNum, SInt32& byteCount, SInt32 alertKind,
           Prozentdialogrec* prozent, bool& cancelled) {
    byteCount = 0;
    if (outputBuffer == nullptr || (data == nullptr && length > 0)) return false;
    if (length < 0) length = 0;

    Ptr block = nullptr;
    if (!Speicherptrholen(block, kKodiererblock, 128, alertKind) || block == nullptr) return false;
    auto* prefix = reinterpret_cast<SInt32*>(block);
    auto* zeichen = prefix + 4096;
    auto* hash = zeichen + 4096;
    for (SInt32 i = 0; i < 256; ++i) {
        prefix[i] = -1;
        zeichen[i] = i;
    }
    prefix[kClear] = prefix[kEoi] = -2;
    for (SInt32 i = 0; i < kHashgroesse; ++i) hash[i] = -1;

    Kodiererzustand& k = g_kodierer;
    k = Kodiererzustand{};
    k.puffer = outputBuffer;
    k.datei = refNum;
    k.breite = 9;
    outputBuffer[0] = 0;
    Codeausgeben(kClear);

    SInt32 naechster = kErsterCode;
    SInt32 kette = -1;
    SInt32 letztesbyte = -1;
    SInt64 naechsteschwelle = 0;  // position at which the next percentage is due
    SInt32 prozentzahl = 0;

    SInt32 pos = 0;
    if (length > 0) {
        for (; pos < length - 1; ++pos) {
            if (prozent != nullptr && pos >= naechsteschwelle) {
                Prozentzahlsetzenmitabbrechen(prozent,
                                              static_cast<SInt16>(std::lround(SInt64(pos) * 100.0 / length)),
                                              true, cancelled);
                ++prozentzahl;
                naechsteschwelle = SInt64(length) * prozentzahl / 100;
                if (cancelled) break;
            }
            const SInt32 b = data[pos];
            if (kette < 0) {
                kette = b;
                continue;
            }
            const SInt32 h = (b << 4) ^ kette;
            const SInt32 schritt = h == 0 ? 1 : kHashprimzahl - h;
            SInt32 i = h;
            bool gefunden = false;
            while (hash[i] != -1) {
                const SInt32 c = hash[i];
                if (prefix[c] == kette && zeichen[c] == b) {
                    kette = c;
                    gefunden = true;
                    break;
                }
                i -= schritt;
                if (i < 0) i += kHashprimzahl;
            }
            if (gefunden) continue;

            hash[i] = naechster;
            prefix[naechster] = kette;
            zeichen[naechster] = b;
            Codeausgeben(kette);
            ++naechster;
            if (naechster == (1 << k.breite) && k.breite <= 11) ++k.breite;
            if (naechster >= kTabellenende) {
                Codeausgeben(kClear);
                k.breite = 9;
                naechster = kErsterCode;
                for (SInt32 j = 0; j < kHashgroesse; ++j) hash[j] = -1;
            }
            kette = b;
        }
        letztesbyte = data[pos];
    }

    if (kette >= 0) {
        Codeausgeben(kette);
        // The decoder grows its code width after this code as if an entry had
        // been added; the Clear that follows must be written at that width.
        ++naechster;
        if (naechster == (1 << k.breite) && k.breite <= 11) ++k.breite;
    }
    Codeausgeben(kClear);
    k.breite = 9;
    if (letztesbyte >= 0) Codeausgeben(letztesbyte);
    Codeausgeben(kEoi);
    Schreiben((k.bitposition + 7) >> 3);

    DisposePtr(block);
    byteCount = k.geschrieben;
    if (k.fehler != noErr) {
        Systemalrtausfuehren(k.fehler, Str255(), alertKind);
        return false;
    }
    return true;
}

void Unlzw_init() {}
void Lzw_init() {}
