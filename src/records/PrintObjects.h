// The printing service's page format and print settings as the settings
// store keeps them. Until printing is built, each is held in its flattened
// form, a handle of the bytes as stored (nil when there is none), so that a
// save writes back what the last load read.
#pragma once

#include "platform/MacTypes.h"

extern Handle G_pageformat;
extern Handle G_printsettings;
