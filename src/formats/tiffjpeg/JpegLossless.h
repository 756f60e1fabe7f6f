// Changing JPEG files on disk without decoding and re-encoding their pixels:
// lossless rotation and flips in place, cropping to a rectangle (with the
// image's metadata put into the result), and the repair of files whose data
// runs on past the end of their JPEG stream.
//
// In-place changes never touch the file until the new contents are complete:
// the new data is written into a temporary file beside it (same folder, so
// same file system), finished there (orientation, thumbnail), and only then
// exchanged with the file, which keeps its name (also a long Unicode name),
// Finder information and dates. Any failure before the exchange leaves the
// file as it was and removes the temporary one.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;
struct Prozentdialogrec;

// Rotation codes of Rotatejpeg (those of PrvJpegLosslessTransform).
constexpr SInt32 kJpegDrehen90 = 90;
constexpr SInt32 kJpegDrehen180 = 180;
constexpr SInt32 kJpegDrehen270 = 270;
constexpr SInt32 kJpegSpiegelnwaagrecht = -1;
constexpr SInt32 kJpegSpiegelnsenkrecht = -2;
constexpr SInt32 kJpegTransponieren = -3;
constexpr SInt32 kJpegTransversal = -4;

// Rotates or flips the JPEG file in place by the code; afterwards its EXIF
// orientation is 1 (in IFD0 and IFD1) and its EXIF thumbnail shows the new
// pixels (the thumbnail through the outside metadata tool, when present).
// 0 on success; -1 when the file is no JPEG the transform can read;
// otherwise the file system's error (the file cannot be read, the folder
// takes no new file, the exchange failed). The file is unchanged whenever
// the result is not 0. On return `datei` names the file.
OSErr Rotatejpeg(FSSpec& datei, SInt32 code);

// Writes a thumbnail JPEG of the file (the pixels as stored, fitted into
// 160 x 120 with the "JPEG small thumbnail" save setting, else 200 x 200)
// into a new file of the temporary folder. 0 when it was written; -1 when
// the image cannot be loaded; otherwise the file error (no file is left
// then). The caller deletes the thumbnail file.
OSErr Gettemporyjpegthumb(const FSSpec& datei, FSSpec& thumbnail);

// Cuts a rectangle out of the JPEG file `quelle` into `ziel` without
// recompression (the offset snaps back to the block grid, the crop grows by
// the same amount). With an image record the rectangle is its selection and
// x, y, width and height are ignored. `ziel` may be the source itself: the
// crop then replaces it only when complete. True when the crop was written.
bool Jpeglosslesscrop(Bildrec* bild, const FSSpec& quelle, const FSSpec& ziel, SInt32 modus,
                      Prozentdialogrec* prozent, SInt32 x, SInt32 y, SInt32 breite, SInt32 hoehe);

// Replaces the metadata segments of the written JPEG file `ziel` by the
// image's (comment, IPTC, ICC profile, EXIF with a thumbnail of `miniatur`,
// XMP) as the global save settings select. Errors are alerted.
void Jpegmetadatenuebertragen(Bildrec* bild, GWorldPtr miniatur, const FSSpec& ziel, SInt32 modus);

// When the file holds data after the end of its JPEG stream, writes the
// stream alone beside it as "<name cut to 22 characters>(fix).jpg"; the file
// itself stays unchanged. Errors are silent.
void Fixjpegfilelength(const FSSpec& datei);
