// Previews of image files: written into the desktop's shared thumbnail cache
// (PreviewsAndIcons.cpp); the image file itself is never changed, except that
// a file with a resource fork already gets its preview resources there too.
#pragma once

#include <string>

#include "platform/files/Files.h"

// Makes the preview of one file. True when it was written, or when the file
// does not load (skipped); false when it could not be written (reported
// unless `leise`; then only on the diagnostic log) or the load was cancelled.
bool Bildiconerzeugen(const FSSpec& datei, bool leise);

namespace pv::fileio::detail {
// Where the preview of the file at this absolute path lies in the cache, and
// the URI it carries.
std::string ThumbnailPath(const std::string& filePath);
std::string ThumbnailUri(const std::string& filePath);
}  // namespace pv::fileio::detail
