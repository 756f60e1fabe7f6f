/*
 * Keeps video effects as atom lists in handles, lets the user pick one in a modal dialog, and
 * renders them on 32-bit GWorlds. The choosers build a new description and copy it into the
 * caller's handle on OK. Rendering reads type and parameters back from the atoms, copies the
 * pixels into plain byte buffers, computes there and copies the result into the target.
 * Transitions reduce to one fraction per frame: a wipe compares it with a per-pixel threshold, and
 * other types blend by it. Playing a transition renders frame after frame into an offscreen buffer
 * and copies each to the window.
 */
#include "effects/VideoEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bridges/PrvControls.h"
#include "bridges/PrvGWorld.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NameMenu.h"
#include "formats/core/Pixmaputil.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"

// PrvDefaultTransitionEffect draws from this table by index, so the order is free. The size is
// fixed by kSmptecodeanzahl: with too few entries the rest would be filled with 0, a code that
// Wischform draws as its fallback circle.
const SInt16 kSmptecodes[kSmptecodeanzahl] = {
    1,   2,   3,   4,   5,   6,   7,   8,   21,  22,  23,  24,  25,  26,  41,  42,  43,  44,  45,  46,
    47,  48,  61,  62,  63,  64,  65,  66,  67,  68,  71,  72,  73,  74,  101, 102, 103, 104, 105, 106,
    107, 108, 109, 110, 111, 112, 113, 114, 119, 120, 121, 122, 123, 124, 125, 127, 128, 129, 130, 131,
    201, 202, 203, 204, 205, 206, 207, 211, 212, 213, 214, 221, 222, 223, 224, 225, 226, 227, 228, 231,
    232, 233, 234, 235, 236, 241, 242, 243, 244, 245, 246, 251, 252, 253, 254, 261, 262, 263, 264, 301,
    302, 303, 304, 305, 306, 310, 311, 312, 313, 314, 315, 316, 317, 320, 321, 322, 323, 324, 325, 326,
    327, 328, 329, 340, 341, 342, 343, 344, 345, 350, 351, 352, 353, 409, 501, 502, 503, 504};

namespace {

constexpr OSType kAtomwas = 0x77686174;     // 'what'
constexpr OSType kAtommenge = 0x616D6E74;   // 'amnt'
constexpr OSType kAtomwischer = 0x77704944; // 'wpID'
constexpr OSType kAtomquelle = 0x73726320;  // 'src '
constexpr OSType kQuelleA = 0x73726341;     // 'srcA'
constexpr OSType kQuelleB = 0x73726342;     // 'srcB'
// Stands for the amount when a description has no 'amnt' atom, both in the dialog and when
// rendering.
constexpr SInt32 kStandardmenge = 50;

constexpr SInt16 kEffektdialog = 31001;
constexpr SInt16 kEffektmenue = 31001;
constexpr SInt16 kEffektok = 1;
constexpr SInt16 kEffektabbrechen = 2;
constexpr SInt16 kEffektpopup = 3;
constexpr SInt16 kEffektmengetext = 5;

// Atoms are read and written byte by byte, so a description has the same big-endian layout
// whatever the byte order of the machine.
UInt32 Lesen32(const UInt8* p) { return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3]; }
void Schreiben32(UInt8* p, UInt32 v) {
    p[0] = UInt8(v >> 24);
    p[1] = UInt8(v >> 16);
    p[2] = UInt8(v >> 8);
    p[3] = UInt8(v);
}

// The offset of the atom in the description, or -1.
SInt32 Atomsuchen(Handle h, OSType typ, SInt32 index) {
    if (!h || !*h) return -1;
    const SInt32 laenge = SInt32(GetHandleSize(h));
    const UInt8* p = reinterpret_cast<const UInt8*>(*h);
    // Steps from atom to atom by the stored size. With a 16-byte 'what' atom first, the next
    // header is read at offset 16; fewer than 12 bytes left at the end cannot hold a header and
    // end the search.
    for (SInt32 o = 0; o + 12 <= laenge;) {
        const UInt32 groesse = Lesen32(p + o);
        // A size below 12 would let the walk stand still or land inside a header, and one beyond
        // the rest would lead past the block. Either ends the search, so atoms behind a damaged
        // one count as absent.
        if (groesse < 12 || groesse > UInt32(laenge - o)) return -1;
        if (Lesen32(p + o + 4) == typ && SInt32(Lesen32(p + o + 8)) == index) return o;
        o += SInt32(groesse);
    }
    return -1;
}

// The caller owns the copy and disposes it. A nil handle gives an empty description, not a
// failure, which PrvApplySingleEffect later turns down because it has no 'what' atom.
Handle VideoEffectsKopie(Handle h) {
    const Size n = h ? GetHandleSize(h) : 0;
    Handle k = NewHandle(n);
    if (k && n > 0) std::memcpy(*k, *h, std::size_t(n));
    return k;
}

struct Effekt {
    OSType typ;
    SInt32 code;  // the wipe code of 'smpt'
    const char* name;
};
// The order is that of the popup, and PrvApplySingleEffect accepts just these types. A new entry
// also needs a branch in Einzeleffekt, or the picture comes out unchanged.
const Effekt kEinzeleffekte[] = {{kEffektweichzeichnen, 0, "Blur"},
                                 {kEffektschaerfen, 0, "Sharpen"},
                                 {kEffektrelief, 0, "Emboss"},
                                 {kEffektkanten, 0, "Edge Detection"},
                                 {kEffektfarbton, 0, "Colour Tint"}};
// For 'smpt' entries the code tells them apart, so Waehlen compares it as well as the type. Each
// code is drawn by Wischform.
const Effekt kUebergaenge[] = {{kEffektueberblenden, 0, "Cross Dissolve"}, {kEffektsmpte, 1, "Wipe Left to Right"},
                               {kEffektsmpte, 2, "Wipe Top to Bottom"},    {kEffektsmpte, 21, "Barn Door"},
                               {kEffektsmpte, 41, "Diagonal Wipe"},        {kEffektsmpte, 101, "Box Iris"},
                               {kEffektsmpte, 102, "Diamond Iris"},        {kEffektsmpte, 201, "Clock Wipe"},
                               {kEffektsmpte, 409, "Circle Iris"}};

// ---- Pixels: rows of 32-bit pixels copied out and back.
struct Pixelbild {
    SInt32 w = 0, h = 0;
    std::vector<UInt8> b;  // 4 bytes per pixel
    // Coordinates outside the picture are moved to the nearest edge pixel, so filters can read
    // neighbours without checks of their own. Needs w and h of at least 1, which Holen ensures.
    UInt8* at(SInt32 x, SInt32 y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return &b[(std::size_t(y) * w + x) * 4];
    }
};

bool Holen(GWorldPtr gw, Pixelbild& p) {
    if (!gw || PrvGetPixelDepth(gw) != 32) return false;
    PrvGetGWorldSize(gw, &p.w, &p.h);
    if (p.w <= 0 || p.h <= 0) return false;
    p.b.resize(std::size_t(p.w) * std::size_t(p.h) * 4);
    // The lock spans the copying because row addresses are taken from the GWorld. Rows are copied
    // one by one, since a GWorld row may be longer than w * 4 bytes while the buffer is packed.
    pv::bridges::GWorldLock s(gw);
    for (SInt32 y = 0; y < p.h; ++y) std::memcpy(&p.b[std::size_t(y) * p.w * 4], Zeilenanfang(gw, y), std::size_t(p.w) * 4);
    return true;
}

// The buffer must have the size of the GWorld or less; the callers pass one that Holen filled from
// the same target.
void Zurueck(const Pixelbild& p, GWorldPtr gw) {
    pv::bridges::GWorldLock s(gw);
    for (SInt32 y = 0; y < p.h; ++y) std::memcpy(Zeilenanfang(gw, y), &p.b[std::size_t(y) * p.w * 4], std::size_t(p.w) * 4);
}

// Rounds to nearest and limits to 0 to 255, as sharpening, embossing and edge sums can leave the
// byte range: 300 becomes 255 and -20 becomes 0.
UInt8 Kanal(double v) { return UInt8(std::clamp(std::lround(v), 0L, 255L)); }

// Averages a square of 2r + 1 pixels a side in two passes, first along rows, then along columns,
// which needs far fewer reads than summing the square. With r = 1 the neighbours 10, 10 and 40
// give 60 / 3 = 20. Byte 0 of each pixel is left as it was.
Pixelbild Kastenweich(Pixelbild q, SInt32 r) {
    for (int durchgang = 0; durchgang < 2; ++durchgang) {
        // Results go to a second picture, because the next pixels still need the unblurred values
        // of this pass.
        Pixelbild z = q;
        for (SInt32 y = 0; y < q.h; ++y)
            for (SInt32 x = 0; x < q.w; ++x)
                for (int c = 1; c < 4; ++c) {
                    SInt32 s = 0;
                    for (SInt32 i = -r; i <= r; ++i) s += durchgang == 0 ? q.at(x + i, y)[c] : q.at(x, y + i)[c];
                    z.at(x, y)[c] = Kanal(double(s) / (2 * r + 1));
                }
        q = std::move(z);
    }
    return q;
}

void Einzeleffekt(OSType typ, SInt32 menge, Pixelbild& p) {
    const double m = std::clamp(menge, 0, 100);
    // The effects read neighbours from this copy while p is overwritten; reading from p would mix
    // in finished pixels.
    Pixelbild q = p;
    if (typ == kEffektweichzeichnen) {
        // The radius grows in whole steps: amount 0 gives 1, 50 gives 3 and 100 gives 5, so even
        // amount 0 blurs a little.
        p = Kastenweich(q, 1 + SInt32(m / 25));
        return;
    }
    if (typ == kEffektschaerfen) {
        Pixelbild w = Kastenweich(q, 1);
        for (SInt32 y = 0; y < p.h; ++y)
            for (SInt32 x = 0; x < p.w; ++x)
                for (int c = 1; c < 4; ++c) {
                    const double v = q.at(x, y)[c];
                    // Adds the difference from the blurred picture, scaled by m / 25. At amount
                    // 50, a value of 100 with a blurred value of 90 becomes 100 + 10 * 2 = 120;
                    // amount 0 changes nothing.
                    p.at(x, y)[c] = Kanal(v + (v - w.at(x, y)[c]) * (m / 25));
                }
        return;
    }
    for (SInt32 y = 0; y < p.h; ++y)
        for (SInt32 x = 0; x < p.w; ++x) {
            UInt8* z = p.at(x, y);
            if (typ == kEffektrelief) {
                // Takes the difference between the lower right and upper left neighbours around a
                // middle grey, so flat areas become 128. Amount 50 doubles the difference.
                for (int c = 1; c < 4; ++c)
                    z[c] = Kanal(128 + (double(q.at(x + 1, y + 1)[c]) - q.at(x - 1, y - 1)[c]) * (1 + m / 50));
            } else if (typ == kEffektkanten) {
                for (int c = 1; c < 4; ++c) {
                    const auto v = [&](SInt32 dx, SInt32 dy) { return double(q.at(x + dx, y + dy)[c]); };
                    // The Sobel gradients across and down. Flat areas give 0 and turn black; the
                    // length of the gradient is scaled by 0.5 at amount 0 and by 1.5 at amount
                    // 100.
                    const double gx = v(1, -1) + 2 * v(1, 0) + v(1, 1) - v(-1, -1) - 2 * v(-1, 0) - v(-1, 1);
                    const double gy = v(-1, 1) + 2 * v(0, 1) + v(1, 1) - v(-1, -1) - 2 * v(0, -1) - v(1, -1);
                    z[c] = Kanal(std::sqrt(gx * gx + gy * gy) * (0.5 + m / 100));
                }
            } else if (typ == kEffektfarbton) {
                const UInt8* s = q.at(x, y);
                // Brightness from bytes 1 to 3 as red, green and blue; the weights add up to 1. It
                // is coloured by ton and mixed in by the amount, so at 100 white becomes 255, 200,
                // 140.
                const double l = 0.299 * s[1] + 0.587 * s[2] + 0.114 * s[3];
                const double ton[3] = {255, 200, 140};
                for (int c = 1; c < 4; ++c) z[c] = Kanal(s[c] + (l * ton[c - 1] / 255 - s[c]) * (m / 100));
            }
        }
}

// Where the wipe of the code has reached at pixel (x, y): from 0 (first) to
// below 1 (last).
double Wischform(SInt32 code, SInt32 x, SInt32 y, SInt32 w, SInt32 h) {
    // Measured at pixel centres. In a picture 4 pixels wide, code 1 gives 0.125, 0.375, 0.625 and
    // 0.875, so at half time the two left columns show the second picture.
    const double u = (x + 0.5) / w, v = (y + 0.5) / h;
    // Distance from the centre lines, 0 at the middle and nearly 1 at the edges; shapes built on
    // it open from the middle, or close in when subtracted from 1.
    const double du = std::abs(u - 0.5) * 2, dv = std::abs(v - 0.5) * 2;
    double s = 0;
    switch (code) {
        case 1: s = u; break;
        case 2: s = v; break;
        // Codes 3 to 6 grow a rectangle out of one corner: top right, bottom right, bottom left,
        // top left. The larger of the two distances decides, so both sides advance together.
        case 3: s = std::max(1 - u, v); break;
        case 4: s = std::max(1 - u, 1 - v); break;
        case 5: s = std::max(u, 1 - v); break;
        case 6: s = std::max(u, v); break;
        case 7: s = 1 - u; break;
        case 8: s = 1 - v; break;
        default:
            if (code >= 21 && code <= 26) {
                s = code == 21 ? du : code == 22 ? dv : code == 23 ? 1 - du : code == 24 ? 1 - dv
                  : code == 25 ? std::abs(u - v) : std::abs(u + v - 1);
            } else if (code >= 41 && code <= 48) {
                // Diagonal fronts starting at the top left, top right, bottom right and bottom
                // left for 41 to 44; 45 to 48 run the same four backwards.
                const double d[4] = {(u + v) / 2, (1 - u + v) / 2, (2 - u - v) / 2, (u + 1 - v) / 2};
                s = code <= 44 ? d[code - 41] : 1 - d[code - 45];
            } else if (code >= 61 && code <= 74) {
                // Odd codes come from the top and even ones from the bottom; the part from du lets
                // the middle column run ahead as a wedge.
                s = (code % 2 ? v : 1 - v) * 0.5 + du * 0.5;
            } else if (code == 101) {
                s = std::max(du, dv);
            } else if (code == 102) {
                s = (du + dv) / 2;
            } else if (code >= 201 && code <= 264) {
                const double a = std::atan2(u - 0.5, 0.5 - v);  // 0 at twelve o'clock, clockwise
                // atan2 gives negative angles for the left half, so a full turn is added there:
                // nine o'clock becomes 0.75 instead of -0.25.
                s = (a < 0 ? a + 2 * M_PI : a) / (2 * M_PI);
            } else if (code >= 301 && code <= 353) {
                // Blocks of 8 pixels in a fixed scattered order.
                const UInt32 k = UInt32(x / 8) * 73856093u ^ UInt32(y / 8) * 19349663u ^ UInt32(code) * 83492791u;
                s = double(k % 1000) / 1000.0;
            } else {
                // Codes without a shape above, 409 among them, open as a circle from the centre;
                // dividing by the root of 2 lets the corners come last.
                s = std::sqrt(du * du + dv * dv) / std::sqrt(2.0);
            }
    }
    // Staying below 1 matters for the last frame: the test is "less than f", so with f = 1 every
    // pixel shows the second picture, and with f = 0 none does.
    return std::clamp(s, 0.0, 0.999999);
}

// Builds a description: 'what' and, when given, 'wpID' and 'amnt'.
Handle Neuebeschreibung(OSType typ, SInt32 code, SInt32 menge) {
    Handle h = NewHandle(0);
    if (!h) return nullptr;
    UInt8 d[4];
    Schreiben32(d, typ);
    OSErr e = Effektatomsetzen(h, kAtomwas, 1, d, 4);
    if (e == noErr && typ == kEffektsmpte) {
        Schreiben32(d, UInt32(code));
        e = Effektatomsetzen(h, kAtomwischer, 1, d, 4);
    }
    if (e == noErr && menge >= 0) {
        Schreiben32(d, UInt32(menge));
        e = Effektatomsetzen(h, kAtommenge, 1, d, 4);
    }
    if (e != noErr) {
        DisposeHandle(h);
        return nullptr;
    }
    return h;
}

// Gives 0 when there is no readable 'what' atom, which matches no entry of the lists.
OSType Typ(Handle h) {
    UInt8 d[4];
    return Effektatomlesen(h, kAtomwas, 1, d, 4) ? Lesen32(d) : 0;
}
SInt32 Wert(Handle h, OSType atom, SInt32 standard) {
    UInt8 d[4];
    return Effektatomlesen(h, atom, 1, d, 4) ? SInt32(Lesen32(d)) : standard;
}

// The chooser over the list; true and the description on OK.
bool Waehlen(const Effekt* liste, std::size_t anzahl, bool mitmenge, Handle aktuell, Handle& neu) {
    std::vector<const char*> namen;
    for (std::size_t i = 0; i < anzahl; ++i) namen.push_back(liste[i].name);
    // The menu object is made before the dialog and lives until this function returns, so it
    // outlasts the popup that shows it.
    const Namenmenue menue(kEffektmenue, "Effect", namen);
    if (!menue) return false;
    SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(kEffektdialog, position);
    if (!d) return false;
    SetWTitle(GetDialogWindow(d), Str255(mitmenge ? "Video Effect" : "Transition"));
    // The maximum is set before the value, so that the last entries of the list can be
    // preselected.
    if (ControlRef c = DialogControlHandleHolen(d, kEffektpopup)) SetControl32BitMaximum(c, SInt32(anzahl));
    SInt16 wahl = 1;
    const OSType typ = Typ(aktuell);
    const SInt32 code = Wert(aktuell, kAtomwischer, 0);
    // Finds the entry of the current description, counted from 1: a 'smpt' effect with code 21
    // selects entry 4 of the transitions. Without a match entry 1 stays selected.
    for (std::size_t i = 0; i < anzahl; ++i)
        if (liste[i].typ == typ && (typ != kEffektsmpte || liste[i].code == code)) wahl = SInt16(i + 1);
    Popcontrolwertsetzen(d, kEffektpopup, wahl);
    Integersetzen(d, kEffektmengetext, Wert(aktuell, kAtommenge, kStandardmenge));
    if (!mitmenge) Controlflagsetzen(d, kEffektmengetext, false);
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
    } while (item != kEffektok && item != kEffektabbrechen);
    // Both values are read while the dialog still exists. The clamp keeps the list index below
    // valid whatever the popup reports.
    wahl = std::clamp<SInt16>(Popupcontrolwertholen(d, kEffektpopup), 1, SInt16(anzahl));
    const SInt32 menge = std::clamp<SInt32>(Integerholen(d, kEffektmengetext), 0, 100);
    ModalLoeschen(d, position);
    if (item != kEffektok) return false;
    const Effekt& e = liste[std::size_t(wahl - 1)];
    // True means OK was pressed, even if no description could be made; neu is then nil and
    // Speichern reports the failure.
    neu = Neuebeschreibung(e.typ, e.code, mitmenge ? menge : -1);
    return true;
}

// Stores the chosen description into the caller's variable (made when nil).
bool Speichern(Handle& variable, Handle neu) {
    if (!neu) return false;
    if (!variable) variable = NewHandle(0);
    if (!variable) return false;
    // The contents are copied into the caller's existing handle, so other holders of that handle
    // see the new choice. neu remains the property of the caller, who disposes it.
    SetHandleSize(variable, GetHandleSize(neu));
    if (GetHandleSize(variable) != GetHandleSize(neu)) return false;
    if (GetHandleSize(neu) > 0) std::memcpy(*variable, *neu, std::size_t(GetHandleSize(neu)));
    return true;
}

}  // namespace

bool Effektatomlesen(Handle effekt, OSType typ, SInt32 index, void* daten, SInt32 laenge) {
    const SInt32 o = Atomsuchen(effekt, typ, index);
    if (o < 0) return false;
    const UInt8* p = reinterpret_cast<const UInt8*>(*effekt) + o;
    const SInt32 vorhanden = SInt32(Lesen32(p)) - 12;
    // An atom with less data than asked for counts as absent and leaves daten untouched; a longer
    // one gives its first laenge bytes.
    if (vorhanden < laenge) return false;
    std::memcpy(daten, p + 12, std::size_t(laenge));
    return true;
}

OSErr Effektatomsetzen(Handle effekt, OSType typ, SInt32 index, const void* daten, SInt32 laenge) {
    if (!effekt || laenge < 0) return paramErr;
    const SInt32 alt = Atomsuchen(effekt, typ, index);
    // The other atoms are saved here before the resize, which may move the block and make p stale.
    // For the same reason daten must not point into this handle's block.
    std::vector<UInt8> rest;
    const UInt8* p = *effekt ? reinterpret_cast<const UInt8*>(*effekt) : nullptr;
    const SInt32 gesamt = SInt32(GetHandleSize(effekt));
    if (alt >= 0) {
        // Cuts the old atom out. The new one is appended at the end, so a replaced atom changes
        // its place in the list but cannot appear twice.
        const SInt32 ende = alt + SInt32(Lesen32(p + alt));
        rest.assign(p, p + alt);
        rest.insert(rest.end(), p + ende, p + gesamt);
    } else if (p) {
        rest.assign(p, p + gesamt);
    }
    const std::size_t neu = rest.size() + 12 + std::size_t(laenge);
    SetHandleSize(effekt, Size(neu));
    // The size is checked before anything is written, as SetHandleSize itself returns no result
    // and a short block would be overrun.
    if (std::size_t(GetHandleSize(effekt)) != neu) return memFullErr;
    UInt8* z = reinterpret_cast<UInt8*>(*effekt);
    if (!rest.empty()) std::memcpy(z, rest.data(), rest.size());
    z += rest.size();
    Schreiben32(z, UInt32(12 + laenge));
    Schreiben32(z + 4, typ);
    Schreiben32(z + 8, UInt32(index));
    if (laenge > 0) std::memcpy(z + 12, daten, std::size_t(laenge));
    return noErr;
}

SInt16 PrvChooseSingleEffect(Handle& effekt, Handle) {
    Handle neu = nullptr;
    // The choice arrives in a handle of its own, so a cancelled dialog leaves effekt as it was.
    if (!Waehlen(kEinzeleffekte, std::size(kEinzeleffekte), true, effekt, neu)) return neu ? 1 : -128;
    const bool ok = Speichern(effekt, neu);
    DisposeHandle(neu);
    return ok ? 0 : 1;
}

void PrvChooseTransitionEffect(Handle& effekt) {
    Handle neu = nullptr;
    if (!Waehlen(kUebergaenge, std::size(kUebergaenge), false, effekt, neu)) return;
    Speichern(effekt, neu);
    DisposeHandle(neu);
}

SInt16 PrvApplySingleEffect(GWorldPtr quelle, GWorldPtr ziel, Handle effekt) {
    Handle kopie = VideoEffectsKopie(effekt);
    if (!kopie) return memFullErr;
    UInt8 d[4];
    Schreiben32(d, kQuelleA);
    // The source atom goes into the copy, so the caller's description is not changed by rendering.
    const OSErr e = Effektatomsetzen(kopie, kAtomquelle, 1, d, 4);
    const OSType typ = Typ(kopie);
    const SInt32 menge = Wert(kopie, kAtommenge, kStandardmenge);
    DisposeHandle(kopie);
    if (e != noErr) return e;
    const bool bekannt = std::any_of(std::begin(kEinzeleffekte), std::end(kEinzeleffekte),
                                     [typ](const Effekt& x) { return x.typ == typ; });
    Pixelbild p, z;
    // Transition types are turned down here too, as they are not in kEinzeleffekte. The target is
    // read in full as well, so that its pixels outside the source area can be written back
    // unchanged.
    if (!bekannt || !Holen(quelle, p) || !Holen(ziel, z) || z.w < p.w || z.h < p.h) return paramErr;
    Einzeleffekt(typ, menge, p);
    // Into the top-left of the target, at the source's size.
    for (SInt32 y = 0; y < p.h; ++y)
        std::memcpy(&z.b[std::size_t(y) * z.w * 4], &p.b[std::size_t(y) * p.w * 4], std::size_t(p.w) * 4);
    Zurueck(z, ziel);
    return noErr;
}

SInt16 PrvDefaultTransitionEffect(Handle& effekt, OSType& typ) {
    // Seeded once, at the first call; later calls continue the same sequence.
    static std::mt19937 zufall{std::random_device{}()};
    const SInt32 code = kSmptecodes[zufall() % kSmptecodeanzahl];
    // effekt is overwritten without disposing what it held, so pass an empty variable. The new
    // handle belongs to the caller.
    effekt = Neuebeschreibung(kEffektsmpte, code, -1);
    typ = kEffektsmpte;
    return effekt ? noErr : memFullErr;
}

SInt16 PrvRenderEffectFrame(GWorldPtr a, GWorldPtr b, GWorldPtr ziel, Handle effekt, SInt32 t, SInt32 n) {
    Pixelbild pa, pb, pz;
    if (!Holen(a, pa) || !Holen(b, pb) || !Holen(ziel, pz) || pa.w != pb.w || pa.h != pb.h || pz.w != pa.w ||
        pz.h != pa.h)
        return paramErr;
    Handle eigene = nullptr;
    OSType typ = 0;
    if (!effekt) {
        // Each call without a description draws another wipe. To play one transition over several
        // frames, pass the same description each time, as PrvPlayTransitionEffect does.
        if (PrvDefaultTransitionEffect(eigene, typ) != noErr) return memFullErr;
        effekt = eigene;
    }
    typ = Typ(effekt);
    const SInt32 code = Wert(effekt, kAtomwischer, 1);
    if (eigene) DisposeHandle(eigene);
    // The share of the transition that is done: frame 3 of 4 gives 0.75. Without steps it is 1,
    // which also avoids dividing by zero.
    const double f = n <= 0 ? 1.0 : std::clamp(double(t) / n, 0.0, 1.0);
    for (SInt32 y = 0; y < pa.h; ++y)
        for (SInt32 x = 0; x < pa.w; ++x) {
            const UInt8* qa = pa.at(x, y);
            const UInt8* qb = pb.at(x, y);
            UInt8* z = pz.at(x, y);
            if (typ == kEffektsmpte) {
                std::memcpy(z, Wischform(code, x, y, pa.w, pa.h) < f ? qb : qa, 4);
            } else {
                // Every type other than 'smpt' is blended, byte 0 included: from 100 to 200 at f =
                // 0.25 gives 125.
                for (int c = 0; c < 4; ++c) z[c] = Kanal(qa[c] + (double(qb[c]) - qa[c]) * f);
            }
        }
    Zurueck(pz, ziel);
    return noErr;
}

void PrvPlayTransitionEffect(GWorldPtr a, GWorldPtr b, WindowRef fenster, Handle effekt, SInt32 schritte,
                             Point versatz) {
    if (!a || !b || !fenster) return;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(a, &w, &h);
    GWorldPtr bild = nullptr;
    if (PrvNewGWorld(&bild, w, h, 32, nullptr) != noErr || !bild) return;
    Handle eigene = nullptr;
    OSType typ = 0;
    // The default wipe is drawn once, before the loop, so that all frames share its shape.
    if (!effekt && PrvDefaultTransitionEffect(eigene, typ) != noErr) {
        PrvDisposeGWorld(&bild);
        return;
    }
    const SInt32 n = std::max<SInt32>(schritte, 0);
    // Rect fields are 16 bits wide, so larger sizes are cut to 32767 instead of wrapping to
    // negative ones.
    const Rect quelle{0, 0, SInt16(std::min<SInt32>(h, 32767)), SInt16(std::min<SInt32>(w, 32767))};
    Rect ziel = quelle;
    OffsetRect(&ziel, versatz.h, versatz.v);
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(fenster);
    for (SInt32 i = 0; i <= n; ++i) {
        // With 4 steps the loop shows 5 frames, from 0 to 4 quarters. With none, the single frame
        // is asked for as 1 of 1 and shows the second picture. An error such as differing sizes
        // ends the playing.
        if (PrvRenderEffectFrame(a, b, bild, effekt ? effekt : eigene, n == 0 ? 1 : i, n == 0 ? 1 : n) != noErr) break;
        {
            pv::bridges::GWorldLock s(bild);
            CopyBits(GetPortBitMapForCopyBits(bild), GetPortBitMapForCopyBits(GetWindowPort(fenster)), &quelle,
                     &ziel, srcCopy, nullptr);
        }
        // Brings each frame to the screen before the next is rendered. The loop has no delay, so
        // the speed depends on rendering and flushing.
        PrvFlushWindow(fenster);
    }
    SetPort(alt);
    // Just the description made here is disposed; one passed in stays with the caller.
    if (eigene) DisposeHandle(eigene);
    PrvDisposeGWorld(&bild);
}
