// Downloading images from a camera, a memory card or a folder into a folder
// of the user's: the list of images to pick from (DLOG 450), the download
// options (DLOG 475), the new dated folder in the Pictures folder, and the
// browser window on the result. The files are written by the download
// writer of the camera formats (formats/tiffjpeg/CameraDownload.h) and
// post-processed by Processwithscript (formats/tiffjpeg/ImportSorting.h).
// The images of a camera, a card or a folder are listed, drawn and
// downloaded by the camera access (effects/CameraAccess.h).
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// Lets the user choose images of camera `index` (-1 with `quelle`: the
// images of that folder and its subfolders, or of its DCIM folder) and
// downloads them into `ziel`
// (made after OK with "digital camera photo download kind" 1, else the user
// chooses the destination). `automatisch` takes all images without the
// dialog.
void Downloadsomeimage(SInt32 index, const FSSpec& ziel, bool automatisch = false, const FSSpec* quelle = nullptr);

// A folder "<date>, Download <n>" in the user's Pictures folder that does
// not exist yet, with the smallest n from 1; noErr with `folder` naming it,
// else the error of finding the Pictures folder.
OSErr Getunusedfoldername(FSSpec& folder);

// The download options dialog; 1 for OK, 2 for Cancel. With
// `auslistendialog` its OK button reads "Download".
SInt16 Downloadoptionen(const FSSpec& ziel, bool auslistendialog);

void Downloadfromfolder();               // download images from a folder

namespace pv::effects {

// The image files of a folder and all its subfolders: every file of the folder
// and its subfolders (hidden ones and side files left out) whose extension
// names an image or movie format a camera writes, sorted by path.
std::vector<std::string> Downloadbilderimordner(const std::string& ordner);

// Copies the files into the folder `ziel` (an FSSpec of the folder itself)
// through the download writer; deletes each source file after a good copy
// when `loeschen`. The number of files written, or a negative status when
// the first failed (nothing written).
SInt32 Downloaddateien(const std::vector<std::string>& dateien, const FSSpec& ziel, bool loeschen);

}  // namespace pv::effects
