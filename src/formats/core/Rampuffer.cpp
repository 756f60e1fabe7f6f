// Numbers, strings and text lines at a running position in a memory block.
//
// The fixed-width routines trust the caller to keep the position inside the
// block (readers check the file length before a structure, writers size the
// block for their largest output); they build every value byte by byte, so
// the host's byte order and alignment never matter. The text routines stop
// at the limit they are given.

#include "formats/core/Rampuffer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/memory/MacMemory.h"

namespace {

// The cast to unsigned matters where char is signed: a byte of 0xFF would otherwise extend to a
// negative value, and the OR in the readers would set all the higher bits.
inline UInt8 ByteAt(const char* puffer, SInt32 pos) { return static_cast<UInt8>(puffer[pos]); }

// n bytes at pos, most significant first.
UInt64 ReadBig(const char* puffer, SInt32& pos, int n) {
    UInt64 v = 0;
    // Each step moves the earlier bytes up by eight bits: 12 34 gives 0x12 first, then 0x1234. Up
    // to eight bytes fit into the result.
    for (int i = 0; i < n; ++i) v = (v << 8) | ByteAt(puffer, pos + i);
    pos += n;
    return v;
}

// n bytes at pos, least significant first.
UInt64 ReadLittle(const char* puffer, SInt32& pos, int n) {
    UInt64 v = 0;
    // Runs from the last byte down, so the byte at pos comes in last and ends up lowest: 34 12
    // gives 0x1234.
    for (int i = n; i-- > 0;) v = (v << 8) | ByteAt(puffer, pos + i);
    pos += n;
    return v;
}

UInt64 Read(const char* puffer, SInt32& pos, int n, bool intel) {
    return intel ? ReadLittle(puffer, pos, n) : ReadBig(puffer, pos, n);
}

void WriteBig(Ptr puffer, SInt32& pos, UInt64 wert, int n) {
    // The cast keeps the low eight bits of each shifted value. For 0x1234 and n = 2 the shifts are
    // 8 and 0, giving 12 34; with n = 1 only 34 is written.
    for (int i = 0; i < n; ++i) puffer[pos + i] = static_cast<char>(wert >> (8 * (n - 1 - i)));
    pos += n;
}

void WriteLittle(Ptr puffer, SInt32& pos, UInt64 wert, int n) {
    for (int i = 0; i < n; ++i) puffer[pos + i] = static_cast<char>(wert >> (8 * i));
    pos += n;
}

void Write(Ptr puffer, SInt32& pos, UInt64 wert, int n, bool intel) {
    if (intel)
        WriteLittle(puffer, pos, wert, n);
    else
        WriteBig(puffer, pos, wert, n);
}

inline bool IsDigit(UInt8 c) { return c >= '0' && c <= '9'; }
inline bool IsLineEnd(UInt8 c) { return c == 13 || c == 10; }

// Adds a decimal digit to a magnitude, saturating at `grenze`.
inline UInt64 AddDigit(UInt64 wert, UInt8 ziffer, UInt64 grenze) {
    // Fits into 64 bits because `wert` never exceeds `grenze` between calls. Once the limit is
    // reached, further digits leave the value there.
    const UInt64 neu = wert * 10 + UInt64(ziffer - '0');
    return neu > grenze ? grenze : neu;
}

// A magnitude with its sign as a signed 32-bit number; magnitudes beyond the
// range give the nearest limit.
SInt32 Signed(UInt64 betrag, bool negativ) {
    constexpr UInt64 kMax = UInt64(std::numeric_limits<SInt32>::max());
    // A magnitude of 2147483648 does not fit a SInt32 before the negation, so the minimum is given
    // directly; up to kMax the negation always fits.
    if (negativ) return betrag > kMax ? std::numeric_limits<SInt32>::min() : -SInt32(betrag);
    return betrag > kMax ? std::numeric_limits<SInt32>::max() : SInt32(betrag);
}

// The magnitudes are collected up to one past the largest negative value, so
// that both limits can be told apart.
constexpr UInt64 kBetragsgrenze = UInt64(std::numeric_limits<SInt32>::max()) + 1;

// True when the pattern's bytes lie at p.. in the block and all of them lie
// before `grenze`.
bool PatternAt(const char* puffer, SInt32 p, const Str255& muster, SInt32 grenze) {
    const int n = muster.length();
    // Added in 64 bits so that a position near the SInt32 maximum does not wrap and pass the test.
    if (SInt64(p) + n > grenze) return false;
    return std::memcmp(puffer + p, muster.data + 1, std::size_t(n)) == 0;
}

}  // namespace

// ---- Fixed-width reads

UInt8 Rambytelesen(const char* puffer, SInt32& pos) { return UInt8(ReadBig(puffer, pos, 1)); }

SInt16 Ramintegerlesen(const char* puffer, SInt32& pos) {
    if (!puffer) return 0;
    // The value passes through UInt16 so that the top bit becomes the sign: FF FE is 65534
    // unsigned and gives -2.
    return SInt16(UInt16(ReadBig(puffer, pos, 2)));
}

SInt16 Ramintelintegerlesen(const char* puffer, SInt32& pos) {
    if (!puffer) return 0;
    return SInt16(UInt16(ReadLittle(puffer, pos, 2)));
}

SInt16 Ramtiffintegerlesen(const char* puffer, SInt32& pos, bool intel) {
    if (!puffer) return 0;
    return SInt16(UInt16(Read(puffer, pos, 2, intel)));
}

UInt16 Ramunsigendintegerlesen(const char* puffer, SInt32& pos) { return UInt16(ReadBig(puffer, pos, 2)); }

UInt16 Ramtiffunsignedintegerlesen(const char* puffer, SInt32& pos, bool intel) {
    return UInt16(Read(puffer, pos, 2, intel));
}

SInt32 Ramlongintlesen(const char* puffer, SInt32& pos) {
    if (!puffer) return 0;
    return SInt32(UInt32(ReadBig(puffer, pos, 4)));
}

SInt32 Ramintellongintlesen(const char* puffer, SInt32& pos) {
    if (!puffer) return 0;
    return SInt32(UInt32(ReadLittle(puffer, pos, 4)));
}

SInt32 Ramtifflongintlesen(const char* puffer, SInt32& pos, bool intel) {
    if (!puffer) return 0;
    return SInt32(UInt32(Read(puffer, pos, 4, intel)));
}

UInt32 Ramunsignedlongintlesen(const char* puffer, SInt32& pos) { return UInt32(ReadBig(puffer, pos, 4)); }

UInt32 Ramintelunsignedlongintlesen(const char* puffer, SInt32& pos) { return UInt32(ReadLittle(puffer, pos, 4)); }

void Ramshortdoubleholen(const char* puffer, SInt32& pos, double& wert) {
    Ramtiffshortdoubleholen(puffer, pos, wert, false);
}

// The nil case sets `wert` too, so the caller's variable keeps no earlier value. The big-endian
// routine gets this check by calling here.
void Ramtiffshortdoubleholen(const char* puffer, SInt32& pos, double& wert, bool intel) {
    if (!puffer) {
        wert = 0.0;
        return;
    }
    // The four bytes are taken as the float's bit pattern, not converted as a number: 3F 80 00 00
    // in big-endian order gives 1.0.
    wert = double(std::bit_cast<float>(UInt32(Read(puffer, pos, 4, intel))));
}

void Ramdoubleholen(const char* puffer, SInt32& pos, double& wert) { Ramtiffdoubleholen(puffer, pos, wert, false); }

void Ramtiffdoubleholen(const char* puffer, SInt32& pos, double& wert, bool intel) {
    if (!puffer) {
        wert = 0.0;
        return;
    }
    wert = std::bit_cast<double>(Read(puffer, pos, 8, intel));
}

// ---- Fixed-width writes

void Rambyteschreiben(Ptr puffer, SInt32& pos, SInt32 wert) { WriteBig(puffer, pos, UInt32(wert), 1); }
void Ramintegerschreiben(Ptr puffer, SInt32& pos, SInt32 wert) { WriteBig(puffer, pos, UInt32(wert), 2); }
// Signed and unsigned fields get the same two bytes: -2 and 65534 both give FF FE. A wider value
// loses its upper part: 70000 (0x11170) gives 11 70.
void Ramunsignedintegerschreiben(Ptr puffer, SInt32& pos, SInt32 wert) { WriteBig(puffer, pos, UInt32(wert), 2); }
void Ramintelintegerschreiben(Ptr puffer, SInt32& pos, SInt32 wert) { WriteLittle(puffer, pos, UInt32(wert), 2); }
void Ramunsignedintelintegerschreiben(Ptr puffer, SInt32& pos, SInt32 wert) {
    WriteLittle(puffer, pos, UInt32(wert), 2);
}
void Ramtiffintegerschreiben(Ptr puffer, SInt32& pos, SInt32 wert, bool intel) {
    Write(puffer, pos, UInt32(wert), 2, intel);
}
void Ramtiffunsignedintegerschreiben(Ptr puffer, SInt32& pos, SInt32 wert, bool intel) {
    Write(puffer, pos, UInt32(wert), 2, intel);
}
void Ramlongintschreiben(Ptr puffer, SInt32& pos, SInt32 wert) { WriteBig(puffer, pos, UInt32(wert), 4); }
void Ramintellongintschreiben(Ptr puffer, SInt32& pos, SInt32 wert) { WriteLittle(puffer, pos, UInt32(wert), 4); }
void Ramunsignedintellongintschreiben(Ptr puffer, SInt32& pos, UInt32 wert) { WriteLittle(puffer, pos, wert, 4); }
void Ramtifflongintschreiben(Ptr puffer, SInt32& pos, SInt32 wert, bool intel) {
    Write(puffer, pos, UInt32(wert), 4, intel);
}
void Ramcrschreiben(Ptr puffer, SInt32& pos) { WriteBig(puffer, pos, 13, 1); }
void Ramlfschreiben(Ptr puffer, SInt32& pos) { WriteBig(puffer, pos, 10, 1); }
void Ramcrlfschreiben(Ptr puffer, SInt32& pos) {
    Ramcrschreiben(puffer, pos);
    Ramlfschreiben(puffer, pos);
}

void Ramrgbrec8bitschreiben(Ptr puffer, SInt32& pos, const RGBColor& farbe) {
    // The colour components have 16 bits, and their high byte is the 8-bit value: 0xC0FF gives C0,
    // without rounding.
    WriteBig(puffer, pos, farbe.red >> 8, 1);
    WriteBig(puffer, pos, farbe.green >> 8, 1);
    WriteBig(puffer, pos, farbe.blue >> 8, 1);
}

void Ramintelrgbrec8bitschreiben(Ptr puffer, SInt32& pos, const RGBColor& farbe) {
    WriteBig(puffer, pos, farbe.blue >> 8, 1);
    WriteBig(puffer, pos, farbe.green >> 8, 1);
    WriteBig(puffer, pos, farbe.red >> 8, 1);
}

void Ramrgbschwarz8bitschreiben(Ptr puffer, SInt32& pos) { WriteBig(puffer, pos, 0, 3); }

// ---- Strings and blocks

void Ramstrlesen(const char* puffer, SInt32& pos, SInt16 anzahl, Str255& text) {
    text.clear();
    if (anzahl <= 0) return;
    // The position moves by the bytes taken, not by `anzahl`: a count of 300 reads 255 and leaves
    // the other 45 unread.
    const int n = anzahl > 255 ? 255 : anzahl;
    text.assign(std::string_view(puffer + pos, std::size_t(n)));
    pos += n;
}

// Reads a field of fixed width: the text ends before the first byte of 0 or 255, but the position
// moves over the whole field. A field of 8 that starts with "ab" and a 0 gives "ab" and moves by
// 8. `terminiert` stays false when no end byte lies in the field; a count of zero or less reads
// nothing.
void Ramcstrlesen(const char* puffer, SInt32& pos, SInt16 anzahl, Str255& text, bool& terminiert) {
    text.clear();
    terminiert = false;
    if (anzahl <= 0) return;
    int laenge = 0;
    while (laenge < anzahl) {
        const UInt8 c = ByteAt(puffer, pos + laenge);
        if (c == 0 || c == 255) {
            terminiert = true;
            break;
        }
        ++laenge;
    }
    text.assign(std::string_view(puffer + pos, std::size_t(laenge > 255 ? 255 : laenge)));
    pos += anzahl;
}

// Copies the fixed-size array whole, length byte and unused tail included, so a string takes the
// same room whatever its length.
void Ramstr255lesen(const char* puffer, SInt32& pos, Str255& text) {
    std::memcpy(text.data, puffer + pos, sizeof text.data);
    pos += SInt32(sizeof text.data);
}

void Ramstr255schreiben(Ptr puffer, SInt32& pos, const Str255& text) {
    std::memcpy(puffer + pos, text.data, sizeof text.data);
    pos += SInt32(sizeof text.data);
}

// Writes the characters only, with neither length byte nor terminator.
void Ramstrschreiben(Ptr puffer, SInt32& pos, ConstStr255Param text) {
    if (!text) return;
    const int n = text[0];
    std::memcpy(puffer + pos, text + 1, std::size_t(n));
    pos += n;
}

void Ramlongintstrschreiben(Ptr puffer, SInt32& pos, SInt32 wert, bool leerzeichen) {
    char ziffern[12];
    int n = 0;
    // Widened first, because -2147483648 has no positive counterpart in 32 bits.
    SInt64 betrag = wert;
    if (betrag < 0) betrag = -betrag;
    // Runs at least once, so 0 is written as one digit. The digits come out lowest first and are
    // written in reverse below.
    do {
        ziffern[n++] = char('0' + betrag % 10);
        betrag /= 10;
    } while (betrag > 0);
    if (wert < 0) puffer[pos++] = '-';
    while (n > 0) puffer[pos++] = ziffern[--n];
    if (leerzeichen) puffer[pos++] = ' ';
}

void Rampalettesichern(Ptr puffer, SInt32& pos, const RGBColor* palette, SInt16 anzahl) {
    for (SInt16 i = 0; i < anzahl; ++i) Ramrgbrec8bitschreiben(puffer, pos, palette[i]);
}

// Copies the block's contents and leaves the handle with the caller. A nil, empty or purged handle
// writes nothing, and the position stays.
void Ramhandleschreiben(Ptr puffer, SInt32& pos, Handle block) {
    if (!block) return;
    const Size n = GetHandleSize(block);
    if (n <= 0 || !*block) return;
    std::memcpy(puffer + pos, *block, std::size_t(n));
    pos += SInt32(n);
}

// ---- Text

// Collects at most 255 digit and minus characters of the run as the number
// text (the rest of a longer run is passed over); the text's value is read
// up to its first minus after the start, so "-12-3" gives -12 and "4-2"
// gives 4, and a value beyond the 32-bit range gives the nearest limit.
SInt32 Intholen(const char* puffer, SInt32& pos, SInt32 laenge) {
    // Without a digit or minus before the limit, the position ends at `laenge` and the result is
    // 0. In "ab-12 x" it stops at the space.
    auto teil = [](UInt8 c) { return IsDigit(c) || c == '-'; };
    while (pos < laenge && !teil(ByteAt(puffer, pos))) ++pos;
    Str255 zahl;
    while (pos < laenge && teil(ByteAt(puffer, pos))) {
        if (zahl.length() < 255) zahl.append(char(ByteAt(puffer, pos)));
        ++pos;
    }
    const std::string_view text = zahl.view();
    const bool negativ = !text.empty() && text[0] == '-';
    UInt64 betrag = 0;
    for (std::size_t i = negativ ? 1 : 0; i < text.size() && IsDigit(UInt8(text[i])); ++i)
        betrag = AddDigit(betrag, UInt8(text[i]), kBetragsgrenze);
    return Signed(betrag, negativ);
}

// Unlike Intholen, this looks for a digit first and takes the sign from the byte directly before
// it, even if that byte lies before the starting position: "x-7" gives -7, "x- 7" gives 7.
SInt32 Ramintegerausptrholen(const char* puffer, SInt32& pos, SInt32 laenge) {
    while (pos < laenge && !IsDigit(ByteAt(puffer, pos))) ++pos;
    if (pos >= laenge) return 0;
    const bool negativ = pos > 0 && ByteAt(puffer, pos - 1) == '-';
    UInt64 betrag = 0;
    // Takes at most 20 digits a call; a longer run leaves the position on its next digit.
    for (int ziffern = 0; ziffern < 20 && pos < laenge && IsDigit(ByteAt(puffer, pos)); ++ziffern, ++pos)
        betrag = AddDigit(betrag, ByteAt(puffer, pos), kBetragsgrenze);
    return Signed(betrag, negativ);
}

// Moves behind the next line end and also returns that position. An LF straight after the line-end
// byte is passed with it, so CR LF counts once; without a line end the position ends at `laenge`.
SInt32 Crlfsuchen(const char* puffer, SInt32& pos, SInt32 laenge) {
    while (pos < laenge) {
        const UInt8 c = ByteAt(puffer, pos++);
        if (IsLineEnd(c)) break;
    }
    if (pos < laenge && ByteAt(puffer, pos) == 10) ++pos;
    return pos;
}

// A line of 300 characters arrives as 255 and then 45, since the position stays on the first
// character not taken. CR, LF and CR LF each count as one line end and are not stored.
void Ramstrcrlflesen(const char* puffer, SInt32& pos, Str255& zeile, SInt32 ende) {
    zeile.clear();
    while (zeile.length() < 255 && pos < ende && !IsLineEnd(ByteAt(puffer, pos)))
        zeile.append(char(ByteAt(puffer, pos++)));
    if (pos < ende) {
        const UInt8 c = ByteAt(puffer, pos);
        if (c == 13) {
            ++pos;
            if (pos < ende && ByteAt(puffer, pos) == 10) ++pos;
        } else if (c == 10) {
            ++pos;
        }
    }
}

void Ramzeilelesen(const char* puffer, SInt32& pos, Str255& zeile, SInt32 laenge) {
    zeile.clear();
    while (pos < laenge && zeile.length() < 255) {
        const UInt8 c = ByteAt(puffer, pos++);
        if (IsLineEnd(c)) break;
        zeile.append(char(c));
    }
    // Passes one more line-end byte of either kind, so CR LF and LF CR count as one end, and so do
    // two CRs in a row.
    if (pos < laenge && IsLineEnd(ByteAt(puffer, pos))) ++pos;
}

// `maximum` bounds the starting positions, `ende` the pattern's bytes: from 100 with a maximum of
// 50, the starts 100 to 149 are tried, and a match may reach past 150. A match sets the position
// to the pattern's first byte.
Boolean Ramstringsuchen(const char* puffer, SInt32& pos, const Str255& muster, SInt32 ende, SInt32 maximum) {
    if (muster.empty()) return true;
    const SInt64 suchende64 = std::min<SInt64>(ende, SInt64(pos) + maximum);
    const SInt32 suchende = SInt32(suchende64);
    for (SInt32 p = pos; p < suchende; ++p) {
        if (PatternAt(puffer, p, muster, ende)) {
            pos = p;
            return true;
        }
    }
    // The test keeps the position from moving backwards when it already lies behind `suchende`.
    if (pos < suchende) pos = suchende;
    return false;
}

// The position follows the search, so a failure leaves it one past the last start tried, or
// unchanged when none was tried.
Boolean Stringsuchen(const char* puffer, SInt32& pos, SInt32 laenge, const Str255& muster) {
    const int n = muster.length();
    for (SInt32 p = pos; SInt64(p) + n < laenge; ++p) {
        if (PatternAt(puffer, p, muster, laenge)) {
            pos = p;
            return true;
        }
        pos = p + 1;
    }
    return false;
}
