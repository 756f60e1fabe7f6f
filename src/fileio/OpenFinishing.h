// Finishing an opened image: after a reader filled the record, the extras
// the file keeps in its resource fork (the image comment, IPTC data) are
// taken, the record becomes a document (Neuesbild), the file is stamped with
// the application's type and creator when the user wants that, and the
// record gets the file's long name and the window its title. Every open that
// made a document then treats stationery and notes the Finder comment, the
// opened-files counter and the file's label.
#pragma once

#include "fileio/ReaderDispatch.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Bildrec;

// The full finishing after a reader returned true. Sets lauf.dokumentgemacht
// to false when Neuesbild refused the record (which it then freed).
void Geladenesbildabschliessen(Ladelauf& lauf);
// The short finishing after a file that was not in memory was imported: the
// record's file, the savable flag, the document.
void Importiertesbildabschliessen(Ladelauf& lauf);
// The closing steps of every open that made a document: stationery becomes
// an untitled document, the Finder comment is fetched, the opened-files
// counter grows and the record gets the file's label.
void Oeffnenabschliessen(Ladelauf& lauf);

// Single steps of the finishing, also used on their own:

// Takes the comment text kept in the file's resource fork ('TEXT' 29876) as
// the record's comment when the reader left none. Nothing when the fork or
// the resource is missing.
void Kommentarausresourcefork(Bildrec* bild, const FSSpec& datei);
// Adds the slices of the file's resource fork: 'RECT' 128 and the following
// ids (at most 51, up to the first missing one) become the slices' rectangles,
// their resource names the slices' first texts.
void Slicesausresourcefork(Bildrec* bild, const FSSpec& datei);
// Appends an empty slice to the image's list; false when the list is full
// or memory is short.
bool Sliceanhaengen(Bildrec* bild);

// Stamps the file with the record's format code as its type and the
// application's creator, when "open change file type" is on, the record has
// a format code, the file is not already stamped, its extension is not in the
// exemption list ("string 47"), its type is not one of the two that must stay
// and `typbehalten` is false. True when the file's Finder information was
// written.
bool Dateitypstempeln(const Bildrec* bild, const FSSpec& datei, const FInfo& finderinfo, bool typbehalten);
