// Writing downloaded camera files (CameraDownload.cpp).
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// The files written by the download so far, for the post-processing when it
// ends.
extern std::vector<FSSpec> G_filearr;

// Stores one downloaded file of `anzahl` bytes in the folder of `datei`
// under a free name (its name made "untitled" when empty or longer than 31
// bytes, the last number in it moved by "digital camera offset"), turns a
// JPEG upright by its EXIF orientation when "digital camera rotate after
// download" is on, and adds it to G_filearr. `status` is -1 when the file
// could not be made, else the write's status; `datei` names the file written.
void PasFileWegschreiben(FSSpec& datei, const void* daten, SInt32 anzahl, OSErr& status);

namespace pv::download {
// The file name the download uses for a camera's name and offset.
std::string Kameraname(const std::string& name, SInt32 versatz);
// The file type by the upper-case extension: JPG 'JPEG', TIF 'TIFF', MOV
// 'MooV', others '????'.
OSType Kameradateityp(const std::string& name);
}  // namespace pv::download
