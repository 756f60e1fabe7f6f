// Stand-in for setting the source folder of a batch window, which the
// browser's contextual menu calls; not built yet: it records its call and
// tells the user that the command is not available.
#pragma once

#include "platform/files/Files.h"

struct Mfrec;

void Mffoldersetzen(Mfrec* mf, const FSSpec& ordner);
