// Stand-in for turning the selected pixels grey, which the contextual menu
// of an image window calls; not built yet: it records its call and tells the
// user that the command is not available.
#pragma once

struct Bildrec;

void Selectionintograyscale(Bildrec* bild);
