// TIFF file surgery: changing an existing TIFF file without decoding its
// pixels (a block of data put into the first directory as a tag, a tag
// taken out, IPTC and XMP written back, an ICC profile put in), repairing a
// damaged file from an intact one of the same layout, and cutting the JPEG
// streams out of any file.
//
// The in-place changes read the whole file, change the copy in memory and
// write it to a new file beside the original, which is read back and
// compared before the two files exchange their contents (the file keeps its
// name, Finder information, permissions and resource fork). Any failure
// leaves the file byte for byte as it was.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

// Status of a file that is not a TIFF file whose first directory can be
// read (or whose directory cannot take one more entry).
constexpr OSErr kTiffsurgerykeintiff = -1;

// Writes the IPTC record (and the XMP packet, when given) into the TIFF file
// as tags 33723 and 700 and removes tag 270; with `rawtest` a camera raw file
// other than DNG gets the record in its resource fork instead. The resource
// 'ANPA' 10000 is then taken out of the file's resource fork. 0 or the status
// of the first step that failed.
OSErr Iptcintiffeinfuegen(const FSSpec& datei, Handle iptc, Handle xmp, bool rawtest);

// Puts `laenge` bytes into the first directory as the tag with the field
// type: over the tag's old data when they have room, else at the end of the
// file; a new tag is placed in ascending tag order in a copy of the
// directory at the end. Inserting IPTC (33723) also removes the IPTC record
// (id 1028) from the file's Photoshop resources (34377).
OSErr Tiffeintrageinfuegen(const FSSpec& datei, const void* daten, SInt32 laenge, UInt16 tag, UInt16 feldtyp,
                           SInt32 modus);
// Takes the tag (its last entry) out of the first directory; 0 also when the
// file has no such tag (it is left untouched).
OSErr Tiffeintragentfernen(const FSSpec& datei, UInt16 tag, SInt32 modus);
// Removes the first image resource with the id from an image resource block
// ("8BIM" resources) in memory; `laenge` shrinks by its padded size.
void Tiffressourceentfernen(UInt8* block, SInt32& laenge, UInt16 id);
// Puts the ICC profile into the first directory as tag 34675 (always at the
// end of the file); a file made for the exchange gets the type and creator.
OSErr Insertprofilintotif(const FSSpec& datei, const void* profil, SInt32 laenge, SInt32 modus, OSType typ,
                          OSType creator);

// Writes a repaired copy of the damaged file: the intact file's header, the
// damaged file's bytes up to the intact file's first directory, and the
// intact file's bytes from there on. A target without a name means the
// damaged file's name in the target's folder. 0; -1 the intact file is not
// TIFF; -2 its first directory is not in its second half; -3 the damaged file
// is shorter than the intact one; memFullErr; or a file error.
OSErr Repairtiff(const FSSpec& quelle, const FSSpec& ziel, const FSSpec& referenz);
// Writes every JPEG stream found in the source as "<base>_<n>.JPG" in the
// target's folder; the base is the target's name (the source's when it has
// none) without its extension, cut to 25 characters. A file of such a name
// that exists already is kept and its stream passed over (the numbers go
// on); its name (UTF-8) goes to `behalten` when given. The status of the
// last file written, the read error, or -1 when no stream was found.
OSErr Splitjpegstream(const FSSpec& quelle, const FSSpec& ziel, std::vector<std::string>* behalten = nullptr);

namespace pv::tiff::surgery {

// The changes on a whole file in memory; each leaves `datei` as it was when
// it fails.
//
// Inserts the data as the tag of IFD0. `anhaengen`: always at the end (the
// profile rule). 0, kTiffsurgerykeintiff or memFullErr (the file would pass
// the largest size).
OSErr Eintrageinfuegen(std::vector<UInt8>& datei, std::span<const UInt8> daten, UInt16 tag, UInt16 feldtyp,
                       bool anhaengen);
// Removes the last entry of the tag from IFD0; `gefunden` says whether there
// was one. 0 or kTiffsurgerykeintiff.
OSErr Eintragentfernen(std::vector<UInt8>& datei, UInt16 tag, bool& gefunden);
// The repaired file; 0, -1, -2 or -3 as Repairtiff.
OSErr Reparieren(std::span<const UInt8> beschaedigt, std::span<const UInt8> intakt, std::vector<UInt8>& ergebnis);
// The JPEG streams of the data: start and length of each.
std::vector<std::pair<std::size_t, std::size_t>> Jpegstroeme(std::span<const UInt8> daten);

}  // namespace pv::tiff::surgery
