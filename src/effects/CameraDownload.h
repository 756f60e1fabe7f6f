// Downloading images from a camera, a memory card or a folder. Until they are
// built their routines are stand-ins (CameraLoopStandIns.cpp,
// EffectMenuStandIns.cpp): each records its call in the stand-ins' call log
// and does the least that is sound; a command of its own says in an alert
// that it is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// Lets the user choose images of camera `index` to download into `folder`.
void Downloadsomeimage(SInt32 index, const FSSpec& folder);

// A folder name not yet used for the download; fnfErr here (no download
// folder can be offered yet).
OSErr Getunusedfoldername(FSSpec& folder);

void Downloadfromfolder();               // download images from a folder
