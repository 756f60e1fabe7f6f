/*
 * Follows lines of equal-coloured pixels and turns them into pen moves and draws, written as HP-GL
 * text or replayed into a QuickDraw picture. Vektorisieren asks for the target and the format and
 * hands over to Vektorisierenausfuehren, which gets the steps from Vektorisierungsbefehle and
 * writes them. The tracing helpers share one Vektorisierrec: Laufverfolgen reads pixels through
 * Pixelfarbeholen and whitens visited ones through Pixelloeschen. That erasing is what ends the
 * tracing, so an erased pixel must read back as white at any depth.
 */
#include "processing/Vectorising.h"

#include <cstring>
#include <string>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Messages.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/Utilities.h"
#include "formats/core/SaveOptions.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt16 kVektorprompt = 781;       // program string: the save prompt
constexpr SInt16 kVektorfortschritt = 754;  // program string: the progress title
constexpr SInt16 kVektorkeinweiss = 46;     // string list 400: the palette has no white
constexpr SInt16 kVektoroptionen = 11;      // two-choice options: picture or HP-GL text
constexpr SInt32 kVektorweiss = 0xFFFFFF;
constexpr std::size_t kStapelanfang = 500, kStapelschritt = 100;
constexpr OSType kVektorerzeuger = FourCC("PXVN");

// The neighbours in the order they are tried: east first, clockwise (y down).
constexpr SInt32 kNachbarx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr SInt32 kNachbary[8] = {0, 1, 1, 1, 0, -1, -1, -1};

using pv::processing::Vektorbefehl;

// State of one tracing. pixel points into a copy owned by Vektorisierungsbefehle, and farbe is the
// colour of the run being followed.
struct Vektorisierrec {
    UInt8* pixel = nullptr;
    SInt32 tiefe = 0;
    SInt32 breite = 0;
    SInt32 hoehe = 0;
    std::size_t zeilenbytes = 0;
    SInt32 farbe = 0;
    SInt32 tabelle[256]{};
    SInt32 weissindex = -1;
    // The start of the run and the first pixel of each segment, kept as places to go back to when
    // a line ends.
    std::vector<std::pair<SInt32, SInt32>> stapel;
    std::vector<Vektorbefehl>* befehle = nullptr;
};

SInt32 Pixelfarbeholen(const Vektorisierrec& v, SInt32 x, SInt32 y) {
    // Points outside read as white, which cannot match the non-white run colour, so neighbour
    // searches and straight runs stop at the edge without checks of their own.
    if (x < 0 || y < 0 || x >= v.breite || y >= v.hoehe) return kVektorweiss;
    const UInt8* zeile = v.pixel + std::size_t(y) * v.zeilenbytes;
    switch (v.tiefe) {
        case 1: return v.tabelle[(zeile[x >> 3] >> (7 - (x & 7))) & 1];
        // The leftmost pixel sits in the highest bits: x = 5 is in byte 1 and is shifted down by
        // 4.
        case 2: return v.tabelle[(zeile[x >> 2] >> (6 - 2 * (x & 3))) & 3];
        case 4: return v.tabelle[(zeile[x >> 1] >> (4 - 4 * (x & 1))) & 15];
        case 8: return v.tabelle[zeile[x]];
        case 16: {
            const UInt16 p = UInt16((zeile[2 * x] << 8) | zeile[2 * x + 1]);
            // Repeats the top bits at the bottom, so that 31 becomes 248 | 7 = 255 and a white
            // 5-5-5 pixel equals kVektorweiss; a plain shift would stop at 248.
            auto breit = [](UInt32 c) { return SInt32((c << 3) | (c >> 2)); };
            return (breit((p >> 10) & 31) << 16) | (breit((p >> 5) & 31) << 8) | breit(p & 31);
        }
        default: {
            const UInt8* p = zeile + 4 * std::size_t(x);
            return (SInt32(p[1]) << 16) | (SInt32(p[2]) << 8) | p[3];
        }
    }
}

void Pixelloeschen(Vektorisierrec& v, SInt32 x, SInt32 y) {
    if (x < 0 || y < 0 || x >= v.breite || y >= v.hoehe) return;
    UInt8* zeile = v.pixel + std::size_t(y) * v.zeilenbytes;
    auto setzen = [&](SInt32 bits, SInt32 index) {
        // Must address the same bits as Pixelfarbeholen: x = 5 at 2 bits gives 4 pixels per byte
        // and a shift of (4 - 1 - 1) * 2 = 4.
        const SInt32 proByte = 8 / bits, schiebung = (proByte - 1 - x % proByte) * bits;
        const UInt8 maske = UInt8(((1 << bits) - 1) << schiebung);
        UInt8& b = zeile[x / proByte];
        b = UInt8((b & ~maske) | ((index << schiebung) & maske));
    };
    switch (v.tiefe) {
        case 1: setzen(1, v.tabelle[1] == kVektorweiss ? 1 : 0); break;
        case 2: setzen(2, v.weissindex); break;
        case 4: setzen(4, v.weissindex); break;
        case 8: zeile[x] = UInt8(v.weissindex); break;
        case 16: zeile[2 * x] = 0x7F; zeile[2 * x + 1] = 0xFF; break;
        default: {
            UInt8* p = zeile + 4 * std::size_t(x);
            p[0] = 0;
            p[1] = p[2] = p[3] = 255;
        }
    }
}

// The first neighbour of (x, y) in the current colour, as an index into the
// direction tables; -1 without one.
int Nachbarsuchen(const Vektorisierrec& v, SInt32 x, SInt32 y) {
    for (int i = 0; i < 8; ++i)
        if (Pixelfarbeholen(v, x + kNachbarx[i], y + kNachbary[i]) == v.farbe) return i;
    return -1;
}

// Pushes a point; false when no memory can be had for it.
bool Punktablegen(Vektorisierrec& v, SInt32 x, SInt32 y) {
    try {
        if (v.stapel.size() == v.stapel.capacity()) v.stapel.reserve(v.stapel.capacity() + kStapelschritt);
        v.stapel.emplace_back(x, y);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void Stiftheben(Vektorisierrec& v, SInt32 x, SInt32 y) { v.befehle->push_back({false, x, y}); }
void Stiftsenken(Vektorisierrec& v, SInt32 x, SInt32 y) { v.befehle->push_back({true, x, y}); }

// Traces the run that starts at (x, y); false when memory ran out.
bool Laufverfolgen(Vektorisierrec& v, SInt32 x, SInt32 y) {
    v.farbe = Pixelfarbeholen(v, x, y);
    Stiftheben(v, x, y);
    v.stapel.clear();
    if (!Punktablegen(v, x, y)) return false;
    // One round steps to the first neighbour of the run's colour, goes straight on in that
    // direction and draws a segment to the last pixel reached. Without a neighbour it pops stacked
    // points until one has a neighbour and moves there with the pen up. Three lone pixels at x = 0
    // to 2 in row 0 give a move to 0,0, a draw to 2,0 and a closing move to 0,0; a single pixel
    // gives two moves and no line.
    for (;;) {
        const int richtung = Nachbarsuchen(v, x, y);
        Pixelloeschen(v, x, y);
        if (richtung >= 0) {
            x += kNachbarx[richtung];
            y += kNachbary[richtung];
            if (!Punktablegen(v, x, y)) return false;
            // Pixels passed on the way are erased but not stacked; the last one stays until the
            // next round, which erases it after looking for its neighbours.
            while (Pixelfarbeholen(v, x + kNachbarx[richtung], y + kNachbary[richtung]) == v.farbe) {
                Pixelloeschen(v, x, y);
                x += kNachbarx[richtung];
                y += kNachbary[richtung];
            }
            Stiftsenken(v, x, y);
        } else {
            bool gefunden = false, geholt = false;
            while (!v.stapel.empty() && !gefunden) {
                std::tie(x, y) = v.stapel.back();
                v.stapel.pop_back();
                geholt = true;
                gefunden = Nachbarsuchen(v, x, y) >= 0;
            }
            if (geholt) Stiftheben(v, x, y);
        }
        // The run also ends when the popped point still has a neighbour but was the last on the
        // stack. The pixels left over come later in the caller's scan and start a run of their
        // own.
        if (x < 0 || y < 0 || x >= v.breite || y >= v.hoehe || v.stapel.empty()) return true;
    }
}

std::string HpglText(const std::vector<Vektorbefehl>& befehle, SInt32 hoehe) {
    std::string text;
    for (const Vektorbefehl& b : befehle) {
        text += b.zeichnen ? "PDPA" : "PUPA";
        text += std::to_string(b.x);
        text += ',';
        // Flips the y axis, as HP-GL counts upwards: row 0 of a 10-row image becomes 10 and row 9
        // becomes 1, so a first step may read PUPA0,10.
        text += std::to_string(hoehe - b.y);
    }
    return text;
}

// Writes the bytes into a new file of the type; false (the target as it
// was) on failure.
OSErr Vektordateischreiben(const FSSpec& ziel, OSType typ, const void* daten1, SInt32 laenge1, const void* daten2,
                           SInt32 laenge2) {
    SInt16 ref = 0;
    if (!Dateianlegenundoeffnen(ziel, kVektorerzeuger, typ, ref, false, 0)) return ioErr;
    // A length of 0 skips the write, so its data pointer may be null. Two blocks let a header
    // precede the picture without joining them in memory.
    bool gut = laenge1 == 0 || Blockschreiben(ref, laenge1, daten1, 0);
    gut = gut && (laenge2 == 0 || Blockschreiben(ref, laenge2, daten2, 0));
    if (!gut) {
        pv::io::AbandonFile(ref);
        return ioErr;
    }
    return Dateischliessen(ref);
}

}  // namespace

namespace pv::processing {

OSErr Vektorisierungsbefehle(Bildrec* bild, std::vector<Vektorbefehl>& befehle, Prozentdialogrec* fortschritt) {
    befehle.clear();
    if (!bild || !bild->Bildgworld || bild->Bildbreite <= 0 || bild->Bildhoehe <= 0) return paramErr;
    Vektorisierrec v;
    v.tiefe = PrvGetPixelDepth(bild->Bildgworld);
    v.breite = bild->Bildbreite;
    v.hoehe = bild->Bildhoehe;
    v.befehle = &befehle;
    if (v.tiefe <= 8) {
        const SInt32 anzahl = 1 << v.tiefe;
        for (SInt32 i = 0; i < anzahl; ++i) {
            const RGBColor& c = bild->Bildpalette[i];
            v.tabelle[i] = (SInt32(c.red >> 8) << 16) | (SInt32(c.green >> 8) << 8) | (c.blue >> 8);
            if (v.tabelle[i] == kVektorweiss) v.weissindex = i;
        }
        // Erasing an indexed pixel means writing the index of a white entry; without one, visited
        // pixels could not be marked and the tracing would not end.
        if (v.weissindex < 0) return paramErr;
    }
    // The copy of the pixels that the tracing erases.
    std::vector<UInt8> kopie;
    {
        pv::bridges::GWorldLock sperre(bild->Bildgworld);
        v.zeilenbytes = std::size_t(PrvGetRowBytes(bild->Bildgworld));
        const UInt8* quelle = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(bild->Bildgworld));
        try {
            kopie.assign(quelle, quelle + v.zeilenbytes * std::size_t(v.hoehe));
        } catch (const std::bad_alloc&) {
            return memFullErr;
        }
    }
    v.pixel = kopie.data();
    v.stapel.reserve(kStapelanfang);
    Prozentbalkenzeichnen(fortschritt, false);
    for (SInt32 y = 0; y < v.hoehe; ++y) {
        for (SInt32 x = 0; x < v.breite; ++x) {
            if (Pixelfarbeholen(v, x, y) == kVektorweiss) continue;
            if (!Laufverfolgen(v, x, y)) return userCanceledErr;
            bool abgebrochen = false;
            // A one-row image would divide by zero and shows 100 instead; with 101 rows, row 50
            // shows 50. Progress and the cancel test follow a traced run, so white pixels cost
            // neither.
            const SInt16 prozent = v.hoehe > 1 ? SInt16(y * 100 / (v.hoehe - 1)) : SInt16(100);
            Prozentzahlsetzenmitabbrechen(fortschritt, prozent, true, abgebrochen);
            if (abgebrochen) return userCanceledErr;
        }
    }
    return noErr;
}

OSErr Vektorisierenausfuehren(Bildrec* bild, const FSSpec& ziel, bool alsbild, Prozentdialogrec* fortschritt) {
    std::vector<Vektorbefehl> befehle;
    const OSErr status = Vektorisierungsbefehle(bild, befehle, fortschritt);
    // Without an image, paramErr has another cause, so the alert about the palette is left out.
    if (status == paramErr && bild && bild->Bildgworld) {
        ALRTOK(kVektorkeinweiss, Str255(), Str255(), 0);
        return status;
    }
    if (status != noErr) return status;
    if (!alsbild) {
        const std::string text = HpglText(befehle, bild->Bildhoehe);
        return Vektordateischreiben(ziel, FourCC("TEXT"), text.data(), SInt32(text.size()), nullptr, 0);
    }
    if (befehle.empty()) return noErr;  // an all-white image gives no picture
    // The picture is recorded on a port of its own: its lines must not
    // reach the image's pixels.
    GWorldPtr zeichenport = nullptr;
    if (PrvNewGWorld(&zeichenport, 1, 1, 32, nullptr) != 0 || !zeichenport) return memFullErr;
    PicHandle bildhandle = nullptr;
    {
        pv::bridges::GWorldLock sperre(zeichenport);
        // Pairs with GWorldRestaurieren below, which has to run before the temporary port is
        // disposed of, so that the disposed port is not left as the current one.
        GWorldRetten();
        SetGWorld(zeichenport, nullptr);
        OpenCPicParams parameter{};
        parameter.srcRect = Rect{0, 0, short(bild->Bildhoehe), short(bild->Bildbreite)};
        bildhandle = OpenCPicture(&parameter);
        if (bildhandle) {
            // The pen steps carry no colour, so segments of differently coloured runs look alike
            // in the picture.
            ForeColor(blackColor);
            for (const Vektorbefehl& b : befehle) {
                if (b.zeichnen) LineTo(short(b.x), short(b.y));
                else MoveTo(short(b.x), short(b.y));
            }
            ClosePicture();
        }
        GWorldRestaurieren();
    }
    PrvDisposeGWorld(&zeichenport);
    if (!bildhandle) return memFullErr;
    const std::vector<UInt8> kopf(512, 0);
    // The writing gets *bildhandle as a plain pointer, which a move of the unlocked block would
    // leave dangling.
    HLock(reinterpret_cast<Handle>(bildhandle));
    const OSErr ergebnis = Vektordateischreiben(ziel, FourCC("PICT"), kopf.data(), SInt32(kopf.size()), *bildhandle,
                                                SInt32(GetHandleSize(reinterpret_cast<Handle>(bildhandle))));
    KillPicture(bildhandle);
    return ergebnis;
}

}  // namespace pv::processing

void Vektor_init() {
    static bool initialisiert = false;
    if (initialisiert) return;
    initialisiert = true;
}

void Vektorisieren(Bildrec* bild) {
    Vektor_init();
    if (!bild || !bild->Bildgworld || !G_origingParameterPtr || !G_dialogposptr) return;
    Parameterrec& p = *G_origingParameterPtr;
    Str255 prompt;
    Stringholen(kVektorprompt, prompt);
    FSSpec ziel{};
    if (!Pv_standardputfiledialog(ziel, prompt, Str255(bild->Dateispec.name), prompt, FourCC("PICT"))) return;
    // The dialog counts its choices from 1: 1 is the picture, 2 the HP-GL text, while the
    // preference stores 1 and 0.
    SInt32 wahl = p.Vectorizeaspict != 0 ? 1 : 2;
    SInt32 position = G_dialogposptr->pos[kOptionenallgemeinposslot];
    const bool ok = Optionenallgemein(kVektoroptionen, wahl, position);
    // The dialog's position is kept even after a cancel, whereas the chosen format is stored only
    // after OK.
    G_dialogposptr->pos[kOptionenallgemeinposslot] = position;
    if (!ok) return;
    p.Vectorizeaspict = wahl == 1 ? 1 : 0;
    Str255 titel;
    Stringholen(kVektorfortschritt, titel);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, titel, Str255(bild->Dateispec.name), kProzentmodusstill);
    Mausformsetzen(kMausformUhr);
    pv::processing::Vektorisierenausfuehren(bild, ziel, wahl == 1, fortschritt);
    Mausformsetzen(kMausformPfeil);
    Infodialogloeschen(fortschritt);
}
