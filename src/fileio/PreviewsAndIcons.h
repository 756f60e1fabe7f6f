// Previews and custom icons of image files.
#pragma once

#include "platform/files/Files.h"

// Gives the file a custom icon made from its image (PreviewsAndIcons.cpp):
// the image is loaded silently; true when the icon was set, and for a file
// that cannot be loaded (skipped: its reader reported it) unless the user
// stopped the loading. A failure to set the icon is reported (the system
// alert with the file's name) unless `leise`.
bool Bildiconerzeugen(const FSSpec& datei, bool leise);
