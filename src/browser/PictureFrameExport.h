// The picture-frame export: the selected images as JPEG files of one fixed
// pixel size (PICS0001.JPG onward) in a chosen folder, each fitted whole on
// black or filling the frame, cropped to its proportions.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Browserrec;
struct Prozentdialogrec;

void Browserpictureframe(Browserrec* browser);

namespace pv::browserexport {
// A new 32-bit buffer of the frame size, black, with the 32-bit image
// drawn into it: whole and centred (`einpassen`), or its centred part of the
// frame's proportions over the whole frame.
GWorldPtr Rahmenbild(GWorldPtr bild, SInt32 breite, SInt32 hoehe, bool einpassen);
// Writes the files that can be opened as PICS0001.JPG onward into the
// folder (quality 85), past the numbers its files already have (nothing
// there is replaced); stops when the progress display's Stop is clicked.
// The number of files written.
SInt32 Rahmenexport(const std::vector<std::string>& dateien, const std::string& ordner, SInt32 breite, SInt32 hoehe,
                    bool einpassen, Prozentdialogrec* fortschritt);
}  // namespace pv::browserexport
