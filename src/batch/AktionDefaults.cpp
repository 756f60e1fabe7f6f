// New action records with the defaults of their kind.
#include <new>

#include "records/Aktionen.h"
#include "foundation/Aliases.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"

namespace {

constexpr RGBColor kAktionDefaultsWeiss{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kAktionDefaultsSchwarz{0, 0, 0};
constexpr RGBColor kMittelgrau{0x8000, 0x8000, 0x8000};

// The defaults of a new record by kind; fields not named stay zero (black
// colours, empty texts, all-zero FSSpecs). Index i of Zahl is
// the stored offset 4 + 2i, of Reell 16 + 4i, of Wahl 24 + 2i, of Ganz
// 48 + 4i.
void Vorgabensetzen(Aktionrec& a) {
    switch (a.Art) {
        case 0: a.Farbe1setzen(kAktionDefaultsSchwarz); break;
        case 1:  // scale: factors 1.0, proportions from the width, method 1, dithering
            a.Zahl[5] = 0;
            a.Reell = {Realalsfix(1.0), Realalsfix(1.0)};
            a.Ganz[17] = 1, a.Ganz[40] = 1, a.Ganz[41] = 1;
            break;
        case 2:  // resolution 72 by 72, resampled
            a.Ganz[40] = Realalsfix(72.0), a.Ganz[41] = Realalsfix(72.0);
            a.Wahl[5] = 1;
            break;
        case 3: a.Wahl[6] = 2; break;  // 8-bit grey
        case 4: a.Wahl[7] = 3, a.Wahl[8] = 1; break;  // 8 bits, system palette
        case 9:  // trim every side
            for (int seite = 1; seite <= 4; ++seite) a.Einzelbytesetzen(seite, 1);
            a.Farbe1setzen(kAktionDefaultsSchwarz);
            break;
        case 10: a.Ganz[12] = 640, a.Ganz[13] = 400, a.Ganz[14] = 1, a.Ganz[40] = 1; break;
        case 12: a.Ganz[19] = Realalsfix(1.0); break;
        case 14: a.Ganz[25] = 1; break;  // the centre coefficient
        case 15: a.Farbe1setzen(kAktionDefaultsSchwarz), a.Bytewertsetzen(60); break;
        case 18:  // condition
            a.Ganz[40] = 1, a.Ganz[41] = 32, a.Ganz[42] = 16, a.Ganz[43] = 1024, a.Ganz[44] = 16;
            a.Ganz[45] = 1024, a.Ganz[49] = 500;
            break;
        case 19: a.Ganz[40] = 640, a.Ganz[41] = 480, a.Farbe1setzen(kAktionDefaultsSchwarz); break;
        case 20: a.Ganz[12] = 640, a.Ganz[13] = 400; break;
        case 21: a.Ganz[40] = 1; break;
        case 23:
            a.Ganz[40] = 0, a.Ganz[41] = Realalsfix(1.0), a.Ganz[42] = 255, a.Ganz[43] = 0, a.Ganz[44] = 255;
            break;
        case 24: a.Ganz[40] = 127; break;
        case 25: a.Ganz[40] = 15; break;
        case 31: a.Ganz[40] = 0, a.Ganz[41] = 128, a.Ganz[42] = 0, a.Ganz[43] = 128; break;
        case 33: a.Textsetzen(Str255("background.jpg")); break;
        case 34: a.Farbe1setzen(kAktionDefaultsWeiss); break;
        case 37: a.Ganz[40] = Realalsfix(6.0), a.Ganz[41] = Realalsfix(50.0), a.Ganz[42] = Realalsfix(0.0); break;
        case 38: a.Ganz[40] = 204800; break;
        case 40:  // draw a text
            a.Farbe1setzen(kAktionDefaultsSchwarz), a.Farbe3setzen(kMittelgrau);
            a.Ganz[41] = 18;
            a.Reell[0] = Realalsfix(0.01);
            break;
        case 41: a.Codesetzen(FourCC("PXVN")); break;
        case 42: a.Farbe1setzen(kAktionDefaultsWeiss); break;
        case 46: a.Ganz[40] = 2048, a.Ganz[41] = 2048, a.Ganz[42] = 4, a.Farbe1setzen(kAktionDefaultsWeiss); break;
        case 47: a.Ganz[40] = 0, a.Farbe1setzen(kAktionDefaultsWeiss); break;
        case 52: a.Ganz[40] = 1; break;
        case 53: a.Ganz[40] = 10, a.Farbe1setzen(kAktionDefaultsWeiss); break;
        case 58: a.Ganz[40] = 0, a.Farbe1setzen(kAktionDefaultsWeiss); break;
        case 59: a.Ganz[40] = 20, a.Farbe1setzen(kAktionDefaultsWeiss); break;
        case 61: a.Ganz[40] = 128; break;
        case 64: a.Ganz[42] = 800, a.Ganz[43] = 600; break;
        case 66: a.Ganz[40] = 240, a.Ganz[41] = 240, a.Ganz[42] = 240; break;
        default: break;
    }
}

// Kind 64: the corners (horizontal, vertical) of a new record.
constexpr SInt32 kUnskewvorgabe[4][2] = {{10, 10}, {190, 10}, {190, 190}, {0, 0}};

// The corners of the last unskew replace the defaults one by one: a corner
// is taken when either of its coordinates is not zero.
void Unskeweckensetzen(Aktionrec& a) {
    const Parameterrec* p = G_origingParameterPtr;
    for (int i = 0; i < 4; ++i) {
        SInt32 h = kUnskewvorgabe[i][0];
        SInt32 v = kUnskewvorgabe[i][1];
        if (p && (p->Editlastunskew[2 * i] != 0 || p->Editlastunskew[2 * i + 1] != 0)) {
            h = p->Editlastunskew[2 * i];
            v = p->Editlastunskew[2 * i + 1];
        }
        a.Unskeweckesetzen(i, 0, h);
        a.Unskeweckesetzen(i, 1, v);
    }
}

// Kind 44: the remembered colour profile (the folder record's ICC profile
// alias) when it resolves; otherwise the file slot stays all zero.
void Profilsetzen(Aktionrec& a) {
    if (!G_folderptr || !G_folderptr->Iccalias) return;
    FSSpec spec;
    if (pv::aliases::ResolveAliasHandle(G_folderptr->Iccalias, spec) == noErr) a.Dateisetzen(spec);
}

}  // namespace

Aktionrec* Aktionneu(SInt16 art) {
    if (art < 0 || art >= kAktionartanzahl) return nullptr;
    auto* neu = new (std::nothrow) Aktionrec{};
    if (!neu) return nullptr;
    Aktionrec& a = *neu;
    a.Version = SInt16(kAktionversion);
    a.Art = art;
    Vorgabensetzen(a);
    // Kind 26 names the first filter plug-in found. This system loads no
    // filter plug-ins, so the list is empty and the text stays empty.
    if (art == 44) Profilsetzen(a);
    if (art == 64) Unskeweckensetzen(a);
    return neu;
}
