// File jobs of the batch run that change files rather than images: removing
// resource forks (code 37), lower or upper case names with the links of
// HTML files (codes 39 and 40), and copying files into subfolders named
// after the camera model (code 22).
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Mfdateirec;

bool Nachkameraordnen(Mfdateirec* eintrag, const FSSpec& ziel);
// Always true.
bool Doresourceloeschen(FSSpec datei);
bool Namensschreibweise(Mfdateirec* eintrag, SInt16 gross);
// Rewrites the link targets of an HTML file in place (other files are left alone).
void Htmlverweiseanpassen(const FSSpec& datei, SInt16 gross);
// Changes the case of the values that follow the pattern (compared without
// regard to ASCII case) up to the next double quote, ">" or space.
void Verweisschreibweise(std::string& text, SInt16 gross, const char* muster);

namespace pv::batch {
// The folder name for a camera model: "unknown" when empty; characters a
// folder name cannot hold become "_".
std::string Kameraordnername(const std::string& modell);
}  // namespace pv::batch
