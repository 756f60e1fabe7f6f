#include "fileio/WebExport.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bridges/PrvFiles.h"
#include "bridges/PrvGWorld.h"
#include "effects/PaletteOperations.h"
#include "effects/Scaling.h"
#include "formats/tiffjpeg/JpegWriting.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/ModalDialogs.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/Strings.h"
#include "foundation/TempFiles.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "processing/ConvolutionFilters.h"
#include "windows/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

constexpr SInt16 kDialog = 4032;
constexpr SInt16 kDialogPosSlot = 216;
constexpr SInt16 kInfoItem = 10;
constexpr SInt16 kQualityItem = 11;
constexpr SInt16 kResampleItem = 9;
constexpr SInt16 kLimitItem = 13;
constexpr SInt16 kLimitSizeItem = 14;
constexpr SInt16 kSharpenItem = 16;
constexpr SInt16 kSharpenAmountItem = 17;
constexpr SInt16 kProgressiveItem = 19;
constexpr SInt32 kSharpenMatrix = 200;
constexpr SInt16 kSeconds = 1181, kMinutes = 1182;
constexpr SInt16 kSpeedLabels[3] = {1183, 1184, 1185};
constexpr SInt32 kRates[3] = {3686, 8000, 128000};

Webexporteinstellungen g_einstellungen;  // the dialog's choices, kept for the run

std::string Program(SInt16 n) {
    Str255 s;
    Stringholen(n, s);
    return pv::text::MacRomanToUtf8(s.view());
}

// A temporary record that borrows the working buffer (never frees it).
struct Leihbild {
    Bildrec* bild = nullptr;
    Leihbild(Bildrec* quelle, GWorldPtr arbeit, SInt32 breite, SInt32 hoehe) {
        Initbildptr(bild);
        if (!bild) return;
        Initfuerneuesbild(bild);
        bild->Bildgworld = arbeit;
        bild->Bildbreite = breite;
        bild->Bildhoehe = hoehe;
        bild->Bildtiefe = 32;
        bild->Aufloesungx = quelle->Aufloesungx;
        bild->Aufloesungy = quelle->Aufloesungy;
        bild->Dateispec = quelle->Dateispec;
    }
    ~Leihbild() {
        if (!bild) return;
        bild->Bildgworld = nullptr;
        Fensterinhaltloeschen(bild);
    }
};

void Dialogsetzen(DialogRef d, const Webexporteinstellungen& e) {
    auto box = [d](SInt16 item, bool on) {
        if (ControlRef c = DialogControlHandleHolen(d, item)) SetControlValue(c, on ? 1 : 0);
    };
    box(kResampleItem, e.auf72dpi);
    box(kLimitItem, e.groessebegrenzen);
    box(kSharpenItem, e.schaerfen);
    box(kProgressiveItem, e.progressiv);
    Integersetzen(d, kQualityItem, e.qualitaet);
    Integersetzen(d, kLimitSizeItem, e.hoechstgroesse);
    Integersetzen(d, kSharpenAmountItem, e.schaerfe);
}

bool Box(DialogRef d, SInt16 item) {
    ControlRef c = DialogControlHandleHolen(d, item);
    return c && GetControlValue(c) != 0;
}

void Dialoglesen(DialogRef d, Webexporteinstellungen& e) {
    e.auf72dpi = Box(d, kResampleItem);
    e.groessebegrenzen = Box(d, kLimitItem);
    e.schaerfen = Box(d, kSharpenItem);
    e.progressiv = Box(d, kProgressiveItem);
    // A quality outside 1 to 100 is not taken.
    if (const SInt32 q = Integerholen(d, kQualityItem); q >= 1 && q <= 100) e.qualitaet = q;
    e.hoechstgroesse = Integerholen(d, kLimitSizeItem);
    e.schaerfe = Integerholen(d, kSharpenAmountItem);
}

// Compresses the working copy to a temporary file to learn its size.
SInt64 Vorschaugroesse(Bildrec* bild, GWorldPtr arbeit, SInt32 breite, SInt32 hoehe, const Webexporteinstellungen& e) {
    FSSpec temp;
    const OSErr f = Gettemporaryspec(temp, Str255("www.jpg"));
    if (f != noErr && f != fnfErr) return -1;
    const SInt64 groesse = Wwwjpegschreiben(bild, arbeit, breite, hoehe, e, temp);
    FSpDelete(&temp);
    return groesse;
}

}  // namespace

GWorldPtr Wwwarbeitsbilderzeugen(Bildrec* bild, const Webexporteinstellungen& e, SInt32& breite, SInt32& hoehe) {
    breite = bild->Bildbreite;
    hoehe = bild->Bildhoehe;
    if (e.auf72dpi && !e.groessebegrenzen) {
        if (bild->Aufloesungx > 0) breite = std::max<SInt32>(1, SInt32(std::lround(breite * 72.0 / bild->Aufloesungx)));
        if (bild->Aufloesungy > 0) hoehe = std::max<SInt32>(1, SInt32(std::lround(hoehe * 72.0 / bild->Aufloesungy)));
    }
    GWorldPtr arbeit = Clonegworld(bild->Bildgworld, bild->Bildfarbtabelle);
    if (!arbeit) return nullptr;
    if (PrvGetPixelDepth(arbeit) != 32) Convertgworldto32bit(arbeit, bild->Bildpalette);
    if (!arbeit || PrvGetPixelDepth(arbeit) != 32) {
        if (arbeit) PrvDisposeGWorld(&arbeit);
        return nullptr;
    }
    if (e.groessebegrenzen) {
        const SInt32 m = std::clamp<SInt32>(e.hoechstgroesse, 20, 2000);
        if (std::max(breite, hoehe) > m) {
            if (breite >= hoehe) {
                hoehe = std::max<SInt32>(1, SInt32(std::lround(double(hoehe) * m / breite)));
                breite = m;
            } else {
                breite = std::max<SInt32>(1, SInt32(std::lround(double(breite) * m / hoehe)));
                hoehe = m;
            }
        }
    }
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(arbeit, &w, &h);
    if (w != breite || h != hoehe) {
        const SInt32 gamma = G_origingParameterPtr ? G_origingParameterPtr->Editscaleusegammaaware : 0;
        if (Gworldskalieren(arbeit, nullptr, breite, hoehe, 32, 0, 3, gamma) != 0) {
            PrvDisposeGWorld(&arbeit);
            return nullptr;
        }
    }
    if (e.schaerfen) {
        SInt32 a = e.schaerfe % 100;
        if (a < 0) a += 100;
        if (a != 0) {
            Leihbild leih(bild, arbeit, breite, hoehe);
            if (leih.bild) Matrizenoperation24(leih.bild, kSharpenMatrix, 100 / a + 7, arbeit, 1, false);
        }
    }
    return arbeit;
}

SInt64 Wwwjpegschreiben(Bildrec* bild, GWorldPtr arbeit, SInt32 breite, SInt32 hoehe, const Webexporteinstellungen& e,
                        const FSSpec& ziel) {
    Leihbild leih(bild, arbeit, breite, hoehe);
    if (!leih.bild) return -1;
    if (e.auf72dpi) leih.bild->Aufloesungx = leih.bild->Aufloesungy = 72;
    Speichereinstellungen einstellungen{};
    Setdefaultsaveprefs(einstellungen);
    Speicherwortsetzen(einstellungen, kSpJpegqualitaet, std::clamp<SInt32>(e.qualitaet, 1, 100));
    Speicherwortsetzen(einstellungen, kSpJpegkodierung, e.progressiv ? 1 : 0);
    Speicherwortsetzen(einstellungen, kSpJpegverkleinern, 0);
    Speicherwortsetzen(einstellungen, kSpJpegqualitaetsenken, 0);
    if (!Jfifeinpacken(leih.bild, arbeit, breite, hoehe, ziel, false, false, 1, nullptr, Str255(ziel.name),
                       einstellungen))
        return -1;
    SInt32 daten = 0, resource = 0;
    if (Getfilesizes(ziel, daten, resource) != noErr) return -1;
    return daten;
}

std::string Wwwinfotext(SInt32 breite, SInt32 hoehe, SInt64 jpeggroesse) {
    Str255 groesse;
    Bytesinstring(SInt32(std::min<SInt64>(jpeggroesse, 0x7FFFFFFF)), groesse, true);
    std::string text = std::to_string(breite) + "x" + std::to_string(hoehe) + " / " +
                       pv::text::MacRomanToUtf8(groesse.view());
    for (int i = 0; i < 3; ++i) {
        const SInt64 t = jpeggroesse / kRates[i];
        text += " / " + Program(kSpeedLabels[i]) + ": ";
        if (t <= 59) text += std::to_string(t) + Program(kSeconds);
        else text += std::to_string(t / 60) + Program(kMinutes) + " " + std::to_string(t % 60) + Program(kSeconds);
    }
    return text;
}

void Savewww(Bildrec* bild) {
    if (!bild || !bild->Bildgworld) return;
    const double aufloesungx = bild->Aufloesungx, aufloesungy = bild->Aufloesungy;
    SInt32 dummy = 0;
    SInt32& position = G_dialogposptr ? G_dialogposptr->pos[kDialogPosSlot] : dummy;
    DialogRef d = ModalZeichnen(kDialog, position);
    if (!d) return;
    Webexporteinstellungen e = g_einstellungen;
    Dialogsetzen(d, e);
    SInt32 breite = 0, hoehe = 0;
    GWorldPtr arbeit = nullptr;
    auto neu = [&] {
        if (arbeit) PrvDisposeGWorld(&arbeit);
        arbeit = Wwwarbeitsbilderzeugen(bild, e, breite, hoehe);
        const SInt64 groesse = arbeit ? Vorschaugroesse(bild, arbeit, breite, hoehe, e) : -1;
        ItemTextSetzen(d, kInfoItem, Str255(pv::text::Utf8ToMacRoman(
                                         groesse >= 0 ? Wwwinfotext(breite, hoehe, groesse) : std::string("?"))));
    };
    neu();
    SInt16 item = 0;
    for (;;) {
        Modalwartenauftastenormal(d, item);
        if (item == 1 || item == 2) break;
        if (item == kResampleItem || item == kLimitItem || item == kSharpenItem || item == kProgressiveItem)
            if (ControlRef c = DialogControlHandleHolen(d, item)) SetControlValue(c, GetControlValue(c) ? 0 : 1);
        if (item > 0) {
            Dialoglesen(d, e);
            neu();
        }
    }
    Dialoglesen(d, e);
    ModalLoeschen(d, position);
    if (item == 1) {
        g_einstellungen = e;
        if (!arbeit) arbeit = Wwwarbeitsbilderzeugen(bild, e, breite, hoehe);
        // The default name: the image's name with ".jpg" for its extension.
        std::string name = bild->Dateivorhanden ? pv::text::MacRomanToUtf8(bild->Dateispec.name.view()) : "unnamed";
        if (const std::size_t punkt = name.rfind('.'); punkt != std::string::npos) name.resize(punkt);
        name += ".jpg";
        FSSpec ziel;
        if (arbeit && Pv_standardputfiledialog(ziel, Str255(), Str255(pv::text::Utf8ToMacRoman(name)), Str255(),
                                               FourCC("JPEG"))) {
            if (Wwwjpegschreiben(bild, arbeit, breite, hoehe, e, ziel) < 0)
                Systemalrtausfuehren(ioErr, Str255(ziel.name), 0);
        }
    }
    if (arbeit) PrvDisposeGWorld(&arbeit);
    bild->Aufloesungx = aufloesungx;
    bild->Aufloesungy = aufloesungy;
}

namespace pv::fileio::detail {
void SetWebExportSettings(const Webexporteinstellungen& e) { g_einstellungen = e; }
}  // namespace pv::fileio::detail
