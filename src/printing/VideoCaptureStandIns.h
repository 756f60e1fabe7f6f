// Stand-ins for the settings and recording of the video capture window that
// the contextual menu calls; not built yet: each records its call and tells
// the user that the command is not available.
#pragma once

#include "platform/MacTypes.h"
#include "platform/ui/MacWindows.h"

void SeqGrabVideoSettingsDialog(WindowRef window);
void SeqGrabSoundSettingsDialog(WindowRef window);
// Full (1), half (2) or quarter (4) of the video source's size.
void SeqGrabSetVideoSize(WindowRef window, SInt16 teiler);
void SeqGrabRecordMovie(WindowRef window, bool abspielen);
