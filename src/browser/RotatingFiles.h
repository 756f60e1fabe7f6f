// Rotating and mirroring browser files in place (RotatingFiles.cpp): JPEG
// files losslessly, other files by loading, turning and saving them in their
// own format (a multi-page TIFF page by page into a new file that takes the
// file's place only when every page was written); the file's dates stay.
// Turning upright follows the EXIF orientation, all eight of them.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"

struct Browserrec;

// Rotation kinds: the five of the commands, and the two that only turning
// upright uses (EXIF orientations 5 and 7).
inline constexpr SInt32 kDrehenlinks = 0;        // 90 degrees counterclockwise
inline constexpr SInt32 kDrehen180 = 1;
inline constexpr SInt32 kDrehenrechts = 2;       // 90 degrees clockwise
inline constexpr SInt32 kSpiegelnwaagrecht = 3;  // left to right
inline constexpr SInt32 kSpiegelnsenkrecht = 4;  // top to bottom
inline constexpr SInt32 kTransponieren = 5;      // across the main diagonal
inline constexpr SInt32 kTransversal = 6;        // across the other diagonal

// Turns the selected JPEG files (and those inside selected folders) upright
// by their EXIF orientation.
void Browserrotatejpeg(Browserrec* browser);

// Rotates the stored preview picture in the selected files' resource forks
// (0 counterclockwise, 1 clockwise).
void Browserrotatethumbnail(Browserrec* browser, SInt16 art);

// Rotates or mirrors the selected files (and the files inside selected
// folders) by the kind; the run stops at the first file that fails or when
// the progress is stopped.
void Browserrotate(Browserrec* browser, SInt32 art);

// One file by the kind. A file of at most 1,024 bytes is left alone (true:
// the run goes on). A JPEG goes losslessly unless its size is no multiple of
// 16 and "open jpeg rotation kind" is 1; with "browser lossless rotation"
// such a size asks dialog 482 while `nochfragen` holds (item 2 stops, item 3
// asks no more). With `vorschau` a new preview is written afterwards, with
// `auffrischen` the browsers re-read the file. False when the file could
// not be handled (reported); `abgebrochen` is set when the user stopped the
// whole run.
bool Dorotatespecrec(const FSSpec& datei, SInt32 art, bool vorschau, bool& nochfragen, bool auffrischen,
                     UInt8& abgebrochen);

// Dialog 482: 1 go on, 2 stop, 3 go on without asking again; radio buttons
// 4 and 5 store "open jpeg rotation kind" (0 lossless, 1 re-encoded).
SInt16 Jpegrotationsfrage();

// Turns every JPEG file of the folder and its subfolders upright; `anzahl`
// counts the files turned.
void Ordnernachexifdrehen(SInt16 volume, SInt32 ordner, SInt32& anzahl, bool& nochfragen);

// Turns one JPEG file upright by its EXIF orientation; answers the
// orientation read (-1 none).
SInt32 Dorotatefileifrotated(const FSSpec& datei);
