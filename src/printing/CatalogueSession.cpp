// Catalogue sheets on the print session: the run's steps mapped onto the
// printing service's layer, and the entry point.
#include <algorithm>

#include "printing/CatalogueRun.h"
#include "printing/CatalogueSheets.h"
#include "printing/CatalogueTexts.h"
#include "foundation/StandardFileDialogs.h"
#include "printing/PrintSession.h"
#include "records/PrintObjects.h"

namespace pv::katalog {
namespace {

class Druckweg final : public Katalogsitzung {
public:
    ~Druckweg() override { Schliessen(); }
    OSErr Oeffnen() override {
        const SInt16 status = PrintOpenSession(&G_printsession, &G_pageformat, &G_printsettings);
        offen_ = status == noErr;
        return status;
    }
    void Aufloesungwaehlen(bool standard, SInt32& h, SInt32& v) override {
        Hoechsteaufloesungsetzen(h, v, false, standard ? 'dftr' : 'maxs', true);
    }
    void Seitenbereich(SInt32 erste, SInt32 letzte) override {
        PrintSetPageRange(G_printsettings, UInt32(std::max<SInt32>(1, erste)), UInt32(std::max<SInt32>(1, letzte)));
    }
    void Seitenbereichholen(SInt32& erste, SInt32& letzte) override {
        UInt32 a = 1, b = 1;
        PrintGetPageRange(G_printsettings, &a, &b);
        erste = SInt32(std::min<UInt32>(a, kOhneende));
        letzte = SInt32(std::min<UInt32>(b, kOhneende));
    }
    OSErr Dateiziel(const FSSpec& pdf) override {
        return PrintSetFileDestination(G_printsession, G_printsettings, pdf, 0);
    }
    OSErr Jobdialog() override {
        Katalogseitenformat f;
        Papierundseite(f.papier, f.seite);
        PrintGetResolution(G_pageformat, &f.aufloesungh, &f.aufloesungv);
        if (!Katalogoptionendialog(&f)) return kEigenerdialogabgelehnt;
        PrintValidate(G_printsession, G_pageformat, G_printsettings);
        // A destination that writes a file needs the file: asked for here
        // (the save dialog confirms replacing an existing one).
        if (pv::print::CurrentPrinter(G_printsession).isFile && G_printsettings->filePath.empty()) {
            Str255 titel, name;
            Katalogtext(kKtTitel, titel);
            name = Str255(std::string(titel.view()) + ".pdf");
            FSSpec ziel{};
            if (!Pv_standardputfiledialog(ziel, Str255(), name, titel, 'PDF ')) return kDruckdialogabgelehnt;
            return PrintSetFileDestination(G_printsession, G_printsettings, ziel, 0);
        }
        return noErr;
    }
    void Jobname(const Str255& name) override { PrintSetJobName(G_printsettings, name); }
    void Papierundseite(Rect& papier, Rect& seite) override {
        PrintGetPaperRect(G_printsession, G_pageformat, &papier);
        PrintGetPageRect(G_printsession, G_pageformat, &seite);
    }
    OSErr Dokumentbeginnen() override {
        const SInt16 status = PrintBeginDocument(G_printsession, G_pageformat, G_printsettings);
        begonnen_ = status == noErr;
        return status;
    }
    void Dokumentbeenden() override {
        if (begonnen_) PrintEndDocument(G_printsession);
        begonnen_ = false;
    }
    void Schliessen() override {
        if (offen_) Druckerschliessen();
        offen_ = false;
    }
    OSErr Seitebeginnen() override { return PrintBeginPage(G_printsession, G_pageformat); }
    void Seitebeenden() override { PrintEndPage(G_printsession); }
    OSErr Fehler() override { return PrintGetError(G_printsession); }

private:
    bool offen_ = false;
    bool begonnen_ = false;
};

}  // namespace

std::unique_ptr<Katalogsitzung> Drucksitzung() { return std::make_unique<Druckweg>(); }

}  // namespace pv::katalog

void Katalogdrucken(SInt16 ordnergegeben, const FSSpec& ordner, SInt16 dateiengegeben, const FSSpec* pdfziel) {
    Katalogutil_init();
    const std::unique_ptr<pv::katalog::Katalogsitzung> sitzung = pv::katalog::Drucksitzung();
    pv::katalog::Katalogausfuehren(*sitzung, ordnergegeben != 0, ordner, dateiengegeben != 0, pdfziel);
}
