#include "codecs/GifLzw.h"

namespace pv::codecs::detail {
namespace {

constexpr SInt32 kTableSize = 4096;  // codes, prefix/suffix entries and stack slots
constexpr SInt32 kMaxWidth = 12;

// Where decoded pixels go: one byte per pixel, or two 4-bit pixels per byte.
struct Byte8Sink {
    static void Put(UInt8* row, SInt32 x, UInt16 pixel) { row[x] = static_cast<UInt8>(pixel); }
};
struct PackedSink {
    static void Put(UInt8* row, SInt32 x, UInt16 pixel) {
        UInt8& b = row[x >> 1];
        // The first pixel of a byte also clears its low nibble, so an odd
        // row ends with 0 there.
        if ((x & 1) == 0)
            b = static_cast<UInt8>((pixel & 0x0F) << 4);
        else
            b = static_cast<UInt8>((b & 0xF0) | (pixel & 0x0F));
    }
};

// The caller's string table and the output rows.
struct Tables {
    UInt16* prefix;
    UInt16* suffix;
    UInt16* stack;
    SInt32 endcode;
};
struct Rows {
    UInt8* start;  // the current row
    SInt32 x = 0, row = 0;
    SInt32 width, count, step;
};
// The decoder's string state.
struct Strings {
    SInt32 next;              // next free code
    SInt32 previous = -1;     // none at the start and after a clear code
    UInt16 previousFirst = 0; // first character of the previous code's string
};

enum class Step { Go, RowsDone, BadChain };

// Outputs the string of `code` and defines the next table entry.
template <typename Sink>
Step Emit(SInt32 code, Strings& s, const Tables& t, Rows& out) {
    // Expand the string through the stack, last character first.
    SInt32 depth = 0;
    SInt32 c = code;
    if (code == s.next) {
        // The previous string followed by its own first character.
        t.stack[depth++] = s.previousFirst;
        c = s.previous;
    }
    while (c > t.endcode) {
        // Chains this decoder built always end in a literal; the checks
        // guard against tables the caller left unprepared.
        if (c >= kTableSize || depth >= kTableSize - 1) return Step::BadChain;
        t.stack[depth++] = t.suffix[c];
        c = t.prefix[c];
    }
    const UInt16 first = static_cast<UInt16>(c);
    t.stack[depth++] = first;

    while (depth > 0) {
        Sink::Put(out.start, out.x, t.stack[--depth]);
        if (++out.x == out.width) {
            out.x = 0;
            if (++out.row == out.count) return Step::RowsDone;
            out.start += out.step;
        }
    }

    if (s.previous >= 0 && s.next < kTableSize) {
        t.prefix[s.next] = static_cast<UInt16>(s.previous);
        t.suffix[s.next] = first;
        ++s.next;
    }
    s.previous = code;
    s.previousFirst = first;
    return Step::Go;
}

template <typename Sink>
SInt32 Decode(const UInt8* daten, UInt8* ausgabe, SInt32 codebreite, SInt32 freiercode, SInt32 datenlaenge,
              SInt32 clearcode, SInt32 endcode, SInt32 breitenindex, const SInt16* breitentabelle,
              const UInt32* maskentabelle, UInt16* prefix, UInt16* suffix, UInt16* stapel, SInt32 zeilenbreite,
              SInt32 zeilenanzahl, SInt32 zeilenschritt) {
    if (zeilenbreite <= 0 || zeilenanzahl <= 0) return 0;
    if (daten == nullptr || datenlaenge <= 0) return 1;
    if (codebreite < 1 || codebreite > kMaxWidth || freiercode < 0 || freiercode > kTableSize) return 1;

    const Tables tables{prefix, suffix, stapel, endcode};
    Rows out{ausgabe};
    out.width = zeilenbreite, out.count = zeilenanzahl, out.step = zeilenschritt;
    Strings strings{freiercode};
    SInt32 width = codebreite;
    UInt32 mask = maskentabelle[width];

    const SInt64 bitsTotal = SInt64(datenlaenge) * 8;
    SInt64 bitpos = 0;
    for (;;) {
        // The next code: up to three bytes from bitpos / 8, least significant
        // first, each read only when it lies inside the data.
        const SInt64 start = bitpos;
        bitpos += width;
        if (bitpos > bitsTotal) return 1;
        const SInt64 byteIndex = start >> 3;
        UInt32 raw = daten[byteIndex];
        if (byteIndex + 1 < datenlaenge) raw |= UInt32(daten[byteIndex + 1]) << 8;
        if (byteIndex + 2 < datenlaenge) raw |= UInt32(daten[byteIndex + 2]) << 16;
        const SInt32 code = static_cast<SInt32>((raw >> (start & 7)) & mask);

        // A code beyond the table ends decoding; only at the very end of the
        // data is that a regular end.
        if (code > strings.next || (code == strings.next && strings.previous < 0))
            return bitpos == bitsTotal ? 0 : 1;

        if (code == clearcode) {
            const SInt32 w = breitentabelle[breitenindex];
            if (w < 1 || w > kMaxWidth) return 1;
            width = w;
            mask = maskentabelle[width];
            strings.next = endcode + 1;
            strings.previous = -1;
        } else if (code == endcode) {
            // An end code before the last row leaves rows missing.
            return out.row >= out.count ? 0 : 1;
        } else {
            const Step step = Emit<Sink>(code, strings, tables, out);
            if (step == Step::RowsDone) return 0;
            if (step == Step::BadChain) return 1;
        }

        // At 12 bits with 4,096 codes the table is full and stays as it is.
        if (static_cast<UInt32>(strings.next) > mask && width < kMaxWidth) {
            ++width;
            mask = maskentabelle[width];
        }
    }
}

}  // namespace
}  // namespace pv::codecs::detail

// The code mask argument is not needed: the mask always follows the current
// width through the mask table.
SInt32 GifLzwDecode8(const UInt8* daten, UInt8* ausgabe, SInt32 codebreite, SInt32 codemaske, SInt32 freiercode,
                     SInt32 datenlaenge, SInt32 clearcode, SInt32 endcode, SInt32 breitenindex,
                     const SInt16* breitentabelle, const UInt32* maskentabelle, UInt16* prefix, UInt16* suffix,
                     UInt16* stapel, SInt32 zeilenbreite, SInt32 zeilenanzahl, SInt32 zeilenschritt) {
    (void)codemaske;
    return pv::codecs::detail::Decode<pv::codecs::detail::Byte8Sink>(
        daten, ausgabe, codebreite, freiercode, datenlaenge, clearcode, endcode, breitenindex, breitentabelle,
        maskentabelle, prefix, suffix, stapel, zeilenbreite, zeilenanzahl, zeilenschritt);
}

SInt32 GifLzwDecodePacked(const UInt8* daten, UInt8* ausgabe, SInt32 codebreite, SInt32 codemaske, SInt32 freiercode,
                          SInt32 datenlaenge, SInt32 clearcode, SInt32 endcode, SInt32 breitenindex,
                          const SInt16* breitentabelle, const UInt32* maskentabelle, UInt16* prefix, UInt16* suffix,
                          UInt16* stapel, SInt32 zeilenbreite, SInt32 zeilenanzahl, SInt32 zeilenschritt) {
    (void)codemaske;
    return pv::codecs::detail::Decode<pv::codecs::detail::PackedSink>(
        daten, ausgabe, codebreite, freiercode, datenlaenge, clearcode, endcode, breitenindex, breitentabelle,
        maskentabelle, prefix, suffix, stapel, zeilenbreite, zeilenanzahl, zeilenschritt);
}
