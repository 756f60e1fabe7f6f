// File copying of the batch functions that do not convert an image: fork
// by fork, keeping Finder information, dates, the long name and the Finder
// comment.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Mfrec;
struct Mfdateirec;
struct Prozentdialogrec;

// The parameter block of one copy.
struct Dokopierenrec {
    Mfrec* mf = nullptr;             // passed to the overwrite question
    FSSpec quelle;                   // the file to copy
    FSSpec* ziel = nullptr;          // where to copy it; the question may change its name
    SInt32 datengroesse = 0;         // bytes of the data fork to copy
    SInt32 resourcegroesse = 0;      // bytes of the resource fork to copy
    OSType creator = 0;
    OSType dateityp = 0;
    bool ohnefragen = false;         // overwrite without asking
    bool beidezweige = false;        // also copy the resource fork (and phase titles)
    bool fortschritt = false;        // drive the progress record
    Prozentdialogrec* prozent = nullptr;
    bool unicodenamen = false;       // carry the source's long name over
};

// True when the target was written.
bool Dokopieren(Dokopierenrec& p);

// Copies the file of a batch list entry into the folder named by `ziel`
// (the name is set here). True when copied, or when there was nothing to
// copy and copying empty files was not asked for.
bool Bildkopieren(Mfdateirec* eintrag, FSSpec& ziel, bool resourcekopieren, bool leerekopieren);
