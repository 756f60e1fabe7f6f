// Names of files decoded from encoded input. The name comes from the data
// (a MacBinary header, a mail part, a yEnc or uuencode begin line) and is
// never trusted: it becomes one path component and never replaces a file
// that is already there.
#pragma once

#include <string>
#include <string_view>

namespace pv::fileio::detail {

// Longest decoded name in bytes (UTF-8), leaving room for a number that
// makes it unique within the file system's 255 bytes.
inline constexpr std::size_t kDecodedNameMax = 200;

// The name as one safe path component: only what follows the last '/' or
// '\\'; control characters, ':' and bytes that are no UTF-8 become '_';
// leading dots and blanks and trailing blanks go; at most kDecodedNameMax
// bytes, cut on a character boundary and keeping a short extension. An
// empty result becomes `fallback` (itself made safe the same way, else
// "decoded").
std::string SafeDecodedName(std::string_view raw, std::string_view fallback = "decoded");

// `name`, or "<stem> 2.<ext>", "<stem> 3.<ext>", ... : the first that does
// not exist in the folder at `folder` (a POSIX path).
std::string FreeNameIn(const std::string& folder, const std::string& name);

}  // namespace pv::fileio::detail
