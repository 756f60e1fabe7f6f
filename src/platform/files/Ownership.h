// Who may change a file: the read-only state the user gives a file with its
// permission bits, and carrying a replaced file's permissions and owner over
// to the file that takes its place.
#pragma once

#include <string>

namespace pv::files {

// True when path names an existing regular file (symbolic links followed)
// that its owner has made read-only (no write permission for the owner), or
// that this process may not write. False for anything else, also when the
// file does not exist.
bool IsReadOnlyFile(const std::string& path);

// Gives the file at `replacement` the permission bits of the file at
// `original`, and its owner and group where this process may set them
// (a user can give a file any group they belong to; only the superuser can
// change its owner). Nothing happens when `original` is not a regular file.
// Failures are not reported: the replacement keeps what it had.
void CopyOwnership(const std::string& original, const std::string& replacement);

}  // namespace pv::files
