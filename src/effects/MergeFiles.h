// Images made from existing pixels: a copy of an image under a new name, and
// the average of many image files of one size (image stacking, to reduce
// noise), from a folder the user chooses or from the batch's file list.
// Also the one-pixel cyclic shift of a pixel buffer.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Mfrec;
struct Mfdateirec;
struct Dateinamenrec;
struct Bildrec;

inline constexpr SInt16 kDuplizierendialogid = 453;
inline constexpr SInt16 kDuplizierendialogposslot = 127;
inline constexpr SInt16 kMergefortschrittdialogid = 454;

// The batch's entry (batch/BatchMerge.cpp): the first `anzahl` entries of the
// batch list from `eintrag` merged, the result saved into the folder `ziel`
// in the save format at `zielposition` of the save popup.
bool Mergefilesintoimage2(Mfrec* mf, Mfdateirec* eintrag, SInt32 anzahl, const FSSpec& ziel, SInt16 zielposition);

// Asks for a new name and opens a copy of the image's pixels (no alpha
// channel, selection or metadata) under it.
void Duplicateimage(Bildrec* bild);

// Averages the images of the list (nil: asks for a folder and reads it into
// the global file list) into a new 32-bit image; at most `maximal` images
// count (0: all). Images of another size than the first are skipped. Without
// a list the result opens in a window; with one it is saved as `ziel`
// (a file in the target folder) in the format at `format` of the save popup.
// True when an image was made (and, with a list, saved).
bool Mergefilesintoimage(Dateinamenrec* liste, SInt32 maximal, const FSSpec& ziel, SInt16 format);

// Replaces the buffer by a copy shifted one pixel (1 left, 2 right, 3 up,
// 4 down) whose lost column or row comes back at the opposite edge. Nothing
// when the copy cannot be made.
void Gworldzyklischverschieben(SInt16 richtung, GWorldPtr& puffer, CTabHandle tabelle);
