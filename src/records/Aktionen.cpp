// Action records: the parts of the byte area, the stored form and the
// current action list.
#include "records/Aktionen.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/bytes/ByteReader.h"
#include "platform/bytes/ByteWriter.h"

// Head of the current list, linked through Naechste; nil when the list is empty. Records in it
// belong to the list until Aktionenloeschen deletes them.
Aktionrec* G_anfaktionhdl = nullptr;

namespace {

// Where the parts of the byte area lie, counted from its start (record
// offset 248).
constexpr std::size_t kBytebereichanfang = 248;
// The parts overlap, since they are different views of the same 2048 bytes. The text slot takes
// bytes 0 to 255: a length byte and up to 255 characters.
constexpr std::size_t kTextgroesse = 256;
// 2 bytes vRefNum, 4 bytes parID, 1 length byte and 63 characters.
constexpr std::size_t kDateigroesse = 70;
// Byte 10, which also lies inside the text slot and the file name.
constexpr std::size_t kMerkbyte = 258 - kBytebereichanfang;
// Byte 256, directly behind the text slot: a 4-byte count, then 64 codes of 4 bytes, ending at
// byte 515.
constexpr std::size_t kInfofeldliste = 504 - kBytebereichanfang;
constexpr int kInfofeldmax = 64;
constexpr std::size_t kBytewert = 2048 - kBytebereichanfang;
constexpr std::size_t kFarbe1 = 2148 - kBytebereichanfang;
constexpr std::size_t kFarbe2 = 2154 - kBytebereichanfang;
constexpr std::size_t kFarbe3 = 2168 - kBytebereichanfang;
// Six bytes per colour from byte 0, so the palette ends at byte 1535, below the byte value (1800)
// and the three colours (1900, 1906, 1920).
constexpr std::size_t kPalettenfarben = 256;
constexpr int kAliaslaengenwort = (120 - 48) / 4;  // Ganz index of the alias length

// The stored fields, in order, fill the record exactly.
static_assert(sizeof(Aktionrec::Version) + sizeof(Aktionrec::Art) + sizeof(Aktionrec::Zahl) +
                  sizeof(Aktionrec::Reell) + sizeof(Aktionrec::Wahl) + sizeof(Aktionrec::Ganz) ==
              kBytebereichanfang);
// The extra 4 are the stored link word; in memory the link is a pointer, so the record's own
// sizeof cannot be used here.
static_assert(sizeof(Aktionrec::Bytebereich) + kBytebereichanfang + 4 == std::size_t(kAktionrecgroesse));
static_assert(kFarbe3 + 6 <= sizeof(Aktionrec::Bytebereich));

// Numbers inside the byte area are in this machine's order and never
// converted (as the byte area is stored).
template <typename T>
T Lesen(const std::array<UInt8, 2048>& b, std::size_t at) {
    T wert{};
    // memcpy because the offsets need not be aligned (parID lies at byte 2). A read that would
    // pass the end gives zero.
    if (at + sizeof(T) <= b.size()) std::memcpy(&wert, b.data() + at, sizeof(T));
    return wert;
}

// A value that does not fit completely before the end is dropped, not cut.
template <typename T>
void Schreiben(std::array<UInt8, 2048>& b, std::size_t at, T wert) {
    if (at + sizeof(T) <= b.size()) std::memcpy(b.data() + at, &wert, sizeof(T));
}

RGBColor Farbelesen(const std::array<UInt8, 2048>& b, std::size_t at) {
    return RGBColor{Lesen<UInt16>(b, at), Lesen<UInt16>(b, at + 2), Lesen<UInt16>(b, at + 4)};
}

void Farbeschreiben(std::array<UInt8, 2048>& b, std::size_t at, const RGBColor& farbe) {
    Schreiben<UInt16>(b, at, farbe.red);
    Schreiben<UInt16>(b, at + 2, farbe.green);
    Schreiben<UInt16>(b, at + 4, farbe.blue);
}

}  // namespace

double Fixalsreal(Fixed wert) { return double(wert) / 65536.0; }

// Rounds to the nearest 1/65536, so 1.5 gives 98304. The limits come before the cast because
// converting an out-of-range double to an integer is undefined: 40000.0 ends as 2147483647, and
// NaN as 0.
Fixed Realalsfix(double wert) {
    double scaled = std::nearbyint(wert * 65536.0);
    if (std::isnan(scaled)) scaled = 0;
    if (scaled > 2147483647.0) scaled = 2147483647.0;
    if (scaled < -2147483648.0) scaled = -2147483648.0;
    return static_cast<Fixed>(scaled);
}

// ---- The parts of the byte area

Str255 Aktionrec::Text() const {
    Str255 text;
    // The length byte cannot exceed 255, so the read stays within the slot even for arbitrary
    // stored bytes.
    text.assign(std::string_view(reinterpret_cast<const char*>(Bytebereich.data() + 1), Bytebereich[0]));
    return text;
}

void Aktionrec::Textsetzen(const Str255& text) {
    // The whole slot is written, so no bytes of a longer earlier text stay.
    std::fill_n(Bytebereich.begin(), kTextgroesse, UInt8(0));
    // Length byte and characters go over together. Byte 10 is overwritten too, so a Merkbyte has
    // to be set after the text.
    std::memcpy(Bytebereich.data(), text.data, std::size_t(text.length()) + 1);
}

FSSpec Aktionrec::Datei() const {
    FSSpec spec;
    spec.vRefNum = Lesen<SInt16>(Bytebereich, 0);
    spec.parID = Lesen<SInt32>(Bytebereich, 2);
    // A stored length above 63 is cut, which keeps the name within bytes 7 to 69.
    const UInt8 length = std::min<UInt8>(Bytebereich[6], 63);
    spec.name.assign(std::string_view(reinterpret_cast<const char*>(Bytebereich.data() + 7), length));
    return spec;
}

void Aktionrec::Dateisetzen(const FSSpec& spec) {
    std::fill_n(Bytebereich.begin(), kDateigroesse, UInt8(0));
    Schreiben<SInt16>(Bytebereich, 0, spec.vRefNum);
    Schreiben<SInt32>(Bytebereich, 2, spec.parID);
    // Longer names are shortened: one of 80 characters keeps its first 63.
    const int length = std::min(spec.name.length(), 63);
    Bytebereich[6] = UInt8(length);
    std::memcpy(Bytebereich.data() + 7, spec.name.data + 1, std::size_t(length));
}

std::span<const UInt8> Aktionrec::Aliasdaten() const {
    // The length lives in the numeric head, in Ganz[18], and not beside the data. Zero, negative
    // or more than 2048 gives an empty span. The span points into this record and is valid only
    // while the record lives.
    const SInt32 laenge = Ganz[kAliaslaengenwort];
    if (laenge <= 0 || std::size_t(laenge) > Bytebereich.size()) return {};
    return {Bytebereich.data(), std::size_t(laenge)};
}

OSType Aktionrec::Code() const {
    OSType code = 0;
    // Built byte by byte with the first byte highest, so unlike the numbers read with Lesen the
    // code does not depend on the machine's order: bytes 41 42 43 44 give 0x41424344.
    for (int i = 0; i < 4; ++i) code = (code << 8) | Bytebereich[std::size_t(i)];
    return code;
}

void Aktionrec::Codesetzen(OSType code) {
    for (int i = 0; i < 4; ++i) Bytebereich[std::size_t(i)] = UInt8(code >> (24 - 8 * i));
}

RGBColor Aktionrec::Palettenfarbe(int index) const {
    // Index 255 reads bytes 1530 to 1535; any other index outside 0 to 255 gives an empty colour.
    if (index < 0 || std::size_t(index) >= kPalettenfarben) return RGBColor{};
    return Farbelesen(Bytebereich, 6 * std::size_t(index));
}

void Aktionrec::Palettenfarbesetzen(int index, const RGBColor& farbe) {
    if (index < 0 || std::size_t(index) >= kPalettenfarben) return;
    Farbeschreiben(Bytebereich, 6 * std::size_t(index), farbe);
}

// Bytes 0 to 4 are shared with the text, the file, the code and the palette; an index outside them
// reads as 0.
UInt8 Aktionrec::Einzelbyte(int index) const {
    return index >= 0 && index < 5 ? Bytebereich[std::size_t(index)] : UInt8(0);
}

void Aktionrec::Einzelbytesetzen(int index, UInt8 wert) {
    if (index >= 0 && index < 5) Bytebereich[std::size_t(index)] = wert;
}

UInt8 Aktionrec::Merkbyte() const { return Bytebereich[kMerkbyte]; }
void Aktionrec::Merkbytesetzen(UInt8 wert) { Bytebereich[kMerkbyte] = wert; }

const UInt8* Aktionrec::Infofeldliste() const { return Bytebereich.data() + kInfofeldliste; }
// The count is returned as stored. Infofeldersetzen keeps it within 0 to 64, but a decoded record
// may hold any number.
SInt32 Aktionrec::Infofeldanzahl() const { return Lesen<SInt32>(Bytebereich, kInfofeldliste); }

SInt32 Aktionrec::Infofeld(int index) const {
    // Checked against the 64 slots, not the stored count; slots past the count read 0 after
    // Infofeldersetzen. Index 3 lies at byte 256 + 4 + 12 = 272.
    if (index < 0 || index >= kInfofeldmax) return 0;
    return Lesen<SInt32>(Bytebereich, kInfofeldliste + 4 + 4 * std::size_t(index));
}

void Aktionrec::Infofeldersetzen(std::span<const SInt32> codes) {
    // Codes beyond the 64th are dropped, and the count written is the shortened one.
    const std::size_t n = std::min<std::size_t>(codes.size(), kInfofeldmax);
    // Clears the count and all slots, 260 bytes, so no codes of a longer earlier list remain.
    std::fill_n(Bytebereich.begin() + kInfofeldliste, 4 + 4 * kInfofeldmax, UInt8(0));
    Schreiben<SInt32>(Bytebereich, kInfofeldliste, SInt32(n));
    for (std::size_t i = 0; i < n; ++i) Schreiben<SInt32>(Bytebereich, kInfofeldliste + 4 + 4 * i, codes[i]);
}

UInt8 Aktionrec::Bytewert() const { return Bytebereich[kBytewert]; }
void Aktionrec::Bytewertsetzen(UInt8 wert) { Bytebereich[kBytewert] = wert; }

RGBColor Aktionrec::Farbe1() const { return Farbelesen(Bytebereich, kFarbe1); }
RGBColor Aktionrec::Farbe2() const { return Farbelesen(Bytebereich, kFarbe2); }
RGBColor Aktionrec::Farbe3() const { return Farbelesen(Bytebereich, kFarbe3); }
void Aktionrec::Farbe1setzen(const RGBColor& farbe) { Farbeschreiben(Bytebereich, kFarbe1, farbe); }
void Aktionrec::Farbe2setzen(const RGBColor& farbe) { Farbeschreiben(Bytebereich, kFarbe2, farbe); }
void Aktionrec::Farbe3setzen(const RGBColor& farbe) { Farbeschreiben(Bytebereich, kFarbe3, farbe); }

namespace {
constexpr int kUnskewerstesganz = (224 - 48) / 4;  // Ganz index of corner 0's horizontal
}

// The eight coordinates run on from Ganz into the byte area. Ganz has 50 entries and corner 0
// starts at 44, so corners 0 to 2 fill entries 44 to 49. Corner 3 gets i = 50 and 51, which are
// bytes 0 and 4 of the byte area, shared with the text slot.
SInt32 Aktionrec::Unskewecke(int ecke, int achse) const {
    if (ecke < 0 || ecke > 3 || achse < 0 || achse > 1) return 0;
    const int i = kUnskewerstesganz + 2 * ecke + achse;
    if (i < int(Ganz.size())) return Ganz[std::size_t(i)];
    return Lesen<SInt32>(Bytebereich, 4 * std::size_t(i - int(Ganz.size())));
}

void Aktionrec::Unskeweckesetzen(int ecke, int achse, SInt32 wert) {
    if (ecke < 0 || ecke > 3 || achse < 0 || achse > 1) return;
    const int i = kUnskewerstesganz + 2 * ecke + achse;
    if (i < int(Ganz.size()))
        Ganz[std::size_t(i)] = wert;
    else
        Schreiben<SInt32>(Bytebereich, 4 * std::size_t(i - int(Ganz.size())), wert);
}

// ---- The stored form

namespace {

constexpr bool kEigenegross = std::endian::native == std::endian::big;

// The words of the numeric head, big-endian when `gross`, else little-endian.
struct Kopfschreiber {
    pv::bytes::ByteWriter& w;
    bool gross;
    void i16(SInt16 v) { gross ? w.s16be(v) : w.s16le(v); }
    void i32(SInt32 v) { gross ? w.s32be(v) : w.s32le(v); }
};

// Reads from the reader's current position, so the order of the calls alone decides which field
// gets which word.
struct Kopfleser {
    pv::bytes::ByteReader& r;
    bool gross;
    SInt16 i16() { return gross ? r.s16be() : r.s16le(); }
    SInt32 i32() { return gross ? r.s32be() : r.s32le(); }
};

}  // namespace

// Writes the numeric head in this machine's order. The sequence of writes is the stored layout,
// and Aktiondekodieren must read in the same sequence.
Aktionbytes Aktionkodieren(const Aktionrec& a) {
    pv::bytes::ByteWriter w;
    w.reserve(std::size_t(kAktionrecgroesse));
    Kopfschreiber k{w, kEigenegross};
    k.i16(a.Version);                          // 0
    k.i16(a.Art);                              // 2
    for (SInt16 v : a.Zahl) k.i16(v);          // 4
    for (Fixed v : a.Reell) k.i32(v);          // 16
    for (SInt16 v : a.Wahl) k.i16(v);          // 24
    for (SInt32 v : a.Ganz) k.i32(v);          // 48
    w.bytes(a.Bytebereich.data(), a.Bytebereich.size());  // 248
    w.zeros(4);                                // 2296: the link means nothing stored
    Aktionbytes bytes{};
    // Takes bytes.size() bytes from the writer, so the writes above must add up to at least that:
    // 248 + 2048 + 4 = 2300.
    std::copy_n(w.buffer().begin(), bytes.size(), bytes.begin());
    return bytes;
}

// Reads in this machine's order, so version 1 stored in the other order appears as 256. Fewer than
// two bytes give 0.
SInt16 Aktiongespeicherteversion(std::span<const UInt8> daten) {
    if (daten.size() < 2) return 0;
    pv::bytes::ByteReader r(daten);
    return Kopfleser{r, kEigenegross}.i16();
}

void Aktiondekodieren(std::span<const UInt8> daten, bool andereordnung, Aktionrec& a) {
    Aktionbytes bytes{};  // a shorter record is lengthened with zeros, a longer one cut
    std::copy_n(daten.begin(), std::min(daten.size(), bytes.size()), bytes.begin());
    pv::bytes::ByteReader r(bytes);
    // The flag is relative to this machine: true means the opposite order, whichever that is.
    Kopfleser k{r, andereordnung ? !kEigenegross : kEigenegross};
    a.Version = k.i16();
    a.Art = k.i16();
    for (SInt16& v : a.Zahl) v = k.i16();
    for (Fixed& v : a.Reell) v = k.i32();
    for (SInt16& v : a.Wahl) v = k.i16();
    for (SInt32& v : a.Ganz) v = k.i32();
    // Copied unchanged even when the head is in the other order.
    r.bytes(a.Bytebereich.data(), a.Bytebereich.size());
    // Any earlier link is lost, so decoding into a record that is already in the list would cut
    // off those behind it.
    a.Naechste = nullptr;
}

// ---- The current list

Aktionrec* Aktionnaechste(const Aktionrec* a) { return a ? a->Naechste : nullptr; }

// Sets the link alone: the list head is not touched and loops are not looked for.
void Aktionnaechstesetzen(Aktionrec* a, Aktionrec* naechste) {
    if (a) a->Naechste = naechste;
}

// The new record is not yet in the list; the caller appends it or releases it with
// Aktionfreigeben. Nil when memory runs out.
Aktionrec* Aktionausbytes(std::span<const UInt8> daten, bool andereordnung) {
    auto* a = new (std::nothrow) Aktionrec{};
    if (a) Aktiondekodieren(daten, andereordnung, *a);
    return a;
}

void Aktionanhaengen(Aktionrec* a) {
    if (!a) return;
    Aktionrec* last = nullptr;
    // One walk finds the last record and also notices when `a` is already in the list.
    for (Aktionrec* r = G_anfaktionhdl; r; r = r->Naechste) {
        if (r == a) return;  // already in the list: linking it again would make a loop
        last = r;
    }
    // Only this one record is appended; anything that hung on its link is not taken along.
    a->Naechste = nullptr;
    if (last)
        last->Naechste = a;
    else
        G_anfaktionhdl = a;
}

// Does not unlink. A record still in the list would leave a dangling pointer there; nil is
// accepted.
void Aktionfreigeben(Aktionrec* a) { delete a; }

void Aktionenloeschen() {
    Aktionrec* r = G_anfaktionhdl;
    // The head is cleared first, so the global never points at a deleted record.
    G_anfaktionhdl = nullptr;
    while (r) {
        // The link must be read before the record that holds it is deleted.
        Aktionrec* next = r->Naechste;
        delete r;
        r = next;
    }
}

SInt32 Aktionenanzahl() {
    SInt32 n = 0;
    // Counts by walking to the nil link, so a loop in the list would never end.
    for (Aktionrec* r = G_anfaktionhdl; r; r = r->Naechste) ++n;
    return n;
}

namespace {
bool g_aktionenutilInitialised = false;
}

void Aktionenutil_init() {
    if (g_aktionenutilInitialised) return;
    g_aktionenutilInitialised = true;
}
