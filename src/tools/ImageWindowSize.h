// The smallest width of an image window.
#pragma once

#include "platform/MacTypes.h"

// 460 when "display show details in window" is on, else 260.
SInt32 Bildfensterminbreite();
