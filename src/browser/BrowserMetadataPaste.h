// Pasting metadata from the clipboard into the files selected in a browser.
#pragma once

#include "platform/MacTypes.h"

struct Browserrec;

// The IPTC record on the clipboard ('ANPA', with its 'XMP ' packet when one
// came along) written into every selected file. A file that refuses it is
// reported with its name and the next one follows. The number of files
// written.
SInt32 Browseriptceinsetzen(Browserrec* browser);

// The EXIF segment on the clipboard ('EXIF') into every selected JPEG file,
// and independently the position of a 'GPS ' flavour into every selected
// file. The number of files written.
SInt32 Browserexifeinsetzen(Browserrec* browser);
