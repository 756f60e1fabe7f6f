// Filling an image's IPTC record from its EXIF data: the TIFF text tags
// ImageDescription, Artist and Copyright and the five Windows Explorer tags
// (XPTitle, XPComment, XPAuthor, XPKeywords, XPSubject) become the caption,
// by-line, copyright, object name, caption writer, keywords and headline.
#pragma once

#include <vector>

#include "codecs/Iptc.h"
#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct ExifInfo;

// The fields of the record that a copy of the EXIF texts filled while they
// were empty: when the file's XMP is merged into the record afterwards they
// count as empty, so that the XMP text (the user's) wins over the camera's.
struct ExifFilledFields {
    std::vector<Ptr Iptcrec::*> texts;
    bool keywords = false;
    bool Has(Ptr Iptcrec::*field) const;
};

// Copies the EXIF texts into the IPTC record (created when `iptc` is nil and
// a text is there to copy). Empty fields are filled; a filled field is
// replaced when `replace` is set, or, with `ask` set, when
// Anpaueberschreiben (codecs/Iptc.h) agrees (it asks the user only in
// interactive contexts: `kind` 1 batch, 2 slideshow and 4 browser never ask),
// naming `fileName`. The setting "save always confirm overwrite" comes
// first: 1 turns `replace` on, 2 turns `ask` off. A field already holding a
// longer text than one of the three TIFF texts keeps it. The TIFF texts are
// converted from Windows Latin-1 to UTF-8 when "iptc import conversion" is
// on; the Windows tags are UTF-16, little-endian as Windows writes them (in
// a Motorola block big-endian text is recognised by its zero bytes).
// `filled` (may be nil) receives the fields that were empty and were filled.
void EXIFtoANPAAuswerten(ExifInfo* exif, Handle& iptc, SInt32 kind, bool ask, bool replace, const Str255& fileName,
                         ExifFilledFields* filled = nullptr);
