#include "shell/ImageKeys.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "effects/CropToSelection.h"
#include "effects/EffectCommands.h"
#include "effects/PixmapInformation.h"
#include "effects/Undo.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Messages.h"
#include "foundation/RealNumbers.h"
#include "foundation/Alerts.h"
#include "platform/files/Files.h"
#include "platform/files/Folders.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QuickDraw.h"
#include "printing/Acquisition.h"
#include "prefs/SettingsRecords.h"
#include "windows/PictFile.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TextEdit.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "shell/MenuDispatch.h"
#include "shell/MenuEnabling.h"
#include "tools/DetailPalette.h"
#include "tools/Navigator.h"
#include "tools/FilmPalette.h"
#include "tools/ImageInfoPalette.h"
#include "tools/LayerPalette.h"
#include "tools/Slices.h"
#include "tools/SpecialFunctions.h"
#include "tools/TextTool.h"
#include "tools/Unskew.h"
#include "tools/Selection.h"
#include "tools/ToolBox.h"
#include "tools/WindowClick.h"
#include "records/Bildrec.h"
#include "windows/BottomBar.h"
#include "windows/CloseImage.h"
#include "tools/CoordinatesPalette.h"
#include "tools/ColourTable.h"
#include "foundation/PatternPalette.h"
#include "windows/ScrollBars.h"
#include "windows/SelectionMarquee.h"
#include "windows/ToolPanel.h"
#include "windows/ImageDrawing.h"
#include "windows/SelectionEnd.h"
#include "windows/ResourceCopies.h"
#include "windows/WindowFrame.h"
#include "tools/Polygon.h"
#include "tools/RubberBand.h"

namespace {

constexpr SInt16 kTextwerkzeug = 20;
constexpr SInt16 kPolygonwerkzeug = 6;
constexpr SInt16 kSlicewerkzeug = 25;
constexpr SInt32 kUnskew = 5;
constexpr SInt16 kAuswahlundo = 14;
constexpr SInt32 kUndoinhalt = 2;

enum : SInt16 {
    kLinks = 123, kRechts = 124, kRunter = 125, kRauf = 126,
    kBildauf = 116, kBildab = 121, kPos1 = 115, kEnde = 119,
    kLoeschen = 51, kEntf = 117, kHilfe = 114, kLeertaste = 49,
    kF1 = 122, kF2 = 120, kF3 = 99, kF4 = 118,
};

Parameterrec& ImageKeysPrefs() { return *G_origingParameterPtr; }

bool Unskewmodus(const Bildrec* b) { return b->Sonderfunktionaktiv && b->Sonderfunktion == kUnskew; }
bool Auswahl(const Bildrec* b) { return b->Markierungsregion != nullptr; }

void Fensterabmessungen(const Bildrec* b, SInt32& w, SInt32& h) {
    Rect r{};
    if (b->Bildfenster) GetWindowPortBounds(b->Bildfenster, &r);
    w = r.right - r.left;
    h = r.bottom - r.top;
}

SInt32 Halbseite(SInt32 fenster, double zoom) {
    if (!(zoom > 0)) zoom = 1.0;
    return SInt32(std::lround(fenster * 0.5 / zoom));
}

// Scrolls by half a window in the direction of the key.
void Halbseitescrollen(Bildrec* b, SInt16 richtung) {
    SInt32 w = 0, h = 0;
    Fensterabmessungen(b, w, h);
    switch (richtung) {
        case kRauf: Bildhinauf(b, Halbseite(h, b->Zoomfaktory), true); break;
        case kRunter: Bildhinunter(b, Halbseite(h, b->Zoomfaktory), true); break;
        case kLinks: Bildlinks(b, Halbseite(w, b->Zoomfaktorx), true); break;
        case kRechts: Bildrechts(b, Halbseite(w, b->Zoomfaktorx), true); break;
        default: break;
    }
}

// The arrow key of the direction of an arrow, page, Home or End key; 0 for
// other keys.
SInt16 Richtung(SInt16 code) {
    switch (code) {
        case kRauf: case kBildauf: return kRauf;
        case kRechts: case kEnde: return kRechts;
        case kRunter: case kBildab: return kRunter;
        case kLinks: case kPos1: return kLinks;
        default: return 0;
    }
}

void Auswahlheben(Bildrec* b, bool ausschneiden) {
    if (b->Markierungsgworld) return;
    // The copy goes into the image's own floating buffers: the selection
    // floats from here on.
    bool kopie = false;
    if (!Pvgetselectiondata(b, b->Markierungsgworld, b->Markierungsmaske, kopie)) return;
    if (ausschneiden) {
        Bildretten(b, kAuswahlundo, kUndoinhalt, true);
        Pvdeleteselectioninmasterbitmap(b);
    }
}

void Auswahlloeschen(Bildrec* b) {
    if (!Auswahl(b)) return;
    if (!b->Markierungsgworld) Auswahlheben(b, true);
    Markierungloeschen(b, false, true);
}

void Schiebereset(Bildrec* b) {
    const SInt32 werte[5] = {ImageKeysPrefs().Operatorval1, ImageKeysPrefs().Operatorval2, ImageKeysPrefs().Operatorval3, ImageKeysPrefs().Operatorval4,
                             ImageKeysPrefs().Operatorval5};
    for (int i = 0; i < 5; ++i) b->Korrekturwerte[i] = werte[i];
    b->Korrekturwerte[6] = ImageKeysPrefs().Operatorcurval7;
    for (int i = 0; i < 7; ++i) {
        ControlRef c = b->Werkzeugleistencontrols[i];
        if (!c) continue;
        SetControl32BitValue(c, b->Korrekturwerte[i]);
        Controlvalueausgeben(b, c);
    }
    if (ImageKeysPrefs().Editfullscreenpreview) Fensterinhaltzeichnen(b, false);
}

void Unskewzuruecksetzen(Bildrec* b) {
    const SInt16 w = SInt16(b->Bildbreite / 3), h = SInt16(b->Bildhoehe / 3);
    b->Sonderfunktionpunkte[0] = Point{h, w};
    b->Sonderfunktionpunkte[1] = Point{h, SInt16(2 * w)};
    b->Sonderfunktionpunkte[2] = Point{SInt16(2 * h), SInt16(2 * w)};
    b->Sonderfunktionpunkte[3] = Point{SInt16(2 * h), w};
    b->Sonderfunktionpunktanzahl = 4;
    Fensterinhaltzeichnen(b, false);
}

void Zuschneiden(Bildrec* b) {
    Abschneiden(b);
    if (Shift_taste) {
        const SInt32 k = ImageKeysPrefs().Editselectionformatkind;
        if (k >= 20 && k <= 23 && b->Bildbreite > 0 && b->Bildhoehe > 0) {
            const SInt32* xs = &ImageKeysPrefs().Editselarrx0;
            const SInt32* ys = &ImageKeysPrefs().Editselarry0;
            b->Zoomfaktorx = double(xs[k - 20]) / b->Bildbreite;
            b->Zoomfaktory = double(ys[k - 20]) / b->Bildhoehe;
            Einbruzeln(b, 1, 0);
        }
    } else if (ImageKeysPrefs().Scaleafterselection) {
        ImageKeysPrefs().Editscalingalgorithm = 3;
        Bildskalieren(b, 0, 0, ImageKeysPrefs().Scaleafterselectionwidth, ImageKeysPrefs().Scaleafterselectionheight, 2, 0);
    }
}

void Zoomfeldanwenden(Bildrec* b) {
    TEHandle te = b->Zoomeingabe;
    Handle text = TEGetText(te);
    const std::size_t n = text ? std::size_t((**te).teLength) : 0;
    const double prozent =
        pv::shell::Zoomfeldprozent(text ? reinterpret_cast<const unsigned char*>(*text) : nullptr, n);
    Bildtexteditentfernen(b);
    b->Zoomfaktorx = b->Zoomfaktory = prozent / 100;
    SInt32 w = 0, h = 0;
    Fensterabmessungen(b, w, h);
    Neuegroesseauswerten(b, w / 2, h / 2);
}

// Rule 13: the keys of the palettes' fields and of the zoom field.
void Feldtaste(Bildrec* b, SInt16 code, unsigned char zeichen, const EventRecord& event) {
    const bool shiftpfeil = Shift_taste && (code == kRauf || code == kRunter || code == kLinks || code == kRechts);
    if (shiftpfeil || code == kBildauf || code == kBildab || code == kPos1 || code == kEnde) {
        Halbseitescrollen(b, Richtung(code));
        return;
    }
    if (b->Zoomeingabe) {
        if (zeichen == 13 || zeichen == 3) Zoomfeldanwenden(b);
        else TEKey(zeichen, b->Zoomeingabe);
        return;
    }
    if (b->Filmverzoegerungsfeld) {
        if (b->Bildinfofenster && FrontWindow() != b->Filmfenster) Tasteininfofenster(b, event);
        else Tasteinfilmfenster(b, zeichen);
        return;
    }
    Tasteininfofenster(b, event);
}

void Bewegung(Bildrec* b, SInt16 code) {
    const SInt16 pfeil = Richtung(code);
    if (Unskewmodus(b)) {
        Unskewtaste(b, code);
    } else if (Auswahl(b) && ImageKeysPrefs().Editcursormovecontentofselection) {
        Auswahlheben(b, ImageKeysPrefs().Editremoveselection != 0);
    }
    if (Auswahl(b)) {
        if (code == pfeil) Markierungverschieben(b, pfeil, Shift_taste, Ctrl_taste, Alt_taste, 1);
        else Markierungverschieben(b, pfeil, false, false, false, 10);
        return;
    }
    if (!Unskewmodus(b) && b->Werkzeugcode == kSlicewerkzeug) {
        switch (pfeil) {
            case kRauf: Moveslice(b, -1, 0); break;
            case kRechts: Moveslice(b, 0, 1); break;
            case kRunter: Moveslice(b, 1, 0); break;
            default: Moveslice(b, 0, -1); break;
        }
        return;
    }
    Halbseitescrollen(b, pfeil);
}

// Rule 14: tool letters, X, and the keys of the image itself.
void Bildtaste(Bildrec* b, SInt16 code, SInt32 werkzeugposition, unsigned char zeichen) {
    const bool kurzbefehle = ImageKeysPrefs().Editdisabletoolboxshortcuts == 0;
    if (werkzeugposition > 0 && kurzbefehle) {
        const SInt16 n = SInt16(werkzeugposition - 1);
        if (b->Werkzeugfenster) Klickinwerkzeugkiste(b, Point{SInt16((n / 2) * 33), SInt16((n % 2) * 33)});
        else b->Werkzeugcode = n;
        return;
    }
    if ((zeichen == 'x' || zeichen == 'X') && kurzbefehle) {
        Exchangevh(b);
        return;
    }
    switch (code) {
        case kLoeschen:
            if (b->Werkzeugcode == kPolygonwerkzeug && !b->Markierungsgworld) {
                if (b->Polygonpunktanzahl > 0) {
                    --b->Polygonpunktanzahl;
                    Fensterinhaltzeichnen(b, false);
                }
            } else {
                Auswahlloeschen(b);
            }
            return;
        case kHilfe:
            Pixmapinformation(b);
            return;
        default:
            break;
    }
    if (Richtung(code) != 0) {
        Bewegung(b, code);
        return;
    }
    Markierungverschieben(b, code, Shift_taste, false, false, 1);
}

bool MausUeber(WindowRef fenster) {
    if (!fenster) return false;
    Point p;
    GetMouse(&p);
    LocalToGlobal(&p);
    WindowRef darunter = nullptr;
    FindWindow(p, &darunter);
    return darunter == fenster;
}

}  // namespace

namespace pv::shell {

double Zoomfeldprozent(const unsigned char* text, std::size_t laenge) {
    std::string ziffern;
    for (std::size_t i = 0; text && i < laenge && ziffern.size() < 255; ++i)
        if (std::isdigit(text[i]) || text[i] == '.') ziffern += char(text[i]);
    Str255 s;
    s.assign(ziffern);
    double wert = Stringinextended(s);
    if (!std::isfinite(wert)) wert = 5;
    return std::clamp(wert, 5.0, 5000.0);
}

}  // namespace pv::shell

bool Reglertaste(Bildrec* bild, SInt16 tastencode) {
    if (!bild || !bild->Bildfenster) return false;
    SetPortWindowPort(bild->Bildfenster);
    Point maus;
    GetMouse(&maus);
    bool genommen = false;
    for (int i = 0; i < 7 && !genommen; ++i) {
        ControlRef c = bild->Werkzeugleistencontrols[i];
        if (!c || !Punktincontrol(maus, c)) continue;
        genommen = true;
        SInt32 wert = GetControl32BitValue(c);
        if (tastencode == kLinks && wert > GetControl32BitMinimum(c)) --wert;
        else if (tastencode == kRechts && wert < GetControl32BitMaximum(c)) ++wert;
        else continue;
        SetControl32BitValue(c, wert);
        const SInt32 slot = SInt32(reinterpret_cast<intptr_t>(GetControlReference(c))) - 999;
        if (slot >= 1 && slot <= 7) bild->Korrekturwerte[slot - 1] = wert;
        Controlvalueausgeben(bild, c);
        if (ImageKeysPrefs().Editfullscreenpreview) Fensterinhaltzeichnen(bild, false);
    }
    if (genommen) {
        ImageKeysPrefs().Operatorval1 = bild->Korrekturwerte[0];
        ImageKeysPrefs().Operatorval2 = bild->Korrekturwerte[1];
        ImageKeysPrefs().Operatorval3 = bild->Korrekturwerte[2];
        ImageKeysPrefs().Operatorval4 = bild->Korrekturwerte[3];
        ImageKeysPrefs().Operatorval5 = bild->Korrekturwerte[4];
        ImageKeysPrefs().Operatorcurval7 = bild->Korrekturwerte[6];
    }
    return genommen;
}

UInt16 Tabkeyinbild(Bildrec* bild) {
    if (!bild) return 0;
    // The palettes in their order, each with its flag. The colour-table and
    // pattern palettes are closed and opened again at the place they had;
    // the others are toggled.
    enum class Art { umschalten, farben, muster };
    struct Palette {
        UInt16 bit;
        WindowRef Bildrec::*fenster;
        void (*umschalten)(Bildrec*);
        Art art;
    };
    static void (*const layer)(Bildrec*) = [](Bildrec* b) { Layerfenstertoggeln(b->Bildfenster); };
    static const Palette paletten[] = {
        {0, &Bildrec::Werkzeugfenster, Werkzeugkistetoggeln, Art::umschalten},
        {1, &Bildrec::Farbenfenster, nullptr, Art::farben},
        {2, &Bildrec::Musterauswahlfenster, nullptr, Art::muster},
        {3, &Bildrec::Koordinatenfenster, Koordinatentoggeln, Art::umschalten},
        {5, &Bildrec::Filmfenster, Filmfenstertoggeln, Art::umschalten},
        {6, &Bildrec::Bildinfofenster, Bildinfotoggeln, Art::umschalten},
        {7, &Bildrec::Detailfenster, Detailfenstertoggeln, Art::umschalten},
        {8, &Bildrec::Referenzfenster, Referenzfenstertoggeln, Art::umschalten},
        {9, &Bildrec::Layerfenster, layer, Art::umschalten},
    };
    // Toggling a palette forgets what Tab hid: the set is taken first.
    const UInt16 zurueck = bild->Tabversteckt;
    if (zurueck != 0) {
        for (const Palette& p : paletten) {
            if (!(zurueck & (1u << p.bit)) || bild->*p.fenster) continue;
            switch (p.art) {
                case Art::umschalten: p.umschalten(bild); break;
                case Art::farben:
                    Farbfensteroeffnen(bild, bild->Tabfarbenposition.h, bild->Tabfarbenposition.v);
                    if (bild->Farbenfenster) Invalfenster(bild->Farbenfenster);
                    break;
                case Art::muster:
                    Musterfensteroeffnen(bild, bild->Tabmusterposition.h, bild->Tabmusterposition.v);
                    if (bild->Musterauswahlfenster) Invalfenster(bild->Musterauswahlfenster);
                    break;
            }
        }
        bild->Tabversteckt = 0;
        return 0;
    }
    UInt16 versteckt = 0;
    for (const Palette& p : paletten) {
        WindowRef& fenster = bild->*p.fenster;
        if (!fenster) continue;
        versteckt |= UInt16(1u << p.bit);
        if (p.art == Art::umschalten) {
            p.umschalten(bild);
            continue;
        }
        const SInt32 pos = Fensterpositionholen(fenster);
        Point& ort = p.art == Art::farben ? bild->Tabfarbenposition : bild->Tabmusterposition;
        ort = Point{Positionoben(pos), Positionlinks(pos)};
        Ggfschliessen(fenster);
    }
    bild->Tabversteckt = versteckt;
    return versteckt;
}

void Grabaufdesktopsichern(Handle bild) {
    constexpr SInt16 kGrabname = 35;  // preference string: the grabs' base name
    SInt16 volume = 0;
    SInt32 ordner = 0;
    if (!bild || !G_prefstrptr || FindFolder(kOnSystemDisk, kDesktopFolderType, kCreateFolder, &volume, &ordner) != noErr)
        return;
    SInt32& ziffern = ImageKeysPrefs().Grabtodesktopdigits;
    ziffern = std::clamp<SInt32>(ziffern, 1, 5);
    const std::string basis = G_prefstrptr->str[kGrabname].str();
    for (SInt32 n = 1; n < 1000000; ++n) {
        std::string nummer = std::to_string(n);
        if (nummer.size() < std::size_t(ziffern)) nummer.insert(0, std::size_t(ziffern) - nummer.size(), '0');
        std::string name = basis + " " + nummer;
        // A long base name is shortened so that the number stays.
        if (name.size() > 63) name = basis.substr(0, 63 - nummer.size() - 1) + " " + nummer;
        FSSpec datei{};
        const OSErr err = FSMakeFSSpec(volume, ordner, Str255(name), &datei);
        if (err == noErr) continue;  // taken
        if (err != fnfErr) {
            Systemalrtausfuehren(err, Str255(name), 0);
            break;
        }
        Dopictdateispeichern(datei, bild);
        break;
    }
    FlushEvents(keyDownMask, 0);
}

void Tasteinbild(Bildrec* bild, SInt16 tastencode, unsigned char zeichen, bool, bool alt, const EventRecord& event) {
    if (!bild) return;
    // The tool letter's position (from 1) in the letters of the tools.
    Str255 buchstaben;
    PVGetIndString(buchstaben, kToolLetterList, 1);
    const unsigned char gross = (zeichen >= 'a' && zeichen <= 'z') ? static_cast<unsigned char>(zeichen - 32) : zeichen;
    SInt32 position = 0;
    for (SInt32 i = 1; i <= buchstaben[0] && position == 0; ++i)
        if (buchstaben[i] == gross) position = i;
    const SInt16 modifiers = SInt16(event.modifiers);

    // 1. The side tool bar's sliders.
    if ((tastencode == kLinks || tastencode == kRechts) && bild->Werkzeugleistenhoehe > 0 &&
        Reglertaste(bild, tastencode))
        return;
    // 2. Space in the live video window grabs a still onto the desktop.
    if (zeichen == ' ' && bild->Bildfilm == kVerstecktesbildfilm) {
        PicHandle bildchen = nullptr;
        if (SeqGrabPicture(bildchen) == noErr && bildchen) {
            Grabaufdesktopsichern(reinterpret_cast<Handle>(bildchen));
            KillPicture(bildchen);
        }
        return;
    }
    // 3. Option-space resets the sliders.
    if (tastencode == kLeertaste && alt && bild->Werkzeugleistenhoehe > 0) {
        Schiebereset(bild);
        return;
    }
    // 4. F1 to F4: undo, cut, copy, paste.
    if (tastencode == kF1 || tastencode == kF2 || tastencode == kF3 || tastencode == kF4) {
        Menueflagssetzen(0);
        const char taste = tastencode == kF1 ? 'Z' : tastencode == kF2 ? 'X' : tastencode == kF3 ? 'C' : 'V';
        const long wahl = MenuKey(taste);
        Menuebehandlung(SInt16(wahl >> 16), SInt16(wahl & 0xFFFF), modifiers, Ctrl_taste);
        return;
    }
    // 5. Tab, unless the mouse is over the information or film palette.
    if (zeichen == 9 && !MausUeber(bild->Bildinfofenster) && !MausUeber(bild->Filmfenster)) {
        Tabkeyinbild(bild);
        return;
    }
    // 6. The text tool's open box.
    if (bild->Werkzeugcode == kTextwerkzeug && bild->Textboxrect.left != bild->Textboxrect.right) {
        Tasteintextfeld(bild, zeichen, tastencode);
        return;
    }
    // 7 to 12.
    if (tastencode == kLoeschen && Unskewmodus(bild)) {
        Unskewzuruecksetzen(bild);
        return;
    }
    if (tastencode == kEntf) {
        Auswahlloeschen(bild);
        return;
    }
    if (zeichen == 27) {
        if (bild->Sonderfunktionaktiv) Sonderfunktionaus(bild);
        else Markierungloeschen(bild, true, true);
        return;
    }
    if ((zeichen == 13 || zeichen == 10) && Unskewmodus(bild)) {
        SInt32* punkte = &ImageKeysPrefs().Editlastunskew[0];
        for (int i = 0; i < 4; ++i) {
            punkte[2 * i] = bild->Sonderfunktionpunkte[i].h;
            punkte[2 * i + 1] = bild->Sonderfunktionpunkte[i].v;
        }
        Sonderfunktionunskew(bild, true, true);
        Sonderfunktionaus(bild);
        return;
    }
    if (zeichen == 13 && !Auswahl(bild) && !bild->Zoomeingabe && bild->Polygonpunktanzahl > 2) {
        Polygonausschneiden(bild);
        return;
    }
    if (zeichen == 13 && Auswahl(bild) && !bild->Zoomeingabe) {
        Zuschneiden(bild);
        return;
    }
    // 13. The fields.
    if (!Auswahl(bild) && !Unskewmodus(bild) &&
        (bild->Bildinfotxnframe || bild->Filmverzoegerungsfeld || bild->Zoomeingabe)) {
        Feldtaste(bild, tastencode, zeichen, event);
        return;
    }
    // 14. The image.
    Bildtaste(bild, tastencode, position, zeichen);
}
