// The CCITT fax codecs: code trees built from the code tables, a bit reader
// over the bounded byte reader, the one- and two-dimensional row decoders
// and the row encoders.

#include "formats/core/Ccitt.h"

#include <algorithm>
#include <new>
#include <vector>

#include "codecs/CcittTables.h"
#include "foundation/FileHelpers.h"
#include "foundation/ProgressDialog.h"
#include "platform/bytes/ByteReader.h"

// One decoding tree: node 0 is the root; an inner node has the value
// kInnen, a leaf the meaning of its code word.
struct Ccittbaum {
    // Children are indices into knoten, with -1 for none, so the links stay valid when the vector
    // grows and moves its nodes.
    struct Knoten {
        SInt16 wert;
        SInt32 kind[2];
    };
    std::vector<Knoten> knoten;
    bool mitEol = false;  // ends of line (with any fill bits before them) are codes of this tree
};

namespace {

using pv::fax::kEol;

// Codelesen takes each wert other than this one for a finished code, so no meaning may share the
// value.
constexpr SInt16 kInnen = -2;
// Meanings of the leaves beside the run lengths 0 to 2560.
constexpr SInt16 kCodeEol = -1;
// The three mode codes are negative like the failures, so Zeile2d has to exempt them by name
// before it treats a negative result as the end of a row.
constexpr SInt16 kCodePass = -20;
constexpr SInt16 kCodeHorizontal = -21;
constexpr SInt16 kCodeUnkomprimiert = -30;
// Offsets -3 to 3 give 9997 to 10003, clear of the run lengths, which stop at 2560.
constexpr SInt16 kCodeVertikal = 10000;  // plus the offset of a1 from b1
constexpr SInt16 kCodeMuster = 100;      // the uncompressed-mode codes, 100 to 115
// Results of reading a code that are no leaf.
constexpr SInt32 kDatenende = -5;
// Both results are negative, as kCodeEol is, so Lauflesen can hand them on with one test and Ende
// can sort them afterwards.
constexpr SInt32 kUngueltig = -6;

// The limit also keeps the 32-bit sums from overflowing, since they are checked or clamped after
// each addition of a code or run.
constexpr SInt32 kLaufgrenze = 1 << 24;  // longer runs are damage

// The caller owns the tree and frees it with Deinitccitt; the result is null when memory runs out.
Ccittbaum* Neuerbaum() {
    auto* baum = new (std::nothrow) Ccittbaum;
    if (!baum) return nullptr;
    try {
        baum->knoten.reserve(256);
        // The root has to exist from the start, because inserting and reading both begin at index
        // 0 without looking.
        baum->knoten.push_back({kInnen, {-1, -1}});
    } catch (const std::bad_alloc&) {
        delete baum;
        return nullptr;
    }
    return baum;
}

// Inserts one code word with its meaning (a later word replaces an equal one).
bool Codeeinfuegen(Ccittbaum* baum, SInt16 wert, const char* wort) {
    if (!baum) return false;
    try {
        SInt32 k = 0;
        for (const char* c = wort; *c; ++c) {
            // A character other than '1' counts as a zero bit.
            const int bit = *c == '1' ? 1 : 0;
            SInt32 naechster = baum->knoten[std::size_t(k)].kind[bit];
            if (naechster < 0) {
                naechster = SInt32(baum->knoten.size());
                // The new node is appended before it is linked: push_back may move the nodes, so
                // the parent is looked up again by index, and if it throws, no link points at a
                // node that does not exist.
                baum->knoten.push_back({kInnen, {-1, -1}});
                baum->knoten[std::size_t(k)].kind[bit] = naechster;
            }
            k = naechster;
        }
        // The words of one tree must not be prefixes of each other, as Codelesen stops at the
        // first node with a meaning and would not reach the longer word.
        baum->knoten[std::size_t(k)].wert = wert;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Fills a run tree for one colour. Terminating words stand for their index, 0 to 63; the make-up
// words follow in steps of 64.
bool Laufcodeseinfuegen(Ccittbaum* baum, const char* const* terminierend, const char* const* aufbau, bool eol) {
    bool ok = baum != nullptr;
    for (SInt16 i = 0; i < 64 && ok; ++i) ok = Codeeinfuegen(baum, i, terminierend[i]);
    // The 27 make-up words of the colour mean 64 to 1728.
    for (SInt16 i = 0; i < 27 && ok; ++i) ok = Codeeinfuegen(baum, SInt16(64 * (i + 1)), aufbau[i]);
    // The 13 extended words mean 1792 to 2560 and go into the trees of both colours.
    for (SInt16 i = 0; i < 13 && ok; ++i) ok = Codeeinfuegen(baum, SInt16(1792 + 64 * i), pv::fax::kErweitertAufbau[i]);
    if (eol && ok) {
        ok = Codeeinfuegen(baum, kCodeEol, kEol);
        baum->mitEol = true;
    }
    return ok;
}

// Bits of the compressed data, read through the bounded byte reader: never
// beyond the data nor beyond the bit limit.
class Bitleser {
public:
    // Null data or a length below 1 gives an empty reader whose first Bit is -1. A bitgrenze of 0
    // or less sets no limit beyond the data, and each fillorder other than 1 reads the lowest bit
    // first.
    Bitleser(const UInt8* daten, SInt32 laenge, SInt64 bitgrenze, SInt32 fillorder)
        : leser_(daten, daten && laenge > 0 ? std::size_t(laenge) : 0), msb_(fillorder == 1) {
        grenze_ = SInt64(leser_.size()) * 8;
        if (bitgrenze > 0) grenze_ = std::min(grenze_, bitgrenze);
    }
    // The next bit, or -1 at the end.
    int Bit() {
        if (pos_ >= grenze_) return -1;
        const SInt64 index = pos_ >> 3;
        // The current byte is kept, so the byte reader is asked only when the position enters
        // another byte; the starting value -1 forces the first load.
        if (index != geladen_) {
            pv::bytes::ByteReader byte = leser_.at(std::size_t(index));
            aktuell_ = byte.u8();
            geladen_ = index;
        }
        const int stelle = int(pos_ & 7);
        ++pos_;
        // For the byte 0x80 the first bit is 1 when the highest bit comes first and 0 otherwise.
        return msb_ ? (aktuell_ >> (7 - stelle)) & 1 : (aktuell_ >> stelle) & 1;
    }
    SInt64 Position() const { return pos_; }
    // Going back is allowed, and the callers use it to look at a code and then put it back.
    void Setzen(SInt64 pos) { pos_ = std::clamp<SInt64>(pos, 0, grenze_); }
    // Position 9 moves to 16, while 16 stays; a bit limit inside the byte stops the move at the
    // limit.
    void Byteausrichten() { Setzen((pos_ + 7) & ~SInt64(7)); }
    bool Amende() const { return pos_ >= grenze_; }

private:
    pv::bytes::ByteReader leser_;
    bool msb_;
    SInt64 grenze_ = 0;
    SInt64 pos_ = 0;
    SInt64 geladen_ = -1;
    UInt8 aktuell_ = 0;
};

// The next code of a tree. An end of line may have any number of fill bits
// (zeros) before it.
SInt32 Codelesen(const Ccittbaum* baum, Bitleser& bits) {
    if (!baum || baum->knoten.empty()) return kUngueltig;
    SInt32 k = 0;
    // Stays true as long as the code has had only zeros, which is what tells fill bits from a
    // damaged code.
    bool nurnullen = true;
    for (;;) {
        const int bit = bits.Bit();
        if (bit < 0) return kDatenende;
        if (bit) nurnullen = false;
        const SInt32 naechster = baum->knoten[std::size_t(k)].kind[bit];
        if (naechster < 0) {
            // An end of line is eleven zeros and a one, so a twelfth zero finds no child. In a
            // tree with ends of line the zeros are then skipped up to the next one bit, which
            // completes the code; in other trees the code is invalid.
            if (!(nurnullen && baum->mitEol)) return kUngueltig;
            // More zeros than any code word has: fill bits before an end of line.
            int b;
            while ((b = bits.Bit()) == 0) {
            }
            return b < 0 ? kDatenende : kCodeEol;
        }
        k = naechster;
        const Ccittbaum::Knoten& knoten = baum->knoten[std::size_t(k)];
        if (knoten.wert != kInnen) return knoten.wert;
    }
}

// One run: make-up codes followed by a terminating code.
SInt32 Lauflesen(const Ccittbaum* baum, Bitleser& bits) {
    // A run of 200 is the make-up code 192 and the terminating code 8; a run of 64 is 64 and then
    // 0.
    SInt32 summe = 0;
    for (;;) {
        const SInt32 code = Codelesen(baum, bits);
        // A failure or an end of line after make-up codes drops the sum gathered so far.
        if (code < 0) return code;
        if (code > 2560) return kUngueltig;
        summe += code;
        // Only a code below 64 ends the run, even when the make-up codes alone already give the
        // full length.
        if (code < 64) return summe;
        if (summe > kLaufgrenze) return kUngueltig;
    }
}

// A set bit is black and the leftmost pixel is the highest bit, whatever the fill order of the
// coded data. There is no range check, so x must lie inside the row.
inline int Pixel(const UInt8* zeile, SInt32 x) { return (zeile[x >> 3] >> (7 - (x & 7))) & 1; }

// Sets pixels [von, bis) of a row to black, clipped to the row.
void Schwarzsetzen(UInt8* zeile, SInt32 von, SInt32 bis, SInt32 breite) {
    // Clipping lets Zeile2d pass its starting position -1, and an empty or reversed range paints
    // nothing. Bits are only set here, so the row must arrive cleared.
    von = std::max(von, 0);
    bis = std::min(bis, breite);
    for (SInt32 x = von; x < bis; ++x) zeile[x >> 3] = UInt8(zeile[x >> 3] | (0x80 >> (x & 7)));
}

// The first changing element after a0 whose colour is the opposite of the
// current colour (pixels before the row are white); the width when none. A
// nil row is all white.
SInt32 Erstewechsel(const UInt8* zeile, SInt32 a0, int farbe, SInt32 breite) {
    if (!zeile) return breite;
    // With a0 at -1 the search begins at pixel 0 with white before it, so a black first pixel
    // counts as a change at 0.
    SInt32 x = a0 + 1;
    int vorher = x > 0 ? Pixel(zeile, x - 1) : 0;
    for (; x < breite; ++x) {
        const int p = Pixel(zeile, x);
        // Both tests are needed: the pixel must start a new run, and that run must be of the
        // opposite colour. In the row 001100 with a0 = 2, current colour black finds 4, but
        // current colour white passes over 4 and gives the width, 6.
        if (p != vorher && p != farbe) return x;
        vorher = p;
    }
    return breite;
}

// The next changing element after x (the width when none).
SInt32 Naechstewechsel(const UInt8* zeile, SInt32 x, SInt32 breite) {
    // A start at the width, which is what Erstewechsel gives when it finds nothing, is passed
    // through unchanged, so b2 is then the width too.
    if (!zeile || x >= breite) return breite;
    const int farbe = Pixel(zeile, x);
    for (++x; x < breite; ++x)
        if (Pixel(zeile, x) != farbe) return x;
    return breite;
}

// Why a row decoder stopped: the width was reached, an end of line was read, the data ran out, or
// a code was bad.
enum class Zeilenende { Breite, Eol, Daten, Fehler };

// Takes only the codes that stopped a row; whatever is neither an end of line nor the end of the
// data counts as an error.
Zeilenende Ende(SInt32 code) {
    if (code == kCodeEol) return Zeilenende::Eol;
    if (code == kDatenende) return Zeilenende::Daten;
    return Zeilenende::Fehler;
}

// Needs to be fresh for each row. Only Zeile1d fills in summe, so it says nothing about a
// two-dimensional row.
struct Zeilenstand {
    SInt32 summe = 0;     // pixels of the runs (not clipped)
    bool codes = false;   // the row has codes
    bool schaden = false; // a run went past the row, or the row was too long or short
};

// One-dimensional row: runs from white until the width is reached. With
// ends of line a row that goes on past the width runs on (clipped) to its
// end of line.
Zeilenende Zeile1d(const Ccittbaeume& t, Bitleser& bits, UInt8* zeile, SInt32 breite, bool eolmodus,
                   Zeilenstand& stand) {
    SInt32 a0 = 0;
    bool schwarz = false, ueberlang = false;
    for (;;) {
        // Once a row is known to be too long this test is passed over, and the runs are read until
        // an end of line, the end of the data or a bad code.
        if (stand.codes && a0 >= breite && !ueberlang) {
            if (!eolmodus) return Zeilenende::Breite;
            // Looks one code ahead and puts it back, so an end of line stays unread for Gruppe3 to
            // take before the next row. The white tree serves after either colour, because only an
            // end of line or the end of the data matters here.
            const SInt64 pos = bits.Position();
            const SInt32 naechster = Codelesen(t.weiss, bits);
            bits.Setzen(pos);
            if (naechster == kCodeEol || naechster == kDatenende) return Zeilenende::Breite;
            ueberlang = true;
            stand.schaden = true;
        }
        const SInt32 lauf = Lauflesen(schwarz ? t.schwarz : t.weiss, bits);
        if (lauf < 0) return Ende(lauf);
        stand.codes = true;
        if (schwarz) Schwarzsetzen(zeile, a0, SInt32(std::min<SInt64>(SInt64(a0) + lauf, breite)), breite);
        // The position goes on beyond the width, so summe tells how long the row really is;
        // G3vermessen relies on this to find the page width. The clamp keeps a damaged row from
        // overflowing it.
        a0 = SInt32(std::min<SInt64>(SInt64(a0) + lauf, kLaufgrenze));
        stand.summe = a0;
        // The colour changes after an empty run too, which is how a row that starts black is
        // coded: a white run of 0 comes first.
        schwarz = !schwarz;
    }
}

// Two-dimensional row against the reference row (nil: all white).
Zeilenende Zeile2d(const Ccittbaeume& t, Bitleser& bits, UInt8* zeile, const UInt8* ref, SInt32 breite,
                   Zeilenstand& stand) {
    // The row starts on an imagined white pixel before the first, so that a change at pixel 0
    // still lies after a0.
    SInt32 a0 = -1;
    int farbe = 0;
    while (a0 < breite) {
        const SInt32 code = Codelesen(t.modi, bits);
        // Only an end of line, the end of the data and invalid codes leave here; the negative mode
        // codes go on to their branches.
        if (code < 0 && code != kCodePass && code != kCodeHorizontal && code != kCodeUnkomprimiert) return Ende(code);
        stand.codes = true;
        if (code == kCodePass) {
            const SInt32 b1 = Erstewechsel(ref, a0, farbe, breite);
            const SInt32 b2 = Naechstewechsel(ref, b1, breite);
            // Pass mode carries the current colour on to b2 without changing it, so a black run is
            // painted in pieces.
            if (farbe) Schwarzsetzen(zeile, a0, b2, breite);
            a0 = b2;
        } else if (code == kCodeHorizontal) {
            // The first run has the current colour and the second the opposite one, so the colour
            // is the same again afterwards.
            const SInt32 lauf1 = Lauflesen(farbe ? t.schwarz : t.weiss, bits);
            if (lauf1 < 0) return Ende(lauf1);
            const SInt32 lauf2 = Lauflesen(farbe ? t.weiss : t.schwarz, bits);
            if (lauf2 < 0) return Ende(lauf2);
            // At the start of the row the runs count from pixel 0, not from the imagined pixel at
            // -1.
            const SInt64 start = std::max(a0, 0);
            if (start + lauf1 + lauf2 > breite) stand.schaden = true;
            const SInt32 a1 = SInt32(std::min<SInt64>(start + lauf1, breite));
            const SInt32 a2 = SInt32(std::min<SInt64>(SInt64(a1) + lauf2, breite));
            // Just one of the two runs is black: the first if the current colour is black,
            // otherwise the second.
            if (farbe)
                Schwarzsetzen(zeile, SInt32(start), a1, breite);
            else
                Schwarzsetzen(zeile, a1, a2, breite);
            // Two empty runs at a real position would not move on.
            if (a2 <= a0) return Zeilenende::Fehler;
            // At the start of a row two empty runs do get this far, because a0 then moves from -1
            // to 0.
            a0 = a2;
        } else if (code >= kCodeVertikal - 3 && code <= kCodeVertikal + 3) {
            // With b1 at 40, the code 9998 puts a1 at 38.
            const SInt32 a1 = Erstewechsel(ref, a0, farbe, breite) + (code - kCodeVertikal);
            // The change must lie to the right of a0, or the loop could stand still. Only at the
            // row's start, with a0 at -1, may a1 be 0, for a row that begins black.
            if (a1 < 0 || a1 > breite || (a0 >= 0 && a1 <= a0)) return Zeilenende::Fehler;
            if (farbe) Schwarzsetzen(zeile, a0, a1, breite);
            farbe = 1 - farbe;
            a0 = a1;
        } else if (code == kCodeUnkomprimiert) {
            // Pixels as they are, until an exit code names the next colour.
            SInt32 x = std::max(a0, 0);
            for (;;) {
                const SInt32 muster = Codelesen(t.erweiterungen, bits);
                // Negative results fall below the range as well, so Ende sorts out the end of the
                // data and bad codes.
                if (muster < kCodeMuster || muster > kCodeMuster + 15) return Ende(muster);
                const SInt32 i = muster - kCodeMuster;
                if (i < 5) {
                    // i white pixels, then one black
                    x += i;
                    Schwarzsetzen(zeile, x, x + 1, breite);
                    ++x;
                } else if (i == 5) {
                    // Five white pixels need no painting, since the row was cleared beforehand.
                    x += 5;
                } else {
                    // Codes 6 to 15 leave the mode with 0 to 4 more white pixels and name the next
                    // colour: 9 gives one white pixel and goes on in black.
                    x += (i - 6) / 2;
                    farbe = (i - 6) % 2;
                    break;
                }
                if (x > kLaufgrenze) return Zeilenende::Fehler;
            }
            if (x > breite) stand.schaden = true;
            a0 = std::min(x, breite);
        } else {
            return Zeilenende::Fehler;
        }
    }
    return Zeilenende::Breite;
}

// The caller keeps zuletzt between rows and starts it at -1, so 0 percent is shown as well and the
// dialog is called only when the percentage changes. abbruch is only set here, never cleared, so
// the caller must start it at 0.
void Fortschritt(Prozentdialogrec* prozent, SInt32 fertig, SInt32 gesamt, SInt16& zuletzt, UInt8& abbruch) {
    if (!prozent || gesamt <= 0) return;
    // The product is formed in 64 bits, because rows times 100 could overflow 32 bits.
    const SInt16 wert = SInt16(std::clamp<SInt64>(SInt64(fertig) * 100 / gesamt, 0, 100));
    if (wert == zuletzt) return;
    zuletzt = wert;
    bool stop = false;
    Prozentzahlsetzenmitabbrechen(prozent, wert, true, stop);
    if (stop) abbruch = 1;
}

// Skips to just after the next end of line; false at the end of the data.
bool Eolsuchen(Bitleser& bits) {
    // Counts raw bits instead of using a tree, because after a bad code the position may lie in
    // the middle of a code word.
    SInt32 nullen = 0;
    for (;;) {
        const int b = bits.Bit();
        if (b < 0) return false;
        if (b == 0) {
            ++nullen;
        } else {
            // Testing for eleven or more zeros also accepts an end of line with fill bits before
            // it.
            if (nullen >= 11) return true;
            nullen = 0;
        }
    }
}

// Group 3 rows with ends of line, one- or two-dimensional.
bool Gruppe3(const Ccittbaeume& t, Bitleser& bits, UInt8* ziel, SInt32 zeilen, SInt32 breite, SInt32 zeilenbytes,
             bool zweidim, SInt32 erstezeile, SInt32 bildhoehe, UInt8& abbruch, Prozentdialogrec* prozent,
             Ccittergebnis* ergebnis) {
    // The result is reset before the arguments are checked, so a refused call leaves no old counts
    // in it.
    if (ergebnis) *ergebnis = {};
    if (!ziel || zeilen <= 0 || breite <= 0 || !t.weiss || !t.schwarz || (zweidim && !t.modi)) return false;
    bool fehlerfrei = true;
    bool eol = false;       // an end of line (and its tag bit) was just read
    bool naechste2d = false;
    SInt16 zuletzt = -1;
    auto tag = [&]() {
        // The tag bit follows directly on each end of line, so this must run as soon as one has
        // been read. 0 announces a two-dimensional row; 1 or the end of the data a one-dimensional
        // one.
        if (zweidim) naechste2d = bits.Bit() == 0;
    };
    for (SInt32 r = 0; r < zeilen; ++r) {
        // The end of line before the row, and after it none other: two in
        // a row end the page.
        SInt64 pos = bits.Position();
        // Holds for the first row and after a row that stopped at its width, whose end of line is
        // still unread. If none is there, the position is put back and the row is decoded from
        // where it stands.
        if (!eol) {
            if (Codelesen(t.weiss, bits) == kCodeEol) {
                eol = true;
                tag();
            } else {
                bits.Setzen(pos);
            }
        }
        if (eol) {
            pos = bits.Position();
            if (Codelesen(t.weiss, bits) == kCodeEol) {
                // Fewer rows than asked for are no error when the page ends this way; the caller
                // sees the number in zeilen.
                if (ergebnis) ergebnis->seitenende = true;
                return fehlerfrei;
            }
            bits.Setzen(pos);
        }
        eol = false;
        UInt8* zeile = ziel + SInt64(r) * zeilenbytes;
        // The first row has no row above it. With zeilenbytes 0, as in the measuring pass of
        // G3vermessen, all rows share one buffer and there is no reference row either.
        const UInt8* ref = r > 0 && zeilenbytes > 0 ? zeile - zeilenbytes : nullptr;
        Zeilenstand stand;
        const bool zeile2d = zweidim && naechste2d;
        const Zeilenende ende =
            zeile2d ? Zeile2d(t, bits, zeile, ref, breite, stand) : Zeile1d(t, bits, zeile, breite, true, stand);
        if (stand.codes && ergebnis) {
            // Only rows that had codes count, so stray ends of line do not add to the height.
            ++ergebnis->zeilen;
            if (!zeile2d) ergebnis->breitestezeile = std::max(ergebnis->breitestezeile, stand.summe);
        }
        if (stand.schaden) fehlerfrei = false;
        switch (ende) {
            case Zeilenende::Breite:
                break;
            case Zeilenende::Eol:
                eol = true;
                tag();
                // The loop's own step brings r back to the same row, and the end of line just read
                // keeps this from repeating for ever. A row with codes is short if it is
                // two-dimensional, since Zeile2d stops by itself at the width, or if its runs do
                // not add up to the width.
                if (!stand.codes) --r;  // not a row: an end of line the checks above did not take
                else if (zeile2d || stand.summe < breite) fehlerfrei = false;
                break;
            case Zeilenende::Daten:
                // The data end before the rows do.
                return false;
            case Zeilenende::Fehler:
                fehlerfrei = false;
                // Decoding picks up again behind the next end of line. The damaged row keeps the
                // pixels painted so far, and without another end of line the page stops here.
                if (!Eolsuchen(bits)) return false;
                eol = true;
                tag();
                // A row that failed on its first code is decoded again into the same place.
                if (!stand.codes) --r;
                break;
        }
        Fortschritt(prozent, erstezeile + r + 1, bildhoehe, zuletzt, abbruch);
    }
    return fehlerfrei;
}

// ---- Encoding

class Bitschreiber {
public:
    // The byte count is the caller's own variable, held by reference and set to 0 here, so it must
    // outlive the writer.
    Bitschreiber(SInt16 datei, bool lsb, SInt32& bytes, SInt32 modus)
        : datei_(datei), lsb_(lsb), bytes_(bytes), modus_(modus) {
        bytes_ = 0;
        puffer_.reserve(8192);
    }
    void Bit(int b) {
        const std::size_t i = std::size_t(bits_ >> 3);
        // Bits arrive one at a time, so one new zero byte is enough whenever a byte boundary is
        // crossed.
        if (i >= puffer_.size()) puffer_.push_back(0);
        // The third bit of a byte becomes 0x04 with the lowest bit first and 0x20 otherwise.
        if (b) puffer_[i] = UInt8(puffer_[i] | (lsb_ ? 1 << (bits_ & 7) : 0x80 >> (bits_ & 7)));
        ++bits_;
    }
    void Code(const char* wort) {
        for (const char* c = wort; *c; ++c) Bit(*c == '1');
    }
    void Ausrichten() {
        bits_ = (bits_ + 7) & ~SInt64(7);
        while (puffer_.size() < std::size_t(bits_ >> 3)) puffer_.push_back(0);
    }
    // After each row: whole bytes beyond 4,096 go to the file.
    void Zeilenende() {
        const SInt64 ganze = bits_ >> 3;
        // After a failed write nothing more goes to the file; ok_ stays false, and the row loops
        // stop on it through Ok.
        if (ganze <= 4096 || !ok_) return;
        ok_ = Blockschreiben(datei_, SInt32(ganze), puffer_.data(), modus_);
        if (!ok_) return;
        bytes_ += SInt32(ganze);
        puffer_.erase(puffer_.begin(), puffer_.begin() + std::ptrdiff_t(ganze));
        // Has to go with the erase above, as the unfinished byte is now the first of the buffer:
        // of 33,003 bits, 4,125 bytes are written and 3 bits remain.
        bits_ -= ganze * 8;
    }
    bool Schluss() {
        // A last byte that is only partly used is written whole, its spare bits zero. The buffer
        // is not emptied, so this may be called only once per writer.
        const SInt64 alle = (bits_ + 7) >> 3;
        if (ok_ && alle > 0) {
            ok_ = Blockschreiben(datei_, SInt32(alle), puffer_.data(), modus_);
            if (ok_) bytes_ += SInt32(alle);
        }
        return ok_;
    }
    bool Ok() const { return ok_; }

private:
    SInt16 datei_;
    bool lsb_;
    SInt32& bytes_;
    SInt32 modus_;
    std::vector<UInt8> puffer_;
    SInt64 bits_ = 0;
    bool ok_ = true;
};

void Lauflaengeschreiben(SInt32 lauf, bool schwarz, Bitschreiber& w) {
    while (lauf >= 64) {
        if (lauf >= 1792) {
            // Picks the largest extended code that fits, 1 for 1792 up to 13 for 2560. A run of
            // 5200 becomes 2560, 2560, 64 and the terminating code 16.
            const SInt32 i = std::min((lauf - 1728) / 64, 13);
            w.Code(pv::fax::kErweitertAufbau[i - 1]);
            lauf -= 1728 + 64 * i;
        } else {
            // The run is below 1792 here, so m lies between 1 and 27 and stays inside the tables.
            const SInt32 m = lauf / 64;
            w.Code(schwarz ? pv::fax::kSchwarzAufbau[m - 1] : pv::fax::kWeissAufbau[m - 1]);
            lauf -= 64 * m;
        }
    }
    // Written even for a rest of 0, because Lauflesen ends a run only at a terminating code.
    w.Code(schwarz ? pv::fax::kSchwarzTerminierend[lauf] : pv::fax::kWeissTerminierend[lauf]);
}

// The first pixel after a0 (from 0 when a0 is -1) whose colour is not `farbe`.
SInt32 Farbwechsel(const UInt8* zeile, SInt32 a0, int farbe, SInt32 breite) {
    for (SInt32 x = std::max(a0 + 1, 0); x < breite; ++x)
        if (Pixel(zeile, x) != farbe) return x;
    return breite;
}

void Zeile1dschreiben(const UInt8* zeile, SInt32 breite, Bitschreiber& w) {
    SInt32 a0 = 0;
    int farbe = 0;
    do {
        // Starting the search at a0 - 1 tests pixel a0 itself, so a row that begins black yields
        // the white run of 0 the decoder expects. The row 00111100 gives runs of 2, 4 and 2.
        const SInt32 x = Farbwechsel(zeile, a0 - 1, farbe, breite);
        Lauflaengeschreiben(x - a0, farbe != 0, w);
        a0 = x;
        farbe = 1 - farbe;
    } while (a0 < breite);
}

void Zeile2dschreiben(const UInt8* zeile, const UInt8* ref, SInt32 breite, Bitschreiber& w) {
    // Must keep a0 and the colour exactly as Zeile2d does, or the decoder would measure the next
    // code from another place.
    SInt32 a0 = -1;
    int farbe = 0;
    while (a0 < breite) {
        const SInt32 a1 = Farbwechsel(zeile, a0, farbe, breite);
        const SInt32 b1 = Erstewechsel(ref, a0, farbe, breite);
        const SInt32 b2 = Naechstewechsel(ref, b1, breite);
        // Pass is right only when b2 lies strictly before a1; with both at the same pixel the run
        // ends there and needs one of the other modes.
        if (b2 < a1) {
            w.Code(pv::fax::kPass);
            a0 = b2;
        } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
            const SInt32 d = a1 - b1;
            // The table holds offsets 0 to 3 first and then -1 to -3, so -2 is at index 5.
            // Initccitt numbers the codes in the same order.
            w.Code(pv::fax::kVertikal[d >= 0 ? d : 3 - d]);
            farbe = 1 - farbe;
            a0 = a1;
        } else {
            const SInt32 a2 = Farbwechsel(zeile, a1, 1 - farbe, breite);
            w.Code(pv::fax::kHorizontal);
            // At the row's start a0 is -1, but the run is counted from pixel 0, as the decoder
            // does.
            Lauflaengeschreiben(a1 - std::max(a0, 0), farbe != 0, w);
            Lauflaengeschreiben(a2 - a1, farbe == 0, w);
            a0 = a2;
        }
    }
}

bool Kodierbar(const UInt8* zeilen, SInt32 zeilenbytes, SInt32 breite, SInt32 anzahl) {
    // A row must have enough bytes for its width, which also rules out a zeilenbytes of 0 or less.
    // No rows at all is allowed.
    return zeilen && breite > 0 && anzahl >= 0 && SInt64(zeilenbytes) * 8 >= breite;
}

}  // namespace

bool Initccitt(SInt32 modus, Ccittbaum*& weiss, Ccittbaum*& schwarz, Ccittbaum*& modi, Ccittbaum*& erweiterungen) {
    weiss = schwarz = modi = erweiterungen = nullptr;
    // This check and the one for the two-dimensional modes below rely on the numeric order of the
    // mode constants.
    if (modus < kCcittModifiedHuffman || modus > kCcittGruppe4) return false;
    // Modified Huffman data gets trees without ends of line, so a long stretch of zeros is an
    // invalid code there and not fill.
    const bool eol = modus != kCcittModifiedHuffman;
    Ccittbaeume b;
    b.weiss = Neuerbaum();
    b.schwarz = Neuerbaum();
    b.modi = Neuerbaum();
    b.erweiterungen = Neuerbaum();
    bool ok = b.weiss && b.schwarz && b.modi && b.erweiterungen;
    ok = ok && Laufcodeseinfuegen(b.weiss, pv::fax::kWeissTerminierend, pv::fax::kWeissAufbau, eol);
    ok = ok && Laufcodeseinfuegen(b.schwarz, pv::fax::kSchwarzTerminierend, pv::fax::kSchwarzAufbau, eol);
    // For the lower modes the mode tree keeps only its root, and reading from it gives an invalid
    // code at once.
    if (ok && modus >= kCcittGruppe3zweidim) {
        ok = Codeeinfuegen(b.modi, kCodePass, pv::fax::kPass) &&
             Codeeinfuegen(b.modi, kCodeHorizontal, pv::fax::kHorizontal) &&
             Codeeinfuegen(b.modi, kCodeEol, kEol) &&
             Codeeinfuegen(b.modi, kCodeUnkomprimiert, pv::fax::kUnkomprimiertEin);
        for (SInt16 i = 0; i < 7 && ok; ++i) {
            // Turns the table index into the offset: 0 to 3 stay, while 4, 5 and 6 become -1, -2
            // and -3.
            const SInt16 d = i < 4 ? i : SInt16(3 - i);
            ok = Codeeinfuegen(b.modi, SInt16(kCodeVertikal + d), pv::fax::kVertikal[i]);
        }
        b.modi->mitEol = true;
    }
    for (SInt16 i = 0; i < 16 && ok; ++i) ok = Codeeinfuegen(b.erweiterungen, SInt16(kCodeMuster + i), pv::fax::kUnkomprimiert[i]);
    if (!ok) {
        // Frees the trees that were made; the caller's pointers are still null from the start.
        Deinitccitt(b);
        return false;
    }
    weiss = b.weiss;
    schwarz = b.schwarz;
    modi = b.modi;
    erweiterungen = b.erweiterungen;
    return true;
}

// Null is allowed, and clearing the caller's pointer makes a second call harmless.
void Deinitccitt(Ccittbaum*& baum) {
    delete baum;
    baum = nullptr;
}

void Deinitccitt(Ccittbaeume& baeume) {
    Deinitccitt(baeume.weiss);
    Deinitccitt(baeume.schwarz);
    Deinitccitt(baeume.modi);
    Deinitccitt(baeume.erweiterungen);
}

bool Unccittclass3(const Ccittbaeume& baeume, const UInt8* daten, SInt32 datenlaenge, UInt8* ziel, SInt32 zeilen,
                   SInt32 breite, SInt32 erstezeile, SInt32 bildhoehe, SInt32 fillorder, UInt8& abbruch,
                   SInt32 zeilenbytes, SInt32, Prozentdialogrec* prozent) {
    if (!ziel || zeilen <= 0 || breite <= 0 || !baeume.weiss || !baeume.schwarz) return false;
    Bitleser bits(daten, datenlaenge, 0, fillorder);
    SInt16 zuletzt = -1;
    for (SInt32 r = 0; r < zeilen; ++r) {
        // Every row begins on a byte.
        bits.Byteausrichten();
        Zeilenstand stand;
        const Zeilenende ende = Zeile1d(baeume, bits, ziel + SInt64(r) * zeilenbytes, breite, false, stand);
        // Without ends of line there is no place to pick up again, so the first bad row stops the
        // decoding and the rows before it stay in the target.
        if (ende != Zeilenende::Breite) return false;
        Fortschritt(prozent, erstezeile + r + 1, bildhoehe, zuletzt, abbruch);
    }
    return true;
}

bool Unfaxccittclass3(const Ccittbaeume& baeume, const UInt8* daten, SInt32 datenlaenge, UInt8* ziel, SInt32 zeilen,
                      SInt32 breite, SInt32 bitgrenze, SInt32 erstezeile, SInt32 bildhoehe, SInt32 fillorder, bool,
                      UInt8& abbruch, SInt32 zeilenbytes, SInt32, Prozentdialogrec* prozent,
                      Ccittergebnis* ergebnis) {
    Bitleser bits(daten, datenlaenge, bitgrenze, fillorder);
    return Gruppe3(baeume, bits, ziel, zeilen, breite, zeilenbytes, false, erstezeile, bildhoehe, abbruch, prozent,
                   ergebnis);
}

bool Unfaxccittclass3_2d(const Ccittbaeume& baeume, const UInt8* daten, SInt32 datenlaenge, UInt8* ziel,
                         SInt32 zeilen, SInt32 breite, SInt32 bitgrenze, SInt32 erstezeile, SInt32 bildhoehe,
                         SInt32 fillorder, bool, UInt8& abbruch, SInt32 zeilenbytes, SInt32,
                         Prozentdialogrec* prozent, Ccittergebnis* ergebnis) {
    Bitleser bits(daten, datenlaenge, bitgrenze, fillorder);
    return Gruppe3(baeume, bits, ziel, zeilen, breite, zeilenbytes, true, erstezeile, bildhoehe, abbruch, prozent,
                   ergebnis);
}

bool Unfaxccittclass4(const Ccittbaeume& baeume, const UInt8* daten, SInt32 datenlaenge, UInt8* ziel, SInt32 zeilen,
                      SInt32 breite, SInt32 bitgrenze, SInt32 erstezeile, SInt32 bildhoehe, SInt32 fillorder,
                      UInt8& abbruch, SInt32 zeilenbytes, SInt32, Prozentdialogrec* prozent) {
    if (!ziel || zeilen <= 0 || breite <= 0 || !baeume.weiss || !baeume.schwarz || !baeume.modi) return false;
    // One reader runs through all rows, because Group 4 rows follow each other without alignment
    // or ends of line.
    Bitleser bits(daten, datenlaenge, bitgrenze, fillorder);
    SInt16 zuletzt = -1;
    bool fehlerfrei = true;
    for (SInt32 r = 0; r < zeilen; ++r) {
        UInt8* zeile = ziel + SInt64(r) * zeilenbytes;
        // Each row is coded against the one above, so an error would carry on downwards; that is
        // why decoding stops at the first bad row instead of searching on.
        const UInt8* ref = r > 0 && zeilenbytes > 0 ? zeile - zeilenbytes : nullptr;
        Zeilenstand stand;
        const Zeilenende ende = Zeile2d(baeume, bits, zeile, ref, breite, stand);
        if (stand.schaden) fehlerfrei = false;
        // The end of the facsimile block ends the image; the data may end
        // where the rows do.
        if (ende == Zeilenende::Eol) return fehlerfrei && !stand.codes;
        if (ende != Zeilenende::Breite) return false;
        Fortschritt(prozent, erstezeile + r + 1, bildhoehe, zuletzt, abbruch);
    }
    return fehlerfrei;
}

bool Unfaxzeile(const Ccittbaeume& baeume, const UInt8* daten, SInt32 datenlaenge, UInt8* zeile, SInt32 breite,
                SInt32 fillorder) {
    if (!zeile || breite <= 0 || !baeume.weiss || !baeume.schwarz) return false;
    Bitleser bits(daten, datenlaenge, 0, fillorder);
    for (;;) {
        // A new state for each try, so that codes tells whether this try had runs before its end
        // of line.
        Zeilenstand stand;
        const Zeilenende ende = Zeile1d(baeume, bits, zeile, breite, false, stand);
        if (ende == Zeilenende::Breite) return true;
        if (ende == Zeilenende::Eol) {
            // A row cut short by its end of line still counts as read, and its remaining pixels
            // stay as they were.
            if (stand.codes) return true;
            continue;  // ends of line before the row
        }
        return false;
    }
}

bool Doccitt3(const UInt8* zeilen, UInt8*, SInt32 zeilenbytes, SInt32 breite, SInt32 zeilenanzahl, SInt16 refNum,
              SInt32& bytes, bool fillorder2, SInt32 alertKind) {
    bytes = 0;
    if (!Kodierbar(zeilen, zeilenbytes, breite, zeilenanzahl)) return false;
    Bitschreiber w(refNum, fillorder2, bytes, alertKind);
    for (SInt32 r = 0; r < zeilenanzahl && w.Ok(); ++r) {
        Zeile1dschreiben(zeilen + SInt64(r) * zeilenbytes, breite, w);
        // Unccittclass3 moves to a byte boundary before each row, so the writer has to fill up the
        // last byte of each row.
        w.Ausrichten();
        w.Zeilenende();
    }
    return w.Schluss();
}

bool Doccitt4(const UInt8* zeilen, UInt8*, SInt32 zeilenbytes, SInt32 breite, SInt32 zeilenanzahl, SInt16 refNum,
              SInt32& bytes, bool fillorder2, SInt32 alertKind) {
    bytes = 0;
    if (!Kodierbar(zeilen, zeilenbytes, breite, zeilenanzahl)) return false;
    Bitschreiber w(refNum, fillorder2, bytes, alertKind);
    for (SInt32 r = 0; r < zeilenanzahl && w.Ok(); ++r) {
        const UInt8* zeile = zeilen + SInt64(r) * zeilenbytes;
        // The first row is coded against an all-white row, the same assumption Unfaxccittclass4
        // makes.
        Zeile2dschreiben(zeile, r > 0 ? zeile - zeilenbytes : nullptr, breite, w);
        w.Zeilenende();
    }
    // The end of the facsimile block: two ends of line.
    w.Code(kEol);
    // With no rows at all these two codes are the whole output.
    w.Code(kEol);
    return w.Schluss();
}

bool Doccittgruppe3(const UInt8* zeilen, SInt32 zeilenbytes, SInt32 breite, SInt32 zeilenanzahl, SInt32 kfaktor,
                    bool rtc, SInt16 refNum, SInt32& bytes, bool fillorder2, SInt32 alertKind) {
    bytes = 0;
    if (!Kodierbar(zeilen, zeilenbytes, breite, zeilenanzahl)) return false;
    // A kfaktor of 1 or less makes all rows one-dimensional and leaves out the tag bits, so the
    // reader must be chosen to match.
    const bool zweidim = kfaktor > 1;
    Bitschreiber w(refNum, fillorder2, bytes, alertKind);
    for (SInt32 r = 0; r < zeilenanzahl && w.Ok(); ++r) {
        const UInt8* zeile = zeilen + SInt64(r) * zeilenbytes;
        // With a kfaktor of 4, rows 0, 4, 8 and so on are one-dimensional. Row 0 is among them for
        // each factor, so the reference row below does not reach before the first row.
        const bool eindim = !zweidim || r % kfaktor == 0;
        w.Code(kEol);
        // The tag bit goes straight after the end of line, where Gruppe3 reads it.
        if (zweidim) w.Bit(eindim ? 1 : 0);
        if (eindim)
            Zeile1dschreiben(zeile, breite, w);
        else
            Zeile2dschreiben(zeile, zeile - zeilenbytes, breite, w);
        w.Zeilenende();
    }
    if (rtc) {
        // The page ends with six ends of line, each with the tag bit 1 in two-dimensional coding;
        // Gruppe3 already stops at the second one in a row.
        for (int i = 0; i < 6; ++i) {
            w.Code(kEol);
            if (zweidim) w.Bit(1);
        }
    }
    return w.Schluss();
}
