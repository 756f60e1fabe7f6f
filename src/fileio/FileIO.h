// The central open routine: every image file of the application is opened
// through Bildladen, which settles and reads the file, hands it to exactly one
// reader (or special opener) and turns the filled record into a document.
#pragma once

#include "foundation/SmallUtilities.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;

// Which page of a multi-page file to read, or the page counter of a batch
// that steps through all pages: started, page, page count. Readers work on it
// only through SeitenNummerHolen.
using Seitenanforderung = Seitenzaehlerrec;

// The answer memory of one open request or batch run (it belongs to the
// caller): readers that ask the user for settings keep the answers here so
// that the following files are read alike without asking again. A zeroed
// record asks everything.
struct Ladeoptionen {
    // The remembered scale of the sample readers: apply it without the scale
    // dialog, and its low and high limits.
    SInt32 Skalierunganwenden{};
    double Skalierungunten{};
    double Skalierungoben{};
    // Non-zero: the raw import reuses its last settings without asking (the
    // open routine clears it before it offers the raw import itself).
    SInt32 Rohdatenbeantwortet{};
    // The grey limits of the microscopy stacks' three wavelengths (low, high
    // each) and whether they are valid.
    SInt32 Wellenlaengengueltig{};
    SInt32 Wellenlaengengrenzen[6]{};
    // Non-zero: the layers of a layered file are accepted as successive pages.
    SInt32 Ebenenalsseiten{};
    // Non-zero: the Photo CD dialog is not shown again for the rest of a batch.
    SInt32 Photocdohnedialog{};
    // The medical reader's grey-window choice for the rest of a batch: use
    // each file's own computed window, or the window last applied.
    SInt32 Grauwertfenstereigenes{};
    SInt32 Grauwertfensterletztes{};
    double Grauwertfensterunten{};
    double Grauwertfensteroben{};
};

// Opens one file. formatIndex is the position in the open-format popup: 1
// recognises the format by content, 2 and below force nothing, 3 and above
// take the load code G_filtertransferarr[formatIndex]; an empty file name
// runs the open dialog and takes the index the user left there ("open format
// selection"). With `allocate` a new record is made into `bild` (and disposed
// again when the open fails); otherwise `bild` must hold a record. Open mode
// 0 is interactive, 1 batch and every silent load, 2 the slideshow task, 3
// the open dialog's icon button, 4 a browser preview task; only mode 0 asks
// questions. `preview` asks for an image no larger than previewWidth x
// previewHeight; `window` makes the image a document window in the window
// list. pageRequest and openOptions may be nil. True when an image (or a
// movie, layout, storyboard or resource image) was opened and its document
// was made.
Boolean Bildladen(SInt32 formatIndex, Bildrec*& bild, bool allocate, const FSSpec& file, bool offerRawImport,
                  SInt32 openMode, bool rememberRecent, bool preview, SInt32 previewWidth, SInt32 previewHeight,
                  bool window, Seitenanforderung* pageRequest, Ladeoptionen* openOptions);

// True while an open runs and after an open that produced no image. Shared
// by every running open: a caller reads what the last call wrote.
extern bool Ladeerror;

// The file chosen in the last open dialog, or the file an open was asked
// for; the format decision may replace it with the file an encoded input
// came from.
extern FSSpec G_masterspecrec;

// Empties the current file list at start-up.
void Init_lade_ostypen();

// The current file list (slide show, folder stepping): Dateinamenrec and
// G_anfdateiptr, G_aktdatei, G_dateianz are declared with folder reading.
#include "fileio/FolderLists.h"
