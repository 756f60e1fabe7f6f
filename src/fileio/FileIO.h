// The central open routine: every image file of the application is opened
// through Bildladen, which settles and reads the file, hands it to exactly one
// reader (or special opener) and turns the filled record into a document.
#pragma once

#include "foundation/SmallUtilities.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "records/LoadOptions.h"  // Seitenanforderung, Ladeoptionen

struct Bildrec;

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

// True while an open runs and after an open that produced no image. Each
// thread has its own: a caller reads what its own last call wrote.
extern thread_local bool Ladeerror;

// The file chosen in the last open dialog, or the file an open was asked
// for; the format decision may replace it with the file an encoded input
// came from.
extern thread_local FSSpec G_masterspecrec;

// Empties the current file list at start-up.
void Init_lade_ostypen();

// The current file list (slide show, folder stepping): Dateinamenrec and
// G_anfdateiptr, G_aktdatei, G_dateianz are declared with folder reading.
#include "fileio/FolderLists.h"
