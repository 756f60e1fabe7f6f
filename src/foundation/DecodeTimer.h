// The decode stopwatch of an image: the readers, the clipboard and resource
// importers and the dithering routines start it when they begin and stop it
// when the image is complete; the image-info palette shows the result.
#pragma once

struct Bildrec;

// Stores the current tick count (1/60 s) in the image's stopwatch field.
void Zaehler_starten(Bildrec* bild);
// Replaces the start ticks by the elapsed time in milliseconds:
// (now - start) * 1000 div 60, truncated.
void Zaehler_stoppen(Bildrec* bild);
