// Action records: field access and the current action list.
//
// The record is a Memory Manager handle of kAktionrecgroesse bytes; every
// field is read and written at its offset in this machine's byte order. An
// access that does not fit inside the handle reads zero and writes nothing,
// so a nil or short handle never leads outside its bytes.
//
// Links. A record's link slot at 2296 is four bytes, too small for a pointer
// of this machine. It holds a link number instead: a registry maps the
// number to the record that owns the slot and to the next record. A number
// whose registry entry belongs to another record (a byte copy of a linked
// record, a record read from a file or from the settings) names nothing, so
// copies never share or disturb a link; a record that is read or made new has
// the number 0 (nil) in its slot.
#include "batch/Aktionen.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "batch/AktionLinks.h"
#include "platform/memory/MacMemory.h"

Aktionrec G_anfaktionhdl = nullptr;

namespace pv::batch::detail {
namespace {

struct Link {
    Handle owner = nullptr;
    Handle next = nullptr;
};

struct Registry {
    std::unordered_map<UInt32, Link> links;
    UInt32 lastNumber = 0;
};

Registry& Links() {
    static Registry registry;
    return registry;
}

bool Fits(Aktionrec a, SInt32 offset, SInt32 length) {
    if (!a || !*a || offset < 0 || length < 0) return false;
    const Size size = GetHandleSize(a);
    return Size(offset) + Size(length) <= size;
}

UInt32 SlotNumber(Aktionrec a) {
    UInt32 number = 0;
    if (Fits(a, kAktionverweis, 4)) std::memcpy(&number, *a + kAktionverweis, 4);
    return number;
}

void SetSlotNumber(Aktionrec a, UInt32 number) {
    if (Fits(a, kAktionverweis, 4)) std::memcpy(*a + kAktionverweis, &number, 4);
}

UInt32 NewNumber(Registry& r) {
    do {
        ++r.lastNumber;
    } while (r.lastNumber == 0 || r.links.count(r.lastNumber));
    return r.lastNumber;
}

}  // namespace

void ForgetLink(Aktionrec a) {
    const UInt32 number = SlotNumber(a);
    if (number == 0) return;
    Registry& r = Links();
    const auto it = r.links.find(number);
    if (it != r.links.end() && it->second.owner == a) r.links.erase(it);
    SetSlotNumber(a, 0);
}

void ClearLinkSlot(Aktionrec a) { SetSlotNumber(a, 0); }

std::size_t LinkCount() { return Links().links.size(); }

}  // namespace pv::batch::detail

using pv::batch::detail::Fits;

// ---- Field access

SInt16 Aktioni16(Aktionrec a, SInt32 offset) {
    SInt16 value = 0;
    if (Fits(a, offset, 2)) std::memcpy(&value, *a + offset, 2);
    return value;
}

SInt32 Aktioni32(Aktionrec a, SInt32 offset) {
    SInt32 value = 0;
    if (Fits(a, offset, 4)) std::memcpy(&value, *a + offset, 4);
    return value;
}

double Aktionfix(Aktionrec a, SInt32 offset) { return double(Aktioni32(a, offset)) / 65536.0; }

UInt8 Aktionbyte(Aktionrec a, SInt32 offset) {
    return Fits(a, offset, 1) ? static_cast<UInt8>((*a)[offset]) : UInt8(0);
}

RGBColor Aktionfarbe(Aktionrec a, SInt32 offset) {
    RGBColor colour;
    if (!Fits(a, offset, 6)) return colour;
    UInt16 c[3];
    std::memcpy(c, *a + offset, 6);
    colour.red = c[0];
    colour.green = c[1];
    colour.blue = c[2];
    return colour;
}

Str255 Aktiontextholen(Aktionrec a) {
    Str255 text;
    if (!Fits(a, kAktiontext, kAktiontextgroesse)) return text;
    const auto* p = reinterpret_cast<const UInt8*>(*a + kAktiontext);
    text.assign(std::string_view(reinterpret_cast<const char*>(p + 1), p[0]));
    return text;
}

FSSpec Aktionspecholen(Aktionrec a) {
    FSSpec spec;
    if (!Fits(a, kAktiontext, kAktionspecgroesse)) return spec;
    const auto* p = reinterpret_cast<const UInt8*>(*a + kAktiontext);
    std::memcpy(&spec.vRefNum, p, 2);
    std::memcpy(&spec.parID, p + 2, 4);
    const UInt8 length = p[6] > 63 ? 63 : p[6];
    spec.name.assign(std::string_view(reinterpret_cast<const char*>(p + 7), length));
    return spec;
}

OSType Aktioncodeholen(Aktionrec a) {
    OSType code = 0;
    for (SInt32 i = 0; i < 4; ++i) code = (code << 8) | Aktionbyte(a, kAktiontext + i);
    return code;
}

void Aktioni16setzen(Aktionrec a, SInt32 offset, SInt16 wert) {
    if (Fits(a, offset, 2)) std::memcpy(*a + offset, &wert, 2);
}

void Aktioni32setzen(Aktionrec a, SInt32 offset, SInt32 wert) {
    if (Fits(a, offset, 4)) std::memcpy(*a + offset, &wert, 4);
}

void Aktionfixsetzen(Aktionrec a, SInt32 offset, double wert) {
    // Signed 16.16, rounded to the nearest step and held inside its range.
    double scaled = std::nearbyint(wert * 65536.0);
    if (std::isnan(scaled)) scaled = 0;
    if (scaled > 2147483647.0) scaled = 2147483647.0;
    if (scaled < -2147483648.0) scaled = -2147483648.0;
    Aktioni32setzen(a, offset, static_cast<SInt32>(scaled));
}

void Aktionbytesetzen(Aktionrec a, SInt32 offset, UInt8 wert) {
    if (Fits(a, offset, 1)) (*a)[offset] = static_cast<char>(wert);
}

void Aktionfarbesetzen(Aktionrec a, SInt32 offset, const RGBColor& farbe) {
    if (!Fits(a, offset, 6)) return;
    const UInt16 c[3] = {farbe.red, farbe.green, farbe.blue};
    std::memcpy(*a + offset, c, 6);
}

void Aktiontextsetzen(Aktionrec a, const Str255& text) {
    if (!Fits(a, kAktiontext, kAktiontextgroesse)) return;
    // The whole slot is written, so no bytes of a longer earlier text stay.
    std::memset(*a + kAktiontext, 0, kAktiontextgroesse);
    std::memcpy(*a + kAktiontext, text.data, std::size_t(text.length()) + 1);
}

void Aktionspecsetzen(Aktionrec a, const FSSpec& spec) {
    if (!Fits(a, kAktiontext, kAktionspecgroesse)) return;
    auto* p = reinterpret_cast<UInt8*>(*a + kAktiontext);
    std::memset(p, 0, kAktionspecgroesse);
    std::memcpy(p, &spec.vRefNum, 2);
    std::memcpy(p + 2, &spec.parID, 4);
    const int length = spec.name.length() > 63 ? 63 : spec.name.length();
    p[6] = UInt8(length);
    std::memcpy(p + 7, spec.name.data + 1, std::size_t(length));
}

void Aktioncodesetzen(Aktionrec a, OSType code) {
    for (SInt32 i = 0; i < 4; ++i) Aktionbytesetzen(a, kAktiontext + i, UInt8(code >> (24 - 8 * i)));
}

SInt16 Aktionart(Aktionrec a) { return Aktioni16(a, 2); }

// ---- Links

Aktionrec Aktionnaechste(Aktionrec a) {
    const UInt32 number = pv::batch::detail::SlotNumber(a);
    if (number == 0) return nullptr;
    const auto& links = pv::batch::detail::Links().links;
    const auto it = links.find(number);
    if (it == links.end() || it->second.owner != a) return nullptr;
    return it->second.next;
}

void Aktionnaechstesetzen(Aktionrec a, Aktionrec naechste) {
    using namespace pv::batch::detail;
    if (!Fits(a, kAktionverweis, 4)) return;
    Registry& r = Links();
    const UInt32 number = SlotNumber(a);
    if (number != 0) {
        const auto it = r.links.find(number);
        if (it != r.links.end() && it->second.owner == a) {
            if (naechste) {
                it->second.next = naechste;
                return;
            }
            r.links.erase(it);
        }
    }
    if (!naechste) {
        SetSlotNumber(a, 0);
        return;
    }
    const UInt32 fresh = NewNumber(r);
    r.links[fresh] = Link{a, naechste};
    SetSlotNumber(a, fresh);
}

// ---- The current list

void Aktionanhaengen(Aktionrec a) {
    if (!a) return;
    Aktionrec last = nullptr;
    for (Aktionrec r = G_anfaktionhdl; r; r = Aktionnaechste(r)) {
        if (r == a) return;  // already in the list: linking it again would make a loop
        last = r;
    }
    Aktionnaechstesetzen(a, nullptr);
    if (last)
        Aktionnaechstesetzen(last, a);
    else
        G_anfaktionhdl = a;
}

void Aktionfreigeben(Aktionrec a) {
    if (!a) return;
    pv::batch::detail::ForgetLink(a);
    DisposeHandle(a);
}

void Aktionenloeschen() {
    Aktionrec r = G_anfaktionhdl;
    G_anfaktionhdl = nullptr;
    while (r) {
        Aktionrec next = Aktionnaechste(r);
        Aktionfreigeben(r);
        r = next;
    }
}

SInt32 Aktionenanzahl() {
    SInt32 n = 0;
    for (Aktionrec r = G_anfaktionhdl; r; r = Aktionnaechste(r)) ++n;
    return n;
}

namespace {
bool g_aktionenutilInitialised = false;
}

void Aktionenutil_init() {
    if (g_aktionenutilInitialised) return;
    g_aktionenutilInitialised = true;
}
