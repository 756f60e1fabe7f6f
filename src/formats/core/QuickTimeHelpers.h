// Movie helpers: whether a file opens as a movie, the compression settings
// dialogs, the progress procedure and frame stepping. Movies are opened by
// the movie libraries (bridges/PrvMovie.h).
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

struct Bildrec;
struct Prozentdialogrec;
struct MovieType;
using Movie = MovieType**;
using TimeValue = SInt32;

// True when the file is to be opened as a movie: a movie type or extension,
// and a video stream the movie libraries decode. No file's type or creator
// is changed.
Boolean Istquicktimedatei(OSType dateityp, const Str255& dateiname, SInt16 vref, SInt32 ordnerid);

// The compression settings dialogs (dialog 4065) for still images (the JPEG
// quality of compressed pictures) and for movies (codec, quality, frame rate
// and key frame distance): for the image (`programmweit` false) or for the
// program-wide save settings. True when new settings were chosen; Cancel
// changes nothing. A movie's chosen frame rate becomes the delay of a movie
// document, and of every frame of an animation when the user agrees
// (alert 557).
Boolean Standbildkompressionfestlegen(Bildrec* bild, bool programmweit);
Boolean Filmkompressionfestlegen(Bildrec* bild, bool programmweit);

// The reference record handed to the progress procedure.
struct Qtprogressrec {
    SInt32 modus = 0;                  // kQtprogressgespeicherterport: draw in the port saved last
    Prozentdialogrec* prozent = nullptr;
};
inline constexpr SInt32 kQtprogressgespeicherterport = 1024;

// Progress procedure messages and the answer that stops the work.
enum : SInt16 {
    kQtprogressoeffnen = 0,
    kQtprogressprozent = 1,
    kQtprogressschliessen = 2,
};
inline constexpr OSErr kQtabbruch = -2019;

// Drives the progress dialog: message open starts the bar, update shows
// `anteil` (16.16 fixed, 1.0 = all) as a percentage with a Stop button,
// close shows 100. Returns kQtabbruch when the user pressed Stop, else 0.
OSErr Prvquicktimeprogressproc(SInt16 nachricht, Fixed anteil, Qtprogressrec* referenz);

// The number of video frames of a movie (0 without a movie), and the
// time of the next video frame after `zeit` (`zeit` itself when there is
// none).
SInt32 Getmovieframes(Movie film);
TimeValue Getnextframe(Movie film, TimeValue zeit);
