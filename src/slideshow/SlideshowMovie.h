// The slideshow's sound step: while a show runs and its slide has a sound,
// the sound is fed and freed once it has played to its end. The progress
// dialog calls it on every percentage update so the sound keeps playing
// during long work.
#pragma once

#include "platform/MacTypes.h"

void Slideshowmovieevent();
