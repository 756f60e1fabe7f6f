// Storyboard files ('STRY', creator 'PXVN'): the grid in the data fork, one
// alias per used cell in the resource fork; the export of the first column
// into a folder and its slide show.
//
// Data fork: the 13 characters "PV#Storyboard", the row count n (int32), then
// n rows of ten 86-byte cells (volume int16, parent folder id int32, name as
// a length byte and 63 bytes, type, creator, reserved int32, selected
// int32). Integers are in the writing machine's byte order; a reader decides
// the order by the file's length (17 + n x 860 bytes), so files of either
// order and of any row count load. Resource fork: 'alis' 1000 + 10 x row +
// column for each used cell.
//
// Saving writes the data fork under a temporary name that replaces the old
// file only when the write is complete; a storyboard whose save failed stays
// changed.
#pragma once

#include <span>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "records/SlideshowRecords.h"

inline constexpr OSType kStoryboardtyp = FourCC("STRY");
inline constexpr SInt32 kStoryboardkopflaenge = 17;  // "PV#Storyboard" and the row count

// Opens a storyboard file in a new storyboard window; true when the window
// was made. A caller other than an ordinary open (modus not 0) gets message
// 81 and `abgebrochen` set.
Boolean Storyboardladen(const FSSpec& datei, SInt32 modus, bool& abgebrochen);

// Writes the storyboard (askName: the save dialog first). On success the
// storyboard has that file and is unchanged; otherwise it stays as it was.
void Storyboardspeichern(Storyboardrec* storyboard, const FSSpec& file, bool askName);

// The files of the first column as a slide show, in row order.
void Storyboardslideshow(Storyboardrec* storyboard);

// Exports the files of the first column into a chosen folder under
// numbered names: converted to the save format (art 0) or copied unchanged
// (art 1).
void Storyboardsave(Storyboardrec* storyboard, SInt16 art);

namespace pv::storyboard {

// The data fork of a grid (its cells are tidied first: the bytes after a
// name are zero, an unused cell has volume 0, folder 0 and blank type and
// creator).
std::vector<UInt8> Storyboardbytes(std::vector<Storyboardzellerec>& zellen);

enum class Leseergebnis {
    ok,
    keinstoryboard,  // another header (or shorter than one)
    beschaedigt,     // the row count fits the length in neither byte order
    zugross,         // used cells beyond the rows alias ids can name
};
// Reads a data fork into cells (whole rows). `vertauscht` tells that the
// file was written in the other byte order.
Leseergebnis Storyboardlesen(std::span<const UInt8> daten, std::vector<Storyboardzellerec>& zellen,
                             bool& vertauscht);

// The alias resource id of a cell; 0 when 16 bits cannot name it.
SInt16 Aliasid(SInt32 spalte, SInt32 zeile);

}  // namespace pv::storyboard
