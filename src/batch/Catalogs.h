// Catalogs: web catalogs (HTML index pages, thumbnails, linked images and a
// page per image) and image catalogs (contact-sheet pages saved as images),
// made by the batch run as functions 5 and 6; their settings dialog and
// settings files. The run's four entry points are declared in
// browser/CatalogRun.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"

struct Mfrec;

// The frame around each thumbnail and its colour, and the image catalog's
// page break at a change of the name prefix with the prefix length: settings
// of the current session that the preference store does not keep.
extern SInt32 G_katalogthumbrahmen;
extern RGBColor G_katalogthumbrahmenfarbe;
extern SInt32 G_katalogpraefixseiten;
extern SInt32 G_katalogpraefixlaenge;

// The file name of catalog page `page` of `count` from the base name (kind 0
// web index pages, kind 1 image catalog pages).
void Katalogseitenname(Str255& result, const Str255& base, SInt32 page, SInt32 count, SInt16 kind);

// The catalog settings dialog (mode 0 web catalog, 1 image catalog); the
// format menu (or nil) offers the image catalog's save format. True on OK.
bool Katalogparameter(Mfrec* mf, SInt32 mode, MenuRef formatmenu);

// Saving and loading catalog settings files (type 'KATI') from the dialog.
void Katalogeinstellungensichern(Mfrec* mf, DialogRef dialog);
void Katalogeinstellungenladen(Mfrec* mf, DialogRef dialog);

// Makes (or finds) the folder `name` inside the folder `ort` names; `ort`
// then names that folder (its parID addresses the folder's inside). False
// when no folder of that name can be had (`ort` is left as it was).
bool Verzeichniserzeugen(FSSpec& ort, const Str255& name);

namespace pv::catalog {

// The settings file's bytes from the current settings (4,036 bytes with
// empty text blocks).
std::vector<UInt8> Einstellungsbytes();
// Reads a settings file's bytes into the current settings; every field that
// cannot be read is reported through the system alert. The number of fields
// that could not be read.
SInt32 Einstellungenlesen(const UInt8* daten, std::size_t laenge);
// Brings every catalog setting into its range (counts, sizes and page sizes
// at least 1, so that nothing divides by zero).
void Einstellungenbegrenzen();

// Names in URLs: every byte that is not a letter, digit or one of - . _ ~ /
// written as %HH (a space as %20, "?" as %3F).
std::string Urlmaskiert(std::string_view utf8);
// A text for HTML: & < > " ' and the characters string list 8303 names as
// its entities, other characters outside 7-bit ASCII as numeric references.
std::string Htmltext(std::string_view utf8);
// Spaces as %20 (the alt texts of thumbnails).
std::string Leerzeichenmaskiert(std::string_view text);

// The page name rule on UTF-8 texts (used by Katalogseitenname).
std::string Seitenname(std::string_view basis, SInt32 seite, SInt32 anzahl, SInt16 art, SInt32 stellen,
                       SInt32 versatz);

}  // namespace pv::catalog
