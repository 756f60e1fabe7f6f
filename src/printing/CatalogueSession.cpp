// Catalogue sheets on the print session: the run's steps mapped onto the
// printing service's layer, and the entry point.
#include <algorithm>

#include "printing/CatalogueRun.h"
#include "printing/CatalogueSheets.h"
#include "printing/PrintDialogs.h"
#include "printing/PrintSession.h"
#include "records/PrintObjects.h"

namespace pv::katalog {
namespace {

constexpr SInt16 kKatalogjobart = 1201;  // the print options of catalogue sheets

class Druckweg final : public Katalogsitzung {
public:
    ~Druckweg() override { Schliessen(); }
    OSErr Oeffnen() override {
        const SInt16 status = PrintOpenSession(&G_printsession, &G_pageformat, &G_printsettings);
        offen_ = status == noErr;
        if (offen_ && G_printsettings) vorher_ = *G_printsettings;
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
        datei_ = true;
        return PrintSetFileDestination(G_printsession, G_printsettings, pdf, 0);
    }
    // The contact sheet options, then the print dialog: destination, copies
    // and pages (a file destination asks for its file there). -128
    // (kEigenerdialogabgelehnt) when the options were cancelled.
    OSErr Jobdialog() override { return Meinjobdialog(nullptr, G_pageformat, G_printsettings, kKatalogjobart, false); }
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
    // The user's print settings come back: all of them after a run into a
    // PDF file (so that no later job writes into that file), the page range
    // after a printed one.
    void Schliessen() override {
        if (!offen_) return;
        if (G_printsettings) {
            if (datei_) {
                *G_printsettings = vorher_;
            } else {
                G_printsettings->minPage = vorher_.minPage;
                G_printsettings->maxPage = vorher_.maxPage;
                G_printsettings->firstPage = vorher_.firstPage;
                G_printsettings->lastPage = vorher_.lastPage;
            }
        }
        Druckerschliessen();
        offen_ = false;
    }
    OSErr Seitebeginnen() override { return PrintBeginPage(G_printsession, G_pageformat); }
    void Seitebeenden() override { PrintEndPage(G_printsession); }
    OSErr Fehler() override { return PrintGetError(G_printsession); }

private:
    bool offen_ = false;
    bool begonnen_ = false;
    bool datei_ = false;
    pv::print::PrintSettings vorher_;
};

}  // namespace

std::unique_ptr<Katalogsitzung> Drucksitzung() { return std::make_unique<Druckweg>(); }

}  // namespace pv::katalog

void Katalogdrucken(SInt16 ordnergegeben, const FSSpec& ordner, SInt16 dateiengegeben, const FSSpec* pdfziel) {
    Katalogutil_init();
    const std::unique_ptr<pv::katalog::Katalogsitzung> sitzung = pv::katalog::Drucksitzung();
    pv::katalog::Katalogausfuehren(*sitzung, ordnergegeben != 0, ordner, dateiengegeben != 0, pdfziel);
}
