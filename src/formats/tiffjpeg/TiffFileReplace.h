// Whole files in and out for the changes of TIFF files: a file read into
// memory with its size checked first, and the contents of an existing file
// replaced safely. The replacement is written to a new file beside the
// target, read back and compared, given the target's resource fork, and only
// then exchanged with the target (which keeps its name, Finder information,
// permissions and place); the new file, now holding the old contents, is
// deleted. On any failure the target is left byte for byte as it was and the
// new file is removed.
#pragma once

#include <span>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

namespace pv::tiff::detail {

// Largest file these changes take into memory.
constexpr SInt64 kGroesstedatei = 0x7FF00000;

// Reads the data fork whole. The status of opening or reading; memFullErr
// for a file above kGroesstedatei or when memory runs out. Nothing is
// reported to the user.
OSErr Dateiganzlesen(const FSSpec& datei, std::vector<UInt8>& daten);

// Replaces the contents of the existing file as described above; the new
// file is made with the type and creator. 0 or the first failure's status.
OSErr Inhaltersetzen(const FSSpec& ziel, std::span<const UInt8> daten, OSType typ, OSType creator);

}  // namespace pv::tiff::detail
