// Writing downloaded camera files (CameraDownload.cpp).
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// The files written by the download so far, for the post-processing when it
// ends.
extern std::vector<FSSpec> G_filearr;
// The IPTC record the user prepared for the downloaded files (nil: none).
extern Handle G_iptchdl;

// Stores one downloaded file of `anzahl` bytes in the folder of `datei`
// under a free name (its name made "untitled" when empty or longer than 31
// bytes, the last number in it moved by "digital camera offset"), turns a
// JPEG upright by its EXIF orientation when "digital camera rotate after
// download" is on, and adds it to G_filearr. The name is claimed by an
// exclusive creation: no existing file is ever replaced or truncated. The
// IPTC record G_iptchdl (with its XMP packet) goes into the file, a JPEG
// gets the profile of "icc alias" with "digital camera add icc", a JPEG or
// TIFF its custom icon with "digital camera add icon"; their failures are
// alerted and do not stop the list entry. `status` is -1 when the file
// could not be made, else the write's status; `datei` names the file written.
void PasFileWegschreiben(FSSpec& datei, const void* daten, SInt32 anzahl, OSErr& status);
// The same with the file's name given in UTF-8 (the folder is the parID of
// `datei`): a name in any script keeps its characters; its length is
// counted in characters.
void PasFileWegschreiben(FSSpec& datei, const std::string& name, const void* daten, SInt32 anzahl, OSErr& status);

namespace pv::download {
// The file name the download uses for a camera's name and offset.
std::string Kameraname(const std::string& name, SInt32 versatz);
// The file type by the upper-case extension: JPG 'JPEG', TIF 'TIFF', MOV
// 'MooV', others '????'.
OSType Kameradateityp(const std::string& name);
}  // namespace pv::download
