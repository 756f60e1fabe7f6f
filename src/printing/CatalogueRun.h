// Catalogue sheets: what a run needs of the printing service, and the run.
#pragma once

#include <memory>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "printing/CatalogueSheets.h"

namespace pv::katalog {

inline constexpr SInt32 kStandardletzteseite = 999;  // the range a run offers in the print dialog
inline constexpr OSErr kDruckabbruch = 128;          // the printing service's cancel
inline constexpr OSErr kDruckdialogabgelehnt = 2;    // a print dialog left without accepting
inline constexpr OSErr kEigenerdialogabgelehnt = -128;  // our own options dialog cancelled

// A print session as the run sees it: the pages of Katalogausgabe and the
// steps of a job around them.
class Katalogsitzung : public Katalogausgabe {
public:
    // Opens the session; 0 or the status.
    virtual OSErr Oeffnen() = 0;
    // Sets the printer's default (`standard`) or its highest square
    // resolution, at most 300 dots per inch, and reports it; the values stay
    // as they were when the printer cannot tell.
    virtual void Aufloesungwaehlen(bool standard, SInt32& h, SInt32& v) = 0;
    virtual void Seitenbereich(SInt32 erste, SInt32 letzte) = 0;
    virtual void Seitenbereichholen(SInt32& erste, SInt32& letzte) = 0;
    // Sends the job to a PDF file instead of a printer.
    virtual OSErr Dateiziel(const FSSpec& pdf) = 0;
    // The options and print dialogs; 0 when the user confirmed.
    virtual OSErr Jobdialog() = 0;
    virtual void Jobname(const Str255& name) = 0;
    // The page format's paper and imageable area in device dots.
    virtual void Papierundseite(Rect& papier, Rect& seite) = 0;
    virtual OSErr Dokumentbeginnen() = 0;
    virtual void Dokumentbeenden() = 0;
    virtual void Schliessen() = 0;
};

// The session of the printing service.
std::unique_ptr<Katalogsitzung> Drucksitzung();

// One run (Katalogdrucken) on the session.
void Katalogausfuehren(Katalogsitzung& sitzung, bool ordnergegeben, const FSSpec& ordner, bool dateiengegeben,
                       const FSSpec* pdfziel);

}  // namespace pv::katalog
