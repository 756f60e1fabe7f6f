/*
 * Turns the stored defaults for new images into an open white image, with a dialog in front to
 * edit them. The dialog and the image maker share nothing but the global settings record: one
 * writes sizes in pixels, resolution, depth and palette kind there, the other reads them back and
 * limits them again, so it also works without the dialog. The palette and format code helpers
 * supply what the depth and the file name call for.
 */
#include "effects/NewImageCommand.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "bridges/PrvGWorld.h"
#include "effects/Margins.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/RealNumbers.h"
#include "foundation/UpperCalls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/AlphaChannel.h"
#include "processing/DepthChange.h"
#include "records/Bildrec.h"
#include "records/LoadOptions.h"

namespace {

// Item numbers in the dialog. The first unit popup belongs to the width, the second to the height,
// and the two can differ.
enum : SInt16 {
    kNbOk = 1,
    kNbAbbrechen = 2,
    kNbBreite = 5,
    kNbHoehe = 6,
    kNbEinheit1 = 7,
    kNbEinheit2 = 8,
    kNbTiefe = 9,
    kNbAufloesung = 11,
    kNbPalette = 13,
    kNbTransparent = 16,
};

constexpr SInt32 kNbMaxseite = 64000;
constexpr SInt32 kNbMinaufloesung = 72;
constexpr SInt32 kNbMaxaufloesung = 4000;
// Compared exactly: a type of zero is not four blanks and would count as a file.
constexpr OSType kNbKeindatei = FourCC("    ");

// Decimals of a size shown in a unit: pixels whole, centimetres two, the
// other lengths one.
SInt16 Nbdezimalen(SInt32 einheit) {
    if (einheit == 1) return 0;
    return einheit == 3 ? 2 : 1;
}

// Stored units can hold anything, so whatever lies outside the six entries becomes 1, pixels.
SInt32 Nbeinheit(SInt32 e) { return e >= 1 && e <= 6 ? e : 1; }

// The size is held in pixels throughout; a unit only affects what the field shows.
void Nbgroessezeigen(DialogRef d, SInt16 item, SInt32 pixel, SInt32 einheit, double aufloesung) {
    Str255 text;
    Extendedinstring(pv::effects::Pixelineinheit(pixel, einheit, aufloesung), Nbdezimalen(einheit), text, false);
    ItemTextSetzen(d, item, text);
}

double Nbaufloesunglesen(DialogRef d) {
    const double v = Holeitemtextalsextended(d, kNbAufloesung);
    // A NaN would pass through the clamp unchanged, since every comparison with it is false, so it
    // is caught first.
    if (!std::isfinite(v)) return kNbMinaufloesung;
    // 299.6 becomes 300, 50 becomes 72 and 9000 becomes 4000.
    return std::clamp<double>(std::round(v), kNbMinaufloesung, kNbMaxaufloesung);
}

// The text is read in the unit given, which must be the one the field is currently shown in. Text
// without a finite value counts as 1 pixel, and the result stays within 1 to 64000.
SInt32 Nbgroesselesen(DialogRef d, SInt16 item, SInt32 einheit, double aufloesung) {
    const double v = Holeitemtextalsextended(d, item);
    const SInt32 p = std::isfinite(v) ? pv::effects::Einheitinpixel(v, einheit, aufloesung) : 1;
    return std::clamp<SInt32>(p, 1, kNbMaxseite);
}

// The palette popup only for 1 to 8 bits, the web, Windows and Palm entries
// only for 8 bits, the transparency checkbox only for 32 bits.
void Nbzustandsetzen(DialogRef d) {
    // Popup positions, not bits: 1 to 6 stand for 1, 2, 4, 8, 16 and 32 bits, so 4 means 8 bits
    // and 6 means 32.
    const SInt16 tiefe = Popupcontrolwertholen(d, kNbTiefe);
    Controlflagsetzen(d, kNbPalette, tiefe < 5);
    if (MenuRef m = Popupmenuhandleholen(d, kNbPalette)) {
        for (MenuItemIndex i = 3; i <= 5; ++i) {
            if (tiefe == 4) EnableMenuItem(m, i);
            else DisableMenuItem(m, i);
        }
    }
    // An entry chosen at 8 bits stays selected when the depth changes, even though it is now
    // disabled, so the choice goes back to the first one.
    if (tiefe != 4 && Popupcontrolwertholen(d, kNbPalette) > 2) Popcontrolwertsetzen(d, kNbPalette, 1);
    Controlflagsetzen(d, kNbTransparent, tiefe == 6);
}

// The web-safe colours: every red, green and blue of 0, 51, ..., 255,
// red slowest.
void Webpalette(RGBColor* palette) {
    // Writes 216 entries and leaves the rest of the array as it finds it.
    for (int i = 0; i < 216; ++i) {
        // 0x3333 is a fifth of 65535, so the steps 0 to 5 run exactly from 0 to 0xFFFF.
        const auto k = [](int v) { return static_cast<unsigned short>(v * 0x3333); };
        // Entry 100 has the steps 100 / 36 = 2, 100 / 6 % 6 = 4 and 100 % 6 = 4, giving 0x6666,
        // 0xCCCC, 0xCCCC.
        palette[i] = RGBColor{k(i / 36), k(i / 6 % 6), k(i % 6)};
    }
}

}  // namespace

namespace pv::effects {

bool Neuebildpalette(SInt32 tiefe, SInt32 art, RGBColor* palette) {
    if (tiefe < 1 || tiefe > 8 || !palette) return false;
    const SInt32 anzahl = SInt32(1) << tiefe;
    if (art <= 2) {
        // The system's colour tables go by depth, its grey ones by depth plus 32: grey at 4 bits
        // asks for table 36.
        CTabHandle tabelle = GetCTable(SInt16(art == 2 ? tiefe + 32 : tiefe));
        if (!tabelle) return false;
        // ctSize is the number of entries less one. The smaller count keeps the loop inside both
        // the table and the range the depth can address.
        const SInt32 vorhanden = std::min<SInt32>(anzahl, (**tabelle).ctSize + 1);
        for (SInt32 i = 0; i < vorhanden; ++i) palette[i] = (**tabelle).ctTable[i].rgb;
        DisposeCTable(tabelle);
        return vorhanden > 0;
    }
    // Files are read into this zeroed array first, so a failed read leaves the caller's palette
    // alone and entries that are not filled come out black.
    RGBColor neu[256]{};
    bool gelesen = false;
    switch (art) {
        case 3:
            gelesen = pv::processing::detail::Palettendateilesen("netscape.clut", 216, neu);
            // The web-safe colours are fixed: without the file they are made here.
            if (!gelesen) Webpalette(neu);
            gelesen = true;
            break;
        case 4: gelesen = pv::processing::detail::Palettendateilesen("windows.clut", 256, neu); break;
        case 5: gelesen = pv::processing::detail::Palettendateilesen("palm", 256, neu); break;
        default: return false;
    }
    if (!gelesen) return false;
    std::copy(neu, neu + 256, palette);
    return true;
}

// Goes by the text after the last dot, in capitals: "a.b.png" gives PNG, while a name without a
// dot has an empty extension and falls to JPEG.
OSType Neuesbildformatcode(const Str255& name) {
    const std::string_view n = name.view();
    const std::size_t punkt = n.rfind('.');
    std::string endung;
    // The cast below matters because toupper is undefined for negative values, which a plain char
    // above 127 can have.
    if (punkt != std::string_view::npos)
        for (char c : n.substr(punkt + 1)) endung += char(std::toupper(static_cast<unsigned char>(c)));
    if (endung == "GIF") return FourCC("GIFf");
    if (endung == "PNG") return FourCC("PNGf");
    return FourCC("JPEG");
}

}  // namespace pv::effects

bool Neuesbilddialog() {
    if (!G_origingParameterPtr || !G_dialogposptr) return false;
    Parameterrec& p = *G_origingParameterPtr;
    SInt32& position = G_dialogposptr->pos[kNeuesbilddialogposslot];
    DialogRef d = Modalzeichnennoshow(kNeuesbilddialogid, position);
    if (!d) return false;
    // p refers to the live settings, so this corrects the stored units themselves. Later unit
    // choices are written there too and remain after Cancel; the other values are stored only on
    // OK.
    p.Editdefaultunit1 = Nbeinheit(p.Editdefaultunit1);
    p.Editdefaultunit2 = Nbeinheit(p.Editdefaultunit2);
    const SInt32 aufloesung =
        std::clamp<SInt32>(p.Defaultresolution > 0 ? p.Defaultresolution : 72, kNbMinaufloesung, kNbMaxaufloesung);
    Integersetzen(d, kNbAufloesung, aufloesung);
    Nbgroessezeigen(d, kNbBreite, std::clamp<SInt32>(p.Defaultwidth, 1, kNbMaxseite), p.Editdefaultunit1, aufloesung);
    Nbgroessezeigen(d, kNbHoehe, std::clamp<SInt32>(p.Defaultheight, 1, kNbMaxseite), p.Editdefaultunit2, aufloesung);
    Popcontrolwertsetzen(d, kNbEinheit1, SInt16(p.Editdefaultunit1));
    Popcontrolwertsetzen(d, kNbEinheit2, SInt16(p.Editdefaultunit2));
    Popcontrolwertsetzen(d, kNbTiefe, SInt16(std::clamp<SInt32>(p.Defaultindex, 1, 6)));
    Popcontrolwertsetzen(d, kNbPalette, SInt16(std::clamp<SInt32>(p.Defaultcolortable, 1, 5)));
    Controlstatussetzen(d, kNbTransparent, p.Edittransparentbackground != 0);
    Itemtextselektieren(d, kNbBreite);
    // The dialog was made hidden, so it appears only once all its items are filled.
    ShowWindow(GetDialogWindow(d));

    SInt16 item = 0;
    do {
        // Runs before every wait, so a new depth takes effect without a case of its own below.
        Nbzustandsetzen(d);
        Modalwartenauftastenormal(d, item);
        switch (item) {
            case kNbEinheit1:
            case kNbEinheit2: {
                SInt32& gespeichert = item == kNbEinheit1 ? p.Editdefaultunit1 : p.Editdefaultunit2;
                const SInt16 feld = item == kNbEinheit1 ? kNbBreite : kNbHoehe;
                const SInt32 neu = Nbeinheit(Popupcontrolwertholen(d, item));
                const double res = Nbaufloesunglesen(d);
                // The field still shows the old unit, so it must be read with that one before the
                // stored unit is replaced. Going through pixels keeps the image size while the
                // number changes.
                const SInt32 pixel = Nbgroesselesen(d, feld, gespeichert, res);
                gespeichert = neu;
                Nbgroessezeigen(d, feld, pixel, neu, res);
                Itemtextselektieren(d, feld);
                break;
            }
            case kNbTransparent: Checkbox(d, item); break;
            default: break;
        }
    } while (item != kNbOk && item != kNbAbbrechen);

    if (item == kNbOk) {
        // Comes first because both sizes may need the resolution for their conversion to pixels.
        const double res = Nbaufloesunglesen(d);
        p.Defaultresolution = SInt32(res);
        p.Defaultwidth = Nbgroesselesen(d, kNbBreite, p.Editdefaultunit1, res);
        p.Defaultheight = Nbgroesselesen(d, kNbHoehe, p.Editdefaultunit2, res);
        p.Defaultindex = std::clamp<SInt32>(Popupcontrolwertholen(d, kNbTiefe), 1, 6);
        // Position 1 gives 1 bit, position 4 gives 8 and position 6 gives 32.
        p.Defaultbitsperpixel = SInt32(1) << (p.Defaultindex - 1);
        // Positions 5 and 6 have no palette, so the last choice is kept for the next indexed
        // image.
        if (p.Defaultindex <= 4) p.Defaultcolortable = std::clamp<SInt32>(Popupcontrolwertholen(d, kNbPalette), 1, 5);
        p.Edittransparentbackground = Controlstatusholen(d, kNbTransparent) ? 1 : 0;
    }
    ModalLoeschen(d, position);
    return item == kNbOk;
}

WindowRef DoNeuesBildErzeugen(const FSSpec& datei, OSType& dateityp) {
    if (!G_origingParameterPtr) return nullptr;
    const Parameterrec& p = *G_origingParameterPtr;
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!bild) {
        Systemalrtausfuehren(memFullErr, Str255(), 0);
        return nullptr;
    }
    Initfuerneuesbild(bild);
    SInt32 tiefe = p.Defaultbitsperpixel;
    // Stored values need not come from the dialog; a depth that is not one of the six becomes 32.
    if (tiefe != 1 && tiefe != 2 && tiefe != 4 && tiefe != 8 && tiefe != 16 && tiefe != 32) tiefe = 32;
    bild->Bildtiefe = tiefe;
    // A palette file that cannot be read leaves the system colours rather than
    // an all-black palette, on which the white image would show black.
    if (tiefe <= 8 && !pv::effects::Neuebildpalette(tiefe, p.Defaultcolortable, bild->Bildpalette))
        pv::effects::Neuebildpalette(tiefe, 1, bild->Bildpalette);
    bild->Bildbreite = std::clamp<SInt32>(p.Defaultwidth, 1, kNbMaxseite);
    bild->Bildhoehe = std::clamp<SInt32>(p.Defaultheight, 1, kNbMaxseite);
    const SInt32 res = std::clamp<SInt32>(p.Defaultresolution > 0 ? p.Defaultresolution : 72, kNbMinaufloesung,
                                          kNbMaxaufloesung);
    bild->Aufloesungx = bild->Aufloesungy = res;
    bild->Dateispec.name = Str63();
    const bool mitdatei = dateityp != kNbKeindatei;
    if (mitdatei) {
        bild->Oeffnentyp = dateityp;
        bild->Dateityp = dateityp;
        bild->Dateispec = datei;
        // Uses the name only, so the format code can differ from the file type passed in.
        bild->Formatcode = pv::effects::Neuesbildformatcode(Str255(datei.name));
    }
    const SInt32 status = Prvnewgworldandctab(&bild->Bildgworld, bild->Bildbreite, bild->Bildhoehe, SInt16(tiefe),
                                              bild->Bildpalette, &bild->Bildfarbtabelle);
    if (status != noErr || !bild->Bildgworld) {
        Systemalrtausfuehren(SInt16(status != noErr ? status : memFullErr), Str255(), 0);
        if (bild->Bildfarbtabelle) DisposeCTable(bild->Bildfarbtabelle);
        if (bild->Bildgworld) PrvDisposeGWorld(&bild->Bildgworld);
        Disposebildptr(bild);
        return nullptr;
    }
    PrvEraseWhiteGWorld(bild->Bildgworld);
    // The order of the tests matters: the alpha buffer is made only for 32 bits, and if making it
    // fails the image still opens, without one.
    if (p.Edittransparentbackground != 0 && tiefe == 32 &&
        Alphagworld32biterzeugen(bild->Alphagworld, bild->Alphafarbtabelle, bild->Alphapalette, bild->Bildbreite,
                                 bild->Bildhoehe))
        PrvEraseWhiteGWorld(bild->Alphagworld);
    if (!pv::services::Neuesbild(bild, true, 0, mitdatei, false, 0, 0, kOeffnenmodusnormal, false, false) || !bild)
        return nullptr;
    return bild->Bildfenster;
}

WindowRef Neuesbilderzeugen(const FSSpec& datei, OSType& dateityp) {
    if (!Neuesbilddialog()) return nullptr;
    return DoNeuesBildErzeugen(datei, dateityp);
}

void Neuesbildbefehl() {
    // A named variable is needed because the type is passed by non-const reference.
    OSType keine = kNbKeindatei;
    Neuesbilderzeugen(FSSpec{}, keine);
}
