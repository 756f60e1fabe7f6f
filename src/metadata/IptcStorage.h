// The places an image's IPTC and XMP metadata are kept outside its data: a
// file's resource fork ('ANPA' 10000 with the IIM block, 'TEXT' 128 with the
// caption, 'STR#' 128 with the keywords, '8BIM' 1060 with an XMP packet),
// and the XMP sidecar file beside a camera raw file (the image's name with
// the extension "xmp"); with the table of the seven XMP colour labels.
// Resource forks are read through the resource-fork index (the fork's bytes,
// never opened as a resource file) and written through the Resource
// Manager, which keeps them in AppleDouble `._name` files.
#pragma once

#include <cstddef>
#include <string>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;

// Writes the record into the file's resource fork (an alias or link is
// followed), keeping the file's creation date (and its modification date
// when "browser keep filedate after metadata change" is on). Files named
// .tif, .jpg or .png, empty records and save settings that forbid resource
// data write nothing; the last is noted to the user when `melden` is set.
// The resources replace those of the same type and id (with or without
// `vorherloeschen`, so that the record written is the one read back). A
// fork that cannot be opened or made is reported (context kind `modus`) and
// returned.
OSErr Iptcaddanparesource(const FSSpec& datei, Handle iptc, bool melden, bool vorherloeschen, SInt32 modus);
// Rewrites the resources only when the fork already holds 'ANPA' 10000.
OSErr Iptcaddanpaifeixisting(const FSSpec& datei, Handle iptc);
// The 'STR#' data of a keyword list (a count, then one length-prefixed
// string per keyword, cut to 255 bytes); nil when memory runs out.
Handle Iptcstrlisteerzeugen(Handle liste, SInt32 anzahl);

// Reads the file's first 'ANPA' resource into the IPTC record (made when
// nil): filled fields are asked about as "save always confirm overwrite"
// says, replaced when "iptc resource overwrite" is on. The status of reading
// the fork (0 when it was read; nothing changes otherwise).
OSStatus Anparesourceauswerten(const FSSpec& datei, Handle& iptc, SInt32 modus, const Str255& dateiname);

// Fills the image's XMP packet from the file's '8BIM' 1060 resource when
// it has none yet.
void Xmpresourceauswerten(const FSSpec& spec, Bildrec* bild, SInt32 kind);

// Reads the XMP sidecar of a camera raw file into a new handle: 0, or -43
// when the handle is already set, the file is no raw file or it has no
// readable sidecar.
OSErr XMPFileOeffnen(const FSSpec& spec, Handle& handle, SInt32 kind);

// Batch conversion: takes the XMP sidecar named like the file (its
// extension replaced by "xmp") over into the IPTC record `iptc` (made when
// nil). Files named .jpg, .tif or .tiff have none. True unless a sidecar is
// there but cannot be read.
bool Xmpfileauswerten(const FSSpec& datei, Handle& iptc);

// Writes the XMP sidecar of the file from the IPTC record and XMP object
// its metadata reader gives (an empty object when it has none); a file
// without an IPTC record gets none. The packet goes to a new temporary file
// in the folder, renamed over the sidecar only when complete; a folder of
// the sidecar's name is never touched. 0, or the error (alerted).
OSErr originCreateXMPSidecarFile(const FSSpec& datei);

// True when the upper-case extension names a camera raw file, whose
// metadata lives in a sidecar.
bool Extensionindicatesseparatexmpfile(const Str255& endung);

// The XMP colour label of index 1..7 ("Gray", "Green", "Purple", "Blue",
// "Yellow", "Red", "Orange"), empty for any other index.
Str255 Xmpgetlabelname(SInt32 index);
// The index 1..7 of the record's label name (case and diacritical marks
// aside), -1 when it is empty or no label of the table; true when found.
bool Xmpgetlabelindex(Handle iptc, SInt32& index);

namespace pv::metadata::detail {
// The sidecar path of a file path: its name's extension replaced by "xmp"
// (".xmp" appended when it has none), or the existing item of that name in
// other case ("IMG_1.XMP"); empty when the name would grow past what a file
// name may hold.
std::string Sidecarpfad(const std::string& pfad);
// Writes the bytes as the file `seitenwagen` through a new temporary file in
// its folder, renamed over it only when complete. An item of that name that
// is no plain file (a folder, a link) is left alone: dupFNErr.
OSErr Seitenwagenschreiben(const std::string& seitenwagen, const void* daten, std::size_t laenge);
// Whether two UTF-8 texts are equal without regard to case and diacritical
// marks (as colour labels and keywords are compared).
bool Gleichohnefallundakzent(const std::string& a, const std::string& b);
}  // namespace pv::metadata::detail
