// Rename pattern files: a named copy of most rename settings (the fields of
// Parameterrec named "rename …" and some texts of G_prefstrptr), kept as
// files of type 'renx' in the user's "Rename" support folder.
//
// Layout (big-endian, 4,312 bytes): the four characters "ppc ", then 53
// signed 32-bit integers and 16 Str255 records of 256 bytes each in a fixed
// order. Older files have no header, may end after any field from "rename
// unix upper and lower" on, and may hold little-endian integers; their byte
// order is told by "rename digits" (0..29 read big-endian means big-endian).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "platform/ui/MacWindows.h"

struct Parameterrec;
struct Prefstrrec;

inline constexpr SInt32 kRenamedateilaenge = 4312;      // bytes written by Saverename
inline constexpr SInt32 kRenamedateipuffer = 10240;     // bytes read at most by Loadrename
inline constexpr OSType kRenamedateityp = 'renx';

namespace pv::batch {

// The bytes of a pattern file holding the settings (always the current
// 4,312-byte layout).
std::vector<std::uint8_t> Renamemusterbytes(const Parameterrec& p, const Prefstrrec& s);
// Reads a pattern file's bytes (at most the first 10,240 are looked at)
// into the settings. Fields the file does not reach keep their values,
// except those of the part every file has, which read as zero.
void Renamemusterlesen(const std::uint8_t* daten, std::size_t laenge, Parameterrec& p, Prefstrrec& s);
// The file record (FSSpec) of the pattern file `name` in the user's "Rename"
// support folder: the name cut to 63 characters, a single name (no folder
// separators, not "." or ".."). False when the folder is missing or the
// name is no valid file name.
bool Renamedateispec(const Str255& name, FSSpec& spec);

}  // namespace pv::batch

// Reads the named pattern file into the rename settings; with a dialog (the
// rename dialog) its current page shows them afterwards. Nothing changes
// when the file cannot be opened or read.
void Loadrename(DialogRef dialog, const Str255& name);
// Takes the current page's values out of the rename dialog and writes every
// stored setting into the named pattern file, replacing an older one.
void Saverename(DialogRef dialog, const Str255& name);
