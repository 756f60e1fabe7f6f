// Copy as: the image or selection to the clipboard, with conversion.
#pragma once

struct Bildrec;

void Kopierenals(Bildrec* bild);
