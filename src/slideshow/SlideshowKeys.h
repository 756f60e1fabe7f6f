// The slide show's keys. Until they are built the routine is a stand-in
// (SlideshowKeyStandIns.cpp): it records its call in the stand-ins' call
// log and changes nothing.
#pragma once

#include "platform/ui/Events.h"

void Slideshowtaste(const EventRecord& event);
