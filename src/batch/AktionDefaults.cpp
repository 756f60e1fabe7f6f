// New action records with the defaults of their kind.
#include <array>
#include <string_view>

#include "batch/AktionLinks.h"
#include "batch/Aktionen.h"
#include "foundation/Aliases.h"
#include "platform/memory/MacMemory.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"

namespace {

enum class Slot : UInt8 { I16, I32, Fix, Byte, Colour, Text, Code };

// One default value of a kind: the slot at `offset` gets `number` (I16, I32,
// Byte), `real` (Fix), the grey level `number` in all three channels
// (Colour) or `text` (Text, Code).
struct Vorgabe {
    SInt16 art;
    Slot slot;
    SInt32 offset;
    SInt32 number = 0;
    double real = 0;
    std::string_view text = {};
};

constexpr SInt32 kWeiss = 65535;
constexpr SInt32 kSchwarz = 0;
constexpr SInt32 kMittelgrau = 32768;

constexpr Vorgabe I16(SInt16 art, SInt32 offset, SInt32 value) { return {art, Slot::I16, offset, value}; }
constexpr Vorgabe I32(SInt16 art, SInt32 offset, SInt32 value) { return {art, Slot::I32, offset, value}; }
constexpr Vorgabe Fix(SInt16 art, SInt32 offset, double value) { return {art, Slot::Fix, offset, 0, value}; }
constexpr Vorgabe Byte(SInt16 art, SInt32 offset, SInt32 value) { return {art, Slot::Byte, offset, value}; }
constexpr Vorgabe Grey(SInt16 art, SInt32 offset, SInt32 level) { return {art, Slot::Colour, offset, level}; }
constexpr Vorgabe Text(SInt16 art, std::string_view text) { return {art, Slot::Text, kAktiontext, 0, 0, text}; }
constexpr Vorgabe Code(SInt16 art, std::string_view code) { return {art, Slot::Code, kAktiontext, 0, 0, code}; }

// The defaults of a new record by kind; slots not named stay zero (black
// colours, empty texts, all-zero file specifications).
constexpr Vorgabe kVorgaben[] = {
    Grey(0, kAktionfarbe1, kSchwarz),
    I16(1, 14, 0), Fix(1, 16, 1.0), Fix(1, 20, 1.0), I32(1, 116, 1), I32(1, 208, 1), I32(1, 212, 1),
    Fix(2, 208, 72.0), Fix(2, 212, 72.0), I16(2, 34, 1),
    I16(3, 36, 2),
    I16(4, 38, 3), I16(4, 40, 1),
    Byte(9, 249, 1), Byte(9, 250, 1), Byte(9, 251, 1), Byte(9, 252, 1), Grey(9, kAktionfarbe1, kSchwarz),
    I32(10, 96, 640), I32(10, 100, 400), I32(10, 104, 1), I32(10, 208, 1),
    Fix(12, 124, 1.0),
    I32(14, 148, 1),
    Grey(15, kAktionfarbe1, kSchwarz), Byte(15, kAktionbyte2048, 60),
    I32(18, 208, 1), I32(18, 212, 32), I32(18, 216, 16), I32(18, 220, 1024), I32(18, 224, 16),
    I32(18, 228, 1024), I32(18, 244, 500),
    I32(19, 208, 640), I32(19, 212, 480), Grey(19, kAktionfarbe1, kSchwarz),
    I32(20, 96, 640), I32(20, 100, 400),
    I32(21, 208, 1),
    I32(23, 208, 0), Fix(23, 212, 1.0), I32(23, 216, 255), I32(23, 220, 0), I32(23, 224, 255),
    I32(24, 208, 127),
    I32(25, 208, 15),
    I32(31, 208, 0), I32(31, 212, 128), I32(31, 216, 0), I32(31, 220, 128),
    Text(33, "background.jpg"),
    Grey(34, kAktionfarbe1, kWeiss),
    Fix(37, 208, 6.0), Fix(37, 212, 50.0), Fix(37, 216, 0.0),
    I32(38, 208, 204800),
    Grey(40, kAktionfarbe1, kSchwarz), Grey(40, kAktionfarbe3, kMittelgrau), I32(40, 212, 18), Fix(40, 16, 0.01),
    Code(41, "PXVN"),
    Grey(42, kAktionfarbe1, kWeiss),
    I32(46, 208, 2048), I32(46, 212, 2048), I32(46, 216, 4), Grey(46, kAktionfarbe1, kWeiss),
    I32(47, 208, 0), Grey(47, kAktionfarbe1, kWeiss),
    I32(52, 208, 1),
    I32(53, 208, 10), Grey(53, kAktionfarbe1, kWeiss),
    I32(58, 208, 0), Grey(58, kAktionfarbe1, kWeiss),
    I32(59, 208, 20), Grey(59, kAktionfarbe1, kWeiss),
    I32(61, 208, 128),
    I32(64, 216, 800), I32(64, 220, 600),
    I32(66, 208, 240), I32(66, 212, 240), I32(66, 216, 240),
};

// Kind 64: the four corners (horizontal, vertical) at 224/228, 232/236,
// 240/244 and 248/252.
constexpr SInt32 kUnskewecken[4] = {224, 232, 240, 248};
constexpr SInt32 kUnskewvorgabe[4][2] = {{10, 10}, {190, 10}, {190, 190}, {0, 0}};

void Vorgabesetzen(Aktionrec a, const Vorgabe& v) {
    switch (v.slot) {
        case Slot::I16: Aktioni16setzen(a, v.offset, SInt16(v.number)); break;
        case Slot::I32: Aktioni32setzen(a, v.offset, v.number); break;
        case Slot::Fix: Aktionfixsetzen(a, v.offset, v.real); break;
        case Slot::Byte: Aktionbytesetzen(a, v.offset, UInt8(v.number)); break;
        case Slot::Colour: {
            const auto level = static_cast<unsigned short>(v.number);
            Aktionfarbesetzen(a, v.offset, RGBColor{level, level, level});
            break;
        }
        case Slot::Text: Aktiontextsetzen(a, Str255(v.text)); break;
        case Slot::Code:
            for (std::size_t i = 0; i < 4 && i < v.text.size(); ++i)
                Aktionbytesetzen(a, v.offset + SInt32(i), UInt8(v.text[i]));
            break;
    }
}

// The corners of the last unskew replace the defaults one by one: a corner
// is taken when either of its coordinates is not zero.
void Unskeweckensetzen(Aktionrec a) {
    const Parameterrec* p = G_origingParameterPtr;
    for (int i = 0; i < 4; ++i) {
        SInt32 h = kUnskewvorgabe[i][0];
        SInt32 v = kUnskewvorgabe[i][1];
        if (p && (p->Editlastunskew[2 * i] != 0 || p->Editlastunskew[2 * i + 1] != 0)) {
            h = p->Editlastunskew[2 * i];
            v = p->Editlastunskew[2 * i + 1];
        }
        Aktioni32setzen(a, kUnskewecken[i], h);
        Aktioni32setzen(a, kUnskewecken[i] + 4, v);
    }
}

// Kind 44: the remembered colour profile (the folder record's ICC profile
// alias) when it resolves; otherwise the file slot stays all zero.
void Profilsetzen(Aktionrec a) {
    if (!G_folderptr || !G_folderptr->Iccalias) return;
    FSSpec spec;
    if (pv::aliases::ResolveAliasHandle(G_folderptr->Iccalias, spec) == noErr) Aktionspecsetzen(a, spec);
}

}  // namespace

Aktionrec Aktionneu(SInt16 art) {
    if (art < 0 || art >= kAktionartanzahl) return nullptr;
    Aktionrec a = NewHandleClear(kAktionrecgroesse);
    if (!a) return nullptr;
    Aktioni16setzen(a, 0, SInt16(kAktionversion));
    Aktioni16setzen(a, 2, art);
    pv::batch::detail::ClearLinkSlot(a);
    for (const Vorgabe& v : kVorgaben)
        if (v.art == art) Vorgabesetzen(a, v);
    // Kind 26 names the first filter plug-in found. This system loads no
    // filter plug-ins, so the list is empty and the text stays empty.
    if (art == 44) Profilsetzen(a);
    if (art == 64) Unskeweckensetzen(a);
    return a;
}
