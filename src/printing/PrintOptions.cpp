// The image print options dialog (164): how an image is placed on the page
// (the settings the page renderer reads) with a live preview of the first
// page, matched for the printer when asked. The settings change while the
// user edits them, so that the preview follows; Cancel puts every one of
// them back as it was when the dialog opened.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effects/EffectCommands.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/Geometry.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/ProgressDialog.h"
#include "foundation/RealNumbers.h"
#include "bridges/PrvProfileFiles.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/SmallDialogs.h"
#include "printing/PageRenderer.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintSession.h"
#include "records/Bildrec.h"
#include "records/PrintObjects.h"

namespace {

constexpr SInt16 kOptionendialog = 164;
constexpr SInt16 kVorschauklein = 1980, kVorschaugross = 1981;
constexpr SInt16 kProfilmenue = 433, kDruckermenue = 435;
constexpr SInt16 kAbgleichtext = 1234;

enum : SInt16 {
    kDoAlles = 3,
    kDoMethode = 4,
    kDoKopf = 5,
    kDoKurz = 6,
    kDoDatum = 7,
    kDoUnterschrift = 8,
    kDoSchrift = 10,
    kDoGroesse = 12,
    kDoGroessepopup = 13,
    kDoVerhalten = 15,
    kDoTrimmen = 16,
    kDoDrehen = 17,
    kDoVorschau = 18,
    kDoRandlinks = 21,
    kDoRandoben = 23,
    kDoRandrechts = 25,
    kDoRandunten = 27,
    kDoDruckerraender = 28,
    kDoPosition = 29,
    kDoProfil = 30,
    kDo32bit = 31,
    kDoBild = 32,
};

SInt32 g_position = 0;

Parameterrec& Op() { return *G_origingParameterPtr; }

// The settings the dialog edits, kept to be put back on Cancel.
struct Druckoptionen {
    SInt32 alles, methode, kopf, kurz, datum, unterschrift, schrift, groesse, verhalten, trimmen, drehen, vorschau,
        position, profilindex, erzwingen;
    double massstab, ueberlappung, links, oben, rechts, unten;
    Str255 profil;

    static Druckoptionen Lesen(const Parameterrec& p) {
        return {p.Printall, p.Printmethod, p.Printadditionaldetails, p.Printadditional2, p.Printadditionaldata3,
                p.Printiptccaption, p.Printpicturefontnumber, p.Printpicturefontsize, p.Printbehaviour,
                p.Printsmarttrim, p.Printsmartimagerotation, p.Printdialogpreview, p.Printposition,
                p.Printprofilindex, p.Printcatalogforce32bit, p.Printscale, p.Printoverlap, p.Catalogmarginleft,
                p.Catalogmargintop, p.Catalogmarginright, p.Catalogmarginbottom, p.Printerprofile};
    }
    void Schreiben(Parameterrec& p) const {
        p.Printall = UInt8(alles);
        p.Printmethod = decltype(p.Printmethod)(methode);
        p.Printadditionaldetails = UInt8(kopf);
        p.Printadditional2 = decltype(p.Printadditional2)(kurz);
        p.Printadditionaldata3 = decltype(p.Printadditionaldata3)(datum);
        p.Printiptccaption = unterschrift;
        p.Printpicturefontnumber = decltype(p.Printpicturefontnumber)(schrift);
        p.Printpicturefontsize = decltype(p.Printpicturefontsize)(groesse);
        p.Printbehaviour = verhalten;
        p.Printsmarttrim = trimmen;
        p.Printsmartimagerotation = drehen;
        p.Printdialogpreview = vorschau;
        p.Printposition = position;
        p.Printprofilindex = profilindex;
        p.Printcatalogforce32bit = erzwingen;
        p.Printscale = massstab;
        p.Printoverlap = ueberlappung;
        p.Catalogmarginleft = links;
        p.Catalogmargintop = oben;
        p.Catalogmarginright = rechts;
        p.Catalogmarginbottom = unten;
        p.Printerprofile = profil;
    }
};

// What the preview shows: the image, or a copy of its record showing the
// pixels matched for the printer (the image itself is never touched).
struct Vorschaustand {
    Bildrec* bild = nullptr;
    Bildrec abgeglichen{};
    GWorldPtr welt = nullptr;
    bool versucht = false;  // matched (or tried) with the current profile
    Bildrec* Zeigen() { return welt ? &abgeglichen : bild; }
    void Freigeben() {
        if (welt) DisposeGWorld(welt);
        welt = nullptr;
    }
    ~Vorschaustand() { Freigeben(); }
};

bool Abgleichbar(const Bildrec* bild) {
    if (!bild || !bild->Bildgworld || !Op().Printdialogpreview) return false;
    PixMapHandle pm = GetGWorldPixMap(bild->Bildgworld);
    return pm && (*pm)->pixelSize == 32;
}

// Matches the image for the printer into the preview's copy, with a
// progress window.
void Abgleichen(Vorschaustand& stand) {
    stand.Freigeben();
    if (!Abgleichbar(stand.bild)) return;
    stand.versucht = true;
    Str255 text;
    Stringholen(kAbgleichtext, text);
    Prozentdialogrec* fortschritt = Infodialogzeichnen(0, text, Str255(), kProzentmodusnormal);
    stand.welt = Druckerabgleich(stand.bild, fortschritt);
    Infodialogloeschen(fortschritt);
    if (stand.welt) {
        stand.abgeglichen = *stand.bild;
        stand.abgeglichen.Bildgworld = stand.welt;
    }
}

Vorschaustand* Stand(DialogRef d) { return reinterpret_cast<Vorschaustand*>(GetWRefCon(GetDialogWindow(d))); }

void Vorschauzeichnen(DialogRef d, DialogItemIndex item) {
    Rect r = Itemrechteck(d, item);
    const RGBColor schwarz{0, 0, 0}, grau{0x9999, 0x9999, 0x9999};
    RGBForeColor(&schwarz);
    FrameRect(&r);
    InsetRect(&r, 1, 1);
    RGBForeColor(&grau);
    PaintRect(&r);
    RGBForeColor(&schwarz);
    Vorschaustand* stand = Stand(d);
    if (!Op().Printdialogpreview || !stand || !stand->bild) return;
    GWorldPtr puffer = nullptr;
    SInt32 seiten = 1;
    Getprintpreviewgworld(puffer, seiten, stand->Zeigen());
    // Tiles: the print dialog offers every tile's page.
    if (seiten > 1 && G_printsettings) PrintSetPageRange(G_printsettings, 1, UInt32(seiten));
    if (!puffer) return;
    InsetRect(&r, 2, 2);
    Rect grenzen{};
    GetPortBounds(puffer, &grenzen);
    Rect ziel = grenzen;
    AinBZentrierenMitScale(ziel, r);
    GrafPtr port = nullptr;
    GetPort(&port);
    const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&weiss);
    CopyBits(GetPortBitMapForCopyBits(puffer), GetPortBitMapForCopyBits(port), &grenzen, &ziel, ditherCopy, nullptr);
    DisposeGWorld(puffer);
}

void OptionenRandzeigen(DialogRef d) {
    const Parameterrec& p = Op();
    Setzeitemtextausextended(d, kDoRandlinks, p.Catalogmarginleft, 3, true);
    Setzeitemtextausextended(d, kDoRandoben, p.Catalogmargintop, 3, true);
    Setzeitemtextausextended(d, kDoRandrechts, p.Catalogmarginright, 3, true);
    Setzeitemtextausextended(d, kDoRandunten, p.Catalogmarginbottom, 3, true);
}

void Randlesen(DialogRef d) {
    Parameterrec& p = Op();
    p.Catalogmarginleft = Holeitemtextalsextended(d, kDoRandlinks);
    p.Catalogmargintop = Holeitemtextalsextended(d, kDoRandoben);
    p.Catalogmarginright = Holeitemtextalsextended(d, kDoRandrechts);
    p.Catalogmarginbottom = Holeitemtextalsextended(d, kDoRandunten);
}

// The printer's unprintable border as the four margins.
void Druckerraender(DialogRef d, PMPageFormat format) {
    Rect papier{}, seite{};
    SInt32 h = 72, v = 72;
    // The page format was fitted to the printer when the options step began.
    PrintGetPaperRect(nullptr, format, &papier);
    PrintGetPageRect(nullptr, format, &seite);
    PrintGetResolution(format, &h, &v);
    const double rh = std::max<SInt32>(1, h), rv = std::max<SInt32>(1, v);
    const double faktor = Op().Metricnumbers ? 2.54 : 1.0;
    Parameterrec& p = Op();
    p.Catalogmarginleft = std::abs(seite.left - papier.left) / rh * faktor;
    p.Catalogmarginright = std::abs(papier.right - seite.right) / rh * faktor;
    p.Catalogmargintop = std::abs(seite.top - papier.top) / rv * faktor;
    p.Catalogmarginbottom = std::abs(papier.bottom - seite.bottom) / rv * faktor;
    OptionenRandzeigen(d);
}

void OptionenFuellen(DialogRef d) {
    Parameterrec& p = Op();
    Popcontrolwertsetzen(d, kDoAlles, p.Printall ? 1 : 2);
    Popcontrolwertsetzen(d, kDoMethode, SInt16(std::clamp<SInt32>(p.Printmethod, 0, 3) + 1));
    Controlstatussetzen(d, kDoKopf, p.Printadditionaldetails != 0);
    Controlstatussetzen(d, kDoKurz, p.Printadditional2 != 0);
    Controlstatussetzen(d, kDoDatum, p.Printadditionaldata3 != 0);
    Controlstatussetzen(d, kDoUnterschrift, p.Printiptccaption != 0);
    p.Printpicturefontsize = decltype(p.Printpicturefontsize)(std::clamp<SInt32>(p.Printpicturefontsize, 5, 80));
    Popupschriftsetzen(d, SInt16(p.Printpicturefontnumber), kDoSchrift);
    Integersetzen(d, kDoGroesse, p.Printpicturefontsize);
    Groessemenuesetzen(d, kDoGroessepopup, kDoGroesse);
    Popcontrolwertsetzen(d, kDoVerhalten, SInt16(std::clamp<SInt32>(p.Printbehaviour, 0, 3) + 1));
    Controlstatussetzen(d, kDoTrimmen, p.Printsmarttrim != 0);
    Controlstatussetzen(d, kDoDrehen, p.Printsmartimagerotation != 0);
    Controlstatussetzen(d, kDoVorschau, p.Printdialogpreview != 0);
    OptionenRandzeigen(d);
    Popcontrolwertsetzen(d, kDoPosition, SInt16(std::clamp<SInt32>(p.Printposition, 0, 8) + 1));
    SInt16 wert = 1;
    Setpopup(d, kDoProfil, kDruckermenue, p.Printerprofile, wert);
    Controlflagsetzen(d, kDoProfil, p.Displayusecolormatching != 0);
    Controlstatussetzen(d, kDo32bit, p.Printcatalogforce32bit != 0);
}

bool PrintOptionsSchalter(DialogRef d, SInt16 item) {
    Checkbox(d, item);
    return Controlstatusholen(d, item);
}

}  // namespace

bool Bilddruckoptionen(Bildrec* bild, bool vorschau, PMPageFormat format) {
    if (!G_origingParameterPtr) return false;
    Parameterrec& p = Op();
    const Druckoptionen vorher = Druckoptionen::Lesen(p);

    MenuRef profile = GetMenu(kProfilmenue), drucker = GetMenu(kDruckermenue);
    if (profile) InsertMenu(profile, hierMenu);
    if (drucker) InsertMenu(drucker, hierMenu);
    PrvFillProfileMenus(profile, drucker);

    Vorschaustand stand;
    stand.bild = bild;
    Abgleichen(stand);

    DialogRef d = Modalzeichnennoshow(kOptionendialog, g_position);
    bool ok = false;
    if (d) {
        SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&stand));
        UserItemUPP zeichner = nullptr;
        if (vorschau) {
            BitMap schirm{};
            GetQDGlobalsScreenBits(&schirm);
            const SInt16 liste = schirm.bounds.right - schirm.bounds.left > 800 ? kVorschaugross : kVorschauklein;
            if (Handle items = GetResource(FourCC("DITL"), liste)) AppendDITL(d, items, appendDITLRight);
            if (CountDITL(d) >= kDoBild) zeichner = Useritemsetzen(d, kDoBild, Vorschauzeichnen);
        } else {
            Controlflagsetzen(d, kDoVorschau, false);
        }
        OptionenFuellen(d);
        ShowWindow(GetDialogWindow(d));
        SInt16 item = 0;
        for (;;) {
            if (!stand.versucht && bild && p.Displayusecolormatching && Abgleichbar(bild)) {
                Abgleichen(stand);
                if (stand.welt && zeichner) Invalitem(d, kDoBild);
            }
            const bool kopf = Controlstatusholen(d, kDoKopf);
            Controlflagsetzen(d, kDoKurz, kopf);
            Controlflagsetzen(d, kDoDatum, kopf);
            Modalwartenauftastenormal(d, item);
            if (item == 1 || item == 2) break;
            switch (item) {
                case kDoAlles: p.Printall = Popupcontrolwertholen(d, kDoAlles) == 1 ? 1 : 0; break;
                case kDoMethode: {
                    const SInt16 w = Popupcontrolwertholen(d, kDoMethode);
                    p.Printmethod = decltype(p.Printmethod)(std::clamp<SInt16>(w, 1, 4) - 1);
                    if (w == 4) {
                        SInt32 prozent = SInt32(std::lround(p.Printscale * 100));
                        if (Getpercent(prozent)) p.Printscale = prozent / 100.0;
                    }
                    p.Printscale = std::clamp(p.Printscale, 0.1, 50.0);
                    break;
                }
                case kDoKopf: p.Printadditionaldetails = PrintOptionsSchalter(d, item); break;
                case kDoKurz: p.Printadditional2 = PrintOptionsSchalter(d, item); break;
                case kDoDatum: p.Printadditionaldata3 = PrintOptionsSchalter(d, item); break;
                case kDoUnterschrift: p.Printiptccaption = PrintOptionsSchalter(d, item); break;
                case kDoSchrift: p.Printpicturefontnumber = Popupzeichensatzholen(d, kDoSchrift); break;
                case kDoGroesse:
                    Groessemenuesetzen(d, kDoGroessepopup, kDoGroesse);
                    p.Printpicturefontsize = decltype(p.Printpicturefontsize)(Integerholen(d, kDoGroesse));
                    break;
                case kDoGroessepopup:
                    Popupmenuewertsetzen(d, kDoGroessepopup, kDoGroesse);
                    Groessemenuesetzen(d, kDoGroessepopup, kDoGroesse);
                    p.Printpicturefontsize = decltype(p.Printpicturefontsize)(Integerholen(d, kDoGroesse));
                    break;
                case kDoVerhalten: {
                    const SInt16 w = Popupcontrolwertholen(d, kDoVerhalten);
                    p.Printbehaviour = std::clamp<SInt16>(w, 1, 4) - 1;
                    if (w == 4) {
                        double ueberlappung = p.Printoverlap;
                        if (Getunit(ueberlappung)) p.Printoverlap = std::max(0.0, ueberlappung);
                    }
                    break;
                }
                case kDoTrimmen: p.Printsmarttrim = PrintOptionsSchalter(d, item); break;
                case kDoDrehen: p.Printsmartimagerotation = PrintOptionsSchalter(d, item); break;
                case kDoVorschau:
                    p.Printdialogpreview = PrintOptionsSchalter(d, item);
                    stand.versucht = stand.welt != nullptr;
                    break;
                case kDoRandlinks:
                case kDoRandoben:
                case kDoRandrechts:
                case kDoRandunten: Randlesen(d); break;
                case kDoDruckerraender: Druckerraender(d, format); break;
                case kDoPosition:
                    p.Printposition = std::clamp<SInt16>(Popupcontrolwertholen(d, kDoPosition), 1, 9) - 1;
                    break;
                case kDoProfil: {
                    Str255 name;
                    SInt16 wert = 0;
                    Getpopup(d, kDoProfil, kDruckermenue, name, wert);
                    if (wert >= 1 && !name.empty()) {
                        p.Printerprofile = name;
                        p.Printprofilindex = wert;
                    }
                    // Matched again with the new profile.
                    stand.Freigeben();
                    stand.versucht = false;
                    break;
                }
                case kDo32bit: p.Printcatalogforce32bit = PrintOptionsSchalter(d, item); break;
                default: break;
            }
            if (zeichner) Invalitem(d, kDoBild);
        }
        ok = item == 1;
        if (ok) {
            // Typed numbers count even when no item hit followed them.
            Randlesen(d);
            p.Printpicturefontsize = decltype(p.Printpicturefontsize)(std::clamp<SInt32>(Integerholen(d, kDoGroesse), 5, 80));
        }
        ModalLoeschen(d, g_position);
        Useritemfreigeben(zeichner);
    }
    stand.Freigeben();
    if (drucker) {
        DeleteMenu(kDruckermenue);
        DisposeMenu(drucker);
    }
    if (profile) {
        DeleteMenu(kProfilmenue);
        DisposeMenu(profile);
    }
    if (!ok) vorher.Schreiben(p);
    return ok;
}
