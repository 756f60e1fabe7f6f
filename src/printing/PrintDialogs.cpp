#include "printing/PrintDialogs.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/Messages.h"
#include "foundation/DialogPopups.h"
#include "foundation/ModalDialogs.h"
#include "foundation/StandardFileDialogs.h"
#include "foundation/WindowLookup.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "printing/CatalogueSheets.h"
#include "printing/PrintSession.h"
#include "records/PrintObjects.h"
#include "windows/FileListWindow.h"

namespace {

constexpr SInt16 kSeitenformatdialog = 31640;
constexpr SInt16 kDialogeBilddruckoptionen = 1200, kDialogeKatalogoptionen = 1201;
constexpr SInt16 kDruckdialog = 31641;
SInt32 g_seitenformatposition = 0;
SInt32 g_druckposition = 0;
bool g_dialogeinit = false;

// Refills a popup with the texts (UTF-8) and chooses entry `wahl` (1-based).
void Popupfuellen(DialogRef d, SInt16 item, const std::vector<std::string>& texte, SInt16 wahl) {
    MenuRef menu = Popupmenuhandleholen(d, item);
    ControlRef c = nullptr;
    if (!menu || GetDialogItemAsControl(d, item, &c) != noErr || !c) return;
    while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, 1);
    for (const std::string& t : texte) AppendMenuItemText(menu, Str255(pv::text::Utf8ToMacRoman(t)));
    SetControlMaximum(c, SInt16(texte.size()));
    SetControlValue(c, std::clamp<SInt16>(wahl, 1, SInt16(std::max<std::size_t>(1, texte.size()))));
}

SInt16 Popupwahl(DialogRef d, SInt16 item) {
    ControlRef c = nullptr;
    if (GetDialogItemAsControl(d, item, &c) != noErr || !c) return 1;
    return SInt16(GetControlValue(c));
}

SInt16 Index(const std::vector<std::string>& liste, const std::string& name) {
    for (std::size_t i = 0; i < liste.size(); ++i)
        if (liste[i] == name) return SInt16(i + 1);
    return 1;
}

// A paper's name for the menu: its size in millimetres and inches.
std::string Papiername(const pv::print::Paper& p) {
    char text[160];
    std::snprintf(text, sizeof text, "%s (%.0f x %.0f mm)", p.name.c_str(), p.width / 72 * 25.4, p.height / 72 * 25.4);
    return text;
}

}  // namespace

SInt16 PrintPageSetupDialog(PMPrintSession session, PMPageFormat format) {
    if (!session || !format) return SInt16(paramErr);
    DialogRef d = Modalzeichnennoshow(kSeitenformatdialog, g_seitenformatposition);
    if (!d) return SInt16(memFullErr);
    const std::vector<std::string> ziele = pv::print::Destinations();
    std::string ziel = pv::print::CurrentPrinter(session).name;
    pv::print::PageFormat arbeit = *format;
    pv::print::PrinterInfo info = pv::print::QueryPrinter(ziel);
    auto papierfuellen = [&] {
        std::vector<std::string> namen;
        SInt16 wahl = 1;
        for (std::size_t i = 0; i < info.papers.size(); ++i) {
            namen.push_back(Papiername(info.papers[i]));
            if (info.papers[i].name == arbeit.paper.name) wahl = SInt16(i + 1);
        }
        Popupfuellen(d, 4, namen, wahl);
    };
    auto zeigen = [&] {
        char text[200];
        const pv::print::Paper& p = arbeit.paper;
        std::snprintf(text, sizeof text, "%.2f x %.2f in, printable %.2f x %.2f in", p.width / 72, p.height / 72,
                      (p.width - p.left - p.right) / 72, (p.height - p.top - p.bottom) / 72);
        ItemTextSetzen(d, 7, Str255(text));
        Radiobuttons(d, 5, 6, arbeit.orientation == kPrintLandscape ? 6 : 5);
    };
    Popupfuellen(d, 3, ziele, Index(ziele, ziel));
    papierfuellen();
    zeigen();
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    do {
        Modalwartenauftastenormal(d, item);
        switch (item) {
            case 3: {
                const SInt16 w = Popupwahl(d, 3);
                if (w >= 1 && std::size_t(w) <= ziele.size()) {
                    ziel = ziele[std::size_t(w) - 1];
                    info = pv::print::QueryPrinter(ziel);
                    bool da = false;
                    for (const auto& p : info.papers) da = da || p.name == arbeit.paper.name;
                    if (!da) arbeit.paper = info.defaultPaper;
                    papierfuellen();
                    zeigen();
                }
                break;
            }
            case 4: {
                const SInt16 w = Popupwahl(d, 4);
                if (w >= 1 && std::size_t(w) <= info.papers.size()) arbeit.paper = info.papers[std::size_t(w) - 1];
                zeigen();
                break;
            }
            case 5: arbeit.orientation = kPrintPortrait; zeigen(); break;
            case 6: arbeit.orientation = kPrintLandscape; zeigen(); break;
            default: break;
        }
    } while (item != 1 && item != 2);
    ModalLoeschen(d, g_seitenformatposition);
    if (item != 1) return kPrintDialogDismissed;
    pv::print::SetCurrentPrinter(session, ziel);
    *format = arbeit;
    pv::print::ValidatePageFormat(session, *format);
    if (G_printsettings) G_printsettings->printer = pv::print::CurrentPrinter(session).name;
    return 0;
}

SInt16 PrintJobDialog(PMPrintSession session, PMPageFormat format, PMPrintSettings settings) {
    if (!session || !format || !settings) return SInt16(paramErr);
    DialogRef d = Modalzeichnennoshow(kDruckdialog, g_druckposition);
    if (!d) return SInt16(memFullErr);
    const std::vector<std::string> ziele = pv::print::Destinations();
    std::string ziel = pv::print::CurrentPrinter(session).name;
    auto anpassen = [&] {
        const bool datei = ziel == pv::print::kPdfFileDestination;
        Controlflagsetzen(d, 11, datei);
        Controlflagsetzen(d, 5, !datei);
    };
    Popupfuellen(d, 3, ziele, Index(ziele, ziel));
    Integersetzen(d, 5, settings->copies);
    const bool alle = settings->firstPage <= settings->minPage && settings->lastPage >= settings->maxPage;
    Radiobuttons(d, 6, 7, alle ? 6 : 7);
    Integersetzen(d, 8, SInt32(settings->firstPage));
    Integersetzen(d, 10, SInt32(settings->lastPage));
    Controlstatussetzen(d, 11, settings->outputFormat == "application/postscript");
    anpassen();
    ShowWindow(GetDialogWindow(d));
    SInt16 item = 0;
    for (;;) {
        Modalwartenauftastenormal(d, item);
        if (item == 3) {
            const SInt16 w = Popupwahl(d, 3);
            if (w >= 1 && std::size_t(w) <= ziele.size()) ziel = ziele[std::size_t(w) - 1];
            anpassen();
        } else if (item == 6 || item == 7) {
            Radiobuttons(d, 6, 7, item);
        } else if (item == 8 || item == 10) {
            Radiobuttons(d, 6, 7, 7);
        } else if (item == 11) {
            Checkbox(d, 11);
        }
        if (item == 2) break;
        if (item != 1) continue;
        // The numbers must be whole numbers within the allowed range.
        const SInt32 kopien = Integerholen(d, 5);
        const SInt32 von = Integerholen(d, 8), bis = Integerholen(d, 10);
        if (kopien < 1 || kopien > 9999) {
            Itemtextselektieren(d, 5);
            pv::foundation::ModalBeep();
            continue;
        }
        if (Controlstatusholen(d, 7) && (von < SInt32(settings->minPage) || bis < von || bis > SInt32(settings->maxPage))) {
            Itemtextselektieren(d, von < SInt32(settings->minPage) || von > SInt32(settings->maxPage) ? 8 : 10);
            pv::foundation::ModalBeep();
            continue;
        }
        break;
    }
    const bool postscript = Controlstatusholen(d, 11);
    const bool alleseiten = Controlstatusholen(d, 6);
    const SInt32 kopien = Integerholen(d, 5), von = Integerholen(d, 8), bis = Integerholen(d, 10);
    ModalLoeschen(d, g_druckposition);
    if (item != 1) return kPrintDialogDismissed;
    if (pv::print::SetCurrentPrinter(session, ziel) != noErr) return SInt16(paramErr);
    settings->printer = ziel;
    settings->copies = kopien;
    settings->firstPage = alleseiten ? settings->minPage : UInt32(von);
    settings->lastPage = alleseiten ? settings->maxPage : UInt32(bis);
    if (ziel == pv::print::kPdfFileDestination) {
        // The job's name with the extension of the output in place of its own.
        std::string name = settings->jobName.empty() ? std::string("Untitled") : settings->jobName;
        const std::size_t punkt = name.rfind('.');
        if (punkt != std::string::npos && punkt > 0) name.erase(punkt);
        name += postscript ? ".ps" : ".pdf";
        FSSpec datei{};
        if (!Pv_standardputfiledialog(datei, Str255(), Str255(pv::text::Utf8ToMacRoman(name)), Str255(),
                                      postscript ? 'TEXT' : 'PDF '))
            return kPrintDialogDismissed;
        const SInt16 status = PrintSetFileDestination(session, settings, datei, postscript ? 1 : 0);
        if (status != 0) return status;
    } else {
        settings->destinationType = pv::print::kDestinationPrinter;
        settings->filePath.clear();
        settings->outputFormat = "application/pdf";
    }
    pv::print::ValidatePageFormat(session, *format);
    return 0;
}

void Seitenaufbau() {
    if (!Druckeroeffnen()) return;
    const SInt16 status = PrintPageSetupDialog(G_printsession, G_pageformat);
    if (status == 0 && Listefenstersuchen(FrontNonFloatingWindow())) Listeseitenformatgeaendert();
    Druckerschliessen();
}

SInt16 Meinjobdialog(Bildrec* bild, PMPageFormat format, PMPrintSettings settings, SInt16 art, bool vorschau) {
    PrintValidate(G_printsession, format, settings);
    PrintSetError(G_printsession, 0);
    bool weiter = true;
    if (art == kDialogeBilddruckoptionen) {
        weiter = Bilddruckoptionen(bild, vorschau, format);
    } else if (art == kDialogeKatalogoptionen) {
        Katalogseitenformat f;
        PrintGetPaperRect(G_printsession, format, &f.papier);
        PrintGetPageRect(G_printsession, format, &f.seite);
        PrintGetResolution(format, &f.aufloesungh, &f.aufloesungv);
        weiter = Katalogoptionendialog(&f);
    }
    const SInt16 status = weiter ? PrintJobDialog(G_printsession, format, settings) : kPrintOptionsCancelled;
    PrintSetError(G_printsession, 0);
    return status;
}

void Druckdialogutil_init() {
    if (g_dialogeinit) return;
    g_dialogeinit = true;
    Drucken_init();
}

DialogRef Druckstatuszeigen(SInt16 text) {
    constexpr SInt16 kStatusdialog = 136;
    DialogRef d = Dialogzeichnen(kStatusdialog);
    if (!d) return nullptr;
    Str255 t;
    Stringholen(text, t);
    ItemTextSetzen(d, 2, t);
    ShowWindow(GetDialogWindow(d));
    DrawDialog(d);
    return d;
}

void Druckstatusschliessen(DialogRef& dialog) {
    if (dialog) Dialogloeschen(dialog);
    dialog = nullptr;
}
