// Layout documents (type 'Layo'): opening and saving them, and the layout's
// close question. Saving writes the whole document under a hidden name beside
// its target and replaces the old file only when complete; a failed save
// leaves the layout changed, so that a close that depends on the save does
// not happen. Opening reads a document of either byte order into a new
// layout window and stops at the first placed image it cannot make.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Layoutrec;

// Opens a layout document in a new layout window.
void Layoutladen(const FSSpec& datei);

// Writes a layout document (with saveAs the save dialog chooses the file,
// which becomes `file`). On success the layout has a file and is unchanged.
void Layoutspeichern(Layoutrec* layout, FSSpec& file, bool saveAs, bool showProgress);

// Whether a layout may close: a layout that is unchanged, or any layout while
// "show save command" is off, may close. Otherwise the answer is "save" for
// 'yes ', else the save-changes question (closing form unless quitting):
// "don't save" allows closing, "cancel" refuses, "save" runs Layoutspeichern
// (save-as when the layout has no file) and allows closing only when the
// layout then has a file and is no longer changed, so that a failed save
// never loses the changes.
bool Aktlayoutwirklichschliessen(bool quitting, OSType saveOption, Layoutrec* layout);

#include <span>
#include <vector>

#include "prefs/Parameterrec.h"

namespace pv::fileio::detail {
// The bytes of the layout's document as Layoutspeichern writes them;
// `complete` false when a placed image could not be written.
std::vector<UInt8> LayoutDocumentBytes(const Layoutrec& layout, const Parameterrec& settings, bool& complete);

// What a document's head holds besides its images.
struct Layoutkopf {
    bool rahmen = false;        // "layout frame"
    bool textsichtbar = false;  // "layout text visible"
    Textrec textformat;         // "layout text formatting"
    SInt32 anzahl = 0;          // placed images the document announces
};
// Reads a document of either byte order: its head into `kopf` and its placed
// images, appended to `layout` up to the first that cannot be made. False
// (nothing appended) when the bytes are no layout document.
bool LayoutDocumentParse(std::span<const UInt8> bytes, Layoutrec& layout, Layoutkopf& kopf);
}  // namespace pv::fileio::detail
