// The page setup and print dialogs of the printing service (our own
// resource dialogs 31640 and 31641), the page setup command, and the print
// options step every print command runs before printing.
#pragma once

#include "platform/MacTypes.h"
#include "platform/printing/PrintService.h"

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
SInt16 Meinjobdialog(Bildrec* bild, PMPageFormat format, PMPrintSettings settings, SInt16 art, bool vorschau);
void Druckdialogutil_init();
