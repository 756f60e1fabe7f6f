// The central open routine and the loader's start-up state. Until the
// readers exist, opening a file only reports that it cannot be opened yet.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;

// Opens one file (an empty name runs the open dialog). Open mode 0 shows the
// image in a window; 1 reads it into the record without a window; 2 and 4
// serve the slide show and the browser. True when an image was read; the
// record comes back through `bild` (allocated when `allocate` is set).
// `pageRequest` and `openOptions` may be nil.
Boolean Bildladen(SInt32 formatIndex, Bildrec*& bild, bool allocate, const FSSpec& file, bool offerRawImport,
                  SInt32 openMode, bool rememberRecent, bool preview, SInt32 previewWidth, SInt32 previewHeight,
                  bool window, void* pageRequest, void* openOptions);

// True while an open runs and after an open that produced no image.
extern bool Ladeerror;

// Empties the current file list at start-up.
void Init_lade_ostypen();

// The current file list (slide show, folder stepping): its first entry, the
// index of the current file (-1: a list waits for a slide show) and the
// number of entries.
struct Dateinamenrec;
extern Dateinamenrec* G_anfdateiptr;
extern SInt32 G_aktdatei;
extern SInt32 G_dateianz;
