#include "formats/core/TiffLzw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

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

// ---- Encoder. The string table is indexed directly by (prefix code << 8 |
// next byte): 4,096 x 256 entries of 16 bits (2 MiB) hold the code given to
// that string, 0 when it has none (codes start at 258). Beside it each code
// keeps its entry's index (16 KiB), so that when the codes start again only
// the entries in use are cleared, not the whole table.
constexpr UInt32 kEintraege = UInt32(kTabellenende) << 8;
struct Kodierertabellen {
    UInt16 code[kEintraege];  // zeroed by the allocation
    UInt32 index[kTabellenende];
    // The entries of codes 258 .. bis - 1 cleared.
    void Leeren(UInt32 bis) {
        for (UInt32 c = kErsterCode; c < bis; ++c) code[index[c]] = 0;
    }
};
constexpr SInt32 kKodiererblock = SInt32(sizeof(Kodierertabellen));
// Long inputs are written through a block of this size instead of the
// caller's buffer, so the file sees few large writes.
constexpr SInt32 kGrosspuffer = 262144;
constexpr SInt32 kGrosspufferab = 1048576;  // input length from which it is tried

// The output side: codes packed most significant bit first into a 64-bit
// accumulator, moved to the buffer 32 bits at a time and written to the file
// whenever the buffer is full. After a failed write nothing more is
// written; the bytes that did reach the file are counted.
struct Bitausgabe {
    UInt8* puffer = nullptr;
    SInt32 kapazitaet = 0;  // a multiple of 4
    SInt32 pos = 0;
    UInt64 akku = 0;
    SInt32 bits = 0;  // bits pending in akku (0..31 between codes)
    SInt16 datei = 0;
    std::vector<UInt8>* speicher = nullptr;  // when set, the output goes here instead of the file
    OSErr fehler = noErr;
    SInt32 geschrieben = 0;
    SInt64 gesamtbits = 0;  // bits of the stream, set when it is finished

    void Schreiben() {
        const SInt32 anzahl = pos;
        pos = 0;
        if (anzahl <= 0 || fehler != noErr) return;
        if (speicher) {
            try {
                speicher->insert(speicher->end(), puffer, puffer + anzahl);
                geschrieben += anzahl;
            } catch (const std::bad_alloc&) {
                fehler = memFullErr;
            }
            return;
        }
        SInt32 n = anzahl;
        const OSErr err = FSWrite(datei, &n, puffer);
        if (err != noErr) {
            fehler = err;
            if (n > 0 && n <= anzahl) geschrieben += n;
            return;
        }
        geschrieben += anzahl;
    }

    inline void Code(UInt32 code, SInt32 breite) {
        akku = (akku << breite) | code;
        bits += breite;
        if (bits >= 32) {
            bits -= 32;
            const UInt32 w = UInt32(akku >> bits);
            puffer[pos] = UInt8(w >> 24);
            puffer[pos + 1] = UInt8(w >> 16);
            puffer[pos + 2] = UInt8(w >> 8);
            puffer[pos + 3] = UInt8(w);
            pos += 4;
            if (pos >= kapazitaet) Schreiben();
        }
    }

    // The pending bits, the last byte padded with zero bits, and the rest of
    // the buffer to the file.
    void Abschliessen() {
        gesamtbits = (SInt64(geschrieben) + pos) * 8 + bits;
        if (bits > 0) {
            const UInt32 w = UInt32(akku << (32 - bits));
            for (SInt32 i = 0; i < (bits + 7) / 8; ++i) puffer[pos++] = UInt8(w >> (24 - 8 * i));
            bits = 0;
        }
        Schreiben();
    }
};

}  // namespace
}  // namespace pv::formats::detail

using namespace pv::formats::detail;

bool Unlzwtiff(const UInt8* compressed, UInt8* output, SInt32 outputLength, SInt32 fillOrder, SInt32 alertKind,
               SInt32 inputLength, bool* short_) {
    if (short_) *short_ = false;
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
    if (short_) *short_ = ausgegeben < outputLength;
    return ergebnis;
}

namespace {

// The encoder's state between the parts of its input: the bytes of all parts
// together give the stream of those bytes encoded at once. The last byte of
// a whole stream is written apart (after a Clear), so the last byte of each
// part waits until the next part or the end shows whether it is the last.
//
// A piece of a longer stream (`stueck`) encodes all its bytes and ends with
// its last code and a Clear at the width the decoder then expects, so that
// the next piece goes on at 9 bits with a fresh table; only the first piece
// (`anfang`) starts with a Clear of its own.
struct LzwZustand {
    Kodierertabellen* tab = nullptr;  // without entries at the start
    Bitausgabe* aus = nullptr;
    SInt32 breite = 9;
    UInt32 naechster = kErsterCode;
    SInt32 kette = -1;    // the code of the string so far
    SInt32 zurueck = -1;  // the last byte fed, not yet encoded
    bool stueck = false;
    bool leer = true;

    void Anfangen(bool anfang, bool alsstueck) {
        breite = 9;
        naechster = kErsterCode;
        kette = -1;
        zurueck = -1;
        stueck = alsstueck;
        leer = true;
        if (anfang) aus->Code(kClear, breite);
    }

    // The bytes p .. q through the string table.
    void Laufen(const UInt8* p, const UInt8* const q) {
        if (p >= q) return;
        if (kette < 0) kette = *p++;
        // The output state in locals (registers) while the bytes run.
        UInt64 akku = aus->akku;
        SInt32 bits = aus->bits;
        SInt32 ausgabepos = aus->pos;
        UInt8* const puffer = aus->puffer;
        const SInt32 kapazitaet = aus->kapazitaet;
        auto code = [&](UInt32 c) {
            akku = (akku << breite) | c;
            bits += breite;
            if (bits >= 32) {
                bits -= 32;
                const UInt32 w = UInt32(akku >> bits);
                puffer[ausgabepos] = UInt8(w >> 24);
                puffer[ausgabepos + 1] = UInt8(w >> 16);
                puffer[ausgabepos + 2] = UInt8(w >> 8);
                puffer[ausgabepos + 3] = UInt8(w);
                ausgabepos += 4;
                if (ausgabepos >= kapazitaet) {
                    aus->pos = ausgabepos;
                    aus->Schreiben();
                    ausgabepos = 0;
                }
            }
        };
        UInt16* const codes = tab->code;
        UInt32* const indizes = tab->index;
        UInt32 k = UInt32(kette);
        UInt32 neu = naechster;
        // The code after which the width grows or the codes start again.
        UInt32 grenze = breite <= 11 ? UInt32(1) << breite : UInt32(kTabellenende);
        while (p < q) {
            const UInt32 b = *p++;
            const UInt32 index = (k << 8) | b;
            const UInt32 c = codes[index];
            if (c != 0) {
                k = c;
                continue;
            }
            codes[index] = UInt16(neu);
            indizes[neu] = index;
            code(k);
            k = b;
            if (++neu < grenze) continue;
            if (neu < UInt32(kTabellenende)) {
                ++breite;
                grenze = breite <= 11 ? UInt32(1) << breite : UInt32(kTabellenende);
                continue;
            }
            code(kClear);
            tab->Leeren(neu);
            breite = 9;
            neu = kErsterCode;
            grenze = UInt32(1) << breite;
        }
        naechster = neu;
        aus->akku = akku;
        aus->bits = bits;
        aus->pos = ausgabepos;
        kette = SInt32(k);
    }

    void Zufuehren(const UInt8* data, SInt32 length) {
        if (length <= 0) return;
        leer = false;
        if (zurueck >= 0) {
            const UInt8 b = UInt8(zurueck);
            Laufen(&b, &b + 1);
        }
        Laufen(data, data + length - 1);
        zurueck = data[length - 1];
    }

    // The end of the stream (or of the piece); `nurende` for the last piece
    // of a stream that has no bytes left: End of Information alone.
    void Beenden(bool nurende) {
        if (nurende && leer) {
            aus->Code(kEoi, 9);
            aus->Abschliessen();
            return;
        }
        SInt32 letztesbyte = zurueck;
        if (stueck && zurueck >= 0) {
            const UInt8 b = UInt8(zurueck);
            Laufen(&b, &b + 1);
            letztesbyte = -1;
        }
        zurueck = -1;
        if (kette >= 0) {
            aus->Code(UInt32(kette), breite);
            // The decoder grows its code width after this code as if an entry
            // had been added; the Clear that follows must be written at that
            // width.
            ++naechster;
            if (naechster == (UInt32(1) << breite) && breite <= 11) ++breite;
        }
        aus->Code(kClear, breite);
        if (stueck) {
            aus->Abschliessen();
            return;
        }
        breite = 9;
        if (letztesbyte >= 0) aus->Code(UInt32(letztesbyte), breite);
        aus->Code(kEoi, breite);
        aus->Abschliessen();
    }
};

// The LZW stream of `length` bytes into the output (tables prepared);
// progress and cancel through the record.
void LzwKodieren(const UInt8* data, SInt32 length, Kodierertabellen* tab, Bitausgabe& aus, Prozentdialogrec* prozent,
                 bool& cancelled) {
    LzwZustand z;
    z.tab = tab;
    z.aus = &aus;
    z.Anfangen(true, false);
    SInt32 pos = 0;
    SInt64 naechsteschwelle = 0;  // position at which the next percentage is due
    SInt32 prozentzahl = 0;
    while (pos < length) {
        SInt32 ende = length;
        if (prozent != nullptr) {
            if (pos >= naechsteschwelle) {
                Prozentzahlsetzenmitabbrechen(prozent,
                                              static_cast<SInt16>(std::lround(SInt64(pos) * 100.0 / length)),
                                              true, cancelled);
                ++prozentzahl;
                naechsteschwelle = SInt64(length) * prozentzahl / 100;
                if (cancelled) break;
            }
            // The bytes up to the next percentage step.
            ende = SInt32(std::min<SInt64>(length, std::max<SInt64>(pos + 1, naechsteschwelle)));
        }
        z.Zufuehren(data + pos, ende - pos);
        pos = ende;
    }
    z.Beenden(false);
}

}  // namespace

bool Dolzw(const UInt8* data, UInt8* outputBuffer, SInt32 length, SInt16 refNum, SInt32& byteCount, SInt32 alertKind,
           Prozentdialogrec* prozent, bool& cancelled) {
    byteCount = 0;
    if (outputBuffer == nullptr || (data == nullptr && length > 0)) return false;
    if (length < 0) length = 0;

    Ptr block = nullptr;
    if (!Speicherptrholen(block, kKodiererblock, 0, alertKind) || block == nullptr) return false;
    auto* tab = reinterpret_cast<Kodierertabellen*>(block);  // zeroed: no entries

    Ptr gross = length >= kGrosspufferab ? NewPtr(kGrosspuffer) : nullptr;
    Bitausgabe aus;
    aus.puffer = gross ? reinterpret_cast<UInt8*>(gross) : outputBuffer;
    aus.kapazitaet = gross ? kGrosspuffer : kDolzwPuffergroesse / 4 * 4;
    aus.datei = refNum;

    LzwKodieren(data, length, tab, aus, prozent, cancelled);

    if (gross) DisposePtr(gross);
    DisposePtr(block);
    byteCount = aus.geschrieben;
    if (aus.fehler != noErr) {
        Systemalrtausfuehren(aus.fehler, Str255(), alertKind);
        return false;
    }
    return true;
}

// ---- The encoder fed in parts.

// The tables come zeroed from calloc: a block of this size is fresh pages
// from the system, so only the pages a stream touches become resident
// (a value-initialised new would clear all 2 MiB at once).
struct FreiGeben {
    void operator()(Kodierertabellen* t) const { std::free(t); }
};

struct LzwStrom::Daten {
    std::unique_ptr<Kodierertabellen, FreiGeben> tab;
    std::vector<UInt8> puffer;
    Bitausgabe aus;
    LzwZustand zustand;
    bool nurende = false;
};

LzwStrom::LzwStrom() = default;
LzwStrom::~LzwStrom() = default;

bool LzwStrom::Vorbereiten(SInt32 pufferbytes) {
    try {
        if (!d_) d_ = std::make_unique<Daten>();
        if (!d_->tab) {
            d_->tab.reset(static_cast<Kodierertabellen*>(std::calloc(1, sizeof(Kodierertabellen))));  // no entries
            if (!d_->tab) throw std::bad_alloc();
        }
        d_->puffer.resize(std::size_t(std::max<SInt32>(pufferbytes, 64) / 4 * 4));
    } catch (const std::bad_alloc&) {
        d_.reset();
        return false;
    }
    d_->aus = Bitausgabe{};
    d_->aus.puffer = d_->puffer.data();
    d_->aus.kapazitaet = SInt32(d_->puffer.size());
    // The entries the last stream left go (its last code may have been
    // counted without an entry; clearing that code's older index is harmless).
    d_->tab->Leeren(std::min(d_->zustand.naechster, UInt32(kTabellenende)));
    d_->zustand = LzwZustand{};
    d_->zustand.tab = d_->tab.get();
    d_->zustand.aus = &d_->aus;
    return true;
}

bool LzwStrom::Anfangen(std::vector<UInt8>& output, LzwStueck art) {
    if (!Vorbereiten(16384)) return false;
    d_->aus.speicher = &output;
    d_->nurende = art == LzwStueck::letztes;
    d_->zustand.Anfangen(art == LzwStueck::ganz || art == LzwStueck::erstes,
                         art == LzwStueck::erstes || art == LzwStueck::mittleres);
    return true;
}

bool LzwStrom::Anfangen(SInt16 refNum) {
    if (!Vorbereiten(kGrosspuffer)) return false;
    d_->aus.datei = refNum;
    d_->nurende = false;
    d_->zustand.Anfangen(true, false);
    return true;
}

void LzwStrom::Zufuehren(const UInt8* data, SInt32 length) {
    if (d_ && data) d_->zustand.Zufuehren(data, length);
}

bool LzwStrom::Beenden(SInt64* bits) {
    if (!d_) return false;
    d_->zustand.Beenden(d_->nurende);
    if (bits) *bits = d_->aus.gesamtbits;
    return d_->aus.fehler == noErr;
}

SInt32 LzwStrom::Geschrieben() const { return d_ ? d_->aus.geschrieben : 0; }

OSErr LzwStrom::Fehler() const { return d_ ? d_->aus.fehler : memFullErr; }

bool Lzwinspeicher(const UInt8* data, SInt32 length, std::vector<UInt8>& output, LzwStueck art, SInt64* bits) {
    output.clear();
    if (data == nullptr && length > 0) return false;
    if (length < 0) length = 0;
    try {
        output.reserve(std::size_t(length) / 2 + 64);
    } catch (const std::bad_alloc&) {
        return false;
    }
    LzwStrom strom;
    if (!strom.Anfangen(output, art)) return false;
    strom.Zufuehren(data, length);
    return strom.Beenden(bits);
}

void Unlzw_init() {}
void Lzw_init() {}
