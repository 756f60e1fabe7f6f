// The resolution of an image and resampling it to its displayed size.
#pragma once

#include "platform/MacTypes.h"

struct Bildrec;

// The resolution dialog, its place in the remembered dialog positions, the
// message of a resolution that leaves nothing of the image (string list
// 400) and the undo texts (string list 170).
inline constexpr SInt16 kAufloesungdialogid = 160;
inline constexpr SInt16 kAufloesungdialogposslot = 160;
inline constexpr SInt16 kAufloesungzukleinmeldung = 76;
inline constexpr SInt16 kUndotextaufloesung = 39;
inline constexpr SInt16 kUndotextzoomeinbrennen = 19;
// Range of a resolution typed into the dialog (pixels per inch).
inline constexpr double kAufloesungmin = 20;
inline constexpr double kAufloesungmax = 5000;

// Resamples the image so that its printed size stays at the new resolution
// (dots per inch) and sets the resolution; the zoom is divided by the
// factor so that the window shows the image at the same size. Without
// `batch` the selection is ended first (and with undoverwerfen every undo
// level dropped) and the image redrawn; with it alerts go to the batch.
// noErr when done; otherwise the image is as it was (a size of nothing gives
// message 76, a size beyond 64,000 message 35).
OSErr Umbrennen(Bildrec* bild, double xaufloesung, double yaufloesung, bool batch, bool undoverwerfen = false);

void Aufloesung(Bildrec* bild);                 // resolution dialog

// Resamples the image to the size at which the window shows it (width x
// zoom, rounded); the zoom becomes 100 %. Interactive use saves an undo
// level first and redraws. The scaling's status (0 when done).
SInt16 Zoomeinbrennen(Bildrec* bild, bool interaktiv, SInt32 alertkontext);
