// Opening an image from a web address: the file is downloaded into the
// private temporary folder, then placed on the desktop under the last part of
// the address (a numbered free name when that name is taken; an existing file
// is never replaced) and opened like a file chosen in the open dialog.
// Only http and https are fetched (redirects only to them), certificates are
// verified and the size is capped.
#pragma once

#include <string>

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

// With an empty `url` the address dialog asks for one (pre-filled with the
// last address); `url` returns the address used. 0 when nothing was to be
// done or the file opened; else the status of the download or the file
// operations, shown in an alert unless `silent`.
SInt16 OpenFromURL(Str255& url, bool silent);

namespace pv::fileio::detail {
// The desktop name for the address: its last path part without query and
// fragment, percent escapes decoded, never a path; "download" when nothing
// usable is left. Cut to 255 bytes at a character boundary.
std::string UrlFileName(const std::string& url);
// The largest body a download may have (tests lower it); 0 restores the
// default.
void SetUrlDownloadLimit(unsigned long long bytes);
}  // namespace pv::fileio::detail
