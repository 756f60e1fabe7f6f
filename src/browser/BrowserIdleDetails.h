// Pieces of the browser's idle step that tests look at.
#pragma once

#include <string>

#include "platform/MacTypes.h"

namespace pv::browser {

// The EXIF line of a cell from the texts of exposure time, aperture, focal
// length in 35 mm film, focal length and ISO speed: "f5.6 1/60s 35mm ISO100"
// (aperture without ".0" and with "f", exposure and focal without their first
// blank, a focal length longer than 5 characters without its decimals, the
// 35 mm value preferred with "browser exif 35mm", else the focal length
// marked "*"); always four parts joined by blanks, at most 63 characters.
std::string Exifzeilebauen(std::string belichtung, std::string blende, std::string brennweite35,
                           std::string brennweite, std::string iso, bool kleinbild);

namespace detail {
// Calls of Idlebrowser since the last reset.
SInt32 IdlebrowserCalls();
void ResetIdlebrowserCalls();
}  // namespace detail

}  // namespace pv::browser
