// JPEG file utilities: a colour profile put into a JPEG file, removing
// metadata, the size and components of a JPEG file or of JPEG data, the
// JPEG preview of a camera raw file, JPEG data decoded into a pixel buffer,
// and rescaling a pixel buffer.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Parameterrec;
struct Prozentdialogrec;

// Which metadata segments Metadatenausjpegdateientfernen removes.
struct Jpegmetadatenwahl {
    bool exif = false, iptc = false, profil = false, kommentar = false, nachende = false, iptckuerzen = false,
         xmp = false, adobe = false, jfif = false, andere = false;
};

// The segments the remove-metadata settings choose ("batch metadata1" to
// "5", "metadata verify iptc", "browser remove xmp", "metadata remove
// app14", "metadata remove JFIF", "metadata remove other").
Jpegmetadatenwahl Metadatenwahlauseinstellungen(const Parameterrec& p);

// Writes the JPEG file `quelle` (an alias is followed) without the chosen
// segments into `ziel`; a target without a name is the source's name in the
// target's folder, and a target that is the source is rewritten in place.
// The new file replaces the target only when it is complete. A copy gets the
// source's type and creator. 0, or the status of the copy (-3 and -4 for
// damaged JPEG data, memFullErr) or of the file system.
OSErr Metadatenausjpegdateientfernen(const FSSpec& quelle, const FSSpec& ziel, const Jpegmetadatenwahl& wahl);
// Writes the thumbnail of a camera raw file as dcraw -e does, beside it as
// "<name>.thumb.jpg"; true with that file in `jpeg`.
bool Extractjpegfromraw(const FSSpec& quelle, FSSpec& jpeg);

// Rewrites the JPEG file with the ICC profile as its only new segment (an
// earlier profile is dropped). A non-zero status is also alerted with the
// file's name.
OSErr Insertprofilintojpeg(const FSSpec& datei, const void* profil, SInt32 laenge, bool resourceforkkopieren);

// Width, height and components from the file's JPEG header; `reserviert` is
// 0. True when the header was read.
bool Getjpegdetails(const FSSpec& datei, SInt32& breite, SInt32& hoehe, SInt32& komponenten, SInt32& reserviert);

// Width and height from the first frame header (SOF0 to SOF15: baseline,
// extended, progressive, lossless) of the data; both 0 when the marker walk
// meets none.
void Getjpegwidthheight(const void* daten, SInt32 laenge, SInt32& breite, SInt32& hoehe);

// The JPEG data decoded into a new pixel buffer that the caller owns; nil
// when it cannot be decoded (nothing is left allocated).
GWorldPtr PasGetJPEGGWorld(const void* daten, SInt32 laenge);

// Replaces the pixel buffer by a copy scaled to the new size: buffers below
// 32 bits by plain scaling, 32-bit buffers by the filtered resampler (with
// progress). True when the scaling succeeded; `gworld` is unchanged
// otherwise.
bool Rasterhdlrescale32(GWorldPtr& gworld, CTabHandle farbtabelle, SInt32 breite, SInt32 hoehe, SInt32 modus,
                        Prozentdialogrec* prozent);
