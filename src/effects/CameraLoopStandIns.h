// Camera downloads offered by the camera check at launch. No camera is
// reached on this system yet (printing/Acquisition.h reports none), so these
// are never asked for real work; each records its call
// (windows/WindowStandIns.h) and downloads nothing. The acquisition issue
// replaces them with the real routines of the same names.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// Downloads all images of camera `index`; `confirm` asks first.
void Downloadallimage(SInt32 index, bool confirm);
// Lets the user choose images of camera `index` to download into `folder`.
void Downloadsomeimage(SInt32 index, const FSSpec& folder);
// A folder name not yet used for the download; fnfErr here (no download
// folder can be offered yet).
OSErr Getunusedfoldername(FSSpec& folder);
