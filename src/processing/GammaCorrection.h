// Gamma correction of an image.
#pragma once

#include "platform/quickdraw/QDOffscreen.h"

struct Bildrec;

void Gammakorrektur(Bildrec* bild);

void Gammakorrigieren(double gamma, Bildrec* bild, GWorldPtr gw);
