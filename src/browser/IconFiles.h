// Images saved as icon files.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

// Saves the pixels (width x height of the source buffer, any depth; the
// image's alpha channel as the mask when it has the source's size) as an
// icon family: 32, 48 and 128 pixels always, 256 with "save create 256x256
// icons" and 512 with "save create 512x512 icons" when the image is at least
// that large each way, the image never enlarged. With `icnsdatei` the family
// is the data of an 'icns' file (creator 'PXVN'), written whole beside the
// target and put in its place only when complete. Without `icnsdatei` the
// file carries the image only as its custom icon: an empty data fork and,
// in its resource fork (the AppleDouble sidecar), the 'icns' family and the
// classic icons as -16455 with the custom-icon flag. True when the file was
// written; failures are reported by the report context `modus`.
bool Foldericoneinpacken(Bildrec* bild, GWorldPtr quelle, SInt32 breite, SInt32 hoehe, const FSSpec& ziel,
                         SInt32 modus, bool icnsdatei);
