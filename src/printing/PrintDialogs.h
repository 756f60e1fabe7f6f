// The page setup and print dialogs of the printing service (our own
// resource dialogs 31640 and 31641), the page setup command, and the print
// options step every print command runs before printing.
#pragma once

#include "platform/MacTypes.h"
#include "platform/printing/PrintService.h"
#include "platform/ui/Dialogs.h"

struct Bildrec;

// Dialog 31640 on the page format: destination, paper and orientation.
// 0 when accepted (the page format then holds the choice), 2 when dismissed.
SInt16 PrintPageSetupDialog(PMPrintSession session, PMPageFormat format);
// Dialog 31641 on the print settings: destination, copies and pages; the
// destination "PDF file" asks for the file to write. 0 when accepted, 2 when
// dismissed.
SInt16 PrintJobDialog(PMPrintSession session, PMPageFormat format, PMPrintSettings settings);
// The page setup command; the file list repaginates when it is in front.
void Seitenaufbau();
// The options dialog of the kind (1200 image print options, 1201 catalogue
// options), then the print dialog. 0: print; 2: the print dialog was
// dismissed; -128: the options dialog was cancelled.
// The image print options dialog (164) for the image (nil: none, as for a
// folder) with a preview when allowed; true when left with OK. The settings
// follow the user's edits; Cancel puts back every one it changed.
bool Bilddruckoptionen(Bildrec* bild, bool vorschau, PMPageFormat format);
SInt16 Meinjobdialog(Bildrec* bild, PMPageFormat format, PMPrintSettings settings, SInt16 art, bool vorschau);
void Druckdialogutil_init();

// The status window of a job (dialog 136) with program string `text` as its
// second item, drawn once; it stays up unchanged until closed. Nil when it
// cannot be made.
DialogRef Druckstatuszeigen(SInt16 text);
void Druckstatusschliessen(DialogRef& dialog);
