// Per-file text and metadata exports (batch codes 11, 14, 18 and 23).
#pragma once

#include "platform/files/Files.h"

struct Mfrec;
struct Mfdateirec;

bool Iptcexportieren(Mfrec* mf, Mfdateirec* eintrag);
bool Mittelwerteschreiben(Mfrec* mf, Mfdateirec* eintrag);
bool Metadatenuebertragen(Mfrec* mf, Mfdateirec* eintrag, const FSSpec& ziel);
bool Exiftextexportieren(Mfrec* mf, Mfdateirec* eintrag);

struct Bildrec;

#include <string>

namespace pv::batch {

// The line of mean.txt for an image (nil: "not an image file"): the name,
// TAB, "R", "G", "B" and "L" with the means of a 32-bit image (64-bit sums),
// CR.
std::string Mittelwertzeile(const std::string& name, Bildrec* bild);
// The EXIF text export's name: the extension after the last "." replaced by
// "txt"; ".txt" appended to a name without one.
std::string Exiftextname(const std::string& name);

}  // namespace pv::batch
