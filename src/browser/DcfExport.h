// The camera-folder (DCF) export: the selected images as JPEG files laid out
// like a camera's memory card, DCIM/nnnPHOTO/PICT0001.JPG onward, each at
// least 160 x 120 pixels, 32 bits without alpha, with minimal EXIF data when
// it has none, at quality 75.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"

struct Bildrec;
struct Browserrec;
struct Prozentdialogrec;

void Browserdcf(Browserrec* browser);

namespace pv::browserexport {
// "DCIM" in the folder (made when missing) and in it the first free
// nnnPHOTO folder from 100 to 998, made; its path, empty when none can be made.
std::string Dcfunterordner(const std::string& ordner);
// Makes the image 32 bits without alpha, at least 160 x 120 with margins in
// the background colour, and gives it the minimal EXIF data when it has none.
bool Dcfbildvorbereiten(Bildrec* bild);
// Writes file i (from 1) as PICTnnnn.JPG into the subfolder; files that
// cannot be opened leave their number out. The number of files written.
SInt32 Dcfexport(const std::vector<std::string>& dateien, const std::string& unterordner,
                 Prozentdialogrec* fortschritt);
}  // namespace pv::browserexport
